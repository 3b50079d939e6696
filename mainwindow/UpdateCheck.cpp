// The update check and the start notices: the set-up switches read at every activation, the
// quick-start window at start-up, the periodic look for a newer version on the update server,
// its alert, and the Kalvet menu's "Patchwell" entry that hands over to the update utility.
#include "mainwindow/UpdateCheck.h"

#include "mainwindow/frmMain.h"

#include "core/Globals.h"
#include "core/ProgramVersion.h"
#include "core/SwitchFiles.h"
#include "core/mExtendedMsgBox.h"
#include "dialogs/FrmLinkmeter.h"
#include "dialogs/frmAlertWindow.h"
#include "dialogs/frmSplashShutDown.h"
#include "dialogs/frmToGetYou.h"
#include "mainwindow/UpdateCheckDownload.h"
#include "platform/apppath.h"
#include "platform/msgbox.h"
#include "updater/DownLoaderModule.h"
#include "updater/FileDownloader.h"
#include "updater/ListSignature.h"
#include "updater/UpdateServer.h"
#include "updater/VersionFiles.h"

#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTimer>

namespace {

struct UpdateCheckSchedule {
    // The first check about 22 s after the checks are switched on, then one every 288 s; a
    // check that finds the computer offline is tried again after the same wait as before it.
    int firstMs = 22500;
    int periodMs = 288000;
};

UpdateCheckSchedule &schedule()
{
    static UpdateCheckSchedule s;
    return s;
}

UpdateCheckLimits &limits()
{
    static UpdateCheckLimits l;
    return l;
}

// The version the last check's signed list of files names; empty when none verified.
QString &signedVersion()
{
    static QString version;
    return version;
}

const QString kVersionFileName = QStringLiteral("newVersion.txt");
const QString kVersionListFileName = QStringLiteral("newVersionFiles.txt");

QString cursorFile(const char *name)
{
    return QDir(AppPath()).filePath(QStringLiteral("AnimatedCursors/") + QString::fromLatin1(name));
}

} // namespace

UpdateCheck::UpdateCheck(frmMain *window) : QObject(window), m_window(window)
{
    ProgressBar = new QProgressBar(window);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->hide();

    // One shot per check: the check itself schedules the next, so the program sleeps between.
    CheckForUpdateTimer = new QTimer(window);
    CheckForUpdateTimer->setObjectName(QStringLiteral("CheckForUpdateTimer"));
    CheckForUpdateTimer->setSingleShot(true);
    connect(CheckForUpdateTimer, &QTimer::timeout, window, &frmMain::CheckForUpdateTimer_Timer);
}

void UpdateCheck::CancelForUnload()
{
    if (!m_bCheckingForUpdate)
        return;
    m_bUnloadAfterCheck = true;
    if (FileDownloader)
        FileDownloader->Cancel();
}

void UpdateCheck::SetUpdateCheckSchedule(int firstMs, int periodMs)
{
    schedule().firstMs = firstMs > 0 ? firstMs : UpdateCheckSchedule().firstMs;
    schedule().periodMs = periodMs > 0 ? periodMs : UpdateCheckSchedule().periodMs;
}

void UpdateCheck::SetUpdateCheckLimits(qint64 maxBytes, int deadlineMs)
{
    limits().maxBytes = maxBytes > 0 ? maxBytes : UpdateCheckLimits().maxBytes;
    limits().deadlineMs = deadlineMs > 0 ? deadlineMs : UpdateCheckLimits().deadlineMs;
}

void UpdateCheck::LoadSetups()
{
    ReadSetupSwitches(g.bIntroCheck, g.bUpdatesCheck);
    // Once on, the checks go on until the program ends; a later activation neither restarts
    // the wait nor starts a second schedule.
    if (g.bUpdatesCheck && !m_bUpdateChecksOn) {
        m_bUpdateChecksOn = true;
        CheckForUpdateTimer->start(schedule().firstMs);
    }
}

void UpdateCheck::CheckForUpdateTimer_Timer()
{
    // One check at a time; a check runs its downloads inside the event loop, where another
    // tick or a second call could otherwise start one on the same downloader.
    if (m_bCheckingForUpdate || m_window->IsUnloaded())
        return;
    m_bCheckingForUpdate = true;
    CheckForUpdateTimer->stop();

    if (FrmLinkmeter::instance()->Online()) {
        ProgressBar->setValue(0);
        if (!FileDownloader) {
            FileDownloader = new ::FileDownloader(m_window);
            FileDownloader->setObjectName(QStringLiteral("FileDownloader"));
        }
        const QString versionUrl = UpdateURL(kUpdateVersionPath);
        QString versionName = FileNameFromURL(versionUrl);
        if (versionName.isEmpty())
            versionName = kVersionFileName;
        // Only a version file this check brought in whole is compared; after a failed download
        // an older copy is not announced again.
        const bool haveVersion =
            DownloadSmallFile(*FileDownloader, versionUrl, QDir(AppPath()).filePath(versionName), limits());
        // With a publisher's key, only the version the signed list of files names is announced.
        signedVersion().clear();
        QByteArray list;
        if (!m_bUnloadAfterCheck
            && DownloadSmallFile(*FileDownloader, UpdateURL(kUpdateVersionFilesPath),
                                 QDir(AppPath()).filePath(kVersionListFileName), limits(), &list)
            && haveVersion && !m_bUnloadAfterCheck && !UpdatePublicKey().isEmpty()) {
            QByteArray signature;
            if (DownloadSmallFile(*FileDownloader, UpdateURL(kUpdateSignaturePath), QString(), limits(), &signature)
                && VerifyListSignature(list, signature, UpdatePublicKey()) == SignatureCheck::Valid) {
                QString error;
                const ReleaseList release = ParseReleaseList(list, &error);
                if (error.isEmpty())
                    signedVersion() = release.version;
            }
        }
        if (haveVersion && !m_bUnloadAfterCheck)
            CheckForUpdateVersion();
        m_bCheckedOnline = true;
    }

    m_bCheckingForUpdate = false;
    if (m_bUnloadAfterCheck) {
        // The window was closed while the check ran: its shutdown runs now, after the check.
        m_window->Unload();
        return;
    }
    CheckForUpdateTimer->start(m_bCheckedOnline ? schedule().periodMs : schedule().firstMs);
}

void UpdateCheck::CheckForUpdateVersion()
{
    try {
        QFile file(QDir(AppPath()).filePath(kVersionFileName));
        if (!file.open(QIODevice::ReadOnly))
            return;
        sNewVersion = LastVersionLine(file.read(limits().maxBytes + 1));
        sCurrentVersion = RunningVersionText();
        if (!IsNewerVersion(sNewVersion, sCurrentVersion))
            return;
        // An unsigned version file cannot announce what the publisher's signed list does not name.
        if (!UpdatePublicKey().isEmpty() && CompareVersions(sNewVersion, signedVersion()) != 0)
            return;
        // Each check that finds it announces it again, as long as the server offers it.
        AlertWindow();
        g.bUpdateAvailable = true;
    } catch (...) {
        // The check ends silently.
    }
}

void UpdateCheck::AlertWindow()
{
    auto *alert = new frmAlertWindow;
    const QString message =
        QStringLiteral("Kalvet Update Center\r\n") + QString(40, QLatin1Char('-'))
        + QStringLiteral("\r\nNew Version is Available!\r\nClick: Patchwell for\r\nNew Version Download!");
    lAlertColor = 0x00C8FFC8;
    alert->DisplayMessage(message, 5, false, true, true, lAlertColor);
}

void UpdateCheck::ShowStartInfo()
{
    try {
        ReadStartInfo(g.bStartInfo);
        if (g.bStartInfo)
            frmToGetYou::instance()->showModeless();
    } catch (...) {
        // Nothing is shown.
    }
}

bool frmMain::StartInfoWillShow()
{
    bool startInfo = g.bStartInfo;
    try {
        ReadStartInfo(startInfo);
    } catch (...) {
        return false; // ShowStartInfo shows nothing either
    }
    return startInfo;
}

void UpdateCheck::mnuPatchwell_Click()
{
    if (!g.bUpdateAvailable) {
        ExtendedMsgBox(QStringLiteral("   No New Updates Are Available!\r\n"), vb::vbOKOnly | vb::vbInformation,
                       QStringLiteral("Kalvet - No New Updates Are Available!"), QPixmap(), cursorFile("del2.ani"));
        return;
    }
    const QString rule(81, QLatin1Char('-'));
    const QString prompt = QStringLiteral("Updated Version of Kalvet is Available!\r\n") + rule
                           + QStringLiteral("\r\nKalvet Patchwell is an independent application\r\n"
                                            "and will load as a separate program! In order to avoid  \r\n"
                                            "control conflicts Kalvet must shut down!\r\n")
                           + rule
                           + QStringLiteral("\r\n\r\nDo you want to close Kalvet and update your version?\r\n\r\n\r\n");
    const int answer =
        ExtendedMsgBox(prompt, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2,
                       QStringLiteral("Close Kalvet and Update your System?"), QPixmap(), cursorFile("delBlue.ani"));
    if (answer == vb::vbYes) {
        frmSplashShutDown::instance(m_window)->showModeless();
        m_window->hide();
    } else {
        ExtendedMsgBox(QStringLiteral("   System Update was Canceled!\r\n"), vb::vbOKOnly | vb::vbInformation,
                       QStringLiteral("Kalvet - System Update was Canceled!"), QPixmap(),
                       cursorFile("digitalAddress.ani"));
    }
}
