/*
 * Searches the open catalogue by one chosen field and lets the user jump from a hit to the item in
 * the main window. The Find button stays disabled until a field is chosen and some text entered.
 * Find() fills two structures side by side: the visible rows, and mdicResults, which maps a row's
 * number to its category key and item ID. A double click goes back through that number, so the
 * rows must stay in the order they were added. The Close button merely hides the dialog, so its
 * results are still there when it is shown again.
 */
#include "dialogs/frmFind.h"

#include "controls/FullHeightItemDelegate.h"

#include "dialogs/DialogFrame.h"

#include "core/Globals.h"
#include "core/ProgramIcon.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basMain.h"
#include "core/IMainWindow.h"
#include "core/ErrorTrap.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/units.h"
#include "platform/vbconv.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

// Must not occur in a category key or an item ID: lstResults_DblClick() accepts an entry only if
// it splits into exactly two parts.
const QChar kSeparator(0x000B); // vertical tab: between a hit's category key and its item ID

} // namespace

// An explicit parent wins, then the main window's widget; with neither, the dialog has no parent.
frmFind::frmFind(IMainWindow *main, QWidget *parent)
    : QDialog(parent ? parent
              : main ? main->mainWidget()
                     : nullptr),
      m_main(main)
{
    buildWindow();
    Form_Load();
}

frmFind::~frmFind() { Form_Unload(); }

// These strings are both the combo box's captions and, through currentText(), the field names
// handed to FindItems(), so rewording one changes the search and not just the label.
const QStringList &frmFind::SearchFields()
{
    static const QStringList fields{QStringLiteral("Title"),      QStringLiteral("Publisher"),
                                    QStringLiteral("ISBNNumber"), QStringLiteral("Condition"),
                                    QStringLiteral("Source"),     QStringLiteral("Genre")};
    return fields;
}

void frmFind::buildWindow()
{
    // Comes first because the positions below are worked out from width() and height().
    const QFont font = SetUpFixedDialog(this, QStringLiteral("frmFind"), QStringLiteral("Find"), 5730, 4095);

    picBanner = MakeWhiteBanner(this);
    picBanner->setObjectName(QStringLiteral("picBanner"));
    lblTitle = new QLabel(QStringLiteral("Item Finder"), picBanner);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = font;
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblTitle->setGeometry(12, 9, width() - 70, 16);
    lblSubtitle = new QLabel(QStringLiteral("Search for an item based on the image name."), picBanner);
    lblSubtitle->setObjectName(QStringLiteral("lblSubtitle"));
    lblSubtitle->setGeometry(28, 29, width() - 86, 16);
    imgIcon = new QLabel(picBanner);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setGeometry(width() - 44, 12, 32, 32);
    imgIcon->setPixmap(ProgramIconPixmap(32));
    lneTop = new QFrame(this);
    lneTop->setObjectName(QStringLiteral("lneTop"));
    lneTop->setFrameShape(QFrame::HLine);
    lneTop->setFrameShadow(QFrame::Sunken);

    cboFields = new QComboBox(this);
    cboFields->setObjectName(QStringLiteral("cboFields"));
    lblField = new QLabel(QStringLiteral("&Data field:"), this);
    lblField->setObjectName(QStringLiteral("lblField"));
    lblField->setBuddy(cboFields);
    lblField->setGeometry(8, 69, 84, 16);
    cboFields->setGeometry(94, 66, 140, 21);
    chkPartial = new QCheckBox(QStringLiteral("&Partial matches"), this);
    chkPartial->setObjectName(QStringLiteral("chkPartial"));
    chkPartial->setGeometry(246, 67, 128, 18);

    txtTitle = new QLineEdit(this);
    txtTitle->setObjectName(QStringLiteral("txtTitle"));
    lblName = new QLabel(QStringLiteral("&Search text:"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setBuddy(txtTitle);
    lblName->setGeometry(8, 97, 84, 16);
    txtTitle->setGeometry(94, 94, width() - 102, 21);

    lstResults = new QListWidget(this);
    lstResults->setObjectName(QStringLiteral("lstResults"));
    lstResults->setItemDelegate(new FullHeightItemDelegate(lstResults));
    lblResults = new QLabel(QStringLiteral("Searc&h results:"), this);
    lblResults->setObjectName(QStringLiteral("lblResults"));
    lblResults->setBuddy(lstResults);
    lblResults->setGeometry(8, 122, 120, 16);
    // The list ends 40 pixels above the bottom edge. The buttons start at 32 and are 24 high,
    // which leaves 8 pixels free above and below them.
    lstResults->setGeometry(8, 139, width() - 16, height() - 139 - 40);

    cmdFind = new QPushButton(QStringLiteral("&Find"), this);
    cmdFind->setObjectName(QStringLiteral("cmdFind"));
    cmdFind->setDefault(true);
    cmdFind->setEnabled(false);
    cmdCancel = new QPushButton(QStringLiteral("&Close"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(width() - 84, height() - 32, 76, 24);
    cmdFind->setGeometry(cmdCancel->x() - 82, cmdCancel->y(), 76, 24);

    connect(cboFields, &QComboBox::currentIndexChanged, this, [this] { cboFields_Click(); });
    connect(txtTitle, &QLineEdit::textChanged, this, [this] { txtTitle_Change(); });
    connect(cmdFind, &QPushButton::clicked, this, [this] { cmdFind_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(lstResults, &QListWidget::itemDoubleClicked, this, [this] { lstResults_DblClick(); });
}

// Centres the dialog at every show, so a place the user dragged it to is not kept after closing
// and reopening.
void frmFind::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void frmFind::Form_Load()
{
    trapped(QStringLiteral("Tovrin - frmFind.Form_Load"), [this] {
        PlaceSeparatorLine(lneTop, PixelsToTwips(picBanner->height()), PixelsToTwips(width()));
        // Adding to an empty combo box selects its first entry. The index is put back to -1 so
        // that the user has to choose a field, and the blocker keeps both changes from running
        // cboFields_Click().
        const QSignalBlocker quiet(cboFields);
        cboFields->addItems(SearchFields());
        cboFields->setCurrentIndex(-1);
        // Find() relies on this dictionary being there, so it is made before the user can start a
        // search.
        mdicResults = std::make_unique<Dictionary<QString>>();
    });
}

void frmFind::Form_Unload()
{
    // Lets the clean-up run once, however often it is called.
    if (m_unloaded)
        return;
    m_unloaded = true;
    trapped(QStringLiteral("Tovrin - frmFind.Form_Unload"), [this] { mdicResults.reset(); });
}

void frmFind::cboFields_Click()
{
    // Text of nothing but spaces counts as empty, and index -1 means no field is chosen.
    // txtTitle_Change() applies the same rule, so the two have to be changed together.
    trapped(QStringLiteral("Tovrin - frmFind.cboFields_Click"),
            [this] { cmdFind->setEnabled(!Trim(txtTitle->text()).isEmpty() && cboFields->currentIndex() >= 0); });
}

void frmFind::txtTitle_Change()
{
    trapped(QStringLiteral("Tovrin - frmFind.txtTitle_Change"),
            [this] { cmdFind->setEnabled(!Trim(txtTitle->text()).isEmpty() && cboFields->currentIndex() >= 0); });
}

void frmFind::cmdFind_Click()
{
    trapped(QStringLiteral("Tovrin - frmFind.cmdFind_Click"), [this] {
        SetHourglassPointer();
        // Leaving early, with no open catalogue or no hits, still comes back here, so the pointer
        // is restored in those cases too.
        Find();
        SetDefaultPointer();
    });
}

// Turns a missing main window into a raised "object not set" error instead of a null dereference;
// callers use it inside their own trapped() block.
IMainWindow &frmFind::requireMain() const
{
    if (!m_main)
        raiseError(vberr::ObjectNotSet);
    return *m_main;
}

void frmFind::cmdCancel_Click() { hide(); }

void frmFind::Find()
{
    trapped(QStringLiteral("Tovrin - frmFind.Find"), [this] {
        // Returning before the clearing below leaves the previous results on show and still
        // usable.
        if (!CatalogueIsOpen())
            return;
        // List and dictionary are emptied together because the row numbers used as keys start at 0
        // again.
        lstResults->clear();
        mdicResults->RemoveAll();

        const QString field = cboFields->currentText();
        const QList<FoundItem> found = FindItems(field, Trim(txtTitle->text()), chkPartial->isChecked());
        if (found.isEmpty()) {
            MsgBox(QStringLiteral("No results were found."), vb::vbInformation, QStringLiteral("Search Results"));
            return;
        }
        // Asked for only once there are hits, so a search that finds nothing does without a main
        // window.
        IMainWindow &main = requireMain();
        // Each category's caption is looked up once, not once per hit.
        QHash<QString, QString> captions;
        // A category the tree lacks is remembered as an empty caption. The text is returned by
        // value, so a later insert into the hash cannot disturb it.
        const auto captionOf = [&](const QString &nodeKey) {
            auto it = captions.constFind(nodeKey);
            if (it == captions.constEnd())
                it = captions.insert(nodeKey, main.categoryExists(nodeKey) ? main.categoryCaption(nodeKey) : QString());
            return *it;
        };
        // An empty caption alone does not prove the node is missing, hence the second check: the
        // fixed word is used only when the node does not exist, and a node with an empty caption
        // keeps it.
        const QString uncategorized = [&] {
            const QString caption = captionOf(QStringLiteral("NOCATEGORY"));
            return caption.isEmpty() && !main.categoryExists(QStringLiteral("NOCATEGORY"))
                       ? QStringLiteral("Uncategorized")
                       : caption;
        }();
        QStringList rows;
        rows.reserve(found.size());
        long row = 0;
        for (const FoundItem &item : found) {
            QString caption, jumpKey = item.category;
            // With no category the jump key stays empty here; lstResults_DblClick() turns it into
            // NOCATEGORY.
            if (item.category.isEmpty()) {
                caption = uncategorized;
            } else if (main.categoryExists(item.category)) {
                caption = captionOf(item.category);
            } else {
                // A category the tree does not have (lost, or written by another tool): the item is
                // listed as uncategorized and the jump shows it among all items.
                caption = uncategorized;
                jumpKey = QStringLiteral("ROOT");
            }
            rows << item.title + QStringLiteral(" (") + caption + QStringLiteral(")");
            // The key is the row's position as text: the third hit is stored under "2" and is also
            // the third row added below.
            mdicResults->Add(QString::number(row), jumpKey + kSeparator + item.id);
            ++row;
        }
        lstResults->addItems(rows);
    });
}

void frmFind::lstResults_DblClick()
{
    trapped(QStringLiteral("Tovrin - frmFind.lstResults_DblClick"), [this] {
        const int index = lstResults->currentRow();
        // No current row, so there is nothing to look up.
        if (index < 0)
            return;
        const QString rowKey = QString::number(index);
        if (mdicResults && mdicResults->Exists(rowKey)) {
            const QStringList parts = mdicResults->Item(rowKey).split(kSeparator);
            // split() keeps empty parts, so an uncategorized hit with ID 42 still gives two: an
            // empty key and "42".
            if (parts.size() == 2) {
                const QString key = parts.at(0).isEmpty() ? QStringLiteral("NOCATEGORY") : parts.at(0);
                const QString itemID = parts.at(1);
                // The tree may have changed since the search, so the node is checked again before
                // the jump.
                if (TreeNodeExists(key)) {
                    requireMain().showItem(key, itemID);
                    return;
                }
            }
        }
        // Reached when the row has no entry, the entry does not split in two, or its node is gone.
        Beep();
    });
}
