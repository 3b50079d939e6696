/*
 * Tests dragging and dropping on the main window's category tree, and the tree's context menu,
 * using Qt Test. Every test builds its own Catalogue, then calls the window's drag and mouse
 * handlers directly or sends mouse events through QTest. Outcomes are read from the tree, the
 * list, the stored tree, the items' stored categories, and the recorded message boxes and beeps.
 * Those records, the settings and the popup runner outlive a single test, so init() resets them.
 * The drag handlers take positions in twips, 15 to a pixel, while Qt works in pixels, so
 * coordinates are converted on the way in.
 */
#include "support/testmain.h"

#include "core/Globals.h"
#include "controls/CategoryTree.h"
#include "mainwindow/CategoryTreePane.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/listview.h"
#include "platform/pointer.h"
#include "platform/popupmenu.h"
#include "support/browsefixture.h"
#include "support/treeandlist.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMimeData>
#include <QApplication>
#include <QScrollBar>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <functional>
#include <memory>

using CategoryTree::FindNode;
using CategoryTree::NodeKey;

namespace {

// The listed IDs in sorted order.
QStringList sortedIds(frmMain &w)
{
    // Sorting lets the tests compare against fixed lists without depending on the order in which
    // the list shows its rows.
    QStringList ids = listedIds(w);
    ids.sort();
    return ids;
}

// Selects the rows of those IDs, the current row left where it is.
void selectRows(frmMain &w, const QStringList &ids)
{
    // In Qt, clear() drops the current index along with the selection, and select() afterwards
    // marks rows without making one of them current.
    QItemSelectionModel *sel = lstItemViewer(w)->selectionModel();
    QAbstractItemModel *m = lstItemViewer(w)->model();
    sel->clear();
    // Rows are matched by the key stored in column 0, and the Rows flag widens the selection to
    // every column. An ID that is not listed is passed over silently, so the caller has to load
    // the right category first.
    for (int r = 0; r < m->rowCount(); ++r)
        if (ids.contains(m->index(r, 0).data(ListView::KeyRole).toString()))
            sel->select(m->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// What the list's own drag carries: its model's data of the selected rows.
std::unique_ptr<QMimeData> listDragData(frmMain &w)
{
    // mimeData() hands ownership to the caller. In a real drag the QDrag would take it; here the
    // unique_ptr frees it when the test ends.
    return std::unique_ptr<QMimeData>(
        lstItemViewer(w)->model()->mimeData(lstItemViewer(w)->selectionModel()->selectedIndexes()));
}

// The middle of a node, in twips of the tree's own coordinates.
QPointF twipsAt(frmMain &w, QTreeWidgetItem *node)
{
    // visualItemRect() answers in viewport coordinates, so the point is mapped to the tree widget,
    // which adds the offset of frame and header. A centre at pixel (40, 30) of the tree becomes
    // (600, 450) twips. A node under a collapsed parent has an empty rectangle, so the node must
    // be laid out for the result to mean anything.
    const QRect r = tvwMain(w)->visualItemRect(node);
    const QPoint p = tvwMain(w)->viewport()->mapTo(tvwMain(w), r.center());
    return QPointF(p.x() * 15.0, p.y() * 15.0);
}

// Drops the data on the middle of the target node through the window's own handler. The effect
// goes in as a copy and is returned as the handler left it; vbDropEffectNone means the drop was
// refused.
int drop(frmMain &w, const QMimeData *data, QTreeWidgetItem *target)
{
    const QPointF t = twipsAt(w, target);
    int effect = CategoryTreePane::vbDropEffectCopy;
    w.tvwMain_OLEDragDrop(data, effect, 1, 0, float(t.x()), float(t.y()));
    return effect;
}

// The catalogue of the drop tests: Steam (with Tank Engines below it), Diesel, and items in each.
struct Catalogue {
    // Declared before the window, so it is destroyed after it: members go in reverse order, and
    // the window still has its data behind it while it closes.
    BrowseFixture fx;
    std::unique_ptr<frmMain> w;
    // Tests name nodes by these short names because real keys are known only once addCategory()
    // has returned them.
    QMap<QString, QString> keys; // name -> key; "ROOT" and "NOCATEGORY" map to themselves

    Catalogue()
    {
        w = std::make_unique<frmMain>();
        // A shown window of a fixed size gives the nodes real rectangles, which twipsAt() and the
        // mouse tests depend on.
        w->resize(900, 700);
        w->show();
        keys["ROOT"] = "ROOT";
        keys["NOCATEGORY"] = "NOCATEGORY";
        // Steam has to come first, because Tank Engines needs its key as parent. The short name
        // "Tank" differs from the node's text, "Tank Engines".
        keys["Steam"] = addCategory(*w, "ROOT", "Steam");
        keys["Tank"] = addCategory(*w, keys["Steam"], "Tank Engines");
        keys["Diesel"] = addCategory(*w, "ROOT", "Diesel");
        // Sorting before saving makes the stored tree match the order on screen. This saved state
        // is what the tests later compare storedTree() with.
        w->SortTree();
        w->SaveCategories();
        // Three items in Steam let a test move two and check that the third stays. No item is left
        // without a category, so whatever Uncategorized lists later was put there by the test.
        fx.addItem(filedItem("S1", keys["Steam"]));
        fx.addItem(filedItem("S2", keys["Steam"]));
        fx.addItem(filedItem("S3", keys["Steam"]));
        fx.addItem(filedItem("T1", keys["Tank"]));
        fx.addItem(filedItem("D1", keys["Diesel"]));
        QCoreApplication::processEvents();
        // The load's report that the tooltip library is not registered here is not what is tested.
        TestAnswerer::reset();
    }
    // Looks the node up by key on every call instead of keeping a pointer, so it still works after
    // a move or a reload has rebuilt the tree. value() does not add unknown names to the map.
    QTreeWidgetItem *node(const QString &name) const { return FindNode(tvwMain(w), keys.value(name)); }
    // Puts tree and list on the same category. The current node matters as well as the list,
    // because a category drag starts from the current node.
    void show(const QString &name)
    {
        tvwMain(w)->setCurrentItem(node(name));
        w->LoadCategoryItems(keys.value(name), QString());
    }
};

// What a popup of the Edit menu showed: the visible entries and which of them could be chosen.
struct ShownPopup {
    // Separators are counted here when visible but are left out of the enabled list, so the two
    // lists can differ even when every command can be chosen.
    QStringList visible;
    QStringList enabled;
};

} // namespace

// Each slot ending in _data fills a table of rows, and the slot of the same name runs once per
// row. init() and cleanup() run around every row, so rows do not inherit state from one another.
class TestTreeDragDrop : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase()
    {
        // Points the configuration folder into a temporary directory before the first window is
        // built, so that a test run neither reads nor writes the user's own settings.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        // Several tests assert that no box appeared and count the beeps exactly, so both records
        // have to start empty.
        TestAnswerer::reset();
        ResetBeepCount();
        g.settings = Settings();
        SetPopupMenuRunner({});
    }

    // The runners installed by the menu tests capture local variables by reference. A failing
    // QCOMPARE returns early, so the runner is dropped here, where it happens whether the test
    // passed or not.
    void cleanup() { SetPopupMenuRunner({}); }

    // ---- Starting a drag ----

    void startDragCarriesTheCategoryKey_data()
    {
        // The two fixed nodes must refuse to be dragged, while categories at either level must
        // carry their key.
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("drags");
        QTest::newRow("All Items") << "ROOT" << false;
        QTest::newRow("Uncategorized") << "NOCATEGORY" << false;
        QTest::newRow("a category") << "Steam" << true;
        QTest::newRow("a sub-category") << "Tank" << true;
    }

    void startDragCarriesTheCategoryKey()
    {
        QFETCH(QString, node);
        QFETCH(bool, drags);
        Catalogue c;
        tvwMain(c.w)->setCurrentItem(c.node(node));
        // The text put in beforehand shows that the handler empties the data when it refuses. For
        // "ROOT" both the text and the format list must end up empty; for "Steam" the old text
        // must be replaced by Steam's key.
        QMimeData data;
        data.setText(QStringLiteral("left over"));
        int allowed = CategoryTreePane::vbDropEffectCopy | CategoryTreePane::vbDropEffectMove;
        c.w->tvwMain_OLEStartDrag(&data, allowed);
        QCOMPARE(c.w->treeDrag().bDraggingNode, drags);
        QCOMPARE(data.text(), drags ? c.keys[node] : QString());
        QCOMPARE(data.formats().isEmpty(), !drags);
    }

    // A category dragged with the mouse and refused (Escape, or dropped where it cannot go):
    // afterwards the tree is on the category the list shows, and the next click on the
    // tree loads the category clicked.
    void treeAndListAgreeAfterACategoryDrag_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("cancelled with Escape") << "escape";
        QTest::newRow("refused on All Items") << "ROOT";
    }
    void treeAndListAgreeAfterACategoryDrag()
    {
        QFETCH(QString, end);
        Catalogue c;
        // Key events go to the focus widget of the active window, so the Escape case needs the
        // window to be active first.
        QApplication::setActiveWindow(c.w.get());
        QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
        QWidget *viewport = tvwMain(c.w)->viewport();
        // Recomputed on each call, because expanding or scrolling the tree moves the nodes.
        const auto centre = [&](const QString &name) { return tvwMain(c.w)->visualItemRect(c.node(name)).center(); };
        // Puts tree and list on Tank. Steam is dragged later, so a press that wrongly moved the
        // current node would show up as a difference between the two.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("Tank"));
        QCOMPARE(sortedIds(*c.w), QStringList{"T1"});

        // Press on Steam and move: the drag starts. It ends from inside its own loop.
        bool ended = false;
        // Set up before the press because the drag runs a nested event loop that does not return
        // until the drag ends. The timer fires inside that loop and delivers the Escape or the
        // release.
        QTimer::singleShot(50, c.w.get(), [&] {
            ended = true;
            if (end == QLatin1String("escape"))
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : viewport, Qt::Key_Escape);
            else
                QTest::mouseRelease(viewport, Qt::LeftButton, {}, centre(end));
        });
        QTest::mousePress(viewport, Qt::LeftButton, {}, centre("Steam"));
        // Qt starts a drag only after the mouse has moved the start distance. Four times that
        // distance passes it clearly: with a distance of 10, the move is 40 pixels down.
        QTest::mouseMove(viewport, centre("Steam") + QPoint(0, 4 * QApplication::startDragDistance()));
        // Both conditions are polled, since the drag and its clean-up may need further turns of
        // the event loop.
        QTRY_VERIFY(ended);
        QTRY_VERIFY(!c.w->treeDrag().bDraggingNode);
        QCOMPARE(c.node("Steam")->parent(), c.node("ROOT"));

        // The tree is on the category the list shows.
        QCOMPARE(tvwMain(c.w)->currentItem(), c.node("Tank"));
        // Current item and selection are separate in Qt, and a press can change one without the
        // other, so both are checked.
        QCOMPARE(tvwMain(c.w)->selectedItems(), QList<QTreeWidgetItem *>{c.node("Tank")});
        QCOMPARE(sortedIds(*c.w), QStringList{"T1"});

        // The first click on the tree afterwards is a click.
        tvwMain(c.w)->expandAll();
        // If the ended drag had left the tree believing a button or a drag was still active, this
        // click would be swallowed and the list would still show T1.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("Diesel"));
        QCOMPARE(tvwMain(c.w)->currentItem(), c.node("Diesel"));
        QCOMPARE(sortedIds(*c.w), QStringList{"D1"});
    }

    // A press on one node that slides onto another before the release is no click, and a press
    // on a fixed node starts no drag: the tree stays on the category the list shows, so what
    // Delete and the commands act on is what the list shows.
    void treeAndListAgreeAfterAPressAndSlide_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("All Items onto Steam") << "ROOT" << Qt::LeftButton;
        QTest::newRow("Uncategorized onto Steam") << "NOCATEGORY" << Qt::LeftButton;
        QTest::newRow("right button, Diesel onto Steam") << "Diesel" << Qt::RightButton;
    }
    void treeAndListAgreeAfterAPressAndSlide()
    {
        QFETCH(QString, from);
        QFETCH(Qt::MouseButton, button);
        Catalogue c;
        QApplication::setActiveWindow(c.w.get());
        QVERIFY(QTest::qWaitForWindowActive(c.w.get()));
        QWidget *viewport = tvwMain(c.w)->viewport();
        const auto centre = [&](const QString &name) { return tvwMain(c.w)->visualItemRect(c.node(name)).center(); };
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("Tank"));
        QCOMPARE(sortedIds(*c.w), QStringList{"T1"});

        QTest::mousePress(viewport, button, {}, centre(from));
        const QPoint start = centre(from), end = centre("Steam");
        // Moves in four steps, as a hand would, so the tree sees the mouse in between and not just
        // a jump. For nodes 40 pixels apart the moves land at 10, 20, 30 and 40, the last one
        // exactly on Steam.
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(viewport, start + (end - start) * step / 4);
        QTest::mouseRelease(viewport, button, {}, end);
        // Lets anything the release has queued run first, so the checks see the settled state.
        QCoreApplication::processEvents();

        QVERIFY(!c.w->treeDrag().bDraggingNode);
        QCOMPARE(NodeKey(tvwMain(c.w)->currentItem()), c.keys["Tank"]);
        QCOMPARE(tvwMain(c.w)->selectedItems(), QList<QTreeWidgetItem *>{c.node("Tank")});
        QCOMPARE(sortedIds(*c.w), QStringList{"T1"});

        // A click afterwards is a click.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, centre("Diesel"));
        QCOMPARE(tvwMain(c.w)->currentItem(), c.node("Diesel"));
        QCOMPARE(sortedIds(*c.w), QStringList{"D1"});
    }

    // ---- Dropping list items ----

    void listItemsDroppedOnANode_data()
    {
        // All Items and Uncategorized both store an empty category. They differ in what the list
        // shows afterwards: every item for the first, only items without a category for the
        // second.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("stored"); // the moved items' Category afterwards; name of a category or ""
        QTest::addColumn<bool>("moved");
        QTest::newRow("another category") << "Diesel"
                                          << "Diesel" << true;
        QTest::newRow("a sub-category") << "Tank"
                                        << "Tank" << true;
        QTest::newRow("All Items") << "ROOT"
                                   << "" << true;
        QTest::newRow("Uncategorized") << "NOCATEGORY"
                                       << "" << true;
        QTest::newRow("the category they came from") << "Steam"
                                                     << "Steam" << false;
    }

    void listItemsDroppedOnANode()
    {
        QFETCH(QString, target);
        QFETCH(QString, stored);
        QFETCH(bool, moved);
        Catalogue c;
        c.show("Steam");
        QCOMPARE(sortedIds(*c.w), QStringList({"S1", "S2", "S3"}));
        // The selection skips S2, which lies between the two in the sorted IDs. It must stay in
        // Steam, proving that only selected rows move.
        selectRows(*c.w, {"S1", "S3"});
        // Records the category the items come from. This has to happen before the drop, which
        // needs it to recognise a drop back onto the same category.
        c.w->lstItemViewer_OLEStartDrag();
        QCOMPARE(c.w->dragCategoryKey(), c.keys["Steam"]);
        // Taken before the drop, because a successful drop reloads the list and with it the
        // selection.
        const auto data = listDragData(*c.w);

        const int effect = drop(*c.w, data.get(), c.node(target));

        const QString storedKey = stored.isEmpty() ? QString() : c.keys[stored];
        QCOMPARE(c.fx.categoryOf("S1"), storedKey);
        QCOMPARE(c.fx.categoryOf("S3"), storedKey);
        QCOMPARE(c.fx.categoryOf("S2"), c.keys["Steam"]);
        // Still five items: the drop files the existing ones elsewhere and adds no copies.
        QCOMPARE(c.fx.itemCount(), 5);
        // The tree goes to the target, so tree and list agree after the drop as well.
        QCOMPARE(NodeKey(tvwMain(c.w)->currentItem()), c.keys[target]);
        QCOMPARE(effect == CategoryTreePane::vbDropEffectNone, !moved);
        if (moved) {
            // The list now shows the target category.
            QStringList expected;
            // The target's own items plus S1 and S3. Dropped on Diesel, for instance, D1 is joined
            // by the two, while S2 and T1 are not listed.
            if (target == "ROOT")
                expected = {"D1", "S1", "S2", "S3", "T1"};
            else if (target == "NOCATEGORY")
                expected = {"S1", "S3"};
            else if (target == "Diesel")
                expected = {"D1", "S1", "S3"};
            else
                expected = {"S1", "S3", "T1"};
            QCOMPARE(sortedIds(*c.w), expected);
        } else {
            QCOMPARE(sortedIds(*c.w), QStringList({"S1", "S2", "S3"}));
        }
        QVERIFY(!c.w->DropHighlight());
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // Data that is not this window's list items moves nothing: files from the desktop, text from
    // another program, and a drop beside the nodes.
    void foreignDropsChangeNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("files") << "files";
        QTest::newRow("files during a category drag") << "files+category";
        QTest::newRow("plain text") << "text";
        QTest::newRow("list items on the empty area") << "empty";
    }

    void foreignDropsChangeNothing()
    {
        QFETCH(QString, kind);
        Catalogue c;
        c.show("Steam");
        selectRows(*c.w, {"S1", "S2"});
        // Started for every row, so a source category is already remembered when the foreign data
        // arrives. The drop has to be refused because of what the data holds, despite that state.
        c.w->lstItemViewer_OLEStartDrag();
        const QStringList shapeBefore = treeShape(tvwMain(c.w));
        const QString storedBefore = c.fx.storedTree();

        std::unique_ptr<QMimeData> data;
        if (kind == "empty") {
            data = listDragData(*c.w);
        } else {
            data = std::make_unique<QMimeData>();
            // Matches both file rows. A real picture is written so that the URL points at an
            // existing file and the refusal cannot be put down to a missing one.
            if (kind.startsWith("files")) {
                const QString file = QDir(c.fx.folder()).filePath("picture.jpg");
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly));
                f.write(BrowseFixture::jpeg(8, 8));
                f.close();
                data->setUrls({QUrl::fromLocalFile(file)});
            }
            // The text is a valid category key, just what a category drag would carry, but no
            // category drag is under way, so it must count as plain text.
            if (kind == "text")
                data->setText(c.keys["Diesel"]);
            if (kind == "files+category") {
                // A drag of Steam, the current node, under way.
                QMimeData started;
                int allowed = CategoryTreePane::vbDropEffectMove;
                c.w->tvwMain_OLEStartDrag(&started, allowed);
                QVERIFY(c.w->treeDrag().bDraggingNode);
                // The data now holds file URLs as well as the key of the category being dragged.
                // The drop must still change nothing, and it must end the category drag.
                data->setText(c.keys["Steam"]);
            }
        }
        int effect = CategoryTreePane::vbDropEffectCopy;
        if (kind == "empty") {
            // 30 twips are 2 pixels, so this point lies just above the bottom edge, below the few
            // nodes. A tree 600 pixels high gives 9000 - 30 = 8970.
            const float below = float(tvwMain(c.w)->height() * 15 - 30);
            c.w->tvwMain_OLEDragDrop(data.get(), effect, 1, 0, 300, below);
        } else {
            const QPointF t = twipsAt(*c.w, c.node("Diesel"));
            c.w->tvwMain_OLEDragDrop(data.get(), effect, 1, 0, float(t.x()), float(t.y()));
        }
        QCOMPARE(effect, CategoryTreePane::vbDropEffectNone);
        QCOMPARE(c.fx.categoryOf("S1"), c.keys["Steam"]);
        QCOMPARE(c.fx.categoryOf("S2"), c.keys["Steam"]);
        QCOMPARE(treeShape(tvwMain(c.w)), shapeBefore);
        QCOMPARE(c.fx.storedTree(), storedBefore);
        QCOMPARE(sortedIds(*c.w), QStringList({"S1", "S2", "S3"}));
        QVERIFY(!c.w->treeDrag().bDraggingNode);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        // These refusals are silent, unlike a category dropped on a fixed node, which beeps.
        QCOMPARE(BeepCount(), 0);
    }

    // ---- Dropping a category ----

    void categoryDroppedOnANode_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("result"); // "moved", "circular" or "beep"
        QTest::newRow("onto another category") << "Steam"
                                               << "Diesel"
                                               << "moved";
        QTest::newRow("a sub-category onto another category") << "Tank"
                                                              << "Diesel"
                                                              << "moved";
        // Dropping on the present parent counts as a move and not as a refusal: the category is
        // placed last among that parent's children.
        QTest::newRow("onto its own parent") << "Tank"
                                             << "Steam"
                                             << "moved";
        QTest::newRow("onto itself") << "Steam"
                                     << "Steam"
                                     << "circular";
        QTest::newRow("onto its own child") << "Steam"
                                            << "Tank"
                                            << "circular";
        QTest::newRow("onto All Items") << "Steam"
                                        << "ROOT"
                                        << "beep";
        QTest::newRow("onto Uncategorized") << "Tank"
                                            << "NOCATEGORY"
                                            << "beep";
    }

    void categoryDroppedOnANode()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QString, result);
        Catalogue c;
        // The dragged node has to be the current one, because tvwMain_OLEStartDrag() is not told
        // which node to drag.
        c.show(dragged);
        const QStringList shapeBefore = treeShape(tvwMain(c.w));
        const QString storedBefore = c.fx.storedTree();
        QMimeData data;
        int allowed = CategoryTreePane::vbDropEffectMove;
        c.w->tvwMain_OLEStartDrag(&data, allowed);
        QVERIFY(c.w->treeDrag().bDraggingNode);

        const int effect = drop(*c.w, &data, c.node(target));

        QVERIFY(!c.w->treeDrag().bDraggingNode);
        QVERIFY(!c.w->DropHighlight());
        // Items keep their categories whatever happens to the tree.
        QCOMPARE(c.fx.categoryOf("S1"), c.keys["Steam"]);
        QCOMPARE(c.fx.categoryOf("T1"), c.keys["Tank"]);
        if (result == "moved") {
            // Looked up again after the drop, so the check does not rely on a pointer from before
            // the move.
            QTreeWidgetItem *moved = c.node(dragged);
            QCOMPARE(moved->parent(), c.node(target));
            // A moved category is appended: it becomes the last child of its new parent.
            QCOMPARE(c.node(target)->child(c.node(target)->childCount() - 1), moved);
            QCOMPARE(moved->text(0), dragged == "Tank" ? QString("Tank Engines") : dragged);
            if (dragged == "Steam")
                QCOMPARE(c.node("Tank")->parent(), moved); // the subtree goes along
            QVERIFY(effect != CategoryTreePane::vbDropEffectNone);
            QVERIFY(TestAnswerer::boxes().isEmpty());
            QCOMPARE(BeepCount(), 0);
            // Stored at once, and the stored tree reads back as the tree now stands.
            QVERIFY(c.fx.storedTree().contains(QStringLiteral("Key=\"%1\" Tag=\"SELECT * FROM [Documents] WHERE "
                                                              "[Category]='%1';\" ParentKey=\"%2\"")
                                                   .arg(c.keys[dragged], c.keys[target])));
            const QStringList shapeAfter = treeShape(tvwMain(c.w));
            // Rebuilds the tree from storage, which makes earlier node pointers useless; the node
            // is found again by its key. The parent is compared by key, and the shapes by their
            // number of entries only.
            c.w->LoadCategories(true, "ROOT", false);
            c.w->SortTree();
            QTreeWidgetItem *reloaded = c.node(dragged);
            QCOMPARE(NodeKey(reloaded->parent()), c.keys[target]);
            QCOMPARE(treeShape(tvwMain(c.w)).size(), shapeAfter.size());
        } else {
            QCOMPARE(effect, CategoryTreePane::vbDropEffectNone);
            QCOMPARE(treeShape(tvwMain(c.w)), shapeBefore);
            QCOMPARE(c.fx.storedTree(), storedBefore);
            // The two refusals report differently: a circular move shows exactly one box and does
            // not beep, while a drop on a fixed node beeps once and shows no box.
            if (result == "circular") {
                QCOMPARE(TestAnswerer::boxes().size(), 1);
                QCOMPARE(TestAnswerer::boxes().at(0).prompt,
                         QStringLiteral("Moving the category here would create a circular reference."));
                QCOMPARE(TestAnswerer::boxes().at(0).title, QStringLiteral("Category Move"));
                QCOMPARE(TestAnswerer::boxes().at(0).style, 48);
                QCOMPARE(BeepCount(), 0);
            } else {
                QVERIFY(TestAnswerer::boxes().isEmpty());
                QCOMPARE(BeepCount(), 1);
            }
        }
    }

    // A tree that cannot be stored keeps the category where it was.
    void failedSaveLeavesTheCategoryInPlace()
    {
        Catalogue c;
        c.show("Steam");
        const QStringList shapeBefore = treeShape(tvwMain(c.w));
        const QString storedBefore = c.fx.storedTree();
        // Taking an item out of a QTreeWidget loses its expanded state, so a move that is undone
        // has to restore it. Both nodes are recorded because Tank travels with Steam.
        const bool steamOpen = c.node("Steam")->isExpanded();
        const bool tankOpen = c.node("Tank")->isExpanded();
        // A trigger refuses every write to the stored tree, so the save cannot commit.
        g.oConnection->execute(QStringLiteral("CREATE TEMP TRIGGER [NoTreeWrites] BEFORE UPDATE ON [Tree] "
                                              "BEGIN SELECT RAISE(ABORT, 'locked'); END;"));
        QMimeData data;
        int allowed = CategoryTreePane::vbDropEffectMove;
        c.w->tvwMain_OLEStartDrag(&data, allowed);
        const int effect = drop(*c.w, &data, c.node("Diesel"));
        // Removed before the first check, since a failing QCOMPARE returns at once and would leave
        // the trigger on the shared connection.
        g.oConnection->execute(QStringLiteral("DROP TRIGGER temp.[NoTreeWrites];"));
        QCOMPARE(effect, CategoryTreePane::vbDropEffectNone);
        QCOMPARE(treeShape(tvwMain(c.w)), shapeBefore);
        QCOMPARE(c.fx.storedTree(), storedBefore);
        QCOMPARE(c.node("Steam")->isExpanded(), steamOpen);
        QCOMPARE(c.node("Tank")->isExpanded(), tankOpen);
        QCOMPARE(NodeKey(tvwMain(c.w)->currentItem()), c.keys["Steam"]);
        QVERIFY(!TestAnswerer::boxes().isEmpty()); // the failure was reported
    }

    // ---- Highlight and scrolling while dragging ----

    void dragOverHighlightsAndScrolls_data()
    {
        // The rows pin down the two scrolling bands. At the top, 50 twips scrolls up, while 0 and
        // 100 do not; at the bottom, 100 above the edge scrolls down, while 200 does not. The
        // bands are thus not mirror images.
        QTest::addColumn<int>("fromTop");   // twips below the top edge; negative = from the bottom edge
        QTest::addColumn<int>("direction"); // 0 = no scrolling
        QTest::newRow("50 below the top") << 50 << -1;
        QTest::newRow("on the top edge") << 0 << 0;
        QTest::newRow("100 below the top") << 100 << 0;
        QTest::newRow("150 below the top") << 150 << 0;
        QTest::newRow("100 above the bottom") << -100 << 1;
        QTest::newRow("200 above the bottom") << -200 << 0;
        QTest::newRow("300 above the bottom") << -300 << 0;
    }

    void dragOverHighlightsAndScrolls()
    {
        QFETCH(int, fromTop);
        QFETCH(int, direction);
        Catalogue c;
        for (int i = 0; i < 60; ++i)
            addCategory(*c.w, "ROOT", QStringLiteral("Line %1").arg(i, 2, 10, QLatin1Char('0')));
        c.w->SortTree();
        QCoreApplication::processEvents();
        QScrollBar *bar = tvwMain(c.w)->verticalScrollBar();
        QVERIFY(bar->maximum() > 10);
        // Starting halfway leaves room both ways. Even with the smallest accepted maximum of 11
        // the bar starts at 5, more than the two steps the test takes.
        bar->setValue(bar->maximum() / 2);
        const int start = bar->value();

        const int height = tvwMain(c.w)->height() * 15;
        // Negative values count from the bottom: with a height of 9000 twips, -100 gives 8900.
        const float y = float(fromTop >= 0 ? fromTop : height + fromTop);
        const float x = 20 * 15;
        QMimeData data;
        int effect = CategoryTreePane::vbDropEffectCopy;
        c.w->tvwMain_OLEDragOver(&data, effect, 1, 0, x, y, CategoryTreePane::vbEnter);
        QCOMPARE(effect, CategoryTreePane::vbDropEffectCopy);
        QCOMPARE(c.w->treeDrag().sngDragY, y);
        QCOMPARE(part<QTimer>(c.w, "tmrScroll")->isActive(), direction != 0);
        QCOMPARE(part<QTimer>(c.w, "tmrScroll")->interval(), 200);
        // The way back from twips to the viewport pixel that itemAt() expects: 8900 / 15 is cut to
        // 593, then the offset of the viewport is taken off.
        const QPoint inViewport = tvwMain(c.w)->viewport()->mapFrom(tvwMain(c.w), QPoint(20, int(y / 15)));
        QCOMPARE(c.w->DropHighlight(), tvwMain(c.w)->itemAt(inViewport));
        if (direction != 0) {
            QCOMPARE(c.w->treeDrag().iScrollDirection, direction);
            // Called by hand to avoid waiting for the timer. No event loop runs between these
            // lines, so the active timer adds no tick of its own and the bar moves by exactly one
            // per call.
            c.w->tmrScroll_Timer();
            QCOMPARE(bar->value(), start + direction);
            // Each tick highlights the node under the mouse, then scrolls.
            QTreeWidgetItem *under = tvwMain(c.w)->itemAt(inViewport);
            QVERIFY(under);
            // If the bar began at 20, it now stands at 21 and "under" is the node at the mouse.
            // This tick highlights that node and then scrolls to 22, so the highlight stays on it
            // although another node has moved under the mouse.
            c.w->tmrScroll_Timer();
            QCOMPARE(bar->value(), start + 2 * direction);
            QCOMPARE(c.w->DropHighlight(), under);
        }
        // Leaving the tree ends both.
        c.w->tvwMain_OLEDragOver(nullptr, effect, 0, 0, x, y, CategoryTreePane::vbLeave);
        // A leave comes with null data, so the handler has to stop the timer and clear the
        // highlight without looking at the data.
        QVERIFY(!part<QTimer>(c.w, "tmrScroll")->isActive());
        QVERIFY(!c.w->DropHighlight());
        // So does a drop.
        c.w->tvwMain_OLEDragOver(&data, effect, 1, 0, x, 50, CategoryTreePane::vbOver);
        // A y of 50 lies in the upper band, so scrolling starts again here for every row,
        // including those that expected none above.
        QVERIFY(part<QTimer>(c.w, "tmrScroll")->isActive());
        // The data is empty and there is nothing to move, yet the drop must still stop the timer
        // and clear the highlight.
        c.w->tvwMain_OLEDragDrop(&data, effect, 1, 0, x, 50);
        QVERIFY(!part<QTimer>(c.w, "tmrScroll")->isActive());
        QVERIFY(!c.w->DropHighlight());
    }

    // ---- The context menu ----

    void contextMenuEntriesPerNode_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QStringList>("enabled");
        // All Items has no Add Category and no Rename, and it does not offer Paste even after
        // items were copied, which is why its two rows share this list.
        const QStringList root{"mnuEditImportDocumentation", "mnuEditAddSubCategory", "mnuEditDeleteCategory",
                               "mnuEditReports"};
        const QStringList nocat{"mnuEditImportDocumentation", "mnuEditAddCategory", "mnuEditDeleteCategory",
                                "mnuEditReports"};
        const QStringList user{"mnuEditImportDocumentation", "mnuEditAddCategory", "mnuEditAddSubCategory",
                               "mnuEditDeleteCategory",      "mnuEditRename",      "mnuEditReports"};
        // Works on its own copy of the list and puts Paste directly before Delete, where the menu
        // has it. The position matters because the lists are compared in order.
        const auto withPaste = [](QStringList l) {
            l.insert(l.indexOf("mnuEditDeleteCategory"), "mnuEditPaste");
            return l;
        };
        QTest::newRow("All Items") << "ROOT" << false << root;
        QTest::newRow("All Items, items copied") << "ROOT" << true << root;
        QTest::newRow("Uncategorized") << "NOCATEGORY" << false << nocat;
        QTest::newRow("Uncategorized, items copied") << "NOCATEGORY" << true << withPaste(nocat);
        QTest::newRow("a category") << "Diesel" << false << user;
        QTest::newRow("a category, items copied") << "Diesel" << true << withPaste(user);
    }

    void contextMenuEntriesPerNode()
    {
        QFETCH(QString, node);
        QFETCH(bool, copied);
        QFETCH(QStringList, enabled);
        Catalogue c;
        if (copied)
            c.w->SetCopiedItems(QStringLiteral("S1"));
        QList<ShownPopup> shown;
        // Stands in for showing the menu. It records the entries at the moment of the popup, since
        // they are put back afterwards, and returns null as if the user had chosen nothing.
        SetPopupMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
            ShownPopup p;
            for (QAction *a : menu->actions()) {
                if (!a->isVisible())
                    continue;
                p.visible << a->objectName();
                if (!a->isSeparator() && a->isEnabled())
                    p.enabled << a->objectName();
            }
            shown << p;
            return nullptr;
        });
        // The visible entries are noted before the click, to check later that the menu was
        // restored.
        const QList<QAction *> mainState = mnuMenu(c.w, "mnuEdit")->actions();
        QStringList mainVisible;
        for (QAction *a : mainState)
            if (a->isVisible())
                mainVisible << a->objectName();

        // The handlers are called by hand in the order of a right click: button down, the node
        // becoming current, the click, button up. The current node must be set before the click is
        // handled.
        c.w->tvwMain_MouseDown(2);
        tvwMain(c.w)->setCurrentItem(c.node(node));
        c.w->tvwMain_NodeClick(c.node(node));
        c.w->tvwMain_MouseUp();

        QCOMPARE(shown.size(), 1);
        // The same entries are visible for every node; what depends on the node and on copied
        // items is only which of them are enabled.
        QCOMPARE(shown[0].visible,
                 QStringList({"mnuEditImportDocumentation", "mnuEditAddCategoryBar", "mnuEditAddCategory",
                              "mnuEditAddSubCategory", "mnuEditCopyBar", "mnuEditPaste", "mnuEditDeleteCategory",
                              "mnuEditRenameBar", "mnuEditRename", "mnuEditPropertiesBar", "mnuEditReports"}));
        QCOMPARE(shown[0].enabled, enabled);
        // The Edit menu is the main menu's again; only the leading separator stays hidden.
        QStringList after;
        for (QAction *a : mnuMenu(c.w, "mnuEdit")->actions())
            if (a->isVisible())
                after << a->objectName();
        mainVisible.removeAll("mnuEditAddCategoryBar");
        QCOMPARE(after, mainVisible);
        QVERIFY(!mnu(c.w, "mnuEditImportDocumentation")->isVisible());
        QVERIFY(!mnu(c.w, "mnuEditReports")->isVisible());
        QVERIFY(mnu(c.w, "mnuEditFind")->isVisible());
        QVERIFY(mnuMenu(c.w, "mnuEditFileReference")->menuAction()->isVisible());
        QVERIFY(mnu(c.w, "mnuEditPreview")->isVisible());

        // A left click shows no menu.
        c.w->tvwMain_MouseDown(1);
        c.w->tvwMain_NodeClick(c.node(node));
        // The count still stands at one, from the right click above.
        QCOMPARE(shown.size(), 1);
    }

    void contextMenuRunsTheChosenCommand()
    {
        Catalogue c;
        // Returning an action plays the part of the user choosing it, and the window then has to
        // run that command.
        SetPopupMenuRunner([&](QMenu *, const QPoint &) { return mnu(c.w, "mnuEditAddSubCategory"); });
        c.w->tvwMain_MouseDown(2);
        tvwMain(c.w)->setCurrentItem(c.node("Diesel"));
        c.w->tvwMain_NodeClick(c.node("Diesel"));
        c.w->tvwMain_MouseUp();
        QTreeWidgetItem *diesel = c.node("Diesel");
        QCOMPARE(diesel->childCount(), 1);
        QCOMPARE(diesel->child(0)->text(0), QStringLiteral("New Category"));
        // The main menu's entries must be back after a command has run, just as they are after a
        // menu closed without a choice.
        QVERIFY(mnu(c.w, "mnuEditFind")->isVisible());
        QVERIFY(!mnu(c.w, "mnuEditReports")->isVisible());
    }

    // Clicks with the real mouse: the right button brings the menu for the node under it, the left
    // button does not.
    void rightClickOnANodeShowsTheMenu()
    {
        Catalogue c;
        QStringList shownFor;
        // Notes the node that is current when the menu opens, which shows that the right click
        // moved the tree to it first. If the popup is not the tree's form of the Edit menu, an
        // extra entry is added so that the later comparison fails.
        SetPopupMenuRunner([&](QMenu *menu, const QPoint &) -> QAction * {
            shownFor << NodeKey(tvwMain(c.w)->currentItem());
            if (!mnu(c.w, "mnuEditReports")->isVisible() || menu != mnuMenu(c.w, "mnuEdit"))
                shownFor << "not the tree's menu";
            return nullptr;
        });
        QWidget *viewport = tvwMain(c.w)->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, tvwMain(c.w)->visualItemRect(c.node("Diesel")).center());
        QVERIFY(shownFor.isEmpty());
        QTest::mouseClick(viewport, Qt::RightButton, {}, tvwMain(c.w)->visualItemRect(c.node("Steam")).center());
        QCOMPARE(shownFor, QStringList({c.keys["Steam"]}));
        QCoreApplication::processEvents();
        // The right-button flag has to be cleared once pending events have run; left set, it could
        // make a following left click look like a right one.
        QVERIFY(!c.w->treeDrag().bTreeRightButton);
        // Beside the nodes: no menu.
        QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, viewport->height() - 3));
        // The point is 3 pixels above the bottom of the viewport, below the last node, so no
        // second popup may be recorded.
        QCOMPARE(shownFor.size(), 1);
    }

    void noContextMenuWithoutASelectedNode()
    {
        Catalogue c;
        int popups = 0;
        SetPopupMenuRunner([&](QMenu *, const QPoint &) -> QAction * {
            ++popups;
            return nullptr;
        });
        // Without a current node there is nothing for the commands to act on. The popup must not
        // open, and the Edit menu must keep its main menu entries.
        tvwMain(c.w)->setCurrentItem(nullptr);
        c.w->PopupTreeMenu();
        QCOMPARE(popups, 0);
        QVERIFY(mnu(c.w, "mnuEditFind")->isVisible());
    }
};

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included after it.
KALVET_TEST_MAIN(TestTreeDragDrop)
#include "tst_treedragdrop.moc"
