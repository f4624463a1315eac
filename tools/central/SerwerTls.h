#pragma once
// The HTTPS server of the stand-in.
//
// It runs each connection itself (TLS handshake, keep-alive loop) and leaves
// only the parsing, routing and writing of each request to cpp-httplib. The
// reason is the request line: the program's XML requests carry
// "<?xml version=... ?>" unescaped in the query, so their target holds
// several '?', and the library refuses such a request line with 400. The
// connection's stream hands the library the request line with every '?'
// after the first written as %3F, and keeps the line as it was received for
// the handlers (kontekst().surowyCel).
//
// zatrzymaj() ends the accept loop and every connection within a fraction of
// a second: waits for a request or for data are cut short.
#include <httplib.h>

#include <atomic>
#include <string>

class SerwerTls : public httplib::SSLServer
{
public:
    SerwerTls(const char* certyfikat, const char* klucz);

    // The request being handled by the calling thread.
    struct Kontekst {
        std::string metoda;     // from the request line as received
        std::string surowyCel;  // the target exactly as received
        bool obsluzone = false; // set by the handlers; false in the error handler
                                // means the library refused the request itself
        bool zamknij = false;   // end the connection after this answer
    };
    static Kontekst& kontekst();

    void zatrzymaj();

private:
    bool process_and_close_socket(socket_t sock) override;

    std::atomic<bool> m_stop{false};
};
