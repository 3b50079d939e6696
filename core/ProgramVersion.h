// The running program's version and the comparison with the version the update server names.
#pragma once
#include <QByteArray>
#include <QString>

// The maker, as the program's version information names it.
inline const QString kCompanyName = QStringLiteral("Brisel Design");

// Major, minor and revision as decimal numbers joined by "." ("1.1.1").
QString RunningVersionText();

// The version a version file names: its last line that is not blank, without surrounding
// blanks (so a file ending in CR LF or in empty lines still names its version).
QString LastVersionLine(const QByteArray &fileContents);

// True when `candidate` names a later version than `running`. Both are compared as numbers,
// part by part from the left, a missing part counting as 0 ("1.1.10" is later than "1.1.9",
// "2" later than "1.1.1"). A candidate that is not a version (empty, letters, an HTML page) is
// never later.
bool IsNewerVersion(const QString &candidate, const QString &running);
