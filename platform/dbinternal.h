// Pieces of the database layer shared between its source files; not for callers.
#pragma once
#include <QString>

struct sqlite3;

namespace db::detail {

// Registers the Unicode case-folding NOCASE collation and the case-blind LIKE on a connection.
void registerCaseFolding(sqlite3 *db);

// Flushes a file (or a folder's entries) to stable storage; throws db::Error on failure.
void syncToDisk(const QString &path, bool isFolder = false);

} // namespace db::detail
