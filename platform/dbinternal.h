// Pieces of the database layer shared between its source files; not for callers.
#pragma once
#include <QString>

struct sqlite3;

namespace db::detail {

// Registers the user's sort order (UNICODE_NOCASE) and the Unicode case-blind LIKE on a connection.
void registerCaseFolding(sqlite3 *db);
// Puts the Unicode case-blind comparison under the name NOCASE too, as earlier versions did.
void registerUnicodeNoCase(sqlite3 *db);

// What a failure with SQLite's primary result code means to the user and what they can do, for
// the codes where the engine's own words say too little (a full disk, a lock, a read-only file);
// empty for the others.
QString plainReason(int code);

// The file a path names, links followed; empty when there is none.
QString resolveFile(const QString &path);
// Whether the file and its folder may be written (see Connection::isReadOnly).
bool fileIsWritable(const QString &file);

// The first complaint in PRAGMA quick_check's answer, without its "*** in database main ***"
// heading; empty for "ok".
QString firstComplaint(const QString &answer);

// Stops the background checks of a file (BackgroundCheck), whose read lock would hold up a write.
void yieldChecksOf(const QString &file);

// Flushes a file (or a folder's entries) to stable storage; throws db::Error on failure.
void syncToDisk(const QString &path, bool isFolder = false);

} // namespace db::detail
