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
