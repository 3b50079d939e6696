// Every window, laid out with the program's fonts at 96 dpi: no label, check box or option button
// shows less than its whole text, neither cut by its own size nor by the window it sits in.
// Text is measured with the label's font (QFontMetrics) against the geometry; glyphs are never
// compared.
#include "support/fakemainwindow.h"
#include "support/browsefixture.h"
#include "support/testmain.h"

#include "core/Globals.h"
#include "dialogs/FrmLinkmeter.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmAlertWindow.h"
#include "dialogs/frmDelete.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmNameWizard.h"
#include "dialogs/frmNew.h"
#include "dialogs/frmPreferences.h"
#include "dialogs/frmProperties.h"
#include "support/editorparts.h"
#include "dialogs/frmReports.h"
#include "dialogs/frmSetup.h"
#include "dialogs/frmSlideShow.h"
#include "dialogs/frmSplash.h"
#include "dialogs/frmSplashShutDown.h"
#include "dialogs/frmToGetYou.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/fonts.h"
#include "updater/Form1.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTextDocument>
#include <functional>
#include <memory>

namespace {

// What a label shows: mnemonics are drawn only for a label with a buddy.
QString shownText(const QLabel *label)
{
    // Rich text is turned into plain text so that tags are not measured as characters; line breaks
    // in the markup become newlines, which neededRect splits on. For AutoText the same Qt
    // heuristic decides that the label itself uses.
    QString text = label->text();
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setHtml(text);
        text = doc.toPlainText();
    }
    // Doubled ampersands are parked as \x01 before single ones are removed, then put back as one.
    // "Save && &Exit" thus becomes "Save & Exit"; removing the ampersands first would lose the
    // literal one.
    if (label->buddy())
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"))
            .remove(QLatin1Char('&'))
            .replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The rectangle a text needs inside a label, or a null rectangle when it does not fit the label.
QRect neededRect(const QLabel *label, const QString &text, QString *why)
{
    // Works in the label's own coordinates. The room is what remains after frame, margin and a
    // positive indent, and `why` is written only when the text does not fit.
    const QFontMetrics fm(label->font());
    QRect room = label->contentsRect();
    const int margin = label->margin();
    room.adjust(margin, margin, -margin, -margin);
    // Only the left edge moves, so the indent is taken from the width alone.
    if (label->indent() > 0)
        room.setLeft(room.left() + label->indent());
    QSize need;
    if (label->wordWrap()) {
        // The height of 100000 leaves wrapping practically unbounded, so the result is the true
        // wrapped height. A single word wider than the room still gives a larger width and is
        // caught by the check below.
        need =
            fm.boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap | int(label->alignment()), text).size();
    } else {
        int width = 0;
        // "\r\n" stands first in the pattern so that the pair counts as one break rather than two.
        const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
        for (const QString &line : lines)
            width = std::max(width, fm.horizontalAdvance(line));
        // The last line needs its height but no leading after it. With a height of 15 and a line
        // spacing of 16, three lines need 15 + 2 * 16 = 47 pixels.
        need = QSize(width, fm.height() + (lines.size() - 1) * fm.lineSpacing());
    }
    if (need.width() > room.width() || need.height() > room.height()) {
        *why = QStringLiteral("needs %1 x %2, has %3 x %4")
                   .arg(need.width())
                   .arg(need.height())
                   .arg(room.width())
                   .arg(room.height());
        return QRect();
    }
    // Places the text where the alignment puts it, mirrored for right-to-left layouts, because the
    // ancestors must be tested against the text and not the whole label. The result cannot be
    // mistaken for the null rectangle: its height is at least one line.
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), need, room);
}

// Whether a rectangle of a widget lies inside every widget it sits in, up to the window. A text
// scrolled wholly out of its viewport (the credits' slide) is out of view, not cut.
QString cutByAncestors(const QWidget *widget, const QRect &rect, const QWidget *window)
{
    // Climbs from the direct parent outwards and reports the first ancestor that cuts the
    // rectangle. An empty string means the text is not cut.
    for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
        const QRect inParent(widget->mapTo(p, rect.topLeft()), rect.size());
        // Ends the whole search, not just this step: once the rectangle is outside one ancestor,
        // the outer ones are not asked.
        if (!p->rect().intersects(inParent))
            return QString();
        // A rectangle at x 90, 20 wide, in a parent 100 wide overlaps it but is not contained, so
        // it is reported.
        if (!p->rect().contains(inParent))
            return QStringLiteral("cut by %1 (%2,%3 %4 x %5 in %6 x %7)")
                .arg(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className()) : p->objectName())
                .arg(inParent.x())
                .arg(inParent.y())
                .arg(inParent.width())
                .arg(inParent.height())
                .arg(p->width())
                .arg(p->height());
        // Tested after the window itself has been checked, so the window's own edge counts too.
        if (p == window)
            break;
    }
    return QString();
}

QString describe(const QWidget *w, const QString &text)
{
    // Unnamed widgets are given by class name, so a failure message can still be traced to a kind
    // of widget.
    return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
           + QStringLiteral(" \"") + text + QStringLiteral("\"");
}

// Every text of the window that does not show whole.
QStringList cutTexts(QWidget *window)
{
    // Collects instead of stopping at the first finding, in four passes: labels, check boxes with
    // option buttons, line edits, and group box titles. Each pass uses its own measure, since the
    // widgets draw their text differently.
    QStringList out;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        // isVisibleTo asks whether the widget would show if the window did, so widgets hidden on
        // purpose, or inside a hidden parent, are left out.
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const QString text = shownText(label);
        QString why;
        const QRect rect = neededRect(label, text, &why);
        // A null rectangle means the label itself is too small; there is then no position to test
        // against the ancestors.
        if (rect.isNull()) {
            out << describe(label, text) + QStringLiteral(": ") + why;
            continue;
        }
        const QString cut = cutByAncestors(label, rect, window);
        if (!cut.isEmpty())
            out << describe(label, text) + QStringLiteral(": ") + cut;
    }
    for (QAbstractButton *box : window->findChildren<QAbstractButton *>()) {
        // Other buttons, such as push buttons, are not measured here.
        if (!qobject_cast<QCheckBox *>(box) && !qobject_cast<QRadioButton *>(box))
            continue;
        if (!box->isVisibleTo(window) || box->text().isEmpty())
            continue;
        // The indicator, the spacing, the picture and the text, as the style lays them out.
        const QSize need = box->sizeHint();
        // The height may fall short by two pixels, the width by none: a box needing 19 passes at
        // 17 and is reported at 16. The ancestor test below caps the height at the box's own, so
        // the tolerated pixels are not reported there instead.
        if (need.width() > box->width() || need.height() > box->height() + 2)
            out << describe(box, box->text())
                       + QStringLiteral(": needs %1 x %2, has %3 x %4")
                             .arg(need.width())
                             .arg(need.height())
                             .arg(box->width())
                             .arg(box->height());
        else if (const QString cut = cutByAncestors(
                     box, QRect(QPoint(0, 0), QSize(need.width(), std::min(need.height(), box->height()))), window);
                 !cut.isEmpty())
            out << describe(box, box->text()) + QStringLiteral(": ") + cut;
    }
    // A text box whose text is longer than the box shows the text's beginning.
    for (QLineEdit *box : window->findChildren<QLineEdit *>()) {
        // A focused box is skipped, since its caret decides which part of a long text is in view.
        if (!box->isVisibleTo(window) || box->text().isEmpty() || box->hasFocus())
            continue;
        const int room = box->width() - 8;
        // Long text alone is accepted. A line edit scrolls to keep its caret in view, and setText
        // leaves the caret at the end, so code that fills a narrow box has to move the caret back
        // to 0. For an editable combo box the combo is named, not its inner line edit.
        if (QFontMetrics(box->font()).horizontalAdvance(box->text()) > room && box->cursorPosition() != 0)
            out << describe(box->parentWidget() && qobject_cast<QComboBox *>(box->parentWidget()) ? box->parentWidget()
                                                                                                  : box,
                            box->text())
                       + QStringLiteral(": shows the end of its text");
    }
    for (QGroupBox *frame : window->findChildren<QGroupBox *>()) {
        if (!frame->isVisibleTo(window) || frame->title().isEmpty())
            continue;
        // The title is measured without its mnemonic ampersands, plus 16 pixels: a title of 100
        // needs a frame at least 116 wide.
        const int need =
            QFontMetrics(frame->font()).horizontalAdvance(QString(frame->title()).remove(QLatin1Char('&'))) + 16;
        if (need > frame->width())
            out << describe(frame, frame->title()) + QStringLiteral(": needs %1, has %2").arg(need).arg(frame->width());
    }
    return out;
}

// Shows the window as a user meets it, then checks it.
void check(QWidget *window)
{
    // Geometry is settled only once the window is shown and the pending layout events have run;
    // measuring earlier would read provisional sizes.
    window->show();
    QCoreApplication::processEvents();
    const QStringList cut = cutTexts(window);
    // A failing QVERIFY2 returns from this helper only, so the calling test carries on with its
    // clean-up. The joined list shows every finding of the window in one message.
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n"))));
}

ItemSpec fullItem(const QString &id, int type, const QString &title)
{
    // Fills the same fields whatever the type, so a view has a value at hand for whichever of them
    // it shows. The sale fields are set together with `sold`.
    ItemSpec s;
    s.id = id;
    s.type = type;
    s.title = title;
    s.publisher = QStringLiteral("Kalmbach Publishing Company");
    s.source = QStringLiteral("Hobby shop on Main Street");
    s.condition = QStringLiteral("Like new, in its box");
    s.isbn = QStringLiteral("978-0-89024-123-4");
    s.genre = QStringLiteral("Instruction");
    s.rating = QStringLiteral("PG");
    s.runningTime = 95;
    s.stars = 4;
    s.publishDate = QDate(2001, 12, 24);
    s.purchasePrice = 1234.5;
    s.sold = true;
    s.sellDate = QDate(2011, 11, 30);
    s.sellPrice = 2345.75;
    s.description = QStringLiteral("Track plans for every scale, with wiring diagrams, benchwork, scenery and "
                                   "operation; a layout for every room of the house, from a shelf to a basement.");
    return s;
}

} // namespace

class TestLabelFit : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Has to precede the creation of any window; otherwise a substitute font could be
        // measured, with other widths.
        RegisterProgramFonts();
        QVERIFY(QGuiApplication::primaryScreen());
        // Fonts sized in points turn into pixels through this figure, while the checks compare
        // pixels. At another resolution the results would not be comparable, and a failure in
        // initTestCase keeps the other tests from running.
        QCOMPARE(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInch()), 96);
    }
    void init() { TestAnswerer::reset(); }

    // The details panel with each kind of item, long values included.
    void mainWindow_data()
    {
        // Type -1 marks the row in which no item is stored or selected.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("title");
        QTest::newRow("book") << 0 << "Track Planning for Realistic Operation, Third Edition, Revised and Expanded";
        QTest::newRow("technical") << 1 << "Wiring";
        QTest::newRow("catalog") << 2 << "Walthers 2008 HO Scale Reference Book";
        QTest::newRow("video") << 3 << "Layout Tour";
        QTest::newRow("web link") << 4
                                  << "www.trains.com/trn/railroads/photos-videos/2008/01/the-longest-address-of-all";
        QTest::newRow("nothing selected") << -1 << "";
    }
    void mainWindow()
    {
        QFETCH(int, type);
        QFETCH(QString, title);
        BrowseFixture fx;
        // The item is stored before the window is built, so the list has a row 0 to select. The
        // fixture is also declared before the window and therefore outlives it.
        if (type >= 0)
            fx.addItem(fullItem(QStringLiteral("A"), type, title));
        frmMain w;
        w.resize(1000, 760);
        w.show();
        QCoreApplication::processEvents();
        if (type >= 0) {
            // The Rows flag widens the selection from the one index to its whole row.
            lstItemViewer(w)->selectionModel()->setCurrentIndex(lstItemViewer(w)->model()->index(0, 0),
                                                                QItemSelectionModel::ClearAndSelect
                                                                    | QItemSelectionModel::Rows);
            // Called directly, so that the panel is filled before measuring without depending on
            // how the selection change is delivered.
            w.LoadItemDetails();
        }
        check(&w);
    }

    // The item editor with each kind of item loaded, long values included, and new.
    void itemEditor_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stored");
        // Gives ten rows, a new and a stored item for types 0 to 4.
        for (int t = 0; t <= 4; ++t) {
            QTest::newRow(qPrintable(QStringLiteral("new, type %1").arg(t))) << t << false;
            QTest::newRow(qPrintable(QStringLiteral("stored, type %1").arg(t))) << t << true;
        }
    }
    void itemEditor()
    {
        QFETCH(int, type);
        QFETCH(bool, stored);
        BrowseFixture fx;
        fx.addItem(fullItem(QStringLiteral("A"), type,
                            QStringLiteral("Track Planning for Realistic Operation, Third Edition")));
        frmProperties f;
        // A stored item is loaded by the id given above. A new one gets its type through the combo
        // index, which takes the entries to stand in the order of the type numbers. Ticking the
        // sold box brings the editor into its sold state in the new rows too.
        if (stored) {
            f.LoadItem(QStringLiteral("A"));
        } else {
            cboType(f)->setCurrentIndex(type);
            chkSold(f)->setChecked(true);
        }
        check(&f);
    }

    // The other windows, each as it opens.
    void windows_data()
    {
        QTest::addColumn<QString>("window");
        // These names serve both as row names and as the keys that windows() compares. A name
        // without a branch of its own there ends in the final else and opens Form1, so a new
        // window needs an entry in both places.
        for (const char *name :
             {"find", "naming wizard", "report scope", "delete all", "delete category", "delete uncategorized",
              "preferences", "splash", "about box", "slide show", "alert", "connection monitor", "credits", "set-up",
              "quick start", "what's new", "shutdown", "update utility"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void windows()
    {
        QFETCH(QString, window);
        BrowseFixture fx;
        FakeMainWindow main;
        main.categories = {QStringLiteral("ROOT=All Items"), QStringLiteral("NOCATEGORY=Uncategorized")};
        // Windows made here belong to `owned`; those obtained from an instance() function are held
        // only in `w`. `owned` is declared after the fixture and the main window, so its window is
        // destroyed before the objects it was given.
        std::unique_ptr<QWidget> owned;
        QWidget *w = nullptr;
        if (window == QLatin1String("find")) {
            owned = std::make_unique<frmFind>(&main);
        } else if (window == QLatin1String("naming wizard")) {
            owned = std::make_unique<frmNameWizard>(&main);
        } else if (window == QLatin1String("report scope")) {
            owned = std::make_unique<frmReports>(
                QList<ReportCategory>{{"ROOT", "All Items"},
                                      {"NOCATEGORY", "Uncategorized"},
                                      {"K1", "Passenger cars of the Pennsylvania Railroad"}});
        } else if (window.startsWith(QLatin1String("delete"))) {
            // One branch serves the three delete rows, which differ in the question and in the
            // second argument, true only for "delete category". The question lengths differ, so
            // the layout is tried with one line and with several.
            QString question;
            if (window == QLatin1String("delete all"))
                question = QStringLiteral("Are you sure you want to delete all items from ") + kProductName
                           + QStringLiteral("?\r\n\r\nPlease note this operation cannot be undone.");
            else if (window == QLatin1String("delete uncategorized"))
                question = QStringLiteral("Are you sure you want to delete all items from this category?"
                                          "\r\n\r\nPlease note this operation cannot be undone.");
            else
                question = QStringLiteral("Are you sure you want to delete this category?");
            owned = std::make_unique<frmDelete>(question, window == QLatin1String("delete category"), false);
        } else if (window == QLatin1String("preferences")) {
            owned = std::make_unique<frmPreferences>(g.settings, false);
        } else if (window == QLatin1String("splash")) {
            owned = std::make_unique<frmSplash>();
        } else if (window == QLatin1String("about box")) {
            // Kept under its concrete type until it is configured, because `owned` knows it only
            // as a QWidget.
            auto *s = new frmSplash;
            s->ConfigureAsAboutBox();
            owned.reset(s);
        } else if (window == QLatin1String("slide show")) {
            owned = std::make_unique<frmSlideShow>(QList<SlideItem>());
        } else if (window == QLatin1String("alert")) {
            auto *a = new frmAlertWindow;
            a->DisplayMessage(QStringLiteral("A new version of ") + kProductName + QStringLiteral(" is available."), 5,
                              false, true, true, 0x00C8FFC8);
            owned.reset(a);
        } else if (window == QLatin1String("connection monitor")) {
            w = FrmLinkmeter::instance();
        } else if (window == QLatin1String("credits")) {
            auto *c = frmAbout::instance();
            // FillCredits is called on the class, so the credits can be filled without building a
            // main window.
            frmMain::FillCredits(c, QIcon());
            w = c;
        } else if (window == QLatin1String("set-up")) {
            w = frmSetup::instance();
        } else if (window == QLatin1String("quick start")) {
            w = frmToGetYou::instance();
        } else if (window == QLatin1String("what's new")) {
            w = frmNew::instance();
        } else if (window == QLatin1String("shutdown")) {
            w = frmSplashShutDown::instance(&main);
        } else {
            owned = std::make_unique<Form1>();
        }
        // Still null when the branch filled `owned` instead, so both kinds meet here in one
        // pointer.
        if (!w)
            w = owned.get();
        QVERIFY(w);
        check(w);
        // Reached even when the check failed. Windows from instance() are released through
        // deleteLater, once control is back in an event loop; the others go with `owned` at the
        // end of the function.
        if (!owned)
            w->deleteLater();
    }
};

// The moc file is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
KALVET_TEST_MAIN(TestLabelFit)
#include "tst_labelfit.moc"
