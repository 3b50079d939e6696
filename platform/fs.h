// The file-system service: paths, file and folder tests, copies that overwrite, moves,
// deletes, folder creation and temporary names. Failures raise VbError with the numbers the
// program traps (53 file not found, 58 already exists, 70 permission denied, 76 path not found).
//
// Temporary files live in one private folder of the process (mode 0700, made on first use,
// removed with everything in it when the process ends); a temporary name is created there
// exclusively, so two callers never get the same file.
#pragma once
#include <QIODevice>
#include <QString>
#include <functional>
#include <sys/types.h>

class FileSystemObject {
public:
    enum SpecialFolder { WindowsFolder = 0, SystemFolder = 1, TemporaryFolder = 2 };

    // Joins a folder and a name with exactly one "/" between them.
    QString BuildPath(const QString &path, const QString &name) const;
    QString GetFileName(const QString &path) const;
    QString GetBaseName(const QString &path) const;
    // The extension without its dot ("" when there is none).
    QString GetExtensionName(const QString &path) const;
    QString GetParentFolderName(const QString &path) const;
    QString GetAbsolutePathName(const QString &path) const;

    bool FileExists(const QString &path) const;
    bool FolderExists(const QString &path) const;

    // Copies a file; an existing destination file is overwritten unless overwrite is False
    // (then error 58). A destination ending in "/" names a folder to copy into.
    void CopyFile(const QString &source, const QString &destination, bool overwrite = true) const;
    // Moves (renames) a file or folder; an existing destination file is replaced.
    void MoveFile(const QString &source, const QString &destination) const;
    // Deletes a file; a read-only file only when force is True (else error 70).
    void DeleteFile(const QString &path, bool force = false) const;
    // Deletes a folder and everything in it.
    void DeleteFolder(const QString &path, bool force = false) const;
    // Creates one folder: error 58 when it exists, 76 when its parent does not.
    void CreateFolder(const QString &path) const;
    // Creates a folder and any missing parents; an existing folder is fine.
    void CreateFolderPath(const QString &path) const;

    // The private temporary folder for TemporaryFolder; the program folder otherwise.
    QString GetSpecialFolder(SpecialFolder which) const;
    // A fresh temporary file name of the form "radXXXXX.tmp" (a name only; nothing is created).
    QString GetTempName() const;
    // Creates an empty file exclusively under a fresh name in `folder` (the private temporary
    // folder when empty), with `extension` (its dot included, may be empty), and returns its
    // full path. The name did not exist as a file or a folder before.
    QString CreateUniqueFile(const QString &extension, const QString &folder = QString()) const;
};

// The one private temporary folder of this process (created on first use, mode 0700). The
// process holds a lock on it while it runs, so that a later start can tell it from the folder of
// a process that was killed (RemoveAbandonedTempFolders).
QString PrivateTempFolder();

// Removes the private temporary folders that processes of this program left behind when they
// were killed: folders of the same name pattern in the system's temporary folder whose lock no
// running process holds. Folders without the lock (made by a process that is not ours) are left
// alone. Returns how many were removed.
int RemoveAbandonedTempFolders();

// Writes a whole file so that it is either all there or not changed at all: the bytes go into a
// new file beside the destination without buffering, every write is checked, the file is flushed
// to disk and its size compared with what was written, and only then is it renamed over the
// destination (a link there is replaced, never followed, unless the writer writes through links).
// On any failure the destination keeps its old contents, the new file is removed and errorString()
// says what happened (a full disk is named as such).
class WholeFileWriter : public QIODevice {
public:
    // What a destination that is a link, or that cannot be renamed over, gets.
    //   Replace: the new file takes the destination's place; a link there is never followed.
    //   WriteThrough, for a file the user may keep elsewhere (the settings): a symbolic link is
    //     followed and the file it names is replaced (the new file goes beside that file); a file
    //     with further hard links, or one the system refuses to rename over (a file mounted onto
    //     its place: EBUSY, EXDEV), is written in place and read back, and put back as it was
    //     when that fails; a file without write permission is not written.
    enum class Links { Replace, WriteThrough };
    explicit WholeFileWriter(const QString &destination, Links links = Links::Replace);
    ~WholeFileWriter() override;

    // Opens the new file for writing (the mode is always unbuffered writing).
    bool open(OpenMode mode = WriteOnly) override;
    // Flushes, checks the size and renames over the destination.
    bool commit();
    // Gives up: the new file goes, the destination stays as it was.
    void cancel();

    QString destination() const { return m_destination; }
    // What went wrong, for a message; empty while nothing did.
    QString failure() const { return m_error; }
    // The system's error number of the failure (ENOSPC for a full disk), 0 when none.
    int errorNumber() const { return m_errno; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool fail(int err, const QString &what);
    bool writeInPlace(int refusedRename);
    QString m_destination;
    QString m_target; // the file written: the destination, or the file its links name
    Links m_links = Links::Replace;
    QString m_temp;
    int m_fd = -1;
    qint64 m_written = 0;
    QString m_error;
    int m_errno = 0;
};

// WholeFileWriter for bytes that are at hand.
bool WriteWholeFile(const QString &path, const QByteArray &bytes, QString *error = nullptr,
                    WholeFileWriter::Links links = WholeFileWriter::Links::Replace);

// The file a WriteThrough writer of `path` writes: symbolic links followed (the last one may name a
// file that does not exist yet); empty when a folder on the way is missing or the links loop.
QString WriteThroughTarget(const QString &path);

// The two system calls through which a WholeFileWriter reaches the disk, replaceable as a whole:
// `write` puts bytes at `offset` of the new file, just past what it wrote before (as write(2));
// `rename` moves the finished file onto its name (as rename(2)). Each returns what its system
// call returns and sets errno as it does, so that a disk that fails, fills up or refuses a rename
// can stand in for the real one.
struct WholeFileCalls {
    std::function<ssize_t(int fd, const char *data, size_t size, qint64 offset)> write;
    std::function<int(const char *from, const char *to)> rename;
};
// Puts `calls` in place of the system calls for every WholeFileWriter of this process (an empty
// member leaves that call to the system) and returns those replaced. Replace them only while no
// writer is at work.
WholeFileCalls SetWholeFileCalls(WholeFileCalls calls);
