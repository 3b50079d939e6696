// The program folder: the folder of the running executable, where config.ini, data.mdb,
// Backup/, Help/ and AnimatedCursors/ live, unless another folder is put in its place (a test
// runs the program on a temporary folder of its own).
#pragma once
#include <QString>

QString AppPath();
// The running executable's full path (in the program folder).
QString AppExecutablePath();
// Makes `folder` the program folder (its executable "Kalvet" in it); empty: the executable's own.
void SetAppPath(const QString &folder);
