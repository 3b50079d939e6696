// The program folder: the folder of the running executable, where config.ini, data.mdb,
// Backup/, Help/ and AnimatedCursors/ live. Tests point it at a temporary folder.
#pragma once
#include <QString>

QString AppPath();
// The running executable's full path (in the program folder).
QString AppExecutablePath();
void SetAppPathForTesting(const QString &folder);
