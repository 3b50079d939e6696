// The lock an update holds on the program folder while KalvetPatchwell runs, so that the main
// program starting meanwhile never undoes a swap that is still going on, and a second
// KalvetPatchwell never removes the first one's downloads. An advisory lock on the file
// ".patchwell.lock" in the program folder; the system drops it when the process ends, however
// it ends.
#pragma once
#include <QString>

class UpdateLock {
public:
    explicit UpdateLock(const QString &folder);
    ~UpdateLock();
    UpdateLock(const UpdateLock &) = delete;
    UpdateLock &operator=(const UpdateLock &) = delete;

    // Takes the lock without waiting: False when another process holds it or the lock file
    // cannot be made (then *error says why).
    bool tryLock(QString *error = nullptr);

private:
    QString m_path;
    int m_fd = -1;
};

// What the main program does at start, before it touches the catalogue: an update that was cut
// off in the middle of its swap is undone, so the program never runs with the files of two
// versions. True when the program may go on (*message then tells the user where files were set
// aside that no list of the swap accounted for, or is empty); False with *message telling the
// user what to do when KalvetPatchwell is installing an update right now or the old files cannot
// be put back. Does nothing, and makes no file, when no update was cut off.
bool FinishInterruptedUpdate(const QString &folder, QString *message);
