// The editor's window, its per-type layout, the star rating, the predefined lists and the
// loading of a stored item. The attachment, the picture and the save are in
// frmProperties_Files.cpp.
#include "dialogs/frmProperties.h"

#include "core/Globals.h"
#include "core/IMainWindow.h"
#include "core/ErrorTrap.h"
#include "core/ItemDetails.h"
#include "core/basCatalogue.h"
#include "core/basError.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "dialogs/LinkLabel.h"
#include "controls/DatePicker.h"
#include "controls/StarRating.h"
#include "platform/commondialog.h"
#include "platform/pointer.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <optional>

namespace {

// Prefix for the location text that goes with an error; the methods below append their own name to
// it.
const QString kLocation = QStringLiteral("Tovrin - frmProperties.");

// Without a buddy a QLabel draws an ampersand literally and has no shortcut, so a caption with a
// mnemonic needs the control passed here. That is why each control is created before its label.
QLabel *makeLabel(const QString &caption, QWidget *parent, QWidget *buddy = nullptr)
{
    auto *label = new QLabel(caption, parent);
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

// maxLength counts only for an editable list, because lineEdit() is null for the other kind. With
// 0 the text length stays at Qt's default.
QComboBox *makeCombo(QWidget *parent, bool editable, int maxLength = 0)
{
    auto *combo = new QComboBox(parent);
    combo->setEditable(editable);
    if (editable) {
        // Pressing Enter in the edit field must not add the typed text to the list, which shows
        // the predefined values only.
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (maxLength > 0)
            combo->lineEdit()->setMaxLength(maxLength);
    }
    return combo;
}

// The picker starts at today, so a date that LoadItem cannot fill in stays today's date rather
// than an empty one.
QDateEdit *makeDatePicker(QWidget *parent)
{
    auto *picker = new DatePicker(QDate::currentDate(), parent);
    picker->setCalendarPopup(true);
    return picker;
}

// The box starts with a formatted zero amount. The two price boxes also get the dialog as event
// filter in buildWindow, which formats them again when they lose the focus.
QLineEdit *makeMoneyBox(QWidget *parent)
{
    auto *box = new QLineEdit(QStringLiteral("$0.00"), parent);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    InstallCashKeyFilter(box);
    return box;
}

QGroupBox *makeFrame(const QString &caption, QWidget *parent)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setFlat(false);
    return frame;
}

// Twips of the relations the layout keeps.
int px(int twips) { return TwipsToPixels(double(twips)); }

} // namespace

// The parent is the one given, else the main window's widget, else none. The order of the calls
// matters: buildWindow creates the controls that Form_Load fills and moves, and only then are the
// first type and an empty rating set.
frmProperties::frmProperties(IMainWindow *main, QWidget *parent)
    : QDialog(parent ? parent
              : main ? main->mainWidget()
                     : nullptr),
      m_main(main)
{
    buildWindow();
    Form_Load();
    trapped(kLocation + QStringLiteral("Form_Initialize"), [this] {
        cboType->setCurrentIndex(0);
        SetRating(0);
    });
}

frmProperties::~frmProperties() { Form_Unload(); }

// Creates every control at a fixed pixel position and connects the signals last. Some positions
// are provisional: Form_Load and UpdateDocumentationView move or resize controls by reading the
// geometry of others, so changing a number here can shift controls elsewhere.
void frmProperties::buildWindow()
{
    setObjectName(QStringLiteral("frmProperties"));
    setWindowTitle(QStringLiteral("Documentation Properties"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // At 15 twips to the pixel this is 688 by 426 pixels, which the pixel positions below rely on:
    // fraType, for example, ends at 8 + 672 = 680 and leaves a margin of 8 on the right.
    setFixedSize(TwipsToPixelsSize(10320, 6390));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont font(QStringLiteral("Tahoma"));
    // The size is a fraction, which setPointSize, taking an int, could not hold.
    font.setPointSizeF(8.25);
    setFont(font);

    // Banner.
    picBanner = new QFrame(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    // width() is already the final width here because setFixedSize has run; the icon's place at
    // the right end of the banner depends on it too.
    picBanner->setGeometry(0, 0, width(), 56);
    picBanner->setAutoFillBackground(true);
    lblTitle = new QLabel(QStringLiteral("Documentation Properties"), picBanner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = font;
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblTitle->setGeometry(12, 9, 500, 16);
    lblSubtitle = new QLabel(QStringLiteral("View/Edit the documentation properties below."), picBanner);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setGeometry(28, 29, 500, 16);
    imgIcon = new QLabel(picBanner);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(width() - 48, 12, 32, 32);
    imgIcon->setPixmap(QIcon::fromTheme(QStringLiteral("document-properties")).pixmap(32, 32));
    // Gets no geometry here; Form_Load places it along the lower edge of the banner.
    lneTop = new QFrame(this);
    lneTop->setObjectName(QStringLiteral("lneTop"));
    lneTop->setFrameShape(QFrame::HLine);
    lneTop->setFrameShadow(QFrame::Sunken);

    // Type, condition and quantity.
    fraType = makeFrame(QStringLiteral("Documentation Specification"), this);
    fraType->setObjectName(QStringLiteral("fraType"));
    fraType->setGeometry(8, 62, 672, 48);
    cboType = makeCombo(fraType, false);
    cboType->setObjectName(QStringLiteral("cboType"));
    // The order is part of the stored data: LoadItem uses an item's type number as the index into
    // this list, and UpdateDocumentationView tests the same numbers, with 3 for a video and 4 for
    // a web link. New entries must not be put between these. Form_Load takes the last entry off
    // again.
    cboType->addItems({QStringLiteral("Book, Magazine, Publication"), QStringLiteral("Technical/General Documentation"),
                       QStringLiteral("Catalog"), QStringLiteral("Video"), QStringLiteral("Web Link"),
                       QStringLiteral("Miscellaneous")});
    lblType = makeLabel(QStringLiteral("Type:"), fraType, cboType);
    lblType->setObjectName(QStringLiteral("lblType"));
    lblType->setGeometry(10, 22, 40, 16);
    cboType->setGeometry(52, 19, 200, 21);
    cboCondition = makeCombo(fraType, true, 50);
    cboCondition->setObjectName(QStringLiteral("cboCondition"));
    lblCondition = makeLabel(QStringLiteral("Cond&ition:"), fraType, cboCondition);
    lblCondition->setObjectName(QStringLiteral("lblCondition"));
    lblCondition->setGeometry(272, 22, 60, 16);
    cboCondition->setGeometry(334, 19, 170, 21);
    // Stays empty until Form_Load adds the numbers 1 to 100.
    cboQty = makeCombo(fraType, false);
    cboQty->setObjectName(QStringLiteral("cboQty"));
    lblQTY = makeLabel(QStringLiteral("&Quantity:"), fraType, cboQty);
    lblQTY->setObjectName(QStringLiteral("lblQTY"));
    lblQTY->setGeometry(524, 22, 56, 16);
    cboQty->setGeometry(582, 19, 76, 21);

    // Properties.
    fraFields = makeFrame(QStringLiteral("Properties"), this);
    fraFields->setObjectName(QStringLiteral("fraFields"));
    fraFields->setGeometry(8, 116, 384, 140);
    txtName = new QLineEdit(fraFields);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMaxLength(250);
    lblName = makeLabel(QStringLiteral("Title:"), fraFields, txtName);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setGeometry(8, 24, 80, 16);
    txtName->setGeometry(90, 21, 286, 21);
    dtpPublished = makeDatePicker(fraFields);
    dtpPublished->setObjectName(QStringLiteral("dtpPublished"));
    lblDatePublished = makeLabel(QStringLiteral("Published:"), fraFields, dtpPublished);
    lblDatePublished->setObjectName(QStringLiteral("lblDatePublished"));
    lblDatePublished->setGeometry(8, 50, 80, 16);
    dtpPublished->setGeometry(90, 47, 100, 21);
    cboPublisher = makeCombo(fraFields, true, 50);
    cboPublisher->setObjectName(QStringLiteral("cboPublisher"));
    lblPublisher = makeLabel(QStringLiteral("Publisher:"), fraFields, cboPublisher);
    lblPublisher->setObjectName(QStringLiteral("lblPublisher"));
    lblPublisher->setGeometry(196, 50, 78, 16);
    cboPublisher->setGeometry(276, 47, 100, 21);
    cboSource = makeCombo(fraFields, true, 50);
    cboSource->setObjectName(QStringLiteral("cboSource"));
    lblSource = makeLabel(QStringLiteral("Source:"), fraFields, cboSource);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    lblSource->setGeometry(8, 76, 80, 16);
    cboSource->setGeometry(90, 73, 200, 21);
    txtISBN = new QLineEdit(fraFields);
    txtISBN->setObjectName(QStringLiteral("txtISBN"));
    // The column holds 50 characters, fewer than the box once took.
    txtISBN->setMaxLength(50);
    lblISBN = makeLabel(QStringLiteral("ISBN number:"), fraFields, txtISBN);
    lblISBN->setObjectName(QStringLiteral("lblISBN"));
    lblISBN->setGeometry(8, 102, 80, 16);
    txtISBN->setGeometry(90, 99, 200, 21);
    cboGenre = makeCombo(fraFields, false);
    cboGenre->setObjectName(QStringLiteral("cboGenre"));
    // LoadItem finds the stored genre by its text, not by its position, so a renamed entry no
    // longer matches items stored under the old name. The same holds for the list of cboRating.
    cboGenre->addItems({QStringLiteral("Action"), QStringLiteral("Adult"), QStringLiteral("Animation"),
                        QStringLiteral("Comedy"), QStringLiteral("Drama"), QStringLiteral("Foreign"),
                        QStringLiteral("Horror"), QStringLiteral("Instruction"), QStringLiteral("Music"),
                        QStringLiteral("Sci-Fi"), QStringLiteral("Sports"), QStringLiteral("TV")});
    lblGenre = makeLabel(QStringLiteral("Genre:"), fraFields, cboGenre);
    lblGenre->setObjectName(QStringLiteral("lblGenre"));
    // Provisional place: this row and the running time's lie partly or wholly below the frame's
    // height of 140. Form_Load moves them onto the Source and ISBN rows.
    lblGenre->setGeometry(8, 128, 80, 16);
    cboGenre->setGeometry(90, 125, 100, 21);
    txtRunningTime = new QLineEdit(fraFields);
    txtRunningTime->setObjectName(QStringLiteral("txtRunningTime"));
    txtRunningTime->setAlignment(Qt::AlignCenter);
    // A whole number of at most five digits is all the stored 16-bit column can take.
    txtRunningTime->setMaxLength(5);
    InstallNumericKeyFilter(txtRunningTime, false, false);
    lblRunningTime = makeLabel(QStringLiteral("Running time:"), fraFields, txtRunningTime);
    lblRunningTime->setObjectName(QStringLiteral("lblRunningTime"));
    lblRunningTime->setGeometry(8, 154, 80, 16);
    txtRunningTime->setGeometry(90, 151, 100, 21);
    cboRating = makeCombo(fraFields, false);
    cboRating->setObjectName(QStringLiteral("cboRating"));
    cboRating->addItems({QStringLiteral("NR"), QStringLiteral("G"), QStringLiteral("PG"), QStringLiteral("M"),
                         QStringLiteral("R"), QStringLiteral("A")});
    lblRating = makeLabel(QStringLiteral("Ratin&g:"), fraFields, cboRating);
    lblRating->setObjectName(QStringLiteral("lblRating"));
    lblRating->setGeometry(196, 76, 78, 16);
    cboRating->setGeometry(276, 73, 70, 21);
    fraStars = new StarRating(fraFields);
    fraStars->setObjectName(QStringLiteral("fraStars"));
    fraStars->setFrameShape(QFrame::Box);
    fraStars->move(263, 97);
    // The stars' mouse events pass through this dialog's eventFilter, which turns a button release
    // into imgStars_Click with the index of the star.
    for (int i = 0; i < 5; ++i) {
        fraStars->imgStars(i)->setCursor(Qt::PointingHandCursor);
        fraStars->imgStars(i)->installEventFilter(this);
    }
    const QPixmap starOn(QStringLiteral(":/images/star_on.svg"));
    const QPixmap starOff(QStringLiteral(":/images/star_off.svg"));
    fraStars->SetPictures(starOn, starOff);

    // Transaction history.
    fraTransaction = makeFrame(QStringLiteral("Transaction History"), this);
    fraTransaction->setObjectName(QStringLiteral("fraTransaction"));
    fraTransaction->setGeometry(400, 116, 280, 84);
    dtpPurchaseDate = makeDatePicker(fraTransaction);
    dtpPurchaseDate->setObjectName(QStringLiteral("dtpPurchaseDate"));
    lblPurchaseDate = makeLabel(QStringLiteral("Purchased on:"), fraTransaction, dtpPurchaseDate);
    lblPurchaseDate->setObjectName(QStringLiteral("lblPurchaseDate"));
    lblPurchaseDate->setGeometry(8, 24, 82, 16);
    dtpPurchaseDate->setGeometry(90, 21, 96, 21);
    txtPurchasePrice = makeMoneyBox(fraTransaction);
    txtPurchasePrice->setObjectName(QStringLiteral("txtPurchasePrice"));
    lblPurchasePrice = makeLabel(QStringLiteral("for"), fraTransaction, txtPurchasePrice);
    lblPurchasePrice->setObjectName(QStringLiteral("lblPurchasePrice"));
    lblPurchasePrice->setGeometry(190, 24, 18, 16);
    txtPurchasePrice->setGeometry(208, 21, 64, 21);
    // Lets eventFilter see the box lose the focus, which is when the amount is formatted;
    // txtSellPrice gets the same below.
    txtPurchasePrice->installEventFilter(this);
    chkSold = new QCheckBox(QStringLiteral("Sold on:"), fraTransaction);
    chkSold->setObjectName(QStringLiteral("chkSold"));
    chkSold->setGeometry(8, 52, 82, 18);
    dtpSellDate = makeDatePicker(fraTransaction);
    dtpSellDate->setObjectName(QStringLiteral("dtpSellDate"));
    dtpSellDate->setGeometry(90, 50, 96, 21);
    txtSellPrice = makeMoneyBox(fraTransaction);
    txtSellPrice->setObjectName(QStringLiteral("txtSellPrice"));
    lblSellPrice = makeLabel(QStringLiteral("for"), fraTransaction, txtSellPrice);
    lblSellPrice->setObjectName(QStringLiteral("lblSellPrice"));
    lblSellPrice->setGeometry(190, 53, 18, 16);
    txtSellPrice->setGeometry(208, 50, 64, 21);
    txtSellPrice->installEventFilter(this);

    // Additional data.
    fraMetaData = makeFrame(QStringLiteral("Additional Data"), this);
    fraMetaData->setObjectName(QStringLiteral("fraMetaData"));
    fraMetaData->setGeometry(8, 262, 384, 124);
    txtDescription = new QPlainTextEdit(fraMetaData);
    txtDescription->setObjectName(QStringLiteral("txtDescription"));
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setTabChangesFocus(true);
    lblDescription = makeLabel(QStringLiteral("&Description:"), fraMetaData, txtDescription);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    lblDescription->setGeometry(8, 18, 100, 16);
    txtDescription->setGeometry(8, 34, 368, 58);
    lblAttachment = new LinkLabel(QStringLiteral("Browse"), fraMetaData);
    lblAttachment->setObjectName(QStringLiteral("lblAttachment"));
    // The file reference's mnemonic acts on the link, as a click would.
    lblAttach = makeLabel(QStringLiteral("*&File reference:"), fraMetaData, lblAttachment);
    lblAttach->setObjectName(QStringLiteral("lblAttach"));
    lblAttach->setGeometry(8, 100, 84, 16);
    lblAttachment->setGeometry(94, 100, 220, 16);
    lblDeleteAttachment = new LinkLabel(QStringLiteral("&Delete"), fraMetaData);
    lblDeleteAttachment->setObjectName(QStringLiteral("lblDeleteAttachment"));
    lblDeleteAttachment->setGeometry(326, 100, 50, 16);
    // Hidden until UpdateDocumentationView decides, from the type and the attachment, whether
    // there is a use for it.
    lblDeleteAttachment->setVisible(false);
    connect(lblAttachment, &LinkLabel::clicked, this, &frmProperties::lblAttachment_Click);
    connect(lblDeleteAttachment, &LinkLabel::clicked, this, &frmProperties::lblDeleteAttachment_Click);

    // Meta image.
    fraImage = makeFrame(QStringLiteral("Meta Image"), this);
    fraImage->setObjectName(QStringLiteral("fraImage"));
    fraImage->setGeometry(400, 206, 280, 180);
    imgMetaIcon = new QLabel(fraImage);
    imgMetaIcon->setObjectName(QStringLiteral("imgMetaIcon"));
    imgMetaIcon->setGeometry(8, 20, 190, 150);
    imgMetaIcon->setAlignment(Qt::AlignCenter);
    imgMetaIcon->setFrameShape(QFrame::Box);
    lblImageBrowse = new LinkLabel(QStringLiteral("Browse"), fraImage);
    lblImageBrowse->setObjectName(QStringLiteral("lblImageBrowse"));
    lblImageBrowse->setGeometry(210, 22, 60, 16);
    lblClearImage = new LinkLabel(QStringLiteral("Clear"), fraImage);
    lblClearImage->setObjectName(QStringLiteral("lblClearImage"));
    lblClearImage->setGeometry(210, 42, 60, 16);
    connect(lblImageBrowse, &LinkLabel::clicked, this, &frmProperties::lblImageBrowse_Click);
    connect(lblClearImage, &LinkLabel::clicked, this, &frmProperties::lblClearImage_Click);

    lblHint = new QLabel(QStringLiteral("*Please note that video files are stored as references on the file system; "
                                        "modifying the file could result in a broken link."),
                         this);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setWordWrap(true);
    lblHint->setGeometry(8, 390, 500, 30);

    cmdOK = new QPushButton(QStringLiteral("&Save"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(524, 394, 76, 24);
    // Enter in a single-line field therefore saves.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(604, 394, 76, 24);
    connect(cmdOK, &QPushButton::clicked, this, &frmProperties::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmProperties::cmdCancel_Click);

    cdgMain = new CommonDialog;
    cdgMain->Owner = this;

    // Connected after the types were added, so that filling the list cannot start the layout while
    // later controls are still null. As a result nothing has laid out the window yet, and
    // Form_Load has to call UpdateDocumentationView itself.
    connect(cboType, &QComboBox::currentIndexChanged, this, [this] { UpdateDocumentationView(); });
    connect(chkSold, &QCheckBox::toggled, this, [this] { EnableSoldControls(); });
}

// Completes the window once its controls exist. The variable line is set before each step and
// captured by reference, so when a step raises an error it still holds that step's number for the
// report. A new step needs its own number.
void frmProperties::Form_Load()
{
    int line = 1;
    trappedRanAtLine(QStringLiteral("Tovrin - frmAddImage.Form_Load"), line, [&] {
        // Cancelled is the starting state, so a close that does not pass through cmdCancel_Click
        // does not depend on that method to set the flag.
        g.bCancelled = true;
        line = 2;
        // Removes "Miscellaneous", leaving the indexes 0 to 4. LoadItem checks a stored type
        // against the count of this list, so type 5 is refused from here on.
        cboType->removeItem(cboType->count() - 1);
        line = 3;
        PlaceSeparatorLine(lneTop, PixelsToTwips(picBanner->height()), PixelsToTwips(width()));
        line = 4;
        // The video-only fields share their places with fields that videos do not use.
        lblRunningTime->move(lblISBN->pos());
        txtRunningTime->setGeometry(txtISBN->x(), txtISBN->y(), dtpPublished->width(), txtRunningTime->height());
        lblGenre->move(lblSource->pos());
        cboGenre->setGeometry(cboSource->x(), cboSource->y(), dtpPublished->width(), cboGenre->height());
        // The Source and ISBN boxes grow from 200 to the title box's 286 pixels and now reach x =
        // 376, across the rating list at 276 and the stars at 263. That works because
        // UpdateDocumentationView shows those for videos only, and Source and ISBN never for
        // videos.
        cboSource->resize(txtName->width(), cboSource->height());
        // This width also serves as the record of the title box's normal width:
        // UpdateDocumentationView copies it back to txtName after the wide web link layout. It
        // must be set before the first call of that method below.
        txtISBN->resize(txtName->width(), txtISBN->height());
        line = 5;
        for (int i = 1; i <= 100; ++i)
            cboQty->addItem(QString::number(i));
        // Adding to an empty list selects its first entry, so each selection is taken away again;
        // a new item starts with no quantity, genre or rating chosen.
        cboQty->setCurrentIndex(-1);
        cboGenre->setCurrentIndex(-1);
        cboRating->setCurrentIndex(-1);
        line = 6;
        PopulatePredefinedLists();
        line = 7;
        fraStars->setFrameShape(QFrame::NoFrame);
        imgMetaIcon->setFrameShape(QFrame::NoFrame);
        line = 8;
        UpdateDocumentationView();
    });
}

// chkSold starts unchecked and its toggled signal comes only with a change, so without this call
// the sale date and price would be enabled on first showing although nothing is marked as sold.
void frmProperties::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    EnableSoldControls();
}

// Serves the two price boxes and the five stars. The focus event is passed on after the
// formatting, since the box needs it for its own work, while a release on a star ends here with
// true and does not reach the star.
bool frmProperties::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && (watched == txtPurchasePrice || watched == txtSellPrice)) {
        // Text that is no amount stays as typed, for the save to refuse it: formatting would turn
        // "1234$0.00" into another number.
        auto *box = static_cast<QLineEdit *>(watched);
        if (IsAmountText(box->text()))
            box->setText(FormatMoney(box->text()));
    } else if (event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 5; ++i) {
            if (watched == fraStars->imgStars(i)) {
                imgStars_Click(i);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Shows, hides and places the controls for the current type and attachment. Each call sets both
// the shown and the hidden state, so it can be repeated in any order of types. It has to be called
// again whenever cboType or m_attachment changes; only the type does this through a signal.
void frmProperties::UpdateDocumentationView()
{
    trapped(kLocation + QStringLiteral("UpdateDocumentationView"), [this] {
        const int t = cboType->currentIndex();
        const bool video = t == 3;
        const bool link = t == 4;

        lblDatePublished->setText(video ? QStringLiteral("Release&d:") : QStringLiteral("Publishe&d:"));
        lblDatePublished->setVisible(!link);
        lblPublisher->setText(video ? QStringLiteral("Man&ufacturer:") : QStringLiteral("P&ublisher:"));
        lblPublisher->setVisible(!link);
        cboPublisher->setVisible(!link);
        // The caption as wide as its text and the box taking the rest of the row up to the other
        // boxes' right edge, so that a publisher's or manufacturer's name shows as far as it can.
        const int captionWidth =
            QFontMetrics(lblPublisher->font()).horizontalAdvance(QString(lblPublisher->text()).remove(QLatin1Char('&')))
            + 2;
        // QRect::right() is the last pixel inside, hence the + 1. At 15 twips to the pixel the
        // date box spans 90 to 189, so the caption starts at 189 + 1 + 6 = 196, the place
        // buildWindow gave it.
        lblPublisher->setGeometry(dtpPublished->geometry().right() + 1 + px(90), lblPublisher->y(), captionWidth,
                                  lblPublisher->height());
        const int boxLeft = lblPublisher->geometry().right() + 1 + px(60);
        // The right edge comes to 400 - 16 - 8 = 376 at 15 twips to the pixel, the same as the
        // title box's 90 + 286. With a caption 60 wide, boxLeft is 196 + 60 + 4 = 260 and the box
        // gets 116 pixels.
        cboPublisher->setGeometry(boxLeft, cboPublisher->y(), fraTransaction->x() - px(240) - px(120) - boxLeft,
                                  cboPublisher->height());

        for (QWidget *w :
             {static_cast<QWidget *>(lblGenre), static_cast<QWidget *>(cboGenre), static_cast<QWidget *>(lblRating),
              static_cast<QWidget *>(cboRating), static_cast<QWidget *>(fraStars),
              static_cast<QWidget *>(lblRunningTime), static_cast<QWidget *>(txtRunningTime)})
            w->setVisible(video);

        lblName->setText(link ? QStringLiteral("UR&L:") : QStringLiteral("Tit&le:"));

        // A web link has no picture, dates, condition, quantity or prices. Hiding fraTransaction
        // also hides the controls in it, but its geometry stays readable, and the widths below are
        // worked out from it even then.
        for (QWidget *w :
             {static_cast<QWidget *>(fraImage), static_cast<QWidget *>(fraTransaction),
              static_cast<QWidget *>(dtpPublished), static_cast<QWidget *>(lblCondition),
              static_cast<QWidget *>(cboCondition), static_cast<QWidget *>(lblQTY), static_cast<QWidget *>(cboQty),
              static_cast<QWidget *>(lblPurchasePrice), static_cast<QWidget *>(txtPurchasePrice)})
            w->setVisible(!link);

        // Source shares its row with the genre, and the ISBN box its row with the running time, so
        // these conditions must stay false for a video.
        const bool sourceShown = t == 0 || t == 1 || t == 2;
        lblSource->setVisible(sourceShown);
        cboSource->setVisible(sourceShown);
        lblISBN->setVisible(t == 0);
        txtISBN->setVisible(t == 0);
        lblAttach->setVisible(t == 1 || t == 3);
        lblAttachment->setVisible(t == 1 || t == 3);
        const bool attached = m_attachment != Attachment::None;
        lblDeleteAttachment->setVisible((attached && video) || t == 1);

        if (!link) {
            // Undoes the web link layout: the title box takes its left edge and width from the
            // ISBN box, which this method never moves, and the frame goes back to 400 - 16 = 384
            // pixels.
            txtName->setGeometry(txtISBN->x(), txtName->y(), txtISBN->width(), txtName->height());
            fraFields->resize(fraTransaction->x() - px(240), fraFields->height());
        } else {
            // For a web link the frame spreads over the space of the hidden transaction frame: 400
            // + 280 - 8 = 672 pixels, in line with fraType above it. At 15 twips to the pixel the
            // URL box then starts at 8 + 80 + 8 = 96 and is 672 - 100 - 8 = 564 wide.
            fraFields->resize(fraTransaction->x() + fraTransaction->width() - fraFields->x(), fraFields->height());
            txtName->setGeometry(lblName->x() + lblName->width() + px(120), txtName->y(),
                                 fraFields->width() - (lblName->width() + lblName->x() + px(180)) - fraFields->x(),
                                 txtName->height());
        }
    });
}

// Only enables or disables; the date and price keep their contents when the box is unchecked, so
// checking it again brings them back into use unchanged.
void frmProperties::EnableSoldControls()
{
    trapped(kLocation + QStringLiteral("EnableSoldControls"), [this] {
        const bool sold = chkSold->isChecked();
        dtpSellDate->setEnabled(sold);
        txtSellPrice->setEnabled(sold);
        lblSellPrice->setEnabled(sold);
    });
}

// Refills the three lists from the shared predefined values in g. It also wipes whatever text the
// boxes hold, so it has to run before LoadItem and not after it.
void frmProperties::PopulatePredefinedLists()
{
    trapped(kLocation + QStringLiteral("PopulatePredefinedLists"), [this] {
        cboPublisher->clear();
        cboSource->clear();
        cboCondition->clear();
        cboPublisher->addItems(g.oPublishers.Items());
        cboSource->addItems(g.oSources.Items());
        cboCondition->addItems(g.oConditions.Items());
        // An editable list starts with empty text, not with its first value.
        for (QComboBox *combo : {cboPublisher, cboSource, cboCondition}) {
            combo->setCurrentIndex(-1);
            combo->setEditText(QString());
        }
    });
}

// A count outside -1 to 5 is limited, not refused: 7 lights as 5. The limit also keeps the value
// within qint16.
void frmProperties::SetRating(int count)
{
    trapped(kLocation + QStringLiteral("SetRating"),
            [this, count] { fraStars->SetRating(qint16(qBound(-1, count, 5))); });
}

// Counts the lit stars from the left and stops at the first dark one, so lit, lit, dark, lit gives
// 2. The limit of 5 is tested first and keeps IsLit from being asked for a sixth star. The counter
// lives outside the trapped code, so an error there still leaves a value to return.
int frmProperties::GetRating()
{
    int lit = 0;
    trapped(kLocation + QStringLiteral("GetRating"), [this, &lit] {
        while (lit < 5 && fraStars->IsLit(lit))
            ++lit;
    });
    return lit;
}

// The index counts from 0 and the rating from 1: the third star has index 2 and sets 3. With three
// stars lit, a click on the first sets 1, and a second click on it sets 0, the only way to reach
// no rating by mouse.
void frmProperties::imgStars_Click(int index)
{
    trapped(kLocation + QStringLiteral("imgStars_Click"), [this, index] {
        if (index < 0 || index > 4)
            raiseError(vberr::SubscriptOutOfRange);
        // Clicking the only lit star takes the rating away.
        if (index == 0 && fraStars->IsLit(0) && !fraStars->IsLit(1))
            SetRating(0);
        else
            SetRating(index + 1);
    });
}

void frmProperties::cmdCancel_Click()
{
    trapped(kLocation + QStringLiteral("cmdCancel_Click"), [this] {
        g.bCancelled = true;
        reject();
    });
}

// Fills the window from a stored item. An empty ID returns at once and leaves the window as the
// constructor made it, for a new item. An ID that is not found leaves the fields alone too,
// without a report.
void frmProperties::LoadItem(const QString &ItemID)
{
    if (ItemID.isEmpty())
        return;
    msItemID = ItemID;
    SetHourglassPointer();
    // Each field loads on its own: one that does not read leaves its control as it was, the
    // others (above all the attached file and the picture, which a later save would otherwise
    // clear) still load. The first failure is reported once.
    std::optional<VbError> firstFailure;
    // Runs one field's loading and keeps only the first VbError, so later failures are dropped
    // silently. Other kinds of exception are not caught here and would end the whole load.
    auto loadField = [&](auto &&load) {
        try {
            load();
        } catch (const VbError &e) {
            if (!firstFailure)
                firstFailure = e;
        }
    };
    try {
        const ItemDetails item = ReadItemForEditing(ItemID);
        if (item.found) {
            // The type comes first; a change of index runs UpdateDocumentationView at once. The
            // range is checked beforehand because QComboBox answers an index beyond its entries by
            // selecting nothing instead of failing.
            loadField([&] {
                const int type = int(item.type);
                if (type < 0 || type >= cboType->count())
                    raiseError(vberr::InvalidPropertyValue);
                cboType->setCurrentIndex(type);
            });
            loadField([&] {
                const QDateTime when = item.purchaseDate.read();
                if (when.isValid()) {
                    dtpPurchaseDate->setDate(when.date());
                    // The date box is filled with the day only, so the time of day is kept apart
                    // here; otherwise it would be lost on the way through the window. m_sellTime
                    // does the same for the sale.
                    m_purchaseTime = when.time();
                }
            });
            loadField([&] { txtPurchasePrice->setText(FormatMoney(item.purchasePrice)); });
            // Set as text and not looked up in the list, so a value that is no longer among the
            // predefined ones still shows. Publisher and condition work the same way.
            loadField([&] { cboSource->setEditText(item.source); });
            loadField([&] { txtName->setText(item.title); });
            loadField([&] { cboPublisher->setEditText(item.publisher); });
            loadField([&] {
                const QDateTime when = item.publishDate.read();
                if (when.isValid())
                    dtpPublished->setDate(when.date());
            });
            loadField([&] { txtDescription->setPlainText(item.description); });
            loadField([&] { cboCondition->setEditText(item.condition); });
            loadField([&] {
                const double quantity = item.quantity;
                // The stored number is used as the list index, not as the number shown: 0 selects
                // the entry "1", 4 selects "5", and -1 selects nothing. With 100 entries the
                // highest accepted whole number is 99.
                if (quantity < -1 || quantity >= cboQty->count())
                    raiseError(vberr::InvalidPropertyValue);
                cboQty->setCurrentIndex(int(quantity));
            });
            loadField([&] { chkSold->setChecked(item.sold); });
            loadField([&] { txtRunningTime->setText(item.runningTime); });
            loadField([&] { txtISBN->setText(item.isbn); });
            // Limited while still a double, because converting a double that does not fit an int
            // is undefined in C++. The conversion then cuts off the fraction: 4.8 gives 4 stars.
            loadField([&] { SetRating(int(qBound(-1.0, item.stars, 5.0))); });
            loadField([&] { loadStoredFiles(item); });
            // Selects the entry whose text equals the stored one without regard to case, so "pg"
            // selects "PG". With no match the selection stays as it was, which in a newly opened
            // window is none.
            auto selectEntry = [&](QComboBox *combo, const QString &text) {
                loadField([&] {
                    for (int i = 0; i < combo->count(); ++i) {
                        if (combo->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
                            combo->setCurrentIndex(i);
                            break;
                        }
                    }
                });
            };
            selectEntry(cboRating, item.rating);
            selectEntry(cboGenre, item.genre);
            // Reads the check box set further up, so the sold field has to be loaded before this
            // point. For an unsold item the sale date and price keep their starting values.
            if (chkSold->isChecked()) {
                loadField([&] {
                    const QDateTime when = item.sellDate.read(true);
                    dtpSellDate->setDate(when.date());
                    m_sellTime = when.time();
                });
                loadField([&] { txtSellPrice->setText(FormatMoney(item.sellPrice)); });
            }
        }
    } catch (const VbError &e) {
        if (!firstFailure)
            firstFailure = e;
    }
    // Reported only after all fields had their turn, so a message about one field does not keep
    // the others from loading.
    if (firstFailure)
        ReportError(*firstFailure, kLocation + QStringLiteral("LoadItem"));
    // Needed although a change of type has already run it: that was before loadStoredFiles, and
    // the link for deleting an attachment depends on m_attachment. An item of the type already
    // selected sends no signal at all.
    UpdateDocumentationView();
    // A loaded text longer than its box shows its beginning, not its end.
    for (QLineEdit *box : findChildren<QLineEdit *>())
        box->setCursorPosition(0);
    // Reached after a failed load as well, since both try blocks above catch VbError and let the
    // method go on; an early return added after SetHourglassPointer would leave the hourglass
    // showing.
    SetDefaultPointer();
}
