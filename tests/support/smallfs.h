// A real small file system for tests of a full disk: a tmpfs of a given size mounted on a folder
// of the test's own, unmounted again when the object goes. Mounting needs the right to do so (root
// in CI); where it is refused, mounted() is false and reason() says why, for a QSKIP.
#pragma once
#include <QString>

class SmallFileSystem {
public:
    SmallFileSystem(const QString &folder, qint64 bytes);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }
    QString folder() const { return m_folder; }
    // Fills what is left with one file (its name in the folder), so the next write finds no room.
    void fill(const QString &name = QStringLiteral("filler"));
    // Frees the space fill() took.
    void unfill(const QString &name = QStringLiteral("filler"));

private:
    QString m_folder;
    bool m_mounted = false;
    QString m_reason;
};

// A file mounted onto the place of another (a bind mount), as a container or an administrator
// mounts a settings file from elsewhere: the system then refuses to rename anything over it.
// Unmounted when the object goes. Needs the right to mount; where it is refused, mounted() is
// false and reason() says why, for a QSKIP.
class BindMount {
public:
    BindMount(const QString &source, const QString &target);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool mounted() const { return m_mounted; }
    QString reason() const { return m_reason; }

private:
    QString m_target;
    bool m_mounted = false;
    QString m_reason;
};
