// A folder that a program made (or found) and then works only through its open descriptor: files
// in it are made, opened, renamed and removed relative to that descriptor, so a link or another
// folder that someone puts at its name meanwhile is never followed. The folder's own name is
// taken away only while it still holds this very folder (same device and inode).
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

class HeldFolder {
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(HeldFolder &&other) noexcept;
    HeldFolder &operator=(HeldFolder &&other) noexcept;
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // Opens the folder at `path`; links on the way are followed (they say where the folder is).
    // On failure the result is not valid and *error holds the errno value.
    static HeldFolder open(const QString &path, int *error = nullptr);
    // Opens the folder `name` directly inside `parent`, never through a link (ELOOP or ENOTDIR
    // when the name holds a link or a file).
    static HeldFolder openIn(const HeldFolder &parent, const QString &name, int *error = nullptr);
    // Makes the folder `name` (mode 0700) inside `parent` and opens it; EEXIST when the name is taken.
    static HeldFolder makeIn(const HeldFolder &parent, const QString &name, int *error = nullptr);
    // Makes a new folder named `prefix` and six random letters and digits (mode 0700) inside `parent`.
    static HeldFolder makeUniqueIn(const HeldFolder &parent, const QString &prefix, int *error = nullptr);
    // A second hold on the same folder (its own descriptor), for a helper that outlives the call.
    HeldFolder duplicate() const;

    bool isValid() const { return m_fd >= 0; }
    int fd() const { return m_fd; }
    // The path it was opened under and its name there, for messages: it may have moved since.
    QString path() const { return m_path; }
    QString name() const { return m_name; }
    QString filePath(const QString &name) const;
    // The longest file name, in bytes, that the folder's file system takes.
    long nameMax() const;

    // True when the name it was opened under still holds this very folder.
    bool nameHoldsIt() const;
    // The names in the folder, without "." and "..".
    QStringList entryNames() const;
    // The status of an entry, a link itself rather than what it points to: 0 or the errno value.
    int statEntry(const QString &name, struct stat *st) const;
    // Opens a file of the folder without following a link: a descriptor, or -1 with errno set.
    int openFile(const QString &name, int flags, mode_t mode = 0) const;
    // Removes an entry that is not a folder (a link itself, never what it points to): 0 or the errno value.
    int removeFile(const QString &name) const;
    // Up to `maxBytes` of a file of the folder, opened without following a link; False when it
    // cannot be read (*error holds the errno value) or is longer.
    bool readFile(const QString &name, qint64 maxBytes, QByteArray *bytes, int *error = nullptr) const;
    // Makes the names in the folder durable.
    void sync() const;

    // Removes every file and link directly in the folder (never a subfolder: the programs make
    // none, so one found there is not theirs), then the folder's own name while it still holds
    // this folder, and closes the hold. True when the folder is gone; a folder opened by path
    // is only emptied.
    bool remove();
    void close();

private:
    int m_fd = -1;
    int m_parentFd = -1; // a hold on the folder it was opened in; -1 when opened by path
    QString m_path;
    QString m_name;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// True when two status records describe the same file.
inline bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
