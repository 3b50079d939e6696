/*
 * Asks which items to rename and how, then gives them titles made of a base name and a running
 * number. The constructor builds the controls and then loads their start state. While the user
 * types, the change handlers rebuild the preview, and the index box is validated when it loses the
 * focus. OK collects the candidates, sets web links aside, asks before renaming the whole
 * catalogue, and hands the titles to RenameItems through callbacks. The outcome is left in
 * m_cancelled and the global g.bCancelled, and the window is hidden, not closed, so the caller can
 * still read it.
 */
#include "dialogs/frmNameWizard.h"

#include "dialogs/DialogFrame.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/DocumentItem.h"
#include "core/basMain.h"
#include "dialogs/SpinScrollBar.h"
#include "core/IMainWindow.h"
#include "core/ErrorTrap.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/units.h"
#include "platform/vbconv.h"

#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

namespace {

// Prefix of the location text handed to trapped(); each handler adds its own name, so an error
// report tells where it arose.
const QString kLocation = QStringLiteral("Tovrin - frmNameWizard.");

// "0000": a number with at least four digits; text that is no number stays as it is.
QString FormatIndex(const QString &text)
{
    // An empty or half-typed index reaches the preview unchanged instead of turning into 0000.
    if (text.isEmpty() || !IsNumeric(text))
        return text;
    // "7" becomes "0007". A fraction is rounded first, with halves going to the even neighbour, so
    // 2.5 would give 0002.
    return FormatZeroPadded(qint64(RoundHalfEven(Val(text))), 4);
}

} // namespace

// An explicit parent wins, then the main window's widget; with neither, the dialog stands alone.
// Form_Load uses the controls, so buildWindow has to run first.
frmNameWizard::frmNameWizard(IMainWindow *main, QWidget *parent)
    : QDialog(parent ? parent
              : main ? main->mainWidget()
                     : nullptr),
      m_main(main)
{
    buildWindow();
    Form_Load();
}

// Adds no separator of its own: the hyphen in "Item-" belongs to the base name. Number 7 gives
// Item-0007, and 12345 gives Item-12345, since four is only the minimum width.
QString frmNameWizard::ItemTitle(const QString &baseName, qint64 number)
{
    return baseName + FormatZeroPadded(number, 4);
}

// The window size is given in twips, 15 to the pixel at 96 dpi, so 6615 by 4530 is 441 by 302
// pixels; the children are placed in pixels. Many positions derive from width() and height(), so
// the size must be set before them.
void frmNameWizard::buildWindow()
{
    const QFont font =
        SetUpFixedDialog(this, QStringLiteral("frmNameWizard"), QStringLiteral("Item Naming Wizard"), 6615, 4530);

    picBanner = MakeWhiteBanner(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    lblTitle = new QLabel(QStringLiteral("Item Naming Wizard"), picBanner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font;
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setGeometry(12, 9, width() - 70, 16);
    lblSubtitle = new QLabel(
        QStringLiteral("Automatically rename stored files using the naming convention defined below."), picBanner);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    // Two lines where the font runs wide.
    lblSubtitle->setWordWrap(true);
    lblSubtitle->setGeometry(28, 25, width() - 80, 28);
    imgIcon = new QLabel(picBanner);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(width() - 44, 12, 32, 32);
    imgIcon->setPixmap(ProgramIconPixmap(32));
    lneTop = new QFrame(this);
    lneTop->setObjectName(QStringLiteral("lneTop"));
    lneTop->setFrameShape(QFrame::HLine);
    lneTop->setFrameShadow(QFrame::Sunken);

    fraStepSelection = new QGroupBox(QStringLiteral("Included Items"), this);
    fraStepSelection->setObjectName(QStringLiteral("fraStepSelection"));
    fraStepSelection->setGeometry(8, 64, width() - 16, 66);
    optSelectedImages = new QRadioButton(QStringLiteral("Convert &selected items"), fraStepSelection);
    optSelectedImages->setObjectName(QStringLiteral("optSelectedImages"));
    optSelectedImages->setGeometry(12, 20, 240, 18);
    optAllImages = new QRadioButton(QStringLiteral("Convert &all items"), fraStepSelection);
    optAllImages->setObjectName(QStringLiteral("optAllImages"));
    optAllImages->setGeometry(12, 40, 240, 18);
    // The default for a wizard opened without a selection. Both radio buttons share one group box,
    // so Qt clears this one when Form_Load checks the other.
    optAllImages->setChecked(true);
    Image1 = new QLabel(fraStepSelection);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(fraStepSelection->width() - 44, 20, 32, 32);
    Image1->setPixmap(ProgramIconPixmap(32));

    fraName = new QGroupBox(QStringLiteral("Naming Convention"), this);
    fraName->setObjectName(QStringLiteral("fraName"));
    fraName->setGeometry(8, 136, width() - 16, 118);
    txtBaseName = new QLineEdit(QStringLiteral("Item-"), fraName);
    txtBaseName->setObjectName(QStringLiteral("txtBaseName"));
    txtBaseName->setMaxLength(250);
    lblBase = new QLabel(QStringLiteral("&Base name:"), fraName);
    lblBase->setObjectName(QStringLiteral("lblBase"));
    lblBase->setBuddy(txtBaseName);
    lblBase->setGeometry(12, 27, 76, 16);
    txtBaseName->setGeometry(90, 24, 220, 21);
    txtIndex = new QLineEdit(QStringLiteral("1"), fraName);
    txtIndex->setObjectName(QStringLiteral("txtIndex"));
    // Four characters allow a start of up to 9999, the upper end of the scroll bar. The numbers of
    // a run may still go past it: 9999 is followed by 10000.
    txtIndex->setMaxLength(4);
    txtIndex->setAlignment(Qt::AlignCenter);
    lblIndex = new QLabel(QStringLiteral("&Index:"), fraName);
    lblIndex->setObjectName(QStringLiteral("lblIndex"));
    lblIndex->setBuddy(txtIndex);
    lblIndex->setGeometry(12, 55, 76, 16);
    txtIndex->setGeometry(90, 52, 52, 21);
    vsbIndex = new SpinScrollBar(0, 9999, 1, fraName);
    vsbIndex->setObjectName(QStringLiteral("vsbIndex"));
    vsbIndex->setGeometry(142, 52, 16, 21);
    lblPreviewTitle = new QLabel(QStringLiteral("Preview:"), fraName);
    lblPreviewTitle->setObjectName(QStringLiteral("lblPreviewTitle"));
    lblPreviewTitle->setGeometry(12, 86, 76, 16);
    // Written out by hand because no signal is connected yet, so the start texts of the two boxes
    // do not run UpdatePreview. It has to match "Item-" and 1.
    lblPreview = new QLabel(QStringLiteral("Item-0001"), fraName);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setTextFormat(Qt::PlainText); // shows what the user types
    lblPreview->setGeometry(90, 86, fraName->width() - 150, 16);
    Image2 = new QLabel(fraName);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(fraName->width() - 44, 20, 32, 32);
    Image2->setPixmap(ProgramIconPixmap(32));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    // Cancel is placed from the right edge and OK from Cancel: with a width of 441, Cancel starts
    // at 357 and ends 8 pixels short of the edge, and OK starts at 275.
    cmdCancel->setGeometry(width() - 84, height() - 34, 76, 24);
    cmdOK->setGeometry(cmdCancel->x() - 82, cmdCancel->y(), 76, 24);

    InstallNumericKeyFilter(txtIndex, false, false);
    // Lets eventFilter see the focus leaving the box, which is what starts the validation.
    txtIndex->installEventFilter(this);
    // Connected last, so that filling the controls above runs none of the handlers.
    connect(txtBaseName, &QLineEdit::textChanged, this, [this] { txtBaseName_Change(); });
    connect(txtIndex, &QLineEdit::textChanged, this, [this] { txtIndex_Change(); });
    connect(vsbIndex, &QScrollBar::valueChanged, this, [this] { vsbIndex_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Runs at each showing, so a wizard that was hidden and shown again is centred anew on the primary
// screen.
void frmNameWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Any loss of focus counts, a switch to another program included. The event is passed on
// afterwards, so the box still handles its own focus change.
bool frmNameWizard::eventFilter(QObject *watched, QEvent *event)
{
    // The index box is checked as the focus leaves it.
    if (watched == txtIndex && event->type() == QEvent::FocusOut)
        txtIndex_Validate();
    return QDialog::eventFilter(watched, event);
}

void frmNameWizard::Form_Load()
{
    trapped(kLocation + QStringLiteral("Form_Load"), [this] {
        PlaceSeparatorLine(lneTop, PixelsToTwips(picBanner->height()), PixelsToTwips(width()));
        // Without a main window or a selection, the option is switched off and "all items" stays
        // checked.
        if (m_main && !m_main->selectedItemIDs().isEmpty())
            optSelectedImages->setChecked(true);
        else
            optSelectedImages->setEnabled(false);
        // Cancelled is the starting state, so closing the window by any way other than a finished
        // rename counts as a cancel.
        m_cancelled = true;
        g.bCancelled = true;
    });
}

void frmNameWizard::UpdatePreview()
{
    // Joins the base name and the index just as ItemTitle does, but works from the raw text so
    // that unfinished input can be shown too.
    trapped(kLocation + QStringLiteral("UpdatePreview"),
            [this] { lblPreview->setText(txtBaseName->text() + FormatIndex(txtIndex->text())); });
}

void frmNameWizard::txtBaseName_Change() { UpdatePreview(); }

void frmNameWizard::txtIndex_Change()
{
    trapped(kLocation + QStringLiteral("txtIndex_Change"), [this] {
        if (!mbUpdating)
            UpdatePreview();
    });
}

// The preview is refreshed again here because txtIndex_Change skips text that is written while
// mbUpdating is set.
void frmNameWizard::txtIndex_Validate()
{
    trapped(kLocation + QStringLiteral("txtIndex_Validate"), [this] {
        ValidateSpinControl(txtIndex, vsbIndex, mbUpdating);
        if (!mbUpdating)
            UpdatePreview();
    });
}

void frmNameWizard::vsbIndex_Change()
{
    trapped(kLocation + QStringLiteral("vsbIndex_Change"), [this] {
        // Qt delivers textChanged inside setText, so the flag is needed only around that one call.
        mbUpdating = true;
        txtIndex->setText(QString::number(vsbIndex->value()));
        mbUpdating = false;
    });
}

void frmNameWizard::cmdCancel_Click()
{
    m_cancelled = true;
    g.bCancelled = true;
    hide();
}

// `ended` becomes true only at the very end of the trapped body. After an error, or a No to the
// question, it stays false and the wizard remains open with the user's input.
void frmNameWizard::cmdOK_Click()
{
    bool ended = false;
    trapped(kLocation + QStringLiteral("cmdOK_Click"), [this, &ended] {
        // Raised inside the trap, so a closed catalogue is reported like any other error before an
        // item is touched.
        if (!CatalogueIsOpen())
            raiseError(vberr::ObjectNotSet);
        const bool allItems = !optSelectedImages->isChecked();
        // The ID list is filled only for a selection; for all items it stays empty and the second
        // argument decides.
        const QList<RenameCandidate> rows =
            RenameCandidates(m_main && !allItems ? m_main->selectedItemIDs() : QStringList(), allItems);
        const qint64 start = CLng(Val(txtIndex->text()));

        // A web link's title is its address: a new name would lose it for good, so links keep theirs.
        int linksLeftOut = 0;
        // Keeps the order of the rows, and links take no number: with item, link, item and a start
        // of 1, the two items become 0001 and 0002.
        QStringList toRename;
        for (const RenameCandidate &row : rows) {
            if (row.isWebLink)
                ++linksLeftOut;
            else
                toRename << row.id;
        }
        // Every item of the catalogue is more than the user can see from one category: asked once,
        // with the count of the items that will be renamed.
        if (allItems && !toRename.isEmpty()) {
            QString question =
                QStringLiteral("All %1 items of the catalogue, in every category, will be given new names, "
                               "not only the items of the selected category.")
                    .arg(toRename.size());
            if (linksLeftOut > 0)
                question +=
                    linksLeftOut == 1
                        ? QStringLiteral(" The web link keeps its title: a web link's title is its address.")
                        : QStringLiteral(" The %1 web links keep their titles: a web link's title is its address.")
                              .arg(linksLeftOut);
            question += QStringLiteral("\r\n\r\nDo you want to rename all %1 items?").arg(toRename.size());
            // No is the default button, so pressing Enter by reflex renames nothing. The return
            // leaves only the trapped body, with `ended` still false.
            if (MsgBox(question, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral("Rename Items"))
                != vb::vbYes)
                return;
        }
        // Three cases follow: no candidates at all gives a message, links alone skip the renaming
        // and leave the cancelled state as it was, and anything else is renamed.
        bool failed = false;
        if (toRename.isEmpty() && linksLeftOut == 0) {
            MsgBox(QStringLiteral("There were no items found in the database to rename."), vb::vbExclamation,
                   QStringLiteral("Rename Items"));
        } else if (!toRename.isEmpty()) {
            // Item by item: a failed rename is reported and the others go on.
            const QString base = txtBaseName->text();
            SetHourglassPointer();
            // The title depends only on the index: with a start of 5, index 0 gives 0005 and index
            // 2 gives 0007. The last callback lets the windows repaint during a long run but holds
            // back user input, so OK cannot be clicked a second time meanwhile.
            RenameItems(
                toRename, [&](int i) { return ItemTitle(base, start + i); }, [&](int) { failed = true; },
                [](int) {
                    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                    return true;
                });
            SetDefaultPointer();
            // Cleared even when some renames failed, because others may have gone through and the
            // caller's list would then be out of date.
            m_cancelled = false;
            g.bCancelled = false;
        }
        // Both reports: the failure, then the links that were never to be renamed.
        if (failed)
            MsgBox(QStringLiteral("An error occurred renaming one or more items."), vb::vbCritical,
                   QStringLiteral("Rename Items"));
        if (linksLeftOut > 0)
            MsgBox(linksLeftOut == 1 ? QStringLiteral("1 web link was left out: a web link's title is its address.")
                                     : QStringLiteral("%1 web links were left out: a web link's title is its address.")
                                           .arg(linksLeftOut),
                   vb::vbInformation, QStringLiteral("Rename Items"));
        ended = true;
    });
    // Hiding ends a running exec() without setting an accepted result, so callers have to ask
    // cancelled() and not the dialog's result code.
    if (ended)
        hide();
}
