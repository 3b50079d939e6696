// Opening a file, a folder or a link with the desktop's default application. Only http, https,
// ftp and mailto links and real file paths are opened; nothing is ever run as a command line.
// Results follow the original shell call: above 32 means success, 0 to 32 name the failure.
// A launcher put in place of the desktop's opener opens what is asked instead of it, and a watcher
// hears of every request with its result.
#pragma once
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

// One request ShellExecuteOpen answered.
struct ShellOpenRequest {
    QString target;
    QUrl url;
    int showMode = 0;
    int result = 0;
};

// Opens `url` in place of the desktop's opener: true when it was opened, false when no program
// handles it (launchFailed may also hear of that later, as from the desktop).
using ShellLauncher = std::function<bool(const QUrl &url, const ShellLaunchFailed &launchFailed)>;
// Puts `launcher` in place of the desktop's opener; an empty one puts the opener back. Returns the
// one replaced.
ShellLauncher SetShellLauncher(ShellLauncher launcher);

// Hears of every request ShellExecuteOpen answered, with its result.
using ShellOpenWatcher = std::function<void(const ShellOpenRequest &request)>;
ShellOpenWatcher SetShellOpenWatcher(ShellOpenWatcher watcher);
