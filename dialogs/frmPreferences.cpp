// The preferences dialog's window, its spin fields and the symmetry rule, and the loading and
// storing of the settings it edits.
#include "dialogs/frmPreferences.h"

#include "dialogs/DialogFrame.h"

#include "core/ErrorTrap.h"
#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/basMain.h"
#include "dialogs/SpinScrollBar.h"
#include "platform/msgbox.h"
#include "platform/units.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

// A handler's location text for the error reporter.
QString location(const char *procedure)
{
    // Joined with the handler's name, this gives for example "Tovrin - frmPreferences.Form_Load".
    return QStringLiteral("Tovrin - frmPreferences.") + QLatin1String(procedure);
}

QGroupBox *makeFrame(const QString &caption, const QRect &where, QWidget *parent)
{
    auto *frame = new QGroupBox(caption, parent);
    frame->setGeometry(where);
    return frame;
}

QCheckBox *makeCheck(const QString &caption, const QRect &where, QWidget *parent)
{
    auto *check = new QCheckBox(caption, parent);
    check->setGeometry(where);
    return check;
}

// A centred number box of at most four characters.
QLineEdit *makeNumberBox(const QString &text, const QRect &where, QWidget *parent)
{
    auto *box = new QLineEdit(text, parent);
    // Enough for 9999, the largest value a bar of this dialog allows. The length limits only the
    // typing; the range is checked against the bar.
    box->setMaxLength(4);
    box->setAlignment(Qt::AlignCenter);
    box->setGeometry(where);
    return box;
}

// The buddy receives the focus when the user presses the letter marked with & in the caption, so
// the box must exist before its label.
QLabel *makeLabel(const QString &caption, const QRect &where, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    label->setGeometry(where);
    return label;
}

} // namespace

// The dialog edits its own copy of the settings, so the caller's object stays as it is until the
// caller takes the values over. buildWindow comes first because Form_Load fills the controls.
frmPreferences::frmPreferences(const Settings &settings, bool compactRequested, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_compactRequested(compactRequested)
{
    buildWindow();
    Form_Load();
}

// The window size is in twips, 7455 by 4065 being 497 by 271 pixels at 96 dpi, while the controls
// are placed in pixels. The left column ends at 318, the right one runs from 324 to 489, which
// leaves 8 pixels at the edge.
void frmPreferences::buildWindow()
{
    const QFont font =
        SetUpFixedDialog(this, QStringLiteral("frmPreferences"), QStringLiteral("Preferences"), 7455, 4065);

    // Banner.
    picBanner = MakeWhiteBanner(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    Image1 = new QLabel(picBanner);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(8, 10, 16, 16);
    Image1->setPixmap(ProgramIconPixmap(16));
    lblTitle = new QLabel(QStringLiteral("Preferences"), picBanner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font;
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setGeometry(28, 9, 400, 16);
    lblSubtitle = new QLabel(QStringLiteral("Set the application preferences below."), picBanner);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setGeometry(40, 29, 400, 16);
    imgIcon = new QLabel(picBanner);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(width() - 48, 12, 32, 32);
    imgIcon->setPixmap(ProgramIconPixmap(32));
    lneTop = new QFrame(this);
    lneTop->setObjectName(QStringLiteral("lneTop"));
    lneTop->setFrameShape(QFrame::HLine);
    lneTop->setFrameShadow(QFrame::Sunken);

    // Left column: behaviour, database, file references.
    fraGeneral = makeFrame(QStringLiteral("Application Behavior"), QRect(8, 62, 310, 58), this);
    fraGeneral->setObjectName(QStringLiteral("fraGeneral"));
    chkRunOnStartup =
        makeCheck(QStringLiteral("Start application when &Windows starts"), QRect(8, 17, 298, 18), fraGeneral);
    chkRunOnStartup->setObjectName(QStringLiteral("chkRunOnStartup"));
    chkMinimize = makeCheck(QStringLiteral("Minimi&ze to system tray on startup"), QRect(8, 35, 298, 18), fraGeneral);
    chkMinimize->setObjectName(QStringLiteral("chkMinimize"));
    fraDatabase = makeFrame(QStringLiteral("Database"), QRect(8, 124, 310, 64), this);
    fraDatabase->setObjectName(QStringLiteral("fraDatabase"));
    chkCompact =
        makeCheck(QStringLiteral("Automatically compact the database on e&xit"), QRect(8, 17, 298, 18), fraDatabase);
    chkCompact->setObjectName(QStringLiteral("chkCompact"));
    cmdCompact = new QPushButton(QStringLiteral("Com&pact Database"), fraDatabase);
    cmdCompact->setObjectName(QStringLiteral("cmdCompact"));
    cmdCompact->setGeometry(8, 37, 120, 22);
    fraImage = makeFrame(QStringLiteral("File References"), QRect(8, 192, 310, 58), this);
    fraImage->setObjectName(QStringLiteral("fraImage"));
    chkDeleteImport =
        makeCheck(QStringLiteral("&Delete local file when added as a reference"), QRect(8, 17, 298, 18), fraImage);
    chkDeleteImport->setObjectName(QStringLiteral("chkDeleteImport"));
    chkDeleteExport = makeCheck(QStringLiteral("Delete files references from database after export"),
                                QRect(8, 35, 298, 18), fraImage);
    chkDeleteExport->setObjectName(QStringLiteral("chkDeleteExport"));

    // Right column: thumbnail size and slide-show rate.
    fraDimensions = makeFrame(QStringLiteral("Thumbnail Dimensions"), QRect(324, 62, 165, 96), this);
    fraDimensions->setObjectName(QStringLiteral("fraDimensions"));
    txtWidth = makeNumberBox(QStringLiteral("100"), QRect(66, 19, 46, 20), fraDimensions);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    // The first two numbers are the allowed range. CheckNumbers reads it back from the bar for its
    // test and its message, so a changed limit needs changing only here.
    vsbWidth = new SpinScrollBar(20, 500, 100, fraDimensions);
    vsbWidth->setObjectName(QStringLiteral("vsbWidth"));
    vsbWidth->setGeometry(112, 18, 16, 22);
    lblWidth = makeLabel(QStringLiteral("&Width:"), QRect(10, 22, 54, 16), txtWidth, fraDimensions);
    lblWidth->setObjectName(QStringLiteral("lblWidth"));
    txtHeight = makeNumberBox(QStringLiteral("100"), QRect(66, 44, 46, 20), fraDimensions);
    txtHeight->setObjectName(QStringLiteral("txtHeight"));
    vsbHeight = new SpinScrollBar(20, 500, 100, fraDimensions);
    vsbHeight->setObjectName(QStringLiteral("vsbHeight"));
    vsbHeight->setGeometry(112, 43, 16, 22);
    lblHeight = makeLabel(QStringLiteral("&Height:"), QRect(10, 47, 54, 16), txtHeight, fraDimensions);
    lblHeight->setObjectName(QStringLiteral("lblHeight"));
    chkRatio = makeCheck(QStringLiteral("Maintain s&ymmetry"), QRect(10, 71, 150, 18), fraDimensions);
    chkRatio->setObjectName(QStringLiteral("chkRatio"));
    fraSlideShow = makeFrame(QStringLiteral("Slide Show Frame Rate"), QRect(324, 162, 165, 50), this);
    fraSlideShow->setObjectName(QStringLiteral("fraSlideShow"));
    txtFrameRate = makeNumberBox(QStringLiteral("1000"), QRect(92, 20, 46, 20), fraSlideShow);
    txtFrameRate->setObjectName(QStringLiteral("txtFrameRate"));
    // The frame rate has its own range, 500 to 9999 milliseconds, which CheckNumbers also takes
    // from the bar.
    vsbFrameRate = new SpinScrollBar(500, 9999, 500, fraSlideShow);
    vsbFrameRate->setObjectName(QStringLiteral("vsbFrameRate"));
    vsbFrameRate->setGeometry(138, 19, 16, 22);
    lblMilliSecs = makeLabel(QStringLiteral("&Milliseconds:"), QRect(10, 23, 80, 16), txtFrameRate, fraSlideShow);
    lblMilliSecs->setObjectName(QStringLiteral("lblMilliSecs"));

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(324, 238, 78, 25);
    // Enter presses OK from within a number box too, which is why cmdOK_Click checks the numbers
    // itself.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(411, 238, 78, 25);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    // The thumbnail boxes take digits only; the frame rate is clamped when it is left.
    InstallNumericKeyFilter(txtWidth, false, false);
    InstallNumericKeyFilter(txtHeight, false, false);
    // The three boxes share this dialog as their filter; eventFilter tells them apart by the
    // watched object.
    for (QLineEdit *box : {txtWidth, txtHeight, txtFrameRate})
        box->installEventFilter(this);

    // Connected after the start texts are in place, so building the window runs no handler.
    // Form_Load comes later and does run them, which is why it needs mbLoading.
    connect(txtWidth, &QLineEdit::textChanged, this, [this] { txtWidth_Change(); });
    connect(txtHeight, &QLineEdit::textChanged, this, [this] { txtHeight_Change(); });
    connect(vsbWidth, &QScrollBar::valueChanged, this, [this] { vsbWidth_Change(); });
    connect(vsbHeight, &QScrollBar::valueChanged, this, [this] { vsbHeight_Change(); });
    connect(vsbFrameRate, &QScrollBar::valueChanged, this, [this] { vsbFrameRate_Change(); });
    // Like the original check box, a change made in code runs the click handler too.
    connect(chkRatio, &QCheckBox::toggled, this, [this] { chkRatio_Click(); });
    connect(cmdCompact, &QPushButton::clicked, this, [this] { cmdCompact_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

// Focus about to leave a number box for another control of the window: its validation. Leaving
// the window (another program, a menu) validates nothing.
bool frmPreferences::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested first because only focus events may be cast to QFocusEvent. The popup
    // reason covers, for example, the box's own context menu.
    if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::ActiveWindowFocusReason
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == txtWidth)
            txtWidth_Validate();
        else if (watched == txtHeight)
            txtHeight_Validate();
        else if (watched == txtFrameRate)
            txtFrameRate_Validate();
    }
    // The event is passed on whatever the validation did, so the box still finishes its own focus
    // handling.
    return QDialog::eventFilter(watched, event);
}

void frmPreferences::Form_Load()
{
    trapped(location("Form_Load"), [this] {
        // Set before anything else: a dialog that is closed without OK then counts as cancelled.
        g.bCancelled = true;
        // Keeps UpdateRatio quiet while the stored values go in. With symmetry on and a stored
        // size of 120 by 80, writing the width would set the height to 120, and writing the height
        // would then set the width to 80, so the dialog would show 80 by 80.
        mbLoading = true;
        setWindowTitle(kProductName + QStringLiteral(" Preferences"));
        PlaceSeparatorLine(lneTop, PixelsToTwips(picBanner->height()), PixelsToTwips(width()));
        LoadPreferences();
        // A compaction that was already asked for cannot be asked for twice, even when the dialog
        // is opened again.
        cmdCompact->setEnabled(!m_compactRequested);
        mbLoading = false;
    });
    // A failed load must not leave the symmetry rule switched off for the window's life.
    mbLoading = false;
}

void frmPreferences::LoadPreferences()
{
    trapped(location("LoadPreferences"), [this] {
        const Settings &s = m_settings;
        chkCompact->setChecked(s.CompactDatabaseOnExit);
        chkDeleteImport->setChecked(s.DeleteSourceFileAfterImport);
        chkDeleteExport->setChecked(s.DeleteDatabaseFileAfterExport);
        // Has to come before the two sizes. Ticking the box runs chkRatio_Click, which copies the
        // width text into the height; done afterwards, a stored 120 by 80 would be shown as 120 by
        // 120.
        chkRatio->setChecked(s.MaintainSymmetry);
        txtWidth->setText(QString::number(s.ThumbnailWidth));
        txtHeight->setText(QString::number(s.ThumbnailHeight));
        txtFrameRate->setText(QString::number(s.SlideShowFrameRate));
        // The spin bars start from the values shown, so one arrow click moves one step from them.
        const auto startFrom = [](QScrollBar *bar, int value) {
            // Without the blocker, setValue would run the bar's change handler and write the text
            // box. A stored width of 600 would be cut to the bar's 500 and replace the number
            // shown; blocked, the box keeps 600 and CheckNumbers refuses it on OK. The signals
            // come back when the lambda returns.
            const QSignalBlocker quiet(bar);
            bar->setValue(value);
        };
        startFrom(vsbWidth, s.ThumbnailWidth);
        startFrom(vsbHeight, s.ThumbnailHeight);
        startFrom(vsbFrameRate, s.SlideShowFrameRate);
        chkMinimize->setChecked(s.MinimizeOnStartUp);
        chkRunOnStartup->setChecked(s.RunOnStartUp);
    });
}

// Tests the boxes in order and stops at the first bad one, so the user gets one message at a time.
// Returns true only if all three numbers lie within the range of their bars.
bool frmPreferences::CheckNumbers()
{
    // Ties each box to the bar that holds its limits and to the wording used in the message.
    struct Field {
        QLineEdit *box;
        QScrollBar *bar;
        const char *name;
    };
    const Field fields[] = {{txtWidth, vsbWidth, "thumbnail width"},
                            {txtHeight, vsbHeight, "thumbnail height"},
                            {txtFrameRate, vsbFrameRate, "slide show frame rate"}};
    for (const Field &f : fields) {
        bool good = true;
        try {
            // The same conversion as in SavePreferences, so the value tested is the value stored.
            // A frame rate of 499 fails against the minimum of 500, while 500 and 9999 both pass.
            const qint32 v = CLng(Val(f.box->text()));
            good = v >= f.bar->minimum() && v <= f.bar->maximum();
        } catch (const VbError &) {
            // A text whose number cannot be converted counts as out of range and gets the same
            // message, instead of ending the check with an error.
            good = false;
        }
        if (good)
            continue;
        MsgBox(QStringLiteral("Please enter a whole number from %1 to %2 for the %3.")
                   .arg(f.bar->minimum())
                   .arg(f.bar->maximum())
                   .arg(QLatin1String(f.name)),
               vb::vbExclamation, windowTitle());
        // Puts the user into the box with its text selected, so that typing replaces the bad
        // number at once.
        f.box->setFocus();
        f.box->selectAll();
        return false;
    }
    return true;
}

// Writes only to the dialog's own copy, and relies on CheckNumbers having passed. A new setting
// has to be added here, in LoadPreferences and in CopyPreferences, or it is lost on the way.
void frmPreferences::SavePreferences()
{
    trapped(location("SavePreferences"), [this] {
        Settings &s = m_settings;
        s.CompactDatabaseOnExit = chkCompact->isChecked();
        s.DeleteSourceFileAfterImport = chkDeleteImport->isChecked();
        s.DeleteDatabaseFileAfterExport = chkDeleteExport->isChecked();
        s.MaintainSymmetry = chkRatio->isChecked();
        s.ThumbnailWidth = CLng(Val(txtWidth->text()));
        s.ThumbnailHeight = CLng(Val(txtHeight->text()));
        s.SlideShowFrameRate = CLng(Val(txtFrameRate->text()));
        s.MinimizeOnStartUp = chkMinimize->isChecked();
        s.RunOnStartUp = chkRunOnStartup->isChecked();
    });
}

// Copies the text of `source` into the other size box while "Maintain symmetry" is ticked. The
// text is copied as it stands, so the other box follows each keystroke, an emptied box included.
void frmPreferences::UpdateRatio(QLineEdit *source)
{
    // Stops the echo: typing 12 as the width sets the height, whose change handler calls back here
    // for the height. Without the flag the box being typed in would be written again, which moves
    // its cursor to the end. Being static, the flag is shared by all instances of the dialog.
    static bool busy = false;
    trapped(location("UpdateRatio"), [this, source] {
        if (mbLoading || busy || !chkRatio->isChecked())
            return;
        busy = true;
        try {
            QLineEdit *other = source == txtWidth ? txtHeight : txtWidth;
            other->setText(source->text());
        } catch (...) {
            // If the copying throws, the flag must still be lowered, or the sizes would not follow
            // each other any more.
            busy = false;
            throw;
        }
        busy = false;
    });
}

void frmPreferences::txtWidth_Change()
{
    trapped(location("txtWidth_Change"), [this] {
        // Only typing and other outside changes are passed on here. Where mbUpdating is set, the
        // code that set it sees to the other box itself.
        if (!mbUpdating)
            UpdateRatio(txtWidth);
    });
}

void frmPreferences::txtHeight_Change()
{
    trapped(location("txtHeight_Change"), [this] {
        if (!mbUpdating)
            UpdateRatio(txtHeight);
    });
}

// The symmetry rule is applied again after the validation because txtWidth_Change ignores text
// written while mbUpdating is set; a corrected width would otherwise not reach the height.
void frmPreferences::txtWidth_Validate()
{
    trapped(location("txtWidth_Validate"), [this] {
        ValidateSpinControl(txtWidth, vsbWidth, mbUpdating);
        if (!mbUpdating)
            UpdateRatio(txtWidth);
    });
}

// The counterpart for the height: here the height is the source and the width follows.
void frmPreferences::txtHeight_Validate()
{
    trapped(location("txtHeight_Validate"), [this] {
        ValidateSpinControl(txtHeight, vsbHeight, mbUpdating);
        if (!mbUpdating)
            UpdateRatio(txtHeight);
    });
}

void frmPreferences::txtFrameRate_Validate()
{
    // The frame rate has no partner box, so nothing has to follow its validation.
    trapped(location("txtFrameRate_Validate"), [this] { ValidateSpinControl(txtFrameRate, vsbFrameRate, mbUpdating); });
}

void frmPreferences::vsbFrameRate_Change()
{
    trapped(location("vsbFrameRate_Change"), [this] {
        mbUpdating = true;
        txtFrameRate->setText(QString::number(vsbFrameRate->value()));
        mbUpdating = false;
    });
    // Lowers the flag again in case the trapped body failed before its own reset; left up, it
    // would keep the size boxes from following what the user types.
    mbUpdating = false;
}

// One step from 100 to 101 writes 101 into the width box. Its change handler does nothing because
// mbUpdating is set, so UpdateRatio is called directly and writes 101 into the height, whose
// handler is held off in the same way.
void frmPreferences::vsbWidth_Change()
{
    trapped(location("vsbWidth_Change"), [this] {
        mbUpdating = true;
        txtWidth->setText(QString::number(vsbWidth->value()));
        UpdateRatio(txtWidth);
        mbUpdating = false;
    });
    mbUpdating = false;
}

void frmPreferences::vsbHeight_Change()
{
    trapped(location("vsbHeight_Change"), [this] {
        mbUpdating = true;
        txtHeight->setText(QString::number(vsbHeight->value()));
        // Must come before the flag is lowered, so that the width it writes is not taken for the
        // user's typing.
        UpdateRatio(txtHeight);
        mbUpdating = false;
    });
    mbUpdating = false;
}

// The width wins when symmetry is switched on: 120 by 80 becomes 120 by 120. Switching it off
// changes neither number.
void frmPreferences::chkRatio_Click()
{
    trapped(location("chkRatio_Click"), [this] {
        // Keeps txtHeight_Change from sending the copied number back to the width box.
        mbUpdating = true;
        if (chkRatio->isChecked())
            txtHeight->setText(txtWidth->text());
        mbUpdating = false;
    });
    mbUpdating = false;
}

// Compacts nothing itself: it records the request and tells the outside by a signal, once per
// dialog. Cancel does not take the request back, since the signal has gone out by then.
void frmPreferences::cmdCompact_Click()
{
    trapped(location("cmdCompact_Click"), [this] {
        if (m_compactRequested)
            return;
        cmdCompact->setEnabled(false);
        MsgBox(kProductName + QStringLiteral(" will compact the database after the next program exit."),
               vb::vbInformation, QStringLiteral("Compact Database"));
        // Set before the signal goes out, so a repeated call ends at the test above and
        // compactionRequested is emitted only once.
        m_compactRequested = true;
        emit compactionRequested();
    });
}

void frmPreferences::cmdOK_Click()
{
    trapped(location("cmdOK_Click"), [this] {
        // Enter presses OK without leaving the box being typed in, so its number may never have
        // been validated: a number out of range is refused here before anything is stored.
        if (!CheckNumbers())
            return;
        // Runs only after the check, so a refused number leaves the settings copy untouched and
        // the window open.
        SavePreferences();
        // Cleared before the dialog ends, so that the caller finds both the flag and the stored
        // values ready.
        g.bCancelled = false;
        // Hiding already ends a running exec() loop, but exec() returns only once this handler is
        // done, so the caller still gets the accepted result set by the next line.
        hide();
        accept();
    });
}

// The controls are simply abandoned: m_settings was not written, so it still holds the values the
// dialog was opened with.
void frmPreferences::cmdCancel_Click()
{
    g.bCancelled = true;
    hide();
    reject();
}

// Carries over the nine settings this dialog edits and no more; any other member of `to` keeps its
// value, which assigning the whole object would not allow.
void CopyPreferences(const Settings &from, Settings &to)
{
    to.CompactDatabaseOnExit = from.CompactDatabaseOnExit;
    to.DeleteSourceFileAfterImport = from.DeleteSourceFileAfterImport;
    to.DeleteDatabaseFileAfterExport = from.DeleteDatabaseFileAfterExport;
    to.MaintainSymmetry = from.MaintainSymmetry;
    to.ThumbnailWidth = from.ThumbnailWidth;
    to.ThumbnailHeight = from.ThumbnailHeight;
    to.SlideShowFrameRate = from.SlideShowFrameRate;
    to.MinimizeOnStartUp = from.MinimizeOnStartUp;
    to.RunOnStartUp = from.RunOnStartUp;
}
