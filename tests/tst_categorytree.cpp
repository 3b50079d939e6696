/*
 * Drives the main window's category tree against a catalogue made by the test fixture: opening,
 * saving, adding, renaming, deleting, keyboard selection and the switch to another catalogue. A
 * test fills the fixture, then builds frmMain, which reads the stored tree as it opens, and then
 * calls the window's own methods. Results are read from the widgets, the catalogue and the message
 * boxes that TestAnswerer records. Answers have to be queued before the call that asks for them.
 * The global g holds the connection and the settings that window and tests share.
 */
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "dialogs/frmDelete.h"
#include "mainwindow/frmMain.h"
#include "platform/fs.h"
#include "support/diskfaults.h"
#include "support/mainparts.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"
#include "support/testmain.h"
#include "support/treeandlist.h"

#include <QDir>
#include <QFile>
#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <cerrno>
#include <QAbstractItemModel>
#include <QTreeWidget>

using CategoryTree::FindNode;
using CategoryTree::NodeKey;

namespace {

// What Documents.Category holds for a category: empty for "All Items" and "Uncategorized".
QString storedKey(const QString &key)
{
    return key == QLatin1String("ROOT") || key == QLatin1String("NOCATEGORY") ? QString() : key;
}

} // namespace

// Each test declares the fixture before the window, so C++ destroys the window first and the
// fixture is still there while the window closes.
class TestCategoryTree : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test and every data row, so that recorded boxes and changed
    // settings do not carry over from one to the next.
    void init()
    {
        TestAnswerer::reset();
        g.settings = Settings();
    }

    void freshCatalogueShowsTheFixedCategoriesAndSavesOneRow()
    {
        BrowseFixture fx;
        QVERIFY(fx.isValid());
        frmMain w;
        QCOMPARE(treeShape(tvwMain(w)), QStringList({"ROOT<:All Items", "NOCATEGORY<ROOT:Uncategorized"}));
        QCOMPARE(NodeKey(tvwMain(w)->currentItem()), QStringLiteral("ROOT"));
        // Opening the window on a fresh catalogue shows the fixed categories but stores nothing;
        // the row appears with the first save.
        QCOMPARE(fx.treeRows(), 0);
        w.SaveCategories();
        // The second save has to replace the row, not add another.
        w.SaveCategories();
        QCOMPARE(fx.treeRows(), 1);
        // The whole text is compared, including the order of the attributes, the tags and the CR
        // LF at the end.
        QCOMPARE(
            fx.storedTree(),
            QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"SELECT * FROM [Documents] ORDER BY "
                           "[Title];\" ParentKey=\"\"><NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"SELECT "
                           "* FROM [Documents] WHERE [Category]='' ORDER BY [Title];\" ParentKey=\"ROOT\"/></NODE>"
                           "</NODES>\r\n"));
    }

    void saveAndReloadKeepsEverything()
    {
        BrowseFixture fx;
        frmMain w;
        // The name holds markup characters, double quotes and apostrophes, to show that it comes
        // through both the XML and the database unchanged.
        const QString trains = addCategory(w, "ROOT", "Trains & <Track> \"HO\" O'Brien's");
        const QString steam = addCategory(w, trains, "steam");
        const QString diesel = addCategory(w, trains, "Diesel");
        QCOMPARE(trains.size(), 25);
        QVERIFY(QRegularExpression("^[0-9A-F]{25}$").match(steam).hasMatch());
        // Sorted before its shape is taken, so that the order on screen is the one that loading
        // gives.
        w.SortTree();
        w.SaveCategories();
        const QStringList before = treeShape(tvwMain(w));

        // Reading the tree again must select the node whose key is passed here, Trains and not the
        // root.
        w.LoadCategories(true, trains, false);
        QCOMPARE(treeShape(tvwMain(w)), before);
        QCOMPARE(NodeKey(tvwMain(w)->currentItem()), trains);
        // Sorted without regard to case: Diesel before steam.
        QCOMPARE(FindNode(tvwMain(w), trains)->child(0)->text(0), QStringLiteral("Diesel"));
        QCOMPARE(NodeKey(FindNode(tvwMain(w), diesel)->parent()), trains);
        // Every node is written with its four attributes in order.
        const QString xml = fx.storedTree();
        // Five nodes: the two fixed ones and the three added. The pattern would miss a node whose
        // text held a bare double quote, so the quotes around HO have to be escaped.
        QCOMPARE(
            xml.count(QRegularExpression("<NODE Text=\"[^\"]*\" Key=\"[^\"]*\" Tag=\"[^\"]*\" ParentKey=\"[^\"]*\"")),
            5);
        QVERIFY(xml.contains(QStringLiteral("Tag=\"SELECT * FROM [Documents] WHERE [Category]='%1';\"").arg(steam)));
        // Saving the tree just loaded must give the same text again, still in a single row.
        w.SaveCategories();
        QCOMPARE(fx.treeRows(), 1);
        QCOMPARE(fx.storedTree(), xml);
    }

    void damagedDocumentsKeepEveryCategory_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shape");
        const QString head =
            QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"x\" ParentKey=\"\">"
                           "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"x\" ParentKey=\"ROOT\"/>");
        // GONE names no node, so Lost goes under the root. The window shows siblings by name,
        // which puts Lost ahead of Uncategorized although it is stored after it.
        QTest::newRow("orphan") << head + "<NODE Text=\"Lost\" Key=\"K1\" Tag=\"x\" ParentKey=\"GONE\"/></NODE></NODES>"
                                << QStringList({"ROOT<:All Items", "K1<ROOT:Lost", "NOCATEGORY<ROOT:Uncategorized"});
        // Keys that differ only in case count as the same: B with k1 is dropped in favour of A
        // with K1, which comes first, and C is not affected.
        QTest::newRow("duplicate")
            << head
                   + "<NODE Text=\"A\" Key=\"K1\" Tag=\"x\" ParentKey=\"ROOT\"/><NODE Text=\"B\" Key=\"k1\" Tag=\"x\" "
                     "ParentKey=\"ROOT\"/><NODE Text=\"C\" Key=\"K2\" Tag=\"x\" ParentKey=\"ROOT\"/></NODE></NODES>"
            << QStringList({"ROOT<:All Items", "K1<ROOT:A", "K2<ROOT:C", "NOCATEGORY<ROOT:Uncategorized"});
    }
    void damagedDocumentsKeepEveryCategory()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, shape);
        BrowseFixture fx;
        fx.setStoredTree(stored);
        frmMain w;
        QCOMPARE(treeShape(tvwMain(w)), shape);
        QCOMPARE(TestAnswerer::boxes().size(), 1); // only the tooltip library's absence
        // The first save keeps the stored text beside the new one.
        w.SaveCategories();
        // The backup has to match the stored text exactly, because the repair moves or drops nodes
        // and the save has just replaced the text in the catalogue.
        const QStringList kept = QDir(fx.folder() + "/Backup").entryList({"Tree-*.xml"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile file(fx.folder() + "/Backup/" + kept.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), stored);
        // By now the catalogue holds the repaired tree; reading it again must show the same nodes.
        w.LoadCategories(true, "ROOT", false);
        QCOMPARE(treeShape(tvwMain(w)), shape);
    }

    // An unreadable stored document is kept in the backup folder, and the user told, before
    // anything may replace it; the next save stores the tree that is shown.
    void unreadableDocumentIsKeptBeforeItIsReplaced()
    {
        BrowseFixture fx;
        const QString broken = QStringLiteral("<NODES><NODE Text=\"Trains\" Key=\"K1\"");
        fx.setStoredTree(broken);
        frmMain w;
        QCOMPARE(treeShape(tvwMain(w)), QStringList({"ROOT<:All Items", "NOCATEGORY<ROOT:Uncategorized"}));
        // Other boxes may have come up while the window opened, so only those with this title are
        // counted.
        int told = 0;
        for (const RecordedBox &box : TestAnswerer::boxes())
            told += box.title == QLatin1String("Category Tree");
        QCOMPARE(told, 1);
        // The copy is looked for before any save: opening the window alone has to make it.
        const QStringList kept = QDir(fx.folder() + "/Backup").entryList({"Tree-*.xml"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile file(fx.folder() + "/Backup/" + kept.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), broken);

        w.SaveCategories(); // the exit's save
        QVERIFY(fx.storedTree().contains("Uncategorized"));
        addCategory(w, "ROOT", "Fresh");
        w.SaveCategories();
        QVERIFY(fx.storedTree().contains("Fresh"));
        // The list of files is the same after two saves, so the broken text was copied once and
        // later saves added no further copy.
        QCOMPARE(QDir(fx.folder() + "/Backup").entryList({"Tree-*.xml"}, QDir::Files), kept);
    }

    // On a full disk the copy of an unreadable stored tree cannot be made: the user is told so, and
    // the stored text stays in the catalogue, even through changes, until a whole copy exists.
    void unreadableDocumentStaysWhileItsCopyFails()
    {
        BrowseFixture fx;
        const QString broken = QStringLiteral("<NODES><NODE Text=\"Trains\" Key=\"K1\"");
        fx.setStoredTree(broken);
        // The fault is set before the window is built, because the copy is attempted while the
        // window opens.
        SetWholeFileWriteFault(0, ENOSPC);
        frmMain w;
        QString told;
        for (const RecordedBox &box : TestAnswerer::boxes())
            if (box.title == QLatin1String("Category Tree"))
                told = box.prompt;
        QVERIFY2(told.contains(QStringLiteral("the disk is full")) && !told.contains(QStringLiteral("was kept in")),
                 qPrintable(told));
        // One save of the unchanged tree and one after a change: neither may overwrite the stored
        // text while there is no copy of it.
        w.SaveCategories();
        addCategory(w, "ROOT", "Fresh");
        w.SaveCategories();
        QCOMPARE(fx.storedTree(), broken);
        // The pattern with the leading dot and the Hidden filter also catch a hidden file left
        // over from the failed attempt.
        QCOMPARE(QDir(fx.folder() + "/Backup").entryList({"Tree-*", ".Tree-*"}, QDir::Files | QDir::Hidden),
                 QStringList());
        // With room again, the copy is made whole and only then is the text replaced.
        SetWholeFileWriteFault(-1, 0);
        // This one save does both steps: it makes the copy that failed before and then stores the
        // new tree, Fresh included.
        w.SaveCategories();
        QVERIFY(fx.storedTree().contains("Fresh"));
        const QStringList kept = QDir(fx.folder() + "/Backup").entryList({"Tree-*.xml"}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QFile file(fx.folder() + "/Backup/" + kept.first());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), broken);
    }

    // A stored tree nested far deeper than the view could follow opens cut to the maximum depth,
    // is saved and reopened the same, and the window closes.
    void deeplyNestedStoredTreeOpensAndCloses()
    {
        BrowseFixture fx;
        const int levels = 100000;
        // The document itself is flat. Its nodes are linked in one long chain by ParentKey alone:
        // K0 under ROOT, K1 under K0 and so on.
        QString stored = QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"x\" ParentKey=\"\"/>");
        for (int i = 0; i < levels; ++i)
            stored += QStringLiteral("<NODE Text=\"L%1\" Key=\"K%1\" Tag=\"x\" ParentKey=\"%2\"/>")
                          .arg(i)
                          .arg(i == 0 ? QStringLiteral("ROOT") : QStringLiteral("K%1").arg(i - 1));
        fx.setStoredTree(stored + QStringLiteral("</NODES>"));
        QStringList shape;
        {
            frmMain w;
            shape = treeShape(tvwMain(w));
            // The root and the whole chain are in the view, because a cut moves a node and does
            // not drop it.
            QCOMPARE(shape.size(), levels + 1);
            int depth = 0;
            // Walks from K998 up to the root. The 999 nodes from K998 to K0 and the root itself
            // make 1000 levels, the maximum. K999 would be on level 1001, so it is found directly
            // under the root instead.
            for (QTreeWidgetItem *n = FindNode(tvwMain(w), "K998"); n; n = n->parent())
                ++depth;
            QCOMPARE(depth, CategoryTreeDocument::kMaxDepth);
            QCOMPARE(NodeKey(FindNode(tvwMain(w), "K999")->parent()), QStringLiteral("ROOT"));
            w.SaveCategories();
        }
        // The first window is gone with the end of the block above, so this one can only have its
        // tree from the catalogue.
        frmMain again;
        QCOMPARE(treeShape(tvwMain(again)), shape);
    }

    // The stored tags are statements that would delete, drop or change the documents. What a
    // category lists must follow from its key, whatever its tag says: K1 gives A1, and NOCATEGORY
    // gives B1, whose category is empty. Both items must still be there at the end.
    void plantedTagIsNeverRun()
    {
        BrowseFixture fx;
        fx.addItem(filedItem("A1", "K1"));
        fx.addItem(filedItem("B1", ""));
        fx.setStoredTree(QStringLiteral(
            "<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"DELETE FROM [Documents];\" ParentKey=\"\">"
            "<NODE Text=\"Trains\" Key=\"K1\" Tag=\"DROP TABLE [Documents];\" ParentKey=\"ROOT\"/>"
            "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"UPDATE [Documents] SET [Title]='x';\" "
            "ParentKey=\"ROOT\"/></NODE></NODES>"));
        frmMain w;
        QCOMPARE(listedIds(w), QStringList({"A1", "B1"}));
        w.tvwMain_NodeClick(FindNode(tvwMain(w), "K1"));
        QCOMPARE(listedIds(w), QStringList({"A1"}));
        w.tvwMain_NodeClick(FindNode(tvwMain(w), "NOCATEGORY"));
        QCOMPARE(listedIds(w), QStringList({"B1"}));
        QCOMPARE(fx.itemCount(), 2);
        QCOMPARE(fx.titleOf("B1"), QStringLiteral("Title B1"));
    }

    void addAndRenameRules()
    {
        BrowseFixture fx;
        frmMain w;
        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), "ROOT"));
        // With the root selected, false is refused with a message and adds nothing, while true
        // adds a child below the root.
        w.AddSingleCategory(false);
        QCOMPARE(TestAnswerer::boxes().last().prompt,
                 QStringLiteral(
                     "Operation cannot be completed. Only sub-categories may be added to the root images directory."));
        QCOMPARE(TestAnswerer::boxes().last().title, QStringLiteral("Add Category"));
        w.AddSingleCategory(true);
        // The new node becomes the current one, and the label handler called below works on it.
        QTreeWidgetItem *added = tvwMain(w)->currentItem();
        QCOMPARE(added->text(0), QStringLiteral("New Category"));
        QCOMPARE(NodeKey(added->parent()), QStringLiteral("ROOT"));

        // The handlers answer through cancel, passed by reference. It is set to false before each
        // call, so that only the handler can have made it true.
        bool cancel = false;
        w.tvwMain_AfterLabelEdit(cancel, QStringLiteral("   "));
        QVERIFY(cancel);
        QCOMPARE(TestAnswerer::boxes().last().prompt, QStringLiteral("Category names may not be blank."));
        QCOMPARE(added->text(0), QStringLiteral("New Category"));

        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), "ROOT"));
        cancel = false;
        w.tvwMain_BeforeLabelEdit(cancel);
        QVERIFY(cancel);
        // Unlike the root, Uncategorized may be renamed: the edit is allowed to start and
        // bLabelEditing is set. The lower-case key finds the node all the same.
        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), "nocategory"));
        cancel = false;
        w.tvwMain_BeforeLabelEdit(cancel);
        QVERIFY(!cancel);
        QVERIFY(w.runFlags().bLabelEditing);
    }

    void deleteCategory_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("deleteItems");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remainingItems"); // id=category
        QTest::addColumn<QStringList>("remainingNodes");
        const QStringList all{"R1=", "T1=T", "S1=S", "D1=D", "O1=O"};
        const QStringList allNodes{"ROOT", "NOCATEGORY", "O", "T", "D", "S"};
        QTest::newRow("All Items, No") << "ROOT" << true << int(vb::vbNo) << all << allNodes;
        // With the root selected, all items are deleted even though deleteItems is false, and
        // every category stays, added ones included.
        QTest::newRow("All Items, Yes") << "ROOT" << false << int(vb::vbYes) << QStringList() << allNodes;
        // Only the items without a category go; the Uncategorized node itself stays.
        QTest::newRow("Uncategorized, Yes")
            << "NOCATEGORY" << true << int(vb::vbYes) << QStringList({"T1=T", "S1=S", "D1=D", "O1=O"}) << allNodes;
        QTest::newRow("subtree, No") << "T" << true << int(vb::vbNo) << all << allNodes;
        QTest::newRow("subtree, items deleted") << "T" << true << int(vb::vbYes) << QStringList({"R1=", "O1=O"})
                                                << QStringList({"ROOT", "NOCATEGORY", "O"});
        // Items that are kept lose their category: T1, S1 and D1 get an empty one, which makes
        // them uncategorized, while the nodes T, S and D are gone.
        QTest::newRow("subtree, items kept")
            << "T" << false << int(vb::vbYes) << QStringList({"R1=", "T1=", "S1=", "D1=", "O1=O"})
            << QStringList({"ROOT", "NOCATEGORY", "O"});
        QTest::newRow("leaf, items deleted")
            << "D" << true << int(vb::vbYes) << QStringList({"R1=", "T1=T", "S1=S", "O1=O"})
            << QStringList({"ROOT", "NOCATEGORY", "O", "T", "S"});
    }
    void deleteCategory()
    {
        QFETCH(QString, selected);
        QFETCH(bool, deleteItems);
        QFETCH(int, answer);
        QFETCH(QStringList, remainingItems);
        QFETCH(QStringList, remainingNodes);
        BrowseFixture fx;
        fx.setStoredTree(QStringLiteral(
            "<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
            "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
            "<NODE Text=\"Other\" Key=\"O\" Tag=\"c\" ParentKey=\"ROOT\"/>"
            "<NODE Text=\"Trains\" Key=\"T\" Tag=\"d\" ParentKey=\"ROOT\"><NODE Text=\"Steam\" Key=\"S\" Tag=\"e\" "
            "ParentKey=\"T\"><NODE Text=\"Deep\" Key=\"D\" Tag=\"f\" ParentKey=\"S\"/></NODE></NODE></NODE></NODES>"));
        // Each entry is an id and a category key. R1= splits into R1 and an empty string, which
        // makes an item without a category.
        for (const char *idAndKey : {"R1=", "T1=T", "S1=S", "D1=D", "O1=O"}) {
            const QStringList p = QString::fromLatin1(idAndKey).split('=');
            fx.addItem(filedItem(p[0], p[1]));
        }
        frmMain w;
        g.settings.DeleteCategoryImages = deleteItems;
        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), selected));
        // Queued first, because DeleteCategory asks its question and acts on the answer before it
        // returns.
        TestAnswerer::queueBoxAnswer(answer);
        w.DeleteCategory();
        QCOMPARE(TestAnswerer::boxes().last().title, QStringLiteral("Delete Confirmation"));

        QStringList items;
        // Ordering by rowid gives the items as they were added, which is the order of the expected
        // lists.
        auto rs = g.oConnection->query("SELECT [ID], [Category] FROM [Documents] ORDER BY rowid;");
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
            items << rs->field(0).toString() + '=' + rs->field(1).toString();
        QCOMPARE(items, remainingItems);
        QStringList nodes;
        for (const QString &s : treeShape(tvwMain(w)))
            nodes << s.section('<', 0, 0);
        // Both lists are sorted, since the test is about which nodes are left and not about where
        // they stand.
        std::sort(nodes.begin(), nodes.end());
        std::sort(remainingNodes.begin(), remainingNodes.end());
        QCOMPARE(nodes, remainingNodes);
        // The stored tree says the same once the delete went through.
        if (answer == vb::vbYes) {
            // The test has not saved anything itself, so in the rows that remove a branch this
            // shows that DeleteCategory stored the new tree.
            w.LoadCategories(true, "ROOT", false);
            QStringList stored;
            for (const QString &s : treeShape(tvwMain(w)))
                stored << s.section('<', 0, 0);
            std::sort(stored.begin(), stored.end());
            QCOMPARE(stored, remainingNodes);
        }
    }

    // The window keeps what the confirmation's check box says after Yes, deletes by it, and keeps
    // the setting it had after No.
    void deleteKeepsTheItemsChoice_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("remainingItems"); // id=category
        // The dialog's box starts at the setting and the test flips it. False becomes checked, so
        // Yes deletes T1 with its category. True becomes cleared, so T1 stays and loses its
        // category. After No, neither the items nor the setting may change.
        QTest::newRow("box checked, Yes") << false << true << QStringList({"R1=", "O1=O"});
        QTest::newRow("box cleared, Yes") << true << true << QStringList({"R1=", "T1=", "O1=O"});
        QTest::newRow("box checked, No") << false << false << QStringList({"R1=", "T1=T", "O1=O"});
    }
    void deleteKeepsTheItemsChoice()
    {
        QFETCH(bool, setting);
        QFETCH(bool, yes);
        QFETCH(QStringList, remainingItems);
        BrowseFixture fx;
        fx.setStoredTree(
            QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
                           "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
                           "<NODE Text=\"Other\" Key=\"O\" Tag=\"c\" ParentKey=\"ROOT\"/>"
                           "<NODE Text=\"Trains\" Key=\"T\" Tag=\"d\" ParentKey=\"ROOT\"/></NODE></NODES>"));
        for (const char *idAndKey : {"R1=", "T1=T", "O1=O"}) {
            const QStringList p = QString::fromLatin1(idAndKey).split('=');
            fx.addItem(filedItem(p[0], p[1]));
        }
        frmMain w;
        g.settings.DeleteCategoryImages = setting;
        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), "T"));
        // The result is kept for later because a failed QVERIFY inside the lambda would only leave
        // the lambda, and the test would go on.
        bool offered = false;
        WindowAnswerer::queue<frmDelete>([&](frmDelete &dialog) {
            auto *box = child<QCheckBox>(dialog, "chkDeleteImages");
            // isVisibleTo asks whether the box would show with the dialog, so the answer does not
            // depend on the dialog being on screen already.
            offered = box->isVisibleTo(&dialog) && box->isChecked() == setting;
            box->setChecked(!setting);
            child<QPushButton>(dialog, yes ? "cmdOK" : "cmdCancel")->click();
        });
        // The queued function runs during this call; offered stays false if the dialog never comes
        // up.
        w.DeleteCategory();
        QVERIFY(offered);
        QCOMPARE(g.settings.DeleteCategoryImages, yes ? !setting : setting);
        QStringList items;
        auto rs = g.oConnection->query("SELECT [ID], [Category] FROM [Documents] ORDER BY rowid;");
        for (rs->moveFirst(); !rs->isEOF(); rs->moveNext())
            items << rs->field(0).toString() + '=' + rs->field(1).toString();
        QCOMPARE(items, remainingItems);
    }

    // Deletes a branch of 1501 categories with an item in each, to show that a large number of
    // keys does not make the delete fail.
    void deleteOverManyCategoriesIsOneStatement()
    {
        BrowseFixture fx;
        frmMain w;
        const QString top = addCategory(w, "ROOT", "Top");
        QString parent = top;
        // A node with an even number goes under Top and the odd one after it goes under that node:
        // c0 under Top, c1 under c0, c2 under Top again. This gives 750 pairs.
        for (int i = 0; i < 1500; ++i)
            parent = addCategory(w, i % 2 ? parent : top, QStringLiteral("c%1").arg(i));
        g.oConnection->execute("BEGIN;");
        int n = 0;
        // A lambda held in auto could not call itself by name, so it is held in a std::function.
        // It adds one item for the node and then goes down into the children.
        std::function<void(QTreeWidgetItem *)> fill = [&](QTreeWidgetItem *node) {
            fx.addItem(filedItem(QStringLiteral("I%1").arg(++n), NodeKey(node)));
            for (int i = 0; i < node->childCount(); ++i)
                fill(node->child(i));
        };
        fill(FindNode(tvwMain(w), top));
        fx.addItem(filedItem("KEEP", ""));
        g.oConnection->execute("COMMIT;");
        // One item each for Top and its 1500 descendants, plus KEEP, which has no category and
        // must survive.
        QCOMPARE(fx.itemCount(), 1502);
        tvwMain(w)->setCurrentItem(FindNode(tvwMain(w), top));
        g.settings.DeleteCategoryImages = true;
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        const int boxes = TestAnswerer::boxes().size();
        w.DeleteCategory();
        QCOMPARE(TestAnswerer::boxes().size(), boxes + 1); // the question only, no error
        QCOMPARE(fx.itemCount(), 1);
        QCOMPARE(fx.titleOf("KEEP"), QStringLiteral("Title KEEP"));
        QVERIFY(!FindNode(tvwMain(w), top));
        // The catalogue must have lost the branch as well, without a separate save.
        QVERIFY(!fx.storedTree().contains("Top"));
    }

    // The keyboard moves the selection as a click does: the list, the count and the commands follow.
    void keyboardSelectsLikeAClick_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<bool>("insertCategory");
        QTest::addColumn<bool>("insertSubCategory");
        // The tree opens with All Items selected and its branches expanded, in the order All
        // Items, Other, Trains, Steam, Deep, Uncategorized. Down therefore reaches Other, and End
        // followed by Up reaches Deep, the innermost node.
        const QStringList all{"O1", "R1", "S1", "T1", "T2"};
        QTest::newRow("Down") << QStringList{"Down"} << "O" << QStringList{"O1"} << true << true << true;
        // Trains lists T1 and T2 but not S1, since items of a subcategory are not included.
        QTest::newRow("Down Down") << QStringList{"Down", "Down"} << "T" << QStringList{"T1", "T2"} << true << true
                                   << true;
        // Uncategorized accepts pasted items, but no subcategory can be added to it.
        QTest::newRow("End") << QStringList{"End"} << "NOCATEGORY" << QStringList{"R1"} << true << true << false;
        // The root lists everything and accepts only new subcategories: pasting and adding a
        // category on its own level are disabled.
        QTest::newRow("Down Home") << QStringList{"Down", "Home"} << "ROOT" << all << false << false << true;
        QTest::newRow("End Up") << QStringList{"End", "Up"} << "D" << QStringList() << true << true << true;
        QTest::newRow("type-ahead") << QStringList{"s"} << "S" << QStringList{"S1"} << true << true << true;
    }
    void keyboardSelectsLikeAClick()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, selected);
        QFETCH(QStringList, listed);
        QFETCH(bool, paste);
        QFETCH(bool, insertCategory);
        QFETCH(bool, insertSubCategory);
        BrowseFixture fx;
        fx.setStoredTree(QStringLiteral(
            "<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"a\" ParentKey=\"\">"
            "<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"b\" ParentKey=\"ROOT\"/>"
            "<NODE Text=\"Other\" Key=\"O\" Tag=\"c\" ParentKey=\"ROOT\"/>"
            "<NODE Text=\"Trains\" Key=\"T\" Tag=\"d\" ParentKey=\"ROOT\"><NODE Text=\"Steam\" Key=\"S\" Tag=\"e\" "
            "ParentKey=\"T\"><NODE Text=\"Deep\" Key=\"D\" Tag=\"f\" ParentKey=\"S\"/></NODE></NODE></NODE></NODES>"));
        for (const char *idAndKey : {"R1=", "T1=T", "T2=T", "S1=S", "O1=O"}) {
            const QStringList p = QString::fromLatin1(idAndKey).split('=');
            ItemSpec row = filedItem(p[0], p[1]);
            if (row.id == QLatin1String("T1")) { // a stored file: an item without one is not copied
                row.fileType = QStringLiteral("pdf");
                row.fileData = QByteArray("%PDF-1.4 plans");
                row.size = QString::number(row.fileData.size());
            }
            fx.addItem(row);
        }
        frmMain w;
        w.show();
        QCOMPARE(NodeKey(tvwMain(w)->currentItem()), QStringLiteral("ROOT"));
        // An item copied in All Items waits to be pasted.
        lstItemViewer(w)->selectionModel()->setCurrentIndex(
            lstItemViewer(w)->model()->index(3, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Row 3, counted from 0, is T1, because the list is in title order: O1, R1, S1, T1, T2.
        // The next check fails if that order changes.
        w.mnuEditCopy_Click();
        QCOMPARE(w.copiedItems(), QStringLiteral("T1"));

        tvwMain(w)->setFocus();
        for (const QString &key : keys) {
            if (key == "Down")
                QTest::keyClick(tvwMain(w), Qt::Key_Down);
            else if (key == "Up")
                QTest::keyClick(tvwMain(w), Qt::Key_Up);
            else if (key == "Home")
                QTest::keyClick(tvwMain(w), Qt::Key_Home);
            else if (key == "End")
                QTest::keyClick(tvwMain(w), Qt::Key_End);
            else
                QTest::keyClicks(tvwMain(w), key);
        }
        QCOMPARE(NodeKey(tvwMain(w)->currentItem()), selected);
        // The expected lists are in id order, so the ids are sorted too; the order on screen does
        // not matter here.
        QStringList ids = listedIds(w);
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, listed);
        QCOMPARE(stbMain(w)->Panels("IMAGECOUNT")->text(), QStringLiteral("Items: %1").arg(listed.size()));
        QCOMPARE(mnu(w, "mnuEditPaste")->isEnabled(), paste);
        QCOMPARE(mnu(w, "mnuEditAddCategory")->isEnabled(), insertCategory);
        QCOMPARE(mnu(w, "mnuEditAddSubCategory")->isEnabled(), insertSubCategory);
        QCOMPARE(tlbMain(w)->Buttons("PASTE")->isEnabled(), paste);

        // Ctrl+V on All Items finds Paste disabled: the copied item keeps its category.
        mnu(w, "mnuEditPaste")->trigger();
        // Where Paste was enabled, T1 has moved to the selected category. For Uncategorized that
        // is the empty string that storedKey gives; for All Items, T1 is still in T.
        QCOMPARE(fx.categoryOf("T1"), paste ? storedKey(selected) : QStringLiteral("T"));
    }

    void databaseSwitch_data()
    {
        QTest::addColumn<QString>("target"); // good, bad, no
        QTest::newRow("another catalogue") << "good";
        QTest::newRow("a file that is no catalogue") << "bad";
        QTest::newRow("answered No") << "no";
    }
    void databaseSwitch()
    {
        QFETCH(QString, target);
        BrowseFixture fx;
        fx.addItem(filedItem("OLD1", ""));
        frmMain w;
        // Mine exists only in the window so far, as nothing has been saved. The checks at the end
        // follow what becomes of it.
        const QString mine = addCategory(w, "ROOT", "Mine");
        const QString other = fx.folder() + "/other.mdb";
        if (target == "bad") {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("this is not a catalogue at all, just text");
        } else {
            // A second catalogue with one item, made beside the first.
            auto keep = std::move(g.oConnection);
            // The first connection waits in keep while g.oConnection serves the second file, so
            // that addItem puts NEW1 there.
            QVERIFY(CreateDatabase(other, false));
            QVERIFY(OpenDatabase(other));
            fx.addItem(filedItem("NEW1", ""));
            g.oConnection = std::move(keep);
            // The setting is put back along with the connection, so that both name the first
            // catalogue before the switch begins.
            g.settings.Database = fx.databasePath();
        }
        // Clears the boxes recorded while the window opened, so that the first one below is the
        // question asked by the switch.
        TestAnswerer::reset();
        // The file that is no catalogue is answered with Yes as well, so that opening it is really
        // tried and has to fail.
        TestAnswerer::queueBoxAnswer(target == "no" ? vb::vbNo : vb::vbYes);
        w.EstablishNewConnection(other);
        QCOMPARE(TestAnswerer::boxes().first().prompt,
                 QStringLiteral("Are you sure you want to close the current database?"));
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Database Connect"));
        QVERIFY(g.oConnection);
        if (target == "good") {
            QCOMPARE(g.oConnection->path(), other);
            QCOMPARE(listedIds(w), QStringList({"NEW1"}));
            QVERIFY(!FindNode(tvwMain(w), mine));
            QCOMPARE(stbMain(w)->Panels("DATABASE")->text(), QStringLiteral("other"));
            // The old catalogue got its tree before it was closed.
            auto back = db::Connection::open(fx.databasePath());
            QVERIFY(back->scalar("SELECT [XML] FROM [Tree];").toString().contains("Mine"));
        } else {
            // After a No or a failed attempt, the old catalogue is still connected and the window
            // still shows the category that was not saved.
            QCOMPARE(g.oConnection->path(), fx.databasePath());
            QVERIFY(FindNode(tvwMain(w), mine));
            QCOMPARE(fx.itemCount(), 1);
            QCOMPARE(fx.treeRows(), 0); // nothing was saved on the way
            // Fills the list from the catalogue again, which shows that the connection still works
            // and not just that old rows are on screen.
            w.LoadCategoryItems("ROOT", "");
            QCOMPARE(listedIds(w), QStringList({"OLD1"}));
        }
        // This holds for all three targets: no text may be left in the panel once the switch is
        // over or given up.
        QCOMPARE(stbMain(w)->Panels(1)->text(), QString());
    }
};

// The moc include stands after the class, because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code from there.
KALVET_TEST_MAIN(TestCategoryTree)
#include "tst_categorytree.moc"
