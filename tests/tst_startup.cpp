/*
 * Tests how the program starts, in two ways: as a real child process run from a copied program
 * folder, and by calling Main inside the test process. Child runs are steered through environment
 * variables and report through log files that the tests read back. In-process runs go through
 * runMain, which gathers the splash texts from paint events, while TestAnswerer holds the message
 * boxes. Folder snapshots taken before and after a refused start show that it wrote nothing. Tests
 * that call Main share the globals in g and frmMain::instance(), so once a main window is up they
 * must end with FreeResources and delete that window.
 */
#include "core/Globals.h"
#include "app/basMain.h"
#include "core/basDatabase.h"
#include "core/basMain.h"
#include "dialogs/frmSplash.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "platform/ini.h"
#include "platform/pointer.h"
#include "platform/singleinstance.h"
#include "support/filebytes.h"
#include "support/programswitches.h"
#include "support/testmain.h"
#include "updater/SwapList.h"
#include "updater/UpdateLock.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <csignal>

#include <sys/stat.h>

namespace {
// Every file of a folder with its size, modification time and content hash.
QMap<QString, QString> snapshot(const QString &folder)
{
    // The map sorts by relative path, so two snapshots compare equal whatever order the iterator
    // delivered the entries in.
    QMap<QString, QString> out;
    // Hidden is needed because names that start with a dot, such as .patchwell-backup, are skipped
    // without it. Folders are listed too, so a newly made empty folder also shows as a difference.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo fi = it.fileInfo();
        // A folder is recorded as the bare word "dir", without its time; a change inside it shows
        // through its entries. A file holding "new program" gives "11", then the hash, then the
        // time in milliseconds.
        QString sig = fi.isDir() ? QStringLiteral("dir") : QString::number(fi.size());
        if (fi.isFile()) {
            QFile f(path);
            // A file that cannot be opened keeps just its size and time in the signature.
            if (f.open(QIODevice::ReadOnly))
                sig += QLatin1Char(' ')
                       + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
            // The time catches a file that was rewritten with the very same bytes, which size and
            // hash would miss.
            sig += QLatin1Char(' ') + QString::number(fi.lastModified().toMSecsSinceEpoch());
        }
        out.insert(QDir(folder).relativeFilePath(path), sig);
    }
    return out;
}

// The line of a swap list for the file now at `path`, as the swap that put it there writes it.
SwapEntry swapEntry(bool isNew, const QString &path)
{
    // The file must already exist: the result of lstat is not checked, and the entry takes its
    // identity from the file's device and inode numbers. lstat describes a link itself, not its
    // target.
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    // The entry holds the bare file name, without the folder.
    return {isNew, quint64(st.st_dev), quint64(st.st_ino), QFileInfo(path).fileName()};
}

// A log that cannot be opened reads as an empty list, just like one without lines, so a test can
// start polling before the child has created its log. Empty lines are dropped, including the one
// after the last line end.
QStringList readLog(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Event filter for the whole application that notes the splash's status texts as they are painted.
// A text that was set but never painted is therefore not recorded.
class StatusRecorder : public QObject {
public:
    QStringList statuses;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // The label must be named lblStatus and its window must be a frmSplash, so labels of other
        // windows are ignored. A repaint with the same text adds nothing, but a text that comes
        // back after a different one is noted again.
        if (e->type() == QEvent::Paint) {
            auto *label = qobject_cast<QLabel *>(o);
            auto *splash = label ? qobject_cast<frmSplash *>(label->window()) : nullptr;
            if (splash && label->objectName() == QLatin1String("lblStatus")
                && (statuses.isEmpty() || statuses.last() != label->text()))
                statuses << label->text();
        }
        // False lets the event travel on to its receiver. Returning true would swallow the events
        // of every widget in the application while the filter is installed.
        return false;
    }
};

// Information icon, OK only, system-modal: the box stays above the running instance's window.
const QString kRefusal =
    QStringLiteral("Already Running\t4160\t") + kProductName + QStringLiteral(" is already running.");
} // namespace

// The helpers stand above the private slots; Qt Test runs the slots that take no parameters and
// return nothing. The children's files stay until the test object is destroyed, as both temporary
// folders are members.
class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir m_programs; // a copy of the program folder per child test
    // Kept apart from the program folders so that logs never show up in a snapshot. It also holds
    // the XDG_CONFIG_HOME shared by the children and by the registration in initTestCase.
    QTemporaryDir m_logs;
    // Gives each runToTheEnd its own log names. With a shared name, a second run in the same test
    // could find the first run's "list-painted" line and stop waiting too early.
    int m_runs = 0;

    // Returns an empty string when the copy fails, which callers can check with isEmpty. Each name
    // must be new, because the folders of earlier tests are still there.
    QString makeProgramFolder(const QString &name)
    {
        const QString folder = m_programs.filePath(name);
        return MakeTestProgramFolder(folder) ? folder : QString();
    }

    // Starts the program from `folder`; its boxes go to `log` instead of the screen.
    // With `startupLog`, the start-up notes there when the main window's list is first painted.
    // With `workingFolder`, the program starts there (as from a launcher or a shell elsewhere).
    QProcess *start(const QString &folder, const QString &log, const QString &startupLog = QString(),
                    const QString &workingFolder = QString())
    {
        // The test object owns the process, so callers do not delete it. A child still running
        // when its QProcess is destroyed is killed by the destructor.
        auto *p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KALVET_BOX_LOG"), log);
        env.insert(QStringLiteral("KALVET_SPLASH_MS"), QStringLiteral("100"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_logs.filePath(QStringLiteral("xdg")));
        // The offscreen platform plugin lets the child paint its windows without a display server.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        if (!startupLog.isEmpty())
            env.insert(QStringLiteral("KALVET_STARTUP_LOG"), startupLog);
        p->setProcessEnvironment(env);
        // The child's error output appears among the test's own, which helps when a run fails.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Without a working folder the child inherits that of the test process.
        if (!workingFolder.isEmpty())
            p->setWorkingDirectory(workingFolder);
        // Returns before the child is known to run; callers wait with waitForStarted or finished.
        p->start(QDir(folder).filePath(QStringLiteral("Kalvet")), {});
        return p;
    }

    // Runs the program from `folder` until its window's list has been painted, then ends it as the
    // system does (SIGTERM) and waits until it has ended by its own shutdown; returns its boxes.
    QStringList runToTheEnd(const QString &folder, const QString &workingFolder = QString())
    {
        // The counter is raised here and reused on the next line, so the first run writes run1.log
        // and run1-startup.log.
        const QString log = m_logs.filePath(QStringLiteral("run%1.log").arg(++m_runs));
        const QString startupLog = m_logs.filePath(QStringLiteral("run%1-startup.log").arg(m_runs));
        QProcess *p = start(folder, log, startupLog, workingFolder);
        // A failing QVERIFY or QCOMPARE leaves the enclosing function with a plain return, which
        // does not fit a function that returns a list. Inside the lambda it leaves just the
        // lambda, so the cleanup below still runs.
        [&] {
            QVERIFY(p->waitForStarted());
            // Also ends when the child has stopped, so a start that fails early is noticed at once
            // and not after the full 60 seconds.
            QTRY_VERIFY_WITH_TIMEOUT(readLog(startupLog).join(QLatin1Char('\n')).contains(QLatin1String("list-painted"))
                                         || p->state() == QProcess::NotRunning,
                                     60000);
            // This check must stay ahead of the kill: QProcess gives process id 0 for a child that
            // has ended, and a kill sent to 0 signals the whole process group, the test included.
            QCOMPARE(p->state(), QProcess::Running);
            ::kill(pid_t(p->processId()), SIGTERM);
            // Leaves up to two minutes for the shutdown, since the program may still be writing
            // its files.
            QVERIFY(finished(p, 120000));
            // A child ended by the signal itself would report CrashExit. NormalExit shows that it
            // handled SIGTERM and left by its own way out.
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QCOMPARE(p->exitCode(), 0);
        }();
        // Reached with a living child when a check above failed; it is killed so that it does not
        // go on working in the folder.
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished();
        }
        // Read after the child has ended, so no later line can be missed.
        return readLog(log);
    }

    // A catalogue with `items` items.
    static bool makeCatalogue(const QString &path, int items)
    {
        if (!CreateDatabase(path, false))
            return false;
        auto c = db::Connection::open(path);
        // Items are numbered from 0: three items get the IDs <ID>0, <ID>1 and <ID>2.
        // catalogueMissingForOneRun later deletes <ID>0 by that name. The three placeholders take
        // ID, title and purchase date; the other columns have fixed values.
        for (int i = 0; i < items; ++i)
            c->execute(
                QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Category],[Publisher],[ISBNNumber],[Source],"
                               "[Genre],[Rating],[Condition],[Type],[Sold],[PublishDate],[PurchaseDate],"
                               "[Description],[FileLocation]) VALUES (?,?,'','','','','','','',1,0,'',?,'','');"),
                {QStringLiteral("<ID>%1").arg(i), QStringLiteral("Manual %1").arg(i), QDate(2011, 5, 6)});
        return true;
    }

    // Opens the file as a catalogue of its own, so using it on a backup also shows that the backup
    // can be opened and queried.
    static int itemsIn(const QString &path)
    {
        return db::Connection::open(path)->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt();
    }

    // Entries have the form "Database=..." and keep the written value, so tests can compare the
    // whole section before and after a run.
    static QStringList settingsOf(const QString &folder)
    {
        return ini::readSection(QDir(folder).filePath(QStringLiteral("config.ini")), QStringLiteral("Settings"));
    }

    // Waits for the child while this process keeps answering its own socket.
    static bool finished(QProcess *p, int ms = 20000)
    {
        // Needed first: a process that has already ended does not send the signal again, and the
        // spy would wait the whole time and report failure.
        if (p->state() == QProcess::NotRunning)
            return true;
        QSignalSpy spy(p, &QProcess::finished);
        // The spy waits in an event loop, which lets the listeners of this process run. A blocking
        // waitForFinished would leave a second instance without an answer.
        return spy.wait(ms);
    }

private slots:
    void initTestCase()
    {
        // The children make their tooltips as the installed program does.
        const QString bin = qEnvironmentVariable("KALVET_BIN_DIR");
        // The tool runs with the same XDG_CONFIG_HOME that start() gives the children; with
        // another one, the registration would go to a configuration folder they do not use.
        QProcess reg;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_logs.filePath(QStringLiteral("xdg")));
        reg.setProcessEnvironment(env);
        reg.start(QDir(bin).filePath(QStringLiteral("hoverly-register")),
                  {QDir(bin).filePath(QStringLiteral("libHoverly.so"))});
        // Also false when the tool could not be started at all.
        QVERIFY(reg.waitForFinished());
        QCOMPARE(reg.exitCode(), 0);
    }
    // Qt Test calls this before each test and each data row, so boxes recorded by an earlier one
    // are not counted again.
    void init() { TestAnswerer::reset(); }

    void secondStartRefusedAndFirstActivated()
    {
        const QString folder = makeProgramFolder(QStringLiteral("a"));
        QVERIFY(!folder.isEmpty());
        // The test process itself plays the running instance: it holds the lock and answers the
        // socket while the child is the second start.
        SingleInstance first(folder);
        QVERIFY(first.tryLock());
        int activations = 0;
        // Answering true tells the second start that the window was brought forward, so the
        // refusal is the one box it shows.
        QVERIFY(first.listen([&] {
            ++activations;
            return true;
        }));

        // Taken once lock and socket are in place, so the comparison below covers just what the
        // second start does.
        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("a.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        // Being refused is an ordinary end of the program, not an error, so the exit code is 0.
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
        // Answering false means that no window could be brought forward. The second start then
        // shows an error box after the refusal, in that order.
        QVERIFY(first.listen([] { return false; }));
        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("b.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(readLog(log),
                 (QStringList{kRefusal, QStringLiteral("Application Error\t48\tError# 5: Invalid procedure call or "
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
        // The second callback is what sets this case apart: its false leads to the "already
        // starting" text. The first callback is then not asked at all, so activations stays 0, and
        // no error box follows as it does in runningInstanceWithoutWindowIsReported.
        QVERIFY(first.listen(
            [&] {
                ++activations;
                return false;
            },
            [] { return false; }));
        const auto before = snapshot(folder);
        const QString log = m_logs.filePath(QStringLiteral("s.log"));
        QProcess *second = start(folder, log);
        QVERIFY(finished(second));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(readLog(log),
                 QStringList{QStringLiteral("Already Running\t4160\t") + kProductName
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
        // Just connects and drops the connection again, without sending a request. Each try waits
        // at most 100 ms, and the macro below repeats it.
        auto answers = [&socket] {
            QLocalSocket probe;
            probe.connectToServer(socket);
            return probe.waitForConnected(100);
        };
        // A socket that answers is not enough for the snapshot, because the start may still be
        // writing to the folder; the wait for "list-painted" must follow before it is taken.
        QTRY_VERIFY_WITH_TIMEOUT(answers(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(readLog(startupLog).join(QLatin1Char('\n')).contains(QLatin1String("list-painted")),
                                 20000);
        const QMap<QString, QString> before = snapshot(folder);

        const QString log2 = m_logs.filePath(QStringLiteral("c2.log"));
        QProcess *second = start(folder, log2);
        QVERIFY(finished(second));
        QCOMPARE(second->exitCode(), 0);
        // Only the refusal: the first instance found its window and came to the front.
        QCOMPARE(readLog(log2).join(QLatin1Char('|')), kRefusal);
        // Neither the second start nor the first one's answer to it may have changed the folder.
        QCOMPARE(snapshot(folder), before);
        QCOMPARE(first->state(), QProcess::Running);
        // A hard kill skips the program's own shutdown, which is fine here because the folder is
        // not looked at again.
        first->kill();
        QVERIFY(first->waitForFinished());
    }

    void lockOfACrashedInstanceIsTakenOver()
    {
        QTemporaryDir folder;
        // Used just for its paths: it never calls tryLock, so it holds nothing itself.
        SingleInstance crashed(folder.path());
        {
            QFile lock(crashed.lockPath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            // The first line is the process id. Linux ids go no higher than 4194304, so no process
            // can have this one, yet the number still fits a signed 32-bit integer.
            lock.write("2147483000\nKalvet\n\n"); // a process that is gone
        }
        {
            QFile sock(crashed.socketPath());
            // An empty plain file under the socket's name is enough to make that name taken when
            // listen is called.
            QVERIFY(sock.open(QIODevice::WriteOnly)); // a socket file left behind
        }
        SingleInstance next(folder.path());
        QVERIFY(next.tryLock());
        QVERIFY(next.listen([] { return true; }));
        // Shows that the takeover gave a real lock: while next holds it, a third instance for the
        // same folder is refused.
        SingleInstance third(folder.path());
        QVERIFY(!third.tryLock());
    }

    void activateBringsWindowBack()
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Something else"));
        other.show();
        // A visible window with a different title does not count as the main window.
        QVERIFY(!ActivateMainWindow());
        QWidget w;
        // The title continues after the product name, so the match cannot ask for the bare name.
        w.setWindowTitle(kProductName + QStringLiteral(" - No Connection Established"));
        w.showMinimized();
        QVERIFY(ActivateMainWindow());
        QVERIFY(!w.isMinimized());
        QVERIFY(w.isVisible());
    }

    // Runs Main with `folder` as program folder; returns the splash's status texts in order.
    QStringList runMain(const QString &folder, qint64 *elapsed = nullptr, bool *tickedInside = nullptr)
    {
        // Although it stands among the slots, Qt Test does not run this as a test, because it
        // takes a parameter and returns a value.
        SetAppPath(folder);
        frmSplash::SetSplashInterval(150);
        bool ticked = false;
        bool mainReturned = false;
        // The timer lives no longer than this call: a Main that returns at once leaves it unfired.
        QObject callScope;
        // Becomes true just when the timer fires while Main is still running, which shows that
        // Main handles events. A timer that fires after Main has returned sets it to false.
        QTimer::singleShot(20, &callScope, [&] { ticked = !mainReturned; });
        // Each status text is painted at once when set: record the splash label's paints.
        StatusRecorder recorder;
        // Installed before Main so that the first status text is caught as well.
        qApp->installEventFilter(&recorder);
        QElapsedTimer clock;
        clock.start();
        Main();
        mainReturned = true;
        // Both results are optional; callers that need just the texts pass neither pointer.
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
        // runMain sets the interval to 150 ms, so two ticks take about 300 ms; 290 leaves a little
        // room for timer inaccuracy.
        QVERIFY2(elapsed >= 290, qPrintable(QString::number(elapsed))); // two ticks of the splash
        // A first start: the new data.mdb is created, then opened.
        QCOMPARE(statuses.mid(statuses.indexOf(QStringLiteral("Loading application settings, please wait..."))),
                 (QStringList{QStringLiteral("Loading application settings, please wait..."),
                              QStringLiteral("Creating database, please wait..."),
                              QStringLiteral("Connecting to database, please wait..."),
                              QStringLiteral("Initializing image engine, please wait..."),
                              QStringLiteral("Initializing interface, please wait...")}));
        // The splash must be gone as an object, not just hidden, since hidden windows are listed
        // here too.
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmSplash *>(w));
        QVERIFY(frmMain::instance());
        QVERIFY(frmMain::instance()->isVisible());
        QVERIFY(!IsHourglassPointer());
        QCOMPARE(g.sConfigFile, QDir(folder.path()).filePath(QStringLiteral("config.ini")));
        QCOMPARE(g.sHelpFile, QDir(folder.path()).filePath(QStringLiteral("Help/Main.htm")));
        QCOMPARE(g.oImageExtensions.Keys(), (QStringList{"gif", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "pcx"}));
        // Each extension is stored with itself as both key and item.
        QCOMPARE(g.oImageExtensions.Items(), g.oImageExtensions.Keys());
        QCOMPARE(g.oDocumentExtensions.Keys(),
                 (QStringList{"doc", "docx", "xls", "xlsx", "txt", "rtf", "pdf", "html"}));
        QCOMPARE(g.oVideoExtensions.Keys(), (QStringList{"avi", "mpg", "mpeg", "wmv", "mov"}));
        QVERIFY(g.oFileSystem);
        // Errors raised in Main name basMain as their location, as the text in
        // runningInstanceWithoutWindowIsReported shows, so no box may contain that word.
        for (const RecordedBox &b : TestAnswerer::boxes())
            QVERIFY2(!b.prompt.contains(QLatin1String("basMain")), qPrintable(b.prompt));

        // The process-wide objects are released, the never-filled collections too.
        if (!g.oPublishers.Exists(QStringLiteral("Kalmbach")))
            g.oPublishers.Add(QStringLiteral("Kalmbach"), QStringLiteral("Kalmbach"));
        // By now oPublishers holds at least one entry, so the zero count below shows that a filled
        // collection is emptied. The sums are enough, as a count cannot be negative.
        FreeResources();
        QVERIFY(!g.oFileSystem);
        QCOMPARE(g.oImageExtensions.Count() + g.oDocumentExtensions.Count() + g.oVideoExtensions.Count(), 0);
        QCOMPARE(g.oPublishers.Count() + g.oSources.Count() + g.oConditions.Count(), 0);
        // The window outlives FreeResources and is deleted by the test. interruptedUpdateAtStart
        // relies on this when it expects instance() to be null.
        delete frmMain::instance();
    }

    void missingDatabaseIsNotConnected()
    {
        QTemporaryDir folder;
        QFile ini(QDir(folder.path()).filePath(QStringLiteral("config.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The folder "gone" is never made, so the setting points to a catalogue that cannot be
        // there.
        ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(folder.filePath("gone/trains.mdb")) + "\r\n");
        ini.close();
        QFile existing(QDir(folder.path()).filePath(QStringLiteral("data.mdb"))); // is not adopted
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        // Main runs in the test process, so settings loaded by an earlier test would still be in
        // g. A fresh object gives the state of a newly started program.
        g.settings = Settings();

        const QStringList statuses = runMain(folder.path());
        QVERIFY(!statuses.contains(QStringLiteral("Connecting to database, please wait...")));
        QVERIFY(!statuses.contains(QStringLiteral("Creating database, please wait...")));
        QVERIFY(statuses.contains(QStringLiteral("Initializing image engine, please wait...")));
        // The main window still comes up; a missing catalogue does not stop the start.
        QVERIFY(frmMain::instance());
        FreeResources();
        delete frmMain::instance();
    }

    // The folder that holds the catalogue goes away between two runs (renamed, as a disk that is
    // not connected): the program starts without a catalogue and says which one is missing, creates
    // and adopts none, keeps the setting and leaves the catalogue's last backup as it was. With the
    // folder back, the catalogue opens again and its backup follows it.
    void catalogueMissingForOneRun()
    {
        const QString folder = makeProgramFolder(QStringLiteral("missing"));
        QVERIFY(!folder.isEmpty());
        // Lies beside the program folder, not in it, so it can be renamed like a separate disk.
        const QString drive = m_programs.filePath(QStringLiteral("drive"));
        const QString catalogue = drive + QStringLiteral("/trains/data.mdb");
        QVERIFY(QDir().mkpath(QFileInfo(catalogue).path()));
        QVERIFY(makeCatalogue(catalogue, 3));
        {
            QFile ini(QDir(folder).filePath(QStringLiteral("config.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\n");
        }
        const QString backup = QDir(folder).filePath(QStringLiteral("Backup/data.mdb.bak"));

        QCOMPARE(runToTheEnd(folder), QStringList());
        QCOMPARE(itemsIn(backup), 3);
        // Kept byte for byte: a backup rewritten with the same three items could still differ
        // here.
        const QByteArray lastGoodBackup = readAll(backup);
        // Read after a complete run, so it holds what the program itself saved, not the single
        // line written above.
        const QStringList settings = settingsOf(folder);
        QVERIFY(settings.contains(QStringLiteral("Database=") + catalogue));

        QVERIFY(QDir().rename(drive + QStringLiteral("/trains"), drive + QStringLiteral("/trains-away")));
        const QStringList boxes = runToTheEnd(folder);
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes.first().startsWith(
                     QStringLiteral("Catalogue Not Found\t48\tThe catalogue \"%1\" cannot be found").arg(catalogue)),
                 qPrintable(boxes.first()));
        // The program must not fall back to a new data.mdb in its own folder.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("data.mdb"))));
        QCOMPARE(settingsOf(folder), settings);
        QCOMPARE(readAll(backup), lastGoodBackup);

        QVERIFY(QDir().rename(drive + QStringLiteral("/trains-away"), drive + QStringLiteral("/trains")));
        {
            // One of the three items is deleted so that the next backup can be told from the old
            // one: it must hold 2, not 3. The block ends the use of the connection before the
            // child opens the file.
            auto c = db::Connection::open(catalogue);
            c->execute(QStringLiteral("DELETE * FROM [Documents] WHERE [ID]='<ID>0';"));
        }
        QCOMPARE(runToTheEnd(folder), QStringList());
        QCOMPARE(itemsIn(backup), 2);
        // The new backup replaced the earlier one under the same name, and nothing else was left
        // in the folder.
        QCOMPARE(QDir(QDir(folder).filePath(QStringLiteral("Backup"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("data.mdb.bak")});
    }

    // A relative setting names a file of the program folder, also when the program is started from
    // another folder (a launcher, a shell in the home folder, "/"); it is saved as it was written.
    void relativeSettingFromAnotherFolder()
    {
        const QString folder = makeProgramFolder(QStringLiteral("relative"));
        QVERIFY(!folder.isEmpty());
        QVERIFY(makeCatalogue(QDir(folder).filePath(QStringLiteral("trains.mdb")), 4));
        {
            QFile ini(QDir(folder).filePath(QStringLiteral("config.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\r\nDatabase=trains.mdb\r\n");
        }
        // From "/", a name resolved against the working folder would mean /trains.mdb. The four
        // items in the backup show that the file in the program folder was opened.
        QCOMPARE(runToTheEnd(folder, QStringLiteral("/")), QStringList());
        QCOMPARE(itemsIn(QDir(folder).filePath(QStringLiteral("Backup/trains.mdb.bak"))), 4);
        // contains compares whole entries, so a setting saved as an absolute path would fail here.
        QVERIFY(settingsOf(folder).contains(QStringLiteral("Database=trains.mdb")));
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("data.mdb"))));
    }

    // A folder where the catalogue should be is named as a folder, whether the settings name it or
    // it is the program folder's own data.mdb; the program runs without a catalogue and ends.
    void folderNamedAsTheCatalogue_data()
    {
        QTest::addColumn<bool>("named");
        QTest::newRow("named in the settings") << true;
        QTest::newRow("the program folder's data.mdb") << false;
    }
    void folderNamedAsTheCatalogue()
    {
        QFETCH(bool, named);
        // The two rows need separate folders, because the first row's files are still there when
        // the second one runs.
        const QString folder = makeProgramFolder(named ? QStringLiteral("folder-named") : QStringLiteral("folder-own"));
        QVERIFY(!folder.isEmpty());
        const QString catalogue = QDir(folder).filePath(QStringLiteral("data.mdb"));
        // Makes a folder, not a file, under the catalogue's name.
        QVERIFY(QDir().mkpath(catalogue));
        if (named) {
            QFile ini(QDir(folder).filePath(QStringLiteral("config.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\n");
        }
        // A first start (no settings) also welcomes the user.
        const QStringList boxes = runToTheEnd(folder);
        // Picks out the boxes about the catalogue. With the setting there is one box in all;
        // without a config.ini the welcome makes it two, and it does not match this pattern.
        const QStringList told = boxes.filter(QRegularExpression(QStringLiteral("^(Not a Catalogue|Catalogue)")));
        QVERIFY2(told.size() == 1 && boxes.size() == (named ? 1 : 2), qPrintable(boxes.join(QLatin1Char('\n'))));
        QVERIFY2(told.first().startsWith(
                     QStringLiteral("Not a Catalogue\t48\t\"%1\" is a folder, not a catalogue file").arg(catalogue)),
                 qPrintable(told.first()));
        QVERIFY(QFileInfo(catalogue).isDir());
        // Without an open catalogue there is nothing to back up, so not even the Backup folder is
        // made.
        QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Backup"))));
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
        // A failing QVERIFY in here leaves just the lambda; the failure is recorded, but the test
        // goes on.
        const auto write = [&](const QString &name, const QByteArray &bytes) {
            QFile f(QDir(folder.path()).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".patchwell-backup")));
        // The state in mid-swap: the new program is in place with the old one kept in the backup
        // folder, and libnew.so came with the update, so it has no older copy.
        write(QStringLiteral("Kalvet"), "new program");
        write(QStringLiteral("libnew.so"), "new library");
        write(QStringLiteral(".patchwell-backup/Kalvet"), "old program");
        // Must follow the two writes above, as the entries carry the inodes of the files now in
        // place. False marks a file that replaced an older one, true a file that was not there
        // before.
        write(QStringLiteral(".patchwell-backup/swap.lst"),
              SwapListText({swapEntry(false, QDir(folder.path()).filePath(QStringLiteral("Kalvet"))),
                            swapEntry(true, QDir(folder.path()).filePath(QStringLiteral("libnew.so")))}));
        // Creating the object does not take the lock; tryLock does, in one row. It stays held
        // until the test ends, so Main meets it.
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
            // Equal snapshots mean that no config.ini was written either, and that the half-done
            // swap is exactly as it was.
            QCOMPARE(snapshot(folder.path()), before);
            QVERIFY(!QFile::exists(catalogue));
            return;
        }
        QVERIFY(frmMain::instance());
        QFile program(QDir(folder.path()).filePath(QStringLiteral("Kalvet")));
        QVERIFY(program.open(QIODevice::ReadOnly));
        // The undo treats the entries differently: the replaced file gets its old content back,
        // while the added libnew.so is removed and the emptied backup folder goes too.
        QCOMPARE(program.readAll(), QByteArray("old program"));
        QVERIFY(!QFile::exists(QDir(folder.path()).filePath(QStringLiteral("libnew.so"))));
        QVERIFY(!QFileInfo::exists(QDir(folder.path()).filePath(QStringLiteral(".patchwell-backup"))));
        QVERIFY(QFile::exists(catalogue));
        FreeResources();
        delete frmMain::instance();
    }

    // A list of a swap that is not whole, or not one a swap writes, is never acted on: the start
    // goes on, nothing such a list names is deleted, no link is followed, and the files kept from
    // before the update that no list accounts for are set aside where the user is told to look,
    // never deleted. A name too long to exist counts as absent and holds nothing up.
    void damagedOrPlantedSwapList_data()
    {
        // programAfter is the content of Kalvet after the start: "new program" when the list was
        // ignored, "old program" when it was carried out. setAside tells whether the kept files
        // are moved to a leftovers folder with a notice.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("programAfter");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("CRLF line ends") << "crlf" << QByteArray("new program") << true;
        QTest::newRow("cut in the middle of a line") << "cut" << QByteArray("new program") << true;
        QTest::newRow("garbage") << "garbage" << QByteArray("new program") << true;
        // The planted rows keep no old program in the backup folder, so there is nothing to set
        // aside and no notice is due.
        QTest::newRow("planted: the user's files") << "user files" << QByteArray("new program") << false;
        QTest::newRow("planted: a program the swap did not make") << "program" << QByteArray("new program") << false;
        QTest::newRow("planted: a list through a link") << "list link" << QByteArray("new program") << false;
        QTest::newRow("planted: the backup folder a link") << "folder link" << QByteArray("new program") << false;
        // The name has 256 characters, one more than Linux file systems commonly allow. The rest
        // of the list is sound, so the old program is put back.
        QTest::newRow("a name too long to exist") << "long name" << QByteArray("old program") << false;
    }
    void damagedOrPlantedSwapList()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, programAfter);
        QFETCH(bool, setAside);
        // The second folder stands for places beyond the program folder that a link could lead to.
        QTemporaryDir folder, outside;
        const QDir dir(folder.path());
        const auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        const QString backup = dir.filePath(QStringLiteral(".patchwell-backup"));
        const QString program = dir.filePath(QStringLiteral("Kalvet"));
        const QString catalogue = dir.filePath(QStringLiteral("data.mdb"));
        const QString config = dir.filePath(QStringLiteral("config.ini"));
        write(config, "[Settings]\r\nDatabase=" + QFile::encodeName(catalogue) + "\r\n");
        QVERIFY(CreateDatabase(catalogue, true));
        write(program, "new program");
        write(dir.filePath(QStringLiteral("libnew.so")), "new library");
        write(outside.filePath(QStringLiteral("keep.txt")), "the user's file");
        // If this list were followed, the program would be deleted: it names Kalvet as a newly
        // added file and has its true device and inode. Both link rows lead to it.
        const QByteArray takesTheProgram = SwapListText({swapEntry(true, program)});
        write(outside.filePath(QStringLiteral("swap.lst")), takesTheProgram);
        if (kind == QLatin1String("folder link")) {
            QVERIFY(QFile::link(outside.path(), backup));
        } else {
            QVERIFY(dir.mkdir(QStringLiteral(".patchwell-backup")));
        }
        const QString list = backup + QStringLiteral("/swap.lst");
        // The list as a finished swap would write it; the damaged variants below are made from it.
        const QByteArray whole =
            SwapListText({swapEntry(false, program), swapEntry(true, dir.filePath(QStringLiteral("libnew.so")))});
        // Just these kinds have a file from before the update; in the others the folder holds at
        // most the list.
        if (kind == QLatin1String("crlf") || kind == QLatin1String("cut") || kind == QLatin1String("garbage")
            || kind == QLatin1String("long name"))
            write(backup + QStringLiteral("/Kalvet"), "old program");
        // For "cut", the text ends nine bytes after the first line end: with that line end at
        // index 40, left(50) keeps bytes 0 to 49. For "user files", the entries carry the true
        // inodes of catalogue and settings, so matching identity alone must not be enough to
        // delete them.
        if (kind == QLatin1String("crlf"))
            write(list, QByteArray(whole).replace("\n", "\r\n"));
        else if (kind == QLatin1String("cut"))
            write(list, whole.left(whole.indexOf('\n') + 10));
        else if (kind == QLatin1String("garbage"))
            write(list, QByteArray("PK\x03\x04") + QByteArray(300, '\xa5') + "\n");
        else if (kind == QLatin1String("user files"))
            write(list, SwapListText({swapEntry(true, catalogue), swapEntry(true, config)}));
        else if (kind == QLatin1String("program")) {
            // Same name and device, but an inode one higher: the entry describes a different file
            // from the one now in place.
            SwapEntry other = swapEntry(true, program);
            ++other.inode;
            write(list, SwapListText({other}));
        } else if (kind == QLatin1String("list link"))
            QVERIFY(QFile::link(outside.filePath(QStringLiteral("swap.lst")), list));
        else if (kind == QLatin1String("long name"))
            write(list, SwapListText({swapEntry(false, program), {true, 1, 1, QString(256, QLatin1Char('n'))}}));
        // The inode shows whether the catalogue is still the same file. Its bytes are not
        // compared, as it is opened during the run.
        struct stat catalogueBefore {};
        QCOMPARE(::stat(QFile::encodeName(catalogue).constData(), &catalogueBefore), 0);
        const QByteArray configBefore = [&] {
            QFile f(config);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        TestAnswerer::reset();
        g.settings = Settings();

        runMain(folder.path());
        QVERIFY(frmMain::instance());
        // Released before the checks, so a failing check does not leave a window behind for the
        // next row.
        FreeResources();
        delete frmMain::instance();

        // The marker text makes a missing file differ from an empty one in a comparison.
        const auto read = [](const QString &path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
        };
        QCOMPARE(read(program), programAfter);
        struct stat catalogueAfter {};
        QCOMPARE(::stat(QFile::encodeName(catalogue).constData(), &catalogueAfter), 0);
        QCOMPARE(catalogueAfter.st_ino, catalogueBefore.st_ino);
        QCOMPARE(read(config), configBefore);
        QCOMPARE(read(outside.filePath(QStringLiteral("keep.txt"))), QByteArray("the user's file"));
        QCOMPARE(read(outside.filePath(QStringLiteral("swap.lst"))), takesTheProgram);
        // exists follows links and is also false for a link whose target is gone, so the link
        // itself is checked for separately.
        QVERIFY(!QFileInfo::exists(backup) && !QFileInfo(backup).isSymLink());

        // Filtered by title, so other boxes shown during the start do not disturb the count.
        QList<RecordedBox> notices;
        for (const RecordedBox &b : TestAnswerer::boxes())
            if (b.title == QLatin1String("Kalvet - Update Not Finished"))
                notices << b;
        // The end of the folder's name varies, so it is found by pattern and its real name is used
        // for the notice below.
        const QStringList aside = dir.entryList({QStringLiteral("Update leftovers *")}, QDir::Dirs);
        if (!setAside) {
            QCOMPARE(notices.size(), 0);
            QCOMPARE(aside, QStringList());
            return;
        }
        QCOMPARE(aside.size(), 1);
        // The kept file was moved with its content intact, so the user can still copy it back.
        QCOMPARE(read(dir.filePath(aside.first() + QStringLiteral("/Kalvet"))), QByteArray("old program"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices[0].style, 48);
        QCOMPARE(notices[0].prompt,
                 QStringLiteral("An update of Kalvet was cut off, and the list of the files it swapped is missing or "
                                "damaged, so they were not put back. The files it kept from the version before it are "
                                "now in \"%1\": Kalvet.\r\n\r\nIf Kalvet does not work as before, copy them into the "
                                "program folder, replacing the files there, or install Kalvet again.")
                     .arg(dir.filePath(aside.first())));
    }
};

KALVET_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
