// Item storage and file export (module basDatabase): saving an item with its attached file and
// picture into Documents, writing stored files back to disk, and the identifiers the program makes.
#pragma once
#include "core/DocumentItem.h"
#include "platform/db.h"

#include <QDateTime>
#include <QString>
#include <functional>

// Inserts a new row (isUpdate False) or updates the row with the item's ID. An update never changes
// Category or ID; the keys "ROOT" and "NOCATEGORY" (any case) store an empty Category. The attached
// file (except a video's, which is only referenced) and the picture are streamed into FileData and
// IconData in chunks, never held whole in memory; HEXID is the file's CRC-32. The whole row is one
// transaction: after a failure (reported) the table and the source files are as they were.
// DeleteSourceFileAfterImport deletes a stored source only after the commit, and only when the stored
// length equals the file's.
bool SaveDatabaseItem(DocumentItem &item, const QString &categoryKey, bool isUpdate);

// Writes IconData (icon True) or FileData of the recordset's current row to destination, streamed from
// the database into a temporary file beside destination that then replaces it. The recordset needs the
// row's "rowid" among its fields (select "rowid, ..."); it need not, and should not, select the stored
// files themselves. False, and nothing written, when the row has no such data.
bool ExtractDatabaseFile(const db::Recordset &recordset, const QString &destination, bool icon);

// Makes a usable file (or link) for an item:
// - a web link: destination = its URL (only http, https, ftp or mailto), isLink True;
// - a stored file: extracted to destination, or to a new temporary file when destination is empty;
//   width and height = its stored pixel size;
// - a file the item only references: with no destination, destination = its path (opened in place);
//   with a destination, the file is copied there;
// - nothing at all: with no destination (a preview), destination = a temporary copy of the fixed
//   placeholder picture and width and height its size; with a destination, False and nothing written.
bool ExportFile(const QString &itemID, QString &destination, int &width, int &height, bool &isLink);

// An item ID: "<ID>" (unless noPrefix), the date as yyyyMMdd and a seven-digit code of hundredths of a
// second since midnight, cut to length characters. The code steps on while this process already
// issued it or a row of Documents already has the ID, so IDs never collide.
QString GenerateTimeStampID(int length, bool noPrefix = false);

// A category key: the first length hexadecimal digits (upper case) of a new UUID.
QString GenerateID(int length);

// Puts `clock` in place of the system clock GenerateTimeStampID reads (an empty function puts the
// system clock back). The IDs handed out under the clock before are forgotten with it: the next
// ones step over the stored rows only.
void SetItemIDClock(std::function<QDateTime()> clock);
