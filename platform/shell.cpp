#include "platform/shell.h"

#include "platform/testanswerer.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QQueue>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct RecorderState {
    QQueue<bool> results;
    QList<RecordedShellOpen> opened;
};
RecorderState &recorder()
{
    static RecorderState s;
    return s;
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
} // namespace

QUrl ShellTargetUrl(const QString &target)
{
    const QString t = target.trimmed();
    if (t.isEmpty())
        return QUrl();
    if (t.startsWith(QLatin1Char('/')))
        return QUrl::fromLocalFile(QDir::cleanPath(t));
    if (t.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QUrl(QStringLiteral("http://") + t, QUrl::StrictMode);
    if (!t.contains(QLatin1Char(':')))   // a name relative to the current folder
        return QUrl::fromLocalFile(QFileInfo(t).absoluteFilePath());
    const QUrl url(t, QUrl::StrictMode);
    if (!url.isValid())
        return QUrl();
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("file"))
        return url.isLocalFile() && url.host().isEmpty() ? QUrl::fromLocalFile(url.toLocalFile()) : QUrl();
    if (!isAllowedScheme(scheme))
        return QUrl();
    if (scheme != QLatin1String("mailto") && url.host().isEmpty())
        return QUrl();
    return url;
}

int ShellExecuteOpen(const QString &target, int showMode)
{
    RecordedShellOpen rec{target, ShellTargetUrl(target), showMode, 0};
    if (!rec.url.isValid())
        rec.result = shell::ERROR_FILE_NOT_FOUND;   // neither an allowed link nor a path
    else if (rec.url.isLocalFile())
        rec.result = pathProblem(rec.url.toLocalFile());
    if (rec.result == 0) {
        const bool launched = TestAnswerer::active() ? ShellRecorder::nextLaunchResult()
                                                      : QDesktopServices::openUrl(rec.url);
        rec.result = launched ? shell::kSuccess : shell::SE_ERR_NOASSOC;
    }
    if (TestAnswerer::active())
        ShellRecorder::record(rec);
    return rec.result;
}

void ShellRecorder::queueLaunchResult(bool launched) { recorder().results.enqueue(launched); }
const QList<RecordedShellOpen> &ShellRecorder::opened() { return recorder().opened; }
void ShellRecorder::reset()
{
    recorder().results.clear();
    recorder().opened.clear();
}
void ShellRecorder::record(const RecordedShellOpen &open) { recorder().opened.append(open); }
bool ShellRecorder::nextLaunchResult() { return recorder().results.isEmpty() ? true : recorder().results.dequeue(); }
