// The update server's list of digests (newVersionFiles.txt) and the check of a download
// against it, so a downloaded program is installed only when it is the one the server lists.
#pragma once
#include <QString>
#include <QStringList>

// The SHA-256 digest (64 lower-case hex digits) listed for the first of `names` found in the
// list file, in the lines sha256sum prints ("digest  name", or "digest *name"); "" when none.
QString ListedDigest(const QString &listFile, const QStringList &names);

// The SHA-256 digest of a file as lower-case hex; "" when it cannot be read.
QString FileSha256(const QString &path);
