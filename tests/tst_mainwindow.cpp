// The main window's life cycle: caption and connection panel, the shutdown on a temporary program
// folder, folding into a (fake) notification area and back, the first-run welcome, Escape.
#include "app/basMain.h"
#include "core/Globals.h"
#include "core/SwitchFiles.h"
#include "core/basDatabase.h"
#include "mainwindow/EventHook.h"
#include "mainwindow/frmMain.h"
#include "support/faketrayarea.h"
#include "support/mainparts.h"
#include "mainwindow/frmSystemTray.h"
#include "platform/apppath.h"
#include "platform/autostart.h"
#include "platform/listview.h"
#include "platform/msgbox.h"
#include "platform/statusbar.h"
#include "platform/tray.h"
#include "support/browsefixture.h"
#include "support/testmain.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <functional>

namespace {
// Matches the whole title, and each match adds 1 because the bool converts to 0 or 1. init()
// resets the answerer, so the count covers the current test alone.
int countBoxes(const QString &title)
{
    int n = 0;
    for (const RecordedBox &b : TestAnswerer::boxes())
        n += b.title == title;
    return n;
}

// Reads the file from disk at each call, so it sees what the program has really written. A missing
// file and a missing key give two different marker texts, which a failed QCOMPARE then prints.
// Sections are ignored and the first line that starts with the key wins.
QString iniValue(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<no file>");
    for (const QByteArray &line : f.readAll().split('\n')) {
        // Trimming also drops the carriage return that splitting at '\n' leaves on a CRLF line;
        // otherwise "True\r" would not equal "True".
        const QString text = QString::fromLatin1(line).trimmed();
        // The equals sign belongs to the match, so a longer key with the same beginning is not
        // taken. "ResetSeed=True" with the 9-character key "ResetSeed" yields the text from
        // position 10, "True".
        if (text.startsWith(key + QLatin1Char('=')))
            return text.mid(key.size() + 1);
    }
    return QStringLiteral("<no key>");
}

// Makes the main window as the program's start does, shown during its first load; atFirstShow
// sees the window at the moment it is first shown.
frmMain *startNotingFirstShow(const std::function<void(frmMain *)> &atFirstShow)
{
    // Keeps atFirstShow to a single call: a window gets another Show event when it is hidden and
    // shown again.
    bool shown = false;
    // Installed on the application, the hook sees the events of every object, also before a main
    // window exists, hence the null check on the instance. Returning false lets each event go on
    // to its receiver.
    EventHook watch(nullptr, [&](QObject *watched, QEvent *event) {
        frmMain *w = frmMain::instance();
        if (event->type() == QEvent::Show && w && watched == w && !shown) {
            shown = true;
            atFirstShow(w);
        }
        return false;
    });
    // The window shows itself from inside its constructor, so the hook has to be in place before
    // the window is made.
    qApp->installEventFilter(&watch);
    // The flag is static and would outlast this window; it is switched off again right after the
    // constructor so that windows made by other tests stay hidden until they are shown. The caller
    // owns the window returned.
    frmMain::SetShowDuringFirstLoad(true);
    auto *w = new frmMain;
    frmMain::SetShowDuringFirstLoad(false);
    qApp->removeEventFilter(&watch);
    return w;
}

// Leaves free pages behind in the catalogue so that a compaction visibly shrinks the file.
void addSlack(const QString &path)
{
    // SQLite keeps the pages of a dropped table in the file as free pages, here about 2 MB of
    // them, until the database is vacuumed. The helper uses a connection of its own and closes it,
    // so the program can open the catalogue afterwards.
    auto c = db::Connection::open(path);
    c->execute(QStringLiteral("CREATE TABLE slack (x BLOB);"));
    c->execute(QStringLiteral("INSERT INTO slack VALUES (zeroblob(2000000));"));
    c->execute(QStringLiteral("DROP TABLE slack;"));
    c->close();
}
} // namespace

// Each test works on globals that init() sets afresh, in a temporary program folder of its own.
// The end of the process and the notification area are replaced by a counter and a fake, so a
// complete shutdown can run and be checked inside the test process.
class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // How often the window has asked for the process to end in the current test. Shutdown tests
    // wait for 1 and then check that it stays 1.
    int m_ends = 0;
    // tray::setArea is given the address of this member, so the fake has to live as long as it is
    // set; cleanup() takes it out again.
    FakeTrayArea m_tray;

    QString folder() const { return m_dir->path(); }
    QString catalogue() const { return QDir(folder()).filePath(QStringLiteral("data.mdb")); }

    // Call it before making the window, which takes its caption and list from the open connection
    // while it is constructed. A QVERIFY that fails here marks the test as failed but returns only
    // from this helper, so the caller still runs on.
    void openCatalogue()
    {
        QVERIFY(CreateDatabase(catalogue(), false));
        QVERIFY(OpenDatabase(catalogue()));
    }

private slots:
    void init()
    {
        // A new folder for every test function and data row, so no settings, backup or catalogue
        // of one run is found by the next.
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        SetAppPath(folder());
        // Moves the user's configuration folder into the temporary one, which keeps what is stored
        // there, such as a start-up entry, away from the account that runs the tests.
        qputenv("XDG_CONFIG_HOME", QDir(folder()).filePath(QStringLiteral("xdg")).toLocal8Bit());
        // The settings are global and keep what the previous test changed. They go back to their
        // defaults first, and only then get this test's catalogue path.
        g.settings = Settings();
        g.settings.Database = catalogue();
        g.sConfigFile = QDir(folder()).filePath(QStringLiteral("config.ini"));
        g.bFirstRun = false;
        g.bCompactAtNextExit = false;
        g.oConnection.reset();
        m_ends = 0;
        // Replaces the real end of the process, which would take the remaining tests with it.
        frmMain::SetEndProcess([this] { ++m_ends; });
        m_tray = FakeTrayArea();
        tray::setArea(&m_tray);
    }
    void cleanup()
    {
        // A test that never shuts the window down leaves the catalogue open; the connection is
        // released before its file goes with the folder below.
        g.oConnection.reset();
        tray::setArea(nullptr);
        frmMain::SetEndProcess(nullptr);
        delete m_dir;
    }

    void captionAndDatabasePanel_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("panel");
        // The panel shows the catalogue's file name without folder and extension: "data" for
        // data.mdb.
        QTest::newRow("connected") << true << kProductName << "data";
        QTest::newRow("no connection") << false << kProductName + " - No Connection Established"
                                       << "No Connection Established";
    }
    void captionAndDatabasePanel()
    {
        QFETCH(bool, connected);
        QFETCH(QString, caption);
        QFETCH(QString, panel);
        if (connected)
            openCatalogue();
        // On the stack, so the window is gone when the test returns; while it lives,
        // frmMain::instance() has to give this very object.
        frmMain w;
        QCOMPARE(w.windowTitle(), caption);
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("DATABASE"))->text(), panel);
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("DATABASE"))->toolTip(), QStringLiteral("Database Connection"));
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("IMAGECOUNT"))->toolTip(),
                 QStringLiteral("Number of Images in Category"));
        QCOMPARE(frmMain::instance(), &w);
    }

    // Without the tooltip library the load reports it once and still builds the whole window.
    void loadGoesOnWithoutTooltips()
    {
        openCatalogue();
        frmMain w;
        QCOMPARE(countBoxes(QStringLiteral("Application Error")), 1);
        // The prompt names the procedure that failed, which ties the one box to the load and not
        // to some later step.
        QVERIFY(TestAnswerer::boxes().first().prompt.contains(QStringLiteral("Tovrin - frmMain.Form_Load")));
        QVERIFY(tvwMain(w)->topLevelItemCount() > 0);
        QCOMPARE(tvwMain(w)->indentation(), 19);
        QVERIFY(w.reportImages());
        // 2 stands for maximised and 0 for normal, as the minimise test below checks. This window
        // has not been shown, so 2 is the value it starts with.
        QCOMPARE(w.runFlags().iLastWindowState, short(2));
        QVERIFY(mnu(w, "mnuViewDetails")->isChecked());
    }

    void shutdown_data()
    {
        // Either compaction setting is enough: "compacts" is the OR of the first two columns.
        // "resetSeed" follows it, "True" in exactly the rows that compact.
        QTest::addColumn<bool>("compactOnExit");
        QTest::addColumn<bool>("compactNext");
        QTest::addColumn<bool>("runOnStartUp");
        QTest::addColumn<bool>("compacts");
        QTest::addColumn<QString>("resetSeed");
        QTest::newRow("no compaction") << false << false << false << false << "False";
        QTest::newRow("compact on exit") << true << false << true << true << "True";
        QTest::newRow("compact once") << false << true << false << true << "True";
        QTest::newRow("both") << true << true << true << true << "True";
    }
    void shutdown()
    {
        QFETCH(bool, compactOnExit);
        QFETCH(bool, compactNext);
        QFETCH(bool, runOnStartUp);
        QFETCH(bool, compacts);
        QFETCH(QString, resetSeed);

        QVERIFY(CreateDatabase(catalogue(), false));
        // The slack goes in before the program opens the catalogue, and the size is taken after
        // both, so a later drop in size can only come from the shutdown.
        addSlack(catalogue());
        QVERIFY(OpenDatabase(catalogue()));
        const qint64 sizeBefore = QFileInfo(catalogue()).size();
        // An empty file at the program's path, so that the start-up entry added below names an
        // executable that exists.
        QFile exe(AppExecutablePath());
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        autostart::add(kProductName, AppExecutablePath()); // must go when RunOnStartUp is off

        auto *w = new frmMain;
        // Set after the window is made: the shutdown has to go by the values in force when it
        // runs, not by those at the start.
        g.settings.CompactDatabaseOnExit = compactOnExit;
        g.settings.RunOnStartUp = runOnStartUp;
        g.bCompactAtNextExit = compactNext;

        // One temporary file goes; a read-only one stays and does not stop the shutdown.
        const QString temp = QDir(folder()).filePath(QStringLiteral("copy.pdf"));
        const QString held = QDir(folder()).filePath(QStringLiteral("held.pdf"));
        for (const QString &path : {temp, held}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // On Linux, deleting a file needs write access to its folder, not to the file, so a plain
        // remove would succeed here. The test expects the read-only mark itself to be respected.
        QFile::setPermissions(held, QFile::ReadOwner);
        // The read-only file is handed over first. A clean-up that took the files in this order
        // and gave up at the first one it cannot delete would leave the other behind and fail the
        // check below.
        w->KeepTempFile(held);
        w->KeepTempFile(temp);

        // Asked twice on purpose: the second request, and the close() after the end, must not
        // start another shutdown.
        w->RequestUnload();
        w->RequestUnload();
        QTRY_COMPARE(m_ends, 1);
        w->close();
        // Gives a wrongly queued second shutdown the chance to run before the counter is checked
        // again.
        QCoreApplication::processEvents();
        QCOMPARE(m_ends, 1);
        QVERIFY(w->IsUnloaded());

        QVERIFY(!QFile::exists(temp));
        QVERIFY(QFile::exists(held));
        QVERIFY(!g.oConnection);
        QCOMPARE(iniValue(g.sConfigFile, QStringLiteral("ResetSeed")), resetSeed);
        QCOMPARE(autostart::executable(kProductName).isEmpty(), !runOnStartUp);
        const QString backup = QDir(folder()).filePath(QStringLiteral("Backup/data.mdb.bak"));
        QVERIFY(QFile::exists(backup));
        // Equal sizes also prove the order of the steps: in the rows that compact, a backup copied
        // before the compaction would still hold the 2 MB of slack and be larger.
        QCOMPARE(QFileInfo(backup).size(), QFileInfo(catalogue()).size());
        QCOMPARE(QFileInfo(catalogue()).size() < sizeBefore, compacts);
        QCOMPARE(countBoxes(QStringLiteral("Compact Database")), 0);
        delete w;
    }

    // A compaction that fails says so in one box, its own with the reason; the backup and the end
    // follow anyway.
    void failedCompactionIsReportedAndTheShutdownGoesOn()
    {
        openCatalogue();
        auto *w = new frmMain;
        // Something else takes the catalogue's place while it is open.
        const QString junkPath = catalogue() + QStringLiteral(".junk");
        QFile junk(junkPath);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' have no SQLite file header, so the compaction cannot read the file as
        // a database.
        junk.write(QByteArray(4096, 'x'));
        junk.close();
        // The system call replaces an existing file in one step, where QFile::rename refuses to
        // overwrite. The open connection still holds the old file, while its path now leads to the
        // junk.
        QVERIFY(::rename(QFile::encodeName(junkPath).constData(), QFile::encodeName(catalogue()).constData()) == 0);
        g.settings.CompactDatabaseOnExit = true;
        w->RequestUnload();
        QTRY_COMPARE(m_ends, 1);
        QCOMPARE(countBoxes(QStringLiteral("Compact Database")), 1);
        RecordedBox box;
        for (const RecordedBox &b : TestAnswerer::boxes()) {
            // No box may name the procedure: the failure must not be reported a second time by way
            // of the general error message.
            QVERIFY2(!b.prompt.contains(QStringLiteral("CompactDatabase")), qPrintable(b.prompt));
            if (b.title == QStringLiteral("Compact Database"))
                box = b;
        }
        QCOMPARE(box.style, vb::vbOKOnly | vb::vbCritical);
        QVERIFY2(box.prompt.startsWith(QStringLiteral("An error occurred attempting to compact the database.\r\n\r\n"))
                     && box.prompt.contains(catalogue()),
                 qPrintable(box.prompt));
        QVERIFY(QFile::exists(QDir(folder()).filePath(QStringLiteral("Backup"))));
        delete w;
    }

    void minimiseFoldsIntoTheIconAndOpenRestores_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("normal") << false;
        QTest::newRow("maximised") << true;
    }
    void minimiseFoldsIntoTheIconAndOpenRestores()
    {
        QFETCH(bool, maximised);
        auto *w = new frmMain;
        if (maximised)
            w->showMaximized();
        else
            w->showNormal();
        // The state noted before minimising decides how the window comes back, 2 for maximised and
        // 0 for normal.
        QCOMPARE(w->runFlags().iLastWindowState, short(maximised ? 2 : 0));
        // The checks follow without waiting, so the folding has to happen within this call.
        w->setWindowState(Qt::WindowMinimized);

        QVERIFY(w->trayWindow());
        QVERIFY(!w->isVisible());
        QCOMPARE(m_tray.shownIcons().size(), 1);
        TrayIcon *icon = m_tray.shownIcons().first();
        QCOMPARE(m_tray.tipOf(icon), kProductName);

        // The choice is queued before the click because the menu is opened and answered inside
        // send(). Index 0 is Open, 1 the separator and 2 Exit.
        m_tray.queueMenuChoice(0);
        m_tray.send(icon, tray::RightButtonDown);
        QCOMPARE(m_tray.menus.size(), 1);
        QCOMPARE(m_tray.menus[0].captions,
                 (QStringList{QStringLiteral("&Open ") + kProductName, QStringLiteral("-"), QStringLiteral("&Exit")}));
        QCOMPARE(m_tray.menus[0].defaultIndex, 0);

        QVERIFY(w->isVisible());
        QCOMPARE(w->isMaximized(), maximised);
        QVERIFY(!w->trayWindow());
        QVERIFY(m_tray.shownIcons().isEmpty());
        // Objects released with deleteLater() are destroyed here, as no event loop is running to
        // do it. Taking the icon's window away must not count as the end of the program.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(m_ends, 0);
        delete w;
    }

    void doubleClickRestoresAndLeftPressDoesNothing()
    {
        auto *w = new frmMain;
        w->showNormal();
        w->setWindowState(Qt::WindowMinimized);
        // value(0) gives a null pointer on an empty list, so a missing icon fails the next check
        // instead of crashing the test.
        TrayIcon *icon = m_tray.shownIcons().value(0);
        QVERIFY(icon);
        m_tray.send(icon, tray::LeftButtonDown);
        QVERIFY(m_tray.menus.isEmpty());
        QVERIFY(!w->isVisible());
        m_tray.send(icon, tray::LeftDoubleClick);
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        QVERIFY(m_tray.shownIcons().isEmpty());
        delete w;
    }

    void exitFromTheIconShutsDownOnce()
    {
        openCatalogue();
        auto *w = new frmMain;
        w->showNormal();
        w->setWindowState(Qt::WindowMinimized);
        TrayIcon *icon = m_tray.shownIcons().value(0);
        QVERIFY(icon);
        // Index 2 is Exit, since the separator counts as an entry.
        m_tray.queueMenuChoice(2);
        m_tray.send(icon, tray::RightButtonDown);
        QCOMPARE(m_ends, 0); // not from inside the icon's own event
        QTRY_COMPARE(m_ends, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(m_tray.shownIcons().isEmpty());
        QVERIFY(!w->trayWindow());
        // The folder began empty, so a configuration file shows that the settings were written on
        // this way out too.
        QVERIFY(QFile::exists(g.sConfigFile));
        w->close();
        QCOMPARE(m_ends, 1);
        delete w;
    }

    void withoutNotificationAreaTheWindowStaysReachable()
    {
        // With no area to hold an icon, hiding the window would leave the user no way back to it.
        // It has to stay an ordinary minimised window.
        m_tray.available = false;
        auto *w = new frmMain;
        w->showNormal();
        w->setWindowState(Qt::WindowMinimized);
        QVERIFY(!w->trayWindow());
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        QCOMPARE(m_tray.addedCount(), 0);
        w->showNormal();
        QVERIFY(!w->isMinimized());
        delete w;
    }

    void startsFoldedWhenAskedButNotOnFirstRun_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("later run") << false;
        QTest::newRow("first run") << true;
    }
    void startsFoldedWhenAskedButNotOnFirstRun()
    {
        QFETCH(bool, firstRun);
        g.bFirstRun = firstRun;
        g.settings.MinimizeOnStartUp = true;
        auto *w = new frmMain;
        w->show();
        // Folded and visible exclude each other: a later run has the tray window and is hidden, a
        // first run is visible without one, although the setting is on in both.
        QCOMPARE(w->trayWindow() != nullptr, !firstRun);
        QCOMPARE(w->isVisible(), firstRun);
        if (!firstRun) {
            // Restored from the icon, a window that started folded comes back maximised.
            m_tray.send(m_tray.shownIcons().value(0), tray::LeftDoubleClick);
            QVERIFY(w->isMaximized());
        }
        delete w;
    }

    // Folded into the icon, the window comes back only through the icon or a second start of the
    // program: showing it, or what the window manager reports about it once it is hidden (it
    // withdraws it: neither minimised nor maximised), leaves it folded with its icon. Brought
    // back, it is maximised when it started folded, else as it was.
    void foldedWindowComesBackOnlyThroughItsIcon_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::addColumn<QString>("back");
        QTest::newRow("started folded, icon's Open") << true << "open";
        QTest::newRow("started folded, double click") << true << "double click";
        QTest::newRow("started folded, second start") << true << "second start";
        QTest::newRow("minimised, double click") << false << "double click";
        QTest::newRow("minimised, second start") << false << "second start";
    }
    void foldedWindowComesBackOnlyThroughItsIcon()
    {
        QFETCH(bool, atStart);
        QFETCH(QString, back);
        g.settings.MinimizeOnStartUp = atStart;
        auto *w = new frmMain;
        if (!atStart) {
            w->showNormal();
            w->setWindowState(Qt::WindowMinimized);
        }
        w->show();
        // Setting the state stands for the window manager's report. After each one there must
        // still be exactly one icon, neither lost nor added twice.
        for (const Qt::WindowState reported : {Qt::WindowNoState, Qt::WindowMaximized}) {
            w->setWindowState(reported);
            QVERIFY(w->trayWindow());
            QVERIFY(!w->isVisible());
            QCOMPARE(m_tray.shownIcons().size(), 1);
        }

        if (back == QLatin1String("open")) {
            m_tray.queueMenuChoice(0);
            m_tray.send(m_tray.shownIcons().value(0), tray::RightButtonDown);
        } else if (back == QLatin1String("double click")) {
            m_tray.send(m_tray.shownIcons().value(0), tray::LeftDoubleClick);
        } else {
            // What a second start of the program calls to bring the running window forward; it
            // returns true when it found one.
            QVERIFY(ActivateMainWindow());
        }
        QVERIFY(w->isVisible());
        QVERIFY(!w->isMinimized());
        QCOMPARE(w->isMaximized(), atStart);
        QVERIFY(!w->trayWindow());
        QVERIFY(m_tray.shownIcons().isEmpty());
        delete w;
    }

    // The window manager minimises a modal dialog together with the window it belongs to, or the
    // dialog alone (once that window has been shown again): either way the window folds into the
    // icon, and the icon brings back both, the dialog in front, where the keys go.
    void modalDialogComesBackWithTheWindow_data()
    {
        QTest::addColumn<bool>("ownerToo");
        QTest::addColumn<bool>("byMenu");
        QTest::newRow("with its window, double click") << true << false;
        QTest::newRow("with its window, icon's Open") << true << true;
        QTest::newRow("alone, double click") << false << false;
    }
    void modalDialogComesBackWithTheWindow()
    {
        QFETCH(bool, ownerToo);
        QFETCH(bool, byMenu);
        auto *w = new frmMain;
        w->showNormal();
        // The dialog is a child of the window, so deleting the window at the end deletes it as
        // well.
        auto *dialog = new QDialog(w);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        // The dialog is minimised first. In the "alone" row nothing else happens, and this has to
        // be enough to fold the window that owns it.
        dialog->setWindowState(Qt::WindowMinimized);
        if (ownerToo)
            w->setWindowState(Qt::WindowMinimized);
        QTRY_VERIFY(w->trayWindow());
        QVERIFY(!w->isVisible());

        if (byMenu)
            m_tray.queueMenuChoice(0);
        m_tray.send(m_tray.shownIcons().value(0), byMenu ? int(tray::RightButtonDown) : int(tray::LeftDoubleClick));
        QVERIFY(w->isVisible());
        QVERIFY(!w->trayWindow());
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->isMinimized());
        QCOMPARE(QApplication::activeModalWidget(), dialog);
        // Activation is confirmed by the window system and can arrive late, so it is waited for;
        // the modal widget is Qt's own record and can be compared at once.
        QTRY_COMPARE(QApplication::activeWindow(), dialog);
        delete w;
    }

    void firstRunWelcomeShowsOnce_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::newRow("first run") << true;
        QTest::newRow("later run") << false;
    }
    void firstRunWelcomeShowsOnce()
    {
        QFETCH(bool, firstRun);
        g.bFirstRun = firstRun;
        frmMain w;
        // Activated twice, as happens whenever the user returns to the window; the second time
        // must show neither the box nor the preferences again.
        w.Form_Activate();
        w.Form_Activate();
        QCOMPARE(countBoxes(QStringLiteral("Preferences")), firstRun ? 1 : 0);
        QCOMPARE(WindowAnswerer::shown().count(QStringLiteral("frmPreferences")), firstRun ? 1 : 0);
        if (firstRun) {
            // The last box, because the load's tooltip report has been recorded before the
            // welcome.
            const RecordedBox &box = TestAnswerer::boxes().last();
            QCOMPARE(box.prompt, QStringLiteral("Welcome to ") + kProductName
                                     + QStringLiteral(", please setup your application preferences."));
            QCOMPARE(box.style, int(vb::vbInformation));
        }
    }

    // The window the start-up makes shows itself while a large category loads, with the first
    // rows in the list and the load's progress, and the load then goes on to the last row; not
    // when it starts folded into the notification area or under the start-up notice, which come first.
    void startUpWindowShowsWithItsFirstRows_data()
    {
        QTest::addColumn<bool>("minimised");
        QTest::addColumn<bool>("startInfo");
        QTest::addColumn<bool>("earlyShow");
        QTest::newRow("plain start") << false << false << true;
        QTest::newRow("minimised at start") << true << false << false;
        QTest::newRow("start-up notice") << false << true << false;
    }
    void startUpWindowShowsWithItsFirstRows()
    {
        QFETCH(bool, minimised);
        QFETCH(bool, startInfo);
        QFETCH(bool, earlyShow);
        openCatalogue();
        // Enough rows that the load runs for many of its progress turns on any machine.
        constexpr int kItems = 40000;
        // One transaction around all 40000 inserts; otherwise SQLite would commit each row to disk
        // by itself, which is far slower.
        g.oConnection->execute(QStringLiteral("BEGIN;"));
        for (int i = 0; i < kItems; ++i)
            g.oConnection->execute(
                QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                               "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Quantity],[Type],[Sold],"
                               "[PublishDate],[PurchaseDate],[Description],[FileLocation]) VALUES "
                               "(?,?,NULL,NULL,'','','','','','','','',1,0,0,'','2010-03-14','','');"),
                {QStringLiteral("<ID>%1").arg(i, 8, 10, QLatin1Char('0')),
                 QStringLiteral("Item %1").arg(i, 8, 10, QLatin1Char('0'))});
        g.oConnection->execute(QStringLiteral("COMMIT;"));
        // The setting and the start-up notice are put in place before the window is made, since
        // they decide during its construction whether it may show itself.
        g.settings.MinimizeOnStartUp = minimised;
        QVERIFY(WriteStartInfo(startInfo ? QStringLiteral("True") : QStringLiteral("False")));

        // What the list held when the window was first shown, and what the status bar said then.
        int rowsWhenShown = -1;
        QString progressWhenShown;
        // The row count starts at -1, which no list can report, so it still tells afterwards that
        // the window was never shown during the load.
        frmMain *w = startNotingFirstShow([&](frmMain *shown) {
            rowsWhenShown = lstItemViewer(shown)->Count();
            progressWhenShown = stbMain(shown)->Panels(1)->text();
        });

        // Checked without waiting: showing early must not cut the load short, and all rows are
        // there when the constructor returns.
        QCOMPARE(lstItemViewer(w)->Count(), kItems);
        QCOMPARE(stbMain(w)->Panels(QStringLiteral("IMAGECOUNT"))->text(), QStringLiteral("Items: %1").arg(kItems));
        QCOMPARE(w->isVisible(), earlyShow);
        if (earlyShow) {
            // A screenful at least, and well before the last row.
            QVERIFY2(rowsWhenShown >= 100 && rowsWhenShown < kItems, qPrintable(QString::number(rowsWhenShown)));
            QVERIFY2(progressWhenShown.startsWith(QStringLiteral("Loading item ")), qPrintable(progressWhenShown));
        } else {
            QCOMPARE(rowsWhenShown, -1);
        }
        delete w;
    }

    // In the thumbnail view the rows are all read long before their thumbnails are made: the
    // window shows with the rows, not after the last thumbnail.
    void startUpWindowShowsBeforeItsThumbnails()
    {
        openCatalogue();
        // init() does not reset this global list, so the extension is added only when nothing has
        // filled it yet.
        if (g.oImageExtensions.Count() == 0)
            g.oImageExtensions.Add(QStringLiteral("jpg"), QStringLiteral("jpg"));
        QByteArray jpeg;
        {
            QImage picture(640, 480, QImage::Format_RGB32);
            picture.fill(Qt::darkGreen);
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(picture.save(&buffer, "JPG"));
        }
        constexpr int kPictures = 12;
        // The rows agree with the picture made above: type jpg, its byte count as the size, 640 by
        // 480, and the data itself, from which a thumbnail can be made.
        for (int i = 0; i < kPictures; ++i)
            g.oConnection->execute(
                QStringLiteral("INSERT INTO [Documents] ([ID],[Title],[Size],[FileType],[HEXID],[Category],[Publisher],"
                               "[ISBNNumber],[Source],[Genre],[Rating],[Condition],[Quantity],[Type],[Sold],"
                               "[PublishDate],[PurchaseDate],[Description],[FileLocation],[FileData],[Width],[Height]) "
                               "VALUES (?,?,?,'jpg','','','','','','','','',1,0,0,'','2010-03-14','','',?,640,480);"),
                {QStringLiteral("<ID>%1").arg(i), QStringLiteral("Photo %1").arg(i), QString::number(jpeg.size()),
                 jpeg});
        g.settings.ListViewType = 0;
        QVERIFY(WriteStartInfo(QStringLiteral("False")));

        QString statusWhenShown;
        frmMain *w = startNotingFirstShow([&](frmMain *shown) { statusWhenShown = stbMain(shown)->Panels(1)->text(); });

        QCOMPARE(lstItemViewer(w)->Count(), kPictures);
        QVERIFY(w->isVisible());
        // Shown while the load was still going: its status line was up.
        QVERIFY2(statusWhenShown.startsWith(QStringLiteral("Loading item")), qPrintable(statusWhenShown));
        delete w;
    }

    void escapeCancelsOnlyWhileLoading_data()
    {
        QTest::addColumn<bool>("loading");
        QTest::newRow("loading") << true;
        QTest::newRow("idle") << false;
    }
    void escapeCancelsOnlyWhileLoading()
    {
        QFETCH(bool, loading);
        frmMain w;
        w.show();
        // Sets only the loading state, with no load running, so the cancel flag can have been
        // raised by nothing but the key.
        w.SetLoading(loading);
        // Sent to the tree, not to the window: Escape has to work while a control inside the
        // window has the focus.
        QTest::keyClick(tvwMain(w), Qt::Key_Escape);
        QCOMPARE(w.runFlags().bCancelLoad, loading);
        QCOMPARE(w.Form_KeyPress('a'), int('a'));
    }

    // Closing while a label is being edited commits the typed name.
    void closingCommitsALabelEdit()
    {
        // Category names can be edited only with a catalogue open, and never the root's.
        BrowseFixture catalogue;
        QVERIFY(catalogue.isValid());
        frmMain w;
        w.show();
        w.activateWindow();
        // Qt reports a focus widget only while one of the program's windows is active, and the
        // editor is found through it below.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Despite its name this is the first category under the root, whose own name cannot be
        // edited.
        QTreeWidgetItem *root = tvwMain(w)->topLevelItem(0)->child(0);
        QVERIFY(root);
        tvwMain(w)->setFocus();
        tvwMain(w)->setCurrentItem(root);
        tvwMain(w)->editItem(root);
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != tvwMain(w));
        // The editor opens with the old name selected, so typing replaces it and the result is
        // exactly "Layout".
        QTest::keyClicks(editor, QStringLiteral("Layout"));
        w.SetLabelEditing(true);
        // Called directly, so the commit is checked without running a whole shutdown. The name is
        // still in the open editor until then.
        w.Form_QueryUnload();
        QCOMPARE(root->text(0), QStringLiteral("Layout"));
    }

    void f1OpensNothingWithoutTheWelcomePage()
    {
        frmMain w;
        // 112 is the key code of F1, and the temporary program folder holds no welcome page to
        // open.
        w.Form_KeyDown(112, 0);
        QCOMPARE(TestAnswerer::boxes().size(), 1); // only the load's tooltip report
    }
};

KALVET_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
