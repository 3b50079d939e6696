// Catalogues at the edges: damaged, read-only, older, reached through a link, another program's,
// touched by the stock sqlite3 tool; a stored file too large to keep; the unfinished copies a
// killed compaction leaves; a stored category tree that cannot be read whole. Nothing the user
// has is lost or overwritten, and the user is told what happened once.
#include "controls/CategoryTreeDocument.h"
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "mainwindow/frmMain.h"
#include "support/filebytes.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "platform/listview.h"
#include "platform/statusbar.h"
#include "support/browsefixture.h"
#include "support/testmain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace doc = CategoryTreeDocument;

namespace {

// The stock sqlite3 command line on a file; its output, trimmed.
QString stockSqlite(const QString &file, const QString &sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(60000))
        return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// The boxes the user saw, but the test window's report that it has no tooltip library.
QStringList boxesSeen()
{
    QStringList seen;
    for (const RecordedBox &b : TestAnswerer::boxes()) {
        if (!b.prompt.contains(QLatin1String("frmMain.Form_Load")))
            seen << b.title + QStringLiteral(": ") + b.prompt;
    }
    return seen;
}

int boxesTitled(const QString &title)
{
    return int(std::count_if(TestAnswerer::boxes().cbegin(), TestAnswerer::boxes().cend(),
                             [&title](const RecordedBox &b) { return b.title == title; }));
}

QStringList filesIn(const QString &folder)
{
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    names.sort();
    return names;
}

void insertRow(db::Connection &c, const QString &id, const QString &title, const QByteArray &file = QByteArray())
{
    c.execute(QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                             "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Type],[Sold],[PublishDate],"
                             "[PurchaseDate],[Description],[FileLocation],[FileData]) "
                             "VALUES (?,?,?,?,'','','','','','','','',1,0,'',?,'','',?);"),
              {id, title, QString::number(file.size()), file.isNull() ? QString() : QStringLiteral("pdf"),
               QDate(2010, 3, 14), file.isNull() ? db::Value() : db::Value(file)});
}

} // namespace

class TestCatalogueEdges : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    int m_ends = 0;

    QString folder() const { return m_dir->path(); }
    QString catalogue() const { return QDir(folder()).filePath(QStringLiteral("data.mdb")); }
    QString backup() const { return QDir(folder()).filePath(QStringLiteral("Backup/data.mdb.bak")); }

    // Runs the main window's whole shutdown, as File > Exit does, with a compaction.
    void exitProgram()
    {
        auto *w = new frmMain;
        g.settings.CompactDatabaseOnExit = true;
        w->RequestUnload();
        QTRY_COMPARE(m_ends, 1);
        delete w;
    }

    // A catalogue of items whose stored files fill most of its pages.
    void makeCatalogue(const QString &path, int items, int fileBytes)
    {
        QVERIFY(CreateDatabase(path, false));
        auto c = db::Connection::open(path);
        db::Transaction t(*c);
        QRandomGenerator random(7);
        for (int i = 0; i < items; ++i) {
            QByteArray bytes(fileBytes, Qt::Uninitialized);
            random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), fileBytes / 4);
            insertRow(*c, QStringLiteral("<ID>%1").arg(i), QStringLiteral("Manual %1").arg(i), bytes);
        }
        t.commit();
    }

    // Writes garbage over 48 KB in the middle of a file, on page boundaries.
    static void damage(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 middle = (f.size() / 2) / 16384 * 16384;
        QByteArray garbage(48 * 1024, Qt::Uninitialized);
        QRandomGenerator(11).fillRange(reinterpret_cast<quint32 *>(garbage.data()), garbage.size() / 4);
        QVERIFY(f.seek(middle));
        QCOMPARE(f.write(garbage), garbage.size());
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        SetAppPath(folder());
        g.settings = Settings();
        g.settings.Database = catalogue();
        g.sConfigFile = QDir(folder()).filePath(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        g.bCompactAtNextExit = false;
        g.g_TreeXml.clear();
        g.oConnection.reset();
        if (g.oImageExtensions.Count() == 0) {
            for (const char *e : {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"})
                g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
        }
        m_ends = 0;
        frmMain::SetEndProcess([this] { ++m_ends; });
    }
    void cleanup()
    {
        g.oConnection.reset();
        frmMain::SetEndProcess(nullptr);
        QDirIterator it(folder(), QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        delete m_dir;
    }

    // The copy of a damaged catalogue never replaces the last good backup; the user is told once
    // that the catalogue is damaged and where that backup is, whether the damage shows at the open
    // or only when the exit compacts and backs up.
    void damagedCatalogueKeepsTheLastGoodBackup_data()
    {
        QTest::addColumn<bool>("beforeOpen");
        QTest::newRow("damaged before the start") << true;
        QTest::newRow("damaged while open") << false;
    }
    void damagedCatalogueKeepsTheLastGoodBackup()
    {
        QFETCH(bool, beforeOpen);
        makeCatalogue(catalogue(), 12, 200000);
        QVERIFY(OpenDatabase(catalogue()));
        BackupDatabase(true, QString());
        CloseRecordsetOrConnection(g.oConnection);
        const QByteArray goodBackup = readAll(backup());
        QVERIFY(!goodBackup.isEmpty());
        QCOMPARE(stockSqlite(backup(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));

        if (beforeOpen)
            damage(catalogue());
        QVERIFY(OpenDatabase(catalogue()));
        QTRY_VERIFY(!CatalogueCheckRunning());
        QCOMPARE(boxesTitled(QStringLiteral("Damaged Catalogue")), beforeOpen ? 1 : 0);
        if (!beforeOpen)
            damage(catalogue());
        exitProgram();

        QVERIFY2(boxesSeen().size() == 1, qPrintable(boxesSeen().join(QLatin1Char('\n'))));
        QCOMPARE(boxesTitled(QStringLiteral("Damaged Catalogue")), 1);
        const QString told = boxesSeen().first();
        QVERIFY2(told.contains(QDir::toNativeSeparators(backup())), qPrintable(told));
        QCOMPARE(readAll(backup()), goodBackup);
        QCOMPARE(filesIn(QDir(folder()).filePath(QStringLiteral("Backup"))),
                 QStringList{QStringLiteral("data.mdb.bak")});
    }

    // Titles in any script: the stock tool finds the catalogue sound, and rows it adds or changes
    // leave it sound, found by the program's look-ups and listed in the user's order.
    void stockToolAgreesWithTheCatalogue()
    {
        const QStringList titles = {
            QStringLiteral("Éclair bridge"), QStringLiteral("éclair Bridge"),  QStringLiteral("Zephyr"),
            QStringLiteral("alpine"),        QStringLiteral("O'Brien's yard"), QStringLiteral("Ölberg"),
            QStringLiteral("ÉCOLE"),         QStringLiteral("_Sidings"),       QStringLiteral("Z-scale"),
            QStringLiteral("Łódź tramways"), QStringLiteral("Straße"),         QStringLiteral("Ärger")};
        QVERIFY(CreateDatabase(catalogue(), false));
        QVERIFY(OpenDatabase(catalogue()));
        for (int i = 0; i < titles.size(); ++i)
            insertRow(*g.oConnection, QStringLiteral("<ID>É%1").arg(i), titles[i]);
        CloseRecordsetOrConnection(g.oConnection);
        QCOMPARE(stockSqlite(catalogue(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));

        QCOMPARE(stockSqlite(catalogue(),
                             QStringLiteral(
                                 "INSERT INTO Documents (ID,Title,Category,Publisher,ISBNNumber,Source,Genre,"
                                 "Rating,Condition,Type,Sold,PublishDate,PurchaseDate,Description,FileLocation) "
                                 "VALUES ('<ID>ä1','Ändern','','','','','','','',0,0,'','2010-03-14T00:00:00','','');"
                                 "UPDATE Documents SET Title='élan' WHERE Title='Zephyr';")),
                 QString());
        QCOMPARE(stockSqlite(catalogue(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));

        QVERIFY(OpenDatabase(catalogue()));
        QCOMPARE(g.oConnection->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        QCOMPARE(
            g.oConnection
                ->scalar(QStringLiteral("SELECT [Title] FROM [Documents] WHERE [ID]=?;"), {QStringLiteral("<ID>ä1")})
                .toString(),
            QStringLiteral("Ändern"));
        QStringList expected = titles;
        expected.replace(titles.indexOf(QStringLiteral("Zephyr")), QStringLiteral("élan"));
        expected << QStringLiteral("Ändern");
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString &a, const QString &b) { return db::compareNoCase(a, b) < 0; });
        auto rs =
            g.oConnection->query(QStringLiteral("SELECT [Title] FROM [Documents] ORDER BY [Title]") + db::kUserOrder);
        QStringList listed;
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
            listed << rs->field(0).toString();
        QCOMPARE(listed.size(), expected.size());
        for (int i = 0; i < listed.size(); ++i)
            QCOMPARE(db::compareNoCase(listed[i], expected[i]), 0);
        CloseRecordsetOrConnection(g.oConnection);
        QCOMPARE(stockSqlite(catalogue(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
        QVERIFY(boxesSeen().isEmpty());
    }

    // A catalogue whose indexes an earlier version built with its own comparison: rebuilt when it
    // opens and can be written; compared the way they were built when it is read-only.
    void earlierIndexesAreRebuilt_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("writable") << false;
        QTest::newRow("read-only") << true;
    }
    void earlierIndexesAreRebuilt()
    {
        QFETCH(bool, readOnly);
        QVERIFY(CreateDatabase(catalogue(), false));
        {
            auto c = db::Connection::open(catalogue());
            c->useUnicodeNoCase();
            int n = 0;
            for (const char *title : {"Éclair", "éclair", "Eclair", "Zephyr", "alpine", "Ölberg", "O'Brien", "z-scale"})
                insertRow(*c, QStringLiteral("<ID>%1").arg(n++), QString::fromUtf8(title));
            c->execute(QStringLiteral("REINDEX;"));
            c->execute(QStringLiteral("PRAGMA user_version=0;"));
        }
        QVERIFY(stockSqlite(catalogue(), QStringLiteral("PRAGMA integrity_check;")) != QLatin1String("ok"));
        if (readOnly)
            QVERIFY(QFile::setPermissions(catalogue(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = readAll(catalogue());

        QVERIFY(OpenDatabase(catalogue()));
        QCOMPARE(g.oConnection->isReadOnly(), readOnly);
        QCOMPARE(g.oConnection->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        QCOMPARE(
            g.oConnection->scalar(QStringLiteral("SELECT [Title] FROM [Documents] WHERE [ID]='<ID>5';")).toString(),
            QStringLiteral("Ölberg"));
        CloseRecordsetOrConnection(g.oConnection);
        if (readOnly) {
            QCOMPARE(readAll(catalogue()), before);
            QCOMPARE(boxesTitled(QStringLiteral("Read-Only Catalogue")), 1);
        } else {
            QCOMPARE(stockSqlite(catalogue(), QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
            QVERIFY(boxesSeen().isEmpty());
        }
    }

    // A catalogue kept on another disk and reached through a link opens, is compacted in its own
    // place and backed up; the link stays a link.
    void linkedCatalogue()
    {
        const QString elsewhere = QDir(folder()).filePath(QStringLiteral("other disk"));
        QVERIFY(QDir().mkpath(elsewhere));
        const QString real = QDir(elsewhere).filePath(QStringLiteral("trains.mdb"));
        makeCatalogue(real, 3, 1000);
        QVERIFY(QFile::link(real, catalogue()));

        QVERIFY(OpenDatabase(catalogue()));
        QCOMPARE(g.settings.Database, catalogue());
        exitProgram();

        QVERIFY(QFileInfo(catalogue()).isSymLink());
        QCOMPARE(QFileInfo(catalogue()).symLinkTarget(), real);
        QCOMPARE(filesIn(elsewhere), QStringList{QStringLiteral("trains.mdb")});
        auto c = db::Connection::open(real);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Tree];")).toInt(), 1);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 3);
        QCOMPARE(stockSqlite(backup(), QStringLiteral("SELECT count(*) FROM Documents;")), QStringLiteral("3"));
        QVERIFY2(boxesSeen().isEmpty(), qPrintable(boxesSeen().join(QLatin1Char('\n'))));

        // A new catalogue made in a folder reached through a link lands in that folder.
        const QString linkedFolder = QDir(folder()).filePath(QStringLiteral("shortcut"));
        QVERIFY(QFile::link(elsewhere, linkedFolder));
        QVERIFY(CreateDatabase(QDir(linkedFolder).filePath(QStringLiteral("new.mdb")), false));
        QVERIFY(QFileInfo(QDir(elsewhere).filePath(QStringLiteral("new.mdb"))).isFile());
    }

    // A file (or picture) of 1,000,000,000 bytes or more cannot be stored: the user is told why
    // and what to do instead, and nothing is written.
    void tooLargeFileIsRefusedWithTheReason_data()
    {
        QTest::addColumn<bool>("asPicture");
        QTest::newRow("attached file") << false;
        QTest::newRow("picture") << true;
    }
    void tooLargeFileIsRefusedWithTheReason()
    {
        QFETCH(bool, asPicture);
        BrowseFixture fixture;
        QVERIFY(fixture.isValid());
        const QString big =
            QDir(fixture.folder()).filePath(asPicture ? QStringLiteral("huge.jpg") : QStringLiteral("huge.pdf"));
        {
            QFile f(big);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(1000000000)); // sparse: takes no room on disk
        }
        DocumentItem item;
        item.ID = QStringLiteral("<ID>huge");
        item.Title = QStringLiteral("Complete works");
        item.Type = dtTechnicalGeneralDocumentation;
        (asPicture ? item.IconPath : item.FilePath) = big;
        QVERIFY(!SaveDatabaseItem(item, QStringLiteral("ROOT"), false));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const QString prompt = TestAnswerer::boxes().first().prompt;
        QVERIFY2(prompt.startsWith(QLatin1String("Operation cannot be completed. The file")), qPrintable(prompt));
        QVERIFY2(prompt.contains(QLatin1String("953.67 MB")) && prompt.contains(QLatin1String("1,000,000,000 bytes")),
                 qPrintable(prompt));
        QCOMPARE(prompt.contains(QLatin1String("reference")), !asPicture);
        QCOMPARE(fixture.itemCount(), 0);
    }

    // An older catalogue that cannot be written is browsed as it is, with one notice, and the
    // exit leaves it untouched.
    void readOnlyOlderCatalogueIsBrowsed()
    {
        makeCatalogue(catalogue(), 3, 5000);
        {
            auto c = db::Connection::open(catalogue());
            insertRow(*c, QStringLiteral("<ID>ref"), QStringLiteral("Referenced only"));
            for (const char *index : {"DocumentsByID", "DocumentsByTitle", "DocumentsByCategory"})
                c->execute(QStringLiteral("DROP INDEX [%1];").arg(QLatin1String(index)));
            c->execute(QStringLiteral("ALTER TABLE [Documents] DROP COLUMN [HasFileData];"));
            c->execute(QStringLiteral("PRAGMA user_version=0;"));
        }
        QVERIFY(QFile::setPermissions(catalogue(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = readAll(catalogue());
        const QDateTime modified = QFileInfo(catalogue()).lastModified();

        QVERIFY(OpenDatabase(catalogue()));
        QVERIFY(g.oConnection->isReadOnly());
        auto *w = new frmMain;
        QCOMPARE(lstItemViewer(w)->model()->rowCount(), 4);
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("IMAGECOUNT"))->text(), QStringLiteral("Items: 4"));
        g.settings.CompactDatabaseOnExit = true;
        w->RequestUnload();
        QTRY_COMPARE(m_ends, 1);
        delete w;

        QCOMPARE(boxesSeen().size(), 1);
        QCOMPARE(boxesTitled(QStringLiteral("Read-Only Catalogue")), 1);
        QCOMPARE(readAll(catalogue()), before);
        QCOMPARE(QFileInfo(catalogue()).lastModified(), modified);
        QVERIFY(!QFile::exists(backup()));
    }

    // A list whose load fails on a damaged catalogue says what the list holds, not that it is still
    // loading.
    void failedLoadShowsWhatTheListHolds()
    {
        makeCatalogue(catalogue(), 400, 100);
        QList<qint64> roots;
        {
            // The pages where the item rows and the list's indexes start are overwritten: the
            // catalogue opens and its category tree reads, its items do not.
            auto c = db::Connection::open(catalogue());
            auto rs = c->query(QStringLiteral("SELECT [rootpage] FROM sqlite_master WHERE [name] IN ('Documents', "
                                              "'DocumentsByID', 'DocumentsByTitle', 'DocumentsByCategory');"));
            for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
                roots << rs->field(QStringLiteral("rootpage")).toInt64();
        }
        QCOMPARE(roots.size(), 4);
        QFile f(catalogue());
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (const qint64 page : roots) {
            QVERIFY(f.seek((page - 1) * 16384));
            QCOMPARE(f.write(QByteArray(16384, '\xA5')), 16384);
        }
        f.close();
        QVERIFY(OpenDatabase(catalogue()));
        auto *w = new frmMain;
        QCOMPARE(lstItemViewer(w)->model()->rowCount(), 0);
        QVERIFY2(boxesSeen().join(QLatin1Char('\n')).contains(QStringLiteral("frmMain.LoadCategoryItems")),
                 qPrintable(boxesSeen().join(QLatin1Char('\n'))));
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("IMAGECOUNT"))->text(), QStringLiteral("Items: 0"));
        w->RequestUnload();
        QTRY_COMPARE(m_ends, 1);
        delete w;
    }

    // A file refused at the start is never compacted or backed up: it stays byte for byte as it was.
    void refusedFileStaysAsItIs_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty file") << "empty";
        QTest::newRow("another program's database") << "foreign";
        QTest::newRow("another program's read-only database") << "foreign read-only";
        QTest::newRow("catalogue lacking a column") << "lacking";
    }
    void refusedFileStaysAsItIs()
    {
        QFETCH(QString, kind);
        if (kind == QLatin1String("empty")) {
            QVERIFY(writeAll(catalogue(), QByteArray()));
        } else if (kind.startsWith(QLatin1String("foreign"))) {
            auto c = db::Connection::create(catalogue());
            c->execute(QStringLiteral("CREATE TABLE timetable (train TEXT, departs TEXT);"));
            c->execute(QStringLiteral("INSERT INTO timetable VALUES ('Rheingold', '08:15');"));
            c->execute(QStringLiteral("CREATE TABLE slack (x BLOB);"));
            c->execute(QStringLiteral("INSERT INTO slack VALUES (zeroblob(200000));"));
            c->execute(QStringLiteral("DROP TABLE slack;"));
        } else {
            QVERIFY(CreateDatabase(catalogue(), false));
            auto c = db::Connection::open(catalogue());
            c->execute(QStringLiteral("DROP INDEX [DocumentsByTitle];"));
            c->execute(QStringLiteral("DROP INDEX [DocumentsByCategory];"));
            c->execute(QStringLiteral("ALTER TABLE [Documents] DROP COLUMN [Rating];"));
        }
        if (kind.endsWith(QLatin1String("read-only")))
            QVERIFY(QFile::setPermissions(catalogue(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const QByteArray before = readAll(catalogue());

        QVERIFY(!OpenDatabase(catalogue()));
        QCOMPARE(boxesSeen().size(), 1);
        // An emptied catalogue is one cut short: it is named as damaged, with the way to its backup.
        const QLatin1String said(kind == QLatin1String("empty") ? "Damaged Catalogue" : "basDatabase.OpenDatabase");
        QVERIFY2(boxesSeen().first().contains(said), qPrintable(boxesSeen().first()));
        exitProgram();

        QCOMPARE(boxesSeen().size(), 1);
        QCOMPARE(readAll(catalogue()), before);
        QVERIFY(!QFile::exists(backup()));
    }

    // What killed compactions and backups left behind is removed at the next start, unless a
    // running compaction or backup still writes it; nothing else is touched and nothing is said.
    void unfinishedCopiesAreRemoved()
    {
        QVERIFY(CreateDatabase(catalogue(), false));
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("Backup")));
        const QStringList leftovers = {
            QStringLiteral("data.mdb.Ab12Cd.compact"), QStringLiteral("data.mdb.Ab12Cd.compact-journal"),
            QStringLiteral("data.mdb.ZzyYxX.compact-journal"), QStringLiteral("Backup/data.mdb.bak.Qw34Er.tmp"),
            QStringLiteral("Backup/trains.mdb.bak.Rt56Ty.tmp")};
        const QStringList kept = {QStringLiteral("Backup/data.mdb.bak"),     QStringLiteral("data.mdb"),
                                  QStringLiteral("data.mdb.Ab12C.compact"),  QStringLiteral("data.mdb.Hh11Hh.compact"),
                                  QStringLiteral("data.mdb.notes"),          QStringLiteral("notes.compact"),
                                  QStringLiteral("other.mdb.Ab12Cd.compact")};
        for (const QString &name : leftovers + kept) {
            if (name != QLatin1String("data.mdb"))
                QVERIFY(writeAll(QDir(folder()).filePath(name), "unfinished"));
        }
        // One is still being written by a running compaction.
        const int held =
            ::open(QFile::encodeName(QDir(folder()).filePath(QStringLiteral("data.mdb.Hh11Hh.compact"))).constData(),
                   O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);

        QCOMPARE(RemoveUnfinishedCopies(catalogue()), QStringList());
        ::close(held);
        QStringList expected = kept;
        expected.sort();
        QCOMPARE(filesIn(folder()), expected);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // A stored tree that cannot be read whole: the user is told once, the stored text is kept in
    // the backup folder, every category that can be read is shown, and the exit stores them.
    void unreadableTreeIsRecovered_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("recovered");
        QTest::newRow("cut short") << "cut" << QStringList{"Books", "Catalogs", "Diesel"};
        QTest::newRow("overwritten in the middle")
            << "overwrite" << QStringList{"Books", "Catalogs", "Steam", "Videos"};
        QTest::newRow("nothing readable") << "garbage" << QStringList{};
    }
    void unreadableTreeIsRecovered()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, recovered);
        BrowseFixture fixture;
        QVERIFY(fixture.isValid());
        // All Items > Uncategorized, Books, Catalogs > Diesel > Steam, Videos
        QList<doc::Node> root{{doc::kRootText, doc::kRootKey, doc::RootTag(), {}}};
        root[0].children << doc::Node{doc::kNoCategoryText, doc::kNoCategoryKey, doc::NoCategoryTag(), {}};
        const auto category = [](const QString &name, const QString &key) {
            return doc::Node{name, key, doc::CategoryTag(key), {}};
        };
        root[0].children << category(QStringLiteral("Books"), QStringLiteral("K1"));
        doc::Node catalogs = category(QStringLiteral("Catalogs"), QStringLiteral("K2"));
        doc::Node diesel = category(QStringLiteral("Diesel"), QStringLiteral("K3"));
        diesel.children << category(QStringLiteral("Steam"), QStringLiteral("K4"));
        catalogs.children << diesel;
        root[0].children << catalogs << category(QStringLiteral("Videos"), QStringLiteral("K5"));
        QString text = doc::Write(root);
        const auto tagOf = [&text](const QString &key) { return text.indexOf(QStringLiteral("Key=\"%1\"").arg(key)); };
        if (damage == QLatin1String("cut"))
            text.truncate(tagOf(QStringLiteral("K4")));
        else if (damage == QLatin1String("overwrite"))
            text.replace(tagOf(QStringLiteral("K3")), 8, QStringLiteral("########")); // Diesel's key: unreadable
        else
            text = QString::fromLatin1("\x01\x02 lost <<<");
        fixture.setStoredTree(text);

        auto *w = new frmMain;
        QCOMPARE(boxesTitled(QStringLiteral("Category Tree")), 1);
        QStringList shown;
        for (QTreeWidgetItemIterator it(tvwMain(w)); *it; ++it)
            shown << (*it)->text(0);
        for (const QString &name : recovered)
            QVERIFY2(shown.contains(name), qPrintable(shown.join(QLatin1Char('|'))));
        QCOMPARE(shown.size(), recovered.size() + 2);
        const QStringList copies = QDir(QDir(fixture.folder()).filePath(QStringLiteral("Backup")))
                                       .entryList({QStringLiteral("Tree-*.xml")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        QCOMPARE(
            QString::fromUtf8(readAll(QDir(fixture.folder()).filePath(QStringLiteral("Backup/") + copies.first()))),
            text);
        // The same stored text is not told about again.
        w->LoadCategories(false, doc::kRootKey, true);
        QCOMPARE(boxesTitled(QStringLiteral("Category Tree")), 1);

        w->SaveCategories();
        const doc::ReadResult stored = doc::Read(fixture.storedTree(), {});
        QVERIFY(stored.parsed);
        QCOMPARE(stored.nodes.size(), recovered.size() + 2);
        delete w;
    }
};

KALVET_TEST_MAIN(TestCatalogueEdges)
#include "tst_catalogueedges.moc"
