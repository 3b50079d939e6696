/*
 * Checks how a stored row becomes the text columns and picture keys of a list, and how the tooltip
 * text is put together. Each test slot takes its cases from the _data slot of the same name,
 * builds a Row by hand and hands it to Compose along with two callbacks that stand for the file
 * system and the image type check. No database or real file is involved, so a case depends only on
 * its table row. TooltipText is tested apart, with size and dimension strings in the form Compose
 * produces.
 */
#include "core/ItemRowFormat.h"
#include "support/testmain.h"

using namespace ItemRowFormat;

class TestItemRows : public QObject {
    Q_OBJECT
private slots:
    void rowsToColumns_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("fileType");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QVariant>("width");
        // size, dimensions, type, tag empty?, small picture, thumbnail?
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("hasTag");
        QTest::addColumn<bool>("thumbnail");
        // 12800 / 1024 is 12.5, hence "12.50 KB". The location does not exist, but the stored data
        // alone is enough for a size and a thumbnail.
        QTest::newRow("stored jpeg") << 0 << "jpg"
                                     << "12800"
                                     << "/gone/a.jpg" << true << QVariant(640)
                                     << QStringList({"12.50 KB", "640 x 480", "JPG", "jpg"}) << true << true;
        QTest::newRow("stored pdf") << 1 << "pdf"
                                    << "1048576"
                                    << "" << true << QVariant(0) << QStringList({"1.00 MB", "", "PDF", "pdf"}) << true
                                    << false;
        // "EXISTS" is the one path the exists callback accepts. 1023 is the last size below the
        // step to KB, so it stays in bytes.
        QTest::newRow("referenced video found")
            << 3 << "avi"
            << "1023"
            << "EXISTS" << false << QVariant(0) << QStringList({"1023 Bytes", "", "AVI", "avi"}) << true << false;
        // Same row as above with a path that is not found: size and tag go blank, while the type
        // and picture still come from the file type.
        QTest::newRow("referenced file missing")
            << 3 << "avi"
            << "1023"
            << "/gone/v.avi" << false << QVariant(0) << QStringList({"", "", "AVI", "avi"}) << false << false;
        // The file is an image and is found, so it gets dimensions, but a thumbnail needs stored
        // data. The picture key keeps the case of the file type.
        QTest::newRow("referenced picture keeps its type picture")
            << 2 << "JPEG"
            << "2048"
            << "EXISTS" << false << QVariant(10) << QStringList({"2.00 KB", "10 x 480", "JPEG", "JPEG"}) << true
            << false;
        // With data but no file type, the type column stays blank and only the picture falls back
        // to the item type. Compare "technical without file", where the column reads TECH.
        QTest::newRow("stored file without a type")
            << 1 << ""
            << "10"
            << "" << true << QVariant() << QStringList({"10 Bytes", "", "", "TECHNICAL"}) << true << false;
        QTest::newRow("book without file")
            << 0 << ""
            << "0"
            << "" << false << QVariant() << QStringList({"", "", "BOOK", "BOOK"}) << false << false;
        QTest::newRow("technical without file")
            << 1 << ""
            << ""
            << "" << false << QVariant() << QStringList({"", "", "TECH", "TECHNICAL"}) << false << false;
        QTest::newRow("catalog without file")
            << 2 << ""
            << ""
            << "" << false << QVariant() << QStringList({"", "", "CATALOG", "CATALOG"}) << false << false;
        QTest::newRow("video without file")
            << 3 << ""
            << ""
            << "" << false << QVariant() << QStringList({"", "", "VIDEO", "VIDEO"}) << false << false;
        QTest::newRow("web link") << 4 << ""
                                  << ""
                                  << "" << false << QVariant() << QStringList({"", "", "WEB", "LINK"}) << false
                                  << false;
        QTest::newRow("other type") << 5 << ""
                                    << ""
                                    << "" << false << QVariant() << QStringList({"", "", "", ""}) << false << false;
        // For an image type a null width counts as 0 and the dimensions are still shown. For a
        // type that is no image they stay blank.
        QTest::newRow("null width") << 0 << "gif"
                                    << "5"
                                    << "" << true << QVariant() << QStringList({"5 Bytes", "0 x 480", "GIF", "gif"})
                                    << true << true;
    }
    void rowsToColumns()
    {
        QFETCH(int, type);
        QFETCH(QString, fileType);
        QFETCH(QString, size);
        QFETCH(QString, location);
        QFETCH(bool, stored);
        QFETCH(QVariant, width);
        QFETCH(QStringList, expected);
        QFETCH(bool, hasTag);
        QFETCH(bool, thumbnail);
        Row row;
        row.ID = QStringLiteral("<ID>1");
        row.Title = QStringLiteral("O'Brien's \"Layouts\"");
        row.Type = type;
        row.FileType = fileType;
        row.Size = size;
        row.FileLocation = location;
        row.hasFileData = stored;
        row.Width = width;
        // The height is null only when there is neither a file type nor stored data. Every other
        // row gets 480, which is where the second number in the expected dimensions comes from.
        row.Height = fileType.isEmpty() && !stored ? QVariant() : QVariant(480);
        const auto exists = [](const QString &p) { return p == QLatin1String("EXISTS"); };
        const auto isImage = [](const QString &t) {
            // Lower-casing first lets "JPEG" match "jpeg" in the list.
            return QStringList({"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"}).contains(t.toLower());
        };
        const Shown s = Compose(row, exists, isImage);
        QCOMPARE(s.name, row.Title);
        QCOMPARE(QStringList({s.size, s.dimensions, s.type, s.smallPicture}), expected);
        // The hasTag column is true when the tag is not empty.
        QCOMPARE(!s.tag.isEmpty(), hasTag);
        QCOMPARE(s.thumbnail, thumbnail);
        QCOMPARE(s.largePicture, s.smallPicture);
    }

    // Sizes another tool stored beyond what 64 bits hold are held at the largest size, never
    // wrapped into a negative one.
    void sizesBeyond64Bits_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("shown");
        // The largest signed 64-bit value is 2^63 - 1. Divided by 2^30 and rounded to two places
        // it gives 2^33, or 8589934592.00. GB is the largest unit, so the number is not scaled
        // further.
        QTest::newRow("20 digits") << "99999999999999999999"
                                   << "8589934592.00 GB";
        QTest::newRow("exponent") << "1e400"
                                  << "8589934592.00 GB";
        // A negative size is shown as zero, however far below it lies.
        QTest::newRow("far below nothing") << "-99999999999999999999"
                                           << "0 Bytes";
        QTest::newRow("largest plain") << "9223372036854775807"
                                       << "8589934592.00 GB";
    }
    void sizesBeyond64Bits()
    {
        QFETCH(QString, size);
        QFETCH(QString, shown);
        Row row;
        row.Type = 1;
        row.FileType = QStringLiteral("pdf");
        row.Size = size;
        row.hasFileData = true;
        // Both callbacks say no, so the size must come from hasFileData alone.
        const Shown s = Compose(
            row, [](const QString &) { return false; }, [](const QString &) { return false; });
        QCOMPARE(s.size, shown);
    }

    void tooltips_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("dimensions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("picture") << "12.50 KB"
                                 << "640 x 480"
                                 << "Train\r\nDimensions: 640 x 480\r\nType: JPG\r\nSize: 12.50 KB";
        QTest::newRow("document") << "1.00 MB"
                                  << ""
                                  << "Train\r\nType: JPG\r\nSize: 1.00 MB";
        // Without a size the whole tooltip is empty, title included. "0 Bytes" in the next row
        // counts as no size too.
        QTest::newRow("no file") << ""
                                 << ""
                                 << "";
        QTest::newRow("empty file") << "0 Bytes"
                                    << ""
                                    << "";
    }
    void tooltips()
    {
        QFETCH(QString, size);
        QFETCH(QString, dimensions);
        QFETCH(QString, expected);
        // Title and type are the same for every row, so only size and dimensions decide which
        // lines appear.
        QCOMPARE(TooltipText(QStringLiteral("Train"), size, dimensions, QStringLiteral("JPG")), expected);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
KALVET_TEST_MAIN(TestItemRows)
#include "tst_itemrows.moc"
