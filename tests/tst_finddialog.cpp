// The item finder: the Find button's state, searches on every field (exact and partial), the
// hit list and its row mapping, and the jump from a hit to the item in the main window.
#include "support/inkrows.h"
#include "support/testmain.h"

#include "core/Globals.h"
#include "dialogs/frmFind.h"
#include "controls/CategoryTree.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"
#include "support/treeandlist.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>

using CategoryTree::FindNode;

namespace {

// Joins the two halves of a result's stored entry, category key first and item id second. An
// uncategorized item has an empty key, so its entry starts with this character.
const QChar kSep(0x000B);

// The finder's controls.
QComboBox *cboFields(const frmFind &f) { return child<QComboBox>(f, "cboFields"); }
QCheckBox *chkPartial(const frmFind &f) { return child<QCheckBox>(f, "chkPartial"); }
QLineEdit *txtTitle(const frmFind &f) { return child<QLineEdit>(f, "txtTitle"); }
QListWidget *lstResults(const frmFind &f) { return child<QListWidget>(f, "lstResults"); }
QPushButton *cmdFind(const frmFind &f) { return child<QPushButton>(f, "cmdFind"); }
QPushButton *cmdCancel(const frmFind &f) { return child<QPushButton>(f, "cmdCancel"); }

// A double-click on the hit list's current row (with no row when there is none), as the list reports it.
void doubleClickResult(const frmFind &f)
{
    QListWidget *list = lstResults(f);
    // Emitting the signal directly runs the connected slots without a mouse event, so the finder
    // need not be shown or laid out. currentItem() is null when no row is current, and
    // jumpWithoutTargetBeeps() relies on that null being passed on.
    emit list->itemDoubleClicked(list->currentItem());
}

QStringList resultRows(const frmFind &f)
{
    QStringList rows;
    for (int i = 0; i < lstResults(f)->count(); ++i)
        rows << lstResults(f)->item(i)->text();
    return rows;
}

// A stored field of an item.
QString fieldOf(const QString &id, const QString &field)
{
    // A column name cannot be bound as a parameter, so it is put into the statement text and must
    // be one of the tests' own field names. The id is bound.
    return g.oConnection->scalar(QStringLiteral("SELECT [%1] FROM [Documents] WHERE [ID]=?;").arg(field), {id})
        .toString();
}

// Fills in the finder the way a user would and presses Find. The title of a field that the combo
// box does not have gives index -1, which leaves the button disabled and fails the check below.
void search(frmFind &f, const QString &field, bool partial, const QString &text)
{
    cboFields(f)->setCurrentIndex(cboFields(f)->findText(field));
    chkPartial(f)->setChecked(partial);
    txtTitle(f)->setText(text);
    // A failed QVERIFY returns from this helper only. The calling test is marked as failed but
    // runs on, so its later checks may fail as a consequence.
    QVERIFY(cmdFind(f)->isEnabled());
    cmdFind(f)->click();
}

} // namespace

// Each test function, and each data row, gets a new fixture and main window from init(). The
// finders are locals with m_w as parent, so they are destroyed when the test returns, before
// cleanup() deletes the window.
class TestFindDialog : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
    // Both pointers are owned here. The fixture is created before the window and deleted after it,
    // so the window never outlives the fixture.
    BrowseFixture *m_fx = nullptr;
    frmMain *m_w = nullptr;
    QString m_steam;  // category key of "Steam"
    QString m_diesel; // category key of "Diesel"

private slots:
    void initTestCase()
    {
        // Runs once, before the first init(), so that code which follows this variable finds its
        // configuration under the temporary directory and not in the user's own. m_config removes
        // the directory when the test object is destroyed.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        // The recorded boxes, the list of shown windows and the settings are global and survive
        // from one test to the next, so they are cleared before the window is built.
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        g.settings = Settings();
        m_fx = new BrowseFixture;
        QVERIFY(m_fx->isValid());
        m_w = new frmMain;
        m_steam = addCategory(*m_w, QStringLiteral("Steam"));
        m_diesel = addCategory(*m_w, QStringLiteral("Diesel"));
        QVERIFY(!m_steam.isEmpty() && !m_diesel.isEmpty());

        ItemSpec a = item(QStringLiteral("A1"), QStringLiteral("Locomotive Guide"), m_steam);
        a.publisher = QStringLiteral("Kalmbach");
        a.isbn = QStringLiteral("0-89024-123-4");
        a.condition = QStringLiteral("Mint");
        a.source = QStringLiteral("Swap meet");
        a.genre = QStringLiteral("Drama");
        m_fx->addItem(a);
        // Shares its title with A1 but has another category, so a title search ties on the field
        // and must fall back on the category key for the order.
        ItemSpec b = item(QStringLiteral("B2"), QStringLiteral("Locomotive Guide"), m_diesel);
        b.publisher = QStringLiteral("Walthers");
        b.condition = QStringLiteral("Near mint");
        b.genre = QStringLiteral("Instruction");
        m_fx->addItem(b);
        // The one item with an empty category; its row must read "Uncategorized" and a jump to it
        // must end on the NOCATEGORY node.
        ItemSpec c = item(QStringLiteral("C3"), QStringLiteral("Guide to Signals"), QString());
        c.publisher = QStringLiteral("Kalmbach");
        c.source = QStringLiteral("Hobby shop");
        m_fx->addItem(c);
        m_fx->addItem(item(QStringLiteral("D4"), QStringLiteral("O'Brien's Yard"), m_steam));
        m_fx->addItem(item(QStringLiteral("E5"), QStringLiteral("50% Off Sale"), m_diesel));
        m_fx->addItem(item(QStringLiteral("F6"), QStringLiteral("500 Freight Cars"), m_diesel));
        m_fx->addItem(item(QStringLiteral("G7"), QStringLiteral("Abc Couplers"), m_steam));
        m_fx->addItem(item(QStringLiteral("H8"), QStringLiteral("Steam Shed"), m_steam));
        TestAnswerer::reset(); // the window's load is not under test
        // The tests compare BeepCount() with absolute values, so counting has to start after the
        // window and its data are in place.
        ResetBeepCount();
    }

    void cleanup()
    {
        delete m_w;
        // With the pointer back at null, an init() that stops before creating the next window
        // leaves nothing stale for cleanup() to delete.
        m_w = nullptr;
        delete m_fx;
        m_fx = nullptr;
        WindowAnswerer::reset();
    }

    void loadState()
    {
        frmFind f(m_w);
        QCOMPARE(f.windowTitle(), QStringLiteral("Find"));
        QCOMPARE(child<QLabel>(f, "lblTitle")->text(), QStringLiteral("Item Finder"));
        QStringList fields;
        for (int i = 0; i < cboFields(f)->count(); ++i)
            fields << cboFields(f)->itemText(i);
        QCOMPARE(fields, (QStringList{"Title", "Publisher", "ISBNNumber", "Condition", "Source", "Genre"}));
        // No field is chosen at the start, which by itself keeps Find disabled. The button is
        // still the default one, so Enter presses it once it is enabled.
        QCOMPARE(cboFields(f)->currentIndex(), -1);
        QVERIFY(!cmdFind(f)->isEnabled());
        QVERIFY(cmdFind(f)->isDefault());
        QCOMPARE(f.Results()->Count(), 0);
    }

    void findEnabled_data()
    {
        // The index of the field in the combo box, in the order that loadState() checks: -1 is no
        // choice, 0 is Title, 2 is ISBNNumber and 5 is Genre.
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no field, text") << -1 << "guide" << false;
        QTest::newRow("field, no text") << 0 << "" << false;
        QTest::newRow("field, only spaces") << 2 << "    " << false;
        QTest::newRow("field, text in spaces") << 5 << "  a  " << true;
    }

    void findEnabled()
    {
        QFETCH(int, field);
        QFETCH(QString, text);
        QFETCH(bool, enabled);
        frmFind f(m_w);
        // Both orders of filling in reach the same state.
        txtTitle(f)->setText(text);
        cboFields(f)->setCurrentIndex(field);
        QCOMPARE(cmdFind(f)->isEnabled(), enabled);
        // A second finder is needed because the first already holds both values. There the choice
        // of field came last and had to update the button; here the change of text comes last and
        // must do the same.
        frmFind g2(m_w);
        cboFields(g2)->setCurrentIndex(field);
        txtTitle(g2)->setText(text);
        QCOMPARE(cmdFind(g2)->isEnabled(), enabled);
    }

    // Every field, exact and partial; rows read "title (category name)", ordered by the searched
    // field and then the category key.
    void findByField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("ids");
        // Finds "Locomotive Guide" only if the search drops the outer spaces and ignores case.
        QTest::newRow("title exact, any case") << "Title" << false << "  locomotive guide " << QStringList{"A1", "B2"};
        QTest::newRow("title exact, apostrophe") << "Title" << false << "O'Brien's Yard" << QStringList{"D4"};
        QTest::newRow("title partial") << "Title" << true << "guide" << QStringList{"A1", "B2", "C3"};
        QTest::newRow("publisher exact") << "Publisher" << false << "kalmbach" << QStringList{"A1", "C3"};
        QTest::newRow("isbn exact") << "ISBNNumber" << false << "0-89024-123-4" << QStringList{"A1"};
        // B2 holds "Near mint", so an exact search must leave it out; the partial search in the
        // next row must find both.
        QTest::newRow("condition exact") << "Condition" << false << "Mint" << QStringList{"A1"};
        // The order of ids in these rows does not matter, because findByField() sorts them. Here
        // "Mint" comes before "Near mint", so the expected list becomes A1, B2.
        QTest::newRow("condition partial") << "Condition" << true << "mint" << QStringList{"B2", "A1"};
        QTest::newRow("source partial") << "Source" << true << "shop" << QStringList{"C3"};
        QTest::newRow("genre exact") << "Genre" << false << "Instruction" << QStringList{"B2"};
        // A percent sign is literal in an exact match and a wildcard in a partial one, as the
        // database's LIKE reads it.
        QTest::newRow("percent exact") << "Title" << false << "50% Off Sale" << QStringList{"E5"};
        QTest::newRow("percent partial") << "Title" << true << "50%" << QStringList{"E5", "F6"};
        // The underscore stands for any one character, so "a_c" matches the "Abc" of "Abc
        // Couplers", again without regard to case.
        QTest::newRow("underscore partial") << "Title" << true << "a_c" << QStringList{"G7"};
        QTest::newRow("quote partial") << "Title" << true << "'Brien" << QStringList{"D4"};
        // The whole text must be taken as data. No title contains it, so this is the row with no
        // ids and the one that takes the message box branch in findByField().
        QTest::newRow("sql in the text") << "Title" << true << "x' OR '1'='1" << QStringList{};
    }

    void findByField()
    {
        QFETCH(QString, field);
        QFETCH(bool, partial);
        QFETCH(QString, text);
        QFETCH(QStringList, ids);
        // The full text of each expected row. For C3 the row says "Uncategorized" while the
        // category map below keeps the empty key, since the row shows a name and the mapping
        // stores the key.
        const QMap<QString, QString> title{{"A1", "Locomotive Guide (Steam)"},
                                           {"B2", "Locomotive Guide (Diesel)"},
                                           {"C3", "Guide to Signals (Uncategorized)"},
                                           {"D4", "O'Brien's Yard (Steam)"},
                                           {"E5", "50% Off Sale (Diesel)"},
                                           {"F6", "500 Freight Cars (Diesel)"},
                                           {"G7", "Abc Couplers (Steam)"}};
        const QMap<QString, QString> category{{"A1", m_steam},  {"B2", m_diesel}, {"C3", ""},     {"D4", m_steam},
                                              {"E5", m_diesel}, {"F6", m_diesel}, {"G7", m_steam}};
        // Ordered as the database orders text: by the searched field, then by the category key.
        std::stable_sort(ids.begin(), ids.end(), [&](const QString &a, const QString &b) {
            // The category keys are known only at run time, so the order of tied items cannot be
            // written into the data. For "guide" in Title, C3 comes first with "Guide to Signals";
            // A1 and B2 tie on "Locomotive Guide" and their keys decide.
            const int byField = db::compareNoCase(fieldOf(a, field), fieldOf(b, field));
            return byField != 0 ? byField < 0 : db::compareNoCase(category.value(a), category.value(b)) < 0;
        });

        frmFind f(m_w);
        search(f, field, partial, text);

        QStringList rows, mapping;
        for (const QString &id : ids) {
            rows << title.value(id);
            mapping << category.value(id) + kSep + id;
        }
        QCOMPARE(resultRows(f), rows);
        QCOMPARE(f.Results()->Items(), mapping);
        QStringList keys;
        // The keys are the row numbers as text, counted from 0 in list order, so the third row's
        // category and id are stored under "2".
        for (int i = 0; i < ids.size(); ++i)
            keys << QString::number(i);
        QCOMPARE(f.Results()->Keys(), keys);
        if (ids.isEmpty()) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt, QStringLiteral("No results were found."));
            QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Search Results"));
            // The mask keeps the icon bits of the message box style, so the choice of buttons does
            // not affect the comparison.
            QCOMPARE(TestAnswerer::boxes().first().style & 0x70, int(vb::vbInformation));
        } else {
            QVERIFY(TestAnswerer::boxes().isEmpty());
        }
        // The eight items added by init() must all still be there: a search only reads, whatever
        // its text contains.
        QCOMPARE(m_fx->itemCount(), 8);
        QVERIFY(!IsHourglassPointer());
    }

    void secondSearchReplacesTheList()
    {
        frmFind f(m_w);
        search(f, QStringLiteral("Title"), true, QStringLiteral("guide"));
        QCOMPARE(lstResults(f)->count(), 3);
        search(f, QStringLiteral("Publisher"), false, QStringLiteral("Walthers"));
        QCOMPARE(resultRows(f), QStringList{QStringLiteral("Locomotive Guide (Diesel)")});
        // The keys start again at "0". Had the first search's entries stayed, "1" and "2" would
        // still be here and the rows would no longer agree with the mapping.
        QCOMPARE(f.Results()->Keys(), QStringList{QStringLiteral("0")});
        QCOMPARE(f.Results()->Items(), QStringList{m_diesel + kSep + QStringLiteral("B2")});
        // No hit empties both.
        search(f, QStringLiteral("Genre"), false, QStringLiteral("Horror"));
        QCOMPARE(lstResults(f)->count(), 0);
        QCOMPARE(f.Results()->Count(), 0);
        // The first two searches had hits and showed no box, so the single box belongs to the
        // third.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
    }

    // A result beginning with an accented capital keeps its marks: its row shows more rows of ink
    // than one beginning with the plain letter.
    void accentedCapitalsShowWhole()
    {
        // U+00D6 is O with a diaeresis. The two titles differ in their first letter only, so any
        // difference in ink height comes from the marks.
        m_fx->addItem(item(QStringLiteral("J9"), QStringLiteral("\u00D6sen und Haken"), m_steam));
        m_fx->addItem(item(QStringLiteral("K10"), QStringLiteral("Osen und Haken"), m_steam));
        frmFind f(m_w);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // Leaves out the first letter, so that one search finds both titles.
        search(f, QStringLiteral("Title"), true, QStringLiteral("sen und Haken"));
        QCOMPARE(lstResults(f)->count(), 2);
        // The rows are laid out once the view has had its turn.
        QTRY_VERIFY(lstResults(f)->visualItemRect(lstResults(f)->item(1)).bottom() > 0);
        // The viewport is grabbed and not the whole list, because visualItemRect() gives its
        // rectangles in viewport coordinates.
        const QImage image = lstResults(f)->viewport()->grab().toImage();
        int ink[2] = {};
        for (int i = 0; i < 2; ++i) {
            QListWidgetItem *row = lstResults(f)->item(i);
            const QRect box = lstResults(f)->visualItemRect(row);
            const int first = lstResults(f)->fontMetrics().horizontalAdvance(row->text().left(1));
            // The first letter: past the row's text margin, as wide as the letter.
            const QRect glyph(box.left(), box.top(), first + 6, box.height());
            // Slot 1 is for the plain letter and slot 0 for the accented one. Choosing by the text
            // keeps the test independent of the order in which the database sorts the two.
            ink[row->text().startsWith(QLatin1Char('O')) ? 1 : 0] = inkRows(image, glyph);
        }
        QVERIFY2(ink[0] > ink[1], qPrintable(QStringLiteral("%1 rows against %2").arg(ink[0]).arg(ink[1])));
    }

    // Stored rows whose category the tree does not have (a category lost by a tree recovery, a row
    // written by another tool) are listed as uncategorized and the listing goes on; a jump to one
    // shows it among all items.
    void missingCategoryIsListedAsUncategorized_data()
    {
        QTest::addColumn<QString>("category"); // as stored; "steam" for the Steam node's key
        QTest::addColumn<QString>("shownAs");
        QTest::addColumn<QString>("jumpNode");
        QTest::newRow("unknown key") << "GONE"
                                     << "Uncategorized"
                                     << "ROOT";
        QTest::newRow("key of another tool") << "not a key at all ' <x>"
                                             << "Uncategorized"
                                             << "ROOT";
        // An empty key and an unknown key look the same in the hit list but lead to different
        // nodes: the empty one to NOCATEGORY, the unknown one to ROOT.
        QTest::newRow("empty") << ""
                               << "Uncategorized"
                               << "NOCATEGORY";
        QTest::newRow("known") << "steam"
                               << "Steam"
                               << "steam";
    }

    void missingCategoryIsListedAsUncategorized()
    {
        QFETCH(QString, category);
        QFETCH(QString, shownAs);
        QFETCH(QString, jumpNode);
        // Qt Test calls the data function before init(), when this row's key does not exist yet,
        // so the data carries a placeholder that is replaced here.
        if (category == QLatin1String("steam"))
            category = m_steam;
        if (jumpNode == QLatin1String("steam"))
            jumpNode = m_steam;
        // Sorted first among the hits, so every hit after it must be listed too.
        m_fx->addItem(item(QStringLiteral("Z9"), QStringLiteral("Aa Guide"), category));
        // Starts on a node that is not the target in any data row, so the jump always has to move
        // the tree's selection.
        showCategory(*m_w, m_diesel);
        frmFind f(m_w);
        search(f, QStringLiteral("Title"), true, QStringLiteral("guide"));
        QCOMPARE(lstResults(f)->count(), 4);
        QCOMPARE(lstResults(f)->item(0)->text(), QStringLiteral("Aa Guide (") + shownAs + QStringLiteral(")"));
        QCOMPARE(lstResults(f)->item(1)->text(), QStringLiteral("Guide to Signals (Uncategorized)"));
        // The last two hits have the same title and their order depends on the category keys, so
        // only the shared beginning is checked.
        QVERIFY(lstResults(f)->item(3)->text().startsWith(QStringLiteral("Locomotive Guide (")));
        QVERIFY(TestAnswerer::boxes().isEmpty());
        QVERIFY(!IsHourglassPointer());

        lstResults(f)->setCurrentRow(0);
        doubleClickResult(f);
        QCOMPARE(BeepCount(), 0);
        QCOMPARE(CategoryTree::NodeKey(tvwMain(m_w)->currentItem()), jumpNode);
        const int row = lstItemViewer(m_w)->SelectedItem();
        QVERIFY(row >= 0);
        QCOMPARE(lstItemViewer(m_w)->Key(row), QStringLiteral("Z9"));
    }

    void noDatabaseDoesNothing()
    {
        frmFind f(m_w);
        search(f, QStringLiteral("Title"), true, QStringLiteral("guide"));
        QCOMPARE(lstResults(f)->count(), 3);
        // Drops the connection while three hits are listed. "signals" would match one title, so a
        // count that stays at 3 shows that the search left the list alone.
        g.oConnection.reset();
        search(f, QStringLiteral("Title"), true, QStringLiteral("signals"));
        QCOMPARE(lstResults(f)->count(), 3);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // A hit in another category selects its node, lists that category and selects the item.
    void jumpToAnotherCategory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("node"); // "STEAM" or "NOCATEGORY"
        QTest::addColumn<QString>("id");
        QTest::newRow("user category") << "O'Brien"
                                       << "STEAM"
                                       << "D4";
        QTest::newRow("uncategorized") << "Signals"
                                       << "NOCATEGORY"
                                       << "C3";
    }

    void jumpToAnotherCategory()
    {
        QFETCH(QString, text);
        QFETCH(QString, node);
        QFETCH(QString, id);
        // STEAM is a placeholder for the key made in init(); NOCATEGORY is already the node's real
        // key and is used as it is.
        const QString key = node == QLatin1String("STEAM") ? m_steam : node;
        showCategory(*m_w, m_diesel);
        frmFind f(m_w);
        search(f, QStringLiteral("Title"), true, text);
        QCOMPARE(lstResults(f)->count(), 1);
        lstResults(f)->setCurrentRow(0);
        doubleClickResult(f);

        QCOMPARE(CategoryTree::NodeKey(tvwMain(m_w)->currentItem()), key);
        QStringList expected;
        // Written in sorted order because the listed ids are sorted before the comparison. The
        // Diesel items are left out, as neither target node lists them. For Steam this gives A1,
        // D4, G7 and H8; for NOCATEGORY only C3, whose stored category is empty.
        for (const char *i : {"A1", "C3", "D4", "G7", "H8"})
            if (m_fx->categoryOf(QString::fromLatin1(i)) == (key == QLatin1String("NOCATEGORY") ? QString() : key))
                expected << QString::fromLatin1(i);
        QStringList listed = listedIds(*m_w);
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(selectedIds(*m_w), QStringList{id});
        QCOMPARE(detail<QLabel>(m_w, "lblTitle")->text(), m_fx->titleOf(id));
        // The list takes several items again afterwards.
        QCOMPARE(lstItemViewer(m_w)->reportView()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(lstItemViewer(m_w)->iconView()->selectionMode(), QAbstractItemView::ExtendedSelection);
        QCOMPARE(BeepCount(), 0);
    }

    // A hit in the category already shown is selected in the list as it stands: no reload.
    void jumpWithinTheShownCategory()
    {
        showCategory(*m_w, m_steam);
        // Selects the first three of the four Steam items, so the later check also shows that the
        // jump replaces a selection and does not add to it.
        lstItemViewer(m_w)->selectionModel()->select(
            QItemSelection(lstItemViewer(m_w)->model()->index(0, 0), lstItemViewer(m_w)->model()->index(2, 0)),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(selectedIds(*m_w).size(), 3);
        const QStringList before = listedIds(*m_w);
        // Comparing ids alone would miss a list that was emptied and filled again in the same
        // order; counting removed rows catches that. The spy must exist before the jump.
        QSignalSpy removed(lstItemViewer(m_w)->model(), &QAbstractItemModel::rowsRemoved);

        frmFind f(m_w);
        search(f, QStringLiteral("ISBNNumber"), false, QStringLiteral("0-89024-123-4"));
        lstResults(f)->setCurrentRow(0);
        doubleClickResult(f);

        QCOMPARE(listedIds(*m_w), before);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(selectedIds(*m_w), QStringList{QStringLiteral("A1")});
        QCOMPARE(detail<QLabel>(m_w, "lblTitle")->text(), QStringLiteral("Locomotive Guide"));
        QCOMPARE(lstItemViewer(m_w)->reportView()->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void jumpWithoutTargetBeeps()
    {
        showCategory(*m_w, m_diesel);
        frmFind f(m_w);
        doubleClickResult(f); // nothing listed, nothing selected: silent
        QCOMPARE(BeepCount(), 0);

        search(f, QStringLiteral("Title"), false, QStringLiteral("Steam Shed"));
        QCOMPARE(lstResults(f)->count(), 1);
        // The category went away after the search.
        delete FindNode(tvwMain(m_w), m_steam);
        // The hit still carries the key of the deleted node. Unlike a category already missing at
        // the time of the search, which leads to ROOT, this one gives a beep and leaves the tree
        // on Diesel.
        lstResults(f)->setCurrentRow(0);
        doubleClickResult(f);
        QCOMPARE(BeepCount(), 1);
        QCOMPARE(CategoryTree::NodeKey(tvwMain(m_w)->currentItem()), m_diesel);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // From the menu: the window opens modal over the main window, the user searches, jumps and
    // closes it; the main window shows the hit.
    void fromTheMenu()
    {
        bool hidden = false;
        // The callback gets the finder that the menu command opens and plays the user's part. Its
        // checks return from the callback only, so the ones after trigger() run in any case.
        WindowAnswerer::queue<frmFind>([&](frmFind &f) {
            QCOMPARE(f.parentWidget(), static_cast<QWidget *>(m_w));
            // A window that was never shown also counts as hidden, so without this the isHidden()
            // check after Cancel would prove nothing.
            f.show();
            search(f, QStringLiteral("Genre"), false, QStringLiteral("Drama"));
            lstResults(f)->setCurrentRow(0);
            doubleClickResult(f);
            cmdCancel(f)->click();
            // Noted here because the finder no longer exists once the command has returned. The
            // flag starts as false, so it also fails the test if the callback never ran.
            hidden = f.isHidden();
        });
        mnu(m_w, "mnuEditFind")->trigger();
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("frmFind")});
        QVERIFY(hidden);
        QCOMPARE(CategoryTree::NodeKey(tvwMain(m_w)->currentItem()), m_steam);
        QCOMPARE(selectedIds(*m_w), QStringList{QStringLiteral("A1")});
        QVERIFY(m_w->findChildren<frmFind *>().isEmpty());
    }
};

KALVET_TEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
