/*
 * Checks the text form in which a category tree is stored, and the helpers that work on the tree
 * widget. The reading tests pass a document to Read and compare the flat, ordered records it
 * gives, some also its counts of orphans, duplicates and keyless nodes. Others nest Node values,
 * Write them and read the text back. The helper shape turns records into strings, so that one
 * comparison covers keys, parents, texts and order. The last test sorts and searches a real
 * QTreeWidget.
 */
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "support/testmain.h"

#include <QRegularExpression>
#include <QTreeWidget>

using namespace CategoryTreeDocument;

namespace {
// The counter lives as long as the program, so the number in a key depends on which tests ran
// before. Tests can rely on the GENERATED prefix, not on a particular number.
QString keyMaker()
{
    static int n = 0;
    return QStringLiteral("GENERATED%1").arg(++n);
}

// Builds four nodes on three levels: the root, Uncategorized and Trains below it, and Steam below
// Trains. The Trains text holds an ampersand, angle brackets and both kinds of quotes, so it is
// only read back whole if Write escapes it properly.
Node tree()
{
    Node root{kRootText, kRootKey, RootTag(), {}};
    root.children.append(Node{kNoCategoryText, kNoCategoryKey, NoCategoryTag(), {}});
    Node trains{QStringLiteral("Trains & <Track> \"HO\" 'scale'"),
                QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAA"),
                CategoryTag(QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAA")),
                {}};
    trains.children.append(Node{QStringLiteral("Steam"),
                                QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBB"),
                                CategoryTag(QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBB")),
                                {}});
    // The list stores a copy, so trains must have its child before this line; one added to it
    // afterwards would not reach root.
    root.children.append(trains);
    return root;
}

// Gives one string for each record as key, parent and text, for example K1<ROOT:Lost. The root has
// an empty parent. Tags are left out, so a test that cares about them has to compare them itself.
QStringList shape(const ReadResult &r)
{
    QStringList out;
    for (const Record &rec : r.nodes)
        out << rec.Key + QLatin1Char('<') + rec.ParentKey + QLatin1Char(':') + rec.Text;
    return out;
}
} // namespace

class TestCategoryDocument : public QObject {
    Q_OBJECT
private slots:
    void writesTheStoredForm()
    {
        const QString xml = Write({tree()});
        QVERIFY(!xml.contains(QLatin1String("<?xml")));
        QVERIFY(xml.startsWith(QLatin1String("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" "
                                             "Tag=\"SELECT * FROM [Documents] ORDER BY [Title];\" ParentKey=\"\">")));
        QVERIFY(
            xml.contains(QLatin1String("<NODE Text=\"Uncategorized\" Key=\"NOCATEGORY\" Tag=\"SELECT * FROM "
                                       "[Documents] WHERE [Category]='' ORDER BY [Title];\" ParentKey=\"ROOT\"/>")));
        // Every NODE has exactly the four attributes, in their order.
        const QRegularExpression node(QStringLiteral(
            "<NODE( [A-Za-z]+)=\"[^\"]*\"( [A-Za-z]+)=\"[^\"]*\"( [A-Za-z]+)=\"[^\"]*\"( [A-Za-z]+)=\"[^\"]*\"/?>"));
        // A bare double quote inside a value would spoil the match, so the pattern also depends on
        // the quotes in the Trains text being escaped.
        auto it = node.globalMatch(xml);
        int count = 0;
        while (it.hasNext()) {
            const auto m = it.next();
            QCOMPARE(QStringList({m.captured(1), m.captured(2), m.captured(3), m.captured(4)}),
                     QStringList({" Text", " Key", " Tag", " ParentKey"}));
            ++count;
        }
        QCOMPARE(count, 4);
        // The pattern passes over a node that does not fit it, so this plain count is needed to
        // show that there is no fifth one.
        QCOMPARE(xml.count(QLatin1String("<NODE ")), 4);
    }

    void roundTripKeepsEverything()
    {
        const QString xml = Write({tree()});
        const ReadResult r = Read(xml, keyMaker);
        QVERIFY(r.parsed);
        QVERIFY(!r.repaired());
        QCOMPARE(shape(r), QStringList({"ROOT<:All Items", "NOCATEGORY<ROOT:Uncategorized",
                                        "AAAAAAAAAAAAAAAAAAAAAAAAA<ROOT:Trains & <Track> \"HO\" 'scale'",
                                        "BBBBBBBBBBBBBBBBBBBBBBBBB<AAAAAAAAAAAAAAAAAAAAAAAAA:Steam"}));
        QCOMPARE(r.nodes[3].Tag,
                 QStringLiteral("SELECT * FROM [Documents] WHERE [Category]='BBBBBBBBBBBBBBBBBBBBBBBBB';"));
        // Writing what was read gives the same text again.
        Node root{r.nodes[0].Text, r.nodes[0].Key, r.nodes[0].Tag, {}};
        // Records come parent first: index 0 is the root, 1 and 2 are its children, and 3 belongs
        // to 2.
        root.children.append(Node{r.nodes[1].Text, r.nodes[1].Key, r.nodes[1].Tag, {}});
        Node a{r.nodes[2].Text, r.nodes[2].Key, r.nodes[2].Tag, {}};
        a.children.append(Node{r.nodes[3].Text, r.nodes[3].Key, r.nodes[3].Tag, {}});
        root.children.append(a);
        QCOMPARE(Write({root}), xml);
    }

    void lenientRead_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("orphans");
        QTest::addColumn<int>("duplicates");
        // The root element is left open here. A row that closes it at its end nests its nodes
        // inside it; a row that closes it at once lists them beside it, so that ParentKey alone
        // gives their place.
        const QString head = QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"t\" ParentKey=\"\">");
        QTest::newRow("orphan under All Items")
            << head + "<NODE Text=\"Lost\" Key=\"K1\" Tag=\"t\" ParentKey=\"GONE\"/></NODE></NODES>"
            << QStringList({"ROOT<:All Items", "K1<ROOT:Lost"}) << 1 << 0;
        // Keys are compared without regard to case and the first node wins: abc stays and ABC
        // counts as one duplicate. The child names ABC as its parent and ends up under abc, in the
        // spelling of the node that was kept.
        QTest::newRow("duplicate key in other case skipped, its child kept")
            << head
                   + "<NODE Text=\"A\" Key=\"abc\" Tag=\"t\" ParentKey=\"ROOT\"/>"
                     "<NODE Text=\"A again\" Key=\"ABC\" Tag=\"t\" ParentKey=\"ROOT\"><NODE Text=\"Child\" Key=\"C\" "
                     "Tag=\"t\" ParentKey=\"ABC\"/></NODE></NODE></NODES>"
            << QStringList({"ROOT<:All Items", "abc<ROOT:A", "C<abc:Child"}) << 0 << 1;
        // Read puts parents ahead of their children, so P comes before C although it is listed
        // after it. The links were sound, so no orphan is counted.
        QTest::newRow("child listed before its parent")
            << head
                   + "</NODE><NODE Text=\"Child\" Key=\"C\" Tag=\"t\" ParentKey=\"P\"/><NODE Text=\"Parent\" Key=\"P\" "
                     "Tag=\"t\" ParentKey=\"ROOT\"/></NODES>"
            << QStringList({"ROOT<:All Items", "P<ROOT:Parent", "C<P:Child"}) << 0 << 0;
        // X and Y name each other as parent. One cut is enough: X, listed first, moves under ROOT
        // and counts as an orphan, and Y stays below X.
        QTest::newRow("parent cycle cut under All Items")
            << head
                   + "</NODE><NODE Text=\"X\" Key=\"X\" Tag=\"t\" ParentKey=\"Y\"/><NODE Text=\"Y\" Key=\"Y\" "
                     "Tag=\"t\" ParentKey=\"X\"/></NODES>"
            << QStringList({"ROOT<:All Items", "X<ROOT:X", "Y<X:Y"}) << 1 << 0;
        // K1 counts as an orphan even though the root made for it has the very key that K1 names
        // as its parent.
        QTest::newRow("missing root made for the orphans")
            << QStringLiteral("<NODES><NODE Text=\"Lost\" Key=\"K1\" Tag=\"t\" ParentKey=\"ROOT\"/></NODES>")
            << QStringList({"ROOT<:All Items", "K1<ROOT:Lost"}) << 1 << 0;
        QTest::newRow("All Items caught in a parent cycle goes back to the top")
            << QStringLiteral("<NODES><NODE Text=\"A\" Key=\"a\" Tag=\"t\" ParentKey=\"ROOT\"/>"
                              "<NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"t\" ParentKey=\"a\"/></NODES>")
            << QStringList({"ROOT<:All Items", "a<ROOT:A"}) << 1 << 0;
        // Two cuts are needed: ROOT leaves its parent Y for the top, and X leaves the cycle to go
        // under ROOT. Y stays below X.
        QTest::newRow("All Items below a parent cycle")
            << QStringLiteral("<NODES><NODE Text=\"X\" Key=\"X\" Tag=\"t\" ParentKey=\"Y\"/>"
                              "<NODE Text=\"Y\" Key=\"Y\" Tag=\"t\" ParentKey=\"X\"/>"
                              "<NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"t\" ParentKey=\"Y\"/></NODES>")
            << QStringList({"ROOT<:All Items", "X<ROOT:X", "Y<X:Y"}) << 2 << 0;
        QTest::newRow("parent key in other case")
            << head + "<NODE Text=\"A\" Key=\"AB\" Tag=\"t\" ParentKey=\"root\"/></NODE></NODES>"
            << QStringList({"ROOT<:All Items", "AB<ROOT:A"}) << 0 << 0;
    }
    void lenientRead()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, expected);
        QFETCH(int, orphans);
        QFETCH(int, duplicates);
        const ReadResult r = Read(xml, keyMaker);
        QVERIFY(r.parsed);
        QCOMPARE(shape(r), expected);
        QCOMPARE(r.orphans, orphans);
        QCOMPARE(r.duplicates, duplicates);
    }

    // A damaged or foreign document may nest its nodes far deeper than any user would: reading
    // it must neither exhaust the stack nor take long, and what it gives must fit the tree view.
    void deepTreesAreCutToTheMaximumDepth_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<int>("levels");
        const int levels = 100000;
        QString chain = QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"t\" ParentKey=\"\"/>");
        for (int i = 0; i < levels; ++i)
            chain += QStringLiteral("<NODE Text=\"L%1\" Key=\"K%1\" Tag=\"t\" ParentKey=\"%2\"/>")
                         .arg(i)
                         .arg(i == 0 ? QStringLiteral("ROOT") : QStringLiteral("K%1").arg(i - 1));
        QTest::newRow("a chain of parent keys") << chain + QStringLiteral("</NODES>") << levels;
        // Here the elements themselves are nested, not just linked by key. The closing tags number
        // nested + 1 because the root element is open too.
        const int nested = 30000;
        QString elements = QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"t\" ParentKey=\"\">");
        for (int i = 0; i < nested; ++i)
            elements += QStringLiteral("<NODE Text=\"L%1\" Key=\"K%1\" Tag=\"t\" ParentKey=\"%2\">")
                            .arg(i)
                            .arg(i == 0 ? QStringLiteral("ROOT") : QStringLiteral("K%1").arg(i - 1));
        QTest::newRow("nested elements") << elements + QStringLiteral("</NODE>").repeated(nested + 1) + "</NODES>"
                                         << nested;
    }
    // If kMaxDepth is 1000, K998 is the last node that fits, and the cuts fall on K999, K1998 and
    // so on, every 999 nodes. That makes 99999 / 999 = 100 orphans for the long chain and 29999 /
    // 999 = 30 for the nested elements. No node may be lost by the cuts.
    void deepTreesAreCutToTheMaximumDepth()
    {
        QFETCH(QString, xml);
        QFETCH(int, levels);
        const ReadResult r = Read(xml, keyMaker);
        QVERIFY(r.parsed);
        QCOMPARE(r.nodes.size(), levels + 1);
        QCOMPARE(r.duplicates, 0);
        // Each cut moves the node one level past the maximum under All Items (to the second level),
        // so the chain is cut every kMaxDepth - 1 levels.
        QCOMPARE(r.orphans, (levels - 1) / (kMaxDepth - 1));
        // Depth counts from 1 at the top. The loop also checks that each parent's record comes
        // before its children's, which the rebuilding below relies on.
        QHash<QString, int> depth;
        int deepest = 0;
        for (const Record &rec : r.nodes) {
            QVERIFY(rec.ParentKey.isEmpty() || depth.contains(rec.ParentKey));
            const int d = rec.ParentKey.isEmpty() ? 1 : depth.value(rec.ParentKey) + 1;
            depth.insert(rec.Key, d);
            deepest = qMax(deepest, d);
        }
        QCOMPARE(deepest, kMaxDepth);
        QCOMPARE(depth.value(QStringLiteral("K%1").arg(kMaxDepth - 1)), 2); // the first node cut

        // What was read is written and read back as it is. The nodes are built from the leaves up,
        // so that each child is whole before it is copied into its parent.
        QList<Node> top;
        QHash<QString, QList<int>> childrenOf;
        for (int i = 0; i < r.nodes.size(); ++i)
            childrenOf[r.nodes[i].ParentKey].append(i);
        QList<Node> built(r.nodes.size());
        // Going backwards works because parents come first in r.nodes: the children of a node have
        // higher indexes and are already built.
        for (qsizetype i = r.nodes.size() - 1; i >= 0; --i) {
            const Record &rec = r.nodes[i];
            built[i] = Node{rec.Text, rec.Key, rec.Tag, {}};
            for (int c : childrenOf.value(rec.Key))
                built[i].children.append(built[c]);
        }
        for (int t : childrenOf.value(QString()))
            top.append(built[t]);
        const ReadResult again = Read(Write(top), keyMaker);
        // The text written has a branch of exactly kMaxDepth levels, so this also shows that the
        // maximum itself is allowed.
        QVERIFY(!again.repaired());
        QCOMPARE(shape(again), shape(r));
    }

    void unreadableText()
    {
        const ReadResult r = Read(QStringLiteral("<NODES><NODE Text=\"A\" Key=\"K\""), keyMaker);
        QVERIFY(!r.parsed);
        QVERIFY(r.nodes.isEmpty());
    }

    void keylessNodeGetsAKey()
    {
        const ReadResult r =
            Read(QStringLiteral("<NODES><NODE Text=\"All Items\" Key=\"ROOT\" Tag=\"\" ParentKey=\"\">"
                                "<NODE Text=\"Nameless\" Tag=\"\" ParentKey=\"ROOT\"/></NODE></NODES>"),
                 keyMaker);
        QCOMPARE(r.keyless, 1);
        QCOMPARE(r.nodes.size(), 2);
        QVERIFY(r.nodes[1].Key.startsWith(QLatin1String("GENERATED")));
        QCOMPARE(r.nodes[1].ParentKey, QStringLiteral("ROOT"));
    }

    // Children go in out of order on two levels and one branch is collapsed, to see that SortAll
    // reaches both levels and leaves the expanded state and the current item alone.
    void treeNodesSortAndLookUp()
    {
        QTreeWidget tree;
        auto *root = new CategoryNode("ROOT", "All Items");
        tree.addTopLevelItem(root);
        auto *b = new CategoryNode("KB", "banana");
        auto *a = new CategoryNode("KA", "Apple");
        auto *c = new CategoryNode("KC", "cherry");
        root->addChildren({c, b, a});
        auto *a2 = new CategoryNode("KA2", "zeta");
        auto *a1 = new CategoryNode("KA1", "Alpha");
        a->addChildren({a2, a1});
        tree.expandAll();
        a->setExpanded(false);
        tree.setCurrentItem(b);

        CategoryTree::SortAll(&tree);
        QStringList order;
        for (int i = 0; i < root->childCount(); ++i)
            order << root->child(i)->text(0);
        QCOMPARE(order, QStringList({"Apple", "banana", "cherry"}));
        QCOMPARE(a->child(0)->text(0), QStringLiteral("Alpha"));
        QVERIFY(!a->isExpanded());
        QVERIFY(root->isExpanded());
        QCOMPARE(tree.currentItem(), b);

        QCOMPARE(CategoryTree::FindNode(&tree, "ka1"), a1);
        QCOMPARE(CategoryTree::FindNode(&tree, "nothing"), nullptr);
        // AppendAllChildren leaves out the node it is given, so the caller puts that key in first.
        // Children come ahead of their parent, KA1 and KA2 before KA, and each key is followed by
        // a comma, the last one included.
        QString keys = "ROOT,";
        CategoryTree::AppendAllChildren(root, keys);
        QCOMPARE(keys, QStringLiteral("ROOT,KA1,KA2,KA,KB,KC,"));
    }
};

KALVET_TEST_MAIN(TestCategoryDocument)
#include "tst_categorydocument.moc"
