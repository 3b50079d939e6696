// Puts the downloaded and checked files of a new version into the program folder together, so
// that a failure at any point leaves the old version whole.
//
// The new files wait, synced to disk, in a private staging folder inside the program folder.
// Each is opened once, without following links, and its digest taken again from that open file;
// only the file so checked may take its place. Before the first one moves, every file they
// replace is kept as a hard link in the backup folder ".patchwell-backup" beside a list of what
// the swap will do (updater/SwapList.h); then each new file takes its place by one rename, and
// the list is renamed to say the swap is complete. When a rename fails, the files already moved
// are put back. When the process ends in the middle, the next start of the update utility or of
// the main program puts them back. Both folders are worked through their open descriptors only.
#pragma once
#include "platform/heldfolder.h"
#include "platform/vberror.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A staged file that is not the one whose digest was checked: the update is refused, not failed.
class InstallRefused : public VbError {
public:
    explicit InstallRefused(const QString &description) : VbError(vberr::PathFileAccessError, description) {}
};

struct StagedFile {
    QString staged;    // the checked download's name in the staging folder
    QString name;      // its name in the program folder
    QByteArray sha256; // the digest the publisher lists for it, 64 lower-case hex digits
};

// Swaps the staged files of `staging` (a folder inside the program folder, held open since it
// was made) in. A file replaced passes its mode on to the new one; a new file gets NewFileMode.
// Raises VbError when any file cannot be put in place, and InstallRefused when a file is not the
// one whose digest was listed or the staging folder's name no longer holds that folder; its
// description names the file and the reason, and every file of the program folder is then as
// it was. `beforeSwap`, when given, runs once every staged file is checked and held open, just
// before the first file is replaced.
void InstallStagedFiles(const QString &folder, const HeldFolder &staging, const QList<StagedFile> &files,
                        const std::function<void()> &beforeSwap = {});

// What the undoing of a cut-off update did besides putting the old files back.
struct RecoveryReport {
    // Which file of the version before could not be put back and why; "" when all was. The
    // backup then stays as it is for the next try.
    QString failure;
    // Entries of the backup folder that no whole list of the swap accounted for and that are not
    // the installed files themselves: never deleted, but moved with the backup folder to
    // `leftFolder` inside the program folder, where the user can see them.
    QString leftFolder;
    QStringList leftFiles;
    // The list of the swap was missing, damaged or not one a swap writes, so nothing was put back.
    bool listDamaged = false;
};

// Puts back the files of an install that was cut off, so the program folder holds the old
// version whole, and removes staging folders left by an ended process. Works on the backup
// folder only through descriptors: a link at its name is removed itself, a list reached
// through a link is not read, and a list is acted on only when it is whole and names nothing
// an update never replaces.
RecoveryReport RecoverInterruptedInstall(const QString &folder);

// What to tell the user about files that were set aside ("" when none were).
QString LeftoversNotice(const RecoveryReport &report);

// True when an install was cut off in `folder` (something is at its backup folder's name).
bool InterruptedInstallPending(const QString &folder);

// The prefix of the staging folders made inside the program folder.
inline constexpr char kStagingPrefix[] = ".patchwell-staging-";
