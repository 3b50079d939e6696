// The category tree control and the events of its nodes: clicks, expanding and collapsing, and the
// label edits that rename a category.
#include "mainwindow/CategoryTreePane.h"

#include "core/ErrorTrap.h"
#include "core/basCatalogue.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeWidget.h"
#include "mainwindow/CategoryTreeKeys.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/frmMain.h"
#include "platform/imagelist.h"
#include "platform/msgbox.h"

#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>

using CategoryTree::NodeKey;
using CategoryTreeKeys::isRootKey;

namespace {

// Runs the tree's label edits through the pane's before- and after-edit handlers.
class TreeLabelDelegate : public QStyledItemDelegate {
public:
    TreeLabelDelegate(CategoryTreePane *pane, QObject *parent) : QStyledItemDelegate(parent), m_pane(pane) {}
    // Returning no editor is how a refusal reaches Qt: the edit does not start and the label stays
    // as it is. This covers the edit key as well as editItem calls.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        bool cancel = false;
        m_pane->tvwMain_BeforeLabelEdit(cancel);
        if (cancel)
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    // Called when an edit is committed. The typed text is read through the editor's "text"
    // property, which a line edit has, so no cast to an editor class is needed. If the after-edit
    // handler cancels, the model is not written and the old name remains.
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QString text = editor->property("text").toString();
        bool cancel = false;
        m_pane->tvwMain_AfterLabelEdit(cancel, text);
        if (!cancel)
            model->setData(index, text, Qt::EditRole);
    }

private:
    // Not owned. The pane creates this delegate and has to outlive the edits that go through it.
    CategoryTreePane *m_pane;
};

} // namespace

// Builds the control and the timer but connects nothing: the handlers rely on neighbours that
// arrive with Wire. imlTree must not be null, as its image size is read here. The tree belongs to
// the parent widget, the pane to the window.
CategoryTreePane::CategoryTreePane(frmMain *window, QWidget *parent, const ImageList *imlTree)
    : QObject(window), m_window(window), imlTree(imlTree)
{
    tvwMain = new CategoryTreeWidget(parent);
    tvwMain->setObjectName(QStringLiteral("tvwMain"));
    tvwMain->setHeaderHidden(true);
    tvwMain->setColumnCount(1);
    // Clicks and double clicks do not open the label editor; apart from the platform's edit key,
    // edits start through editItem, as in RenameItem and AddSingleCategory.
    tvwMain->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tvwMain->setIconSize(imlTree->ImageSize());

    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    // Ticks five times a second once started; it is not started here.
    tmrScroll->setInterval(200);
}

// Meant to be called once: a second call would connect the signals again and run the handlers
// twice per event. The neighbours are stored first because the handlers read them.
void CategoryTreePane::Wire(CategoryTreeNeighbours neighbours)
{
    m_near = std::move(neighbours);
    WireNodeEvents();
    WireDragDrop();
}

// ---- Events ----

void CategoryTreePane::WireNodeEvents()
{
    // The view does not take ownership of a delegate, so the tree is also made its parent and
    // deletes it.
    auto *delegate = new TreeLabelDelegate(this, tvwMain);
    tvwMain->setItemDelegate(delegate);
    // An edit closed without a commit (Escape) ends the edit all the same.
    connect(delegate, &QAbstractItemDelegate::closeEditor, this, [this] { m_window->SetLabelEditing(false); });
    connect(tvwMain, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) { tvwMain_Collapse(node); });
    connect(tvwMain, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) { tvwMain_Expand(node); });
    connect(tvwMain, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *node) { tvwMain_NodeClick(node); });
    // The keyboard selects a node as a click does: its items, count and commands follow.
    if (auto *tree = qobject_cast<CategoryTreeWidget *>(tvwMain))
        connect(tree, &CategoryTreeWidget::nodeSelectedByKey, this,
                [this](QTreeWidgetItem *node) { tvwMain_NodeClick(node); });
    // Mouse events of a scrolling view arrive at its viewport, not at the tree widget, so the hook
    // is installed there.
    auto *mouse = new EventHook(tvwMain->viewport(), [this](QObject *, QEvent *event) {
        if (event->type() == QEvent::MouseButtonPress)
            tvwMain_MouseDown(static_cast<QMouseEvent *>(event)->button() == Qt::RightButton ? 2 : 1);
        else if (event->type() == QEvent::MouseButtonRelease)
            // After the click the release raises, which still needs to know the button.
            QMetaObject::invokeMethod(
                this, [this] { tvwMain_MouseUp(); }, Qt::QueuedConnection);
        // The hook just watches: false lets the event go on to the tree, which still has to select
        // and click.
        return false;
    });
    tvwMain->viewport()->installEventFilter(mouse);
}

// Button 2 is the right one, and the hook reports every other button as 1. tvwMain_NodeClick reads
// the flag to decide on the context menu.
void CategoryTreePane::tvwMain_MouseDown(int button) { m_drag.bTreeRightButton = button == 2; }

void CategoryTreePane::tvwMain_MouseUp() { m_drag.bTreeRightButton = false; }

// The root is left out here and in tvwMain_Expand because it keeps its own "ROOT" picture, set
// when the tree is loaded.
void CategoryTreePane::tvwMain_Collapse(QTreeWidgetItem *node)
{
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_Collapse"), [&] {
        if (node && !isRootKey(NodeKey(node)))
            SetNodePicture(node, QStringLiteral("CLOSEDFOLDER"));
    });
}

void CategoryTreePane::tvwMain_Expand(QTreeWidgetItem *node)
{
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_Expand"), [&] {
        if (node && !isRootKey(NodeKey(node)))
            SetNodePicture(node, QStringLiteral("OPENFOLDER"));
    });
}

// The items are loaded before the menu opens, so its commands meet the list of the clicked
// category. node is not touched after the popup, since a command chosen there may rebuild the
// tree. The menus and tools are updated last and so reflect what the popup changed.
void CategoryTreePane::tvwMain_NodeClick(QTreeWidgetItem *node)
{
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_NodeClick"), [&] {
        if (!node)
            return;
        m_window->LoadCategoryItems(NodeKey(node), QString());
        if (m_drag.bTreeRightButton)
            PopupTreeMenu();
        m_window->UpdateMenusAndTools();
    });
}

// Decides whether a label edit may start. The root is refused, and so is every node while no
// catalogue is open; "Uncategorized" is not refused. An accepted edit sets the window's
// label-editing state, which tvwMain_AfterLabelEdit or the closeEditor signal ends.
void CategoryTreePane::tvwMain_BeforeLabelEdit(bool &cancel)
{
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_BeforeLabelEdit"), [&] {
        QTreeWidgetItem *node = tvwMain->currentItem();
        if (!node)
            return;
        if (isRootKey(NodeKey(node)) || !CatalogueIsOpen())
            cancel = true;
        if (!cancel)
            m_window->SetLabelEditing(true);
    });
}

void CategoryTreePane::tvwMain_AfterLabelEdit(bool &cancel, const QString &newText)
{
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_AfterLabelEdit"), [&] {
        // Trimming serves the test alone: "   " is refused, while " Cats" is accepted and keeps
        // its leading space.
        if (newText.trimmed().isEmpty()) {
            MsgBox(QStringLiteral("Category names may not be blank."), vb::vbExclamation, QStringLiteral("Category"));
            cancel = true;
        } else {
            // Sorting is left to the timer because the delegate still has to write the text to the
            // edited index after this returns, and moving the node now could make that index point
            // elsewhere.
            m_near.sortSoon();
            // The new name is in place when the list is filled again.
            if (QTreeWidgetItem *node = tvwMain->currentItem())
                node->setText(0, newText);
            m_window->LoadCategoryItems(QString(), QString());
        }
    });
    // Outside the trapped body, so the editing state also ends after a blank name or an error.
    m_window->SetLabelEditing(false);
}

// ---- Node pictures ----

void CategoryTreePane::SetNodePicture(QTreeWidgetItem *node, const QString &pictureKey)
{
    // The key is recorded even if the image list lacks the picture; in that case the node keeps
    // the icon it had. An index of 0 or less counts as not found.
    node->setData(0, CategoryNode::PictureRole, pictureKey);
    if (imlTree && imlTree->IndexOf(pictureKey) > 0)
        node->setIcon(0, imlTree->Item(pictureKey));
}
