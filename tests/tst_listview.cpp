#include "mainwindow/ItemListFill.h"
#include "platform/db.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "support/testmain.h"

#include <QListView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>

namespace {

ListItem item(const QString &key, const QString &text, const QStringList &subItems = {})
{
    ListItem i;
    i.key = key;
    i.text = text;
    i.subItems = subItems;
    return i;
}

void fill(ListView &list, int count)
{
    for (int r = 0; r < count; ++r) {
        ListItem &i = list.Stage();
        i.key = QStringLiteral("K%1").arg(r);
        i.text = QStringLiteral("Item %1").arg(r, 5, 10, QLatin1Char('0'));
    }
    list.ShowStaged();
}

QStringList texts(const ListView &list, int column = 0)
{
    QStringList out;
    for (int r = 0; r < list.Count(); ++r)
        out << list.model()->index(r, column).data().toString();
    return out;
}

QStringList keys(const ListView &list, const std::vector<int> &rows)
{
    QStringList out;
    for (int r : rows)
        out << list.Key(r);
    return out;
}

QIcon solid(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

} // namespace

class TestListView : public QObject {
    Q_OBJECT
private slots:
    // Every column sorts in the user's order (case aside, accented letters with their base, as
    // the catalogue orders titles); equal texts keep the order they had, either way round.
    void sortsInTheUsersOrder_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::newRow("name ascending") << 0 << int(Qt::AscendingOrder);
        QTest::newRow("name descending") << 0 << int(Qt::DescendingOrder);
        QTest::newRow("sub-item ascending") << 2 << int(Qt::AscendingOrder);
    }
    void sortsInTheUsersOrder()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        const QStringList names = {QStringLiteral("zephyr"),
                                   QStringLiteral("Éclair"),
                                   QStringLiteral("alpine"),
                                   QStringLiteral("_Sidings"),
                                   QStringLiteral("eclair"),
                                   QStringLiteral("Ölberg"),
                                   QStringLiteral("O'Brien"),
                                   QStringLiteral("Alpine"),
                                   QStringLiteral("Straße"),
                                   QStringLiteral("z-scale"),
                                   QString()};
        ListView list;
        list.SetColumnHeaders({"Name", "A", "B"});
        for (int i = 0; i < names.size(); ++i)
            list.Add(item(QString::number(i), column == 0 ? names[i] : QString(),
                          {QString(), column == 2 ? names[i] : QString()}));
        QList<int> expected(names.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int c = db::compareNoCase(names[a], names[b]);
            return order == Qt::AscendingOrder ? c < 0 : c > 0;
        });
        list.Sort(column, Qt::SortOrder(order));
        QStringList got, want;
        for (int r = 0; r < list.Count(); ++r) {
            got << list.Key(r);
            want << QString::number(expected[r]);
        }
        QCOMPARE(got, want);
    }

    // A sort moves the rows, not the selection: the same items stay selected and current.
    void selectionStaysWithItsItems()
    {
        ListView list;
        list.SetColumnHeaders({"Name"});
        for (const char *name : {"delta", "alpha", "echo", "bravo", "charlie"})
            list.Add(item(QString::fromLatin1(name).toUpper(), QString::fromLatin1(name)));
        list.SetSelectedItem(list.FindKey("echo"));
        list.SetSelected(list.FindKey("bravo"), true);
        QCOMPARE(keys(list, list.SelectedRows()), (QStringList{"ECHO", "BRAVO"}));
        list.Sort(0, Qt::AscendingOrder);
        QCOMPARE(texts(list), (QStringList{"alpha", "bravo", "charlie", "delta", "echo"}));
        QCOMPARE(keys(list, list.SelectedRows()), (QStringList{"BRAVO", "ECHO"}));
        QCOMPARE(list.Key(list.SelectedItem()), QStringLiteral("ECHO"));
        // Not current any more: the first selected item in the list's order stands in.
        list.selectionModel()->setCurrentIndex(list.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        QCOMPARE(list.Key(list.SelectedItem()), QStringLiteral("BRAVO"));
        list.Remove(1);
        QCOMPARE(keys(list, list.SelectedRows()), (QStringList{"ECHO"}));
        QCOMPARE(list.FindKey("echo"), 3);
        QCOMPARE(list.FindKey("gone"), -1);
    }

    // Items filled in place reach the views in one step, and not before.
    void stagedItemsAppearTogether()
    {
        ListView list;
        list.SetColumnHeaders({"Name", "Size"});
        fill(list, 2);
        QSignalSpy inserted(list.model(), &QAbstractItemModel::rowsInserted);
        for (int i = 0; i < 3; ++i)
            list.Stage() = item(QStringLiteral("S%1").arg(i), QStringLiteral("Staged %1").arg(i), {"1 KB"});
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.StagedCount(), 3);
        QVERIFY(!list.model()->index(2, 0).isValid());
        list.ShowStaged();
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(inserted.first().at(2).toInt(), 4);
        QCOMPARE(list.Count(), 5);
        QCOMPARE(list.SubItem(4, 1), QStringLiteral("1 KB"));
        QCOMPARE(list.SubItem(4, 2), QString());
        // Staged items a sort or a removal would miss are shown first.
        list.Stage() = item(QStringLiteral("S9"), QStringLiteral("A first"));
        list.Sort(0, Qt::AscendingOrder);
        QCOMPARE(list.Count(), 6);
        QCOMPARE(list.Key(0), QStringLiteral("S9"));
        list.Clear();
        QCOMPARE(list.Count(), 0);
        QCOMPARE(list.StagedCount(), 0);
    }

    // The picture lists are the list's own: the thumbnails view shows the large one, the others the
    // small one; a position the list does not hold, or a detached list, shows nothing.
    // The details view gives every row one height, taken from a single row: a first row with no
    // small picture must not make the rows too low for the pictures of the others.
    void rowsAreAsTallAsAPicture()
    {
        ImageList small(QSize(16, 16));
        small.Add(QStringLiteral("BLUE"), solid(Qt::blue));
        int heights[2] = {0, 0};
        for (const bool firstPictured : {false, true}) {
            ListView list;
            list.SetColumnHeaders({"Name", "Size"});
            list.SetSmallIcons(&small);
            list.SetSmallIconSize(QSize(16, 16));
            for (int r = 0; r < 3; ++r) {
                ListItem i = item(QStringLiteral("K%1").arg(r), QStringLiteral("Item %1").arg(r), {"1 KB"});
                i.smallIcon = r > 0 || firstPictured ? 1 : 0;
                list.Add(i);
            }
            list.SetView(ListView::lvwReport);
            list.resize(300, 200);
            list.show();
            QVERIFY(QTest::qWaitForWindowExposed(&list));
            QTreeView *view = list.reportView();
            const int height = view->visualRect(list.model()->index(1, 0)).height();
            QCOMPARE(view->visualRect(list.model()->index(0, 0)).height(), height);
            QVERIFY2(height >= 16, qPrintable(QStringLiteral("rows %1 px high").arg(height)));
            heights[firstPictured ? 1 : 0] = height;
        }
        QCOMPARE(heights[0], heights[1]);
    }

    void picturesFollowTheView_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("large");
        QTest::newRow("thumbnails") << int(ListView::lvwIcon) << true;
        QTest::newRow("icons") << int(ListView::lvwSmallIcon) << false;
        QTest::newRow("list") << int(ListView::lvwList) << false;
        QTest::newRow("details") << int(ListView::lvwReport) << false;
    }
    void picturesFollowTheView()
    {
        QFETCH(int, view);
        QFETCH(bool, large);
        ImageList big(QSize(16, 16)), small(QSize(16, 16));
        big.Add(QStringLiteral("RED"), solid(Qt::red));
        small.Add(QStringLiteral("BLUE"), solid(Qt::blue));
        ListView list;
        list.SetColumnHeaders({"Name"});
        list.SetIcons(&big);
        list.SetSmallIcons(&small);
        ListItem pictured = item("P", "Pictured");
        pictured.icon = 1;
        pictured.smallIcon = 1;
        ListItem beyond = item("B", "Beyond");
        beyond.icon = 7;
        beyond.smallIcon = 7;
        list.Add(pictured);
        list.Add(beyond);
        list.SetView(view);
        const auto colourAt = [&](int row) {
            const QIcon icon = qvariant_cast<QIcon>(list.model()->index(row, 0).data(Qt::DecorationRole));
            return icon.isNull() ? QColor() : icon.pixmap(16, 16).toImage().pixelColor(8, 8);
        };
        QCOMPARE(colourAt(0), QColor(large ? Qt::red : Qt::blue));
        QCOMPARE(colourAt(1), QColor());
        (large ? list.SetIcons(nullptr) : list.SetSmallIcons(nullptr));
        QCOMPARE(colourAt(0), QColor());
    }

    // A drag carries each selected item's key once, in the list's order, whatever cells it holds.
    void dragCarriesTheSelectedKeys()
    {
        ListView list;
        list.SetColumnHeaders({"Name", "Size", "Type"});
        fill(list, 6);
        list.SetSelected(4, true);
        list.SetSelected(1, true);
        const QModelIndexList cells = list.selectionModel()->selectedIndexes();
        QCOMPARE(cells.size(), 6);
        std::unique_ptr<QMimeData> data(list.model()->mimeData(cells));
        QVERIFY(data->hasFormat(list.model()->mimeTypes().value(0)));
        QCOMPARE(QString::fromUtf8(data->data(list.model()->mimeTypes().value(0))), QStringLiteral("K1\nK4"));
    }

    // The rows a picture view shows are found from its viewport, wherever it was scrolled.
    void visibleRowsOfTheIconView()
    {
        ListView list;
        list.SetColumnHeaders({"Name"});
        list.SetLargeIconSize(QSize(64, 64));
        list.SetView(ListView::lvwIcon);
        fill(list, 2000);
        list.resize(500, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto [first, last] = list.VisibleRows();
        QCOMPARE(first, 0);
        QVERIFY2(last > 0 && last < 100, qPrintable(QString::number(last)));
        list.EnsureVisible(1500);
        std::tie(first, last) = list.VisibleRows();
        QVERIFY2(first <= 1500 && last >= 1500 && last - first < 100,
                 qPrintable(QStringLiteral("%1 to %2").arg(first).arg(last)));
        const QRect shown = list.iconView()->viewport()->rect();
        QVERIFY(shown.intersects(list.iconView()->visualRect(list.model()->index(first, 0))));
        QVERIFY(shown.intersects(list.iconView()->visualRect(list.model()->index(last, 0))));
    }

    // Thumbnails go to the rows the view shows first, then to the others in the list's order; a
    // sort during the load moves rows, and each thumbnail still finds its own item.
    void thumbnailsForTheShownRowsFirst()
    {
        ListView list;
        list.SetColumnHeaders({"Name"});
        list.SetLargeIconSize(QSize(64, 64));
        list.SetView(ListView::lvwIcon);
        fill(list, 600);
        list.resize(500, 400);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        ItemListFill::ThumbnailQueue queue;
        for (int r = 0; r < list.Count(); r += 2)
            queue.add(r, list.Key(r), 1000 + r);
        list.EnsureVisible(400);
        const auto [first, last] = list.VisibleRows();
        int row = -1;
        qint64 rowid = 0;
        QVERIFY(queue.takeNext(&list, row, rowid));
        QVERIFY(row >= first && row <= last);
        QCOMPARE(rowid, 1000 + row);

        list.EnsureVisible(0);
        list.Sort(0, Qt::DescendingOrder);
        QSet<qint64> taken{rowid};
        while (queue.takeNext(&list, row, rowid)) {
            QVERIFY(!taken.contains(rowid));
            taken.insert(rowid);
            // The item at the row handed over is the one the thumbnail was queued for.
            QCOMPARE(list.Key(row), QStringLiteral("K%1").arg(rowid - 1000));
        }
        QCOMPARE(taken.size(), 300);
        QVERIFY(queue.empty());
    }
};

KALVET_TEST_MAIN(TestListView)
#include "tst_listview.moc"
