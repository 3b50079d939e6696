/*
 * Tests the free functions that turn values into text, split and trim delimited text, name
 * temporary files, unload forms, look up tree nodes, fill tray records and pick file-type icons.
 * Where many inputs share one check, a slot ending in _data fills a table and Qt Test runs the
 * slot of the same name once for each row. Message boxes raised on the way are collected by
 * TestAnswerer, which is emptied before each run. Tests that change the pointer, the default
 * locale or the icon theme put it back, because these belong to the whole process and later tests
 * would see them.
 */
#include "core/Globals.h"
#include "support/fakemainwindow.h"
#include "core/IconTrayProcesses.h"
#include "core/ParseStrings.h"
#include "core/SecsToLngTime.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "platform/fs.h"
#include "platform/pointer.h"
#include "platform/vbconv.h"
#include "support/testmain.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>

class TestHelpers : public QObject {
    Q_OBJECT
private slots:
    void init() { TestAnswerer::reset(); }

    void valueTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("nullToString");
        QTest::addColumn<QString>("sqlQuote");
        QTest::addColumn<QString>("doubleQuote");
        QTest::newRow("O'Brien") << QVariant("O'Brien") << "O'Brien"
                                 << "'O''Brien'"
                                 << "\"O'Brien\"";
        // Null becomes an empty quoted text, two quote marks with nothing between them, and not
        // the SQL word NULL.
        QTest::newRow("null") << vbNull() << ""
                              << "''"
                              << "\"\"";
        QTest::newRow("empty") << QVariant() << ""
                               << "''"
                               << "\"\"";
        // A Boolean has two spellings: NullToString() gives the number, -1 for True and 0 for
        // False, while both quoting helpers give the word.
        QTest::newRow("True") << QVariant(true) << "-1"
                              << "'True'"
                              << "\"True\"";
        QTest::newRow("False") << QVariant(false) << "0"
                               << "'False'"
                               << "\"False\"";
        QTest::newRow("number") << QVariant(12.5) << "12.5"
                                << "'12.5'"
                                << "\"12.5\"";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2010, 3, 14), QTime(0, 0))) << "3/14/2010"
                              << "'3/14/2010'"
                              << "\"3/14/2010\"";
        // SqlQuote() doubles each single quote inside the value: two become four, and the
        // enclosing pair makes six. DoubleQuote() leaves single quotes as they are.
        QTest::newRow("two quotes") << QVariant("''") << "''"
                                    << "''''''"
                                    << "\"''\"";
    }
    void valueTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, nullToString);
        QFETCH(QString, sqlQuote);
        QFETCH(QString, doubleQuote);
        QCOMPARE(NullToString(value), nullToString);
        QCOMPARE(SqlQuote(value), sqlQuote);
        QCOMPARE(DoubleQuote(value), doubleQuote);
    }

    void money_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("formatted");
        QTest::addColumn<qint64>("currencyRaw"); // NullToCurrency in ten-thousandths
        QTest::newRow("plain") << QVariant("1234.5") << "$1,234.50" << qint64(12345000);
        QTest::newRow("dollar signs") << QVariant("$1,234.50") << "$1,234.50" << qint64(12345000);
        QTest::newRow("negative") << QVariant(-12.5) << "($12.50)" << qint64(-125000);
        QTest::newRow("negative text") << QVariant("-0.75") << "($0.75)" << qint64(-7500);
        // What FormatMoney() wrote can be read back: the parentheses mean a minus, so the text
        // survives a second pass unchanged and the amount stays negative.
        QTest::newRow("formatted negative again") << QVariant("($12.50)") << "($12.50)" << qint64(-125000);
        QTest::newRow("currency value") << QVariant::fromValue(Currency::fromDouble(7)) << "$7.00" << qint64(70000);
        QTest::newRow("empty text") << QVariant("") << "$0.00" << qint64(0);
        QTest::newRow("null") << vbNull() << "$0.00" << qint64(0);
        QTest::newRow("words") << QVariant("cheap") << "$0.00" << qint64(0);
    }
    void money()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, formatted);
        QFETCH(qint64, currencyRaw);
        QCOMPARE(FormatMoney(value), formatted);
        QCOMPARE(NullToCurrency(value).value<Currency>().raw, currencyRaw);
    }

    void fileSizes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 Bytes";
        QTest::newRow("1023") << qint64(1023) << "1023 Bytes";
        QTest::newRow("1024") << qint64(1024) << "1.00 KB";
        QTest::newRow("1536") << qint64(1536) << "1.50 KB";
        // The unit is chosen from the byte count before rounding. 1048575 / 1024 is 1023.999,
        // which rounds to 1024.00, yet the text stays in KB because the count is one byte short of
        // 1 MB.
        QTest::newRow("1048575") << qint64(1048575) << "1024.00 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.00 MB";
        QTest::newRow("1 GB") << qint64(1073741824) << "1.00 GB";
        // 3221225472 is past 2147483647, the largest signed 32-bit number, and the next two rows
        // are past 4294967295, the largest unsigned one. They fail if the size passes through a
        // 32-bit type on its way.
        QTest::newRow("over 2 GB") << qint64(3221225472LL) << "3.00 GB";
        QTest::newRow("over 4 GB") << qint64(4831838208LL) << "4.50 GB";
        QTest::newRow("12 GB") << qint64(12884901888LL) << "12.00 GB";
    }
    void fileSizes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(FormatFileSize(bytes), text);
    }

    void secondsAsTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "00:00:00";
        QTest::newRow("3725") << 3725.0 << "01:02:05";
        // Hours don't roll over into days: 360000 / 3600 is 100, and the field grows to three
        // digits.
        QTest::newRow("360000") << 360000.0 << "100:00:00";
        QTest::newRow("59.4") << 59.4 << "00:00:59";
        // A half goes to the even neighbour: 2.5 falls to 2 while 3.5 rises to 4. Rounding halves
        // up would give 3 here, and plain truncation would give 3 in the next row.
        QTest::newRow("2.5 to even") << 2.5 << "00:00:02";
        QTest::newRow("3.5 to even") << 3.5 << "00:00:04";
        QTest::newRow("86399") << 86399.0 << "23:59:59";
    }
    void secondsAsTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(FormatSecondsAsTime(seconds), text);
    }

    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("delimiterAfter");
        QTest::newRow("second") << "True;False" << 2 << ";"
                                << "False"
                                << ";";
        QTest::newRow("beyond") << "True;False" << 3 << ";"
                                << ""
                                << ";";
        QTest::newRow("below 1") << "a,b" << 0 << ","
                                 << ""
                                 << ",";
        // An empty delimiter means a comma, and the caller's own variable is set to that comma.
        // This is the only row where the delimiter differs before and after the call.
        QTest::newRow("empty delimiter") << "a,b,c" << 3 << ""
                                         << "c"
                                         << ",";
        QTest::newRow("empty field") << "a;;c" << 2 << ";"
                                     << ""
                                     << ";";
        QTest::newRow("long delimiter") << "x<>y<>z" << 2 << "<>"
                                        << "y"
                                        << "<>";
        // The capital X doesn't split, so the tokens are aXb and c. Ignoring case would make b the
        // second token.
        QTest::newRow("exact case") << "aXbxc" << 2 << "x"
                                    << "c"
                                    << "x";
    }
    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, delimiter);
        QFETCH(QString, token);
        QFETCH(QString, delimiterAfter);
        qint16 i = qint16(index);
        QCOMPARE(GetToken(text, i, delimiter), token);
        QCOMPARE(delimiter, delimiterAfter);
    }

    void trailingDelimiter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("delimiter");
        QTest::addColumn<QString>("result");
        QTest::newRow("removed") << "a,b,"
                                 << ","
                                 << "a,b";
        QTest::newRow("none") << "a,b"
                              << ","
                              << "a,b";
        // One call takes off one delimiter, so a text that ends in two keeps the first of them.
        QTest::newRow("only one") << "a,,"
                                  << ","
                                  << "a,";
        QTest::newRow("OR") << "(x) OR "
                            << "OR "
                            << "(x) ";
        // Unlike in GetToken(), an empty delimiter doesn't stand for a comma here; nothing is
        // removed.
        QTest::newRow("empty delimiter") << "a,"
                                         << ""
                                         << "a,";
        QTest::newRow("shorter text") << "R"
                                      << "OR "
                                      << "R";
        QTest::newRow("case matters") << "a OR "
                                      << "or "
                                      << "a OR ";
    }
    void trailingDelimiter()
    {
        QFETCH(QString, text);
        QFETCH(QString, delimiter);
        QFETCH(QString, result);
        QCOMPARE(RemoveTrailingDelimiter(text, delimiter), result);
    }

    void uniqueFileName()
    {
        const QString priv = PrivateTempFolder();
        QSet<QString> seen;
        // 200 calls in quick succession would catch a name built from a coarse clock alone; the
        // set finds any repeat.
        for (int i = 0; i < 200; ++i) {
            const QString p = GetUniqueFileName(QStringLiteral(".mdb"), false);
            QVERIFY(p.endsWith(QLatin1String(".mdb")));
            QCOMPARE(QFileInfo(p).absolutePath(), priv);
            QVERIFY(!seen.contains(p));
            seen.insert(p);
        }
        const QString bare = GetUniqueFileName(QStringLiteral(".mdb"), true);
        QVERIFY(QFileInfo(bare).suffix().isEmpty());
        QTemporaryDir dir;
        QCOMPARE(QFileInfo(GetUniqueFileName(QStringLiteral(".html"), false, dir.path())).absolutePath(),
                 QFileInfo(dir.path()).absoluteFilePath());
        // A folder that does not exist is reported and gives empty text.
        QCOMPARE(GetUniqueFileName(QStringLiteral(".x"), false, dir.filePath("nope")), QString());
        // Exactly one box also proves that the 202 successful calls before it raised none: 200 in
        // the loop, the bare one and the one in dir.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(
            QLatin1String("Location: Tovrin - basMain.GetUniqueFileName")));
    }

    void fileIsPresent()
    {
        QTemporaryDir dir;
        const QString f = dir.filePath("a.txt");
        QVERIFY(!FileIsPresent(f));
        QFile file(f);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(FileIsPresent(f));
        QVERIFY(!FileIsPresent(dir.path())); // a folder is no file
        QVERIFY(!FileIsPresent(QString()));
    }

    void unloadForm()
    {
        auto *dlg = new QDialog;
        // UnloadForm() clears the caller's variable, which alone says nothing about the dialog.
        // The QPointer turns null only when the dialog is destroyed, so the two checks together
        // show that it was deleted and that no dangling pointer is left.
        QPointer<QDialog> alive(dlg);
        bool closed = false;
        // QDialog emits finished when it is closed, but not when a visible dialog is merely
        // deleted, so this flag shows that a proper close came before the deletion.
        connect(dlg, &QDialog::finished, this, [&] { closed = true; });
        dlg->show();
        SetDefaultPointer();
        UnloadForm(dlg);
        QVERIFY(!dlg);
        QVERIFY(!alive);
        QVERIFY(closed);
        QVERIFY(!IsHourglassPointer()); // the pointer it found is restored

        SetHourglassPointer();
        QDialog *none = nullptr;
        UnloadForm(none);
        QVERIFY(IsHourglassPointer());
        SetDefaultPointer();

        auto *selfDeleting = new QDialog;
        // With this attribute Qt schedules the deletion itself once the close is accepted, so
        // UnloadForm() and Qt both have a claim on the dialog.
        selfDeleting->setAttribute(Qt::WA_DeleteOnClose);
        selfDeleting->show();
        UnloadForm(selfDeleting); // closes and deletes exactly once
        QVERIFY(!selfDeleting);
    }

    void treeNodeExists()
    {
        QVERIFY(!TreeNodeExists(QStringLiteral("ROOT")));
        {
            // The block ends the fake window's life before the last check, which shows that the
            // lookup doesn't go on using a window that is gone.
            FakeMainWindow main;
            main.categories = {QStringLiteral("ROOT=All Items")};
            QVERIFY(TreeNodeExists(QStringLiteral("ROOT")));
            QVERIFY(!TreeNodeExists(QStringLiteral("NOCATEGORY")));
        }
        QVERIFY(!TreeNodeExists(QStringLiteral("ROOT")));
    }

    void notifyIconData()
    {
        NOTIFYICONDATA rec;
        MakeNotifyIconData(rec, 0x1234, 7, NIF_MESSAGE | NIF_ICON | NIF_TIP, 0x200, 99, kProductName);
        // Six fields of 4 bytes and a tip of 64 bytes make 6 * 4 + 64 = 88.
        QCOMPARE(rec.cbSize, 88u);
        QCOMPARE(rec.hWnd, 0x1234u);
        QCOMPARE(rec.uID, 7u);
        QCOMPARE(rec.uFlags, 7u);
        QCOMPARE(rec.uCallbackMessage, 0x200u);
        QCOMPARE(rec.hIcon, 99u);
        QCOMPARE(NotifyIconTip(rec), kProductName);
        QCOMPARE(rec.szTip[kProductName.size()], '\0');
        // Past the terminating NUL the rest of the buffer holds spaces, not zeros, so whoever
        // reads the tip has to stop at the NUL.
        QCOMPARE(rec.szTip[63], ' ');

        const QString longTip(80, QLatin1Char('x'));
        MakeNotifyIconData(rec, 1, 1, 0, 0, 0, longTip);
        QCOMPARE(QByteArray(rec.szTip, 64), QByteArray(64, 'x')); // cut to 64, NUL cut off too
    }

    void separatorLine()
    {
        QFrame line;
        // Both arguments are in units of which 15 make a pixel: 750 / 15 = 50 is the top and 6000
        // / 15 = 400 the width. The line starts at the left edge and is one pixel high.
        PlaceSeparatorLine(&line, 750, 6000);
        QCOMPARE(line.geometry(), QRect(0, 50, 400, 1));
        QCOMPARE(line.frameShape(), QFrame::HLine);
    }

    void typeIcons()
    {
        QVERIFY(!GetTypeIcon(QStringLiteral("/nowhere/report.pdf"), SHGFI_LARGEICON).isNull());
        const QPixmap small = GetTypeIcon(QStringLiteral(".txt"), SHGFI_SMALLICON);
        QVERIFY(!small.isNull());
        QVERIFY(small.width() <= 16 * small.devicePixelRatio());
    }

    // File-type icons come from the desktop's theme by the type's MIME type, whether the type is
    // named by a bare ".pdf" or by a file's name; without a theme picture, from our own pictures.
    void typeIconsByMimeType_data()
    {
        QTest::addColumn<bool>("theme");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected"); // a theme icon name, or one of our pictures
        QTest::newRow("bare .pdf") << true << ".pdf"
                                   << "application-pdf";
        QTest::newRow("named pdf") << true << "/nowhere/report.pdf"
                                   << "application-pdf";
        QTest::newRow("bare .avi") << true << ".avi"
                                   << "video-x-msvideo";
        QTest::newRow("upper case") << true << ".PDF"
                                    << "application-pdf";
        QTest::newRow("no type") << true << "/nowhere/README"
                                 << "application-octet-stream";
        QTest::newRow("no theme: video") << false << ".mpg"
                                         << ":/images/type_video.svg";
        QTest::newRow("no theme: pdf") << false << ".pdf"
                                       << ":/images/type_file.svg";
    }
    // Renders the icon under the chosen theme settings and compares it pixel by pixel with the
    // picture the row names. The settings are saved first and restored before the checks, because
    // a failing check returns from the function at once. Both pictures must be drawn before the
    // restore, while the row's theme still applies.
    void typeIconsByMimeType()
    {
        QFETCH(bool, theme);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const QStringList paths = QIcon::themeSearchPaths();
        const QString themeBefore = QIcon::themeName();
        if (theme) {
            if (!QFileInfo(QStringLiteral("/usr/share/icons/breeze/index.theme")).isFile())
                QSKIP("no Breeze icon theme installed");
            QIcon::setThemeSearchPaths(paths + QStringList{QStringLiteral("/usr/share/icons")});
            QIcon::setThemeName(QStringLiteral("breeze"));
        } else {
            QIcon::setThemeSearchPaths({});
        }
        // Both images are brought to one pixel format, since QImage objects of different formats
        // compare as unequal even when they look the same.
        const QImage got = GetTypeIcon(path, SHGFI_LARGEICON).toImage().convertToFormat(QImage::Format_ARGB32);
        const QIcon want = expected.startsWith(QLatin1Char(':')) ? QIcon(expected) : QIcon::fromTheme(expected);
        const QImage wanted = want.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
        QIcon::setThemeSearchPaths(paths);
        QIcon::setThemeName(themeBefore);
        // Two null images are equal, so a picture missing on both sides would pass without this
        // check.
        QVERIFY(!wanted.isNull());
        QCOMPARE(got, wanted);
    }

    // What a price box may hold: an amount, as the system writes or a user types one.
    void amountText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("amount");
        QTest::newRow("empty") << "" << true;
        QTest::newRow("formatted") << "$1,234.50" << true;
        QTest::newRow("plain") << "1234.5" << true;
        QTest::newRow("cents only") << ".75" << true;
        QTest::newRow("negative, parentheses") << "($12.50)" << true;
        QTest::newRow("negative, sign") << "-$3" << true;
        QTest::newRow("spaces around") << "  $5  " << true;
        QTest::newRow("typed before $0.00") << "1234$0.00" << false;
        QTest::newRow("two separators") << "1.2.3" << false;
        QTest::newRow("bad grouping") << "1,23.00" << false;
        QTest::newRow("letters") << "12x" << false;
        QTest::newRow("sign only") << "-" << false;
        // The amount is held as a 64-bit count of ten-thousandths, which ends at about 922
        // trillion; twenty nines don't fit.
        QTest::newRow("beyond the currency range") << "99999999999999999999" << false;
    }
    void amountText()
    {
        QFETCH(QString, text);
        QFETCH(bool, amount);
        QCOMPARE(IsAmountText(text), amount);
    }

    void decimalSeparator()
    {
        QCOMPARE(GetDecimalSeparator(), QStringLiteral("."));
        // A default-constructed QLocale is a copy of the current default. It is set again before
        // the comparison, since a failed comparison would return and leave French in force for the
        // rest of the run.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        const QString sep = GetDecimalSeparator();
        QLocale::setDefault(saved);
        QCOMPARE(sep, QStringLiteral(","));
    }
};

KALVET_TEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
