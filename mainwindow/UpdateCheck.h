// The update check and the start notices of the main window: the set-up switches read at every
// activation, the quick-start window at start-up, the periodic look for a newer version on the
// update server, its alert, and the Kalvet menu's "Patchwell" entry that hands over to the update
// utility. The check owns its timer, its downloader and the window's progress bar.
#pragma once
#include <QObject>
#include <QString>

class frmMain;
class FileDownloader;
class QProgressBar;
class QTimer;

class UpdateCheck : public QObject {
public:
    explicit UpdateCheck(frmMain *window);

    // The check's waits (first check, then every period) and the cap and deadline of each of
    // its downloads; 0 keeps the usual value.
    static void SetUpdateCheckSchedule(int firstMs, int periodMs);
    static void SetUpdateCheckLimits(qint64 maxBytes, int deadlineMs);

    void LoadSetups();
    // One look for a newer version on the update server (the update timer's tick).
    void CheckForUpdateTimer_Timer();
    void CheckForUpdateVersion();
    void AlertWindow();
    void ShowStartInfo();
    void mnuPatchwell_Click();

    // True while a check runs: its downloads run the event loop.
    bool IsChecking() const { return m_bCheckingForUpdate; }
    // Stops a running check's download; the check then runs the window's shutdown.
    void CancelForUnload();

    // The version the last check read, the running one, and the colour of the alert.
    QString newVersion() const { return sNewVersion; }
    QString currentVersion() const { return sCurrentVersion; }
    quint32 alertColor() const { return lAlertColor; }

private:
    frmMain *m_window;
    QTimer *CheckForUpdateTimer = nullptr;
    QProgressBar *ProgressBar = nullptr;
    ::FileDownloader *FileDownloader = nullptr; // made when the check first downloads
    QString sNewVersion;
    QString sCurrentVersion;
    quint32 lAlertColor = 0;
    bool m_bUpdateChecksOn = false;    // LoadSetups has started the checks
    bool m_bCheckingForUpdate = false; // a check is running (its downloads run the event loop)
    bool m_bCheckedOnline = false;     // a check has found the computer online
    bool m_bUnloadAfterCheck = false;  // the window was closed during a check
};
