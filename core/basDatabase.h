// The catalogue database: the program's one connection (g.oConnection, core/Globals.h), new
// catalogue files with the tables Documents and Tree, one transaction per data-changing
// statement, compaction and the backup copy. The SQL layer itself is platform/db.h.
#pragma once
#include "platform/db.h"

#include <QString>
#include <QStringList>
#include <memory>

// Opens the file as the program's connection and sets the Database setting. The old connection
// is replaced only once the new file has opened as a catalogue (both tables, every column);
// otherwise the failure is reported and the old connection keeps working. A catalogue that cannot
// be written to opens read-only, with one notice saying so. Its structure is checked on a worker
// thread; damage found is reported (ReportDamagedCatalogue).
bool OpenDatabase(const QString &path);

// The column list reads whether an item has a stored file from: [HasFileData], or the same
// value computed from the row for a catalogue too old to have that column and read-only.
QString HasFileDataColumn();

// The first damage found in the open catalogue (at open, by its compaction or by its backup);
// empty while none is known.
QString CatalogueDamage();
// True while the structure check of the open catalogue still runs or its finding is still on the way.
bool CatalogueCheckRunning();
// Whether the exit may compact and back up the open catalogue: it opened as a catalogue, can be
// written and has shown no damage.
bool CatalogueMayBeMaintained();
// Tells the user, once per catalogue and run, that the catalogue is damaged and where its last good
// backup is (keptBackup, else the default backup copy).
void ReportDamagedCatalogue(const QString &path, const QString &problem, const QString &keptBackup = QString());

// Removes what killed compactions and backups of the catalogue left behind (see
// db::removeUnfinishedCopies); says nothing unless a removal fails. Returns the paths that stayed.
QStringList RemoveUnfinishedCopies(const QString &databasePath);

// Closes an open recordset, connection or stored-data stream and releases the reference.
void CloseRecordsetOrConnection(std::unique_ptr<db::Recordset> &recordset);
void CloseRecordsetOrConnection(std::unique_ptr<db::Connection> &connection);
void CloseRecordsetOrConnection(std::unique_ptr<db::Blob> &blob);

// Runs one statement in its own transaction; values go in as bound parameters ("?"). False, and
// nothing runs, without a connection or with empty SQL text; a failing statement is reported and
// rolled back.
bool PerformTransaction(const QString &sql, const std::unique_ptr<db::Connection> &connection,
                        const db::Params &params = {});

// True when the recordset is set and has at least one row.
bool RecordsetContainsData(const db::Recordset *recordset);
inline bool RecordsetContainsData(const std::unique_ptr<db::Recordset> &recordset)
{
    return RecordsetContainsData(recordset.get());
}

// Makes a new empty catalogue file with both tables. An existing file is refused ("File Exists")
// or, with overwrite, moved aside into the temporary folder first (and put back on failure).
bool CreateDatabase(const QString &path, bool overwrite);
// Makes the tables Documents and Tree in the database file at path (the connection's data source).
bool CreateDatabaseTables(const QString &connectionText);

// Compacts the file in place; a missing file is no error. The files carry no password: the
// parameter is kept for the callers' sake and ignored. A damaged file is reported as damaged; any
// other failure is reported, or, given `failure`, left to the caller with its plain reason there.
bool CompactDatabase(const QString &path, const QString &password = QString(), QString *failure = nullptr);

// Copies the Database file to destination (default: Backup/<file name>.bak in the program folder,
// where a backup of another catalogue of the same name is kept under a dated name).
void BackupDatabase(bool silent, const QString &destination = QString());

// The columns of Documents in their order (FileData and IconData last).
QStringList DocumentsColumnNames();
