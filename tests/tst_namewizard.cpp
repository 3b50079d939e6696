// The item naming wizard: titles from base name and running number, the choice of items, the
// question before renaming every item of the catalogue, the preview and its spin box, cancelling,
// and a failed rename that leaves that item's title while the others are renamed.
#include "support/testmain.h"

#include "core/Globals.h"
#include "dialogs/frmNameWizard.h"
#include "controls/CategoryTree.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "support/arrowclick.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"
#include "support/treeandlist.h"

#include <QApplication>
#include <QDir>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>

using CategoryTree::FindNode;

namespace {

// The wizard's controls.
QRadioButton *optSelectedImages(const frmNameWizard &w) { return child<QRadioButton>(w, "optSelectedImages"); }
// The controls are looked up by a string, so renaming one in the form shows up when the tests run,
// not when they compile.
QRadioButton *optAllImages(const frmNameWizard &w) { return child<QRadioButton>(w, "optAllImages"); }
QLineEdit *txtBaseName(const frmNameWizard &w) { return child<QLineEdit>(w, "txtBaseName"); }
QLineEdit *txtIndex(const frmNameWizard &w) { return child<QLineEdit>(w, "txtIndex"); }
QScrollBar *vsbIndex(const frmNameWizard &w) { return child<QScrollBar>(w, "vsbIndex"); }
QLabel *lblPreview(const frmNameWizard &w) { return child<QLabel>(w, "lblPreview"); }
QPushButton *cmdOK(const frmNameWizard &w) { return child<QPushButton>(w, "cmdOK"); }
QPushButton *cmdCancel(const frmNameWizard &w) { return child<QPushButton>(w, "cmdCancel"); }

// The focus leaving the index box, which checks what was typed there.
void leaveIndexBox(const frmNameWizard &w)
{
    // The event is sent, not posted, so the box has handled it when the call returns. It also
    // works on a wizard that was never shown, where no real focus change could happen.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(txtIndex(w), &out);
}

// Reads the first column of the list's model, that is, what the user sees. The titles helper of
// the class asks the catalogue fixture instead, so a list that was not refilled is noticed only
// here.
QStringList listedTitles(frmMain &w)
{
    QStringList titles;
    QAbstractItemModel *m = lstItemViewer(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        titles << m->index(r, 0).data().toString();
    titles.sort();
    return titles;
}

// Ids are taken from the front, by position or with mid(0, n), so a test can have at most four
// items unless this list grows.
const QStringList kIds{"K1", "K2", "K3", "K4"};

// The title alone is not enough, because the failure summary and the web link notice are also
// called "Rename Items". The count in the prompt varies, so only a fixed part of it is matched.
bool isAllItemsQuestion(const RecordedBox &box)
{
    return box.title == QStringLiteral("Rename Items")
           && box.prompt.contains(QStringLiteral("Do you want to rename all"));
}

// The boxes shown after the question that renaming every item asks first.
QList<RecordedBox> boxesAfterQuestion()
{
    // Works on a copy, so the recorded list stays whole for other checks. Only a leading question
    // is removed: if it were asked twice, the second would remain and upset the expected number of
    // boxes.
    QList<RecordedBox> boxes = TestAnswerer::boxes();
    if (!boxes.isEmpty() && isAllItemsQuestion(boxes.first()))
        boxes.removeFirst();
    return boxes;
}

} // namespace

// Each row gets its own catalogue and main window. A wizard takes its choice of items from the
// main window's selection when it is constructed, so tests select first and construct afterwards.
// The outcome is read from three places: the titles in the catalogue, g.bCancelled, and whether
// the wizard is still open.
class TestNameWizard : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
    // Both pointers are owned by the test: init creates them and cleanup deletes them.
    BrowseFixture *m_fx = nullptr;
    frmMain *m_w = nullptr;

    // Keeps the order of the ids, so a comparison with this list also fixes which item has which
    // title.
    QStringList titles(const QStringList &ids) const
    {
        QStringList t;
        for (const QString &id : ids)
            t << m_fx->titleOf(id);
        return t;
    }
    // For tests that do not fix which item got which number. Only the actual titles are sorted, so
    // the expected lists must be written in string order, where "Item-10000" comes before
    // "Item-9999".
    QStringList sortedTitles(const QStringList &ids) const
    {
        QStringList t = titles(ids);
        t.sort();
        return t;
    }
    // Fills the catalogue and shows "All Items".
    void addItems(int count)
    {
        for (int i = 0; i < count; ++i) {
            ItemSpec s;
            s.id = kIds.at(i);
            s.title = QStringLiteral("Old title ") + s.id;
            m_fx->addItem(s);
        }
        // The main window was built while the catalogue was still empty, so the list has to be
        // loaded here before selectIds can find any rows.
        tvwMain(m_w)->setCurrentItem(FindNode(tvwMain(m_w), QStringLiteral("ROOT")));
        m_w->LoadCategoryItems(QStringLiteral("ROOT"), QString());
        // Drops boxes recorded while filling, because later checks count boxes from zero.
        TestAnswerer::reset();
    }

private slots:
    void initTestCase()
    {
        // Has to run before the first window is created, so that settings are looked for in the
        // temporary folder and not in the user's own configuration.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        // The settings are global, so a value changed by one test would otherwise carry over into
        // the next.
        g.settings = Settings();
        // The catalogue comes before the window that works on it. If it is not valid, init stops
        // here and the window pointer stays null, which cleanup can delete without effect.
        m_fx = new BrowseFixture;
        QVERIFY(m_fx->isValid());
        m_w = new frmMain;
        // A second reset, since building the main window may record boxes of its own.
        TestAnswerer::reset();
        ResetBeepCount();
    }

    void cleanup()
    {
        // The reverse of the order in init: the window goes while its catalogue still exists. The
        // pointers are cleared so that an init that stops early cannot lead to a second delete.
        delete m_w;
        m_w = nullptr;
        delete m_fx;
        m_fx = nullptr;
        // Throws away window answers that were never used. They can hold references to local
        // variables of the finished test.
        WindowAnswerer::reset();
    }

    void itemTitle_data()
    {
        QTest::addColumn<QString>("base");
        // The rows write qint64(...) because Qt Test checks each value's type against its column,
        // and a plain int would not match.
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("title");
        QTest::newRow("one") << "Item-" << qint64(1) << "Item-0001";
        QTest::newRow("seven") << "Item-" << qint64(7) << "Item-0007";
        QTest::newRow("four digits") << "Item-" << qint64(9999) << "Item-9999";
        // Four digits are a minimum, not a limit: 7 is filled up to 0007, while 12345 keeps all
        // five digits.
        QTest::newRow("five digits") << "Item-" << qint64(12345) << "Item-12345";
        QTest::newRow("zero") << "Loco " << qint64(0) << "Loco 0000";
        QTest::newRow("empty base") << "" << qint64(42) << "0042";
        QTest::newRow("base kept as typed") << "  Yard ' % " << qint64(3) << "  Yard ' % 0003";
    }

    void itemTitle()
    {
        QFETCH(QString, base);
        QFETCH(qint64, number);
        QFETCH(QString, title);
        // ItemTitle is static, so the numbering rule is tested without a wizard or a catalogue.
        QCOMPARE(frmNameWizard::ItemTitle(base, number), title);
    }

    // The titles the catalogue holds after OK: one running number per chosen item, from the index.
    void rename_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<QStringList>("selected"); // empty: nothing selected when the wizard opens
        QTest::addColumn<bool>("allItems");        // the user picks "all items"
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("index");
        QTest::addColumn<QStringList>("renamed"); // the new titles, in any order
        // Three items starting at 9 take 9, 10 and 11, without gaps for the unselected K2.
        QTest::newRow("three selected from 9") << 4 << QStringList{"K1", "K3", "K4"} << false << "Item-"
                                               << "9" << QStringList{"Item-0009", "Item-0010", "Item-0011"};
        QTest::newRow("selected, all chosen") << 3 << QStringList{"K2"} << true << "Item-"
                                              << "1" << QStringList{"Item-0001", "Item-0002", "Item-0003"};
        // The user picks nothing here, yet all items are renamed: with no selection the wizard
        // starts on the choice of all items.
        QTest::newRow("nothing selected: all") << 2 << QStringList{} << false << "Car "
                                               << "1" << QStringList{"Car 0001", "Car 0002"};
        // The index box starts at 9999, its highest spin value, but the running number goes on to
        // 10000 for the second item.
        QTest::newRow("past 9999") << 2 << QStringList{} << false << "Item-"
                                   << "9999" << QStringList{"Item-10000", "Item-9999"};
        QTest::newRow("empty base") << 2 << QStringList{} << false << ""
                                    << "0" << QStringList{"0000", "0001"};
        // An apostrophe ends a text literal in SQL and a percent sign can start a placeholder, so
        // this title shows that both reach the catalogue unchanged.
        QTest::newRow("quotes and percent") << 1 << QStringList{"K1"} << false << "O'Neil's 5% "
                                            << "12" << QStringList{"O'Neil's 5% 0012"};
    }

    void rename()
    {
        QFETCH(int, items);
        QFETCH(QStringList, selected);
        QFETCH(bool, allItems);
        QFETCH(QString, base);
        QFETCH(QString, index);
        QFETCH(QStringList, renamed);
        addItems(items);
        selectIds(*m_w, selected);

        frmNameWizard wiz(m_w);
        // The flag is already true before anything is clicked, so a wizard that is closed without
        // OK counts as cancelled.
        QCOMPARE(g.bCancelled, true);
        QCOMPARE(optSelectedImages(wiz)->isEnabled(), !selected.isEmpty());
        QCOMPARE(optSelectedImages(wiz)->isChecked(), !selected.isEmpty());
        QCOMPARE(optAllImages(wiz)->isChecked(), selected.isEmpty());
        if (allItems)
            optAllImages(wiz)->setChecked(true);
        txtBaseName(wiz)->setText(base);
        txtIndex(wiz)->setText(index);
        wiz.show();
        // The question depends on what will be renamed, not on how it was chosen: it comes for a
        // picked "all items" as well as for an empty selection.
        const bool everyItem = selected.isEmpty() || allItems;
        if (everyItem)
            TestAnswerer::queueBoxAnswer(vb::vbYes);
        cmdOK(wiz)->click();

        const QStringList chosen = everyItem ? kIds.mid(0, items) : selected;
        QCOMPARE(sortedTitles(chosen), renamed);
        // Items outside the choice must keep their old titles. When every item is chosen, this
        // loop has nothing to compare.
        for (const QString &id : kIds.mid(0, items))
            if (!chosen.contains(id))
                QCOMPARE(m_fx->titleOf(id), QStringLiteral("Old title ") + id);
        // A rename without problems shows no closing message, so the question is the only box
        // there can be.
        QCOMPARE(TestAnswerer::boxes().size(), everyItem ? 1 : 0);
        if (everyItem)
            QVERIFY(isAllItemsQuestion(TestAnswerer::boxes().first()));
        QCOMPARE(g.bCancelled, false);
        QVERIFY(!wiz.cancelled());
        QVERIFY(wiz.isHidden());
    }

    void preview()
    {
        frmNameWizard wiz(m_w);
        // The starting values: base "Item-" and number 1, shown even though the catalogue is
        // empty.
        QCOMPARE(lblPreview(wiz)->text(), QStringLiteral("Item-0001"));
        QCOMPARE(txtIndex(wiz)->text(), QStringLiteral("1"));
        QCOMPARE(vsbIndex(wiz)->value(), 1);
        // Typing adds to what is in the box, so without clearing it the index would not become 12.
        txtIndex(wiz)->clear();
        QTest::keyClicks(txtIndex(wiz), QStringLiteral("12"));
        QCOMPARE(lblPreview(wiz)->text(), QStringLiteral("Item-0012"));
        // A letter is refused with a beep.
        QTest::keyClicks(txtIndex(wiz), QStringLiteral("x"));
        QCOMPARE(txtIndex(wiz)->text(), QStringLiteral("12"));
        QCOMPARE(BeepCount(), 1);
        // The spin button writes the box but leaves the preview until the box is edited or left.
        vsbIndex(wiz)->setValue(30);
        QCOMPARE(txtIndex(wiz)->text(), QStringLiteral("30"));
        QCOMPARE(lblPreview(wiz)->text(), QStringLiteral("Item-0012"));
        leaveIndexBox(wiz);
        QCOMPARE(lblPreview(wiz)->text(), QStringLiteral("Item-0030"));
        // A change of the base name updates the preview at once and uses the index 30 taken over
        // just before.
        txtBaseName(wiz)->setText(QStringLiteral("Loco "));
        QCOMPARE(lblPreview(wiz)->text(), QStringLiteral("Loco 0030"));
        // Leaving the box sets the spin button from it.
        txtIndex(wiz)->setText(QStringLiteral("77"));
        leaveIndexBox(wiz);
        QCOMPARE(vsbIndex(wiz)->value(), 77);
        QCOMPARE(txtIndex(wiz)->text(), QStringLiteral("77"));
        // Still the one beep of the refused letter: spinning, setting a text and leaving the box
        // are silent.
        QCOMPARE(BeepCount(), 1);
    }

    // The top arrow raises the index and the bottom one lowers it, within 0 to 9999.
    void spinArrows_data()
    {
        // A vertical scroll bar normally lowers its value at the top arrow, so the direction
        // tested here is the opposite of Qt's default.
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("top");
        QTest::addColumn<QString>("shown");
        QTest::newRow("up from 1") << "1" << true << "2";
        QTest::newRow("down from 1") << "1" << false << "0";
        // At either end a click leaves the number as it is; it does not wrap round to the other
        // end.
        QTest::newRow("down from 0") << "0" << false << "0";
        QTest::newRow("up from 9999") << "9999" << true << "9999";
        // The step has to start from the typed 41. Counting from the wizard's initial 1 would show
        // 2.
        QTest::newRow("up from a typed 41") << "41" << true << "42";
    }
    void spinArrows()
    {
        QFETCH(QString, start);
        QFETCH(bool, top);
        QFETCH(QString, shown);
        frmNameWizard wiz(m_w);
        wiz.show();
        QApplication::setActiveWindow(&wiz);
        // Setting the focus takes effect only in an active window, so the typing below has to wait
        // for it.
        QVERIFY(QTest::qWaitForWindowActive(&wiz));
        // 1 is the wizard's own starting value, so those rows click the arrow in an untouched
        // wizard.
        if (start != QLatin1String("1")) {
            txtIndex(wiz)->setFocus();
            // Selecting everything makes the typed digits replace the old index instead of joining
            // it.
            txtIndex(wiz)->selectAll();
            QTest::keyClicks(txtIndex(wiz), start);
        }
        clickArrow(vsbIndex(wiz), top);
        QCOMPARE(txtIndex(wiz)->text(), shown);
    }

    void cancelChangesNothing()
    {
        addItems(3);
        bool refilled = false;
        // Connected inside the answer, after the click on Cancel, so it sees what the main window
        // does once the wizard has closed and nothing from before.
        QMetaObject::Connection watch;
        // The answer is queued first and runs when the main window opens its own wizard during the
        // trigger below.
        WindowAnswerer::queue<frmNameWizard>([&](frmNameWizard &wiz) {
            wiz.show();
            txtBaseName(wiz)->setText(QStringLiteral("Gone-"));
            cmdCancel(wiz)->click();
            QVERIFY(wiz.isHidden());
            // A refill would replace the list's items.
            watch =
                connect(lstItemViewer(m_w)->model(), &QAbstractItemModel::rowsRemoved, this, [&] { refilled = true; });
        });
        mnu(m_w, "mnuToolsRenameWizard")->trigger();
        // The callback writes to a local variable. Without this it would still be connected when
        // cleanup deletes the window, after that variable has gone.
        disconnect(watch);
        // Proves that the wizard was really opened. Otherwise the unchanged titles below would
        // prove nothing.
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("frmNameWizard")});
        QCOMPARE(titles(kIds.mid(0, 3)), (QStringList{"Old title K1", "Old title K2", "Old title K3"}));
        QCOMPARE(g.bCancelled, true);
        QVERIFY(!refilled);
    }

    // From the menu: after OK the main window lists the new titles.
    void okRefillsTheList()
    {
        addItems(2);
        WindowAnswerer::queue<frmNameWizard>([](frmNameWizard &wiz) {
            txtBaseName(wiz)->setText(QStringLiteral("Loco-"));
            TestAnswerer::queueBoxAnswer(vb::vbYes); // every item: asked first
            cmdOK(wiz)->click();
        });
        // Goes through the toolbar handler, while the cancelling test uses the menu action, so
        // both ways of opening the wizard are covered.
        m_w->tlbMain_ButtonClick(QStringLiteral("NAMEWIZARD"));
        QCOMPARE(listedTitles(*m_w), (QStringList{"Loco-0001", "Loco-0002"}));
        // The main window has to destroy its wizard after use, not just hide it, or one more would
        // pile up with each call.
        QVERIFY(m_w->findChildren<frmNameWizard *>().isEmpty());
    }

    // A title too long for its column fails for that item alone: it keeps its title, each failure
    // is reported, the others are renamed, then the summary.
    void failureGoesOnWithTheOthers_data()
    {
        QTest::addColumn<int>("baseLength");
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("renamedCount"); // the first ones in the engine's order
        // 246 letters and four digits make 250 characters, which still fit. 9998 and 9999 are
        // stored, then 10000 makes 251, so the third and fourth titles fail.
        QTest::newRow("third title too long") << 246 << "9998" << 2;
        // 250 letters and four digits make 254 characters, so not even the first title fits.
        QTest::newRow("every title too long") << 250 << "1" << 0;
    }

    void failureGoesOnWithTheOthers()
    {
        QFETCH(int, baseLength);
        QFETCH(QString, index);
        QFETCH(int, renamedCount);
        addItems(4);
        frmNameWizard wiz(m_w);
        const QString base(baseLength, QLatin1Char('b'));
        txtBaseName(wiz)->setText(base);
        txtIndex(wiz)->setText(index);
        wiz.show();
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        cmdOK(wiz)->click();

        // The rows in the engine's order are K1..K4, as added.
        for (int i = 0; i < 4; ++i) {
            // Relies on the numbers being handed out in row order: the first renamedCount items
            // take the index plus their position, the rest stay as they were.
            const QString expected = i < renamedCount ? frmNameWizard::ItemTitle(base, index.toInt() + i)
                                                      : QStringLiteral("Old title ") + kIds.at(i);
            QCOMPARE(m_fx->titleOf(kIds.at(i)), expected);
        }
        // A failed rename has to end its transaction too. One left open would take in whatever is
        // written next.
        QVERIFY(!g.oConnection->inTransaction());
        const QList<RecordedBox> boxes = boxesAfterQuestion();
        // One box per failure and one summary: 3 boxes when two titles were stored, 5 when none
        // was.
        QCOMPARE(boxes.size(), 4 - renamedCount + 1);
        for (int i = 0; i < 4 - renamedCount; ++i) {
            QCOMPARE(boxes.at(i).title, QStringLiteral("Application Error"));
            // Only the end of the prompt is compared, so the wording of the error in front of it
            // is left open.
            QVERIFY(boxes.at(i).prompt.endsWith(QStringLiteral("Location: Tovrin - basDatabase.PerformTransaction")));
        }
        QCOMPARE(boxes.last().prompt, QStringLiteral("An error occurred renaming one or more items."));
        QCOMPARE(boxes.last().title, QStringLiteral("Rename Items"));
        // The mask 0x70 picks the icon out of the style, so the buttons are not part of this
        // check.
        QCOMPARE(boxes.last().style & 0x70, int(vb::vbCritical));
        // A run with failures does not count as cancelled, not even in the row where no title at
        // all was stored.
        QCOMPARE(g.bCancelled, false);
        QVERIFY(wiz.isHidden());

        // The connection works on afterwards.
        TestAnswerer::reset();
        // The same wizard is used again while hidden. Its index box was not touched, so numbering
        // starts anew from that index and does not go on after the last number used.
        txtBaseName(wiz)->setText(QStringLiteral("Ok-"));
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        cmdOK(wiz)->click();
        QStringList expected;
        // The padding is written out here so that this check does not lean on ItemTitle.
        // rightJustified leaves longer numbers whole, so 10000 stays as it is.
        for (int i = 0; i < 4; ++i)
            expected << QStringLiteral("Ok-") + QString::number(index.toInt() + i).rightJustified(4, QLatin1Char('0'));
        expected.sort();
        QCOMPARE(sortedTitles(kIds), expected);
        QVERIFY(boxesAfterQuestion().isEmpty());
    }

    // Renaming every item of the catalogue, from a category that shows only some of them, is asked
    // once, naming the count and that it spans every category; No renames nothing.
    void everyItemIsAskedFirst_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("no") << int(vb::vbNo);
        QTest::newRow("yes") << int(vb::vbYes);
    }

    void everyItemIsAskedFirst()
    {
        QFETCH(int, answer);
        for (int i = 0; i < 3; ++i) {
            ItemSpec s;
            s.id = kIds.at(i);
            s.title = QStringLiteral("Old title ") + s.id;
            // K1 gets no category and the other two share one, so the list loaded below does not
            // show the whole catalogue, while the question has to name 3.
            s.category = i == 0 ? QString() : QStringLiteral("CAT1");
            m_fx->addItem(s);
        }
        m_w->LoadCategoryItems(QStringLiteral("NOCATEGORY"), QString());
        TestAnswerer::reset();
        frmNameWizard wiz(m_w);
        QVERIFY(optAllImages(wiz)->isChecked());
        wiz.show();
        TestAnswerer::queueBoxAnswer(answer);
        cmdOK(wiz)->click();

        QVERIFY(!TestAnswerer::boxes().isEmpty());
        const RecordedBox question = TestAnswerer::boxes().first();
        QVERIFY(isAllItemsQuestion(question));
        QVERIFY(question.prompt.contains(QStringLiteral("All 3 items")));
        QVERIFY(question.prompt.contains(QStringLiteral("every category")));
        // The mask 0x0F keeps the button set alone, without icon and default button.
        QCOMPARE(question.style & 0x0F, int(vb::vbYesNo));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // After No the wizard stays open and the flag stays on cancelled, so the user can still
        // change the choice. Yes closes it.
        if (answer == vb::vbNo) {
            QCOMPARE(titles(kIds.mid(0, 3)), (QStringList{"Old title K1", "Old title K2", "Old title K3"}));
            QCOMPARE(g.bCancelled, true);
            QVERIFY(wiz.isVisible());
        } else {
            QCOMPARE(sortedTitles(kIds.mid(0, 3)), (QStringList{"Item-0001", "Item-0002", "Item-0003"}));
            QCOMPARE(g.bCancelled, false);
            QVERIFY(wiz.isHidden());
        }
    }

    // A web link's title is its address: a bulk rename leaves links out and says how many.
    void webLinksKeepTheirAddresses_data()
    {
        QTest::addColumn<bool>("allItems");
        QTest::addColumn<QStringList>("links"); // of K1..K4, the web links
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QStringList>("renamed"); // new titles, in any order
        QTest::addColumn<QString>("message");     // empty: no box
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("question"); // what renaming every item asks; empty: no question
        // Links use up no number: with K2 and K4 left out, K1 and K3 become 0001 and 0002. The
        // question counts only the items that will be renamed.
        QTest::newRow("all items, two links")
            << true << QStringList{"K2", "K4"} << QStringList{} << QStringList{"Item-0001", "Item-0002"}
            << "2 web links were left out: a web link's title is its address." << false
            << "All 2 items of the catalogue, in every category, will be given new names, not only the items of the "
               "selected category. The 2 web links keep their titles: a web link's title is its address.\r\n\r\n"
               "Do you want to rename all 2 items?";
        QTest::newRow("all items, one link")
            << true << QStringList{"K1"} << QStringList{} << QStringList{"Item-0001", "Item-0002", "Item-0003"}
            << "1 web link was left out: a web link's title is its address." << false
            << "All 3 items of the catalogue, in every category, will be given new names, not only the items of the "
               "selected category. The web link keeps its title: a web link's title is its address.\r\n\r\n"
               "Do you want to rename all 3 items?";
        // With nothing left to rename there is no question, just the notice. The run counts as
        // cancelled, although the wizard closes.
        QTest::newRow("all items, only links")
            << true << kIds << QStringList{} << QStringList{}
            << "4 web links were left out: a web link's title is its address." << true << "";
        // K3 is selected but is a link, so K1 alone is renamed. A selection is renamed without a
        // question.
        QTest::newRow("selected, one link")
            << false << QStringList{"K3"} << QStringList{"K1", "K3"} << QStringList{"Item-0001"}
            << "1 web link was left out: a web link's title is its address." << false << "";
        QTest::newRow("only links chosen")
            << false << QStringList{"K1"} << QStringList{"K1"} << QStringList{}
            << "1 web link was left out: a web link's title is its address." << true << "";
        // Without links the question loses its sentence about them and no notice follows.
        QTest::newRow("no links") << true << QStringList{} << QStringList{}
                                  << QStringList{"Item-0001", "Item-0002", "Item-0003", "Item-0004"} << "" << false
                                  << "All 4 items of the catalogue, in every category, will be given new names, not "
                                     "only the items of the selected category.\r\n\r\nDo you want to rename all 4 "
                                     "items?";
    }
    void webLinksKeepTheirAddresses()
    {
        QFETCH(bool, allItems);
        QFETCH(QStringList, links);
        QFETCH(QStringList, selected);
        QFETCH(QStringList, renamed);
        QFETCH(QString, message);
        QFETCH(bool, cancelled);
        QFETCH(QString, question);
        for (const QString &id : kIds) {
            ItemSpec s;
            s.id = id;
            // Each link's address contains its id, so a title that ended up on another item would
            // be noticed.
            s.title =
                links.contains(id) ? QStringLiteral("www.trains%1.com").arg(id) : QStringLiteral("Old title ") + id;
            // Type 4 is what makes an item a web link here; the title alone does not.
            s.type = links.contains(id) ? 4 : 0;
            m_fx->addItem(s);
        }
        tvwMain(m_w)->setCurrentItem(FindNode(tvwMain(m_w), QStringLiteral("ROOT")));
        m_w->LoadCategoryItems(QStringLiteral("ROOT"), QString());
        selectIds(*m_w, selected);
        TestAnswerer::reset();

        frmNameWizard wiz(m_w);
        if (allItems)
            optAllImages(wiz)->setChecked(true);
        wiz.show();
        // An answer is queued only where a question is expected, so none is left waiting in the
        // other rows.
        if (!question.isEmpty())
            TestAnswerer::queueBoxAnswer(vb::vbYes);
        cmdOK(wiz)->click();

        // Collects the items that should have new titles. A selected link is not among them: its
        // address is compared instead.
        QStringList others;
        for (const QString &id : kIds) {
            if (links.contains(id))
                QCOMPARE(m_fx->titleOf(id), QStringLiteral("www.trains%1.com").arg(id));
            else if (allItems || selected.contains(id))
                others << id;
        }
        QCOMPARE(sortedTitles(others), renamed);
        // Compares in both directions, so an unwanted question fails the test as much as a missing
        // one.
        QCOMPARE(!TestAnswerer::boxes().isEmpty() && isAllItemsQuestion(TestAnswerer::boxes().first()),
                 !question.isEmpty());
        if (!question.isEmpty())
            QCOMPARE(TestAnswerer::boxes().first().prompt, question);
        const QList<RecordedBox> boxes = boxesAfterQuestion();
        if (message.isEmpty()) {
            QVERIFY(boxes.isEmpty());
        } else {
            QCOMPARE(boxes.size(), 1);
            QCOMPARE(boxes.first().prompt, message);
            QCOMPARE(boxes.first().title, QStringLiteral("Rename Items"));
        }
        QCOMPARE(g.bCancelled, cancelled);
        // The wizard closes in every row, even where the run counts as cancelled, unlike after a
        // No to the question.
        QVERIFY(wiz.isHidden());
    }

    // Renames that fail and links left out: both are reported, the failure first.
    void failureAndLinksBothReported()
    {
        for (const QString &id : kIds) {
            ItemSpec s;
            s.id = id;
            s.title = id == QLatin1String("K2") ? QStringLiteral("www.trains.com") : QStringLiteral("Old title ") + id;
            s.type = id == QLatin1String("K2") ? 4 : 0;
            m_fx->addItem(s);
        }
        // The list was never loaded here, so nothing is selected. Choosing all items works from
        // the catalogue and not from the rows on show.
        frmNameWizard wiz(m_w);
        txtBaseName(wiz)->setText(QString(250, QLatin1Char('b'))); // no title fits its column
        wiz.show();
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        cmdOK(wiz)->click();

        QCOMPARE(titles(kIds), (QStringList{"Old title K1", "www.trains.com", "Old title K3", "Old title K4"}));
        const QList<RecordedBox> boxes = TestAnswerer::boxes();
        // Six boxes in a fixed order: the question at 0, one error each for K1, K3 and K4 at 1 to
        // 3, the summary at 4 and the link notice at 5.
        QCOMPARE(boxes.size(), 1 + 3 + 2);
        QVERIFY(boxes.first().prompt.startsWith(QStringLiteral("All 3 items of the catalogue")));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(boxes.at(i).title, QStringLiteral("Application Error"));
        QCOMPARE(boxes.at(4).prompt, QStringLiteral("An error occurred renaming one or more items."));
        QCOMPARE(boxes.at(4).style & 0x70, int(vb::vbCritical));
        QCOMPARE(boxes.at(5).prompt, QStringLiteral("1 web link was left out: a web link's title is its address."));
        // Leaving links out is expected behaviour, so it is reported with the information icon,
        // not the critical one of the summary.
        QCOMPARE(boxes.at(5).style & 0x70, int(vb::vbInformation));
        QVERIFY(wiz.isHidden());
    }

    void emptyCatalogue()
    {
        frmNameWizard wiz(m_w);
        wiz.show();
        // No answer is queued because an empty catalogue leads to no question; the single box is
        // the notice itself.
        cmdOK(wiz)->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 QStringLiteral("There were no items found in the database to rename."));
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Rename Items"));
        QCOMPARE(TestAnswerer::boxes().first().style & 0x70, int(vb::vbExclamation));
        // Nothing was renamed, so the run counts as cancelled, but the wizard closes because
        // another try could not succeed either.
        QCOMPARE(g.bCancelled, true);
        QVERIFY(wiz.isHidden());
    }

    // The selected-items choice with the selection gone: the query is refused and reported, no
    // title changes and the window stays open.
    void selectionGoneIsReported()
    {
        addItems(2);
        selectIds(*m_w, {QStringLiteral("K1")});
        frmNameWizard wiz(m_w);
        QVERIFY(optSelectedImages(wiz)->isChecked());
        // Cleared after the wizard was constructed. It made its choice from the selection at that
        // time, so the selected-items option stays checked with no items behind it.
        lstItemViewer(m_w)->selectionModel()->clear();
        wiz.show();
        cmdOK(wiz)->click();
        QCOMPARE(titles(kIds.mid(0, 2)), (QStringList{"Old title K1", "Old title K2"}));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // The error is reported from the OK handler itself, before any item is renamed, and not
        // from the transaction code as with titles that are too long.
        QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(
            QStringLiteral("Location: Tovrin - frmNameWizard.cmdOK_Click")));
        QCOMPARE(g.bCancelled, true);
        QVERIFY(wiz.isVisible());
    }
};

KALVET_TEST_MAIN(TestNameWizard)
#include "tst_namewizard.moc"
