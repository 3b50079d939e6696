/*
 * Sends key presses to line edits and an editable combo box that carry the numeric or cash key
 * filter, then compares the resulting text and the number of beeps. Refusal is judged by both: a
 * refused key leaves the text as it was and adds one beep. Slots ending in _data supply the rows,
 * and the slot of the same name runs once per row, fetching the columns by name. Two further tests
 * call the numeric functions and the scroll-bar clamp directly. The beep counter and the recorded
 * message boxes are shared by the whole process, so init must clear them before each run.
 */
#include "core/basMain.h"
#include "core/basPublic.h"
#include "platform/pointer.h"
#include "platform/vbconv.h"
#include "support/testmain.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

// Types `keys` into the box: letters as typed characters, "^X" for Ctrl+X, "\b" for Backspace.
static void typeKeys(QWidget *w, const QString &keys)
{
    // The index moves inside the loop body as well: for "^a7" the caret at 0 consumes the 'a' and
    // sends Ctrl+A, and the next turn types '7'. A '^' that ends the string has no letter to take
    // and is typed as itself.
    for (int i = 0; i < keys.size(); ++i) {
        if (keys[i] == QLatin1Char('^') && i + 1 < keys.size()) {
            // Relies on Qt::Key_A to Qt::Key_Z being consecutive: 'c' becomes 'C', 'C' - 'A' is 2,
            // and Key_A + 2 is Key_C. Only letters may follow '^'.
            QTest::keyClick(w, Qt::Key(Qt::Key_A + (keys[++i].toUpper().unicode() - 'A')), Qt::ControlModifier);
        } else if (keys[i] == QLatin1Char('\b')) {
            QTest::keyClick(w, Qt::Key_Backspace);
        } else {
            // The char overload of keyClick works out the key code and its text, so this helper
            // can type Latin-1 characters only.
            QTest::keyClick(w, keys[i].toLatin1());
        }
    }
}

class TestKeyFilters : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // QtTest calls init before each data row too. Without the reset, beeps from one row would
        // be added to the next row's count.
        TestAnswerer::reset();
        ResetBeepCount();
    }

    void numeric_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart"); // caret position when selLength is 0
        QTest::addColumn<int>("selLength");
        QTest::addColumn<bool>("allowDecimal");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("beeps");
        // The caret moves on as keys are accepted, so the minus arrives at position 0 and the
        // period is the first one in the box.
        QTest::newRow("digits and sign") << "" << 0 << 0 << true << true << "-12.5"
                                         << "-12.5" << 0;
        QTest::newRow("minus only at 0") << "12" << 2 << 0 << true << true << "-"
                                         << "12" << 1;
        QTest::newRow("minus at 0") << "12" << 0 << 0 << true << true << "-"
                                    << "-12" << 0;
        QTest::newRow("minus only once") << "-12" << 0 << 0 << true << true << "-"
                                         << "-12" << 1;
        // The selection covers "-1", so the old minus is about to go and a new one is allowed,
        // leaving "-2". Selecting from 0 with length 2 puts the caret at 2, so the start of the
        // selection has to count as the position, not the caret.
        QTest::newRow("minus replaces selected minus") << "-12" << 0 << 2 << true << true << "-"
                                                       << "-2" << 0;
        QTest::newRow("minus refused") << "" << 0 << 0 << true << false << "-5"
                                       << "5" << 1;
        QTest::newRow("second period refused") << "1.5" << 3 << 0 << true << true << "."
                                               << "1.5" << 1;
        // The only period lies in the selected ".5", so typing one replaces it and gives "1.".
        // Compare the next row, where the period stands outside the selection and the key is
        // refused.
        QTest::newRow("period over selected .5") << "1.5" << 1 << 2 << true << true << "."
                                                 << "1." << 0;
        QTest::newRow("separator before selection") << ".55" << 1 << 1 << true << true << "."
                                                    << ".55" << 1;
        QTest::newRow("decimal refused") << "" << 0 << 0 << false << false << "1.5"
                                         << "15" << 1;
        // The two letters and the trailing space are refused, which makes three beeps.
        QTest::newRow("letters refused") << "" << 0 << 0 << true << true << "a1b2 "
                                         << "12" << 3;
        QTest::newRow("backspace passes") << "123" << 3 << 0 << false << false << "\b"
                                          << "12" << 0;
        QTest::newRow("ctrl+c passes") << "123" << 0 << 3 << false << false << "^c"
                                       << "123" << 0;
        QTest::newRow("ctrl+x cuts") << "123" << 0 << 3 << false << false << "^x"
                                     << "" << 0;
        // Ctrl+A has to reach the box for '7' to replace the text; were it swallowed, the result
        // would be "1237".
        QTest::newRow("ctrl+a selects all") << "123" << 3 << 0 << false << false << "^a7"
                                            << "7" << 0;
    }
    void numeric()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(bool, allowDecimal);
        QFETCH(bool, allowNegative);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, beeps);
        QLineEdit box;
        InstallNumericKeyFilter(&box, allowDecimal, allowNegative);
        box.setText(text);
        // Runs after setText, which moves the caret to the end and drops any selection.
        if (selLength > 0)
            box.setSelection(selStart, selLength);
        else
            box.setCursorPosition(selStart);
        typeKeys(&box, keys);
        QCOMPARE(box.text(), expected);
        QCOMPARE(BeepCount(), beeps);
    }

    void pasteOnlyNumbers()
    {
        QLineEdit box;
        InstallNumericKeyFilter(&box, true, true);
        QApplication::clipboard()->setText(QStringLiteral("42.5"));
        typeKeys(&box, QStringLiteral("^v"));
        QCOMPARE(box.text(), QStringLiteral("42.5"));
        QCOMPARE(BeepCount(), 0);
        // Emptying the box makes the second paste start afresh, but the beep count runs on: 0
        // after the first paste, 1 after the refused one.
        box.clear();
        QApplication::clipboard()->setText(QStringLiteral("rm -rf"));
        typeKeys(&box, QStringLiteral("^v"));
        QCOMPARE(box.text(), QString());
        QCOMPARE(BeepCount(), 1);
    }

    void comboBox()
    {
        QComboBox combo;
        combo.setEditable(true);
        InstallNumericKeyFilter(&combo, false, false);
        // The filter is installed on the combo box, while the keys go to its inner line edit,
        // which is the widget that receives typing. 'x' and '-' are refused, hence two beeps.
        typeKeys(combo.lineEdit(), QStringLiteral("7x-8"));
        QCOMPARE(combo.currentText(), QStringLiteral("78"));
        QCOMPARE(BeepCount(), 2);
    }

    void handleNumericOnlyByReference()
    {
        // The key is passed by reference and a refusal sets it to 0, so a variable is needed here.
        // KeyPressNumeric returns the key instead. Of the three calls only the one with 'q' beeps.
        int key = 'q';
        HandleNumericOnly(key, nullptr, false, false);
        QCOMPARE(key, 0);
        key = '7';
        HandleNumericOnly(key, nullptr, false, false);
        QCOMPARE(key, int('7'));
        QCOMPARE(KeyPressNumeric('-', nullptr, false, true), int('-')); // no box: S is 0
        QCOMPARE(BeepCount(), 1);
    }

    void cash_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("beeps");
        QTest::newRow("amount") << "" << 0 << 0 << "$12.50"
                                << "$12.50" << 0;
        QTest::newRow("second period") << "12.5" << 4 << 0 << "."
                                       << "12.5" << 1;
        QTest::newRow("dollar at 0") << "12" << 0 << 0 << "$"
                                     << "$12" << 0;
        QTest::newRow("dollar elsewhere") << "12" << 2 << 0 << "$"
                                          << "12" << 1;
        QTest::newRow("dollar over whole text") << "12" << 0 << 2 << "$"
                                                << "$" << 0;
        // Removing the selected "1" leaves "23", and the dollar lands in front of it.
        QTest::newRow("dollar over start") << "123" << 0 << 1 << "$"
                                           << "$23" << 0;
        // The selection starts at 2, right after the existing dollar, so the key is refused. In
        // the next row the character before the selection is '2', and a dollar is accepted there
        // even though it is not at the start.
        QTest::newRow("dollar after a dollar") << "1$2" << 2 << 1 << "$"
                                               << "1$2" << 1;
        QTest::newRow("dollar, no dollar near") << "123" << 2 << 1 << "$"
                                                << "12$" << 0;
        QTest::newRow("letters and minus") << "" << 0 << 0 << "a-1"
                                           << "1" << 2;
        QTest::newRow("backspace") << "12" << 2 << 0 << "\b"
                                   << "1" << 0;
        QTest::newRow("ctrl+a, then a new amount") << "$0.00" << 0 << 0 << "^a1234.50"
                                                   << "1234.50" << 0;
        // The selected ".00" holds the only period, so a new one may replace it. In the next row
        // the selection is "$0", the period would remain, and the key is refused.
        QTest::newRow("period over a selected period") << "$0.00" << 2 << 3 << "."
                                                       << "$0." << 0;
        QTest::newRow("period beside a selection") << "$0.00" << 0 << 2 << "."
                                                   << "$0.00" << 1;
    }
    void cash()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QFETCH(int, beeps);
        QLineEdit box;
        InstallCashKeyFilter(&box);
        box.setText(text);
        if (selLength > 0)
            box.setSelection(selStart, selLength);
        else
            box.setCursorPosition(selStart);
        typeKeys(&box, keys);
        QCOMPARE(box.text(), expected);
        QCOMPARE(BeepCount(), beeps);
    }

    void cashDecimalComma()
    {
        // A default-constructed QLocale copies the current default, which is put back below.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        QLineEdit box;
        InstallCashKeyFilter(&box);
        typeKeys(&box, QStringLiteral("12.50"));
        const QString typed = box.text();
        // The formatting calls must run while the German locale is the default, since the expected
        // text is built under it as well.
        const QString shown = FormatMoney(typed);
        const QString expectedShown = FormatCurrency(Currency::fromDouble(12.5));
        box.clear();
        typeKeys(&box, QStringLiteral("3,2,5"));
        const QString second = box.text();
        // Restored before the first comparison, because a failing QCOMPARE returns from the
        // function at once and would leave later tests running under the German locale.
        QLocale::setDefault(saved);
        QCOMPARE(typed, QStringLiteral("12,50"));
        QCOMPARE(shown, expectedShown);
        // In German the period groups thousands. Had "12,50" been read as 1250, the amount would
        // show as "1.250" with its decimals.
        QVERIFY(!shown.contains(QLatin1String("1.250")));
        QCOMPARE(second, QStringLiteral("3,25"));
        QCOMPARE(BeepCount(), 1);
    }

    void spinClamp_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("textOnly");
        QTest::addColumn<QString>("expectedText");
        QTest::addColumn<int>("expectedValue");
        QTest::addColumn<int>("beeps");
        QTest::addColumn<int>("reports");
        QTest::newRow("below") << "10" << false << "20" << 20 << 1 << 0;
        QTest::newRow("above") << "600" << false << "500" << 500 << 1 << 0;
        QTest::newRow("inside") << "250" << false << "250" << 250 << 0 << 0;
        QTest::newRow("leading number") << "300px" << false << "300px" << 300 << 0 << 0;
        // A tie goes to the even neighbour, so 250.5 sets the bar to 250 while the text stays as
        // typed.
        QTest::newRow("half to even") << "250.5" << false << "250.5" << 250 << 0 << 0;
        QTest::newRow("letters read as 0") << "abc" << false << "20" << 20 << 1 << 0;
        QTest::newRow("text only") << "600" << true << "500" << 100 << 1 << 0;
        // 99999 exceeds 32767, the largest signed 16-bit value. Text and bar keep their values,
        // there is no beep, and one message box reports the overflow.
        QTest::newRow("beyond 16 bits") << "99999" << false << "99999" << 100 << 0 << 1;
    }
    void spinClamp()
    {
        QFETCH(QString, text);
        QFETCH(bool, textOnly);
        QFETCH(QString, expectedText);
        QFETCH(int, expectedValue);
        QFETCH(int, beeps);
        QFETCH(int, reports);
        QLineEdit edit(text);
        QScrollBar bar(Qt::Vertical);
        // The range comes first: a new scroll bar ends at 99, so setting 100 before widening it
        // would store 99. The start value 100 differs from the results of clamping, so an
        // untouched bar can be told apart.
        bar.setRange(20, 500);
        bar.setValue(100);
        QLineEdit *e = &edit;
        QScrollBar *b = &bar;
        ValidateSpinControl(e, b, textOnly);
        QCOMPARE(edit.text(), expectedText);
        QCOMPARE(bar.value(), expectedValue);
        QCOMPARE(BeepCount(), beeps);
        QCOMPARE(TestAnswerer::boxes().size(), reports);
        // Guarded because first() may not be called on an empty list, which is what the rows
        // without a report leave.
        if (reports)
            QCOMPARE(TestAnswerer::boxes().first().prompt,
                     QStringLiteral("Error# 6: Overflow, Location: Tovrin - basMain.ValidateSpinControl"));
    }
};

KALVET_TEST_MAIN(TestKeyFilters)
#include "tst_keyfilters.moc"
