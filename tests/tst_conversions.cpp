/*
 * Checks the Visual Basic style conversions for numbers, text, dates, lengths and colours against
 * fixed results. Most tests are pairs: a _data method fills a table, and Qt Test then runs the
 * method of the same base name once per row, fetching columns by name. Conversions that can fail
 * raise VbError, so those tests accept either a value or an error number, as the row dictates. The
 * locale test changes process-wide state and has to put it back.
 */
#include "platform/color.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "support/testmain.h"

#include <QPalette>

class TestConversions : public QObject {
    Q_OBJECT
private slots:
    // A tie goes to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. The
    // two-digit rows use 0.125 and 0.375 because binary floating point holds them exactly, which
    // makes them true ties: 12.5 hundredths become 12, and 37.5 become 38.
    void roundHalfEven_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("digits");
        QTest::addColumn<double>("expected");
        QTest::newRow("0.5") << 0.5 << 0 << 0.0;
        QTest::newRow("1.5") << 1.5 << 0 << 2.0;
        QTest::newRow("2.5") << 2.5 << 0 << 2.0;
        QTest::newRow("-2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("-3.5") << -3.5 << 0 << -4.0;
        QTest::newRow("2.51") << 2.51 << 0 << 3.0;
        QTest::newRow("0.125 to 2") << 0.125 << 2 << 0.12;
        QTest::newRow("0.375 to 2") << 0.375 << 2 << 0.38;
    }
    void roundHalfEven()
    {
        QFETCH(double, value);
        QFETCH(int, digits);
        QFETCH(double, expected);
        QCOMPARE(RoundHalfEven(value, digits), expected);
    }

    // Val skips blanks, even between digits, and reads until a character can no longer continue
    // the number. Text with no leading number gives 0 and raises nothing, unlike CDbl below.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "123" << 123.0;
        QTest::newRow("blanks inside") << " 1 2\t3" << 123.0;
        QTest::newRow("trailing text") << "45abc" << 45.0;
        QTest::newRow("decimal") << "3.75 cm" << 3.75;
        QTest::newRow("second period stops") << "1.2.3" << 1.2;
        QTest::newRow("negative") << "-12" << -12.0;
        QTest::newRow("comma stops") << "1,5" << 1.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("exponent") << "1e3x" << 1000.0;
        QTest::newRow("hex") << "&H1F" << 31.0;
        // Four hex digits are taken as a signed 16-bit value, so 65535 becomes 65535 - 65536 = -1.
        QTest::newRow("hex 16-bit") << "&HFFFF" << -1.0;
        QTest::newRow("octal") << "&O17" << 15.0;
    }
    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Val(text), expected);
    }

    void integerConversions_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("isLong");
        QTest::addColumn<qint64>("expected"); // 0 with error 6 expected when out of range
        QTest::addColumn<bool>("overflow");
        QTest::newRow("CLng 2.5") << 2.5 << true << qint64(2) << false;
        QTest::newRow("CLng 3.5") << 3.5 << true << qint64(4) << false;
        QTest::newRow("CLng max") << 2147483647.0 << true << qint64(2147483647) << false;
        // The range check has to apply to the rounded value: this tie goes to the even 2147483648,
        // one past the largest Long. In the CInt rows, likewise, 32767.4 rounds down and fits,
        // while 32767.5 becomes 32768 and overflows.
        QTest::newRow("CLng max+0.5 rounds up") << 2147483647.5 << true << qint64(0) << true;
        QTest::newRow("CLng min") << -2147483648.0 << true << qint64(-2147483648LL) << false;
        QTest::newRow("CLng below min") << -2147483649.0 << true << qint64(0) << true;
        QTest::newRow("CInt 32767.4") << 32767.4 << false << qint64(32767) << false;
        QTest::newRow("CInt 32767.5") << 32767.5 << false << qint64(0) << true;
        QTest::newRow("CInt -32768") << -32768.0 << false << qint64(-32768) << false;
        QTest::newRow("CInt 40000") << 40000.0 << false << qint64(0) << true;
    }
    void integerConversions()
    {
        QFETCH(double, value);
        QFETCH(bool, isLong);
        QFETCH(qint64, expected);
        QFETCH(bool, overflow);
        try {
            const qint64 got = isLong ? qint64(CLng(value)) : qint64(CInt(value));
            // Reached only when the conversion raised nothing, so a row that expects an overflow
            // must fail here. Without this check, the comparison with its placeholder 0 would
            // report a misleading mismatch.
            QVERIFY2(!overflow, "expected error 6");
            QCOMPARE(got, expected);
        } catch (const VbError &e) {
            QVERIFY2(overflow, qPrintable(e.description()));
            QCOMPARE(e.number(), 6L);
            QCOMPARE(e.description(), QStringLiteral("Overflow"));
        }
    }

    void textToNumber_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<double>("expected");
        // The column type is long, so every row needs the L suffix: Qt Test requires the streamed
        // value to have exactly the column's type, and a plain 0 is an int.
        QTest::addColumn<long>("error");
        QTest::newRow("grouped") << QVariant("1,234.5") << 1234.5 << 0L;
        QTest::newRow("blanks") << QVariant("  7 ") << 7.0 << 0L;
        QTest::newRow("parentheses") << QVariant("(12.50)") << -12.5 << 0L;
        QTest::newRow("True") << QVariant(true) << -1.0 << 0L;
        // An invalid QVariant plays the empty value and converts to 0, while an empty string is a
        // type mismatch (13) and Null has its own error (94).
        QTest::newRow("empty value") << QVariant() << 0.0 << 0L;
        QTest::newRow("word") << QVariant("twelve") << 0.0 << 13L;
        QTest::newRow("empty text") << QVariant("") << 0.0 << 13L;
        QTest::newRow("null") << vbNull() << 0.0 << 94L;
    }
    void textToNumber()
    {
        QFETCH(QVariant, value);
        QFETCH(double, expected);
        QFETCH(long, error);
        try {
            QCOMPARE(CDbl(value), expected);
            // Catches a conversion that should have raised but returned. The error rows expect
            // 0.0, so a wrongly returned zero would pass the line above.
            QCOMPARE(error, 0L);
        } catch (const VbError &e) {
            QCOMPARE(e.number(), error);
        }
    }

    // The words True and False are accepted in any case, numeric text is judged by its value, and
    // any nonzero number is true. Other text, the empty string included, raises error 13.
    void cbool_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<long>("error");
        QTest::newRow("True word") << QVariant("True") << true << 0L;
        QTest::newRow("false any case") << QVariant("fALSE") << false << 0L;
        QTest::newRow("-1 text") << QVariant("-1") << true << 0L;
        QTest::newRow("0 text") << QVariant("0") << false << 0L;
        QTest::newRow("number 5") << QVariant(5) << true << 0L;
        QTest::newRow("number 0.0") << QVariant(0.0) << false << 0L;
        QTest::newRow("yes") << QVariant("yes") << false << 13L;
        QTest::newRow("empty text") << QVariant("") << false << 13L;
    }
    void cbool()
    {
        QFETCH(QVariant, value);
        QFETCH(bool, expected);
        QFETCH(long, error);
        try {
            QCOMPARE(CBool(value), expected);
            QCOMPARE(error, 0L);
        } catch (const VbError &e) {
            QCOMPARE(e.number(), error);
            // Type mismatch is the only error this table expects, so the description can be fixed
            // here.
            QCOMPARE(e.description(), QStringLiteral("Type mismatch"));
        }
    }

    void hex_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("255") << qint64(255) << "FF";
        QTest::newRow("check value") << qint64(0xCBF43926) << "CBF43926";
        // Negative input is shown as its 32-bit pattern, giving eight F digits rather than the
        // sixteen of the 64-bit argument.
        QTest::newRow("negative 32-bit") << qint64(-1) << "FFFFFFFF";
        QTest::newRow("no leading zeros") << qint64(0x0ABC) << "ABC";
    }
    void hex()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(Hex(value), expected);
    }

    void formats()
    {
        QCOMPARE(FormatFixed(1.5, 2), QStringLiteral("1.50"));
        QCOMPARE(FormatFixed(1234567.0, 2), QStringLiteral("1234567.00"));
        // The formatter rounds ties to even as well, so 0.125 becomes 0.12 and not 0.13.
        QCOMPARE(FormatFixed(0.125, 2), QStringLiteral("0.12"));
        QCOMPARE(FormatZeroPadded(5, 2), QStringLiteral("05"));
        // The width is a minimum: longer numbers are never cut.
        QCOMPARE(FormatZeroPadded(100, 2), QStringLiteral("100"));
        QCOMPARE(FormatZeroPadded(4529612, 7), QStringLiteral("4529612"));
        QCOMPARE(FormatCurrency(Currency::fromDouble(1234.5)), QStringLiteral("$1,234.50"));
        QCOMPARE(FormatCurrency(Currency::fromDouble(-12.5)), QStringLiteral("($12.50)"));
        QCOMPARE(FormatCurrency(Currency::fromDouble(0.5)), QStringLiteral("$0.50"));
        // A time of exactly midnight is left out of the general date; the next case shows the time
        // appended.
        QCOMPARE(FormatGeneralDate(QDateTime(QDate(2010, 3, 14), QTime(0, 0))), QStringLiteral("3/14/2010"));
        QCOMPARE(FormatGeneralDate(QDateTime(QDate(2010, 3, 14), QTime(13, 2, 5))),
                 QStringLiteral("3/14/2010 1:02:05 PM"));
        QCOMPARE(FormatShortDate(QDate(2010, 3, 4)), QStringLiteral("3/4/2010"));
        QCOMPARE(FormatLongDate(QDate(2010, 3, 14)), QStringLiteral("Sunday, March 14, 2010"));
        QCOMPARE(FormatTime24(QTime(13, 2, 5)), QStringLiteral("13:02:05"));
        QCOMPARE(FormatTimeAmPm(QTime(13, 2, 5)), QStringLiteral("01:02:05 PM"));
        // Day first here, month first in the short date above: 4 March is 04/03/2010 in one and
        // 3/4/2010 in the other.
        QCOMPARE(FormatDayMonthYear(QDate(2010, 3, 4)), QStringLiteral("04/03/2010"));
        QCOMPARE(CStr(QVariant(1.2)), QStringLiteral("1.2"));
        QCOMPARE(CStr(QVariant(true)), QStringLiteral("True"));
    }

    void decimalCommaLocale()
    {
        // A default-constructed QLocale copies the current default. It is restored before the
        // comparisons because a failing QCOMPARE leaves the function at once, and the German
        // setting would then spill into later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const double parsed = CDbl(QVariant("12,50"));
        const QString fixed = FormatFixed(1.5, 2);
        const QString str = CStr(QVariant(1.2));
        QLocale::setDefault(saved);
        QCOMPARE(parsed, 12.5);
        QCOMPARE(fixed, QStringLiteral("1,50"));
        QCOMPARE(str, QStringLiteral("1,2"));
        QCOMPARE(Val(QStringLiteral("12,50")), 12.0); // Val reads the period only
    }

    // At 1440 twips and 96 pixels to the inch, one pixel is 15 twips. Ties round to even: 7.5 / 15
    // = 0.5 gives 0, and 22.5 / 15 = 1.5 gives 2.
    void twips_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("0") << 0.0 << 0;
        QTest::newRow("15") << 15.0 << 1;
        QTest::newRow("7.5 half to even") << 7.5 << 0;
        QTest::newRow("22.5 half to even") << 22.5 << 2;
        QTest::newRow("1440 = one inch") << 1440.0 << 96;
        QTest::newRow("-30") << -30.0 << -2;
    }
    void twips()
    {
        QFETCH(double, twips);
        QFETCH(int, pixels);
        QCOMPARE(TwipsToPixels(twips), pixels);
        QCOMPARE(PixelsToTwips(96), 1440);
        // The arguments are left, top, width and height, each divided by 15.
        QCOMPARE(TwipsToPixelsRect(150, 300, 1500, 750), QRect(10, 20, 100, 50));
    }

    // Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation,
    // so the mixed row is the number 0x563412.
    void colors_data()
    {
        QTest::addColumn<quint32>("ole");
        QTest::addColumn<QColor>("qcolor");
        QTest::newRow("red") << quint32(0x0000FF) << QColor(255, 0, 0);
        QTest::newRow("blue") << quint32(0xFF0000) << QColor(0, 0, 255);
        QTest::newRow("mixed") << quint32(RGB(0x12, 0x34, 0x56)) << QColor(0x12, 0x34, 0x56);
        QTest::newRow("white") << quint32(vbcolor::vbWhite) << QColor(255, 255, 255);
    }
    void colors()
    {
        QFETCH(quint32, ole);
        QFETCH(QColor, qcolor);
        QCOMPARE(ToQColor(ole), qcolor);
        QCOMPARE(FromQColor(qcolor), ole);
        // An ordinary colour passes through unchanged; only system colours are looked up.
        QCOMPARE(TranslateColor(ole), ole);
    }

    void systemColors()
    {
        // The palette gets unusual colours, so a match shows that the lookup read the palette
        // passed in.
        QPalette pal;
        pal.setColor(QPalette::Button, QColor(1, 2, 3));
        pal.setColor(QPalette::Highlight, QColor(200, 100, 50));
        pal.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
        QVERIFY(IsSystemColor(vbcolor::vbButtonFace));
        QVERIFY(!IsSystemColor(vbcolor::vbWhite));
        QCOMPARE(ToQColor(vbcolor::vbButtonFace, pal), QColor(1, 2, 3));
        QCOMPARE(TranslateColor(vbcolor::vbHighlight, pal), RGB(200, 100, 50));
        QCOMPARE(TranslateColor(vbcolor::vbInfoBackground, pal), RGB(255, 255, 225));
    }
};

KALVET_TEST_MAIN(TestConversions)
#include "tst_conversions.moc"
