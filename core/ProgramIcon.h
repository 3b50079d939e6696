// The program's own icon, painted so that no picture file is needed.
#pragma once
#include <QIcon>
#include <QPixmap>

// The icon at the usual sizes (16, 24, 32, 48, 64).
QIcon ProgramIcon();
// One size of it.
QPixmap ProgramIconPixmap(int size);
