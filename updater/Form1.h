// The update window: the whole user interface of KalvetPatchwell. One button downloads the new
// version into the utility's folder, cancels a running download, and closes the window when it
// is done. The update server lists every file of the version with its SHA-256 digest; the list
// is trusted only when it carries the publisher's signature for the key in config.ini, or,
// without a key, when it comes over https. Every listed file is downloaded and checked before
// all of them are swapped in together.
#pragma once
#include "platform/color.h"
#include "platform/heldfolder.h"
#include "updater/FileDownloader.h"
#include "updater/ProgressBar.h"

#include <QWidget>
#include <functional>
#include <memory>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget *parent = nullptr);

    // Closing the window ends the process at once; tests put a recorder in its place.
    static void setProcessEnder(std::function<void(int)> ender);

    // The captions that are the window's state (blanks included).
    static const QString kIdleCaption;
    static const QString kCancelCaption;
    static const QString kDoneCaption;

    QLabel *infoPanel = nullptr;
    QGroupBox *Frame = nullptr;
    QPushButton *cmdUpdate = nullptr;
    ::ProgressBar *ProgressBar = nullptr;
    QLabel *infoPanel1 = nullptr;
    ::FileDownloader *FileDownloader = nullptr;
    QLabel *Label = nullptr;
    QLineEdit *Text = nullptr;

    // Appearance by the numbers the window sets: a 3-D style (3 inset, 0 flat) and, for the
    // button, an emphasis flag. Text colours are 0x00BBGGRR values.
    OleColor StatusForeColor() const { return m_statusColor; }
    OleColor ButtonForeColor() const { return m_buttonColor; }
    bool ButtonEmphasis() const { return m_buttonEmphasis; }
    int ButtonStyle() const { return m_buttonStyle; }

    void cmdUpdate_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FileDownloader_DowloadComplete();
    void FileDownloader_DownloadErrors(const QString &strError);
    void FileDownloader_DownloadProgress(const QString &intPercent);
    // A body without a length: the bytes so far in the status line, so the user sees it move.
    void FileDownloader_DownloadReceived(qint64 bytes);
    void Form_QueryUnload();
    void Form_Unload();

    // The downloads, the checks and the installation, after the button went to Cancel.
    void RunUpdate(const QString &url);
    // One download into the file `staged` of the staging folder; False when it failed or the
    // user cancelled or closed. maximumSize 0 keeps the downloader's own; quiet downloads leave
    // the bar alone.
    bool Download(const QString &url, const QString &staged, qint64 maximumSize, bool quiet);
    // An empty file of the release, made in the staging folder; False (and refused) when it cannot be.
    bool MakeEmptyFile(const QString &staged, const QString &name);
    void ShowUpdateComplete();
    void ShowUpdateRefused(const QString &reason);
    void ShowIdle();
    bool Downloading() const;

    void setStatus(const QString &caption, OleColor color, int style);
    void setButton(const QString &caption, OleColor color, bool emphasis);
    void setButtonStyle(int style);

    OleColor m_statusColor = 0;
    OleColor m_buttonColor = 0;
    bool m_buttonEmphasis = false;
    int m_buttonStyle = 0;
    bool m_listPhase = false;
    QString m_downloadName; // the file being downloaded, as the status line names it
    // The update's own folder inside the program folder, worked only through its descriptor.
    HeldFolder m_staging;
    bool m_unloaded = false;
    bool m_centred = false;
};
