// The catalogue module without a user: its messages go to a recording double of ICatalogueUser,
// and its operations (find, rename, move, delete, categories, stored tree, switching catalogues)
// are checked against a real catalogue file, failures injected by triggers on the table.
#include "support/testmain.h"

#include "core/Globals.h"
#include "core/ICatalogueUser.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "support/browsefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Stands in for the user: records each message and answers it from a queue (else OK).
class RecordingUser : public ICatalogueUser {
public:
    // The member order matters: tell fills this by position as prompt, title, style, while its own
    // parameters come as prompt, style, title.
    struct Message {
        QString prompt, title;
        int style = 0;
    };
    QList<Message> messages;
    QList<int> answers;
    // Answers are used up from the front, one per message. With the queue empty it returns vbOK,
    // so a test that queues nothing never blocks on a question.
    int tell(const QString &prompt, int style, const QString &title) override
    {
        messages.append({prompt, title, style});
        return answers.isEmpty() ? int(vb::vbOK) : answers.takeFirst();
    }
};

// Makes every change of the row with that ID fail, as a full disk would.
void failOn(const QString &id, const char *what)
{
    // RAISE(ABORT) undoes the whole statement that touched the row, so a statement covering many
    // items fails because of this one. The ID is pasted into both the trigger's name and a quoted
    // literal, so it must contain no apostrophe or bracket. For R2 and UPDATE the trigger is named
    // fail_R2_UPDATE.
    g.oConnection->execute(QStringLiteral("CREATE TRIGGER [fail_%1_%2] BEFORE %2 ON [Documents] WHEN old.[ID]='%1' "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;")
                               .arg(id, QLatin1String(what)));
}

// Keeps the order of the hits, so comparing the result checks the sorting as well.
QStringList ids(const QList<FoundItem> &found)
{
    QStringList out;
    for (const FoundItem &f : found)
        out << f.id;
    return out;
}

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
    // Created anew by init for each test function and each data row, so rows, triggers and files
    // of one run do not reach the next.
    BrowseFixture *m_fx = nullptr;
    RecordingUser m_user;
    // The user that was registered before the test, put back by cleanup.
    ICatalogueUser *m_before = nullptr;

private slots:
    void initTestCase()
    {
        // Points the XDG configuration folder into a temporary directory before the first test, so
        // that settings looked up there do not come from, or end up in, the configuration of
        // whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        TestAnswerer::reset();
        // Empties the messages and answers of the previous test while the object keeps its
        // address. The user is registered before the fixture is built, so messages raised during
        // that setup are recorded as well.
        m_user = RecordingUser();
        m_before = SetCatalogueUser(&m_user);
        m_fx = new BrowseFixture;
        QVERIFY(m_fx->isValid());
    }

    void cleanup()
    {
        // Runs in the reverse order of init: the fixture goes while the recording user is still
        // registered, and the earlier user comes back last.
        delete m_fx;
        m_fx = nullptr;
        SetCatalogueUser(m_before);
    }

    // The database module's messages reach the registered user, never a message box of its own.
    void messagesGoToTheUser()
    {
        // The fixture's catalogue already exists at this path, so creating it is refused, which
        // yields the first message. The backup below yields the second.
        QVERIFY(!CreateDatabase(m_fx->databasePath(), false));
        g.settings.Database = m_fx->databasePath();
        BackupDatabase(false, QString());
        QCOMPARE(m_user.messages.size(), 2);
        QCOMPARE(m_user.messages.at(0).title, QStringLiteral("File Exists"));
        QCOMPARE(
            m_user.messages.at(0).prompt,
            QStringLiteral("Operation cannot be completed. The specified database file already exists on the system."));
        QCOMPARE(m_user.messages.at(0).style, int(vb::vbOKOnly | vb::vbCritical));
        QCOMPARE(m_user.messages.at(1).title, QStringLiteral("Database Backup"));
        QCOMPARE(m_user.messages.at(1).prompt, QStringLiteral("Database has been backed up successfully."));
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    void find_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QStringList>("found"); // in order
        // "Guide to Signals" sorts before "Locomotive Guide", which puts C first. B and A share
        // that title and are ordered by category, K1 before K2.
        QTest::newRow("word in titles, by title then category") << "Title"
                                                                << "guide" << true << QStringList{"C", "B", "A"};
        // Without partial matching the whole title must agree, apart from letter case, so C is not
        // found although it contains the word.
        QTest::newRow("exact, any letter case") << "Title"
                                                << "locomotive GUIDE" << false << QStringList{"B", "A"};
        QTest::newRow("apostrophe") << "Title"
                                    << "O'Brien's Yard" << false << QStringList{"D"};
        // In LIKE an underscore matches any one character, so 5_0 finds the 500 in E. F is the
        // counterexample: its 50% has no 0 in the third place.
        QTest::newRow("underscore is the engine's wildcard") << "Title"
                                                             << "5_0" << true << QStringList{"E"};
        QTest::newRow("publisher") << "Publisher"
                                   << "kalm" << true << QStringList{"A"};
        QTest::newRow("no hit") << "Genre"
                                << "Horror" << false << QStringList{};
    }

    void find()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        QFETCH(QStringList, found);
        ItemSpec a = item(QStringLiteral("A"), QStringLiteral("Locomotive Guide"), QStringLiteral("K2"));
        a.publisher = QStringLiteral("Kalmbach");
        m_fx->addItem(a);
        m_fx->addItem(item(QStringLiteral("B"), QStringLiteral("Locomotive Guide"), QStringLiteral("K1")));
        m_fx->addItem(item(QStringLiteral("C"), QStringLiteral("Guide to Signals")));
        m_fx->addItem(item(QStringLiteral("D"), QStringLiteral("O'Brien's Yard")));
        m_fx->addItem(item(QStringLiteral("E"), QStringLiteral("500 Freight Cars")));
        m_fx->addItem(item(QStringLiteral("F"), QStringLiteral("50% Off Sale")));
        QCOMPARE(ids(FindItems(column, text, partial)), found);
    }

    void findRefusesOtherColumns()
    {
        // A column name cannot be bound as a parameter and becomes part of the SQL text, so a name
        // that is not one of the searchable columns has to raise an error.
        QVERIFY_THROWS_EXCEPTION(VbError, FindItems(QStringLiteral("Title] OR 1=1 --"), QStringLiteral("x"), false));
    }

    // Each item is renamed on its own: a failing one keeps its title and is reported; the others go on.
    void renameGoesOnAfterAFailure()
    {
        for (const char *id : {"R1", "R2", "R3"})
            m_fx->addItem(item(QLatin1String(id), QStringLiteral("Old")));
        failOn(QStringLiteral("R2"), "UPDATE");
        QList<int> failures;
        // Both callbacks get the item's position in the list, not its ID. The first supplies the
        // new title, so R1 becomes "New 0" and R3 "New 2"; a failure does not shift the numbers of
        // the items after it.
        const int renamed = RenameItems(
            {QStringLiteral("R1"), QStringLiteral("R2"), QStringLiteral("R3")},
            [](int i) { return QStringLiteral("New %1").arg(i); }, [&](int i) { failures << i; });
        QCOMPARE(renamed, 2);
        QCOMPARE(failures, QList<int>{1});
        QCOMPARE(m_fx->titleOf(QStringLiteral("R1")), QStringLiteral("New 0"));
        QCOMPARE(m_fx->titleOf(QStringLiteral("R2")), QStringLiteral("Old"));
        QCOMPARE(m_fx->titleOf(QStringLiteral("R3")), QStringLiteral("New 2"));
        // The failure is shown once in a message box, caught by TestAnswerer, and its text ends
        // with the routine that raised it.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(
            QStringLiteral("Location: Tovrin - basDatabase.PerformTransaction")));
        // A transaction left open by the failed item would swallow or block later changes, so none
        // may remain.
        QVERIFY(!g.oConnection->inTransaction());
    }

    void renameCandidates()
    {
        m_fx->addItem(item(QStringLiteral("A"), QStringLiteral("One")));
        ItemSpec link = item(QStringLiteral("B"), QStringLiteral("www.trains.com"));
        // Type 4 is what marks an item as a web link in the loop below; its title that looks like
        // an address is not put to a separate test.
        link.type = 4;
        m_fx->addItem(link);
        m_fx->addItem(item(QStringLiteral("C"), QStringLiteral("Three")));
        QCOMPARE(CatalogueItemCount(), 3);
        // With true as the second argument the whole catalogue is returned and the empty list is
        // no error, in contrast to the last check of this test.
        const QList<RenameCandidate> all = RenameCandidates({}, true);
        QCOMPARE(all.size(), 3);
        for (const RenameCandidate &c : all)
            QCOMPARE(c.isWebLink, c.id == QLatin1String("B"));
        QCOMPARE(RenameCandidates({QStringLiteral("C"), QStringLiteral("A")}, false).size(), 2);
        // Many selected IDs go through a key table.
        QStringList many{QStringLiteral("C")};
        for (int i = 0; i < 1200; ++i)
            many << QStringLiteral("none%1").arg(i);
        // Of the 1201 IDs asked for, C is the one that exists; the unknown ones are passed over
        // without an error.
        QCOMPARE(RenameCandidates(many, false).size(), 1);
        // Nothing selected: the empty condition is refused.
        QVERIFY_THROWS_EXCEPTION(VbError, RenameCandidates({}, false));
    }

    // Moving many items: a failing item stays, is named and reported; the rest of its batch and
    // the other batches move.
    void moveItems()
    {
        QStringList all;
        {
            // One transaction around all 1200 inserts spares a commit for each row. It is
            // committed before the trigger is made and the move starts.
            db::Transaction t(*g.oConnection);
            for (int i = 0; i < 1200; ++i) {
                // Padding to four digits makes the number in the ID equal the position in the
                // list, so M0700 is the item at index 700.
                all << QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0'));
                m_fx->addItem(item(all.last(), QStringLiteral("T"), QStringLiteral("FROM")));
            }
            t.commit();
        }
        failOn(QStringLiteral("M0700"), "UPDATE");
        QList<int> failures;
        QList<int> progressAt;
        // The last callback receives the index at which the next batch starts. It returns true
        // each time here, and the move runs through to the end.
        MoveItems(
            all, QStringLiteral("TO"), [&](int i) { failures << i; },
            [&](int from) {
                progressAt << from;
                return true;
            });
        QCOMPARE(failures, QList<int>{700});
        // The neighbours of the failing item share its batch or adjoin it, so their having moved
        // shows that a failed batch is not given up as a whole.
        QCOMPARE(m_fx->categoryOf(QStringLiteral("M0700")), QStringLiteral("FROM"));
        QCOMPARE(m_fx->categoryOf(QStringLiteral("M0699")), QStringLiteral("TO"));
        QCOMPARE(m_fx->categoryOf(QStringLiteral("M0701")), QStringLiteral("TO"));
        QCOMPARE(
            g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Category]='TO';")).toInt(),
            1199);
        // Progress before every batch, each of at most 100 items.
        QCOMPARE(progressAt.value(0, -1), 0);
        // The starts must rise by 1 to 100 each time. The exact steps are not checked; equal steps
        // of 100 would give 0, 100, 200 and so on up to 1100.
        for (int i = 1; i < progressAt.size(); ++i)
            QVERIFY2(progressAt[i] > progressAt[i - 1] && progressAt[i] - progressAt[i - 1] <= 100,
                     qPrintable(QStringLiteral("%1 then %2").arg(progressAt[i - 1]).arg(progressAt[i])));
        // The same limit for the last batch, which has no later start to measure it against.
        QVERIFY(all.size() - progressAt.last() <= 100);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // The two special nodes are stored as an empty category, whatever their letter case; other
        // keys are stored as they are.
        QCOMPARE(StoredCategoryOf(QStringLiteral("root")), QString());
        QCOMPARE(StoredCategoryOf(QStringLiteral("NoCategory")), QString());
        QCOMPARE(StoredCategoryOf(QStringLiteral("ABC")), QStringLiteral("ABC"));
    }

    // Deleting stops at the first failure, reported once; what was not deleted stays. The batches
    // are sized by the clock: the failing one starts at most 100 items before the failing item.
    void deleteStopsAtTheFirstFailure_data()
    {
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("failingAt"); // -1: none
        QTest::addColumn<int>("deleted");   // at least; exactly when nothing fails, or the first item does
        QTest::newRow("all deleted") << 1200 << -1 << 1200;
        // The batch with item 750 is undone as a whole and starts at most 100 items before it, so
        // at least 750 - 100 = 650 items are gone, and never more than 750.
        QTest::newRow("failure in a later batch") << 1200 << 750 << 650;
        QTest::newRow("200 on a full disk") << 200 << 0 << 0;
    }

    void deleteStopsAtTheFirstFailure()
    {
        QFETCH(int, items);
        QFETCH(int, failingAt);
        QFETCH(int, deleted);
        QStringList all;
        {
            db::Transaction t(*g.oConnection);
            for (int i = 0; i < items; ++i) {
                all << QStringLiteral("D%1").arg(i, 4, 10, QLatin1Char('0'));
                m_fx->addItem(item(all.last(), QStringLiteral("T")));
            }
            t.commit();
        }
        if (failingAt >= 0)
            failOn(all.at(failingAt), "DELETE");
        const int done = DeleteItems(all);
        // With a failure in the middle the count depends on where the batches happened to be cut,
        // so a range is accepted. When nothing fails, or the first item does, the count is exact.
        if (failingAt > 0)
            QVERIFY2(done >= deleted && done <= failingAt, qPrintable(QString::number(done)));
        else
            QCOMPARE(done, deleted);
        // From here on the count actually reached replaces the table's lower limit, so the checks
        // below are exact in each case.
        deleted = done;
        QCOMPARE(m_fx->itemCount(), items - deleted);
        // Samples every 97th item. Deletion follows the order of the list, so precisely the first
        // items are gone, and a null title means the row no longer exists.
        for (int i = 0; i < items; i += 97)
            QCOMPARE(m_fx->titleOf(all.at(i)).isNull(), i < deleted);
        QCOMPARE(TestAnswerer::boxes().size(), failingAt >= 0 ? 1 : 0);
        QVERIFY(!g.oConnection->inTransaction());
    }

    // A category's items and the stored tree change together, or neither does.
    void deleteCategoryItems_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("deleteItems");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("left"); // ID:category of the items left
        // The test passes K1 and K2 as the categories concerned, so A and B lose their category,
        // while C in K3 and the already uncategorized D stay as they are.
        QTest::newRow("to uncategorized") << "K1" << false << false << QStringList{"A:", "B:", "C:K3", "D:"};
        QTest::newRow("deleted") << "K1" << true << false << QStringList{"C:K3", "D:"};
        // For this node the uncategorized items are deleted although deleteItems is false, and the
        // listed categories K1 and K2 are not touched.
        QTest::newRow("uncategorized node") << "NOCATEGORY" << false << false << QStringList{"A:K1", "B:K2", "C:K3"};
        // The root node removes all items, again without deleteItems being set and including K3,
        // which is not in the list.
        QTest::newRow("all items") << "ROOT" << false << false << QStringList{};
        QTest::newRow("failure changes nothing") << "K1" << false << true << QStringList{"A:K1", "B:K2", "C:K3", "D:"};
    }

    void deleteCategoryItems()
    {
        QFETCH(QString, node);
        QFETCH(bool, deleteItems);
        QFETCH(bool, fail);
        QFETCH(QStringList, left);
        m_fx->addItem(item(QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("K1")));
        m_fx->addItem(item(QStringLiteral("B"), QStringLiteral("b"), QStringLiteral("K2")));
        m_fx->addItem(item(QStringLiteral("C"), QStringLiteral("c"), QStringLiteral("K3")));
        m_fx->addItem(item(QStringLiteral("D"), QStringLiteral("d")));
        m_fx->setStoredTree(QStringLiteral("<NODES>before</NODES>"));
        // The trigger sits on B alone, so A could have been changed on its own. That A still has
        // K1 afterwards shows the work is undone as a whole.
        if (fail)
            failOn(QStringLiteral("B"), "UPDATE");
        bool raised = false;
        try {
            DeleteCategoryItems(node, {QStringLiteral("K1"), QStringLiteral("K2")}, deleteItems,
                                QStringLiteral("<NODES/>"));
        } catch (const VbError &) {
            raised = true;
        }
        QCOMPARE(raised, fail);
        QStringList now;
        // Items that are gone have a null title and are skipped, so the list holds just the
        // remaining ones, each with its category.
        for (const QString &id : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")})
            if (!m_fx->titleOf(id).isNull())
                now << id + QLatin1Char(':') + m_fx->categoryOf(id);
        QCOMPARE(now, left);
        QCOMPARE(m_fx->storedTree(), fail ? QStringLiteral("<NODES>before</NODES>") : QStringLiteral("<NODES/>"));
        // The tree is replaced in its single row; a second row would mean that it had been added
        // beside the old one.
        QCOMPARE(m_fx->treeRows(), 1);
        QVERIFY(!g.oConnection->inTransaction());
    }

    // Items with stored files of some MB among many without (the statements are cut by the files'
    // bytes): every item changes, each stored file stays whole, and the window gets its turns.
    void deleteCategoryItemsWithStoredFiles_data()
    {
        QTest::addColumn<bool>("deleteItems");
        QTest::newRow("to uncategorized") << false;
        QTest::newRow("deleted") << true;
    }

    void deleteCategoryItemsWithStoredFiles()
    {
        QFETCH(bool, deleteItems);
        // Length and filling both depend on the index, so a file that was cut short or given to
        // the wrong item is noticed. Item 37 gets 716800 + 37 = 716837 bytes of the letter l.
        const auto fileOf = [](int i) { return QByteArray(700 * 1024 + i, char('a' + i % 26)); };
        constexpr int kItems = 300;
        for (int i = 0; i < kItems; ++i) {
            ItemSpec s = item(QStringLiteral("S%1").arg(i), QStringLiteral("s"), QStringLiteral("K1"));
            // In 300 items this picks 0 and 1, 37 and 38, and so on up to 296 and 297: nine pairs,
            // the 18 files counted below.
            if (i % 37 == 0 || i % 37 == 1) // two large files in a row, then many without
                s.fileData = fileOf(i);
            m_fx->addItem(s);
        }
        m_fx->addItem(item(QStringLiteral("Other"), QStringLiteral("o"), QStringLiteral("K2")));
        int turns = 0;
        DeleteCategoryItems(QStringLiteral("K1"), {QStringLiteral("K1")}, deleteItems, QStringLiteral("<NODES/>"),
                            [&] { ++turns; });
        QVERIFY(turns >= 18); // at least one statement of its own for each of the 18 large files
        // Other, in K2, remains in both cases. Deleting leaves it alone, 1 row; uncategorizing
        // keeps all 301.
        QCOMPARE(m_fx->itemCount(), deleteItems ? 1 : kItems + 1);
        QCOMPARE(m_fx->categoryOf(QStringLiteral("Other")), QStringLiteral("K2"));
        if (deleteItems)
            return;
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Category]='';")).toInt(),
                 kItems);
        // Visits the same pairs that were given files above and compares every byte, since
        // changing the category must not alter the stored file.
        for (int i = 0; i < kItems; i += 37) {
            for (const int k : {i, i + 1})
                QCOMPARE(g.oConnection
                             ->scalar(QStringLiteral("SELECT [FileData] FROM [Documents] WHERE [ID]=?;"),
                                      {QStringLiteral("S%1").arg(k)})
                             .toBytes(),
                         fileOf(k));
        }
    }

    void storedTree()
    {
        QString xml;
        // A catalogue that has no tree yet answers false rather than raising an error.
        QVERIFY(!ReadStoredTree(xml));
        WriteStoredTree(QStringLiteral("<NODES a='1'/>"));
        // The second write has to replace the first, which the row count at the end confirms.
        WriteStoredTree(QStringLiteral("<NODES a='2'/>"));
        QVERIFY(ReadStoredTree(xml));
        QCOMPARE(xml, QStringLiteral("<NODES a='2'/>"));
        QCOMPARE(m_fx->treeRows(), 1);
    }

    void knownColumnValues()
    {
        // Seven entries, of which the empty one is dropped and the repeated Kalmbach is listed
        // once. Spellings that differ in letter case count as different values, which leaves five.
        const QStringList publishers{"walthers", "Kalmbach", "", "Walthers", "kalmbach", "Kalmbach", "Éditions"};
        for (int i = 0; i < publishers.size(); ++i) {
            ItemSpec s = item(QStringLiteral("P%1").arg(i), QStringLiteral("t"));
            s.publisher = publishers.at(i);
            m_fx->addItem(s);
        }
        QStringList values = KnownColumnValues(QStringLiteral("Publisher"));
        QCOMPARE(values.size(), 5);
        // Sorted by plain character codes the accented capital would come after z; it comes first,
        // so the order treats it as a letter near E.
        QCOMPARE(values.first(), QStringLiteral("Éditions"));
        // Compared as a set because the order among spellings that differ in case alone is left
        // open.
        QCOMPARE(QSet<QString>(values.begin(), values.end()),
                 (QSet<QString>{"walthers", "Kalmbach", "Walthers", "kalmbach", "Éditions"}));
        // Title is accepted by FindItems but refused here, so the two functions do not allow the
        // same columns.
        QVERIFY_THROWS_EXCEPTION(VbError, KnownColumnValues(QStringLiteral("Title")));
    }

    // An item's values as the windows get them: texts, numbers as they read, dates with their
    // stored text, the stored file and picture by length (the editor) or the picture itself (the
    // details). A date that is no date keeps its text and refuses to be read as one.
    void itemDetails()
    {
        ItemSpec s = item(QStringLiteral("D1"), QStringLiteral("Signals"), QStringLiteral("K1"));
        s.type = 3;
        s.publisher = QStringLiteral("Kalmbach");
        s.source = QStringLiteral("Show");
        s.condition = QStringLiteral("Mint");
        s.genre = QStringLiteral("Drama");
        s.rating = QStringLiteral("PG");
        s.isbn = QStringLiteral("0-89024-123");
        s.description = QStringLiteral("Two\r\nlines");
        s.stars = 4;
        s.runningTime = 95;
        s.purchasePrice = 12.5;
        s.sold = true;
        s.sellDate = QDate(2020, 5, 17);
        s.fileType = QStringLiteral("pdf");
        s.fileData = QByteArray(300, 'x');
        s.iconData = BrowseFixture::jpeg(8, 8);
        s.fileLocation = QStringLiteral("/nowhere/signals.pdf");
        m_fx->addItem(s);
        // What only a catalogue edited by hand can hold.
        g.oConnection->execute(QStringLiteral("PRAGMA ignore_check_constraints=ON;"));
        // The table's own check would refuse such a date, so constraint checking is off for this
        // one update and switched on again right after.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [PublishDate]='spring 1998' WHERE [ID]='D1';"));
        g.oConnection->execute(QStringLiteral("PRAGMA ignore_check_constraints=OFF;"));

        const ItemDetails shown = ReadItemDetails(QStringLiteral("D1"));
        const ItemDetails edited = ReadItemForEditing(QStringLiteral("D1"));
        // Both ways of reading must agree on all these values. They differ in the stored file and
        // the picture, which are checked after the loop.
        for (const ItemDetails &d : {shown, edited}) {
            QVERIFY(d.found);
            QCOMPARE(d.title, s.title);
            QCOMPARE(d.publisher, s.publisher);
            QCOMPARE(d.source, s.source);
            QCOMPARE(d.condition, s.condition);
            QCOMPARE(d.genre, s.genre);
            QCOMPARE(d.rating, s.rating);
            QCOMPARE(d.isbn, s.isbn);
            QCOMPARE(d.description, s.description);
            QCOMPARE(d.runningTime, QStringLiteral("95"));
            QCOMPARE(d.type, 3.0);
            QCOMPARE(d.stars, 4.0);
            // The price arrives as text, so it goes through Val before being compared as a number.
            // The selling price was never set and reads as an empty text, not as 0.
            QCOMPARE(Val(d.purchasePrice), 12.5);
            QVERIFY(d.sellPrice.isEmpty());
            QVERIFY(d.sold);
            QCOMPARE(d.fileLocation, s.fileLocation);
            QCOMPARE(d.purchaseDate.read(), QDateTime(QDate(2010, 3, 14), QTime(0, 0)));
            // With true the date is required: a missing one raises an error, as the bare item
            // shows further down, where plain read returns an invalid date.
            QCOMPARE(d.sellDate.read(true), QDateTime(QDate(2020, 5, 17), QTime(0, 0)));
            // The text survives although it could not be turned into a date, so the caller can
            // still show it; the error comes when read is called.
            QCOMPARE(d.publishDate.text, QStringLiteral("spring 1998"));
            QVERIFY(!d.publishDate.when.isValid());
            try {
                d.publishDate.read();
                QFAIL("a date that is no date was read");
            } catch (const VbError &e) {
                QCOMPARE(e.number(), vberr::TypeMismatch);
            }
        }
        QCOMPARE(shown.picture, s.iconData);
        QVERIFY(edited.picture.isEmpty());
        // The editor's reading gives the picture's length without its bytes, and the bytes are
        // fetched separately by rowid when they are wanted.
        QCOMPARE(edited.pictureLength, qint64(s.iconData.size()));
        QCOMPARE(ReadItemPicture(edited.rowid), s.iconData);
        QCOMPARE(edited.storedFileLength, qint64(300));
        QCOMPARE(edited.fileType, QStringLiteral("pdf"));
        QCOMPARE(edited.quantity, 1.0);

        // Nothing stored: empty texts, no dates (one that is required raises), nothing sold.
        m_fx->addItem(item(QStringLiteral("D2"), QStringLiteral("Bare")));
        const ItemDetails bare = ReadItemForEditing(QStringLiteral("D2"));
        QVERIFY(bare.found);
        QVERIFY(bare.publishDate.isEmpty());
        QVERIFY(!bare.sellDate.read().isValid());
        QVERIFY_THROWS_EXCEPTION(VbError, bare.sellDate.read(true));
        QVERIFY(!bare.sold);
        QCOMPARE(bare.stars, 0.0);
        QCOMPARE(bare.storedFileLength, qint64(0));
        QCOMPARE(bare.pictureLength, qint64(0));
        QVERIFY(ReadItemDetails(QStringLiteral("D2")).picture.isEmpty());
        // An ID that does not exist is no error; the caller has to look at found before using the
        // other values.
        QVERIFY(!ReadItemDetails(QStringLiteral("gone")).found);
        QVERIFY(!ReadItemForEditing(QStringLiteral("gone")).found);
    }

    // The session keeps the stored tree's text: read once, read again only when asked, and what
    // the program has stored is kept without reading it back.
    void storedTreeIsKept()
    {
        const QString path = QDir(m_fx->folder()).filePath(QStringLiteral("tree.mdb"));
        QVERIFY(CreateDatabase(path, false));
        CatalogueSession own;
        QVERIFY(OpenDatabase(path, own));
        QString xml = QStringLiteral("untouched");
        // With nothing stored the answer is false and the caller's text is left alone, so a
        // default put there beforehand survives.
        QVERIFY(!StoredTreeText(xml, false, own));
        QCOMPARE(xml, QStringLiteral("untouched"));
        WriteStoredTree(QStringLiteral("<NODES a='1'/>"), own);
        // The earlier fruitless call is not remembered as an answer: now that a tree has been
        // written, it is read without the flag being set.
        QVERIFY(StoredTreeText(xml, false, own));
        QCOMPARE(xml, QStringLiteral("<NODES a='1'/>"));
        // Writing to the catalogue does not refresh the text the session keeps, so the next call
        // still returns a='1'. Reading with true fetches a='2'.
        WriteStoredTree(QStringLiteral("<NODES a='2'/>"), own);
        QVERIFY(StoredTreeText(xml, false, own));
        QCOMPARE(xml, QStringLiteral("<NODES a='1'/>"));
        QVERIFY(StoredTreeText(xml, true, own));
        QCOMPARE(xml, QStringLiteral("<NODES a='2'/>"));
        // Changes the kept text alone: the catalogue still holds a='2' while the session now
        // answers a='3'. It suits a caller that has just stored that text itself.
        RememberStoredTree(QStringLiteral("<NODES a='3'/>"), own);
        QVERIFY(StoredTreeText(xml, false, own));
        QCOMPARE(xml, QStringLiteral("<NODES a='3'/>"));
        // All of this went through the session passed in, so the program's own kept text and its
        // tree table are still empty.
        QVERIFY(g.g_TreeXml.isEmpty());
        QCOMPARE(m_fx->treeRows(), 0);
        CloseCatalogue(own);
    }

    // The editor's lists of known publishers, sources and conditions: read from the catalogue
    // (each exact text once, none while no catalogue is open), added to after a save, forgotten.
    void knownDetailValues()
    {
        const QStringList publishers{"Walthers", "Kalmbach", "walthers", ""};
        for (int i = 0; i < publishers.size(); ++i) {
            ItemSpec s = item(QStringLiteral("P%1").arg(i), QStringLiteral("t"));
            s.publisher = publishers.at(i);
            // The items at positions 1 and 3 get the same condition, which must appear once in the
            // list.
            s.condition = i % 2 ? QStringLiteral("Mint") : QString();
            m_fx->addItem(s);
        }
        // An entry left from before, which loading has to clear because no item in this catalogue
        // has a source.
        g.oSources.Add(QStringLiteral("Stale"), QStringLiteral("Stale"));
        LoadKnownDetailValues();
        QCOMPARE(g.oPublishers.Items(), KnownColumnValues(QStringLiteral("Publisher")));
        QCOMPARE(g.oPublishers.Count(), 3);
        QCOMPARE(g.oSources.Count(), 0);
        QCOMPARE(g.oConditions.Items(), QStringList{QStringLiteral("Mint")});

        RememberDetailValues(QStringLiteral("Atlas"), QString(), QStringLiteral("Mint"));
        // A remembered value goes to the end of the list and is not sorted in. The empty source
        // adds nothing, and Mint, already known, is not added twice.
        QCOMPARE(g.oPublishers.Items().last(), QStringLiteral("Atlas"));
        QCOMPARE(g.oPublishers.Count(), 4);
        QCOMPARE(g.oSources.Count(), 0);
        QCOMPARE(g.oConditions.Count(), 1);

        ForgetKnownDetailValues();
        QCOMPARE(g.oPublishers.Count() + g.oSources.Count() + g.oConditions.Count(), 0);

        // This session has no connection, so there is nothing to read, yet loading must still
        // empty what an earlier catalogue left behind.
        CatalogueSession closed;
        closed.oPublishers.Add(QStringLiteral("Old"), QStringLiteral("Old"));
        LoadKnownDetailValues(closed);
        QCOMPARE(closed.oPublishers.Count(), 0);
    }

    // Switching: the old catalogue stays the program's until the new one opened; what belongs to
    // it is stored before it closes.
    void switchCatalogue()
    {
        const QString first = m_fx->databasePath();
        const QString second = QDir(m_fx->folder()).filePath(QStringLiteral("second.mdb"));
        // The identity is only compared, never dereferenced; an equal pointer after the failed
        // switch means that the same catalogue is still open.
        const void *before = CatalogueIdentity();
        // The step that stores the old catalogue's data must not run when the new file cannot be
        // opened, so the callback fails the test if it is called.
        QVERIFY(!SwitchCatalogue(QDir(m_fx->folder()).filePath(QStringLiteral("missing.mdb")), [] { QFAIL("ran"); }));
        QCOMPARE(CatalogueIdentity(), before);
        QVERIFY(CatalogueIsOpen());

        QVERIFY(CreateDatabase(second, false));
        QString storedIn;
        // The callback runs while the old catalogue is still the current one, so a tree written
        // without naming a session lands in the first file.
        QVERIFY(SwitchCatalogue(second, [&] {
            storedIn = g.oConnection->path();
            WriteStoredTree(QStringLiteral("<NODES old='1'/>"));
        }));
        QCOMPARE(storedIn, first);
        QCOMPARE(g.oConnection->path(), second);
        QString xml;
        QVERIFY(!ReadStoredTree(xml));
        // Opens the first file over a connection of its own, since the program has moved on to the
        // second, and finds the tree that the callback stored.
        QCOMPARE(db::Connection::open(first)->scalar(QStringLiteral("SELECT [XML] FROM [Tree];")).toString(),
                 QStringLiteral("<NODES old='1'/>"));
        CloseCatalogue();
        QVERIFY(!CatalogueIsOpen());
    }

    // A session of its own opens and switches catalogues on its own: the program's catalogue, its
    // Database setting and its rows stay as they were.
    void switchingASessionOfItsOwn()
    {
        m_fx->addItem(item(QStringLiteral("P1"), QStringLiteral("Program's")));
        const QString first = QDir(m_fx->folder()).filePath(QStringLiteral("own1.mdb"));
        const QString second = QDir(m_fx->folder()).filePath(QStringLiteral("own2.mdb"));
        QVERIFY(CreateDatabase(first, false));
        QVERIFY(CreateDatabase(second, false));
        // Setting and identity are noted before the session opens anything and compared after one
        // successful and one failed switch.
        const QString setting = g.settings.Database;
        const void *program = CatalogueIdentity();
        CatalogueSession own;
        QVERIFY(OpenDatabase(first, own));
        QString storedIn;
        // The session is passed as the last argument, and the callback has to name it too; without
        // it WriteStoredTree would write into the program's catalogue.
        QVERIFY(SwitchCatalogue(
            second,
            [&] {
                storedIn = own.oConnection->path();
                WriteStoredTree(QStringLiteral("<NODES own='1'/>"), own);
            },
            own));
        QCOMPARE(storedIn, first);
        QCOMPARE(own.oConnection->path(), second);
        QVERIFY(!SwitchCatalogue(
            QDir(m_fx->folder()).filePath(QStringLiteral("missing.mdb")), [] { QFAIL("ran"); }, own));
        QCOMPARE(own.oConnection->path(), second);
        // The tree written during the switch is in the session's first file, while the program's
        // catalogue, checked below, has no tree row.
        QCOMPARE(db::Connection::open(first)->scalar(QStringLiteral("SELECT [XML] FROM [Tree];")).toString(),
                 QStringLiteral("<NODES own='1'/>"));

        QCOMPARE(CatalogueIdentity(), program);
        QCOMPARE(g.settings.Database, setting);
        QCOMPARE(CatalogueItemCount(), 1);
        QCOMPARE(m_fx->treeRows(), 0);
        QVERIFY(CategoryRowsByTitle(QStringLiteral("ROOT"), own));
        QVERIFY(!CategoryRowsByTitle(QStringLiteral("ABC"), own));
        QCOMPARE(StoredCategoryOf(QStringLiteral("NoCategory"), own), QString());
        CloseCatalogue(own);
        QVERIFY(CatalogueIsOpen());
    }

    // The operations given a session of their own work on its catalogue only: the program's
    // catalogue keeps its rows and its stored tree, and stays open when the other is closed.
    void aSessionOfItsOwn()
    {
        m_fx->addItem(item(QStringLiteral("P1"), QStringLiteral("Program's")));
        const QString path = QDir(m_fx->folder()).filePath(QStringLiteral("own.mdb"));
        QVERIFY(CreateDatabase(path, false));
        CatalogueSession own;
        // The connection is put into the session directly, without OpenDatabase; that is enough
        // for CatalogueIsOpen and for the operations below.
        own.oConnection = db::Connection::open(path);
        QVERIFY(CatalogueIsOpen(own));
        QVERIFY(CatalogueIdentity(own) != CatalogueIdentity());

        WriteStoredTree(QStringLiteral("<NODES own='1'/>"), own);
        QString xml;
        QVERIFY(ReadStoredTree(xml, own));
        QCOMPARE(xml, QStringLiteral("<NODES own='1'/>"));
        // The tree just written is visible through its own session and not through the program's,
        // which the call without a session reads.
        QVERIFY(!ReadStoredTree(xml));
        QCOMPARE(m_fx->treeRows(), 0);

        QCOMPARE(CatalogueItemCount(own), 0);
        QCOMPARE(CategoryItemCount(QStringLiteral("ROOT"), own), 0);
        QCOMPARE(CatalogueItemCount(), 1);
        // The title searched for exists in the program's catalogue, so a search that ignored the
        // session would find it.
        QVERIFY(FindItems(QStringLiteral("Title"), QStringLiteral("Program's"), false, own).isEmpty());

        CloseCatalogue(own);
        QVERIFY(!CatalogueIsOpen(own));
        QVERIFY(CatalogueIsOpen());
        // Reading a title after the other session was closed shows that the program's connection
        // still works, not merely that it is reported as open.
        QCOMPARE(m_fx->titleOf(QStringLiteral("P1")), QStringLiteral("Program's"));
    }
};

// As this class too is declared in a source file, its moc output is included after it, or the
// Q_OBJECT members would have no definition.
KALVET_TEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
