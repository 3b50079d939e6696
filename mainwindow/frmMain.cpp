// The main window's make-up: controls, image lists, toolbar and details panel, by their names.
#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "controls/CategoryTreeWidget.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/MainSplitters.h"
#include "mainwindow/MainReport.h"
#include "mainwindow/MainTray.h"
#include "mainwindow/UpdateCheck.h"
#include "controls/FullHeightLabel.h"
#include "platform/fonts.h"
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
    setObjectName(QStringLiteral("frmMain"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The shutdown ends the process itself; a window folded into the notification area is hidden
    // and must not count as the last one closed.
    QApplication::setQuitOnLastWindowClosed(false);
    BuildControls();
    WireCategoryTree();
    WireItemList();
    WireDetailsPanel();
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
}

frmMain *frmMain::instance() { return s_instance; }

namespace {
QLabel *placeLabel(QWidget *parent, const char *name, const QString &caption, int leftTwips, int topTwips,
                   const QFont &font)
{
    auto *label = new FullHeightLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->setTextFormat(Qt::PlainText);
    // The box grows upward by the room the marks of accented capitals need, so that "Ö" keeps
    // its dots and the text's baseline stays where the layout puts it.
    const QMargins overhang = TextOverhang(font);
    label->setContentsMargins(overhang);
    label->move(TwipsToPixels(leftTwips), TwipsToPixels(topTwips) - overhang.top());
    label->adjustSize();
    // A value placed empty is still one line of its font high, so that its text shows whole.
    label->resize(label->width(),
                  std::max(label->height(), QFontMetrics(font).height() + overhang.top() + overhang.bottom()));
    return label;
}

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

    tvwMain = new CategoryTreeWidget(m_splitters->picSplitVertical());
    tvwMain->setObjectName(QStringLiteral("tvwMain"));
    tvwMain->setHeaderHidden(true);
    tvwMain->setColumnCount(1);
    tvwMain->setEditTriggers(QAbstractItemView::EditKeyPressed);
    tvwMain->setIconSize(imlTree->ImageSize());

    lstItemViewer = new ListView(m_splitters->picSplitVertical());
    lstItemViewer->setObjectName(QStringLiteral("lstItemViewer"));
    lstItemViewer->SetColumnHeaders({QStringLiteral("Name"), QStringLiteral("File Size"),
                                     QStringLiteral("Dimensions"), QStringLiteral("Type"), QStringLiteral("Tips")});
    lstItemViewer->SetColumnWidth(0, TwipsToPixels(2880));
    lstItemViewer->SetColumnWidth(1, TwipsToPixels(1200));
    lstItemViewer->SetColumnWidth(2, TwipsToPixels(1200));
    lstItemViewer->SetColumnWidth(3, TwipsToPixels(900));
    lstItemViewer->SetColumnWidth(4, 0);
    lstItemViewer->SetSmallIconSize(imlSmallIcons->ImageSize());
    lstItemViewer->SetLargeIconSize(imlThumbnails->ImageSize());

    BuildDetailsPanel();

    m_report = std::make_unique<MainReport>(this, tvwMain, imlMain->Item(QStringLiteral("STARON")).pixmap(16, 16),
                                            [this] { return StatusPanel1(); });
    picNoImage = new QLabel(this);
    picNoImage->setObjectName(QStringLiteral("picNoImage"));
    picNoImage->setPixmap(noImagePicture());
    picNoImage->resize(200, 200);
    picNoImage->hide();

    m_updateCheck = new UpdateCheck(this);
    m_tray = std::make_unique<MainTray>(this);
    tmrSort = new QTimer(this);
    tmrSort->setObjectName(QStringLiteral("tmrSort"));
    tmrSort->setInterval(500);
    tmrScroll = new QTimer(this);
    tmrScroll->setObjectName(QStringLiteral("tmrScroll"));
    tmrScroll->setInterval(200);

    BuildCommonDialog();
    qApp->installEventFilter(this);
}

void frmMain::BuildDetailsPanel()
{
    fraFooter = new QFrame(m_splitters->picSplitMain());
    fraFooter->setObjectName(QStringLiteral("fraFooter"));
    fraFooter->setFrameShape(QFrame::NoFrame);
    fraFooter->setAutoFillBackground(true);
    QPalette pal = fraFooter->palette();
    pal.setColor(QPalette::Window, ToQColor(0x00F5F5F5));
    pal.setColor(QPalette::WindowText, Qt::black);
    fraFooter->setPalette(pal);
    fraFooter->setGeometry(TwipsToPixels(240), TwipsToPixels(4440), TwipsToPixels(11235),
                           TwipsToPixels(3615));

    shpDescription = new QFrame(fraFooter);
    shpDescription->setObjectName(QStringLiteral("shpDescription"));
    shpDescription->setAutoFillBackground(true);
    QPalette band = shpDescription->palette();
    band.setColor(QPalette::Window, ToQColor(0x00FDE8E1));
    shpDescription->setPalette(band);
    shpDescription->setGeometry(0, 0, fraFooter->width(), TwipsToPixels(315));

    const QFont valueFont = font();
    QFont boldValue = valueFont;
    boldValue.setBold(true);
    QFont captionFont(QStringLiteral("Tahoma"));
    captionFont.setPointSizeF(9);
    captionFont.setBold(true);
    QFont headerFont(QStringLiteral("Tahoma"));
    headerFont.setPointSizeF(9.75);
    headerFont.setBold(true);

    QWidget *p = fraFooter;
    lblDetailsHeader = placeLabel(p, "lblDetailsHeader", QStringLiteral("Document Details"), 60, 30, headerFont);
    QPalette headerPal = lblDetailsHeader->palette();
    headerPal.setColor(QPalette::WindowText, ToQColor(0x80000001));
    lblDetailsHeader->setPalette(headerPal);

    QLabel *typeCaption = placeLabel(p, "lblMetaData", QStringLiteral("Type:"), 120, 360, captionFont);
    lblMetaData.insert(15, typeCaption);
    lblType = placeLabel(p, "lblType", QString(), 660, 360, boldValue);

    lblTitleLabel = placeLabel(p, "lblTitleLabel", QStringLiteral("Name:"), 120, 600, captionFont);
    lblTitle = placeLabel(p, "lblTitle", QString(), 720, 615, valueFont);
    lblTitle->resize(TwipsToPixels(3405), lblTitle->height());
    lblPublishDateLabel = placeLabel(p, "lblPublishDateLabel", QStringLiteral("Publish date:"), 120, 840, captionFont);
    lblPublishDate = placeLabel(p, "lblPublishDate", QString(), 1380, 840, valueFont);
    lblPublisherLabel = placeLabel(p, "lblPublisherLabel", QStringLiteral("Publisher:"), 120, 1080, captionFont);
    lblPublisher = placeLabel(p, "lblPublisher", QString(), 1080, 1095, valueFont);
    lblSourceLabel = placeLabel(p, "lblSourceLabel", QStringLiteral("Source:"), 120, 1320, captionFont);
    lblSource = placeLabel(p, "lblSource", QString(), 900, 1335, valueFont);
    lblGenreLabel = placeLabel(p, "lblGenreLabel", QStringLiteral("Genre:"), 120, 1320, captionFont);
    lblGenre = placeLabel(p, "lblGenre", QString(), 900, 1335, valueFont);
    lblISBNLabel = placeLabel(p, "lblISBNLabel", QStringLiteral("ISBN number:"), 120, 1560, captionFont);
    lblISBN = placeLabel(p, "lblISBN", QString(), 1440, 1575, valueFont);
    lblISBN->resize(TwipsToPixels(2500), lblISBN->height());
    lblRunningTimeLabel = placeLabel(p, "lblRunningTimeLabel", QStringLiteral("Running time:"), 120, 1560, captionFont);
    lblRunningTime = placeLabel(p, "lblRunningTime", QString(), 1440, 1575, valueFont);
    lblDescriptionLabel = placeLabel(p, "lblDescriptionLabel", QStringLiteral("Description:"), 120, 1800, captionFont);
    lblDescription = placeLabel(p, "lblDescription", QString(), 1440, 1800, valueFont);
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->resize(TwipsToPixels(9675), TwipsToPixels(615));

    lblPurchaseDateLabel = placeLabel(p, "lblPurchaseDateLabel", QStringLiteral("Purchase date:"), 4140, 600, captionFont);
    lblPurchaseDate = placeLabel(p, "lblPurchaseDate", QString(), 5580, 608, valueFont);
    lblPurchasePriceLabel = placeLabel(p, "lblPurchasePriceLabel", QStringLiteral("Purchase price:"), 4140, 840, captionFont);
    lblPurchasePrice = placeLabel(p, "lblPurchasePrice", QString(), 5580, 848, valueFont);
    lblConditionLabel = placeLabel(p, "lblConditionLabel", QStringLiteral("Condition:"), 4140, 1080, captionFont);
    lblCondition = placeLabel(p, "lblCondition", QString(), 5160, 1088, valueFont);
    lblRatingLabel = placeLabel(p, "lblRatingLabel", QStringLiteral("Rating:"), 4140, 1320, captionFont);
    lblRating = placeLabel(p, "lblRating", QString(), 4860, 1320, valueFont);

    // The stars sit on a borderless frame laid above the rating row.
    fraStars = new QFrame(p);
    fraStars->setObjectName(QStringLiteral("fraStars"));
    fraStars->setAutoFillBackground(true);
    QPalette starsPal = fraStars->palette();
    starsPal.setColor(QPalette::Window, ToQColor(0x00F5F5F5));
    fraStars->setPalette(starsPal);
    fraStars->setGeometry(TwipsToPixels(4140), TwipsToPixels(1320), TwipsToPixels(1695), TwipsToPixels(375));
    for (int n = 0; n < 5; ++n) {
        auto *star = new QLabel(fraStars);
        star->setObjectName(QStringLiteral("imgStars%1").arg(n));
        star->setGeometry(TwipsToPixels(360 * n), TwipsToPixels(120), TwipsToPixels(240), TwipsToPixels(240));
        star->setScaledContents(true);
        star->setPixmap(imlMain->Item(QStringLiteral("STAROFF")).pixmap(imlMain->ImageSize()));
        imgStars[size_t(n)] = star;
    }

    lblSellDateLabel = placeLabel(p, "lblSellDateLabel", QStringLiteral("Sell date:"), 7200, 600, captionFont);
    lblSellDate = placeLabel(p, "lblSellDate", QString(), 8160, 608, valueFont);
    lblSellPriceLabel = placeLabel(p, "lblSellPriceLabel", QStringLiteral("Sell price:"), 7200, 840, captionFont);
    lblSellPrice = placeLabel(p, "lblSellPrice", QString(), 8160, 848, valueFont);
    lblSold = placeLabel(p, "lblSold", QString(), 7200, 1080, valueFont);
    lblSold->hide();

    lblIcon = placeLabel(p, "lblIcon", QStringLiteral("Image/Icon:"), 9120, 360, captionFont);
    imgMetaIcon = new QLabel(p);
    imgMetaIcon->setObjectName(QStringLiteral("imgMetaIcon"));
    imgMetaIcon->setGeometry(TwipsToPixels(9120), TwipsToPixels(600), TwipsToPixels(1575), TwipsToPixels(1155));
    imgMetaIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // Nothing is selected at start: the video and sale rows stay out of sight.
    for (QWidget *w : {static_cast<QWidget *>(lblGenre), static_cast<QWidget *>(lblGenreLabel),
                       static_cast<QWidget *>(lblRating), static_cast<QWidget *>(lblRatingLabel),
                       static_cast<QWidget *>(lblRunningTime), static_cast<QWidget *>(lblRunningTimeLabel),
                       static_cast<QWidget *>(fraStars), static_cast<QWidget *>(lblSellDate),
                       static_cast<QWidget *>(lblSellPrice), static_cast<QWidget *>(lblSellDateLabel),
                       static_cast<QWidget *>(lblSellPriceLabel)})
        w->hide();
}
