// Puts the downloaded and checked files of a new version into the program folder together, so
// that a failure at any point leaves the old version whole.
//
// The new files wait, synced to disk, in a staging folder inside the program folder. Before
// the first one moves, every file they replace is kept as a hard link in the backup folder
// ".patchwell-backup" beside a list of what the swap will do; then each new file takes its
// place by one rename. When a rename fails, the files already moved are put back. When the
// process ends in the middle, the next start of the update utility puts them back.
#pragma once
#include <QList>
#include <QString>

struct StagedFile {
    QString staged;  // the checked download, in a staging folder inside the program folder
    QString name;    // its name in the program folder
    bool executable; // a program or library: mode 0755 when no file of that name was there
};

// Swaps the staged files in. A file replaced passes its mode on to the new one; a new file gets
// 0755 or 0644. Raises VbError when any file cannot be put in place; every file of the program
// folder is then as it was.
void InstallStagedFiles(const QString &folder, const QList<StagedFile> &files);

// Puts back the files of an install that was cut off, so the program folder holds the old
// version whole, and removes staging folders left by an ended process. Reports nothing.
void RecoverInterruptedInstall(const QString &folder);

// The prefix of the staging folders made inside the program folder.
inline constexpr char kStagingPrefix[] = ".patchwell-staging-";
