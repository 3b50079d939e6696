#include "app/basMain.h"

#include "core/basMain.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/ErrorTrap.h"
#include "core/basImage.h"
#include "core/basSettings.h"
#include "core/StartupTiming.h"
#include "dialogs/frmSplash.h"
#include "mainwindow/frmMain.h"
#include "platform/listview.h"
#include "platform/apppath.h"
#include "platform/fonts.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/quitsignals.h"
#include "platform/singleinstance.h"
#include "platform/vberror.h"
#include "updater/UpdateLock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QSessionManager>
#include <QTimer>
#include <memory>

namespace {
// Held for the whole run once this process is the running instance.
std::unique_ptr<SingleInstance> s_instance;
// A signal to end came before the main window existed.
bool s_quitBeforeWindow = false;

// A signal to end the program: the main window's shutdown, as its close would run it.
void quitRequested()
{
    if (frmMain *window = frmMain::instance())
        window->RequestUnload();
    else
        s_quitBeforeWindow = true;
}

const char *const kImageExtensions[] = {"gif", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "pcx"};
const char *const kDocumentExtensions[] = {"doc", "docx", "xls", "xlsx", "txt", "rtf", "pdf", "html"};
const char *const kVideoExtensions[] = {"avi", "mpg", "mpeg", "wmv", "mov"};

template <size_t N>
void fillExtensions(Dictionary<QString> &set, const char *const (&list)[N])
{
    for (const char *ext : list) {
        const QString e = QString::fromLatin1(ext);
        set.Add(e, e);
    }
}

void setStatus(frmSplash *splash, const QString &text)
{
    if (splash)
        splash->setStatus(text);
}

// Waits, handling window events, until the splash's timer has switched itself off.
void waitForSplashTimer(frmSplash *splash)
{
    QPointer<frmSplash> alive(splash);
    if (!alive || !alive->timerActive())
        return;
    QEventLoop loop;
    // Queued, so the splash's own tick handler has finished first.
    QObject::connect(splash, &frmSplash::timerStopped, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QObject::connect(splash, &QObject::destroyed, &loop, &QEventLoop::quit);
    // A timer switched off outside its own tick is noticed too.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &loop, [&loop, alive] {
        if (!alive || !alive->timerActive())
            loop.quit();
    });
    guard.start(100);
    loop.exec();
}
} // namespace

bool InitializeCommonControls() { return true; }

bool ActivateMainWindow()
{
    // The main window's caption starts with the product name and may carry a suffix (no
    // connection): the window itself is the one to find, whatever its caption says now.
    QWidget *found = frmMain::instance();
    if (!found) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle().startsWith(kProductName) && !qobject_cast<QMessageBox *>(w)) {
                found = w;
                if (w->isVisible())
                    break;
            }
        }
    }
    if (!found)
        return false;
    if (frmMain *main = frmMain::instance(); main && main->trayWindow())
        main->RestoreFolded();
    else if (found->isMinimized())
        found->showNormal();
    else
        found->show();
    // A modal window open in the program takes the keys: it comes to the front, not its owner.
    QWidget *front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : found;
    front->raise();
    front->activateWindow();
    return true;
}

void Main()
{
    int line = 0;
    frmSplash *splash = nullptr;
    const bool ran = trappedRanAtLine(QStringLiteral("Tovrin - basMain.Main"), line, [&] {
        line = 1;
        SetHourglassPointer();

        line = 2;
        auto instance = std::make_unique<SingleInstance>(AppPath());
        if (!instance->tryLock()) {
            // A running instance that is still starting has no window to bring forward yet: the
            // user learns that, once, rather than an error.
            if (!instance->askRunningIsReady()) {
                MsgBox(kProductName
                           + QStringLiteral(" is already starting. Its window appears as soon as it is ready."),
                       vb::vbOKOnly | vb::vbInformation | vb::vbSystemModal, QStringLiteral("Already Running"));
                SetDefaultPointer();
                return;
            }
            // Above every window: the running instance may raise its own window while this box waits.
            MsgBox(kProductName + QStringLiteral(" is already running."),
                   vb::vbOKOnly | vb::vbInformation | vb::vbSystemModal, QStringLiteral("Already Running"));
            if (!instance->askRunningToActivate())
                raiseError(vberr::InvalidProcedureCall);
            SetDefaultPointer();
            return;
        }
        instance->listen(ActivateMainWindow, [] { return frmMain::instance() != nullptr; });
        s_instance = std::move(instance);
        // An update cut off in the middle of its swap is undone before any file is read, so the
        // program never runs with the files of two versions.
        if (QString message; !FinishInterruptedUpdate(AppPath(), &message)) {
            MsgBox(message, vb::vbOKOnly | vb::vbCritical, QStringLiteral("Kalvet - Update Not Finished"));
            SetDefaultPointer();
            return;
        } else if (!message.isEmpty()) {
            // Files no list accounted for were set aside: the user learns where, and the start goes on.
            MsgBox(message, vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Kalvet - Update Not Finished"));
        }

        line = 3;
        InitializeCommonControls();

        line = 4;
        g.oFileSystem = std::make_unique<FileSystemObject>();
        // Temporary copies of runs that were killed (extracted files, report pictures) go now.
        RemoveAbandonedTempFolders();

        line = 5;
        g.sHelpFile = g.oFileSystem->BuildPath(AppPath(), QStringLiteral("Help/Main.htm"));

        line = 6;
        splash = new frmSplash;
        splash->show();

        line = 7;
        g.sConfigFile = g.oFileSystem->BuildPath(AppPath(), QStringLiteral("config.ini"));

        line = 8;
        setStatus(splash, QStringLiteral("Loading application settings, please wait..."));

        line = 9;
        fillExtensions(g.oImageExtensions, kImageExtensions);
        fillExtensions(g.oDocumentExtensions, kDocumentExtensions);
        fillExtensions(g.oVideoExtensions, kVideoExtensions);

        line = 10;
        LoadApplicationSettings([splash](const QString &text) { setStatus(splash, text); });

        line = 11;
        // What killed compactions and backups left behind goes before the catalogue is opened.
        RemoveUnfinishedCopies(g.settings.Database);
        if (g.oFileSystem->FileExists(g.settings.Database)) {
            setStatus(splash, QStringLiteral("Connecting to database, please wait..."));
            OpenDatabase(g.settings.Database);
        }

        line = 12;
        setStatus(splash, QStringLiteral("Initializing image engine, please wait..."));
        InitializeCRC32();

        line = 13;
        setStatus(splash, QStringLiteral("Initializing interface, please wait..."));

        line = 14;
        QElapsedTimer splashWait;
        splashWait.start();
        waitForSplashTimer(splash);
        StartupTiming::splashWaited(splashWait.elapsed());

        line = 15;
        UnloadForm(splash);

        line = 16;
        // The window's unload ends the process (FreeResources is its last core step).
        // A large category shows the window while it loads, so what paints it is watched first.
        StartupTiming::watchFirstPaint(QStringLiteral("lstItemViewer"));
        StartupTiming::watchStalls();
        frmMain::SetShowDuringFirstLoad(true);
        auto *main = new frmMain;
        frmMain::SetShowDuringFirstLoad(false);
        StartupTiming::listLoaded(main->findChild<ListView *>(QStringLiteral("lstItemViewer"))->Count());
        // Closed while its load ran, the window has already been shut down.
        if (!main->IsUnloaded())
            main->show();

        line = 17;
        SetDefaultPointer();
    });
    if (!ran)
        UnloadForm(splash);
}

int KalvetMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(kProductName);
    QApplication::setApplicationVersion(QStringLiteral(KALVET_VERSION));
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
    RegisterProgramFonts();

    // A signal to end (from the system, a terminal or the session) and the end of the session run
    // the same shutdown as closing the window, once.
    quitsignals::install([](int) { quitRequested(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager &manager) {
        // The next session starts the program from its start-at-logon entry, if at all.
        manager.setRestartHint(QSessionManager::RestartNever);
        if (frmMain *window = frmMain::instance())
            window->CommitData();
    });

    Main();
    frmMain *window = frmMain::instance();
    if (!window)
        return 0; // refused or failed: the program ends without its window
    if (s_quitBeforeWindow)
        window->RequestUnload();
    // A window closed while it was still being made ended its shutdown before the event loop ran.
    const int code = window->IsUnloaded() ? 0 : app.exec();
    // The event loop also ends without the window's shutdown when the session manager quits the
    // program: the shutdown runs now, once.
    if (frmMain::instance() == window && !window->IsUnloaded())
        window->UnloadNow();
    s_instance.reset();
    return code;
}
