// Opening a file, a folder or a link with the desktop's default application. Only http, https,
// ftp and mailto links and real file paths are opened; nothing is ever run as a command line.
// Results follow the original shell call: above 32 means success, 0 to 32 name the failure.
// Under the test answerer nothing is launched: every request is recorded instead.
#pragma once
#include <QList>
#include <QString>
#include <QUrl>
#include <functional>

namespace shell {
constexpr int ERROR_OUT_OF_MEMORY = 0;
constexpr int ERROR_FILE_NOT_FOUND = 2;
constexpr int ERROR_PATH_NOT_FOUND = 3;
constexpr int SE_ERR_ACCESSDENIED = 5;
constexpr int SE_ERR_OOM = 8;
constexpr int ERROR_BAD_FORMAT = 11;
constexpr int SE_ERR_SHARE = 26;
constexpr int SE_ERR_ASSOCINCOMPLETE = 27;
constexpr int SE_ERR_DDETIMEOUT = 28;
constexpr int SE_ERR_DDEFAIL = 29;
constexpr int SE_ERR_DDEBUSY = 30;
constexpr int SE_ERR_NOASSOC = 31;
constexpr int SE_ERR_DLLNOTFOUND = 32;
constexpr int kSuccess = 42;

constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOWDEFAULT = 10;
} // namespace shell

// Called when the desktop, after the request was handed over, found no program for it.
using ShellLaunchFailed = std::function<void(int result)>;

// Opens `target` (a link or a file or folder path) with its default action; returns the
// result code. `showMode` is kept for the record; the desktop decides how the window shows.
// The desktop's opener may find only after a moment that no program handles the target (no
// browser, no viewer for the type); `launchFailed` then hears of it with SE_ERR_NOASSOC.
int ShellExecuteOpen(const QString &target, int showMode = shell::SW_SHOWDEFAULT,
                     const ShellLaunchFailed &launchFailed = {});

// The one rule for a web address, wherever a link is opened or written: http, https and ftp
// links with a host and mailto links stand as they are; a link without a scheme that names a
// host ("www.trains.com", "trains.com", "trains.com:8080/layouts") is an http link. Any other
// scheme (javascript:, file:, data:, ...) and text that names no host give an invalid URL.
QUrl WebLinkUrl(const QString &link);

// The link or local file that `target` stands for: an absolute path or a local file: URL, else
// a web address by the rule above; an invalid URL for anything else.
QUrl ShellTargetUrl(const QString &target);

struct RecordedShellOpen {
    QString target;
    QUrl url;
    int showMode = 0;
    int result = 0;
};

// Stands in for the desktop in tests (active while the test answerer is).
class ShellRecorder {
public:
    // The next launch results (true: the desktop opened it; false: no application for it).
    static void queueLaunchResult(bool launched);
    static const QList<RecordedShellOpen> &opened();
    static void reset();
    static void record(const RecordedShellOpen &open);
    static bool nextLaunchResult();
    // Hands requests to the desktop's real opener even while the answerer is active, so that a
    // test can put its own opener on the PATH.
    static void setLaunchForReal(bool real);
    static bool launchForReal();
};
