#include "updater/Form1.h"

#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "platform/propertybag.h"
#include "updater/DownLoaderModule.h"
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
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include <cstdio>
#include <cstdlib>

const QString Form1::kIdleCaption = QString(9, QLatin1Char(' ')) + QStringLiteral("Patchwell");
const QString Form1::kCancelCaption = QString(7, QLatin1Char(' ')) + QStringLiteral("Cancel");
const QString Form1::kDoneCaption = QString(6, QLatin1Char(' ')) + QStringLiteral("Done");

namespace {
const QString kStatusIdle = QStringLiteral("Update Information");
constexpr OleColor kRed = 0x000000FF;
constexpr OleColor kBlue = 0x00FF0000;
constexpr OleColor kBlack = 0;

std::function<void(int)> &processEnder()
{
    static std::function<void(int)> ender = [](int code) { std::_Exit(code); };
    return ender;
}

void setForeColor(QWidget *w, QPalette::ColorRole role, OleColor color)
{
    QPalette pal = w->palette();
    pal.setColor(role, ToQColor(color, pal));
    w->setPalette(pal);
}
} // namespace

void Form1::setProcessEnder(std::function<void(int)> ender)
{
    processEnder() = std::move(ender);
}

Form1::Form1(QWidget *parent) : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                                                   | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("Kalvet - Patchwell"));
    setFixedSize(TwipsToPixelsSize(5745, 3585));
    setWindowIcon(QIcon(QStringLiteral(":/images/patchwell_update.svg")));

    infoPanel = new QLabel(this);
    infoPanel->setObjectName(QStringLiteral("infoPanel"));
    infoPanel->setGeometry(TwipsToPixelsRect(120, 120, 5475, 1560));
    infoPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    infoPanel->setFont(QFont(QStringLiteral("Verdana")));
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

    ProgressBar = new ::ProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(TwipsToPixelsRect(240, 2040, 3135, 375));
    {
        QFont barFont(QStringLiteral("MS Sans Serif"));
        barFont.setPointSizeF(8.25);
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

    // Kept out of sight below the client area: they only hold the address.
    Label = new QLabel(QStringLiteral("File URL:"), this);
    Label->setGeometry(TwipsToPixelsRect(240, 4440, 735, 255));
    Label->setVisible(false);
    Text = new QLineEdit(this);
    Text->setGeometry(TwipsToPixelsRect(960, 4320, 4575, 285));
    Text->setVisible(false);
    Text->setText(UpdateURL(kUpdateProgramPath));

    setButton(kIdleCaption, kBlack, false);
    setButtonStyle(0);
}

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

void Form1::setStatus(const QString &caption, OleColor color, int style)
{
    infoPanel1->setText(caption);
    m_statusColor = color;
    m_statusStyle = style;
    setForeColor(infoPanel1, QPalette::WindowText, color);
    infoPanel1->setFrameStyle(QFrame::Panel | (style == 3 ? QFrame::Sunken : QFrame::Raised));
}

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

bool Form1::Downloading() const
{
    const QString caption = cmdUpdate->text();
    return caption != kIdleCaption && caption != kDoneCaption;
}

QString Form1::StagingPath() const
{
    return QDir(AppPath()).filePath(kUpdatedProgramName + QStringLiteral(".download"));
}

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
    setButton(kCancelCaption, kRed, true);
    setStatus(QStringLiteral("Now Downloading: Kalvet.exe"), vbcolor::vbButtonText, 3);
    ProgressBar->setValue(0);
    RunUpdate(url);
}

void Form1::RunUpdate(const QString &url)
{
    // The program goes to a staging file first; the installed one is replaced only after the
    // digest check. Errors and cancels have already set the window when a call returns False.
    const QString staging = StagingPath();
    m_listPhase = false;
    if (!FileDownloader->DownloadFile(url, staging) || m_unloaded || !Downloading()) {
        QFile::remove(staging);
        return;
    }

    // The digest list comes from the same server as the program.
    m_listPhase = true;
    const QString listUrl = QUrl(url).resolved(QUrl(kUpdateVersionFilesPath)).toString();
    const QString listFile = QDir(AppPath()).filePath(QStringLiteral("newVersionFiles.txt"));
    const bool listed = FileDownloader->DownloadFile(listUrl, listFile);
    m_listPhase = false;
    if (!listed || m_unloaded || !Downloading()) {
        QFile::remove(staging);
        return;
    }

    const QString name = FileNameFromURL(url);
    const QString expected = ListedDigest(listFile, {name, kUpdatedProgramName});
    if (expected.isEmpty()) {
        QFile::remove(staging);
        ShowUpdateRefused(QStringLiteral("The update was not installed: the update server lists no SHA-256 digest for ")
                          + (name.isEmpty() ? kUpdatedProgramName : name) + QStringLiteral("."));
        return;
    }
    if (FileSha256(staging) != expected) {
        QFile::remove(staging);
        ShowUpdateRefused(QStringLiteral("The update was not installed: the SHA-256 digest of the downloaded file "
                                         "does not match the one the update server lists."));
        return;
    }
    const QString installed = QDir(AppPath()).filePath(kUpdatedProgramName);
    QFile::setPermissions(staging, QFile::permissions(staging) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    if (::rename(QFile::encodeName(staging).constData(), QFile::encodeName(installed).constData()) != 0) {
        QFile::remove(staging);
        ShowUpdateRefused(QStringLiteral("Cannot write file to disk.\r\rError 75: Path/File access error"));
        return;
    }
    ShowUpdateComplete();
}

void Form1::FileDownloader_DowloadComplete()
{
    // Completion is announced once the download has been checked and installed.
}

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

void Form1::Form_QueryUnload()
{
    FileDownloader->Cancel();
}

void Form1::Form_Unload()
{
    m_unloaded = true;
    FileDownloader->Cancel();
    // Only files this window made: the download's transfer file and the staging copy.
    FileDownloader->DiscardTransferFile();
    QFile::remove(StagingPath());
    processEnder()(0);
}

void Form1::closeEvent(QCloseEvent *event)
{
    Form_QueryUnload();
    event->accept();
    Form_Unload();
}
