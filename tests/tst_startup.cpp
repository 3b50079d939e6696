#include "core/Globals.h"
#include "app/basMain.h"
#include "core/basMain.h"
#include "dialogs/frmSplash.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "platform/pointer.h"
#include "platform/singleinstance.h"
#include "support/programswitches.h"
#include "support/testmain.h"
#include "updater/UpdateLock.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Every file of a folder with its size, modification time and content hash.
QMap<QString, QString> snapshot(const QString &folder)
{
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        QString sig = fi.isDir() ? QStringLiteral("dir") : QString::number(fi.size());
        if (fi.isFile()) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                sig += QLatin1Char(' ') + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
            sig += QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch());
        }
        out.insert(QDir(folder).relativeFilePath(path), sig);
    }
    return out;
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = QDir(to).filePath(QDir(from).relativeFilePath(src));
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

QStringList readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class StatusRecorder : public QObject {
public:
    QStringList statuses;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            auto *label = qobject_cast<QLabel *>(o);
            auto *splash = label ? qobject_cast<frmSplash *>(label->window()) : nullptr;
            if (splash && label->objectName() == QLatin1String("lblStatus")
                && (statuses.isEmpty() || statuses.last() != label->text()))
                statuses << label->text();
        }
        return false;
    }
};

// Information icon, OK only, system-modal: the box stays above the running instance's window.
const QString kRefusal = QStringLiteral("Already Running\t4160\t") + kProductName + QStringLiteral(" is already running.");
} // namespace

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_programs;   // a copy of the program folder per child test
    QTemporaryDir m_logs;

    QString makeProgramFolder(const QString &name)
    {
        const QString folder = m_programs.filePath(name);
        if (!copyFolder(qEnvironmentVariable("KALVET_BIN_DIR"), folder) || !InstallTestProgram(folder))
            return QString();
        return folder;
    }

    // Starts the program from `folder`; its boxes go to `log` instead of the screen.
    // With `startupLog`, the start-up notes there when the main window's list is first painted.
    QProcess *start(const QString &folder, const QString &log, const QString &startupLog = QString())
    {
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KALVET_BOX_LOG"), log);
        env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("100"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!startupLog.isEmpty())
            env.insert(QStringLiteral("KALVET_STARTUP_LOG"), startupLog);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QDir(folder).filePath(QStringLiteral("Kalvet")), {});
        return p;
    }

    // Waits for the child while this process keeps answering its own socket.
    static bool finished(QProcess *p, int ms = 20000)
    {
        if (p->state() == QProcess::NotRunning)
            return true;
        QSignalSpy spy(p, &QProcess::finished);
        return spy.wait(ms);
    }

private slots:
    void init() { TestAnswerer::reset(); }

    void secondStartRefusedAndFirstActivated()
    {
        const QString folder = makeProgramFolder(QStringLiteral("a"));
        QVERIFY(!folder.isEmpty());
        SingleInstance first(folder);
        QVERIFY(first.tryLock());
        int activations = 0;
        QVERIFY(first.listen([&] { ++activations; return true; }));

        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("a.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(readLog(log), QStringList{kRefusal});
        QCOMPARE(activations, 1);
        QCOMPARE(snapshot(folder), before);
    }

    void runningInstanceWithoutWindowIsReported()
    {
        const QString folder = makeProgramFolder(QStringLiteral("b"));
        SingleInstance first(folder);
        QVERIFY(first.tryLock());
        QVERIFY(first.listen([] { return false; }));
        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("b.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(readLog(log), (QStringList{kRefusal,
                                            QStringLiteral("Application Error\t48\tError# 5: Invalid procedure call or "
                                                           "argument, Location: Tovrin - basMain.Main, Line: 2")}));
        QCOMPARE(snapshot(folder), before);
    }

    // A second start while the first is still starting (no window yet) is told so, once, and is
    // not shown an error.
    void secondStartWhileFirstIsStarting()
    {
        const QString folder = makeProgramFolder(QStringLiteral("s"));
        SingleInstance first(folder);
        QVERIFY(first.tryLock());
        int activations = 0;
        QVERIFY(first.listen([&] { ++activations; return false; }, [] { return false; }));
        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("s.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(readLog(log), QStringList{QStringLiteral("Already Running\t4160\t") + kProductName
                                           + QStringLiteral(" is already starting. Its window appears as soon as it is ready.")});
        QCOMPARE(activations, 0);
        QCOMPARE(snapshot(folder), before);
    }

    void twoRealInstances()
    {
        const QString folder = makeProgramFolder(QStringLiteral("c"));
        const QString log1 = m_logs.filePath(QStringLiteral("c1.log"));
        // The start-up log lies outside the folder, whose snapshot must not see it.
        const QString startupLog = m_logs.filePath(QStringLiteral("c1-startup.log"));
        QProcess *first = start(folder, log1, startupLog);
        QVERIFY(first->waitForStarted());
        // Up once its socket answers and its start-up is over: the main window's list has been
        // painted, and the folder is written no more until the program ends.
        const QString socket = SingleInstance(folder).socketPath();
        auto answers = [&socket] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100);
        };
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(startupLog).join(QLatin1Char('\n')).contains(QLatin1String("list-painted")), 20000);
        const QMap<QString, QString> before = snapshot(folder);

        const QString log2 = m_logs.filePath(QStringLiteral("c2.log"));
        QProcess *second = start(folder, log2);
        QVERIFY(finished(second));
        QCOMPARE(second->exitCode(), 0);
        // Only the refusal: the first instance found its window and came to the front.
        QCOMPARE(readLog(log2).join(QLatin1Char('|')), kRefusal);
        QCOMPARE(snapshot(folder), before);
        QCOMPARE(first->state(), QProcess::Running);
        first->kill();
        QVERIFY(first->waitForFinished());
    }

    void lockOfACrashedInstanceIsTakenOver()
    {
        QTemporaryDir folder;
        SingleInstance crashed(folder.path());
        {
            QFile lock(crashed.lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.write("2147483000\nKalvet\n\n"); // a process that is gone
        }
        {
            QFile sock(crashed.socketPath());
            QVERIFY(sock.open(QIODevice::WriteOnly)); // a socket file left behind
        }
        SingleInstance next(folder.path());
        QVERIFY(next.tryLock());
        QVERIFY(next.listen([] { return true; }));
        SingleInstance third(folder.path());
        QVERIFY(!third.tryLock());
    }

    void activateBringsWindowBack()
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Something else"));
        other.show();
        QVERIFY(!ActivateMainWindow());
        QWidget w;
        w.setWindowTitle(kProductName + QStringLiteral(" - No Connection Established"));
        w.showMinimized();
        QVERIFY(ActivateMainWindow());
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
    }

    // Runs Main with `folder` as program folder; returns the splash's status texts in order.
    QStringList runMain(const QString &folder, qint64 *elapsed = nullptr, bool *tickedInside = nullptr)
    {
        SetAppPathForTesting(folder);
        frmSplash::SetSplashInterval(150);
        bool ticked = false;
        bool mainReturned = false;
        QTimer::singleShot(20, this, [&] { ticked = !mainReturned; });
        // Each status text is painted at once when set: record the splash label's paints.
        StatusRecorder recorder;
        qApp->installEventFilter(&recorder);
        QElapsedTimer clock;
        clock.start();
        Main();
        mainReturned = true;
        if (elapsed)
            *elapsed = clock.elapsed();
        if (tickedInside)
            *tickedInside = ticked;
        qApp->removeEventFilter(&recorder);
        return recorder.statuses;
    }

    void mainInProcess()
    {
        QTemporaryDir folder;
        qint64 elapsed = 0;
        bool tickedInsideMain = false;
        const QStringList statuses = runMain(folder.path(), &elapsed, &tickedInsideMain);

        // The splash wait handles events: a timer queued before Main fires during it.
        QVERIFY(tickedInsideMain);
        QVERIFY2(elapsed >= 290, qPrintable(QString::number(elapsed))); // two ticks of the splash
        // A first start: the new data.mdb is created, then opened.
        QCOMPARE(statuses.mid(statuses.indexOf(QStringLiteral("Loading application settings, please wait..."))),
                 (QStringList{QStringLiteral("Loading application settings, please wait..."),
                              QStringLiteral("Creating database, please wait..."),
                              QStringLiteral("Connecting to database, please wait..."),
                              QStringLiteral("Initializing image engine, please wait..."),
                              QStringLiteral("Initializing interface, please wait...")}));
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmSplash *>(w));
        QVERIFY(frmMain::instance());
        QVERIFY(frmMain::instance()->isVisible());
        QVERIFY(!IsHourglassPointer());
        QCOMPARE(g.sConfigFile, QDir(folder.path()).filePath(QStringLiteral("config.ini")));
        QCOMPARE(g.sHelpFile, QDir(folder.path()).filePath(QStringLiteral("Help/Main.htm")));
        QCOMPARE(g.oImageExtensions.Keys(), (QStringList{"gif", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "pcx"}));
        QCOMPARE(g.oImageExtensions.Items(), g.oImageExtensions.Keys());
        QCOMPARE(g.oDocumentExtensions.Keys(),
                 (QStringList{"doc", "docx", "xls", "xlsx", "txt", "rtf", "pdf", "html"}));
        QCOMPARE(g.oVideoExtensions.Keys(), (QStringList{"avi", "mpg", "mpeg", "wmv", "mov"}));
        QVERIFY(g.oFileSystem);
        for (const RecordedBox &b : TestAnswerer::boxes())
            QVERIFY2(!b.prompt.contains(QLatin1String("basMain")), qPrintable(b.prompt));

        // The process-wide objects are released, the never-filled collections too.
        if (!g.oPublishers.Exists(QStringLiteral("Kalmbach")))
            g.oPublishers.Add(QStringLiteral("Kalmbach"), QStringLiteral("Kalmbach"));
        FreeResources();
        QVERIFY(!g.oFileSystem);
        QCOMPARE(g.oImageExtensions.Count() + g.oDocumentExtensions.Count() + g.oVideoExtensions.Count(), 0);
        QCOMPARE(g.oPublishers.Count() + g.oSources.Count() + g.oConditions.Count(), 0);
        delete frmMain::instance();
    }

    void missingDatabaseIsNotConnected()
    {
        QTemporaryDir folder;
        QFile ini(QDir(folder.path()).filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(folder.filePath("gone/trains.mdb")) + "\r\n");
        ini.close();
        QFile existing(QDir(folder.path()).filePath(QStringLiteral("data.mdb"))); // is not adopted
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        g.settings = Settings();

        const QStringList statuses = runMain(folder.path());
        QVERIFY(!statuses.contains(QStringLiteral("Connecting to database, please wait...")));
        QVERIFY(!statuses.contains(QStringLiteral("Creating database, please wait...")));
        QVERIFY(statuses.contains(QStringLiteral("Initializing image engine, please wait...")));
        QVERIFY(frmMain::instance());
        FreeResources();
        delete frmMain::instance();
    }

    // An update cut off in the middle of its swap is undone when Kalvet starts, before the
    // catalogue is made or opened. While KalvetPatchwell still holds the folder, Kalvet says to
    // wait for it and changes nothing.
    void interruptedUpdateAtStart_data()
    {
        QTest::addColumn<bool>("patchwellRunning");
        QTest::newRow("cut off") << false;
        QTest::newRow("KalvetPatchwell still running") << true;
    }
    void interruptedUpdateAtStart()
    {
        QFETCH(bool, patchwellRunning);
        QTemporaryDir folder;
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(QDir(folder.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".patchwell-backup")));
        write(QStringLiteral("Kalvet"), "new program");
        write(QStringLiteral("libnew.so"), "new library");
        write(QStringLiteral(".patchwell-backup/Kalvet"), "old program");
        write(QStringLiteral(".patchwell-backup/swap.lst"), "replaced\tKalvet\nnew\tlibnew.so\n");
        UpdateLock patchwell(folder.path());
        if (patchwellRunning)
            QVERIFY(patchwell.tryLock());
        const auto before = snapshot(folder.path());
        TestAnswerer::reset();
        g.settings = Settings();

        runMain(folder.path());
        const QString catalogue = QDir(folder.path()).filePath(QStringLiteral("data.mdb"));
        if (patchwellRunning) {
            QVERIFY(!frmMain::instance());
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Kalvet - Update Not Finished"));
            QVERIFY2(TestAnswerer::boxes()[0].prompt.contains(QLatin1String("Wait until KalvetPatchwell shows that the "
                                                                             "update is complete")),
                     qPrintable(TestAnswerer::boxes()[0].prompt));
            QCOMPARE(snapshot(folder.path()), before);
            QVERIFY(!QFile::exists(catalogue));
            return;
        }
        QVERIFY(frmMain::instance());
        QFile program(QDir(folder.path()).filePath(QStringLiteral("Kalvet")));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QCOMPARE(program.readAll(), QByteArray("old program"));
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("libnew.so"))));
        QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral(".patchwell-backup"))));
        QVERIFY(QFile::exists(catalogue));
        FreeResources();
        delete frmMain::instance();
    }
};

KALVET_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
