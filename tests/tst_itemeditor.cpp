/*
 * Drives the item editor through its own controls and compares what it shows and what it stores.
 * For each test and data row init() creates and opens a new catalogue; storeItem() puts an item
 * into it, LoadItem() fills the dialog, a click on cmdOK or cmdCancel ends it, and column() or
 * fullRow() read the row back over g.oConnection. TestAnswerer and ShellRecorder stand in for
 * message boxes, file dialogs and opened files, so an answer has to be queued before the click
 * that asks for it. One counter, m_count, feeds both item IDs and file names.
 */
#include "support/filebytes.h"
#include "support/testmain.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"
#include "dialogs/LinkLabel.h"
#include "dialogs/frmProperties.h"
#include "support/editorparts.h"
#include "controls/StarRating.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QApplication>
#include <QTemporaryDir>

namespace {

// The order matters in these three lists: the picker tests expect the file dialog filters to name
// the extensions in the same sequence.
const char *const kImages[] = {"gif", "jpg", "jpeg", "png", "bmp", "tif", "tiff", "pcx"};
const char *const kDocuments[] = {"doc", "docx", "xls", "xlsx", "txt", "rtf", "pdf", "html"};
const char *const kVideos[] = {"avi", "mpg", "mpeg", "wmv", "mov"};

// Taking the array by reference lets the compiler deduce N, so lists of different lengths need no
// separate count.
template <size_t N>
void fill(Dictionary<QString> &set, const char *const (&extensions)[N])
{
    // Emptying first makes the set exactly the given list, whatever it held before.
    set.RemoveAll();
    for (const char *e : extensions)
        set.Add(QLatin1String(e), QLatin1String(e));
}

// Every column of an item's row, stored bytes included, as comparable text.
QStringList fullRow(const QString &id)
{
    // The join supplies the inner brackets and the format the outer ones: columns A and B become
    // "[A], [B]".
    auto rs = g.oConnection->query(QStringLiteral("SELECT [%1] FROM [Documents] WHERE [ID]=?;")
                                       .arg(DocumentsColumnNames().join(QStringLiteral("], ["))),
                                   {id});
    QStringList out;
    // No row, or more than one, gives an empty list. Two such lists compare equal, so a caller
    // should make sure that it got columns at all, as roundTrip() does.
    if (rs->recordCount() != 1)
        return out;
    rs->moveFirst();
    for (int i = 0; i < rs->fieldCount(); ++i) {
        const db::Value &v = rs->field(i);
        // Null and empty text stay distinct, "Name=<null>" against "Name=", so a save that turns
        // one into the other is noticed. Binary columns go in as hex, which makes every stored
        // byte count.
        out << rs->fieldName(i) + QLatin1Char('=')
                   + (v.isNull()                          ? QStringLiteral("<null>")
                      : v.type() == db::FieldType::Binary ? QString::fromLatin1(v.toBytes().toHex())
                                                          : v.toString());
    }
    return out;
}

// A column name cannot be a bound parameter, so it is put into the statement as text; the ID is
// bound.
db::Value column(const QString &id, const QString &name)
{
    return g.oConnection->scalar(QStringLiteral("SELECT [%1] FROM [Documents] WHERE [ID]=?;").arg(name), {id});
}

// Asks whether the control itself was hidden, so it also works on a dialog that was never shown,
// where isVisible() would be false throughout.
bool shown(QWidget *w) { return !w->isHidden(); }

} // namespace

class TestItemEditor : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Raised by init() and newID() and never set back. soldVideo() and book() read it without
    // raising it, so two calls of the same helper with no storeItem() in between write to the same
    // file names.
    int m_count = 0;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString writeFile(const QString &name, const QByteArray &bytes) { return writtenFile(path(name), bytes); }
    // Writes PNG data whatever the extension in the name. The helpers stop the run with qFatal
    // because QVERIFY leaves by a plain return, which a function with a result cannot do.
    QString writePicture(const QString &name, QColor colour)
    {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(colour);
        if (!img.save(path(name), "PNG"))
            qFatal("cannot write %s", qPrintable(name));
        return path(name);
    }
    // Uses the "<ID>" prefix that the editor gives to items it creates, as
    // newItemIsSavedAndExtendsTheDictionaries() checks.
    QString newID() { return QStringLiteral("<ID>E%1").arg(++m_count); }

    // A stored item as a user once saved it.
    QString storeItem(DocumentItem item)
    {
        // The item came in by value, so the caller's own copy does not get this ID; the returned
        // string is what finds the row again.
        item.ID = newID();
        if (!SaveDatabaseItem(item, QStringLiteral("0123456789ABCDEF012345678"), false))
            qFatal("cannot store the item");
        return item.ID;
    }
    // A video with the sale and the video fields filled in. Several tests spell out how these
    // values appear: 25.5 as "$25.50", Quantity 2 as the list entry "3", the rating as "PG".
    DocumentItem soldVideo()
    {
        DocumentItem item;
        item.Type = 3;
        item.Title = QStringLiteral("Layout Tour");
        item.Description = QStringLiteral("Two hours\nof layouts");
        item.PublishDate = QDate(2019, 1, 2);
        item.Publisher = QStringLiteral("Kalmbach");
        item.Condition = QStringLiteral("New");
        item.Genre = QStringLiteral("Instruction");
        item.Rating = QStringLiteral("PG");
        item.RunningTime = 95;
        item.Stars = 4;
        item.Quantity = 2;
        item.PurchaseDate = QDateTime(QDate(2020, 5, 1), QTime(10, 30));
        item.PurchasePrice = db::Currency::fromDouble(19.95);
        item.Sold = true;
        item.SellDate = QDateTime(QDate(2021, 2, 3), QTime(0, 0));
        item.SellPrice = db::Currency::fromDouble(25.5);
        item.FilePath = writeFile(QStringLiteral("tour%1.avi").arg(m_count), QByteArray(5000, 'v'));
        item.IconPath = writePicture(QStringLiteral("tour%1.png").arg(m_count), Qt::darkGreen);
        return item;
    }
    // The same fields serve for a book and, with type 1, for a technical document. The price of
    // 1234.5 is large enough to need a thousands separator on display.
    DocumentItem book(int type = 0)
    {
        DocumentItem item;
        item.Type = type;
        item.Title = QStringLiteral("Track Planning");
        item.Description = QStringLiteral("Plans");
        item.ISBNNumber = QStringLiteral("0-89024-123-4");
        item.PublishDate = QDate(2001, 7, 9);
        item.Publisher = QStringLiteral("Kalmbach");
        item.Source = QStringLiteral("Hobby shop");
        item.Condition = QStringLiteral("Used");
        item.Quantity = 0;
        item.PurchaseDate = QDateTime(QDate(2002, 3, 4), QTime(0, 0));
        item.PurchasePrice = db::Currency::fromDouble(1234.5);
        // The 14 bytes of heading and 70000 of filler make 70014 bytes, more than 65536, so the
        // stored copy is tested beyond that size as well.
        QByteArray pdf("%PDF-1.4 plans");
        pdf.append(QByteArray(70000, '\x7f'));
        item.FilePath = writeFile(QStringLiteral("plans%1.pdf").arg(m_count), pdf);
        item.IconPath = writePicture(QStringLiteral("cover%1.png").arg(m_count), Qt::darkRed);
        return item;
    }

private slots:
    // Runs once before the first test. The extension sets are global and no test here changes
    // them, so they are filled just this once.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        InitializeCRC32();
        fill(g.oImageExtensions, kImages);
        fill(g.oDocumentExtensions, kDocuments);
        fill(g.oVideoExtensions, kVideos);
    }
    void init()
    {
        TestAnswerer::reset();
        g.settings.DeleteSourceFileAfterImport = false;
        // Picking an attachment moves this folder to that of the chosen file, so it is put back
        // before each test.
        g.settings.ImportDirectory = m_dir.path();
        // Saving an item adds its publisher, source and condition to these dictionaries; left
        // alone, they would fill the combos of the next test.
        g.oPublishers.RemoveAll();
        g.oSources.RemoveAll();
        g.oConditions.RemoveAll();
        // A new file name for each run gives an empty [Documents] table, which the row counts of 0
        // and 1 in the tests rely on.
        const QString file = path(QStringLiteral("catalogue%1.mdb").arg(++m_count));
        QVERIFY(CreateDatabase(file, false));
        QVERIFY(OpenDatabase(file));
    }

    // Each column stands for a group of controls that appear and vanish together, and each row for
    // one entry of the type list by its index.
    void layoutByType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("dates"); // published date, publisher, transaction, picture, condition, quantity
        QTest::addColumn<bool>("videoFields");
        QTest::addColumn<bool>("source");
        QTest::addColumn<bool>("isbn");
        QTest::addColumn<bool>("attachment");
        QTest::addColumn<bool>("deleteLink");
        QTest::addColumn<QString>("nameCaption");
        QTest::addColumn<QString>("dateCaption");
        QTest::addColumn<QString>("publisherCaption");
        QTest::newRow("book") << 0 << true << false << true << true << false << false << "Tit&le:"
                              << "Publishe&d:"
                              << "P&ublisher:";
        // Switching a new item to this type shows the delete link although nothing is attached
        // yet; the video row has the attachment controls but not the link.
        QTest::newRow("technical") << 1 << true << false << true << false << true << true << "Tit&le:"
                                   << "Publishe&d:"
                                   << "P&ublisher:";
        QTest::newRow("catalog") << 2 << true << false << true << false << false << false << "Tit&le:"
                                 << "Publishe&d:"
                                 << "P&ublisher:";
        // The video alone has its own date and publisher captions, and shows genre, rating, stars
        // and running time.
        QTest::newRow("video") << 3 << true << true << false << false << true << false << "Tit&le:"
                               << "Release&d:"
                               << "Man&ufacturer:";
        // The web link keeps little more than its name box; the date and publisher captions are
        // still checked although their labels are hidden.
        QTest::newRow("web link") << 4 << false << false << false << false << false << false << "UR&L:"
                                  << "Publishe&d:"
                                  << "P&ublisher:";
    }
    void layoutByType()
    {
        QFETCH(int, type);
        frmProperties f;
        // The valid indexes are 0 to 4, and a new editor starts on the book.
        QCOMPARE(cboType(f)->count(), 5);
        QCOMPARE(cboType(f)->currentIndex(), 0);
        // Come from the type that differs most, so every control has to change back.
        cboType(f)->setCurrentIndex(type == 3 ? 4 : 3);
        cboType(f)->setCurrentIndex(type);

        QFETCH(bool, dates);
        // The accessors return different widget classes, and a braced list in a range-for needs a
        // single element type, hence the casts to QWidget.
        for (QWidget *w : {(QWidget *)lblDatePublished(f), (QWidget *)dtpPublished(f), (QWidget *)lblPublisher(f),
                           (QWidget *)cboPublisher(f), (QWidget *)fraTransaction(f), (QWidget *)fraImage(f),
                           (QWidget *)lblCondition(f), (QWidget *)cboCondition(f), (QWidget *)lblQTY(f),
                           (QWidget *)cboQty(f), (QWidget *)lblPurchasePrice(f), (QWidget *)txtPurchasePrice(f)})
            QCOMPARE(shown(w), dates);
        QFETCH(bool, videoFields);
        for (QWidget *w :
             {(QWidget *)lblGenre(f), (QWidget *)cboGenre(f), (QWidget *)lblRating(f), (QWidget *)cboRating(f),
              (QWidget *)fraStars(f), (QWidget *)lblRunningTime(f), (QWidget *)txtRunningTime(f)})
            QCOMPARE(shown(w), videoFields);
        QFETCH(bool, source);
        QCOMPARE(shown(lblSource(f)), source);
        QCOMPARE(shown(cboSource(f)), source);
        QFETCH(bool, isbn);
        QCOMPARE(shown(lblISBN(f)), isbn);
        QCOMPARE(shown(txtISBN(f)), isbn);
        QFETCH(bool, attachment);
        QCOMPARE(shown(lblAttach(f)), attachment);
        QCOMPARE(shown(lblAttachment(f)), attachment);
        QFETCH(bool, deleteLink);
        QCOMPARE(shown(lblDeleteAttachment(f)), deleteLink);
        // These two stay for every type, the web link included.
        QVERIFY(shown(fraMetaData(f)));
        QVERIFY(shown(lblHint(f)));

        QFETCH(QString, nameCaption);
        QFETCH(QString, dateCaption);
        QFETCH(QString, publisherCaption);
        QCOMPARE(lblName(f)->text(), nameCaption);
        QCOMPARE(lblDatePublished(f)->text(), dateCaption);
        QCOMPARE(lblPublisher(f)->text(), publisherCaption);

        const QRect name = txtName(f)->geometry();
        if (type == 4) {
            // The URL box runs over the hidden transaction frame, to the widened frame's edge.
            QCOMPARE(fraFields(f)->x() + fraFields(f)->width(), fraTransaction(f)->x() + fraTransaction(f)->width());
            // The box starts 8 pixels after its caption, which is shorter here than for the other
            // types, instead of lining up with the ISBN box.
            QCOMPARE(name.x(), lblName(f)->x() + lblName(f)->width() + 8);
            // 180 twips from the frame's right edge, less the frame's own left.
            QCOMPARE(name.x() + name.width(), fraFields(f)->width() - 4 - fraFields(f)->x());
            QVERIFY(name.x() + name.width() < fraFields(f)->width());
            QVERIFY(name.width() > txtISBN(f)->width() * 3 / 2);
        } else {
            // For the other types the name box shares the left edge and width of the ISBN box.
            // That holds for types that hide the ISBN box too, since a hidden widget keeps its
            // geometry.
            QCOMPARE(name.x(), txtISBN(f)->x());
            QCOMPARE(name.width(), txtISBN(f)->width());
            // Coming back from the web link the frame has to shrink again, to 16 pixels short of
            // the transaction frame, or it would lie over it.
            QCOMPARE(fraFields(f)->width(), fraTransaction(f)->x() - 16);
            QVERIFY(fraFields(f)->x() + fraFields(f)->width() <= fraTransaction(f)->x());
        }
    }

    void textInputsAreCappedAtTheirColumns()
    {
        frmProperties f;
        // The limit holds for text set by code as well as typed text: of 300 characters the first
        // 250 stay.
        txtName(f)->setText(QString(300, QLatin1Char('t')));
        QCOMPARE(txtName(f)->text().size(), 250);
        txtISBN(f)->setText(QString(80, QLatin1Char('1')));
        QCOMPARE(txtISBN(f)->text().size(), 50);
        // The editable combos cut their text at 50 characters in the same way.
        for (QComboBox *combo : {cboPublisher(f), cboSource(f), cboCondition(f)}) {
            combo->setEditText(QString(80, QLatin1Char('p')));
            QCOMPARE(combo->currentText().size(), 50);
        }
    }

    void keyFiltersAndMoneyFormat()
    {
        frmProperties f;
        cboType(f)->setCurrentIndex(3);
        f.show();
        // The price is formatted when its box loses the focus, and focus moves take effect only in
        // a window that is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        txtRunningTime(f)->setFocus();
        // Letters, the minus sign and the point are all dropped, so "9a-0.5" leaves the digits
        // 905.
        QTest::keyClicks(txtRunningTime(f), QStringLiteral("9a-0.5"));
        QCOMPARE(txtRunningTime(f)->text(), QStringLiteral("905"));
        txtPurchasePrice(f)->setFocus();
        txtPurchasePrice(f)->clear();
        // The price box lets one decimal point through: the x and the second point are dropped,
        // and "1x234.5.6" becomes 1234.56.
        QTest::keyClicks(txtPurchasePrice(f), QStringLiteral("1x234.5.6"));
        QCOMPARE(txtPurchasePrice(f)->text(), QStringLiteral("1234.56"));
        // Leaving the box rewrites 1234.56 as $1,234.56; until then the text stays as typed.
        txtName(f)->setFocus();
        QCOMPARE(txtPurchasePrice(f)->text(), QStringLiteral("$1,234.56"));
        f.hide();
    }

    // A click on star i sets the rating to i + 1, so index 3 gives 4. The exception is the first
    // star when it alone is lit: clicking it goes back to 0, the one way by mouse to take a rating
    // away.
    void rating_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("click"); // star image 0-4, -1 for none
        QTest::addColumn<int>("expected");
        QTest::newRow("none") << 0 << -1 << 0;
        QTest::newRow("three") << 3 << -1 << 3;
        QTest::newRow("five") << 5 << -1 << 5;
        QTest::newRow("above five lights all") << 9 << -1 << 5;
        QTest::newRow("first star when only it is lit clears") << 1 << 0 << 0;
        QTest::newRow("first star when none is lit lights it") << 0 << 0 << 1;
        QTest::newRow("first star when three are lit") << 3 << 0 << 1;
        QTest::newRow("fourth star") << 1 << 3 << 4;
        QTest::newRow("last star") << 2 << 4 << 5;
        QTest::newRow("same star again keeps it") << 4 << 3 << 4;
    }
    void rating()
    {
        QFETCH(int, start);
        QFETCH(int, click);
        QFETCH(int, expected);
        frmProperties f;
        // The stars are hidden for a book, the type a new editor starts with, and could not be
        // clicked.
        cboType(f)->setCurrentIndex(3);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        // A start of 9 must read back as 5.
        f.SetRating(start);
        if (click >= 0)
            QTest::mouseClick(fraStars(f)->imgStars(click), Qt::LeftButton);
        QCOMPARE(f.GetRating(), expected);
        // Stars light from the left without gaps: for a rating of 4, indexes 0 to 3 are lit and 4
        // is not.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(fraStars(f)->IsLit(i), i < expected);
        f.hide();
    }

    // Load and save without touching anything: the row stays as it was, byte for byte.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("kind");
        // How many message boxes loading may raise. Only a file location that points nowhere
        // raises one; the row with no location at all has nothing to look for.
        QTest::addColumn<int>("boxes");
        QTest::newRow("sold video") << "video" << 0;
        QTest::newRow("book with both stored files") << "book" << 0;
        QTest::newRow("book whose source file is gone") << "book-gone" << 1;
        QTest::newRow("stored copy only") << "stored-only" << 0;
    }
    void roundTrip()
    {
        QFETCH(QString, kind);
        QFETCH(int, boxes);
        const DocumentItem item = kind == QLatin1String("video") ? soldVideo() : book();
        const QString id = storeItem(item);
        // Removed after storing, so the row still names the path and still holds its own copy of
        // the bytes.
        if (kind == QLatin1String("book-gone"))
            QVERIFY(QFile::remove(item.FilePath));
        // Clearing the location leaves the bytes in the row as the sole source of the file.
        if (kind == QLatin1String("stored-only"))
            g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [FileLocation]='' WHERE [ID]=?;"), {id});
        const QStringList before = fullRow(id);
        // fullRow() gives an empty list on failure, and two empty lists would pass the final
        // comparison; the count of columns rules that out.
        QCOMPARE(before.size(), 29);
        // Without a stored picture the comparison could not show that a save had lost it.
        QVERIFY(!column(id, QStringLiteral("IconData")).toBytes().isEmpty());

        TestAnswerer::reset();
        frmProperties f;
        f.LoadItem(id);
        QCOMPARE(TestAnswerer::boxes().size(), boxes);
        if (boxes)
            QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("File Not Found"));
        // The picture comes from the row's bytes, not from the file it was first read from,
        // although that file is still there.
        QCOMPARE(f.PictureState(), frmProperties::Picture::Stored);
        QVERIFY(!imgMetaIcon(f)->pixmap().isNull());
        if (kind == QLatin1String("video")) {
            QCOMPARE(cboType(f)->currentText(), QStringLiteral("Video"));
            QCOMPARE(f.GetRating(), 4);
            QCOMPARE(cboRating(f)->currentText(), QStringLiteral("PG"));
            QCOMPARE(txtSellPrice(f)->text(), QStringLiteral("$25.50"));
            // The column holds the position in a list that starts at "1", so the stored 2 shows as
            // "3".
            QCOMPARE(cboQty(f)->currentText(), QStringLiteral("3"));
            QVERIFY(chkSold(f)->isChecked());
            QCOMPARE(f.AttachmentState(), frmProperties::Attachment::File);
        } else if (kind != QLatin1String("book")) {
            // With no file to refer to, the editor falls back to the copy in the row. It has no
            // path then, and its name is built from the title and the file's extension.
            QCOMPARE(f.AttachmentState(), frmProperties::Attachment::Stored);
            QCOMPARE(lblAttachment(f)->Caption(), QStringLiteral("Track Planning.pdf"));
            QVERIFY(f.AttachmentPath().isEmpty());
        }
        QCOMPARE(txtPurchasePrice(f)->text(),
                 kind == QLatin1String("video") ? QStringLiteral("$19.95") : QStringLiteral("$1,234.50"));
        // Clicking the button runs the editor's whole save path, with its checks.
        cmdOK(f)->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(!g.bCancelled);
        // Even where the source file is gone, the save must neither blank the location nor drop
        // the stored bytes.
        QCOMPARE(fullRow(id), before);
    }

    // A field that does not read leaves its control alone; the rest, the attached file and the
    // picture above all, still load, and a save keeps the stored bytes.
    void badFieldsLoadTheRest()
    {
        const QString id = storeItem(book(1));
        // Dates the database's own check lets through but that name no day.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [PublishDate]='2010-02-30T00:00:00', "
                                              "[PurchaseDate]='2011-02-31T00:00:00', [FileLocation]='' WHERE [ID]=?;"),
                               {id});
        // Taken after the update and before the editor opens, so the later comparison shows the
        // effect of the save alone.
        const QByteArray fileData = column(id, QStringLiteral("FileData")).toBytes();
        const QByteArray iconData = column(id, QStringLiteral("IconData")).toBytes();
        const QString hexid = column(id, QStringLiteral("HEXID")).toString();
        QVERIFY(!fileData.isEmpty());

        TestAnswerer::reset();
        frmProperties f;
        f.LoadItem(id);
        // Two dates are unreadable, yet there is a single box: the errors are not reported one by
        // one.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Application Error"));
        QVERIFY(TestAnswerer::boxes().first().prompt.contains(QStringLiteral("Tovrin - frmProperties.LoadItem")));
        // These controls belong to columns that do read; a load that stopped at the first bad date
        // would leave some of them unfilled.
        QCOMPARE(cboType(f)->currentIndex(), 1);
        QCOMPARE(txtName(f)->text(), QStringLiteral("Track Planning"));
        QCOMPARE(txtDescription(f)->toPlainText(), QStringLiteral("Plans"));
        QCOMPARE(cboCondition(f)->currentText(), QStringLiteral("Used"));
        QCOMPARE(f.AttachmentState(), frmProperties::Attachment::Stored);
        QCOMPARE(f.PictureState(), frmProperties::Picture::Stored);
        QVERIFY(shown(lblDeleteAttachment(f)));

        // The save goes through although both pickers kept their own dates.
        cmdOK(f)->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(column(id, QStringLiteral("FileData")).toBytes(), fileData);
        QCOMPARE(column(id, QStringLiteral("IconData")).toBytes(), iconData);
        QCOMPARE(column(id, QStringLiteral("HEXID")).toString(), hexid);
        // The save writes the picker's date over 2010-02-30, so the column holds a real day again.
        QVERIFY(column(id, QStringLiteral("PublishDate")).toDateTime().isValid());
    }

    void unofferedTypeStillLoadsTheRest()
    {
        const QString id = storeItem(book(0));
        // The list has five entries, 0 to 4, so 5 is the first value with no entry to select.
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [Type]=5 WHERE [ID]=?;"), {id});
        TestAnswerer::reset();
        frmProperties f;
        f.LoadItem(id);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.startsWith(QStringLiteral("Error# 380")));
        // The type stays at the first entry, as in a new editor, while the ISBN and the picture
        // still load.
        QCOMPARE(cboType(f)->currentIndex(), 0);
        QCOMPARE(txtISBN(f)->text(), QStringLiteral("0-89024-123-4"));
        QCOMPARE(f.PictureState(), frmProperties::Picture::Stored);
    }

    // Quantity is a position in the list: 0 shows "1", 99 shows "100", and -1 selects nothing. The
    // rating is matched without regard to case, so "pg" selects "PG", and one that the list lacks
    // leaves the box empty.
    void storedValuesShowAsTheListsHaveThem_data()
    {
        QTest::addColumn<int>("quantity");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("qtyShown");
        QTest::addColumn<QString>("ratingShown");
        QTest::newRow("zero shows one, rating in lower case") << 0 << "pg"
                                                              << "1"
                                                              << "PG";
        QTest::newRow("no quantity, unknown rating") << -1 << "XX"
                                                     << ""
                                                     << "";
        QTest::newRow("hundred") << 99 << "r"
                                 << "100"
                                 << "R";
    }
    void storedValuesShowAsTheListsHaveThem()
    {
        QFETCH(int, quantity);
        QFETCH(QString, rating);
        DocumentItem item = soldVideo();
        // The field is narrower than the int of the data column; the values used, -1 to 99, all
        // fit.
        item.Quantity = qint16(quantity);
        item.Rating = rating;
        const QString id = storeItem(item);
        frmProperties f;
        f.LoadItem(id);
        QFETCH(QString, qtyShown);
        QFETCH(QString, ratingShown);
        QCOMPARE(cboQty(f)->currentText(), qtyShown);
        QCOMPARE(cboRating(f)->currentText(), ratingShown);
        // The item was stored as sold, so the sale fields start enabled; clearing the box must
        // disable the date and the price at once.
        QVERIFY(dtpSellDate(f)->isEnabled());
        chkSold(f)->setChecked(false);
        QVERIFY(!dtpSellDate(f)->isEnabled());
        QVERIFY(!txtSellPrice(f)->isEnabled());
    }

    // Each date picker shows the year in four digits and keeps a typed year as typed, typed by
    // key into the open editor and saved with its Save button. Two digits are read in the window
    // 1930 to 2029.
    void typedYearsAreKept_data()
    {
        QTest::addColumn<QString>("picker");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // The order must match the picker names in the loop below, as the two are paired by
        // position; the dates are those of soldVideo().
        const QStringList before = {"2019-01-02", "2020-05-01", "2021-02-03"}; // as stored before
        int i = 0;
        for (const char *picker : {"PublishDate", "PurchaseDate", "SellDate"}) {
            // Everything after the first four characters is kept, so 2031 typed over "2019-01-02"
            // must be stored as "2031-01-02": month and day do not move.
            const QString was = before.at(i++);
            QTest::addRow("%s 1985", picker) << picker << "1985"
                                             << "1985" + was.mid(4);
            QTest::addRow("%s 2031", picker) << picker << "2031"
                                             << "2031" + was.mid(4);
            QTest::addRow("%s 99", picker) << picker << "99"
                                           << "1999" + was.mid(4);
            // 29 is the last year of the window and belongs to 2029, while 99 above falls in 1999.
            QTest::addRow("%s 29", picker) << picker << "29"
                                           << "2029" + was.mid(4);
        }
    }
    void typedYearsAreKept()
    {
        QFETCH(QString, picker);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QString id = storeItem(soldVideo());
        frmProperties f;
        f.LoadItem(id);
        f.show();
        QApplication::setActiveWindow(&f);
        // Key presses reach the date field's sections reliably only in the active window, so the
        // test waits for it before setting the focus.
        QVERIFY(QTest::qWaitForWindowActive(&f));
        QDateEdit *edit = picker == QLatin1String("PublishDate")    ? dtpPublished(f)
                          : picker == QLatin1String("PurchaseDate") ? dtpPurchaseDate(f)
                                                                    : dtpSellDate(f);
        QVERIFY(edit->isEnabled());
        // Checks the four-digit display: the slash straight before the year means that "/19" for
        // 2019 would fail.
        QVERIFY2(edit->text().endsWith(QLatin1String("/2019")) || edit->text().endsWith(QLatin1String("/2020"))
                     || edit->text().endsWith(QLatin1String("/2021")),
                 qPrintable(edit->text()));
        // Tabbed into, the first field (the month) is selected; Tab moves on to the day, then the year.
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClick(edit, Qt::Key_Tab);
        QTest::keyClick(edit, Qt::Key_Tab);
        // If the tabbing ended on another section, the digits would go into the month or day; this
        // stops the test before that happens.
        QCOMPARE(edit->currentSection(), QDateTimeEdit::YearSection);
        QTest::keyClicks(edit, typed);
        // The year is still being edited when Save is clicked, so the save has to take up the text
        // as it stands and complete a two-digit year itself.
        QTest::mouseClick(cmdOK(f), Qt::LeftButton);
        QCOMPARE(f.result(), int(QDialog::Accepted));
        // The first ten characters are the date; a time that follows it is left out of the
        // comparison.
        QCOMPARE(column(id, picker).toString().left(10), stored);
    }

    void cancelLeavesTheCatalogueAlone()
    {
        const QString id = storeItem(soldVideo());
        const QString file = g.oConnection->path();
        // Comparing the whole file is stricter than comparing the row: any write to the catalogue
        // that leaves a changed byte shows up.
        const QByteArray before = readAll(file);
        {
            // The block destroys the dialog before the file is read again, so anything done on
            // closing is covered too.
            frmProperties f;
            f.LoadItem(id);
            txtName(f)->setText(QStringLiteral("Changed"));
            chkSold(f)->setChecked(false);
            lblClearImage(f)->click();
            // The delete link asks for confirmation; with Yes queued the removal really takes
            // place in the editor and Cancel has something to discard.
            TestAnswerer::queueBoxAnswer(vb::vbYes);
            lblDeleteAttachment(f)->click();
            cmdCancel(f)->click();
            QCOMPARE(f.result(), int(QDialog::Rejected));
            QVERIFY(g.bCancelled);
        }
        QCOMPARE(readAll(file), before);
    }

    void newItemIsSavedAndExtendsTheDictionaries()
    {
        // Differs from the publisher entered below only in case, which must count as another name.
        g.oPublishers.Add(QStringLiteral("kalmbach"), QStringLiteral("kalmbach"));
        g.oSources.Add(QStringLiteral("Show"), QStringLiteral("Show"));
        frmProperties f;
        // The flag is set as soon as the editor exists and cleared by a successful save, so any
        // other way out reads as cancelled.
        QVERIFY(g.bCancelled);
        // The known publishers are offered, but none is chosen for a new item.
        QCOMPARE(cboPublisher(f)->count(), 1);
        QCOMPARE(cboPublisher(f)->currentText(), QString());
        txtName(f)->setText(QStringLiteral("  Model Railroader  "));
        // Stored without the outer blanks, and added as a second key beside "kalmbach".
        cboPublisher(f)->setEditText(QStringLiteral(" Kalmbach "));
        cboSource(f)->setEditText(QStringLiteral("Show"));
        // Blanks alone count as no condition, so the dictionary must stay empty; "Show" above is
        // known already and must not be added twice.
        cboCondition(f)->setEditText(QStringLiteral("   "));
        txtPurchasePrice(f)->setText(QStringLiteral("$4.95"));
        cmdOK(f)->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QVERIFY(!g.bCancelled);
        QCOMPARE(g.oPublishers.Keys(), QStringList({QStringLiteral("kalmbach"), QStringLiteral("Kalmbach")}));
        QCOMPARE(g.oSources.Keys(), QStringList({QStringLiteral("Show")}));
        QCOMPARE(g.oConditions.Count(), 0);
        auto rs = g.oConnection->query(QStringLiteral("SELECT [ID],[Title],[Quantity],[Category],[PurchasePrice],"
                                                      "[Stars],[Genre] FROM [Documents];"));
        QCOMPARE(rs->recordCount(), 1);
        rs->moveFirst();
        QVERIFY(rs->field(QStringLiteral("ID")).toString().startsWith(QStringLiteral("<ID>")));
        QCOMPARE(rs->field(QStringLiteral("Title")).toString(), QStringLiteral("Model Railroader"));
        // No quantity was chosen, and -1 is how the column records that.
        QCOMPARE(rs->field(QStringLiteral("Quantity")).toInt(), -1);
        QCOMPARE(rs->field(QStringLiteral("Category")).toString(), QString());
        // Currency counts ten-thousandths: 4.95 times 10000 is 49500, an exact integer to compare.
        QCOMPARE(rs->field(QStringLiteral("PurchasePrice")).toCurrency().tenThousandths, qint64(49500));
        QCOMPARE(rs->field(QStringLiteral("Stars")).toInt(), 0);
        QCOMPARE(rs->field(QStringLiteral("Genre")).toString(), QString());
    }

    void validation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // Index -1 clears the choice in the combo, which a user could not leave empty by picking
        // from the list.
        QTest::newRow("no type") << -1 << "Title"
                                 << "You must specify a documentation type.";
        QTest::newRow("blank title") << 0 << "    "
                                     << "You must specify an item title.";
    }
    void validation()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        QFETCH(QString, message);
        frmProperties f;
        cboType(f)->setCurrentIndex(type);
        txtName(f)->setText(title);
        // From here on only the boxes raised by the save itself are counted.
        TestAnswerer::reset();
        cmdOK(f)->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt, message);
        QCOMPARE(TestAnswerer::boxes().first().title, kProductName);
        QCOMPARE(TestAnswerer::boxes().first().style, int(vb::vbCritical));
        // Zero is the value before the dialog finishes and also that of Rejected, so this shows
        // that the dialog was not accepted.
        QCOMPARE(f.result(), 0);
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 0);
    }

    // A price is stored as the amount it shows. Ctrl+A selects the box's text so that an amount can
    // be typed over "$0.00"; text that is no amount is refused on save, naming the box.
    void pricesAreAmounts_data()
    {
        QTest::addColumn<QString>("purchase"); // "^a" first: Ctrl+A, then the rest typed
        QTest::addColumn<bool>("sold");
        QTest::addColumn<QString>("sell");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::addColumn<double>("storedPurchase");
        QTest::addColumn<double>("storedSell");
        // Begins with the closing quote, so a row supplies the sentence up to the typed text: "The
        // purchase price \"1.2.3" plus this tail makes the whole message.
        const QString tail = QStringLiteral("\" is not an amount. Please enter an amount such as $12.50.");
        QTest::newRow("typed over $0.00 after Ctrl+A") << "^a1234.50" << false << ""
                                                       << "" << 1234.5 << 0.0;
        // What comes out when the amount is typed without selecting first: the old "$0.00" stays
        // behind it, and the mixture must be refused, not read as 1234.
        QTest::newRow("typed in front of $0.00") << "1234$0.00" << false << ""
                                                 << "The purchase price \"1234$0.00" + tail << 0.0 << 0.0;
        QTest::newRow("two separators") << "1.2.3" << false << ""
                                        << "The purchase price \"1.2.3" + tail << 0.0 << 0.0;
        QTest::newRow("grouped with a sign") << "$1,234.50" << false << ""
                                             << "" << 1234.5 << 0.0;
        // Parentheses mean a negative amount, so ($5.00) is stored as -5.
        QTest::newRow("negative in parentheses") << "($5.00)" << false << ""
                                                 << "" << -5.0 << 0.0;
        // An empty box is accepted and stored as zero.
        QTest::newRow("empty") << "" << false << ""
                               << "" << 0.0 << 0.0;
        // For refused rows the two stored amounts are placeholders; the test returns before it
        // looks at them.
        QTest::newRow("sell price no amount") << "$1.00" << true << "12x"
                                              << "The sell price \"12x" + tail << 0.0 << 0.0;
        // The same "12x" is harmless while the item is unsold: the sell price is neither checked
        // nor stored.
        QTest::newRow("sell price of an unsold item") << "$1.00" << false << "12x"
                                                      << "" << 1.0 << 0.0;
        QTest::newRow("sold for an amount") << "$1.00" << true << "$2.25"
                                            << "" << 1.0 << 2.25;
    }
    void pricesAreAmounts()
    {
        QFETCH(QString, purchase);
        QFETCH(bool, sold);
        QFETCH(QString, sell);
        QFETCH(QString, refusal);
        QFETCH(double, storedPurchase);
        QFETCH(double, storedSell);
        frmProperties f;
        cboType(f)->setCurrentIndex(0);
        txtName(f)->setText(QStringLiteral("Priced"));
        chkSold(f)->setChecked(sold);
        f.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        QCOMPARE(txtPurchasePrice(f)->text(), QStringLiteral("$0.00"));
        txtPurchasePrice(f)->setFocus();
        if (purchase.startsWith(QStringLiteral("^a"))) {
            // Puts the cursor in front and removes any selection, so the typed text replaces the
            // old only if Ctrl+A works. Otherwise the box would hold "1234.50$0.00" and the save
            // would be refused.
            txtPurchasePrice(f)->setCursorPosition(0);
            QTest::keyClick(txtPurchasePrice(f), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(txtPurchasePrice(f), purchase.mid(2));
        } else {
            // Setting the text goes round the key filter, which would drop the second point of
            // "1.2.3" before the save could refuse it.
            txtPurchasePrice(f)->setText(purchase);
        }
        txtSellPrice(f)->setFocus();
        txtSellPrice(f)->setText(sell);
        txtName(f)->setFocus(); // the boxes lose the focus before Save
        TestAnswerer::reset();
        cmdOK(f)->click();
        // Read before the two outcomes part: a refusal must leave no row, a save exactly one.
        const int rows = g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt();
        if (!refusal.isEmpty()) {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt, refusal);
            QCOMPARE(TestAnswerer::boxes().first().style, int(vb::vbCritical));
            QCOMPARE(f.result(), 0);
            QCOMPARE(rows, 0);
            return;
        }
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(rows, 1);
        const QString id = g.oConnection->scalar(QStringLiteral("SELECT [ID] FROM [Documents];")).toString();
        QCOMPARE(column(id, QStringLiteral("PurchasePrice")).toCurrency().toDouble(), storedPurchase);
        // An unsold item may have null here, which counts as zero for the comparison.
        QCOMPARE(column(id, QStringLiteral("SellPrice")).isNull()
                     ? 0.0
                     : column(id, QStringLiteral("SellPrice")).toCurrency().toDouble(),
                 storedSell);
    }

    void runningTimeBeyondItsColumnIsReported()
    {
        frmProperties f;
        cboType(f)->setCurrentIndex(3);
        txtName(f)->setText(QStringLiteral("Long film"));
        // 40000 consists of digits, so the box takes it and the save has to report it. The error
        // ends in a message box that names cmdOK_Click, and no row is written.
        txtRunningTime(f)->setText(QStringLiteral("40000"));
        TestAnswerer::reset();
        cmdOK(f)->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.startsWith(QStringLiteral("Error# 6:")));
        QVERIFY(TestAnswerer::boxes().first().prompt.contains(QStringLiteral("Tovrin - frmProperties.cmdOK_Click")));
        QCOMPARE(g.oConnection->scalar(QStringLiteral("SELECT count(*) FROM [Documents];")).toInt(), 0);
    }

    // The filter alternates labels and patterns, separated by bars. A technical document may also
    // be a picture, so it gets a second group; a video gets its own extensions and all files.
    void attachmentPicker_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("filter");
        QTest::newRow("technical")
            << 1
            << "Supported Documents|*.doc;*.docx;*.xls;*.xlsx;*.txt;*.rtf;*.pdf;*.html|"
               "Supported Images|*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.pcx|All files|*.*";
        QTest::newRow("video") << 3 << "Supported Videos|*.avi;*.mpg;*.mpeg;*.wmv;*.mov|All files|*.*";
    }
    void attachmentPicker()
    {
        QFETCH(int, type);
        QFETCH(QString, filter);
        // The chosen file lies in a folder of its own, so that the change of ImportDirectory can
        // be told from the folder set in init().
        QDir().mkpath(path(QStringLiteral("import")));
        // The ampersand would mark a shortcut key in a label; the file name must appear with it
        // intact.
        const QString chosen = writeFile(QStringLiteral("import/manual & notes.pdf"), "manual");
        frmProperties f;
        cboType(f)->setCurrentIndex(type);

        // A cancel changes nothing.
        TestAnswerer::queueFileAnswer(QString());
        lblAttachment(f)->click();
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        QCOMPARE(TestAnswerer::boxes().size(), 0);
        QCOMPARE(f.AttachmentState(), frmProperties::Attachment::None);
        // A cancelled dialog must not move the import folder either.
        QCOMPARE(g.settings.ImportDirectory, m_dir.path());

        TestAnswerer::queueFileAnswer(chosen);
        lblAttachment(f)->click();
        QCOMPARE(TestAnswerer::fileDialogs().size(), 2);
        const RecordedFileDialog &d = TestAnswerer::fileDialogs().last();
        QVERIFY(!d.save);
        QCOMPARE(d.title, QStringLiteral("Select Attachment..."));
        QCOMPARE(d.filter, filter);
        QCOMPARE(d.flags, 0x281804L);
        // The dialog still opens in the old folder; only the accepted choice makes the file's
        // folder the new starting point.
        QCOMPARE(d.initialDir, m_dir.path());
        QCOMPARE(d.fileName, QString());
        QCOMPARE(f.AttachmentState(), frmProperties::Attachment::File);
        QCOMPARE(f.AttachmentPath(), chosen);
        // The link shows the name alone, and the tooltip the full path.
        QCOMPARE(lblAttachment(f)->text(), QStringLiteral("manual & notes.pdf"));
        QCOMPARE(lblAttachment(f)->toolTip(), chosen);
        QVERIFY(shown(lblDeleteAttachment(f)));
        QCOMPARE(g.settings.ImportDirectory, path(QStringLiteral("import")));

        // The delete link answered No keeps it; Yes unlinks it.
        TestAnswerer::queueBoxAnswer(vb::vbNo);
        lblDeleteAttachment(f)->click();
        QCOMPARE(TestAnswerer::boxes().last().prompt,
                 QStringLiteral("Are you sure you want to delete the file associated with this documentation?"));
        QCOMPARE(TestAnswerer::boxes().last().style, int(vb::vbYesNo | vb::vbQuestion));
        QCOMPARE(f.AttachmentState(), frmProperties::Attachment::File);
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        lblDeleteAttachment(f)->click();
        QCOMPARE(f.AttachmentState(), frmProperties::Attachment::None);
        // With nothing attached, the link goes back to offering the file dialog, and the delete
        // link disappears.
        QCOMPARE(lblAttachment(f)->text(), QStringLiteral("Browse"));
        QCOMPARE(lblAttachment(f)->toolTip(), QString());
        QVERIFY(!shown(lblDeleteAttachment(f)));
    }

    void picturePicker()
    {
        const QString picture = writePicture(QStringLiteral("engine.png"), Qt::blue);
        // The extension passes the dialog's filter while the content is plain text, so the failure
        // comes from the loader.
        const QString notAPicture = writeFile(QStringLiteral("engine.jpg"), "not a picture");
        frmProperties f;
        TestAnswerer::queueFileAnswer(QString());
        lblImageBrowse(f)->click();
        QCOMPARE(f.PictureState(), frmProperties::Picture::None);
        const RecordedFileDialog &d = TestAnswerer::fileDialogs().last();
        QCOMPARE(d.title, QStringLiteral("Select Image..."));
        // Unlike the attachment filter, this one has no entry for all files.
        QCOMPARE(d.filter, QStringLiteral("Supported Images|*.gif;*.jpg;*.jpeg;*.png;*.bmp;*.tif;*.tiff;*.pcx"));
        QCOMPARE(d.flags, 0x281804L);
        QCOMPARE(d.initialDir, m_dir.path());

        TestAnswerer::queueFileAnswer(picture);
        lblImageBrowse(f)->click();
        QCOMPARE(f.PictureState(), frmProperties::Picture::File);
        QCOMPARE(f.PicturePath(), picture);
        QVERIFY(!imgMetaIcon(f)->pixmap().isNull());
        QCOMPARE(TestAnswerer::boxes().size(), 0);

        // A file the loader cannot read is reported and the picture stays.
        TestAnswerer::queueFileAnswer(notAPicture);
        lblImageBrowse(f)->click();
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(TestAnswerer::boxes().first().prompt.contains(
            QStringLiteral("Tovrin - frmProperties.lblImageBrowse_Click")));
        // The path is still the earlier picture's: a new file takes its place only once it has
        // loaded.
        QCOMPARE(f.PicturePath(), picture);

        lblClearImage(f)->click();
        QCOMPARE(f.PictureState(), frmProperties::Picture::None);
        QVERIFY(imgMetaIcon(f)->pixmap().isNull());
    }

    void newItemStoresPickedFiles()
    {
        const QString doc = writeFile(QStringLiteral("wiring.txt"), "wire it");
        const QString picture = writePicture(QStringLiteral("wiring.png"), Qt::yellow);
        frmProperties f;
        cboType(f)->setCurrentIndex(1);
        txtName(f)->setText(QStringLiteral("Wiring"));
        // Each answer is queued just before the click that uses it, so the document and the
        // picture cannot be swapped.
        TestAnswerer::queueFileAnswer(doc);
        lblAttachment(f)->click();
        TestAnswerer::queueFileAnswer(picture);
        lblImageBrowse(f)->click();
        cmdOK(f)->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        const QString id = g.oConnection->scalar(QStringLiteral("SELECT [ID] FROM [Documents];")).toString();
        // A technical document keeps both: its bytes in the row and the path it came from in
        // FileLocation.
        QCOMPARE(column(id, QStringLiteral("FileData")).toBytes(), QByteArray("wire it"));
        // The picture is stored as the bytes of its file, not encoded anew.
        QCOMPARE(column(id, QStringLiteral("IconData")).toBytes(), readAll(picture));
        QCOMPARE(column(id, QStringLiteral("FileLocation")).toString(), doc);
    }

    // A stored copy opens as a private temporary file that goes when the window does; a file the
    // item only references opens where it is and stays.
    void viewingTemporaryCopies()
    {
        const QString stored = storeItem(book(1));
        g.oConnection->execute(QStringLiteral("UPDATE [Documents] SET [FileLocation]='' WHERE [ID]=?;"), {stored});
        const DocumentItem video = soldVideo();
        const QString referenced = storeItem(video);
        // Declared outside the block, so that the path can be checked after the dialog is gone.
        QString copy;
        {
            frmProperties f;
            f.LoadItem(stored);
            ShellRecorder::reset();
            // With something attached the link opens it; with nothing attached the same click
            // would browse for a file.
            lblAttachment(f)->click();
            QCOMPARE(ShellRecorder::opened().size(), 1);
            copy = ShellRecorder::opened().first().target;
            QCOMPARE(f.TempFiles(), QStringList{copy});
            QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(PrivateTempFolder()).absoluteFilePath());
            // The copy keeps the extension of the original, by which a desktop commonly picks the
            // program to open it.
            QVERIFY(copy.endsWith(QStringLiteral(".pdf")));
            QCOMPARE(readAll(copy), column(stored, QStringLiteral("FileData")).toBytes());
            // Qt reports the current user's rights in addition to the owner's, so those bits are
            // masked out. What remains must be read and write for the owner and nothing for the
            // group or others.
            QCOMPARE(QFile::permissions(copy) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QVERIFY(!QFileInfo::exists(copy));
        {
            frmProperties f;
            f.LoadItem(referenced);
            ShellRecorder::reset();
            lblAttachment(f)->click();
            QCOMPARE(ShellRecorder::opened().size(), 1);
            QCOMPARE(ShellRecorder::opened().first().target, video.FilePath);
            // No copy was made, so closing the window has nothing of its own to remove, and the
            // user's video must still exist afterwards.
            QVERIFY(f.TempFiles().isEmpty());
        }
        QVERIFY(QFileInfo::exists(video.FilePath));
    }

    // Clicking the link of a referenced file that is gone offers Browse (never a placeholder
    // picture); the reference stays until another file is picked.
    void missingFileOffersBrowse_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("browse cancelled") << false;
        QTest::newRow("another file picked") << true;
    }
    void missingFileOffersBrowse()
    {
        QFETCH(bool, pick);
        const DocumentItem video = soldVideo();
        const QString id = storeItem(video);
        // Removed only after the item was stored, so the row refers to a path that no longer
        // exists.
        QVERIFY(QFile::remove(video.FilePath));
        const QString other = writeFile(QStringLiteral("found%1.avi").arg(m_count), QByteArray(300, 'w'));
        frmProperties f;
        f.LoadItem(id);
        QCOMPARE(lblAttachment(f)->text(), QStringLiteral("Browse"));
        // Loading has already reported the lost file; clearing the records leaves only what the
        // click causes.
        TestAnswerer::reset();
        ShellRecorder::reset();
        // An empty string stands for a cancelled dialog.
        TestAnswerer::queueFileAnswer(pick ? other : QString());
        lblAttachment(f)->click();
        QCOMPARE(ShellRecorder::opened().size(), 0);
        QVERIFY(f.TempFiles().isEmpty());
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        QCOMPARE(TestAnswerer::fileDialogs().first().title, QStringLiteral("Select Attachment..."));
        QCOMPARE(TestAnswerer::fileDialogs().first().filter,
                 QStringLiteral("Supported Videos|*.avi;*.mpg;*.mpeg;*.wmv;*.mov|All files|*.*"));
        // After a cancel the editor still holds the old path although the link reads "Browse", and
        // the save below writes that path back.
        QCOMPARE(f.AttachmentPath(), pick ? other : video.FilePath);
        cmdOK(f)->click();
        QCOMPARE(f.result(), int(QDialog::Accepted));
        QCOMPARE(column(id, QStringLiteral("FileLocation")).toString(), pick ? other : video.FilePath);
    }

    // A video whose file was moved keeps its reference unless the user deletes it.
    void missingVideoKeepsItsReference()
    {
        const DocumentItem video = soldVideo();
        const QString id = storeItem(video);
        QVERIFY(QFile::remove(video.FilePath));
        // Read after the file was removed and before any editor opens: this is the state that the
        // save must reproduce.
        const QStringList before = fullRow(id);
        {
            TestAnswerer::reset();
            frmProperties f;
            f.LoadItem(id);
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt,
                     QStringLiteral("The referenced file could not be found on the system.\r\n\r\n") + video.FilePath);
            QCOMPARE(TestAnswerer::boxes().first().style, int(vb::vbCritical));
            // The book in roundTrip() falls back to its stored copy when its file is gone; this
            // video ends up as Missing, with the path kept.
            QCOMPARE(f.AttachmentState(), frmProperties::Attachment::Missing);
            QCOMPARE(f.AttachmentPath(), video.FilePath);
            QCOMPARE(lblAttachment(f)->text(), QStringLiteral("Browse"));
            // The delete link remains, as it is how the user gives up the lost reference.
            QVERIFY(shown(lblDeleteAttachment(f)));
            cmdOK(f)->click();
            QCOMPARE(f.result(), int(QDialog::Accepted));
        }
        QCOMPARE(fullRow(id), before);
        {
            frmProperties f;
            f.LoadItem(id);
            // Queued after LoadItem(), because loading raises a box of its own about the lost
            // file, which could otherwise use up the answer.
            TestAnswerer::queueBoxAnswer(vb::vbYes);
            lblDeleteAttachment(f)->click();
            cmdOK(f)->click();
        }
        // Only the confirmed deletion followed by a save clears the location.
        QCOMPARE(column(id, QStringLiteral("FileLocation")).toString(), QString());
    }
};

KALVET_TEST_MAIN(TestItemEditor)
#include "tst_itemeditor.moc"
