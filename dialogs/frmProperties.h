// The item properties editor: adds a new catalogue item or edits a stored one, with its
// attached file, its picture, and the save into Documents.
#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QStringList>
#include <array>

class CommonDialog;
class IMainWindow;
class LinkLabel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class StarRating;
struct ItemDetails;

class frmProperties : public QDialog {
    Q_OBJECT
public:
    // A new item goes into `main`'s selected category, and `main`'s list is reloaded after a save
    // (none: uncategorized, nothing reloaded); the window belongs to the main window unless another
    // parent is given.
    explicit frmProperties(IMainWindow *main = nullptr, QWidget *parent = nullptr);
    // Unloading deletes the temporary copies made for viewing.
    ~frmProperties() override;

    // Loads the stored item into the fields; an empty ID does nothing.
    void LoadItem(const QString &ItemID);

    // Where the item's attached file is. Stored: the copy in the database is the file (the
    // caption names it after the title, but no path on disk stands for it). Missing: a
    // referenced file that is gone; its path stays stored unless the user deletes the reference.
    enum class Attachment { None, File, Stored, Missing };
    // Where the item's picture is: the stored copy (kept as it is on save) or a picked file.
    enum class Picture { None, Stored, File };

    Attachment AttachmentState() const { return m_attachment; }
    // The attachment's path (File, Missing); empty otherwise.
    QString AttachmentPath() const { return m_attachmentPath; }
    Picture PictureState() const { return m_picture; }
    // The picked picture file (File); empty otherwise.
    QString PicturePath() const { return m_picturePath; }
    const QStringList &TempFiles() const { return mcolTempFiles; }

    // The star rating: the number of lit stars counted from the first.
    void SetRating(int count);
    int GetRating();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void imgStars_Click(int index);
    void lblAttachment_Click();
    void lblDeleteAttachment_Click();
    void lblImageBrowse_Click();
    void lblClearImage_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    // The sell date and price are usable exactly when "Sold on:" is checked.
    void EnableSoldControls();

    void buildWindow();
    void Form_Load();
    void UpdateDocumentationView();
    IMainWindow *m_main = nullptr;
    void PopulatePredefinedLists();

    // Attachment and picture.
    void loadStoredFiles(const ItemDetails &item);
    void ImageBrowse(bool showImages, bool showDocuments, bool showVideos);
    void LoadImageFile(const QString &path);
    void showAttachment(Attachment state, const QString &path, const QString &caption);
    void LaunchFile(const QString &path);
    bool ValidDocument();
    void Form_Unload();

    QString msItemID;
    QStringList mcolTempFiles;
    Attachment m_attachment = Attachment::None;
    QString m_attachmentPath;
    Picture m_picture = Picture::None;
    QString m_picturePath;
    // The stored dates' time of day, kept so that an edit that leaves a date alone stores it as it was.
    QTime m_purchaseTime;
    QTime m_sellTime;
    bool m_unloaded = false;

    QFrame *picBanner = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSubtitle = nullptr;
    QLabel *imgIcon = nullptr;
    QFrame *lneTop = nullptr;

    QGroupBox *fraType = nullptr;
    QLabel *lblType = nullptr;
    QComboBox *cboType = nullptr;
    QLabel *lblCondition = nullptr;
    QComboBox *cboCondition = nullptr;
    QLabel *lblQTY = nullptr;
    QComboBox *cboQty = nullptr;

    QGroupBox *fraFields = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *txtName = nullptr;
    QLabel *lblDatePublished = nullptr;
    QDateEdit *dtpPublished = nullptr;
    QLabel *lblPublisher = nullptr;
    QComboBox *cboPublisher = nullptr;
    QLabel *lblSource = nullptr;
    QComboBox *cboSource = nullptr;
    QLabel *lblISBN = nullptr;
    QLineEdit *txtISBN = nullptr;
    QLabel *lblGenre = nullptr;
    QComboBox *cboGenre = nullptr;
    QLabel *lblRunningTime = nullptr;
    QLineEdit *txtRunningTime = nullptr;
    QLabel *lblRating = nullptr;
    QComboBox *cboRating = nullptr;
    StarRating *fraStars = nullptr;

    QGroupBox *fraTransaction = nullptr;
    QLabel *lblPurchaseDate = nullptr;
    QDateEdit *dtpPurchaseDate = nullptr;
    QLabel *lblPurchasePrice = nullptr;
    QLineEdit *txtPurchasePrice = nullptr;
    QCheckBox *chkSold = nullptr;
    QDateEdit *dtpSellDate = nullptr;
    QLabel *lblSellPrice = nullptr;
    QLineEdit *txtSellPrice = nullptr;

    QGroupBox *fraMetaData = nullptr;
    QLabel *lblDescription = nullptr;
    QPlainTextEdit *txtDescription = nullptr;
    QLabel *lblAttach = nullptr;
    LinkLabel *lblAttachment = nullptr;
    LinkLabel *lblDeleteAttachment = nullptr;

    QGroupBox *fraImage = nullptr;
    QLabel *imgMetaIcon = nullptr;
    LinkLabel *lblImageBrowse = nullptr;
    LinkLabel *lblClearImage = nullptr;

    QLabel *lblHint = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    CommonDialog *cdgMain = nullptr;
};
