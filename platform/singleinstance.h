// One running instance per program folder and user: a lock file marks the running instance,
// and a local socket beside it lets a second start ask the first to come to the front.
#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLockFile;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `programFolder` names the installation; its instances share one lock.
    explicit SingleInstance(const QString &programFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the only instance (it then holds the lock until destroyed).
    bool tryLock();
    // First instance: answers activation requests with `activate`, which brings a window to
    // the front and returns whether it found one, and questions about its state with `ready`
    // (whether its start-up is over; always when not given).
    bool listen(std::function<bool()> activate, std::function<bool()> ready = {});
    // Second instance: asks the running one to come to the front; true when it did.
    bool askRunningToActivate(int timeoutMs = 3000);
    // Second instance: whether the running one has finished starting. False also when it does not
    // answer in time (it is busy starting, or it is an instance that does not know the question).
    bool askRunningIsReady(int timeoutMs = 2000);

    QString lockPath() const { return m_base + QStringLiteral(".lock"); }
    QString socketPath() const { return m_base + QStringLiteral(".sock"); }

private:
    QString m_base;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    std::function<bool()> m_activate;
    std::function<bool()> m_ready;
};
