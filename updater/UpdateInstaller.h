// Puts the downloaded and checked files of a new version into the program folder together, so
// that a failure at any point leaves the old version whole.
//
// The new files wait, synced to disk, in a private staging folder inside the program folder.
// Each is opened once, without following links, and its digest taken again from that open file;
// only the file so checked may take its place. Before the first one moves, every file they
// replace is kept as a hard link in the backup folder ".patchwell-backup" beside a list of what
// the swap will do; then each new file takes its place by one rename. When a rename fails, the
// files already moved are put back. When the process ends in the middle, the next start of the
// update utility or of the main program puts them back.
#pragma once
#include "platform/vberror.h"

#include <QList>
#include <QString>
#include <functional>

// A staged file that is not the one whose digest was checked: the update is refused, not failed.
class InstallRefused : public VbError {
public:
    explicit InstallRefused(const QString &description) : VbError(vberr::PathFileAccessError, description) {}
};

struct StagedFile {
    QString staged;    // the checked download, in a staging folder inside the program folder
    QString name;      // its name in the program folder
    QByteArray sha256; // the digest the publisher lists for it, 64 lower-case hex digits
};

// Swaps the staged files in. A file replaced passes its mode on to the new one; a new file gets
// NewFileMode. Raises VbError when any file cannot be put in place or is not the file whose
// digest was listed (then InstallRefused); its description names the file and the reason, and every file of the
// program folder is then as it was.
void InstallStagedFiles(const QString &folder, const QList<StagedFile> &files);

// Puts back the files of an install that was cut off, so the program folder holds the old
// version whole, and removes staging folders left by an ended process. True when nothing was
// left to do or all was put back; otherwise the backup stays for the next try and *error says
// which file could not be put back and why.
bool RecoverInterruptedInstall(const QString &folder, QString *error = nullptr);

// True when an install was cut off in `folder` (its backup folder is there).
bool InterruptedInstallPending(const QString &folder);

// Called by InstallStagedFiles once every staged file is checked and held open, just before the
// swap; tests put a hostile step there. Nothing by default.
void SetSwapCheckpointForTesting(std::function<void()> checkpoint);

// The prefix of the staging folders made inside the program folder.
inline constexpr char kStagingPrefix[] = ".patchwell-staging-";
