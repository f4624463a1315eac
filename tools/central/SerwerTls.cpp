#include "SerwerTls.h"

#include <netinet/in.h>
#include <netinet/tcp.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kPlasterMs = 100;           // how often a wait looks at the stop flag
constexpr int kUzgadnianieMs = 10000;     // TLS handshake
constexpr size_t kMaksWiersz = 64 * 1024; // a longer request line is passed on as it is
constexpr size_t kMaksZadan = 100;        // requests on one connection

thread_local SerwerTls::Kontekst t_kontekst;

// Waits until fd is ready for zdarzenie, at most ms milliseconds; false on
// time-out, error or stop.
bool czekaj(int fd, short zdarzenie, int ms, const std::atomic<bool>& stop)
{
    int minelo = 0;
    while (!stop.load()) {
        const int krok = std::min(kPlasterMs, std::max(ms - minelo, 0));
        pollfd p{fd, zdarzenie, 0};
        const int r = ::poll(&p, 1, krok);
        if (r > 0)
            return true; // POLLHUP and POLLERR too: the read or write that follows reports them
        if (r < 0 && errno != EINTR)
            return false;
        minelo += krok;
        if (minelo >= ms)
            return false;
    }
    return false;
}

void adresGniazda(int fd, bool wlasny, std::string& ip, int& port)
{
    sockaddr_storage a{};
    socklen_t dl = sizeof a;
    const int r = wlasny ? ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &dl)
                         : ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &dl);
    ip.clear();
    port = -1;
    if (r != 0)
        return;
    char bufor[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto* a4 = reinterpret_cast<const sockaddr_in*>(&a);
        ::inet_ntop(AF_INET, &a4->sin_addr, bufor, sizeof bufor);
        port = ntohs(a4->sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto* a6 = reinterpret_cast<const sockaddr_in6*>(&a);
        ::inet_ntop(AF_INET6, &a6->sin6_addr, bufor, sizeof bufor);
        port = ntohs(a6->sin6_port);
    }
    ip = bufor;
}

void ustawCzas(int fd, int opcja, int ms)
{
    timeval tv{};
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    ::setsockopt(fd, SOL_SOCKET, opcja, &tv, sizeof tv);
}

// The request line as the library may read it: the target's '?' after the
// first become %3F. Method, version and the rest stay byte for byte.
std::string dlaBiblioteki(const std::string& wiersz, std::string* metoda, std::string* surowyCel)
{
    const size_t a = wiersz.find(' ');
    size_t koniec = wiersz.size();
    while (koniec > 0 && (wiersz[koniec - 1] == '\n' || wiersz[koniec - 1] == '\r'))
        --koniec;
    const size_t b = wiersz.rfind(' ', koniec == 0 ? 0 : koniec - 1);
    if (a == std::string::npos || b == std::string::npos || b <= a) {
        metoda->clear();
        surowyCel->clear();
        return wiersz;
    }
    *metoda = wiersz.substr(0, a);
    *surowyCel = wiersz.substr(a + 1, b - a - 1);
    std::string cel;
    bool zapytanie = false;
    for (char c : *surowyCel) {
        if (c == '?' && zapytanie) {
            cel += "%3F";
            continue;
        }
        if (c == '?')
            zapytanie = true;
        cel += c;
    }
    return wiersz.substr(0, a + 1) + cel + wiersz.substr(b);
}

class TlsStrumien final : public httplib::Stream
{
public:
    TlsStrumien(SSL* ssl, int fd, int czytanieMs, int pisanieMs, const std::atomic<bool>& stop)
        : m_ssl(ssl), m_fd(fd), m_czytanieMs(czytanieMs), m_pisanieMs(pisanieMs), m_stop(stop)
    {
    }

    using httplib::Stream::write;

    // Before each request: the next bytes read are its request line.
    void nastepneZadanie()
    {
        m_wiersz = true;
        t_kontekst = SerwerTls::Kontekst{};
    }

    // Keep-alive: true when a request has begun to arrive within ms.
    bool czekajNaZadanie(int ms)
    {
        if (m_poz < m_bufor.size() || SSL_pending(m_ssl) > 0)
            return true;
        return czekaj(m_fd, POLLIN, ms, m_stop);
    }

    bool is_readable() const override
    {
        return m_poz < m_bufor.size() || SSL_pending(m_ssl) > 0 ||
               czekaj(m_fd, POLLIN, m_czytanieMs, m_stop);
    }

    bool is_writable() const override { return czekaj(m_fd, POLLOUT, m_pisanieMs, m_stop); }

    ssize_t read(char* ptr, size_t size) override
    {
        if (m_wiersz) {
            m_wiersz = false;
            przygotujWiersz();
        }
        if (m_poz >= m_bufor.size()) {
            m_bufor.clear();
            m_poz = 0;
            if (!dociagnij())
                return -1;
        }
        const size_t n = std::min(size, m_bufor.size() - m_poz);
        std::memcpy(ptr, m_bufor.data() + m_poz, n);
        m_poz += n;
        return static_cast<ssize_t>(n);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        if (size == 0)
            return 0;
        for (;;) {
            const int n = SSL_write(m_ssl, ptr, static_cast<int>(std::min<size_t>(size, 1 << 20)));
            if (n > 0)
                return n;
            const int e = SSL_get_error(m_ssl, n);
            if ((e == SSL_ERROR_WANT_WRITE || e == SSL_ERROR_WANT_READ) &&
                czekaj(m_fd, e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, m_pisanieMs, m_stop))
                continue;
            return -1;
        }
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        adresGniazda(m_fd, false, ip, port);
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        adresGniazda(m_fd, true, ip, port);
    }

    socket_t socket() const override { return m_fd; }

private:
    // One TLS read appended to the buffer; false at the end of the
    // connection, on error, time-out or stop.
    bool dociagnij()
    {
        char kawalek[16384];
        for (;;) {
            if (SSL_pending(m_ssl) <= 0 && !czekaj(m_fd, POLLIN, m_czytanieMs, m_stop))
                return false;
            const int n = SSL_read(m_ssl, kawalek, sizeof kawalek);
            if (n > 0) {
                m_bufor.append(kawalek, static_cast<size_t>(n));
                return true;
            }
            const int e = SSL_get_error(m_ssl, n);
            if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE)
                continue; // a record without data (e.g. a key update); wait again
            return false;
        }
    }

    void przygotujWiersz()
    {
        size_t nl;
        while ((nl = m_bufor.find('\n', m_poz)) == std::string::npos) {
            if (m_bufor.size() - m_poz > kMaksWiersz || !dociagnij())
                return; // passed on as it is; the library answers it
        }
        const std::string wiersz = m_bufor.substr(m_poz, nl + 1 - m_poz);
        std::string nowy = dlaBiblioteki(wiersz, &t_kontekst.metoda, &t_kontekst.surowyCel);
        m_bufor = nowy + m_bufor.substr(nl + 1);
        m_poz = 0;
    }

    SSL* m_ssl;
    int m_fd;
    int m_czytanieMs;
    int m_pisanieMs;
    const std::atomic<bool>& m_stop;
    std::string m_bufor;
    size_t m_poz = 0;
    bool m_wiersz = false;
};

} // namespace

SerwerTls::SerwerTls(const char* certyfikat, const char* klucz)
    : httplib::SSLServer(certyfikat, klucz)
{
}

SerwerTls::Kontekst& SerwerTls::kontekst()
{
    return t_kontekst;
}

void SerwerTls::zatrzymaj()
{
    m_stop = true;
    // stop() takes the listening socket away; a second call would find none.
    if (svr_sock_ != INVALID_SOCKET)
        stop();
}

bool SerwerTls::process_and_close_socket(socket_t sock)
{
    const int czytanieMs = static_cast<int>(read_timeout_sec_ * 1000 + read_timeout_usec_ / 1000);
    const int pisanieMs = static_cast<int>(write_timeout_sec_ * 1000 + write_timeout_usec_ / 1000);
    const int keepAliveMs = static_cast<int>(keep_alive_timeout_sec_ * 1000);

    // Headers and body leave in separate writes: without this each answer
    // would wait for the client's delayed acknowledgement (about 40 ms).
    const int bezOpoznien = 1;
    ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &bezOpoznien, sizeof bezOpoznien);

    bool ok = false;
    SSL* ssl = SSL_new(ssl_context());
    if (ssl && SSL_set_fd(ssl, sock) == 1) {
        // A client that opens the connection and says nothing must not hold
        // a worker thread: the handshake gets a time limit of its own.
        ustawCzas(sock, SO_RCVTIMEO, kUzgadnianieMs);
        ustawCzas(sock, SO_SNDTIMEO, kUzgadnianieMs);
        if (czekaj(sock, POLLIN, kUzgadnianieMs, m_stop) && SSL_accept(ssl) == 1) {
            ustawCzas(sock, SO_RCVTIMEO, czytanieMs);
            ustawCzas(sock, SO_SNDTIMEO, pisanieMs);
            TlsStrumien strumien(ssl, sock, czytanieMs, pisanieMs, m_stop);
            ok = true;
            for (size_t n = 0; n < kMaksZadan && !m_stop.load(); ++n) {
                if (!strumien.czekajNaZadanie(n == 0 ? czytanieMs : keepAliveMs))
                    break;
                strumien.nastepneZadanie();
                bool zamkniete = false;
                const bool ostatnie = n + 1 == kMaksZadan || m_stop.load();
                ok = process_request(strumien, ostatnie, zamkniete,
                                     [ssl](httplib::Request& req) { req.ssl = ssl; });
                if (!ok || zamkniete || t_kontekst.zamknij)
                    break;
            }
        }
    }
    if (ssl) {
        // An answer cut short (a dropped connection) ends without close_notify,
        // so the client sees the connection break, not an orderly end.
        if (ok)
            SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ERR_clear_error();
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
}
