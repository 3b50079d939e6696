// The main window's make-up: controls, image lists, toolbar and details panel, by their names.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "mainwindow/CategoryTreePane.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/MainSplitters.h"
#include "mainwindow/DetailsPanel.h"
#include "mainwindow/ItemListPane.h"
#include "mainwindow/MainReport.h"
#include "mainwindow/MainTray.h"
#include "mainwindow/UpdateCheck.h"
#include "platform/color.h"
#include "platform/units.h"
#include "tooltips/Hoverly.h"
#include "platform/commondialog.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>

static frmMain *s_instance = nullptr;

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    s_instance = this;
    g.mainWindow = this;
    SetCatalogueUser(this);
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The shutdown ends the process itself; a window folded into the notification area is hidden
    // and must not count as the last one closed.
    QApplication::setQuitOnLastWindowClosed(false);
    BuildControls();
    WireCategoryTree();
    m_list->WireItemList();
    Form_Load();
}

frmMain::~frmMain()
{
    // A label still being edited is finished while the window is whole, not from its teardown.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // The controls' events of their teardown must not reach handlers of a window that is gone.
    qDeleteAll(findChildren<QObject *>(QLatin1String(EventHook::kName)));
    if (qApp)
        qApp->removeEventFilter(this);
    delete cdgMain;
    if (s_instance == this)
        s_instance = nullptr;
    if (g.mainWindow == this)
        g.mainWindow = nullptr;
    if (&CatalogueUser() == this)
        SetCatalogueUser(nullptr);
}

frmMain *frmMain::instance() { return s_instance; }

QLabel *frmMain::StatusPanel1() const { return stbMain->Panels(1); }

namespace {
// The 200 x 200 "no image" placeholder: our own picture, drawn once.
QPixmap noImagePicture()
{
    QPixmap pixmap = QIcon(QStringLiteral(":/images/noimage.svg")).pixmap(200, 200);
    if (!pixmap.isNull())
        return pixmap;
    pixmap = QPixmap(200, 200);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 2));
    painter.drawRect(1, 1, 197, 197);
    painter.drawLine(20, 20, 180, 180);
    painter.drawLine(180, 20, 20, 180);
    return pixmap;
}
} // namespace

void frmMain::BuildControls()
{
    // Design: Tahoma 8.25 pt, client area 12135 x 9000 twips, centred when first shown.
    QFont windowFont(QStringLiteral("Tahoma"));
    windowFont.setPointSizeF(8.25);
    setFont(windowFont);
    setWindowIcon(ProgramIcon());
    resize(TwipsToPixels(12135), TwipsToPixels(9000));
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    BuildImageLists();
    BuildMenus();
    BuildToolbar();

    stbMain = new StatusBar(this);
    stbMain->setObjectName(QStringLiteral("stbMain"));
    stbMain->AddPanel(QString(), QString(), TwipsToPixels(3000), 1);
    stbMain->AddPanel(QStringLiteral("IMAGECOUNT"), QStringLiteral("Number of Images in Category"),
                      TwipsToPixels(1800));
    stbMain->AddPanel(QStringLiteral("DATABASE"), QStringLiteral("Database Connection"), TwipsToPixels(2800));
    setStatusBar(stbMain);

    // The work area: the tree and the list above the details panel, with a bar between each.
    m_splitters = new MainSplitters(this);
    setCentralWidget(m_splitters->picSplitMain());

    m_tree = new CategoryTreePane(this, m_splitters->picSplitVertical(), imlTree);
    tvwMain = m_tree->tree();

    ItemListPane::Menus listMenus;
    listMenus.edit = mnuEdit;
    listMenus.editFileReference = mnuEditFileReference;
    listMenus.editCopyBar = mnuEditCopyBar;
    listMenus.editAddCategory = mnuEditAddCategory;
    listMenus.editAddSubCategory = mnuEditAddSubCategory;
    listMenus.viewThumb = mnuViewThumb;
    listMenus.viewIcons = mnuViewIcons;
    listMenus.viewList = mnuViewList;
    listMenus.viewDetails = mnuViewDetails;
    m_list = std::make_unique<ItemListPane>(this, m_splitters->picSplitVertical(), tvwMain, stbMain, imlThumbnails,
                                            imlSmallIcons, listMenus,
                                            [this](const QString &title) { m_details->ShowDetailsTitle(title); });
    lstItemViewer = m_list->list();
    tmrSort = m_list->sortTimer();

    m_details = std::make_unique<DetailsPanel>(this, m_splitters->picSplitMain(), lstItemViewer, imlMain);

    m_report = std::make_unique<MainReport>(this, tvwMain, imlMain->Item(QStringLiteral("STARON")).pixmap(16, 16),
                                            [this] { return StatusPanel1(); });
    picNoImage = new QLabel(this);
    picNoImage->setObjectName(QStringLiteral("picNoImage"));
    picNoImage->setPixmap(noImagePicture());
    picNoImage->resize(200, 200);
    picNoImage->hide();

    m_updateCheck = new UpdateCheck(this);
    m_tray = std::make_unique<MainTray>(this);

    BuildCommonDialog();
    qApp->installEventFilter(this);
}

// The tree's neighbours: the status bar, the item list it takes drops from, and the Edit menu that
// is also its context menu, with the entries that menu shows and hides.
void frmMain::WireCategoryTree()
{
    CategoryTreeNeighbours neighbours;
    neighbours.status = stbMain;
    neighbours.list = lstItemViewer;
    neighbours.clearList = [this] { lstItemViewer_Clear(); };
    neighbours.renameInList = [this] { lstItemViewer_StartRename(); };
    neighbours.sortSoon = [this] { tmrSort->start(); };
    neighbours.editMenu = mnuEdit;
    neighbours.popupShows = {mnuEditImportDocumentation, mnuEditAddCategoryBar, mnuEditReports};
    neighbours.popupHides = {mnuEditFileReference->menuAction(),
                             mnuEditCopy,
                             mnuEditSelectAllBar,
                             mnuEditSelectAll,
                             mnuEditDeselectAll,
                             mnuEditInvertSelection,
                             mnuEditPreviewBar,
                             mnuEditPreview,
                             mnuEditFileEdit,
                             mnuEditProperties,
                             mnuEditFindBar,
                             mnuEditFind};
    m_tree->Wire(std::move(neighbours));
}
