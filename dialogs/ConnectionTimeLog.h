// The connection monitor's yearly log of finished connections, "Wirewatch YYYY.log" in the
// user's data folder: a header when the year's first connection ends, then one record per
// connection, and a month block before the first record of each later month. Lines end in
// CR LF.
//
//                              Net Connection Check
//
//   Log creation date: Friday, March 14, 2008
//
//   --------------------------------------------------------------
//       Date    | Start Time | Time elapsed | End Time |   Day
//   --------------------------------------------------------------
//    14/03/2008 |  09:15:02  |   00:42:10   | 09:57:12 | Friday
//
//   ------------------------ April 2008 ---------------------------
//
//    02/04/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Wednesday
#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

// The folder of the logs: the user's data folder for this program.
QString ConnectionLogFolder();

// The log of `year` in `folder`.
QString ConnectionLogPath(const QString &folder, int year);

// The seven header lines of a log created on `created`.
QStringList ConnectionLogHeader(const QDate &created);
// The line that opens a month's block.
QString ConnectionLogMonthLine(const QDate &date);
// One record: the connection ended at `end`, started at `startTime` ("hh:mm:ss") and lasted
// `elapsed` ("hh:mm:ss", more hour digits past 99 hours; the columns stay where they are).
QString ConnectionLogRecord(const QDateTime &end, const QString &startTime, const QString &elapsed);

// Appends the record of a connection that ended at `now` to that year's log in `folder`
// (created, with its header, when missing). Only the log's tail is read, to find the month of
// its last record. False, with the reason in `why`, when the log could not be written.
bool AppendConnectionRecord(const QString &folder, const QDateTime &now, const QString &startTime,
                            const QString &elapsed, QString *why = nullptr);
