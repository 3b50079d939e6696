// A VFS shim that counts the bytes SQLite reads from main database files, so a benchmark can say
// how much of the file a query touched.
#pragma once
#include <QtGlobal>

namespace bench {

// Registers the counting VFS as the default one (once); every connection opened afterwards counts.
void installCountingVfs();
// Bytes read from main database files since the last reset.
qint64 databaseBytesRead();
void resetDatabaseBytesRead();

} // namespace bench
