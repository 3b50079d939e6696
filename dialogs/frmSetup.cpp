/*
 * Fills two check boxes from a file and writes them back when the user accepts. The constructor
 * lays out the controls and then loads the switches into g and the boxes. Done copies the boxes
 * into locals, writes those, and only after a successful write updates g and closes. A static
 * guarded pointer holds the shared window; closing clears it, so the next request builds and loads
 * a fresh one.
 */
#include "dialogs/frmSetup.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/SwitchFiles.h"
#include "core/basError.h"
#include "dialogs/SSPanel.h"
#include "platform/units.h"
#include "platform/modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

namespace {
// QPointer turns null by itself when the window is deleted, so a deleted window is not handed out.
QPointer<frmSetup> &shared()
{
    static QPointer<frmSetup> instance;
    return instance;
}

// A box's state taken into a switch; a box in neither state leaves the switch alone.
void takeBox(const QCheckBox *box, bool &value)
{
    if (box->checkState() == Qt::Checked)
        value = true;
    else if (box->checkState() == Qt::Unchecked)
        value = false;
}
} // namespace

frmSetup::frmSetup(QWidget *parent) : QDialog(parent)
{
    buildWindow();
    Form_Load();
}

frmSetup *frmSetup::instance()
{
    // Made without a parent, so no owner deletes it. WA_DeleteOnClose frees it, and a pointer got
    // from here must not be kept past a close.
    if (!shared())
        shared() = new frmSetup;
    return shared();
}

frmSetup *frmSetup::existing() { return shared(); }

void frmSetup::showModeless() { ShowModeless(*this); }

void frmSetup::buildWindow()
{
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Kalvet - General Setup"));
    setWindowIcon(ProgramIcon());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    // A set-up window closed while the main window sits in the notification area must not end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setModal(false);
    setFixedSize(TwipsToPixelsSize(4830, 3015));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    pnlHeader = new SSPanel(QStringLiteral("General Setup"), this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    QFont bold = font;
    bold.setBold(true);
    bold.setPointSizeF(9.75);
    pnlHeader->setFont(bold);
    pnlHeader->setGeometry(TwipsToPixelsRect(120, 120, 4590, 600));

    UpdatesCheck = new QCheckBox(QStringLiteral("Check for UPDATES  when started"), this);
    UpdatesCheck->setObjectName(QStringLiteral("UpdatesCheck"));
    UpdatesCheck->setIcon(QIcon(QStringLiteral(":/images/setup_updates.svg")));
    UpdatesCheck->setGeometry(TwipsToPixelsRect(360, 960, 4230, 420));

    IntroCheck = new QCheckBox(QStringLiteral("Skip Introduction"), this);
    IntroCheck->setObjectName(QStringLiteral("IntroCheck"));
    IntroCheck->setIcon(QIcon(QStringLiteral(":/images/setup_intro.svg")));
    IntroCheck->setGeometry(TwipsToPixelsRect(360, 1500, 4230, 420));

    cmdDone = new QPushButton(QStringLiteral("Done"), this);
    cmdDone->setObjectName(QStringLiteral("cmdDone"));
    cmdDone->setGeometry(TwipsToPixelsRect(3390, 2400, 1320, 420));
    cmdDone->setDefault(true);
    connect(cmdDone, &QPushButton::clicked, this, &frmSetup::cmdDone_Click);

    // rect() starts at (0, 0), so subtracting its centre gives the top left corner that centres
    // the window.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmSetup::Form_Load() { LoadSetups(); }

void frmSetup::LoadSetups()
{
    ReadSetupSwitches(g.bIntroCheck, g.bUpdatesCheck);
    IntroCheck->setCheckState(g.bIntroCheck ? Qt::Checked : Qt::Unchecked);
    UpdatesCheck->setCheckState(g.bUpdatesCheck ? Qt::Checked : Qt::Unchecked);
}

bool frmSetup::SaveData()
{
    // The locals start from the current switches, so a box that takeBox skips keeps its old value,
    // and g stays untouched until the write has succeeded.
    bool updates = g.bUpdatesCheck;
    bool intro = g.bIntroCheck;
    takeBox(UpdatesCheck, updates);
    takeBox(IntroCheck, intro);
    // A choice that could not be written is reported; the switches and the boxes stay as they are.
    SwitchFileError error;
    // Intro comes before updates here; both are bool, so swapped arguments would still compile.
    if (!WriteSetupSwitches(intro, updates, &error)) {
        ReportError(0, QVariant::fromValue(qlonglong(error.number)), error.description,
                    QStringLiteral("Tovrin - frmSetup.SaveData"));
        return false;
    }
    g.bUpdatesCheck = updates;
    g.bIntroCheck = intro;
    return true;
}

void frmSetup::cmdDone_Click()
{
    // The window stays open with its choice when the choice was not saved.
    if (SaveData())
        close();
}

// QDialog's own reject would hide the window without closeEvent running, and the shared pointer
// would stay set.
void frmSetup::reject() { close(); }

// Deletion on close is deferred, so the pointer is cleared here at once; otherwise instance()
// could still return the closing window. The base closeEvent is left out because it calls
// reject(), which here is close() again.
void frmSetup::closeEvent(QCloseEvent *event)
{
    // Unloading: the next opening starts afresh from the file.
    if (shared() == this)
        shared() = nullptr;
    event->accept();
}
