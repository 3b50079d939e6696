// The catalogue database: create, open, transactions, compaction, backup.
#pragma once
#include <QString>

bool CreateDatabase(const QString &path, bool overwrite);
bool OpenDatabase(const QString &path);
