#include "core/basCatalogue.h"

#include "core/DocumentItem.h"
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QElapsedTimer>

namespace {

// The most rows changed per statement by the bulk operations: large enough that the statements
// cost little next to the rows, small enough that progress shows and Escape is heard between them.
constexpr int kBatch = 100;
// How often a long operation lets the window paint and show progress.
constexpr qint64 kProgressMs = 40;

// Rows per statement of a bulk change, set by the clock. The window gets its turn between the
// statements, and a row with a large stored file takes far longer to change than one without (as
// does any row on a busy machine), so a fixed number would hold the window up for long. Starts
// small and grows while the statements are quick, up to kBatch.
class BatchSizer {
public:
    // The rows of the next statement, of left still to go; its clock starts.
    int next(qsizetype left)
    {
        m_clock.start();
        return int(std::min<qsizetype>(m_size, left));
    }
    // The statement is done: the next one is sized by how long this one took.
    void done()
    {
        const qint64 ms = m_clock.elapsed();
        if (ms < kProgressMs / 2)
            m_size = std::min(m_size * 2, kBatch);
        else if (ms > kProgressMs)
            m_size = std::max<int>(1, int(m_size * kProgressMs / ms));
    }

private:
    int m_size = 10;
    QElapsedTimer m_clock;
};

// The most bytes of stored files (pictures, documents) one statement of a bulk change rewrites or
// frees. Changing a row rewrites its stored file with it, so a row with a file of some MB costs as
// much as hundreds without: such a row goes in a statement of its own.
constexpr qint64 kBatchBytes = 1024 * 1024;

// How many of the n rows from `from` one statement takes, given each row's stored bytes: at most
// kBatchBytes of them, and at least one row.
qsizetype rowsWithinBytes(const QList<qint64> &storedBytes, qsizetype from, qsizetype n)
{
    qint64 total = 0;
    for (qsizetype i = 0; i < n; ++i) {
        total += storedBytes.at(from + i);
        if (total > kBatchBytes)
            return std::max<qsizetype>(i, 1);
    }
    return n;
}

const QString kTransactionLocation = QStringLiteral("Tovrin - basDatabase.PerformTransaction");

db::Connection &connection(CatalogueSession &session)
{
    if (!session.oConnection || !session.oConnection->isOpen())
        raiseError(vberr::ObjectNotSet);
    return *session.oConnection;
}

bool sameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString emptyText() { return QString(QLatin1String("")); }

// "?,?,...,?" for n values.
QString placeholders(int n)
{
    QString s;
    s.reserve(n * 2);
    for (int i = 0; i < n; ++i)
        s += i ? QStringLiteral(",?") : QStringLiteral("?");
    return s;
}

db::Params paramsOf(const QStringList &values, int from, int count)
{
    db::Params p;
    p.reserve(count);
    for (int i = from; i < from + count; ++i)
        p << db::Value(values.at(i));
    return p;
}

struct CategoryQuery {
    QString where;
    bool byTitle = false; // in the order of titles, else in the order the items were added
    db::Params params;
};

CategoryQuery queryForKey(const QString &key)
{
    if (sameKey(key, QStringLiteral("ROOT")))
        return {QString(), true, {}};
    if (sameKey(key, QStringLiteral("NOCATEGORY")))
        return {QStringLiteral(" WHERE [Category]=?"), true, {emptyText()}};
    return {QStringLiteral(" WHERE [Category]=?"), false, {key}};
}

} // namespace

// ---- The connection ----

bool CatalogueIsOpen(CatalogueSession &session) { return session.oConnection != nullptr; }

bool CatalogueIsReadOnly(CatalogueSession &session) { return session.oConnection && session.oConnection->isReadOnly(); }

void CloseCatalogue(CatalogueSession &session) { CloseRecordsetOrConnection(session.oConnection); }

const void *CatalogueIdentity(CatalogueSession &session) { return session.oConnection.get(); }

bool SwitchCatalogue(const QString &path, const std::function<void()> &beforeClosingOld, CatalogueSession &session)
{
    std::unique_ptr<db::Connection> old = std::move(session.oConnection);
    if (!OpenDatabase(path, session)) {
        if (!session.oConnection)
            session.oConnection = std::move(old);
        return false;
    }
    std::unique_ptr<db::Connection> opened = std::move(session.oConnection);
    session.oConnection = std::move(old);
    struct Finish {
        CatalogueSession &session;
        std::unique_ptr<db::Connection> &opened;
        ~Finish()
        {
            CloseRecordsetOrConnection(session.oConnection);
            session.oConnection = std::move(opened);
        }
    } finish{session, opened};
    if (beforeClosingOld && session.oConnection)
        beforeClosingOld();
    return true;
}

// ---- The stored category tree ----

bool ReadStoredTree(QString &xml, CatalogueSession &session)
{
    auto rs = connection(session).query(QStringLiteral("SELECT [XML] FROM [Tree];"));
    if (!RecordsetContainsData(rs))
        return false;
    rs->moveFirst();
    xml = rs->field(QStringLiteral("XML")).toString();
    return true;
}

void WriteStoredTree(const QString &xml, CatalogueSession &session)
{
    db::Connection &c = connection(session);
    const qint64 rows = c.scalar(QStringLiteral("SELECT count(*) FROM [Tree];")).toInt64();
    if (rows > 0)
        c.execute(QStringLiteral("UPDATE [Tree] SET [XML]=?;"), {xml});
    else
        c.execute(QStringLiteral("INSERT INTO [Tree] ([XML]) VALUES (?);"), {xml});
}

bool StoredTreeText(QString &xml, bool reread, CatalogueSession &session)
{
    if (reread)
        session.g_TreeXml.clear();
    if (session.g_TreeXml.isEmpty()) {
        QString stored;
        if (!ReadStoredTree(stored, session))
            return false;
        session.g_TreeXml = stored;
    }
    xml = session.g_TreeXml;
    return true;
}

void RememberStoredTree(const QString &xml, CatalogueSession &session) { session.g_TreeXml = xml; }

// ---- The item list ----

int CategoryItemCount(const QString &categoryKey, CatalogueSession &session)
{
    const CategoryQuery q = queryForKey(categoryKey);
    return connection(session)
        .scalar(QStringLiteral("SELECT count(*) FROM [Documents]") + q.where + QLatin1Char(';'), q.params)
        .toInt();
}

bool CategoryRowsByTitle(const QString &categoryKey, CatalogueSession &) { return queryForKey(categoryKey).byTitle; }

std::unique_ptr<ItemListFill::RowReader> ReadCategoryRows(const QString &categoryKey, int expectedRows,
                                                          CatalogueSession &session)
{
    const CategoryQuery q = queryForKey(categoryKey);
    const QString rows = QStringLiteral("SELECT rowid AS [RowID], [ID], [Title], [Size], [FileType], [FileLocation], "
                                        "[Width], [Height], [Type], ")
                         + HasFileDataColumn(session) + QStringLiteral(" FROM [Documents]") + q.where;
    // The title index's order, which holds every listed column, so no row with its stored bytes is
    // read. It is the user's order but for punctuation and letters outside ASCII, where the list
    // puts the rows right itself once they are in: far quicker than the engine sorting them all
    // again through the collation.
    const QString sql = rows + (q.byTitle ? QStringLiteral(" ORDER BY [Title];") : QStringLiteral(" ORDER BY rowid;"));
    return std::make_unique<ItemListFill::RowReader>(connection(session), sql, q.params, expectedRows);
}

std::unique_ptr<db::Blob> OpenStoredFile(qint64 rowid, CatalogueSession &session)
{
    return connection(session).openBlob(QStringLiteral("Documents"), QStringLiteral("FileData"), rowid, false);
}

bool SetItemTitle(const QString &itemID, const QString &title, CatalogueSession &session)
{
    return PerformTransaction(QStringLiteral("UPDATE [Documents] SET [Title]=? WHERE [ID]=?;"), session.oConnection,
                              {title, itemID});
}

// ---- One item ----

ItemDetails ReadItemDetails(const QString &itemID, CatalogueSession &session)
{
    // Every column but the stored file: a picture may be read, the file never.
    const std::unique_ptr<db::Recordset> rs = connection(session).query(
        QStringLiteral("SELECT [ID], [Title], [Type], [Publisher], [PublishDate], [Source], [ISBNNumber], "
                       "[Description], [Condition], [Rating], [Genre], [RunningTime], [Stars], [PurchaseDate], "
                       "[PurchasePrice], [Sold], [SellDate], [SellPrice], [FileLocation], [IconData] "
                       "FROM [Documents] WHERE [ID]=?;"),
        {itemID});
    ItemDetails details;
    if (RecordsetContainsData(rs)) {
        rs->moveFirst();
        ReadItemDetailsFrom(*rs, details);
    }
    return details;
}

ItemDetails ReadItemForEditing(const QString &itemID, CatalogueSession &session)
{
    const std::unique_ptr<db::Recordset> rs = ReadItemRow(itemID, session);
    ItemDetails details;
    if (rs && rs->recordCount() > 0) {
        rs->moveFirst();
        ReadItemDetailsFrom(*rs, details);
    }
    return details;
}

std::unique_ptr<db::Recordset> ReadItemRow(const QString &itemID, CatalogueSession &session)
{
    QStringList columns;
    for (const QString &name : DocumentsColumnNames()) {
        if (name != QLatin1String("FileData") && name != QLatin1String("IconData"))
            columns << QStringLiteral("[%1]").arg(name);
    }
    // The stored files are read only when they are wanted: here only their length.
    return connection(session).query(QStringLiteral("SELECT rowid, %1, length([FileData]) AS [FileDataLength], "
                                                    "length([IconData]) AS [IconDataLength] FROM [Documents] "
                                                    "WHERE [ID]=? ORDER BY rowid LIMIT 1;")
                                         .arg(columns.join(QLatin1Char(','))),
                                     {itemID});
}

QByteArray ReadItemPicture(qint64 rowid, CatalogueSession &session)
{
    return connection(session)
        .scalar(QStringLiteral("SELECT [IconData] FROM [Documents] WHERE rowid=?;"), {rowid})
        .toBytes();
}

ItemFileInfo ReadItemFileInfo(const QString &itemID, CatalogueSession &session)
{
    ItemFileInfo f;
    if (!session.oConnection)
        return f;
    std::unique_ptr<db::Recordset> rs = connection(session).query(
        QStringLiteral("SELECT rowid,[Type],[FileLocation],length([FileData]) AS [StoredLength] FROM [Documents] "
                       "WHERE [ID]=? ORDER BY rowid;"),
        {itemID});
    if (!RecordsetContainsData(rs))
        return f;
    rs->moveFirst();
    f.found = true;
    f.rowid = rs->field(QStringLiteral("rowid")).toInt64();
    f.type = rs->field(QStringLiteral("Type")).toInt();
    f.storedLength =
        rs->field(QStringLiteral("StoredLength")).isNull() ? 0 : rs->field(QStringLiteral("StoredLength")).toInt64();
    f.location = rs->field(QStringLiteral("FileLocation")).toString();
    return f;
}

QStringList KnownColumnValues(const QString &column, CatalogueSession &session)
{
    if (!QStringList{QStringLiteral("Publisher"), QStringLiteral("Source"), QStringLiteral("Condition")}.contains(
            column))
        raiseError(vberr::InvalidProcedureCall, QStringLiteral("No such column: ") + column);
    // Each exact text once (the column's own comparison would fold letter case together).
    auto rs = connection(session).query(
        QStringLiteral("SELECT [%1] FROM [Documents] WHERE [%1]<>'' GROUP BY [%1] COLLATE BINARY "
                       "ORDER BY [%1]%2;")
            .arg(column, db::kUserOrder));
    QStringList values;
    values.reserve(rs->recordCount());
    for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
        values << rs->field(0).toString();
    return values;
}

// ---- The detail values known so far ----

void ForgetKnownDetailValues(CatalogueSession &session)
{
    session.oPublishers.RemoveAll();
    session.oSources.RemoveAll();
    session.oConditions.RemoveAll();
}

void LoadKnownDetailValues(CatalogueSession &session)
{
    ForgetKnownDetailValues(session);
    if (!CatalogueIsOpen(session))
        return;
    const struct {
        const char *column;
        Dictionary<QString> *values;
    } lists[] = {
        {"Publisher", &session.oPublishers}, {"Source", &session.oSources}, {"Condition", &session.oConditions}};
    for (const auto &list : lists) {
        for (const QString &value : KnownColumnValues(QString::fromLatin1(list.column), session)) {
            if (!list.values->Exists(value))
                list.values->Add(value, value);
        }
    }
}

void RememberDetailValues(const QString &publisher, const QString &source, const QString &condition,
                          CatalogueSession &session)
{
    for (auto [values, value] : {std::pair{&session.oPublishers, publisher}, std::pair{&session.oSources, source},
                                 std::pair{&session.oConditions, condition}}) {
        if (!value.isEmpty() && !values->Exists(value))
            values->Add(value, value);
    }
}

// ---- Find ----

QStringList SearchableColumns()
{
    return {QStringLiteral("Title"),     QStringLiteral("Publisher"), QStringLiteral("ISBNNumber"),
            QStringLiteral("Condition"), QStringLiteral("Source"),    QStringLiteral("Genre")};
}

QList<FoundItem> FindItems(const QString &column, const QString &text, bool partial, CatalogueSession &session)
{
    // The column name comes from the fixed list only; the search text is always bound.
    if (!SearchableColumns().contains(column))
        raiseError(vberr::InvalidProcedureCall, QStringLiteral("No data field is selected."));
    const QString columns = QStringLiteral("SELECT [ID],[Title],[Category] FROM [Documents] WHERE [%1]").arg(column);
    // Compared and sorted as the user reads text: case-blind for every script.
    const QString order = QStringLiteral(" ORDER BY [%1]%2,[Category];").arg(column, db::kUserOrder);
    std::unique_ptr<db::Cursor> rows =
        partial
            // Wildcards typed into the text keep the meaning the engine gives them.
            ? connection(session).cursor(columns + QStringLiteral(" LIKE ?") + order,
                                         {QStringLiteral("%") + text + QStringLiteral("%")})
            : connection(session).cursor(columns + QStringLiteral("=?") + db::kUserOrder + order, {text});
    QList<FoundItem> found;
    while (rows->next())
        found.append({rows->text(0), rows->text(1), rows->text(2)});
    return found;
}

// ---- Renaming in bulk ----

QList<RenameCandidate> RenameCandidates(const QStringList &selectedIDs, bool allItems, CatalogueSession &session)
{
    std::unique_ptr<db::Cursor> rows;
    if (allItems) {
        rows = connection(session).cursor(QStringLiteral("SELECT [ID],[Type] FROM [Documents];"));
    } else {
        // With nothing selected the condition stays empty: the engine refuses the query. The IDs
        // are bound; a large selection goes through a key table instead of a long OR.
        db::Connection &c = connection(session);
        if (selectedIDs.size() <= kBatch) {
            QString condition;
            for (int i = 0; i < selectedIDs.size(); ++i)
                condition += i ? QStringLiteral(" OR [ID]=?") : QStringLiteral("[ID]=?");
            rows = c.cursor(QStringLiteral("SELECT [ID],[Type] FROM [Documents] WHERE ") + condition + QLatin1Char(';'),
                            paramsOf(selectedIDs, 0, int(selectedIDs.size())));
        } else {
            c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS [RenameKeys] ([Key] TEXT);"));
            c.execute(QStringLiteral("DELETE FROM temp.[RenameKeys];"));
            for (int from = 0; from < selectedIDs.size(); from += kBatch) {
                const int n = std::min<int>(kBatch, int(selectedIDs.size()) - from);
                c.execute(QStringLiteral("INSERT INTO temp.[RenameKeys] ([Key]) VALUES ")
                              + QStringLiteral("(?),").repeated(n).chopped(1) + QLatin1Char(';'),
                          paramsOf(selectedIDs, from, n));
            }
            rows = c.cursor(QStringLiteral("SELECT [ID],[Type] FROM [Documents] WHERE [ID] IN "
                                           "(SELECT [Key] FROM temp.[RenameKeys]);"));
        }
    }
    QList<RenameCandidate> out;
    while (rows->next())
        out.append({rows->text(0), rows->integer(1) == dtWebLink});
    if (!allItems && selectedIDs.size() > kBatch)
        connection(session).execute(QStringLiteral("DELETE FROM temp.[RenameKeys];"));
    return out;
}

int CatalogueItemCount(CatalogueSession &session)
{
    return connection(session).scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt();
}

int RenameItems(const QStringList &ids, const std::function<QString(int)> &titleFor,
                const std::function<void(int)> &onFailure, const std::function<bool(int)> &progress,
                CatalogueSession &session)
{
    db::Connection &c = connection(session);
    int renamed = 0;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    db::Transaction all(c);
    for (int i = 0; i < ids.size(); ++i) {
        // A row with a large stored file takes long to write: progress goes by the clock.
        if (progress && (i == 0 || sinceProgress.elapsed() >= kProgressMs)) {
            sinceProgress.restart();
            if (!progress(i))
                break;
        }
        // A failing statement leaves the transaction as it was before it and takes back nothing else.
        const bool ran = trappedRan(kTransactionLocation, [&] {
            c.execute(QStringLiteral("UPDATE [Documents] SET [Title]=? WHERE [ID]=?;"), {titleFor(i), ids.at(i)});
            ++renamed;
        });
        if (!ran) {
            if (onFailure)
                onFailure(i);
            // Some failures (a full disk) end the whole transaction: nothing more can be kept.
            if (!c.inTransaction())
                return 0;
        }
    }
    if (!trappedRan(kTransactionLocation, [&] { all.commit(); }))
        return 0;
    return renamed;
}

// ---- Moving and deleting items ----

QString StoredCategoryOf(const QString &categoryKey, CatalogueSession &)
{
    return sameKey(categoryKey, QStringLiteral("NOCATEGORY")) || sameKey(categoryKey, QStringLiteral("ROOT"))
               ? emptyText()
               : categoryKey;
}

void MoveItems(const QStringList &ids, const QString &storedCategory, const std::function<void(int)> &onFailure,
               const std::function<bool(int)> &progress, CatalogueSession &session)
{
    db::Connection &c = connection(session);
    // One transaction for the whole move: each batch is a nested one of its own.
    db::Transaction all(c);
    BatchSizer batches;
    for (int from = 0, n = 0; from < ids.size(); from += n) {
        if (progress && !progress(from))
            break;
        n = batches.next(ids.size() - from);
        db::Params params{db::Value(storedCategory)};
        params << paramsOf(ids, from, n);
        try {
            db::Transaction t(c);
            c.execute(QStringLiteral("UPDATE [Documents] SET [Category]=? WHERE [ID] IN (") + placeholders(n)
                          + QStringLiteral(");"),
                      params);
            t.commit();
            batches.done();
            continue;
        } catch (const VbError &) {
            // Taken back whole; item by item below finds the ones that fail.
        }
        db::Transaction t(c);
        for (int i = from; i < from + n; ++i) {
            if (!PerformTransaction(QStringLiteral("UPDATE [Documents] SET [Category]=? WHERE [ID]=?;"),
                                    session.oConnection, {storedCategory, ids.at(i)})
                && onFailure)
                onFailure(i);
        }
        t.commit();
        batches.done();
    }
    trapped(kTransactionLocation, [&] { all.commit(); });
}

int DeleteItems(const QStringList &ids, const std::function<bool(int)> &progress, CatalogueSession &session)
{
    db::Connection &c = connection(session);
    int deleted = 0;
    // One transaction for the whole deletion: each batch is a nested one of its own.
    db::Transaction all(c);
    BatchSizer batches;
    while (deleted < ids.size()) {
        if (progress && !progress(deleted))
            break;
        const int n = batches.next(ids.size() - deleted);
        if (!PerformTransaction(QStringLiteral("DELETE FROM [Documents] WHERE [ID] IN (") + placeholders(n)
                                    + QStringLiteral(");"),
                                session.oConnection, paramsOf(ids, deleted, n)))
            break; // reported once; the rest stays
        batches.done();
        deleted += n;
    }
    try {
        all.commit();
    } catch (const VbError &e) {
        // The engine gave up the whole transaction (a full disk): nothing was deleted.
        if (deleted > 0)
            ReportError(e, kTransactionLocation);
        return 0;
    }
    return deleted;
}

// ---- Categories ----

void DeleteCategoryItems(const QString &nodeKey, const QStringList &categoryKeys, bool deleteItems,
                         const QString &treeXml, const std::function<void()> &progress, CatalogueSession &session)
{
    db::Connection &c = connection(session);
    // The rows and the stored tree change together or not at all.
    db::Transaction t(c);
    if (sameKey(nodeKey, QStringLiteral("ROOT"))) {
        c.execute(QStringLiteral("DELETE FROM [Documents];"));
    } else if (sameKey(nodeKey, QStringLiteral("NOCATEGORY"))) {
        c.execute(QStringLiteral("DELETE FROM [Documents] WHERE [Category]=?;"), {emptyText()});
    } else {
        // One key table instead of an OR per key: any number of categories in one statement.
        c.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS [DeleteKeys] ([Key] TEXT);"));
        c.execute(QStringLiteral("DELETE FROM temp.[DeleteKeys];"));
        for (const QString &k : categoryKeys)
            c.execute(QStringLiteral("INSERT INTO temp.[DeleteKeys] ([Key]) VALUES (?);"), {k});
        // The rows go in batches, so that the window can show its progress between them.
        QList<qint64> rows, storedBytes;
        {
            // (The length of a stored file is read from its row's head, not from the file.)
            auto cursor =
                c.cursor(QStringLiteral("SELECT rowid,coalesce(length([FileData]),0)+coalesce(length([IconData]),0) "
                                        "FROM [Documents] WHERE [Category] IN (SELECT [Key] FROM temp.[DeleteKeys]);"));
            while (cursor->next()) {
                rows << cursor->integer(0);
                storedBytes << cursor->integer(1);
            }
        }
        const QString change = deleteItems ? QStringLiteral("DELETE FROM [Documents] WHERE rowid IN (")
                                           : QStringLiteral("UPDATE [Documents] SET [Category]='' WHERE rowid IN (");
        BatchSizer batches;
        for (qsizetype from = 0, n = 0; from < rows.size(); from += n) {
            const qsizetype sized = batches.next(rows.size() - from);
            n = rowsWithinBytes(storedBytes, from, sized);
            db::Params params;
            for (qsizetype i = from; i < from + n; ++i)
                params << db::Value(rows.at(i));
            c.execute(change + placeholders(int(n)) + QStringLiteral(");"), params);
            // A statement cut short for its stored files says nothing of how many rows without
            // them fit in the time: the size stays.
            if (n == sized)
                batches.done();
            if (progress)
                progress();
        }
        c.execute(QStringLiteral("DELETE FROM temp.[DeleteKeys];"));
    }
    if (!treeXml.isEmpty())
        WriteStoredTree(treeXml, session);
    t.commit();
}

// ---- The inventory report ----

std::unique_ptr<db::Recordset> ReadReportRows(bool allItems, const QStringList &storedCategories,
                                              CatalogueSession &session)
{
    QString filter;
    db::Params params;
    if (!allItems) {
        for (const QString &category : storedCategories) {
            filter += filter.isEmpty() ? QStringLiteral(" WHERE ([Category]=?)") : QStringLiteral(" OR ([Category]=?)");
            params << db::Value(category);
        }
    }
    // Every column the page shows; the stored files are streamed only where a picture needs them.
    return connection(session).query(
        QStringLiteral(
            "SELECT rowid,[ID],[Title],[Category],[Type],[Description],[ISBNNumber],[PublishDate],[Condition],"
            "[Publisher],[Source],[FileLocation],[FileType],[PurchaseDate],[SellDate],[Sold],[SellPrice],"
            "[PurchasePrice],[Quantity],[Genre],[Rating],[Stars],length([FileData]) AS [FileDataLength],"
            "length([IconData]) AS [IconDataLength] FROM [Documents]")
            + filter + QStringLiteral(" ORDER BY [Category],[Title]") + db::kUserOrder + QLatin1Char(';'),
        params);
}

std::unique_ptr<db::Cursor> ReadInventoryValues(CatalogueSession &session)
{
    return connection(session).cursor(QStringLiteral("SELECT [Sold],[PurchasePrice],[Quantity] FROM [Documents];"));
}
