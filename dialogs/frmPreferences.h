// The preferences dialog: edits a copy of the user settings it is given and takes a one-time
// request to compact the database at the next exit. The opener keeps what an OK hands back.
#pragma once
#include "core/Globals.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

class frmPreferences : public QDialog {
    Q_OBJECT
public:
    // settings: the settings to edit; compactRequested: whether the compaction at the next exit
    // has been asked for already in this run.
    frmPreferences(const Settings &settings, bool compactRequested, QWidget *parent = nullptr);

    // The settings given, with what the user set in their place after an OK.
    const Settings &settings() const { return m_settings; }

signals:
    // The user asked for the one-time compaction at the next exit (after its message was shown).
    // The request stands even when the dialog is then cancelled.
    void compactionRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void txtWidth_Change();
    void txtHeight_Change();
    void txtWidth_Validate();
    void txtHeight_Validate();
    void txtFrameRate_Validate();
    void vsbWidth_Change();
    void vsbHeight_Change();
    void vsbFrameRate_Change();
    void chkRatio_Click();
    void cmdCompact_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    void buildWindow();
    void Form_Load();
    void LoadPreferences();
    // False (after saying why) when a number box holds no whole number of its range; then
    // nothing has been stored.
    bool CheckNumbers();
    void SavePreferences();
    void UpdateRatio(QLineEdit *source);

    bool mbLoading = false;
    bool mbUpdating = false;
    Settings m_settings;
    bool m_compactRequested = false;

    QFrame *picBanner = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblSubtitle = nullptr;
    QLabel *imgIcon = nullptr;
    QLabel *Image1 = nullptr;
    QFrame *lneTop = nullptr;

    QGroupBox *fraGeneral = nullptr;
    QCheckBox *chkRunOnStartup = nullptr;
    QCheckBox *chkMinimize = nullptr;
    QGroupBox *fraDatabase = nullptr;
    QCheckBox *chkCompact = nullptr;
    QPushButton *cmdCompact = nullptr;
    QGroupBox *fraImage = nullptr;
    QCheckBox *chkDeleteImport = nullptr;
    QCheckBox *chkDeleteExport = nullptr;
    QGroupBox *fraDimensions = nullptr;
    QLabel *lblWidth = nullptr;
    QLineEdit *txtWidth = nullptr;
    QScrollBar *vsbWidth = nullptr;
    QLabel *lblHeight = nullptr;
    QLineEdit *txtHeight = nullptr;
    QScrollBar *vsbHeight = nullptr;
    QCheckBox *chkRatio = nullptr;
    QGroupBox *fraSlideShow = nullptr;
    QLabel *lblMilliSecs = nullptr;
    QLineEdit *txtFrameRate = nullptr;
    QScrollBar *vsbFrameRate = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

// Copies the settings that the preferences dialog edits, and only those, from one set into another.
void CopyPreferences(const Settings &from, Settings &to);
