// The what's-new window (texts, one shared instance, "Done") and the shutdown window (countdown,
// hand-over to the update utility in a temporary program folder, a missing utility).
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "dialogs/SSPanel.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmSplashShutDown.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Each test function, and each row of a data-driven one, runs between init() and cleanup(), so it
// gets a program folder, settings and a database path of its own. Buttons are clicked and timers
// fired from the code instead of waiting for the real intervals.
class TestWhatsNewShutDown : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Counts the calls of the end-process hook since init(): handOver() expects 1,
    // utilityMissing() expects 0.
    int m_ends = 0;

    // Valid only between init() and cleanup(), because cleanup() deletes m_dir.
    QString folder() const { return m_dir->path(); }
    // The file name has to match the one in the script that writeUtility() writes.
    QString startLog() const { return QDir(folder()).filePath(QStringLiteral("started.txt")); }

    // A stand-in utility that notes each start: its argument count and working folder.
    void writeUtility(bool executable)
    {
        QFile f(frmSplashShutDown::UtilityPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The braces send both lines to the log, so one start leaves two lines and a second start
        // would make it four. pwd -P prints the folder with symbolic links resolved.
        f.write("#!/bin/sh\n{ echo \"args=$#\"; pwd -P; } >> \"$(dirname \"$0\")/started.txt\"\n");
        f.close();
        // setPermissions() replaces the whole set. Without ExeOwner the file is there but the
        // system refuses to run it, which is what the second row of utilityMissing() needs.
        QFile::Permissions perms = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            perms |= QFile::ExeOwner;
        QVERIFY(f.setPermissions(perms));
    }

    // Gives an empty list as long as the log does not exist, that is, before any start.
    // SkipEmptyParts drops the piece after the last newline, so one start counts as two lines and
    // not three.
    QStringList startLines() const
    {
        QFile f(startLog());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        SetAppPath(folder());
        qputenv("XDG_CONFIG_HOME", QDir(folder()).filePath(QStringLiteral("xdg")).toLocal8Bit());
        g.settings = Settings();
        // Only the path is set here; the tests that need a database create and open it themselves.
        g.settings.Database = QDir(folder()).filePath(QStringLiteral("data.mdb"));
        g.sConfigFile = QDir(folder()).filePath(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        g.bCompactAtNextExit = false;
        g.oConnection.reset();
        m_ends = 0;
        // Ending the process is reduced to counting, so the test run outlives the shutdown
        // sequence.
        frmMain::SetEndProcess([this] { ++m_ends; });
    }
    // Qt Test calls this after a failed check too, so windows left open by an early return are
    // removed here. Deleting the null that existing() gives for a closed window does nothing. The
    // folder goes last because the database file lies in it.
    void cleanup()
    {
        delete frmNew::existing();
        delete frmSplashShutDown::existing();
        g.oConnection.reset();
        frmMain::SetEndProcess(nullptr);
        delete m_dir;
    }

    void whatsNewTexts_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("heading") << "FXLabel1"
                                 << "What's New - Version 6.5.6";
        QTest::newRow("1") << "Label1"
                           << "1. Reports - Inventory total value added";
        QTest::newRow("2") << "Label4"
                           << "2. Reports - Category value added";
        QTest::newRow("3") << "Label5"
                           << "3. Database Engine - Performance Improved";
        QTest::newRow("4") << "Label2"
                           << "4. Backup System - Security Enhancement";
        QTest::newRow("advice") << "Label9"
                                << "It is recommended to Check for Updates when started";
    }
    void whatsNewTexts()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        frmNew *w = frmNew::instance();
        // The three bytes are the trade mark sign in UTF-8. The literal is split after them so
        // that the text that follows cannot be read as part of the last hex escape.
        QCOMPARE(w->windowTitle(), QString::fromUtf8("Kalvet\xE2\x84\xA2 - What's New"));
        QVERIFY(w->windowFlags().testFlag(Qt::Tool));
        auto *label = w->findChild<QLabel *>(control);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        QVERIFY(child<QLabel>(w, "Label6")->text().startsWith(QStringLiteral("5. ")));
        QCOMPARE(child<QPushButton>(w, "cmdDone")->text(), QStringLiteral("Done"));
        QCOMPARE(child<SSPanel>(w, "copyPanel")->caption(), frmNew::FooterText());
        // Two empty captions would pass the comparison above, so the footer must also have text.
        QVERIFY(!child<SSPanel>(w, "copyPanel")->caption().isEmpty());
    }

    // The same window while it is open; "Done" closes it and the next opening makes a new one.
    void whatsNewOneSharedInstance()
    {
        frmNew *first = frmNew::instance();
        first->showModeless();
        QCOMPARE(frmNew::instance(), first);
        frmNew::instance()->showModeless();
        QCOMPARE(WindowAnswerer::shown(), QStringList({"frmNew", "frmNew"}));
        // The click takes the window out of existing() at once, while the object itself may live
        // until the event loop deletes it. That is why the pointer is checked with a waiting macro
        // and existing() is not.
        QPointer<frmNew> gone = first;
        child<QPushButton>(first, "cmdDone")->click();
        QVERIFY(!frmNew::existing());
        QTRY_VERIFY(!gone);
        frmNew *second = frmNew::instance();
        QVERIFY(second);
        // instance() only creates the window; showing it is left to the caller.
        QVERIFY(second->isHidden());
        QCOMPARE(child<SSPanel>(second, "copyPanel")->caption(), frmNew::FooterText());
    }

    void shutDownLoads()
    {
        frmSplashShutDown *s = frmSplashShutDown::instance();
        QCOMPARE(frmSplashShutDown::instance(), s);
        QVERIFY(s->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(s->windowFlags().testFlag(Qt::Tool));
        QCOMPARE(child<SSPanel>(s, "InfoPanel")->caption(),
                 QStringLiteral("  Kalvet is shutting down, Please wait..."));
        // Ten ticks of Timer2 at 500 ms take 5000 ms, the interval of Timer1, so the count runs
        // out when the hand-over is due.
        QCOMPARE(child<SSPanel>(s, "cntPanel")->caption(), QStringLiteral("10"));
        QVERIFY(child<QTimer>(s, "Timer1")->isActive());
        QCOMPARE(child<QTimer>(s, "Timer1")->interval(), 5000);
        QVERIFY(child<QTimer>(s, "Timer2")->isActive());
        QCOMPARE(child<QTimer>(s, "Timer2")->interval(), 500);
        QCOMPARE(child<QLabel>(s, "FXImage2")->pixmap().size(), QSize(600, 290));
        child<QTimer>(s, "Timer1")->stop();
    }

    // Ticks every 500 ms: "10" twice, "9" after one second, "1" at the tenth tick and "0" with it.
    void countdown_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("final");
        // After n ticks the panel shows 11 - n: 10 after the first, 9 after the second, 2 after
        // the ninth. The tenth breaks the pattern, as its 1 is replaced by 0 within the same tick.
        QTest::newRow("first tick") << 1 << "10" << false;
        QTest::newRow("one second") << 2 << "9" << false;
        QTest::newRow("four and a half seconds") << 9 << "2" << false;
        QTest::newRow("five seconds") << 10 << "0" << true;
    }
    void countdown()
    {
        QFETCH(int, ticks);
        QFETCH(QString, count);
        QFETCH(bool, final);
        frmSplashShutDown *s = frmSplashShutDown::instance();
        child<QTimer>(s, "Timer1")->stop(); // the hand-over is tested on its own
        for (int i = 0; i < ticks; ++i)
            fireTimer(child<QTimer>(s, "Timer2"));
        QCOMPARE(child<SSPanel>(s, "cntPanel")->caption(), count);
        QCOMPARE(child<SSPanel>(s, "InfoPanel")->caption(),
                 final ? QStringLiteral("     Kalvet is shutting down!")
                       : QStringLiteral("  Kalvet is shutting down, Please wait..."));
        // The last tick has to stop the timer, or the count would go on below 0.
        QCOMPARE(child<QTimer>(s, "Timer2")->isActive(), !final);
    }

    // The utility starts once, from the program folder, without arguments, before the main
    // window's shutdown sequence; then that sequence ends the program.
    void handOver()
    {
        writeUtility(true);
        QVERIFY(CreateDatabase(g.settings.Database, false));
        QVERIFY(OpenDatabase(g.settings.Database));
        auto *w = new frmMain;
        // Drops boxes recorded while the main window was built, so the check for no boxes below
        // covers the shutdown alone.
        TestAnswerer::reset();
        frmSplashShutDown *s = frmSplashShutDown::instance(w);
        s->showModeless();
        w->hide();
        QPointer<frmSplashShutDown> window = s;

        // The first firing starts the utility and leaves the main window loaded; the second runs
        // the shutdown sequence.
        fireTimer(child<QTimer>(s, "Timer1"));
        QVERIFY(!w->IsUnloaded()); // the utility was started first
        fireTimer(child<QTimer>(s, "Timer1"));
        QVERIFY(!frmSplashShutDown::existing());
        QTRY_COMPARE(m_ends, 1);
        QVERIFY(w->IsUnloaded());
        QVERIFY(!g.oConnection);
        QVERIFY(QFile::exists(QDir(folder()).filePath(QStringLiteral("Backup/data.mdb.bak"))));
        // The utility is a separate process, so its two lines arrive some time after the start.
        QTRY_COMPARE(startLines().size(), 2);
        // Gives a second start time to write its lines, which would make the list below longer
        // than two.
        QTest::qWait(200);
        // canonicalPath() resolves symbolic links as pwd -P does; the plain path could differ
        // where the temporary folder is reached through a link.
        QCOMPARE(startLines(), QStringList({"args=0", QDir(folder()).canonicalPath()}));
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QTRY_VERIFY(!window);
        delete w;
    }

    // Without a startable utility the user is told, the main window comes back and nothing ends.
    void utilityMissing_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << false << "The update utility was not found in the program folder:";
        // The file is written without the execute bit, so it is found and the failure comes from
        // the start itself.
        QTest::newRow("not executable") << true << "The update utility could not be started:";
    }
    void utilityMissing()
    {
        QFETCH(bool, present);
        QFETCH(QString, reason);
        if (present)
            writeUtility(false);
        QVERIFY(CreateDatabase(g.settings.Database, false));
        QVERIFY(OpenDatabase(g.settings.Database));
        frmMain w;
        TestAnswerer::reset();
        frmSplashShutDown *s = frmSplashShutDown::instance(&w);
        s->showModeless();
        w.hide();

        fireTimer(child<QTimer>(s, "Timer1"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QVERIFY(box.prompt.startsWith(reason));
        QVERIFY(box.prompt.contains(frmSplashShutDown::UtilityPath()));
        QCOMPARE(box.title, kProductName);
        QVERIFY(!frmSplashShutDown::existing());
        QVERIFY(w.isVisible());
        // An end request still waiting in the event loop would be delivered here; without the wait
        // the count of 0 could be read too early.
        QTest::qWait(50);
        QCOMPARE(m_ends, 0);
        QVERIFY(!w.IsUnloaded());
        // The database stays open because the user goes on working in the main window.
        QVERIFY(g.oConnection);
        QVERIFY(startLines().isEmpty());
    }
};

KALVET_TEST_MAIN(TestWhatsNewShutDown)
#include "tst_whatsnewshutdown.moc"
