// Thin RAII layer over the Firebird 3 OO API.
//
// Attachment, Transaction, Statement, ResultSet, Procedure, EventListener and
// the security service call are all this program needs of the server. Texts
// cross the connection in WIN1250; conversion happens here and nowhere else.
// Server errors are thrown as DbError and keep the server's own message text.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <stdexcept>

namespace trelix::db {

// A failure reported by the server or the client library, or a text that
// the connection's character set cannot carry.
class DbError : public std::runtime_error
{
public:
    explicit DbError(const QString& message, QVector<qint64> codes = {});

    // The full message, lines separated by '\n', exactly as the server wrote it.
    QString message() const { return m_message; }
    // The isc_arg_gds codes of the status vector, in order.
    const QVector<qint64>& codes() const { return m_codes; }
    bool hasCode(qint64 code) const { return m_codes.contains(code); }
    bool contains(const QString& text) const;
    // The connection has gone: the server stopped or cannot be reached,
    // the network failed, or the database was shut down.
    bool connectionLost() const;

private:
    QString m_message;
    QVector<qint64> m_codes;
};

// Raised before anything reaches the server when a text holds a character
// that WIN1250 has no code for.
class EncodingError : public DbError
{
public:
    EncodingError(const QString& text, qsizetype position);
    QChar character() const { return m_char; }
    qsizetype position() const { return m_pos; }

private:
    QChar m_char;
    qsizetype m_pos;
};

// The longest text (in bytes of the connection's code page) a parameter that
// is not a blob can carry to the server.
constexpr qsizetype kMaxTextParameter = 65533;

// Raised before anything reaches the server when a text is longer than a
// parameter can carry (kMaxTextParameter); blob parameters take any length.
class LengthError : public DbError
{
public:
    LengthError(int parameter, qsizetype length, qsizetype limit);
    // 1-based, as in the message.
    int parameter() const { return m_parameter; }
    qsizetype length() const { return m_length; }

private:
    int m_parameter;
    qsizetype m_length;
};

struct ConnectParams {
    // A plain local path opens the database embedded; "host:path" or
    // "host/port:path" goes through a server.
    QString database;
    QString user;
    QString password;
    QString charset = QStringLiteral("WIN1250");
    int dialect = 3;
};

class Transaction;

class Attachment
{
public:
    Attachment();
    ~Attachment();
    Attachment(Attachment&&) noexcept;
    Attachment& operator=(Attachment&&) noexcept;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    void open(const ConnectParams& params);
    // Creates a dialect 3 database whose default character set is WIN1250.
    void create(const ConnectParams& params, int pageSize = 8192);
    // Ends what is still open on the connection (cursors, prepared
    // statements, event registrations; active transactions are rolled back)
    // and detaches. Never throws: a connection the server has given up on
    // goes all the same. The objects stay usable after open() again, except
    // statements, which must be prepared anew.
    void close();
    // Drops the attached database (tests' throw-away files).
    void drop();
    bool isOpen() const;
    const ConnectParams& params() const;

    // The server reported the connection gone (DbError::connectionLost()).
    // Everything that was open on it has ended with it, as on close(); a
    // later use of the connection throws the error that reported the loss,
    // or, with reconnect() set, attaches again first.
    bool isLost() const;
    // Asks the server whether the connection still works (one round trip).
    // A connection found gone is marked lost as above. False when it does
    // not work; never throws.
    bool ping() noexcept;
    // Lets the first use of a lost connection (a transaction starting, an
    // event registration) attach again with the same parameters; after a
    // successful attach `reconnected` is called. While the server still
    // does not answer that use throws the server's error, which is a lost
    // connection again. An empty function turns this off.
    void setReconnect(std::function<void()> reconnected);

    // Runs one statement in its own short transaction (DDL, grants).
    void executeImmediate(const QString& sql);

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// read_committed, rec_version, nowait. Started and ended explicitly, any
// number of times; several may be open on one attachment at once. An active
// transaction is rolled back when the object goes away or the attachment
// closes. No destructor of this layer throws.
class Transaction
{
public:
    explicit Transaction(Attachment& att);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void start();
    void commit();
    void rollback();
    bool isActive() const;
    Attachment& attachment() const;

    struct Impl;
    Impl* impl() const { return d.get(); }

private:
    std::unique_ptr<Impl> d;
};

// One change in a write transaction: the transaction is rolled back when a
// previous change left it active, then started; commit() ends the change.
// Leaving the scope without commit() (an error, an early return) rolls it
// back; a failing rollback is swallowed there, the transaction is gone
// either way.
class ZapisWTransakcji
{
public:
    explicit ZapisWTransakcji(Transaction& t);
    ~ZapisWTransakcji();
    ZapisWTransakcji(const ZapisWTransakcji&) = delete;
    ZapisWTransakcji& operator=(const ZapisWTransakcji&) = delete;

    Transaction& transakcja() const { return m_t; }
    void commit();
    // Rolls back now (a refused change); errors are swallowed.
    void rollback() noexcept;

private:
    Transaction& m_t;
};

class Statement;
struct Columns;

// One column of the current row. NULL reads as the empty text, 0 or an
// invalid date; isNull() tells them apart.
class Field
{
public:
    bool isNull() const;
    QString asString() const;
    qint64 asInt64() const;
    int asInt() const { return int(asInt64()); }
    double asDouble() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    // Native value: int, qlonglong, double, QString, QDate, QDateTime; an
    // invalid QVariant for NULL. Blobs read as text.
    QVariant value() const;
    QString name() const;

private:
    friend class Row;
    Field(const Columns* cols, const unsigned char* buf, int index, Transaction::Impl* tra);
    const Columns* m_cols;
    const unsigned char* m_buf;
    int m_index;
    Transaction::Impl* m_tra;
};

// Read access to one row buffer (the current row of a cursor, or the output
// of an executable statement).
class Row
{
public:
    int count() const;
    QString name(int index) const;
    // Case-insensitive look-up by name (alias); -1 when absent.
    int indexOf(const QString& name) const;
    Field field(int index) const;
    // Throws DbError naming the field when it is absent.
    Field field(const QString& name) const;
    Field operator[](const QString& name) const { return field(name); }

protected:
    Row() = default;
    std::shared_ptr<Columns> m_cols;
    QByteArray m_buf;
    Transaction::Impl* m_tra = nullptr;
    friend class Statement;
};

// Rows of an open cursor, fetched one by one on next(): nothing is read
// from the server before it is asked for.
class ResultSet : public Row
{
public:
    ResultSet();
    ~ResultSet();
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(ResultSet&&) noexcept;

    bool next();
    bool isOpen() const;
    void close();

private:
    friend class Statement;
    struct Cursor;
    std::unique_ptr<Cursor> m_cursor;
};

class Statement
{
public:
    Statement(Transaction& tra, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int paramCount() const;
    // Binds parameter `index` (0-based). Null QVariant gives NULL; texts
    // must fit WIN1250 (EncodingError otherwise), and one for a parameter
    // that is not a blob at most kMaxTextParameter bytes (LengthError,
    // raised by execute() or open()); the server checks the column's own
    // lengths and number ranges itself.
    void bind(int index, const QVariant& value);
    void bindAll(const QVariantList& values);
    void clearBindings();

    // For statements without a cursor. Returns the output row (the output
    // parameters of EXECUTE PROCEDURE); empty for others.
    Row execute();
    ResultSet open();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

// Executable stored procedure with named parameters.
class Procedure
{
public:
    Procedure(Transaction& tra, const QString& name);
    ~Procedure();

    QStringList inputNames() const;
    // Case-insensitive; throws DbError for an unknown name.
    void set(const QString& name, const QVariant& value);
    void clear();
    Row execute();

private:
    QStringList m_inputs;
    QVariantList m_values;
    std::unique_ptr<Statement> m_stmt;
};

// Delivers named database events on the thread that owns the listener (the
// main thread in the program). Each delivery carries the event name and how
// many times it was posted since the previous delivery.
class EventListener : public QObject
{
    Q_OBJECT
public:
    EventListener(Attachment& att, const QStringList& names, QObject* parent = nullptr);
    ~EventListener() override;

    void start();
    // Also happens when the attachment closes or its connection is lost.
    void stop() noexcept;
    bool isActive() const;

signals:
    void fired(const QString& name, int count);
    // The server ended the registration (a lost connection, a database
    // shut down) and registering again failed with `message`: nothing more
    // will be delivered until start(). `connectionLost` tells whether the
    // connection went with it.
    void ended(const QString& message, bool connectionLost);

private:
    void deliver(quint64 generation, const QByteArray& counts);
    void queue();

    struct Callback;
    struct Link;
    Attachment& m_att;
    QStringList m_names;
    QByteArray m_epb; // event parameter block with the last counts seen
    bool m_baseline = false;
    quint64 m_generation = 0; // of the current registration (start())
    Callback* m_cb = nullptr;
    void* m_events = nullptr; // Firebird::IEvents*
    std::unique_ptr<Link> m_link;
};

// Adds a user through the server's services (as SYSDBA). `server` is empty
// for the server on this computer, otherwise "host" or "host/port". Throws
// DbError with the server's message.
void addUser(const QString& server, const QString& adminUser, const QString& adminPassword,
             const QString& user, const QString& password);

} // namespace trelix::db
