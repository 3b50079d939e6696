// The update server's list of a version's files (newVersionFiles.txt). Its first line names the
// version ("version 1.2.3"), so that the publisher's signature over the list binds the files to
// the version; then one line per file, as sha256sum prints them ("<64 hex digits>  <name>", or
// "*<name>"). Every file of the version is listed; names stay inside the program folder.
#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct VersionFile {
    QString name;      // as listed (and as published beside the list on the server)
    QByteArray sha256; // 64 lower-case hex digits
};

struct ReleaseList {
    QString version; // decimal numbers joined by "." ("1.2.3")
    QList<VersionFile> files;
};

// The files of a list without a version line, in its order. On a line that is not a digest and
// a name, a name that could leave the program folder (holding "/" or "..", starting with ".",
// empty or with control characters) or a name listed twice, the result is empty and *error says
// which line. Empty lines are skipped; `firstLine` is the number the first line counts as.
QList<VersionFile> ParseVersionFiles(const QByteArray &text, QString *error, int firstLine = 1);

// A whole list: the version line first (empty lines before it are skipped), then the files.
// On any fault the result is empty and *error says which line and why.
ReleaseList ParseReleaseList(const QByteArray &text, QString *error);

// True when `text` is one or more groups of decimal digits joined by single dots.
bool IsVersionText(const QString &text);
// Compares two versions number by number from the left, a missing number counting as 0:
// negative, 0 or positive as `a` is older than, the same as or newer than `b`. Texts that are not
// versions compare as older than any version.
int CompareVersions(const QString &a, const QString &b);

// The SHA-256 digest of no bytes: a listed file with this digest is empty.
inline constexpr char kEmptyFileSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
