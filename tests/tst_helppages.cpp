// The help that ships in the program folder: every page the program opens (F1, Help > Contents,
// the quick-start window's button) is there, and every link and picture of every page resolves.
#include "core/Globals.h"
#include "dialogs/frmProperties.h"
#include "dialogs/frmToGetYou.h"
#include "mainwindow/frmMain.h"
#include "support/mainparts.h"
#include "platform/apppath.h"
#include "platform/listview.h"
#include "platform/shell.h"
#include "support/testanswerer.h"
#include "support/browsefixture.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>

namespace {

QString helpFolder() { return QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("Help")); }

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QStringList pages()
{
    QStringList out;
    QDirIterator it(helpFolder(), {QStringLiteral("*.htm"), QStringLiteral("*.html")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// The page a launch opened, as a local file.
QString openedFile(const RecordedShellOpen &open)
{
    if (open.url.isLocalFile())
        return open.url.toLocalFile();
    return open.target;
}

// A click on the top of the tree.
void clickRoot(frmMain &w)
{
    QTreeWidgetItem *root = tvwMain(w)->topLevelItem(0);
    QTest::mouseClick(tvwMain(w)->viewport(), Qt::LeftButton, Qt::NoModifier,
                      tvwMain(w)->visualItemRect(root).center());
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestAnswerer::reset();
        ShellRecorder::reset();
    }

    // F1 in the main window, Help > Contents and the quick-start window's button open pages that
    // exist in the program folder.
    void pagesTheProgramOpens()
    {
        // A program folder with the help the build ships (the windows write their switch files
        // into the program folder, so not the build's own).
        BrowseFixture fx;
        const QString programFolder = fx.folder();
        QDirIterator it(helpFolder(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString from = it.next();
            const QString to =
                QDir(programFolder).filePath(QStringLiteral("Help/") + QDir(helpFolder()).relativeFilePath(from));
            QDir().mkpath(QFileInfo(to).path());
            QVERIFY(QFile::copy(from, to));
        }
        SetAppPath(programFolder);
        g.sHelpFile = QDir(programFolder).filePath(QStringLiteral("Help/Main.htm"));
        frmMain w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        TestAnswerer::reset();
        ShellRecorder::reset();

        QTest::keyClick(lstItemViewer(w)->currentView(), Qt::Key_F1);
        mnu(w, "mnuHelpContents")->trigger();
        auto *quickStart = frmToGetYou::instance();
        QTest::mouseClick(child<QPushButton>(quickStart, "cmdStart"), Qt::LeftButton);
        delete quickStart;

        QCOMPARE(TestAnswerer::boxes().size(), 0);
        const QList<RecordedShellOpen> opened = ShellRecorder::opened();
        QCOMPARE(opened.size(), 3);
        const QStringList expected{QStringLiteral("Welcome.htm"), QStringLiteral("Main.htm"),
                                   QStringLiteral("ToGetYouStarted.htm")};
        for (int i = 0; i < 3; ++i) {
            const QString file = openedFile(opened.at(i));
            QCOMPARE(QFileInfo(file).fileName(), expected.at(i));
            QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
            QVERIFY2(readText(file).size() > 1000, qPrintable(file + QStringLiteral(" is a placeholder")));
        }
    }

    // The quick start's directions name what the program shows: every bold name on the page is a
    // menu entry, a toolbar button, the tree's top or a caption of the item editor (a path "A >
    // B" names a menu and its entry), and with the top of the tree selected its first step,
    // Insert Sub-Category, is there to choose while Insert Category is greyed.
    void quickStartMatchesTheProgram()
    {
        BrowseFixture fx;
        frmMain w;
        TestAnswerer::reset();
        QSet<QString> names;
        const auto add = [&](QString text) {
            text.remove(QLatin1Char('&'));
            if (text.endsWith(QLatin1String("...")))
                text.chop(3);
            if (text.endsWith(QLatin1Char(':')))
                text.chop(1);
            names.insert(text.trimmed());
        };
        for (QAction *a : w.findChildren<QAction *>()) {
            add(a->text());
            add(a->toolTip());
        }
        for (QMenu *m : w.findChildren<QMenu *>())
            add(m->title());
        add(tvwMain(w)->topLevelItem(0)->text(0));
        frmProperties editor(&w);
        add(editor.windowTitle());
        for (QAbstractButton *b : editor.findChildren<QAbstractButton *>())
            add(b->text());
        for (QLabel *l : editor.findChildren<QLabel *>())
            add(l->text());
        for (QGroupBox *g : editor.findChildren<QGroupBox *>())
            add(g->title());

        const QString page = readText(QDir(helpFolder()).filePath(QStringLiteral("ToGetYouStarted.htm")));
        static const QRegularExpression bold(QStringLiteral("<b>(.*?)</b>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        int checked = 0;
        for (auto it = bold.globalMatch(page); it.hasNext();) {
            QString term = it.next().captured(1).simplified();
            term.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
            for (const QString &part : term.split(QStringLiteral(" > "))) {
                QVERIFY2(names.contains(part), qPrintable(QStringLiteral("\"%1\" is not in the program").arg(part)));
                ++checked;
            }
        }
        QVERIFY(checked >= 10);
        QVERIFY(page.contains(QStringLiteral("<b>Save</b>")));
        QVERIFY(!page.contains(QStringLiteral("<b>OK</b>")));

        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickRoot(w);
        QCOMPARE(tvwMain(w)->currentItem(), tvwMain(w)->topLevelItem(0));
        QVERIFY(page.contains(QStringLiteral("Click <b>All Items</b>")));
        QVERIFY(mnu(w, "mnuEditAddSubCategory")->isEnabled());
        QVERIFY(!mnu(w, "mnuEditAddCategory")->isEnabled());
        QVERIFY(mnu(w, "mnuFileNewItem")->isEnabled());
    }

    // Every href and src of every page names a file of the help (and an anchor on it, when it
    // has one); pictures load and show at their own size; every page is reachable from the
    // contents.
    void linksResolve()
    {
        const QStringList all = pages();
        QVERIFY(all.size() >= 3);
        static const QRegularExpression attribute(QStringLiteral("\\b(href|src)\\s*=\\s*\"([^\"]*)\""),
                                                  QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression image(
            QStringLiteral("<img\\b[^>]*\\bsrc=\"([^\"]+)\"[^>]*\\bwidth=\"(\\d+)\"[^>]*\\bheight=\"(\\d+)\""),
            QRegularExpression::CaseInsensitiveOption);
        QSet<QString> linked;
        qint64 pictureBytes = 0;
        QSet<QString> pictures;
        for (const QString &page : all) {
            const QString html = readText(page);
            QVERIFY2(html.contains(QStringLiteral("<title>")), qPrintable(page));
            const QDir here = QFileInfo(page).dir();
            for (auto it = attribute.globalMatch(html); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString ref = m.captured(2);
                const QUrl url(ref);
                QVERIFY2(!ref.isEmpty(), qPrintable(page));
                if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")
                    || url.scheme() == QLatin1String("mailto"))
                    continue;
                QVERIFY2(url.isRelative() && !ref.startsWith(QLatin1Char('/')),
                         qPrintable(page + QStringLiteral(": ") + ref + QStringLiteral(" is not relative")));
                const QString target = url.path().isEmpty() ? page : here.absoluteFilePath(url.path());
                QVERIFY2(QFileInfo(target).isFile(), qPrintable(page + QStringLiteral(": ") + ref));
                QVERIFY2(QFileInfo(target).canonicalFilePath().startsWith(QDir(helpFolder()).canonicalPath()),
                         qPrintable(page + QStringLiteral(": ") + ref + QStringLiteral(" leaves the help")));
                if (url.hasFragment())
                    QVERIFY2(readText(target).contains(QStringLiteral("id=\"%1\"").arg(url.fragment())),
                             qPrintable(page + QStringLiteral(": ") + ref));
                linked.insert(QFileInfo(target).canonicalFilePath());
            }
            for (auto it = image.globalMatch(html); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const QString file = here.absoluteFilePath(m.captured(1));
                QImageReader reader(file);
                const QSize size = reader.size();
                QVERIFY2(reader.canRead(), qPrintable(file));
                QCOMPARE(size, QSize(m.captured(2).toInt(), m.captured(3).toInt()));
                if (!pictures.contains(file)) {
                    pictures.insert(file);
                    pictureBytes += QFileInfo(file).size();
                }
            }
        }
        for (const QString &page : all)
            QVERIFY2(linked.contains(QFileInfo(page).canonicalFilePath()),
                     qPrintable(page + QStringLiteral(" is linked from no page")));
        // The pictures stay small enough to ship with the program.
        QVERIFY2(pictureBytes < 700 * 1024, qPrintable(QString::number(pictureBytes)));
    }
};

KALVET_TEST_MAIN(TestHelpPages)
#include "tst_helppages.moc"
