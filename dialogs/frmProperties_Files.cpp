// The editor's attached file and picture, the temporary copies made for viewing, validation
// and the save.
#include "dialogs/frmProperties.h"

#include "core/DocumentItem.h"
#include "core/Globals.h"
#include "core/basDatabaseItems.h"
#include "core/ErrorTrap.h"
#include "core/ItemDetails.h"
#include "core/basCatalogue.h"
#include "core/basError.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "dialogs/LinkLabel.h"
#include "core/IMainWindow.h"
#include "platform/commondialog.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

const QString kLocation = QStringLiteral("Tovrin - frmProperties.");

// "*.a;*.b" of an extension set, in the set's own order.
QString patterns(const Dictionary<QString> &extensions)
{
    QStringList out;
    for (const QString &ext : extensions.Keys())
        out << QStringLiteral("*.") + ext;
    return out.join(QLatin1Char(';'));
}

// A caption that shows a file name as it is ("&" is no mnemonic there).
QString literalCaption(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// True only when the file lies directly in the folder, since a file in a subfolder has another
// parent. Both sides are resolved through symbolic links before comparing. canonicalFilePath gives
// an empty string for a path that doesn't exist, so the emptiness tests keep two missing folders
// from counting as equal.
bool insideFolder(const QString &path, const QString &folder)
{
    const QString dir = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !dir.isEmpty() && !root.isEmpty() && dir == root;
}

// Copies the amount as a whole number of ten-thousandths, 12.50 being 125000, so no floating-point
// rounding comes in. A variant that holds no Currency gives zero.
db::Currency toStoredCurrency(const QVariant &amount)
{
    db::Currency out;
    out.tenThousandths = amount.value<Currency>().raw;
    return out;
}

constexpr long kFileDialogFlags =
    cdl::OFNHideReadOnly | cdl::OFNPathMustExist | cdl::OFNFileMustExist | cdl::OFNExplorer | cdl::OFNLongNames;
// Pins the combined value at compile time, so a changed flag constant stops the build instead of
// silently altering both file pickers.
static_assert(kFileDialogFlags == 0x281804);

} // namespace

// Prefers the referenced file on disk, then the copy in the database, and last marks the reference
// as missing; with neither a path nor stored bytes the attachment state is left untouched. txtName
// must already be filled, because the caption of a stored copy is built from it: title "Manual"
// with type "pdf" shows "Manual.pdf".
void frmProperties::loadStoredFiles(const ItemDetails &item)
{
    const QString location = item.fileLocation;
    const bool stored = item.storedFileLength > 0;
    if (!location.isEmpty() || stored) {
        if (!location.isEmpty() && QFileInfo(location).isFile()) {
            showAttachment(Attachment::File, location, literalCaption(location));
        } else {
            // The message also appears when a stored copy can take over. In that case the lost
            // path isn't carried on, since the Stored state is set with an empty one.
            if (!location.isEmpty())
                MsgBox(QStringLiteral("The referenced file could not be found on the system.\r\n\r\n") + location,
                       vb::vbCritical, QStringLiteral("File Not Found"));
            if (stored)
                showAttachment(Attachment::Stored, QString(),
                               literalCaption(txtName->text() + QLatin1Char('.') + item.fileType));
            else
                // The link offers "Browse" for a new file; the reference stays (a moved disk may come
                // back) until the user picks another file or deletes it.
                showAttachment(Attachment::Missing, location, QStringLiteral("Browse"));
        }
    }
    if (item.pictureLength > 0) {
        // The stored picture is kept as it is on save, whether or not it can be shown.
        m_picture = Picture::Stored;
        // PicturePath() must be empty unless a file was picked, so a path from an earlier pick is
        // dropped.
        m_picturePath.clear();
        int w = imgMetaIcon->width();
        int h = imgMetaIcon->height();
        const QImage image = LoadPictureFromBytes(ReadItemPicture(item.rowid), w, h, 0x00FFFFFF, true);
        imgMetaIcon->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    }
}

// Changes state, path, caption and tooltip together so they can't disagree. Callers pass an empty
// path for None and Stored, and lblAttachment_Click depends on that to send a stored file through
// the export. The visibility of the delete link is not handled here.
void frmProperties::showAttachment(Attachment state, const QString &path, const QString &caption)
{
    m_attachment = state;
    m_attachmentPath = path;
    lblAttachment->setCaption(caption);
    switch (state) {
    case Attachment::None: lblAttachment->setToolTip(QString()); break;
    case Attachment::File: lblAttachment->setToolTip(path); break;
    case Attachment::Missing: lblAttachment->setToolTip(path + QStringLiteral(" (missing)")); break;
    case Attachment::Stored:
        // A stored copy has no path to show, so the tooltip reuses the label's own text;
        // setCaption therefore has to run before this switch.
        lblAttachment->setToolTip(lblAttachment->text() + QStringLiteral(" (stored in the database)"));
        break;
    }
}

void frmProperties::lblAttachment_Click()
{
    trapped(kLocation + QStringLiteral("lblAttachment_Click"), [this] {
        // File and Stored have something to open; None and Missing show "Browse", so the click
        // picks a file instead.
        if (m_attachment != Attachment::None && m_attachment != Attachment::Missing) {
            if (!m_attachmentPath.isEmpty() && QFileInfo(m_attachmentPath).isFile())
                LaunchFile(m_attachmentPath);
            else
                LaunchFile(QString());
        } else {
            const int t = cboType->currentIndex();
            // The type's position in cboType picks the filters: 1 offers documents and images, 3
            // offers videos, and any other position leaves just "All files".
            ImageBrowse(t == 1, t == 1, t == 3);
        }
    });
}

void frmProperties::lblDeleteAttachment_Click()
{
    trapped(kLocation + QStringLiteral("lblDeleteAttachment_Click"), [this] {
        if (MsgBox(QStringLiteral("Are you sure you want to delete the file associated with this documentation?"),
                   vb::vbYesNo | vb::vbQuestion, kProductName)
            == vb::vbYes)
            LoadImageFile(QString());
    });
}

void frmProperties::ImageBrowse(bool showImages, bool showDocuments, bool showVideos)
{
    trapped(kLocation + QStringLiteral("ImageBrowse"), [&] {
        // The filter is a chain of description and pattern pairs divided by bars, so each optional
        // pair ends with a bar and the closing "All files" pair doesn't. For type 1 it reads
        // documents, images, all files.
        QString filter;
        if (showDocuments)
            filter += QStringLiteral("Supported Documents|") + patterns(g.oDocumentExtensions) + QLatin1Char('|');
        if (showImages)
            filter += QStringLiteral("Supported Images|") + patterns(g.oImageExtensions) + QLatin1Char('|');
        if (showVideos)
            filter += QStringLiteral("Supported Videos|") + patterns(g.oVideoExtensions) + QLatin1Char('|');
        filter += QStringLiteral("All files|*.*");
        cdgMain->DialogTitle = QStringLiteral("Select Attachment...");
        cdgMain->Flags = kFileDialogFlags;
        cdgMain->Filter = filter;
        cdgMain->InitDir = g.settings.ImportDirectory;
        // cdgMain is shared with lblImageBrowse_Click, so title, filter and name are set afresh
        // for each use; otherwise the other picker's last file name would carry over.
        cdgMain->FileName.clear();
        cdgMain->MaxFileSize = 32767;
        cdgMain->CancelError = true;
        try {
            cdgMain->ShowOpen();
        } catch (const VbError &e) {
            // With CancelError set, cancelling arrives as an error rather than a return value. It
            // ends the procedure quietly with the attachment unchanged, while other errors go on
            // to the surrounding trap.
            if (e.number() == vberr::CancelSelected)
                return;
            throw;
        }
        // The folder is remembered for both pickers, which read ImportDirectory as their starting
        // point.
        g.settings.ImportDirectory = FileSystemObject().GetParentFolderName(cdgMain->FileName);
        LoadImageFile(cdgMain->FileName);
        SetDefaultPointer();
    });
}

// Switches the attachment, not the picture: a path makes it File, an empty path returns it to
// None. The delete link is shown or hidden to match, so it isn't offered when there is nothing to
// delete.
void frmProperties::LoadImageFile(const QString &path)
{
    trapped(kLocation + QStringLiteral("LoadImageFile"), [&] {
        if (!path.isEmpty()) {
            showAttachment(Attachment::File, path, literalCaption(FileSystemObject().GetFileName(path)));
            lblDeleteAttachment->setVisible(true);
        } else {
            showAttachment(Attachment::None, QString(), QStringLiteral("Browse"));
            lblDeleteAttachment->setVisible(false);
        }
    });
}

// Opens the given file, or for an empty path first exports the saved item's file and opens the
// result. A new item has no msItemID yet, so an empty path then does nothing.
void frmProperties::LaunchFile(const QString &path)
{
    trapped(kLocation + QStringLiteral("LaunchFile"), [&] {
        QString target = path;
        if (!msItemID.isEmpty() && target.isEmpty()) {
            QString destination;
            int width = 0, height = 0;
            bool isLink = false;
            if (!ExportFile(msItemID, destination, width, height, isLink))
                return;
            // For a link, destination holds an address instead of a file, so it must skip the
            // temporary-file bookkeeping and the file test below.
            if (isLink) {
                OpenWebLink(destination, this, 1);
                return;
            }
            // Only a copy made in the private temporary folder is ours to delete later; a file the
            // item references is opened where it is and left alone.
            if (insideFolder(destination, PrivateTempFolder())) {
                // Form_Unload deletes these copies with force set to false, which in the scripting
                // FileSystemObject refuses read-only files, hence the write permission. The copy
                // is listed before it is opened, so it gets cleaned up even if opening fails.
                QFile::setPermissions(destination, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                mcolTempFiles << destination;
            }
            target = destination;
        }
        if (!target.isEmpty() && QFileInfo(target).isFile())
            OpenHyperlinkInBrowser(target, this, 1);
    });
}

// Picks a new picture and previews it. The image is decoded before any member changes, so a
// cancelled dialog or an unreadable file leaves the previous picture and its state in place.
void frmProperties::lblImageBrowse_Click()
{
    trapped(kLocation + QStringLiteral("lblImageBrowse_Click"), [this] {
        cdgMain->DialogTitle = QStringLiteral("Select Image...");
        cdgMain->Flags = kFileDialogFlags;
        cdgMain->Filter = QStringLiteral("Supported Images|") + patterns(g.oImageExtensions);
        cdgMain->InitDir = g.settings.ImportDirectory;
        cdgMain->FileName.clear();
        cdgMain->MaxFileSize = 32767;
        cdgMain->CancelError = true;
        try {
            cdgMain->ShowOpen();
        } catch (const VbError &e) {
            if (e.number() == vberr::CancelSelected)
                return;
            throw;
        }
        const QString chosen = cdgMain->FileName;
        g.settings.ImportDirectory = FileSystemObject().GetParentFolderName(chosen);
        int w = imgMetaIcon->width();
        int h = imgMetaIcon->height();
        QString why;
        const QImage image = LoadPictureFromFile(chosen, w, h, 0x00FFFFFF, true, &why);
        if (image.isNull()) {
            SetDefaultPointer();
            // Raised ahead of the assignments below, so m_picture can't become File for a file
            // that failed to load.
            raiseError(vberr::InvalidPicture, QStringLiteral("Invalid picture"));
        }
        imgMetaIcon->setPixmap(QPixmap::fromImage(image));
        m_picture = Picture::File;
        m_picturePath = chosen;
        SetDefaultPointer();
    });
}

// Clears the preview and the state only; a later save then sets neither IconPath nor
// KeepStoredIcon.
void frmProperties::lblClearImage_Click()
{
    trapped(kLocation + QStringLiteral("lblClearImage_Click"), [this] {
        imgMetaIcon->setPixmap(QPixmap());
        m_picture = Picture::None;
        m_picturePath.clear();
    });
}

// Checks type, title and prices in that order and stops at the first problem, moving the focus to
// the field concerned. The result turns true only in the last step, so leaving early for whatever
// reason blocks the save.
bool frmProperties::ValidDocument()
{
    bool valid = false;
    trapped(kLocation + QStringLiteral("ValidDocument"), [this, &valid] {
        if (cboType->currentIndex() < 0) {
            MsgBox(QStringLiteral("You must specify a documentation type."), vb::vbCritical, kProductName);
            if (cboType->isVisible() && cboType->isEnabled())
                cboType->setFocus();
            return;
        }
        if (Trim(txtName->text()).isEmpty()) {
            MsgBox(QStringLiteral("You must specify an item title."), vb::vbCritical, kProductName);
            if (txtName->isVisible() && txtName->isEnabled())
                txtName->setFocus();
            return;
        }
        // A price is stored only as the amount it shows, never read as another number.
        const std::pair<QLineEdit *, const char *> prices[] = {{txtPurchasePrice, "purchase price"},
                                                               {txtSellPrice, "sell price"}};
        for (const auto &[box, name] : prices) {
            // The sell price is ignored while the item is unsold, because cmdOK_Click doesn't
            // store it then and leftover text must not block the save.
            if ((box == txtSellPrice && !chkSold->isChecked()) || IsAmountText(box->text()))
                continue;
            MsgBox(QStringLiteral("The ") + QLatin1String(name) + QStringLiteral(" \"") + box->text()
                       + QStringLiteral("\" is not an amount. Please enter an amount such as $12.50."),
                   vb::vbCritical, kProductName);
            if (box->isVisible() && box->isEnabled()) {
                box->setFocus();
                box->selectAll();
            }
            return;
        }
        valid = true;
    });
    return valid;
}

// Gathers the fields into a DocumentItem, saves it and closes the editor. The steps after the save
// depend on its success, and the window closes last.
void frmProperties::cmdOK_Click()
{
    trapped(kLocation + QStringLiteral("cmdOK_Click"), [this] {
        if (!ValidDocument())
            return;
        DocumentItem item;
        item.Title = Trim(txtName->text());
        item.PublishDate = dtpPublished->date();
        item.Publisher = Trim(cboPublisher->currentText());
        item.Source = Trim(cboSource->currentText());
        item.Type = cboType->currentIndex();
        item.Rating = Trim(cboRating->currentText());
        item.Genre = Trim(cboGenre->currentText());
        const QString runningTime = txtRunningTime->text();
        // Val reads the leading number, so "95 min" is stored as 95; an empty box gives 0.
        item.RunningTime = runningTime.isEmpty() ? 0 : CInt(Val(runningTime));
        item.Stars = qint16(GetRating());
        item.ISBNNumber = Trim(txtISBN->text());
        item.Description = Trim(txtDescription->toPlainText());
        item.Condition = Trim(cboCondition->currentText());
        // The position in cboQty is stored, not the text shown, so reordering that list would
        // change the meaning of saved quantities. With nothing selected the value is -1.
        item.Quantity = qint16(cboQty->currentIndex());
        // At most one of FilePath and KeepStoredFile is set. A missing file's path is written
        // back, so saving an unrelated edit doesn't lose the reference.
        switch (m_attachment) {
        case Attachment::None: break;
        case Attachment::File:
        case Attachment::Missing: item.FilePath = m_attachmentPath; break;
        case Attachment::Stored: item.KeepStoredFile = true; break;
        }
        // The picker supplies only the day; a purchase stored at 14:30 keeps that time even if its
        // day is changed. An unset time becomes midnight.
        item.PurchaseDate = QDateTime(dtpPurchaseDate->date(), m_purchaseTime);
        // The dollar sign is removed before conversion, so "$12.50" is converted as "12.50" and
        // stored as 125000 ten-thousandths.
        item.PurchasePrice =
            toStoredCurrency(NullToCurrency(QString(txtPurchasePrice->text()).remove(QLatin1Char('$'))));
        item.Sold = chkSold->isChecked();
        switch (m_picture) {
        case Picture::None: break;
        case Picture::File: item.IconPath = m_picturePath; break;
        case Picture::Stored: item.KeepStoredIcon = true; break;
        }
        // For an unsold item the sell date and price keep DocumentItem's defaults, whatever the
        // disabled boxes still hold.
        if (item.Sold) {
            item.SellDate = QDateTime(dtpSellDate->date(), m_sellTime);
            item.SellPrice = toStoredCurrency(NullToCurrency(QString(txtSellPrice->text()).remove(QLatin1Char('$'))));
        }
        const bool isUpdate = !msItemID.isEmpty();
        // msItemID decides between update and insert: a loaded item keeps its ID, a new one gets a
        // generated ID that is also used for the reload below.
        item.ID = isUpdate ? msItemID : GenerateTimeStampID(20, false);

        // When saving fails, the editor stays open with the user's input intact.
        if (!SaveDatabaseItem(item, m_main ? m_main->selectedCategoryKey() : QString(), isUpdate))
            return;

        // Done only after a successful save, so values from a rejected item aren't remembered.
        RememberDetailValues(item.Publisher, item.Source, item.Condition);
        if (m_main)
            m_main->reloadItems(item.ID);
        g.bCancelled = false;
        accept();
    });
}

void frmProperties::Form_Unload()
{
    // The flag is set before the work starts, so a second or nested call can't repeat the clean-up
    // or delete cdgMain twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    trapped(kLocation + QStringLiteral("Form_Unload"), [this] {
        const FileSystemObject fso;
        for (const QString &path : std::as_const(mcolTempFiles)) {
            // A copy may already have been removed from outside, so its existence is tested before
            // deleting.
            if (fso.FileExists(path))
                fso.DeleteFile(path, false);
        }
        mcolTempFiles.clear();
    });
    delete cdgMain;
    cdgMain = nullptr;
}
