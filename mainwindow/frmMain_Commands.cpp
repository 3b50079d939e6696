// The commands on the listed items (delete, move by copy and paste or by a drop, open, edit,
// copy, export, select) and the enabled state of the menus and toolbar buttons.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basMain.h"
#include "controls/CategoryTree.h"
#include "core/ErrorTrap.h"
#include "platform/commondialog.h"
#include "platform/db.h"
#include "platform/fs.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"
#include "platform/vbconv.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// LaunchFile joins the copied item keys with this character and PasteImages splits them on it
// again, so a key must never contain it or one item would come back as two.
const QChar kCopySeparator(0x000B);

bool sameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString nodeKey(const QTreeWidgetItem *node) { return CategoryTree::NodeKey(node); }

QTreeWidgetItem *findNode(const QTreeWidget *tree, const QString &key) { return CategoryTree::FindNode(tree, key); }

// Gives an empty string when the tree has no node with that key, so callers can build their
// messages without checking for null.
QString nodeText(const QTreeWidget *tree, const QString &key)
{
    const QTreeWidgetItem *node = findNode(tree, key);
    return node ? node->text(0) : QString();
}

// After rows were removed, the row at position `pos` (from 1) takes the selection, else the one
// before it, else the first.
void selectSuccessor(ListView *list, int pos)
{
    // Positions count from 1 while SetSelectedItem counts from 0, hence the subtractions. If
    // position 5 of five rows was removed, four remain: 5 is past the end, 4 is not, so index 3,
    // the new last row, is selected. An empty list gets no selection.
    const int count = list->Count();
    if (pos >= 1 && pos <= count)
        list->SetSelectedItem(pos - 1);
    else if (pos - 1 >= 1 && pos - 1 <= count)
        list->SetSelectedItem(pos - 2);
    else if (count > 0)
        list->SetSelectedItem(0);
}

void setPanel1(StatusBar *bar, const QString &text)
{
    if (QLabel *panel = bar->Panels(1))
        panel->setText(text);
}

// Lets the window paint between the batches of a long command; input waits until it is done.
bool keepPainting(int)
{
    // Only user input is held back. Timers and other queued events still run in here, so code that
    // calls this between batches must not assume that nothing else happened meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    return true;
}

// The type is lowered before the lookup, so "JPG" and "jpg" give the same answer.
bool isPictureType(const QString &fileType) { return g.oImageExtensions.Exists(fileType.toLower()); }

} // namespace

// Works out a few facts about the catalogue, the tree and the list, sets each menu entry from
// them, then copies the entries' states to the toolbar. Commands that change the selection, the
// list or the copied items call it at their end; otherwise entries would stay enabled for things
// that are gone.
void frmMain::UpdateMenusAndTools()
{
    trapped(QStringLiteral("Tovrin - frmMain.UpdateMenusAndTools"), [this] {
        const bool C = CatalogueIsOpen();
        const QString K = nodeKey(tvwMain->currentItem());
        // A selected category counts only while the catalogue is open, so every entry that needs N
        // is off once it is closed.
        const bool N = !K.isEmpty() && C;
        const bool R = sameKey(K, QStringLiteral("ROOT"));
        const bool U = sameKey(K, QStringLiteral("NOCATEGORY"));
        const int row = lstItemViewer->SelectedItem();
        const bool I = row >= 0 && C;
        const bool F = row >= 0 && !lstItemViewer->Tag(row).isEmpty();
        const bool P = !sCopiedItems.isEmpty();

        mnuEditFileReference->menuAction()->setEnabled(F && I);
        mnuEditFind->setEnabled(C);
        mnuEditAddCategory->setEnabled(N && !R);
        mnuEditAddSubCategory->setEnabled(N && !U);
        // A selected item can be renamed whatever the tree shows; without one, the category must
        // be neither ROOT nor NOCATEGORY. With ROOT selected and no item, adding a subcategory and
        // Delete are on, while adding a category, Rename and Paste are off.
        mnuEditRename->setEnabled((N && !R && !U) || I);
        mnuEditImportDocumentation->setEnabled(N);
        mnuEditDeleteCategory->setEnabled(N || I);
        mnuEditPreview->setEnabled(F && I);
        mnuEditFileEdit->setEnabled(F && I);
        mnuEditPaste->setEnabled(P && !R && N);
        mnuEditCopy->setEnabled(I);
        mnuEditProperties->setEnabled(I);
        mnuFileNewItem->setEnabled(N);
        mnuFileExport->setEnabled(F && I);
        mnuViewSlideShow->setEnabled(lstItemViewer->Count() > 0);
        mnuToolsRenameWizard->setEnabled(C);

        // The buttons have no rules of their own: each takes the state of its menu entry, so this
        // must come after all the setEnabled calls above. A new condition belongs at the entry,
        // not here.
        const std::pair<const char *, QAction *> buttons[] = {
            {"ADDCATEGORY", mnuEditAddCategory},
            {"ADDSUBCATEGORY", mnuEditAddSubCategory},
            {"DELETE", mnuEditDeleteCategory},
            {"ADDIMAGE", mnuFileNewItem},
            {"PREVIEWIMAGE", mnuEditPreview},
            {"EDITIMAGE", mnuEditFileEdit},
            {"SLIDESHOW", mnuViewSlideShow},
            {"NAMEWIZARD", mnuToolsRenameWizard},
            {"PASTE", mnuEditPaste},
        };
        for (const auto &[key, entry] : buttons)
            if (QAction *button = tlbMain->Buttons(QString::fromLatin1(key)))
                button->setEnabled(entry->isEnabled());
    });
}

void frmMain::DeleteItem()
{
    trapped(QStringLiteral("Tovrin - frmMain.DeleteItem"), [this] {
        // The keyboard focus decides what is deleted. The focus is usually on a view inside the
        // list control rather than on the control itself, so descendants are checked too. With the
        // focus anywhere else, or nowhere, the category is deleted.
        QWidget *active = focusWidget();
        if (active && (active == lstItemViewer || lstItemViewer->isAncestorOf(active)))
            DeleteImages();
        else
            DeleteCategory();
    });
}

// Asks first, deletes the selected items from the catalogue, and only then takes the same number
// of rows out of the list. The rows stay put while DeleteItems runs, so the row numbers in
// `selected` remain valid for the progress texts.
void frmMain::DeleteImages()
{
    const bool ran = trappedRan(QStringLiteral("Tovrin - frmMain.DeleteImages"), [this] {
        if (lstItemViewer->SelectedItem() < 0)
            return;
        if (MsgBox(QStringLiteral("Are you sure you want to delete the selected images from ") + kProductName
                       + QStringLiteral("?"),
                   vb::vbYesNo | vb::vbQuestion, QStringLiteral("Delete Image(s)"))
            == vb::vbNo)
            return;
        SetHourglassPointer();
        setPanel1(stbMain, QStringLiteral("Deleting images from database, please wait..."));
        // From the last selected position to the first; a failure stops the deletion there and
        // is reported once, and the items not deleted stay listed.
        const std::vector<int> selected = lstItemViewer->SelectedRows();
        QStringList ids;
        ids.reserve(int(selected.size()));
        // The IDs are in reverse row order: rows 2, 5, 7 are handed over as the keys of 7, 5, 2.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it)
            ids << lstItemViewer->Key(*it);
        const int deleted = DeleteItems(ids, [&](int done) {
            // Turns the index in the reversed ID list back into a row. With rows 2, 5, 7, a `done`
            // of 0 gives selected[2], row 7, and 1 gives row 5.
            setPanel1(stbMain, QStringLiteral("Deleting ") + lstItemViewer->Text(selected[selected.size() - 1 - done])
                                   + QStringLiteral(" image from database, please wait..."));
            return keepPainting(done);
        });
        if (deleted > 0) {
            // Deletion went from the back, so the deleted items are the last `deleted` entries of
            // `selected`. If two of rows 2, 5, 7 went, `removed` is 5 and 7, and removedAt is 6,
            // where the row that followed row 5 now stands. This relies on SelectedRows being in
            // ascending order.
            const std::vector<int> removed(selected.end() - deleted, selected.end());
            const int removedAt = removed.front() + 1; // the smallest removed position, from 1
            lstItemViewer->RemoveRows(removed);
            selectSuccessor(lstItemViewer, removedAt);
            SetItemCountText(QStringLiteral("Items: %1").arg(lstItemViewer->Count()));
        }
        // The selection has moved or is gone, so the details panel must be reloaded before the
        // menus are updated.
        LoadItemDetails();
        lstItemViewer->currentView()->viewport()->update();
        setPanel1(stbMain, QString());
        UpdateMenusAndTools();
        SetDefaultPointer();
    });
    if (!ran)
        lstItemViewer->currentView()->viewport()->update();
}

// Despite its name this moves the selected items: they are handed to MoveItems with the stored
// category of the target. Afterwards the target category is loaded into the list, even when
// nothing was selected.
void frmMain::CopyFilesIntoCategory(const QString &sCategoryKey)
{
    trapped(QStringLiteral("Tovrin - frmMain.CopyFilesIntoCategory"), [&] {
        SetHourglassPointer();
        const QString stored = StoredCategoryOf(sCategoryKey);
        const QString category = nodeText(tvwMain, sCategoryKey);
        // Keys and names are collected before the move starts, because the callbacks get only an
        // index and let events run; they must not depend on the list's state by then.
        QStringList ids, names;
        for (const int r : lstItemViewer->SelectedRows()) {
            ids << lstItemViewer->Key(r);
            names << lstItemViewer->Text(r);
        }
        if (!ids.isEmpty())
            MoveItems(
                ids, stored,
                [&](int i) {
                    // Each item that fails gets its own message naming it, unlike PasteImages,
                    // which reports once for the whole batch.
                    MsgBox(QStringLiteral("An error occurred attempting to move ") + names.at(i)
                               + QStringLiteral(" into ") + category + QStringLiteral("."),
                           vb::vbCritical, QStringLiteral("Move Error"));
                },
                [&](int i) {
                    setPanel1(stbMain, QStringLiteral("Moving ") + names.at(i) + QStringLiteral(" into ") + category
                                           + QStringLiteral(", please wait..."));
                    return keepPainting(i);
                });
        setPanel1(stbMain, QString());
        SetDefaultPointer();
        LoadCategoryItems(sCategoryKey, QString());
        UpdateMenusAndTools();
    });
}

// Actions 0 and 1 open the current item's file, 2 copies. The order matters: items without a file
// are refused first, copying marks the items before any file is extracted, and links leave before
// the file checks, which would not fit them.
void frmMain::LaunchFile(int action)
{
    trapped(QStringLiteral("Tovrin - frmMain.LaunchFile"), [&] {
        const int row = lstItemViewer->SelectedItem();
        if (row < 0)
            return;
        const QString id = lstItemViewer->Key(row);
        const QString typeText = lstItemViewer->SubItem(row, 3);
        // False only when the second column's value is zero and the type is not WEB. A JPG row
        // with 0 there has no file; a WEB row with 0 goes on, since its target is a link.
        const bool hasFile = !(Val(lstItemViewer->SubItem(row, 1)) == 0 && typeText != QLatin1String("WEB"));

        // An item without a file (or whose referenced file is gone) has nothing to act on, not
        // even a copy.
        if (!hasFile) {
            Beep();
            return;
        }
        if (action == 2 && typeText != QLatin1String("WEB")) {
            // Copy marks the selected items for the next paste; only a picture goes onto the
            // clipboard as well, so no other file is extracted for it. A web link opens below.
            QStringList keys;
            // All selected rows are marked, although the file check above looked only at the
            // current one.
            for (const int r : lstItemViewer->SelectedRows())
                keys << lstItemViewer->Key(r);
            sCopiedItems = keys.join(kCopySeparator);
            UpdateMenusAndTools();
            if (!isPictureType(typeText))
                return;
        }

        // Read before the export so that the path it yields can be compared with the item's own
        // location below.
        const ItemFileInfo before = ReadItemFileInfo(id);
        QString path;
        int width = 0, height = 0;
        bool isLink = false;
        if (!ExportFile(id, path, width, height, isLink)) {
            // A web link whose title is no web address: the refusal names it.
            if (typeText == QLatin1String("WEB"))
                OpenWebLink(lstItemViewer->Text(row), this, 1);
            return;
        }
        if (isLink) {
            OpenWebLink(path, this, 1); // whatever the action: a link is opened, never copied
            return;
        }
        // A copy extracted from the catalogue lives in the private temporary folder, readable and
        // writable by the user alone, never executable, and goes at the window's unload. A file
        // the item only references is opened where it is and never deleted.
        const QString tempFolder = PrivateTempFolder() + QLatin1Char('/');
        // All three conditions must hold before the file is treated as ours, because KeepTempFile
        // puts it on the list that is deleted at unload. The slash at the end of tempFolder keeps
        // a sibling folder whose name merely starts the same from matching.
        const bool temporary = before.storedLength > 0 && path.startsWith(tempFolder) && path != before.location;
        if (temporary) {
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            KeepTempFile(path);
        }
        if (!FileSystemObject().FileExists(path)) {
            MsgBox(QStringLiteral("The referenced file could not be found on the system.\r\n\r\n") + path,
                   vb::vbCritical, QStringLiteral("File Not Found"));
            return;
        }
        switch (action) {
        case 0:
        case 1: // the desktop has one action per file type: editing opens it too
            OpenHyperlinkInBrowser(path, this, 1);
            break;
        case 2: {
            // A file that cannot be read as a picture leaves the clipboard as it was; the items
            // stay marked for Paste either way.
            const QImage picture(path);
            if (!picture.isNull())
                QGuiApplication::clipboard()->setImage(picture);
            break;
        }
        default: break;
        }
    });
}

// Moves the items marked by LaunchFile's copy action into the given category, or into the selected
// one when the key is empty. An unknown category only beeps and keeps the marks, so the user can
// choose another target and paste again.
void frmMain::PasteImages(const QString &sCategoryKey)
{
    trapped(QStringLiteral("Tovrin - frmMain.PasteImages"), [&] {
        QString key = sCategoryKey;
        if (key.isEmpty() && tvwMain->currentItem())
            key = nodeKey(tvwMain->currentItem());
        if (!findNode(tvwMain, key)) {
            Beep();
            return;
        }
        const QString stored = StoredCategoryOf(key);
        const QString category = nodeText(tvwMain, key);
        // Splitting an empty string would give a list with one empty ID rather than an empty list,
        // so that case is handled apart.
        const QStringList ids = sCopiedItems.isEmpty() ? QStringList() : sCopiedItems.split(kCopySeparator);
        setPanel1(stbMain, QStringLiteral("Moving images into ") + category + QStringLiteral(", please wait..."));
        bool failed = false;
        if (!ids.isEmpty() && CatalogueIsOpen())
            MoveItems(
                ids, stored, [&](int) { failed = true; }, keepPainting);
        else if (!ids.isEmpty())
            failed = true;
        if (failed)
            MsgBox(QStringLiteral("An error occurred attempting to move one or more images into ") + category
                       + QStringLiteral("."),
                   vb::vbCritical, QStringLiteral("Move Error"));
        // The marks are dropped even after a failure. UpdateMenusAndTools below then disables
        // Paste until something is copied again.
        sCopiedItems.clear();
        setPanel1(stbMain, QString());
        SetDefaultPointer();
        LoadCategoryItems(key, QString());
        UpdateMenusAndTools();
    });
}

// Mode 0 selects all rows, 1 deselects them, 2 inverts: with rows 1 and 3 of five selected, 0, 2
// and 4 are selected afterwards.
void frmMain::SelectAll(int mode)
{
    trapped(QStringLiteral("Tovrin - frmMain.SelectAll"), [&] {
        // Moving the focus into the list also makes a following DeleteItem act on the items
        // instead of the category.
        if (lstItemViewer->isEnabled() && lstItemViewer->isVisible())
            lstItemViewer->currentView()->setFocus();
        QItemSelectionModel *selection = lstItemViewer->selectionModel();
        QItemSelectionModel::SelectionFlags flags;
        switch (mode) {
        case 0: flags = QItemSelectionModel::Select; break;
        case 1: flags = QItemSelectionModel::Deselect; break;
        case 2: flags = QItemSelectionModel::Toggle; break;
        default: return;
        }
        const int count = lstItemViewer->Count();
        // Without rows, the range below would end at row -1, which is no valid index.
        if (count == 0)
            return;
        // One range from the first to the last row changes the selection in a single step; the
        // Rows flag widens it from column 0 to whole rows.
        const QItemSelection all(lstItemViewer->model()->index(0, 0), lstItemViewer->model()->index(count - 1, 0));
        selection->select(all, flags | QItemSelectionModel::Rows);
    });
}

void frmMain::AttemptExport()
{
    trappedFileCommand(QStringLiteral("Tovrin - frmMain.AttemptExport"), [this] {
        // Resets the pointer and the status text on every way out, including the early returns and
        // an exception. It is created only after the row check, since nothing has been changed
        // before that.
        struct Restore {
            frmMain *w;
            ~Restore()
            {
                SetDefaultPointer();
                setPanel1(w->stbMain, QString());
            }
        };
        const int row = lstItemViewer->SelectedItem();
        if (row < 0) {
            Beep();
            return;
        }
        Restore restore{this};
        SetHourglassPointer();
        setPanel1(stbMain, QStringLiteral("Exporting file, please wait..."));

        const QString id = lstItemViewer->Key(row);
        const QString typeText = lstItemViewer->SubItem(row, 3);
        const ItemFileInfo file = ReadItemFileInfo(id);
        // Only a stored file or a referenced file that is there can be exported; a web link has neither.
        if (!file.found || file.type == dtWebLink
            || (file.storedLength <= 0 && (file.location.isEmpty() || !QFileInfo(file.location).isFile()))) {
            MsgBox(QStringLiteral("The referenced file could not be found on the system.\r\n\r\n") + file.location,
                   vb::vbCritical, QStringLiteral("File Not Found"));
            return;
        }

        cdgMain->DialogTitle = QStringLiteral("Export File");
        cdgMain->Flags = cdl::OFNLongNames | cdl::OFNHideReadOnly | cdl::OFNOverwritePrompt;
        // For the type JPG the default extension is ".JPG" and the filter "Target File
        // (*.JPG)|*.JPG".
        cdgMain->DefaultExt = QStringLiteral(".") + typeText;
        cdgMain->Filter = QStringLiteral("Target File (*.") + typeText + QStringLiteral(")|*.") + typeText;
        cdgMain->InitDir = g.settings.ExportDirectory;
        // A title may hold "/", which would name a folder here.
        cdgMain->FileName = lstItemViewer->Text(row).replace(QLatin1Char('/'), QLatin1Char('_'));
        cdgMain->ShowSave();

        // ExportFile takes the path by reference, so the check on the written file below uses the
        // value it leaves here.
        QString destination = cdgMain->FileName;
        int width = 0, height = 0;
        bool isLink = false;
        if (!ExportFile(id, destination, width, height, isLink) || isLink) {
            MsgBox(QStringLiteral(
                       "Operation cannot be completed. An error occurred attempting to export the selected file."),
                   vb::vbCritical, QStringLiteral("Export"));
            return;
        }
        // The row goes only when its stored file now lies whole at the chosen path.
        if (g.settings.DeleteDatabaseFileAfterExport && file.storedLength > 0) {
            // The size on disk must equal the stored length exactly. Otherwise the item is kept,
            // because deleting it could lose the only complete copy. Items that merely reference a
            // file have no stored length and never get here.
            const QFileInfo written(destination);
            if (!written.isFile() || written.size() != file.storedLength)
                return;
            const int position = row + 1;
            // The list changes only once the catalogue confirms the deletion. Row 3 gives position
            // 4: index 3 is removed, and the row that moves up into it is selected, or index 2 if
            // it was the last.
            if (DeleteItems({id}) == 1) {
                lstItemViewer->Remove(position - 1);
                selectSuccessor(lstItemViewer, position);
                SetItemCountText(QStringLiteral("Items: %1").arg(lstItemViewer->Count()));
                LoadItemDetails();
            }
        }
    });
}

void frmMain::KeepTempFile(const QString &path)
{
    // Until the first path is kept there is no list, so tempFiles() returns null and its callers
    // must allow for that.
    if (!oTempFiles)
        oTempFiles = std::make_unique<QStringList>();
    oTempFiles->append(path);
}
