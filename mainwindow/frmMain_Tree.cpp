// The category tree and its stored document.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basSettings.h"
#include "dialogs/frmDelete.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "controls/CategoryTreeWidget.h"
#include "mainwindow/EventHook.h"
#include "platform/fs.h"
#include "platform/apppath.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/statusbar.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QUuid>

namespace doc = CategoryTreeDocument;
using CategoryTree::FindNode;
using CategoryTree::NodeKey;

namespace {

// Remembers the screen pointer and puts it back, whatever way the operation ends.
class PointerKeeper {
public:
    // The earlier pointer is read before the hourglass is set, so keepers can nest: an inner one
    // that starts under an outer hourglass puts the hourglass back, not the default pointer.
    PointerKeeper() : m_wasHourglass(IsHourglassPointer()) { SetHourglassPointer(); }
    ~PointerKeeper() { restore(); }
    // May run more than once with the same result. The catch blocks call it before ReportError, so
    // the message does not appear under this operation's hourglass, and the destructor then
    // repeats it.
    void restore()
    {
        if (m_wasHourglass)
            SetHourglassPointer();
        else
            SetDefaultPointer();
    }

private:
    bool m_wasHourglass;
};

bool isRootKey(const QString &key) { return doc::SameKey(key, doc::kRootKey); }

// A new category key: 25 upper-case hexadecimal digits of a new UUID.
QString newCategoryKey()
{
    // Without braces and hyphens a UUID is 32 hexadecimal digits, so left(25) drops the last 7.
    // AddCategory uses this for new nodes, and LoadCategories hands it to the reader for records
    // that need a key.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper().left(25);
}

// Runs the tree's label edits through the window's before- and after-edit handlers.
class TreeLabelDelegate : public QStyledItemDelegate {
public:
    TreeLabelDelegate(frmMain *window, QObject *parent) : QStyledItemDelegate(parent), m_window(window) {}
    // Returning no editor is how a refused edit is stopped before it opens. The before-edit
    // handler also sets the window's label-editing flag when it allows the edit.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        bool cancel = false;
        m_window->tvwMain_BeforeLabelEdit(cancel);
        if (cancel)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // The typed text is read through the editor's "text" property, so no particular editor class
    // is assumed. When the after-edit handler cancels, the model is not written and the node keeps
    // its old name.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text = editor->property("text").toString();
        bool cancel = false;
        m_window->tvwMain_AfterLabelEdit(cancel, text);
        if (!cancel)
            model->setData(index, text, Qt::EditRole);
    }

private:
    frmMain *m_window;
};

} // namespace

// ---- Events ----

void frmMain::WireCategoryTree()
{
    // The view does not take ownership of a delegate, so the tree is made its parent and deletes
    // it.
    auto *delegate = new TreeLabelDelegate(this, tvwMain);
    tvwMain->setItemDelegate(delegate);
    // An edit closed without a commit (Escape) ends the edit all the same.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_run.bLabelEditing = false; });
    connect(tvwMain, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) { tvwMain_Collapse(node); });
    connect(tvwMain, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { tvwMain_Expand(node); });
    connect(tvwMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwMain_NodeClick(node); });
    // The keyboard selects a node as a click does: its items, count and commands follow.
    if (auto *tree = qobject_cast<CategoryTreeWidget *>(tvwMain))
        connect(tree, &CategoryTreeWidget::nodeSelectedByKey, this, [this](QTreeWidgetItem *node) { tvwMain_NodeClick(node); });
    // Mouse events of a scrolling view arrive at its viewport, so the filter is installed there.
    // It sees a press before the tree does, which means the button is already recorded when the
    // click handler runs.
    auto *mouse = new EventHook(tvwMain->viewport(), [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress)
            tvwMain_MouseDown(static_cast<QMouseEvent *>(event)->button() == Qt::RightButton ? 2 : 1);
        else if (event->type() == QEvent::MouseButtonRelease)
            // After the click the release raises, which still needs to know the button.
            QMetaObject::invokeMethod(this, [this] { tvwMain_MouseUp(); }, Qt::QueuedConnection);
        return false;
    });
    tvwMain->viewport()->installEventFilter(mouse);
    WireTreeDragDrop();
}

// Called by the window's event filter for the tree's viewport.
void frmMain::tvwMain_MouseDown(int button) { m_run.bTreeRightButton = (button == 2); }

void frmMain::tvwMain_MouseUp()
{
    m_run.bTreeRightButton = false;
}

// The root is skipped here and in tvwMain_Expand, so it keeps its ROOT picture whether it is open
// or closed.
void frmMain::tvwMain_Collapse(QTreeWidgetItem *node)
{
    try {
        if (node && !isRootKey(NodeKey(node)))
            SetNodePicture(node, QStringLiteral("CLOSEDFOLDER"));
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tvwMain_Collapse"));
    }
}

void frmMain::tvwMain_Expand(QTreeWidgetItem *node)
{
    try {
        if (node && !isRootKey(NodeKey(node)))
            SetNodePicture(node, QStringLiteral("OPENFOLDER"));
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tvwMain_Expand"));
    }
}

// Serves mouse clicks and keyboard selection alike. The items are loaded first, so a menu opened
// by the right button appears over the category it belongs to; menus and tools are brought up to
// date last.
void frmMain::tvwMain_NodeClick(QTreeWidgetItem *node)
{
    try {
        if (!node)
            return;
        LoadCategoryItems(NodeKey(node), QString());
        if (m_run.bTreeRightButton)
            PopupTreeMenu();
        UpdateMenusAndTools();
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tvwMain_NodeClick"));
    }
}

// The handler only ever raises cancel, so the caller must pass it in as false. The root cannot be
// renamed, and nothing can while no catalogue is open. The editing flag is set only for an edit
// that goes ahead, and tvwMain_AfterLabelEdit or the closing of the editor clears it.
void frmMain::tvwMain_BeforeLabelEdit(bool &cancel)
{
    try {
        QTreeWidgetItem *node = tvwMain->currentItem();
        if (!node)
            return;
        if (isRootKey(NodeKey(node)) || !CatalogueIsOpen())
            cancel = true;
        if (!cancel)
            m_run.bLabelEditing = true;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tvwMain_BeforeLabelEdit"));
    }
}

void frmMain::tvwMain_AfterLabelEdit(bool &cancel, const QString &newText)
{
    try {
        // A name of spaces alone counts as blank. The text is only tested in trimmed form: an
        // accepted name keeps its leading and trailing spaces.
        if (newText.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Category names may not be blank."), vb::vbExclamation, QStringLiteral("Category"));
            cancel = true;
        } else {
            // The tree is not sorted here, while the delegate is still committing the edit; only
            // the timer is started.
            tmrSort->start();
            // The new name is in place when the list is filled again.
            if (QTreeWidgetItem *node = tvwMain->currentItem())
                node->setText(0, newText);
            LoadCategoryItems(QString(), QString());
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.tvwMain_AfterLabelEdit"));
    }
    // Reached after an accepted name, a refused one and a reported error alike, so the editing
    // flag cannot stay set.
    m_run.bLabelEditing = false;
}

// ---- Nodes ----

void frmMain::SetNodePicture(QTreeWidgetItem *node, const QString &pictureKey)
{
    // The key is recorded even if the image list is absent or has no such picture. In that case
    // the node keeps the icon it had. Positions in the list count from 1, so 0 means not found.
    node->setData(0, CategoryNode::PictureRole, pictureKey);
    if (imlTree && imlTree->IndexOf(pictureKey) > 0)
        node->setIcon(0, imlTree->Item(pictureKey));
}

// Adds the two fixed categories and returns the root. It does not clear the tree first, so callers
// use it only when the tree is empty. Each node is put into the tree before it is expanded,
// because expanding an item that belongs to no tree has no effect.
QTreeWidgetItem *frmMain::AddDefaultTree()
{
    auto *root = new CategoryNode(doc::kRootKey, doc::kRootText);
    tvwMain->addTopLevelItem(root);
    SetNodePicture(root, QStringLiteral("ROOT"));
    CategoryTree::SetNodeTag(root, doc::RootTag());
    root->setExpanded(true);
    tvwMain->setCurrentItem(root);
    auto *none = new CategoryNode(doc::kNoCategoryKey, doc::kNoCategoryText);
    root->addChild(none);
    SetNodePicture(none, QStringLiteral("OPENFOLDER"));
    CategoryTree::SetNodeTag(none, doc::NoCategoryTag());
    none->setExpanded(true);
    return root;
}

// Appends to sKeys without clearing it. DeleteCategory relies on this: it passes a list that
// already starts with the category's own key.
void frmMain::GetAllChildren(QTreeWidgetItem *node, QString &sKeys)
{
    try {
        CategoryTree::AppendAllChildren(node, sKeys);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.GetAllChildren"));
    }
}

// A sorting error is reported here and goes no further, so LoadCategories still gets to record the
// tree's text afterwards.
void frmMain::SortTree()
{
    try {
        CategoryTree::SortAll(tvwMain);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.SortTree"));
    }
}

// ---- Loading and saving ----

void frmMain::LoadCategories(bool bReload, const QString &sSelectKey, bool bLoadItems)
{
    // Fills the tree from the cached text, or from the catalogue when the cache is empty. It ends
    // with the tree's own text in m_sTreeXmlAtLoad, the baseline that TreeTextToStore and
    // DeleteCategory compare with to tell whether the user changed anything.
    PointerKeeper pointer;
    try {
        if (QLabel *count = stbMain->Panels(QStringLiteral("IMAGECOUNT")))
            count->setText(QStringLiteral("Items: 0"));
        tvwMain->clear();
        // These three belong to one load and start afresh. m_sTreeXmlKept and m_sTreeXmlToldAbout
        // are left alone on purpose: they stop the same damaged text from being copied or
        // announced again on a reload.
        m_sTreeXmlAtLoad.clear();
        m_sTreeXmlToKeep.clear();
        m_bTreeXmlUnreadable = false;

        // bReload drops the cached text and forces a read from the catalogue, as is needed after
        // switching databases. DeleteCategory passes false because it has already put the new text
        // in the cache.
        if (CatalogueIsOpen()) {
            if (bReload)
                g.g_TreeXml.clear();
            if (g.g_TreeXml.isEmpty()) {
                QString stored;
                if (!ReadStoredTree(stored)) {
                    // A fresh catalogue: the fixed categories until the first save stores them.
                    AddDefaultTree();
                    SortTree();
                    m_sTreeXmlAtLoad = doc::Write(CategoryTree::ToDocument(tvwMain));
                    if (bLoadItems)
                        LoadCategoryItems(sSelectKey, QString());
                    return;
                }
                g.g_TreeXml = stored;
            }

            const doc::ReadResult read = doc::Read(g.g_TreeXml, newCategoryKey);
            // Blank stored text is not treated as damage. It gives no nodes, and the fixed
            // categories are added further down.
            if (!read.parsed && !g.g_TreeXml.trimmed().isEmpty()) {
                // Every category that can still be read is shown. The stored text is kept: a copy
                // goes into the backup folder now, and only then may a save replace it.
                if (g.g_TreeXml != m_sTreeXmlKept) {
                    // Text that already has a copy is not queued again and does not set the flag,
                    // so a later save may replace it.
                    m_sTreeXmlToKeep = g.g_TreeXml;
                    m_bTreeXmlUnreadable = true;
                }
                // This also tries to make the backup copy. On success the text to keep and the
                // unreadable flag are both cleared; on failure both stay set, and the next store
                // tries the copy again.
                TellUnreadableTree(read);
                // With nothing readable the fixed categories stand in for the tree, and their text
                // becomes the baseline. As long as the tree still equals it and the flag is set,
                // the stored text is not overwritten.
                if (read.nodes.isEmpty()) {
                    if (tvwMain->topLevelItemCount() == 0)
                        AddDefaultTree();
                    SortTree();
                    m_sTreeXmlAtLoad = doc::Write(CategoryTree::ToDocument(tvwMain));
                    if (bLoadItems)
                        LoadCategoryItems(sSelectKey, QString());
                    return;
                }
            }
            // Text that parsed but needed repairs is only queued here, without a message.
            // KeepStoredTreeText copies it to the backup folder just before the repaired tree
            // replaces it.
            if (read.parsed && read.repaired())
                m_sTreeXmlToKeep = g.g_TreeXml;
            tvwMain->clear();
            // Nodes by case-folded key, so "AB12" and "ab12" name the same parent. A parent's
            // record must come before those of its children, since a child looks its parent up
            // among the nodes already made.
            QHash<QString, QTreeWidgetItem *> byKey;
            for (const doc::Record &r : read.nodes) {
                auto *node = new CategoryNode(r.Key, r.Text);
                if (r.ParentKey.isEmpty())
                    tvwMain->addTopLevelItem(node);
                else
                    byKey.value(r.ParentKey.toCaseFolded())->addChild(node);
                byKey.insert(r.Key.toCaseFolded(), node);
                // Nodes start out expanded and so get the open folder. The root gets it too and is
                // given its own picture after the loop.
                SetNodePicture(node, QStringLiteral("OPENFOLDER"));
                CategoryTree::SetNodeTag(node, r.Tag);
                node->setExpanded(true);
            }
        }

        // Also the way taken when no catalogue is open: the fixed categories are shown and the
        // item list is emptied.
        if (tvwMain->topLevelItemCount() == 0) {
            AddDefaultTree();
            lstItemViewer_Clear();
        } else if (QTreeWidgetItem *root = FindNode(tvwMain, doc::kRootKey)) {
            SetNodePicture(root, QStringLiteral("ROOT"));
        }
        // If the key is not found, the selection is left alone and no items are loaded, even when
        // bLoadItems is set.
        if (QTreeWidgetItem *selected = FindNode(tvwMain, sSelectKey)) {
            tvwMain->setCurrentItem(selected);
            if (bLoadItems)
                LoadCategoryItems(sSelectKey, QString());
        }
        SortTree();
        // Taken after sorting. The order of the nodes is part of the text, so a baseline taken
        // earlier could differ from an unchanged tree and make it look edited.
        m_sTreeXmlAtLoad = doc::Write(CategoryTree::ToDocument(tvwMain));
    } catch (const VbError &e) {
        pointer.restore();
        ReportError(e, QStringLiteral("Tovrin - frmMain.LoadCategories"));
    }
}

// Returns the path of the copy, or an empty string when no text is waiting. A failed write raises
// an error before any of the state below changes, which keeps callers from going on to overwrite
// the stored text.
QString frmMain::KeepStoredTreeText()
{
    if (m_sTreeXmlToKeep.isEmpty())
        return QString();
    const QString folder = QDir(AppPath()).filePath(QStringLiteral("Backup"));
    QDir().mkpath(folder);
    // The milliseconds in the name keep two copies made within the same second apart.
    const QString name = QStringLiteral("Tree-%1.xml").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // The stored text leaves the catalogue only once its copy is known to be whole.
    QString why;
    if (!WriteWholeFile(QDir(folder).filePath(name), m_sTreeXmlToKeep.toUtf8(), &why))
        raiseError(vberr::PermissionDenied, QStringLiteral("The stored category tree could not be kept (%1)").arg(why));
    // Remembered so that LoadCategories, on meeting the same text again, does not queue a second
    // copy.
    m_sTreeXmlKept = m_sTreeXmlToKeep;
    m_sTreeXmlToKeep.clear();
    m_bTreeXmlUnreadable = false;
    return QDir(folder).filePath(name);
}

void frmMain::TellUnreadableTree(const CategoryTreeDocument::ReadResult &read)
{
    // Once per stored text: a reload of the same text says nothing new.
    if (m_sTreeXmlToldAbout == g.g_TreeXml)
        return;
    // Set before the copy is tried, so a failed copy does not bring the message back on the next
    // reload of the same text.
    m_sTreeXmlToldAbout = g.g_TreeXml;
    QString kept;
    try {
        // An empty path means no copy was waiting, so the message names the backup folder instead
        // of a file.
        const QString copy = KeepStoredTreeText();
        kept = QStringLiteral("A copy of the stored tree was kept in \"%1\".")
                   .arg(QDir::toNativeSeparators(copy.isEmpty() ? QDir(AppPath()).filePath(QStringLiteral("Backup")) : copy));
    } catch (const VbError &e) {
        kept = e.description() + QStringLiteral("; the stored tree stays in the catalogue as it is until the categories "
                                                "are changed.");
    }
    // Counts only the user's categories, each comparison adding 0 or 1. Five records that include
    // the root and the no-category node give 3.
    int categories = 0;
    for (const doc::Record &r : read.nodes)
        categories += !doc::SameKey(r.Key, doc::kRootKey) && !doc::SameKey(r.Key, doc::kNoCategoryKey);
    const QString found = read.nodes.isEmpty()
        ? QStringLiteral("No category could be read from it: the fixed categories are shown.")
        : QStringLiteral("Every category that could be read from it is shown (%1).").arg(categories);
    MsgBox(QStringLiteral("The category tree stored in this catalogue is damaged and could not be read whole. ") + found
               + QStringLiteral("\r\n\r\n") + kept,
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Category Tree"));
}

// The text SaveCategories would store, or empty when the stored text must stay as it is.
QString frmMain::TreeTextToStore()
{
    // While the flag is set, an untouched tree gives the baseline text again and the answer is
    // empty. After a rename, for example, the texts differ and the new one is returned.
    const QString xml = doc::Write(CategoryTree::ToDocument(tvwMain));
    // An unreadable stored tree is left alone while the user has not changed the default tree.
    if (m_bTreeXmlUnreadable && xml == m_sTreeXmlAtLoad)
        return QString();
    return xml;
}

void frmMain::SaveCategories()
{
    if (CatalogueIsOpen())
        StoreCategories();
}

// False when the tree could not be stored (the failure has been reported).
bool frmMain::StoreCategories()
{
    // A read-only catalogue was announced as such when it opened: nothing is written into it.
    if (tvwMain->topLevelItemCount() == 0 || CatalogueIsReadOnly())
        return true;
    PointerKeeper pointer;
    try {
        // An empty text means the stored tree must stay, which counts as success and not as a
        // failed store.
        const QString xml = TreeTextToStore();
        if (xml.isEmpty())
            return true;
        // Must come before the write. If the old text cannot be copied, the error raised here
        // skips WriteStoredTree and the catalogue keeps what it has.
        KeepStoredTreeText();
        try {
            WriteStoredTree(xml);
        } catch (const VbError &e) {
            ReportError(e, QStringLiteral("Tovrin - basDatabase.PerformTransaction"));
            return false;
        }
        // The cache and the baseline move on only after the write succeeded, so after a failure
        // they still describe what the catalogue holds.
        g.g_TreeXml = xml;
        m_sTreeXmlAtLoad = xml;
    } catch (const VbError &e) {
        pointer.restore();
        ReportError(e, QStringLiteral("Tovrin - frmMain.SaveCategories"));
        return false;
    }
    SetDefaultPointer();
    return true;
}

// ---- Adding and renaming ----

bool frmMain::AddCategory(QString &sParentKey, bool bAsChild, QString &sNewKey)
{
    // sParentKey works both ways: an empty key is replaced by that of the current node. sNewKey is
    // set only when the category was added. The node goes into the tree alone; nothing is written
    // to the catalogue here.
    try {
        if (sParentKey.isEmpty() && tvwMain->currentItem())
            sParentKey = NodeKey(tvwMain->currentItem());
        QTreeWidgetItem *parent = FindNode(tvwMain, sParentKey);
        if (!parent) {
            MsgBox(QStringLiteral("Operation cannot be completed. Please select at target category."), vb::vbExclamation,
                   QStringLiteral("Add Category"));
            return false;
        }
        // A sibling of the root would be a second top-level node, so only children are accepted
        // there.
        if (isRootKey(sParentKey) && !bAsChild) {
            MsgBox(QStringLiteral("Operation cannot be completed. Only sub-categories may be added to the root images directory."),
                   vb::vbExclamation, QStringLiteral("Add Category"));
            return false;
        }
        const QString key = newCategoryKey();
        auto *node = new CategoryNode(key, doc::kNewCategoryText);
        // A child goes to the end of its parent's list. A sibling goes directly below the chosen
        // node: if that one is at index 2, the new one is inserted at 3. The last branch does the
        // same for a node at the top level.
        if (bAsChild) {
            parent->addChild(node);
        } else if (QTreeWidgetItem *above = parent->parent()) {
            above->insertChild(above->indexOfChild(parent) + 1, node);
        } else {
            tvwMain->insertTopLevelItem(tvwMain->indexOfTopLevelItem(parent) + 1, node);
        }
        SetNodePicture(node, QStringLiteral("CLOSEDFOLDER"));
        CategoryTree::SetNodeTag(node, doc::CategoryTag(key));
        tvwMain->scrollToItem(node);
        sNewKey = key;
        return true;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.AddCategory"));
        return false;
    }
}

void frmMain::AddSingleCategory(bool bAsChild)
{
    try {
        QString parentKey, newKey;
        if (AddCategory(parentKey, bAsChild, newKey)) {
            if (QTreeWidgetItem *node = FindNode(tvwMain, newKey)) {
                // The node must be current before the edit starts, because tvwMain_BeforeLabelEdit
                // and tvwMain_AfterLabelEdit work on the tree's current item and not on the one
                // being edited.
                tvwMain->setCurrentItem(node);
                tvwMain->editItem(node, 0);
                UpdateMenusAndTools();
            }
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.AddSingleCategory"));
    }
}

void frmMain::RenameItem()
{
    try {
        QWidget *active = focusWidget();
        // The focus may sit on a widget inside the tree or the list, so descendants count as well.
        // A null widget, or no focus at all, matches neither.
        const auto within = [active](QWidget *w) { return active && w && (active == w || w->isAncestorOf(active)); };
        if (within(tvwMain)) {
            QTreeWidgetItem *node = tvwMain->currentItem();
            if (!node || isRootKey(NodeKey(node)))
                return;
            tvwMain->editItem(node, 0);
        } else if (within(lstItemViewer)) {
            lstItemViewer_StartRename();
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.RenameItem"));
    }
}

// ---- Switching databases ----

void frmMain::EstablishNewConnection(const QString &sPath)
{
    PointerKeeper pointer;
    QLabel *status = stbMain->Panels(1);
    if (status)
        status->setText(QStringLiteral("Establishing new connection, please wait..."));
    try {
        bool opened = false;
        // With no catalogue open the new one is opened directly. Otherwise the user is asked
        // first, and a refusal leaves opened false, so title, tree and settings stay as they are.
        if (!CatalogueIsOpen()) {
            opened = OpenDatabase(sPath);
            // The settings name the catalogue at once, so a kill does not disconnect it.
            if (opened)
                SaveApplicationSettings();
        } else if (MsgBox(QStringLiteral("Are you sure you want to close the current database?"),
                          vb::vbYesNo | vb::vbQuestion, QStringLiteral("Database Connect")) == vb::vbYes) {
            // The new catalogue opens first; the current one is saved and closed only when it did.
            opened = SwitchCatalogue(sPath, [this] { StoreCategories(); });
            if (opened)
                SaveApplicationSettings();
        }
        if (opened) {
            // Shows the file name without its folder and last suffix: "photos.old.db" appears as
            // "photos.old".
            if (QLabel *database = stbMain->Panels(QStringLiteral("DATABASE")))
                database->setText(QFileInfo(sPath).completeBaseName());
            setWindowTitle(kProductName);
            // The reload flag is essential here: the cache still belongs to the catalogue that was
            // open before.
            LoadCategories(true, doc::kRootKey, true);
            UpdateMenusAndTools();
        }
    } catch (const VbError &e) {
        pointer.restore();
        ReportError(e, QStringLiteral("Tovrin - frmMain.EstablishNewConnection"));
    }
    SetDefaultPointer();
    if (status)
        status->clear();
}

// ---- Deleting ----

void frmMain::DeleteCategory()
{
    // Handles three cases. For the root and for the no-category node the question speaks of
    // removing items, and the node itself stays. Another category is removed together with the
    // categories below it.
    QLabel *status = stbMain->Panels(1);
    try {
        QTreeWidgetItem *node = tvwMain->currentItem();
        if (!node)
            return;
        const QString key = NodeKey(node);
        const bool isRoot = isRootKey(key);
        const bool isNone = doc::SameKey(key, doc::kNoCategoryKey);

        auto dialog = std::make_unique<frmDelete>();
        // Stays empty for the root and the no-category node; DeleteCategoryItems then has only the
        // key to go by.
        QStringList keys;
        if (isRoot) {
            dialog->lblQuestion->setText(QStringLiteral("Are you sure you want to delete all items from ") + kProductName
                                         + QStringLiteral("?\r\n\r\nPlease note this operation cannot be undone."));
            dialog->chkDeleteImages->setVisible(false);
        } else if (isNone) {
            dialog->lblQuestion->setText(QStringLiteral("Are you sure you want to delete all items from this category?"
                                                        "\r\n\r\nPlease note this operation cannot be undone."));
            dialog->chkDeleteImages->setVisible(false);
        } else {
            dialog->lblQuestion->setText(QStringLiteral("Are you sure you want to delete this category?"));
            // The list starts with the category's own key and GetAllChildren adds those below it.
            // The trailing comma is cut off because split would turn it into an empty key:
            // "A,B,C," becomes A, B and C.
            QString list = key + QLatin1Char(',');
            GetAllChildren(node, list);
            if (list.endsWith(QLatin1Char(',')))
                list.chop(1);
            keys = list.split(QLatin1Char(','));
        }
        dialog->ShowModal();
        dialog.reset();
        // The dialog's answer arrives through this global. Leaving here needs no tidying up, since
        // neither the pointer nor the status text has been changed yet.
        if (g.bCancelled)
            return;

        SetHourglassPointer();
        // The window paints between the batches: a close meanwhile waits for the delete to end.
        const EventPumpScope pumping(this);
        // The rows and the stored tree change together or not at all.
        bool ok = false;
        QString xmlAfter;
        try {
            if (status)
                status->setText(isRoot || isNone ? QStringLiteral("Removing all items, please wait...")
                                 : g.settings.DeleteCategoryImages ? QStringLiteral("Deleting category images, please wait...")
                                                                   : QStringLiteral("Removing images from category, please wait..."));
            // The tree as it will be once the category is gone.
            QList<doc::Node> after = CategoryTree::ToDocument(tvwMain);
            // The category is taken out of a separate document, not out of the visible tree, so a
            // failed delete leaves the tree on screen as it was.
            if (!isRoot && !isNone)
                doc::RemoveNode(after, key);
            xmlAfter = doc::Write(after);
            // The same rule as in TreeTextToStore, applied to the tree as it will be. When it must
            // not be stored, an empty text is passed on in its place.
            const bool storeTree = !(m_bTreeXmlUnreadable && xmlAfter == m_sTreeXmlAtLoad);
            if (storeTree)
                KeepStoredTreeText();
            // The callback lets the window repaint but holds back mouse and keyboard input, so the
            // user cannot change the tree or start another command halfway through.
            DeleteCategoryItems(key, keys, g.settings.DeleteCategoryImages, storeTree ? xmlAfter : QString(),
                                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
            if (status && !isRoot && !isNone)
                status->setText(QStringLiteral("Removing category, please wait..."));
            ok = true;
        } catch (const VbError &e) {
            ReportError(e, QStringLiteral("Tovrin - basDatabase.PerformTransaction"));
        }
        if (ok) {
            // Deleting the item also takes it out of the tree and deletes the nodes below it.
            if (!isRoot && !isNone)
                delete node;
            // If the stored text was left alone, the cache must keep it as well. The reload that
            // follows passes false and therefore builds the tree from this cache.
            if (!(m_bTreeXmlUnreadable && xmlAfter == m_sTreeXmlAtLoad))
                g.g_TreeXml = xmlAfter;
            LoadCategories(false, doc::kRootKey, true);
        }
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - frmMain.DeleteCategory"));
    }
    SetDefaultPointer();
    if (status)
        status->clear();
}
