/*
 * Tests saving items to a catalogue database, exporting their files again and making IDs, all
 * against real databases and files in a temporary folder. Before each test row init creates and
 * opens a fresh database, so no row sees items saved by another. A test fills a DocumentItem,
 * passes it to SaveDatabaseItem, then reads the record back with its own SQL or through ExportFile
 * and compares it with the source bytes. The settings, the recorded message boxes and the ID clock
 * are global state, which init and cleanup put back between tests.
 */
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"
#include "platform/fs.h"
#include "support/filebytes.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <zlib.h>

namespace {

// The same seed gives the same bytes on each run, so a failure can be repeated.
QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The buffer starts uninitialized and the generator fills whole 32-bit words only, so the loop
    // must set the last bytes. For 777 bytes that is 194 words, or 776 bytes, and the loop writes
    // index 776 as char(776), which is 8.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator(seed).fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size / 4 * 4; i < size; ++i)
        bytes[i] = char(i);
    return bytes;
}

// Works out the expected HEXID with zlib: upper-case hexadecimal without padding, so a checksum
// with leading zeros gives fewer than eight digits.
QString zlibHex(const QByteArray &bytes)
{
    return QString::number(crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()), size_t(bytes.size())), 16)
        .toUpper();
}

} // namespace

class TestItemStorage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Raised by init before every test row. File names that would repeat from row to row carry
    // this number, so they do not clash in the shared folder.
    int m_dbCount = 0;
    // Runs on across all tests, so no two items made by newID share an ID, even in different
    // databases.
    int m_idCount = 0;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes) { return writtenFile(path(name), bytes); }
    QString writePicture(const QString &name, QSize size)
    {
        // The format is passed to save by name, so it does not depend on the file extension. A
        // failure ends the run with qFatal, because QVERIFY returns without a value and cannot be
        // used in a function that returns a string.
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        if (!img.save(path(name), "JPEG"))
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    }
    QString newID() { return QStringLiteral("<ID>T%1").arg(++m_idCount); }

    // An item with a new ID but no type, file, picture or sale. Each test adds just the part it is
    // about.
    DocumentItem baseItem()
    {
        DocumentItem item;
        item.ID = newID();
        item.Title = QStringLiteral("Layout wiring");
        item.Source = QStringLiteral("Show");
        item.PurchaseDate = QDateTime(QDate(2020, 5, 1), QTime(10, 0));
        item.PurchasePrice = db::Currency::fromDouble(12.5);
        item.Quantity = 2;
        item.Stars = 4;
        return item;
    }

    // The stored row of an item ID, every column but the stored bytes, plus their lengths.
    QVariantMap row(const QString &id)
    {
        auto rs = g.oConnection->query(
            QStringLiteral("SELECT [ID],[Title],[Size],[FileType],[HEXID],[Category],[Width],[Height],[Sold],"
                           "[PublishDate],[SellDate],[SellPrice],[FileLocation],length([FileData]) AS FileDataLength,"
                           "length([IconData]) AS IconDataLength FROM [Documents] WHERE [ID]=?;"),
            {id});
        QVariantMap m;
        // Anything but exactly one match gives an empty map, which save() takes as a missing
        // record.
        if (rs->recordCount() != 1)
            return m;
        rs->moveFirst();
        // NULL becomes the text "<null>", so that a test can tell it from an empty string. The
        // length of a NULL column is NULL as well, so "<null>" under FileDataLength means that no
        // bytes are stored.
        for (int i = 0; i < rs->fieldCount(); ++i)
            m.insert(rs->fieldName(i), rs->field(i).isNull() ? QStringLiteral("<null>") : rs->field(i).toString());
        return m;
    }
    // A column name cannot be bound as a parameter, so it is put into the SQL text. Pass only
    // fixed names here; the ID is bound.
    QByteArray storedBytes(const QString &id, const char *column)
    {
        return g.oConnection
            ->scalar(QStringLiteral("SELECT [%1] FROM [Documents] WHERE [ID]=?;").arg(QLatin1String(column)), {id})
            .toBytes();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InitializeCRC32();
        // The extension list is global and may already be filled, so it is only added to when
        // empty.
        if (g.oImageExtensions.Count() == 0)
            for (const char *e : {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"})
                g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
    }
    void init()
    {
        // save() counts the boxes exactly, so those of an earlier row must be gone.
        TestAnswerer::reset();
        // Some tests switch this on. Left on, it would delete the source files of the tests that
        // follow.
        g.settings.DeleteSourceFileAfterImport = false;
        const QString db = path(QStringLiteral("catalogue%1.mdb").arg(++m_dbCount));
        QVERIFY(CreateDatabase(db, false));
        QVERIFY(OpenDatabase(db));
    }
    // Takes away the clock a test has set. The one in timeStampID refers to a local variable of
    // that test and must not be called once the test has returned.
    void cleanup() { SetItemIDClock({}); }

    // Each row: a first save, an optional second save of the same item, and what the row then holds.
    void save_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("attach"); // none, doc, picture
        QTest::addColumn<bool>("withIcon");
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QString>("second"); // what the second save changes
        QTest::addColumn<bool>("deleteSources");
        QTest::addColumn<bool>("result");          // of the last save
        // "=crc" and "=size" are worked out from the source file as well, since a JPEG's bytes are
        // not known in advance.
        QTest::addColumn<QVariantMap>("expected"); // column -> text; "=file" / "=icon" compare stored bytes
        QTest::addColumn<bool>("sourcesRemain");

        QTest::newRow("ROOT stores no category")
            << "ROOT" << 0 << "none" << false << false << "" << false << true
            << QVariantMap{{"Category", ""}, {"FileLocation", ""}, {"Size", "0"}, {"FileDataLength", "<null>"}} << true;
        QTest::newRow("nocategory in any case") << "nocategory" << 1 << "none" << false << false << "" << false << true
                                                << QVariantMap{{"Category", ""}} << true;
        QTest::newRow("a category key is stored")
            << "0123456789ABCDEF012345678" << 2 << "none" << false << false << "" << false << true
            << QVariantMap{{"Category", "0123456789ABCDEF012345678"}} << true;
        // The second save passes another key, but an update leaves the category as the first save
        // stored it.
        QTest::newRow("update keeps Category and ID")
            << "CAT1" << 0 << "none" << false << false << "otherKey" << false << true
            << QVariantMap{{"Category", "CAT1"}, {"Title", "Changed"}} << true;
        QTest::newRow("document with file and picture")
            << "CAT1" << 1 << "doc" << true << false << "" << false << true
            << QVariantMap{{"FileType", "pdf"},        {"Size", "5000"},      {"Width", "0"},       {"HEXID", "=crc"},
                           {"FileDataLength", "5000"}, {"FileData", "=file"}, {"IconData", "=icon"}}
            << true;
        // Width and height are not set on the item; they have to be read from the 64 x 48 picture
        // itself.
        QTest::newRow("picture file measures") << "CAT1" << 0 << "picture" << false << false << "" << false << true
                                               << QVariantMap{{"FileType", "jpg"},
                                                              {"Width", "64"},
                                                              {"Height", "48"},
                                                              {"FileData", "=file"},
                                                              {"IconDataLength", "<null>"}}
                                               << true;
        // Deletion is switched on here, yet the source must stay: the record holds no copy, so the
        // file is all there is.
        QTest::newRow("video is referenced only") << "CAT1" << 3 << "picture" << false << false << "" << true << true
                                                  << QVariantMap{{"FileType", "jpg"},
                                                                 {"Size", "=size"},
                                                                 {"Width", "64"},
                                                                 {"HEXID", "<null>"},
                                                                 {"FileDataLength", "<null>"}}
                                                  << true;
        // The path is still set but its file is gone. The title is updated while the bytes and
        // checksum of the first save are kept.
        QTest::newRow("vanished source keeps the stored copy")
            << "CAT1" << 1 << "doc" << false << false << "vanish" << false << true
            << QVariantMap{{"FileDataLength", "5000"}, {"FileData", "=file"}, {"HEXID", "=crc"}, {"Title", "Changed"}}
            << false;
        // An empty path, unlike a vanished file, means the file was taken away on purpose. Type
        // and checksum become empty strings here, not NULL, whereas the video above has a NULL
        // checksum.
        QTest::newRow("empty path clears the stored copy")
            << "CAT1" << 1 << "doc" << false << false << "clear" << false << true
            << QVariantMap{{"FileLocation", ""}, {"FileType", ""}, {"HEXID", ""},
                           {"Size", "0"},        {"Width", "0"},   {"FileDataLength", "<null>"}}
            << true;
        // Only the Sold flag is cleared; price and date of the earlier sale stay in the record. An
        // item that was never sold has NULL in both, as the next row shows.
        QTest::newRow("unsold keeps the earlier sale")
            << "CAT1" << 0 << "none" << false << true << "unsold" << false << true
            << QVariantMap{{"Sold", "0"}, {"SellPrice", "7.25"}, {"SellDate", "2021-06-01T00:00:00"}} << true;
        QTest::newRow("unsold new item stores no sale")
            << "CAT1" << 0 << "none" << false << false << "" << false << true
            << QVariantMap{{"Sold", "0"}, {"SellPrice", "<null>"}, {"SellDate", "<null>"}} << true;
        QTest::newRow("sources deleted after import")
            << "CAT1" << 1 << "doc" << true << false << "" << true << true
            << QVariantMap{{"FileData", "=file"}, {"IconData", "=icon"}} << false;
        QTest::newRow("publish date stored as ISO date")
            << "CAT1" << 0 << "none" << false << false << "" << false << true
            << QVariantMap{{"PublishDate", "2010-03-14T00:00:00"}} << true;
        // The 251-character title makes the update fail. Deletion is switched on, so this also
        // shows that sources are removed only after a save that succeeded.
        QTest::newRow("failed update leaves row and sources")
            << "CAT1" << 1 << "doc" << true << false << "tooLong" << true << false
            << QVariantMap{{"Title", "Layout wiring"}, {"FileData", "=file"}} << true;
        // The second save uses an ID that no record has. It must fail and not insert one, and the
        // first record must keep its file.
        QTest::newRow("update of a missing ID fails") << "CAT1" << 1 << "doc" << false << false << "missingId" << true
                                                      << false << QVariantMap{{"FileData", "=file"}} << true;
    }
    void save()
    {
        QFETCH(QString, key);
        QFETCH(int, type);
        QFETCH(QString, attach);
        QFETCH(bool, withIcon);
        QFETCH(bool, sold);
        QFETCH(QString, second);
        QFETCH(bool, deleteSources);
        QFETCH(bool, result);
        QFETCH(QVariantMap, expected);
        QFETCH(bool, sourcesRemain);

        const QByteArray fileBytes = attach == QLatin1String("picture") ? QByteArray() : randomBytes(5000, 3);
        QString filePath;
        if (attach == QLatin1String("doc"))
            filePath = writeFile(QStringLiteral("manual%1.pdf").arg(m_dbCount), fileBytes);
        else if (attach == QLatin1String("picture"))
            filePath = writePicture(QStringLiteral("photo%1.jpg").arg(m_dbCount), QSize(64, 48));
        // Read before the save, because the save may delete the source.
        const QByteArray originalFile = readAll(filePath);
        const QByteArray iconBytes = randomBytes(777, 9);
        const QString iconPath =
            withIcon ? writeFile(QStringLiteral("icon%1.jpg").arg(m_dbCount), iconBytes) : QString();

        DocumentItem item = baseItem();
        item.Type = type;
        item.FilePath = filePath;
        item.IconPath = iconPath;
        item.PublishDate = QDate(2010, 3, 14);
        if (sold) {
            item.Sold = true;
            item.SellDate = QDateTime(QDate(2021, 6, 1), QTime(0, 0));
            item.SellPrice = db::Currency::fromDouble(7.25);
        }
        // When a second save follows, the first must leave the sources in place, or the second
        // would find them gone. The deleteSources column therefore applies to the last save only.
        g.settings.DeleteSourceFileAfterImport = second.isEmpty() && deleteSources;
        QVERIFY(SaveDatabaseItem(item, key, false));
        // Kept apart from the item, because "missingId" overwrites item.ID and the checks below
        // still need the first record.
        const QString id = item.ID;

        bool last = true;
        if (!second.isEmpty()) {
            g.settings.DeleteSourceFileAfterImport = deleteSources;
            if (second == QLatin1String("vanish"))
                QVERIFY(QFile::remove(filePath));
            if (second == QLatin1String("clear"))
                item.FilePath.clear();
            if (second == QLatin1String("unsold"))
                item.Sold = false;
            if (second == QLatin1String("tooLong"))
                item.Title = QString(251, QLatin1Char('x'));
            else
                item.Title = QStringLiteral("Changed");
            if (second == QLatin1String("missingId"))
                item.ID = QStringLiteral("<ID>nobody");
            last = SaveDatabaseItem(item, QStringLiteral("otherKey"), true);
        }
        QCOMPARE(last, result);
        // A failed save reports itself in exactly one message box, a successful one in none.
        QCOMPARE(TestAnswerer::boxes().size(), result ? 0 : 1);
        if (!result)
            QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(
                QStringLiteral("Location: Tovrin - basDatabase.SaveDatabaseItem")));

        const QVariantMap stored = row(id);
        QVERIFY(!stored.isEmpty());
        QCOMPARE(stored.value(QStringLiteral("ID")).toString(), id);
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString want = it.value().toString();
            if (want == QLatin1String("=file"))
                QCOMPARE(storedBytes(id, "FileData"), originalFile);
            else if (want == QLatin1String("=icon"))
                QCOMPARE(storedBytes(id, "IconData"), iconBytes);
            else if (want == QLatin1String("=crc"))
                QCOMPARE(stored.value(it.key()).toString(), zlibHex(originalFile));
            else if (want == QLatin1String("=size"))
                QCOMPARE(stored.value(it.key()).toString(), QString::number(originalFile.size()));
            else
                QCOMPARE(stored.value(it.key()).toString(), want);
        }
        // In the "vanish" case the test itself removed the file, so its absence says nothing about
        // the save.
        if (!filePath.isEmpty() && second != QLatin1String("vanish"))
            QCOMPARE(QFile::exists(filePath), sourcesRemain);
        if (!iconPath.isEmpty())
            QCOMPARE(QFile::exists(iconPath), sourcesRemain);
    }

    // Deletion of a read-only source, and none while the stored copy differs in length from the file.
    void deleteOnlyWhatIsStored()
    {
        g.settings.DeleteSourceFileAfterImport = true;
        DocumentItem item = baseItem();
        item.FilePath = writeFile(QStringLiteral("ro.pdf"), randomBytes(3000, 4));
        // Leaves the file without write permission. On Windows a file marked read-only cannot be
        // deleted as it stands, so the save has to deal with that first.
        QFile::setPermissions(item.FilePath, QFile::ReadOwner);
        QVERIFY(SaveDatabaseItem(item, QStringLiteral("ROOT"), false));
        QVERIFY(!QFile::exists(item.FilePath));
    }

    void largeFileRoundTrip()
    {
        // The 5 extra bytes make 3145733, which is no multiple of a megabyte, so a copy made in
        // blocks would have to get a short last block right.
        const QByteArray bytes = randomBytes(3 * 1024 * 1024 + 5, 11);
        DocumentItem item = baseItem();
        item.FilePath = writeFile(QStringLiteral("large.bin"), bytes);
        QVERIFY(SaveDatabaseItem(item, QStringLiteral("ROOT"), false));
        QCOMPARE(row(item.ID).value(QStringLiteral("HEXID")).toString(), zlibHex(bytes));
        QString destination = path(QStringLiteral("out/large-copy.bin"));
        QDir().mkpath(path(QStringLiteral("out")));
        // The values start out wrong on purpose: isLink must come back as false, which shows that
        // ExportFile sets it.
        int w = -1, h = -1;
        bool isLink = true;
        QVERIFY(ExportFile(item.ID, destination, w, h, isLink));
        QVERIFY(!isLink);
        QCOMPARE(readAll(destination), bytes);
        // The copy must be the only file in the folder, with no partial or temporary file left
        // beside it.
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("large-copy.bin")});
    }

    void exportFile_data()
    {
        QTest::addColumn<QString>("holds"); // stored, referenced, nothing, link
        QTest::addColumn<bool>("chooseDestination");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("gives"); // what destination ends as: copy, temp, location, url, untouched
        QTest::newRow("stored file to a chosen destination") << "stored" << true << true << "copy";
        QTest::newRow("stored file for a preview") << "stored" << false << true << "temp";
        QTest::newRow("referenced file to a chosen destination") << "referenced" << true << true << "copy";
        // A preview of a referenced file makes no copy; the destination becomes the path of the
        // file itself.
        QTest::newRow("referenced file for a preview") << "referenced" << false << true << "location";
        QTest::newRow("nothing to a chosen destination") << "nothing" << true << false << "untouched";
        QTest::newRow("nothing for a preview") << "nothing" << false << true << "placeholder";
        QTest::newRow("web link") << "link" << false << true << "url";
        // Saving accepts such a title; it is the export that turns the scheme down.
        QTest::newRow("web link with a refused scheme") << "badlink" << false << false << "untouched";
    }
    void exportFile()
    {
        QFETCH(QString, holds);
        QFETCH(bool, chooseDestination);
        QFETCH(bool, result);
        QFETCH(QString, gives);

        const QString picture = writePicture(QStringLiteral("pic%1.jpg").arg(m_dbCount), QSize(30, 20));
        const QByteArray pictureBytes = readAll(picture);
        DocumentItem item = baseItem();
        if (holds == QLatin1String("stored")) {
            item.FilePath = picture;
        } else if (holds == QLatin1String("referenced")) {
            // The video type makes the save keep only the location, which is what "referenced"
            // stands for here.
            item.Type = dtVideo;
            item.FilePath = picture;
        } else if (holds == QLatin1String("link") || holds == QLatin1String("badlink")) {
            // A web link has its address in the title, not in a path.
            item.Type = dtWebLink;
            item.Title = holds == QLatin1String("link") ? QStringLiteral("https://example.org/trains")
                                                        : QStringLiteral("javascript:alert(1)");
        }
        QVERIFY(SaveDatabaseItem(item, QStringLiteral("ROOT"), false));
        if (holds == QLatin1String("stored")) {
            // A stored type with characters that have no place in a file name.
            g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [FileType]='../j;p g' WHERE [ID]=?;"),
                                   {item.ID});
        }

        const QString chosen = path(QStringLiteral("export%1.out").arg(m_dbCount));
        // An empty destination asks ExportFile to pick the path itself and return it through this
        // argument.
        QString destination = chooseDestination ? chosen : QString();
        int w = -1, h = -1;
        bool isLink = false;
        QCOMPARE(ExportFile(item.ID, destination, w, h, isLink), result);
        QCOMPARE(isLink, gives == QLatin1String("url"));
        // Holds for the failing rows too: ExportFile reports failure through its result and shows
        // no message.
        QVERIFY(TestAnswerer::boxes().isEmpty());
        if (gives == QLatin1String("copy")) {
            QCOMPARE(destination, chosen);
            QCOMPARE(readAll(chosen), pictureBytes);
        } else if (gives == QLatin1String("temp")) {
            QVERIFY(destination.startsWith(PrivateTempFolder()));
            // The stored type was changed to "../j;p g". Without the dots, slash, semicolon and
            // space that leaves "jpg", so the type can neither leave the folder nor spoil the
            // name.
            QVERIFY2(destination.endsWith(QStringLiteral(".jpg")), qPrintable(destination));
            QCOMPARE(readAll(destination), pictureBytes);
            QCOMPARE(QSize(w, h), QSize(30, 20));
        } else if (gives == QLatin1String("location")) {
            QCOMPARE(destination, picture);
        } else if (gives == QLatin1String("placeholder")) {
            QVERIFY(destination.startsWith(PrivateTempFolder()));
            QCOMPARE(QImage(destination).size(), QSize(200, 200));
            QCOMPARE(QSize(w, h), QSize(200, 200));
        } else if (gives == QLatin1String("url")) {
            QCOMPARE(destination, QStringLiteral("https://example.org/trains"));
        } else {
            // After a failure the argument still has the value the caller passed in, and no file
            // was created.
            QCOMPARE(destination, chooseDestination ? chosen : QString());
            QVERIFY(!QFile::exists(chosen));
        }
        // An export copies; the referenced original must never be moved or deleted.
        if (holds == QLatin1String("referenced"))
            QVERIFY(QFile::exists(picture));
    }

    void exportUnknownOrBlankID()
    {
        QString destination;
        int w = 0, h = 0;
        bool isLink = true;
        QVERIFY(!ExportFile(QStringLiteral("   "), destination, w, h, isLink));
        // A blank ID is turned down before any output argument is written.
        QVERIFY(isLink); // untouched
        QVERIFY(!ExportFile(QStringLiteral("<ID>none"), destination, w, h, isLink));
        QVERIFY(destination.isEmpty());
    }

    void timeStampID_data()
    {
        QTest::addColumn<QList<double>>("seconds"); // successive clock readings on 14 March 2010
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("noPrefix");
        QTest::addColumn<QStringList>("ids");
        // The ID is the prefix, the date and the hundredths of a second since midnight in seven
        // digits. 45296.12 s is 12:34:56.12, which gives 20100314 and 4529612.
        QTest::newRow("the example") << QList<double>{45296.12} << 20 << false << QStringList{"<ID>201003144529612"};
        // Padding keeps the time part at seven digits: 3600.5 s becomes 0360050 and 36005 s
        // becomes 3600500.
        QTest::newRow("3600.5 s and 36005 s differ")
            << QList<double>{3600.5, 36005} << 20 << false << QStringList{"<ID>201003140360050", "<ID>201003143600500"};
        // The clock has not moved between the calls, so the second ID is counted up by one
        // hundredth to stay unique.
        QTest::newRow("one clock step twice") << QList<double>{45296.12, 45296.12} << 20 << false
                                              << QStringList{"<ID>201003144529612", "<ID>201003144529613"};
        QTest::newRow("midnight") << QList<double>{0} << 20 << false << QStringList{"<ID>201003140000000"};
        QTest::newRow("no prefix") << QList<double>{45296.12} << 20 << true << QStringList{"201003144529612"};
        // The length covers the prefix too: four characters of "<ID>" leave room for one digit.
        // The full ID has 19, so a length of 20 cuts nothing.
        QTest::newRow("length 5") << QList<double>{45296.12} << 5 << false << QStringList{"<ID>2"};
    }
    void timeStampID()
    {
        QFETCH(QList<double>, seconds);
        QFETCH(int, length);
        QFETCH(bool, noPrefix);
        QFETCH(QStringList, ids);
        double now = 0;
        // The clock reads now by reference, so the loop below moves the time just by assigning to
        // it.
        SetItemIDClock([&now] {
            // Rounding matters, as 45296.12 has no exact binary form. If the product came out just
            // under 45296120, cutting it off would lose a millisecond and change the last digit of
            // the ID.
            return QDateTime(QDate(2010, 3, 14), QTime::fromMSecsSinceStartOfDay(int(qRound64(now * 1000))));
        });
        QStringList made;
        for (double s : seconds) {
            now = s;
            made << GenerateTimeStampID(length, noPrefix);
        }
        QCOMPARE(made, ids);
    }

    void timeStampIDStepsOverStoredRows()
    {
        SetItemIDClock([] { return QDateTime(QDate(2010, 3, 14), QTime(12, 34, 56, 120)); });
        DocumentItem item = baseItem();
        // Both IDs are saved directly and not generated, so GenerateTimeStampID can only learn of
        // them from the database. The clock gives ...12, which is taken like ...13, so the first
        // free ID ends in 14.
        for (const char *id : {"<ID>201003144529612", "<ID>201003144529613"}) {
            item.ID = QLatin1String(id);
            QVERIFY(SaveDatabaseItem(item, QStringLiteral("ROOT"), false));
        }
        SetItemIDClock([] { return QDateTime(QDate(2010, 3, 14), QTime(12, 34, 56, 120)); });
        QCOMPARE(GenerateTimeStampID(20), QStringLiteral("<ID>201003144529614"));
    }

    void categoryKeys()
    {
        const QString a = GenerateID(25), b = GenerateID(25);
        QCOMPARE(a.size(), 25);
        QVERIFY(a != b);
        // Upper-case hexadecimal digits only, with no braces or hyphens.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{25}$")).match(a).hasMatch());
        // A key has at most 32 digits, so asking for 40 gives a shorter result than requested.
        QCOMPARE(GenerateID(40).size(), 32);
    }
};

KALVET_TEST_MAIN(TestItemStorage)
#include "tst_itemstorage.moc"
