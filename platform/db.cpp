// Connections, statements, recordsets and stored binary values over the SQLite C API.
#include "platform/db.h"
#include "platform/dbinternal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {

// Stored files move in chunks of this size: memory stays bounded whatever the file's size.
constexpr int kChunk = 1 << 20;

// Must run before any other call on the handle, because SQLite keeps only the latest error. The
// mask cuts an extended code down to its primary one: 266 (a read error) becomes 10, SQLITE_IOERR.
// A text from plainReason() replaces both the engine's message and the context; the context is put
// in front only when there is no such text.
[[noreturn]] void raise(sqlite3 *db, const QString &context = QString())
{
    const int code = db ? (sqlite3_errcode(db) & 0xff) : SQLITE_ERROR;
    QString text = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("The database is not open.");
    const QString plain = detail::plainReason(code);
    if (!plain.isEmpty())
        text = plain;
    else if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    throw Error(text, code);
}

// Finds the type by substring, the first match winning, so "VARCHAR(40)" is Text and "DATETIME" is
// Date. Null stands for no known type: SQLite gives no declaration for an expression such as
// count(*), and a declaration that matches none of the words ends up the same way.
FieldType declaredType(const char *decl)
{
    if (!decl)
        return FieldType::Null;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("BOOL"))
        return FieldType::Boolean;
    if (d.contains("DATE") || d.contains("TIME"))
        return FieldType::Date;
    if (d.contains("CURRENCY") || d.contains("MONEY"))
        return FieldType::Currency;
    if (d.contains("INT"))
        return FieldType::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB"))
        return FieldType::Text;
    if (d.contains("BLOB"))
        return FieldType::Binary;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB"))
        return FieldType::Double;
    return FieldType::Null;
}

} // namespace

// One prepared statement with its parameters bound.
class Statement {
public:
    // Compiles the statement, refuses anything but exactly one, checks the number of parameters
    // and binds them, so that a constructed object is ready for step(). The UTF-8 text has to stay
    // alive through the second prepare, because tail points into it.
    Statement(sqlite3 *db, const QString &sql, const Params &params) : m_db(db)
    {
        if (!db)
            throw Error(QStringLiteral("The database is not open."));
        const QByteArray text = translateSql(sql).toUtf8();
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, &tail) != SQLITE_OK)
            raise(db);
        // SQLite reports success but gives no statement when the text is blank or holds only
        // comments.
        if (!m_stmt)
            throw Error(QStringLiteral("Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', "
                                       "'SELECT', or 'UPDATE'."),
                        SQLITE_ERROR);
        // One statement per call, as the original engine ran them: anything after it is refused
        // rather than silently ignored.
        sqlite3_stmt *extra = nullptr;
        const char *end = text.constData() + text.size();
        // Compiling the rest tells harmless text from a second statement. After "SELECT 1;" a rest
        // of " -- note" compiles to nothing and passes, while " DELETE FROM t" yields a statement
        // and a rest that does not compile returns an error; both of these are refused.
        if (tail && tail < end) {
            const int rc = sqlite3_prepare_v2(db, tail, int(end - tail), &extra, nullptr);
            const bool more = rc != SQLITE_OK || extra;
            sqlite3_finalize(extra);
            if (more) {
                sqlite3_finalize(m_stmt);
                throw Error(QStringLiteral("Characters found after end of SQL statement."), SQLITE_ERROR);
            }
        }
        const int wanted = sqlite3_bind_parameter_count(m_stmt);
        // SQLite treats an unbound parameter as NULL, so two question marks with one value would
        // run and quietly match or store the wrong thing. The count is therefore compared before
        // anything is bound.
        if (wanted != params.size()) {
            sqlite3_finalize(m_stmt);
            throw Error(QStringLiteral("The statement expects %1 parameter(s) but %2 were given.")
                            .arg(wanted)
                            .arg(params.size()),
                        SQLITE_RANGE);
        }
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params[i]);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }

    // True while a row is available.
    bool step()
    {
        // SQLite runs the statement piece by piece: a query computes its next row here, and a
        // statement without rows does all its work in the first call. Errors such as a full disk
        // or a lock therefore appear here and not in the constructor.
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        raise(m_db);
    }

    int columnCount() const { return sqlite3_column_count(m_stmt); }
    QString columnName(int i) const { return QString::fromUtf8(sqlite3_column_name(m_stmt, i)); }
    FieldType columnDeclaredType(int i) const { return declaredType(sqlite3_column_decltype(m_stmt, i)); }

    // The common cases straight from the engine; any other the way a Value converts it.
    QString columnText(int i, FieldType declared) const
    {
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL: return QString(QLatin1String(""));
        case SQLITE_TEXT:
            return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                     sqlite3_column_bytes(m_stmt, i));
        default: return column(i, declared).toString();
        }
    }
    qint64 columnInteger(int i, FieldType declared) const
    {
        // Currency and Boolean columns also hold SQLite integers, but there the number is a raw
        // amount or a flag. They take the way through column(), which builds the right kind of
        // Value before converting it.
        if (sqlite3_column_type(m_stmt, i) == SQLITE_INTEGER && declared != FieldType::Currency
            && declared != FieldType::Boolean)
            return sqlite3_column_int64(m_stmt, i);
        return column(i, declared).toInt64();
    }
    bool columnIsNull(int i) const { return sqlite3_column_type(m_stmt, i) == SQLITE_NULL; }
    // A text value's bytes, without a copy: valid until the next step. isText is false (and the
    // result empty) for a value of another type.
    QByteArray columnUtf8(int i, bool &isText) const
    {
        isText = sqlite3_column_type(m_stmt, i) == SQLITE_TEXT;
        if (!isText)
            return QByteArray();
        return QByteArray::fromRawData(reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i)),
                                       sqlite3_column_bytes(m_stmt, i));
    }

    // The stored type picks the case and the declared type only refines it, since SQLite lets a
    // column hold values of other types than declared. Text in an INTEGER column therefore comes
    // back as text. The returned Value holds its own copy of text and bytes and stays valid after
    // the next step().
    Value column(int i, FieldType declared) const
    {
        Value v;
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_NULL: return v;
        case SQLITE_INTEGER: {
            const qint64 n = sqlite3_column_int64(m_stmt, i);
            if (declared == FieldType::Boolean)
                return Value(n != 0);
            // The integer is taken as the Currency's raw content without scaling, which mirrors
            // bind(), where the raw m_int is written. Only a floating-point value is converted,
            // through fromDouble().
            if (declared == FieldType::Currency)
                return Value(Currency{n});
            return Value(n);
        }
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(m_stmt, i);
            if (declared == FieldType::Currency)
                return Value(Currency::fromDouble(d));
            return Value(d);
        }
        case SQLITE_TEXT: {
            const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, i));
            const QString text = QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
            v = Value(text);
            // Dates are stored as text. The mark keeps the type, and bind() writes such a value
            // back from the same text.
            if (declared == FieldType::Date)
                v.m_type = FieldType::Date;
            return v;
        }
        default: {
            const auto *p = static_cast<const char *>(sqlite3_column_blob(m_stmt, i));
            // SQLite returns a null pointer for a blob of zero length. The substitute pointer with
            // length 0 makes it an empty value.
            return Value(QByteArray(p ? p : "", sqlite3_column_bytes(m_stmt, i)));
        }
        }
    }

private:
    // SQLite counts parameters from 1, which is why the constructor passes i + 1. Text and blobs
    // are bound with SQLITE_TRANSIENT, so SQLite copies them at once; the local UTF-8 buffer is
    // gone when its case ends, long before the first step().
    void bind(int index, const Value &v)
    {
        int rc = SQLITE_OK;
        switch (v.m_type) {
        case FieldType::Null: rc = sqlite3_bind_null(m_stmt, index); break;
        case FieldType::Text:
        case FieldType::Date: {
            const QByteArray u = v.m_text.toUtf8();
            rc = sqlite3_bind_text64(m_stmt, index, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        case FieldType::Integer:
        case FieldType::Boolean:
        case FieldType::Currency: rc = sqlite3_bind_int64(m_stmt, index, v.m_int); break;
        case FieldType::Double: rc = sqlite3_bind_double(m_stmt, index, v.m_double); break;
        case FieldType::Binary:
            rc = sqlite3_bind_blob64(m_stmt, index, v.m_bytes.constData(), sqlite3_uint64(v.m_bytes.size()),
                                     SQLITE_TRANSIENT);
            break;
        // Here m_int is a length, not a value: SQLite reserves that many zero bytes without the
        // program holding them in memory. The row can then be filled in pieces through a Blob,
        // which cannot change the size.
        case FieldType::ZeroBlob: rc = sqlite3_bind_zeroblob64(m_stmt, index, sqlite3_uint64(v.m_int)); break;
        }
        // The failure is the call's own result: the connection's last error belongs to an earlier call.
        if (rc != SQLITE_OK)
            throw Error(bindFailure(rc, v), rc & 0xff);
    }

    QString bindFailure(int rc, const Value &v) const
    {
        // Only the oversize case gets its own text, with the size measured as it would be stored:
        // text counts its UTF-8 bytes, not its characters. A limit argument of -1 reads the limit
        // without changing it.
        if (rc == SQLITE_TOOBIG) {
            const qint64 size = v.m_type == FieldType::ZeroBlob ? v.m_int
                                : v.m_type == FieldType::Binary ? qint64(v.m_bytes.size())
                                                                : qint64(v.m_text.toUtf8().size());
            return QStringLiteral("A value of %1 bytes is larger than the %2 bytes the database keeps in one field.")
                .arg(size)
                .arg(sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1));
        }
        return QString::fromUtf8(sqlite3_errstr(rc));
    }

    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
};

// ---- Recordset ----

int Recordset::fieldIndex(const QString &name) const
{
    // Compares without regard to case and returns the first match, so of two result columns with
    // the same name only the first can be reached by name. The other needs its index.
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

const Value &Recordset::field(int index) const
{
    // The position is checked before the index, so a recordset without a current row reports that
    // first. The returned reference points into the recordset's own rows and must not outlive it.
    if (isBOF() || isEOF())
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                   "Requested operation requires a current record."));
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                   "name or ordinal."));
    return m_rows[size_t(m_pos)][size_t(index)];
}

const Value &Recordset::field(const QString &name) const
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                   "name or ordinal."));
    return field(i);
}

// ---- Cursor ----

Cursor::Cursor(std::unique_ptr<Statement> statement, std::weak_ptr<void> connectionOpen)
    : m_statement(std::move(statement)), m_connectionOpen(std::move(connectionOpen))
{
    // Declared types are read once, when the cursor is made, and passed along with each later
    // read. Unlike Connection::query(), a cursor does not refine the type of an expression column
    // from its values.
    for (int i = 0; i < m_statement->columnCount(); ++i)
        m_types << m_statement->columnDeclaredType(i);
}

Cursor::~Cursor() = default;

bool Cursor::next()
{
    // Cleared first, so that when step() throws the cursor is on no row and the field methods
    // refuse to read.
    m_onRow = false;
    if (!m_statement)
        return false;
    if (isClosed()) {
        // The connection is a closed handle now: the statement is all that keeps it.
        m_statement.reset();
        return false;
    }
    m_onRow = m_statement->step();
    // The statement is dropped at the end of the rows because stepping a finished statement again
    // would make SQLite run the query from the start. Later calls find no statement and return
    // false.
    if (!m_onRow)
        m_statement.reset();
    return m_onRow;
}

void Cursor::requireField(int index) const
{
    // Every field method calls this first. It keeps them from using a statement that next() has
    // already dropped, and from reading before the first next().
    if (!m_onRow || !m_statement)
        throw Error(QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                   "Requested operation requires a current record."));
    if (index < 0 || index >= fieldCount())
        throw Error(QStringLiteral("Item cannot be found in the collection corresponding to the requested "
                                   "name or ordinal."));
}

Value Cursor::field(int index) const
{
    requireField(index);
    return m_statement->column(index, m_types[index]);
}

QString Cursor::text(int index) const
{
    requireField(index);
    return m_statement->columnText(index, m_types[index]);
}

qint64 Cursor::integer(int index) const
{
    requireField(index);
    return m_statement->columnInteger(index, m_types[index]);
}

// Returns the QString made earlier for the same bytes when it is among the last 16 distinct ones,
// so repeated values share one buffer and skip the decoding. A hit does not renew an entry: the
// 17th distinct text pushes out the one stored first, however often that was used. The bytes are
// copied into the list because the view is only good until the cursor moves.
QString RecentTexts::take(QByteArrayView utf8)
{
    constexpr size_t kRecent = 16;
    for (const auto &[bytes, text] : m_recent)
        if (QByteArrayView(bytes) == utf8)
            return text;
    const QString text = QString::fromUtf8(utf8);
    if (m_recent.size() == kRecent)
        m_recent.erase(m_recent.begin());
    m_recent.emplace_back(utf8.toByteArray(), text);
    return text;
}

QString Cursor::sharedText(int index)
{
    requireField(index);
    bool isText = false;
    const QByteArray bytes = m_statement->columnUtf8(index, isText);
    // Numbers, blobs and NULL go the ordinary way and are not remembered.
    if (!isText)
        return text(index);
    // Each column has its own list, so a column full of distinct texts does not push out the
    // repeated ones of its neighbour. The lists are made at the first use.
    if (m_recentTexts.size() < size_t(fieldCount()))
        m_recentTexts.resize(size_t(fieldCount()));
    return m_recentTexts[size_t(index)].take(bytes);
}

// Text goes from the engine's buffer straight into the caller's, without a detour through UTF-16.
// Other types are converted to text first; a NULL adds nothing.
void Cursor::appendUtf8(int index, QByteArray &bytes) const
{
    requireField(index);
    bool isText = false;
    const QByteArray utf8 = m_statement->columnUtf8(index, isText);
    if (isText)
        bytes.append(utf8);
    else
        bytes.append(text(index).toUtf8());
}

// Keeps NULL apart from 0, which integer() by itself gives the caller no means to do.
QVariant Cursor::integerOrNull(int index) const
{
    requireField(index);
    if (m_statement->columnIsNull(index))
        return QVariant();
    return QVariant(m_statement->columnInteger(index, m_types[index]));
}

bool Cursor::isNull(int index) const
{
    requireField(index);
    return m_statement->columnIsNull(index);
}

// ---- Blob ----

Blob::~Blob() { close(); }

// May be called more than once: the pointer is cleared, so the destructor after an explicit
// close() does nothing. After closing, size() gives 0 and read() and write() raise an error.
void Blob::close()
{
    if (m_blob) {
        sqlite3_blob_close(m_blob);
        m_blob = nullptr;
    }
}

qint64 Blob::size() const { return m_blob ? sqlite3_blob_bytes(m_blob) : 0; }

// The whole range from offset to offset + length must lie inside the value; SQLite refuses a range
// that passes the end instead of reading a part of it. The narrowing to int fits, as the size of a
// blob is itself an int in SQLite.
void Blob::read(char *buffer, int length, qint64 offset)
{
    if (!m_blob || sqlite3_blob_read(m_blob, buffer, length, int(offset)) != SQLITE_OK)
        raise(m_connection->handle(), QStringLiteral("Reading stored data"));
}

void Blob::write(const char *buffer, int length, qint64 offset)
{
    if (!m_blob || sqlite3_blob_write(m_blob, buffer, length, int(offset)) != SQLITE_OK)
        raise(m_connection->handle(), QStringLiteral("Writing stored data"));
}

// ---- Connection ----

Connection::Connection(sqlite3 *db, const QString &path, const QString &file, bool readOnly)
    : m_db(db), m_path(path), m_file(file), m_readOnly(readOnly)
{
}

Connection::~Connection() { close(); }

void Connection::close()
{
    // Cursors still open end here: their statements go before the handle does.
    m_openToken.reset();
    // Ended while the handle still exists, since its end clears a callback set on that handle.
    m_writeback.reset();
    if (m_db) {
        // This form of close succeeds even with unfinished statements: SQLite keeps the handle
        // alive until the last of them is finalized. A cursor that outlives the connection can
        // therefore still release its statement later.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_depth = 0;
}

namespace {

// The reason the system gave for the engine's last failure to open or read a file, if any.
QString systemReason(sqlite3 *db)
{
    const int err = db ? sqlite3_system_errno(db) : 0;
    return err ? QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(err))) : QString();
}

// Opens the file and sets up the handle the same way for open(), create() and openReader(). On
// failure it throws and leaves *out untouched. The resolved name goes to the engine, while
// messages show the path the user gave.
void openHandle(const QString &file, const QString &shownPath, int flags, sqlite3 **out)
{
    sqlite3 *db = nullptr;
    // A connection is only ever used by one thread (a reader made by openReader() passes to its
    // worker and stays there), so the engine's own per-call locking is left out. The name given here never
    // holds a link: the caller resolved it, so the journal lies beside the file itself.
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                                   flags | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and the message belongs to
        // it. The text is therefore collected before the close, and the close is needed to free
        // the handle.
        const QString why =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) + systemReason(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw Error(QStringLiteral("Could not open the database '%1': %2").arg(shownPath, why), rc & 0xff);
    }
    *out = db;
    sqlite3_extended_result_codes(db, 0);
    detail::registerCaseFolding(db);
}

// Waits for another connection's lock as the engine's own busy timeout does (up to 5 s), but first
// stops this program's background check of the file, which would otherwise hold a write up for as
// long as it reads.
int waitWhileBusy(void *connection, int attempt)
{
    static const int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int kSteps = int(std::size(delays));
    constexpr int kTimeoutMs = 5000;
    if (attempt == 0)
        detail::yieldChecksOf(static_cast<const Connection *>(connection)->filePath());
    // The wait so far is recomputed from the attempt number, so no state is kept between calls.
    // The twelve listed delays add up to 328 ms and each later one takes 100 ms; attempt 58 has
    // waited 4928 ms and sleeps once more, attempt 59 has reached 5028 ms and gives up. Returning
    // 0 makes the engine report SQLITE_BUSY.
    int waited = 0;
    for (int i = 0; i < attempt; ++i)
        waited += delays[std::min(i, kSteps - 1)];
    if (waited >= kTimeoutMs)
        return 0;
    ::usleep(useconds_t(1000 * delays[std::min(attempt, kSteps - 1)]));
    return 1;
}

// Whether a file or folder may be written. A user who took every write permission away has made it
// read-only, whatever the process's privileges would allow.
bool mayWrite(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A path that cannot be examined, a missing one included, counts as not writable.
    if (::stat(name.constData(), &st) != 0)
        return false;
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0;
}

} // namespace

namespace detail {

QString plainReason(int code)
{
    switch (code) {
    case SQLITE_FULL:
        return QStringLiteral("The disk that holds the catalogue is full, so nothing was changed in the catalogue. "
                              "Free some space on that disk and try again.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("Another program is using the catalogue and keeps it locked, so nothing was changed in "
                              "it. Close that program, or wait until it has finished, and try again.");
    case SQLITE_READONLY:
        return QStringLiteral("The catalogue cannot be written to (the file, its folder or its disk is read-only), so "
                              "nothing was changed in it. Make it writable, or open a catalogue that can be written.");
    default: return QString();
    }
}

// Follows every link to the real file. The result is empty when the path does not exist, which
// open() relies on for its "could not find" error.
QString resolveFile(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

// The folder counts as well, because SQLite creates the rollback journal beside the file before it
// changes anything. A writable file in a read-only folder is therefore opened for reading only.
bool fileIsWritable(const QString &file) { return mayWrite(file) && mayWrite(QFileInfo(file).absolutePath()); }

} // namespace detail

std::unique_ptr<Connection> Connection::open(const QString &path)
{
    // A catalogue the user keeps elsewhere may be reached through a link: the file it names is opened.
    const QString file = path.trimmed().isEmpty() ? QString() : detail::resolveFile(path);
    if (!file.isEmpty() && QFileInfo(file).isDir())
        throw Error(QStringLiteral("'%1' is a folder, not a catalogue file.").arg(path), SQLITE_CANTOPEN);
    if (!file.isEmpty() && QFileInfo::exists(file) && !QFileInfo(file).isFile())
        throw Error(QStringLiteral("'%1' is a special file (a pipe or a device), not a catalogue file.").arg(path),
                    SQLITE_CANTOPEN);
    // The engine would report a missing file only with its general "unable to open" text, so this
    // is settled before it is asked. The checks above come first to give folders, pipes and
    // devices their own message.
    if (file.isEmpty() || !QFileInfo(file).isFile())
        throw Error(QStringLiteral("Could not find file '%1'.").arg(path), SQLITE_CANTOPEN);
    bool readOnly = !detail::fileIsWritable(file);
    sqlite3 *db = nullptr;
    openHandle(file, path, readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, &db);
    // A read-only mount, for one, is noticed only by the engine.
    readOnly = readOnly || sqlite3_db_readonly(db, "main") == 1;
    std::unique_ptr<Connection> c(new Connection(db, path, file, readOnly));
    // Set before the first statement, so that even the opening reads wait for a lock. The handler
    // receives the raw Connection pointer; that stays valid because the object lives on the heap
    // and closes its handle in its destructor.
    sqlite3_busy_handler(db, waitWhileBusy, c.get());
    // The first read of the file tells whether it is a database at all.
    try {
        if (!readOnly) {
            // Changing these settings may touch the file, so a read-only connection leaves them
            // alone. The rollback journal chosen here is also what commit() and rollback() count
            // on when they look for the "-journal" file.
            c->execute(QStringLiteral("PRAGMA journal_mode=DELETE;"));
            c->execute(QStringLiteral("PRAGMA synchronous=FULL;"));
        }
        c->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master;"));
    } catch (const Error &e) {
        // SQLite opens a file without looking at its contents, so a text file gets this far and
        // fails only at the first read. Other errors, such as a lock, pass on unchanged; in both
        // cases the unique_ptr closes the connection.
        if (e.sqliteCode() == SQLITE_NOTADB || e.sqliteCode() == SQLITE_CORRUPT)
            throw Error(QStringLiteral("Unrecognized database format '%1'.").arg(path), e.sqliteCode());
        throw;
    }
    return c;
}

std::unique_ptr<Connection> Connection::create(const QString &path)
{
    // exists() follows links and is false for one whose target is missing. The second test refuses
    // such a link too.
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        throw Error(QStringLiteral("Database '%1' already exists.").arg(path), SQLITE_CANTOPEN);
    // The new file goes into the folder the path names, whatever links lead there.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // A folder that does not exist resolves to an empty path. The plain absolute path is used
    // then, and openHandle() reports the failure.
    const QString file = folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
    sqlite3 *db = nullptr;
    openHandle(file, path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db);
    std::unique_ptr<Connection> c(new Connection(db, path, file, false));
    sqlite3_busy_handler(db, waitWhileBusy, c.get());
    c->execute(QStringLiteral("PRAGMA journal_mode=DELETE;"));
    c->execute(QStringLiteral("PRAGMA synchronous=FULL;"));
    return c;
}

void Connection::useUnicodeNoCase()
{
    if (m_db)
        detail::registerUnicodeNoCase(m_db);
    // Remembered because the registration belongs to one handle: openReader() repeats it on the
    // new handle it opens.
    m_unicodeNoCase = true;
}

// Gives a second, independent handle on the same file. It sees only what has been committed, not
// the open transaction of this connection, and it holds its own locks.
std::unique_ptr<Connection> Connection::openReader() const
{
    if (!m_db)
        throw Error(QStringLiteral("The database is not open."));
    sqlite3 *db = nullptr;
    openHandle(m_file, m_path, SQLITE_OPEN_READONLY, &db);
    std::unique_ptr<Connection> c(new Connection(db, m_path, m_file, true));
    sqlite3_busy_handler(db, waitWhileBusy, c.get());
    if (m_unicodeNoCase)
        c->useUnicodeNoCase();
    return c;
}

void Connection::raiseLast(const QString &context) const { raise(m_db, context); }

int Connection::execute(const QString &sql, const Params &params)
{
    Statement st(m_db, sql, params);
    while (st.step()) {
    }
    return sqlite3_changes(m_db);
}

// Reads the whole result into memory before returning, so the statement is finished and its lock
// released, and the recordset can be used after later changes or a close. For large results
// cursor() holds one row at a time instead.
std::unique_ptr<Recordset> Connection::query(const QString &sql, const Params &params)
{
    Statement st(m_db, sql, params);
    auto rs = std::make_unique<Recordset>();
    const int n = st.columnCount();
    for (int i = 0; i < n; ++i) {
        rs->m_names << st.columnName(i);
        rs->m_types << st.columnDeclaredType(i);
    }
    while (st.step()) {
        std::vector<Value> row;
        row.reserve(size_t(n));
        for (int i = 0; i < n; ++i) {
            row.push_back(st.column(i, rs->m_types[i]));
            // An expression column takes the type of the first value it produces.
            if (rs->m_types[i] == FieldType::Null)
                rs->m_types[i] = row.back().type();
        }
        rs->m_rows.push_back(std::move(row));
    }
    rs->m_pos = 0;
    return rs;
}

std::unique_ptr<Cursor> Connection::cursor(const QString &sql, const Params &params)
{
    auto statement = std::make_unique<Statement>(m_db, sql, params);
    // The token stands for "this connection is open". The connection holds the only strong
    // reference and each cursor a weak one, so dropping it in close() is noticed by all cursors
    // without a list of them.
    if (!m_openToken)
        m_openToken = std::make_shared<int>(0);
    return std::unique_ptr<Cursor>(new Cursor(std::move(statement), m_openToken));
}

// Reads only the first column of the first row. A result without rows and a stored NULL both come
// back as a null Value, so the caller cannot tell them apart here.
Value Connection::scalar(const QString &sql, const Params &params)
{
    Statement st(m_db, sql, params);
    if (!st.step() || st.columnCount() < 1)
        return Value();
    return st.column(0, st.columnDeclaredType(0));
}

// Compares with the primary code, which works because raise() has already masked off the extended
// part.
bool Error::isDamage() const { return m_code == SQLITE_CORRUPT; }

QStringList Connection::columnNames(const QString &table)
{
    QStringList names;
    // The xinfo form also lists generated and hidden columns, which the plain table_info leaves
    // out. A table that does not exist gives no rows and so an empty list, not an error.
    auto rs = query(QStringLiteral("SELECT name FROM pragma_table_xinfo(?);"), {table});
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
        names << rs->field(0).toString();
    return names;
}

qint64 Connection::maxRowSize() const { return m_db ? sqlite3_limit(m_db, SQLITE_LIMIT_LENGTH, -1) : 0; }

qint64 Connection::lastInsertRowId() const { return m_db ? sqlite3_last_insert_rowid(m_db) : 0; }

bool Connection::tableExists(const QString &table)
{
    // Only real tables count, not views, and the name is compared without regard to ASCII case, as
    // SQLite itself treats table names.
    return scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE;"),
                  {table})
               .toInt()
           > 0;
}

void Connection::transactionStarted()
{
    if (m_readOnly)
        return;
    m_writeback.reset(); // (its end clears the engine's callback: never after the new one's start)
    m_writeback = std::make_unique<detail::EarlyWriteback>(m_db, m_file);
}

void Connection::transactionEnded() { m_writeback.reset(); }

// Transactions nest as savepoints named by their depth: two calls open kalvet_1 and kalvet_2. The
// outermost one starts the real transaction. The depth grows only after the statement has
// succeeded, so a failed begin() needs no rollback().
void Connection::begin()
{
    execute(QStringLiteral("SAVEPOINT kalvet_%1;").arg(m_depth + 1));
    if (++m_depth == 1)
        transactionStarted();
}

void Connection::commit()
{
    if (m_depth <= 0)
        throw Error(QStringLiteral("No transaction is active."));
    // After some failures SQLite rolls the whole transaction back by itself. The savepoint is gone
    // then, so the level is given up and the caller is told that its changes were not kept.
    if (!inTransaction()) {
        if (--m_depth == 0)
            transactionEnded();
        throw Error(QStringLiteral("The transaction was cancelled by the database engine."));
    }
    {
        // The engine removes the journal of a large transaction at its commit: held here, its
        // blocks are freed on another thread instead of in the commit.
        std::optional<detail::HeldFile> journal;
        // Only releasing the outermost savepoint is a real commit. An inner release merges its
        // changes into the level above, and the journal stays in use.
        if (m_depth == 1)
            journal.emplace(m_file + QStringLiteral("-journal"));
        // A failed release leaves the transaction open at this level, for rollback() to undo.
        execute(QStringLiteral("RELEASE kalvet_%1;").arg(m_depth));
    }
    // Lowered only after the release has succeeded, so that a failed commit leaves the depth
    // matching the savepoint that is still open.
    if (--m_depth == 0)
        transactionEnded();
}

void Connection::rollback()
{
    if (m_depth <= 0)
        throw Error(QStringLiteral("No transaction is active."));
    // The level is given up before anything can fail, so even a rollback that throws counts as
    // ended. The Ending object then closes the outermost transaction's bookkeeping on every way
    // out, the early return and an exception included.
    const int level = m_depth--;
    struct Ending {
        Connection *c;
        ~Ending()
        {
            if (c)
                c->transactionEnded();
        }
    } ending{level == 1 ? this : nullptr};
    // The engine may already have rolled the whole transaction back after a failure (disk full,
    // I/O error); then there is nothing left to undo.
    if (!inTransaction())
        return;
    std::optional<detail::HeldFile> journal;
    if (level == 1)
        journal.emplace(m_file + QStringLiteral("-journal"));
    // Rolling back to a savepoint undoes its changes but leaves it open. The release after it
    // removes it, and at level 1 also ends the transaction and frees the lock.
    execute(QStringLiteral("ROLLBACK TO kalvet_%1;").arg(level));
    execute(QStringLiteral("RELEASE kalvet_%1;").arg(level));
}

// SQLite switches autocommit off while a transaction is open and back on when it ends, also when
// it ends by the engine's own rollback. That makes this the true state, while m_depth is only what
// the callers have asked for.
bool Connection::inTransaction() const { return m_db && !sqlite3_get_autocommit(m_db); }

// Gives access to one stored value in pieces, found by table, column and rowid. The Blob keeps a
// plain pointer to this connection for its error messages, so it must not be used after the
// connection is gone.
std::unique_ptr<Blob> Connection::openBlob(const QString &table, const QString &column, qint64 rowid, bool write)
{
    if (!m_db)
        throw Error(QStringLiteral("The database is not open."));
    sqlite3_blob *b = nullptr;
    if (sqlite3_blob_open(m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(), rowid, write ? 1 : 0,
                          &b)
        != SQLITE_OK) {
        sqlite3_blob_close(b);
        raise(m_db, QStringLiteral("Opening stored data %1.%2").arg(table, column));
    }
    return std::unique_ptr<Blob>(new Blob(this, b));
}

namespace {
std::atomic<BlobWriteHook> blobWriteHook{nullptr};
} // namespace

// A null hook switches the reports off. The pointer is atomic, and the writing loop copies it once
// per chunk, so the hook it tests is the one it calls.
void setBlobWriteHook(BlobWriteHook hook) { blobWriteHook = hook; }

// Fills a value whose size was fixed beforehand, for instance by a ZeroBlob parameter, and expects
// the source to hold exactly that many bytes. With 2.5 MiB the chunks are 1048576, 1048576 and
// 524288 bytes. An exception leaves the chunks already written in place, so undoing them is left
// to the transaction around the call.
qint64 Connection::writeBlobFrom(QIODevice &source, const QString &table, const QString &column, qint64 rowid,
                                 const ChunkFn &onChunk)
{
    auto blob = openBlob(table, column, rowid, true);
    const qint64 total = blob->size();
    QByteArray buffer(kChunk, Qt::Uninitialized);
    qint64 done = 0;
    while (done < total) {
        const qint64 got = source.read(buffer.data(), qMin<qint64>(kChunk, total - done));
        // A read may return fewer bytes than asked for, which only means another round. Nothing at
        // all, or an error, before the total is reached means the source is too short.
        if (got <= 0)
            throw Error(QStringLiteral("The file ended before all of its %1 bytes were stored.").arg(total));
        // Written before onChunk sees it, so the callback is given only bytes that were stored, in
        // file order and without gaps.
        blob->write(buffer.constData(), int(got), done);
        if (onChunk)
            onChunk(buffer.constData(), int(got));
        done += got;
        if (const BlobWriteHook hook = blobWriteHook)
            hook(done, total);
    }
    // Asked only after the last reserved byte: a source that still has data has grown or was
    // measured wrongly, and keeping just its beginning would store a cut-off file.
    if (!source.atEnd() && source.bytesAvailable() > 0)
        throw Error(QStringLiteral("The file is larger than the %1 bytes reserved for it.").arg(total));
    blob->close();
    return done;
}

qint64 Connection::readBlobTo(QIODevice &destination, const QString &table, const QString &column, qint64 rowid,
                              const ChunkFn &onChunk)
{
    auto blob = openBlob(table, column, rowid, false);
    const qint64 total = blob->size();
    // A small value gets a buffer of its own size and a large one a full chunk. The lower bound of
    // 1 keeps the buffer from being empty for a value of length 0, for which the loop does not
    // run.
    QByteArray buffer(int(qMin<qint64>(kChunk, qMax<qint64>(total, 1))), Qt::Uninitialized);
    qint64 done = 0;
    while (done < total) {
        const int n = int(qMin<qint64>(buffer.size(), total - done));
        blob->read(buffer.data(), n, done);
        // A short write counts as a failure, as on a full disk. What has already reached the
        // destination stays there for the caller to remove.
        if (destination.write(buffer.constData(), n) != n)
            throw Error(QStringLiteral("Could not write the stored data: %1").arg(destination.errorString()));
        if (onChunk)
            onChunk(buffer.constData(), n);
        done += n;
    }
    return done;
}

} // namespace db
