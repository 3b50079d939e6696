/*
 * Checks how the settings are loaded from, and saved to, an INI file, and which catalogue a load
 * ends up with when the file names one, names none or names one that cannot be opened. Every test
 * works on the global g and a fresh temporary folder that stands for the program folder, set up by
 * init() and removed by cleanup(). A typical test writes config.ini, calls LoadApplicationSettings
 * or SaveApplicationSettings, then compares g.settings, the bytes on disk and the message boxes
 * that TestAnswerer recorded. Boxes are counted as well as read, because many cases require that a
 * failure is told exactly once. Disk trouble comes from injected faults, permission bits, links
 * and small mounted file systems.
 */
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basINI.h"
#include "core/basSettings.h"
#include "platform/apppath.h"
#include "platform/ini.h"
#include "platform/fs.h"
#include "support/diskfaults.h"
#include "support/filebytes.h"
#include "support/smallfs.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The settings in their saved text form, key -> value.
QMap<QString, QString> savedForm(const QString &folder)
{
    // The values are read back through the real save, so a test can compare them as text without
    // knowing the type of each field. A file of its own keeps config.ini as the test left it.
    const QString file = folder + QStringLiteral("/saved.ini");
    // A save keeps foreign lines of a file that is already there, so a leftover from an earlier
    // call could mix into the result.
    QFile::remove(file);
    // The save takes its path from the global, so the global is swapped for the one call and put
    // back straight after.
    const QString keep = g.sConfigFile;
    g.sConfigFile = file;
    SaveApplicationSettings();
    g.sConfigFile = keep;
    QMap<QString, QString> values;
    for (const QString &entry : ini::readSection(file, QStringLiteral("Settings"))) {
        // Only the first = separates key from value: "ExportDirectory=/a=b/c" gives the key
        // ExportDirectory and the value "/a=b/c".
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        values.insert(entry.left(eq), entry.mid(eq + 1));
    }
    return values;
}
} // namespace

// Qt Test runs each private slot as a test, except init, cleanup and the slots ending in _data,
// which supply rows to the test of the same name. init() and cleanup() run around every row, so
// rows do not see each other's files, but g lives on between them.
class TestSettings : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Valid only between init() and cleanup(), since m_dir is null outside them.
    QString folder() const { return m_dir->path(); }
    QString configFile() const { return folder() + QStringLiteral("/config.ini"); }

private slots:
    void init()
    {
        // The recorded boxes are dropped first, so each test can count from zero.
        TestAnswerer::reset();
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        SetAppPath(folder());
        // Only the path is set here; config.ini does not exist until a test or a save writes it. A
        // test that writes nothing therefore begins as a first start.
        g.sConfigFile = configFile();
    }
    void cleanup()
    {
        // Deleting the QTemporaryDir also removes the folder and its contents from the disk.
        delete m_dir;
        m_dir = nullptr;
    }

    // Each row gives the lines to put under [Settings], the values they must lead to and the exact
    // boxes they must raise. Expected values use the saved form, where most Booleans read -1 or 0
    // while ResetSeed reads True or False.
    void parse_data()
    {
        QTest::addColumn<QByteArray>("section");   // lines under [Settings]
        QTest::addColumn<QStringList>("expected"); // Key=value in saved text form
        QTest::addColumn<QStringList>("reports");  // prompts of the reported failures

        // Reading stops at the first character that is not part of the number, so "120px" gives
        // 120, and the spaces around key and value do not count.
        QTest::newRow("key letter case, text after the number")
            << QByteArray("thumbnailwidth=120px\n  THUMBNAILHEIGHT =  77 \n")
            << QStringList{"ThumbnailWidth=120", "ThumbnailHeight=77"} << QStringList();
        // A key that is present but empty gives 0; the default of 100 applies only when no usable
        // line sets the key.
        QTest::newRow("empty number is 0")
            << QByteArray("ThumbnailWidth=\n") << QStringList{"ThumbnailWidth=0"} << QStringList();
        // A half goes to the even neighbour: 99.5 becomes 100, 98.5 becomes 98 and -2.5 becomes
        // -2. Plain rounding away from zero would give 99 and -3 for the last two.
        QTest::newRow("halves to even") << QByteArray("ThumbnailWidth=99.5\nThumbnailHeight=98.5\nListViewType=-2.5\n")
                                        << QStringList{"ThumbnailWidth=100", "ThumbnailHeight=98", "ListViewType=-2"}
                                        << QStringList();
        QTest::newRow("duplicate key takes the later value")
            << QByteArray("ListViewType=1\nlistviewtype=2\n") << QStringList{"ListViewType=2"} << QStringList();
        // ThumbnailWidth without an = sets nothing, so it stays at its default of 100, and the
        // reading goes on to ThumbnailHeight.
        QTest::newRow("line without = and unknown key skipped")
            << QByteArray("ThumbnailWidth\nColour=7\nThumbnailHeight=50\n")
            << QStringList{"ThumbnailWidth=100", "ThumbnailHeight=50"} << QStringList();
        QTest::newRow("text taken as it is, = inside the value")
            << QByteArray("ExportDirectory=/a=b/c\nImportDirectory=\n")
            << QStringList{"ExportDirectory=/a=b/c", "ImportDirectory="} << QStringList();
        // The words true and false count in any letter case, and any number other than 0 is true,
        // so 2.5 is saved as -1.
        QTest::newRow("Boolean words and numbers") << QByteArray(
            "RunOnStartUp=true\nMaintainSymmetry=FALSE\nMinimizeOnStartUp=2.5\nCompactDatabaseOnExit=0\nResetSeed=-1\n")
                                                   << QStringList{"RunOnStartUp=-1", "MaintainSymmetry=0",
                                                                  "MinimizeOnStartUp=-1", "CompactDatabaseOnExit=0",
                                                                  "ResetSeed=True"}
                                                   << QStringList();
        // "yes" is neither a known word nor a number. CompactDatabaseOnExit keeps its default of
        // -1, and the two keys after it are still taken.
        QTest::newRow("bad Boolean reported, later keys still read")
            << QByteArray("MaintainSymmetry=0\nCompactDatabaseOnExit=yes\nListViewType=1\nRunOnStartUp=-1\n")
            << QStringList{"MaintainSymmetry=0", "CompactDatabaseOnExit=-1", "ListViewType=1", "RunOnStartUp=-1"}
            << QStringList{"Error# 13: Type mismatch in config.ini: CompactDatabaseOnExit=yes, Location: Tovrin - "
                           "basMain.LoadApplicationSettings"};
        // 3000000000 is above 2147483647, the largest signed 32-bit value. It is reported as an
        // overflow and ReportImageSize stays at 400 instead of wrapping to a negative number.
        QTest::newRow("integer outside 32 bits reported, keeps its default")
            << QByteArray("ReportImageSize=3000000000\nSlideShowFrameRate=2000\n")
            << QStringList{"ReportImageSize=400", "SlideShowFrameRate=2000"}
            << QStringList{"Error# 6: Overflow in config.ini: ReportImageSize=3000000000, Location: Tovrin - "
                           "basMain.LoadApplicationSettings"};
        // The report repeats the key in the file's own spelling, but the value without its outer
        // spaces, so " maybe " appears as "maybe".
        QTest::newRow("key named as written")
            << QByteArray("maintainsymmetry= maybe \n") << QStringList{"MaintainSymmetry=-1"}
            << QStringList{"Error# 13: Type mismatch in config.ini: maintainsymmetry=maybe, Location: Tovrin - "
                           "basMain.LoadApplicationSettings"};
        QTest::newRow("empty section: defaults, no report")
            << QByteArray() << QStringList{"ThumbnailWidth=100",  "ThumbnailHeight=100",      "DeleteCategoryImages=0",
                                           "MaintainSymmetry=-1", "CompactDatabaseOnExit=-1", "ListViewType=3",
                                           "ReportImageSize=400", "SlideShowFrameRate=1500",  "MinimizeOnStartUp=0",
                                           "RunOnStartUp=0",      "ResetSeed=False"}
            << QStringList();
    }
    void parse()
    {
        QFETCH(QByteArray, section);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, reports);
        // A database that exists, so the fallback leaves Database alone.
        const QString db = folder() + QStringLiteral("/my catalogue.mdb");
        // One byte is enough: the load only has to find a file there, and this test does not open
        // it as a catalogue.
        QVERIFY(writeAll(db, "x"));
        // The sections around [Settings] hold decoys. If ThumbnailWidth=5 from [Other] or
        // ListViewType=0 from [Later] leaked in, the row with the empty section would no longer
        // show 100 and 3.
        QVERIFY(writeAll(configFile(), "; my settings\n[Other]\nThumbnailWidth=5\n[Settings]\nDatabase=" + db.toUtf8()
                                           + "\n" + section + "[Later]\nListViewType=0\n"));
        // Passing nullptr means that no status callback is wanted.
        LoadApplicationSettings(nullptr);

        QStringList prompts;
        for (const RecordedBox &box : TestAnswerer::boxes())
            prompts << box.prompt;
        // The whole lists are compared, so a row without reports also proves that no box came up.
        // This is done before savedForm() runs, so only the load's boxes are judged.
        QCOMPARE(prompts, reports);
        QVERIFY(!g.bFirstRun);
        QCOMPARE(g.settings.Database, db);
        // Saving and reading back also checks that what was loaded is written in its normal form,
        // such as "120px" as 120.
        const QMap<QString, QString> saved = savedForm(folder());
        // Only the keys that a row lists are checked. The pair is rebuilt from its key and the
        // saved value, so a mismatch prints the key along with both values.
        for (const QString &pair : expected)
            QCOMPARE(pair.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                         + saved.value(pair.section(QLatin1Char('='), 0, 0)),
                     pair);
    }

    void firstRunCreatesDatabaseInProgramFolder()
    {
        // Neither config.ini nor data.mdb exists at this point, which is what makes this a first
        // run. The callback captures status by reference and keeps just the last text it was
        // given.
        QString status;
        LoadApplicationSettings([&status](const QString &text) { status = text; });
        QVERIFY(g.bFirstRun);
        QCOMPARE(status, QStringLiteral("Creating database, please wait..."));
        // With nothing saved yet, both transfer directories start out as the program folder.
        QCOMPARE(g.settings.ExportDirectory, folder());
        QCOMPARE(g.settings.ImportDirectory, folder());
        // The new catalogue is made in the program folder and becomes the database.
        const QString p = QDir(folder()).filePath(QStringLiteral("data.mdb"));
        QVERIFY(QFile::exists(p));
        QCOMPARE(g.settings.Database, p);
        // Opening the new file and looking for its tables shows that a usable catalogue was built,
        // not merely a file with the right name.
        auto made = db::Connection::open(p);
        QVERIFY(made->tableExists(QStringLiteral("Documents")));
        QVERIFY(made->tableExists(QStringLiteral("Tree")));
    }

    void fallbackStillAppliedAfterBadValue()
    {
        // The bad Boolean raises the single box. The empty Database must still lead to a new
        // catalogue, so a value that fails to parse may not end the load early.
        QVERIFY(writeAll(configFile(), "[Settings]\nDatabase=\nMaintainSymmetry=maybe\n"));
        QString status;
        LoadApplicationSettings([&status](const QString &text) { status = text; });
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(status, QStringLiteral("Creating database, please wait..."));
    }

    void existingDataMdbIsNotAdopted()
    {
        // The file has the catalogue's name but not its contents. It must be neither taken as the
        // database nor overwritten by a new one, so Database stays empty and the bytes stay the
        // same.
        QVERIFY(writeAll(folder() + QStringLiteral("/data.mdb"), "someone's file"));
        QVERIFY(writeAll(configFile(), "[Settings]\nDatabase=\n"));
        QString status;
        LoadApplicationSettings([&status](const QString &text) { status = text; });
        QCOMPARE(g.settings.Database, QString());
        QCOMPARE(status, QString());
        QCOMPARE(readAll(folder() + QStringLiteral("/data.mdb")), QByteArray("someone's file"));
    }

    // Settings that name a catalogue that is not there now (a disk not connected, a folder renamed
    // for a moment, a link to nowhere), or that is a folder: the setting is kept and the file is not
    // rewritten, no other catalogue takes its place (not even the program folder's), and the user
    // is told once what is wrong and how to open another.
    void namedCatalogueThatCannotBeOpenedIsKept_data()
    {
        QTest::addColumn<QString>("named"); // relative to the test's folder
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("said");
        // The test makes the folder drive but no trains.mdb in it, so just the file is absent. In
        // the next row the folder away is absent as well.
        QTest::newRow("missing") << "drive/trains.mdb"
                                 << "Catalogue Not Found"
                                 << "cannot be found";
        QTest::newRow("its folder renamed away") << "away/trains.mdb"
                                                 << "Catalogue Not Found"
                                                 << "cannot be found";
        // link.mdb exists as a link, but its target drive/gone.mdb is never made. A link that
        // leads nowhere has to count as not found.
        QTest::newRow("a link to nowhere") << "link.mdb"
                                           << "Catalogue Not Found"
                                           << "cannot be found";
        // The path exists here, so it gets its own title and wording instead of the not-found
        // message.
        QTest::newRow("a folder") << "drive"
                                  << "Not a Catalogue"
                                  << "is a folder, not a catalogue file";
    }
    void namedCatalogueThatCannotBeOpenedIsKept()
    {
        QFETCH(QString, named);
        QFETCH(QString, title);
        QFETCH(QString, said);
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("drive")));
        QVERIFY(QFile::link(folder() + QStringLiteral("/drive/gone.mdb"), folder() + QStringLiteral("/link.mdb")));
        // The program folder's own catalogue is there, and must not be taken instead.
        const QString own = QDir(folder()).filePath(QStringLiteral("data.mdb"));
        QVERIFY(CreateDatabase(own, false));
        const QString path = QDir(folder()).filePath(named);
        // The text is kept in a variable so that the file can be compared byte for byte after the
        // load.
        const QByteArray settings = "[Settings]\nDatabase=" + QFile::encodeName(path) + "\nListViewType=1\n";
        QVERIFY(writeAll(configFile(), settings));

        QString status;
        LoadApplicationSettings([&status](const QString &text) { status = text; });
        QCOMPARE(g.settings.Database, path);
        // An empty status means that the creation step was not entered.
        QCOMPARE(status, QString());
        QCOMPARE(readAll(configFile()), settings);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, title);
        // The box must quote the full path, give the reason and name the menu entry that opens
        // another catalogue.
        QVERIFY2(box.prompt.contains(QLatin1Char('"') + path + QLatin1Char('"')) && box.prompt.contains(said)
                     && box.prompt.contains(QStringLiteral("File > Connect to Database")),
                 qPrintable(box.prompt));
        // The exit's save keeps naming it.
        SaveApplicationSettings();
        QVERIFY(
            ini::readSection(configFile(), QStringLiteral("Settings")).contains(QStringLiteral("Database=") + path));
        // Still the one box from the load: saving a setting whose catalogue is absent does not
        // bring up the message again.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
    }

    // Without a catalogue named, the program folder's data.mdb that is a folder is named as one.
    void programFolderCatalogueThatIsAFolder()
    {
        // A folder holds the name that a new catalogue would need, so none can be created there
        // and Database stays empty.
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("data.mdb")));
        LoadApplicationSettings(nullptr);
        QCOMPARE(g.settings.Database, QString());
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Not a Catalogue"));
        QVERIFY2(
            TestAnswerer::boxes().first().prompt.startsWith(
                QStringLiteral("\"%1\" is a folder, not a catalogue file").arg(folder() + QStringLiteral("/data.mdb"))),
            qPrintable(TestAnswerer::boxes().first().prompt));
        // The folder must survive: it may not be removed to make room for a catalogue.
        QVERIFY(QFileInfo(folder() + QStringLiteral("/data.mdb")).isDir());
    }

    // A relative setting names a file of the program folder, whatever the working folder, and is
    // saved as it was written.
    void relativeSettingNamesAFileOfTheProgramFolder()
    {
        const QString trains = QDir(folder()).filePath(QStringLiteral("trains.mdb"));
        QVERIFY(CreateDatabase(trains, false));
        QVERIFY(writeAll(configFile(), "[Settings]\nDatabase=trains.mdb\n"));
        // The working folder belongs to the whole process, so it is remembered here and restored
        // before the checks that follow the save; a failed check returns at once and would leave
        // later tests running in "/".
        const QString working = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QStringLiteral("/")));
        LoadApplicationSettings(nullptr);
        SaveApplicationSettings();
        QDir::setCurrent(working);
        // In memory the setting is the full path, while the file below still says "trains.mdb".
        // The save therefore has to remember the written form for as long as the catalogue is
        // unchanged.
        QCOMPARE(g.settings.Database, trains);
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QVERIFY(
            ini::readSection(configFile(), QStringLiteral("Settings")).contains(QStringLiteral("Database=trains.mdb")));
        // Another catalogue chosen during the run is written as it was chosen.
        g.settings.Database = QStringLiteral("/home/u/other.mdb");
        SaveApplicationSettings();
        QVERIFY(ini::readSection(configFile(), QStringLiteral("Settings"))
                    .contains(QStringLiteral("Database=/home/u/other.mdb")));
    }

    // The first start writes its settings as soon as it has made its catalogue: a kill before the
    // first exit must not leave the catalogue unnamed.
    void firstStartWritesItsSettingsAtOnce()
    {
        // No save is called here, so the Database line found below can only have been written by
        // the load itself.
        LoadApplicationSettings(nullptr);
        const QString p = QDir(folder()).filePath(QStringLiteral("data.mdb"));
        QVERIFY(ini::readSection(configFile(), QStringLiteral("Settings")).contains(QStringLiteral("Database=") + p));
        // The next start, after a kill, is no first run and finds the catalogue.
        LoadApplicationSettings(nullptr);
        QVERIFY(!g.bFirstRun);
        QCOMPARE(g.settings.Database, p);
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }

    // Settings that name no catalogue (missing, empty, damaged) beside the program folder's
    // catalogue: that catalogue is used, and named in the settings at once.
    void programFolderCatalogueUsedWhenSettingsNameNone_data()
    {
        QTest::addColumn<QByteArray>("settings");
        // A null QByteArray stands for no file at all, while QByteArray("") in the next row is
        // empty but not null and stands for a file of no bytes.
        QTest::newRow("no settings file") << QByteArray();
        QTest::newRow("empty file") << QByteArray("");
        // The length is given because the first byte is NUL; without it the text would be taken as
        // a C string and end up empty.
        QTest::newRow("garbage") << QByteArray("\x00\xff\x13garbage\x7f\n==\n[", 16);
        QTest::newRow("empty Database") << QByteArray("[Settings]\nDatabase=\nListViewType=1\n");
    }
    void programFolderCatalogueUsedWhenSettingsNameNone()
    {
        QFETCH(QByteArray, settings);
        const QString p = QDir(folder()).filePath(QStringLiteral("data.mdb"));
        QVERIFY(CreateDatabase(p, false));
        // isNull() and not isEmpty(), or the row with the empty file would leave the file out too.
        if (!settings.isNull())
            QVERIFY(writeAll(configFile(), settings));
        QString status;
        LoadApplicationSettings([&status](const QString &text) { status = text; });
        QCOMPARE(g.settings.Database, p);
        QCOMPARE(status, QString()); // nothing was created
        // The catalogue that was found is written to the settings during the load, without waiting
        // for a save at exit.
        QVERIFY(ini::readSection(configFile(), QStringLiteral("Settings")).contains(QStringLiteral("Database=") + p));
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }

    // A program folder that cannot be written is named once, plainly, and the exit's save says
    // nothing more.
    void readOnlyProgramFolderToldOnce()
    {
        // Without write permission on the folder no file can be created in it, neither data.mdb
        // nor config.ini. These bits do not bind root, so the case depends on running as an
        // ordinary user.
        QVERIFY(
            QFile::setPermissions(folder(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
        LoadApplicationSettings(nullptr);
        SaveApplicationSettings();
        // Two loads and a save all meet the same closed folder, yet only one box may result from
        // the three.
        LoadApplicationSettings(nullptr);
        // Write permission comes back before the checks, because a failed check returns at once
        // and the folder would stay closed.
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Program Folder"));
        QVERIFY2(
            box.prompt.startsWith(QStringLiteral("Kalvet cannot write to its program folder \"%1\"").arg(folder())),
            qPrintable(box.prompt));
        QVERIFY(!QFile::exists(configFile()));
        QVERIFY(g.settings.Database.isEmpty());
    }

    // A settings save that finds the disk full leaves the old settings whole and says so once.
    void fullDiskKeepsTheSettings()
    {
        const QByteArray before = "[Settings]\nDatabase=/home/u/trains.mdb\nListViewType=1\n";
        QVERIFY(writeAll(configFile(), before));
        // g still holds what earlier tests left in it, so the save starts from default settings.
        g.settings = Settings();
        g.settings.Database = QStringLiteral("/home/u/other.mdb");
        // From here on, writing a whole file fails with ENOSPC, the error of a full disk, though
        // the real disk has room.
        SetWholeFileWriteFault(0, ENOSPC);
        SaveApplicationSettings();
        // The fault is lifted before the checks, since a failed one returns at once and the fault
        // would carry over into later tests.
        SetWholeFileWriteFault(-1, 0);
        QCOMPARE(readAll(configFile()), before);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY2(TestAnswerer::boxes().first().prompt.contains(QStringLiteral("the disk is full")),
                 qPrintable(TestAnswerer::boxes().first().prompt));
    }

    // The same on a real full file system holding the program folder.
    void fullFileSystemKeepsTheSettings()
    {
        SmallFileSystem disk(folder() + QStringLiteral("/small"), 64 * 1024);
        // Where the small file system cannot be mounted, the test is skipped with the reason and
        // does not fail.
        if (!disk.mounted())
            QSKIP(qPrintable(disk.reason()));
        SetAppPath(disk.folder());
        g.sConfigFile = disk.folder() + QStringLiteral("/config.ini");
        const QByteArray before = "[Settings]\nDatabase=/home/u/trains.mdb\n";
        QVERIFY(writeAll(g.sConfigFile, before));
        // The old settings are written before the disk is filled; in the other order they would
        // not fit themselves.
        disk.fill();
        g.settings = Settings();
        // The old file is 39 bytes long, while this value alone takes 4000, so the new text is far
        // larger than what it replaces.
        g.settings.ExportDirectory = QString(4000, QLatin1Char('x'));
        SaveApplicationSettings();
        QCOMPARE(readAll(g.sConfigFile), before);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.contains(QStringLiteral("the disk is full")));
        // Both paths lead back to the temporary folder before disk goes out of scope.
        g.sConfigFile = configFile();
        SetAppPath(folder());
    }

    // Comparing the whole file fixes the order, the spelling and the number format of all 17 keys,
    // so a new or moved setting needs a change here too.
    void saveIntoNewFileWritesTheKeysInOrder()
    {
        g.settings = Settings();
        g.settings.Database = QStringLiteral("/home/u/trains.mdb");
        g.settings.ExportDirectory = QStringLiteral("/home/u/out");
        g.settings.ImportDirectory = QStringLiteral("/home/u/in");
        // A negative width is written as it stands: the save does not check ranges.
        g.settings.ThumbnailWidth = -7;
        g.settings.RunOnStartUp = true;
        g.settings.ResetSeed = true;
        SaveApplicationSettings();
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(QString::fromUtf8(readAll(configFile())), QStringLiteral("[Settings]\n"
                                                                          "Database=/home/u/trains.mdb\n"
                                                                          "ThumbnailWidth=-7\n"
                                                                          "ThumbnailHeight=100\n"
                                                                          "DeleteCategoryImages=0\n"
                                                                          "DeleteSourceFileAfterImport=0\n"
                                                                          "DeleteDatabaseFileAfterExport=0\n"
                                                                          "MaintainSymmetry=-1\n"
                                                                          "CompactDatabaseOnExit=-1\n"
                                                                          "ListViewType=3\n"
                                                                          "ExportDirectory=/home/u/out\n"
                                                                          "ImportDirectory=/home/u/in\n"
                                                                          "ReportImageSize=400\n"
                                                                          "SlideShowFrameRate=1500\n"
                                                                          "AutoFitPreviewImage=0\n"
                                                                          "MinimizeOnStartUp=0\n"
                                                                          "RunOnStartUp=-1\n"
                                                                          "ResetSeed=True\n"));
    }

    void saveIntoExistingFileKeepsOtherLines()
    {
        // The sample puts everything that must survive in one file: CRLF line ends, comments, an
        // unknown key, a blank line, another section, and names in lower case that still have to
        // be matched.
        const QByteArray before = "; written by hand\r\n"
                                  "[settings]\r\n"
                                  "Colour=blue\r\n"
                                  "listviewtype=0\r\n"
                                  "; keep me\r\n"
                                  "ThumbnailWidth=50\r\n"
                                  "\r\n"
                                  "[Window]\r\n"
                                  "Left=10\r\n";
        QVERIFY(writeAll(configFile(), before));
        LoadApplicationSettings(nullptr);
        QCOMPARE(g.settings.ListViewType, 0);
        g.settings.ListViewType = 2;
        // Fixed paths replace whatever the load left in these fields, so the expected text does
        // not depend on the name of the temporary folder.
        g.settings.Database = QStringLiteral("/d.mdb");
        g.settings.ExportDirectory = g.settings.ImportDirectory = QStringLiteral("/x");
        SaveApplicationSettings();
        const QByteArray after = readAll(configFile());
        // A known key is rewritten on its own line, so listviewtype=0 becomes ListViewType=2 above
        // "; keep me". Missing keys follow the section's last entry in save order, ahead of the
        // blank line before [Window], and new lines take the file's CRLF ends.
        QCOMPARE(after, QByteArray("; written by hand\r\n"
                                   "[settings]\r\n"
                                   "Colour=blue\r\n"
                                   "ListViewType=2\r\n"
                                   "; keep me\r\n"
                                   "ThumbnailWidth=50\r\n"
                                   "Database=/d.mdb\r\n"
                                   "ThumbnailHeight=100\r\n"
                                   "DeleteCategoryImages=0\r\n"
                                   "DeleteSourceFileAfterImport=0\r\n"
                                   "DeleteDatabaseFileAfterExport=0\r\n"
                                   "MaintainSymmetry=-1\r\n"
                                   "CompactDatabaseOnExit=-1\r\n"
                                   "ExportDirectory=/x\r\n"
                                   "ImportDirectory=/x\r\n"
                                   "ReportImageSize=400\r\n"
                                   "SlideShowFrameRate=1500\r\n"
                                   "AutoFitPreviewImage=0\r\n"
                                   "MinimizeOnStartUp=0\r\n"
                                   "RunOnStartUp=0\r\n"
                                   "ResetSeed=False\r\n"
                                   "\r\n"
                                   "[Window]\r\n"
                                   "Left=10\r\n"));
        // Nothing is left beside it.
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("config.ini*")}, QDir::Files),
                 QStringList{QStringLiteral("config.ini")});
    }

    void refusedWriteReportedOnce()
    {
        // A folder in place of the file cannot be replaced.
        QDir(folder()).mkdir(QStringLiteral("config.ini"));
        SaveApplicationSettings();
        // The save has 17 keys to store, but a target that cannot be written may bring up only one
        // box, not one for each key.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.startsWith(QStringLiteral("Error# 75: Path/File access error")));
        QVERIFY(
            TestAnswerer::boxes().first().prompt.endsWith(QStringLiteral("Location: Tovrin - basINI.INIWriteValue")));
    }

    // A config.ini that is a link to a file kept elsewhere stays a link: the file it names is written,
    // and nothing is left beside either.
    void linkedSettingsFileIsWrittenWhereItLies_data()
    {
        // A save that simply renamed a new file onto config.ini would turn a symbolic link into a
        // plain file, or cut a hard link off from its other name. Each kind of link is checked for
        // this.
        QTest::addColumn<QString>("kind");
        QTest::newRow("symbolic link") << "symbolic";
        QTest::newRow("relative link to a link") << "chain";
        QTest::newRow("hard link") << "hard";
    }
    void linkedSettingsFileIsWrittenWhereItLies()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir(folder()).mkpath(QStringLiteral("dotfiles/kalvet")));
        const QString kept = folder() + QStringLiteral("/dotfiles/kalvet/config.ini");
        QVERIFY(writeAll(kept, "; mine\n[Settings]\nListViewType=1\n"));
        const QByteArray name = QFile::encodeName(configFile());
        if (kind == QLatin1String("symbolic")) {
            QVERIFY(QFile::link(kept, configFile()));
        } else if (kind == QLatin1String("chain")) {
            // A relative target is resolved from the folder of the link that holds it. So
            // config.ini leads to dotfiles/current.ini, and from dotfiles on to kalvet/config.ini,
            // which is the kept file.
            QVERIFY(::symlink("kalvet/config.ini",
                              QFile::encodeName(folder() + QStringLiteral("/dotfiles/current.ini")).constData())
                    == 0);
            QVERIFY(::symlink("dotfiles/current.ini", name.constData()) == 0);
        } else {
            // A hard link is a second name for the same file, with no target to follow, so the
            // file has to be written without giving it a new inode.
            QVERIFY(::link(QFile::encodeName(kept).constData(), name.constData()) == 0);
        }
        LoadApplicationSettings(nullptr);
        g.settings.ListViewType = 2;
        g.settings.Database = QStringLiteral("/home/u/trains.mdb");
        SaveApplicationSettings();

        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(QFileInfo(configFile()).isSymLink(), kind != QLatin1String("hard"));
        const QByteArray written = readAll(kept);
        QVERIFY2(written.startsWith("; mine\n[Settings]\nListViewType=2\nDatabase=/home/u/trains.mdb\n"),
                 written.constData());
        // Reading through either name must give the same bytes, which shows that the link still
        // leads to the kept file.
        QCOMPARE(readAll(configFile()), written);
        if (kind == QLatin1String("hard")) {
            struct stat st {};
            QVERIFY(::stat(name.constData(), &st) == 0);
            // A count of 2 means that both names still share one file; a replaced name would leave
            // each with a count of 1.
            QCOMPARE(int(st.st_nlink), 2);
        }
        // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
        // The pattern below likewise allows extra text before and after the name.
        QCOMPARE(QDir(folder() + QStringLiteral("/dotfiles/kalvet")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("config.ini")});
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*config.ini*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("config.ini")});
    }

    // A config.ini the user made read-only (0444), directly or behind a link, is not written, and
    // that is said once.
    void readOnlySettingsFileToldOnce_data()
    {
        QTest::addColumn<bool>("linked");
        QTest::newRow("the file") << false;
        QTest::newRow("behind a link") << true;
    }
    void readOnlySettingsFileToldOnce()
    {
        QFETCH(bool, linked);
        // file is the one that really holds the settings; in the linked row config.ini only points
        // to it.
        const QString file = linked ? folder() + QStringLiteral("/elsewhere.ini") : configFile();
        const QByteArray before = "[Settings]\nListViewType=1\n";
        QVERIFY(writeAll(file, before));
        if (linked)
            QVERIFY(QFile::link(file, configFile()));
        // The mode is set on the real file, and for the linked row that is what decides whether
        // writing through the link is allowed.
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0444) == 0);
        LoadApplicationSettings(nullptr);
        g.settings.ListViewType = 2;
        SaveApplicationSettings();
        // The second save meets the same obstacle and must stay silent.
        SaveApplicationSettings();
        QCOMPARE(readAll(file), before);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(file).constData(), &st) == 0);
        // The mode must still be 0444: the save may not lift the protection, nor put a new file
        // with other permissions in its place.
        QCOMPARE(st.st_mode & 07777, mode_t(0444));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Settings File"));
        // In the linked row the message names elsewhere.ini, the file whose permission the user
        // has to change, and not the link.
        QVERIFY2(box.prompt.contains(QStringLiteral("\"%1\" is read-only").arg(file)), qPrintable(box.prompt));
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 0644) == 0);
    }

    // A config.ini that cannot be renamed over (a file mounted onto its place from elsewhere) is
    // written in place; when that fails too (its disk is full), it keeps its old contents and the
    // reason is reported once.
    void settingsFileThatCannotBeReplaced_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("written");
        QTest::newRow("rename refused across file systems") << "EXDEV" << true;
        QTest::newRow("bind-mounted") << "bind" << true;
        QTest::newRow("bind-mounted from a full disk") << "full" << false;
    }
    void settingsFileThatCannotBeReplaced()
    {
        QFETCH(QString, how);
        QFETCH(bool, written);
        // One page of the disk exactly, so that the first line added needs more room.
        QByteArray before = "[Settings]\nListViewType=1\n; ";
        // The text so far is 28 bytes, so 4067 letters and the line end bring it to 4096. Changing
        // ListViewType from 1 to 2 keeps that length, but adding the Database line goes beyond it.
        before += QByteArray(4095 - before.size(), 'p') + '\n';
        // This also creates the file on which the bind mount is placed further down.
        QVERIFY(writeAll(configFile(), before));
        std::unique_ptr<SmallFileSystem> disk;
        // Declared after disk, so it is destroyed before it: the mount is released while the file
        // system that holds its source still exists.
        std::unique_ptr<BindMount> mount;
        QString source = configFile();
        if (how == QLatin1String("EXDEV")) {
            // EXDEV is what rename returns across file systems. Injecting it tests the in-place
            // writing without any mount.
            SetWholeFileRenameFault(EXDEV);
        } else {
            disk = std::make_unique<SmallFileSystem>(folder() + QStringLiteral("/elsewhere"), 64 * 1024);
            if (!disk->mounted())
                QSKIP(qPrintable(disk->reason()));
            source = disk->folder() + QStringLiteral("/config.ini");
            QVERIFY(writeAll(source, before));
            mount = std::make_unique<BindMount>(source, configFile());
            if (!mount->mounted())
                QSKIP(qPrintable(mount->reason()));
            // Filling comes last, when the source file already lies on the disk and is mounted, so
            // only the coming save runs short of room.
            if (how == QLatin1String("full"))
                disk->fill();
        }
        g.settings = Settings();
        g.settings.ListViewType = 2;
        SaveApplicationSettings();
        SetWholeFileRenameFault(0);

        const QByteArray after = readAll(configFile());
        // In the mounted rows the two names must show the same contents, which proves that the
        // write went through the mount to the file itself.
        QCOMPARE(readAll(source), after);
        QCOMPARE(QDir(folder()).entryList({QStringLiteral("*config.ini*")}, QDir::Files | QDir::Hidden | QDir::System),
                 QStringList{QStringLiteral("config.ini")});
        if (written) {
            // The new keys go right after the last existing entry, so Database lands above the
            // long comment line.
            QVERIFY2(after.startsWith("[Settings]\nListViewType=2\nDatabase="), after.constData());
            QCOMPARE(TestAnswerer::boxes().size(), 0);
        } else {
            QCOMPARE(after, before);
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            const QString prompt = TestAnswerer::boxes().first().prompt;
            // Both failures must be told in the one box: the refused rename, since a mount point
            // is busy, and then the full disk met while writing in place.
            QVERIFY2(prompt.contains(QStringLiteral("cannot be replaced (Device or resource busy), and writing it in "
                                                    "place failed too: the disk is full")),
                     qPrintable(prompt));
        }
    }

    void iniGetSectionJoinsEntriesWithNul()
    {
        QVERIFY(writeAll(configFile(), "[A]\nx=1\n\n;c\ny = 2 \n[B]\nz=3\n"));
        // The name "a" finds [A], the blank line and the comment drop out, and the spaces around =
        // are removed. The NUL stands only between entries, not after the last one.
        QCOMPARE(INIGetSection(configFile(), QStringLiteral("a")),
                 QStringLiteral("x=1") + QChar(0) + QStringLiteral("y=2"));
        // A section that does not exist and a file that does not exist both give an empty string.
        // QString() also equals an empty string that is not null, so the two are not told apart
        // here.
        QCOMPARE(INIGetSection(configFile(), QStringLiteral("C")), QString());
        QCOMPARE(INIGetSection(folder() + QStringLiteral("/missing.ini"), QStringLiteral("A")), QString());
    }

    void iniWriteRefusesLineBreaks()
    {
        QVERIFY(writeAll(configFile(), "[Settings]\nDatabase=/a.mdb\n"));
        // Written as given, this value would become three lines and open a section of its own, so
        // writeKey returns false.
        QVERIFY(!ini::writeKey(configFile(), QStringLiteral("Settings"), QStringLiteral("Database"),
                               QStringLiteral("/b.mdb\n[Evil]\nx=1")));
        // The refusal has to come before the file is touched, so the old value is still there in
        // full.
        QCOMPARE(readAll(configFile()), QByteArray("[Settings]\nDatabase=/a.mdb\n"));
    }
};

// The class is declared in a .cpp file, so the moc file has to be included below it to supply its
// meta-object code.
KALVET_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
