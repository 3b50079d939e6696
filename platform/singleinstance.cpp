/*
 * Lets one process per user and program folder hold a lock file, while others reach it through a
 * local socket. The process whose tryLock() succeeds goes on to listen(); one that fails can ask
 * the holder whether it is ready or have it activate. Each connection carries one request line and
 * at most one answer line, then the server closes it.
 */
#include "platform/singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {
// The newline is part of each message: both ends wait for a whole line and compare it with its
// ending.
const QByteArray kRequest = "activate\n";
const QByteArray kDone = "ok\n";
const QByteArray kNoWindow = "nowindow\n";
const QByteArray kStateRequest = "state\n";
const QByteArray kReady = "ready\n";
const QByteArray kStarting = "starting\n";

// A per-user folder for the lock and the socket: the runtime folder, else the temporary one.
QString runtimeFolder()
{
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QFileInfo(dir).isDir() || !QFileInfo(dir).isWritable())
        dir = QDir::tempPath();
    return dir;
}
} // namespace

SingleInstance::SingleInstance(const QString &programFolder, QObject *parent) : QObject(parent)
{
    // The canonical path resolves symbolic links, so two routes to one folder give the same name.
    // It is empty for a folder that does not exist, hence the fallback.
    const QString canonical = QFileInfo(programFolder).canonicalFilePath().isEmpty()
                                  ? QDir::cleanPath(programFolder)
                                  : QFileInfo(programFolder).canonicalFilePath();
    // Sixteen hex digits keep the name short whatever the folder's length, as socket paths have a
    // small size limit.
    const QByteArray hash = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    m_base = runtimeFolder() + QStringLiteral("/kalvet-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

bool SingleInstance::tryLock()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    // Zero also means that age alone does not make a lock stale, so a long-running instance keeps
    // it.
    m_lock->setStaleLockTime(0); // a lock whose process is gone is stale at once
    if (m_lock->tryLock(0))
        return true;
    m_lock.reset();
    return false;
}

// Call only after tryLock() succeeded, since the socket file found here is removed.
bool SingleInstance::listen(std::function<bool()> activate, std::function<bool()> ready)
{
    m_activate = std::move(activate);
    m_ready = std::move(ready);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketPath()); // left behind by an instance that crashed; we hold the lock
    if (!m_server->listen(socketPath()))
        return false;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, s, [this, s] {
                // A request may arrive in pieces; the next readyRead looks again.
                if (!s->canReadLine())
                    return;
                const QByteArray line = s->readLine();
                if (line == kRequest) {
                    // Runs before the answer is sent, so the asker's timeout has to cover it.
                    const bool found = m_activate && m_activate();
                    s->write(found ? kDone : kNoWindow);
                    s->flush();
                } else if (line == kStateRequest) {
                    s->write(!m_ready || m_ready() ? kReady : kStarting);
                    s->flush();
                }
                s->disconnectFromServer();
            });
        }
    });
    return true;
}

// False means no instance, a timeout or one still starting. The timeout applies to each wait
// separately, so the whole call can take several times as long.
bool SingleInstance::askRunningIsReady(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(socketPath());
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kStateRequest);
    if (!s.waitForBytesWritten(timeoutMs))
        return false;
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(timeoutMs))
            return false;
    }
    return s.readLine() == kReady;
}

// Waits as askRunningIsReady() does; false also covers an instance that found no window.
bool SingleInstance::askRunningToActivate(int timeoutMs)
{
    QLocalSocket s;
    s.connectToServer(socketPath());
    if (!s.waitForConnected(timeoutMs))
        return false;
    s.write(kRequest);
    if (!s.waitForBytesWritten(timeoutMs))
        return false;
    while (!s.canReadLine()) {
        if (!s.waitForReadyRead(timeoutMs))
            return false;
    }
    return s.readLine() == kDone;
}
