// The shutdown runs once and completely however the program is ended: the window closed or File >
// Exit chosen while the thumbnails load, both at once, a signal from the system, the session's end.
// The program runs as a real child process (kalvet_closechild: the program with a hand that ends
// it mid-load); what it must leave behind is its settings, its stored tree and its backup.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "platform/msgbox.h"
#include "support/testanswerer.h"
#include "support/browsefixture.h"
#include "support/programswitches.h"
#include "support/testmain.h"
#include "controls/CategoryTree.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>

namespace {

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.trimmed();
    return lines;
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_template; // a catalogue of large stored pictures
    QString m_xdg;      // the children's registry store, with the tooltip library registered
    int m_runs = 0;

    // A program folder of its own for one run: settings for the thumbnails view and the catalogue.
    QString programFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("run%1").arg(++m_runs));
        QDir().mkpath(folder);
        const QString catalogue = QDir(folder).filePath(QStringLiteral("data.mdb"));
        if (!QFile::copy(m_template, catalogue))
            return QString();
        QFile ini(QDir(folder).filePath(QStringLiteral("config.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return QString();
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\nListViewType=0\r\n");
        return folder;
    }

    // Runs the program in the folder; `action` at `delay` ms into the list's load (or, for "wait",
    // the signal `sig` sent then from here): the load of the window's start or one started by a
    // click. Checks that it ended by its own shutdown.
    void runAndEnd(const QString &folder, const QString &when, const QString &action, int delay, int sig)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_xdg);
        env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("20"));
        env.insert(QStringLiteral("KALVET_BOX_LOG"), QDir(folder).filePath(QStringLiteral("boxes.log")));
        env.insert(QStringLiteral("KALVET_CHILD_FOLDER"), folder);
        env.insert(QStringLiteral("KALVET_CHILD_ACTION"), action);
        env.insert(QStringLiteral("KALVET_CHILD_DELAY"), QString::number(delay));
        env.insert(QStringLiteral("KALVET_CHILD_WHEN"), when);
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(KALVET_CLOSECHILD), {});
        QVERIFY(child.waitForStarted());
        QByteArray out;
        while (!out.contains("loading\n") && child.state() == QProcess::Running) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
        }
        QVERIFY2(out.contains("loading\n"),
                 qPrintable(QStringLiteral("the list never loaded: %1").arg(QString::fromLocal8Bit(out))));
        if (sig) {
            QThread::msleep(ulong(delay));
            ::kill(pid_t(child.processId()), sig);
        }
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        out += child.readAllStandardOutput();
        QVERIFY2(ended, "the program hung in its shutdown");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        if (!sig) {
            QVERIFY(out.contains("acted\n"));
            // The early moments are well inside the load of so many large pictures.
            QVERIFY2(delay > 100 || out.contains("acting mid-load\n"), "the load ended before the program was ended");
        }

        // The whole shutdown ran: settings, the tree in the catalogue, a sound backup, no box.
        const QStringList boxes = readLines(QDir(folder).filePath(QStringLiteral("boxes.log")));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        const QStringList ini = readLines(QDir(folder).filePath(QStringLiteral("config.ini")));
        QVERIFY2(ini.contains(QStringLiteral("ResetSeed=True")), qPrintable(ini.join(QLatin1Char('|'))));
        auto catalogue = db::Connection::open(QDir(folder).filePath(QStringLiteral("data.mdb")));
        QCOMPARE(catalogue->scalar(QStringLiteral("SELECT count(*) FROM [Tree];")).toInt(), 1);
        QCOMPARE(catalogue->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        auto backup = db::Connection::open(QDir(folder).filePath(QStringLiteral("Backup/data.mdb.bak")));
        QCOMPARE(backup->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        QCOMPARE(backup->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), kPictures);
    }

    static constexpr int kPictures = 300;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_template = m_dir.filePath(QStringLiteral("template.mdb"));
        QVERIFY(CreateDatabase(m_template, false));
        auto c = db::Connection::open(m_template);
        const QByteArray picture = BrowseFixture::jpeg(2400, 1600);
        db::Transaction t(*c);
        for (int i = 0; i < kPictures; ++i) {
            c->execute(
                QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],"
                               "[Publisher],[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Width],[Height],"
                               "[Type],[Sold],[PublishDate],[PurchaseDate],[Description],[FileLocation],[FileData]) "
                               "VALUES (?,?,?,'jpg','','','','','','','','',2400,1600,1,0,'',?,'','',?);"),
                {QStringLiteral("<ID>%1").arg(i), QStringLiteral("Layout photo %1").arg(i),
                 QString::number(picture.size()), QDate(2010, 3, 14), picture});
        }
        t.commit();
        c->close();

        // The children make their tooltips as the installed program does.
        m_xdg = m_dir.filePath(QStringLiteral("xdg"));
        const QString bin = qEnvironmentVariable("KALVET_BIN_DIR");
        QProcess reg;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_xdg);
        reg.setProcessEnvironment(env);
        reg.start(QDir(bin).filePath(QStringLiteral("hoverly-register")),
                  {QDir(bin).filePath(QStringLiteral("libHoverly.so"))});
        QVERIFY(reg.waitForFinished());
        QCOMPARE(reg.exitCode(), 0);
    }
    void init() { TestAnswerer::reset(); }

    // Ended while the thumbnails of many large pictures load: the load stops, the shutdown runs
    // once and the program ends with status 0. Each way is tried several times.
    void endedDuringThumbnailLoad_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("delay");
        QTest::addColumn<int>("sig");
        QTest::newRow("close button at 30 ms into the start") << "start"
                                                              << "close" << 30 << 0;
        QTest::newRow("close button at 30 ms after a click") << "click"
                                                             << "close" << 30 << 0;
        QTest::newRow("close button at 400 ms after a click") << "click"
                                                              << "close" << 400 << 0;
        QTest::newRow("File > Exit at 30 ms after a click") << "click"
                                                            << "exit" << 30 << 0;
        QTest::newRow("close button and File > Exit") << "click"
                                                      << "close-exit" << 30 << 0;
        QTest::newRow("close button and File > Exit at the start") << "start"
                                                                   << "close-exit" << 30 << 0;
        QTest::newRow("session ends at 30 ms after a click") << "click"
                                                             << "quit" << 30 << 0;
        QTest::newRow("SIGTERM at 30 ms into the start") << "start"
                                                         << "wait" << 30 << int(SIGTERM);
        QTest::newRow("SIGTERM at 30 ms after a click") << "click"
                                                        << "wait" << 30 << int(SIGTERM);
        QTest::newRow("SIGHUP at 30 ms after a click") << "click"
                                                       << "wait" << 30 << int(SIGHUP);
        QTest::newRow("SIGINT at 30 ms after a click") << "click"
                                                       << "wait" << 30 << int(SIGINT);
        QTest::newRow("SIGTERM after 4 s") << "click"
                                           << "wait" << 4000 << int(SIGTERM);
    }
    void endedDuringThumbnailLoad()
    {
        QFETCH(QString, when);
        QFETCH(QString, action);
        QFETCH(int, delay);
        QFETCH(int, sig);
        const int runs = delay >= 1000 ? 1 : 3;
        for (int run = 0; run < runs; ++run) {
            const QString folder = programFolder();
            QVERIFY(!folder.isEmpty());
            runAndEnd(folder, when, action, delay, sig);
            if (QTest::currentTestFailed())
                return;
            QDir(folder).removeRecursively();
        }
    }

    // Another program (the stock sqlite3 tool) commits into the catalogue every few milliseconds
    // while the program exits with a large catalogue: the exit's compaction and backup still end,
    // a second SIGTERM during them ends nothing early, and the backup is whole and sound.
    void exitEndsWhileAnotherProgramCommits()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        const QString folder = m_dir.filePath(QStringLiteral("busy"));
        QVERIFY(MakeTestProgramFolder(folder));
        const QString catalogue = QDir(folder).filePath(QStringLiteral("data.mdb"));
        constexpr int kItems = 160;
        {
            QVERIFY(CreateDatabase(catalogue, false));
            auto c = db::Connection::open(catalogue);
            // About 480 MB: a copy of many steps, more than another program lets pass without a commit.
            QByteArray file(3 << 20, Qt::Uninitialized);
            db::Transaction t(*c);
            for (int i = 0; i < kItems; ++i) {
                file.fill(char(i));
                c->execute(
                    QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Category],[Publisher],[ISBNNumber],"
                                   "[Source],[Genre],[Rating],[Condition],[Type],[Sold],[PublishDate],[PurchaseDate],"
                                   "[Description],[FileLocation],[FileData]) "
                                   "VALUES (?,?,'','','','','','','',2,0,'',?,'','',?);"),
                    {QStringLiteral("<ID>%1").arg(i), QStringLiteral("Manual %1").arg(i), QDate(2012, 1, 2), file});
            }
            c->execute(QStringLiteral("CREATE TABLE [Counter] ([n] INTEGER);"));
            c->execute(QStringLiteral("INSERT INTO [Counter] VALUES (0);"));
            t.commit();
        }
        QFile ini(QDir(folder).filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The compaction holds the write lock while it copies (the other program then waits); the
        // backup is the copy that another program's commits used to send back to its start.
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\nCompactDatabaseOnExit=0\r\n");
        ini.close();

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_xdg);
        env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("20"));
        env.insert(QStringLiteral("KALVET_BOX_LOG"), QDir(folder).filePath(QStringLiteral("boxes.log")));
        const QString startupLog = QDir(folder).filePath(QStringLiteral("startup.log"));
        env.insert(QStringLiteral("KALVET_STARTUP_LOG"), startupLog);
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QDir(folder).filePath(QStringLiteral("Kalvet")), {});
        QVERIFY(program.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(readLines(startupLog).join(QLatin1Char(' ')).contains(QStringLiteral("list-painted"))
                                     || program.state() != QProcess::Running,
                                 60000);
        QCOMPARE(program.state(), QProcess::Running);

        // One sqlite3 process that commits twenty times a second (it does not wait for the disk), far
        // more often than the backup can copy the catalogue. It does not wait for a lock either: a
        // refused commit is simply followed by the next one. Between its commits the program's own
        // writes at exit get their turn, as with any other program that writes now and then.
        QProcess feed, writer;
        feed.setStandardOutputProcess(&writer);
        writer.setStandardOutputFile(QProcess::nullDevice());
        writer.setStandardErrorFile(QProcess::nullDevice());
        feed.start(QStringLiteral("sh"),
                   {QStringLiteral("-c"),
                    QStringLiteral("while :; do echo 'UPDATE [Counter] SET [n]=[n]+1;'; sleep 0.05; done")});
        writer.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-cmd"), QStringLiteral("PRAGMA synchronous=OFF;"), catalogue});
        QVERIFY(feed.waitForStarted() && writer.waitForStarted());
        const auto commits = [&catalogue] {
            try {
                return db::Connection::open(catalogue)->scalar(QStringLiteral("SELECT [n] FROM [Counter];")).toInt();
            } catch (const VbError &) {
                return 0;
            }
        };
        QTRY_VERIFY_WITH_TIMEOUT(commits() >= 5, 30000);

        ::kill(pid_t(program.processId()), SIGTERM);
        // Once the backup is being written, a second SIGTERM: the exit goes on to its end.
        const QDir backups(QDir(folder).filePath(QStringLiteral("Backup")));
        QDeadlineTimer copying(120000);
        while (program.state() == QProcess::Running && !copying.hasExpired()
               && backups.entryList({QStringLiteral("data.mdb.bak.*.tmp")}, QDir::Files | QDir::Hidden).isEmpty())
            program.waitForFinished(5);
        if (program.state() == QProcess::Running)
            ::kill(pid_t(program.processId()), SIGTERM);
        // Generous for two busy cores; the fault it catches is an exit that never ends.
        QDeadlineTimer deadline(240000);
        while (program.state() != QProcess::NotRunning && !deadline.hasExpired())
            program.waitForFinished(100);
        const bool ended = program.state() == QProcess::NotRunning;
        const int committedDuringTheRun = commits();
        for (QProcess *p : {&writer, &feed}) {
            p->kill();
            p->waitForFinished();
        }
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        QVERIFY2(ended, "the exit did not end while another program committed");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(committedDuringTheRun >= 5);
        const QStringList boxes = readLines(QDir(folder).filePath(QStringLiteral("boxes.log")));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QLatin1Char('\n'))));
        auto backup = db::Connection::open(backups.filePath(QStringLiteral("data.mdb.bak")));
        QCOMPARE(backup->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        QCOMPARE(backup->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), kItems);
        QCOMPARE(backups.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("data.mdb.bak")});
        QDir(folder).removeRecursively();
    }

    // File > Exit while a category is being renamed, then the close button while the rename is
    // being committed: the shutdown runs once.
    void shutdownRunsOnce()
    {
        BrowseFixture catalogue;
        QVERIFY(catalogue.isValid());
        g.sConfigFile = QDir(catalogue.folder()).filePath(QStringLiteral("config.ini"));
        int ends = 0;
        frmMain::SetEndProcess([&ends] { ++ends; });
        auto *w = new frmMain;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTreeWidgetItem *node = tvwMain(w)->topLevelItem(0)->child(0);
        QVERIFY(node);
        tvwMain(w)->setFocus();
        tvwMain(w)->setCurrentItem(node);
        tvwMain(w)->editItem(node);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != tvwMain(w));
        QTest::keyClicks(editor, QStringLiteral("Layout"));
        QVERIFY(w->runFlags().bLabelEditing);

        w->mnuFileExit_Click();
        QTimer::singleShot(0, w, [w] { w->close(); });
        QTRY_COMPARE(ends, 1);
        QTest::qWait(100);
        QCOMPARE(ends, 1);
        QVERIFY(w->IsUnloaded());
        QCOMPARE(node->text(0), QStringLiteral("Layout"));
        frmMain::SetEndProcess(nullptr);
        delete w;
    }

    // File > Exit while a dialog is open (the slide show, the naming wizard, a report's choices):
    // the dialog is closed first, and the shutdown runs once, after it has returned.
    void shutdownWaitsForAnOpenDialog()
    {
        BrowseFixture catalogue;
        QVERIFY(catalogue.isValid());
        g.sConfigFile = QDir(catalogue.folder()).filePath(QStringLiteral("config.ini"));
        int ends = 0;
        frmMain::SetEndProcess([&ends] { ++ends; });
        auto *w = new frmMain;
        w->show();
        int endsWhenTheDialogReturned = -1;
        int result = -1;
        QTimer::singleShot(0, w, [&] {
            QDialog dialog(w);
            dialog.setModal(true);
            QTimer::singleShot(50, w, [w] { w->mnuFileExit_Click(); });
            result = dialog.exec();
            endsWhenTheDialogReturned = ends;
        });
        QTRY_COMPARE(ends, 1);
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(endsWhenTheDialogReturned, 0);
        QTest::qWait(100);
        QCOMPARE(ends, 1);
        frmMain::SetEndProcess(nullptr);
        delete w;
    }

    // The window closed while a category of many items is being deleted (the window paints between
    // its batches): the delete ends first, rows and stored tree together, then the shutdown runs
    // once; the catalogue on disk never holds the category's rows without its node, or the reverse.
    void closeDuringCategoryDeleteWaitsForIt_data()
    {
        QTest::addColumn<bool>("deleteItems");
        QTest::newRow("items deleted") << true;
        QTest::newRow("items kept") << false;
    }
    void closeDuringCategoryDeleteWaitsForIt()
    {
        QFETCH(bool, deleteItems);
        constexpr int kItems = 750; // several batches
        BrowseFixture catalogue;
        QVERIFY(catalogue.isValid());
        g.sConfigFile = QDir(catalogue.folder()).filePath(QStringLiteral("config.ini"));
        catalogue.setStoredTree(
            QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
                           "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
                           "<NODE Text=\"Other\" Key=\"O\" Tag=\"c\" ParentKey=\"ROOT\"/>"
                           "<NODE Text=\"Trains\" Key=\"T\" Tag=\"d\" ParentKey=\"ROOT\"/></NODE></NODES>"));
        g.oConnection->execute(QStringLiteral("BEGIN;"));
        for (int i = 0; i < kItems; ++i) {
            ItemSpec item;
            item.id = QStringLiteral("T%1").arg(i);
            item.title = item.id;
            item.category = QStringLiteral("T");
            catalogue.addItem(item);
        }
        ItemSpec other;
        other.id = other.title = other.category = QStringLiteral("O");
        catalogue.addItem(other);
        g.oConnection->execute(QStringLiteral("COMMIT;"));

        int ends = 0;
        frmMain::SetEndProcess([&ends] { ++ends; });
        auto *w = new frmMain;
        w->show();
        g.settings.DeleteCategoryImages = deleteItems;
        tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), QStringLiteral("T")));
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        // Comes at the delete's first turn of the event loop, between its batches.
        bool closedWhileDeleting = false;
        QTimer::singleShot(0, w, [&] {
            closedWhileDeleting = !w->IsUnloaded() && g.oConnection && g.oConnection->inTransaction();
            w->close();
        });
        w->DeleteCategory();
        QVERIFY(closedWhileDeleting);
        QCOMPARE(ends, 0); // not while the delete ran
        QVERIFY(!CategoryTree::FindNode(tvwMain(w), QStringLiteral("T")));
        QTRY_COMPARE(ends, 1);
        QVERIFY(w->IsUnloaded());
        QTest::qWait(50);
        QCOMPARE(ends, 1);

        // The file as the next start finds it.
        auto c = db::Connection::open(catalogue.databasePath());
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Category]='T';")).toInt64(), 0);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt64(),
                 deleteItems ? 1 : kItems + 1);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Category]='';")).toInt64(),
                 deleteItems ? 0 : kItems);
        const QString tree = c->scalar(QStringLiteral("SELECT [XML] FROM [Tree];")).toString();
        QVERIFY2(!tree.contains(QStringLiteral("Key=\"T\"")), qPrintable(tree));
        QVERIFY(tree.contains(QStringLiteral("Key=\"O\"")));
        frmMain::SetEndProcess(nullptr);
        delete w;
    }
};

KALVET_TEST_MAIN(TestShutdown)
#include "tst_shutdown.moc"
