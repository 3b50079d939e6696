// The file-system service: paths, file and folder tests, copies that overwrite, moves,
// deletes, folder creation and temporary names. Failures raise VbError with the numbers the
// program traps (53 file not found, 58 already exists, 70 permission denied, 76 path not found).
//
// Temporary files live in one private folder of the process (mode 0700, made on first use,
// removed with everything in it when the process ends); a temporary name is created there
// exclusively, so two callers never get the same file.
#pragma once
#include <QString>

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
    qint64 FileSize(const QString &path) const;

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

// The one private temporary folder of this process (created on first use, mode 0700).
QString PrivateTempFolder();
