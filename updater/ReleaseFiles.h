// What an update may put into the program folder. An update brings program files only: the
// programs and the libraries beside them, and other plain files such as a readme. The user's
// files (the catalogue, config.ini with the trust key, the switch files, the Backup folder) and
// the update check's own lists are never among them. A list must also bring every program file
// the installed version consists of, so that no mix of two versions is ever left behind.
#pragma once
#include <QString>
#include <QStringList>

// The version of the programs in this folder (this build's), as "1.2.3".
QString InstalledVersion();

// The files the program folder of a version holds: the main program (installed as "Kalvet"),
// the update utility, the tooltip library's registration tool, and the two libraries they load.
QStringList ProgramFileNames();

// The program files of the installed version that a new version must replace: the main program
// always, and every other program file that is in `folder` now (a link to a file counts).
QStringList RequiredReleaseFiles(const QString &folder);

// Why `name` may not be installed into `folder` ("" when it may): the catalogue (data.mdb, and
// the catalogue config.ini names when it lies in `folder`, each with its journals and the copy
// a compaction makes), config.ini, the switch files, the Backup folder, the update check's files
// (newVersion*.txt) and anything that is not a plain file name. Compared without regard to
// letter case. These are also the only names a later start acts on when it undoes a swap.
QString RefusedReleaseName(const QString &name, const QString &folder);

// True when `name` takes more bytes than the file system of `folder` allows for a file name.
bool NameTooLong(const QString &name, const QString &folder);

// The mode of a new file of a release: 0755 for the programs, 0644 for everything else.
unsigned NewFileMode(const QString &name);
