/*
 * Builds a fixed-size Yes/No question with an optional check box and keeps the answer in
 * m_cancelled and m_deleteItems, for the opener to read once ShowModal() returns. The constructor
 * lays everything out and ends with Form_Load(), which starts from a cancelled answer. From there
 * just the Yes handler turns the answer into a confirmation. Both button handlers copy the
 * cancelled state to g.bCancelled, which is shared with code outside the dialog.
 */
#include "dialogs/frmDelete.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/ErrorTrap.h"
#include "platform/modal.h"
#include "platform/units.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

const QString kLocation = QStringLiteral("Tovrin - frmDelete.");

// Layout numbers are in twips; at 15 twips to the pixel, 240 becomes 16.
int px(int twips) { return TwipsToPixels(double(twips)); }

} // namespace

frmDelete::frmDelete(const QString &question, bool offerItems, bool deleteItems, QWidget *parent)
    : QDialog(parent), m_deleteItems(deleteItems)
{
    setObjectName(QStringLiteral("frmDelete"));
    setWindowTitle(QStringLiteral("Delete Confirmation"));
    // Fixed border, no taskbar button of its own.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsSize(6255, 1905));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    setFont(font);

    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(px(240), px(240), 32, 32);
    imgIcon->setPixmap(ProgramIconPixmap(32));
    lblQuestion = new QLabel(question, this);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblQuestion->setWordWrap(true);
    lblQuestion->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblQuestion->setGeometry(px(960), px(240), px(5055), px(840));
    chkDeleteImages = new QCheckBox(QStringLiteral("&Delete the category's corresponding items"), this);
    chkDeleteImages->setObjectName(QStringLiteral("chkDeleteImages"));
    chkDeleteImages->setGeometry(px(960), px(1140), px(5055), px(255));
    chkDeleteImages->setVisible(offerItems);
    cmdOK = new QPushButton(QStringLiteral("&Yes"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(px(3660), px(1470), px(1170), px(345));
    cmdCancel = new QPushButton(QStringLiteral("&No"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(px(4920), px(1470), px(1170), px(345));
    connect(cmdOK, &QPushButton::clicked, this, &frmDelete::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDelete::cmdCancel_Click);

    // rect().center() is half the dialog's size, so this needs the fixed size set above; without a
    // screen the placing is left to the system.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes last because it writes to the check box, which must exist by then.
    Form_Load();
}

void frmDelete::Form_Load()
{
    trapped(kLocation + QStringLiteral("Form_Load"), [this] {
        chkDeleteImages->setChecked(m_deleteItems);
        // Esc and the title bar's close button reach neither click handler, so the answer has to
        // be No before the user does anything.
        m_cancelled = true;
        g.bCancelled = true;
    });
}

void frmDelete::ShowModal() { RunModal(*this); }

void frmDelete::cmdOK_Click()
{
    trapped(kLocation + QStringLiteral("cmdOK_Click"), [this] {
        m_cancelled = false;
        g.bCancelled = false;
        // Taken even when the box was not offered: it still shows the setting, which then stays.
        m_deleteItems = chkDeleteImages->isChecked();
        hide();
        accept();
    });
}

void frmDelete::cmdCancel_Click()
{
    trapped(kLocation + QStringLiteral("cmdCancel_Click"), [this] {
        // m_deleteItems is left alone, so a tick changed before No is dropped.
        m_cancelled = true;
        g.bCancelled = true;
        hide();
        reject();
    });
}
