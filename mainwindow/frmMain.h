// The main window: category tree, item views, details panel, menus, toolbar, status bar.
// Its controls and fields keep the names every other window and module uses to reach them.
#pragma once
#include "core/ICatalogueUser.h"
#include "core/IMainWindow.h"
#include "platform/collection.h"

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class ImageList;
class ListView;
class StatusBar;
class ToolBar;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class QProgressBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
// Category tree, item list and details panel.
class QAbstractItemView;
namespace db {
class Connection;
}
class CategoryTreePane;
struct TreeDragState;
class CommonDialog;
class FileDownloader;
class clsSplitter;
class MainSplitters;
class MainTray;
class MainReport;
class DetailsPanel;
class ItemListPane;
class UpdateCheck;
class frmSystemTray;
class frmAbout;
class QIcon;
struct Currency;

// The run state the main window's parts share: a label edit, a list load and its cancelling,
// the window state to come back to from the notification area.
struct MainRunFlags {
    bool bLabelEditing = false;
    bool bCancelLoad = false;
    bool bLoading = false;
    short iLastWindowState = 0;
};

class frmMain : public QMainWindow, public IMainWindow, public ICatalogueUser {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;
    // The one main window while it exists, else null.
    static frmMain *instance();

    // How the shutdown ends the process; tests replace it so that the test process lives on.
    static void SetEndProcess(std::function<void()> endProcess);
    // The update check's waits (first check, then every period) and the cap and deadline of
    // each of its downloads; 0 keeps the usual value. For tests and benchmarks.
    static void SetUpdateCheckSchedule(int firstMs, int periodMs);
    static void SetUpdateCheckLimits(qint64 maxBytes, int deadlineMs);
    // The window the start-up makes shows itself as soon as the list has its first rows, while
    // the rest of the category loads, unless it starts minimised or under the start-up notice.
    static void SetShowDuringFirstLoad(bool show);

    // ---- What the window shows of its state (to the panes it owns, and to tests) ----
    // The run state, read whole; each flag that outside code sets has its own operation.
    const MainRunFlags &runFlags() const { return m_run; }
    void SetLabelEditing(bool editing) { m_run.bLabelEditing = editing; }
    void SetLoading(bool loading) { m_run.bLoading = loading; }
    void SetCancelLoad(bool cancel) { m_run.bCancelLoad = cancel; }
    const MainSplitters &splitters() const { return *m_splitters; }
    // The notification-area icon's window while the window is folded away, else null.
    frmSystemTray *trayWindow() const;
    // Brings a folded window back as a double click on its icon does; nothing when not folded.
    void RestoreFolded();
    // The report pages and pictures of this run (picture path -> page path); null after unload.
    const Dictionary<QString> *reportImages() const;
    // The version the last update check read, the running one, and the colour of its alert.
    QString newVersion() const;
    QString currentVersion() const;
    quint32 alertColor() const;
    // The IDs of the items Edit > Copy holds for Paste, joined by the separator.
    QString copiedItems() const { return sCopiedItems; }
    void SetCopiedItems(const QString &ids) { sCopiedItems = ids; }
    // Temporary copies of files opened for the user; deleted at unload.
    const QStringList *tempFiles() const { return oTempFiles.get(); }
    void KeepTempFile(const QString &path);
    // Whether the item list's balloons could be made (the tooltip library was there).
    bool hasToolTips() const;
    // The category key a tree drag carries.
    QString dragCategoryKey() const { return sDragCategoryKey; }

    // ---- Public operations ----
    void LoadSetups();
    void CheckForUpdateVersion();
    void AlertWindow();
    void LoadCategories(bool bReload, const QString &sSelectKey, bool bLoadItems);
    void SaveCategories();
    void UpdateMenusAndTools();
    void AddSingleCategory(bool bAsChild);
    void EstablishNewConnection(const QString &sPath);
    void DeleteCategory();
    void LoadCategoryItems(const QString &sCategoryKey, const QString &sSelectID);
    void DeleteItem();
    void DeleteImages();
    void CopyFilesIntoCategory(const QString &sCategoryKey);
    void LoadItemDetails();
    void LoadDetailCollections();
    void GetAllChildren(QTreeWidgetItem *node, QString &sKeys);

    // Starts the shutdown from outside a signal of whatever asked for it (File > Exit, the icon's
    // "&Exit", the update hand-over, a signal to end, the end of the session): the close runs from
    // the event loop, once.
    void RequestUnload();
    // Runs the shutdown now when nothing that lets window events run is under way (a list load, a
    // dialog, a menu); otherwise stops that work and runs the shutdown as soon as it has returned.
    // Runs once, whatever comes in between.
    void Unload();
    // The shutdown for after the event loop has ended (nothing runs below it any more): closes
    // what is still open and runs the sequence at once, unless it has run.
    void UnloadNow();
    // Writes what the shutdown would store first (the category tree, the settings), for a session
    // that is ending or saving itself.
    void CommitData();
    // True once the shutdown sequence has started.
    bool IsUnloaded() const { return m_bUnloaded; }
    // True while a shutdown waits for running work to stop: the list starts no new load.
    bool IsUnloadWaiting() const { return m_bUnloadWaiting; }

    // Marks work on the window's own thread that lets window events run: a shutdown asked for
    // meanwhile stops it and waits for it to return.
    class EventPumpScope {
    public:
        explicit EventPumpScope(frmMain *window) : m_window(window) { ++m_window->m_iEventPumps; }
        ~EventPumpScope() { --m_window->m_iEventPumps; }
        EventPumpScope(const EventPumpScope &) = delete;
        EventPumpScope &operator=(const EventPumpScope &) = delete;

    private:
        frmMain *m_window;
    };
    // True while such work is under way.
    bool IsPumpingEvents() const { return m_iEventPumps > 0; }

    // ---- Window events (called by the Qt events; public so the behaviour can be driven) ----
    void Form_Activate();
    void Form_KeyDown(int keyCode, int shift);
    // Returns the character to pass on; 0 when the keystroke is swallowed.
    int Form_KeyPress(int keyAscii);
    void Form_QueryUnload();
    void Form_Resize();
    void Form_Unload();
    void oTray_MenuClick(int index, const QString &key);
    void oTray_SysTrayDoubleClick(int button);
    void oTray_SysTrayMouseDown(int button);
    // One look for a newer version on the update server (the update timer's tick).
    void CheckForUpdateTimer_Timer();

    // ---- Menus, toolbar and dispatch ----
    void tlbMain_ButtonClick(const QString &key);
    void RequestNewDocumentation();
    void EditItem();
    void ViewPreferences();
    void ShowFind();
    void NameWizard();
    void ViewSlideShow();

    // File > Exit, Edit > Copy and Help > Contents are also run directly, not only by their entries.
    void mnuFileExit_Click();
    void mnuEditCopy_Click();
    void mnuHelpContents_Click();
    // The credits' texts and pictures, as Kalvet > Credits shows them.
    static void FillCredits(frmAbout *about, const QIcon &icon);

    // ---- Operations of the tree, list, details, commands, update check and splitters ----
    void lblTitle_Click();
    void ChangeView(int view);
    void RenameItem();
    void SortTree();
    void PopupTreeMenu();
    void SetRating(short stars);
    void LaunchFile(int action);
    void PasteImages(const QString &sCategoryKey);
    void SelectAll(int mode);
    void AttemptExport();
    void RunReports(bool bAskScope);
    // The money text of sellPrice - purchasePrice (a loss is negative); "" after a reported failure.
    QString CalculateNetGain(Currency purchasePrice, Currency sellPrice);
    void DeleteReportImages();
    void ShowStartInfo();
    // Whether ShowStartInfo will show its window, read without changing anything.
    static bool StartInfoWillShow();
    void SetupSplitterView();
    void picSplitMain_Resize();
    void picSplitVertical_Resize();
    // The containers' mouse events (Button and Shift as the splitter takes them, X and Y in twips).
    void picSplitVertical_MouseDown(short Button, short Shift, float X, float Y);
    void picSplitVertical_MouseMove(short Button, short Shift, float X, float Y);
    void picSplitVertical_MouseUp(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseDown(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseMove(short Button, short Shift, float X, float Y);
    void picSplitMain_MouseUp(short Button, short Shift, float X, float Y);

    // A window folded into the notification area stays hidden until it is restored.
    void setVisible(bool visible) override;

    // ---- What the dialogs and core modules may ask (frmMain_Interface.cpp) ----
    QWidget *mainWidget() override;
    bool isUnloaded() const override;
    void requestUnload() override;
    void clearStatusText() override;
    bool categoryExists(const QString &key) const override;
    QString categoryCaption(const QString &key) const override;
    QString selectedCategoryKey() const override;
    QStringList selectedItemIDs() const override;
    void reloadItems(const QString &selectID) override;
    void showItem(const QString &categoryKey, const QString &itemID) override;
    // ICatalogueUser: the catalogue's messages, as message boxes.
    int tell(const QString &prompt, int style, const QString &title) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // ---- Menu handlers (frmMain_Menus.cpp; Kalvet > Patchwell in frmMain_Forwards.cpp), run by their entries ----
    void mnuFileNewItem_Click();
    void mnuFileNew_Click();
    void mnuFileConnect_Click();
    void mnuFileExport_Click();
    void mnuEditImportDocumentation_Click();
    void mnuEditAddCategory_Click();
    void mnuEditAddSubCategory_Click();
    void mnuEditPaste_Click();
    void mnuEditDeleteCategory_Click();
    void mnuEditRename_Click();
    void mnuEditSelectAll_Click();
    void mnuEditDeselectAll_Click();
    void mnuEditInvertSelection_Click();
    void mnuEditFind_Click();
    void mnuEditSaveAs_Click();
    void mnuEditPreview_Click();
    void mnuEditFileEdit_Click();
    void mnuEditProperties_Click();
    void mnuEditReports_Click();
    void mnuViewThumb_Click();
    void mnuViewIcons_Click();
    void mnuViewList_Click();
    void mnuViewDetails_Click();
    void mnuViewSlideShow_Click();
    void mnuSetup_Click();
    void mnuPatchwell_Click();
    void mnuBUG_Click();
    void mnuKALVETWEB_Click();
    void mnuBRISEL_Click();
    void mnuCREDITS_Click();
    void mnuTOGETU_Click();
    void mnuMRN_Click();
    void mnuNMRA_Click();
    void mnuTrains_Click();
    void mnuToolsRenameWizard_Click();
    void mnuToolsReport_Click();
    void mnuToolsBackup_Click();
    void mnuToolsPreferences_Click();
    void mnuHelpAbout_Click();
    void mnuNew_Click();
    void mnuIC_Click();

    // ---- Controls ----
    QTreeWidget *tvwMain = nullptr;    // the category tree pane's control
    ListView *lstItemViewer = nullptr; // the list pane's
    StatusBar *stbMain = nullptr;
    ToolBar *tlbMain = nullptr;
    ImageList *imlTools = nullptr;
    ImageList *imlToolsDisabled = nullptr;
    ImageList *imlTree = nullptr;
    ImageList *imlMain = nullptr;
    ImageList *imlThumbnails = nullptr;
    ImageList *imlSmallIcons = nullptr;
    QTimer *tmrSort = nullptr; // sorts the list or the tree after a rename; the list pane makes it

    QLabel *picNoImage = nullptr; // hidden; holds the 200 x 200 placeholder and measures pictures
    CommonDialog *cdgMain = nullptr;

    // Menus; a comment gives the caption where the name does not say it.
    QMenu *mnuFile = nullptr;
    QAction *mnuFileNewItem = nullptr; // "New Documentation..."
    QAction *mnuFileNewDBBar = nullptr;
    QAction *mnuFileNew = nullptr;     // "New Database..."
    QAction *mnuFileConnect = nullptr; // "Connect to Database..."
    QAction *mnuFileExportBar = nullptr;
    QAction *mnuFileExport = nullptr;
    QAction *mnuFileExitBar = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditImportDocumentation = nullptr; // "Insert Documentation..." (hidden)
    QAction *mnuEditAddCategoryBar = nullptr;
    QAction *mnuEditAddCategory = nullptr;
    QAction *mnuEditAddSubCategory = nullptr;
    QAction *mnuEditCopyBar = nullptr;
    QAction *mnuEditCopy = nullptr;
    QAction *mnuEditPaste = nullptr;
    QAction *mnuEditDeleteCategory = nullptr; // "Delete" (the selected items, or the category)
    QAction *mnuEditRenameBar = nullptr;
    QAction *mnuEditRename = nullptr;
    QAction *mnuEditSelectAllBar = nullptr;
    QAction *mnuEditSelectAll = nullptr;
    QAction *mnuEditDeselectAll = nullptr;
    QAction *mnuEditInvertSelection = nullptr;
    QAction *mnuEditFindBar = nullptr;
    QAction *mnuEditFind = nullptr;
    QAction *mnuEditPreviewBar = nullptr;
    QMenu *mnuEditFileReference = nullptr; // "File Reference"
    QAction *mnuEditSaveAs = nullptr;
    QAction *mnuEditPreview = nullptr;  // "Open..."
    QAction *mnuEditFileEdit = nullptr; // "Edit..."
    QAction *mnuEditPropertiesBar = nullptr;
    QAction *mnuEditProperties = nullptr;
    QAction *mnuEditReports = nullptr; // "Category Report" (hidden)
    QMenu *mnuView = nullptr;
    QAction *mnuViewThumb = nullptr;
    QAction *mnuViewIcons = nullptr;
    QAction *mnuViewList = nullptr;
    QAction *mnuViewDetails = nullptr;
    QAction *mnuViewSlideShowBar = nullptr;
    QAction *mnuViewSlideShow = nullptr;
    QMenu *mnuKALVET = nullptr; // "Kalvet"
    QAction *mnuSetup = nullptr;
    QAction *sep3 = nullptr;
    QAction *mnuPatchwell = nullptr;
    QAction *sep4 = nullptr;
    QAction *mnuBUG = nullptr;       // "Email BUG Report"
    QAction *mnuKALVETWEB = nullptr; // "Kalvet Web Page"
    QAction *mnuBRISEL = nullptr;    // "Brisel Design's Web Site"
    QAction *sep5 = nullptr;
    QAction *mnuCREDITS = nullptr;
    QAction *sep7 = nullptr;
    QAction *mnuTOGETU = nullptr; // "To Get You Started in 3 Easy Steps"
    QMenu *mnuMRHL = nullptr;     // "Model Railroading Hot Links"
    QAction *sep6 = nullptr;
    QAction *mnuMRN = nullptr;    // "Model Railroading News Publication"
    QAction *mnuNMRA = nullptr;   // "NMRA Web Site"
    QAction *mnuTrains = nullptr; // "Trains.com"
    QMenu *mnuTools = nullptr;
    QAction *mnuToolsRenameWizard = nullptr; // "Item Naming Wizard..."
    QAction *mnuToolsReportBar = nullptr;
    QAction *mnuToolsReport = nullptr;
    QAction *mnuToolsBackupBar = nullptr;
    QAction *mnuToolsBackup = nullptr;
    QAction *mnuToolsPrefsBar = nullptr;
    QAction *mnuToolsPreferences = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpAbout = nullptr;
    QAction *sep1 = nullptr;
    QAction *mnuNew = nullptr; // "What's New"
    QAction *sep2 = nullptr;
    QAction *mnuIC = nullptr; // "Check Internet Connection"

    // ---- Window fields (the owning modules write them) ----
    QString sDragCategoryKey;
    std::unique_ptr<QStringList> oTempFiles; // created when first used
    QString sCopiedItems;

    MainSplitters *m_splitters = nullptr;
    UpdateCheck *m_updateCheck = nullptr;
    std::unique_ptr<MainTray> m_tray;
    std::unique_ptr<MainReport> m_report;
    std::unique_ptr<DetailsPanel> m_details;
    std::unique_ptr<ItemListPane> m_list;
    MainRunFlags m_run;

    void BuildControls();
    void BuildImageLists();
    void BuildToolbar();
    void BuildMenus();
    void BuildCommonDialog();
    void Form_Load();
    void InitializeToolbar();
    // Folds the window into the notification area; False (the window stays) without an icon.
    bool FoldIntoTray();
    // Folds the window when the modal window in front of it has been minimised without it.
    void FoldWithMinimisedModal();
    // Shows the folded window again in `state` (0 normal, 2 maximised), activated when asked, and
    // its modal windows in front of it.
    void RestoreFromTray(short state, bool activate);
    // The notification-area icon: made with its menu when the window folds away, gone when it
    // comes back. CreateTray is False when no icon could be made.
    bool CreateTray();
    void UnloadTray();
    void ShowTrayMenu();
    // Whether the shutdown may run now: no work that lets window events run is on the stack.
    bool AtTopLevel() const;
    // Stops what would keep the shutdown waiting: a list load, dialogs, menus.
    void CancelRunningWork();
    // The query-unload and unload handling, then the end of the process.
    void RunShutdown();

    bool m_bActivated = false; // the activate handler's flag: False until the first activation
    bool m_bInActivate = false;
    bool m_bResizeBusy = false; // makes a nested resize return at once
    bool m_bUnloaded = false;
    const QEvent *m_lastKeyPress = nullptr; // the keystroke the key preview saw last
    bool m_bUnloadQueued = false;
    bool m_bUnloadWaiting = false; // a shutdown waits for running work to stop
    int m_iEventPumps = 0;         // EventPumpScope depth

    // ---- Category tree and its drag and drop (CategoryTreePane) ----
public:
    void tvwMain_BeforeLabelEdit(bool &cancel);
    void tvwMain_AfterLabelEdit(bool &cancel, const QString &newText);
    void tvwMain_Collapse(QTreeWidgetItem *node);
    void tvwMain_Expand(QTreeWidgetItem *node);
    void tvwMain_MouseDown(int button);
    void tvwMain_MouseUp();
    void tvwMain_NodeClick(QTreeWidgetItem *node);
    bool AddCategory(QString &sParentKey, bool bAsChild, QString &sNewKey);
    // The tree's drag state: a category dragged, where the drag is, the scrolling, the right button.
    const TreeDragState &treeDrag() const;
    // Positions are twips in the tree's own coordinates; effects and states as CategoryTreePane names them.
    void tvwMain_OLEStartDrag(QMimeData *data, int &allowedEffects);
    void tvwMain_OLEDragOver(const QMimeData *data, int &effect, int button, int shift, float x, float y, int state);
    void tvwMain_OLEDragDrop(const QMimeData *data, int &effect, int button, int shift, float x, float y);
    void tmrScroll_Timer();
    // The node shown as drop target, or null.
    QTreeWidgetItem *DropHighlight() const;

private:
    void WireCategoryTree();
    CategoryTreePane *m_tree = nullptr;

    // ---- Item list (ItemListPane; forwarded in frmMain_Forwards.cpp) ----
public:
    void lstItemViewer_BeforeLabelEdit(bool &cancel);
    void lstItemViewer_AfterLabelEdit(bool &cancel, const QString &newText);
    void lstItemViewer_ColumnClick(int column);
    void lstItemViewer_ItemClick();
    void lstItemViewer_DblClick();
    void lstItemViewer_MouseMove(QAbstractItemView *view, const QPoint &point);
    void lstItemViewer_MouseUp(QAbstractItemView *view, const QPoint &point);
    void lstItemViewer_OLEStartDrag();
    void tmrSort_Timer();
    // The tooltip text over a point of the list; what the mouse move sets.
    QString ListToolTipTextAt(QAbstractItemView *view, const QPoint &point) const;

    // What the tree and the commands do to the list.
    void lstItemViewer_Clear();
    void lstItemViewer_StartRename();
    void SetItemCountText(const QString &text);

private:
    QLabel *StatusPanel1() const;
};
