// Dragging categories onto categories, dropping list items on a category, and the tree's scrolling
// while something is dragged over it.
#include "mainwindow/CategoryTreePane.h"

#include "core/ErrorTrap.h"
#include "core/basCatalogue.h"
#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "mainwindow/CategoryTreeKeys.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/frmMain.h"
#include "platform/listview.h"
#include "platform/mouseargs.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/units.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace doc = CategoryTreeDocument;
using CategoryTree::FindNode;
using CategoryTree::NodeKey;
using CategoryTreeKeys::isFixedKey;

namespace {

// Files dragged from the desktop or a file manager.
bool carriesFiles(const QMimeData *data)
{
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); });
}

// Every node of a subtree with its expansion, so that a move can put the view back as it was.
void collectExpansion(QTreeWidgetItem *node, QList<QPair<QTreeWidgetItem *, bool>> &out)
{
    out.append({node, node->isExpanded()});
    for (int i = 0; i < node->childCount(); ++i)
        collectExpansion(node->child(i), out);
}

} // namespace

// ---- Wiring: Qt's drag and drop events of the tree ----

void CategoryTreePane::WireDragDrop()
{
    tvwMain->setAcceptDrops(true);
    tvwMain->viewport()->setAcceptDrops(true);
    connect(tmrScroll, &QTimer::timeout, this, [this] { tmrScroll_Timer(); });
    auto *hook = new EventHook(tvwMain->viewport(), [this](QObject *, QEvent *event) { return TreeDragEvent(event); });
    tvwMain->viewport()->installEventFilter(hook);
}

bool CategoryTreePane::TreeDragEvent(QEvent *event)
{
    const auto toTwips = [this](const QPointF &viewportPos) {
        const QPoint p = tvwMain->viewport()->mapTo(tvwMain, viewportPos.toPoint());
        return QPointF(p.x() * TwipsPerPixelX(), p.y() * TwipsPerPixelY());
    };
    // Drags that this window started: a category from the tree or items from the list.
    const auto fromThisWindow = [this](const QObject *source) {
        return source
               && (source == tvwMain || source == m_near.list->iconView() || source == m_near.list->reportView());
    };

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *me = static_cast<QMouseEvent *>(event);
        const QPoint p = me->position().toPoint();
        m_treeDragStart = (me->button() == Qt::LeftButton && tvwMain->itemAt(p)) ? p : QPoint(-1, -1);
        if (me->button() == Qt::LeftButton)
            m_sTreeKeyBeforePress = NodeKey(tvwMain->currentItem());
        m_sTreeRightPressKey = me->button() == Qt::RightButton ? NodeKey(tvwMain->itemAt(p)) : QString();
        return false;
    }
    case QEvent::MouseMove: {
        auto *me = static_cast<QMouseEvent *>(event);
        if (!(me->buttons() & Qt::LeftButton) || m_treeDragStart.x() < 0)
            return false;
        if ((me->position().toPoint() - m_treeDragStart).manhattanLength() < QApplication::startDragDistance())
            return false;
        m_treeDragStart = QPoint(-1, -1);
        StartCategoryDrag();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *me = static_cast<QMouseEvent *>(event);
        m_treeDragStart = QPoint(-1, -1);
        // The view reports clicks of the left button only; a right click on a node is a node click
        // too, and that is where the context menu comes from.
        const QString pressed = std::exchange(m_sTreeRightPressKey, QString());
        QTreeWidgetItem *node = tvwMain->itemAt(me->position().toPoint());
        if (me->button() == Qt::RightButton && node && !pressed.isEmpty() && doc::SameKey(NodeKey(node), pressed))
            tvwMain_NodeClick(node);
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        // Files from the desktop, and drags of other programs, are not taken.
        if (!fromThisWindow(e->source()) || carriesFiles(e->mimeData())) {
            e->ignore();
            return true;
        }
        const QPointF t = toTwips(e->position());
        int effect = vbDropEffectCopy;
        tvwMain_OLEDragOver(e->mimeData(), effect, MouseButtonArg(e->buttons()), ShiftArg(e->modifiers()), float(t.x()),
                            float(t.y()), event->type() == QEvent::DragEnter ? vbEnter : vbOver);
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
    }
    case QEvent::DragLeave: {
        int effect = vbDropEffectNone;
        tvwMain_OLEDragOver(nullptr, effect, 0, 0, m_drag.sngDragX, m_drag.sngDragY, vbLeave);
        event->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        if (!fromThisWindow(e->source())) {
            e->ignore();
            return true;
        }
        const QPointF t = toTwips(e->position());
        int effect = vbDropEffectCopy;
        tvwMain_OLEDragDrop(e->mimeData(), effect, MouseButtonArg(e->buttons()), ShiftArg(e->modifiers()), float(t.x()),
                            float(t.y()));
        // A copy, never a move, towards the source: the list keeps its rows (the drop reloaded it
        // already), and nothing is taken away from a source elsewhere.
        if (effect == vbDropEffectNone) {
            e->ignore();
        } else {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        }
        return true;
    }
    default: return false;
    }
}

void CategoryTreePane::StartCategoryDrag()
{
    auto *data = new QMimeData;
    int allowed = vbDropEffectCopy | vbDropEffectMove;
    tvwMain_OLEStartDrag(data, allowed);
    if (!m_drag.bDraggingNode || !data->hasText()) {
        // The fixed nodes are never dragged.
        delete data;
        return;
    }
    auto *drag = new QDrag(tvwMain);
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    drag->deleteLater();
    EndCategoryDragPress();
    // The category drag is over wherever it ended (dropped elsewhere, or Escape): a later drop of
    // list items must not be taken for a category.
    m_drag.bDraggingNode = false;
    tmrScroll->stop();
    SetDropHighlight(nullptr);
}

// The drag took the button's release, so the tree never saw its press end, and the press made the
// dragged category the current node while the list still shows the one before it. End the press
// (a release off every node, which clicks nothing) and put the tree back on the category the
// list shows: the two agree, and the next click on the tree is a click again.
void CategoryTreePane::EndCategoryDragPress()
{
    QWidget *viewport = tvwMain->viewport();
    const QPointF nowhere(-1, -1);
    QMouseEvent release(QEvent::MouseButtonRelease, nowhere, viewport->mapToGlobal(nowhere), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &release);
    if (QTreeWidgetItem *shown = FindNode(tvwMain, m_sTreeKeyBeforePress))
        tvwMain->setCurrentItem(shown);
}

// ---- Drop target and hit test ----

QTreeWidgetItem *CategoryTreePane::DropHighlight() const { return FindNode(tvwMain, m_sDropHighlightKey); }

void CategoryTreePane::SetDropHighlight(QTreeWidgetItem *node)
{
    if (node == DropHighlight())
        return;
    if (QTreeWidgetItem *old = DropHighlight()) {
        old->setData(0, Qt::BackgroundRole, QVariant());
        old->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_sDropHighlightKey = NodeKey(node);
    if (node) {
        const QPalette palette = tvwMain->palette();
        node->setData(0, Qt::BackgroundRole, palette.brush(QPalette::Active, QPalette::Highlight));
        node->setData(0, Qt::ForegroundRole, palette.brush(QPalette::Active, QPalette::HighlightedText));
    }
}

QTreeWidgetItem *CategoryTreePane::TreeHitTest(float x, float y) const
{
    const QPoint inTree(int(x / TwipsPerPixelX()), int(y / TwipsPerPixelY()));
    return tvwMain->itemAt(tvwMain->viewport()->mapFrom(tvwMain, inTree));
}

// ---- The drag events ----

void CategoryTreePane::tvwMain_OLEStartDrag(QMimeData *data, int &allowedEffects)
{
    Q_UNUSED(allowedEffects);
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_OLEStartDrag"), [&] {
        data->clear();
        QTreeWidgetItem *node = tvwMain->currentItem();
        if (node && !isFixedKey(NodeKey(node))) {
            data->setText(NodeKey(node));
            m_drag.bDraggingNode = true;
        }
    });
}

void CategoryTreePane::tvwMain_OLEDragOver(const QMimeData *data, int &effect, int button, int shift, float x, float y,
                                           int state)
{
    Q_UNUSED(data);
    Q_UNUSED(effect);
    Q_UNUSED(button);
    Q_UNUSED(shift);
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_OLEDragOver"), [&] {
        if (state == vbLeave) {
            SetDropHighlight(nullptr);
            tmrScroll->stop();
        } else {
            SetDropHighlight(TreeHitTest(x, y));
        }
        m_drag.sngDragX = x;
        m_drag.sngDragY = y;
        if (state == vbLeave)
            return;
        const float height = float(tvwMain->height() * TwipsPerPixelY());
        if (y > 0 && y < 100) {
            m_drag.iScrollDirection = -1;
            tmrScroll->start();
        } else if (y > height - 200 && y < height) {
            m_drag.iScrollDirection = 1;
            tmrScroll->start();
        } else {
            tmrScroll->stop();
        }
    });
}

void CategoryTreePane::tmrScroll_Timer()
{
    trapped(QStringLiteral("Tovrin - frmMain.tmrScroll_Timer"), [this] {
        SetDropHighlight(TreeHitTest(m_drag.sngDragX, m_drag.sngDragY));
        tvwMain->verticalScrollBar()->triggerAction(m_drag.iScrollDirection == -1
                                                        ? QAbstractSlider::SliderSingleStepSub
                                                        : QAbstractSlider::SliderSingleStepAdd);
    });
}

void CategoryTreePane::tvwMain_OLEDragDrop(const QMimeData *data, int &effect, int button, int shift, float x, float y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    bool taken = false;
    trapped(QStringLiteral("Tovrin - frmMain.tvwMain_OLEDragDrop"), [&] {
        tmrScroll->stop();
        QTreeWidgetItem *target = TreeHitTest(x, y);
        if (!target || !data || carriesFiles(data))
            return;
        const QString targetKey = NodeKey(target);
        if (m_drag.bDraggingNode) {
            // A category: it goes with its whole subtree under the target.
            QTreeWidgetItem *dragged = data->hasText() ? FindNode(tvwMain, data->text()) : nullptr;
            if (isFixedKey(targetKey)) {
                Beep();
                return;
            }
            if (!dragged || isFixedKey(NodeKey(dragged)))
                return;
            for (const QTreeWidgetItem *p = target; p; p = p->parent()) {
                if (p == dragged) {
                    MsgBox(QStringLiteral("Moving the category here would create a circular reference."),
                           vb::vbExclamation, QStringLiteral("Category Move"));
                    return;
                }
            }
            taken = MoveCategory(dragged, target);
            return;
        }
        // Items of this window's list; other data is not taken for them.
        const QStringList listFormats = m_near.list->model()->mimeTypes();
        if (std::none_of(listFormats.begin(), listFormats.end(),
                         [data](const QString &f) { return data->hasFormat(f); }))
            return;
        tvwMain->setCurrentItem(target);
        if (!doc::SameKey(targetKey, m_window->dragCategoryKey())) {
            m_window->CopyFilesIntoCategory(targetKey);
            taken = true;
        }
    });
    if (!taken)
        effect = vbDropEffectNone;
    SetDropHighlight(nullptr);
    m_drag.bDraggingNode = false;
}

// Makes `target` the parent of `node` (as its last child) and stores the tree at once; when the
// tree cannot be stored the node goes back where it was. False when the move did not stay.
bool CategoryTreePane::MoveCategory(QTreeWidgetItem *node, QTreeWidgetItem *target)
{
    QTreeWidgetItem *oldParent = node->parent();
    const int oldIndex = oldParent ? oldParent->indexOfChild(node) : tvwMain->indexOfTopLevelItem(node);
    QTreeWidgetItem *current = tvwMain->currentItem();
    QList<QPair<QTreeWidgetItem *, bool>> expansion;
    collectExpansion(node, expansion);

    const auto place = [&](QTreeWidgetItem *parent, int index) {
        if (QTreeWidgetItem *from = node->parent())
            from->takeChild(from->indexOfChild(node));
        else
            tvwMain->takeTopLevelItem(tvwMain->indexOfTopLevelItem(node));
        if (parent)
            parent->insertChild(index < 0 ? parent->childCount() : index, node);
        else
            tvwMain->insertTopLevelItem(index, node);
        for (const auto &[item, expanded] : expansion)
            item->setExpanded(expanded);
        if (current)
            tvwMain->setCurrentItem(current);
    };

    place(target, -1);
    if (CatalogueIsOpen() && !StoreCategories()) {
        place(oldParent, oldIndex);
        return false;
    }
    return true;
}
