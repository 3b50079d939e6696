// Adding, renaming, sorting and deleting categories.
#include "mainwindow/CategoryTreePane.h"

#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basError.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "dialogs/frmDelete.h"
#include "mainwindow/CategoryTreeKeys.h"
#include "mainwindow/frmMain.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidget>
#include <memory>

namespace doc = CategoryTreeDocument;
using CategoryTree::FindNode;
using CategoryTree::NodeKey;
using CategoryTreeKeys::isRootKey;

// ---- Adding and renaming ----

bool CategoryTreePane::AddCategory(QString &sParentKey, bool bAsChild, QString &sNewKey)
{
    // Becomes true only on the last line of the body, so a refusal, or an error that ends the body
    // early, makes the function return false with sNewKey untouched.
    bool added = false;
    trapped(QStringLiteral("Tovrin - frmMain.AddCategory"), [&] {
        // sParentKey works both ways: an empty key is replaced by the key of the current node, and
        // the caller gets that key back.
        if (sParentKey.isEmpty() && tvwMain->currentItem())
            sParentKey = NodeKey(tvwMain->currentItem());
        QTreeWidgetItem *parent = FindNode(tvwMain, sParentKey);
        if (!parent) {
            MsgBox(QStringLiteral("Operation cannot be completed. Please select at target category."),
                   vb::vbExclamation, QStringLiteral("Add Category"));
            return;
        }
        // A sibling of the root would be a second top-level node beside it, so with the root as
        // reference only bAsChild = true is accepted.
        if (isRootKey(sParentKey) && !bAsChild) {
            MsgBox(QStringLiteral(
                       "Operation cannot be completed. Only sub-categories may be added to the root images directory."),
                   vb::vbExclamation, QStringLiteral("Add Category"));
            return;
        }
        const QString key = CategoryTreeKeys::newCategoryKey();
        auto *node = new CategoryNode(key, doc::kNewCategoryText);
        // Without bAsChild, "parent" is really the node the new one goes right below: a reference
        // at index 2 of its siblings puts the new node at index 3. The last branch serves a
        // top-level node other than the root, as the root was refused above.
        if (bAsChild) {
            parent->addChild(node);
        } else if (QTreeWidgetItem *above = parent->parent()) {
            above->insertChild(above->indexOfChild(parent) + 1, node);
        } else {
            tvwMain->insertTopLevelItem(tvwMain->indexOfTopLevelItem(parent) + 1, node);
        }
        SetNodePicture(node, QStringLiteral("CLOSEDFOLDER"));
        CategoryTree::SetNodeTag(node, doc::CategoryTag(key));
        // Qt expands collapsed ancestors while scrolling to an item, so a child added to a closed
        // category becomes visible, and the itemExpanded signal lets tvwMain_Expand give that
        // category its open folder.
        tvwMain->scrollToItem(node);
        sNewKey = key;
        added = true;
    });
    return added;
}

// Adds the category next to or under the current node, since the empty parentKey makes AddCategory
// fall back to it, and then opens the label editor so the user can replace the default name.
void CategoryTreePane::AddSingleCategory(bool bAsChild)
{
    trapped(QStringLiteral("Tovrin - frmMain.AddSingleCategory"), [&] {
        QString parentKey, newKey;
        if (AddCategory(parentKey, bAsChild, newKey)) {
            if (QTreeWidgetItem *node = FindNode(tvwMain, newKey)) {
                // The node must be current before editItem: tvwMain_BeforeLabelEdit and
                // tvwMain_AfterLabelEdit look at currentItem(), not at the item being edited, and
                // would otherwise check and rename the wrong category.
                tvwMain->setCurrentItem(node);
                tvwMain->editItem(node, 0);
                m_window->UpdateMenusAndTools();
            }
        }
    });
}

// Renames the focused view's selection: a category in the tree, an item in the list.
void CategoryTreePane::RenameItem()
{
    trapped(QStringLiteral("Tovrin - frmMain.RenameItem"), [this] {
        QWidget *active = m_window->focusWidget();
        // The focus may sit on a widget inside the tree or the list, so descendants count as well.
        // A null list or no focus widget simply gives false.
        const auto within = [active](QWidget *w) { return active && w && (active == w || w->isAncestorOf(active)); };
        if (within(tvwMain)) {
            QTreeWidgetItem *node = tvwMain->currentItem();
            if (!node || isRootKey(NodeKey(node)))
                return;
            tvwMain->editItem(node, 0);
        } else if (within(m_near.list)) {
            m_near.renameInList();
        }
    });
}

// ---- Children and order ----

void CategoryTreePane::GetAllChildren(QTreeWidgetItem *node, QString &sKeys)
{
    // Adds to sKeys without clearing it: DeleteCategory passes a text that already starts with the
    // category's own key.
    trapped(QStringLiteral("Tovrin - frmMain.GetAllChildren"), [&] { CategoryTree::AppendAllChildren(node, sKeys); });
}

// LoadCategories sorts before it records m_sTreeXmlAtLoad, so later comparisons with that text
// start from the sorted order. Changing that order would make an untouched tree look edited.
void CategoryTreePane::SortTree()
{
    trapped(QStringLiteral("Tovrin - frmMain.SortTree"), [this] { CategoryTree::SortAll(tvwMain); });
}

// ---- Deleting ----

void CategoryTreePane::DeleteCategory()
{
    // Fetched outside the trapped body because the text has to be cleared after it, whatever
    // happened inside. The panel may be missing, hence the null checks.
    QLabel *status = m_near.status->Panels(1);
    // False when there was no category or the user said no: nothing was started that needs ending.
    const bool started = trappedOr(QStringLiteral("Tovrin - frmMain.DeleteCategory"), true, [&] {
        QTreeWidgetItem *node = tvwMain->currentItem();
        if (!node)
            return false;
        const QString key = NodeKey(node);
        const bool isRoot = isRootKey(key);
        const bool isNone = doc::SameKey(key, doc::kNoCategoryKey);

        QString question;
        QStringList keys;
        // For the two fixed categories keys stays empty and the node itself survives; just their
        // items go.
        if (isRoot) {
            question = QStringLiteral("Are you sure you want to delete all items from ") + kProductName
                       + QStringLiteral("?\r\n\r\nPlease note this operation cannot be undone.");
        } else if (isNone) {
            question = QStringLiteral("Are you sure you want to delete all items from this category?"
                                      "\r\n\r\nPlease note this operation cannot be undone.");
        } else {
            question = QStringLiteral("Are you sure you want to delete this category?");
            // The list begins with the category itself, so its own items are covered too. A
            // category "A" without children gives "A,", which is chopped to "A" and split into one
            // key; left in place, the last comma would add an empty key to the list.
            QString list = key + QLatin1Char(',');
            GetAllChildren(node, list);
            if (list.endsWith(QLatin1Char(',')))
                list.chop(1);
            keys = list.split(QLatin1Char(','));
        }
        // The two fixed categories have no items of their own to keep: the box is not offered.
        auto dialog = std::make_unique<frmDelete>(question, !isRoot && !isNone, g.settings.DeleteCategoryImages);
        dialog->ShowModal();
        // Both answers have to be read before reset() destroys the dialog. It is gone before the
        // long work starts.
        const bool cancelled = dialog->cancelled();
        g.settings.DeleteCategoryImages = dialog->deleteItems();
        dialog.reset();
        if (cancelled)
            return false;

        SetHourglassPointer();
        // The rows and the stored tree change together or not at all.
        bool ok = false;
        // Declared out here because the steps after the transaction need it. ok turns true on the
        // body's last line, so a failure anywhere before leaves the visible tree and g_TreeXml as
        // they were.
        QString xmlAfter;
        trapped(QStringLiteral("Tovrin - basDatabase.PerformTransaction"), [&] {
            if (status)
                status->setText(isRoot || isNone ? QStringLiteral("Removing all items, please wait...")
                                : g.settings.DeleteCategoryImages
                                    ? QStringLiteral("Deleting category images, please wait...")
                                    : QStringLiteral("Removing images from category, please wait..."));
            // The tree as it will be once the category is gone.
            QList<doc::Node> after = CategoryTree::ToDocument(tvwMain);
            // Only this copy loses the category for now; the node in the control is deleted once
            // the transaction has succeeded.
            if (!isRoot && !isNone)
                doc::RemoveNode(after, key);
            xmlAfter = doc::Write(after);
            // Emptying a fixed category leaves the tree text unchanged. If the stored tree was
            // unreadable, that text is merely what could be shown, so it must not replace the
            // stored one, and an empty string is passed on instead. When the tree is to be stored,
            // KeepStoredTreeText raises an error if its copy cannot be written, which stops the
            // deletion before DeleteCategoryItems is called.
            const bool storeTree = !(m_bTreeXmlUnreadable && xmlAfter == m_sTreeXmlAtLoad);
            if (storeTree)
                KeepStoredTreeText();
            // The callback lets the window repaint during a long deletion. User input stays
            // queued, so a click or key cannot change the tree or start another command while node
            // and keys are in use.
            DeleteCategoryItems(key, keys, g.settings.DeleteCategoryImages, storeTree ? xmlAfter : QString(),
                                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
            if (status && !isRoot && !isNone)
                status->setText(QStringLiteral("Removing category, please wait..."));
            ok = true;
        });
        if (ok) {
            // Deleting the item takes it out of the tree together with its subcategories, whose
            // keys were collected above. The pointer is dead from here on, and LoadCategories
            // rebuilds the other nodes as well.
            if (!isRoot && !isNone)
                delete node;
            // Gives the same answer as storeTree did, even though KeepStoredTreeText may have
            // reset the flag meanwhile. g_TreeXml has to be set before the reload, because
            // LoadCategories(false, ...) builds the tree from it when it is not empty.
            if (!(m_bTreeXmlUnreadable && xmlAfter == m_sTreeXmlAtLoad))
                g.g_TreeXml = xmlAfter;
            LoadCategories(false, doc::kRootKey, true);
        }
        return true;
    });
    if (!started)
        return;
    // Reached after a failure too, since trappedOr is given true as its fallback: the hourglass
    // and the progress text must not outlive the operation.
    SetDefaultPointer();
    if (status)
        status->clear();
}
