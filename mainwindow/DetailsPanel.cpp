// The item details panel and the detail value dictionaries.
#include "mainwindow/DetailsPanel.h"

#include "mainwindow/frmMain.h"
#include "controls/FullHeightLabel.h"
#include "platform/color.h"
#include "platform/fonts.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basPublic.h"
#include "controls/DetailsLayout.h"
#include "mainwindow/EventHook.h"
#include "core/basMain.h"
#include "controls/StarRating.h"
#include "platform/fs.h"
#include "platform/imagelist.h"
#include "platform/listview.h"
#include "platform/picture.h"
#include "platform/pointer.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "core/ErrorTrap.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QUrl>
#include <algorithm>

namespace {

// The picture area: 1575 x 1155 twips.
QSize pictureArea() { return TwipsToPixelsSize(1575, 1155); }

// Dates in the system's general date format; a missing date shows nothing.
QString dateText(const StoredDate &date)
{
    // A value that has no valid date is shown as the text stored with it, unformatted. If that
    // text is empty too, the label stays empty.
    if (!date.when.isValid())
        return date.text;
    return FormatGeneralDate(date.when);
}

// Moves the value sideways only and keeps its row. The caption must already have its final text
// and size, as its width decides where the value starts: a caption at x 8 that is 70 pixels wide,
// plus the gap of 60 twips (4 pixels at 96 dpi), puts the value at 82.
void placeAfter(QLabel *value, const QLabel *caption)
{
    caption->parentWidget(); // captions size themselves to their text
    value->move(caption->x() + caption->width() + TwipsToPixels(60), value->y());
}

// The resize is what placeAfter relies on. With the old width, a value would overlap a longer
// caption or stand too far from a shorter one.
void setCaption(QLabel *label, const QString &text)
{
    label->setText(text);
    label->adjustSize();
}

// Callers pass false for sizeToText where the label has a box of fixed size, as the description
// and the ISBN number do; sizing to the text would throw that box away.
void setValue(QLabel *label, const QString &text, bool sizeToText = true)
{
    label->setText(text);
    if (sizeToText)
        label->adjustSize();
}

// The twip coordinates say where the text belongs, not where the widget starts. The widget's y is
// smaller by the top margin, so code that lines labels up by y must add contentsMargins().top()
// back, as LayOutDetailsPanel does.
QLabel *placeLabel(QWidget *parent, const char *name, const QString &caption, int leftTwips, int topTwips,
                   const QFont &font)
{
    auto *label = new FullHeightLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    // Stored text is shown literally. By default a QLabel guesses the format, and a title that
    // looks like markup would be rendered as rich text.
    label->setTextFormat(Qt::PlainText);
    // The box grows upward by the room the marks of accented capitals need, so that "Ö" keeps
    // its dots and the text's baseline stays where the layout puts it.
    const QMargins overhang = TextOverhang(font);
    // The margins are set before adjustSize, because the size it picks includes them.
    label->setContentsMargins(overhang);
    label->move(TwipsToPixels(leftTwips), TwipsToPixels(topTwips) - overhang.top());
    label->adjustSize();
    // A value placed empty is still one line of its font high, so that its text shows whole.
    label->resize(label->width(),
                  std::max(label->height(), QFontMetrics(font).height() + overhang.top() + overhang.bottom()));
    return label;
}

} // namespace

// Building comes before wiring, which puts an event filter on lblTitle, a null pointer until then.
// The build reads the window's font and the STAROFF picture, so both must be ready when the panel
// is constructed. The widgets belong to parent through Qt's object tree; the panel keeps plain
// pointers and deletes none of them.
DetailsPanel::DetailsPanel(frmMain *window, QWidget *parent, ListView *list, const ImageList *images)
    : m_window(window), m_parent(parent), lstItemViewer(list), imlMain(images)
{
    BuildDetailsPanel();
    WireDetailsPanel();
}

// The order of creation matters, because Qt stacks later siblings above earlier ones. The coloured
// band is made before the labels that lie on it, and the star frame after the rating labels it
// covers.
void DetailsPanel::BuildDetailsPanel()
{
    fraFooter = new QFrame(m_parent);
    fraFooter->setObjectName(QStringLiteral("fraFooter"));
    fraFooter->setFrameShape(QFrame::NoFrame);
    // A child widget does not paint its own Window colour unless it fills its background, so the
    // palette set below has an effect only with this flag.
    fraFooter->setAutoFillBackground(true);
    QPalette pal = fraFooter->palette();
    pal.setColor(QPalette::Window, ToQColor(0x00F5F5F5));
    pal.setColor(QPalette::WindowText, Qt::black);
    fraFooter->setPalette(pal);
    fraFooter->setGeometry(TwipsToPixels(240), TwipsToPixels(4440), TwipsToPixels(11235), TwipsToPixels(3615));

    shpDescription = new QFrame(fraFooter);
    shpDescription->setObjectName(QStringLiteral("shpDescription"));
    shpDescription->setAutoFillBackground(true);
    QPalette band = shpDescription->palette();
    band.setColor(QPalette::Window, ToQColor(0x00FDE8E1));
    shpDescription->setPalette(band);
    // This height is kept from here on; LayOutDetailsPanel changes only the band's width.
    shpDescription->setGeometry(0, 0, fraFooter->width(), TwipsToPixels(315));

    const QFont valueFont = m_window->font();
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
    // The box ends at 720 + 3405 = 4125 twips, just short of the purchase column at 4140. It is
    // only a starting width: ShowDetailsTitle works out a new one for each title.
    lblTitle->resize(TwipsToPixels(3405), lblTitle->height());
    lblPublishDateLabel = placeLabel(p, "lblPublishDateLabel", QStringLiteral("Publish date:"), 120, 840, captionFont);
    lblPublishDate = placeLabel(p, "lblPublishDate", QString(), 1380, 840, valueFont);
    lblPublisherLabel = placeLabel(p, "lblPublisherLabel", QStringLiteral("Publisher:"), 120, 1080, captionFont);
    lblPublisher = placeLabel(p, "lblPublisher", QString(), 1080, 1095, valueFont);
    lblSourceLabel = placeLabel(p, "lblSourceLabel", QStringLiteral("Source:"), 120, 1320, captionFont);
    lblSource = placeLabel(p, "lblSource", QString(), 900, 1335, valueFont);
    // Genre has the same coordinates as Source, and Running time below the same as ISBN number.
    // Either pair would be drawn over each other if both were visible, so the visibility set in
    // LoadItemDetails is what keeps them readable.
    lblGenreLabel = placeLabel(p, "lblGenreLabel", QStringLiteral("Genre:"), 120, 1320, captionFont);
    lblGenre = placeLabel(p, "lblGenre", QString(), 900, 1335, valueFont);
    lblISBNLabel = placeLabel(p, "lblISBNLabel", QStringLiteral("ISBN number:"), 120, 1560, captionFont);
    lblISBN = placeLabel(p, "lblISBN", QString(), 1440, 1575, valueFont);
    // A fixed width that ends at 1440 + 2500 = 3940 twips, before the purchase column.
    // LoadItemDetails sets this label's text without resizing it.
    lblISBN->resize(TwipsToPixels(2500), lblISBN->height());
    lblRunningTimeLabel = placeLabel(p, "lblRunningTimeLabel", QStringLiteral("Running time:"), 120, 1560, captionFont);
    lblRunningTime = placeLabel(p, "lblRunningTime", QString(), 1440, 1575, valueFont);
    lblDescriptionLabel = placeLabel(p, "lblDescriptionLabel", QStringLiteral("Description:"), 120, 1800, captionFont);
    lblDescription = placeLabel(p, "lblDescription", QString(), 1440, 1800, valueFont);
    // The text wraps inside a box of given size and starts at its top; a QLabel would otherwise
    // centre it vertically. LayOutDetailsPanel later fits the box to the panel.
    lblDescription->setWordWrap(true);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblDescription->resize(TwipsToPixels(9675), TwipsToPixels(615));

    lblPurchaseDateLabel =
        placeLabel(p, "lblPurchaseDateLabel", QStringLiteral("Purchase date:"), 4140, 600, captionFont);
    lblPurchaseDate = placeLabel(p, "lblPurchaseDate", QString(), 5580, 608, valueFont);
    lblPurchasePriceLabel =
        placeLabel(p, "lblPurchasePriceLabel", QStringLiteral("Purchase price:"), 4140, 840, captionFont);
    lblPurchasePrice = placeLabel(p, "lblPurchasePrice", QString(), 5580, 848, valueFont);
    lblConditionLabel = placeLabel(p, "lblConditionLabel", QStringLiteral("Condition:"), 4140, 1080, captionFont);
    lblCondition = placeLabel(p, "lblCondition", QString(), 5160, 1088, valueFont);
    lblRatingLabel = placeLabel(p, "lblRatingLabel", QStringLiteral("Rating:"), 4140, 1320, captionFont);
    lblRating = placeLabel(p, "lblRating", QString(), 4860, 1320, valueFont);

    // The stars sit on a borderless frame laid above the rating row.
    fraStars = new QFrame(p);
    fraStars->setObjectName(QStringLiteral("fraStars"));
    // The fill makes the frame opaque, so the rating text and caption beneath it do not show
    // through between the stars, although LoadItemDetails makes them visible together with the
    // frame.
    fraStars->setAutoFillBackground(true);
    QPalette starsPal = fraStars->palette();
    starsPal.setColor(QPalette::Window, ToQColor(0x00F5F5F5));
    fraStars->setPalette(starsPal);
    fraStars->setGeometry(TwipsToPixels(4140), TwipsToPixels(1320), TwipsToPixels(1695), TwipsToPixels(375));
    for (int n = 0; n < 5; ++n) {
        auto *star = new QLabel(fraStars);
        star->setObjectName(QStringLiteral("imgStars%1").arg(n));
        // The stars are 360 twips apart and 240 wide, so the fifth runs from 1440 to 1680 and
        // still fits in the frame's 1695.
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
    for (QWidget *w :
         {static_cast<QWidget *>(lblGenre), static_cast<QWidget *>(lblGenreLabel), static_cast<QWidget *>(lblRating),
          static_cast<QWidget *>(lblRatingLabel), static_cast<QWidget *>(lblRunningTime),
          static_cast<QWidget *>(lblRunningTimeLabel), static_cast<QWidget *>(fraStars),
          static_cast<QWidget *>(lblSellDate), static_cast<QWidget *>(lblSellPrice),
          static_cast<QWidget *>(lblSellDateLabel), static_cast<QWidget *>(lblSellPriceLabel)})
        w->hide();
}

void DetailsPanel::Load()
{
    fraStars->setFrameShape(QFrame::NoFrame);
    imgMetaIcon->setFrameShape(QFrame::NoFrame);
    // The video fields share the places of the ISBN and source fields.
    lblRunningTimeLabel->move(lblISBNLabel->pos());
    // Only the y taken over here lasts. The x is set again below from the field's own caption,
    // which is not as wide as the one it replaces.
    lblRunningTime->move(lblISBN->pos());
    lblGenreLabel->move(lblSourceLabel->pos());
    lblGenre->move(lblSource->pos());
    lblRunningTime->move(lblRunningTimeLabel->x() + lblRunningTimeLabel->width() + TwipsToPixels(60),
                         lblRunningTime->y());
    lblGenre->move(lblGenreLabel->x() + lblGenreLabel->width() + TwipsToPixels(60), lblGenre->y());
}

void DetailsPanel::WireDetailsPanel()
{
    // The label is the hook's parent, so the hook is deleted with it. The function captures this
    // panel, which must therefore exist for as long as the label can receive events.
    auto *hook = new EventHook(lblTitle, [this](QObject *, QEvent *event) {
        // The type is tested first because the filter sees all kinds of events, and the cast is
        // valid only for a mouse event.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            lblTitle_Click();
        // False passes the event on, so the label still handles it in its usual way.
        return false;
    });
    lblTitle->installEventFilter(hook);
}

// Used when an item has no picture, when its bytes cannot be read and when no item is shown. The
// label keeps its size and scaling, which ShowDetailsPicture sets anew before it shows the next
// picture.
void DetailsPanel::ClearDetailsPicture()
{
    imgMetaIcon->clear();
    imgMetaIcon->setPixmap(QPixmap());
}

// Stored picture bytes, decoded in memory: stretched over the picture area when larger than it,
// otherwise at their own size with the area taking that size.
void DetailsPanel::ShowDetailsPicture(const QByteArray &bytes)
{
    PictureSource source(bytes);
    // The header alone gives the picture's size, so the size to decode to is known before any
    // pixels are read.
    if (!source.readHeader()) {
        ClearDetailsPicture();
        return;
    }
    const QSize area = pictureArea();
    const QSize natural = source.size();
    // One side over the limit is enough. At 96 dpi the area is 105 x 77 pixels: a 200 x 50 picture
    // is stretched to fill all of it, without keeping its proportions, while a 50 x 40 picture
    // stays 50 x 40.
    const bool stretched = natural.width() > area.width() || natural.height() > area.height();
    const QImage image = source.decode(stretched ? area : QSize());
    // A readable header does not promise readable pixels, so a failed decode also leaves the area
    // empty instead of showing the last item's picture.
    if (image.isNull()) {
        ClearDetailsPicture();
        return;
    }
    imgMetaIcon->setScaledContents(stretched);
    imgMetaIcon->resize(stretched ? area : image.size());
    imgMetaIcon->setPixmap(QPixmap::fromImage(image));
}

// Reads m_bTitleIsLink and the label's current x and font, so the caller must set the link flag,
// place the label after its caption and choose its font first. LoadItemDetails keeps to that
// order.
void DetailsPanel::ShowDetailsTitle(const QString &title)
{
    // Kept in full before any shortening, because a click opens this text and not the one on the
    // label.
    m_sTitleLink = title;
    // A title keeps its box up to the purchase column; a web link's address, whose row has no
    // purchase column, reaches to the picture area.
    const int right = m_bTitleIsLink ? imgMetaIcon->x() - TwipsToPixels(120) : TwipsToPixels(4140 - 60);
    // The lower bound of 0 covers a caption so wide that the value would start beyond the right
    // edge.
    lblTitle->resize(std::max(0, right - lblTitle->x()), lblTitle->height());
    const QFontMetrics metrics(lblTitle->font());
    // The room is measured inside the margins, since the text cannot use the space they take.
    const int room = lblTitle->contentsRect().width();
    // A link is cut in the middle so that both the start and the end of the address stay readable;
    // a name loses its end.
    const QString shown = metrics.horizontalAdvance(title) <= room
                              ? title
                              : metrics.elidedText(title, m_bTitleIsLink ? Qt::ElideMiddle : Qt::ElideRight, room);
    lblTitle->setText(shown);
    // A title that fits gets an empty tooltip, which also removes the one left by a longer title
    // before it.
    lblTitle->setToolTip(shown == title ? QString() : title);
}

// Fills the panel from the selected row, or empties it when there is no item to show. The same
// labels serve all item types, so text, look, position and visibility have to be set again on
// every load, or traces of the previous item would remain.
void DetailsPanel::LoadItemDetails()
{
    // Declared outside the trapped function, so it lasts for the whole load, including the
    // processEvents call, during which other handlers can run.
    const frmMain::EventPumpScope pumping(m_window);
    trapped(QStringLiteral("Tovrin - frmMain.LoadItemDetails"), [&] {
        SetHourglassPointer();
        QCoreApplication::processEvents();

        ItemDetails item;
        // The selection is read after the pending events have run, so a change they made to it is
        // already taken into account.
        const int row = lstItemViewer->SelectedItem();
        if (row >= 0 && CatalogueIsOpen())
            item = ReadItemDetails(lstItemViewer->Key(row));

        if (item.found) {
            setValue(lblPurchaseDate, dateText(item.purchaseDate));
            setValue(lblPurchasePrice, FormatMoney(item.purchasePrice));
            setValue(lblSource, item.source);
            // Held back until the caption, font, link flag and position are set, as
            // ShowDetailsTitle measures against them.
            const QString title = item.title;
            setValue(lblPublisher, item.publisher);
            setValue(lblPublishDate, dateText(item.publishDate));
            setValue(lblDescription, item.description, false);
            setValue(lblCondition, item.condition);
            setValue(lblRating, item.rating);
            setValue(lblGenre, item.genre);
            // The unit is added whatever the item's type is; rows.video below decides whether this
            // field can be seen.
            setValue(lblRunningTime, item.runningTime + QStringLiteral(" Mins."));
            setValue(lblISBN, item.isbn, false);

            // A sold item shows its sale; any other item shows no sale rows and no old values.
            const bool sold = item.sold;
            setValue(lblSellDate, sold ? dateText(item.sellDate) : QString());
            setValue(lblSellPrice, sold ? FormatMoney(item.sellPrice) : QString());

            // The type is brought to a whole number once, so that the type text, captions, stars
            // and rows below are all chosen by the same code.
            const int type = int(RoundHalfEven(item.type));
            const QString typeText = DetailsLayout::TypeText(type);
            if (!typeText.isEmpty())
                setValue(lblType, typeText);
            // Stars for every item, so that no other item's stars stay behind.
            SetRating(type == 3 ? CInt(RoundHalfEven(item.stars)) : 0);

            const DetailsLayout::Captions captions = DetailsLayout::CaptionsFor(type);
            setCaption(lblPublishDateLabel, captions.publishDate);
            setCaption(lblPublisherLabel, captions.publisher);
            setCaption(lblTitleLabel, captions.title);
            // Underline, colour and pointer are set for both cases, because a plain name shown
            // after a link would otherwise stay blue and underlined.
            QFont titleFont = lblTitle->font();
            titleFont.setUnderline(captions.titleIsLink);
            lblTitle->setFont(titleFont);
            QPalette pal = lblTitle->palette();
            pal.setColor(QPalette::WindowText, captions.titleIsLink ? QColor(0x00, 0x49, 0xDC) : QColor(Qt::black));
            lblTitle->setPalette(pal);
            if (captions.titleIsLink)
                lblTitle->setCursor(Qt::PointingHandCursor);
            else
                lblTitle->unsetCursor();
            // Must come before ShowDetailsTitle, which picks the right edge and the way of
            // shortening by this flag.
            m_bTitleIsLink = captions.titleIsLink;
            // The captions were resized above and their widths differ between types, so the three
            // values have to be moved before the title's room is measured from lblTitle's x.
            placeAfter(lblPublisher, lblPublisherLabel);
            placeAfter(lblPublishDate, lblPublishDateLabel);
            placeAfter(lblTitle, lblTitleLabel);
            ShowDetailsTitle(title);

            const DetailsLayout::Rows rows = DetailsLayout::RowsFor(type, sold);
            for (QWidget *w : {static_cast<QWidget *>(lblSellDate), static_cast<QWidget *>(lblSellPrice),
                               static_cast<QWidget *>(lblSellDateLabel), static_cast<QWidget *>(lblSellPriceLabel)})
                w->setVisible(rows.sold);
            for (QWidget *w : {static_cast<QWidget *>(lblGenre), static_cast<QWidget *>(lblGenreLabel),
                               static_cast<QWidget *>(lblRating), static_cast<QWidget *>(lblRatingLabel),
                               static_cast<QWidget *>(lblRunningTime), static_cast<QWidget *>(lblRunningTimeLabel),
                               static_cast<QWidget *>(fraStars)})
                w->setVisible(rows.video);
            // This switches only the caption above the picture. The picture itself depends on
            // whether the item has stored bytes, tested below.
            lblIcon->setVisible(rows.picture);
            lblCondition->setVisible(rows.condition);
            lblConditionLabel->setVisible(rows.condition);
            lblPublishDate->setVisible(rows.publishDate);
            lblPublishDateLabel->setVisible(rows.publishDate);
            lblPurchasePrice->setVisible(rows.purchasePrice);
            lblPurchasePriceLabel->setVisible(rows.purchasePrice);
            lblPurchaseDate->setVisible(rows.purchaseDate);
            lblPurchaseDateLabel->setVisible(rows.purchaseDate);
            lblPublisher->setVisible(rows.publisher);
            lblPublisherLabel->setVisible(rows.publisher);
            lblSource->setVisible(rows.source);
            lblSourceLabel->setVisible(rows.source);
            lblISBN->setVisible(rows.isbn);
            lblISBNLabel->setVisible(rows.isbn);

            if (!item.picture.isEmpty())
                ShowDetailsPicture(item.picture);
            else
                ClearDetailsPicture();

            // The header and its tooltip always describe this item.
            const QString location = item.fileLocation;
            // An empty location skips the file test and counts as a file that does not exist.
            const bool exists = !location.isEmpty() && FileSystemObject().FileExists(location);
            lblDetailsHeader->setText(DetailsLayout::HeaderText(location, exists));
            lblDetailsHeader->adjustSize();
            lblDetailsHeader->setToolTip(location);
        } else {
            ClearDetailsPicture();
            setCaption(lblPublishDateLabel, QStringLiteral("Published:"));
            setCaption(lblPublisherLabel, QStringLiteral("Publisher:"));
            // Only the video rows are hidden here. The other rows keep the visibility the last
            // item gave them and lose just their text.
            for (QWidget *w : {static_cast<QWidget *>(lblGenre), static_cast<QWidget *>(lblGenreLabel),
                               static_cast<QWidget *>(lblRating), static_cast<QWidget *>(lblRatingLabel),
                               static_cast<QWidget *>(lblRunningTime), static_cast<QWidget *>(lblRunningTimeLabel),
                               static_cast<QWidget *>(fraStars)})
                w->setVisible(false);
            // This also drops the stored whole title and the label's tooltip, which the clear()
            // calls below would leave in place.
            ShowDetailsTitle(QString());
            for (QLabel *l :
                 {lblPurchaseDate, lblPurchasePrice, lblSource, lblTitle, lblPublisher, lblPublishDate, lblDescription,
                  lblCondition, lblRating, lblGenre, lblRunningTime, lblISBN, lblSellDate, lblSellPrice, lblType})
                l->clear();
            // No item shown: the header and its tooltip say nothing of the last one.
            lblDetailsHeader->setText(QStringLiteral("Document Details"));
            lblDetailsHeader->adjustSize();
            lblDetailsHeader->setToolTip(QString());
        }
        // Both branches end here, so the menus are updated when no item is shown as well.
        m_window->UpdateMenusAndTools();
        SetDefaultPointer();
    });
}

void DetailsPanel::SetRating(short stars)
{
    trapped(QStringLiteral("Tovrin - frmMain.SetRating"), [&] {
        // The five star labels have the same size, so the first one's size serves for all of them.
        const QPixmap on = imlMain->Item(QStringLiteral("STARON")).pixmap(imgStars[0]->size());
        const QPixmap off = imlMain->Item(QStringLiteral("STAROFF")).pixmap(imgStars[0]->size());
        StarRating::ShowRating(imgStars, on, off, stars);
    });
}

void DetailsPanel::LoadDetailCollections()
{
    trapped(QStringLiteral("Tovrin - frmMain.LoadDetailCollections"), [&] { LoadKnownDetailValues(); });
}

void DetailsPanel::lblTitle_Click()
{
    // Runs at each left click on the title, whatever the item is; for a plain name it does
    // nothing.
    trapped(QStringLiteral("Tovrin - frmMain.lblTitle_Click"), [&] {
        if (!m_bTitleIsLink)
            return;
        OpenWebLink(m_sTitleLink, m_window);
    });
}

// The details panel's header band, description and header label, laid out over the panel's
// current size.
void DetailsPanel::LayOutDetailsPanel()
{
    // Only the width follows the panel.
    layoutStep([&] { shpDescription->setGeometry(0, 0, fraFooter->width(), shpDescription->height()); });
    layoutStep([&] {
        // The box ends inside the panel, 60 twips from its right and bottom edges: wrapped lines
        // that ran past the panel's edge would be cut off.
        const int left = lblDescriptionLabel->x() + lblDescriptionLabel->width() + TwipsToPixels(60.0);
        // On the caption's baseline: each box starts above its text by its own font's room for
        // accented capitals.
        const int top = lblDescriptionLabel->y() + lblDescriptionLabel->contentsMargins().top()
                        - lblDescription->contentsMargins().top();
        // With the panel 749 x 241 pixels, the box at 96, 120 and a margin of 4, this gives 749 -
        // 96 - 4 = 649 by 241 - 120 - 4 = 117. In a panel too small for the box the size stops at
        // 0 instead of turning negative.
        lblDescription->setGeometry(left, top, std::max(0, fraFooter->width() - left - TwipsToPixels(60.0)),
                                    std::max(0, fraFooter->height() - top - TwipsToPixels(60.0)));
    });
    // The label's box starts above its text by the room for accented capitals (its top margin).
    layoutStep([&] {
        // Replaces the top of 30 twips that the label was built with.
        lblDetailsHeader->move(TwipsToPixels(60.0), TwipsToPixels(35.0) - lblDetailsHeader->contentsMargins().top());
    });
}
