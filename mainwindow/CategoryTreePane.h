// The main window's category tree (tvwMain): its nodes and their pictures, the tree stored in the
// catalogue and the copy kept of a stored tree that cannot be read whole, adding, renaming and
// deleting categories, the switch to another catalogue, dragging categories onto categories and
// list items onto a category, and the tree's context menu.
#pragma once
#include <QList>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class frmMain;
class ImageList;
class ListView;
class StatusBar;
class QAction;
class QEvent;
class QMenu;
class QMimeData;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
namespace CategoryTreeDocument {
struct ReadResult;
}

// What the tree works with that the window holds.
struct CategoryTreeNeighbours {
    StatusBar *status = nullptr;        // the status bar: item count, database, progress texts
    ListView *list = nullptr;           // the item list, whose rows may be dropped on a category
    std::function<void()> clearList;    // empties the item list
    std::function<void()> renameInList; // starts a rename in the item list
    std::function<void()> sortSoon;     // starts the window's sort timer (it sorts the focused view)
    QMenu *editMenu = nullptr;          // the Edit menu, which is also the tree's context menu
    QList<QAction *> popupShows;        // Edit entries only the context menu shows
    QList<QAction *> popupHides;        // Edit entries the context menu leaves out
};

// What the tree knows of a drag over it, and of the button that pressed its nodes.
struct TreeDragState {
    short iScrollDirection = 0; // the tree's scrolling during a drag: -1 up, 1 down, 0 none
    float sngDragX = 0;         // the drag's last position, twips in the tree's own coordinates
    float sngDragY = 0;
    bool bDraggingNode = false;    // the drag carries a category of the tree
    bool bTreeRightButton = false; // the right button is down on the tree
};

class CategoryTreePane : public QObject {
public:
    // Drop effects and drag-over states of the tree's drag events.
    static constexpr int vbDropEffectNone = 0;
    static constexpr int vbDropEffectCopy = 1;
    static constexpr int vbDropEffectMove = 2;
    static constexpr int vbEnter = 0;
    static constexpr int vbLeave = 1;
    static constexpr int vbOver = 2;

    // Makes the tree control in parent; its folder pictures come from imlTree.
    CategoryTreePane(frmMain *window, QWidget *parent, const ImageList *imlTree);

    QTreeWidget *tree() const { return tvwMain; }
    // Connects the control's events, once the window's other controls exist.
    void Wire(CategoryTreeNeighbours neighbours);

    // ---- Node events (CategoryTreePane.cpp) ----
    void tvwMain_BeforeLabelEdit(bool &cancel);
    void tvwMain_AfterLabelEdit(bool &cancel, const QString &newText);
    void tvwMain_Collapse(QTreeWidgetItem *node);
    void tvwMain_Expand(QTreeWidgetItem *node);
    void tvwMain_MouseDown(int button);
    void tvwMain_MouseUp();
    void tvwMain_NodeClick(QTreeWidgetItem *node);

    // ---- The stored tree (CategoryTreeStore.cpp) ----
    void LoadCategories(bool bReload, const QString &sSelectKey, bool bLoadItems);
    void SaveCategories();
    void EstablishNewConnection(const QString &sPath);

    // ---- Editing categories (CategoryTreeEdit.cpp) ----
    bool AddCategory(QString &sParentKey, bool bAsChild, QString &sNewKey);
    void AddSingleCategory(bool bAsChild);
    void RenameItem();
    void DeleteCategory();
    void GetAllChildren(QTreeWidgetItem *node, QString &sKeys);
    void SortTree();

    // ---- Drag and drop (CategoryTreeDrag.cpp) ----
    void tvwMain_OLEStartDrag(QMimeData *data, int &allowedEffects);
    void tvwMain_OLEDragOver(const QMimeData *data, int &effect, int button, int shift, float x, float y, int state);
    void tvwMain_OLEDragDrop(const QMimeData *data, int &effect, int button, int shift, float x, float y);
    void tmrScroll_Timer();
    QTreeWidgetItem *DropHighlight() const;
    const TreeDragState &dragState() const { return m_drag; }

    // ---- Context menu (CategoryTreeMenu.cpp) ----
    void PopupTreeMenu();

private:
    void WireNodeEvents();
    void SetNodePicture(QTreeWidgetItem *node, const QString &pictureKey);
    QTreeWidgetItem *AddDefaultTree();
    // False when the tree could not be stored (the failure has been reported).
    bool StoreCategories();
    // The text SaveCategories would store, or empty when the stored text must stay as it is.
    QString TreeTextToStore();
    // Writes the stored text that could not be read whole into the backup folder; the copy's path.
    QString KeepStoredTreeText();
    // Tells the user, once per stored text, that the tree could not be read whole and what was kept.
    void TellUnreadableTree(const CategoryTreeDocument::ReadResult &read);

    void WireDragDrop();
    bool TreeDragEvent(QEvent *event);
    void StartCategoryDrag();
    void EndCategoryDragPress();
    void SetDropHighlight(QTreeWidgetItem *node);
    QTreeWidgetItem *TreeHitTest(float x, float y) const;
    // Makes target the parent of node and stores the tree; false when the move did not stay.
    bool MoveCategory(QTreeWidgetItem *node, QTreeWidgetItem *target);

    frmMain *m_window;
    const ImageList *imlTree;
    CategoryTreeNeighbours m_near;
    QTreeWidget *tvwMain = nullptr;
    QTimer *tmrScroll = nullptr;

    QString m_sTreeXmlAtLoad; // the tree's text right after the last load or save
    QString m_sTreeXmlToKeep; // a stored text that could not be read whole: kept before it is replaced
    bool m_bTreeXmlUnreadable = false;
    QString m_sTreeXmlToldAbout; // the unreadable stored text the user was told about
    QString m_sTreeXmlKept;      // the last stored text kept in the backup folder

    TreeDragState m_drag;
    QString m_sDropHighlightKey;
    QPoint m_treeDragStart{-1, -1};
    QString m_sTreeRightPressKey;  // the node under a right press, for the right click
    QString m_sTreeKeyBeforePress; // the current node before a left press, which a category drag may leave
};
