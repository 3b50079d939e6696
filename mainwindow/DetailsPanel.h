// The main window's details panel (fraFooter): the selected item's fields, stars and picture under
// the "Document Details" header, and the dictionaries of known detail values it fills.
#pragma once
#include <QMap>
#include <QString>
#include <array>

class frmMain;
class ImageList;
class ListView;
class QByteArray;
class QFrame;
class QLabel;
class QWidget;

class DetailsPanel {
public:
    // Builds the panel in parent; the shown item is the list's selected one.
    DetailsPanel(frmMain *window, QWidget *parent, ListView *list, const ImageList *imlMain);
    DetailsPanel(const DetailsPanel &) = delete;
    DetailsPanel &operator=(const DetailsPanel &) = delete;

    QFrame *footer() const { return fraFooter; }

    // What the window's load does to the panel: borderless frames, and the video fields in the
    // places of the ISBN and source fields.
    void Load();
    void LoadItemDetails();
    void SetRating(short stars);
    void LoadDetailCollections();
    void lblTitle_Click();
    // The header band, description and header label over the panel's current size.
    void LayOutDetailsPanel();
    // Writes the title (or a web link's address) into lblTitle, shortened with "..." where it is
    // wider than its room; the whole text is then the label's tooltip.
    void ShowDetailsTitle(const QString &title);

private:
    void BuildDetailsPanel();
    void WireDetailsPanel();
    void ShowDetailsPicture(const QByteArray &bytes);
    void ClearDetailsPicture();

    frmMain *m_window;
    QWidget *m_parent;
    ListView *lstItemViewer;
    const ImageList *imlMain;

    QFrame *fraFooter = nullptr;
    QFrame *fraStars = nullptr;
    std::array<QLabel *, 5> imgStars{};
    QLabel *imgMetaIcon = nullptr;
    QFrame *shpDescription = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblPublisher = nullptr;
    QLabel *lblPublishDate = nullptr;
    QLabel *lblCondition = nullptr;
    QLabel *lblRating = nullptr;
    QLabel *lblSource = nullptr;
    QLabel *lblISBN = nullptr;
    QLabel *lblGenre = nullptr;
    QLabel *lblRunningTime = nullptr;
    QLabel *lblDescription = nullptr;
    QLabel *lblPurchaseDate = nullptr;
    QLabel *lblPurchasePrice = nullptr;
    QLabel *lblSold = nullptr;
    QLabel *lblSellDate = nullptr;
    QLabel *lblSellPrice = nullptr;
    QLabel *lblDetailsHeader = nullptr;
    QMap<int, QLabel *> lblMetaData; // the caption label array; element 15 is "Type:"
    QLabel *lblTitleLabel = nullptr;
    QLabel *lblPublishDateLabel = nullptr;
    QLabel *lblPublisherLabel = nullptr;
    QLabel *lblSourceLabel = nullptr;
    QLabel *lblGenreLabel = nullptr;
    QLabel *lblISBNLabel = nullptr;
    QLabel *lblRunningTimeLabel = nullptr;
    QLabel *lblDescriptionLabel = nullptr;
    QLabel *lblPurchaseDateLabel = nullptr;
    QLabel *lblPurchasePriceLabel = nullptr;
    QLabel *lblConditionLabel = nullptr;
    QLabel *lblRatingLabel = nullptr;
    QLabel *lblSellDateLabel = nullptr;
    QLabel *lblSellPriceLabel = nullptr;
    QLabel *lblIcon = nullptr;
    bool m_bTitleIsLink = false;
    QString m_sTitleLink; // the whole title of the item shown: a web link's address
};
