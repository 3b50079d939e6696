// The catalogue's database layer on SQLite: a connection, statements with bound parameters,
// recordsets with typed fields, streamed binary columns, transactions, compaction and backup.
//
// How to use it (every caller of the catalogue goes through this one header):
//
//   db::Connection &c = *g.oConnection;                 // the program's connection (core/Globals.h)
//   c.execute("UPDATE [Documents] SET [Title]=? WHERE [ID]=?;", {title, id});   // returns rows changed
//   std::unique_ptr<db::Recordset> rs = c.query("SELECT [ID],[Title],[Sold] FROM [Documents] "
//                                               "WHERE [Category]=? ORDER BY [Title];", {key});
//   for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
//       use(rs->field("Title").toString(), rs->field("Sold").toBool());
//
// - SQL text is the original engine's dialect: bracketed names and "DELETE * FROM" are accepted
//   (rewritten in one place, translateSql). Every value that comes from a user or from stored
//   data is a bound parameter ("?"), never text pasted into the SQL.
// - Each data-changing statement outside an explicit Transaction is its own transaction
//   (SQLite's autocommit). A Transaction groups several statements and nests (savepoints).
// - Text columns are declared COLLATE NOCASE and compare, and are indexed, with SQLite's own NOCASE
//   (letter case of A-Z ignored), so the stock sqlite3 tool reads, checks and writes a catalogue with
//   the same results as the program. What the user sees sorted is sorted without regard to case for
//   every script, accented letters with their base letter: name the collation at query time
//   ("ORDER BY [Title]" + db::kUserOrder). LIKE matches without regard to case, Unicode-aware (the
//   connection registers its own LIKE function; nothing stored depends on it).
// - Recordsets are fetched whole at query time (the original's client-side cursors): they hold
//   no database handle and stay valid after the connection closes. A result too large to hold
//   whole (a list of 100,000 items) is read row by row through a Cursor instead.
// - Stored files are large: do not select FileData or IconData where the bytes are not needed
//   (a list of 10,000 items must not read one byte of them). To stream one in or out, select the
//   row's "rowid" and use Blob / writeBlobFrom / readBlobTo, which move bounded chunks and hand
//   every chunk to a callback (a CRC-32 can be computed in the same pass). Writing needs the value
//   to exist at its final size first: insert or update it with Value::zeroBlob(size).
// - Field types follow the column's declared type: TEXT, INTEGER (32-bit), BOOLEAN (-1/0),
//   DATETIME (ISO-8601 text "yyyy-MM-ddTHH:mm:ss"), CURRENCY (64-bit ten-thousandths), BLOB.
//   Expressions (count(*), length(x)) take the type of the value they produce.
// - Failures throw db::Error (a VbError: number kEngineError, the engine's message); callers trap it
//   as the original's handlers did.
#pragma once
#include "platform/vberror.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_blob;
class QIODevice;
class QObject;

namespace db {

namespace detail {
class EarlyWriteback;
}

// The error number the original's database engine gave for its failures (0x80004005).
constexpr long kEngineError = -2147467259;

class Error : public VbError {
public:
    explicit Error(const QString &description, int sqliteCode = 0)
        : VbError(kEngineError, description), m_code(sqliteCode)
    {
    }
    // SQLite's primary result code (SQLITE_CONSTRAINT, SQLITE_NOTADB, ...), 0 when none.
    int sqliteCode() const { return m_code; }
    // The file is damaged (SQLITE_CORRUPT): its pages do not hold together.
    bool isDamage() const;

private:
    int m_code;
};

// A currency amount: signed 64-bit fixed point, four decimals (12.34 is 123400).
struct Currency {
    qint64 tenThousandths = 0;
    static Currency fromDouble(double amount);
    double toDouble() const { return double(tenThousandths) / 10000.0; }
    // Plain decimal text with '.' and no trailing zeros ("12.5", "-3", "0.0001").
    QString toString() const;
    friend bool operator==(Currency a, Currency b) { return a.tenThousandths == b.tenThousandths; }
};

enum class FieldType { Null, Text, Integer, Boolean, Date, Currency, Double, Binary, ZeroBlob };

// One typed value: a bound parameter or a field of a recordset's current row.
class Value {
public:
    Value() = default;                  // Null
    Value(const QString &text);         // Text (a null QString is still Text "")
    Value(const char *utf8Text);        // Text
    Value(int number);                  // Integer
    Value(qint64 number);               // Integer
    Value(bool truth);                  // Boolean, stored -1 / 0
    Value(double number);               // Double
    Value(const QDateTime &moment);     // Date (an invalid QDateTime binds Null)
    Value(const QDate &day);            // Date at midnight
    Value(Currency amount);             // Currency
    Value(const QByteArray &bytes);     // Binary
    static Value zeroBlob(qint64 size); // a binary value of size zero bytes, to stream into
    static Value null() { return Value(); }

    FieldType type() const { return m_type; }
    bool isNull() const { return m_type == FieldType::Null; }

    // Text form: Text as is, numbers in decimal, Boolean "-1" or "0", Date its stored ISO text,
    // Currency as Currency::toString, Binary the bytes as Latin-1 (only emptiness is meaningful), Null "".
    QString toString() const;
    qint64 toInt64() const; // Text parses as a whole number (0 when not one)
    int toInt() const { return int(toInt64()); }
    bool toBool() const; // non-zero number, or text "-1"/"True"/non-zero
    double toDouble() const;
    QDateTime toDateTime() const; // invalid when the value is no date
    Currency toCurrency() const;
    QByteArray toBytes() const; // Binary bytes; other types their UTF-8 text

    // The stored ISO-8601 form of a date: "yyyy-MM-ddTHH:mm:ss".
    static QString isoDate(const QDateTime &moment);

private:
    friend class Statement;
    FieldType m_type = FieldType::Null;
    qint64 m_int = 0; // Integer, Boolean (-1/0), Currency, ZeroBlob size
    double m_double = 0;
    QString m_text;     // Text, Date (ISO text)
    QByteArray m_bytes; // Binary
};

using Params = QList<Value>;

// A query result fetched whole: rows, typed fields, a cursor with the original's BOF/EOF rules.
class Recordset {
public:
    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int index) const { return m_names.value(index); }
    // The declared type of a column (Null for an expression column whose values are all Null).
    FieldType fieldType(int index) const { return m_types.value(index, FieldType::Null); }
    // Index of a field by name, without regard to case; -1 when there is none.
    int fieldIndex(const QString &name) const;
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }

    int recordCount() const { return int(m_rows.size()); }
    // The cursor: positions 0..recordCount()-1; BOF is before the first row, EOF after the last.
    bool isBOF() const { return m_pos < 0 || m_rows.empty(); }
    bool isEOF() const { return m_pos >= int(m_rows.size()) || m_rows.empty(); }
    int position() const { return m_pos; }
    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = int(m_rows.size()) - 1; }
    void moveNext()
    {
        if (m_pos < int(m_rows.size()))
            ++m_pos;
    }
    void move(int position) { m_pos = position; }

    // A field of the current row; throws db::Error when there is no current row or no such field.
    const Value &field(const QString &name) const;
    const Value &field(int index) const;

    bool isOpen() const { return m_open; }
    void close()
    {
        m_open = false;
        m_rows.clear();
        m_pos = -1;
    }

private:
    friend class Connection;
    QStringList m_names;
    QList<FieldType> m_types;
    std::vector<std::vector<Value>> m_rows;
    int m_pos = 0;
    bool m_open = true;
};

class Connection;
class Statement;

// A query read one row at a time, as the engine produces it (forward only). It keeps its statement
// open, so the rows it reads should not be changed meanwhile. When its connection closes first, it
// simply ends: next() is false from then on and isClosed() tells why.
// The text of UTF-8 bytes, shared with the last few equal bytes met: a column that repeats a few
// values (a type, a size) then holds one copy of each instead of one per row.
class RecentTexts {
public:
    QString take(QByteArrayView utf8);

private:
    std::vector<std::pair<QByteArray, QString>> m_recent;
};

class Cursor {
public:
    ~Cursor();
    Cursor(const Cursor &) = delete;
    Cursor &operator=(const Cursor &) = delete;
    // Moves to the next row (the first, on the first call); false when there is none.
    bool next();
    int fieldCount() const { return int(m_types.size()); }
    // A field of the current row, typed as a Recordset's; throws db::Error without a current row.
    Value field(int index) const;
    // The same field read straight as text ("" for Null), as a whole number (0 for Null or text
    // that is none), or asked whether it is Null: for loops over many rows.
    QString text(int index) const;
    qint64 integer(int index) const;
    bool isNull(int index) const;
    // A whole number, or an invalid QVariant for Null.
    QVariant integerOrNull(int index) const;
    // The text of a column that repeats a few values (a type, a size): equal values met recently
    // share one copy instead of each row holding its own.
    QString sharedText(int index);
    // Appends the value's text as UTF-8 (a value of another type as text() makes it; nothing for
    // NULL): for reading rows on one thread and making their texts on another.
    void appendUtf8(int index, QByteArray &bytes) const;
    bool isClosed() const { return m_connectionOpen.expired(); }

private:
    friend class Connection;
    void requireField(int index) const;
    Cursor(std::unique_ptr<Statement> statement, std::weak_ptr<void> connectionOpen);
    std::unique_ptr<Statement> m_statement;
    std::weak_ptr<void> m_connectionOpen;
    QList<FieldType> m_types;
    bool m_onRow = false;
    // Per column, the values sharedText() met most recently.
    std::vector<RecentTexts> m_recentTexts;
};

// Incremental I/O on one stored binary value (sqlite3_blob_*). Its size is fixed: grow a value by
// updating it to Value::zeroBlob(size) first. Must not outlive its connection.
class Blob {
public:
    ~Blob();
    Blob(const Blob &) = delete;
    Blob &operator=(const Blob &) = delete;
    qint64 size() const;
    void read(char *buffer, int length, qint64 offset);
    void write(const char *buffer, int length, qint64 offset);
    void close();

private:
    friend class Connection;
    Blob(Connection *connection, sqlite3_blob *blob) : m_connection(connection), m_blob(blob) {}
    Connection *m_connection;
    sqlite3_blob *m_blob;
};

// The collation of what the user sees sorted: " COLLATE UNICODE_NOCASE", to append to a column in
// an ORDER BY (or a comparison) of a query. Never used in a stored index or constraint.
inline const QString kUserOrder = QStringLiteral(" COLLATE UNICODE_NOCASE");

// Called with each chunk as it moves; lets a caller hash or count in the same pass.
using ChunkFn = std::function<void(const char *data, int length)>;
// Called in every process-wide writeBlobFrom after each chunk is in the open transaction, with the
// bytes written so far and the total. For crash tests, which stop a writer at a chosen point of a
// save; unset (the default) it costs one test of a pointer per chunk.
using BlobWriteHook = void (*)(qint64 written, qint64 total);
void setBlobWriteHook(BlobWriteHook hook);

class Connection {
public:
    // Opens an existing database file, read-write when the file and its folder can be written,
    // else read-only (isReadOnly). A symbolic link is followed to the file it names. A missing file
    // raises "Could not find file '<path>'."; a file that is not a database raises "Unrecognized
    // database format '<path>'.".
    static std::unique_ptr<Connection> open(const QString &path);
    // Makes a new, empty database file; an existing file at path raises an error and stays as it is.
    static std::unique_ptr<Connection> create(const QString &path);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // The path as it was given (a link stays a link); filePath() is the file itself.
    QString path() const { return m_path; }
    QString filePath() const { return m_file; }
    bool isOpen() const { return m_db != nullptr; }
    // True when the file (or its folder, where the engine keeps its journal) cannot be written.
    bool isReadOnly() const { return m_readOnly; }
    // Compares text under NOCASE the Unicode way on this connection, for a catalogue whose indexes
    // were built that way by an earlier version and cannot be rebuilt (it is read-only).
    void useUnicodeNoCase();
    // Another connection to the same file, read-only and comparing text as this one does, for
    // reading on another thread (each connection belongs to the thread that uses it).
    std::unique_ptr<Connection> openReader() const;
    void close();

    // Runs one statement with bound parameters ("?" in order); returns the rows it changed.
    int execute(const QString &sql, const Params &params = {});
    // Runs one query and fetches its whole result.
    std::unique_ptr<Recordset> query(const QString &sql, const Params &params = {});
    // Runs one query and hands its rows over one at a time.
    std::unique_ptr<Cursor> cursor(const QString &sql, const Params &params = {});
    // The first field of the first row, Null when there is no row.
    Value scalar(const QString &sql, const Params &params = {});
    qint64 lastInsertRowId() const;
    bool tableExists(const QString &table);
    // The column names of a table (with computed columns), in their order.
    QStringList columnNames(const QString &table);
    // The most bytes one row may hold, and so any one stored value in it.
    qint64 maxRowSize() const;

    // Explicit transactions (nestable: savepoints). Prefer the Transaction guard below.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const;

    // Opens a stored binary value of a row (by rowid) for chunked reading or writing.
    std::unique_ptr<Blob> openBlob(const QString &table, const QString &column, qint64 rowid, bool write);
    // Streams a device into a stored value that already has the device's size (zeroBlob); returns bytes moved.
    qint64 writeBlobFrom(QIODevice &source, const QString &table, const QString &column, qint64 rowid,
                         const ChunkFn &onChunk = {});
    // Streams a stored value out to a device; returns bytes moved.
    qint64 readBlobTo(QIODevice &destination, const QString &table, const QString &column, qint64 rowid,
                      const ChunkFn &onChunk = {});

    sqlite3 *handle() const { return m_db; }
    // The engine's message for the last failure on this connection.

private:
    Connection(sqlite3 *db, const QString &path, const QString &file, bool readOnly);
    void raiseLast(const QString &context = QString()) const;
    void transactionStarted();
    void transactionEnded();
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_file;
    bool m_readOnly = false;
    bool m_unicodeNoCase = false;
    int m_depth = 0;
    // While a transaction is open: its changed pages start for the disk as it goes, so that its
    // commit waits for little.
    std::unique_ptr<detail::EarlyWriteback> m_writeback;
    // Held while the connection is open; its cursors watch it.
    std::shared_ptr<void> m_openToken;
};

// Groups statements into one transaction: commits on commit(), rolls back when destroyed otherwise.
class Transaction {
public:
    explicit Transaction(Connection &connection) : m_c(connection) { m_c.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_c.rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_c.commit();
        m_done = true;
    }
    void rollback()
    {
        m_done = true;
        m_c.rollback();
    }

private:
    Connection &m_c;
    bool m_done = false;
};

// Rewrites the original engine's dialect into SQLite's where they differ ("DELETE * FROM").
// String literals and quoted names are never touched.
QString translateSql(const QString &sql);

// Compacts a database file in place: VACUUM INTO a new file beside it, sync it, rename it over the
// old one, sync the folder. The file's write lock is held from before the copy until after the
// rename, so another program's commit lands either in the copy or, refused, nowhere. The old file stays whole until the rename; on failure the new file is
// removed and the old one is untouched. A link is followed: the file it names is compacted. A file
// that cannot be written is refused, never replaced. A damaged file raises an Error whose
// sqliteCode() is SQLITE_CORRUPT.
void compactFile(const QString &path);
// For tests: called by compactFile when it starts to wait for another program's write to end, and
// when the new file is ready to replace the old one.
enum class CompactionStep { WaitingForWriter, Copied };
void setCompactionHook(std::function<void(CompactionStep)> hook);
// Copies a database file consistently (SQLite's online backup, safe while it is open elsewhere)
// into a new file beside destination, checks the copy (PRAGMA quick_check), syncs it and renames it
// over destination. The copy is made under one read transaction: another program's commits wait
// for it (or fail, when that program does not wait), so it ends however often they come. A copy
// that fails the check replaces nothing: the Error's sqliteCode() is then SQLITE_CORRUPT and its
// description the check's first complaint.
// Each copy is marked with the file it was made from. With OtherBackup::Keep, a destination that
// was not made from this file (another catalogue of the same name, or one made before backups were
// marked) is kept beside it under a dated name, which is returned ("" when nothing was kept).
enum class OtherBackup { Replace, Keep };
QString backupFile(const QString &sourcePath, const QString &destinationPath, OtherBackup other = OtherBackup::Replace);

// Removes the unfinished new files that a compaction (beside the database) or a backup (beside its
// destination) left when its process was killed: "<name>.XXXXXX.compact" with its journal, and
// "<name>.XXXXXX.tmp". Only files no running process still works on are removed. Returns the
// paths that could not be removed.
QStringList removeUnfinishedCopies(const QString &databasePath, const QString &backupFolder);

// PRAGMA quick_check of a database file on a connection of its own: empty text when the file is
// sound, else the first complaint. Raises Error when the file cannot be read at all.
QString quickCheckFile(const QString &path);

// The same check on a worker thread, for a large file. done runs on the context object's thread,
// unless the check was cancelled first. cancel() (also run by the destructor) stops the engine and
// waits for the thread.
class BackgroundCheck {
public:
    using Done = std::function<void(const QString &problem)>;
    static std::shared_ptr<BackgroundCheck> start(const QString &path, QObject *context, Done done);
    ~BackgroundCheck();
    void cancel();
    // True until the check has ended and a result it found has reached done.
    bool isRunning() const;
    struct State; // shared with the check's thread (dbcheck.cpp)

private:
    BackgroundCheck() = default;
    std::shared_ptr<State> m_state;
};

// Unicode case folding as the NOCASE collation and LIKE use it (exposed for tests and callers that
// compare the way the database does).
int compareNoCase(const QString &a, const QString &b);
// Compares as the user's order (kUserOrder) does in a query: for sorting texts the program holds.
int compareUserOrder(QStringView a, QStringView b);
// A text's place in the user's order, worked out once for sorting many texts: keys compare as
// compareUserOrder compares their texts.
class UserOrderKey {
public:
    explicit UserOrderKey(const QString &text);
    int compare(const UserOrderKey &other) const;

private:
    QString m_text;     // compared by the collator unless both texts are printable ASCII
    QByteArray m_ranks; // the ranks of a printable ASCII text, compared byte by byte
    bool m_ascii = true;
};
bool likeNoCase(const QString &pattern, const QString &text, QChar escape = QChar());

} // namespace db
