#include "core/basDatabase.h"

// Stand-ins until the catalogue database exists.
bool CreateDatabase(const QString &, bool) { return false; }
bool OpenDatabase(const QString &) { return false; }
