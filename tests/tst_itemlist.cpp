/*
 * Checks the main window's item list against a small catalogue: filling, stopping and restarting a
 * load, selection, view changes, sorting, renaming, deleting, menus and tooltips. A test fills a
 * BrowseFixture first and builds frmMain afterwards, because the window loads its list while it is
 * being constructed. The tests then call the window's handlers directly or send Qt events, and
 * read the result back from the list's model, the status bar panels, the detail labels and the
 * catalogue. Message boxes are answered and recorded by TestAnswerer, whose state is shared, as
 * are the global settings, so both are reset before a test runs. Interrupted loads are driven by
 * objects that keep posting events to themselves and act after a set number of turns.
 */
#include "core/Globals.h"
#include "controls/CategoryTree.h"
#include "core/ItemRowReader.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/db.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/popupmenu.h"
#include "platform/statusbar.h"
#include "support/browsefixture.h"
#include "support/testmain.h"
#include "support/treeandlist.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <optional>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QAbstractItemModel>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

// Presses Escape at the item pass's 13th turn of the message pump, so 12 rows are in.
class EscapeAtPump : public QObject {
public:
    // The pump number is one more than the rows wanted: 13 leaves 12 rows in the list and 101
    // leaves 100. Create the object after the window, so that the load made by the window's
    // constructor runs through undisturbed.
    EscapeAtPump(frmMain *w, int pump) : m_w(w), m_pump(pump)
    {
        // The first event only waits in the queue. Nothing is counted until something pumps
        // messages, which the load does between rows.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        // The order of the two conditions matters: turns outside a load must not raise the count,
        // or Escape would come some rows too early.
        if (m_w->runFlags().bLoading && ++m_seen == m_pump) {
            // 27 is the key code of Escape.
            m_w->Form_KeyPress(27);
            // Returning without posting again ends the chain, so the key is pressed once and a
            // later load is left alone.
            return true;
        }
        // Each handled event posts its successor, which keeps exactly one event pending and makes
        // one count per turn.
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

private:
    // Not owned. The window must outlive this object.
    frmMain *m_w;
    int m_pump;
    // Turns seen while a load was running, added up over all loads since construction.
    int m_seen = 0;
};

// Collects the display text of one column from top to bottom, in the model's present row order, so
// comparing the result checks both contents and sorting. An empty list gives an empty QStringList.
QStringList column(frmMain &w, int col)
{
    QStringList out;
    QAbstractItemModel *m = lstItemViewer(w)->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

} // namespace

class TestItemList : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before every data row, so a view
    // type or queued answer left by one row cannot reach the next.
    void init()
    {
        TestAnswerer::reset();
        g.settings = Settings();
    }

    // One item of each kind, titled A to E so that the expected columns can be read in the same
    // order as the items are added.
    void rowsOfEveryKind()
    {
        BrowseFixture fx;
        ItemSpec pic = item("P", "A picture");
        pic.fileType = "jpg";
        // Sizes are kept as text in bytes: 12800 / 1024 = 12.5, shown as "12.50 KB" below.
        pic.size = "12800";
        pic.fileData = BrowseFixture::jpeg(64, 48);
        pic.width = 640;
        pic.height = 480;
        fx.addItem(pic);
        ItemSpec book = item("B", "B book");
        fx.addItem(book);
        ItemSpec link = item("W", "C link");
        link.type = 4;
        fx.addItem(link);
        ItemSpec gone = item("V", "D video");
        gone.type = 3;
        gone.fileType = "avi";
        gone.size = "5000";
        // Nothing creates this file. The row must still be listed with its type, but its size
        // column stays empty although a size of 5000 is stored.
        gone.fileLocation = fx.folder() + "/missing.avi";
        fx.addItem(gone);
        ItemSpec untyped = item("U", "E untyped file");
        // An item with stored bytes but no file type: its size is shown as "10 Bytes", below the
        // KB range, and its type column is empty.
        untyped.type = 1;
        untyped.size = "10";
        untyped.fileData = QByteArray("0123456789");
        fx.addItem(untyped);
        frmMain w;
        QCOMPARE(column(w, 0), QStringList({"A picture", "B book", "C link", "D video", "E untyped file"}));
        QCOMPARE(column(w, 1), QStringList({"12.50 KB", "", "", "", "10 Bytes"}));
        QCOMPARE(column(w, 2), QStringList({"640 x 480", "", "", "", ""}));
        QCOMPARE(column(w, 3), QStringList({"JPG", "BOOK", "WEB", "AVI", ""}));
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: 5"));
        QCOMPARE(TestAnswerer::boxes().size(), 1); // the tooltip library only; no row stops the load

        // The same rows in the thumbnails view: the picture decoded in memory, the others keep pictures.
        w.ChangeView(0);
        QCOMPARE(column(w, 0).size(), 5);
        QAbstractItemModel *m = lstItemViewer(w)->model();
        QVERIFY(m->index(0, 0).data(ListView::IconIndexRole).toInt() > 5);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
    }

    // Stopping a load keeps the rows already in. The count panel then shows the rows listed with
    // the category's total in brackets.
    void escapeAfterTwelveOfForty()
    {
        BrowseFixture fx;
        for (int i = 0; i < 40; ++i)
            fx.addItem(item(QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))));
        frmMain w;
        // The load made by the constructor is complete here, which gives the total of 40 that the
        // stopped load is compared with.
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: 40"));
        EscapeAtPump escape(&w, 13);
        w.LoadCategoryItems("ROOT", "");
        // The 13th turn comes before the 13th row is added, hence 12 rows.
        QCOMPARE(lstItemViewer(w)->model()->rowCount(), 12);
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: 12 (40)"));
        QCOMPARE(stbMain(w)->Panels(1)->text(), QString());
        // The flag has to be cleared on the Escape path too, since a load that looked unfinished
        // would affect whatever tests bLoading next.
        QVERIFY(!w.runFlags().bLoading);
    }

    // A category chosen while another is still loading must replace it: once the outer call
    // returns, the list holds just the second category's rows, with nothing left over from the
    // first.
    void anotherCategoryDuringALoadRunsNext()
    {
        BrowseFixture fx;
        for (int i = 0; i < 30; ++i)
            fx.addItem(item(QStringLiteral("I%1").arg(i), QStringLiteral("T%1").arg(i)));
        ItemSpec none = item("N1", "Without category");
        fx.addItem(none);
        // Moves the 30 numbered items into category X, so N1 is the one item left for "NOCATEGORY"
        // and a single stray row would show up in the result.
        g.oConnection->execute("UPDATE [Documents] SET [Category]='X' WHERE [ID]<>'N1';");
        frmMain w;
        // A local class cannot carry Q_OBJECT, but overriding event() needs no signals or slots.
        // It counts turns as EscapeAtPump does and starts a second load instead of pressing a key.
        struct Clicker : QObject {
            frmMain *w;
            int seen = 0;
            bool event(QEvent *e) override
            {
                if (e->type() != QEvent::User)
                    return QObject::event(e);
                // On the fifth turn the ROOT load is under way with most of its 31 rows still to
                // come, so the nested call really interrupts it.
                if (w->runFlags().bLoading && ++seen == 5) {
                    // The tree's current node is moved before the load is asked for, as with a
                    // real click, so tree and list agree on the category.
                    tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), "NOCATEGORY"));
                    w->LoadCategoryItems("NOCATEGORY", "");
                    return true;
                }
                QCoreApplication::postEvent(this, new QEvent(QEvent::User));
                return true;
            }
        } clicker;
        // The pointer must be set before the first event is posted, because event() uses it
        // without a check.
        clicker.w = &w;
        QCoreApplication::postEvent(&clicker, new QEvent(QEvent::User));
        w.LoadCategoryItems("ROOT", "");
        // Read directly after the call, without pumping events: the second load has to be finished
        // by the time the first call returns.
        QCOMPARE(column(w, 0), QStringList({"Without category"}));
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: 1"));
    }

    // The id to select is matched without regard to letter case: "<id>b2" finds the item stored as
    // "<ID>B2", and the detail labels follow the selection.
    void selectionByIdInOtherCase()
    {
        BrowseFixture fx;
        fx.addItem(item("<ID>A1", "First"));
        ItemSpec second = item("<ID>B2", "Second");
        second.publisher = "Kalmbach";
        fx.addItem(second);
        frmMain w;
        // The category is empty here, so the id alone decides what is selected.
        w.LoadCategoryItems("", "<id>b2");
        const int selected = lstItemViewer(w)->SelectedItem();
        QVERIFY(selected >= 0);
        QCOMPARE(lstItemViewer(w)->Text(selected), QStringLiteral("Second"));
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), QStringLiteral("Second"));
        QCOMPARE(detail<QLabel>(w, "lblPublisher")->text(), QStringLiteral("Kalmbach"));
    }

    // A first row with no small picture (an item of the sixth type without a file) leaves every
    // row of the details view tall enough for the pictures of the others.
    void picturelessFirstRowKeepsTheRowHeight()
    {
        BrowseFixture fx;
        ItemSpec bare = item("A", "Aardvark");
        bare.type = 5;
        fx.addItem(bare);
        fx.addItem(item("B", "Beta"));
        // View type 3 is the details view. It is set before the window is built, so the first load
        // already runs in that view.
        g.settings.ListViewType = 3;
        frmMain w;
        w.show();
        // Row rectangles are only meaningful once the view has been laid out, so the test waits
        // for the window to be on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ListView *list = lstItemViewer(w);
        QCOMPARE(list->Count(), 2);
        QCOMPARE(list->Key(0), QStringLiteral("A"));
        // These two checks secure the premise: row 0 has no picture and row 1 has one. Without
        // them the height comparison could pass while testing nothing.
        QVERIFY(list->model()->index(0, 0).data(Qt::DecorationRole).isNull());
        QVERIFY(!list->model()->index(1, 0).data(Qt::DecorationRole).isNull());
        QTreeView *view = list->reportView();
        const int height = view->visualRect(list->model()->index(1, 0)).height();
        QCOMPARE(view->visualRect(list->model()->index(0, 0)).height(), height);
        // Equal heights alone would also hold if both rows were too low, so the height is checked
        // against the icon size as well.
        QVERIFY2(height >= view->iconSize().height(),
                 qPrintable(
                     QStringLiteral("rows %1 px high for %2 px pictures").arg(height).arg(view->iconSize().height())));
    }

    // View types are 0 thumbnails, 1 icons, 2 list and 3 details. Only the switch to 0 is expected
    // to fill the list again; the other rows must keep what is loaded.
    void onlyTheThumbnailsViewReloads_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("reloads");
        QTest::newRow("details to thumbnails") << 3 << 0 << true;
        QTest::newRow("thumbnails to details") << 0 << 3 << false;
        QTest::newRow("icons to list") << 1 << 2 << false;
        QTest::newRow("list to details") << 2 << 3 << false;
    }
    void onlyTheThumbnailsViewReloads()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, reloads);
        BrowseFixture fx;
        fx.addItem(item("A", "Alpha"));
        g.settings.ListViewType = from;
        frmMain w;
        QCOMPARE(lstItemViewer(w)->Count(), 1);
        // A reload shows itself by removing the old rows from the model. The spy is attached after
        // the first load, so it sees just what ChangeView() causes.
        QSignalSpy removed(lstItemViewer(w)->model(), &QAbstractItemModel::rowsRemoved);
        w.ChangeView(to);
        QCOMPARE(removed.count() > 0, reloads);
        // The count is 1 whether or not the list was refilled, so this catches a reload that loses
        // the row or adds it twice.
        QCOMPARE(lstItemViewer(w)->Count(), 1);
        QCOMPARE(lstItemViewer(w)->View(), to);
        QCOMPARE(g.settings.ListViewType, to);
        QVERIFY(!lstItemViewer(w)->model()->index(0, 0).data(Qt::DecorationRole).isNull());
    }

    // Pins down what happens with a view number outside 0 to 3: the list stays in its former view
    // 1, the number 7 is still written to the settings, and none of the four view menu items is
    // left checked.
    void badViewValueIsStored()
    {
        BrowseFixture fx;
        frmMain w;
        w.ChangeView(1);
        w.ChangeView(7);
        QCOMPARE(lstItemViewer(w)->View(), 1);
        QCOMPARE(g.settings.ListViewType, 7);
        QVERIFY(!mnu(w, "mnuViewThumb")->isChecked() && !mnu(w, "mnuViewIcons")->isChecked()
                && !mnu(w, "mnuViewList")->isChecked() && !mnu(w, "mnuViewDetails")->isChecked());
    }

    // The columns are the name typed, whether the catalogue refuses the update, whether the edit
    // must come back cancelled, and the title stored afterwards. Only a name that is blank after
    // trimming is refused; " A " keeps its spaces.
    void rename_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blank refused") << "   " << false << true << "Old";
        QTest::newRow("untrimmed kept") << " A " << false << false << " A ";
        QTest::newRow("quote stored literally") << "O'Brien" << false << false << "O'Brien";
        QTest::newRow("refused by the catalogue") << "New" << true << true << "Old";
    }
    // Runs a rename through its two handlers in the order the list calls them: BeforeLabelEdit
    // raises bLabelEditing, and AfterLabelEdit writes the title or sets cancel, then lowers the
    // flag.
    void rename()
    {
        QFETCH(QString, typed);
        QFETCH(bool, fail);
        QFETCH(bool, cancelled);
        QFETCH(QString, stored);
        BrowseFixture fx;
        fx.addItem(item("A", "Old"));
        frmMain w;
        // The trigger aborts every UPDATE of the table, which makes the write fail inside the
        // database. It is added after the window exists, so loading is not touched by it.
        if (fail)
            g.oConnection->execute("CREATE TRIGGER [NoRename] BEFORE UPDATE ON [Documents] "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        selectItem(w, "A");
        // Drops the boxes recorded while the window started, so the count below covers the rename
        // alone.
        TestAnswerer::reset();
        bool cancel = false;
        w.lstItemViewer_BeforeLabelEdit(cancel);
        QVERIFY(!cancel && w.runFlags().bLabelEditing);
        w.lstItemViewer_AfterLabelEdit(cancel, typed);
        QCOMPARE(cancel, cancelled);
        QVERIFY(!w.runFlags().bLabelEditing);
        QCOMPARE(fx.titleOf("A"), stored);
        // An accepted name leaves the re-sort to a timer, while a cancelled one must not start it,
        // as the order has not changed.
        QCOMPARE(part<QTimer>(w, "tmrSort")->isActive(), !cancelled);
        if (typed.trimmed().isEmpty()) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt, QStringLiteral("Image names may not be blank."));
            QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Images"));
        }
    }

    // "All Items" and "Uncategorized" list their titles in the user's order: punctuation where the
    // collator puts it, accented letters with their base, letter case aside.
    void titlesInTheUsersOrder_data()
    {
        QTest::addColumn<QString>("category");
        QTest::newRow("all items") << "ROOT";
        QTest::newRow("uncategorized") << "NOCATEGORY";
    }
    void titlesInTheUsersOrder()
    {
        QFETCH(QString, category);
        BrowseFixture fx;
        // Contains pairs that differ only in case, such as "alpine" and "Alpine", accented
        // initials, and "O'Brien" beside "obrien". They are added unsorted, so insertion order
        // cannot pass for the right one.
        const QStringList titles = {"zephyr", "_Sidings", "Éclair",  "alpine", "O'Brien", "Ölberg",
                                    "eclair", "Alpine",   "z-scale", "Ärger",  "obrien"};
        for (int i = 0; i < titles.size(); ++i)
            fx.addItem(item(QStringLiteral("I%1").arg(i), titles[i]));
        frmMain w;
        w.LoadCategoryItems(category, "");
        QStringList expected = titles;
        // The expected order comes from the catalogue's own comparison, not from a fixed list,
        // because the place of punctuation depends on the collator.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString &a, const QString &b) { return db::compareNoCase(a, b) < 0; });
        const QStringList listed = column(w, 0);
        QCOMPARE(listed.size(), expected.size());
        // Rows are compared for equal rank, not equal text: titles that tie, such as "alpine" and
        // "Alpine", may come in either order.
        for (int i = 0; i < listed.size(); ++i)
            QVERIFY2(db::compareNoCase(listed[i], expected[i]) == 0, qPrintable(listed.join(" | ")));
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: %1").arg(titles.size()));
    }

    // A large category is read beside the filling of the list: every row comes, in the user's
    // order, the item asked for is selected, and Escape still stops the load where it is.
    void largeCategory()
    {
        BrowseFixture fx;
        // The size is tied to the reader's threshold, so the test stays above it when the constant
        // changes. The total must also stay above 1234, since the item with that number is asked
        // for below.
        constexpr int kItems = ItemListFill::RowReader::kWorkerRows + 500;
        const QStringList accented = {"É", "ö", "_", "'"};
        QStringList titles;
        {
            // A single transaction spares a commit per insert, and its block ends before the
            // window opens and reads the rows.
            db::Transaction t(*g.oConnection);
            for (int i = 0; i < kItems; ++i) {
                // 7919 is prime, so multiplying by it modulo kItems scatters the numbers without
                // repeating one, unless kItems is a multiple of 7919. The titles thus reach the
                // table far from sorted.
                QString title = QStringLiteral("Item %1").arg((i * 7919) % kItems);
                if (i % 50 == 0)
                    title.insert(5, accented[i / 50 % accented.size()]);
                titles << title;
                ItemSpec entry = item(QStringLiteral("<ID>%1").arg(i), title);
                entry.fileType = i % 2 ? "pdf" : "jpg";
                entry.size = "2048";
                entry.fileData = QByteArray("stored");
                fx.addItem(entry);
            }
            t.commit();
        }
        frmMain w;
        // Again a different letter case from the stored "<ID>1234", so matching by id is also
        // checked on the large load.
        w.LoadCategoryItems("ROOT", "<id>1234");
        QStringList expected = titles;
        std::stable_sort(expected.begin(), expected.end(),
                         [](const QString &a, const QString &b) { return db::compareNoCase(a, b) < 0; });
        const QStringList listed = column(w, 0);
        QCOMPARE(listed.size(), kItems);
        for (int i = 0; i < kItems; ++i)
            QVERIFY2(db::compareNoCase(listed[i], expected[i]) == 0, qPrintable(listed[i] + " | " + expected[i]));
        // The stored size of 2048 gives "2.00 KB" in every row. The six bytes of file data play no
        // part in it.
        QCOMPARE(column(w, 1).count(QStringLiteral("2.00 KB")), kItems);
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: %1").arg(kItems));
        const int selected = lstItemViewer(w)->SelectedItem();
        QVERIFY(selected >= 0);
        QCOMPARE(lstItemViewer(w)->Key(selected), QStringLiteral("<ID>1234"));
        // Titles were appended in step with the ids, so index 1234 belongs to the id "<ID>1234"
        // wherever the row was sorted to.
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), titles[1234]);

        // The 101st turn leaves 100 rows, the same rule as in the small test, although the rows
        // now come from a worker.
        EscapeAtPump escape(&w, 101);
        w.LoadCategoryItems("ROOT", "");
        QCOMPARE(lstItemViewer(w)->Count(), 100);
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: 100 (%1)").arg(kItems));
        QVERIFY(!w.runFlags().bLoading);
    }

    // The worker hands over the engine's bytes and the list's thread makes the texts: every row
    // must come out as the same row read directly, whatever its values hold (no stored file, no
    // size, numbers stored as text, accents).
    void workerRowsEqualDirectRows()
    {
        BrowseFixture fx;
        constexpr int kItems = ItemListFill::RowReader::kWorkerRows * 2 + 37;
        {
            db::Transaction t(*g.oConnection);
            for (int i = 0; i < kItems; ++i) {
                ItemSpec entry = item(QStringLiteral("ID%1").arg(i), QStringLiteral("Tïtle №%1").arg(i));
                entry.fileType = i % 3 ? "pdf" : "jpg";
                // The patterns have different periods, so the features mix: no size on every fifth
                // row, a stored file on odd rows and a path on even ones, dimensions on every
                // fourth, and types running from 0 to 5.
                entry.size = i % 5 ? QString::number(i * 13) : QString();
                if (i % 2)
                    entry.fileData = QByteArray("stored");
                else
                    entry.fileLocation = QStringLiteral("/home/ann/Bücher/%1.pdf").arg(i);
                if (i % 4 == 0) {
                    entry.width = 640 + i;
                    // The height is given as text and the width as a number, so both ways of
                    // storing a value pass through the reader.
                    entry.height = QStringLiteral("%1").arg(480 + i);
                }
                entry.type = i % 6;
                fx.addItem(entry);
            }
            t.commit();
        }
        // The order by id lets the two results be compared index by index. The last column asks
        // only whether file data exists, so the data itself is not fetched.
        const QString sql = QStringLiteral("SELECT rowid, [ID], [Title], [Size], [FileType], [FileLocation], [Width], "
                                           "[Height], [Type], [FileData] IS NOT NULL FROM [Documents] ORDER BY [ID];");
        // Reads the whole query through one RowReader. The row count announced to it selects the
        // path: 0 keeps the reading on this thread, and kItems, above kWorkerRows, brings in the
        // worker.
        const auto readAll = [&](int expectedRows) {
            std::vector<ItemListFill::ReadRow> rows;
            ItemListFill::RowReader reader(*g.oConnection, sql, {}, expectedRows);
            ItemListFill::ReadRow row;
            while (reader.next(row))
                rows.push_back(row);
            return rows;
        };
        const auto direct = readAll(0);
        const auto worker = readAll(kItems);
        // Checked first, so that the loop cannot index past the end of the shorter result.
        QCOMPARE(direct.size(), size_t(kItems));
        QCOMPARE(worker.size(), direct.size());
        for (size_t i = 0; i < direct.size(); ++i) {
            const ItemRowFormat::Row &a = direct[i].row;
            const ItemRowFormat::Row &b = worker[i].row;
            QCOMPARE(worker[i].rowid, direct[i].rowid);
            QCOMPARE(b.ID, a.ID);
            QCOMPARE(b.Title, a.Title);
            QCOMPARE(b.Size, a.Size);
            QCOMPARE(b.FileType, a.FileType);
            QCOMPARE(b.FileLocation, a.FileLocation);
            QCOMPARE(b.Width, a.Width);
            QCOMPARE(b.Height, a.Height);
            QCOMPARE(b.Type, a.Type);
            QCOMPARE(b.hasFileData, a.hasFileData);
        }
        // Comparing the two paths would not notice a mistake they share, so some values are
        // checked on their own. In text order "ID0" and "ID1" come first: item 0 has a path and
        // dimensions, item 1 has no dimensions.
        QCOMPARE(direct[0].row.FileLocation, QStringLiteral("/home/ann/Bücher/0.pdf"));
        QVERIFY(direct[0].row.Width.isValid() && !direct[1].row.Width.isValid());

        // A query that fails on the worker is raised by next(), not lost.
        ItemListFill::RowReader failing(*g.oConnection,
                                        QStringLiteral("SELECT rowid, [ID], [Title], [Size], "
                                                       "[FileType], [FileLocation], [Width], [Height], [Type], "
                                                       "abs(-9223372036854775807 - [Type] - 1) FROM [Documents];"),
                                        {}, kItems);
        ItemListFill::ReadRow row;
        bool raised = false;
        try {
            // The body is empty because only the exception matters, and it may come after some
            // rows have been delivered.
            while (failing.next(row)) {
            }
        } catch (const VbError &) {
            raised = true;
        }
        QVERIFY(raised);
    }

    // The list starts in ascending title order, so the first click on the name column turns it to
    // descending and the second turns it back. "Alpha" and "beta" differ in case to show that case
    // does not count.
    void columnClicksFlipTheOrder()
    {
        BrowseFixture fx;
        fx.addItem(item("A", "beta"));
        fx.addItem(item("B", "Alpha"));
        fx.addItem(item("C", "gamma"));
        frmMain w;
        w.lstItemViewer_ColumnClick(0);
        QCOMPARE(column(w, 0), QStringList({"gamma", "beta", "Alpha"}));
        w.lstItemViewer_ColumnClick(0);
        QCOMPARE(column(w, 0), QStringList({"Alpha", "beta", "gamma"}));
    }

    // Names sort without regard to case, as the catalogue orders titles and the other columns sort,
    // whether a header click or the re-sort after a rename switched sorting on, and in every later load.
    void nameSortIgnoresCase_data()
    {
        // Says how sorting gets switched on: one header click, two clicks, or the timer that
        // follows a rename. A case-sensitive order would put "Banana" before "apple".
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("header click, descending") << "click" << QStringList{"cherry", "Banana", "apple"};
        QTest::newRow("header clicked twice") << "click twice" << QStringList{"apple", "Banana", "cherry"};
        QTest::newRow("re-sort after a rename") << "rename" << QStringList{"apple", "Avocado", "Banana"};
    }
    void nameSortIgnoresCase()
    {
        QFETCH(QString, how);
        QFETCH(QStringList, sorted);
        BrowseFixture fx;
        for (const auto &[id, title] : {std::pair{"B", "Banana"}, std::pair{"A", "apple"}, std::pair{"C", "cherry"}}) {
            ItemSpec s = item(id, title);
            // Must equal the key of the "Fruit" node in the tree stored below, as the items are
            // loaded by that key.
            s.category = "K";
            fx.addItem(s);
        }
        fx.setStoredTree(
            QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
                           "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
                           "<NODE Text=\"Fruit\" Key=\"K\" Tag=\"c\" ParentKey=\"ROOT\"/></NODE></NODES>"));
        frmMain w;
        tvwMain(w)->setCurrentItem(CategoryTree::FindNode(tvwMain(w), "K"));
        w.LoadCategoryItems("K", "");
        // An ordinary category is not sorted by title at first, unlike "ROOT", so any order seen
        // later comes from the sorting under test.
        QCOMPARE(column(w, 0), QStringList({"Banana", "apple", "cherry"})); // the order they were added
        if (how == "rename") {
            selectItem(w, "C");
            bool cancel = false;
            w.lstItemViewer_BeforeLabelEdit(cancel);
            w.lstItemViewer_AfterLabelEdit(cancel, "Avocado");
            QVERIFY(!cancel);
            // Calls the timer's handler directly instead of waiting for the timer to run out.
            w.tmrSort_Timer();
        } else {
            w.lstItemViewer_ColumnClick(0);
            if (how == "click twice")
                w.lstItemViewer_ColumnClick(0);
        }
        // The rename case is compared after the reload below.
        if (how != "rename")
            QCOMPARE(column(w, 0), sorted);
        // Every later load of the session keeps the same order.
        w.LoadCategoryItems("K", "");
        QCOMPARE(column(w, 0), sorted);
    }

    // What the window shows stays true after a delete, a rename and a cancelled rename.
    void noStaleDisplays_data()
    {
        // Each row names an action on "First", then the count panel and the detail title expected
        // afterwards. With three items, deleting the first moves the details on to "Second"; with
        // one, the title is emptied.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("title");
        QTest::newRow("delete the only item") << "delete only"
                                              << "Items: 0"
                                              << "";
        QTest::newRow("delete one of three") << "delete"
                                             << "Items: 2"
                                             << "Second";
        QTest::newRow("rename with F2") << "rename"
                                        << "Items: 3"
                                        << "Renamed";
        QTest::newRow("rename cancelled with Escape") << "escape"
                                                      << "Items: 3"
                                                      << "First";
    }
    void noStaleDisplays()
    {
        QFETCH(QString, action);
        QFETCH(QString, count);
        QFETCH(QString, title);
        BrowseFixture fx;
        fx.addItem(item("A", "First"));
        if (action != "delete only") {
            fx.addItem(item("B", "Second"));
            fx.addItem(item("C", "Third"));
        }
        frmMain w;
        w.resize(900, 700);
        w.show();
        selectItem(w, "A");
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), QStringLiteral("First"));
        if (action.startsWith("delete")) {
            lstItemViewer(w)->reportView()->setFocus();
            // The answer must be queued before DeleteImages() runs, since the question is asked
            // and answered inside that call.
            TestAnswerer::queueBoxAnswer(vb::vbYes);
            w.DeleteImages();
        } else {
            // The rename in place, as F2 starts it: the editor opens over the name.
            QTreeView *view = lstItemViewer(w)->reportView();
            view->setFocus();
            view->edit(lstItemViewer(w)->model()->index(0, 0));
            // Qt creates the name editor as a child of the view's viewport, so it can be found
            // there while the edit is open.
            auto *editor = view->viewport()->findChild<QLineEdit *>();
            QVERIFY(editor);
            QVERIFY(w.runFlags().bLabelEditing);
            editor->setText("Renamed");
            QTest::keyClick(editor, action == "rename" ? Qt::Key_Return : Qt::Key_Escape);
            // After Return the item delegate commits through a queued call, so events have to be
            // processed before the results are read.
            QCoreApplication::processEvents();
            QVERIFY(!w.runFlags().bLabelEditing);
        }
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), count);
        // Takes the number out of the expected text, "Items: 2" giving 2, so the panel and the
        // model are held to the same count.
        QCOMPARE(lstItemViewer(w)->model()->rowCount(), count.section(' ', 1).toInt());
        QCOMPARE(detail<QLabel>(w, "lblTitle")->text(), title);
    }

    // A box raised by a rename in the list takes the keyboard into a window of its own; once it
    // has closed the keyboard is back on the list and its item, so the next Delete asks about
    // the item, never about the category.
    void boxAfterARenameLeavesTheFocusOnTheList_data()
    {
        // Two ways to raise a box: an emptied name, refused before it is stored, and a good name
        // that the database rejects through the trigger.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("name wiped out") << "" << false;
        QTest::newRow("the catalogue refuses") << "Renamed" << true;
    }
    void boxAfterARenameLeavesTheFocusOnTheList()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        BrowseFixture fx;
        fx.addItem(item("A", "First"));
        fx.addItem(item("B", "Second"));
        frmMain w;
        w.resize(900, 700);
        w.show();
        QApplication::setActiveWindow(&w);
        // Keyboard focus is only given within an active window, so everything below depends on
        // this wait.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (refused)
            g.oConnection->execute("CREATE TRIGGER [NoRename] BEFORE UPDATE ON [Documents] "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
        selectItem(w, "B");
        QTreeView *view = lstItemViewer(w)->reportView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_F2);
        auto *editor = view->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        // From here on, the boxes counted belong to the rename.
        TestAnswerer::reset();
        // What a real box does: its own window takes the keyboard, then closes.
        QWidget box;
        TestAnswerer::setWhileBoxShown([&box] {
            box.show();
            QApplication::setActiveWindow(&box);
            box.setFocus();
            box.hide();
        });
        editor->selectAll();
        QTest::keyClick(editor, Qt::Key_Backspace);
        // With an empty name this types nothing, and the Backspace before it has already cleared
        // the field.
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(!w.runFlags().bLabelEditing); // the view commits the edit from the event loop
        // Saved before the reset on the next step, which empties the record.
        const int boxes = int(TestAnswerer::boxes().size());
        TestAnswerer::reset(); // the stand-in box goes out of reach here
        QCOMPARE(boxes, 1);
        QApplication::setActiveWindow(&w);
        // Polled, because the focus may come back to the list only through the event loop.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view));
        QCOMPARE(lstItemViewer(w)->Key(lstItemViewer(w)->SelectedItem()), QStringLiteral("B"));
        QCOMPARE(lstItemViewer(w)->Text(lstItemViewer(w)->SelectedItem()), QStringLiteral("Second"));

        // Delete now asks about the item (answered No).
        TestAnswerer::queueBoxAnswer(vb::vbNo);
        // Sent to whichever widget has the focus, as a real key would be, so a focus left on the
        // tree would lead to a different question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY2(TestAnswerer::boxes().first().prompt.startsWith(
                     QStringLiteral("Are you sure you want to delete the selected images")),
                 qPrintable(TestAnswerer::boxes().first().prompt));
        QCOMPARE(lstItemViewer(w)->model()->rowCount(), 2);
    }

    // A right click on an item, before any left click, selects it and shows its details and
    // commands exactly as a left click does, before the menu opens. Its press and release come
    // queued, as from the desktop: the release arrives while the press's selection loads.
    void rightClickSelectsBeforeTheMenu_data()
    {
        QTest::addColumn<bool>("thumbnails");
        QTest::newRow("details view") << false;
        QTest::newRow("thumbnail view") << true;
    }
    void rightClickSelectsBeforeTheMenu()
    {
        QFETCH(bool, thumbnails);
        BrowseFixture fx;
        ItemSpec pic = item("P", "Train");
        pic.fileType = "jpg";
        pic.size = "12800";
        pic.fileData = BrowseFixture::jpeg(8, 8);
        pic.width = 640;
        pic.height = 480;
        fx.addItem(item("A", "Alpha"));
        fx.addItem(pic);
        // What the user can see of a selection: the title in the details and which edit commands
        // are enabled. It is recorded once after a left click and once as the menu opens.
        struct Seen {
            QString title;
            bool properties = false, copy = false, del = false, rename = false;
            bool operator==(const Seen &o) const
            {
                return title == o.title && properties == o.properties && copy == o.copy && del == o.del
                       && rename == o.rename;
            }
        };
        const auto seen = [](frmMain &w) {
            return Seen{detail(w, "lblTitle")->text(), mnu(w, "mnuEditProperties")->isEnabled(),
                        mnu(w, "mnuEditCopy")->isEnabled(), mnu(w, "mnuEditDeleteCategory")->isEnabled(),
                        mnu(w, "mnuEditRename")->isEnabled()};
        };
        const auto open = [&](frmMain &w) {
            w.resize(900, 700);
            if (thumbnails)
                w.ChangeView(0);
            w.show();
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            // The focus starts on the tree, so the click has to bring the list and its commands
            // into play by itself.
            tvwMain(w)->setFocus();
        };
        // The two views have no direct conversion to each other, so both are cast to their common
        // base class for the conditional.
        const auto viewOf = [&](frmMain &w) -> QAbstractItemView * {
            return thumbnails ? static_cast<QAbstractItemView *>(lstItemViewer(w)->iconView())
                              : static_cast<QAbstractItemView *>(lstItemViewer(w)->reportView());
        };

        // What a left click shows.
        Seen byLeftClick;
        {
            frmMain w;
            open(w);
            QAbstractItemView *view = viewOf(w);
            const QPoint at = view->visualRect(lstItemViewer(w)->model()->index(1, 0)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            byLeftClick = seen(w);
        }
        QCOMPARE(byLeftClick.title, QStringLiteral("Train"));
        QVERIFY(byLeftClick.properties && byLeftClick.copy);

        frmMain w;
        open(w);
        QAbstractItemView *view = viewOf(w);
        // The premise of the test: a row already selected would make the right click look correct
        // without doing anything.
        QVERIFY(lstItemViewer(w)->SelectedItem() < 0);
        std::optional<Seen> atMenu;
        // Stands in for showing the menu. It records the state at the very moment the menu would
        // open and returns no action, so no command is run.
        SetPopupMenuRunner([&](QMenu *, const QPoint &) -> QAction * {
            atMenu = seen(w);
            return nullptr;
        });
        const QPoint at = view->visualRect(lstItemViewer(w)->model()->index(1, 0)).center();
        const QPoint global = view->viewport()->mapToGlobal(at);
        QCoreApplication::postEvent(view->viewport(), new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                                      Qt::RightButton, Qt::RightButton, {}));
        // The last argument group differs from the press: on a release the button is named as the
        // cause but is no longer among those held down. The event queue owns both events and
        // deletes them.
        QCoreApplication::postEvent(view->viewport(), new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                                      Qt::RightButton, Qt::NoButton, {}));
        QTRY_VERIFY(atMenu.has_value());
        // The runner refers to local variables, so it is removed before they go out of scope.
        SetPopupMenuRunner({});
        QCOMPARE(lstItemViewer(w)->Key(lstItemViewer(w)->SelectedItem()), QStringLiteral("P"));
        QCOMPARE(atMenu->title, byLeftClick.title);
        QCOMPARE(atMenu->properties, byLeftClick.properties);
        QCOMPARE(atMenu->copy, byLeftClick.copy);
        QCOMPARE(atMenu->del, byLeftClick.del);
        QCOMPARE(atMenu->rename, byLeftClick.rename);
    }

    // The tooltip is composed from the row under the point. An item without a file gives no text,
    // and neither does the empty area below the last row.
    void tooltipTextOverItems()
    {
        BrowseFixture fx;
        ItemSpec pic = item("P", "Train");
        pic.fileType = "jpg";
        pic.size = "12800";
        pic.fileData = BrowseFixture::jpeg(8, 8);
        pic.width = 640;
        pic.height = 480;
        fx.addItem(pic);
        fx.addItem(item("Q", "Z no file"));
        frmMain w;
        w.resize(900, 700);
        w.show();
        QTreeView *view = lstItemViewer(w)->reportView();
        const QRect first = view->visualRect(lstItemViewer(w)->model()->index(0, 0));
        const QRect second = view->visualRect(lstItemViewer(w)->model()->index(1, 0));
        QCOMPARE(w.ListToolTipTextAt(view, first.center()),
                 QStringLiteral("Train\r\nDimensions: 640 x 480\r\nType: JPG\r\nSize: 12.50 KB"));
        QCOMPARE(w.ListToolTipTextAt(view, second.center()), QString());
        // Two pixels above the bottom edge: in a window 700 high, two rows do not reach that far.
        QCOMPARE(w.ListToolTipTextAt(view, QPoint(5, view->viewport()->height() - 2)), QString());
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file, not in a header.
KALVET_TEST_MAIN(TestItemList)
#include "tst_itemlist.moc"
