// The commands on a large catalogue: find, bulk rename, move, delete, category delete and the
// report, each driven through the real windows on a catalogue of 100,000 items (2,000 with stored
// files of a few MB, 300 of them 3000x2000 JPEG pictures) against the sqlite3 command line (and
// djpeg) doing the same work in the same run. Besides the ratio each line gives the longest time
// the event loop did not run during the command (a timer measuring its own lateness) and the peak
// growth of the resident set.
#include "bench.h"

#include "controls/CategoryTree.h"
#include "controls/CategoryTreeDocument.h"
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmNameWizard.h"
#include "mainwindow/frmMain.h"
#include "platform/apppath.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "support/testanswerer.h"
#include "support/dialogparts.h"
#include "support/windowanswerer.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <malloc.h>

#include <algorithm>

namespace {

// The window's tree and list, by their object names.
QTreeWidget *tree(const frmMain &w) { return w.findChild<QTreeWidget *>(QStringLiteral("tvwMain")); }
ListView *list(const frmMain &w) { return w.findChild<ListView *>(QStringLiteral("lstItemViewer")); }
namespace doc = CategoryTreeDocument;

// Has to equal 9 x 10,000 categorized items plus 9,000 uncategorized ones plus kReportItems,
// because BigCatalogue cuts the categories from the front of the range and the report from its
// end.
constexpr int kItems = 100000;
constexpr int kPerCategory = 10000;
constexpr int kCategories = 9;     // of 10,000 items each; 9,000 more are uncategorized
constexpr int kReportItems = 1000; // in a category of their own, 300 of them pictures
// Must agree with the three-in-ten rule in BigCatalogue: 1,000 report items give 300 pictures.
// report1000 compares the number of files its baseline wrote with this.
constexpr int kPictures = 300;
constexpr int kStoredFiles = 2000; // the pictures and 1,700 documents
constexpr int kDocumentBytes = 2 * 1024 * 1024;

const char *const kWords[] = {
    "signal",  "steam",    "diesel", "yard",   "freight",   "caboose", "bridge",  "tunnel",  "depot",   "turntable",
    "switch",  "coupler",  "boxcar", "hopper", "tender",    "mogul",   "consist", "ballast", "trestle", "siding",
    "tower",   "water",    "coal",   "sand",   "crew",      "manual",  "catalog", "guide",   "history", "annual",
    "review",  "drawings", "plans",  "survey", "timetable", "roster",  "album",   "photos",  "video",   "layout",
    "scenery", "bench",    "wiring", "track",  "scale",     "gauge",   "narrow",  "logging", "mining",  "interurban"};
// The 50 words share no factor with the multipliers 31 and 17 used for the titles, so each word
// comes up equally often. A count divisible by 31 or 17 would leave words unused.
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// Creates the application once per process, however many benchmarks run in it, and never deletes
// it. Every benchmark calls this first, since the windows need a QApplication.
void ensureApplication()
{
    // QApplication keeps references to argc and argv for its whole life, so they must be static
    // and not locals of this call.
    static int argc = 1;
    static char name[] = "kalvet_bench";
    static char *argv[] = {name, nullptr};
    static QApplication *app = nullptr;
    if (!app) {
        app = new QApplication(argc, argv);
        TestAnswerer::install();
        // The dialogs a command opens (the delete confirmation) are answered as in the tests.
        WindowAnswerer::install();
    }
}

// Encodes the one picture that all 300 picture items store, so the cost of painting and
// compressing it is paid once per catalogue.
QByteArray photoJpeg()
{
    QImage image(3000, 2000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 3000, 2000);
    gradient.setColorAt(0, QColor(40, 70, 110));
    gradient.setColorAt(1, QColor(220, 190, 100));
    p.fillRect(image.rect(), gradient);
    p.setPen(QPen(QColor(20, 20, 20), 3));
    // Each line runs from (x, 0) to (3000 - x, 2000), so they all cross at the centre (1500,
    // 1000).
    for (int x = 0; x < 3000; x += 23)
        p.drawLine(x, 0, 3000 - x, 2000);
    // The painter has to finish with the image before the image is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// The number is padded to 22 digits, so every key has the same length. The words inside kReportKey
// and kMovedKey keep those two from matching a numbered category.
QString categoryKey(int c) { return QStringLiteral("CA7%1").arg(c, 22, 10, QLatin1Char('0')); }
const QString kReportKey = QStringLiteral("CA7REPORT000000000000000A");
const QString kMovedKey = QStringLiteral("CA7MOVED00000000000000000");
// The baselines' scripts rebuild the IDs from the item number with this, without asking the
// catalogue: category 2 begins at item 20,000, which is "<ID>00020000".
QString itemID(int i) { return QStringLiteral("<ID>%1").arg(i, 8, 10, QLatin1Char('0')); }

// The catalogue: categories 0..8 hold items 0..89,999 in runs of 10,000, items 90,000..98,999 are
// uncategorized, the last 1,000 form the report's category. No item is a web link. Every 58th item of the first 99,000
// (1,700 of them) has a stored document, and 300 report items a stored picture.
struct BigCatalogue {
    QTemporaryDir dir;
    QString path;
    QByteArray photo;
    bool ok = false;

    // Builds the whole catalogue, rows first and the tree after them. ok turns true only at the
    // very end, so an early return leaves it false and the benchmark gives up with 1.
    BigCatalogue()
    {
        SetAppPath(dir.path());
        path = dir.filePath(QStringLiteral("data.mdb"));
        if (!CreateDatabase(path, false) || !OpenDatabase(path))
            return;
        // The set lives in g and outlasts this catalogue, so a later benchmark in the same process
        // finds it filled already.
        if (g.oImageExtensions.Count() == 0) {
            for (const char *e : {"gif", "jpg", "jpeg", "bmp", "tif", "tiff", "pcx"})
                g.oImageExtensions.Add(QLatin1String(e), QLatin1String(e));
        }
        photo = photoJpeg();
        // Left uninitialized because the loop below writes every byte.
        QByteArray document(kDocumentBytes, Qt::Uninitialized);
        // The product wraps as an unsigned 32-bit number and its top byte is kept: i = 1 gives
        // 158, i = 2 gives 60. Neighbouring bytes thus differ widely instead of forming a plain
        // run.
        for (int i = 0; i < document.size(); ++i)
            document[i] = char((i * 2654435761u) >> 24);
        db::Connection &c = *g.oConnection;
        int documents = 0;
        // One transaction covers all the rows and the tree, which spares a separate commit for
        // each of the 100,000 inserts.
        db::Transaction t(c);
        for (int i = 0; i < kItems; ++i) {
            QString category;
            // Integer division picks the category: item 25,000 falls into category 2. Items 90,000
            // to 98,999 match neither branch and keep a null category.
            if (i < kCategories * kPerCategory)
                category = categoryKey(i / kPerCategory);
            else if (i >= kItems - kReportItems)
                category = kReportKey;
            const bool report = category == kReportKey;
            // Counted from the start of the report's range, the first three of every ten items are
            // pictures: 99,000, 99,001, 99,002, then 99,010 and so on.
            const bool picture = report && (i - (kItems - kReportItems)) % 10 < 3;
            // Below 99,000 there are 1,707 multiples of 58, so the cap is what ends the documents
            // at 1,700; the last one is item 98,542.
            const bool stored = picture || (!report && i % 58 == 0 && documents < kStoredFiles - kPictures);
            documents += stored && !picture;
            // 7919 shares no factor with 100,000, so no number comes twice and the titles are out
            // of insertion order. Item 1 becomes "Item 007919 drawings coal": word 31 of the list,
            // then word 22, counted from 0.
            const QString title = QStringLiteral("Item %1 %2 %3")
                                      .arg((qint64(i) * 7919) % kItems, 6, 10, QLatin1Char('0'))
                                      .arg(QLatin1String(kWords[(qint64(i) * 31) % kWordCount]))
                                      .arg(QLatin1String(kWords[(qint64(i) * 17 + 5) % kWordCount]));
            // Writes the item's number into the shared 2 MB buffer at offset i, which is always
            // inside it as i stays below 100,000. Earlier marks remain, so no new block is built
            // for each item.
            if (stored)
                document[i % document.size()] = char(i);
            // A picture is also stored, so it has to be tested first. Items without a file get an
            // empty type and, below, an empty size.
            const QString type = picture ? QStringLiteral("jpg") : stored ? QStringLiteral("pdf") : QString();
            c.execute(QStringLiteral(
                          "INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                          "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Width],[Height],[Type],[Sold],"
                          "[PublishDate],[PurchaseDate],[PurchasePrice],[Quantity],[Description],[FileLocation],"
                          "[FileData]) VALUES (?,?,?,?,'',?,?,'','Hobby shop','','','Mint',?,?,?,0,'',?,?,0,?,'',?);"),
                      {itemID(i), title, stored ? QString::number(picture ? photo.size() : document.size()) : QString(),
                       type, category, QStringLiteral("Publisher %1").arg(i % 97), picture ? 3000 : 0,
                       picture ? 2000 : 0, i % 4, QDate(2010, 3, 14), db::Value(db::Currency{qint64(i % 400) * 10000}),
                       QStringLiteral("Description of item %1.").arg(i),
                       picture  ? db::Value(photo)
                       : stored ? db::Value(document)
                                : db::Value()});
        }
        // The tree: every category under "All Items".
        QList<doc::Node> children{{QStringLiteral("Uncategorized"), doc::kNoCategoryKey, doc::NoCategoryTag(), {}}};
        // These keys must be the same as the [Category] values written above, since the tree node
        // and its items are tied together only by the key.
        for (int k = 0; k < kCategories; ++k)
            children.append(
                {QStringLiteral("Category %1").arg(k), categoryKey(k), doc::CategoryTag(categoryKey(k)), {}});
        children.append({QStringLiteral("Report"), kReportKey, doc::CategoryTag(kReportKey), {}});
        // No item starts here; move10k uses it as its target.
        children.append({QStringLiteral("Moved"), kMovedKey, doc::CategoryTag(kMovedKey), {}});
        const QString xml = doc::Write({{QStringLiteral("All Items"), doc::kRootKey, doc::RootTag(), children}});
        c.execute(QStringLiteral("INSERT INTO [Tree] ([XML]) VALUES (?);"), {xml});
        t.commit();
        ok = true;
    }
    // Runs before the members are destroyed, so the connection is closed by the time dir removes
    // the folder with the database in it.
    ~BigCatalogue() { g.oConnection.reset(); }

    // Gives a benchmark a freshly opened catalogue. The tree text kept in g is dropped too, as it
    // may stem from an earlier catalogue, and the call returns only when the structure check has
    // ended, so that it does not run alongside a measurement.
    void reopen()
    {
        g.oConnection.reset();
        g.g_TreeXml.clear();
        OpenDatabase(path);
        while (CatalogueCheckRunning()) {
            // The check hands its finding over through the event loop.
            QCoreApplication::processEvents();
            // A short sleep between the polls leaves the processor to the check.
            QThread::msleep(5);
        }
    }
};

// The longest time the event loop did not run: a 5 ms timer measures how late each tick comes.
class StallWatch {
public:
    // The timer ticks only while this thread's event loop runs, which is what makes a late tick a
    // sign of a stall. Clock and m_last start together, so the first tick is measured from here.
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.start(5);
    }
    // Milliseconds.
    double stop()
    {
        // A last tick by hand counts the time since the former one. Without it a command that
        // never returned to the event loop would show no stall at all; with it, 300 ms of blocking
        // shows as 295.
        tick();
        m_timer.stop();
        // start() connects anew each time, so the old connection has to go or a second run would
        // tick twice.
        QObject::disconnect(&m_timer, nullptr, nullptr, nullptr);
        return m_longest;
    }

private:
    void tick()
    {
        const double now = m_clock.nsecsElapsed() / 1e6;
        // Only the time beyond the 5 ms interval counts: a tick at 45 ms after one at 5 ms is 35
        // ms late. An early tick gives a negative value, which the maximum discards.
        m_longest = std::max(m_longest, now - m_last - 5);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    // When the former tick came, in milliseconds on m_clock.
    double m_last = 0;
    double m_longest = 0;
};

// One timed run of a command in the window: seconds, the longest stall and the RSS growth.
struct Run {
    double seconds = 0;
    double stallMs = 0;
    double rssMB = 0;
};

// Runs the command once and takes time, stall and memory together. Whatever a benchmark does not
// want counted, such as filling in a dialog, must happen before the call.
template <typename F>
Run measure(F &&command)
{
    // Free heap pages go back to the system first; otherwise the command could reuse them and its
    // growth would look smaller than it is.
    malloc_trim(0);
    // The peak is reset before the current size is read, so both start from the same state. Where
    // the kernel refuses the reset, an older and higher peak remains and the growth comes out too
    // large.
    bench::resetPeakRss();
    const qint64 before = bench::currentRssBytes();
    StallWatch watch;
    watch.start();
    const double t0 = bench::nowSeconds();
    command();
    Run r;
    // Read before the watch is stopped, so its clean-up is not part of the time.
    r.seconds = bench::nowSeconds() - t0;
    r.stallMs = watch.stop();
    r.rssMB = double(bench::peakRssBytes() - before) / (1024 * 1024);
    return r;
}

// The sqlite3 command line running a script on the catalogue; seconds.
double sqliteScript(const QString &catalogue, const QString &scriptPath, const QString &outputPath = QString())
{
    QProcess sqlite;
    sqlite.setStandardInputFile(scriptPath);
    sqlite.setStandardOutputFile(outputPath.isEmpty() ? QProcess::nullDevice() : outputPath);
    // The time includes starting the sqlite3 process and opening the catalogue, not just the
    // statements.
    const double t0 = bench::nowSeconds();
    sqlite.start(QStringLiteral("sqlite3"), {catalogue});
    sqlite.waitForFinished(-1);
    const double s = bench::nowSeconds() - t0;
    // A failed script is only reported on stderr; its time is returned like any other.
    if (sqlite.exitCode() != 0)
        std::fprintf(stderr, "sqlite3 failed: %s\n", sqlite.readAllStandardError().constData());
    return s;
}

// Truncates the file, so a shorter script of a later turn leaves no tail of the longer one before
// it.
bool writeText(const QString &path, const QString &text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'. It works on a
// copy because replace() changes the string it is called on.
QString quoted(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// The list for an SQL IN (...): first = 20000 and count = 2 give '<ID>00020000','<ID>00020001'.
QString idList(int first, int count)
{
    QStringList ids;
    ids.reserve(count);
    for (int i = first; i < first + count; ++i)
        ids << quoted(itemID(i));
    return ids.join(QLatin1Char(','));
}

// Takes the list by value, as sorting would disturb the caller's order. Three turns yield the
// second value, five the third; an even count yields the upper of the two middle ones, and an
// empty list 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

// Collects the turns of one benchmark. Times are kept one by one for the median, while stall and
// memory keep only the worst turn, so a single bad run still shows in the closing line.
struct Figures {
    QList<double> ours, base;
    double stallMs = 0, rssMB = 0;
    void add(const Run &r)
    {
        ours << r.seconds;
        stallMs = std::max(stallMs, r.stallMs);
        rssMB = std::max(rssMB, r.rssMB);
    }
};

// Prints the closing line from the medians; a ratio below 1 means the program was faster than the
// baseline. Both lists need at least one figure, since the baseline's median is the divisor.
int finish(const char *name, const Figures &f, double target, const QString &what, const QString &baseline)
{
    const double ours = median(f.ours), base = median(f.base);
    return bench::reportRatio(QString::fromLatin1(name), ours / base, target,
                              QStringLiteral("%1 in %2 ms against %3 in %4 ms (medians of %5 turns each, in turns); "
                                             "longest event-loop stall %6 ms; peak RSS growth %7 MB (target < 100 MB)")
                                  .arg(what)
                                  .arg(ours * 1000, 0, 'f', 1)
                                  .arg(baseline)
                                  .arg(base * 1000, 0, 'f', 1)
                                  .arg(f.ours.size())
                                  .arg(f.stallMs, 0, 'f', 1)
                                  .arg(f.rssMB, 0, 'f', 1));
}

// The main window over the catalogue, in the details view.
struct Window {
    frmMain w;
    Window()
    {
        w.resize(1000, 700);
        w.show();
        // Lets the window handle its first events now, so that they do not fall into the first
        // measurement.
        QCoreApplication::processEvents();
    }
    // Makes the category the tree's current node and fills the list with its items. The key has to
    // be one that BigCatalogue wrote into the tree.
    void show(const QString &key)
    {
        tree(w)->setCurrentItem(CategoryTree::FindNode(tree(w), key));
        w.LoadCategoryItems(key, QString());
    }
};

// Puts the settings back to their defaults, as g outlives each benchmark and categoryDelete
// changes one of them. It must run before the window is made, so that the window starts with the
// details view and an open catalogue.
void prepare(BigCatalogue &cat)
{
    g.settings = Settings();
    g.settings.ListViewType = 3;
    cat.reopen();
}

// Searching changes nothing in the catalogue, so all five turns do the same work on the same rows.
int find100k(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    // Declared after cat and therefore destroyed before it, so the window is gone when the
    // connection closes. The other benchmarks keep the same order.
    Window win;
    // "signal" is word 0 of the list. It is the first word of every item with i % 50 = 0 and the
    // second where i % 50 = 35, which makes 2,000 + 2,000 titles to find.
    const QString script = cat.dir.filePath(QStringLiteral("find.sql"));
    writeText(script, QStringLiteral("SELECT [ID],[Title],[Category] FROM [Documents] WHERE [Title] LIKE '%signal%' "
                                     "ORDER BY [Title],[Category];\n"));
    Figures f;
    int hits = 0;
    for (int turn = 0; turn < 5; ++turn) {
        // Each turn gets a new dialog, so no result of the former search is left in it.
        frmFind find(&win.w);
        auto *fields = child<QComboBox>(find, "cboFields");
        fields->setCurrentIndex(fields->findText(QStringLiteral("Title")));
        child<QCheckBox>(find, "chkPartial")->setChecked(true);
        child<QLineEdit>(find, "txtTitle")->setText(QStringLiteral("signal"));
        // Only the click is timed; making the dialog and filling its fields are not.
        f.add(measure([&] { child<QPushButton>(find, "cmdFind")->click(); }));
        hits = child<QListWidget>(find, "lstResults")->count();
        f.base << sqliteScript(cat.path, script);
    }
    return finish(
        "find-100k", f, 2.0,
        QStringLiteral("the Find dialog listing the %1 titles of %2 items that hold \"signal\"").arg(hits).arg(kItems),
        QStringLiteral("the sqlite3 command line running the same LIKE query"));
}

// Renames category 1, items 10,000 to 19,999, with the wizard and then again with sqlite3. Both
// sides thus write the same rows in each turn.
int rename10k(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    Window win;
    win.show(categoryKey(1));
    Figures f;
    int renamed = 0;
    for (int turn = 0; turn < 3; ++turn) {
        // Selected again in each turn, since the former one refilled the list.
        win.w.SelectAll(0);
        frmNameWizard wizard(&win.w);
        // The turn's number is part of the name, so the count below finds only titles written in
        // this turn. The baseline's titles begin with "Base" and never match.
        child<QLineEdit>(wizard, "txtBaseName")->setText(QStringLiteral("Turn %1 ").arg(turn));
        f.add(measure([&] {
            child<QPushButton>(wizard, "cmdOK")->click();
            // What the main window's NameWizard does once the wizard is done.
            win.w.LoadCategoryItems(QString(), QString());
        }));
        renamed = g.oConnection
                      ->scalar(QStringLiteral("SELECT count(*) FROM [Documents] WHERE [Title] LIKE ?;"),
                               {QStringLiteral("Turn %1 %").arg(turn)})
                      .toInt();
        // Without BEGIN and COMMIT sqlite3 would commit each of the 10,000 UPDATEs by itself, and
        // the baseline would be far slower.
        QString sql = QStringLiteral("BEGIN;\n");
        // Row i of the script is item 10,000 + i, the same range that the window has selected;
        // item 10,000 becomes "Base 0 0001" in the first turn.
        for (int i = 0; i < kPerCategory; ++i)
            sql += QStringLiteral("UPDATE [Documents] SET [Title]='Base %1 %2' WHERE [ID]=%3;\n")
                       .arg(turn)
                       .arg(i + 1, 4, 10, QLatin1Char('0'))
                       .arg(quoted(itemID(kPerCategory + i)));
        sql += QStringLiteral("COMMIT;\n");
        const QString script = cat.dir.filePath(QStringLiteral("rename.sql"));
        writeText(script, sql);
        f.base << sqliteScript(cat.path, script);
    }
    return finish("rename-10k", f, 2.0,
                  QStringLiteral("the naming wizard renaming %1 selected items, list refilled").arg(renamed),
                  QStringLiteral("the sqlite3 command line running 10,000 UPDATEs in one transaction"));
}

// The script is the same for every turn, so it is written once before the loop.
int move10k(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    Window win;
    Figures f;
    int listed = 0;
    const QString script = cat.dir.filePath(QStringLiteral("move.sql"));
    // Our turn moves category 2 into "Moved"; the baseline's the same items back.
    writeText(script, QStringLiteral("UPDATE [Documents] SET [Category]=%1 WHERE [ID] IN (%2);\n")
                          .arg(quoted(categoryKey(2)), idList(2 * kPerCategory, kPerCategory)));
    for (int turn = 0; turn < 3; ++turn) {
        // Loads the category again, because the baseline has moved its items back behind the
        // window's back.
        win.show(categoryKey(2));
        win.w.SelectAll(0);
        f.add(measure([&] { win.w.CopyFilesIntoCategory(kMovedKey); }));
        listed = list(win.w)->Count();
        // More than a baseline: it also restores the start. Without it category 2 would have
        // nothing left to move in the second turn.
        f.base << sqliteScript(cat.path, script);
    }
    return finish(
        "move-10k", f, 2.0,
        QStringLiteral("%1 selected items moved to another category by a drop, the list showing them").arg(listed),
        QStringLiteral("the sqlite3 command line running the same UPDATE"));
}

// Deleted items do not come back, so every turn uses up two categories, one for each side. With
// nine categories, 0 to 8, a fourth turn would find none.
int delete10k(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    Window win;
    Figures f;
    int left = -1;
    // Categories 3, 5 and 7 are ours, 4, 6 and 8 the baseline's: the same share of stored files.
    for (int turn = 0; turn < 3; ++turn) {
        const int mine = 3 + 2 * turn;
        win.show(categoryKey(mine));
        win.w.SelectAll(0);
        list(win.w)->currentView()->setFocus();
        // Queued before the command, because the confirmation is asked inside the timed call and
        // nobody is there to answer it.
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        f.add(measure([&] { win.w.DeleteImages(); }));
        left = list(win.w)->Count();
        const QString script = cat.dir.filePath(QStringLiteral("delete.sql"));
        // The category after ours: in the first turn ours is 3 and the baseline deletes category
        // 4, items 40,000 to 49,999.
        writeText(script, QStringLiteral("DELETE FROM [Documents] WHERE [ID] IN (%1);\n")
                              .arg(idList((mine + 1) * kPerCategory, kPerCategory)));
        f.base << sqliteScript(cat.path, script);
    }
    // Items left over are only reported; the ratio is printed all the same.
    if (left != 0)
        std::fprintf(stderr, "delete-10k: %d items were left in the list\n", left);
    return finish("delete-10k", f, 1.5,
                  QStringLiteral("10,000 selected items deleted after the confirmation, list updated"),
                  QStringLiteral("the sqlite3 command line running the same DELETE"));
}

// Each turn removes two categories from the tree, ours through the window and the baseline's by a
// script, and the window then reads the tree again. The pairs are 0 and 1, 2 and 3, 4 and 5.
int categoryDelete(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    Window win;
    Figures f;
    // Set after prepare(), which would reset it. The items have to survive for both sides to do
    // the same work of moving them to Uncategorized.
    g.settings.DeleteCategoryImages = false;
    int listed = 0;
    for (int turn = 0; turn < 3; ++turn) {
        const int mine = 2 * turn, theirs = 2 * turn + 1;
        tree(win.w)->setCurrentItem(CategoryTree::FindNode(tree(win.w), categoryKey(mine)));
        tree(win.w)->setFocus();
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        f.add(measure([&] { win.w.DeleteCategory(); }));
        listed = list(win.w)->Count();
        // The baseline writes the tree without its category, as the program did.
        QList<doc::Node> after = CategoryTree::ToDocument(tree(win.w));
        // The tree is taken after our own deletion, so the text written below lacks both
        // categories; an older copy would bring ours back.
        doc::RemoveNode(after, categoryKey(theirs));
        const QString script = cat.dir.filePath(QStringLiteral("category.sql"));
        writeText(script, QStringLiteral("BEGIN;\nUPDATE [Documents] SET [Category]='' WHERE [Category]=%1;\n"
                                         "UPDATE [Tree] SET [XML]=%2;\nCOMMIT;\n")
                              .arg(quoted(categoryKey(theirs)), quoted(doc::Write(after))));
        f.base << sqliteScript(cat.path, script);
        // The window knows the tree as the baseline left it.
        g.g_TreeXml.clear();
        // Outside the measurement. It reads the tree that the baseline wrote, so the window no
        // longer holds a node for the category deleted there.
        win.w.LoadCategories(true, doc::kRootKey, false);
    }
    return finish("category-delete", f, 2.0,
                  QStringLiteral("a category of 10,000 items deleted (its items to Uncategorized), \"All Items\" then "
                                 "listing %1")
                      .arg(listed),
                  QStringLiteral("the sqlite3 command line running the same UPDATE and tree write"));
}

// The baseline does the picture work alone: it writes the 300 stored pictures to files and decodes
// each at a quarter of its size, 750x500, with as many processes at a time as there are cores.
int report1000(const QStringList &)
{
    ensureApplication();
    BigCatalogue cat;
    if (!cat.ok)
        return 1;
    prepare(cat);
    Window win;
    win.show(kReportKey);
    Figures f;
    const int cores = QThread::idealThreadCount();
    qint64 pageBytes = 0;
    for (int turn = 0; turn < 3; ++turn) {
        // Forgets what earlier turns opened, so the last entry read below is this turn's page. If
        // nothing was opened, pageBytes keeps its former value.
        ShellRecorder::reset();
        f.add(measure([&] { win.w.RunReports(false); }));
        if (!ShellRecorder::opened().isEmpty())
            pageBytes = QFileInfo(ShellRecorder::opened().last().target).size();
        // The files of this run go, as at the window's unload.
        win.w.DeleteReportImages();

        const QString out = cat.dir.filePath(QStringLiteral("pictures%1").arg(turn));
        QDir().mkpath(out);
        const QString script = cat.dir.filePath(QStringLiteral("report.sql"));
        // writefile() is a function of the sqlite3 command line. The row number serves as the file
        // name, so no picture overwrites another.
        writeText(script, QStringLiteral("SELECT writefile(%1||rowid||'.jpg',[FileData]) FROM [Documents] WHERE "
                                         "[Category]=%2 AND [FileType]='jpg';\n")
                              .arg(quoted(out + QLatin1Char('/')), quoted(kReportKey)));
        // Spans the extraction and the decoding, so the time that sqliteScript returns is not used
        // here.
        const double t0 = bench::nowSeconds();
        sqliteScript(cat.path, script);
        const QStringList files = QDir(out).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        QList<QProcess *> running;
        int next = 0;
        // Goes on until every file has been started and every process collected; with 8 cores the
        // first 8 start at once and the rest follow as places come free.
        while (next < files.size() || !running.isEmpty()) {
            while (next < files.size() && running.size() < cores) {
                auto *djpeg = new QProcess;
                djpeg->setStandardOutputFile(QProcess::nullDevice());
                djpeg->start(QStringLiteral("djpeg"),
                             {QStringLiteral("-scale"), QStringLiteral("1/4"), QDir(out).filePath(files.at(next++))});
                running << djpeg;
            }
            // Waits for the process started first. Others that ended meanwhile are collected when
            // they reach the front of the list.
            running.first()->waitForFinished(-1);
            delete running.takeFirst();
        }
        f.base << bench::nowSeconds() - t0;
        QDir(out).removeRecursively();
        // A different number means the baseline did less or more work than the report, and its
        // time is no fair measure.
        if (files.size() != kPictures)
            std::fprintf(stderr, "report-1000: the baseline wrote %lld pictures\n", qint64(files.size()));
    }
    win.w.DeleteReportImages();
    return finish(
        "report-1000", f, 1.5,
        QStringLiteral("the HTML report of %1 items with %2 pictures of 3000x2000 (a %3-byte page)")
            .arg(kReportItems)
            .arg(kPictures)
            .arg(pageBytes),
        QStringLiteral("sqlite3 writefile() of the pictures and djpeg -scale 1/4 of each on %1 cores").arg(cores));
}

} // namespace

// Each line defines a static Registrar that enters the function under its name in the registry.
// The variable is named after the function, so one function can be registered only once in this
// file.
KALVET_BENCH("find-100k", find100k);
KALVET_BENCH("rename-10k", rename10k);
KALVET_BENCH("move-10k", move10k);
KALVET_BENCH("delete-10k", delete10k);
KALVET_BENCH("category-delete", categoryDelete);
KALVET_BENCH("report-1000", report1000);
