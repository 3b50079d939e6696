/*
 * Lets the user choose which categories a report covers, or the whole catalogue. The constructor
 * builds a fixed-size window, connects the signals and then has Form_Load fill the list, recording
 * each row's category key in CategoryKeys under its row number. Changes to the check boxes lead to
 * UpdateButtons, which allows OK only when something is chosen. The selection is read through
 * scope() while the dialog object still exists, because its destruction drops the keys;
 * g.bCancelled tells whether the user confirmed.
 */
#include "dialogs/frmReports.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/basMain.h"
#include "core/ErrorTrap.h"
#include "platform/units.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kLocation = QStringLiteral("Tovrin - frmReports.");

// Sizes are in twips, 1440 to the inch; at 96 dpi that is 15 to a pixel, so the banner's 840 come
// to 56 pixels.
constexpr int kWidthTwips = 5745;
constexpr int kHeightTwips = 4185;
constexpr int kBannerTwips = 840;

int px(int twips) { return TwipsToPixels(double(twips)); }

} // namespace

frmReports::frmReports(const QList<ReportCategory> &categories, QWidget *parent)
    : QDialog(parent), m_categories(categories)
{
    setObjectName(QStringLiteral("frmReports"));
    setWindowTitle(QStringLiteral("Report Details"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsSize(kWidthTwips, kHeightTwips));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    // Banner.
    picBanner = new QFrame(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    picBanner->setGeometry(0, 0, width(), px(kBannerTwips));
    picBanner->setAutoFillBackground(true);
    QPalette bannerPalette = picBanner->palette();
    bannerPalette.setColor(QPalette::Window, Qt::white);
    picBanner->setPalette(bannerPalette);
    lblTitle = new QLabel(QStringLiteral("Report Details"), picBanner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = font;
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(px(180), px(135), px(4500), px(240));
    lblSubtitle = new QLabel(QStringLiteral("Select the categories to include in the reporting."), picBanner);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setGeometry(px(420), px(435), px(4500), px(240));
    imgIcon = new QLabel(picBanner);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(width() - px(720), px(180), 32, 32);
    imgIcon->setPixmap(ProgramIconPixmap(32));
    lneTop = new QFrame(this);
    lneTop->setObjectName(QStringLiteral("lneTop"));
    lneTop->setFrameShape(QFrame::HLine);
    lneTop->setFrameShadow(QFrame::Sunken);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(px(180), px(1020), 32, 32);
    Image1->setPixmap(ProgramIconPixmap(32));
    lblCategories = new QLabel(QStringLiteral("Available categories:"), this);
    lblCategories->setObjectName(QStringLiteral("lblCategories"));
    lblCategories->setGeometry(px(840), px(960), px(4700), px(240));
    lstCategories = new QListWidget(this);
    lstCategories->setObjectName(QStringLiteral("lstCategories"));
    lstCategories->setGeometry(px(840), px(1230), px(4725), px(1890));
    lblCategories->setBuddy(lstCategories);
    chkAll = new QCheckBox(QStringLiteral("&Run a report for all categories and their items"), this);
    chkAll->setObjectName(QStringLiteral("chkAll"));
    chkAll->setGeometry(px(840), px(3180), px(4725), px(255));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    cmdOK->setGeometry(px(3060), px(3660), px(1170), px(345));
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(4395), px(3660), px(1170), px(345));

    // Connected before Form_Load runs, so that ticking chkAll while loading also disables the list
    // through chkAll_Click.
    connect(chkAll, &QCheckBox::toggled, this, &frmReports::chkAll_Click);
    connect(lstCategories, &QListWidget::itemChanged, this, &frmReports::lstCategories_ItemCheck);
    connect(cmdOK, &QPushButton::clicked, this, &frmReports::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmReports::cmdCancel_Click);

    // availableGeometry leaves out the taskbar, so the dialog is centred in the usable area.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Form_Load();
}

frmReports::~frmReports() { Form_Unload(); }

void frmReports::Form_Load()
{
    trapped(kLocation + QStringLiteral("Form_Load"), [this] {
        // Cancelled is assumed from the start, so closing the window by its title bar or with
        // Escape, which doesn't go through cmdCancel_Click, still counts as cancelled.
        g.bCancelled = true;
        PlaceSeparatorLine(lneTop, kBannerTwips, kWidthTwips);
        CategoryKeys = std::make_unique<Dictionary<QString>>();
        qint16 row = 0;
        for (const ReportCategory &node : m_categories) {
            const QString &key = node.key;
            // The root node stands for the whole catalogue and gets no row; if it is selected,
            // chkAll is ticked instead. Skipping it leaves row unchanged, so the recorded numbers
            // match the list positions without a gap.
            if (key.compare(QLatin1String("ROOT"), Qt::CaseInsensitive) == 0) {
                if (node.selected)
                    chkAll->setChecked(true);
                continue;
            }
            auto *item = new QListWidgetItem(node.text);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            // This looks at chkAll as set so far, so ROOT has to come before the categories for
            // its selection to leave their rows unticked.
            item->setCheckState(!chkAll->isChecked() && node.selected ? Qt::Checked : Qt::Unchecked);
            {
                const QSignalBlocker quiet(lstCategories); // the row is not checked by the user
                lstCategories->addItem(item);
            }
            // The NOCATEGORY node is recorded with an empty key, and scope() returns that empty
            // key when its row is ticked.
            CategoryKeys->Add(RowKey(row),
                              key.compare(QLatin1String("NOCATEGORY"), Qt::CaseInsensitive) == 0 ? QString() : key);
            ++row;
        }
        // Adding rows is kept silent, so OK has to be brought in line with the preselected ticks
        // here.
        UpdateButtons();
    });
}

void frmReports::Form_Unload()
{
    trapped(kLocation + QStringLiteral("Form_Unload"), [this] { CategoryKeys.reset(); });
}

// Returns either allItems with no category list, or the keys of the ticked rows in list order:
// ticks on rows 0 and 2 give the keys recorded for those two.
ReportScope frmReports::scope() const
{
    ReportScope chosen;
    if (chkAll->isChecked()) {
        chosen.allItems = true;
        return chosen;
    }
    // The keys are gone after Form_Unload. There is no trap here, so the error reaches the caller.
    if (!CategoryKeys)
        raiseError(vberr::ObjectNotSet);
    for (int i = 0; i < lstCategories->count(); ++i) {
        if (lstCategories->item(i)->checkState() == Qt::Checked)
            chosen.storedCategories << CategoryKeys->Item(RowKey(qint16(i)));
    }
    return chosen;
}

void frmReports::chkAll_Click()
{
    trapped(kLocation + QStringLiteral("chkAll_Click"), [this] {
        // Disabling the list keeps its ticks, so unticking chkAll brings back the earlier
        // selection.
        lstCategories->setEnabled(!chkAll->isChecked());
        UpdateButtons();
    });
}

void frmReports::lstCategories_ItemCheck(QListWidgetItem *)
{
    trapped(kLocation + QStringLiteral("lstCategories_ItemCheck"), [this] { UpdateButtons(); });
}

void frmReports::UpdateButtons()
{
    trapped(kLocation + QStringLiteral("UpdateButtons"), [this] {
        bool any = chkAll->isChecked();
        // The search ends at the first ticked row and doesn't start at all when chkAll is ticked.
        for (int i = 0; !any && i < lstCategories->count(); ++i)
            any = lstCategories->item(i)->checkState() == Qt::Checked;
        cmdOK->setEnabled(any);
    });
}

void frmReports::cmdOK_Click()
{
    // Set before accept(), which ends a modal exec(), so the waiting code finds the flag already
    // correct.
    g.bCancelled = false;
    hide();
    accept();
}

void frmReports::cmdCancel_Click()
{
    g.bCancelled = true;
    hide();
    reject();
}
