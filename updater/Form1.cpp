/*
 * Runs the update window, where a single button starts an update, cancels it or closes the window,
 * and the button's caption is the state that decides which. A click hands the address to
 * RunUpdate, which stages the list of files, checks its origin, version and names, then stages and
 * checks the files and installs them together. Clicks, errors and closing are handled while a
 * download is waiting; they change the caption or a flag, and Download reads both before it
 * reports success. Once the staging folder exists, a scope guard removes it on every return.
 */
#include "updater/Form1.h"

#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "platform/propertybag.h"
#include "updater/DownLoaderModule.h"
#include "updater/ListSignature.h"
#include "updater/ReleaseFiles.h"
#include "updater/UpdateInstaller.h"
#include "updater/UpdateServer.h"
#include "updater/VersionFiles.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QUrl>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// The leading blanks are part of the state: cmdUpdate_Click and Downloading compare the button's
// whole text with these strings, so a caption set with one blank fewer would count as a running
// download.
const QString Form1::kIdleCaption = QString(9, QLatin1Char(' ')) + QStringLiteral("Patchwell");
const QString Form1::kCancelCaption = QString(7, QLatin1Char(' ')) + QStringLiteral("Cancel");
const QString Form1::kDoneCaption = QString(6, QLatin1Char(' ')) + QStringLiteral("Done");

namespace {
const QString kStatusIdle = QStringLiteral("Update Information");
// Red sits in the low byte and blue in the third, the reverse of the usual RRGGBB notation, so
// 0x000000FF is red and 0x00FF0000 is blue.
constexpr OleColor kRed = 0x000000FF;
constexpr OleColor kBlue = 0x00FF0000;
constexpr OleColor kBlack = 0;

// The function lives in a local static, built on first use, and is returned by reference so that
// setProcessEnder can replace it. std::_Exit runs no destructors and no exit handlers, so whatever
// must be cleaned up has to be done before the ender is called.
std::function<void(int)> &processEnder()
{
    static std::function<void(int)> ender = [](int code) { std::_Exit(code); };
    return ender;
}

// Changes a copy of the palette and sets it back, since the widget's own palette can only be read.
// The role has to suit the widget: WindowText for the label, ButtonText for the button.
void setForeColor(QWidget *w, QPalette::ColorRole role, OleColor color)
{
    QPalette pal = w->palette();
    pal.setColor(role, ToQColor(color, pal));
    w->setPalette(pal);
}
} // namespace

// Holds for the whole process, not for one window, because there is only one stored function.
void Form1::setProcessEnder(std::function<void(int)> ender) { processEnder() = std::move(ender); }

Form1::Form1(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Kalvet - Patchwell"));
    // Positions and sizes are in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so the
    // window comes to 383 by 239 pixels.
    setFixedSize(TwipsToPixelsSize(5745, 3585));
    setWindowIcon(QIcon(QStringLiteral(":/images/patchwell_update.svg")));

    infoPanel = new QLabel(this);
    infoPanel->setObjectName(QStringLiteral("infoPanel"));
    infoPanel->setGeometry(TwipsToPixelsRect(120, 120, 5475, 1560));
    infoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    infoPanel->setFont(QFont(QStringLiteral("Verdana")));
    // An icon may give a smaller pixmap than asked for, never a larger one; the scaled contents
    // set next stretch it to the panel in that case.
    infoPanel->setPixmap(QIcon(QStringLiteral(":/images/patchwell_banner.svg")).pixmap(infoPanel->size()));
    infoPanel->setScaledContents(true);

    Frame = new QGroupBox(QStringLiteral("Progress"), this);
    Frame->setObjectName(QStringLiteral("Frame"));
    Frame->setGeometry(TwipsToPixelsRect(120, 1680, 5535, 975));

    cmdUpdate = new QPushButton(kIdleCaption, Frame);
    cmdUpdate->setObjectName(QStringLiteral("cmdUpdate"));
    cmdUpdate->setGeometry(TwipsToPixelsRect(3360, 240, 1995, 615));
    cmdUpdate->setFont(QFont(QStringLiteral("MS Sans Serif")));
    cmdUpdate->setIcon(QIcon(QStringLiteral(":/images/patchwell_update.svg")));
    cmdUpdate->setIconSize(QSize(24, 24));
    connect(cmdUpdate, &QPushButton::clicked, this, &Form1::cmdUpdate_Click);

    // The member has the same name as its class, so the type needs the leading colons. The bar is
    // a child of the window and not of Frame: its position counts from the window's corner, and
    // being made later it lies above the group box.
    ProgressBar = new ::ProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(TwipsToPixelsRect(240, 2040, 3135, 375));
    {
        QFont barFont(QStringLiteral("MS Sans Serif"));
        barFont.setPointSizeF(8.25);
        // Properties not written here take the defaults in ReadProperties. Value must be given
        // because its default is 50, and TextStyle 2 makes the bar show a percentage, so the
        // stored Text is not drawn.
        PropertyBag stored;
        stored.WriteProperty(QStringLiteral("Value"), 0);
        stored.WriteProperty(QStringLiteral("Theme"), 8);
        stored.WriteProperty(QStringLiteral("TextStyle"), 2);
        stored.WriteProperty(QStringLiteral("TextFont"), barFont);
        stored.WriteProperty(QStringLiteral("Text"), QStringLiteral("ProgressBar"));
        stored.WriteProperty(QStringLiteral("TextEffectColor"), qint64(0x00FFFFFF));
        stored.WriteProperty(QStringLiteral("TextEffect"), 5);
        ProgressBar->ReadProperties(stored);
    }

    infoPanel1 = new QLabel(kStatusIdle, this);
    infoPanel1->setObjectName(QStringLiteral("infoPanel1"));
    infoPanel1->setGeometry(TwipsToPixelsRect(120, 2760, 5535, 735));
    infoPanel1->setAlignment(Qt::AlignCenter);
    infoPanel1->setFont(QFont(QStringLiteral("Verdana")));
    setStatus(kStatusIdle, vbcolor::vbButtonText, 0);

    FileDownloader = new ::FileDownloader(this);
    FileDownloader->setObjectName(QStringLiteral("FileDownloader"));
    connect(FileDownloader, &::FileDownloader::DowloadComplete, this, &Form1::FileDownloader_DowloadComplete);
    connect(FileDownloader, &::FileDownloader::DownloadErrors, this, &Form1::FileDownloader_DownloadErrors);
    connect(FileDownloader, &::FileDownloader::DownloadProgress, this, &Form1::FileDownloader_DownloadProgress);
    connect(FileDownloader, &::FileDownloader::DownloadReceived, this, &Form1::FileDownloader_DownloadReceived);

    // Kept out of sight below the client area: they only hold the address.
    Label = new QLabel(QStringLiteral("File URL:"), this);
    Label->setGeometry(TwipsToPixelsRect(240, 4440, 735, 255));
    Label->setVisible(false);
    Text = new QLineEdit(this);
    Text->setGeometry(TwipsToPixelsRect(960, 4320, 4575, 285));
    Text->setVisible(false);
    // cmdUpdate_Click reads the address back from this hidden field at every start, so the field,
    // not a constant, decides where the program is fetched from.
    Text->setText(UpdateURL(kUpdateProgramPath));

    setButton(kIdleCaption, kBlack, false);
    setButtonStyle(0);
}

// Centres the window on the first show only; the flag leaves it where the user moved it when it is
// shown again. The frame is centred instead of the client area because move() places the frame's
// corner.
void Form1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_centred) {
        m_centred = true;
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
}

// Keeps the colour as it was given, since the palette holds only the converted one. Style 3 gives
// a sunken frame and any other number a raised one.
void Form1::setStatus(const QString &caption, OleColor color, int style)
{
    infoPanel1->setText(caption);
    m_statusColor = color;
    setForeColor(infoPanel1, QPalette::WindowText, color);
    infoPanel1->setFrameStyle(QFrame::Panel | (style == 3 ? QFrame::Sunken : QFrame::Raised));
}

// Setting the caption also switches the state: after this call Downloading and the next click act
// on the new text.
void Form1::setButton(const QString &caption, OleColor color, bool emphasis)
{
    cmdUpdate->setText(caption);
    m_buttonColor = color;
    m_buttonEmphasis = emphasis;
    setForeColor(cmdUpdate, QPalette::ButtonText, color);
    QFont f = cmdUpdate->font();
    f.setBold(emphasis);
    cmdUpdate->setFont(f);
}

void Form1::setButtonStyle(int style)
{
    m_buttonStyle = style;
    cmdUpdate->setFlat(style == 3);
}

// Holds from the moment the button goes to Cancel until a cancel, an error, a refusal or the end
// of the update changes the caption, so it covers the checks and the installation as well as the
// transfers.
bool Form1::Downloading() const
{
    const QString caption = cmdUpdate->text();
    return caption != kIdleCaption && caption != kDoneCaption;
}

// The idle caption also makes Downloading false, which is how an error handler that runs during a
// download tells RunUpdate to stop.
void Form1::ShowIdle()
{
    Label->setEnabled(true);
    Text->setEnabled(true);
    setButton(kIdleCaption, kBlack, false);
    setStatus(kStatusIdle, vbcolor::vbButtonText, 0);
    ProgressBar->setValue(0);
}

void Form1::cmdUpdate_Click()
{
    const QString caption = cmdUpdate->text();
    if (caption == kDoneCaption) {
        close();
        return;
    }
    // The first click is still inside RunUpdate here. This second click only cancels and resets
    // the window; when it returns, Download finds the idle caption, gives False, and RunUpdate
    // leaves through its guard.
    if (caption != kIdleCaption) {
        FileDownloader->Cancel();
        Label->setEnabled(true);
        Text->setEnabled(true);
        ProgressBar->setValue(0);
        setStatus(QStringLiteral("Update Canceled!"), kRed, 0);
        setButton(kIdleCaption, kBlack, false);
        return;
    }
    const QString url = Text->text();
    if (url.trimmed().isEmpty())
        return;
    Label->setEnabled(false);
    Text->setEnabled(false);
    // The caption must change before RunUpdate starts: Download reports success only while
    // Downloading() holds, so with the idle caption even a complete transfer would count as
    // cancelled.
    setButton(kCancelCaption, kRed, true);
    setStatus(QStringLiteral("Now Downloading: Kalvet.exe"), vbcolor::vbButtonText, 3);
    ProgressBar->setValue(0);
    RunUpdate(url);
}

namespace {
// What the list and its signature may weigh: enough for any list of files, nothing more.
constexpr qint64 kListBytes = 64 * 1024;
// A 64-byte signature is 88 characters in base64, so this leaves ample room for blanks and line
// ends.
constexpr qint64 kSignatureBytes = 4 * 1024;

const QString kNotInstalled = QStringLiteral("The update was not installed: ");

// At most `maxBytes` of a file of the staging folder (the list's checks refuse a longer one).
QByteArray readStaged(const HeldFolder &staging, const QString &name, qint64 maxBytes)
{
    // Up to one byte beyond the limit is kept, 65537 for the list, so that an over-long file can
    // still be seen as over-long instead of being cut to a length that fits.
    QByteArray bytes;
    staging.readFile(name, maxBytes, &bytes);
    return bytes.left(maxBytes + 1);
}

// A long name shortened for a message.
QString shortName(const QString &name) { return name.size() > 60 ? name.left(60) + QStringLiteral("...") : name; }

} // namespace

// Swaps in the size limit for this one transfer and puts the usual one back whatever the outcome,
// so the limit for the list does not carry over to the program files. m_listPhase mutes the
// progress handlers for the same stretch. The result needs more than the downloader's own success:
// the window must still be open and the caption must still be Cancel.
bool Form1::Download(const QString &url, const QString &staged, qint64 maximumSize, bool quiet)
{
    m_listPhase = quiet;
    const qint64 usual = FileDownloader->maximumSize();
    if (maximumSize > 0)
        FileDownloader->setMaximumSize(maximumSize);
    const bool ok = FileDownloader->DownloadFile(url, m_staging, staged);
    FileDownloader->setMaximumSize(usual);
    m_listPhase = false;
    // Errors and cancels have already set the window when the call returned False.
    return ok && !m_unloaded && Downloading();
}

// Checks run from the cheapest to the dearest: settings first, then the list, its signature, its
// version and its names, and only then the large files. Until InstallStagedFiles is called, work
// is confined to the staging folder. Each refusal shows its reason and returns the window to idle,
// so a plain return is enough after it.
void Form1::RunUpdate(const QString &url)
{
    const QString folder = AppPath();
    const QUrl programUrl(url);

    // Only a signed list, or one from a server whose certificate proves who it is, is trusted.
    const QString key = UpdatePublicKey();
    if (key.isEmpty() && programUrl.scheme() != QLatin1String("https")) {
        ShowUpdateRefused(kNotInstalled
                          + QStringLiteral("the update server is reached over plain http and config.ini "
                                           "holds no key UpdatePublicKey to check the update's "
                                           "signature. Set UpdatePublicKey in [Settings] of config.ini, "
                                           "or use an https:// update host."));
        return;
    }
    // A key that is present but malformed is refused even over https. Falling back to the
    // certificate would let a typing error in config.ini switch the signature check off unnoticed.
    if (!key.isEmpty() && DecodePublicKey(key).isEmpty()) {
        ShowUpdateRefused(kNotInstalled
                          + QStringLiteral("the key UpdatePublicKey in config.ini is not an Ed25519 "
                                           "public key (32 bytes in base64)."));
        return;
    }

    // Everything goes to a staging folder of its own inside the program folder first, worked
    // only through its descriptor: whatever is put at its name meanwhile is never followed.
    int madeError = 0;
    // Both steps share one error variable: if the program folder cannot be opened, no staging
    // folder is tried and the message gives the reason for that first failure.
    const HeldFolder programFolder = HeldFolder::open(folder, &madeError);
    if (programFolder.isValid())
        m_staging = HeldFolder::makeUniqueIn(programFolder, QString::fromLatin1(kStagingPrefix), &madeError);
    if (!m_staging.isValid()) {
        ShowUpdateRefused(
            QStringLiteral("Cannot write file to disk.\r\rError 70: the staging folder cannot be made in %1 (%2)")
                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(madeError))));
        return;
    }
    // Covers refusals, cancels and errors alike. After a successful update or after Form_Unload
    // the folder has been removed already, so remove() has to bear a second call.
    const auto done = qScopeGuard([this] { m_staging.remove(); });

    const QString listFile = QStringLiteral("newVersionFiles.txt");
    if (!Download(programUrl.resolved(QUrl(kUpdateVersionFilesPath)).toString(), listFile, kListBytes, true))
        return;
    // The list is read once, and the same bytes go to the signature check and to the parser, so
    // what is parsed is exactly what was verified.
    const QByteArray list = readStaged(m_staging, listFile, kListBytes);
    if (!key.isEmpty()) {
        const QString signatureFile = QStringLiteral("newVersionFiles.txt.sig");
        if (!Download(programUrl.resolved(QUrl(kUpdateSignaturePath)).toString(), signatureFile, kSignatureBytes, true))
            return;
        // Anything but Valid ends the update, with the same message for a damaged signature text
        // as for one that does not match.
        if (VerifyListSignature(list, readStaged(m_staging, signatureFile, kListBytes), key) != SignatureCheck::Valid) {
            ShowUpdateRefused(kNotInstalled
                              + QStringLiteral("the signature of the update's list of files does not "
                                               "match the key UpdatePublicKey in config.ini."));
            return;
        }
    }

    QString error;
    const ReleaseList release = ParseReleaseList(list, &error);
    if (!error.isEmpty()) {
        ShowUpdateRefused(kNotInstalled + QStringLiteral("the update's list of files is not valid (%1).").arg(error));
        return;
    }
    // The version is part of the signed bytes: an older release, however well signed, is refused.
    if (CompareVersions(release.version, InstalledVersion()) <= 0) {
        // A result of 0 also leads here, so the installed version cannot be installed over itself.
        ShowUpdateRefused(kNotInstalled
                          + QStringLiteral("the update is version %1, and version %2 is installed: an "
                                           "update must be newer than the installed version.")
                                .arg(release.version, InstalledVersion()));
        return;
    }
    const QList<VersionFile> &files = release.files;
    // The program is listed under the server's name for it or under its installed name; every
    // other file is published beside it under its own name.
    const QString programName = FileNameFromURL(url);
    // The server's name is looked for in the whole list before the installed name is tried, and
    // the search stops at the first match. If the list holds both names, the row with the server's
    // name becomes the program and the other row is refused below.
    qsizetype program = -1;
    for (const QString &name : {programName, kUpdatedProgramName}) {
        for (qsizetype i = 0; program < 0 && i < files.size(); ++i)
            if (!name.isEmpty() && files[i].name == name)
                program = i;
    }
    // The user's files are never part of an update; this is settled before anything is fetched.
    for (qsizetype i = 0; i < files.size(); ++i) {
        // The program's own row is exempt because it is installed as kUpdatedProgramName, whatever
        // the list calls it.
        const QString reason = i == program ? QString() : RefusedReleaseName(files[i].name, folder);
        if (!reason.isEmpty()) {
            ShowUpdateRefused(kNotInstalled
                              + QStringLiteral("the update's list of files names %1, which an update "
                                               "never replaces: %2.")
                                    .arg(files[i].name, reason));
            return;
        }
        // A name the file system cannot hold would only fail in the middle of the swap.
        if (NameTooLong(files[i].name, folder)) {
            ShowUpdateRefused(kNotInstalled
                              + QStringLiteral("the update's list of files names %1, a name longer than "
                                               "the file system of %2 allows.")
                                    .arg(shortName(files[i].name), QDir::toNativeSeparators(folder)));
            return;
        }
        // Apart from the chosen row, none may carry either of the program's names: the same name
        // twice is refused, and so is one row under each name.
        if (i != program && (files[i].name == kUpdatedProgramName || files[i].name == programName)) {
            ShowUpdateRefused(kNotInstalled + QStringLiteral("the update's list of files names the program twice."));
            return;
        }
    }
    if (program < 0) {
        ShowUpdateRefused(kNotInstalled + QStringLiteral("the update server lists no SHA-256 digest for ")
                          + (programName.isEmpty() ? kUpdatedProgramName : programName) + QStringLiteral("."));
        return;
    }
    // A version is whole: every program file installed now comes anew, so no mix of two versions is left.
    for (const QString &required : RequiredReleaseFiles(folder)) {
        // The program's row counts under its installed name here, so a list that uses the server's
        // name for it still meets the requirement.
        bool listed = false;
        for (qsizetype i = 0; i < files.size() && !listed; ++i)
            listed = (i == program ? kUpdatedProgramName : files[i].name) == required;
        if (!listed) {
            ShowUpdateRefused(kNotInstalled
                              + QStringLiteral("the update's list of files does not name %1, a file of "
                                               "the installed version: an update must bring every "
                                               "program file, or the old and the new would be mixed.")
                                    .arg(required));
            return;
        }
    }

    QList<StagedFile> install;
    // The program goes first and the others keep their list order: with three files and the
    // program at index 1, the order is 1, 0, 2.
    QList<qsizetype> order{program};
    for (qsizetype i = 0; i < files.size(); ++i)
        if (i != program)
            order.append(i);
    for (const qsizetype i : order) {
        const VersionFile &file = files[i];
        const bool isProgram = i == program;
        const QString name = isProgram ? kUpdatedProgramName : file.name;
        // Downloads are staged under their place in the list, never under a release name, so no
        // file of the release shares a name with another one's transfer file.
        const QString destination = QString::number(install.size());
        if (file.sha256 == kEmptyFileSha256) {
            // An empty file is fully described by its digest: nothing to fetch.
            if (!MakeEmptyFile(destination, file.name))
                return;
            install.append({destination, name, file.sha256});
            continue;
        }
        // The name is encoded before it is resolved against the program's address: "a b#1.dll"
        // becomes "a%20b%231.dll". Unencoded, the # would start a fragment and the server would be
        // asked for "a b".
        const QString fileUrl =
            isProgram ? url
                      : programUrl.resolved(QUrl(QString::fromLatin1(QUrl::toPercentEncoding(file.name)))).toString();
        // FileDownloader_DownloadReceived puts this name into the status line, so it has to be set
        // before the transfer starts.
        m_downloadName = isProgram ? (programName.isEmpty() ? kUpdatedProgramName : programName) : file.name;
        setStatus(QStringLiteral("Now Downloading: ") + m_downloadName, vbcolor::vbButtonText, 3);
        FileDownloader->setComputeSha256(true);
        const bool downloaded = Download(fileUrl, destination, 0, false);
        FileDownloader->setComputeSha256(false);
        if (!downloaded)
            return;
        // The digest is read after computing has been switched off again, so that switch must not
        // clear the last result.
        if (FileDownloader->Sha256() != file.sha256) {
            ShowUpdateRefused(kNotInstalled + QStringLiteral("the SHA-256 digest of the downloaded file ") + file.name
                              + QStringLiteral(" does not match the one the update server lists."));
            return;
        }
        install.append({destination, name, file.sha256});
    }

    // Reached only when every file is staged and matches its digest, so a cancelled or failed
    // download cannot leave a partly replaced version. Both kinds of failure leave the staging
    // folder to the guard.
    try {
        InstallStagedFiles(folder, m_staging, install);
    } catch (const InstallRefused &e) {
        ShowUpdateRefused(kNotInstalled + e.description() + QStringLiteral("."));
        return;
    } catch (const VbError &e) {
        ShowUpdateRefused(QStringLiteral("Cannot write file to disk.\r\rError ") + QString::number(e.number())
                          + QStringLiteral(": ") + e.description());
        return;
    }
    // The staging folder goes before the message waits on the user.
    m_staging.remove();
    ShowUpdateComplete();
}

// O_EXCL makes the call fail when the name already exists, so a file that is already there is
// never taken for the new one. `name` serves only the message; on failure the window is idle again
// and the caller just returns.
bool Form1::MakeEmptyFile(const QString &staged, const QString &name)
{
    const int fd = m_staging.openFile(staged, O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        ShowUpdateRefused(kNotInstalled
                          + QStringLiteral("the empty file %1 cannot be made in the staging folder (%2).")
                                .arg(name, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    ::close(fd);
    return true;
}

void Form1::FileDownloader_DowloadComplete()
{
    // Completion is announced once the download has been checked and installed.
}

// The button still reads Cancel while the message is open. Once it is dismissed the caption
// becomes Done, and the next click closes the window.
void Form1::ShowUpdateComplete()
{
    MsgBox(QStringLiteral("Patchwell Completed Successfully!"), vb::vbInformation, QStringLiteral("Success"));
    setStatus(QStringLiteral("Update is Complete!"), kBlue, 0);
    setButton(kDoneCaption, kBlack, false);
    setButtonStyle(3);
    Label->setEnabled(true);
    Text->setEnabled(true);
    ProgressBar->setValue(0);
}

// For refusals found between transfers, when nothing is running; that is why it does not call
// Cancel as FileDownloader_DownloadErrors does.
void Form1::ShowUpdateRefused(const QString &reason)
{
    MsgBox(reason, vb::vbCritical, QStringLiteral("Error"));
    ShowIdle();
}

void Form1::FileDownloader_DownloadErrors(const QString &strError)
{
    MsgBox(strError, vb::vbCritical, QStringLiteral("Error"));
    ShowIdle();
    // Ends the download that raised the error without a second message.
    FileDownloader->Cancel();
}

void Form1::FileDownloader_DownloadProgress(const QString &intPercent)
{
    if (!m_listPhase)
        ProgressBar->setValue(int(RoundHalfEven(Val(intPercent))));
}

// The test for Downloading keeps a late report from overwriting "Update Canceled!". Whole KB are
// shown, 2560 bytes as 2, and the label is touched only when its text changes. setText is used
// directly so that colour and frame stay as they are.
void Form1::FileDownloader_DownloadReceived(qint64 bytes)
{
    if (m_listPhase || !Downloading())
        return;
    const QString text =
        QStringLiteral("Now Downloading: %1 (%2 KB so far)").arg(m_downloadName, QLocale().toString(bytes / 1024));
    if (infoPanel1->text() != text)
        infoPanel1->setText(text);
}

void Form1::Form_QueryUnload() { FileDownloader->Cancel(); }

// m_unloaded is set first so that a RunUpdate still waiting in Download gives up when it gets
// control back. The cleaning is done by hand because the default ender never returns, so
// RunUpdate's guard would not run. With a replaced ender control does come back, and the guard
// runs as well.
void Form1::Form_Unload()
{
    m_unloaded = true;
    FileDownloader->Cancel();
    // Only files this window made: the download's transfer file and the staging folder.
    FileDownloader->DiscardTransferFile();
    m_staging.remove();
    processEnder()(0);
}

// The event is accepted before Form_Unload because that call normally ends the process. Cancel
// runs twice on each close, so a second call must do no harm.
void Form1::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
    Form_Unload();
}
