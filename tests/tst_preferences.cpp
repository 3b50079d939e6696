// The preferences dialog: what it shows, what OK stores and Cancel keeps, the spin fields and the
// symmetry rule, the compaction request, refused numbers, and the start-at-logon switch carried
// through the main window's exit.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "dialogs/frmPreferences.h"
#include "mainwindow/frmMain.h"
#include "support/faketrayarea.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/autostart.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/tray.h"
#include "support/arrowclick.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <functional>
#include <tuple>

namespace {

// The dialog's controls by their kind.
QCheckBox *checkBoxOf(const frmPreferences &f, const char *name) { return child<QCheckBox>(f, name); }
// These helpers find a control by its name as text, so a control renamed in the dialog is noticed
// when the test runs and not by the compiler.
QLineEdit *textBoxOf(const frmPreferences &f, const char *name) { return child<QLineEdit>(f, name); }
QScrollBar *scrollBarOf(const frmPreferences &f, const char *name) { return child<QScrollBar>(f, name); }
QPushButton *buttonOf(const frmPreferences &f, const char *name) { return child<QPushButton>(f, name); }

// Every setting the dialog may touch, comparable at once.
auto edited(const Settings &s)
{
    // The tuple holds copies, so it does not follow later changes to the settings. The last four
    // values have no entry in fields(); they are included to show that the dialog hands them back
    // as it got them. A setting left out here could change without a test noticing.
    return std::make_tuple(s.RunOnStartUp, s.MinimizeOnStartUp, s.CompactDatabaseOnExit, s.DeleteSourceFileAfterImport,
                           s.DeleteDatabaseFileAfterExport, s.MaintainSymmetry, s.ThumbnailWidth, s.ThumbnailHeight,
                           s.SlideShowFrameRate, s.Database, s.ListViewType, s.DeleteCategoryImages, s.ReportImageSize);
}

// One field of the dialog: its control, and the setting it edits.
struct Field {
    // Exactly one of flag and number is set in each entry. Tests branch on which one it is, since
    // calling an empty std::function throws. The control is looked up through a function because
    // every test builds a dialog of its own.
    const char *name;
    std::function<QWidget *(frmPreferences &)> control;
    std::function<bool &(Settings &)> flag;  // check boxes
    std::function<int &(Settings &)> number; // number boxes
};

const QList<Field> &fields()
{
    // Built once, at the first call, and shared by the data-driven tests, which pick an entry by
    // its index. The lambdas spell out their reference return type; without it they would return a
    // copy, and a test could not change the setting through them.
    static const QList<Field> list = {
        {"RunOnStartUp",
         [](frmPreferences &f) { return checkBoxOf(f, "chkRunOnStartup"); },
         [](Settings &s) -> bool & { return s.RunOnStartUp; },
         {}},
        {"MinimizeOnStartUp",
         [](frmPreferences &f) { return checkBoxOf(f, "chkMinimize"); },
         [](Settings &s) -> bool & { return s.MinimizeOnStartUp; },
         {}},
        {"CompactDatabaseOnExit",
         [](frmPreferences &f) { return checkBoxOf(f, "chkCompact"); },
         [](Settings &s) -> bool & { return s.CompactDatabaseOnExit; },
         {}},
        {"DeleteSourceFileAfterImport",
         [](frmPreferences &f) { return checkBoxOf(f, "chkDeleteImport"); },
         [](Settings &s) -> bool & { return s.DeleteSourceFileAfterImport; },
         {}},
        {"DeleteDatabaseFileAfterExport",
         [](frmPreferences &f) { return checkBoxOf(f, "chkDeleteExport"); },
         [](Settings &s) -> bool & { return s.DeleteDatabaseFileAfterExport; },
         {}},
        {"MaintainSymmetry",
         [](frmPreferences &f) { return checkBoxOf(f, "chkRatio"); },
         [](Settings &s) -> bool & { return s.MaintainSymmetry; },
         {}},
        {"ThumbnailWidth",
         [](frmPreferences &f) { return textBoxOf(f, "txtWidth"); },
         {},
         [](Settings &s) -> int & { return s.ThumbnailWidth; }},
        {"ThumbnailHeight",
         [](frmPreferences &f) { return textBoxOf(f, "txtHeight"); },
         {},
         [](Settings &s) -> int & { return s.ThumbnailHeight; }},
        {"SlideShowFrameRate",
         [](frmPreferences &f) { return textBoxOf(f, "txtFrameRate"); },
         {},
         [](Settings &s) -> int & { return s.SlideShowFrameRate; }},
    };
    return list;
}

// What each field shows.
QString shown(frmPreferences &f, const Field &field)
{
    QWidget *w = field.control(f);
    if (auto *c = qobject_cast<QCheckBox *>(w))
        return c->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
    // Whatever is not a check box is taken for a line edit without a check, so a field with a
    // third kind of control needs its own branch here.
    return static_cast<QLineEdit *>(w)->text();
}

// Settings unlike the defaults in every edited value; symmetry off so the sizes may differ.
Settings unusualSettings()
{
    // The numbers lie inside the ranges the dialog accepts, 20 to 500 for the sizes and 500 to
    // 9999 for the rate. OK therefore stores them without a message unless a test changes one.
    Settings s;
    s.RunOnStartUp = true;
    s.MinimizeOnStartUp = true;
    s.CompactDatabaseOnExit = false;
    s.DeleteSourceFileAfterImport = true;
    s.DeleteDatabaseFileAfterExport = true;
    s.MaintainSymmetry = false;
    s.ThumbnailWidth = 120;
    s.ThumbnailHeight = 80;
    s.SlideShowFrameRate = 2500;
    return s;
}

// Presses the top arrow of a spin field's scroll bar.
void clickUpArrow(QScrollBar *bar) { clickArrow(bar, true); }

void typeInto(QLineEdit *box, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text. The keys pass through
    // the box's key filter, which setText() would bypass. An empty text sends no key and so leaves
    // the box as it was.
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

} // namespace

// The dialog and the main window work on the global g, so each test starts from default settings,
// a new folder and cleared records of boxes, beeps and windows. Tests that build a main window
// also install the fake tray area first and take it away after the window is gone.
class TestPreferences : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    FakeTrayArea m_tray;
    // Counts how often the main window asked for the process to end; startAtLogonThroughExit()
    // installs the counter in place of the real ending.
    int m_ends = 0;

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        ResetBeepCount();
        WindowAnswerer::reset();
        // The application path and the configuration file both point into the temporary folder, so
        // a main window saving its settings writes there and not into the user's own
        // configuration.
        SetAppPath(m_dir->path());
        g.settings = Settings();
        g.sConfigFile = QDir(m_dir->path()).filePath(QStringLiteral("config.ini"));
        g.bCompactAtNextExit = false;
        // Starts as false so that a test can see the dialog set it to true merely by being built.
        g.bCancelled = false;
    }
    void cleanup()
    {
        WindowAnswerer::reset();
        // The connection goes before the folder, because the database file it has open lies in
        // there.
        g.oConnection.reset();
        delete m_dir;
    }

    // A row carries only an index into fields(), so Field need not be known to Qt's meta-type
    // system. Qt Test does not run a slot ending in _data as a test, so this one can serve as a
    // helper for two tests.
    void fields_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < fields().size(); ++i)
            QTest::newRow(fields()[i].name) << i;
    }

    // The window shows each setting, the sizes as stored even with symmetry on.
    void showsCurrentSettings_data() { fields_data(); }
    void showsCurrentSettings()
    {
        QFETCH(int, index);
        const Field &field = fields()[index];
        // Both sets are needed: a control that ignored its setting and kept its initial look could
        // match one of them by chance, but not both.
        for (Settings s : {Settings(), unusualSettings()}) {
            // With the unusual settings the boxes must show 120 and 80 although symmetry is on.
            // Applying the rule during loading would turn the 80 into 120.
            if (field.number)
                s.MaintainSymmetry = true; // the load itself never applies the rule
            frmPreferences f(s, false);
            const QString expected =
                field.flag ? (field.flag(s) ? "checked" : "unchecked") : QString::number(field.number(s));
            QCOMPARE(shown(f, field), expected);
            // A new dialog counts as cancelled before any button is pressed, so closing it by
            // other means stores nothing for the opener; only OK clears the flag.
            QVERIFY(g.bCancelled);
        }
        frmPreferences f(Settings(), false);
        QCOMPARE(f.windowTitle(), kProductName + QStringLiteral(" Preferences"));
        QCOMPARE(f.size(), QSize(497, 271));
    }

    // OK hands back the one edited value and every other as it was given.
    void okStoresEachEditedValue_data() { fields_data(); }
    void okStoresEachEditedValue()
    {
        QFETCH(int, index);
        const Field &field = fields()[index];
        // Starts from the same values as the dialog and receives the same single edit, so the
        // comparison at the end covers the edited value and all the others together.
        Settings expected = unusualSettings();
        frmPreferences f(unusualSettings(), false);
        f.show();
        if (field.flag) {
            auto *check = static_cast<QCheckBox *>(field.control(f));
            check->click();
            field.flag(expected) = !field.flag(expected);
            // The unusual settings have 120 and 80 with symmetry off. Clicking this box turns it
            // on, so the expected height becomes 120 as well. In the other rows symmetry stays
            // off, and a typed width of 321 leaves the height alone.
            if (check == checkBoxOf(f, "chkRatio")) // turning symmetry on copies the width into the height
                expected.ThumbnailHeight = expected.ThumbnailWidth;
        } else {
            auto *box = static_cast<QLineEdit *>(field.control(f));
            // Each number is valid for its own box only: 3210 is too large for a thumbnail and 321
            // too small for the frame rate.
            const int value = box == textBoxOf(f, "txtFrameRate") ? 3210 : 321;
            typeInto(box, QString::number(value));
            field.number(expected) = value;
        }
        buttonOf(f, "cmdOK")->click();
        QVERIFY(!g.bCancelled);
        QVERIFY(!f.isVisible());
        QCOMPARE(edited(f.settings()), edited(expected));
        QCOMPARE(TestAnswerer::boxes().size(), 0);
    }

    void cancelChangesNothing()
    {
        const Settings before = unusualSettings();
        frmPreferences f(before, false);
        f.show();
        // The symmetry box comes before the number boxes in the list, so it is already on when the
        // sizes are typed and they overwrite each other too. None of this may reach the settings
        // handed back.
        for (const Field &field : fields()) {
            if (auto *c = qobject_cast<QCheckBox *>(field.control(f)))
                c->setChecked(!c->isChecked());
            else
                typeInto(static_cast<QLineEdit *>(field.control(f)), QStringLiteral("444"));
        }
        buttonOf(f, "cmdCancel")->click();
        QVERIFY(g.bCancelled);
        QVERIFY(!f.isVisible());
        // Even after all those edits settings() must return what the constructor was given, so an
        // opener that reads it after Cancel does no harm.
        QCOMPARE(edited(f.settings()), edited(before));
    }

    // A number that is no whole number of its range is refused on OK (Enter skips the
    // validation of the box being typed in): one box says why, nothing at all is stored, the
    // window stays open on that box.
    void badNumbersAreRefused_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // The limits are part of the texts compared here, so a changed range needs changes in
        // these messages and in validationClamps_data().
        const QString thumbs = QStringLiteral("Please enter a whole number from 20 to 500 for the thumbnail ");
        const QString rate =
            QStringLiteral("Please enter a whole number from 500 to 9999 for the slide show frame rate.");
        QTest::newRow("width too small") << "txtWidth"
                                         << "5" << thumbs + "width.";
        QTest::newRow("width empty") << "txtWidth"
                                     << "" << thumbs + "width.";
        QTest::newRow("height too large") << "txtHeight"
                                          << "600" << thumbs + "height.";
        QTest::newRow("rate not a number") << "txtFrameRate"
                                           << "abcd" << rate;
        // The text reads as a number but is far beyond what an int holds. It has to be refused
        // with the usual message, not cut down to some value that happens to fit.
        QTest::newRow("rate overflows") << "txtFrameRate"
                                        << "1e10" << rate;
        QTest::newRow("rate too small") << "txtFrameRate"
                                        << "100" << rate;
    }
    void badNumbersAreRefused()
    {
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QString, message);
        const Settings before = unusualSettings();
        frmPreferences f(before, false);
        f.show();
        // The starting value is true, so this is a real change. If OK stored field by field and
        // stopped at the bad number, the final comparison would show it.
        checkBoxOf(f, "chkMinimize")->setChecked(false); // an edit that must not be half-stored
        QLineEdit *edit = box == "txtWidth"    ? textBoxOf(f, "txtWidth")
                          : box == "txtHeight" ? textBoxOf(f, "txtHeight")
                                               : textBoxOf(f, "txtFrameRate");
        // setText() gets past the digit filter and can also empty the box. The click() that
        // follows moves no focus, so the box is not clamped first; otherwise 600 would become 500
        // and OK would accept it.
        edit->setText(text);
        buttonOf(f, "cmdOK")->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt, message);
        QCOMPARE(TestAnswerer::boxes().first().title, kProductName + QStringLiteral(" Preferences"));
        // The flag must still say cancelled after a refused OK, since the window stays open and
        // may yet be closed without storing anything.
        QVERIFY(g.bCancelled);
        QVERIFY(f.isVisible());
        QCOMPARE(edited(f.settings()), edited(before));
    }

    void symmetry_data()
    {
        QTest::addColumn<bool>("symmetry");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    // Typed sizes follow each other only with symmetry on.
    void symmetry()
    {
        QFETCH(bool, symmetry);
        Settings s;
        s.MaintainSymmetry = symmetry;
        // The height differs from both typed numbers, so a copied value can be told from an
        // untouched one. With symmetry on the pair goes 150/150, then 90/90; with it off it goes
        // 150/80, then 150/90.
        s.ThumbnailHeight = 80;
        frmPreferences f(s, false);
        f.show();
        typeInto(textBoxOf(f, "txtWidth"), QStringLiteral("150"));
        QCOMPARE(textBoxOf(f, "txtHeight")->text(), symmetry ? QStringLiteral("150") : QStringLiteral("80"));
        typeInto(textBoxOf(f, "txtHeight"), QStringLiteral("90"));
        QCOMPARE(textBoxOf(f, "txtWidth")->text(), symmetry ? QStringLiteral("90") : QStringLiteral("150"));
    }

    // Checking symmetry copies the width at once; unchecking changes nothing.
    void symmetryCheckBox()
    {
        Settings s;
        s.MaintainSymmetry = false;
        s.ThumbnailWidth = 140;
        s.ThumbnailHeight = 60;
        frmPreferences f(s, false);
        // The width is the one that wins: 140 and 60 become 140 and 140. The dialog is not shown
        // in this test, so the rule must work without focus or a visible window.
        checkBoxOf(f, "chkRatio")->setChecked(true);
        QCOMPARE(textBoxOf(f, "txtHeight")->text(), QStringLiteral("140"));
        textBoxOf(f, "txtHeight")->setText(QStringLiteral("70")); // symmetry on: the width follows
        QCOMPARE(textBoxOf(f, "txtWidth")->text(), QStringLiteral("70"));
        // Unchecking only ends the coupling. The sizes stay at 70 and 70, and the earlier 140 and
        // 60 do not come back.
        checkBoxOf(f, "chkRatio")->setChecked(false);
        QCOMPARE(textBoxOf(f, "txtWidth")->text(), QStringLiteral("70"));
        QCOMPARE(textBoxOf(f, "txtHeight")->text(), QStringLiteral("70"));
    }

    void validationClamps_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("beeps");
        QTest::newRow("width 600") << "txtWidth"
                                   << "600"
                                   << "500" << 1;
        QTest::newRow("width 5") << "txtWidth"
                                 << "5"
                                 << "20" << 1;
        // A value already in range must pass silently. The beep count tells a clamp that changed
        // something from a check that did not.
        QTest::newRow("width 250") << "txtWidth"
                                   << "250"
                                   << "250" << 0;
        QTest::newRow("height 600") << "txtHeight"
                                    << "600"
                                    << "500" << 1;
        QTest::newRow("frame rate 100") << "txtFrameRate"
                                        << "100"
                                        << "500" << 1;
        // The upper limit belongs to the range, so 9999 stays and nothing beeps.
        QTest::newRow("frame rate 9999") << "txtFrameRate"
                                         << "9999"
                                         << "9999" << 0;
    }
    // Leaving a number box clamps it into its range with a beep, and its spin bar follows.
    void validationClamps()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, result);
        QFETCH(int, beeps);
        Settings s;
        s.MaintainSymmetry = false;
        frmPreferences f(s, false);
        f.show();
        QLineEdit *edit = box == "txtWidth"    ? textBoxOf(f, "txtWidth")
                          : box == "txtHeight" ? textBoxOf(f, "txtHeight")
                                               : textBoxOf(f, "txtFrameRate");
        QScrollBar *bar = box == "txtWidth"    ? scrollBarOf(f, "vsbWidth")
                          : box == "txtHeight" ? scrollBarOf(f, "vsbHeight")
                                               : scrollBarOf(f, "vsbFrameRate");
        // Qt delivers focus changes only inside the active window. Without this wait the box would
        // not notice that focus left it, and the test would fail for a reason unrelated to
        // clamping.
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        typeInto(edit, typed);
        // Reset after the typing, so that only beeps from leaving the box are counted.
        ResetBeepCount();
        // Even moving to the Cancel button validates the box; the button is given focus here but
        // is not pressed.
        buttonOf(f, "cmdCancel")->setFocus(Qt::TabFocusReason); // focus leaves the box: its validation
        QCOMPARE(edit->text(), result);
        QCOMPARE(BeepCount(), beeps);
        // If the bar kept its old value, the next arrow click would step from there and not from
        // the number in the box.
        QCOMPARE(bar->value(), result.toInt());
    }

    // The spin bars start from the loaded values: one arrow click moves one step from what the
    // box shows (with symmetry on, the other size follows).
    void arrowStepsFromShownValue_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("height");
        // All rows start from 300 by 300 and a rate of 1500. The top arrow counts up, the reverse
        // of a plain vertical scroll bar, whose value falls toward the top.
        QTest::newRow("width up") << "txtWidth" << true << "301"
                                  << "301";
        QTest::newRow("width down") << "txtWidth" << false << "299"
                                    << "299";
        QTest::newRow("height up") << "txtHeight" << true << "301"
                                   << "301";
        // The height of 300 shows that stepping the frame rate leaves the sizes alone although
        // symmetry is on.
        QTest::newRow("frame rate up") << "txtFrameRate" << true << "1501"
                                       << "300";
        QTest::newRow("frame rate down") << "txtFrameRate" << false << "1499"
                                         << "300";
    }
    void arrowStepsFromShownValue()
    {
        QFETCH(QString, box);
        QFETCH(bool, up);
        QFETCH(QString, shown);
        QFETCH(QString, height);
        Settings s;
        s.MaintainSymmetry = true;
        s.ThumbnailWidth = 300;
        s.ThumbnailHeight = 300;
        s.SlideShowFrameRate = 1500;
        frmPreferences f(s, false);
        f.show();
        QLineEdit *text = box == "txtWidth"    ? textBoxOf(f, "txtWidth")
                          : box == "txtHeight" ? textBoxOf(f, "txtHeight")
                                               : textBoxOf(f, "txtFrameRate");
        QScrollBar *bar = box == "txtWidth"    ? scrollBarOf(f, "vsbWidth")
                          : box == "txtHeight" ? scrollBarOf(f, "vsbHeight")
                                               : scrollBarOf(f, "vsbFrameRate");
        clickArrow(bar, up);
        QCOMPARE(text->text(), shown);
        // For a width row the height must equal the new width, which is the symmetry rule reached
        // through the arrow and not the keyboard. The other rows use the height given in the data.
        QCOMPARE(textBoxOf(f, "txtHeight")->text(), box == "txtWidth" ? shown : height);
    }

    // The thumbnail boxes take digits only; the frame-rate box takes any text.
    void keyFilters()
    {
        frmPreferences f(Settings(), false);
        f.show();
        ResetBeepCount();
        typeInto(textBoxOf(f, "txtWidth"), QStringLiteral("1a-2.5"));
        QCOMPARE(textBoxOf(f, "txtWidth")->text(), QStringLiteral("125"));
        // Of the six keys typed, the letter, the minus and the point are each dropped with one
        // beep, which leaves 125.
        QCOMPARE(BeepCount(), 3);
        typeInto(textBoxOf(f, "txtFrameRate"), QStringLiteral("7x.5"));
        // The text is no valid rate, but nothing objects while it is typed; it is dealt with when
        // the box loses focus or on OK.
        QCOMPARE(textBoxOf(f, "txtFrameRate")->text(), QStringLiteral("7x.5"));
    }

    // An arrow click first validates the box it serves, as focus moves to its scroll bar.
    void arrowClickValidatesFirst()
    {
        Settings s;
        s.MaintainSymmetry = false;
        frmPreferences f(s, false);
        f.show();
        // The validation depends on focus leaving the box, so the window has to be active before
        // the click.
        QApplication::setActiveWindow(&f);
        QVERIFY(QTest::qWaitForWindowActive(&f));
        typeInto(textBoxOf(f, "txtWidth"), QStringLiteral("600"));
        ResetBeepCount();
        // The typed 600 is clamped to 500 with one beep before the step is made. The step up then
        // finds the bar at its maximum, so box and bar both stay at 500.
        clickUpArrow(scrollBarOf(f, "vsbWidth"));
        QCOMPARE(BeepCount(), 1);
        QCOMPARE(textBoxOf(f, "txtWidth")->text(), QStringLiteral("500"));
        QCOMPARE(scrollBarOf(f, "vsbWidth")->value(), 500);
    }

    // The compaction request is made once, after its message, and a dialog opened on a request
    // already made offers no second one.
    void compactRequest()
    {
        {
            frmPreferences f(Settings(), false);
            // Holds the number of boxes seen when the signal arrives, or -1 for no signal. A 1
            // proves that the message came before the request, where a 0 would mean the reverse
            // order.
            int boxesAtRequest = -1;
            connect(&f, &frmPreferences::compactionRequested, this,
                    [&] { boxesAtRequest = int(TestAnswerer::boxes().size()); });
            QVERIFY(buttonOf(f, "cmdCompact")->isEnabled());
            buttonOf(f, "cmdCompact")->click();
            QVERIFY(!buttonOf(f, "cmdCompact")->isEnabled());
            QCOMPARE(boxesAtRequest, 1);
            boxesAtRequest = -1;
            // A second request, the button forced back on, says nothing.
            buttonOf(f, "cmdCompact")->setEnabled(true);
            // The dialog itself must remember that it has asked: enabling the button again brings
            // neither a signal nor, as the count after this block shows, another box.
            buttonOf(f, "cmdCompact")->click();
            QCOMPARE(boxesAtRequest, -1);
            buttonOf(f, "cmdCancel")->click();
        }
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 kProductName + QStringLiteral(" will compact the database after the next program exit."));
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Compact Database"));
        QCOMPARE(TestAnswerer::boxes().first().style, int(vb::vbInformation));
        QVERIFY(!g.bCompactAtNextExit); // the dialog asks; the opener keeps the request
        // The second constructor argument says that a request is already pending, and the button
        // then starts disabled.
        frmPreferences again(Settings(), true);
        QVERIFY(!buttonOf(again, "cmdCompact")->isEnabled());
    }

    void listReloadsForNewThumbnailSize_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("reloads");
        // View 0 shows thumbnails and view 3 shows details. The default width is 100, so 140 is a
        // new size and 100 is not.
        QTest::newRow("thumbnails, new width") << 0 << 140 << true << true;
        QTest::newRow("thumbnails, same size") << 0 << 100 << true << false;
        QTest::newRow("thumbnails, cancelled") << 0 << 140 << false << false;
        QTest::newRow("details, new width") << 3 << 140 << true << false;
    }
    // The main window rebuilds its thumbnails only after OK in thumbnail view with a new size.
    void listReloadsForNewThumbnailSize()
    {
        QFETCH(int, view);
        QFETCH(int, width);
        QFETCH(bool, ok);
        QFETCH(bool, reloads);
        const QString catalogue = QDir(m_dir->path()).filePath(QStringLiteral("data.mdb"));
        g.settings.Database = catalogue;
        g.settings.ListViewType = view;
        g.settings.MaintainSymmetry = false;
        // The catalogue has to exist and be open before the main window is built; cleanup() closes
        // it again.
        QVERIFY(CreateDatabase(catalogue, false));
        QVERIFY(OpenDatabase(catalogue));
        // Set before the window is created and withdrawn only after the inner block has destroyed
        // it, so the window has the fake area for its whole life.
        tray::setArea(&m_tray);
        {
            frmMain w;
            const QSize before = lstItemViewer(w)->iconView()->iconSize();
            if (view == 0)
                QCOMPARE(before, QSize(100, 100));
            // Queued before the dialog opens, because ViewPreferences() returns only when the
            // dialog is done. The handler then plays the user inside it.
            WindowAnswerer::queue<frmPreferences>([width, ok](frmPreferences &f) {
                textBoxOf(f, "txtWidth")->setText(QString::number(width));
                if (ok)
                    buttonOf(f, "cmdOK")->click();
                else
                    buttonOf(f, "cmdCancel")->click();
            });
            w.ViewPreferences();
            // Symmetry is off, so only the width may change: 140 by 100 after a reload, otherwise
            // exactly the size from before.
            QCOMPARE(lstItemViewer(w)->iconView()->iconSize(), reloads ? QSize(width, 100) : before);
        }
        tray::setArea(nullptr);
    }

    void openerKeepsWhatTheDialogHandsBack_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("compact");
        QTest::newRow("ok") << true << false;
        QTest::newRow("ok after a compaction request") << true << true;
        QTest::newRow("cancel") << false << false;
        QTest::newRow("cancel after a compaction request") << false << true;
    }
    // After OK the main window keeps the edited settings and saves them at once; a setting the
    // dialog does not edit keeps what it became while the dialog was open (the session's commit
    // writes the reset seed). The compaction request stands also after Cancel, and the next
    // dialog offers no second one.
    void openerKeepsWhatTheDialogHandsBack()
    {
        QFETCH(bool, ok);
        QFETCH(bool, compact);
        const QString catalogue = QDir(m_dir->path()).filePath(QStringLiteral("data.mdb"));
        g.settings.Database = catalogue;
        g.settings.MaintainSymmetry = false;
        QVERIFY(CreateDatabase(catalogue, false));
        QVERIFY(OpenDatabase(catalogue));
        tray::setArea(&m_tray);
        {
            frmMain w;
            // Removed after the window is built, so a configuration file found later can only come
            // from what happened in or after the dialog.
            QFile::remove(g.sConfigFile);
            TestAnswerer::reset();
            WindowAnswerer::queue<frmPreferences>([ok, compact](frmPreferences &f) {
                textBoxOf(f, "txtWidth")->setText(QStringLiteral("140"));
                if (compact) {
                    buttonOf(f, "cmdCompact")->click();
                    QVERIFY(g.bCompactAtNextExit); // kept as soon as it is asked for
                }
                // Changes a setting behind the open dialog, whose own copy still has the old
                // value. If the opener took over the dialog's settings whole, this change would be
                // lost after OK.
                g.settings.ResetSeed = true;
                if (ok)
                    buttonOf(f, "cmdOK")->click();
                else
                    buttonOf(f, "cmdCancel")->click();
            });
            w.ViewPreferences();
            QCOMPARE(g.bCompactAtNextExit, compact);
            // The default width is 100, so Cancel must leave that, while the compaction request
            // checked above survives either way.
            QCOMPARE(g.settings.ThumbnailWidth, ok ? 140 : 100);
            QVERIFY(g.settings.ResetSeed);
            QFile config(g.sConfigFile);
            // The file must be there right after OK, without waiting for the program to exit, and
            // must not appear after Cancel.
            QCOMPARE(config.exists(), ok);
            if (ok) {
                QVERIFY(config.open(QIODevice::ReadOnly));
                QVERIFY(config.readAll().contains("ThumbnailWidth=140"));
            }

            bool offered = false;
            // Opens the dialog again from the same main window to see whether a pending request is
            // passed on to it. Without a request the button must still be enabled, also after an
            // earlier Cancel.
            WindowAnswerer::queue<frmPreferences>(
                [&offered](frmPreferences &f) { offered = buttonOf(f, "cmdCompact")->isEnabled(); });
            w.ViewPreferences();
            QCOMPARE(offered, !compact);
        }
        tray::setArea(nullptr);
    }

    void startAtLogonThroughExit_data()
    {
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("checked");
        QTest::newRow("switched on") << false << true;
        QTest::newRow("switched off") << true << false;
    }
    // The switch set in the preferences adds or removes the start-at-logon entry when the main
    // window closes.
    void startAtLogonThroughExit()
    {
        QFETCH(bool, before);
        QFETCH(bool, checked);
        // On Linux desktops start-at-logon entries belong under this folder, so pointing it into
        // the temporary one keeps the user's own entries out of the test.
        qputenv("XDG_CONFIG_HOME", QDir(m_dir->path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
        const QString catalogue = QDir(m_dir->path()).filePath(QStringLiteral("data.mdb"));
        g.settings.Database = catalogue;
        // Compaction is switched off, so closing the window does no work on the database that has
        // nothing to do with the entry.
        g.settings.CompactDatabaseOnExit = false;
        g.settings.RunOnStartUp = before;
        QVERIFY(CreateDatabase(catalogue, false));
        QVERIFY(OpenDatabase(catalogue));
        QFile exe(AppExecutablePath());
        // Opening for writing creates an empty file, so the path the entry names really exists.
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        // The row that switches off needs an entry to remove; the other row must start without
        // one.
        if (before)
            QVERIFY(autostart::add(kProductName, AppExecutablePath()));
        tray::setArea(&m_tray);
        m_ends = 0;
        // Ending the process for real would stop the test run. The replacement is static and
        // captures this object, so it has to be taken out again at the end of the test.
        frmMain::SetEndProcess([this] { ++m_ends; });

        auto *w = new frmMain;
        TestAnswerer::reset();
        WindowAnswerer::queue<frmPreferences>([checked](frmPreferences &f) {
            checkBoxOf(f, "chkRunOnStartup")->setChecked(checked);
            buttonOf(f, "cmdOK")->click();
        });
        // Goes through the menu entry and not straight to ViewPreferences(), so the connection
        // between the two is tested as well.
        mnu(w, "mnuToolsPreferences")->trigger();
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("frmPreferences")});
        QCOMPARE(g.settings.RunOnStartUp, checked);
        // OK changes only the setting. With the switch just turned on there is still no entry, and
        // with it just turned off the old one is still there.
        QCOMPARE(autostart::executable(kProductName).isEmpty(), !before); // nothing changes before the exit
        w->RequestUnload();
        // The unloading may finish only after control is back in the event loop, so this keeps
        // processing events until the count is 1 or the time is up.
        QTRY_COMPARE(m_ends, 1);
        QCOMPARE(autostart::executable(kProductName), checked ? AppExecutablePath() : QString());
        // The window goes first, while the end hook and the fake tray area are still in place for
        // its destructor.
        delete w;
        frmMain::SetEndProcess(nullptr);
        tray::setArea(nullptr);
    }
};

// Q_OBJECT stands in a source file and not in a header, so the generated moc code has to be
// included below, after the class is complete.
KALVET_TEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
