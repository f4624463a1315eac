/*
 * Wraps the Firebird client interfaces in attachment, transaction, statement, cursor, row and
 * event-listener classes that work with QString and QVariant. Each server call gets a Ctx whose
 * wrapper throws FbException, and fail() turns that into DbError. An error saying the connection
 * is gone marks the Attachment lost, which ends every ServerHandle registered with it, cursors
 * first and transactions last, and then detaches. A later use() attaches again with the stored
 * parameters when a reconnect callback is set. Texts go to the server in WIN1250, and result
 * columns are read in place from a message buffer described by Columns.
 */
#include "Fb.h"

#include "Win1250.h"

#include <firebird/Interface.h>
#include <ibase.h>

#include <QHash>
#include <QMetaObject>
#include <QPointer>

#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

using namespace Firebird;

namespace trelix::db {

namespace {

IMaster* master()
{
    // Fetched once; a function-local static is initialised on first call, and that initialisation
    // is thread-safe.
    static IMaster* m = fb_get_master_interface();
    return m;
}

IUtil* util()
{
    static IUtil* u = master()->getUtilInterface();
    return u;
}

IProvider* provider()
{
    // The dispatcher provider routes attach, create and service calls for every database name used
    // here.
    static IProvider* p = master()->getDispatcher();
    return p;
}

// One status object per call; ThrowStatusWrapper turns errors into
// FbException, which fail() turns into DbError.
struct Ctx {
    // Each Ctx owns one status object and disposes of it on destruction, so a Ctx must outlive
    // every call that was passed &c.
    IStatus* st = master()->getStatus();
    ThrowStatusWrapper w{st};
    ~Ctx() { st->dispose(); }
    // Overloading unary & lets calls write &c and receive the throwing wrapper instead of the
    // Ctx's address.
    ThrowStatusWrapper* operator&() { return &w; }
};

DbError toError(IStatus* status)
{
    char buf[4096];
    // The formatted text is cut to the 4096-byte buffer.
    util()->formatStatus(buf, sizeof buf, status);
    QVector<qint64> codes;
    // Only the primary error codes (isc_arg_gds) are collected; connectionLost() and callers match
    // against them.
    for (const intptr_t* v = status->getErrors(); v && *v != isc_arg_end;) {
        if (v[0] == isc_arg_gds)
            codes.append(qint64(v[1]));
        // A counted string argument takes three slots (tag, length, pointer); the other arguments
        // take two (tag, value).
        v += (v[0] == isc_arg_cstring) ? 3 : 2;
    }
    return DbError(QString::fromLocal8Bit(buf).trimmed(), codes);
}

} // namespace

// The error codes of a connection that has gone.
bool DbError::connectionLost() const
{
    // Any one of these codes in the status vector counts as a lost connection.
    static const qint64 lost[] = {
        isc_network_error,      isc_net_read_err, isc_net_write_err,
        isc_lost_db_connection, isc_conn_lost,    isc_connect_reject,
        isc_shutdown,           isc_att_shutdown, isc_net_server_shutdown};
    for (qint64 code : lost)
        if (m_codes.contains(code))
            return true;
    return false;
}

namespace {

// Declared ahead because fail() needs it before Attachment::Impl is complete.
void markLost(Attachment::Impl* att, const DbError& error) noexcept;

// Throws the server's error; one that says the connection has gone marks
// `att` lost (everything open on it ends).
[[noreturn]] void fail(const FbException& e, Attachment::Impl* att = nullptr)
{
    DbError error = toError(e.getStatus());
    // Without an attachment, as when connecting, an error is only thrown and marks nothing.
    if (att && error.connectionLost())
        markLost(att, error);
    throw error;
}

constexpr unsigned kCharsetNone = 0;
constexpr unsigned kCharsetOctets = 1;
constexpr unsigned kCharsetUtf8 = 4;
constexpr unsigned kCharsetWin1250 = 51;

// OCTETS maps each byte to one character. NONE and any other character set not listed here are
// read as WIN1250.
QString decodeText(const char* p, unsigned len, unsigned charset)
{
    switch (charset) {
    case kCharsetOctets:
        return QString::fromLatin1(p, len);
    case kCharsetUtf8:
        return QString::fromUtf8(p, len);
    default:
        return fromWin1250(p, len);
    }
}

// Inserts the decimal point from the scale. For v = -5 and scale -2, "5" is padded to "005",
// becomes "0.05", and is returned as "-0.05"; a scale of 0 or more prints the integer as it is.
QString scaledToString(qint64 v, int scale)
{
    if (scale >= 0)
        return QString::number(v);
    const int digits = -scale;
    const bool neg = v < 0;
    QString s = QString::number(neg ? -quint64(v) : quint64(v)); // no overflow on INT64_MIN
    if (s.size() <= digits)
        s.prepend(QString(digits - s.size() + 1, u'0'));
    s.insert(s.size() - digits, u'.');
    return neg ? u'-' + s : s;
}

// Integer powers by repeated multiplication; n ≤ 0 gives 1.
double pow10(int n)
{
    double r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

// ---------------------------------------------------------------- errors

DbError::DbError(const QString& message, QVector<qint64> codes)
    : std::runtime_error(message.toStdString()), m_message(message), m_codes(std::move(codes))
{
}

bool DbError::contains(const QString& text) const
{
    // Case-insensitive substring search over the formatted server message.
    return m_message.contains(text, Qt::CaseInsensitive);
}

namespace {

// The character at `position` as the user typed it (both halves of one
// outside the basic plane) and its code point in capital hex digits.
QString opisZnaku(const QString& text, qsizetype position)
{
    const QChar c = text.at(position);
    const bool para =
        c.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate();
    // A lone surrogate, or one at the end of the text, is reported as itself.
    const char32_t kod = para ? QChar::surrogateToUcs4(c, text.at(position + 1)) : c.unicode();
    // The hex code is padded to at least four digits, so 0x3A9 gives "03A9", while 0x1F600 stays
    // "1F600".
    return QStringLiteral("Znak \"%1\" (U+%2) nie istnieje w stronie kodowej WIN1250")
        .arg(text.mid(position, para ? 2 : 1),
             QString::number(kod, 16).toUpper().rightJustified(4, u'0'));
}

} // namespace

EncodingError::EncodingError(const QString& text, qsizetype position)
    : DbError(opisZnaku(text, position)), m_char(text.at(position)), m_pos(position)
{
}

// The parameter number is 1-based, as checkLength passes it.
LengthError::LengthError(int parameter, qsizetype length, qsizetype limit)
    : DbError(QStringLiteral("Tekst parametru nr %1 ma %2 bajtów, a do serwera można przekazać "
                             "najwyżej %3")
                  .arg(parameter)
                  .arg(length)
                  .arg(limit)),
      m_parameter(parameter), m_length(length)
{
}

// ------------------------------------------------------- server handles

namespace {

// Ends a server object with `call` (close, free, rollback, cancel), which
// frees the object when it succeeds; after a failure the reference is
// released instead. Never throws: the object is lost to us either way. An
// exception other than a status error leaves the object's state unknown,
// and leaking it is safer than freeing it twice.
template <typename T, typename Call> void endQuietly(T*& obj, Call call) noexcept
{
    // The caller's pointer is set to null before the call, so a second end() or a destructor finds
    // nothing left to end.
    if (!obj)
        return;
    T* o = std::exchange(obj, nullptr);
    try {
        Ctx c;
        call(o, c);
        return;
    } catch (const FbException&) {
    } catch (...) {
        return;
    }
    // Reached only after a status error: the call did not free the object, so the reference is
    // given up here.
    o->release();
}

} // namespace

// A server object that lives inside an attachment: an open cursor, a
// prepared statement, an event registration, a transaction. The client
// library frees them together with the attachment, and one used after
// that touches freed memory; so the attachment ends those still open, in
// this order, before it detaches, and their own destructors then find
// nothing left to do.
struct ServerHandle {
    // endHandles walks these values in ascending order, so the order of the enumerators sets the
    // order of teardown.
    enum Order { CursorOrder, StatementOrder, EventsOrder, TransactionOrder };

    explicit ServerHandle(Order o) : order(o) {}
    virtual ~ServerHandle();
    ServerHandle(const ServerHandle&) = delete;
    ServerHandle& operator=(const ServerHandle&) = delete;

    void link(Attachment::Impl* attachment);
    // Ends the server object and forgets it.
    virtual void end() noexcept = 0;

    const Order order;
    // Null once the attachment's Impl is destroyed, so the handle's destructor leaves that Impl's
    // vector alone.
    Attachment::Impl* owner = nullptr;
};

// ------------------------------------------------------------ attachment

struct Attachment::Impl {
    ConnectParams params;
    // Null while not connected; use() and isOpen() test it.
    IAttachment* att = nullptr;
    // The handles are not owned: each one adds itself with link() and removes itself in its
    // destructor.
    std::vector<ServerHandle*> handles;
    // The error that reported the connection gone; empty while it works.
    std::optional<DbError> lost;
    // Called after use() has attached again. If it is unset, a lost connection stays lost.
    std::function<void()> reconnected;

    ~Impl()
    {
        // The handles still alive outlive the attachment, so they are detached from it here.
        shut();
        for (ServerHandle* h : handles)
            h->owner = nullptr;
    }

    // end() of every handle kind here leaves the handles vector unchanged, which the range loop
    // relies on.
    void endHandles() noexcept
    {
        for (int o = ServerHandle::CursorOrder; o <= ServerHandle::TransactionOrder; ++o) {
            for (ServerHandle* h : handles) {
                if (h->order == o)
                    h->end();
            }
        }
    }

    // A successful detach frees the attachment; after a failed one (open
    // transactions, a server that has given up on the database) the
    // reference is released, so the handle goes either way.
    void shut() noexcept
    {
        if (!att)
            return;
        endHandles();
        endQuietly(att, [](IAttachment* a, Ctx& c) { a->detach(&c); });
    }

    // The attachment for a new server object; a lost connection is
    // attached again first when reconnecting is on.
    IAttachment* use();

    // User and password go in only when set. Creating also fixes the database character set and
    // page size. The caller disposes of the builder.
    IXpbBuilder* dpb(Ctx& c, bool forCreate, int pageSize)
    {
        IXpbBuilder* b = util()->getXpbBuilder(&c, IXpbBuilder::DPB, nullptr, 0);
        if (!params.user.isEmpty())
            b->insertString(&c, isc_dpb_user_name, params.user.toUtf8().constData());
        if (!params.password.isEmpty())
            b->insertString(&c, isc_dpb_password, params.password.toUtf8().constData());
        b->insertString(&c, isc_dpb_lc_ctype, params.charset.toLatin1().constData());
        b->insertInt(&c, isc_dpb_sql_dialect, params.dialect);
        if (forCreate) {
            b->insertString(&c, isc_dpb_set_db_charset, params.charset.toLatin1().constData());
            b->insertInt(&c, isc_dpb_page_size, pageSize);
        }
        return b;
    }
};

ServerHandle::~ServerHandle()
{
    // std::erase removes this handle's entry, so a dying handle is never ended later.
    if (owner)
        std::erase(owner->handles, this);
}

void ServerHandle::link(Attachment::Impl* attachment)
{
    owner = attachment;
    // From here on, a shut of the attachment ends this object.
    owner->handles.push_back(this);
}

namespace {

void markLost(Attachment::Impl* att, const DbError& error) noexcept
{
    // Also makes a second report for the same loss a no-op, because shut() has already cleared
    // att.
    if (!att->att)
        return; // not connected: nothing was lost
    try {
        att->lost = error;
    } catch (...) {
        // If the copy cannot be made, an error with an empty message still records the loss, so
        // isLost() stays true.
        att->lost = DbError(QString());
    }
    // The server objects are gone on the server's side; ours go too, so
    // that nothing uses them again.
    att->shut();
}

// The error a use of a closed connection raises: the one that reported the
// loss, when it was lost.
DbError notConnected(const Attachment::Impl* att, const QString& message)
{
    // Returns the loss error, so the caller sees why the connection ended.
    if (att && att->lost)
        return *att->lost;
    return DbError(message);
}

} // namespace

Attachment::Attachment() : d(std::make_unique<Impl>()) {}
Attachment::~Attachment() = default;
Attachment::Attachment(Attachment&&) noexcept = default;
Attachment& Attachment::operator=(Attachment&&) noexcept = default;

namespace {

// Attaches to or creates the database with the parameter block of params.
template <typename Call>
IAttachment* connect(Attachment::Impl& d, const ConnectParams& params, bool forCreate, int pageSize,
                     Call call)
{
    // The parameters are stored before connecting, so use() can reattach with them later even if
    // this attempt fails.
    d.params = params;
    Ctx c;
    IXpbBuilder* b = nullptr;
    try {
        b = d.dpb(c, forCreate, pageSize);
        const QByteArray path = params.database.toLocal8Bit();
        IAttachment* att = call(c, path.constData(), b->getBufferLength(&c), b->getBuffer(&c));
        // The builder is disposed of on success and on error alike.
        b->dispose();
        return att;
    } catch (const FbException& e) {
        if (b)
            b->dispose();
        fail(e);
    }
}

} // namespace

namespace {

IAttachment* attach(Attachment::Impl& d, const ConnectParams& params)
{
    return connect(d, params, false, 0,
                   [](Ctx& c, const char* path, unsigned len, const unsigned char* dpb) {
                       return provider()->attachDatabase(&c, path, len, dpb);
                   });
}

} // namespace

// Attaches again only when the connection was lost and a callback is set. A failed reattach throws
// from connect() and leaves lost set, so the next use tries again.
IAttachment* Attachment::Impl::use()
{
    if (att)
        return att;
    if (!lost || !reconnected)
        throw notConnected(this, QStringLiteral("Brak połączenia z bazą danych"));
    att = attach(*this, params);
    // The loss is cleared before the callback runs, so the callback sees the attachment as
    // connected.
    lost.reset();
    reconnected();
    return att;
}

void Attachment::open(const ConnectParams& params)
{
    // Closing first ends the previous attachment's handles and clears any earlier loss.
    close();
    d->att = attach(*d, params);
}

void Attachment::create(const ConnectParams& params, int pageSize)
{
    close();
    // Creating attaches as well; the new database is open afterwards.
    d->att = connect(*d, params, true, pageSize,
                     [](Ctx& c, const char* path, unsigned len, const unsigned char* dpb) {
                         return provider()->createDatabase(&c, path, len, dpb);
                     });
}

void Attachment::close()
{
    d->shut();
    // A closed connection no longer counts as lost, so use() will not reconnect it.
    d->lost.reset();
}

bool Attachment::isLost() const
{
    return d->lost.has_value();
}

// Never throws. A failed ping that reports a lost connection marks the attachment lost, and any
// other failure only returns false.
bool Attachment::ping() noexcept
{
    if (!d->att)
        return false;
    try {
        Ctx c;
        d->att->ping(&c);
        return true;
    } catch (const FbException& e) {
        try {
            const DbError error = toError(e.getStatus());
            if (error.connectionLost())
                markLost(d.get(), error);
        } catch (...) {
        }
    } catch (...) {
    }
    return false;
}

void Attachment::setReconnect(std::function<void()> reconnected)
{
    d->reconnected = std::move(reconnected);
}

void Attachment::drop()
{
    if (!d->att)
        return;
    // The handles end first, so no transaction or statement is still open when the database is
    // dropped.
    d->endHandles();
    Ctx c;
    try {
        d->att->dropDatabase(&c);
        // A successful drop frees the attachment object, so only the pointer is cleared.
        d->att = nullptr;
    } catch (const FbException& e) {
        // A failed drop leaves att set, unless the error shows the connection lost, in which case
        // markLost shuts it.
        fail(e, d.get());
    }
}

bool Attachment::isOpen() const
{
    return d->att != nullptr;
}

const ConnectParams& Attachment::params() const
{
    return d->params;
}

void Attachment::executeImmediate(const QString& sql)
{
    // If execute() throws, the Statement is destroyed before the Transaction, and the
    // Transaction's Impl rolls back.
    Transaction tra(*this);
    tra.start();
    Statement st(tra, sql);
    st.execute();
    tra.commit();
}

// ----------------------------------------------------------- transaction

struct Transaction::Impl : ServerHandle {
    // This owner is the Attachment object and hides ServerHandle::owner, which is the attachment's
    // Impl; inside Impl, owner means this one.
    Attachment* owner = nullptr;
    ITransaction* tra = nullptr;

    Impl() : ServerHandle(TransactionOrder) {}
    ~Impl() override { end(); }
    void end() noexcept override
    {
        endQuietly(tra, [](ITransaction* t, Ctx& c) { t->rollback(&c); });
    }
    // Goes through use(), so it can reattach a lost connection or throw the loss error.
    IAttachment* att() const { return owner->impl()->use(); }
    Attachment::Impl* attachment() const { return owner->impl(); }
};

Transaction::Transaction(Attachment& att) : d(std::make_unique<Impl>())
{
    d->owner = &att;
    // Registered with the attachment, so a shut rolls back this transaction before detaching.
    d->link(att.impl());
}

Transaction::~Transaction() = default;

void Transaction::start()
{
    if (d->tra)
        throw DbError(QStringLiteral("Transakcja jest już aktywna"));
    // Read-write, read committed with record versions, and no waiting on lock conflicts: a
    // conflict fails at once.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    Ctx c;
    try {
        d->tra = d->att()->startTransaction(&c, sizeof tpb, tpb);
    } catch (const FbException& e) {
        fail(e, d->attachment());
    }
}

void Transaction::commit()
{
    // With no active transaction, commit() does nothing.
    if (!d->tra)
        return;
    Ctx c;
    try {
        d->tra->commit(&c);
        // The pointer is cleared only after success; a failed commit leaves the transaction active
        // for a rollback.
        d->tra = nullptr;
    } catch (const FbException& e) {
        fail(e, d->attachment());
    }
}

void Transaction::rollback()
{
    if (!d->tra)
        return;
    Ctx c;
    try {
        d->tra->rollback(&c);
        d->tra = nullptr;
    } catch (const FbException& e) {
        // A transaction that cannot roll back is lost to us either way.
        d->tra->release();
        d->tra = nullptr;
        fail(e, d->attachment());
    }
}

ZapisWTransakcji::ZapisWTransakcji(Transaction& t) : m_t(t)
{
    // Any transaction still open is rolled back first, so the writes start from a fresh
    // transaction.
    rollback();
    m_t.start();
}

ZapisWTransakcji::~ZapisWTransakcji()
{
    // A committed transaction is no longer active, so only an uncommitted one is rolled back here.
    rollback();
}

void ZapisWTransakcji::commit()
{
    m_t.commit();
}

void ZapisWTransakcji::rollback() noexcept
{
    // Never throws, so it can run in the destructor.
    try {
        if (m_t.isActive())
            m_t.rollback();
    } catch (...) {
        // The transaction is gone either way.
    }
}

bool Transaction::isActive() const
{
    return d->tra != nullptr;
}

Attachment& Transaction::attachment() const
{
    return *d->owner;
}

// --------------------------------------------------------------- columns

struct Col {
    // The alias, or the field name when the alias is empty.
    QString name;
    unsigned type = 0;
    int subType = 0;
    unsigned length = 0;
    int scale = 0;
    unsigned charset = 0;
    // The offsets give where the value and its 16-bit null flag sit in the message buffer.
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

struct Columns {
    QVector<Col> cols;
    // With two columns of the same upper-case name, the later one's index wins.
    QHash<QString, int> byName; // upper-case alias -> index
    // Owned here and released in the destructor.
    IMessageMetadata* meta = nullptr;
    // Size of the whole output message; every row buffer is allocated with it.
    unsigned length = 0;

    explicit Columns(IMessageMetadata* m) : meta(m)
    {
        Ctx c;
        try {
            const unsigned n = m->getCount(&c);
            cols.reserve(int(n));
            for (unsigned i = 0; i < n; ++i) {
                Col col;
                col.name = QString::fromUtf8(m->getAlias(&c, i));
                if (col.name.isEmpty())
                    col.name = QString::fromUtf8(m->getField(&c, i));
                col.type = m->getType(&c, i);
                col.subType = m->getSubType(&c, i);
                col.length = m->getLength(&c, i);
                col.scale = m->getScale(&c, i);
                col.charset = m->getCharSet(&c, i);
                col.offset = m->getOffset(&c, i);
                col.nullOffset = m->getNullOffset(&c, i);
                byName.insert(col.name.toUpper(), int(cols.size()));
                cols.append(col);
            }
            length = m->getMessageLength(&c);
        } catch (const FbException& e) {
            // Released here because a throwing constructor runs no destructor.
            m->release();
            meta = nullptr;
            fail(e);
        }
    }
    ~Columns()
    {
        if (meta)
            meta->release();
    }
    // Shared through shared_ptr by the statement, its rows and its result sets, so column data
    // outlives the statement.
    Columns(const Columns&) = delete;
    Columns& operator=(const Columns&) = delete;
};

// ----------------------------------------------------------------- field

Field::Field(const Columns* cols, const unsigned char* buf, int index, Transaction::Impl* tra)
    : m_cols(cols), m_buf(buf), m_index(index), m_tra(tra)
{
}

namespace {

QString readBlob(Transaction::Impl* tra, const ISC_QUAD& id, unsigned charset)
{
    // Only the blob id is in the row; its data needs the transaction that read it to still be
    // active.
    if (!tra || !tra->tra)
        throw DbError(QStringLiteral("Pole BLOB można odczytać tylko w aktywnej transakcji"));
    Ctx c;
    IBlob* blob = nullptr;
    QByteArray data;
    try {
        blob = tra->att()->openBlob(&c, tra->tra, const_cast<ISC_QUAD*>(&id), 0, nullptr);
        char seg[16384];
        for (;;) {
            unsigned got = 0;
            const int rc = blob->getSegment(&c, sizeof seg, seg, &got);
            // RESULT_SEGMENT marks a segment longer than the buffer and is appended as well. Any
            // other result, such as no more data, ends the loop.
            if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT)
                data.append(seg, got);
            else
                break;
        }
        blob->close(&c);
        blob = nullptr;
    } catch (const FbException& e) {
        if (blob)
            blob->release();
        fail(e, tra->attachment());
    }
    // An empty blob decodes to the empty text.
    return decodeText(data.constData(), unsigned(data.size()), charset);
}

} // namespace

namespace {

// The stored integer of a SMALLINT, INTEGER or BIGINT (NUMERIC) column.
qint64 storedInt(unsigned type, const unsigned char* p)
{
    // The low bit of a type code is the nullable flag, so it is cleared before comparing; any
    // other type is read as 64-bit.
    switch (type & ~1u) {
    case SQL_SHORT:
        return *reinterpret_cast<const ISC_SHORT*>(p);
    case SQL_LONG:
        return *reinterpret_cast<const ISC_LONG*>(p);
    default:
        return *reinterpret_cast<const ISC_INT64*>(p);
    }
}

} // namespace

bool Field::isNull() const
{
    const Col& col = m_cols->cols.at(m_index);
    // The null indicator is a short at nullOffset; any nonzero value means null.
    return *reinterpret_cast<const short*>(m_buf + col.nullOffset) != 0;
}

QString Field::name() const
{
    return m_cols->cols.at(m_index).name;
}

QVariant Field::value() const
{
    if (isNull())
        return {};
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    // Scaled integers (NUMERIC, DECIMAL) come out as double and unscaled ones as qint64. Text,
    // blobs and any other type go through asString().
    switch (col.type & ~1u) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        if (col.scale < 0)
            return asDouble();
        return asInt64();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return asDouble();
    case SQL_TYPE_DATE:
        return asDate();
    case SQL_TIMESTAMP:
        return asDateTime();
    case SQL_BOOLEAN:
        return bool(*p);
    default:
        return asString();
    }
}

QString Field::asString() const
{
    if (isNull())
        return {};
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    switch (col.type & ~1u) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        // VARYING data starts with a 16-bit length followed by that many bytes.
        return decodeText(reinterpret_cast<const char*>(p + 2), len, col.charset);
    }
    case SQL_TEXT:
        // CHAR data takes all col.length bytes, padding included; nothing is trimmed.
        return decodeText(reinterpret_cast<const char*>(p), col.length, col.charset);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        return scaledToString(storedInt(col.type, p), col.scale);
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // Fifteen significant digits in the shortest form, so 0.1 stored as a double prints as
        // "0.1".
        return QString::number(asDouble(), 'g', 15);
    case SQL_TYPE_DATE:
        return asDate().toString(Qt::ISODate);
    case SQL_TIMESTAMP:
        // Milliseconds are left out of the text.
        return asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case SQL_BOOLEAN:
        return *p ? QStringLiteral("1") : QStringLiteral("0");
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, p, sizeof id);
        // Subtype 1 (text) uses the column's character set; blobs of any other subtype are decoded
        // as WIN1250. This needs the row's transaction to be active.
        return readBlob(m_tra, id, col.subType == 1 ? col.charset : kCharsetWin1250);
    }
    default:
        return {};
    }
}

qint64 Field::asInt64() const
{
    if (isNull())
        return 0;
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    qint64 v = 0;
    switch (col.type & ~1u) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        v = storedInt(col.type, p);
        break;
    case SQL_BOOLEAN:
        return *p ? 1 : 0;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return qint64(std::llround(asDouble()));
    default: {
        bool ok = false;
        // For text, the value is parsed as an integer first and then as a number rounded half away
        // from zero; unparsable text gives 0.
        const qint64 r = asString().trimmed().toLongLong(&ok);
        if (ok)
            return r;
        const double dv = asString().trimmed().toDouble(&ok);
        return ok ? qint64(std::llround(dv)) : 0;
    }
    }
    if (col.scale < 0)
        return qint64(std::llround(double(v) / pow10(-col.scale)));
    return v;
}

double Field::asDouble() const
{
    if (isNull())
        return 0;
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    switch (col.type & ~1u) {
    case SQL_FLOAT:
        return *reinterpret_cast<const float*>(p);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return *reinterpret_cast<const double*>(p);
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
        const qint64 v = storedInt(col.type, p);
        // The stored integer is divided by 10^-scale, so 12345 with scale -2 reads as 123.45.
        return col.scale < 0 ? double(v) / pow10(-col.scale) : double(v);
    }
    default: {
        bool ok = false;
        const double d = asString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    }
}

QDate Field::asDate() const
{
    if (isNull())
        return {};
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    unsigned y = 0, m = 0, d = 0;
    switch (col.type & ~1u) {
    case SQL_TYPE_DATE:
        util()->decodeDate(*reinterpret_cast<const ISC_DATE*>(p), &y, &m, &d);
        // decodeDate splits the server's day number into year, month and day.
        return QDate(int(y), int(m), int(d));
    case SQL_TIMESTAMP:
        return asDateTime().date();
    default:
        // Other columns parse as ISO dates; anything else gives an invalid QDate.
        return QDate::fromString(asString().trimmed(), Qt::ISODate);
    }
}

QDateTime Field::asDateTime() const
{
    if (isNull())
        return {};
    const Col& col = m_cols->cols.at(m_index);
    const unsigned char* p = m_buf + col.offset;
    switch (col.type & ~1u) {
    case SQL_TIMESTAMP: {
        const auto* ts = reinterpret_cast<const ISC_TIMESTAMP*>(p);
        unsigned y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0, frac = 0;
        util()->decodeDate(ts->timestamp_date, &y, &m, &d);
        util()->decodeTime(ts->timestamp_time, &hh, &mm, &ss, &frac);
        // Time fractions come in ten-thousandths of a second, so dividing by 10 gives milliseconds
        // and drops the last digit.
        return QDateTime(QDate(int(y), int(m), int(d)),
                         QTime(int(hh), int(mm), int(ss), int(frac / 10)));
    }
    case SQL_TYPE_DATE:
        // A DATE reads as that day at midnight.
        return QDateTime(asDate(), QTime(0, 0));
    default:
        return QDateTime::fromString(asString().trimmed(), Qt::ISODate);
    }
}

// ------------------------------------------------------------------- row

int Row::count() const
{
    // A default-constructed row has no columns and counts 0.
    return m_cols ? int(m_cols->cols.size()) : 0;
}

QString Row::name(int index) const
{
    return m_cols->cols.at(index).name;
}

int Row::indexOf(const QString& name) const
{
    if (!m_cols)
        return -1;
    // Upper-casing both sides makes the lookup case-insensitive; an unknown name gives -1.
    return m_cols->byName.value(name.toUpper(), -1);
}

Field Row::field(int index) const
{
    if (!m_cols || index < 0 || index >= m_cols->cols.size())
        throw DbError(QStringLiteral("Brak pola nr %1").arg(index));
    // The Field points into this row's buffer and columns, so it reads whatever the buffer holds
    // and must not outlive the row.
    return Field(m_cols.get(), reinterpret_cast<const unsigned char*>(m_buf.constData()), index,
                 m_tra);
}

Field Row::field(const QString& name) const
{
    const int i = indexOf(name);
    if (i < 0)
        throw DbError(QStringLiteral("Brak pola %1").arg(name));
    return field(i);
}

// ------------------------------------------------------------- statement

struct Statement::Impl : ServerHandle {
    // The transaction given at construction; execute() and open() start it when it is not active.
    Transaction* tra = nullptr;
    IStatement* stmt = nullptr;
    IMessageMetadata* inMeta = nullptr;
    std::shared_ptr<Columns> out;
    // Statement kind reported by the server; execute() uses it to tell SELECTs from other
    // statements.
    unsigned type = 0;
    // One value per input marker, null until bound.
    QVariantList params;

    Impl() : ServerHandle(StatementOrder) {}
    ~Impl() override
    {
        end();
        if (inMeta)
            inMeta->release();
    }
    void end() noexcept override
    {
        endQuietly(stmt, [](IStatement* s, Ctx& c) { s->free(&c); });
    }

    // The prepared statement, which goes when its attachment closes.
    IStatement* prepared() const
    {
        // end() clears stmt when the attachment shuts, so a statement kept after that throws the
        // loss error instead.
        if (!stmt)
            throw notConnected(owner, QStringLiteral("Polecenie przestało istnieć razem z "
                                                     "połączeniem z bazą danych"));
        return stmt;
    }

    // Refuses a text the VARCHAR of the input message cannot carry: its
    // length is a 16-bit word, and the server reads the whole field (the
    // text plus that word) through a 16-bit length too. A longer text
    // would arrive cut to the remainder of its length.
    static void checkLength(unsigned index, const QByteArray& text)
    {
        // The check is on the WIN1250 bytes, not the characters; LengthError reports the parameter
        // 1-based.
        if (text.size() > kMaxTextParameter)
            throw LengthError(int(index) + 1, text.size(), kMaxTextParameter);
    }

    // Builds the input message: texts travel as VARCHAR in WIN1250 and
    // numbers as BIGINT or DOUBLE, and the server converts them to the
    // parameter's own type with its own range and length checks. Blob
    // parameters get a blob written in this transaction.
    IMessageMetadata* inputMessage(Ctx& c, QByteArray& buf)
    {
        const unsigned n = inMeta->getCount(&c);
        // Fewer values than markers is an error, and values past n are never read. Binds grow
        // nothing, so in practice this fails only if params was resized.
        if (unsigned(params.size()) < n)
            throw DbError(QStringLiteral("Za mało parametrów: %1 z %2").arg(params.size()).arg(n));
        IMetadataBuilder* b = inMeta->getBuilder(&c);
        QVector<QByteArray> texts;
        texts.resize(qsizetype(n));
        try {
            for (unsigned i = 0; i < n; ++i) {
                const QVariant& v = params.at(int(i));
                const unsigned declared = inMeta->getType(&c, i) & ~1u;
                // Null values and blobs keep the type the server declared; only their null flag or
                // blob id is written below.
                if (v.isNull())
                    continue;
                if (declared == SQL_BLOB) {
                    // Byte arrays go into a blob unchanged, and any other value is written as
                    // WIN1250 text.
                    texts[int(i)] = v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                        : toWin1250(v.toString());
                    continue; // an empty one is stored as NULL, see below
                }
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                case QMetaType::Short:
                case QMetaType::UShort:
                case QMetaType::Long:
                case QMetaType::Bool:
                    // Every integer kind, bool included, travels as BIGINT with scale 0, and the
                    // server converts it to the declared type.
                    b->setType(&c, i, SQL_INT64 | 1);
                    b->setScale(&c, i, 0);
                    b->setLength(&c, i, sizeof(ISC_INT64));
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    b->setType(&c, i, SQL_DOUBLE | 1);
                    b->setScale(&c, i, 0);
                    b->setLength(&c, i, sizeof(double));
                    break;
                case QMetaType::QDate:
                    b->setType(&c, i, SQL_TYPE_DATE | 1);
                    b->setLength(&c, i, sizeof(ISC_DATE));
                    break;
                case QMetaType::QDateTime:
                    b->setType(&c, i, SQL_TIMESTAMP | 1);
                    b->setLength(&c, i, sizeof(ISC_TIMESTAMP));
                    break;
                case QMetaType::QByteArray:
                    texts[int(i)] = v.toByteArray();
                    checkLength(i, texts.at(int(i)));
                    b->setType(&c, i, SQL_VARYING | 1);
                    b->setCharSet(&c, i, kCharsetOctets);
                    // An empty value still declares a length of 1; its length word below is 0.
                    b->setLength(&c, i, unsigned(qMax<qsizetype>(1, texts[int(i)].size())));
                    break;
                default:
                    texts[int(i)] = toWin1250(v.toString());
                    checkLength(i, texts.at(int(i)));
                    b->setType(&c, i, SQL_VARYING | 1);
                    b->setSubType(&c, i, 0);
                    b->setScale(&c, i, 0);
                    b->setCharSet(&c, i, kCharsetWin1250);
                    b->setLength(&c, i, unsigned(qMax<qsizetype>(1, texts[int(i)].size())));
                    break;
                }
            }
        } catch (...) {
            b->release();
            throw;
        }
        IMessageMetadata* meta = b->getMetadata(&c);
        b->release();
        // The buffer is sized from the rebuilt metadata and zero-filled, so unused bytes are
        // defined.
        buf = QByteArray(int(meta->getMessageLength(&c)), '\0');
        unsigned char* base = reinterpret_cast<unsigned char*>(buf.data());
        try {
            for (unsigned i = 0; i < n; ++i) {
                const QVariant& v = params.at(int(i));
                auto* nul = reinterpret_cast<short*>(base + meta->getNullOffset(&c, i));
                unsigned char* p = base + meta->getOffset(&c, i);
                // No blob for an empty text: it reads back as empty anyway,
                // and every empty blob would cost a page look-up per row.
                const bool emptyBlob =
                    (meta->getType(&c, i) & ~1u) == SQL_BLOB && texts.at(int(i)).isEmpty();
                // A null flag of -1 marks the parameter null; the value bytes stay zero.
                if (v.isNull() || emptyBlob) {
                    *nul = -1;
                    continue;
                }
                *nul = 0;
                // The switch reads the rebuilt types, so each case writes exactly the layout
                // chosen in the first pass.
                switch (meta->getType(&c, i) & ~1u) {
                case SQL_INT64: {
                    const ISC_INT64 x = v.toLongLong();
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_DOUBLE: {
                    const double x = v.toDouble();
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TYPE_DATE: {
                    const QDate d = v.toDate();
                    const ISC_DATE x = util()->encodeDate(unsigned(d.year()), unsigned(d.month()),
                                                          unsigned(d.day()));
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_TIMESTAMP: {
                    const QDateTime dt = v.toDateTime();
                    ISC_TIMESTAMP x;
                    x.timestamp_date =
                        util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                           unsigned(dt.date().day()));
                    x.timestamp_time = util()->encodeTime(
                        unsigned(dt.time().hour()), unsigned(dt.time().minute()),
                        unsigned(dt.time().second()), unsigned(dt.time().msec() * 10));
                    std::memcpy(p, &x, sizeof x);
                    break;
                }
                case SQL_VARYING: {
                    const QByteArray& t = texts.at(int(i));
                    // checkLength has already bounded the size, and the cast keeps it as the
                    // 16-bit length word.
                    const unsigned short len = static_cast<unsigned short>(t.size());
                    std::memcpy(p, &len, sizeof len);
                    std::memcpy(p + 2, t.constData(), size_t(t.size()));
                    break;
                }
                case SQL_BLOB: {
                    // Written in segments: a blob has no length limit.
                    const QByteArray& t = texts.at(int(i));
                    ISC_QUAD id;
                    // The blob is created in the statement's transaction, so it exists only if
                    // that transaction commits.
                    IBlob* blob =
                        tra->impl()->att()->createBlob(&c, tra->impl()->tra, &id, 0, nullptr);
                    try {
                        // Written in 32000-byte segments: 70000 bytes go as 32000, 32000 and 6000;
                        // an empty text never reaches here because it is sent as null.
                        for (qsizetype off = 0; off < t.size(); off += 32000) {
                            const qsizetype len = qMin<qsizetype>(32000, t.size() - off);
                            blob->putSegment(&c, unsigned(len), t.constData() + off);
                        }
                        blob->close(&c);
                    } catch (...) {
                        // A failed write cancels the blob before the error goes on.
                        endQuietly(blob, [](IBlob* bl, Ctx& cc) { bl->cancel(&cc); });
                        throw;
                    }
                    std::memcpy(p, &id, sizeof id);
                    break;
                }
                default:
                    throw DbError(QStringLiteral("Nieobsługiwany typ parametru %1").arg(i + 1));
                }
            }
        } catch (...) {
            // On failure the message metadata is released here; on success the caller releases it.
            meta->release();
            throw;
        }
        return meta;
    }
};

Statement::Statement(Transaction& tra, const QString& sql) : d(std::make_unique<Impl>())
{
    d->tra = &tra;
    // Linked before preparing, so a shut of the attachment frees this statement. If the body
    // throws, d is still destroyed and cleans up.
    d->link(tra.attachment().impl());
    if (!tra.isActive())
        tra.start();
    // The SQL text is sent in WIN1250, the same character set as the text parameters.
    const QByteArray text = toWin1250(sql);
    Ctx c;
    try {
        d->stmt = tra.impl()->att()->prepare(
            &c, tra.impl()->tra, unsigned(text.size()), text.constData(),
            unsigned(tra.attachment().params().dialect), IStatement::PREPARE_PREFETCH_METADATA);
        d->type = d->stmt->getType(&c);
        d->inMeta = d->stmt->getInputMetadata(&c);
        d->out = std::make_shared<Columns>(d->stmt->getOutputMetadata(&c));
        // One null value per input marker.
        d->params = QVariantList(int(d->inMeta->getCount(&c)));
    } catch (const FbException& e) {
        fail(e, d->owner);
    }
}

Statement::~Statement() = default;

int Statement::paramCount() const
{
    return int(d->params.size());
}

void Statement::bind(int index, const QVariant& value)
{
    // The index is 0-based; the error names the parameter 1-based.
    if (index < 0 || index >= d->params.size())
        throw DbError(QStringLiteral("Brak parametru nr %1").arg(index + 1));
    d->params[index] = value;
}

void Statement::bindAll(const QVariantList& values)
{
    // Extra values throw at the first one past the end; missing ones leave the earlier bindings in
    // place.
    for (int i = 0; i < values.size(); ++i)
        bind(i, values.at(i));
}

void Statement::clearBindings()
{
    for (QVariant& v : d->params)
        v = QVariant();
}

Row Statement::execute()
{
    Transaction::Impl* tra = d->tra->impl();
    if (!tra->tra)
        d->tra->start();
    Ctx c;
    Row row;
    row.m_cols = d->out;
    row.m_tra = tra;
    // Zero-filled, so a statement with no output gives a row whose fields all read as non-null
    // zeros.
    row.m_buf = QByteArray(int(d->out->length), '\0');
    IMessageMetadata* in = nullptr;
    try {
        QByteArray inBuf;
        in = d->inputMessage(c, inBuf);
        // A SELECT run through execute() reads only its first row and then closes the cursor.
        if (d->type == isc_info_sql_stmt_select || d->type == isc_info_sql_stmt_select_for_upd) {
            // A SELECT run for effect: read the first row, if any.
            IResultSet* rs =
                d->prepared()->openCursor(&c, tra->tra, in, inBuf.data(), d->out->meta, 0);
            int rc = IStatus::RESULT_NO_DATA;
            try {
                rc = rs->fetchNext(&c, row.m_buf.data());
            } catch (...) {
                endQuietly(rs, [](IResultSet* r, Ctx& cc) { r->close(&cc); });
                throw;
            }
            rs->close(&c);
            if (rc != IStatus::RESULT_OK)
                row.m_buf.fill('\xff'); // every null flag set
        } else {
            // An output buffer is passed only when the statement has output columns, as EXECUTE
            // PROCEDURE or RETURNING do.
            d->prepared()->execute(&c, tra->tra, in, inBuf.data(), d->out->meta,
                                   d->out->cols.isEmpty() ? nullptr : row.m_buf.data());
        }
        in->release();
    } catch (const FbException& e) {
        if (in)
            in->release();
        fail(e, d->owner);
    } catch (...) {
        if (in)
            in->release();
        throw;
    }
    return row;
}

struct ResultSet::Cursor : ServerHandle {
    IResultSet* rs = nullptr;
    // Set once the last row has been read or the cursor has ended; next() then returns false
    // without asking the server.
    bool eof = false;

    Cursor() : ServerHandle(CursorOrder) {}
    ~Cursor() override { end(); }
    void end() noexcept override
    {
        endQuietly(rs, [](IResultSet* r, Ctx& c) { r->close(&c); });
        eof = true;
    }
};

ResultSet Statement::open()
{
    Transaction::Impl* tra = d->tra->impl();
    if (!tra->tra)
        d->tra->start();
    Ctx c;
    ResultSet rs;
    rs.m_cols = d->out;
    rs.m_tra = tra;
    // Filled with 0xFF, so every field reads as null before the first next().
    rs.m_buf = QByteArray(int(d->out->length), '\xff');
    rs.m_cursor = std::make_unique<ResultSet::Cursor>();
    // The cursor is linked to the attachment, so a shut closes it before the statements and
    // transactions.
    rs.m_cursor->link(d->tra->attachment().impl());
    IMessageMetadata* in = nullptr;
    try {
        QByteArray inBuf;
        in = d->inputMessage(c, inBuf);
        rs.m_cursor->rs =
            d->prepared()->openCursor(&c, tra->tra, in, inBuf.data(), d->out->meta, 0);
        in->release();
    } catch (const FbException& e) {
        if (in)
            in->release();
        fail(e, d->owner);
    } catch (...) {
        if (in)
            in->release();
        throw;
    }
    return rs;
}

// ------------------------------------------------------------- resultset

ResultSet::ResultSet() = default;
ResultSet::~ResultSet() = default;
ResultSet::ResultSet(ResultSet&&) noexcept = default;
ResultSet& ResultSet::operator=(ResultSet&&) noexcept = default;

bool ResultSet::next()
{
    // A closed cursor, or one ended by a lost connection, returns false.
    if (!m_cursor || !m_cursor->rs || m_cursor->eof)
        return false;
    Ctx c;
    try {
        if (m_cursor->rs->fetchNext(&c, m_buf.data()) == IStatus::RESULT_OK)
            return true;
        m_cursor->eof = true;
        // After the last row, the buffer reads as all null again.
        m_buf.fill('\xff');
        return false;
    } catch (const FbException& e) {
        fail(e, m_cursor->owner);
    }
}

bool ResultSet::isOpen() const
{
    return m_cursor && m_cursor->rs;
}

void ResultSet::close()
{
    // The Cursor's destructor closes the server cursor and unlinks it.
    m_cursor.reset();
}

// ------------------------------------------------------------- procedure

Procedure::Procedure(Transaction& tra, const QString& name)
{
    {
        // Reads the procedure's input parameters (type 0) in declaration order. The block ends
        // this lookup's cursor and statement before the call statement is prepared.
        Statement q(tra,
                    QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
                                   "WHERE RDB$PROCEDURE_NAME=? AND RDB$PARAMETER_TYPE=0 "
                                   "ORDER BY RDB$PARAMETER_NUMBER"));
        // The name is matched upper-cased, so a quoted mixed-case procedure name is not found.
        q.bind(0, name.toUpper());
        ResultSet rs = q.open();
        while (rs.next())
            m_inputs.append(rs.field(0).asString());
    }
    QStringList marks;
    for (qsizetype i = 0; i < m_inputs.size(); ++i)
        marks.append(QStringLiteral("?"));
    // With three inputs this gives "EXECUTE PROCEDURE NAME(?,?,?)"; with none, the parentheses are
    // left out.
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + name.toUpper();
    if (!marks.isEmpty())
        sql += u'(' + marks.join(u',') + u')';
    m_stmt = std::make_unique<Statement>(tra, sql);
    // One null value per input, in marker order.
    m_values = QVariantList(m_inputs.size());
}

Procedure::~Procedure() = default;

QStringList Procedure::inputNames() const
{
    return m_inputs;
}

void Procedure::set(const QString& name, const QVariant& value)
{
    // The name is upper-cased and then matched exactly against the names read from the system
    // table.
    const qsizetype i = m_inputs.indexOf(name.toUpper());
    if (i < 0)
        throw DbError(QStringLiteral("Procedura nie ma parametru %1").arg(name));
    m_values[i] = value;
}

void Procedure::clear()
{
    for (QVariant& v : m_values)
        v = QVariant();
}

Row Procedure::execute()
{
    // Values bind in m_inputs order, which is the order of the markers.
    m_stmt->bindAll(m_values);
    return m_stmt->execute();
}

// ---------------------------------------------------------------- events

struct EventListener::Callback : IEventCallbackImpl<EventListener::Callback, ThrowStatusWrapper> {
    // Starts at 1 for the listener's own reference, which stop() releases; the object deletes
    // itself when the last reference goes.
    std::atomic<int> refs{1};
    // Guards owner and generation against the client library's thread.
    std::mutex mutex;
    EventListener* owner = nullptr;
    quint64 generation = 0; // the registration it belongs to

    void addRef() override { ++refs; }
    int release() override
    {
        if (--refs == 0) {
            delete this;
            return 0;
        }
        return 1;
    }
    // Runs on a thread of the client library: hand the counts over to the
    // listener's thread and return at once. No counts (length 0) means the
    // server ended the registration.
    void eventCallbackFunction(unsigned length, const unsigned char* events) override
    {
        // The counts are copied before returning, because the buffer belongs to the client
        // library.
        const QByteArray counts(reinterpret_cast<const char*>(events), int(length));
        std::lock_guard lock(mutex);
        // After stop() has cleared owner, a late callback posts nothing.
        if (owner) {
            EventListener* o = owner;
            const quint64 g = generation;
            QMetaObject::invokeMethod(
                o, [o, g, counts] { o->deliver(g, counts); }, Qt::QueuedConnection);
        }
    }
};

// The registration as one of the attachment's server objects.
struct EventListener::Link : ServerHandle {
    EventListener* listener;
    explicit Link(EventListener* l) : ServerHandle(EventsOrder), listener(l) {}
    // Ending the link stops the listener, so the registration is cancelled before detaching.
    void end() noexcept override { listener->stop(); }
};

EventListener::EventListener(Attachment& att, const QStringList& names, QObject* parent)
    : QObject(parent), m_att(att), m_names(names), m_link(std::make_unique<Link>(this))
{
    // The Link is a member, so it unlinks when the listener is destroyed.
    m_link->link(att.impl());
}

EventListener::~EventListener()
{
    stop();
}

void EventListener::start()
{
    // Starting an active listener does nothing.
    if (m_cb)
        return;
    // Parameter block: version byte, then per event its length, name and a
    // 32-bit little-endian count.
    m_epb.clear();
    m_epb.append(char(1) /* EPB_version1 */);
    for (const QString& n : m_names) {
        const QByteArray name = toWin1250(n);
        m_epb.append(char(name.size()));
        m_epb.append(name);
        // For the names "A" and "BC", the block is 1, 1,'A',0,0,0,0, 2,'B','C',0,0,0,0, which is
        // 13 bytes, with every count starting at 0.
        m_epb.append(4, '\0');
    }
    // The first answer only sets the baseline counts and fires nothing.
    m_baseline = false;
    m_cb = new Callback;
    m_cb->owner = this;
    // A new generation makes any delivery still queued for an earlier registration be ignored.
    m_cb->generation = ++m_generation;
    try {
        queue();
    } catch (...) {
        stop(); // nothing is registered: not active
        throw;
    }
}

void EventListener::queue()
{
    // use() may reattach a lost connection before registering.
    IAttachment* att = m_att.impl()->use();
    Ctx c;
    try {
        m_events = att->queEvents(&c, m_cb, unsigned(m_epb.size()),
                                  reinterpret_cast<const unsigned char*>(m_epb.constData()));
    } catch (const FbException& e) {
        fail(e, m_att.impl());
    }
}

void EventListener::stop() noexcept
{
    if (!m_cb)
        return;
    // Cleared before cancelling, so the listener never holds a cancelled registration.
    auto* ev = static_cast<IEvents*>(m_events);
    m_events = nullptr;
    endQuietly(ev, [](IEvents* e, Ctx& c) { e->cancel(&c); });
    {
        std::lock_guard lock(m_cb->mutex);
        // Cleared under the mutex, so a callback that runs after this point posts nothing.
        m_cb->owner = nullptr;
    }
    // Gives up the listener's reference; the client library may still hold its own.
    m_cb->release();
    m_cb = nullptr;
}

bool EventListener::isActive() const
{
    return m_cb != nullptr;
}

void EventListener::deliver(quint64 generation, const QByteArray& counts)
{
    // A delivery queued for a registration since stopped is not this one's.
    if (!m_cb || generation != m_generation)
        return;
    // The registration that fired is finished; register again with the
    // counts just seen, so that a post in between fires at once. When the
    // server ended it instead (no counts), register again with the counts
    // seen last.
    if (auto* ev = static_cast<IEvents*>(m_events))
        ev->release();
    m_events = nullptr;
    // A server answer has the same size as the block sent. Any other size, including 0, means the
    // server ended the registration, and the old counts are kept.
    const bool renewal = counts.size() != m_epb.size();
    const QByteArray old = m_epb;
    if (!renewal)
        m_epb = counts;
    const bool first = !m_baseline;
    if (!renewal)
        m_baseline = true;
    try {
        queue();
    } catch (const DbError& e) {
        // Nothing more will come, and an error must not leave the event
        // loop: the owner hears of it.
        stop();
        // The second argument tells whether the failure was a lost connection.
        emit ended(e.message(), e.connectionLost() || m_att.isLost());
        // After a renewal there are no new counts to compare, so nothing more is done.
        if (renewal)
            return;
    }
    if (first || renewal)
        return; // the first answer only tells the current counts
    // Position 1 skips the version byte, and each event then takes its length byte, its name and 4
    // count bytes.
    int pos = 1;
    for (const QString& n : m_names) {
        const int len = static_cast<unsigned char>(old.at(pos));
        pos += 1 + len;
        quint32 a, b;
        std::memcpy(&a, old.constData() + pos, 4);
        std::memcpy(&b, counts.constData() + pos, 4);
        pos += 4;
        // The signal carries the number of posts since the last answer; for counts 3 then 5, it
        // fires with 2.
        if (b > a)
            emit fired(n, int(b - a));
    }
}

// -------------------------------------------------------------- services

void addUser(const QString& server, const QString& adminUser, const QString& adminPassword,
             const QString& user, const QString& password)
{
    Ctx c;
    IXpbBuilder* spb = nullptr;
    IService* svc = nullptr;
    try {
        spb = util()->getXpbBuilder(&c, IXpbBuilder::SPB_ATTACH, nullptr, 0);
        spb->insertString(&c, isc_spb_user_name, adminUser.toUtf8().constData());
        spb->insertString(&c, isc_spb_password, adminPassword.toUtf8().constData());
        const QByteArray name =
            (server.isEmpty() ? QString() : server + u':').toLocal8Bit() + "service_mgr";
        svc = provider()->attachServiceManager(&c, name.constData(), spb->getBufferLength(&c),
                                               spb->getBuffer(&c));
        spb->dispose();
        spb = util()->getXpbBuilder(&c, IXpbBuilder::SPB_START, nullptr, 0);
        spb->insertTag(&c, isc_action_svc_add_user);
        spb->insertString(&c, isc_spb_sec_username, user.toUtf8().constData());
        spb->insertString(&c, isc_spb_sec_password, password.toUtf8().constData());
        // The start only queues the action; its result is read through the query loop below.
        svc->start(&c, spb->getBufferLength(&c), spb->getBuffer(&c));
        spb->dispose();
        spb = nullptr;
        // Wait for the action to end; its failure comes back from query().
        const unsigned char items[] = {isc_info_svc_line};
        unsigned char res[1024];
        for (;;) {
            // Each query returns one output line. Errors of the action come back from this call
            // and throw.
            svc->query(&c, 0, nullptr, sizeof items, items, sizeof res, res);
            if (res[0] != isc_info_svc_line)
                break;
            // The line length is two bytes, low byte first, after the tag; an empty line ends the
            // output.
            const unsigned len = unsigned(res[1]) | (unsigned(res[2]) << 8);
            if (len == 0)
                break;
        }
        svc->detach(&c);
        svc = nullptr;
    } catch (const FbException& e) {
        if (spb)
            spb->dispose();
        // On failure the builder is disposed of and the service reference released before the
        // error is thrown.
        if (svc)
            svc->release();
        fail(e);
    }
}

} // namespace trelix::db
