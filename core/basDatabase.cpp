#include "core/basDatabase.h"

#include "core/Globals.h"
#include "core/ICatalogueUser.h"
#include "core/basError.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUuid>
#include <sqlite3.h>

namespace {

enum class Kind { Text, LongText, Integer, Boolean, Date, Currency, Binary };
// Required: NOT NULL and no empty text. ZeroLength: NOT NULL, empty text allowed. Nullable: may be Null.
enum class Rule { Required, ZeroLength, Nullable };

struct Column {
    const char *name;
    Kind kind;
    int size;
    Rule rule;
};

// Documents in its column order. The stored bytes stay last so a reader of the other columns
// never steps over them, and the picture comes before the file: the engine reaches a column only
// by walking every overflow page ahead of it, so a picture behind a 1 GB file would cost a walk
// over the whole file on every click.
constexpr Column kDocuments[] = {
    {"ID", Kind::Text, 20, Rule::Required},
    {"Title", Kind::Text, 250, Rule::ZeroLength},
    {"Size", Kind::Text, 50, Rule::Nullable},
    {"FileType", Kind::Text, 50, Rule::Nullable},
    {"HEXID", Kind::Text, 50, Rule::Nullable},
    {"Category", Kind::Text, 50, Rule::ZeroLength},
    {"Publisher", Kind::Text, 50, Rule::ZeroLength},
    {"ISBNNumber", Kind::Text, 50, Rule::ZeroLength},
    // Required, but the item editor saves these empty for most document types: empty text is accepted.
    {"Source", Kind::Text, 50, Rule::ZeroLength},
    {"Genre", Kind::Text, 50, Rule::ZeroLength},
    {"Rating", Kind::Text, 50, Rule::ZeroLength},
    {"Condition", Kind::Text, 50, Rule::ZeroLength},
    {"Width", Kind::Integer, 0, Rule::Nullable},
    {"Height", Kind::Integer, 0, Rule::Nullable},
    {"Quantity", Kind::Integer, 0, Rule::Nullable},
    {"RunningTime", Kind::Integer, 0, Rule::Nullable},
    {"Stars", Kind::Integer, 0, Rule::Nullable},
    {"Type", Kind::Integer, 0, Rule::Required},
    {"Sold", Kind::Boolean, 0, Rule::Required},
    {"PublishDate", Kind::Date, 0, Rule::ZeroLength},
    {"PurchaseDate", Kind::Date, 0, Rule::Required},
    {"SellDate", Kind::Date, 0, Rule::Nullable},
    {"PurchasePrice", Kind::Currency, 0, Rule::Nullable},
    {"GrowthRatePerYear", Kind::Currency, 0, Rule::Nullable},
    {"SellPrice", Kind::Currency, 0, Rule::Nullable},
    {"Description", Kind::LongText, 0, Rule::ZeroLength},
    {"FileLocation", Kind::LongText, 0, Rule::ZeroLength},
    {"IconData", Kind::Binary, 0, Rule::Nullable},
    {"FileData", Kind::Binary, 0, Rule::Nullable},
};

constexpr Column kTree[] = {
    {"XML", Kind::LongText, 0, Rule::Required},
};

// One column's definition: its type, NOT NULL where required, and CHECK constraints for every
// value the original engine refused (too long, empty where not allowed, out of range, no date).
QString columnDefinition(const Column &c)
{
    const QString n = QStringLiteral("[%1]").arg(QLatin1String(c.name));
    QStringList checks;
    QString type;
    switch (c.kind) {
    case Kind::Text:
    case Kind::LongText:
        type = QStringLiteral("TEXT COLLATE NOCASE");
        if (c.size > 0)
            checks << QStringLiteral("length(%1) <= %2").arg(n).arg(c.size);
        if (c.rule == Rule::Required)
            checks << QStringLiteral("%1 <> ''").arg(n);
        break;
    case Kind::Integer:
        type = QStringLiteral("INTEGER");
        checks << QStringLiteral("typeof(%1) IN ('integer','null') AND %1 BETWEEN -2147483648 AND 2147483647").arg(n);
        break;
    case Kind::Boolean:
        type = QStringLiteral("BOOLEAN");
        checks << QStringLiteral("%1 IN (0,-1)").arg(n);
        break;
    case Kind::Date: {
        type = QStringLiteral("DATETIME");
        QString valid = QStringLiteral("(typeof(%1) = 'text' AND %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]*' "
                                       "AND datetime(%1) IS NOT NULL)")
                            .arg(n);
        if (c.rule == Rule::ZeroLength)
            valid = QStringLiteral("%1 = '' OR ").arg(n) + valid;
        else if (c.rule == Rule::Nullable)
            valid = QStringLiteral("%1 IS NULL OR ").arg(n) + valid;
        checks << valid;
        break;
    }
    case Kind::Currency:
        type = QStringLiteral("CURRENCY");
        checks << QStringLiteral("typeof(%1) IN ('integer','null')").arg(n);
        break;
    case Kind::Binary: type = QStringLiteral("BLOB"); break;
    }
    QString def = n + QLatin1Char(' ') + type;
    if (c.rule != Rule::Nullable)
        def += QStringLiteral(" NOT NULL");
    for (const QString &check : checks)
        def += QStringLiteral(" CHECK (%1)").arg(check);
    return def;
}

template <size_t N>
QString createTable(const char *table, const Column (&columns)[N])
{
    QStringList defs;
    for (const Column &c : columns)
        defs << columnDefinition(c);
    return QStringLiteral("CREATE TABLE [%1] (\n  %2\n);")
        .arg(QLatin1String(table), defs.join(QStringLiteral(",\n  ")));
}

// A new name in the temporary folder for a file moved out of the way.
QString uniqueTempName(const QString &extension)
{
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("kalvet-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
}

// Moves a file; across file systems this copies and then removes the original.
void moveFile(const QString &from, const QString &to)
{
    if (!QFile::rename(from, to))
        raiseError(vberr::PermissionDenied, QStringLiteral("Could not move '%1' to '%2'.").arg(from, to));
}

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The version of what prepareDocumentsForBrowsing makes; kept in the file's user_version.
// 1: the indexes are built with SQLite's own NOCASE (earlier ones used the program's Unicode
// comparison under that name, which the stock sqlite3 tool reads as damage).
constexpr int kBrowsingVersion = 1;
const char *const kIndexNames[] = {"DocumentsByID", "DocumentsByTitle", "DocumentsByCategory"};

// The item list and every look-up by ID read indexes instead of the table. A row of the table
// carries the first part of its stored bytes on its own page, so a scan of it would read the
// pictures and files as well. The list's two indexes hold every column the list shows, in the two
// orders it asks for (all items by title, one category); the stored file enters them only as
// [HasFileData], a computed column that the engine keeps in step with FileData and that takes no
// space in the row. (An index on the expression itself would forbid streaming into the row.)
// The indexes order text with SQLite's own NOCASE, so that any sqlite3 agrees with them.
void prepareDocumentsForBrowsing(db::Connection &c)
{
    db::Transaction t(c);
    if (!c.columnNames(QStringLiteral("Documents")).contains(QStringLiteral("HasFileData"), Qt::CaseInsensitive))
        c.execute(QStringLiteral("ALTER TABLE [Documents] ADD COLUMN [HasFileData] INTEGER "
                                 "AS (length([FileData])>0) VIRTUAL;"));
    if (c.scalar(QStringLiteral("PRAGMA user_version;")).toInt() < kBrowsingVersion)
        c.execute(QStringLiteral("REINDEX [Documents];"));
    const QString listed =
        QStringLiteral("[ID], [Size], [FileType], [FileLocation], [Width], [Height], [Type], [HasFileData]");
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [DocumentsByID] ON [Documents] ([ID]);"));
    c.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [DocumentsByTitle] ON [Documents] ([Title], [Category], %1);")
                  .arg(listed));
    c.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS [DocumentsByCategory] ON [Documents] ([Category], [Title], %1);")
            .arg(listed));
    // The known values the editor offers (publishers, sources, conditions) come from this small
    // index, never from a scan of the table.
    c.execute(
        QStringLiteral("CREATE INDEX IF NOT EXISTS [DocumentsByKnownValues] ON [Documents] ([Publisher], [Source], "
                       "[Condition]);"));
    c.execute(QStringLiteral("PRAGMA user_version=%1;").arg(kBrowsingVersion));
    t.commit();
}

// Indexes an earlier version built with its own comparison under the name NOCASE.
bool hasEarlierIndexes(db::Connection &c)
{
    if (c.scalar(QStringLiteral("PRAGMA user_version;")).toInt() >= kBrowsingVersion)
        return false;
    for (const char *name : kIndexNames) {
        if (c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND name=?;"),
                     {QString::fromLatin1(name)})
                .toInt()
            > 0)
            return true;
    }
    return false;
}

// A catalogue has both tables with every column the program reads and writes.
void checkCatalogueSchema(db::Connection &c, const QString &path)
{
    const QList<std::pair<QString, QStringList>> wanted = {
        {QStringLiteral("Documents"), DocumentsColumnNames()},
        {QStringLiteral("Tree"), {QStringLiteral("XML")}},
    };
    for (const auto &[table, columns] : wanted) {
        if (!c.tableExists(table))
            throw db::Error(QStringLiteral("'%1' is not a catalogue database: it has no table %2.").arg(path, table));
        const QStringList present = c.columnNames(table);
        for (const QString &column : columns) {
            if (!present.contains(column, Qt::CaseInsensitive))
                throw db::Error(QStringLiteral("'%1' is not a catalogue database: its table %2 has no column %3.")
                                    .arg(path, table, column));
        }
    }
}

// What is known of the open catalogue's soundness.
struct CatalogueHealth {
    std::shared_ptr<db::BackgroundCheck> check; // the structure check started at open
    QString damage;                             // the first complaint found; empty while none
    QSet<QString> damageReported;               // catalogues the user has been told about
};

CatalogueHealth &health()
{
    static CatalogueHealth h;
    return h;
}

void stopCatalogueCheck()
{
    if (health().check) {
        health().check->cancel();
        health().check.reset();
    }
}

// Checks the open catalogue's structure on a worker thread; damage found is reported once.
void startCatalogueCheck(const QString &path)
{
    stopCatalogueCheck();
    health().damage.clear();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    static const bool stopsAtQuit = [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { stopCatalogueCheck(); });
        return true;
    }();
    Q_UNUSED(stopsAtQuit);
    health().check = db::BackgroundCheck::start(path, app, [path](const QString &problem) {
        health().check.reset();
        if (problem.isEmpty() || !g.oConnection || g.oConnection->path() != path)
            return;
        ReportDamagedCatalogue(path, problem);
    });
}

// The exit's silent backup that did not happen is named once per run and backup file, so that
// the user does not take the last backup for a current one.
void tellBackupFailed(const QString &target, const QString &why)
{
    static QSet<QString> told;
    const QString key = QFileInfo(target).absoluteFilePath();
    if (told.contains(key))
        return;
    told.insert(key);
    const QFileInfo kept(target);
    const QString last =
        kept.isFile()
            ? QStringLiteral(
                  "The previous backup \"%1\" of %2 stays as it was; it does not hold the changes made since.")
                  .arg(QDir::toNativeSeparators(target), QLocale().toString(kept.lastModified(), QLocale::ShortFormat))
            : QStringLiteral("There is no earlier backup in \"%1\".")
                  .arg(QDir::toNativeSeparators(kept.absolutePath()));
    CatalogueUser().tell(
        QStringLiteral("The catalogue could not be backed up: %1\r\n\r\n%2 Free some space on that "
                       "disk (or make the folder writable); the next exit backs the catalogue up again.")
            .arg(why, last),
        vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Database Backup"));
}

QString defaultBackupPath(const QString &database)
{
    return QDir(QDir(AppPath()).filePath(QStringLiteral("Backup")))
        .filePath(QFileInfo(database).fileName() + QStringLiteral(".bak"));
}

} // namespace

namespace {
// A catalogue file that was cut short or emptied: it begins as a database file does (or has
// nothing at all), but the engine cannot read it. A file of some other kind is not called damaged.
bool looksLikeDamagedCatalogue(const QString &path, const VbError &e)
{
    const auto *engine = dynamic_cast<const db::Error *>(&e);
    if (!engine || !QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(16);
    const bool cutShort = head.isEmpty() || head == QByteArray("SQLite format 3", 16);
    const int code = engine->sqliteCode();
    return cutShort && (code == SQLITE_NOTADB || code == SQLITE_CORRUPT || head.isEmpty());
}

void tellDamaged(const QString &path, const QString &problem, const QString &keptBackup);
} // namespace

QStringList DocumentsColumnNames()
{
    QStringList names;
    for (const Column &c : kDocuments)
        names << QLatin1String(c.name);
    return names;
}

bool OpenDatabase(const QString &path, CatalogueSession &session)
{
    // The Database setting and the structure check belong to the program's own catalogue.
    const bool program = &session == &ProgramCatalogue();
    const bool hourglass = IsHourglassPointer();
    SetHourglassPointer();
    try {
        std::unique_ptr<db::Connection> connection = db::Connection::open(path);
        checkCatalogueSchema(*connection, path);
        // A catalogue made before the indexes (or with the earlier ones) gets them now. One that
        // cannot be written to is browsed as it is, more slowly, comparing the way its indexes do.
        bool prepared = false;
        if (!connection->isReadOnly()) {
            try {
                prepareDocumentsForBrowsing(*connection);
                prepared = true;
            } catch (const VbError &) {
            }
        }
        if (!prepared && hasEarlierIndexes(*connection))
            connection->useUnicodeNoCase();
        CloseRecordsetOrConnection(session.oConnection);
        session.oConnection = std::move(connection);
        if (program) {
            g.settings.Database = path;
            startCatalogueCheck(path);
        }
        if (!hourglass)
            SetDefaultPointer();
        if (session.oConnection->isReadOnly())
            CatalogueUser().tell(
                QStringLiteral("The catalogue \"%1\" cannot be written to, so it is opened read-only: its items can be "
                               "browsed, opened and exported, but nothing that is changed can be saved into it.")
                    .arg(QDir::toNativeSeparators(path)),
                vb::vbOKOnly | vb::vbInformation, QStringLiteral("Read-Only Catalogue"));
        return true;
    } catch (const VbError &e) {
        if (!hourglass)
            SetDefaultPointer();
        // A catalogue cut short (a full disk, a copy that stopped) is damage, and the way back is
        // its last good backup.
        if (looksLikeDamagedCatalogue(path, e))
            tellDamaged(path, QFileInfo(path).size() == 0 ? QStringLiteral("the file is empty") : e.description(),
                        QString());
        else
            ReportError(e, QStringLiteral("Tovrin - basDatabase.OpenDatabase"));
        return false;
    }
}

QString HasFileDataColumn(CatalogueSession &session)
{
    const std::unique_ptr<db::Connection> &c = session.oConnection;
    if (c && c->isOpen()
        && !c->columnNames(QStringLiteral("Documents")).contains(QStringLiteral("HasFileData"), Qt::CaseInsensitive))
        return QStringLiteral("(length([FileData])>0) AS [HasFileData]");
    return QStringLiteral("[HasFileData]");
}

QString CatalogueDamage() { return health().damage; }

bool CatalogueCheckRunning() { return health().check && health().check->isRunning(); }

bool CatalogueMayBeMaintained()
{
    return g.oConnection && g.oConnection->isOpen() && !g.oConnection->isReadOnly() && health().damage.isEmpty();
}

void ReportDamagedCatalogue(const QString &path, const QString &problem, const QString &keptBackup)
{
    health().damage = problem;
    tellDamaged(path, problem, keptBackup);
}

namespace {
void tellDamaged(const QString &path, const QString &problem, const QString &keptBackup)
{
    const QString key = QFileInfo(path).absoluteFilePath();
    if (health().damageReported.contains(key))
        return;
    health().damageReported.insert(key);
    const QString backup = keptBackup.isEmpty() ? defaultBackupPath(path) : keptBackup;
    const QFileInfo kept(backup);
    const QString last = kept.isFile() ? QStringLiteral("The last good backup stays as it was: \"%1\" (%2).")
                                             .arg(QDir::toNativeSeparators(backup),
                                                  QLocale().toString(kept.lastModified(), QLocale::ShortFormat))
                                       : QStringLiteral("There is no earlier backup of it in \"%1\".")
                                             .arg(QDir::toNativeSeparators(kept.absolutePath()));
    CatalogueUser().tell(
        QStringLiteral("The catalogue \"%1\" is damaged (%2).\r\n\r\nIt is neither compacted nor backed up while it is "
                       "damaged. %3")
            .arg(QDir::toNativeSeparators(path), problem, last),
        vb::vbOKOnly | vb::vbCritical, QStringLiteral("Damaged Catalogue"));
}
} // namespace

QStringList RemoveUnfinishedCopies(const QString &databasePath)
{
    QStringList failed;
    trapped(QStringLiteral("Tovrin - basDatabase.RemoveUnfinishedCopies"), [&] {
        failed = db::removeUnfinishedCopies(databasePath, QDir(AppPath()).filePath(QStringLiteral("Backup")));
        if (!failed.isEmpty())
            raiseError(vberr::PermissionDenied,
                       QStringLiteral("Unfinished copies of the catalogue could not be removed: %1")
                           .arg(failed.join(QStringLiteral(", "))));
    });
    return failed;
}

template <typename T>
static void closeAndRelease(std::unique_ptr<T> &ref)
{
    trapped(QStringLiteral("Tovrin - basDatabase.CloseRecordsetOrConnection"), [&] {
        if (ref && ref->isOpen())
            ref->close();
    });
    ref.reset();
}

void CloseRecordsetOrConnection(std::unique_ptr<db::Recordset> &recordset) { closeAndRelease(recordset); }
void CloseRecordsetOrConnection(std::unique_ptr<db::Connection> &connection)
{
    // The check of the program's catalogue ends with its connection.
    if (&connection == &g.oConnection)
        stopCatalogueCheck();
    closeAndRelease(connection);
}
void CloseRecordsetOrConnection(std::unique_ptr<db::Blob> &blob)
{
    if (blob)
        blob->close();
    blob.reset();
}

bool PerformTransaction(const QString &sql, const std::unique_ptr<db::Connection> &connection, const db::Params &params)
{
    if (!connection || !connection->isOpen() || sql.isEmpty())
        return false;
    bool began = false;
    const bool ran = trappedRan(QStringLiteral("Tovrin - basDatabase.PerformTransaction"), [&] {
        connection->begin();
        began = true;
        connection->execute(sql, params);
        connection->commit();
    });
    if (ran)
        return true;
    // A rollback that cannot run (the transaction never began) goes to the caller.
    if (!began)
        throw db::Error(QStringLiteral("No transaction is active."));
    connection->rollback();
    return false;
}

bool RecordsetContainsData(const db::Recordset *recordset)
{
    if (!recordset)
        return false;
    if (!recordset->isOpen()) {
        ReportError(VbError(vberr::ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")),
                    QStringLiteral("Tovrin - basDatabase.RecordsetContainsData"));
        return false;
    }
    return !(recordset->isBOF() && recordset->isEOF());
}

bool CreateDatabase(const QString &path, bool overwrite)
{
    QString movedAside;
    bool created = false;
    // Puts things back as they were before this call: the new file goes, the old one returns.
    auto restore = [&] {
        if (!movedAside.isEmpty() && QFileInfo::exists(movedAside)) {
            if (QFileInfo::exists(path))
                QFile::remove(path);
            moveFile(movedAside, path);
        } else if (created && QFileInfo::exists(path)) {
            QFile::remove(path);
        }
    };
    const QString location = QStringLiteral("Tovrin - basDatabase.CreateDatabase");
    bool made = false;
    const bool ran = trappedRan(location, [&] {
        if (QFileInfo::exists(path)) {
            if (!overwrite) {
                CatalogueUser().tell(
                    QStringLiteral(
                        "Operation cannot be completed. The specified database file already exists on the system."),
                    vb::vbOKOnly | vb::vbCritical, QStringLiteral("File Exists"));
                return;
            }
            const QString aside = uniqueTempName(QStringLiteral(".tmp"));
            moveFile(path, aside);
            movedAside = aside;
        }
        db::Connection::create(path)->close();
        created = true;
        if (!CreateDatabaseTables(path)) {
            CatalogueUser().tell(
                QStringLiteral("Operation cannot be completed. An error occured attempting to create the database."),
                vb::vbOKOnly | vb::vbCritical, QStringLiteral("Create Database"));
            restore();
            return;
        }
        made = true;
    });
    if (!ran)
        trapped(location, restore);
    return made;
}

bool CreateDatabaseTables(const QString &connectionText)
{
    return trappedOr(QStringLiteral("Tovrin - basDatabase.CreateDatabaseTables"), false, [&] {
        std::unique_ptr<db::Connection> c = db::Connection::open(connectionText);
        // Larger pages (set before the first table): a read into a row's overflow pages makes
        // the engine list every page of the row first, so reading a picture beside a 1 GB file
        // costs a quarter of what it does with 4 KB pages.
        c->execute(QStringLiteral("PRAGMA page_size=16384;"));
        // Both tables or neither: a half-made catalogue is never left behind.
        db::Transaction t(*c);
        c->execute(createTable("Documents", kDocuments));
        c->execute(createTable("Tree", kTree));
        prepareDocumentsForBrowsing(*c);
        t.commit();
        return true;
    });
}

bool CompactDatabase(const QString &path, const QString &password, QString *failure)
{
    Q_UNUSED(password);
    if (!QFileInfo::exists(path))
        return true;
    SetHourglassPointer();
    bool result = false;
    // The program's own connection to this file would be left on the replaced file: it is
    // closed for the compaction and opened again on the compacted file.
    const bool reopen = g.oConnection && g.oConnection->isOpen() && sameFile(g.oConnection->path(), path);
    try {
        if (reopen)
            g.oConnection->close();
        db::compactFile(path);
        result = true;
    } catch (const VbError &e) {
        // Damage shows in many guises (a malformed page, a full disk that is not full): a failed
        // compaction checks the file, and of a damaged catalogue the user is told once, plainly.
        const auto *engine = dynamic_cast<const db::Error *>(&e);
        QString damage = engine && engine->isDamage() ? e.description() : QString();
        if (damage.isEmpty()) {
            try {
                damage = db::quickCheckFile(path);
            } catch (const VbError &) {
            }
        }
        if (!damage.isEmpty())
            ReportDamagedCatalogue(path, damage);
        else if (failure)
            *failure = e.description();
        else
            ReportError(e, QStringLiteral("Halvern - basDatabase.CompactDatabase"));
    }
    if (reopen && !trappedRan(QStringLiteral("Halvern - basDatabase.CompactDatabase"), [&] {
            g.oConnection = db::Connection::open(path);
        }))
        result = false;
    SetDefaultPointer();
    return result;
}

void BackupDatabase(bool silent, const QString &destination)
{
    QString target = destination;
    // The backup folder holds one backup per catalogue name: one of another catalogue of the same
    // name stays, under a dated name. A destination the user picked is theirs to replace.
    const db::OtherBackup other = target.trimmed().isEmpty() ? db::OtherBackup::Keep : db::OtherBackup::Replace;
    const bool ready = trappedRan(QStringLiteral("Tovrin - basDatabase.BackupDatabase"), [&] {
        const QString folder = QDir(AppPath()).filePath(QStringLiteral("Backup"));
        if (target.trimmed().isEmpty())
            target = defaultBackupPath(g.settings.Database);
        if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
            raiseError(vberr::PathNotFound, QStringLiteral("Could not create the folder '%1'.").arg(folder));
    });
    if (!ready)
        return;
    try {
        db::backupFile(g.settings.Database, target, other);
    } catch (const VbError &e) {
        // The copy of a damaged catalogue replaces nothing; the user learns why, once.
        const auto *engine = dynamic_cast<const db::Error *>(&e);
        if (engine && engine->isDamage())
            ReportDamagedCatalogue(g.settings.Database, e.description(), target);
        else if (!silent)
            CatalogueUser().tell(QStringLiteral("Database could not be backed up.\r\n\r\n") + e.description(),
                                 vb::vbOKOnly | vb::vbCritical, QStringLiteral("Database Backup"));
        else if (engine && engine->sqliteCode() != SQLITE_BUSY && engine->sqliteCode() != SQLITE_LOCKED
                 && QFileInfo(g.settings.Database).isFile())
            tellBackupFailed(target, e.description()); // the copy did not fit or could not be written
        return;
    }
    if (!silent)
        CatalogueUser().tell(QStringLiteral("Database has been backed up successfully."),
                             vb::vbOKOnly | vb::vbInformation, QStringLiteral("Database Backup"));
}
