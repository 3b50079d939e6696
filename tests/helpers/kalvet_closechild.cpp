// The real program, with a hand that ends it while its item list is loading. The shutdown test
// runs it as a child process. The environment says where and how:
//   KALVET_CHILD_FOLDER  the program folder (config.ini, data.mdb, Backup/)
//   KALVET_CHILD_ACTION  close (the window's close button), exit (File > Exit), close-exit (both,
//                        one after the other), quit (the session manager's quit), or wait (nothing:
//                        the test sends a signal)
//   KALVET_CHILD_DELAY   milliseconds after the load started
//   KALVET_CHILD_WHEN    start (the load of the window's start) or click (a load the user starts
//                        by a click on "All Items" once the program runs)
// It prints "loading" when that load starts, "acting mid-load" (or "acting", once the load has
// ended) and "acted" once it has done its part.
#include "app/basMain.h"
#include "mainwindow/frmMain.h"
#include <QTreeWidget>
#include "platform/apppath.h"
#include "support/programswitches.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <memory>

namespace {

void act(const QByteArray &action)
{
    frmMain *window = frmMain::instance();
    std::printf(window->runFlags().bLoading ? "acting mid-load\n" : "acting\n");
    std::fflush(stdout);
    if (action == "close") {
        window->close();
    } else if (action == "exit") {
        window->mnuFileExit_Click();
    } else if (action == "close-exit") {
        window->close();
        window->mnuFileExit_Click();
    } else if (action == "quit") {
        QCoreApplication::quit();
    }
    std::printf("acted\n");
    std::fflush(stdout);
}

// Runs as the application object is made, before the program's start-up.
void watchTheLoad()
{
    ApplyProgramSwitches();
    SetAppPath(qEnvironmentVariable("KALVET_CHILD_FOLDER"));
    const QByteArray action = qgetenv("KALVET_CHILD_ACTION");
    const int delay = qEnvironmentVariableIntValue("KALVET_CHILD_DELAY");
    const bool click = qgetenv("KALVET_CHILD_WHEN") == "click";
    auto *poll = new QTimer(QCoreApplication::instance());
    struct Progress {
        bool clicked = false;
        QElapsedTimer since;
    };
    auto progress = std::make_shared<Progress>();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, progress, action, delay, click] {
        frmMain *window = frmMain::instance();
        if (!window)
            return;
        const bool running = QThread::currentThread()->loopLevel() >= 1;
        if (click && !progress->clicked) {
            if (!running || window->runFlags().bLoading)
                return;
            progress->clicked = true;
            QTimer::singleShot(0, window, [window] {
                window->tvwMain_NodeClick(window->findChild<QTreeWidget *>(QStringLiteral("tvwMain"))->topLevelItem(0));
            });
            return;
        }
        if (!progress->since.isValid()) {
            if (!window->runFlags().bLoading)
                return;
            progress->since.start();
            std::printf("loading\n");
            std::fflush(stdout);
        }
        // The early moments (up to 100 ms, which the test expects inside the load) act at the first
        // tick that sees the load running: a starved timer must not let the load finish first.
        if (delay > 100 && progress->since.elapsed() < delay)
            return;
        poll->stop();
        act(action);
    });
    poll->start(1);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchTheLoad)

int main(int argc, char **argv) { return KalvetMain(argc, argv); }
