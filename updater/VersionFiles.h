// The update server's list of a version's files (newVersionFiles.txt): one line per file, as
// sha256sum prints them ("<64 hex digits>  <name>", or "*<name>"). Every file of the version is
// listed; names stay inside the program folder.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct VersionFile {
    QString name;      // as listed (and as published beside the list on the server)
    QByteArray sha256; // 64 lower-case hex digits
};

// The files of a list, in its order. On a line that is not a digest and a name, a name that
// could leave the program folder (holding "/" or "..", starting with ".", empty or with
// control characters) or a name listed twice, the result is empty and *error says which line.
// Empty lines are skipped.
QList<VersionFile> ParseVersionFiles(const QByteArray &text, QString *error);
