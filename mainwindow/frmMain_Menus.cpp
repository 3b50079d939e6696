// The menu bar, the toolbar and what each entry and button runs.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basMain.h"
#include "core/basSettings.h"
#include "core/ProgramVersion.h"
#include "dialogs/FrmLinkmeter.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmNameWizard.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmPreferences.h"
#include "dialogs/frmProperties.h"
#include "dialogs/frmSetup.h"
#include "dialogs/frmSlideShow.h"
#include "dialogs/frmSplash.h"
#include "dialogs/frmToGetYou.h"
#include "core/ErrorTrap.h"
#include "platform/apppath.h"
#include "platform/commondialog.h"
#include "platform/listview.h"
#include "platform/modal.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "platform/toolbar.h"
#include "platform/vbconv.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QTime>
#include <QTreeWidget>
#include <QUrl>

namespace {
// The program's fixed addresses. The maker's own site and mail live under the reserved
// ".example" domain until real ones exist.
const QString kMakerSite = QStringLiteral("https://www.briseldesign.example/");
const QString kProductPage = QStringLiteral("https://www.briseldesign.example/Kalvet.htm");
const QString kNewsSite = QStringLiteral("https://www.trains.com/mrr/");
const QString kNmraSite = QStringLiteral("https://www.nmra.org/");
const QString kTrainsSite = QStringLiteral("https://www.trains.com/");
const QString kTrainsCaption = QStringLiteral("Trains.com");
const QString kSupportMail = QStringLiteral("support@briseldesign.example");

// The catalogue's file type in every file dialog.
const QString kDatabaseFilter = QStringLiteral("Kalvet Database Files (*.mdb)|*.mdb");

// Tells whether two paths name one file on disk. New Database and Backup Database call it before
// they write, to keep a chosen target from landing on the open catalogue.
bool sameFile(const QString &a, const QString &b)
{
    // An empty path matches nothing, not even another empty one. So Backup's check lets the chosen
    // path through when g.settings.Database is empty.
    if (a.isEmpty() || b.isEmpty())
        return false;
    const QFileInfo fa(a), fb(b);
    // canonicalFilePath resolves links and ".." parts, so two spellings of one file compare equal.
    // It returns an empty string for a missing file, so without the exists tests two different
    // missing files would count as the same.
    if (fa.exists() && fb.exists())
        return fa.canonicalFilePath() == fb.canonicalFilePath();
    // With at least one file missing, the absolute forms are compared instead. This makes a
    // relative path comparable with a full one, but it does not follow links.
    return fa.absoluteFilePath() == fb.absoluteFilePath();
}
} // namespace

// Builds the bar from left to right and top to bottom, so the order of the calls is the order on
// the screen. Three small helpers do the work: menu makes a top-level menu, add makes an entry
// with its handler, and bar_ makes a separator. A menu must be made before entries are added to
// it, because the helpers use its pointer at once.
void frmMain::BuildMenus()
{
    QMenuBar *bar = menuBar();
    // Every entry runs its handler; a failure no handler traps is reported, never fatal.
    auto add = [this](QMenu *menu, QAction *&entry, const char *name, const QString &caption,
                      const QKeySequence &shortcut, void (frmMain::*handler)()) {
        // The entry parameter is a reference to the window's own pointer, so this assignment fills
        // the member that later code uses to hide or check the entry. The menu owns the action
        // itself.
        entry = menu->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        // Entries without a shortcut pass {}, which arrives here as an empty key sequence and is
        // skipped.
        if (!shortcut.isEmpty())
            entry->setShortcut(shortcut);
        // The error location is made from the name, so "mnuFileExit" gives "Tovrin -
        // frmMain.mnuFileExit_Click". Keep the name in step with the handler, or a failure will be
        // reported under the wrong method.
        const QString location =
            QStringLiteral("Tovrin - frmMain.") + QString::fromLatin1(name) + QStringLiteral("_Click");
        // The handler and the location are captured by value because the connection outlives this
        // call. The signal is triggered, which Qt sends for a user's choice but not when code
        // calls setChecked, so updating a check mark does not run the handler. Handlers that call
        // trapped themselves run nested inside this one.
        connect(entry, &QAction::triggered, this,
                [this, handler, location] { trapped(location, [this, handler] { (this->*handler)(); }); });
    };
    // A separator is an action too. It is kept in a member so that it can be hidden together with
    // the entries it sets apart, as is done for the slide show.
    auto bar_ = [](QMenu *menu, QAction *&entry, const char *name) {
        entry = menu->addSeparator();
        entry->setObjectName(QString::fromLatin1(name));
    };
    auto menu = [bar](QMenu *&m, const char *name, const QString &caption) {
        m = bar->addMenu(caption);
        m->setObjectName(QString::fromLatin1(name));
    };

    // The ampersand marks the letter that opens the menu or picks the entry from the keyboard, so
    // Alt+F opens this one. Letters within one menu should differ.
    menu(mnuFile, "mnuFile", QStringLiteral("&File"));
    add(mnuFile, mnuFileNewItem, "mnuFileNewItem", QStringLiteral("New &Documentation..."),
        QKeySequence(Qt::CTRL | Qt::Key_N), &frmMain::mnuFileNewItem_Click);
    bar_(mnuFile, mnuFileNewDBBar, "mnuFileNewDBBar");
    add(mnuFile, mnuFileNew, "mnuFileNew", QStringLiteral("&New Database..."), {}, &frmMain::mnuFileNew_Click);
    add(mnuFile, mnuFileConnect, "mnuFileConnect", QStringLiteral("Connect to Databa&se..."),
        QKeySequence(Qt::CTRL | Qt::Key_T), &frmMain::mnuFileConnect_Click);
    bar_(mnuFile, mnuFileExportBar, "mnuFileExportBar");
    add(mnuFile, mnuFileExport, "mnuFileExport", QStringLiteral("Ex&port File..."), {}, &frmMain::mnuFileExport_Click);
    bar_(mnuFile, mnuFileExitBar, "mnuFileExitBar");
    add(mnuFile, mnuFileExit, "mnuFileExit", QStringLiteral("E&xit"), {}, &frmMain::mnuFileExit_Click);

    menu(mnuEdit, "mnuEdit", QStringLiteral("&Edit"));
    add(mnuEdit, mnuEditImportDocumentation, "mnuEditImportDocumentation", QStringLiteral("Ins&ert Documentation..."),
        {}, &frmMain::mnuEditImportDocumentation_Click);
    // The same request stays within reach through New Documentation in the File menu and the
    // ADDIMAGE button, both of which end in RequestNewDocumentation.
    mnuEditImportDocumentation->setVisible(false);
    bar_(mnuEdit, mnuEditAddCategoryBar, "mnuEditAddCategoryBar");
    // Shift+Insert and Ctrl+Insert add categories here, although many programs use them for paste
    // and copy. In this menu, copy and paste are on Ctrl+C and Ctrl+V.
    add(mnuEdit, mnuEditAddCategory, "mnuEditAddCategory", QStringLiteral("&Insert Category"),
        QKeySequence(Qt::SHIFT | Qt::Key_Insert), &frmMain::mnuEditAddCategory_Click);
    add(mnuEdit, mnuEditAddSubCategory, "mnuEditAddSubCategory", QStringLiteral("Insert S&ub-Category"),
        QKeySequence(Qt::CTRL | Qt::Key_Insert), &frmMain::mnuEditAddSubCategory_Click);
    bar_(mnuEdit, mnuEditCopyBar, "mnuEditCopyBar");
    add(mnuEdit, mnuEditCopy, "mnuEditCopy", QStringLiteral("Cop&y"), QKeySequence(Qt::CTRL | Qt::Key_C),
        &frmMain::mnuEditCopy_Click);
    add(mnuEdit, mnuEditPaste, "mnuEditPaste", QStringLiteral("&Paste"), QKeySequence(Qt::CTRL | Qt::Key_V),
        &frmMain::mnuEditPaste_Click);
    // The shortcut has Qt's default window context, so the bare Delete key reaches this entry
    // whichever pane has the focus, unless the focused widget claims the key for itself.
    add(mnuEdit, mnuEditDeleteCategory, "mnuEditDeleteCategory", QStringLiteral("&Delete"),
        QKeySequence(Qt::Key_Delete), &frmMain::mnuEditDeleteCategory_Click);
    bar_(mnuEdit, mnuEditRenameBar, "mnuEditRenameBar");
    add(mnuEdit, mnuEditRename, "mnuEditRename", QStringLiteral("&Rename"), QKeySequence(Qt::Key_F2),
        &frmMain::mnuEditRename_Click);
    bar_(mnuEdit, mnuEditSelectAllBar, "mnuEditSelectAllBar");
    add(mnuEdit, mnuEditSelectAll, "mnuEditSelectAll", QStringLiteral("Select &All"),
        QKeySequence(Qt::CTRL | Qt::Key_A), &frmMain::mnuEditSelectAll_Click);
    add(mnuEdit, mnuEditDeselectAll, "mnuEditDeselectAll", QStringLiteral("Desele&ct All"),
        QKeySequence(Qt::CTRL | Qt::Key_D), &frmMain::mnuEditDeselectAll_Click);
    add(mnuEdit, mnuEditInvertSelection, "mnuEditInvertSelection", QStringLiteral("In&vert Selection"), {},
        &frmMain::mnuEditInvertSelection_Click);
    bar_(mnuEdit, mnuEditFindBar, "mnuEditFindBar");
    add(mnuEdit, mnuEditFind, "mnuEditFind", QStringLiteral("&Find..."), QKeySequence(Qt::Key_F3),
        &frmMain::mnuEditFind_Click);
    bar_(mnuEdit, mnuEditPreviewBar, "mnuEditPreviewBar");
    // Made by hand because the menu helper adds to the bar, while this one hangs below Edit. It
    // must exist before the three entries that follow are added to it.
    mnuEditFileReference = mnuEdit->addMenu(QStringLiteral("File &Reference"));
    mnuEditFileReference->setObjectName(QStringLiteral("mnuEditFileReference"));
    // A submenu appears in its parent through an action of its own. Both objects get the same
    // name, so a lookup finds the menu or its entry, depending on the type asked for.
    mnuEditFileReference->menuAction()->setObjectName(QStringLiteral("mnuEditFileReference"));
    add(mnuEditFileReference, mnuEditSaveAs, "mnuEditSaveAs", QStringLiteral("&Save As..."), {},
        &frmMain::mnuEditSaveAs_Click);
    add(mnuEditFileReference, mnuEditPreview, "mnuEditPreview", QStringLiteral("&Open..."), {},
        &frmMain::mnuEditPreview_Click);
    add(mnuEditFileReference, mnuEditFileEdit, "mnuEditFileEdit", QStringLiteral("&Edit..."), {},
        &frmMain::mnuEditFileEdit_Click);
    bar_(mnuEdit, mnuEditPropertiesBar, "mnuEditPropertiesBar");
    add(mnuEdit, mnuEditProperties, "mnuEditProperties", QStringLiteral("&Properties..."), {},
        &frmMain::mnuEditProperties_Click);
    add(mnuEdit, mnuEditReports, "mnuEditReports", QStringLiteral("Category Repor&t"), {},
        &frmMain::mnuEditReports_Click);
    // This entry's handler calls RunReports(false), while the visible Run Reports entry and the
    // toolbar button call RunReports(true).
    mnuEditReports->setVisible(false);

    menu(mnuView, "mnuView", QStringLiteral("&View"));
    add(mnuView, mnuViewThumb, "mnuViewThumb", QStringLiteral("&Thumbnails"), {}, &frmMain::mnuViewThumb_Click);
    add(mnuView, mnuViewIcons, "mnuViewIcons", QStringLiteral("&Icons"), {}, &frmMain::mnuViewIcons_Click);
    add(mnuView, mnuViewList, "mnuViewList", QStringLiteral("&List"), {}, &frmMain::mnuViewList_Click);
    add(mnuView, mnuViewDetails, "mnuViewDetails", QStringLiteral("&Details"), {}, &frmMain::mnuViewDetails_Click);
    // Qt flips the check mark of the entry that was clicked. No action group is set up here, so Qt
    // does not clear the other three by itself; the code that changes the view has to set the
    // marks.
    for (QAction *view : {mnuViewThumb, mnuViewIcons, mnuViewList, mnuViewDetails})
        view->setCheckable(true);
    bar_(mnuView, mnuViewSlideShowBar, "mnuViewSlideShowBar");
    add(mnuView, mnuViewSlideShow, "mnuViewSlideShow", QStringLiteral("&Slide Show..."), QKeySequence(Qt::Key_F5),
        &frmMain::mnuViewSlideShow_Click);
    // The slide show is not offered: its entry and separator stay hidden for the whole run.
    mnuViewSlideShowBar->setVisible(false);
    // Qt also disables an action that is hidden, so F5 does nothing while the entry is out of
    // sight. The toolbar's SLIDESHOW button is hidden to match.
    mnuViewSlideShow->setVisible(false);

    menu(mnuKALVET, "mnuKALVET", QStringLiteral("Kalvet"));
    add(mnuKALVET, mnuSetup, "mnuSetup", QStringLiteral("Setup"), {}, &frmMain::mnuSetup_Click);
    bar_(mnuKALVET, sep3, "sep3");
    add(mnuKALVET, mnuPatchwell, "mnuPatchwell", QStringLiteral("Patchwell"), {}, &frmMain::mnuPatchwell_Click);
    bar_(mnuKALVET, sep4, "sep4");
    add(mnuKALVET, mnuBUG, "mnuBUG", QStringLiteral("Email BUG Report"), {}, &frmMain::mnuBUG_Click);
    add(mnuKALVET, mnuKALVETWEB, "mnuKALVETWEB", QStringLiteral("Kalvet Web Page"), {}, &frmMain::mnuKALVETWEB_Click);
    add(mnuKALVET, mnuBRISEL, "mnuBRISEL", QStringLiteral("Brisel Design's Web Site"), {}, &frmMain::mnuBRISEL_Click);
    bar_(mnuKALVET, sep5, "sep5");
    add(mnuKALVET, mnuCREDITS, "mnuCREDITS", QStringLiteral("Credits"), {}, &frmMain::mnuCREDITS_Click);
    bar_(mnuKALVET, sep7, "sep7");
    add(mnuKALVET, mnuTOGETU, "mnuTOGETU", QStringLiteral("To Get You Started in 3 Easy Steps"), {},
        &frmMain::mnuTOGETU_Click);

    menu(mnuMRHL, "mnuMRHL", QStringLiteral("Model Railroading Hot Links"));
    // QMenu hides separators at the start of a menu by default, so this one does not show while it
    // stands before the first link.
    bar_(mnuMRHL, sep6, "sep6");
    add(mnuMRHL, mnuMRN, "mnuMRN", QStringLiteral("Model Railroading News Publication"), {}, &frmMain::mnuMRN_Click);
    add(mnuMRHL, mnuNMRA, "mnuNMRA", QStringLiteral("NMRA Web Site"), {}, &frmMain::mnuNMRA_Click);
    add(mnuMRHL, mnuTrains, "mnuTrains", kTrainsCaption, {}, &frmMain::mnuTrains_Click);

    menu(mnuTools, "mnuTools", QStringLiteral("&Tools"));
    add(mnuTools, mnuToolsRenameWizard, "mnuToolsRenameWizard", QStringLiteral("Item Naming &Wizard..."), {},
        &frmMain::mnuToolsRenameWizard_Click);
    bar_(mnuTools, mnuToolsReportBar, "mnuToolsReportBar");
    add(mnuTools, mnuToolsReport, "mnuToolsReport", QStringLiteral("&Run Reports..."), QKeySequence(Qt::Key_F12),
        &frmMain::mnuToolsReport_Click);
    bar_(mnuTools, mnuToolsBackupBar, "mnuToolsBackupBar");
    add(mnuTools, mnuToolsBackup, "mnuToolsBackup", QStringLiteral("&Backup Database..."), {},
        &frmMain::mnuToolsBackup_Click);
    bar_(mnuTools, mnuToolsPrefsBar, "mnuToolsPrefsBar");
    add(mnuTools, mnuToolsPreferences, "mnuToolsPreferences", QStringLiteral("&Preferences..."), {},
        &frmMain::mnuToolsPreferences_Click);

    menu(mnuHelp, "mnuHelp", QStringLiteral("&Help"));
    add(mnuHelp, mnuHelpContents, "mnuHelpContents", QStringLiteral("&Contents"), {}, &frmMain::mnuHelpContents_Click);
    add(mnuHelp, mnuHelpAbout, "mnuHelpAbout", QStringLiteral("&About..."), {}, &frmMain::mnuHelpAbout_Click);
    bar_(mnuHelp, sep1, "sep1");
    add(mnuHelp, mnuNew, "mnuNew", QStringLiteral("What's New"), {}, &frmMain::mnuNew_Click);
    bar_(mnuHelp, sep2, "sep2");
    add(mnuHelp, mnuIC, "mnuIC", QStringLiteral("Check Internet Connection"), {}, &frmMain::mnuIC_Click);
}

// Adds the buttons from left to right. The first argument of AddButton is the key that
// tlbMain_ButtonClick later receives, so a key added or changed here needs the same text in the
// dispatcher; a key without a branch there does nothing.
void frmMain::BuildToolbar()
{
    tlbMain = new ToolBar(this);
    tlbMain->setObjectName(QStringLiteral("tlbMain"));
    addToolBar(Qt::TopToolBarArea, tlbMain);
    using S = ToolBar::ButtonStyle;
    tlbMain->AddButton(QStringLiteral("ADDIMAGE"), S::tbrDefault, QStringLiteral("Add Documentation"));
    tlbMain->AddButton(QStringLiteral("PREVIEWIMAGE"), S::tbrDefault, QStringLiteral("Open Referenced File"));
    tlbMain->AddButton(QStringLiteral("EDITIMAGE"), S::tbrDefault, QStringLiteral("Edit Referenced File"));
    // Separators have an empty key, which matches no branch of the dispatcher.
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("ADDCATEGORY"), S::tbrDefault, QStringLiteral("Insert Category"));
    tlbMain->AddButton(QStringLiteral("ADDSUBCATEGORY"), S::tbrDefault, QStringLiteral("Insert Sub-Category"));
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("COPY"), S::tbrDefault, QStringLiteral("Copy"));
    tlbMain->AddButton(QStringLiteral("PASTE"), S::tbrDefault, QStringLiteral("Paste Item into Category"));
    tlbMain->AddButton(QStringLiteral("DELETE"), S::tbrDefault, QStringLiteral("Delete"));
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("SEARCH"), S::tbrDefault, QStringLiteral("Find Item"));
    // This separator is hidden along with the SLIDESHOW button after it. If it were left visible,
    // two separators would stand side by side between SEARCH and NAMEWIZARD.
    tlbMain->AddButton(QString(), S::tbrSeparator)->setVisible(false);
    tlbMain->AddButton(QStringLiteral("SLIDESHOW"), S::tbrDefault, QStringLiteral("View Slide Show"))
        ->setVisible(false);
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("NAMEWIZARD"), S::tbrDefault, QStringLiteral("Item Naming Wizard"));
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("REPORTS"), S::tbrDefault, QStringLiteral("Run Reports"));
    tlbMain->AddButton(QString(), S::tbrSeparator);
    tlbMain->AddButton(QStringLiteral("PREFS"), S::tbrDefault, QStringLiteral("Preferences"));
    // One connection serves the whole toolbar, and the button is told apart by the key that comes
    // with the signal.
    connect(tlbMain, &ToolBar::ButtonClick, this, &frmMain::tlbMain_ButtonClick);
}

// Sets up the one file dialog that New, Connect and Backup share. Its properties keep their values
// between uses, so a command must set or clear what it depends on: Backup sets DefaultExt to
// ".mdb", and the other two clear it.
void frmMain::BuildCommonDialog()
{
    cdgMain = new CommonDialog;
    cdgMain->Owner = this;
    // The file commands use FileName right after ShowOpen or ShowSave without testing for a
    // cancelled dialog. They rely on this setting to make a cancel leave the command as an error,
    // which is why they run under trappedFileCommand and not under trapped.
    cdgMain->CancelError = true;
}

// ---- Dispatch ----

void frmMain::tlbMain_ButtonClick(const QString &key)
{
    // The numbers passed to LaunchFile pick the action: 0 opens the referenced file, 1 edits it
    // and 2 copies. The Edit menu's handlers pass the same numbers, so a change of meaning has to
    // be made in both places. AddSingleCategory takes true for a sub-category.
    trapped(QStringLiteral("Tovrin - frmMain.tlbMain_ButtonClick"), [&] {
        // Keys compare exactly: "copy" is not "COPY".
        if (key == QLatin1String("ADDIMAGE"))
            RequestNewDocumentation();
        else if (key == QLatin1String("PREVIEWIMAGE"))
            LaunchFile(0);
        else if (key == QLatin1String("EDITIMAGE"))
            LaunchFile(1);
        else if (key == QLatin1String("ADDCATEGORY"))
            AddSingleCategory(false);
        else if (key == QLatin1String("ADDSUBCATEGORY"))
            AddSingleCategory(true);
        else if (key == QLatin1String("COPY"))
            LaunchFile(2);
        else if (key == QLatin1String("PASTE"))
            PasteImages(QString());
        else if (key == QLatin1String("DELETE"))
            DeleteItem();
        else if (key == QLatin1String("SEARCH"))
            ShowFind();
        else if (key == QLatin1String("SLIDESHOW"))
            ViewSlideShow();
        else if (key == QLatin1String("NAMEWIZARD"))
            NameWizard();
        else if (key == QLatin1String("REPORTS"))
            RunReports(true);
        else if (key == QLatin1String("PREFS"))
            ViewPreferences();
    });
}

void frmMain::ShowFind()
{
    trapped(QStringLiteral("Tovrin - frmMain.ShowFind"), [this] {
        // A fresh dialog is built for each search and deleted once RunModal returns, so nothing
        // typed into it is carried over in the object.
        auto *dialog = new frmFind(this);
        RunModal(*dialog);
        delete dialog;
    });
}

void frmMain::RequestNewDocumentation()
{
    trapped(QStringLiteral("Tovrin - frmMain.RequestNewDocumentation"), [this] {
        // A new item needs a category to go into, so a tree without a current item ends the
        // command with a message before the dialog is built.
        if (!tvwMain->currentItem()) {
            MsgBox(QStringLiteral(
                       "Operation cannot be completed. Please select a category before attempting to add items."),
                   vb::vbExclamation, QStringLiteral("Category"));
            // Leaves the lambda, not the method directly; trapped then returns in the normal way,
            // with no error to report.
            return;
        }
        // The same form serves new and existing items. Here it opens without a LoadItem call,
        // while EditItem loads the selected item into it first.
        auto *dialog = new frmProperties(this);
        RunModal(*dialog);
        delete dialog;
    });
}

void frmMain::EditItem()
{
    trapped(QStringLiteral("Tovrin - frmMain.EditItem"), [this] {
        // A negative row means that nothing is selected. The command then ends silently, unlike
        // RequestNewDocumentation, which shows a message.
        const int row = lstItemViewer->SelectedItem();
        if (row < 0)
            return;
        auto *dialog = new frmProperties(this);
        dialog->setWindowTitle(QStringLiteral("Item Properties"));
        // The item is passed by its key, since a row number is only a position in the current
        // list. Loading must come before RunModal, which does not return until the dialog is
        // closed.
        dialog->LoadItem(lstItemViewer->Key(row));
        RunModal(*dialog);
        delete dialog;
    });
}

void frmMain::ViewPreferences()
{
    trapped(QStringLiteral("Tovrin - frmMain.ViewPreferences"), [this] {
        // The old thumbnail size is copied out first, because CopyPreferences overwrites
        // g.settings and the comparison at the end would otherwise find no change.
        const int width = g.settings.ThumbnailWidth;
        const int height = g.settings.ThumbnailHeight;
        auto *dialog = new frmPreferences(g.settings, g.bCompactAtNextExit, this);
        // The request is recorded as soon as the signal arrives, without a look at g.bCancelled.
        // Cancelling the dialog afterwards does not withdraw it.
        connect(dialog, &frmPreferences::compactionRequested, this, [] { g.bCompactAtNextExit = true; });
        RunModal(*dialog);
        // The dialog works with settings of its own, and they reach g.settings only here, when it
        // was not cancelled. The copy has to be made before the delete, because dialog->settings()
        // belongs to the dialog.
        if (!g.bCancelled)
            CopyPreferences(dialog->settings(), g.settings);
        delete dialog;
        // Changed settings are kept at once: a run that is killed later does not lose them.
        if (!g.bCancelled)
            SaveApplicationSettings();
        // The list is reloaded only when view type 0 is in use and the width or the height has
        // changed. Going from 100 by 100 to 120 by 100 reloads under type 0, but not under type 3.
        // The type tested is the one just copied from the dialog.
        if (!g.bCancelled && g.settings.ListViewType == 0
            && (g.settings.ThumbnailWidth != width || g.settings.ThumbnailHeight != height))
            LoadCategoryItems(QString(), QString());
    });
}

void frmMain::NameWizard()
{
    trapped(QStringLiteral("Tovrin - frmMain.NameWizard"), [this] {
        auto *dialog = new frmNameWizard(this);
        RunModal(*dialog);
        // The answer is taken from the dialog itself, not from g.bCancelled, and has to be read
        // before the dialog is deleted.
        const bool cancelled = dialog->cancelled();
        delete dialog;
        // The wizard may have renamed items, so the list is loaded again to show the new names.
        // After a cancel the list is left as it is.
        if (!cancelled)
            LoadCategoryItems(QString(), QString());
    });
}

void frmMain::ViewSlideShow()
{
    trapped(QStringLiteral("Tovrin - frmMain.ViewSlideShow"), [this] {
        QList<SlideItem> slides;
        // The slides are copied from the list as it stands, so they follow its current row order.
        // With no rows, the slide show is given an empty list.
        for (int row = 0; row < lstItemViewer->Count(); ++row)
            slides.append({lstItemViewer->Key(row), lstItemViewer->Text(row), lstItemViewer->SubItem(row, 3)});
        auto *dialog = new frmSlideShow(slides, this);
        dialog->run();
        delete dialog;
    });
}

// ---- File ----

void frmMain::mnuFileNewItem_Click() { RequestNewDocumentation(); }

// The steps run in an order that protects the open catalogue: confirm, pick a path, refuse the
// open file, save and close, create, connect. Nothing is closed before a usable path is known, so
// answering No or picking the open file leaves the catalogue as it was.
void frmMain::mnuFileNew_Click()
{
    trappedFileCommand(QStringLiteral("Tovrin - frmMain.mnuFileNew_Click"), [this] {
        if (MsgBox(QStringLiteral("Are you sure you want to close the current database?"), vb::vbYesNo | vb::vbQuestion,
                   QStringLiteral("New Database"))
            == vb::vbNo)
            return;

        // Remembered now because CloseCatalogue changes the state, and the later steps need to
        // know how things stood at the start.
        const bool connected = CatalogueIsOpen();
        cdgMain->DialogTitle = QStringLiteral("Create Database");
        cdgMain->Flags = cdl::OFNOverwritePrompt | cdl::OFNHideReadOnly | cdl::OFNLongNames;
        cdgMain->Filter = kDatabaseFilter;
        // Clears the extension that an earlier backup may have left in the shared dialog.
        cdgMain->DefaultExt.clear();
        if (connected)
            cdgMain->InitDir = QFileInfo(g.settings.Database).absolutePath();
        cdgMain->FileName.clear();
        cdgMain->ShowSave();
        const QString path = cdgMain->FileName;

        // Creating over the open catalogue would destroy it.
        if (connected && sameFile(path, g.settings.Database)) {
            MsgBox(QStringLiteral(
                       "Operation cannot be completed. The selected file is the database that is currently open."),
                   vb::vbExclamation, QStringLiteral("New Database"));
            return;
        }

        // A copy of the path is kept because it is needed after the catalogue is closed, to reopen
        // it if the creation fails. It stays empty when nothing was open, and then no reconnection
        // is tried.
        const QString previous = connected ? g.settings.Database : QString();
        // Categories and settings are saved while the catalogue is still open; after
        // CloseCatalogue there would be no connection to write them through.
        if (connected) {
            SaveCategories();
            SaveApplicationSettings();
            CloseCatalogue();
        }
        // CreateDatabase returns false when it fails. The new path is then dropped, and
        // EstablishNewConnection is called for it only after a successful creation.
        if (!CreateDatabase(path, true)) {
            // The program goes back to the catalogue it had open.
            if (!previous.isEmpty())
                EstablishNewConnection(previous);
            return;
        }
        EstablishNewConnection(path);
    });
}

void frmMain::mnuFileConnect_Click()
{
    trappedFileCommand(QStringLiteral("Tovrin - frmMain.mnuFileConnect_Click"), [this] {
        cdgMain->DialogTitle = QStringLiteral("Select Database");
        // The flags for an existing file and path keep the dialog from accepting a mistyped name,
        // so EstablishNewConnection is given a file that was there when it was picked.
        cdgMain->Flags =
            cdl::OFNExplorer | cdl::OFNLongNames | cdl::OFNFileMustExist | cdl::OFNPathMustExist | cdl::OFNHideReadOnly;
        cdgMain->Filter = kDatabaseFilter;
        cdgMain->DefaultExt.clear();
        // The dialog starts at the open catalogue: for "C:/Rail/Main.mdb" the folder is "C:/Rail"
        // and the name "Main.mdb" is filled in. With none open, it starts in the program's folder,
        // and the name left by the previous command is cleared.
        if (CatalogueIsOpen()) {
            const QFileInfo current(g.settings.Database);
            cdgMain->InitDir = current.absolutePath();
            cdgMain->FileName = current.fileName();
        } else {
            cdgMain->InitDir = AppPath();
            cdgMain->FileName.clear();
        }
        cdgMain->ShowOpen();
        EstablishNewConnection(cdgMain->FileName);
    });
}

// Does the same as Save As in the File Reference submenu; both go straight to AttemptExport.
void frmMain::mnuFileExport_Click() { AttemptExport(); }

void frmMain::mnuFileExit_Click() { RequestUnload(); }

// ---- Edit ----

void frmMain::mnuEditImportDocumentation_Click() { RequestNewDocumentation(); }

void frmMain::mnuEditAddCategory_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuEditAddCategory_Click"), [this] { AddSingleCategory(false); });
}

// Differs from Insert Category just in the flag: true puts the new category below another one, as
// the toolbar's ADDSUBCATEGORY button does.
void frmMain::mnuEditAddSubCategory_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuEditAddSubCategory_Click"), [this] { AddSingleCategory(true); });
}

void frmMain::mnuEditCopy_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuEditCopy_Click"), [this] { LaunchFile(2); });
}

void frmMain::mnuEditPaste_Click() { PasteImages(QString()); }
void frmMain::mnuEditDeleteCategory_Click() { DeleteItem(); }
void frmMain::mnuEditRename_Click() { RenameItem(); }
// SelectAll serves three entries by number: 0 selects the items, 1 clears the selection and 2
// inverts it.
void frmMain::mnuEditSelectAll_Click() { SelectAll(0); }
void frmMain::mnuEditDeselectAll_Click() { SelectAll(1); }
void frmMain::mnuEditInvertSelection_Click() { SelectAll(2); }
void frmMain::mnuEditFind_Click() { ShowFind(); }
void frmMain::mnuEditSaveAs_Click() { AttemptExport(); }
void frmMain::mnuEditPreview_Click() { LaunchFile(0); }
void frmMain::mnuEditFileEdit_Click() { LaunchFile(1); }
void frmMain::mnuEditProperties_Click() { EditItem(); }

void frmMain::mnuEditReports_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuEditReports_Click"), [this] { RunReports(false); });
}

// ---- View ----

void frmMain::mnuViewThumb_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuViewThumb_Click"), [this] { ChangeView(0); });
}

// The four view handlers pass ChangeView a fixed number: 0 for thumbnails, 1 for icons, 2 for the
// list and 3 for details. ViewPreferences tests the stored view type against 0, so renumbering
// here would affect it too.
void frmMain::mnuViewIcons_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuViewIcons_Click"), [this] { ChangeView(1); });
}

void frmMain::mnuViewList_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuViewList_Click"), [this] { ChangeView(2); });
}

void frmMain::mnuViewDetails_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuViewDetails_Click"), [this] { ChangeView(3); });
}

void frmMain::mnuViewSlideShow_Click() { ViewSlideShow(); }

// ---- Kalvet and the hot links ----

void frmMain::mnuSetup_Click() { frmSetup::instance()->showModeless(); }

// Opens a new message in the user's mail program through a mailto link with the subject and the
// body filled in. Nothing is sent from here.
void frmMain::mnuBUG_Click()
{
    const QString subject =
        kProductName + QStringLiteral(" V") + RunningVersionText() + QStringLiteral(" Kalvet - BUG Report");
    const QString body = QStringLiteral("Kalvet - BUG Report ");
    // Subject and body are percent-encoded because a space or an "&" inside them would break the
    // link or start a new field. The body becomes "Kalvet%20-%20BUG%20Report%20". The encoded
    // bytes are plain ASCII, so fromLatin1 loses nothing.
    const QString link = QStringLiteral("mailto:") + kSupportMail + QStringLiteral("?subject=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=")
                         + QString::fromLatin1(QUrl::toPercentEncoding(body));
    OpenHyperlinkInBrowser(link, this, shell::SW_SHOWDEFAULT);
}

void frmMain::mnuKALVETWEB_Click() { ShellOpen(kProductPage); }
void frmMain::mnuBRISEL_Click() { ShellOpen(kMakerSite); }
void frmMain::mnuMRN_Click() { ShellOpen(kNewsSite); }
void frmMain::mnuNMRA_Click() { ShellOpen(kNmraSite); }
void frmMain::mnuTrains_Click() { ShellOpen(kTrainsSite); }

void frmMain::mnuCREDITS_Click()
{
    // The form comes from instance() and is not deleted after use, unlike the dialogs made with
    // new above. Its texts and theme are therefore set again on each call.
    frmAbout *about = frmAbout::instance();
    // Seconds since midnight with their fraction, from 0 to just under 86400.
    const double seconds = QTime(0, 0).msecsTo(QTime::currentTime()) / 1000.0;
    // Turns the time of day into a theme from 1 to 27. At 00:01:40.500 the value 100.5 rounds to
    // the even 100, the remainder by 27 is 19, and the theme is 20. Just before midnight the value
    // can round up to 86400, whose remainder is 0, which gives theme 1.
    about->SetTheme(int(qint64(RoundHalfEven(seconds)) % 27) + 1);
    FillCredits(about, windowIcon());
    // The window flags are passed along because setParent without them would turn the form into a
    // child embedded in the main window. setParent also hides the widget, so it has to come before
    // RunModal shows it.
    about->setParent(this, about->windowFlags());
    RunModal(*about);
}

// Works only on the form and icon it is given and reads nothing from the window. The version comes
// from RunningVersionText, as in the bug report's subject, so both show the same number.
void frmMain::FillCredits(frmAbout *about, const QIcon &icon)
{
    about->AppIcon(0x00FFE0C0, icon);
    about->Title(0x000080FF, QStringLiteral("Kalvet"));
    about->Version(0x00FFC0C0, QStringLiteral("Version ") + RunningVersionText());
    about->Copyright(0x0000FFFF, QStringLiteral("Copyright (C) 2008 Brisel Design. All rights reserved."));
    about->Otherstuff1(0x00F0FFF0, QStringLiteral("Model Railroading Documentation Database\r\nJan 20, 2008"));
    // One string holds the whole list, with "\r\n" between its lines, so a further credit needs
    // its own line break.
    about->Otherstuff2(0x00E0C0C0, QStringLiteral("Development: Brisel Design\r\n"
                                                  "Architecture: Brisel Design\r\n"
                                                  "Graphics Consultant: Brisel Design\r\n"
                                                  "Web Support: Brisel Design\r\n"
                                                  "Public Relations: Brisel Design\r\n"
                                                  "Marketing: Brisel Design"));
}

// Shown modeless, so the user can follow the steps in the main window while the form stays open.
void frmMain::mnuTOGETU_Click() { frmToGetYou::instance()->showModeless(); }

// ---- Tools ----

void frmMain::mnuToolsRenameWizard_Click() { NameWizard(); }

void frmMain::mnuToolsReport_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuToolsReport_Click"), [this] { RunReports(true); });
}

// Asks for a target and hands it to BackupDatabase. The catalogue is neither saved nor closed in
// this handler.
void frmMain::mnuToolsBackup_Click()
{
    trappedFileCommand(QStringLiteral("Tovrin - frmMain.mnuToolsBackup_Click"), [this] {
        cdgMain->DialogTitle = QStringLiteral("Save Backup");
        cdgMain->Flags = cdl::OFNOverwritePrompt | cdl::OFNHideReadOnly | cdl::OFNLongNames;
        cdgMain->DefaultExt = QStringLiteral(".mdb");
        cdgMain->Filter = kDatabaseFilter;
        // The dialog is pointed at the Backup folder below the program's own folder. The folder is
        // not created here.
        cdgMain->InitDir = QDir(AppPath()).filePath(QStringLiteral("Backup"));
        cdgMain->FileName.clear();
        cdgMain->ShowSave();
        const QString path = cdgMain->FileName;
        // A copy over the open catalogue would destroy it.
        if (sameFile(path, g.settings.Database)) {
            // The overwrite prompt of the dialog does not cover this case, since the user may well
            // answer yes to it; the command therefore refuses and ends before a copy is started.
            MsgBox(QStringLiteral(
                       "Operation cannot be completed. The selected file is the database that is currently open."),
                   vb::vbExclamation, QStringLiteral("Database Backup"));
            return;
        }
        // A failed copy says so itself.
        BackupDatabase(false, path);
    });
}

void frmMain::mnuToolsPreferences_Click() { ViewPreferences(); }

// ---- Help ----

void frmMain::mnuHelpContents_Click()
{
    trapped(QStringLiteral("Tovrin - frmMain.mnuHelpContents_Click"), [this] {
        // The path is built from the program's folder, so the help is found whatever the current
        // working directory is.
        const QString help = QDir(AppPath()).filePath(QStringLiteral("Help/Main.htm"));
        // isFile is false for a missing path and also for a folder of that name, and both lead to
        // the message instead of the browser.
        if (QFileInfo(help).isFile())
            OpenHyperlinkInBrowser(help, this, shell::SW_SHOWDEFAULT);
        else
            MsgBox(QStringLiteral("Operation cannot be completed. The help file cannot be found."), vb::vbCritical,
                   QStringLiteral("Help File"));
    });
}

void frmMain::mnuHelpAbout_Click()
{
    // The About box comes from frmSplash, while frmAbout serves the Credits entry; a change to one
    // does not show in the other.
    trapped(QStringLiteral("Tovrin - frmMain.mnuHelpAbout_Click"), [this] { frmSplash::ShowAboutBox(this); });
}

void frmMain::mnuNew_Click() { frmNew::instance()->showModeless(); }
void frmMain::mnuIC_Click() { FrmLinkmeter::instance()->showModeless(); }
