/*
 * Drives a DatePicker with simulated clicks and keys, then checks the date it holds, the text it
 * shows and the format it takes from the locale. A slot ending in _data fills a table, and the
 * slot of the same name runs once for each row of it. Tests that type into a PickerWindow first
 * wait until that window is active, then find a field's place in the shown text with
 * DateFieldSpans and click there. A default locale set by a test must be in place before its
 * picker is made, and init and cleanup save and restore that locale around each row.
 */
#include "controls/DatePicker.h"
#include "support/testmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The picker as the item editor holds it, between two other boxes of a window.
struct PickerWindow {
    // The layout and the three boxes are children of this member, so they are deleted with it and
    // the raw pointers below stay valid as long as the struct lives.
    QWidget window;
    QLineEdit *before;
    DatePicker *picker;
    QLineEdit *after;

    // Qt's tab order follows the order in which the children are made. The boxes must therefore be
    // created as before, picker, after, or the Tab keys in the tests would land elsewhere.
    explicit PickerWindow(QDate date)
    {
        auto *layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        picker = new DatePicker(date, &window);
        picker->setCalendarPopup(true);
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(picker);
        layout->addWidget(after);
        window.resize(240, 120);
        window.show();
        // Keyboard focus needs an active window. Activation may arrive later than this call, so
        // the tests also wait with qWaitForWindowActive.
        QApplication::setActiveWindow(&window);
    }
    // Mouse clicks go to this inner text box, while keys are sent to the picker, which is the
    // widget that holds the focus.
    QLineEdit *edit() const { return picker->findChild<QLineEdit *>(); }
};

// A point of the box's text on the character at `position`.
QPoint pointAtCharacter(QLineEdit *edit, int position)
{
    // Walks along the middle of the box from the left, pixel by pixel, until the box reports the
    // wanted cursor position. The point returned lies one pixel further in, away from the edge
    // where the position changes.
    const int y = edit->height() / 2;
    for (int x = 0; x < edit->width(); ++x) {
        if (edit->cursorPositionAt(QPoint(x, y)) == position)
            return QPoint(x + 1, y);
    }
    // No pixel gives this position. The negative x lets a caller notice it before clicking.
    return QPoint(-1, -1);
}

// The three field clicks must stay consecutive and in field order, because typedDates computes the
// field index as entry - ClickFirst: ClickThird gives 2.
enum Entry { TabIn, ClickFirst, ClickSecond, ClickThird, ClickMiddle, SelectAll };

const char *entryName(Entry entry)
{
    switch (entry) {
    case TabIn: return "tab in";
    case ClickFirst: return "click on the first field";
    case ClickSecond: return "click on the second field";
    case ClickThird: return "click on the third field";
    case ClickMiddle: return "click in the middle";
    case SelectAll: return "ctrl+a";
    }
    // Reached only for a value outside the enum.
    return "";
}

} // namespace

class TestDatePicker : public QObject {
    Q_OBJECT
    QLocale m_saved;

private slots:
    // A default-constructed QLocale is a copy of the current default. Without the restore in
    // cleanup, a German row would leak into later tests such as oneFieldReplaced, which sets no
    // locale and expects M/d/yyyy.
    void init() { m_saved = QLocale(); }
    void cleanup() { QLocale::setDefault(m_saved); }

    // The format follows the locale the picker is made in: the short date with a four-digit
    // year, or the ISO order where the short date has no numeric month to type.
    void formatFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("format");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "M/d/yyyy";
        // The C locale's short date writes the month as a name, so the ISO order is expected here.
        QTest::newRow("C") << QLocale::c() << "yyyy-MM-dd";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "dd.MM.yyyy";
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << "yyyy/MM/dd";
        // The trailing letters are quoted in the format, so they are shown as text and not read as
        // date codes.
        QTest::newRow("bg_BG, letters between") << QLocale(QLocale::Bulgarian, QLocale::Bulgaria) << "d.MM.yyyy' г.'";
    }
    void formatFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, format);
        QLocale::setDefault(locale);
        DatePicker picker(QDate(1985, 3, 14));
        QCOMPARE(picker.displayFormat(), format);
        QCOMPARE(picker.date(), QDate(1985, 3, 14));
        // Formats the same date with the picker's own format, so the text is checked in the
        // locale's digits and letters too.
        QCOMPARE(picker.findChild<QLineEdit *>()->text(), locale.toString(QDate(1985, 3, 14), picker.displayFormat()));
    }

    // A date typed the way a user meets the box: Tab into it, a click on any of its fields or
    // between them, Ctrl+A; four- and two-digit years. Then Tab out: the box holds and shows
    // the date as typed.
    void typedDates_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        // Each way in is combined with each typed text: 6 entries times 10 US and 6 ISO texts make
        // 96 rows.
        const QList<Entry> entries{TabIn, ClickFirst, ClickSecond, ClickThird, ClickMiddle, SelectAll};
        // The two-digit years pin the turn of the century: 29 means 2029 and 30 means 1930. For
        // 2/29/2024 the box still holds 2026 when the day is typed, a year without that day, so
        // the 29 must survive until the year arrives. The last row has no separators and must
        // split as 03, 14, 1985.
        const QList<std::tuple<QString, QDate>> us{
            {"3/14/1985", QDate(1985, 3, 14)}, {"4/1/1970", QDate(1970, 4, 1)},   {"11/5/1990", QDate(1990, 11, 5)},
            {"03/04/2001", QDate(2001, 3, 4)}, {"2/29/2024", QDate(2024, 2, 29)}, {"3/14/85", QDate(1985, 3, 14)},
            {"12/4/99", QDate(1999, 12, 4)},   {"1/2/29", QDate(2029, 1, 2)},     {"7/4/30", QDate(1930, 7, 4)},
            {"03141985", QDate(1985, 3, 14)},
        };
        // Here the year comes first, so in 85-3-14 it is the separator that ends the year after
        // two digits.
        const QList<std::tuple<QString, QDate>> iso{
            {"1985-03-14", QDate(1985, 3, 14)}, {"1970-4-1", QDate(1970, 4, 1)},   {"85-3-14", QDate(1985, 3, 14)},
            {"29-1-2", QDate(2029, 1, 2)},      {"30-12-31", QDate(1930, 12, 31)}, {"2024-2-29", QDate(2024, 2, 29)},
        };
        for (const Entry entry : entries) {
            // The entry is stored as an int to match its column, and typedDates casts it back.
            // Entry and text together give each row its own name.
            for (const auto &[typed, expected] : us)
                QTest::addRow("en_US, %s, %s", entryName(entry), qPrintable(typed))
                    << QLocale(QLocale::English, QLocale::UnitedStates) << int(entry) << typed << expected;
            for (const auto &[typed, expected] : iso)
                QTest::addRow("C, %s, %s", entryName(entry), qPrintable(typed))
                    << QLocale::c() << int(entry) << typed << expected;
        }
    }
    void typedDates()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, entry);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        QLocale::setDefault(locale);
        // Two-digit month and day, so that a one-digit value typed shows itself.
        PickerWindow w(QDate(2026, 12, 21));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QLineEdit *edit = w.edit();
        const QString shown = edit->text();
        // Start and length of each field in the shown text. For 12/21/2026 these are 0 and 2, 3
        // and 2, 6 and 4.
        const QList<std::pair<int, int>> fields =
            DateFieldSpans(NumericDateFormatParts(w.picker->displayFormat()), shown);
        QCOMPARE(fields.size(), 3);

        switch (Entry(entry)) {
        case TabIn:
            w.before->setFocus();
            QTest::keyClick(w.before, Qt::Key_Tab);
            break;
        case ClickFirst:
        case ClickSecond:
        case ClickThird: {
            // Aims at the middle of the field, so the click does not hit a separator: the US year
            // starts at 6 with length 4, which gives position 8.
            const auto [start, length] = fields.at(entry - ClickFirst);
            const QPoint at = pointAtCharacter(edit, start + length / 2);
            QVERIFY(at.x() >= 0);
            QTest::mouseClick(edit, Qt::LeftButton, {}, at);
            QCOMPARE(edit->selectedText(), shown.mid(start, length)); // the field clicked on
            break;
        }
        // Where this lands depends on the font, so no particular selection is expected; the date
        // at the end decides.
        case ClickMiddle:
            QTest::mouseClick(edit, Qt::LeftButton, {},
                              QPoint(edit->fontMetrics().horizontalAdvance(shown) / 2, edit->height() / 2));
            break;
        case SelectAll:
            // Starts from a selected last field, so Ctrl+A has to widen the selection to the whole
            // text and typing has to begin again at the first field.
            QTest::mouseClick(edit, Qt::LeftButton, {}, pointAtCharacter(edit, fields.at(2).first));
            QTest::keyClick(w.picker, Qt::Key_A, Qt::ControlModifier);
            QCOMPARE(edit->selectedText(), shown);
            break;
        }
        QVERIFY(w.picker->hasFocus());
        QTest::keyClicks(w.picker, typed);
        QTest::keyClick(w.picker, Qt::Key_Tab);
        // A single Tab must leave the picker whichever field is current, and not step to the next
        // field.
        QVERIFY(w.after->hasFocus());
        QCOMPARE(w.picker->date(), expected);
        // A short year is written out after leaving: 3/14/85 reads 3/14/1985.
        QCOMPARE(edit->text(), locale.toString(expected, w.picker->displayFormat()));
    }

    // A click on a field and digits replace that field alone; the others keep their values.
    void oneFieldReplaced_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("month") << 0 << "3" << QDate(2026, 3, 21);
        QTest::newRow("day") << 1 << "15" << QDate(2026, 12, 15);
        QTest::newRow("one-digit day") << 1 << "4" << QDate(2026, 12, 4);
        QTest::newRow("two-digit year") << 2 << "85" << QDate(1985, 12, 21);
        QTest::newRow("four-digit year") << 2 << "1970" << QDate(1970, 12, 21);
        QTest::newRow("one-digit year") << 2 << "5" << QDate(2005, 12, 21);
        // 1700 lies before 14 September 1752, the default minimum of Qt's date edits. The whole
        // date moves to that limit, so month and day change as well.
        QTest::newRow("year before the earliest date") << 2 << "1700" << QDate(1752, 9, 14);
    }
    void oneFieldReplaced()
    {
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        PickerWindow w(QDate(2026, 12, 21));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        QLineEdit *edit = w.edit();
        const auto [start, length] =
            DateFieldSpans(NumericDateFormatParts(w.picker->displayFormat()), edit->text()).at(field);
        QTest::mouseClick(edit, Qt::LeftButton, {}, pointAtCharacter(edit, start + length / 2));
        QTest::keyClicks(w.picker, typed);
        // While it is typed, a year shows the digits typed; the box holds the year they mean.
        if (field == 2 && typed.size() < 4)
            QCOMPARE(edit->text(), QStringLiteral("12/21/") + typed);
        // The date must be right while the focus is still in the box; the second check shows that
        // leaving does not alter it.
        QCOMPARE(w.picker->date(), expected);
        QTest::mouseClick(w.after, Qt::LeftButton);
        QCOMPARE(w.picker->date(), expected);
        QCOMPARE(edit->text(), expected.toString(QStringLiteral("M/d/yyyy")));
    }

    // Return (the dialog's default button) and a shortcut end the typing where the focus stays:
    // the box already holds the date its fields mean, and shows it whole again.
    void endedWithoutLeaving()
    {
        PickerWindow w(QDate(2026, 12, 21));
        QVERIFY(QTest::qWaitForWindowActive(&w.window));
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        QTest::keyClicks(w.picker, QStringLiteral("3/14/85"));
        QCOMPARE(w.picker->date(), QDate(1985, 3, 14));
        QTest::keyClick(w.picker, Qt::Key_Return);
        QVERIFY(w.picker->hasFocus());
        QCOMPARE(w.picker->date(), QDate(1985, 3, 14));
        QCOMPARE(w.edit()->text(), QStringLiteral("3/14/1985"));
    }

    // Dates typed into the box as they are shown, from the first field on, then Tab.
    void typedAsShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        const QDate d(1985, 3, 14);
        const QString us = QStringLiteral("M/d/yyyy");
        QTest::newRow("one-digit month") << us << "3/14/1985" << d;
        QTest::newRow("padded month") << us << "03/14/1985" << d;
        QTest::newRow("one-digit day") << us << "12/4/1985" << QDate(1985, 12, 4);
        QTest::newRow("padded day") << us << "12/04/1985" << QDate(1985, 12, 4);
        QTest::newRow("both one digit") << us << "3/4/1985" << QDate(1985, 3, 4);
        // A 1 could still become 10, 11 or 12, so only the slash ends the month. A 3 can take no
        // second digit.
        QTest::newRow("month that could grow") << us << "1/14/1985" << QDate(1985, 1, 14);
        QTest::newRow("two-digit month") << us << "11/5/1985" << QDate(1985, 11, 5);
        QTest::newRow("digits only") << us << "03141985" << d;
        QTest::newRow("day first") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("14.3.1985") << d;
        QTest::newRow("year first") << QStringLiteral("yyyy-MM-dd") << QStringLiteral("1985-3-14") << d;
    }
    void typedAsShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        DatePicker picker(QDate(2019, 1, 2));
        // Setting the format here makes the rows independent of the default locale.
        picker.setDisplayFormat(format);
        picker.show();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.setFocus(Qt::TabFocusReason);
        // Selects the first field explicitly, so the digits do not depend on which field the focus
        // change picked.
        picker.setSelectedSection(picker.sectionAt(0));
        QTest::keyClicks(&picker, typed);
        QTest::keyClick(&picker, Qt::Key_Tab);
        QCOMPARE(picker.date(), expected);
    }
};

KALVET_TEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
