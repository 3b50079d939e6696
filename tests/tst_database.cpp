/*
 * Exercises the catalogue's database layer on real SQLite files in a temporary folder, from
 * creating and opening through queries and streamed files to compaction, backup and disk failures.
 * The tests share one global connection, which is closed before each of them and opened again on a
 * file of their own, and they read what the user was told from recorded message boxes. The
 * one-time setup has to run first, because it points the application and temporary folders into
 * the test folder. Seeded byte patterns and checksums show whether stored files survive, and the
 * sqlite3 tool plays the second program where locks matter.
 */
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/apppath.h"
#include "platform/db.h"
#include "support/smallfs.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <zlib.h>

namespace {

// Starts from 0, as a checksum built up piece by piece does, so the result for a whole array can
// be compared with one chained over chunks. The length is cast to zlib's 32-bit uInt, so the array
// must stay below 4 GiB.
quint32 crcOf(const QByteArray &bytes)
{
    return quint32(crc32(0L, reinterpret_cast<const Bytef *>(bytes.constData()), uInt(bytes.size())));
}

// The same size and seed give the same bytes in each run, so a test can rebuild its expected data
// instead of keeping it. The unsigned arithmetic wraps at 32 bits by definition.
QByteArray patternBytes(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (int i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat quickly: with an
        // odd factor and an odd increment, the lowest bit merely alternates.
        b[i] = char(x >> 24);
    }
    return b;
}

// The files of the folder that were removed (or replaced) while this process still holds them
// open: their space comes back only when the last handle goes.
QStringList heldRemovedFiles(const QString &folder)
{
    // Linux lists a process's open descriptors here as symbolic links. Where the folder does not
    // exist the list stays empty, and the checks built on it pass without having looked at
    // anything.
    QStringList held;
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // The System filter is needed because a link whose target is gone counts as broken, and QDir
    // lists broken links only with that flag.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(fd));
        // The kernel appends " (deleted)" to the target of a descriptor whose file has been
        // unlinked. The slash after the folder keeps a neighbour whose name merely starts the same
        // from matching.
        if (target.startsWith(folder + QLatin1Char('/')) && target.endsWith(QLatin1String(" (deleted)")))
            held << target;
    }
    return held;
}

// The five placeholders are, in order, ID, Title, Source, PurchaseDate and FileData. The other
// text columns get empty strings instead of being left out, since a column such as Category
// refuses Null.
const char *kInsert =
    "INSERT INTO [Documents] ([ID],[Title],[Category],[Publisher],[ISBNNumber],[Source],[Genre],[Rating],"
    "[Condition],[Type],[Sold],[PublishDate],[PurchaseDate],[Description],[FileLocation],[FileData]) "
    "VALUES (?,?,'','','',?,'','','',0,0,'',?,'','',?);";

} // namespace

// The tests run in the order of their slots and share the temporary folder, so files left by one
// are still there for the next. That is why the data-driven tests build the row's name or value
// into their file names.
class TestDatabase : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A new catalogue at path, opened as the program's connection.
    void openNew(const QString &file)
    {
        // Creating without overwriting refuses an existing file, so the name must be new in the
        // folder. A failed QVERIFY leaves only this helper, not the calling test, which goes on
        // and has to notice by itself that there is no connection.
        QVERIFY(CreateDatabase(file, false));
        QVERIFY(OpenDatabase(file));
    }
    void insertItem(const QString &id, const QString &title, const QByteArray &file = QByteArray())
    {
        // A null byte array is stored as Null, while an empty one that is not null is stored as an
        // empty value; the stored-file test depends on the difference. The fixed purchase date is
        // read back by the cursor test.
        g.oConnection->execute(QString::fromLatin1(kInsert),
                               {id, title, QString(), QDateTime(QDate(2010, 3, 14), QTime(12, 0)),
                                file.isNull() ? db::Value() : db::Value(file)});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        SetAppPath(m_dir.path());
        // TMPDIR is redirected before a catalogue is created, so a file that CreateDatabase()
        // moves aside lands where the test can list it. The variable only names the folder; the
        // next line makes it.
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(m_dir.filePath(QStringLiteral("tmp")));
    }
    void init()
    {
        // Runs before each test function and each data row. Clearing the database setting as well
        // as the connection keeps a test from working on the catalogue of the one before.
        TestAnswerer::reset();
        CloseRecordsetOrConnection(g.oConnection);
        g.settings.Database.clear();
    }
    void cleanupTestCase() { CloseRecordsetOrConnection(g.oConnection); }

    void newDatabaseHasTheColumnsInOrder()
    {
        const QString file = path(QStringLiteral("columns.mdb"));
        openNew(file);
        // table_info leaves out generated columns, so the computed HasFileData is not in the
        // expected list although the table has it.
        auto rs = g.oConnection->query(QStringLiteral("PRAGMA table_info([Documents]);"));
        QStringList names;
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
            names << rs->field(QStringLiteral("name")).toString();
        const QStringList expected = {
            "ID",        "Title",       "Size",         "FileType",    "HEXID",         "Category",
            "Publisher", "ISBNNumber",  "Source",       "Genre",       "Rating",        "Condition",
            "Width",     "Height",      "Quantity",     "RunningTime", "Stars",         "Type",
            "Sold",      "PublishDate", "PurchaseDate", "SellDate",    "PurchasePrice", "GrowthRatePerYear",
            "SellPrice", "Description", "FileLocation", "IconData",    "FileData"};
        QCOMPARE(names, expected);
        QCOMPARE(DocumentsColumnNames(), expected);
        auto tree = g.oConnection->query(QStringLiteral("PRAGMA table_info([Tree]);"));
        QCOMPARE(tree->recordCount(), 1);
        QCOMPARE(tree->field(QStringLiteral("name")).toString(), QStringLiteral("XML"));
        QCOMPARE(tree->field(QStringLiteral("notnull")).toInt(), 1);
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Tree];")).toInt(), 0);
        // In this mode SQLite keeps a rollback journal beside the file and deletes it when the
        // transaction ends. Other tests rely on that: they take the "-journal" file as the sign
        // that a write is under way.
        QCOMPARE(g.oConnection->scalar(QStringLiteral("PRAGMA journal_mode;")).toString(), QStringLiteral("delete"));
        // Opening a catalogue is also what records it in the settings; neither this test nor
        // openNew() sets the path there.
        QCOMPARE(g.settings.Database, file);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // The list reads whether an item has a stored file from an index, never from the row: the
    // computed column must follow every way FileData is written.
    void storedFileFlagFollowsFileData_data()
    {
        // Empty bytes and Null are separate rows because they reach the database as different
        // values, yet both have to count as having no stored file.
        QTest::addColumn<QVariant>("bytes");
        QTest::addColumn<int>("expected");
        QTest::newRow("bytes") << QVariant(QByteArray("abc")) << 1;
        QTest::newRow("empty bytes") << QVariant(QByteArray("")) << 0;
        QTest::newRow("null") << QVariant() << 0;
    }
    void storedFileFlagFollowsFileData()
    {
        QFETCH(QVariant, bytes);
        QFETCH(int, expected);
        openNew(path(
            QStringLiteral("flag-%1.mdb").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))));
        // An invalid QVariant has to become a null byte array and not an empty one, or the "null"
        // row would test the same thing as "empty bytes".
        insertItem(QStringLiteral("<ID>A"), QStringLiteral("A"), bytes.isValid() ? bytes.toByteArray() : QByteArray());
        const auto flag = [] {
            return g.oConnection->scalar(QStringLiteral("SELECT [HasFileData] FROM [Documents] WHERE [ID]='<ID>A';"))
                .toInt();
        };
        QCOMPARE(flag(), expected);
        // Streamed into a row that was given its size first, as large files are stored.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [FileData]=? WHERE [ID]='<ID>A';"),
                               {db::Value::zeroBlob(4)});
        // The table holds one row here, so the query needs no condition. Blob access goes by rowid
        // and not by the text ID.
        const qint64 rowid = g.oConnection->scalar(QStringLiteral("SELECT rowid FROM [Documents];")).toInt64();
        auto blob = g.oConnection->openBlob(QStringLiteral("Documents"), QStringLiteral("FileData"), rowid, true);
        // Writing through a blob handle cannot change the value's length: four bytes were reserved
        // and exactly four are written. No UPDATE of the row follows, so the flag has to be right
        // without one.
        blob->write("wxyz", 4, 0);
        blob->close();
        QCOMPARE(flag(), 1);
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT [FileData] FROM [Documents];")).toBytes(),
                 QByteArray("wxyz"));
        // Taking the file away again must bring the flag back to 0, so both directions are
        // covered.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [FileData]=NULL;"));
        QCOMPARE(flag(), 0);
    }

    // A catalogue written before the list's indexes existed gets them when it is opened, and its
    // rows read as before.
    void olderCatalogueGetsTheListIndexes()
    {
        // A present-day catalogue is turned into an old one by taking away what opening is
        // expected to add: the three indexes and the computed column.
        const QString file = path(QStringLiteral("older.mdb"));
        openNew(file);
        insertItem(QStringLiteral("<ID>A"), QStringLiteral("Stored"), QByteArray("abc"));
        insertItem(QStringLiteral("<ID>B"), QStringLiteral("Referenced"));
        // The indexes go before the column, because SQLite refuses to drop a column that an index
        // still uses.
        for (const char *index : {"DocumentsByID", "DocumentsByTitle", "DocumentsByCategory"})
            g.oConnection->execute(QStringLiteral("DROP INDEX [%1];").arg(QLatin1String(index)));
        g.oConnection->execute(QStringLiteral("ALTER TABLE [Documents] DROP COLUMN [HasFileData];"));
        CloseRecordsetOrConnection(g.oConnection);

        // The connection was closed first, so this goes through the whole opening path, where the
        // missing parts are put back.
        QVERIFY(OpenDatabase(file));
        QCOMPARE(g.oConnection
                     ->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' "
                                             "AND name IN ('DocumentsByID','DocumentsByTitle','DocumentsByCategory');"))
                     .toInt(),
                 3);
        auto rs =
            g.oConnection->query(QStringLiteral("SELECT [Title], [HasFileData] FROM [Documents] ORDER BY [Title];"));
        // Ordered by title, "Referenced" comes before "Stored", so the first row must have flag 0
        // and the second flag 1: the column is filled for rows that were there before it.
        QCOMPARE(rs->recordCount(), 2);
        rs->moveFirst();
        QCOMPARE(rs->field(0).toString(), QStringLiteral("Referenced"));
        QCOMPARE(rs->field(1).toInt(), 0);
        rs->moveNext();
        QCOMPARE(rs->field(1).toInt(), 1);
        QCOMPARE(g.oConnection->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    void createDatabase_data()
    {
        // Without overwrite the call must refuse and leave the file's bytes alone; with it the old
        // file must survive in the temporary folder and a new catalogue take its place.
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("existing file kept") << false;
        QTest::newRow("existing file moved aside") << true;
    }
    void createDatabase()
    {
        QFETCH(bool, overwrite);
        const QString file = path(QStringLiteral("existing-%1.mdb").arg(overwrite));
        const QByteArray old("not a new catalogue");
        {
            // The inner block closes the file, which writes out its buffer, before
            // CreateDatabase() looks at it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        // The folder may already hold files from earlier tests, so its content is noted first and
        // taken off again below; only what this call added is counted.
        const QStringList before = QDir(m_dir.filePath(QStringLiteral("tmp"))).entryList(QDir::Files);
        const bool made = CreateDatabase(file, overwrite);
        // The expected result equals the flag: refused with false, made with true.
        QCOMPARE(made, overwrite);
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray now = f.readAll();
        if (!overwrite) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Operation cannot be completed. The specified "
                                                                     "database file already exists on the system."));
            QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("File Exists"));
            QCOMPARE(TestAnswerer::boxes()[0].style, 16);
            QCOMPARE(now, old);
            return;
        }
        QVERIFY(TestAnswerer::boxes().isEmpty());
        // SQLite 3 files begin with this text, so the old content is no longer under this name.
        QVERIFY(now.startsWith("SQLite format 3"));
        QVERIFY(OpenDatabase(file));
        QVERIFY(g.oConnection->tableExists(QStringLiteral("Documents")));
        QDir tmp(m_dir.filePath(QStringLiteral("tmp")));
        QStringList added = tmp.entryList({QStringLiteral("*.tmp")}, QDir::Files);
        for (const QString &b : before)
            added.removeAll(b);
        // Exactly one new .tmp file may appear, and it has to hold the old bytes unchanged:
        // overwriting moves the user's file, it does not destroy it.
        QCOMPARE(added.size(), 1);
        QFile aside(tmp.filePath(added.first()));
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), old);
    }

    void openFailureKeepsConnection_data()
    {
        // Three ways to fail: a file that is no database, a file that is not there, and a proper
        // SQLite database that lacks the catalogue's tables. Each has its own words in the
        // message.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("text file") << "text"
                                   << "Unrecognized database format";
        QTest::newRow("missing file") << "missing"
                                      << "Could not find file";
        QTest::newRow("database without the tables") << "bare"
                                                     << "is not a catalogue database";
    }
    void openFailureKeepsConnection()
    {
        QFETCH(QString, kind);
        QFETCH(QString, problem);
        const QString good = path(QStringLiteral("good-%1.mdb").arg(kind));
        // A working catalogue is opened first, because the point is what happens to it when
        // opening the second one fails.
        openNew(good);
        insertItem(QStringLiteral("A1"), QStringLiteral("First"));
        const QString bad = path(QStringLiteral("bad-%1.mdb").arg(kind));
        if (kind == QLatin1String("text")) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("This is a plain text file, long enough to hold a database header and more of it.\n");
        } else if (kind == QLatin1String("bare")) {
            // The temporary connection is destroyed at the end of this statement, so the file is
            // closed again before OpenDatabase() tries it. For "missing" neither branch runs and
            // no file is made.
            db::Connection::create(bad)->execute(QStringLiteral("CREATE TABLE other (x);"));
        }
        TestAnswerer::reset();
        QVERIFY(!OpenDatabase(bad));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QVERIFY2(box.prompt.contains(problem), qPrintable(box.prompt));
        QVERIFY(box.prompt.contains(bad));
        QVERIFY(box.prompt.endsWith(QStringLiteral("Location: Tovrin - basDatabase.OpenDatabase")));
        // The failed opening must change neither the setting nor the connection. The query shows
        // that the old connection still works, and that IDs compare without case: "a1" finds the
        // row stored as "A1".
        QCOMPARE(g.settings.Database, good);
        QVERIFY(g.oConnection && g.oConnection->isOpen());
        QCOMPARE(g.oConnection
                     ->scalar(QStringLiteral("SELECT [Title] FROM [Documents] WHERE [ID]=?;"), {QStringLiteral("a1")})
                     .toString(),
                 QStringLiteral("First"));
    }

    void performTransaction_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("reported");
        QTest::addColumn<int>("rowsLeft");
        // Empty SQL is turned down silently, with no box, unlike the three rows after it, which
        // fail and are reported.
        QTest::newRow("empty") << "" << QVariantList{} << false << false << 2;
        QTest::newRow("bad SQL") << "DELETE FRM [Documents];" << QVariantList{} << false << true << 2;
        QTest::newRow("two statements") << "DELETE FROM [Documents]; DELETE FROM [Tree];" << QVariantList{} << false
                                        << true << 2;
        // The statement is valid SQL, but an empty ID breaks the column's constraint. Both rows
        // must still be there afterwards.
        QTest::newRow("refused value") << "UPDATE [Documents] SET [ID]='' ;" << QVariantList{} << false << true << 2;
        QTest::newRow("good, original dialect")
            << "DELETE * FROM [Documents] WHERE [ID]=?;" << QVariantList{"A1"} << true << false << 1;
        QTest::newRow("good, all rows") << "DELETE * FROM [Documents];" << QVariantList{} << true << false << 0;
    }
    void performTransaction()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        QFETCH(bool, result);
        QFETCH(bool, reported);
        QFETCH(int, rowsLeft);
        // The row's name becomes part of the file name, so blanks turn into underscores and commas
        // are dropped.
        openNew(path(QStringLiteral("pt-%1.mdb")
                         .arg(QTest::currentDataTag())
                         .replace(QLatin1Char(' '), QLatin1Char('_'))
                         .remove(QLatin1Char(','))));
        insertItem(QStringLiteral("A1"), QStringLiteral("First"));
        insertItem(QStringLiteral("A2"), QStringLiteral("Second"));
        // Boxes are cleared after the setup, so the count below belongs to PerformTransaction()
        // alone.
        TestAnswerer::reset();
        db::Params bound;
        for (const QVariant &p : params)
            bound << p.toString();
        QCOMPARE(PerformTransaction(sql, g.oConnection, bound), result);
        QCOMPARE(TestAnswerer::boxes().size(), reported ? 1 : 0);
        if (reported)
            QVERIFY(TestAnswerer::boxes()[0].prompt.endsWith(
                QStringLiteral("Location: Tovrin - basDatabase.PerformTransaction")));
        // Whether it succeeded or failed, the call must leave no transaction open; a later
        // statement would otherwise run inside it. The row count then shows that a failure, the
        // two-statement text included, changed nothing.
        QVERIFY(!g.oConnection->inTransaction());
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), rowsLeft);
    }

    void performTransactionWithoutConnection()
    {
        // With no connection the call returns false without a box. An empty recordset pointer
        // likewise counts as having no data instead of being followed.
        std::unique_ptr<db::Connection> none;
        QVERIFY(!PerformTransaction(QStringLiteral("DELETE * FROM [Documents];"), none));
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QVERIFY(!RecordsetContainsData(std::unique_ptr<db::Recordset>()));
    }

    void typedFieldsRoundTrip()
    {
        openNew(path(QStringLiteral("types.mdb")));
        const QDateTime bought(QDate(2010, 3, 14), QTime(12, 34, 56));
        // One row with a value of each kind, read back below both by type and as text. Columns not
        // named here, such as SellPrice, stay Null.
        g.oConnection->execute(
            QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Category],[Publisher],[ISBNNumber],[Source],[Genre],"
                           "[Rating],[Condition],[Type],[Sold],[PublishDate],[PurchaseDate],[PurchasePrice],[Stars],"
                           "[Description],[FileLocation],[IconData]) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);"),
            {"T1", QStringLiteral("Éclair layout"), "", "", "", "", "", "", "", 4, true, "", bought,
             db::Currency{123450}, 5, QStringLiteral("line1\r\nline2"), "", QByteArray("\x00\x01\x02", 3)});
        auto rs = g.oConnection->query(QStringLiteral("SELECT * FROM [Documents];"));
        QVERIFY(RecordsetContainsData(rs));
        QCOMPARE(rs->fieldType(rs->fieldIndex(QStringLiteral("Sold"))), db::FieldType::Boolean);
        // True reads back as -1 when turned into text, and as true through toBool(). The
        // lower-case "sold" also shows that field names are found without regard to case.
        QCOMPARE(rs->field(QStringLiteral("sold")).toString(), QStringLiteral("-1"));
        QVERIFY(rs->field(QStringLiteral("Sold")).toBool());
        QCOMPARE(rs->field(QStringLiteral("Type")).toInt(), 4);
        QCOMPARE(rs->field(QStringLiteral("PurchaseDate")).type(), db::FieldType::Date);
        QCOMPARE(rs->field(QStringLiteral("PurchaseDate")).toString(), QStringLiteral("2010-03-14T12:34:56"));
        QCOMPARE(rs->field(QStringLiteral("PurchaseDate")).toDateTime(), bought);
        QCOMPARE(rs->field(QStringLiteral("PurchasePrice")).type(), db::FieldType::Currency);
        // Currency is held as a whole number of ten-thousandths: 123450 / 10000 is 12.345, and the
        // text drops the trailing zero.
        QCOMPARE(rs->field(QStringLiteral("PurchasePrice")).toString(), QStringLiteral("12.345"));
        // A Null field can still be read as text and gives an empty string, so a caller that has
        // to tell the two apart must ask isNull().
        QVERIFY(rs->field(QStringLiteral("SellPrice")).isNull());
        QCOMPARE(rs->field(QStringLiteral("SellPrice")).toString(), QString());
        // The length 3 is given because the data begins with a zero byte, at which a plain C
        // string would end.
        QCOMPARE(rs->field(QStringLiteral("IconData")).toBytes(), QByteArray("\x00\x01\x02", 3));
        QCOMPARE(rs->field(QStringLiteral("Title")).toString(), QStringLiteral("Éclair layout"));
        // The cursor keeps the original's rules: past the last row there is no current row.
        rs->moveNext();
        QVERIFY(rs->isEOF());
        // The answer depends on whether the recordset has rows, not on where its cursor stands: it
        // is still true at the end, where reading a field throws.
        QVERIFY(RecordsetContainsData(rs));
        QVERIFY_THROWS_EXCEPTION(db::Error, rs->field(QStringLiteral("ID")));
        auto none = g.oConnection->query(QStringLiteral("SELECT [ID] FROM [Documents] WHERE [ID]='nothing';"));
        QVERIFY(!RecordsetContainsData(none));
        CloseRecordsetOrConnection(rs);
        // Closing also resets the caller's pointer, so the closed recordset cannot be used by
        // mistake afterwards.
        QVERIFY(!rs);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("empty ID") << "ID" << QVariant(QString()) << false;
        QTest::newRow("ID of 21") << "ID" << QVariant(QString(21, QLatin1Char('x'))) << false;
        // The accented letter takes two bytes in UTF-8, so 250 of them are 500 bytes. That they
        // are accepted while 251 plain letters are not shows that the limit counts characters, not
        // bytes.
        QTest::newRow("title of 250") << "Title" << QVariant(QString(250, QChar(0xE9))) << true;
        QTest::newRow("title of 251") << "Title" << QVariant(QString(251, QLatin1Char('t'))) << false;
        QTest::newRow("empty Source") << "Source" << QVariant(QString()) << true;
        QTest::newRow("empty Genre") << "Genre" << QVariant(QString()) << true;
        QTest::newRow("empty Rating") << "Rating" << QVariant(QString()) << true;
        QTest::newRow("Null Category") << "Category" << QVariant() << false;
        QTest::newRow("Null Size") << "Size" << QVariant() << true;
        QTest::newRow("text Type") << "Type" << QVariant(QStringLiteral("Book")) << false;
        // 1 << 33 is 8589934592, more than a 32-bit integer can hold. SQLite would store it, so
        // the refusal has to come from the column's own constraint.
        QTest::newRow("Type beyond 32 bits") << "Type" << QVariant(qint64(1) << 33) << false;
        // The stored form of true is -1, so a plain 1 is refused.
        QTest::newRow("Sold 1") << "Sold" << QVariant(1) << false;
        QTest::newRow("no date") << "PurchaseDate" << QVariant(QStringLiteral("yesterday")) << false;
        QTest::newRow("empty PublishDate") << "PublishDate" << QVariant(QString()) << true;
        QTest::newRow("Null PurchaseDate") << "PurchaseDate" << QVariant() << false;
    }
    void refusedValues()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(bool, accepted);
        const QString file = path(QStringLiteral("refused.mdb"));
        // The rows share one file: the first creates it and the later ones reopen it, because
        // openNew() does not accept an existing file. The table is emptied next, so the UPDATE
        // below meets exactly one row.
        if (QFileInfo::exists(file))
            QVERIFY(OpenDatabase(file));
        else
            openNew(file);
        // openNew() may have failed without ending this test, so the connection is checked before
        // it is used.
        QVERIFY(g.oConnection);
        g.oConnection->execute(QStringLiteral("DELETE * FROM [Documents];"));
        insertItem(QStringLiteral("R1"), QStringLiteral("Row"));
        // v starts as Null and stays so for an invalid QVariant, which is how the "Null" rows get
        // their value.
        db::Value v;
        if (value.typeId() == QMetaType::QString)
            v = value.toString();
        else if (value.typeId() == QMetaType::Int)
            v = value.toInt();
        else if (value.typeId() == QMetaType::LongLong)
            v = value.toLongLong();
        bool ok = true;
        try {
            g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [%1]=?;").arg(column), {v});
        } catch (const db::Error &e) {
            ok = false;
            // Only a broken constraint counts as a refusal. Another error, such as a wrong column
            // name, fails the test instead of passing as "not accepted".
            QVERIFY2(e.description().contains(QLatin1String("constraint failed")), qPrintable(e.description()));
        }
        QCOMPARE(ok, accepted);
    }

    void textComparesWithoutCase()
    {
        openNew(path(QStringLiteral("case.mdb")));
        insertItem(QStringLiteral("C1"), QStringLiteral("éclair Bridge"));
        insertItem(QStringLiteral("C2"), QStringLiteral("Zephyr"));
        insertItem(QStringLiteral("C3"), QStringLiteral("alpine"));
        insertItem(QStringLiteral("C4"), QStringLiteral("ÉCLAIR BRIDGE"));
        insertItem(QStringLiteral("C5"), QStringLiteral("Eclair bridge"));
        // What the user compares and sorts goes by the user's order, named at query time.
        auto eq = g.oConnection->query(QStringLiteral("SELECT [ID] FROM [Documents] WHERE [Title]=?") + db::kUserOrder
                                           + QStringLiteral(" ORDER BY [ID];"),
                                       {QStringLiteral("Éclair bridge")});
        // Matches C1 and C4, which differ from the searched title only in case, accented letter
        // included. C5 has a plain E and stays out.
        QCOMPARE(eq->recordCount(), 2);
        auto like = g.oConnection->query(QStringLiteral("SELECT [ID] FROM [Documents] WHERE [Title] LIKE ?;"),
                                         {QStringLiteral("écl%b_idge")});
        // LIKE has to fold the accented letter too, which SQLite's built-in LIKE does not do. The
        // per cent sign stands for "air " and the underscore for the "r" of "bridge".
        QCOMPARE(like->recordCount(), 2);
        // What is stored and indexed goes by SQLite's own NOCASE, as in any sqlite3: A-Z only.
        auto stock = g.oConnection->query(QStringLiteral("SELECT [ID] FROM [Documents] WHERE [Title]=?;"),
                                          {QStringLiteral("Éclair bridge")});
        // Only C4 is found: its É is the same character as the searched one and its other letters
        // are A-Z. C1 begins with é, which NOCASE does not treat as equal to É.
        QCOMPARE(stock->recordCount(), 1);
        auto sorted =
            g.oConnection->query(QStringLiteral("SELECT [Title] FROM [Documents] ORDER BY [Title]") + db::kUserOrder);
        QCOMPARE(sorted->field(0).toString(), QStringLiteral("alpine"));
        sorted->moveNext();
        // The plain E of C5 comes before the accented titles, so accents decide only after the
        // base letters.
        QCOMPARE(sorted->field(0).toString().left(1).toLower(), QStringLiteral("e"));
        sorted->moveLast();
        QCOMPARE(sorted->field(0).toString(), QStringLiteral("Zephyr"));
        // Letter case aside, accents still count: "Eclair" is not "Éclair".
        QCOMPARE(db::compareNoCase(QStringLiteral("Éclair"), QStringLiteral("éCLAIR")), 0);
        QVERIFY(db::compareNoCase(QStringLiteral("Eclair"), QStringLiteral("Éclair")) != 0);
        // The next checks fix two traits of the order: a space is not ignored, so "a b" comes
        // before "AB", and digits go character by character, so "Item 10" comes before "item 9".
        QVERIFY(db::compareNoCase(QStringLiteral("a b"), QStringLiteral("AB")) < 0);
        QVERIFY(db::compareNoCase(QStringLiteral("Item 10"), QStringLiteral("item 9")) < 0);
        QVERIFY(db::likeNoCase(QStringLiteral("a_c%"), QStringLiteral("ABCdef")));
        // A pattern has to cover the whole text: "a_c" matches three characters and "ABCdef" has
        // six.
        QVERIFY(!db::likeNoCase(QStringLiteral("a_c"), QStringLiteral("ABCdef")));
        // The exclamation mark is passed as the escape character, so the per cent sign after it is
        // an ordinary one: "100%" matches and "1000" does not.
        QVERIFY(db::likeNoCase(QStringLiteral("100!%"), QStringLiteral("100%"), QLatin1Char('!')));
        QVERIFY(!db::likeNoCase(QStringLiteral("100!%"), QStringLiteral("1000"), QLatin1Char('!')));
    }

    // The user's order sorts titles of every kind of character as the collator does, the common
    // ones (punctuation, digits, letters of plain ASCII) without asking it each time.
    void userOrderIsTheCollatorsOrder()
    {
        openNew(path(QStringLiteral("order.mdb")));
        const QByteArray alphabet(
            " -'.,:;!?&()0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/_#@\"+*=<>[]{}|~^$%");
        const QStringList accented = {QStringLiteral("É"), QStringLiteral("ö"), QStringLiteral("ß"),
                                      QStringLiteral("Ł")};
        // The fixed seed makes the random titles the same in each run, so a failure can be
        // repeated.
        QRandomGenerator random(3);
        QStringList titles;
        for (int i = 0; i < 400; ++i) {
            QString title;
            // The upper bound is exclusive, so titles have 1 to 7 characters before an accented
            // letter may be added.
            for (int n = int(random.bounded(1, 8)); n > 0; --n)
                title += QLatin1Char(alphabet[int(random.bounded(alphabet.size()))]);
            // One title in ten gets a letter outside ASCII: i = 0 takes the first of the four, 10
            // the second, and 40 starts over. The position may also be the very end, hence size()
            // + 1.
            if (i % 10 == 0)
                title.insert(int(random.bounded(title.size() + 1)), accented[i / 10 % accented.size()]);
            titles << title;
            insertItem(QStringLiteral("O%1").arg(i), title);
        }
        auto sorted =
            g.oConnection->query(QStringLiteral("SELECT [Title] FROM [Documents] ORDER BY [Title]") + db::kUserOrder);
        QCOMPARE(sorted->recordCount(), titles.size());
        // Comparing neighbours is enough to prove the whole order. The first title is compared
        // with an empty text, which must not come after it.
        QString previous;
        for (sorted->moveFirst(); !sorted->isEOF(); sorted->moveNext()) {
            const QString title = sorted->field(0).toString();
            QVERIFY2(db::compareNoCase(previous, title) <= 0, qPrintable(previous + QStringLiteral(" | ") + title));
            previous = title;
        }
    }

    // The program's own comparisons agree with the query's user order, pair by pair, on the same
    // kind of titles: printable ASCII of every sort, some with letters outside ASCII.
    void programComparesInTheUsersOrder()
    {
        const QByteArray alphabet(
            " -'.,:;!?&()0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ/_#@\"+*=<>[]{}|~^$%");
        const QStringList accented = {QStringLiteral("É"), QStringLiteral("ö"), QStringLiteral("ß"),
                                      QStringLiteral("Ł")};
        // The seed differs from that of the test above, so other titles are compared. Lengths
        // start at 0 here, so empty titles are among them.
        QRandomGenerator random(7);
        QStringList titles;
        for (int i = 0; i < 300; ++i) {
            QString title;
            for (int n = int(random.bounded(0, 8)); n > 0; --n)
                title += QLatin1Char(alphabet[int(random.bounded(alphabet.size()))]);
            if (i % 7 == 0)
                title.insert(int(random.bounded(title.size() + 1)), accented[i / 7 % accented.size()]);
            titles << title;
        }
        // The keys are built once per title and then compared many times, which is how a sort
        // would use them.
        std::vector<db::UserOrderKey> keys;
        for (const QString &t : titles)
            keys.emplace_back(t);
        for (int i = 0; i < titles.size(); ++i) {
            // Starting at j = i compares each title with itself as well. The step of 13 cuts the
            // work from 45,150 pairs to 3,612 while still pairing titles from far apart.
            for (int j = i; j < titles.size(); j += 13) {
                const int expected = db::compareNoCase(titles[i], titles[j]);
                // The results are compared as numbers and not only by sign, so the three ways of
                // comparing must agree on the value they return.
                QVERIFY2(db::compareUserOrder(titles[i], titles[j]) == expected,
                         qPrintable(titles[i] + QStringLiteral(" | ") + titles[j]));
                QVERIFY2(keys[size_t(i)].compare(keys[size_t(j)]) == expected,
                         qPrintable(titles[i] + QStringLiteral(" | ") + titles[j]));
                // Swapping the two sides must turn the result round, or a sort could give
                // different orders for the same titles.
                QCOMPARE(keys[size_t(j)].compare(keys[size_t(i)]), -expected);
            }
        }
    }

    // A cursor hands over the rows one at a time, typed as a recordset's; texts that repeat share
    // one copy. It ends when its connection closes, and may outlive it.
    void cursorReadsRowByRow()
    {
        openNew(path(QStringLiteral("cursor.mdb")));
        // Items with an even number get a stored file and the odd ones get Null, which the
        // HasFileData check in the loop expects.
        for (int i = 0; i < 5; ++i)
            insertItem(QStringLiteral("C%1").arg(i), QStringLiteral("Title %1").arg(i),
                       i % 2 ? QByteArray() : QByteArray("stored"));
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [Width]=640 WHERE [ID]='C2';"));
        auto cursor = g.oConnection->cursor(
            QStringLiteral("SELECT [ID],[Title],[Width],[Source],[PurchaseDate],[HasFileData] FROM [Documents] "
                           "WHERE [ID]>? ORDER BY [ID];"),
            {QStringLiteral("C0")});
        // A new cursor stands before its first row, so reading a field is an error until next()
        // has returned true.
        QVERIFY_THROWS_EXCEPTION(db::Error, cursor->text(0)); // no row before the first next()
        QStringList ids;
        QString firstSource;
        while (cursor->next()) {
            ids << cursor->text(0);
            QCOMPARE(cursor->field(1).toString(), QStringLiteral("Title ") + ids.last().mid(1));
            const QVariant width = cursor->integerOrNull(2);
            // Width was set for C2 alone. For the other rows integerOrNull() has to give an
            // invalid QVariant, not 0.
            QCOMPARE(width.isValid(), ids.last() == QLatin1String("C2"));
            QCOMPARE(cursor->isNull(2), ids.last() != QLatin1String("C2"));
            if (width.isValid())
                QCOMPARE(width.toLongLong(), 640);
            const QString source = cursor->sharedText(3);
            QCOMPARE(source, QString());
            QCOMPARE(cursor->field(4).type(), db::FieldType::Date);
            QCOMPARE(cursor->text(4), QStringLiteral("2010-03-14T12:00:00"));
            QCOMPARE(cursor->integer(5) != 0, ids.last().mid(1).toInt() % 2 == 0);
            // Six columns were selected, so the indexes run from 0 to 5, and 6 must throw instead
            // of giving an empty text.
            QVERIFY_THROWS_EXCEPTION(db::Error, cursor->text(6));
        }
        QCOMPARE(ids, (QStringList{"C1", "C2", "C3", "C4"}));
        // Asking again after the last row gives false once more. Running out of rows is not the
        // same as being closed, which the next line checks.
        QVERIFY(!cursor->next());
        QVERIFY(!cursor->isClosed());

        // A repeated text comes back as the same copy.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [Source]='Kalmbach';"));
        auto shared = g.oConnection->cursor(QStringLiteral("SELECT [Source] FROM [Documents];"));
        QVERIFY(shared->next());
        const QString first = shared->sharedText(0);
        QVERIFY(shared->next());
        // Comparing the data pointers, not the texts, is the proof: equal texts in separate
        // buffers would fail here. first keeps the buffer alive meanwhile.
        QCOMPARE(shared->sharedText(0).constData(), first.constData());

        // The connection closes under an open cursor: it ends, and goes later without harm.
        auto open = g.oConnection->cursor(QStringLiteral("SELECT [ID] FROM [Documents] ORDER BY [ID];"));
        // The cursor stands on a row when the connection closes, so the reading that worked a
        // moment ago has to throw afterwards.
        QVERIFY(open->next());
        CloseRecordsetOrConnection(g.oConnection);
        QVERIFY(open->isClosed());
        QVERIFY(!open->next());
        QVERIFY_THROWS_EXCEPTION(db::Error, open->text(0));
        open.reset();
        shared.reset();
    }

    void dialect_data()
    {
        // Only the star after DELETE is taken out; the blanks round it stay, so "DELETE * FROM"
        // becomes "DELETE  FROM" with two. Text in quotes or square brackets must come through
        // unchanged, and a doubled quote does not end its literal.
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("delete star") << "DELETE * FROM [Documents];"
                                     << "DELETE  FROM [Documents];";
        QTest::newRow("lower case") << "delete *\nfrom [Tree]"
                                    << "delete \nfrom [Tree]";
        QTest::newRow("inside a literal") << "UPDATE [Tree] SET [XML]='DELETE * FROM x';"
                                          << "UPDATE [Tree] SET [XML]='DELETE * FROM x';";
        QTest::newRow("quoted quote") << "SELECT 'it''s DELETE * FROM' AS [DELETE * FROM];"
                                      << "SELECT 'it''s DELETE * FROM' AS [DELETE * FROM];";
        QTest::newRow("select star") << "SELECT * FROM [Documents];"
                                     << "SELECT * FROM [Documents];";
    }
    void dialect()
    {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(db::translateSql(in), out);
    }

    void streamedFilesKeepTheirBytes()
    {
        openNew(path(QStringLiteral("stream.mdb")));
        // The odd 17 bytes beyond 3 MiB make the last piece shorter than the others for chunk
        // sizes that are powers of two.
        const QByteArray data = patternBytes(3 * 1024 * 1024 + 17, 7);
        // A blob handle cannot make a value longer, so the row is inserted with zeros of the full
        // length and the stream fills them in.
        g.oConnection->execute(QString::fromLatin1(kInsert),
                               {"S1", "Streamed", "", QDateTime::currentDateTime(), db::Value::zeroBlob(data.size())});
        // The rowid has to be fetched right after the insert, before another insert on this
        // connection replaces it.
        const qint64 row = g.oConnection->lastInsertRowId();
        QBuffer in;
        in.setData(data);
        in.open(QIODevice::ReadOnly);
        quint32 crcIn = 0;
        int chunks = 0;
        // The callback sees each piece as it is written. Feeding the earlier result back into
        // crc32() gives the same value as one pass over the whole data.
        QCOMPARE(g.oConnection->writeBlobFrom(in, QStringLiteral("Documents"), QStringLiteral("FileData"), row,
                                              [&](const char *p, int n) {
                                                  crcIn = quint32(
                                                      crc32(crcIn, reinterpret_cast<const Bytef *>(p), uInt(n)));
                                                  ++chunks;
                                              }),
                 qint64(data.size()));
        // More than one piece shows that the file was streamed and not handed over in a single
        // block.
        QVERIFY(chunks > 1);
        QCOMPARE(crcIn, crcOf(data));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        g.oConnection->readBlobTo(out, QStringLiteral("Documents"), QStringLiteral("FileData"), row);
        QCOMPARE(crcOf(out.data()), crcOf(data));
        // A file larger than the room made for it is refused, not cut short.
        QBuffer big;
        // One byte more than the room reserved in the row is enough to be refused.
        big.setData(data + "x");
        big.open(QIODevice::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(
            db::Error, g.oConnection->writeBlobFrom(big, QStringLiteral("Documents"), QStringLiteral("FileData"), row));
    }

    void compactionShrinksAndKeepsFiles()
    {
        const QString file = path(QStringLiteral("compact.mdb"));
        openNew(file);
        QHash<QString, quint32> kept;
        for (int i = 0; i < 40; ++i) {
            // Sizes run from 20000 to 137039 bytes and each seed differs, so a file that ended up
            // in the wrong row would show in its checksum.
            const QByteArray bytes = patternBytes(20000 + i * 3001, i);
            const QString id = QStringLiteral("K%1").arg(i);
            insertItem(id, QStringLiteral("Item %1").arg(i), bytes);
            // Records the checksums of the rows that the two deletions below leave: from 10 to 39,
            // without the multiples of 4, which makes 23 items.
            if (i % 4 != 0 && i >= 10)
                kept.insert(id, crcOf(bytes));
        }
        // The underscore stands for one character, so this removes "Item 0" to "Item 9" and leaves
        // the two-digit ones.
        QVERIFY(PerformTransaction(QStringLiteral("DELETE * FROM [Documents] WHERE [Title] LIKE ?;"), g.oConnection,
                                   {QStringLiteral("item _")}));
        // Items 4 and 8 are already gone by now. Deleting nothing still counts as success.
        for (int i = 4; i < 40; i += 4)
            QVERIFY(PerformTransaction(QStringLiteral("DELETE * FROM [Documents] WHERE [ID]=?;"), g.oConnection,
                                       {QStringLiteral("K%1").arg(i)}));
        // The deletions alone leave the freed pages inside the file, so its size before compaction
        // still includes them.
        const qint64 before = QFileInfo(file).size();
        // The program's own connection on this file follows it to the compacted file.
        QVERIFY(CompactDatabase(file, QString()));
        QVERIFY(TestAnswerer::boxes().isEmpty());
        const qint64 after = QFileInfo(file).size();
        // The removed files are about 31 per cent of the stored bytes, so a limit of 85 per cent
        // leaves a wide margin for page overhead.
        QVERIFY2(after < before * 85 / 100, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        // No working file whose name starts with the catalogue's may be left beside it.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("compact.mdb.*")}, QDir::Files), QStringList());
        auto rs = g.oConnection->query(QStringLiteral("SELECT [ID],[FileData] FROM [Documents];"));
        // The count catches lost rows. A row that should not be there gets 0 from kept.value() and
        // fails on its checksum.
        QCOMPARE(rs->recordCount(), kept.size());
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
            QCOMPARE(crcOf(rs->field(QStringLiteral("FileData")).toBytes()),
                     kept.value(rs->field(QStringLiteral("ID")).toString()));
        QCOMPARE(g.oConnection->scalar(QStringLiteral("PRAGMA integrity_check;")).toString(), QStringLiteral("ok"));
        // The replaced file is let go (on the side): its space comes back.
        QTRY_COMPARE_WITH_TIMEOUT(heldRemovedFiles(m_dir.path()), QStringList(), 20000);
    }

    // A long bulk change: the disk work done on the side as it goes never costs the catalogue its
    // lock (another program cannot write meanwhile), and when it ends, by commit or rollback, the
    // journal's space comes back.
    void longTransactionKeepsItsLock_data()
    {
        // Both ways out of a transaction are tested, since each of them has to let go of the
        // journal.
        QTest::addColumn<bool>("commit");
        QTest::newRow("commit") << true;
        QTest::newRow("rollback") << false;
    }
    void longTransactionKeepsItsLock()
    {
        QFETCH(bool, commit);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        const QString file = path(QStringLiteral("long-%1.mdb").arg(QTest::currentDataTag()));
        openNew(file);
        // Forty files of 100000 bytes make a catalogue of about 4 MB, so the repeated updates
        // touch many different pages.
        for (int i = 0; i < 40; ++i)
            insertItem(QStringLiteral("L%1").arg(i), QStringLiteral("Before"), patternBytes(100000, i));
        db::Connection &c = *g.oConnection;
        QString last;
        {
            // The transaction lives in this block. If commit() is not called, leaving the block
            // rolls it back, which is what the second row tests.
            db::Transaction t(c);
            // Rows rewritten again and again for a while: pages of the file as it was go to the
            // journal, and the side work has many turns.
            QElapsedTimer clock;
            clock.start();
            // Runs at least three rounds and goes on until 300 ms have passed, so a fast machine
            // does not finish before the side work has had its turns.
            for (int round = 0; round < 3 || clock.elapsed() < 300; ++round) {
                last = QStringLiteral("Round %1").arg(round);
                for (int i = 0; i < 40; ++i)
                    c.execute(QStringLiteral("UPDATE [Documents] SET [Title]=? WHERE [ID]=?;"),
                              {last, QStringLiteral("L%1").arg(i)});
            }
            // Checks that the journal has really grown large; with a small one the rest of the
            // test would prove little.
            QVERIFY(QFileInfo(file + QStringLiteral("-journal")).size() > 2 * 1024 * 1024);
            // The lock is tried from another process, because POSIX file locks do not conflict
            // within one. They are also dropped when the process closes any descriptor of the
            // file, which is how work on the side could lose them.
            QProcess other;
            other.start(QStringLiteral("sqlite3"), {file});
            QVERIFY(other.waitForStarted());
            // With a timeout of 0 the tool reports the lock at once instead of waiting for it to
            // go.
            other.write(".timeout 0\nBEGIN IMMEDIATE;\nUPDATE Documents SET Title='Elsewhere';\nCOMMIT;\n.quit\n");
            other.closeWriteChannel();
            QVERIFY(other.waitForFinished(20000));
            QVERIFY2(other.readAllStandardError().contains("database is locked"), "another program could write");
            if (commit)
                t.commit();
        }
        // After a commit the 40 rows carry the last round's title, and after a rollback the one
        // they were inserted with.
        QCOMPARE(c.scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Title]=?;"),
                          {commit ? last : QStringLiteral("Before")})
                     .toInt(),
                 40);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral("-journal")));
        QTRY_COMPARE_WITH_TIMEOUT(heldRemovedFiles(m_dir.path()), QStringList(), 20000);
    }

    void compactionOfMissingOrBadFile()
    {
        const QString missing = path(QStringLiteral("never-there.mdb"));
        // A missing file counts as nothing to do: the call succeeds and must not create the file,
        // as opening a database for writing could.
        QVERIFY(CompactDatabase(missing));
        QVERIFY(!QFileInfo::exists(missing));
        const QString text = path(QStringLiteral("notes.mdb"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 5000 letters are no SQLite header, so the file must be refused, reported once, and left
        // at its size with no working files beside it.
        f.write(QByteArray(5000, 'n'));
        f.close();
        QVERIFY(!CompactDatabase(text));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes()[0].prompt.endsWith(
            QStringLiteral("Location: Halvern - basDatabase.CompactDatabase")));
        QCOMPARE(QFileInfo(text).size(), 5000);
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("notes.mdb.*")}, QDir::Files), QStringList());
    }

    void backupDefaultDestination()
    {
        const QString file = path(QStringLiteral("my.mdb"));
        openNew(file);
        insertItem(QStringLiteral("B1"), QStringLiteral("Backed up"));
        // Earlier tests may have left the folder behind. Without it, the backup also has to make
        // the folder itself.
        QDir(m_dir.filePath(QStringLiteral("Backup"))).removeRecursively();
        // true means silent: a successful backup then shows nothing, while the second call below
        // reports its success in a box.
        BackupDatabase(true);
        const QString bak = m_dir.filePath(QStringLiteral("Backup/my.mdb.bak"));
        QVERIFY(QFileInfo::exists(bak));
        QVERIFY(TestAnswerer::boxes().isEmpty());
        insertItem(QStringLiteral("B2"), QStringLiteral("Later"));
        BackupDatabase(false);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Database has been backed up successfully."));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Database Backup"));
        QCOMPARE(TestAnswerer::boxes()[0].style, 64);
        auto copy = db::Connection::open(bak);
        // Two rows show that the second backup replaced the first, and the folder listing below
        // that it did so under the same name, with nothing left over.
        QCOMPARE(copy->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 2);
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Backup"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("my.mdb.bak")});
    }

    // The backup folder holds one backup per catalogue name: the backup of another catalogue of the
    // same name (one kept on a disk that is not connected now, say) is never replaced but kept under
    // a dated name, and so is one made before backups said where they came from; the next backup of
    // the same catalogue replaces its own.
    void backupOfAnotherCatalogueIsKept()
    {
        const QDir backups(m_dir.filePath(QStringLiteral("Backup")));
        QDir(backups).removeRecursively();
        // Both files are called data.mdb, so their backups want the same name, data.mdb.bak. Only
        // the folders tell the catalogues apart.
        const QString drive = path(QStringLiteral("drive/data.mdb")), home = path(QStringLiteral("home/data.mdb"));
        QVERIFY(QDir().mkpath(QFileInfo(drive).path()) && QDir().mkpath(QFileInfo(home).path()));
        // The first catalogue gets one row and the second two, so a backup's row count tells which
        // of them it came from.
        openNew(drive);
        insertItem(QStringLiteral("D1"), QStringLiteral("On the drive"));
        BackupDatabase(true);
        openNew(home);
        insertItem(QStringLiteral("H1"), QStringLiteral("At home"));
        insertItem(QStringLiteral("H2"), QStringLiteral("At home"));
        const auto rowsIn = [&backups](const QString &name) {
            return db::Connection::open(backups.filePath(name))
                ->scalar(QStringLiteral("SELECT count(*) FROM [Documents];"))
                .toInt();
        };
        // Gives the dated name if the folder holds exactly that file and data.mdb.bak. Otherwise
        // it gives the names joined by commas, so that a failing check prints what was really
        // there.
        const auto keptName = [&backups] {
            const QStringList names = backups.entryList(QDir::Files);
            const QRegularExpression dated(
                QStringLiteral("^data\\.mdb\\.\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d(-\\d+)?\\.bak$"));
            QStringList kept;
            for (const QString &name : names)
                if (dated.match(name).hasMatch())
                    kept << name;
            return names.size() == kept.size() + 1 && names.contains(QStringLiteral("data.mdb.bak")) && kept.size() == 1
                       ? kept.first()
                       : names.join(QLatin1Char(','));
        };
        // The first run moves the other catalogue's backup to a dated name. The second must
        // replace its own backup and add no further dated file.
        for (int run = 0; run < 2; ++run) {
            BackupDatabase(true);
            const QString kept = keptName();
            QVERIFY2(kept.endsWith(QLatin1String(".bak")) && !kept.contains(QLatin1Char(',')), qPrintable(kept));
            QCOMPARE(rowsIn(QStringLiteral("data.mdb.bak")), 2);
            QCOMPARE(rowsIn(kept), 1);
        }
        // A backup that does not say where it came from.
        QVERIFY(QFile::remove(backups.filePath(keptName())));
        QVERIFY(QFile::remove(backups.filePath(QStringLiteral("data.mdb.bak"))));
        // A plain copy of the catalogue stands in for a backup that carries no note of its origin.
        // With its single row it must be kept under a dated name, just as a foreign one is.
        QVERIFY(QFile::copy(drive, backups.filePath(QStringLiteral("data.mdb.bak"))));
        BackupDatabase(true);
        QCOMPARE(rowsIn(QStringLiteral("data.mdb.bak")), 2);
        QCOMPARE(rowsIn(keptName()), 1);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QDir(backups).removeRecursively();
    }

    void failedBackup_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("silent") << true;
        QTest::newRow("not silent") << false;
    }
    void failedBackup()
    {
        QFETCH(bool, silent);
        // init() has closed the connection, so the backup has only this path to go by, and no such
        // file exists.
        g.settings.Database = path(QStringLiteral("gone.mdb"));
        const QString dest = path(QStringLiteral("elsewhere.bak"));
        BackupDatabase(silent, dest);
        // A failed backup must not leave an empty or partial file at the destination.
        QVERIFY(!QFileInfo::exists(dest));
        // The default folder is there afterwards even though another destination was given.
        QVERIFY(QFileInfo(m_dir.filePath(QStringLiteral("Backup"))).isDir());
        if (silent) {
            QVERIFY(TestAnswerer::boxes().isEmpty());
        } else {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Database Backup"));
            QCOMPARE(TestAnswerer::boxes()[0].style, 16);
            QVERIFY(TestAnswerer::boxes()[0].prompt.startsWith(QStringLiteral("Database could not be backed up.")));
        }
    }
    // Another program (the stock sqlite3 tool) that waits with an item to commit while the exit
    // compacts the catalogue: its item ends up in the compacted file, never in the replaced one.
    void compactionKeepsAnotherProgramsCommit_data()
    {
        // The same case is run three times, each on its own file, because it depends on how two
        // processes meet.
        QTest::addColumn<int>("run");
        for (int run = 1; run <= 3; ++run)
            QTest::addRow("run %d", run) << run;
    }
    void compactionKeepsAnotherProgramsCommit()
    {
        QFETCH(int, run);
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            QSKIP("the sqlite3 tool is not installed");
        const QString file = path(QStringLiteral("shared-%1.mdb").arg(run));
        openNew(file);
        for (int i = 0; i < 20; ++i)
            insertItem(QStringLiteral("A%1").arg(i), QStringLiteral("Mine"), patternBytes(20000, i));
        // The comparison is by text: "A10" to "A19" also come after "A1", so only A0 and A1 stay.
        // With the other program's W1 that makes the three rows counted at the end.
        g.oConnection->execute(QStringLiteral("DELETE FROM [Documents] WHERE [ID] > 'A1';"));
        QProcess writer;
        writer.start(QStringLiteral("sqlite3"), {file});
        QVERIFY(writer.waitForStarted());
        writer.write(
            ".timeout 30000\n"
            "BEGIN IMMEDIATE;\n"
            "INSERT INTO Documents (ID,Title,Category,Publisher,ISBNNumber,Source,Genre,Rating,Condition,Type,"
            "Sold,PublishDate,PurchaseDate,Description,FileLocation) VALUES ('W1','Written elsewhere','','','',"
            "'','','','',0,0,'','2010-03-14 12:00:00','','');\n");
        // The other program holds its write (its journal stands) until it is told to commit.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file + QStringLiteral("-journal")), 20000);
        bool committed = false;
        // The hook is called from inside the compaction. The first call lets the other program
        // commit and waits for it to end, so the commit falls in the middle of the work; later
        // calls return at once.
        db::setCompactionHook([&](db::CompactionStep) {
            if (committed)
                return;
            writer.write("COMMIT;\n.quit\n");
            writer.waitForBytesWritten(5000);
            // Closing the tool's input, together with .quit, lets it end; otherwise the wait below
            // could run its full 30 seconds.
            writer.closeWriteChannel();
            committed = writer.waitForFinished(30000);
        });
        const bool compacted = CompactDatabase(file);
        // The hook refers to local variables of this function, so it has to be removed before they
        // go out of scope.
        db::setCompactionHook({});
        // Shows that the hook was really called and the tool finished. Without it, a compaction
        // that skipped its steps could look like a success.
        QVERIFY(committed);
        QCOMPARE(writer.exitCode(), 0);
        QVERIFY(compacted);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        // A fresh connection reads what the path names now, so a commit that went into the
        // replaced file would be missing.
        auto c = db::Connection::open(file);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [ID]='W1';")).toInt(), 1);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 3);
    }

    // A catalogue cut short is damage: the user is told so, with the way to its last good backup,
    // not only that its format is not recognised.
    void truncatedCatalogueIsDamaged_data()
    {
        // SQLite itself takes a file of length 0 for a new, empty database, so that case has to be
        // recognised separately. 100 bytes is the length of the SQLite file header.
        QTest::addColumn<qint64>("keep");
        QTest::newRow("emptied") << qint64(0);
        QTest::newRow("header only") << qint64(100);
        QTest::newRow("part of the first page") << qint64(3000);
    }
    void truncatedCatalogueIsDamaged()
    {
        QFETCH(qint64, keep);
        const QString file = path(QStringLiteral("cut-%1.mdb").arg(keep));
        openNew(file);
        insertItem(QStringLiteral("C1"), QStringLiteral("Kept"), patternBytes(40000, 3));
        // The backup is made while the catalogue is still whole, so there is a good copy for the
        // message to name.
        BackupDatabase(true);
        // The connection is closed first, so the file is cut while nothing of this program has it
        // open.
        CloseRecordsetOrConnection(g.oConnection);
        QVERIFY(QFile::resize(file, keep));
        TestAnswerer::reset();
        QVERIFY(!OpenDatabase(file));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Damaged Catalogue"));
        QVERIFY2(box.prompt.contains(QStringLiteral("The last good backup stays as it was: \"%1\"")
                                         .arg(m_dir.filePath(QStringLiteral("Backup/cut-%1.mdb.bak").arg(keep)))),
                 qPrintable(box.prompt));
    }

    // What the user is told when the catalogue cannot be reached says what happened and what to do.
    void plainMessages_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::newRow("folder") << "folder"
                                << "is a folder, not a catalogue file.";
        QTest::newRow("pipe") << "pipe"
                              << "is a special file (a pipe or a device), not a catalogue file.";
        QTest::newRow("locked by another program") << "locked"
                                                   << "Another program is using the catalogue and keeps it locked";
    }
    void plainMessages()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString file = path(QStringLiteral("plain-%1.mdb").arg(kind));
        QProcess holder;
        if (kind == QLatin1String("folder")) {
            // A folder is made under the very name that is then opened as a catalogue.
            QVERIFY(QDir().mkpath(file));
            QVERIFY(!OpenDatabase(file));
        } else if (kind == QLatin1String("pipe")) {
            // Opening a pipe for reading normally blocks until somebody writes to it, so this also
            // shows that the kind of file is found out without hanging.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            QVERIFY(!OpenDatabase(file));
        } else {
            if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
                QSKIP("the sqlite3 tool is not installed");
            openNew(file);
            holder.start(QStringLiteral("sqlite3"), {file});
            QVERIFY(holder.waitForStarted());
            // The catalogue's background check may still be reading: the holder waits for it.
            holder.write(".timeout 20000\nBEGIN EXCLUSIVE;\nINSERT INTO Tree (XML) VALUES ('held');\n");
            // The journal appears once the tool has begun to change the file, so its presence
            // shows that the lock is held before the transaction is tried.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(file + QStringLiteral("-journal")), 20000);
            QVERIFY(!PerformTransaction(QStringLiteral("DELETE FROM [Documents];"), g.oConnection));
            // The holder is released before the boxes are checked, so a failing check does not
            // leave a process waiting on the catalogue.
            holder.write("ROLLBACK;\n.quit\n");
            holder.closeWriteChannel();
            QVERIFY(holder.waitForFinished(20000));
        }
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY2(TestAnswerer::boxes().first().prompt.contains(said), qPrintable(TestAnswerer::boxes().first().prompt));
    }

    // A compaction or backup that does not fit on the disk says so, once, in plain words; the
    // catalogue and the earlier backup stay as they were.
    void fullDiskAtExit()
    {
        const QString file = path(QStringLiteral("big.mdb"));
        openNew(file);
        // The first file is stored and deleted so that the catalogue has free pages to give back,
        // and the second stays as its content.
        insertItem(QStringLiteral("F1"), QStringLiteral("Big"), patternBytes(400000, 9));
        g.oConnection->execute(QStringLiteral("DELETE FROM [Documents];"));
        insertItem(QStringLiteral("F2"), QStringLiteral("Big"), patternBytes(300000, 8));
        // 256 KiB is 262144 bytes, less than the 300000 bytes of the remaining item, so the backup
        // cannot fit however tightly it is packed.
        SmallFileSystem backup(m_dir.filePath(QStringLiteral("Backup")), 256 * 1024);
        // Not each system lets a test mount a file system, so the test is skipped there with the
        // reason given.
        if (!backup.mounted())
            QSKIP(qPrintable(backup.reason()));
        const QString earlier = m_dir.filePath(QStringLiteral("Backup/big.mdb.bak"));
        {
            QFile f(earlier);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("an earlier backup");
        }
        BackupDatabase(true);
        // The second attempt fails in the same way but must not bring up a second box. The one box
        // comes although both calls are silent.
        BackupDatabase(true);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Database Backup"));
        QVERIFY2(box.prompt.startsWith(QStringLiteral("The catalogue could not be backed up: the disk that holds")),
                 qPrintable(box.prompt));
        QVERIFY(box.prompt.contains(QStringLiteral("The previous backup \"%1\"").arg(earlier)));
        QFile kept(earlier);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an earlier backup"));
        // Hidden files are listed too, so a partly written backup left under a dotted name would
        // be found.
        QCOMPARE(QDir(backup.folder()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("big.mdb.bak")});

        // The compaction's new file goes beside the catalogue: on a full disk it fails in one box.
        CloseRecordsetOrConnection(g.oConnection);
        // 4 MiB is enough for the copied catalogue; fill() then takes the rest, so the compaction
        // has no room for its new file beside it.
        SmallFileSystem disk(m_dir.filePath(QStringLiteral("small")), 4 * 1024 * 1024);
        QVERIFY(disk.mounted());
        const QString small = disk.folder() + QStringLiteral("/data.mdb");
        QVERIFY(QFile::copy(file, small));
        disk.fill();
        TestAnswerer::reset();
        QVERIFY(!CompactDatabase(small));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY2(
            TestAnswerer::boxes().first().prompt.contains(QStringLiteral("The disk that holds the catalogue is full")),
            qPrintable(TestAnswerer::boxes().first().prompt));
        // The catalogue still opens after the failed compaction and still holds its one remaining
        // row.
        auto c = db::Connection::open(small);
        QCOMPARE(c->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 1);
    }
};

KALVET_TEST_MAIN(TestDatabase)
#include "tst_database.moc"
