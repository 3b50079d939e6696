#include "platform/shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
ShellLauncher &launcherInPlace()
{
    static ShellLauncher launcher;
    return launcher;
}

ShellOpenWatcher &openWatcher()
{
    static ShellOpenWatcher watcher;
    return watcher;
}

bool isAllowedScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ftp")
           || scheme == QLatin1String("mailto");
}

// The shell's answer for a path that is not there or cannot be read.
int pathProblem(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::stat(native.constData(), &st) != 0) {
        if (errno == EACCES)
            return shell::SE_ERR_ACCESSDENIED;
        const QString parent = QFileInfo(path).absolutePath();
        return QFileInfo(parent).isDir() ? shell::ERROR_FILE_NOT_FOUND : shell::ERROR_PATH_NOT_FOUND;
    }
    if (::access(native.constData(), R_OK) != 0)
        return shell::SE_ERR_ACCESSDENIED;
    return 0;
}

// Whether `authority` (a link's text up to its first "/", "?" or "#") names a host: dotted labels
// of letters, digits and hyphens whose last label begins with a letter, "localhost", or a dotted
// IPv4 address; then an optional ":" and port.
bool namesHost(const QString &authority)
{
    static const QRegularExpression hostAndPort(QStringLiteral("^([^:]+)(:[0-9]{1,5})?$"));
    const QRegularExpressionMatch m = hostAndPort.match(authority);
    if (!m.hasMatch())
        return false;
    const QString host = m.captured(1);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList labels = host.split(QLatin1Char('.'));
    if (labels.size() < 2)
        return false;
    bool allNumeric = true;
    for (const QString &label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-'))
            || label.endsWith(QLatin1Char('-')))
            return false;
        for (QChar c : label) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('-'))
                return false;
            if (!c.isDigit())
                allNumeric = false;
        }
    }
    if (allNumeric) {
        if (labels.size() != 4)
            return false;
        for (const QString &label : labels)
            if (label.size() > 3 || label.toInt() > 255)
                return false;
        return true;
    }
    return labels.last().size() >= 2 && labels.last().at(0).isLetter();
}

// How long after the hand-over the desktop's opener may still say that it found no program.
constexpr int kOpenerVerdictMs = 10000;

// Hands the target to the desktop. With xdg-open its exit status tells whether a program took
// the target; without it Qt looks for a browser or opener of its own.
bool launchWithDesktop(const QUrl &url, const ShellLaunchFailed &launchFailed)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    // One argument, never a command line. The process is not parented: a program it starts in the
    // foreground outlives this one.
    auto *process = new QProcess;
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    process->start();
    if (!process->waitForStarted(5000)) {
        delete process;
        return false;
    }
    QElapsedTimer since;
    since.start();
    QObject::connect(
        process, &QProcess::finished, process, [process, since, launchFailed](int code, QProcess::ExitStatus status) {
            process->deleteLater();
            if (status == QProcess::NormalExit && code != 0 && since.elapsed() < kOpenerVerdictMs && launchFailed)
                launchFailed(shell::SE_ERR_NOASSOC);
        });
    return true;
}
} // namespace

QUrl WebLinkUrl(const QString &link)
{
    const QString t = link.trimmed();
    if (t.isEmpty())
        return QUrl();
    static const QRegularExpression schemed(QStringLiteral("^([A-Za-z][A-Za-z0-9+.\\-]*):"));
    const QRegularExpressionMatch m = schemed.match(t);
    // "trains.com:8080" names a host and a port, not a scheme.
    const bool hasScheme = m.hasMatch() && !m.captured(1).contains(QLatin1Char('.'))
                           && m.captured(1).compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0;
    if (hasScheme) {
        const QString scheme = m.captured(1).toLower();
        if (!isAllowedScheme(scheme))
            return QUrl();
        const QUrl url(t, QUrl::TolerantMode);
        if (!url.isValid())
            return QUrl();
        if (scheme == QLatin1String("mailto"))
            return url.path().isEmpty() ? QUrl() : url;
        return url.host().isEmpty() ? QUrl() : url;
    }
    static const QRegularExpression authorityEnd(QStringLiteral("[/?#]"));
    const qsizetype end = t.indexOf(authorityEnd);
    if (!namesHost(end < 0 ? t : t.left(end)))
        return QUrl();
    const QUrl url(QStringLiteral("http://") + t, QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

QUrl ShellTargetUrl(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return QUrl();
    if (t.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(QDir::cleanPath(t));
    if (t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(t, QUrl::StrictMode);
        return url.isValid() && url.isLocalFile() && url.host().isEmpty() ? QUrl::fromLocalFile(url.toLocalFile())
                                                                          : QUrl();
    }
    return WebLinkUrl(t);
}

int ShellExecuteOpen(const QString &target, int showMode, const ShellLaunchFailed &launchFailed)
{
    ShellOpenRequest rec{target, ShellTargetUrl(target), showMode, 0};
    if (!rec.url.isValid())
        rec.result = shell::ERROR_FILE_NOT_FOUND; // neither an allowed link nor a path
    else if (rec.url.isLocalFile())
        rec.result = pathProblem(rec.url.toLocalFile());
    if (rec.result == 0) {
        const ShellLauncher &launcher = launcherInPlace();
        const bool launched = launcher ? launcher(rec.url, launchFailed) : launchWithDesktop(rec.url, launchFailed);
        rec.result = launched ? shell::kSuccess : shell::SE_ERR_NOASSOC;
    }
    if (const ShellOpenWatcher &watcher = openWatcher())
        watcher(rec);
    return rec.result;
}

ShellLauncher SetShellLauncher(ShellLauncher launcher) { return std::exchange(launcherInPlace(), std::move(launcher)); }

ShellOpenWatcher SetShellOpenWatcher(ShellOpenWatcher watcher)
{
    return std::exchange(openWatcher(), std::move(watcher));
}
