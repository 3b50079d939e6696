// The main window's menus, shortcuts and toolbar: what each key and button reaches, the hidden
// slide show, and the New Database command.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "dialogs/frmAbout.h"
#include "mainwindow/frmMain.h"
#include "support/faketrayarea.h"
#include "support/dialogparts.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/toolbar.h"
#include "platform/tray.h"
#include "support/testmain.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QMenu>
#include <QTemporaryDir>
#include <QTreeWidget>

// Drives a real main window through its menu entries, shortcuts and toolbar, and checks what each
// one opens, asks or changes. QtTest runs init() before a test function or data row and cleanup()
// after it, so a case starts with its own temporary folder, a newly created open database and a
// new window. Dialogs are observed through two shared recorders: WindowAnswerer lists the windows
// shown, and TestAnswerer holds the message boxes and file dialogs and hands out answers queued
// beforehand. A test therefore queues its answers first, triggers the entry, then compares the
// recorded lists. Most comparisons are exact, so an extra window or box fails a test just as a
// missing one does.
class TestMenus : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    frmMain *m_w = nullptr;
    // Object names of the actions fired since newWindow(), in firing order and with repeats kept.
    QStringList m_triggered;
    FakeTrayArea m_tray;

    // Builds a full path inside the temporary folder without creating anything there. It needs
    // m_dir, so it can be used only between init() and cleanup().
    QString path(const QString &name) const { return QDir(m_dir->path()).filePath(name); }

    // Clears the recorders before building the window, since they are shared between tests. The
    // signal connections are made after the construction, so m_triggered holds only what a test
    // itself sets off. Actions without an object name are left out, because they could not be told
    // apart in the list.
    void newWindow()
    {
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        m_w = new frmMain;
        TestAnswerer::reset(); // the load's own reports are another test's business
        m_triggered.clear();
        for (QAction *a : m_w->findChildren<QAction *>())
            if (!a->objectName().isEmpty())
                connect(a, &QAction::triggered, this, [this, a] { m_triggered << a->objectName(); });
    }

private slots:
    // The order matters: the folder comes first because the paths are built from it, and the
    // database and tray area are in place before the window that is built on top of them. The
    // globals outlive a single test, so they are set again here rather than inherited from the
    // previous one.
    void init()
    {
        m_dir = new QTemporaryDir;
        SetAppPath(m_dir->path());
        g.settings = Settings();
        g.settings.Database = path(QStringLiteral("data.mdb"));
        g.sConfigFile = path(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        g.oConnection.reset();
        QVERIFY(CreateDatabase(g.settings.Database, false));
        QVERIFY(OpenDatabase(g.settings.Database));
        tray::setArea(&m_tray);
        newWindow();
    }
    // Undoes init() in reverse: the window goes while the connection and the tray area still
    // exist, and the connection is released before QTemporaryDir's destructor removes the folder
    // holding the database file. Setting m_w to null keeps a later cleanup() from deleting the
    // same window twice if init() stops before building a new one.
    void cleanup()
    {
        delete m_w;
        m_w = nullptr;
        g.oConnection.reset();
        tray::setArea(nullptr);
        delete m_dir;
    }

    // Pairs a key sequence with the object name of the one entry it must fire. An empty name means
    // that the key must fire no named action.
    void shortcuts_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("entry");
        QTest::newRow("Ctrl+N") << QKeySequence(Qt::CTRL | Qt::Key_N) << "mnuFileNewItem";
        QTest::newRow("Ctrl+T") << QKeySequence(Qt::CTRL | Qt::Key_T) << "mnuFileConnect";
        QTest::newRow("Shift+Insert") << QKeySequence(Qt::SHIFT | Qt::Key_Insert) << "mnuEditAddCategory";
        QTest::newRow("Ctrl+Insert") << QKeySequence(Qt::CTRL | Qt::Key_Insert) << "mnuEditAddSubCategory";
        QTest::newRow("Ctrl+C") << QKeySequence(Qt::CTRL | Qt::Key_C) << "mnuEditCopy";
        QTest::newRow("Ctrl+V") << QKeySequence(Qt::CTRL | Qt::Key_V) << "mnuEditPaste";
        QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << "mnuEditDeleteCategory";
        QTest::newRow("F2") << QKeySequence(Qt::Key_F2) << "mnuEditRename";
        QTest::newRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << "mnuEditSelectAll";
        QTest::newRow("Ctrl+D") << QKeySequence(Qt::CTRL | Qt::Key_D) << "mnuEditDeselectAll";
        QTest::newRow("F3") << QKeySequence(Qt::Key_F3) << "mnuEditFind";
        QTest::newRow("F12") << QKeySequence(Qt::Key_F12) << "mnuToolsReport";
        QTest::newRow("F5: slide show hidden") << QKeySequence(Qt::Key_F5) << "";
        QTest::newRow("Ctrl+X: no entry") << QKeySequence(Qt::CTRL | Qt::Key_X) << "";
    }
    // Sends real key events instead of calling the actions, so the key bindings themselves are
    // tested. Enabling the actions does not bring back a hidden one, since Qt does not fire the
    // shortcut of an invisible action; the F5 row relies on that.
    void shortcuts()
    {
        QFETCH(QKeySequence, keys);
        QFETCH(QString, entry);
        m_w->show();
        m_w->activateWindow();
        // Qt matches window shortcuts only for the active window, so keys sent earlier could be
        // lost.
        QVERIFY(QTest::qWaitForWindowActive(m_w));
        // With the focus on the window itself, a child widget such as the tree or an edit field
        // cannot claim keys like Delete or Ctrl+C before the shortcut is matched.
        m_w->setFocus();
        // Which entries the catalogue's state allows is the command-state test's business.
        for (QAction *a : m_w->findChildren<QAction *>())
            a->setEnabled(true);
        QTest::keySequence(m_w, keys);
        // Comparing the whole list also catches a key that fires two entries, or one entry twice.
        QCOMPARE(m_triggered, entry.isEmpty() ? QStringList() : QStringList{entry});
        QVERIFY(!WindowAnswerer::shown().contains(QStringLiteral("frmSlideShow")));
    }

    // What the entries with a dialog of their own open (the others reach the item commands).
    void entriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("window");
        QTest::newRow("new documentation") << "mnuFileNewItem"
                                           << "frmProperties";
        QTest::newRow("find") << "mnuEditFind"
                              << "frmFind";
        QTest::newRow("naming wizard") << "mnuToolsRenameWizard"
                                       << "frmNameWizard";
        QTest::newRow("preferences") << "mnuToolsPreferences"
                                     << "frmPreferences";
        QTest::newRow("setup") << "mnuSetup"
                               << "frmSetup";
        QTest::newRow("quick start") << "mnuTOGETU"
                                     << "frmToGetYou";
        QTest::newRow("what's new") << "mnuNew"
                                    << "frmNew";
        QTest::newRow("connection monitor") << "mnuIC"
                                            << "FrmLinkmeter";
        QTest::newRow("credits") << "mnuCREDITS"
                                 << "frmAbout";
    }
    void entriesOpenTheirWindows()
    {
        QFETCH(QString, entry);
        QFETCH(QString, window);
        // The lookup is by object name, so a renamed entry stops at the next check instead of
        // crashing on a null pointer.
        auto *action = m_w->findChild<QAction *>(entry);
        QVERIFY(action);
        action->trigger();
        // The list is read straight after trigger(), so the entry has to open its window within
        // that call, and open just that one.
        QCOMPARE(WindowAnswerer::shown(), QStringList{window});
    }

    // The credits entry fills the shared credits window's slide, each line in its colour.
    void creditsEntryFillsTheSlide()
    {
        m_w->findChild<QAction *>(QStringLiteral("mnuCREDITS"))->trigger();
        // The entry and this test reach the same shared instance, so the labels read below are the
        // ones the entry has just filled.
        frmAbout *about = frmAbout::instance();
        QCOMPARE(about->parentWidget(), m_w);
        // Only the range is checked, with both ends allowed, so the test does not depend on which
        // theme is in use.
        QVERIFY(about->Theme() >= 1 && about->Theme() <= 27);
        const auto fore = [](QLabel *l) { return l->palette().color(QPalette::WindowText); };
        QCOMPARE(child<QLabel>(about, "lbTitle")->text(), QStringLiteral("Kalvet"));
        QCOMPARE(fore(child<QLabel>(about, "lbTitle")), QColor(0xFF, 0x80, 0x00));
        // The anchors require exactly three numeric parts: "Version 1.2.3" passes, while "Version
        // 1.2" or trailing text fails.
        QVERIFY(QRegularExpression(QStringLiteral("^Version \\d+\\.\\d+\\.\\d+$"))
                    .match(child<QLabel>(about, "lbVersion")->text())
                    .hasMatch());
        QCOMPARE(fore(child<QLabel>(about, "lbVersion")), QColor(0xC0, 0xC0, 0xFF));
        QVERIFY(!child<QLabel>(about, "lbCopyright")->text().isEmpty());
        QCOMPARE(fore(child<QLabel>(about, "lbCopyright")), QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(child<QLabel>(about, "lbOtherstuff1")->text(),
                 QStringLiteral("Model Railroading Documentation Database\nJan 20, 2008"));
        QCOMPARE(fore(child<QLabel>(about, "lbOtherstuff1")), QColor(0xF0, 0xFF, 0xF0));
        QStringList roles;
        // Keeps the part of a line before the first ": ", so "Development: someone" gives
        // "Development". A line without that separator is kept whole and would fail the
        // comparison. The roles and their order are thus fixed while the names after them are not.
        for (const QString &line : child<QLabel>(about, "lbOtherstuff2")->text().split(QLatin1Char('\n')))
            roles << line.section(QStringLiteral(": "), 0, 0);
        QCOMPARE(roles, (QStringList{"Development", "Architecture", "Graphics Consultant", "Web Support",
                                     "Public Relations", "Marketing"}));
        QCOMPARE(fore(child<QLabel>(about, "lbOtherstuff2")), QColor(0xC0, 0xC0, 0xE0));
        QCOMPARE(child<QLabel>(about, "picIcon")->palette().color(QPalette::Window), QColor(0xC0, 0xE0, 0xFF));
        QVERIFY(!child<QLabel>(about, "picIcon")->pixmap().isNull());
        // Every line repeats in the slide's lower half.
        const int viewport = child(about, "picViewport")->height();
        for (const char *name : {"picIcon", "lbTitle", "lbVersion", "lbCopyright", "lbOtherstuff1", "lbOtherstuff2"}) {
            const QList<QLabel *> element = childrenNamed<QLabel>(*about, name); // the element, then its copy
            // The copy sits exactly one viewport height below its element: with a viewport of 200,
            // an element at y 40 has its copy at 240. The size is tested first so that element[1]
            // is read only when it exists.
            QVERIFY(element.size() == 2 && element[1]->y() == element[0]->y() + viewport);
        }
    }

    // The expected window and box title are both empty where a key must be ignored. The last four
    // rows show that matching is by exact text: different case, a trailing blank or an empty key
    // reaches nothing.
    void toolbarDispatchesByExactKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("boxTitle");
        QTest::newRow("ADDIMAGE") << "ADDIMAGE"
                                  << "frmProperties"
                                  << "";
        QTest::newRow("SEARCH") << "SEARCH"
                                << "frmFind"
                                << "";
        QTest::newRow("NAMEWIZARD") << "NAMEWIZARD"
                                    << "frmNameWizard"
                                    << "";
        QTest::newRow("PREFS") << "PREFS"
                               << "frmPreferences"
                               << "";
        // The catalogue is empty, so the slide show answers with its notice instead of a window.
        QTest::newRow("SLIDESHOW by key") << "SLIDESHOW"
                                          << ""
                                          << "Slide Show";
        QTest::newRow("search") << "search"
                                << ""
                                << "";
        QTest::newRow("Prefs") << "Prefs"
                               << ""
                               << "";
        QTest::newRow("ADDIMAGE ") << "ADDIMAGE "
                                   << ""
                                   << "";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }
    void toolbarDispatchesByExactKey()
    {
        QFETCH(QString, key);
        QFETCH(QString, window);
        QFETCH(QString, boxTitle);
        // The handler is called directly with the key, so keys that belong to no button can be
        // tried, and the hidden slide show button can be reached as well.
        m_w->tlbMain_ButtonClick(key);
        QCOMPARE(WindowAnswerer::shown(), window.isEmpty() ? QStringList() : QStringList{window});
        QCOMPARE(TestAnswerer::boxes().size(), boxTitle.isEmpty() ? 0 : 1);
        // With no box expected the list is empty, and first() must not be called on it.
        if (!boxTitle.isEmpty())
            QCOMPARE(TestAnswerer::boxes().first().title, boxTitle);
    }

    void toolbarButtonsInOrderWithPictures()
    {
        const QStringList keys{"ADDIMAGE",
                               "PREVIEWIMAGE",
                               "EDITIMAGE",
                               "",
                               "ADDCATEGORY",
                               "ADDSUBCATEGORY",
                               "",
                               "COPY",
                               "PASTE",
                               "DELETE",
                               "",
                               "SEARCH",
                               "",
                               "SLIDESHOW",
                               "",
                               "NAMEWIZARD",
                               "",
                               "REPORTS",
                               "",
                               "PREFS"};
        // Button positions count from 1 and the list from 0, hence keys[i - 1]. Empty keys stand
        // between the groups.
        ToolBar *bar = tlbMain(m_w);
        QCOMPARE(bar->ButtonCount(), 20);
        for (int i = 1; i <= 20; ++i) {
            QCOMPARE(bar->ButtonKey(i), keys[i - 1]);
            QAction *button = bar->Buttons(i);
            // Position 14 is SLIDESHOW (keys[13]) and position 13 is the keyless entry before it
            // (keys[12]). Both are hidden together, which leaves a single divider between SEARCH
            // and NAMEWIZARD.
            const bool hidden = i == 13 || i == 14;
            QCOMPARE(button->isVisible(), !hidden);
            // Only buttons of the default style need a picture. The check does not look at
            // visibility, so a hidden button of that style needs one too.
            if (bar->ButtonStyleAt(i) == ToolBar::tbrDefault)
                QVERIFY2(!button->icon().isNull(), qPrintable(keys[i - 1]));
        }
        // Clicking the button itself goes through the same dispatch.
        bar->Buttons(QStringLiteral("PREFS"))->trigger();
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("frmPreferences")});
    }

    // QAction::isVisible() reports the action's own flag, not whether it is on screen, so these
    // checks work although the window is never shown here.
    void slideShowStaysHidden()
    {
        QVERIFY(!mnu(m_w, "mnuViewSlideShow")->isVisible());
        QVERIFY(!mnu(m_w, "mnuViewSlideShowBar")->isVisible());
        QVERIFY(!tlbMain(m_w)->Buttons(QStringLiteral("SLIDESHOW"))->isVisible());
        QVERIFY(!mnu(m_w, "mnuEditImportDocumentation")->isVisible());
        QVERIFY(!mnu(m_w, "mnuEditReports")->isVisible());
        // An ampersand marks the menu's Alt key letter and is part of title(), so the comparison
        // covers the letters as well as the words.
        const QStringList menus{"&File", "&Edit", "&View", "Kalvet", "Model Railroading Hot Links", "&Tools", "&Help"};
        QStringList bar;
        for (QMenu *m :
             {mnuMenu(m_w, "mnuFile"), mnuMenu(m_w, "mnuEdit"), mnuMenu(m_w, "mnuView"), mnuMenu(m_w, "mnuKALVET"),
              mnuMenu(m_w, "mnuMRHL"), mnuMenu(m_w, "mnuTools"), mnuMenu(m_w, "mnuHelp")})
            bar << m->title();
        QCOMPARE(bar, menus);
    }

    void requestNewDocumentationNeedsACategory()
    {
        // Clears the current item explicitly, so the refusal does not depend on what the load
        // selected.
        tvwMain(m_w)->setCurrentItem(nullptr);
        m_w->RequestNewDocumentation();
        QVERIFY(WindowAnswerer::shown().isEmpty());
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(
            TestAnswerer::boxes()[0].prompt,
            QStringLiteral("Operation cannot be completed. Please select a category before attempting to add items."));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Category"));
        QCOMPARE(TestAnswerer::boxes()[0].style, int(vb::vbExclamation));
    }

    void editItemWithoutSelectionDoesNothing()
    {
        m_w->EditItem();
        QVERIFY(WindowAnswerer::shown().isEmpty());
    }

    void helpContentsWithoutHelpFile()
    {
        mnu(m_w, "mnuHelpContents")->trigger();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt,
                 QStringLiteral("Operation cannot be completed. The help file cannot be found."));
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Help File"));
    }

    void newDatabaseNo()
    {
        // The answer has to be queued before the trigger, because the question is asked and
        // answered inside that call. A No must end the command before a file dialog appears and
        // leave the connection open.
        TestAnswerer::queueBoxAnswer(vb::vbNo);
        mnu(m_w, "mnuFileNew")->trigger();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("New Database"));
        QCOMPARE(TestAnswerer::boxes()[0].style, int(vb::vbYesNo | vb::vbQuestion));
        QVERIFY(TestAnswerer::fileDialogs().isEmpty());
        QVERIFY(g.oConnection);
    }

    void newDatabaseCancel()
    {
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        // An empty file name plays the part of a cancelled file dialog.
        TestAnswerer::queueFileAnswer(QString());
        mnu(m_w, "mnuFileNew")->trigger();
        QCOMPARE(TestAnswerer::boxes().size(), 1); // the question only: cancelling is silent
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        const RecordedFileDialog &d = TestAnswerer::fileDialogs()[0];
        QVERIFY(d.save);
        QCOMPARE(d.title, QStringLiteral("Create Database"));
        QCOMPARE(d.filter, QStringLiteral("Kalvet Database Files (*.mdb)|*.mdb"));
        QCOMPARE(d.flags, 0x200006L);
        // Canonical paths resolve symbolic links, so two spellings of the same temporary folder
        // compare equal.
        QCOMPARE(QDir(d.initialDir).canonicalPath(), QDir(m_dir->path()).canonicalPath());
        QVERIFY(g.oConnection);
        QCOMPARE(g.settings.Database, path(QStringLiteral("data.mdb")));
    }

    void newDatabaseRefusesTheOpenCatalogue()
    {
        // Takes the file's bytes before the command runs. The lambda's QFile closes on return, so
        // this test holds no handle of its own on the database while the command works.
        const QByteArray before = [&] {
            QFile f(g.settings.Database);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        TestAnswerer::queueFileAnswer(g.settings.Database);
        mnu(m_w, "mnuFileNew")->trigger();
        // The first box is the question and the second is the refusal. The byte comparison below
        // then shows that the open file was not truncated or recreated on the way.
        QCOMPARE(TestAnswerer::boxes().size(), 2);
        QCOMPARE(TestAnswerer::boxes()[1].title, QStringLiteral("New Database"));
        QVERIFY(g.oConnection);
        QFile f(g.settings.Database);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }

    void newDatabaseSuccess()
    {
        const QString target = path(QStringLiteral("second.mdb"));
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        TestAnswerer::queueFileAnswer(target);
        mnu(m_w, "mnuFileNew")->trigger();
        QVERIFY(QFile::exists(target));
        QVERIFY(QFile::exists(g.sConfigFile)); // settings stored before the switch
        // The one box is the opening question, so a successful creation adds no message of its
        // own.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
    }

    void newDatabaseFailure()
    {
        // The parent folders do not exist, so the database file cannot be created at this path.
        const QString target = path(QStringLiteral("missing/folder/second.mdb"));
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        TestAnswerer::queueFileAnswer(target);
        mnu(m_w, "mnuFileNew")->trigger();
        QVERIFY(!QFile::exists(target));
        // One box is the question, so at least one more must come from the failure. The exact
        // number is left open.
        QVERIFY(TestAnswerer::boxes().size() >= 2); // the failure is reported
    }

    void backupRefusesTheOpenCatalogue()
    {
        // Backup asks no question first, so only a file answer is queued and the single box
        // recorded is the refusal itself.
        TestAnswerer::queueFileAnswer(g.settings.Database);
        mnu(m_w, "mnuToolsBackup")->trigger();
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        QCOMPARE(TestAnswerer::fileDialogs()[0].title, QStringLiteral("Save Backup"));
        QCOMPARE(TestAnswerer::fileDialogs()[0].filter, QStringLiteral("Kalvet Database Files (*.mdb)|*.mdb"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].title, QStringLiteral("Database Backup"));
        QVERIFY(g.oConnection);
    }

    void backupToAChosenFile()
    {
        const QString target = path(QStringLiteral("copy.mdb"));
        TestAnswerer::queueFileAnswer(target);
        mnu(m_w, "mnuToolsBackup")->trigger();
        QVERIFY(QFile::exists(target));
        // This single box is the success message; choosing a file other than the open one brings
        // no further prompt.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes()[0].prompt, QStringLiteral("Database has been backed up successfully."));
    }

    void connectDialogStartsAtTheOpenCatalogue()
    {
        TestAnswerer::queueFileAnswer(QString());
        mnu(m_w, "mnuFileConnect")->trigger();
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        const RecordedFileDialog &d = TestAnswerer::fileDialogs()[0];
        QVERIFY(!d.save);
        QCOMPARE(d.title, QStringLiteral("Select Database"));
        QCOMPARE(d.flags, 0x281804L);
        // The dialog is offered the bare file name: for a database at folder/data.mdb that is
        // "data.mdb".
        QCOMPARE(d.fileName, QStringLiteral("data.mdb"));
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // Replaces the step that ends the process with a counter, so the test survives the exit entry.
    // Two triggers come before the event loop runs, and together they must lead to one ending.
    void exitShutsDownOnce()
    {
        int ends = 0;
        frmMain::SetEndProcess([&ends] { ++ends; });
        mnu(m_w, "mnuFileExit")->trigger();
        mnu(m_w, "mnuFileExit")->trigger();
        QCOMPARE(ends, 0); // never from inside the entry's own signal
        // QTRY_COMPARE keeps processing events until the value matches or its timeout passes,
        // which lets the deferred ending run.
        QTRY_COMPARE(ends, 1);
        // A second ending that was still queued would run here and raise the count to 2.
        QCoreApplication::processEvents();
        QCOMPARE(ends, 1);
        // The hook refers to the local counter, so it must not stay installed once this function
        // has returned.
        frmMain::SetEndProcess(nullptr);
    }
};

// The moc output is included after this line because the Q_OBJECT class is defined in a source
// file, not in a header.
KALVET_TEST_MAIN(TestMenus)
#include "tst_menus.moc"
