// The update check and the start notices: versions compared as numbers, the check against a real
// HTTP server on 127.0.0.1 (its alert, failures, a server that sends too much or too slowly, a
// tick during a running check, a close during a check), the schedule, the quick-start window at
// start-up and the "Patchwell" entry's boxes.
#include "core/Globals.h"
#include "core/ProgramVersion.h"
#include "core/mExtendedMsgBox.h"
#include "dialogs/FrmLinkmeter.h"
#include "dialogs/frmAlertWindow.h"
#include "dialogs/frmSplashShutDown.h"
#include "dialogs/frmToGetYou.h"
#include "mainwindow/frmMain.h"
#include "support/faketrayarea.h"
#include "support/mainparts.h"
#include "platform/anicursor.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/netstate.h"
#include "platform/tray.h"
#include "support/dialogparts.h"
#include "support/httptestserver.h"
#include "support/testmain.h"
#include "support/updatepublisher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Compared whole with the target the server records for a request, so a query string or another
// spelling of the path would count as no request at all.
const QByteArray kVersionTarget = "/patchwell/kalvet/newVersion.txt";
const QByteArray kListTarget = "/patchwell/kalvet/newVersionFiles.txt";

// The exact text expected in an alert's label: the title, a rule of forty dashes and three more
// lines. alertTexts() is compared with it as a whole, so a changed word or line break in the alert
// fails the tests.
QString alertText()
{
    return QStringLiteral("Kalvet Update Center\n") + QString(40, QLatin1Char('-'))
           + QStringLiteral("\nNew Version is Available!\nClick: Patchwell for\nNew Version Download!");
}

// A version later than the running one.
QByteArray laterVersion() { return QByteArray::number(KALVET_VERSION_MAJOR + 1) + ".0.0"; }
} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so a test finds a
// new program folder, a new server and reset globals. A test that needs other limits, settings or
// connection state sets them itself before it creates frmMain or starts the check.
class TestUpdateCheck : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Owned here: made in init() and deleted in cleanup(), so it is valid for the whole of a test
    // body.
    HttpTestServer *m_server = nullptr;
    // tray::setArea() gets this object's address, so it must outlive the windows of a test;
    // cleanup() takes the address back.
    FakeTrayArea m_tray;
    // Counts the calls of the function that init() puts in place of the process end.
    int m_ends = 0;

    QString folder() const { return m_dir->path(); }
    QString programFile(const QString &name) const { return QDir(folder()).filePath(name); }

    // The file is closed when f goes out of scope, so the bytes are on disk when the helper
    // returns. A failed QVERIFY here leaves this helper alone; the test is marked as failed but
    // its body runs on.
    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(programFile(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A missing file gives "<missing>" and an empty one gives empty bytes, so a comparison can
    // tell the two apart.
    QByteArray readFile(const QString &name) const
    {
        QFile f(programFile(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Each comparison adds 0 or 1, so the result is the number of recorded requests for exactly
    // this target, whatever the server answered to them.
    int requestsFor(const QByteArray &target) const
    {
        int n = 0;
        for (const HttpTestRequest &r : m_server->requests())
            n += r.target == target;
        return n;
    }
    // Gives one text per open alert, so the length of the list is also the number of alerts. An
    // empty list means that nothing was announced.
    static QStringList alertTexts()
    {
        QStringList texts;
        for (frmAlertWindow *a : frmAlertWindow::OpenAlerts())
            texts << child<QLabel>(a, "lblMessage")->text();
        return texts;
    }
    // Leaves the status and the other fields of the response at their defaults; tests that need an
    // error, a stall or chunks build their own response.
    void serveVersion(const QByteArray &body)
    {
        HttpTestResponse r;
        r.body = body;
        m_server->route(kVersionTarget, r);
    }

private slots:
    // The order matters: the folder must exist before the application path and the file names are
    // derived from it, and the server must listen before config.ini can name its port.
    void init()
    {
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        SetAppPath(folder());
        // Sends whatever looks up the user's configuration folder into the temporary one, so a
        // test neither reads nor changes the settings of the person running it.
        qputenv("XDG_CONFIG_HOME", QDir(folder()).filePath(QStringLiteral("xdg")).toLocal8Bit());
        g.settings = Settings();
        g.bFirstRun = false;
        g.bCompactAtNextExit = false;
        // These flags are global and would otherwise carry over: a true bUpdateAvailable left by
        // one test would satisfy the next test's check without any download.
        g.bIntroCheck = g.bUpdatesCheck = g.bStartInfo = g.bUpdateAvailable = false;
        g.oConnection.reset();
        g.sConfigFile = programFile(QStringLiteral("config.ini"));
        g.settings.Database = programFile(QStringLiteral("data.mdb"));
        m_server = new HttpTestServer;
        QVERIFY(m_server->listen());
        // The port is known once listen() has succeeded, and the check finds its server through
        // this setting.
        writeFile(QStringLiteral("config.ini"),
                  "[Settings]\r\nUpdateHost=" + m_server->hostAndPort().toLatin1() + "\r\n");
        m_ends = 0;
        // Closing the main window may end the process, which would take the test program with it;
        // the counter records the call and lets the test go on.
        frmMain::SetEndProcess([this] { ++m_ends; });
        // The limits for a test are a body of at most 8 KB and three seconds for the check. Tests
        // about slow servers set a deadline of their own.
        frmMain::SetUpdateCheckLimits(8 * 1024, 3000);
        // Assigning a new value clears what an earlier test recorded, so addedCount() starts
        // afresh; the address stays the same.
        m_tray = FakeTrayArea();
        tray::setArea(&m_tray);
        // Makes the machine count as online whatever its real network state; offlineCheck()
        // replaces this.
        netstate::setConnectionSource([] { return true; });
    }
    // Runs after a failed test too. A test's own frmMain is a local object and is gone by now, so
    // what remains are the windows it opened and the replacements made in init().
    void cleanup()
    {
        for (frmAlertWindow *a : frmAlertWindow::OpenAlerts())
            delete a;
        // existing() gives null when the window was never opened, and deleting null does nothing,
        // so no test has to say which windows it used.
        delete FrmLinkmeter::existing();
        delete frmSplashShutDown::existing();
        delete frmToGetYou::existing();
        // The inspector set by patchwellEntry() refers to local variables of that test, so it must
        // not stay in place after it.
        SetExtendedMsgBoxInspector(nullptr);
        netstate::setConnectionSource({});
        tray::setArea(nullptr);
        frmMain::SetUpdateCheckLimits(0, 0);
        // Zeros bring back the usual waits: later tests expect 22500 and 288000 ms although
        // cleanup() has passed zeros here many times before them.
        frmMain::SetUpdateCheckSchedule(0, 0);
        frmMain::SetEndProcess(nullptr);
        delete m_server;
        delete m_dir;
    }

    // ---- Versions ----

    void versions_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("running");
        QTest::addColumn<bool>("newer");
        // As text "1.1.10" sorts before "1.1.9", because '1' is less than '9' in the third part.
        // As numbers 10 is greater than 9, so the update is newer.
        QTest::newRow("1.1.10 after 1.1.9") << QByteArray("1.1.10") << "1.1.9" << true;
        QTest::newRow("1.1.9 before 1.1.10") << QByteArray("1.1.9") << "1.1.10" << false;
        QTest::newRow("CR LF at the end") << QByteArray("1.1.2\r\n") << "1.1.1" << true;
        // The first line alone would be newer than 1.1.1; the last one, 1.1.0, is not, and it
        // decides.
        QTest::newRow("last line wins") << QByteArray("9.9.9\r\n1.1.0\r\n") << "1.1.1" << false;
        // Empty lines and a line of blanks after the version do not count as the last line, so
        // 1.2.0 is what gets compared.
        QTest::newRow("blank lines after it") << QByteArray("1.0.0\n1.2.0\n\n  \r\n") << "1.1.1" << true;
        QTest::newRow("same version") << QByteArray("1.1.1") << "1.1.1" << false;
        QTest::newRow("empty") << QByteArray("") << "1.1.1" << false;
        QTest::newRow("letters") << QByteArray("abc") << "1.1.1" << false;
        // The last line is the closing html tag, which is no version. The 9.9.9 inside the page
        // must not be picked out of its line.
        QTest::newRow("html page") << QByteArray("<html>\n<body>9.9.9</body>\n</html>\n") << "1.1.1" << false;
        // The first part decides, 2 against 1, so the missing parts do not matter.
        QTest::newRow("major only") << QByteArray("2") << "1.1.1" << true;
        // The first three parts are equal; the extra 1 then counts against a part that the running
        // version does not have.
        QTest::newRow("fourth part") << QByteArray("1.1.1.1") << "1.1.1" << true;
        QTest::newRow("leading zeros") << QByteArray("01.01.02") << "1.1.1" << true;
        // Twenty-four digits do not fit in a 64-bit integer. A conversion that gave 0 on overflow
        // would call this version older, so the row expects the size of the number to count.
        QTest::newRow("huge number") << QByteArray("123456789012345678901234.0") << "1.1.1" << true;
        QTest::newRow("empty part") << QByteArray("1..2") << "1.1.1" << false;
        // Read leniently this would be 1.2, which is newer than 1.1.1. The empty part after the
        // dot makes the whole text invalid instead.
        QTest::newRow("trailing dot") << QByteArray("1.2.") << "1.1.1" << false;
        // Many number conversions accept a sign and would read 2.0 here; a version part may
        // consist of digits alone.
        QTest::newRow("signed") << QByteArray("+2.0") << "1.1.1" << false;
        QTest::newRow("blanks around") << QByteArray("  1.2.0  ") << "1.1.1" << true;
    }
    void versions()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, running);
        QFETCH(bool, newer);
        // Tests the two steps as the check combines them: pick the last line that counts, then
        // compare it with the running version part by part.
        QCOMPARE(IsNewerVersion(LastVersionLine(file), running), newer);
    }

    // ---- The check against the server ----

    // A newer version is announced in the alert's own words and colour, and again by every later
    // check while the server still offers it.
    void newerVersionIsAnnouncedAtEveryCheck()
    {
        // An older version stands first, so the announcement also proves that the last line was
        // used. The bytes are kept for the comparison with the saved file below.
        const QByteArray body = "1.0.0\r\n" + laterVersion() + "\r\n";
        serveVersion(body);
        HttpTestResponse list;
        list.body = "0123abcd  Kalvet.exe\n";
        m_server->route(kListTarget, list);
        frmMain w;
        // Starts the bar away from zero, so that the 0 expected below shows the check has reset
        // it.
        part<QProgressBar>(w, "ProgressBar")->setValue(50);
        // The tick is called directly rather than waited for. It returns when the check has ended,
        // so the results can be compared at once.
        w.CheckForUpdateTimer_Timer();
        QCOMPARE(alertTexts(), QStringList{alertText()});
        // The red and blue parts are equal, so this light green is the same in either byte order.
        QCOMPARE(w.alertColor(), quint32(0x00C8FFC8));
        QVERIFY(g.bUpdateAvailable);
        // The version is kept without the CR LF that ends its line in the file.
        QCOMPARE(w.newVersion(), QString::fromLatin1(laterVersion()));
        QCOMPARE(w.currentVersion(), RunningVersionText());
        QCOMPARE(part<QProgressBar>(w, "ProgressBar")->value(), 0);
        QCOMPARE(readFile(QStringLiteral("newVersion.txt")), body);
        QCOMPARE(readFile(QStringLiteral("newVersionFiles.txt")), list.body);

        // The first alert is still open, and a second one with the same text must join it rather
        // than take its place or be left out.
        w.CheckForUpdateTimer_Timer();
        QCOMPARE(requestsFor(kVersionTarget), 2);
        QCOMPARE(alertTexts(), QStringList({alertText(), alertText()}));
        QVERIFY(g.bUpdateAvailable);
    }

    // Nothing is announced from a download that failed or was stopped, even when an older copy
    // of the version file names a newer version.
    void failedDownloadsAnnounceNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("chunked");
        QTest::newRow("not found") << 404 << QByteArray() << false;
        // The body would be a valid newer version, so the status alone must stop it.
        QTest::newRow("server error") << 500 << laterVersion() << false;
        QTest::newRow("html page") << 200 << QByteArray("<html><body>Moved</body></html>") << false;
        // A valid version at the end of a megabyte: only a check without a cap would see it.
        QTest::newRow("oversized") << 200 << QByteArray(1 << 20, '\n') + laterVersion() << false;
        // Chunked transfer announces no length in advance, so the cap has to work by counting the
        // bytes that arrive. The body is 1,048,576 newlines and a version, more than 128 times the
        // 8 KB limit.
        QTest::newRow("oversized, no length") << 200 << QByteArray(1 << 20, '\n') + laterVersion() << true;
    }
    void failedDownloadsAnnounceNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, chunked);
        // This older copy names a newer version. A check that read the file without regard to the
        // failed download would announce it.
        const QByteArray stale = laterVersion() + "\r\n";
        writeFile(QStringLiteral("newVersion.txt"), stale);
        // For the 404 row no route is set, and the server answers an unknown path with that status
        // by itself.
        if (status != 404) {
            HttpTestResponse r;
            r.status = status;
            r.reason = status == 200 ? "OK" : "Internal Server Error";
            r.body = body;
            r.chunked = chunked;
            m_server->route(kVersionTarget, r);
        }
        frmMain w;
        w.CheckForUpdateTimer_Timer();
        QCOMPARE(requestsFor(kVersionTarget), 1);
        QCOMPARE(alertTexts(), QStringList());
        QVERIFY(!g.bUpdateAvailable);
        // Divides the rows by what must be on disk: the 31-byte page arrived whole and replaces
        // the old copy, while an error status or an oversized body leaves the old copy alone.
        if (status == 200 && body.size() < 1024)
            QCOMPARE(readFile(QStringLiteral("newVersion.txt")), body); // whole and small: kept, not newer
        else
            QCOMPARE(readFile(QStringLiteral("newVersion.txt")), stale);
        // The check goes on to the second file and schedules the next check.
        QCOMPARE(requestsFor(kListTarget), 1);
        QVERIFY(part<QTimer>(w, "CheckForUpdateTimer")->isActive());
        // 288000 ms is 4 minutes 48 seconds, the usual wait between checks; a failure does not
        // shorten it.
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->interval(), 288000);
        // Nothing of the big body is left behind.
        for (const QFileInfo &f : QDir(folder()).entryInfoList(QDir::Files))
            QVERIFY2(f.size() < 64 * 1024, qPrintable(f.fileName()));
    }

    // A server that stops sending, or sends a byte now and then, cannot hold the check: it ends
    // by its deadline, long before the server's pauses or the downloader's idle time-out.
    void slowServerEndsByDeadline_data()
    {
        QTest::addColumn<bool>("trickle");
        QTest::newRow("stalled") << false;
        QTest::newRow("one byte every ten seconds") << true;
    }
    void slowServerEndsByDeadline()
    {
        QFETCH(bool, trickle);
        // One second, set before the window exists, so that the time measured below is mainly the
        // deadline.
        frmMain::SetUpdateCheckLimits(8 * 1024, 1000);
        HttpTestResponse r;
        r.body = laterVersion();
        if (trickle) {
            // One piece of a single byte for each byte of the body, with ten seconds between
            // pieces. Data keeps coming in, so a limit on idle time alone might never end this
            // download.
            r.pieces = QList<qint64>(r.body.size(), 1);
            r.pauseMs = 10000;
        } else {
            // The server sends one byte and then goes quiet, so the download has begun but cannot
            // finish.
            r.stallAfter = 1;
            r.stallMs = -1;
        }
        m_server->route(kVersionTarget, r);
        frmMain w;
        QElapsedTimer clock;
        clock.start();
        w.CheckForUpdateTimer_Timer();
        // Eight seconds leaves room for a slow machine above the one-second deadline, yet is less
        // than a single ten-second pause, so waiting for the server's next byte fails the test.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(alertTexts(), QStringList());
        // There was no such file before the check, so the bytes that did arrive must not appear
        // under the final name.
        QVERIFY(!QFile::exists(programFile(QStringLiteral("newVersion.txt"))));
    }

    // A tick that comes while a check waits on the server starts no second request.
    void tickDuringCheckMakesNoRequest()
    {
        frmMain::SetUpdateCheckLimits(8 * 1024, 1500);
        HttpTestResponse r;
        r.body = laterVersion();
        r.stallAfter = 1;
        r.stallMs = -1;
        m_server->route(kVersionTarget, r);
        frmMain w;
        int ticksDuringCheck = 0;
        // The server emits this while the outer call below still waits for its download, so the
        // slot runs inside that check.
        QObject::connect(m_server, &HttpTestServer::stalled, &w, [&] {
            ++ticksDuringCheck;
            // Tries both ways in: a direct second call, and the real timer set to fire as soon as
            // events are processed again.
            w.CheckForUpdateTimer_Timer();
            part<QTimer>(w, "CheckForUpdateTimer")->start(0);
        });
        w.CheckForUpdateTimer_Timer();
        // The stall was reported once, which already shows that no second download reached the
        // server.
        QCOMPARE(ticksDuringCheck, 1);
        QCOMPARE(requestsFor(kVersionTarget), 1);
        QCOMPARE(requestsFor(kListTarget), 1);
        // The check schedules the next one after itself, at the usual wait.
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->interval(), 288000);
    }

    // Closing the window while a check waits on the server stops the check; the shutdown runs
    // once, after it, and the check does nothing more.
    void closeDuringCheck()
    {
        HttpTestResponse r;
        r.body = laterVersion();
        r.stallAfter = 1;
        r.stallMs = -1;
        m_server->route(kVersionTarget, r);
        // Twenty seconds is well beyond the ten allowed below, so an early end can come from the
        // close and not from the deadline.
        frmMain::SetUpdateCheckLimits(8 * 1024, 20000);
        frmMain w;
        w.show();
        QObject::connect(m_server, &HttpTestServer::stalled, &w, [&] { w.close(); });
        QElapsedTimer clock;
        clock.start();
        w.CheckForUpdateTimer_Timer();
        QVERIFY(clock.elapsed() < 10000);
        // Both the close and the interrupted check, once it unwinds, could lead to the shutdown;
        // the count shows that it ran a single time.
        QCOMPARE(m_ends, 1);
        QVERIFY(w.IsUnloaded());
        // After an ordinary failure the check goes on to the list of files. After a close it must
        // not.
        QCOMPARE(requestsFor(kListTarget), 0);
        QCOMPARE(alertTexts(), QStringList());
        QVERIFY(!part<QTimer>(w, "CheckForUpdateTimer")->isActive());
    }

    // Offline nothing is downloaded; the monitor the check asks is loaded without showing itself
    // (it surfaces later by its own countdown, as the monitor's tests show).
    void offlineCheck()
    {
        // A newer version is on offer, so the absence of an alert and of requests is due to the
        // connection state.
        serveVersion(laterVersion());
        netstate::setConnectionSource([] { return false; });
        frmMain w;
        w.CheckForUpdateTimer_Timer();
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(FrmLinkmeter::existing());
        QVERIFY(!FrmLinkmeter::existing()->isVisible());
        QCOMPARE(m_tray.addedCount(), 0);
        // Still offline: the next try comes after the first wait again.
        QVERIFY(part<QTimer>(w, "CheckForUpdateTimer")->isActive());
        // This is the first wait of 22.5 seconds, not the 288 seconds that follow a check made
        // online.
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->interval(), 22500);
    }

    // The check writes its two files as new files renamed into place: a link planted at either
    // name is replaced itself, and the file it points to outside the folder stays as it was.
    void plantedLinksAreNotFollowed()
    {
        QTemporaryDir outside;
        const QString victims[] = {outside.filePath(QStringLiteral("a.txt")),
                                   outside.filePath(QStringLiteral("b.txt"))};
        for (const QString &victim : victims) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("precious\n");
        }
        // The first argument is the target and the second the link. Opening either name for
        // writing would follow the link and truncate the file outside.
        QVERIFY(QFile::link(victims[0], programFile(QStringLiteral("newVersion.txt"))));
        QVERIFY(QFile::link(victims[1], programFile(QStringLiteral("newVersionFiles.txt"))));
        // An older version keeps alerts out of this test; the two files are written all the same.
        serveVersion("0.0.1\r\n");
        HttpTestResponse list;
        list.body = "version 0.0.1\n";
        m_server->route(kListTarget, list);

        frmMain w;
        w.CheckForUpdateTimer_Timer();
        QCOMPARE(requestsFor(kListTarget), 1);
        for (const QString &victim : victims) {
            QFile f(victim);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("precious\n"));
        }
        // Checks the names themselves, since reading through a link that was still there could
        // give the expected bytes as well.
        for (const QString &name : {QStringLiteral("newVersion.txt"), QStringLiteral("newVersionFiles.txt")})
            QVERIFY(!QFileInfo(programFile(name)).isSymLink());
        QCOMPARE(readFile(QStringLiteral("newVersion.txt")), QByteArray("0.0.1\r\n"));
        QCOMPARE(readFile(QStringLiteral("newVersionFiles.txt")), list.body);
    }

    // With the publisher's key in config.ini, only a version that the signed list of files names
    // is announced: an unsigned version file, or a replayed old list, announces nothing.
    void signedListConfirmsTheVersion_data()
    {
        QTest::addColumn<QByteArray>("listVersion");
        QTest::addColumn<QString>("signature"); // "publisher", "stranger" or "missing"
        QTest::addColumn<bool>("announced");
        QTest::newRow("signed list of that version") << LaterVersion() << "publisher" << true;
        // The signature is good and the version file names a newer version, but the signed list
        // speaks for 0.0.1, so the two do not agree.
        QTest::newRow("signed list of an older version") << QByteArray("0.0.1") << "publisher" << false;
        QTest::newRow("list signed with another key") << LaterVersion() << "stranger" << false;
        QTest::newRow("signature missing") << LaterVersion() << "missing" << false;
    }
    void signedListConfirmsTheVersion()
    {
        QFETCH(QByteArray, listVersion);
        QFETCH(QString, signature);
        QFETCH(bool, announced);
        if (!HaveOpenssl())
            QSKIP("openssl is needed to sign the test lists");
        QTemporaryDir keys;
        const UpdatePublisher publisher = UpdatePublisher::make(keys.filePath(QStringLiteral("publisher.pem")));
        const UpdatePublisher stranger = UpdatePublisher::make(keys.filePath(QStringLiteral("stranger.pem")));
        QVERIFY(!publisher.publicKey.isEmpty() && !stranger.publicKey.isEmpty());
        // Replaces the config.ini from init(), which has no key. This must happen before the
        // window is created and the check runs.
        writeFile(QStringLiteral("config.ini"), "[Settings]\r\nUpdateHost=" + m_server->hostAndPort().toLatin1()
                                                    + "\r\nUpdatePublicKey=" + publisher.publicKey.toLatin1() + "\r\n");
        serveVersion(LaterVersion() + "\r\n");
        HttpTestResponse list;
        list.body = "version " + listVersion + "\n" + Sha256Line("program", "Kalvet.exe");
        m_server->route(kListTarget, list);
        if (signature != QLatin1String("missing")) {
            HttpTestResponse sig;
            // The signature covers exactly the bytes that are served as the list. The scratch file
            // lies in the folder of the keys, outside the program folder.
            sig.body = (signature == QLatin1String("publisher") ? publisher : stranger)
                           .sign(list.body, keys.filePath(QStringLiteral("list.txt")));
            // In the "missing" row this route is never set, so a request for the signature is
            // answered with 404.
            m_server->route("/patchwell/kalvet/newVersionFiles.txt.sig", sig);
        }

        frmMain w;
        w.CheckForUpdateTimer_Timer();
        QCOMPARE(alertTexts(), announced ? QStringList{alertText()} : QStringList());
        QCOMPARE(g.bUpdateAvailable, announced);
    }

    // ---- The schedule ----

    void loadSetupsStartsTheChecks_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<bool>("checks");
        QTest::newRow("missing file") << QByteArray("<none>") << false;
        QTest::newRow("updates off") << QByteArray("True;False\r\n") << false;
        // The second field switches the update checks; the first is False here and True in the row
        // before, so it can be seen to have no say.
        QTest::newRow("updates on") << QByteArray("False;True\r\n") << true;
        QTest::newRow("last line wins") << QByteArray("False;True\r\nFalse;False\r\n") << false;
        // A second field that is neither True nor False leaves the checks off.
        QTest::newRow("damaged second field") << QByteArray("True;yes\r\n") << false;
    }
    void loadSetupsStartsTheChecks()
    {
        QFETCH(QByteArray, setup);
        QFETCH(bool, checks);
        if (setup != "<none>")
            writeFile(QStringLiteral("kalvetsetup.txt"), setup);
        frmMain w;
        w.LoadSetups();
        // Holds in the "missing file" row too: LoadSetups() creates the file when there is none.
        QVERIFY(QFile::exists(programFile(QStringLiteral("kalvetsetup.txt"))));
        QCOMPARE(g.bUpdatesCheck, checks);
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->isActive(), checks);
        if (!checks)
            return;
        // One shot, about 22 s after the checks were switched on; a later activation keeps it.
        QVERIFY(part<QTimer>(w, "CheckForUpdateTimer")->isSingleShot());
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->interval(), 22500);
        const int left = part<QTimer>(w, "CheckForUpdateTimer")->remainingTime();
        QTest::qWait(50);
        w.LoadSetups();
        // If the second LoadSetups() restarted the timer, about 22500 ms would remain again. An
        // untouched timer has lost at least the 50 ms waited, so less than the earlier reading
        // remains.
        QVERIFY(part<QTimer>(w, "CheckForUpdateTimer")->remainingTime() < left);
    }

    // Switched on by the set-up window between activations: the next activation starts them, and
    // the timer's own tick makes the check.
    void checksStartAtNextActivation()
    {
        // The first wait is 50 ms so that the test need not sit through 22.5 seconds; the later
        // wait of a minute keeps a second check from falling into the test.
        frmMain::SetUpdateCheckSchedule(50, 60000);
        serveVersion(laterVersion());
        writeFile(QStringLiteral("kalvetsetup.txt"), "False;False\r\n");
        frmMain w;
        w.LoadSetups();
        QVERIFY(!part<QTimer>(w, "CheckForUpdateTimer")->isActive());
        writeFile(QStringLiteral("kalvetsetup.txt"), "False;True\r\n");
        w.LoadSetups();
        // Runs the event loop until the alert appears or the macro's time is up, because here the
        // timer makes the check and not a direct call.
        QTRY_COMPARE(alertTexts(), QStringList{alertText()});
        QCOMPARE(part<QTimer>(w, "CheckForUpdateTimer")->interval(), 60000);
    }

    // ---- Start notices ----

    void quickStartAtStartUp_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::newRow("missing") << QByteArray("<none>") << false;
        QTest::newRow("True") << QByteArray("True\r\n") << true;
        QTest::newRow("False") << QByteArray("False\r\n") << false;
        QTest::newRow("blank line after True") << QByteArray("True\r\n\r\n") << true;
        // A last line that is neither True nor False is passed over, and the True before it
        // stands.
        QTest::newRow("damaged line after True") << QByteArray("True\r\nmaybe\r\n") << true;
    }
    void quickStartAtStartUp()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);
        if (file != "<none>")
            writeFile(QStringLiteral("StartInfoReq.txt"), file);
        // Creating the main window is enough to open the notice; it is neither shown nor given
        // time in the event loop.
        frmMain w;
        QCOMPARE(WindowAnswerer::shown().contains(QStringLiteral("frmToGetYou")), shown);
        QCOMPARE(frmToGetYou::existing() != nullptr, shown);
    }

    // ---- The "Patchwell" entry ----

    void patchwellEntry_data()
    {
        QTest::addColumn<bool>("available");
        // 0 means that no answer is queued for the question box.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("cursorFile"); // the only cursor file in the program folder
        QTest::addColumn<QStringList>("titles");
        // Runs parallel to the titles: the first value belongs to the first box, and so on.
        QTest::addColumn<QList<bool>>("cursors"); // which boxes showed the cursor
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("no update") << false << 0 << "del2.ani" << QStringList{"Kalvet - No New Updates Are Available!"}
                                   << QList<bool>{true} << false;
        QTest::newRow("No") << true << int(vb::vbNo) << "delBlue.ani"
                            << QStringList{"Close Kalvet and Update your System?",
                                           "Kalvet - System Update was Canceled!"}
                            << QList<bool>{true, false} << false;
        // The same answer as the row before with the other cursor file present, so the cursor
        // moves from the first box to the second. Together the two rows show which file each box
        // asks for.
        QTest::newRow("No, its cursor") << true << int(vb::vbNo) << "digitalAddress.ani"
                                        << QStringList{"Close Kalvet and Update your System?",
                                                       "Kalvet - System Update was Canceled!"}
                                        << QList<bool>{false, true} << false;
        QTest::newRow("Yes") << true << int(vb::vbYes) << "delBlue.ani"
                             << QStringList{"Close Kalvet and Update your System?"} << QList<bool>{true} << true;
    }
    void patchwellEntry()
    {
        QFETCH(bool, available);
        QFETCH(int, answer);
        QFETCH(QString, cursorFile);
        QFETCH(QStringList, titles);
        QFETCH(QList<bool>, cursors);
        QFETCH(bool, handedOver);
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("AnimatedCursors")));
        // The cursor files come from the built program's folder, so KALVET_BIN_DIR must be set for
        // the tests. Copying a single one makes the other box go without a cursor.
        QVERIFY(QFile::copy(
            QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("AnimatedCursors/") + cursorFile),
            programFile(QStringLiteral("AnimatedCursors/") + cursorFile)));
        QList<bool> shownCursors;
        // Called with the message box while it exists, since the box is gone when the menu entry
        // returns; whether it holds a cursor widget has to be noted at that moment.
        SetExtendedMsgBoxInspector(
            [&](QMessageBox &box) { shownCursors << !box.findChildren<AnimatedCursorWidget *>().isEmpty(); });

        frmMain w;
        w.show();
        // Drops whatever was recorded while the window started, so the boxes counted below come
        // from the menu entry alone.
        TestAnswerer::reset();
        // Set after the window is created, in place of a check that found an update.
        g.bUpdateAvailable = available;
        if (answer)
            TestAnswerer::queueBoxAnswer(answer);
        w.findChild<QAction *>(QStringLiteral("mnuPatchwell"))->trigger();

        QStringList shownTitles;
        for (const RecordedBox &b : TestAnswerer::boxes())
            shownTitles << b.title;
        QCOMPARE(shownTitles, titles);
        QCOMPARE(shownCursors, cursors);
        const QList<RecordedBox> boxes = TestAnswerer::boxes();
        if (!available) {
            QCOMPARE(boxes[0].prompt, QStringLiteral("   No New Updates Are Available!\r\n"));
            QCOMPARE(boxes[0].style, int(vb::vbOKOnly | vb::vbInformation));
        } else {
            const QString rule(81, QLatin1Char('-'));
            QCOMPARE(boxes[0].prompt,
                     QStringLiteral("Updated Version of Kalvet is Available!\r\n") + rule
                         + QStringLiteral("\r\nKalvet Patchwell is an independent application\r\n"
                                          "and will load as a separate program! In order to avoid  \r\n"
                                          "control conflicts Kalvet must shut down!\r\n")
                         + rule
                         + QStringLiteral("\r\n\r\nDo you want to close Kalvet and update your version?\r\n\r\n\r\n"));
            // The mask keeps the bits for the buttons (0x7) and the default button (0x300). Yes/No
            // is 4 and the second default button 0x100, so 0x104 is expected; the icon bits are
            // left out of the comparison.
            QCOMPARE(boxes[0].style & 0x307, int(vb::vbYesNo | vb::vbDefaultButton2));
            if (boxes.size() > 1) {
                QCOMPARE(boxes[1].prompt, QStringLiteral("   System Update was Canceled!\r\n"));
                QCOMPARE(boxes[1].style, int(vb::vbOKOnly | vb::vbInformation));
            }
        }
        QCOMPARE(WindowAnswerer::shown().contains(QStringLiteral("frmSplashShutDown")), handedOver);
        QCOMPARE(frmSplashShutDown::existing() != nullptr, handedOver);
        QCOMPARE(w.isVisible(), !handedOver);
        // Even after Yes the process has not ended here: the main window is hidden and the
        // shutdown window is open, and the end has not yet been asked for.
        QCOMPARE(m_ends, 0);
    }
};

// The moc output is included after this line because the class with Q_OBJECT is defined in this
// source file and not in a header.
KALVET_TEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
