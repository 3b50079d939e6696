/*
 * Drives a real frmMain over a BrowseFixture database and checks the commands that act on items:
 * enabling, delete, copy and paste, drop, export, opening and selecting. A test typically fills
 * the fixture with ItemSpecs from the builders, shows a category, selects by id and runs a
 * command, then compares the list, the database rows and what TestAnswerer and ShellRecorder
 * noted. Those two take the place of the user's answers and of the desktop's opener, so an answer
 * or launch result has to be queued before the command that uses it. Both are shared by the whole
 * process, as is g, and init() resets them before each test.
 */
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "controls/CategoryTree.h"
#include "dialogs/frmProperties.h"
#include "support/editorparts.h"
#include "mainwindow/frmMain.h"
#include "support/filebytes.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/fs.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/toolbar.h"
#include "support/browsefixture.h"
#include "support/testmain.h"
#include "support/treeandlist.h"

#include <QAbstractItemView>
#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QStyleHints>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMouseEvent>
#include <QAbstractItemModel>
#include <QTemporaryDir>
#include <QTreeWidget>

using CategoryTree::FindNode;

namespace {

// Stands between the ids in the window's copy list: items P1 and B1 copied together read as P1,
// this character, B1.
const QChar kSep(0x000B);

// Only the first line is that of a PDF; 5000 patterned bytes follow, 5009 in all. The pattern runs
// through the values 0 to 250 before it repeats (i = 36 gives 252 % 251 = 1), so it holds zero
// bytes and bytes above 127, and a copy that treated the data as text or cut it short would not
// compare equal.
QByteArray pdfBytes()
{
    QByteArray b("%PDF-1.4\n");
    for (int i = 0; i < 5000; ++i)
        b.append(char(i * 7 % 251));
    return b;
}

// A picture that really decodes, because the copy test reads it back from the clipboard as an
// image. Its 40 x 30 size is repeated in storedPicture() and in that test; change all three
// together.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The plain item with no file, and the base the other builders start from. An empty category means
// uncategorized. The id ends the title, so I1, I2, I3 also come in that order when listed by
// title.
ItemSpec book(const QString &id, const QString &category)
{
    ItemSpec s;
    s.id = id;
    s.title = QStringLiteral("Book ") + id;
    s.category = category;
    return s;
}

// An item whose file lies in the database row itself. The size is the byte count as text, "5009"
// here, and is taken after the data is set.
ItemSpec storedPdf(const QString &id, const QString &category)
{
    ItemSpec s = book(id, category);
    s.title = QStringLiteral("Manual ") + id;
    s.fileType = QStringLiteral("pdf");
    s.fileData = pdfBytes();
    s.size = QString::number(s.fileData.size());
    return s;
}

// Width and height are fixed values, not read from the image, and have to agree with pngBytes().
ItemSpec storedPicture(const QString &id, const QString &category)
{
    ItemSpec s = book(id, category);
    s.title = QStringLiteral("Picture ") + id;
    s.type = 1;
    s.fileType = QStringLiteral("png");
    s.fileData = pngBytes();
    s.size = QString::number(s.fileData.size());
    s.width = 40;
    s.height = 30;
    return s;
}

// An item that holds only the path of its file. Type and size are read from that path now, so the
// file has to be written and closed before the call; a test that wants it missing removes it
// afterwards, and the row keeps the old size.
ItemSpec referenced(const QString &id, const QString &path, const QString &category = QString())
{
    ItemSpec s = book(id, category);
    s.title = QStringLiteral("Video ") + id;
    s.type = 3;
    s.fileType = QFileInfo(path).suffix();
    s.fileLocation = path;
    s.size = QString::number(QFileInfo(path).size());
    return s;
}

// A link has no field of its own for the address: the title is the address, which is why the link
// tests vary the title.
ItemSpec webLink(const QString &id, const QString &url)
{
    ItemSpec s = book(id, QString());
    s.title = url;
    s.type = 4;
    return s;
}

} // namespace

// A function ending in _data supplies the rows for the test of the same name, and Qt Test calls
// init() before each of those rows, not just once per function. A row can therefore count recorded
// boxes and opened files from zero.
class TestItemCommands : public QObject {
    Q_OBJECT
    QTemporaryDir m_config;
private slots:
    void initTestCase()
    {
        // The unload writes the start-at-logon entry: keep it away from the real desktop.
        qputenv("XDG_CONFIG_HOME", QDir(m_config.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    }

    void init()
    {
        // A queued answer or a recorded call left over from a test that stopped early would
        // otherwise be taken for one of the next test's own.
        TestAnswerer::reset();
        ShellRecorder::reset();
        g.settings = Settings();
        g.oImageExtensions.RemoveAll();
        for (const char *ext : {"png", "jpg", "bmp", "gif"})
            g.oImageExtensions.Add(QString::fromLatin1(ext), QString::fromLatin1(ext));
    }

    // The enabled state of every menu entry and button for each kind of node and item, with
    // a copy list waiting.
    void commandState_data()
    {
        QTest::addColumn<QString>("node"); // "none" = no database, else ROOT / NOCATEGORY / USER
        QTest::addColumn<QString>("item"); // "", "BOOK" (no file) or "FILE"
        QTest::addColumn<QStringList>("enabled");
        const QStringList always{"SlideShow"};
        const QStringList noDb = always;
        // The expected sets are built up by addition: what the node allows, plus what the selected
        // item allows. With all items shown there is neither AddCategory nor Paste, even though a
        // copy list is waiting.
        const QStringList root = always + QStringList{"Find",           "AddSubCategory", "ImportDocumentation",
                                                      "DeleteCategory", "NewItem",        "RenameWizard"};
        const QStringList nocat = always + QStringList{"Find",  "AddCategory", "ImportDocumentation", "DeleteCategory",
                                                       "Paste", "NewItem",     "RenameWizard"};
        // A user category allows all that the uncategorized node does, and can also be renamed and
        // given subcategories. Rename is in the item set too; the repeat in user + item does no
        // harm, as the sets are only asked whether they contain a name.
        const QStringList user = nocat + QStringList{"AddSubCategory", "Rename"};
        const QStringList item{"Copy", "Properties", "Rename"};
        // An item with a file adds four commands to those of a book; the book rows prove that
        // these four stay off without one.
        const QStringList file = item + QStringList{"FileReference", "Preview", "FileEdit", "Export"};
        // In the three rows without a database the expected set is the same whatever is selected,
        // so a selected file must not switch on any item command.
        QTest::newRow("no database, no item") << "none"
                                              << "" << noDb;
        QTest::newRow("no database, book") << "none"
                                           << "BOOK" << noDb;
        QTest::newRow("no database, file") << "none"
                                           << "FILE" << noDb;
        QTest::newRow("all items, no item") << "ROOT"
                                            << "" << root;
        QTest::newRow("all items, book") << "ROOT"
                                         << "BOOK" << root + item;
        QTest::newRow("all items, file") << "ROOT"
                                         << "FILE" << root + file;
        QTest::newRow("uncategorized, no item") << "NOCATEGORY"
                                                << "" << nocat;
        QTest::newRow("uncategorized, book") << "NOCATEGORY"
                                             << "BOOK" << nocat + item;
        QTest::newRow("uncategorized, file") << "NOCATEGORY"
                                             << "FILE" << nocat + file;
        QTest::newRow("user category, no item") << "USER"
                                                << "" << user;
        QTest::newRow("user category, book") << "USER"
                                             << "BOOK" << user + item;
        QTest::newRow("user category, file") << "USER"
                                             << "FILE" << user + file;
    }

    void commandState()
    {
        QFETCH(QString, node);
        QFETCH(QString, item);
        QFETCH(QStringList, enabled);
        BrowseFixture fx;
        QVERIFY(fx.isValid());
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        const QString userKey = addCategory(w, QStringLiteral("Steam"));
        // The "none" row opens ROOT like any other: the list has to be filled and the item
        // selected while the connection is still there, and only then is it dropped.
        const QString key = node == QLatin1String("USER") ? userKey : node == QLatin1String("none") ? "ROOT" : node;
        // Only the USER row stores its items in the new category. In the other rows they have
        // none, which puts them under ROOT and NOCATEGORY alike, so both items are listed in every
        // row.
        const QString stored = node == QLatin1String("USER") ? userKey : QString();
        fx.addItem(book(QStringLiteral("BOOK"), stored));
        fx.addItem(storedPdf(QStringLiteral("FILE"), stored));
        showCategory(w, key);
        QCOMPARE(listedIds(w).size(), 2);
        if (item.isEmpty())
            lstItemViewer(w)->selectionModel()->clear();
        else
            selectIds(w, {item});
        // Has to come after the selection and before UpdateMenusAndTools(), which is to find an
        // item selected but no database.
        if (node == QLatin1String("none"))
            g.oConnection.reset();
        // X and Y are no items of this database; what counts is that the list is not empty, so
        // that Paste depends on the node alone.
        w.SetCopiedItems(QStringLiteral("X") + kSep + QStringLiteral("Y"));
        // The two entries the menus keep hidden hold their state all the same; shown here to read it.
        mnu(w, "mnuEditImportDocumentation")->setVisible(true);
        mnu(w, "mnuViewSlideShow")->setVisible(true);
        tlbMain(w)->Buttons(QStringLiteral("SLIDESHOW"))->setVisible(true);
        // Buttons that follow no entry keep whatever state they had.
        for (const char *k : {"COPY", "SEARCH", "REPORTS", "PREFS"})
            tlbMain(w)->Buttons(QString::fromLatin1(k))->setEnabled(false);

        w.UpdateMenusAndTools();

        // Pairs the names used in the expected sets with the actions. FileReference is a submenu,
        // so its state is read from the action that opens it.
        const QList<std::pair<QString, QAction *>> entries{
            {"FileReference", mnuMenu(w, "mnuEditFileReference")->menuAction()},
            {"Find", mnu(w, "mnuEditFind")},
            {"AddCategory", mnu(w, "mnuEditAddCategory")},
            {"AddSubCategory", mnu(w, "mnuEditAddSubCategory")},
            {"Rename", mnu(w, "mnuEditRename")},
            {"ImportDocumentation", mnu(w, "mnuEditImportDocumentation")},
            {"DeleteCategory", mnu(w, "mnuEditDeleteCategory")},
            {"Preview", mnu(w, "mnuEditPreview")},
            {"FileEdit", mnu(w, "mnuEditFileEdit")},
            {"Paste", mnu(w, "mnuEditPaste")},
            {"Copy", mnu(w, "mnuEditCopy")},
            {"Properties", mnu(w, "mnuEditProperties")},
            {"NewItem", mnu(w, "mnuFileNewItem")},
            {"Export", mnu(w, "mnuFileExport")},
            {"SlideShow", mnu(w, "mnuViewSlideShow")},
            {"RenameWizard", mnu(w, "mnuToolsRenameWizard")},
        };
        // Compares both ways: an entry missing from the row's set must be disabled, not merely
        // unmentioned. A command added to the window needs an entry here and its name in the right
        // sets.
        for (const auto &[name, action] : entries)
            QVERIFY2(action->isEnabled() == enabled.contains(name), qPrintable(name));

        // These buttons are held to the same expectation as the menu entry named beside them, so
        // EDITIMAGE is enabled exactly where FileEdit is.
        const QList<std::pair<QString, QString>> buttons{
            {"ADDCATEGORY", "AddCategory"}, {"ADDSUBCATEGORY", "AddSubCategory"}, {"DELETE", "DeleteCategory"},
            {"ADDIMAGE", "NewItem"},        {"PREVIEWIMAGE", "Preview"},          {"EDITIMAGE", "FileEdit"},
            {"SLIDESHOW", "SlideShow"},     {"NAMEWIZARD", "RenameWizard"},       {"PASTE", "Paste"},
        };
        for (const auto &[button, name] : buttons)
            QVERIFY2(tlbMain(w)->Buttons(button)->isEnabled() == enabled.contains(name), qPrintable(button));
        // Still off after the update, also in the rows where the Copy entry is enabled: the update
        // does not touch these four.
        for (const char *k : {"COPY", "SEARCH", "REPORTS", "PREFS"})
            QVERIFY(!tlbMain(w)->Buttons(QString::fromLatin1(k))->isEnabled());
    }

    // The counterpart of commandState(), where Paste is enabled on this same node with a copy list
    // waiting. With the node unchanged, only the empty list can be what turns it off.
    void pasteNeedsACopyList()
    {
        BrowseFixture fx;
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        showCategory(w, QStringLiteral("NOCATEGORY"));
        w.SetCopiedItems(QString());
        w.UpdateMenusAndTools();
        QVERIFY(!mnu(w, "mnuEditPaste")->isEnabled());
        QVERIFY(!tlbMain(w)->Buttons(QStringLiteral("PASTE"))->isEnabled());
    }

    // The names in the last two columns are places in the list before the deletion, not database
    // ids: "I4" is whatever was listed fourth, and the test turns it into the real id.
    void deleteSelectedItems_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("positions"); // from 1
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<QString>("selected");
        // Places 3 and 5 go. The selection lands on I4, which has moved up to place 3, where the
        // first deleted item stood.
        QTest::newRow("3 and 5 of 6") << 6 << QList<int>{3, 5} << int(vb::vbYes) << QStringList{"I1", "I2", "I4", "I6"}
                                      << "I4";
        // Nothing is left at place 3, so the selection falls back to the new last item, I2.
        QTest::newRow("the last two") << 4 << QList<int>{3, 4} << int(vb::vbYes) << QStringList{"I1", "I2"} << "I2";
        // With the list empty there is nothing to select; the empty name stands for no selection.
        QTest::newRow("the only item") << 1 << QList<int>{1} << int(vb::vbYes) << QStringList{} << "";
        QTest::newRow("answer No") << 3 << QList<int>{2} << int(vb::vbNo) << QStringList{"I1", "I2", "I3"} << "I2";
    }

    void deleteSelectedItems()
    {
        QFETCH(int, count);
        QFETCH(QList<int>, positions);
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        QFETCH(QString, selected);
        BrowseFixture fx;
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        w.show();
        for (int i = 1; i <= count; ++i)
            fx.addItem(book(QStringLiteral("I%1").arg(i), QString()));
        showCategory(w, QStringLiteral("ROOT"));
        // Read before the deletion, because the names in the row's columns can only be matched to
        // ids while all the items are still listed.
        const QStringList ids = listedIds(w); // by title: I1 ... In
        QStringList chosen;
        for (int p : positions)
            chosen << ids.at(p - 1);
        selectIds(w, chosen);
        lstItemViewer(w)->currentView()->setFocus();
        // The question is asked and answered inside DeleteItem(), so the answer has to be waiting
        // beforehand.
        TestAnswerer::queueBoxAnswer(answer);

        w.DeleteItem();

        // One question for the whole selection, however many items it holds.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().at(0).prompt,
                 QStringLiteral("Are you sure you want to delete the selected images from Kalvet - Model Railroading "
                                "Documentation Database System?"));
        QCOMPARE(TestAnswerer::boxes().at(0).title, QStringLiteral("Delete Image(s)"));
        QCOMPARE(TestAnswerer::boxes().at(0).style, int(vb::vbYesNo | vb::vbQuestion));
        QStringList expected;
        // "I4" loses its letter and becomes index 3.
        for (const QString &r : remaining)
            expected << ids.at(r.mid(1).toInt() - 1);
        QCOMPARE(listedIds(w), expected);
        // The list and the table are checked apart: an item could vanish from the view while its
        // row stayed, or the other way round.
        QCOMPARE(fx.itemCount(), remaining.size());
        for (const QString &id : expected)
            QVERIFY(!fx.titleOf(id).isNull());
        // After a No the selection must be exactly what it was, so it is compared with the chosen
        // ids and the "selected" column is not used.
        if (answer == vb::vbYes)
            QCOMPARE(selectedIds(w),
                     selected.isEmpty() ? QStringList() : QStringList{ids.at(selected.mid(1).toInt() - 1)});
        else
            QCOMPARE(selectedIds(w), chosen);
    }

    // The balloon of an item under the pointer goes with the item when the Delete key removes it
    // (the key reaches the menu's shortcut, not the list).
    void balloonGoesWithItsItem()
    {
        // Registers the balloon library through a separate program before the window is made.
        // KALVET_BIN_DIR has to name the folder that holds both the program and the library.
        QProcess reg;
        reg.start(QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("hoverly-register")),
                  {QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("libHoverly.so"))});
        // Also false when the program could not be started at all, so a wrong folder already stops
        // the test here.
        QVERIFY(reg.waitForFinished(20000));
        QCOMPARE(reg.exitCode(), 0);
        // Counts balloons on the screen: each top-level widget of that name adds 1 if visible and
        // 0 if hidden, so one that exists but is not shown does not count.
        const auto shownBalloons = [] {
            int n = 0;
            for (QWidget *t : QApplication::topLevelWidgets())
                n += t->objectName() == QLatin1String("tooltips_class32") && t->isVisible();
            return n;
        };

        BrowseFixture fx;
        fx.addItem(storedPdf(QStringLiteral("S1"), QString())); // an item with a file has a balloon
        frmMain w;
        TestAnswerer::reset();
        QVERIFY(w.hasToolTips());
        w.show();
        w.activateWindow();
        // A menu shortcut fires only in the active window; without this wait the Delete key
        // further down could go nowhere.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        showCategory(w, QStringLiteral("ROOT"));
        const QStringList ids = listedIds(w);
        QCOMPARE(ids.size(), 1);
        selectIds(w, ids);
        QAbstractItemView *view = lstItemViewer(w)->currentView();
        view->setFocus();
        const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
        // The pointer is placed for code that asks where it is, and the event sent below is for
        // code that waits for a move. Both use the centre of the item, converted from viewport to
        // screen coordinates.
        QCursor::setPos(view->viewport()->mapToGlobal(at));
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        // The balloon need not come at once, so the count is polled for up to ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(shownBalloons(), 1, 10000);

        TestAnswerer::queueBoxAnswer(vb::vbYes);
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(fx.itemCount(), 0);
        // Read straight after the key press with no waiting: the balloon has to be gone by the
        // time the deletion returns.
        QCOMPARE(shownBalloons(), 0);
        // Nothing is under the pointer now: no balloon comes back.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
        QCOMPARE(shownBalloons(), 0);
    }

    void copyAndPasteMoveRows()
    {
        BrowseFixture fx;
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        const QString steam = addCategory(w, QStringLiteral("Steam"));
        fx.addItem(storedPicture(QStringLiteral("P1"), steam));
        fx.addItem(storedPicture(QStringLiteral("P2"), steam));
        fx.addItem(book(QStringLiteral("B1"), steam));
        fx.addItem(book(QStringLiteral("B2"), QString()));
        fx.addItem(storedPdf(QStringLiteral("D1"), steam));
        showCategory(w, steam);
        // A marker: if the text is still there after the PDF is copied, the clipboard was left
        // alone.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        // A second copy replaces the first.
        selectIds(w, {QStringLiteral("D1")});
        // Mode 2 copies, whereas modes 0 and 1 open the file.
        w.LaunchFile(2);
        QCOMPARE(w.copiedItems(), QStringLiteral("D1"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before")); // a PDF puts nothing there
        selectIds(w, {QStringLiteral("B1"), QStringLiteral("P1")});               // the picture is the current item
        w.LaunchFile(2);
        // The ids are expected in the order of the list, not in the order they were selected, so
        // the test looks up which of the two is listed first and builds the string to match.
        QCOMPARE(w.copiedItems(), listedIds(w).indexOf("P1") < listedIds(w).indexOf("B1")
                                      ? QStringLiteral("P1") + kSep + QStringLiteral("B1")
                                      : QStringLiteral("B1") + kSep + QStringLiteral("P1"));
        // The size from pngBytes(): the stored bytes of the current item were decoded and put on
        // the clipboard as an image.
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 30));
        QVERIFY(mnu(w, "mnuEditCopy")->isEnabled());

        showCategory(w, QStringLiteral("NOCATEGORY"));
        w.UpdateMenusAndTools();
        QVERIFY(mnu(w, "mnuEditPaste")->isEnabled());
        // Called with an empty string while the uncategorized node is shown, it takes the two
        // copied rows out of Steam and leaves them with no category.
        w.PasteImages(QString());

        QVERIFY(TestAnswerer::boxes().isEmpty());
        QCOMPARE(fx.categoryOf(QStringLiteral("P1")), QString(""));
        QCOMPARE(fx.categoryOf(QStringLiteral("B1")), QString(""));
        QCOMPARE(fx.categoryOf(QStringLiteral("P2")), steam);
        // D1 was in the first copy only. Had the second copy been added to the first, it would
        // have moved as well.
        QCOMPARE(fx.categoryOf(QStringLiteral("D1")), steam);
        QCOMPARE(fx.itemCount(), 5); // moved, never duplicated
        // A copy list serves for one paste. Paste is found disabled below without another call to
        // UpdateMenusAndTools() here, so pasting has to refresh the commands itself.
        QVERIFY(w.copiedItems().isEmpty());
        QStringList shown = listedIds(w);
        shown.sort();
        // B2 was uncategorized from the start; the other two have just joined it. Sorted first, as
        // only membership matters.
        QCOMPARE(shown, QStringList({"B1", "B2", "P1"}));
        QVERIFY(!mnu(w, "mnuEditPaste")->isEnabled());
        QVERIFY(!tlbMain(w)->Buttons(QStringLiteral("PASTE"))->isEnabled());
    }

    void dropMovesSelectedItems_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("user category") << "USER";
        QTest::newRow("all items") << "ROOT";
    }

    // Two of the three items in Diesel are dropped on another node. B2 is not selected and has to
    // stay behind, which shows that the selection is moved and not the whole category.
    void dropMovesSelectedItems()
    {
        QFETCH(QString, target);
        BrowseFixture fx;
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        const QString steam = addCategory(w, QStringLiteral("Steam"));
        const QString diesel = addCategory(w, QStringLiteral("Diesel"));
        fx.addItem(book(QStringLiteral("B1"), diesel));
        fx.addItem(book(QStringLiteral("B2"), diesel));
        fx.addItem(book(QStringLiteral("B3"), diesel));
        showCategory(w, diesel);
        selectIds(w, {QStringLiteral("B1"), QStringLiteral("B3")});
        const QString key = target == QLatin1String("USER") ? steam : target;

        // Despite its name this moves the rows: B1 and B3 get the target's category in place of
        // Diesel.
        w.CopyFilesIntoCategory(key);

        // ROOT is a node of the tree and not a category that can be stored, so a drop on it leaves
        // the items with an empty category.
        const QString stored = target == QLatin1String("USER") ? steam : QString("");
        QCOMPARE(fx.categoryOf(QStringLiteral("B1")), stored);
        QCOMPARE(fx.categoryOf(QStringLiteral("B3")), stored);
        QCOMPARE(fx.categoryOf(QStringLiteral("B2")), diesel);
        QStringList shown = listedIds(w);
        shown.sort();
        // The window shows the target afterwards: Steam holds just the two moved items, while ROOT
        // lists B2 as well.
        QCOMPARE(shown, target == QLatin1String("USER") ? QStringList({"B1", "B3"}) : QStringList({"B1", "B2", "B3"}));
    }

    // The rows cross the place of the file with the delete-after-export setting; "written" and
    // "rowKept" say what has to be left on disk and in the database.
    void exportFile_data()
    {
        QTest::addColumn<QString>("kind"); // STORED, REFERENCED, MISSING, NOTHING
        QTest::addColumn<bool>("deleteAfter");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("written");
        QTest::addColumn<bool>("rowKept");
        QTest::addColumn<QString>("box"); // title of the one message, "" for none
        QTest::newRow("stored") << "STORED" << false << false << true << true << "";
        QTest::newRow("stored, delete after") << "STORED" << true << false << true << false << "";
        // Deleting is asked for, but with no file written the row has to stay, or its only copy of
        // the data would be lost.
        QTest::newRow("cancel") << "STORED" << true << true << false << true << "";
        // The setting removes only items whose file is in the database. A referenced item is
        // exported and keeps its row.
        QTest::newRow("referenced, delete after") << "REFERENCED" << true << false << true << true << "";
        QTest::newRow("referenced file gone") << "MISSING" << true << false << false << true << "File Not Found";
        QTest::newRow("no file at all") << "NOTHING" << false << false << false << true << "File Not Found";
    }

    void exportFile()
    {
        QFETCH(QString, kind);
        QFETCH(bool, deleteAfter);
        QFETCH(bool, cancel);
        QFETCH(bool, written);
        QFETCH(bool, rowKept);
        QFETCH(QString, box);
        BrowseFixture fx;
        const QString source = QDir(fx.folder()).filePath(QStringLiteral("clip.mpg"));
        QByteArray expected = pdfBytes();
        if (kind == QLatin1String("STORED")) {
            ItemSpec s = storedPdf(QStringLiteral("X1"), QString());
            // A slash cannot be part of a file name, so the dialog is expected to suggest
            // Track_Plan.
            s.title = QStringLiteral("Track/Plan");
            fx.addItem(s);
        } else if (kind == QLatin1String("NOTHING")) {
            fx.addItem(book(QStringLiteral("X1"), QString()));
        } else {
            // Differs from pdfBytes() in length and content, so the comparison shows which source
            // the export was read from.
            expected = QByteArray(3000, 'v');
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(expected);
            f.close();
            fx.addItem(referenced(QStringLiteral("X1"), source));
        }
        // Two neighbours, so that when X1 is removed there is another item to move the selection
        // to.
        fx.addItem(book(QStringLiteral("X2"), QString()));
        fx.addItem(book(QStringLiteral("X0"), QString()));
        g.settings.DeleteDatabaseFileAfterExport = deleteAfter;
        g.settings.ExportDirectory = fx.folder();
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        showCategory(w, QStringLiteral("ROOT"));
        // Removed only after the list is loaded, so the export itself has to notice that the file
        // is gone.
        if (kind == QLatin1String("MISSING"))
            QFile::remove(source);
        selectIds(w, {QStringLiteral("X1")});
        // Index and order are kept from before the export, as X1 may no longer be listed
        // afterwards.
        const int position = rowOf(w, QStringLiteral("X1"));
        const QStringList before = listedIds(w);
        const QString target = QDir(fx.folder()).filePath(QStringLiteral("out/exported.bin"));
        QDir(fx.folder()).mkdir(QStringLiteral("out"));
        // An empty name is the answer of a user who cancels.
        TestAnswerer::queueFileAnswer(cancel ? QString() : target);

        w.AttemptExport();

        // The dialog's contents are checked for stored files only, the cancelled one included; the
        // filter is made from the item's file type.
        if (kind == QLatin1String("STORED")) {
            QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
            const RecordedFileDialog d = TestAnswerer::fileDialogs().at(0);
            QVERIFY(d.save);
            QCOMPARE(d.title, QStringLiteral("Export File"));
            QCOMPARE(d.filter, QStringLiteral("Target File (*.PDF)|*.PDF"));
            QCOMPARE(d.initialDir, fx.folder());
            QCOMPARE(d.fileName, QStringLiteral("Track_Plan"));
            QCOMPARE(d.flags, 0x200006L);
        }
        QCOMPARE(QFile::exists(target), written);
        if (written)
            QCOMPARE(readAll(target), expected);
        if (kind == QLatin1String("REFERENCED"))
            QCOMPARE(readAll(source), expected); // the referenced file stays
        // titleOf() gives a null string when the row is gone, which an empty title would not.
        QCOMPARE(!fx.titleOf(QStringLiteral("X1")).isNull(), rowKept);
        if (box.isEmpty()) {
            QVERIFY(TestAnswerer::boxes().isEmpty());
        } else {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().at(0).title, box);
            QVERIFY(TestAnswerer::boxes().at(0).prompt.startsWith(
                QStringLiteral("The referenced file could not be found on the system.\r\n\r\n")));
        }
        if (rowKept) {
            QCOMPARE(listedIds(w), before);
        } else {
            QStringList rest = before;
            rest.removeAt(position);
            QCOMPARE(listedIds(w), rest);
            // The selection goes to the item now at the old index, or to the last one. If X1 was
            // last of three, at index 2, qMin(2, 1) gives index 1.
            QCOMPARE(selectedIds(w), QStringList{rest.at(qMin(position, int(rest.size()) - 1))});
        }
        // The waiting pointer has to be put back on every way out, after a cancel or a missing
        // file too.
        QVERIFY(!IsHourglassPointer());
    }

    void openStoredAndReferencedFiles()
    {
        BrowseFixture fx;
        const QString video = QDir(fx.folder()).filePath(QStringLiteral("run.mpg"));
        {
            // The braces close the file, so its 100 bytes are on disk when referenced() reads the
            // size.
            QFile f(video);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'm'));
        }
        fx.addItem(storedPdf(QStringLiteral("S1"), QString()));
        fx.addItem(referenced(QStringLiteral("R1"), video));
        fx.addItem(book(QStringLiteral("B1"), QString()));
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        showCategory(w, QStringLiteral("ROOT"));

        selectIds(w, {QStringLiteral("S1")});
        w.LaunchFile(0);
        w.LaunchFile(1);
        QCOMPARE(ShellRecorder::opened().size(), 2);
        const QString copy = ShellRecorder::opened().at(0).target;
        // A stored file has no path of its own, so it is written to the private temporary folder
        // and that copy is opened.
        QVERIFY(copy.startsWith(PrivateTempFolder() + QLatin1Char('/')));
        QVERIFY(ShellRecorder::opened().at(1).target != copy); // each open makes its own copy
        QCOMPARE(readAll(copy), pdfBytes());
        // permissions() also reports flags for the current user, so the mask picks the owner,
        // group and other flags to compare. Of those only owner read and write may be set: others
        // cannot read the copy, and nobody can run it.
        QCOMPARE(QFile::permissions(copy)
                     & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                        | QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeGroup
                        | QFileDevice::ExeOther),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(w.tempFiles());
        QCOMPARE(w.tempFiles()->size(), 2);

        selectIds(w, {QStringLiteral("R1")});
        w.LaunchFile(0);
        QCOMPARE(ShellRecorder::opened().size(), 3);
        QCOMPARE(ShellRecorder::opened().at(2).target, video);
        // A referenced file is opened where it lies; no copy is made, so the list still holds the
        // two from before.
        QCOMPARE(w.tempFiles()->size(), 2);

        // An item without a file beeps and opens nothing.
        selectIds(w, {QStringLiteral("B1")});
        // Only the difference counts, so beeps from earlier steps do not matter.
        const int beeps = BeepCount();
        w.LaunchFile(0);
        QCOMPARE(BeepCount(), beeps + 1);
        QCOMPARE(ShellRecorder::opened().size(), 3);

        const QString second = ShellRecorder::opened().at(1).target;
        // Unloading deletes the copies the window made and must leave the user's own file, which
        // was opened in the same way, alone.
        w.Form_Unload();
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(video));
    }

    // A web link opens by the one rule for web addresses, from the list and from the details panel
    // alike; anything else is refused with a box that names it.
    void webLinks_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("url"); // empty: refused
        QTest::newRow("https") << "https://example.org/trains"
                               << "https://example.org/trains";
        QTest::newRow("www") << "www.trains.com"
                             << "http://www.trains.com";
        QTest::newRow("bare host") << "trains.com"
                                   << "http://trains.com";
        QTest::newRow("mailto") << "mailto:club@trains.com"
                                << "mailto:club@trains.com";
        // This row and the two below must not reach the shell at all: the test expects no opened
        // entry, not a failed one.
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "";
        QTest::newRow("path") << "/etc/passwd"
                              << "";
    }

    void webLinks()
    {
        QFETCH(QString, title);
        QFETCH(QString, url);
        BrowseFixture fx;
        fx.addItem(webLink(QStringLiteral("W1"), title));
        frmMain w;
        showCategory(w, QStringLiteral("ROOT"));
        selectIds(w, {QStringLiteral("W1")});
        // The details panel has to be filled from the selected item first, since the click on its
        // title further down opens what the panel shows.
        w.LoadItemDetails();
        // The box names the title as it was stored, not an address made from it.
        const QString refusal = QStringLiteral("Operation cannot be completed. The specified sHyperLink [") + title
                                + QStringLiteral("] cound not be found.");

        for (const char *from : {"list", "details"}) {
            TestAnswerer::reset(); // the load's own reports are not under test
            ShellRecorder::reset();
            if (QLatin1String(from) == QLatin1String("list"))
                w.LaunchFile(0);
            else
                w.lblTitle_Click();
            if (url.isEmpty()) {
                QCOMPARE(ShellRecorder::opened().size(), 0);
                QCOMPARE(TestAnswerer::boxes().size(), 1);
                QCOMPARE(TestAnswerer::boxes().first().prompt, refusal);
            } else {
                QCOMPARE(ShellRecorder::opened().size(), 1);
                QCOMPARE(ShellRecorder::opened().at(0).url, QUrl(url));
                QVERIFY(TestAnswerer::boxes().isEmpty());
            }
        }

        // Edit > Copy on a link opens it as a double click does, and copies nothing.
        ShellRecorder::reset();
        TestAnswerer::reset();
        w.UpdateMenusAndTools();
        QVERIFY(mnu(w, "mnuEditCopy")->isEnabled());
        mnu(w, "mnuEditCopy")->trigger();
        QVERIFY(w.copiedItems().isEmpty());
        QVERIFY(!mnu(w, "mnuEditPaste")->isEnabled());
        if (url.isEmpty()) {
            QCOMPARE(ShellRecorder::opened().size(), 0);
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt, refusal);
        } else {
            QCOMPARE(ShellRecorder::opened().size(), 1);
            QCOMPARE(ShellRecorder::opened().at(0).url, QUrl(url));
        }
        // Links leave no temporary copies; the list may not exist yet, and then the pointer is
        // null.
        QVERIFY(!w.tempFiles() || w.tempFiles()->isEmpty());
    }

    // Edit > Copy on an item without a file, or whose referenced file is gone, beeps and copies
    // nothing: an earlier copy stays and nothing is opened.
    void copyWithoutAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("no file") << "none";
        QTest::newRow("referenced file gone") << "gone";
    }
    void copyWithoutAFile()
    {
        QFETCH(QString, kind);
        BrowseFixture fx;
        // Gives the earlier copy that has to survive the attempt on X1.
        fx.addItem(storedPdf(QStringLiteral("D1"), QString()));
        if (kind == QLatin1String("none")) {
            fx.addItem(book(QStringLiteral("X1"), QString()));
        } else {
            // The file has to exist while referenced() reads its size, so the folder lasts just to
            // the end of this block.
            QTemporaryDir dir;
            const QString video = dir.filePath(QStringLiteral("tour.avi"));
            QFile f(video);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'v'));
            f.close();
            fx.addItem(referenced(QStringLiteral("X1"), video));
        } // the referenced file goes with the folder
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        showCategory(w, QStringLiteral("ROOT"));
        selectIds(w, {QStringLiteral("D1")});
        mnu(w, "mnuEditCopy")->trigger();
        QCOMPARE(w.copiedItems(), QStringLiteral("D1"));

        selectIds(w, {QStringLiteral("X1")});
        w.UpdateMenusAndTools();
        // The entry is enabled although there is nothing to copy; the refusal comes only when it
        // is triggered.
        QVERIFY(mnu(w, "mnuEditCopy")->isEnabled());
        ShellRecorder::reset();
        const int beeps = BeepCount();
        mnu(w, "mnuEditCopy")->trigger();
        QCOMPARE(BeepCount(), beeps + 1);
        QCOMPARE(w.copiedItems(), QStringLiteral("D1"));
        QCOMPARE(ShellRecorder::opened().size(), 0);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // When no program on the desktop takes what is opened (no browser, no viewer for the type), a
    // box says so and names the file or link, so that it can be opened by hand.
    void noProgramForIt_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a stored file from the list") << "stored";
        QTest::newRow("a referenced file from the list") << "referenced";
        QTest::newRow("a web link from the list") << "link";
        QTest::newRow("a web link from the details panel") << "details";
        QTest::newRow("a file from the item editor") << "editor";
        QTest::newRow("the report") << "report";
        QTest::newRow("the help page") << "help";
        QTest::newRow("the welcome page") << "welcome";
    }
    void noProgramForIt()
    {
        QFETCH(QString, what);
        BrowseFixture fx;
        const QString video = QDir(fx.folder()).filePath(QStringLiteral("run.mpg"));
        {
            QFile f(video);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'm'));
        }
        // The help and welcome rows open pages below the program folder, so both are put into the
        // fixture's folder, which is made the program folder for this test.
        for (const char *page : {"Help/Main.htm", "Help/Welcome.htm"}) {
            const QString p = QDir(fx.folder()).filePath(QLatin1String(page));
            QDir().mkpath(QFileInfo(p).path());
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<html>help</html>");
        }
        const QString programFolder = AppPath();
        SetAppPath(fx.folder());
        // Used as a scope guard, not as an owner: the deleter frees nothing and only sets the
        // program folder back. A failing check returns from the function early, and the guard
        // still runs then. It is declared after programFolder, so it is destroyed first and the
        // string is still alive.
        const std::unique_ptr<const QString, void (*)(const QString *)> restore(
            &programFolder, [](const QString *folder) { SetAppPath(*folder); });
        fx.addItem(storedPdf(QStringLiteral("S1"), QString()));
        fx.addItem(referenced(QStringLiteral("R1"), video));
        fx.addItem(webLink(QStringLiteral("W1"), QStringLiteral("www.trains.com")));
        frmMain w;
        showCategory(w, QStringLiteral("ROOT"));
        TestAnswerer::reset();
        ShellRecorder::reset();
        // Makes the next launch fail as if no program were associated. It has to follow the reset
        // and precede the command.
        ShellRecorder::queueLaunchResult(false);
        if (what == QLatin1String("stored")) {
            selectIds(w, {QStringLiteral("S1")});
            w.LaunchFile(0);
        } else if (what == QLatin1String("referenced")) {
            selectIds(w, {QStringLiteral("R1")});
            w.LaunchFile(1);
        } else if (what == QLatin1String("link")) {
            selectIds(w, {QStringLiteral("W1")});
            w.LaunchFile(0);
        } else if (what == QLatin1String("details")) {
            selectIds(w, {QStringLiteral("W1")});
            w.LoadItemDetails();
            // Clears whatever loading the details recorded, so only the click is counted. The
            // failing result is then queued afresh, after the reset.
            TestAnswerer::reset();
            ShellRecorder::reset();
            ShellRecorder::queueLaunchResult(false);
            w.lblTitle_Click();
        } else if (what == QLatin1String("editor")) {
            frmProperties editor(&w);
            editor.LoadItem(QStringLiteral("S1"));
            lblAttachment(editor)->click();
        } else if (what == QLatin1String("report")) {
            w.RunReports(false);
        } else if (what == QLatin1String("help")) {
            w.mnuHelpContents_Click();
        } else {
            // The remaining row, the welcome page, goes through the key handler and not through a
            // menu command.
            w.Form_KeyDown(112, 0);
        }
        QCOMPARE(ShellRecorder::opened().size(), 1);
        const RecordedShellOpen open = ShellRecorder::opened().first();
        QCOMPARE(open.result, int(shell::SE_ERR_NOASSOC));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Browswer Launch Failure"));
        QCOMPARE(box.prompt,
                 QStringLiteral("Operation cannot be completed. There is no application associated with the "
                                "given filename extension.\r\n\r\n")
                     + (what == QLatin1String("link") || what == QLatin1String("details")
                            ? QStringLiteral("http://www.trains.com")
                            : open.target));
        if (what == QLatin1String("referenced"))
            QCOMPARE(open.target, video);
    }

    void selectAllModes()
    {
        BrowseFixture fx;
        for (int i = 1; i <= 4; ++i)
            fx.addItem(book(QStringLiteral("I%1").arg(i), QString()));
        frmMain w;
        TestAnswerer::reset(); // the load's own reports are not under test
        w.show();
        showCategory(w, QStringLiteral("ROOT"));
        selectIds(w, {QStringLiteral("I2")});
        // Mode 2 inverts: with I2 selected, the result is I1, I3 and I4.
        w.SelectAll(2);
        QCOMPARE(selectedIds(w).size(), 3);
        QVERIFY(!selectedIds(w).contains(QStringLiteral("I2")));
        w.SelectAll(0);
        QCOMPARE(selectedIds(w).size(), 4);
        // 7 is none of the modes used here; all four items stay selected.
        w.SelectAll(7);
        QCOMPARE(selectedIds(w).size(), 4);
        w.SelectAll(1);
        QVERIFY(selectedIds(w).isEmpty());
        // The list ends up with the keyboard focus, so keys pressed next go to it.
        QCOMPARE(w.focusWidget(), lstItemViewer(w)->currentView());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it for its
// signals and slots to be linked in.
KALVET_TEST_MAIN(TestItemCommands)
#include "tst_itemcommands.moc"
