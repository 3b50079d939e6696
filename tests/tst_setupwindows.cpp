// The set-up and quick-start windows and their switch files: what each file holds after the
// windows write it, how damaged or missing files read, the windows' texts, closing, dragging and
// the getting-started page.
#include "support/testmain.h"

#include "core/Globals.h"
#include "core/SwitchFiles.h"
#include "dialogs/SSPanel.h"
#include "dialogs/frmSetup.h"
#include "dialogs/frmToGetYou.h"
#include "platform/apppath.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/units.h"
#include "platform/windowmove.h"
#include "support/dialogparts.h"

#include <QCheckBox>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

// Each test works in its own temporary folder, which init makes the program folder through
// SetAppPath, so the windows' own file code runs on files the test can write beforehand and read
// afterwards. The windows are shared instances and the switches live in the global g, so both
// outlast a test function. init and cleanup therefore run around every data row and put them back.
class TestSetupWindows : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Filled by the runner that init installs, one entry for each move a window asks for. The
    // pointers are only compared, never owned.
    QList<QWidget *> m_drags;

    // Usable only between init and cleanup, because m_dir is null outside them.
    QString setupPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("kalvetsetup.txt")); }
    QString startInfoPath() const { return QDir(m_dir->path()).filePath(QStringLiteral("StartInfoReq.txt")); }

    // The file is opened without QIODevice::Text, so the line ends land on disk exactly as the
    // rows spell them. A failed check in here returns from this helper only; the calling test is
    // marked as failed but goes on.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // The "<missing>" text keeps a file that cannot be opened apart from an empty one, which reads
    // as no bytes. A folder standing at the path gives "<missing>" too.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Lets the closed windows go, as the event loop would.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    // Runs before any window is made, and it must: both windows read their switch files inside
    // instance(), so the program folder and the starting switches have to be in place by then.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        SetAppPath(m_dir->path());
        TestAnswerer::reset();
        ShellRecorder::reset();
        WindowAnswerer::shown().clear();
        g.bIntroCheck = false;
        g.bUpdatesCheck = false;
        g.bStartInfo = false;
        m_drags.clear();
        // Takes the place of the real window move, so a press leaves a record instead of starting
        // a drag. The lambda holds this, which is why cleanup takes it out again.
        SetWindowMoveRunner([this](QWidget &w) { m_drags << &w; });
    }
    void cleanup()
    {
        // Catches windows a test left open, whether on purpose or because a failed check returned
        // early. Otherwise the next test would be handed this window with its old box states.
        if (frmSetup *w = frmSetup::existing())
            delete w;
        if (frmToGetYou *w = frmToGetYou::existing())
            delete w;
        // Windows the test closed itself are no longer found by existing() but may still wait for
        // their deferred deletion. No event loop returns between test functions to do it, so it is
        // forced here, while the folder still exists.
        flushDeletes();
        SetWindowMoveRunner(nullptr);
        delete m_dir;
        m_dir = nullptr;
    }

    // ---- kalvetsetup.txt ----

    void setupSwitchesKeptAndReadBack_data()
    {
        // The line column is the whole file expected after Done: the introduction switch, a
        // semicolon, the updates switch and a CR LF.
        QTest::addColumn<bool>("intro");
        QTest::addColumn<bool>("updates");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("neither") << false << false << QByteArray("False;False\r\n");
        QTest::newRow("skip introduction") << true << false << QByteArray("True;False\r\n");
        QTest::newRow("check for updates") << false << true << QByteArray("False;True\r\n");
        QTest::newRow("both") << true << true << QByteArray("True;True\r\n");
    }
    void setupSwitchesKeptAndReadBack()
    {
        QFETCH(bool, intro);
        QFETCH(bool, updates);
        QFETCH(QByteArray, line);
        // The window starts from the opposite of what the user picks.
        writeFile(setupPath(), QByteArray(intro ? "False" : "True") + ';' + (updates ? "False" : "True") + "\r\n");
        // In the "skip introduction" row the file starts as False;True, so the boxes must open
        // unchecked and checked. The test then turns both round and Done has to write True;False.
        // Starting from the opposite means that a window which ignored the file or the clicks
        // would fail.
        frmSetup *w = frmSetup::instance();
        w->showModeless();
        QCOMPARE(child<QCheckBox>(w, "IntroCheck")->isChecked(), !intro);
        QCOMPARE(child<QCheckBox>(w, "UpdatesCheck")->isChecked(), !updates);
        child<QCheckBox>(w, "IntroCheck")->setChecked(intro);
        child<QCheckBox>(w, "UpdatesCheck")->setChecked(updates);
        QTest::mouseClick(child<QPushButton>(w, "cmdDone"), Qt::LeftButton);
        QCOMPARE(readFile(setupPath()), line);
        QCOMPARE(g.bIntroCheck, intro);
        QCOMPARE(g.bUpdatesCheck, updates);
        // Must hold before the deferred deletion runs, so that the next instance() makes a new
        // window instead of handing back the closed one.
        QCOMPARE(frmSetup::existing(), nullptr);
        flushDeletes();

        // Read back afresh by the next opening, from switches that say otherwise.
        g.bIntroCheck = !intro;
        g.bUpdatesCheck = !updates;
        // Making the window is enough to load the file into g; it need not be shown.
        frmSetup *again = frmSetup::instance();
        QCOMPARE(g.bIntroCheck, intro);
        QCOMPARE(g.bUpdatesCheck, updates);
        QCOMPARE(child<QCheckBox>(again, "IntroCheck")->isChecked(), intro);
        QCOMPARE(child<QCheckBox>(again, "UpdatesCheck")->isChecked(), updates);
        // And by the reader the main window uses.
        g.bIntroCheck = !intro;
        g.bUpdatesCheck = !updates;
        ReadSetupSwitches(g.bIntroCheck, g.bUpdatesCheck);
        QCOMPARE(g.bIntroCheck, intro);
        QCOMPARE(g.bUpdatesCheck, updates);
    }

    void setupFileReading_data()
    {
        // The Before columns are put into g ahead of the reading, and the last two are what g and
        // the boxes must hold after it. Where a row is about keeping a value, that value comes
        // from the Before columns.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("introBefore");
        QTest::addColumn<bool>("updatesBefore");
        QTest::addColumn<bool>("intro");
        QTest::addColumn<bool>("updates");
        QTest::newRow("last line wins") << QByteArray("True;True\r\nFalse;False\r\n") << false << false << false
                                        << false;
        QTest::newRow("third field ignored") << QByteArray("True;False;True\r\n") << false << true << true << false;
        QTest::newRow("any letter case, no line end") << QByteArray("tRUE;FALSE") << false << true << true << false;
        // Zero reads as False and any other number as True, so -1;0 gives True and False. The next
        // row does the same with 2 in the second place.
        QTest::newRow("numbers") << QByteArray("-1;0\r\n") << false << true << true << false;
        QTest::newRow("any other number is True") << QByteArray("0;2\r\n") << true << false << false << true;
        QTest::newRow("line feeds only") << QByteArray("False;True\n") << true << false << false << true;
        QTest::newRow("blanks around fields") << QByteArray(" True ; False \r\n") << false << true << true << false;
        QTest::newRow("empty file keeps both") << QByteArray() << true << true << true << true;
        QTest::newRow("blank line keeps both") << QByteArray("\r\n") << true << false << true << false;
        // The absent second field is no False: updates starts true and stays true, while intro
        // goes from false to true.
        QTest::newRow("one field sets only the first") << QByteArray("True\r\n") << false << true << true << true;
        QTest::newRow("other text keeps both") << QByteArray("yes;no\r\n") << true << false << true << false;
        // Fields are taken one at a time, not as a whole line. The good first field sets intro to
        // false although the second cannot be read, and updates keeps its true.
        QTest::newRow("damaged second field") << QByteArray("False;maybe\r\n") << true << true << false << true;
        // Lines are applied in order and a blank one changes nothing, so the True;True before it
        // stands. "Last line wins" thus means the last line that has a readable value for that
        // field.
        QTest::newRow("trailing blank line keeps earlier")
            << QByteArray("True;True\r\n\r\n") << false << false << true << true;
        // Neither of the first two fields of the second line can be read, so both switches keep
        // what the first line gave them. Unlike in StartInfoReq.txt, a bad line does not count
        // against the good one before it.
        QTest::newRow("damaged line after a good one")
            << QByteArray("True;False\r\n\x01\xff;;\r\n") << false << true << true << false;
    }
    void setupFileReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, introBefore);
        QFETCH(bool, updatesBefore);
        QFETCH(bool, intro);
        QFETCH(bool, updates);
        writeFile(setupPath(), content);
        g.bIntroCheck = introBefore;
        g.bUpdatesCheck = updatesBefore;
        frmSetup *w = frmSetup::instance();
        QCOMPARE(g.bIntroCheck, intro);
        QCOMPARE(g.bUpdatesCheck, updates);
        // checkState is compared because isChecked() is also true for a partially checked box and
        // would let that third state pass.
        QCOMPARE(child<QCheckBox>(w, "IntroCheck")->checkState(), intro ? Qt::Checked : Qt::Unchecked);
        QCOMPARE(child<QCheckBox>(w, "UpdatesCheck")->checkState(), updates ? Qt::Checked : Qt::Unchecked);
        // Reading never changes the file.
        QCOMPARE(readFile(setupPath()), content);
    }

    void missingSetupFileIsCreatedEmpty()
    {
        QVERIFY(!QFile::exists(setupPath()));
        // Set to true so that the test can tell a kept switch from one reset by the creation of
        // the file.
        g.bIntroCheck = true;
        frmSetup *w = frmSetup::instance();
        // No bytes, as opposed to "<missing>", shows that opening the window created the file.
        QCOMPARE(readFile(setupPath()), QByteArray());
        QVERIFY(g.bIntroCheck);
        QVERIFY(!g.bUpdatesCheck);
        QVERIFY(child<QCheckBox>(w, "IntroCheck")->isChecked());
        QVERIFY(!child<QCheckBox>(w, "UpdatesCheck")->isChecked());
    }

    void doneRewritesASingleLine()
    {
        // Reading ends with False;False from the second line. Done must then replace both lines,
        // not append a third or change only the last.
        writeFile(setupPath(), "True;True\r\nFalse;False\r\n");
        frmSetup *w = frmSetup::instance();
        child<QPushButton>(w, "cmdDone")->click();
        QCOMPARE(readFile(setupPath()), QByteArray("False;False\r\n"));
        // Written whole: nothing of a temporary file is left beside it.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kalvetsetup.txt"});
    }

    void closingWithoutDoneSavesNothing_data()
    {
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("close box") << false;
        QTest::newRow("escape") << true;
    }
    void closingWithoutDoneSavesNothing()
    {
        QFETCH(bool, byEscape);
        // The extra blank line is there to be noticed: a save that wrote the same two values back
        // would drop it and fail the comparison of bytes.
        const QByteArray bytes("False;True\r\n\r\n");
        writeFile(setupPath(), bytes);
        frmSetup *w = frmSetup::instance();
        w->showModeless();
        child<QCheckBox>(w, "IntroCheck")->setChecked(true);
        child<QCheckBox>(w, "UpdatesCheck")->setChecked(false);
        if (byEscape)
            QTest::keyClick(w, Qt::Key_Escape);
        else
            w->close();
        QCOMPARE(readFile(setupPath()), bytes);
        // g still holds what the file gave at opening, False and True, although both boxes were
        // turned round. The boxes reach the switches through Done alone.
        QVERIFY(!g.bIntroCheck);
        QVERIFY(g.bUpdatesCheck);
        QCOMPARE(frmSetup::existing(), nullptr);
        flushDeletes();
        // A fresh window reads the file again, so the abandoned tick must not show up in it.
        QVERIFY(!child<QCheckBox>(frmSetup::instance(), "IntroCheck")->isChecked());
    }

    void boxInNeitherStateLeavesItsSwitch()
    {
        writeFile(setupPath(), "True;True\r\n");
        frmSetup *w = frmSetup::instance();
        // This box gives no answer, so the first field comes from the switch as read from the
        // file, True. The other box is cleared, and the line becomes True;False.
        child<QCheckBox>(w, "IntroCheck")->setCheckState(Qt::PartiallyChecked);
        child<QCheckBox>(w, "UpdatesCheck")->setChecked(false);
        child<QPushButton>(w, "cmdDone")->click();
        QCOMPARE(readFile(setupPath()), QByteArray("True;False\r\n"));
    }

    // A program folder where the switch files cannot be written: the choice is reported, not lost
    // quietly, and the set-up window stays open with it.
    void unwrittenChoiceIsReported_data()
    {
        // Three folders times two windows make six rows. The plain C strings streamed below fit
        // the QString columns because QtTest turns them into QString.
        QTest::addColumn<QString>("folder"); // read-only, in the way (a folder named like the file), system
        QTest::addColumn<QString>("window");
        for (const char *folder : {"read-only", "in the way", "system"})
            for (const char *window : {"set-up", "quick start"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(folder), QLatin1String(window))))
                    << folder << window;
    }
    void unwrittenChoiceIsReported()
    {
        QFETCH(QString, folder);
        QFETCH(QString, window);
        const bool setup = window == QLatin1String("set-up");
        // For the first two folders this is the path that gets blocked. In every row its file name
        // is what the message must mention.
        const QString file = setup ? setupPath() : startInfoPath();
        if (folder == QLatin1String("read-only")) {
            // Permission bits do not stop the superuser, so the write would succeed and the row
            // would fail for no good reason.
            if (::geteuid() == 0)
                QSKIP("the superuser writes into read-only folders");
            // The file goes in first, while the folder still takes new files. Afterwards the file
            // itself is still writable but nothing can be created beside it, which stops a save
            // that writes a new file and swaps it in.
            writeFile(file, setup ? "False;False\r\n" : "False\r\n");
            QVERIFY(QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else if (folder == QLatin1String("in the way")) {
            // Makes a folder at the switch file's own name, so that it can be neither opened nor
            // replaced as a file.
            QVERIFY(QDir().mkpath(file));
        } else {
            // A folder the system lets nobody create files in.
            if (!QFileInfo(QStringLiteral("/proc/self")).isDir())
                QSKIP("no /proc");
            // From here on the windows use this folder and no longer m_dir, so the comparisons
            // below ask SetupSwitchesPath() and StartInfoPath() for the path instead of using
            // file.
            SetAppPath(QStringLiteral("/proc/self"));
        }
        // Where the folder is in the way or belongs to the system this is "<missing>", and the
        // same value at the end proves that no file appeared.
        const QByteArray before = readFile(setup ? SetupSwitchesPath() : StartInfoPath());
        QString location;
        if (setup) {
            frmSetup *w = frmSetup::instance();
            w->showModeless();
            // False in the file, or a file that cannot be read with init's false in g, both lead
            // to an unchecked box. The tick that follows is therefore a real change.
            QVERIFY(!child<QCheckBox>(w, "IntroCheck")->isChecked());
            child<QCheckBox>(w, "IntroCheck")->setChecked(true);
            QTest::mouseClick(child<QPushButton>(w, "cmdDone"), Qt::LeftButton);
            // Still open with the choice; the switch did not take a value that was not kept.
            QCOMPARE(frmSetup::existing(), w);
            QVERIFY(w->isVisible());
            QVERIFY(child<QCheckBox>(w, "IntroCheck")->isChecked());
            QVERIFY(!g.bIntroCheck);
            location = QStringLiteral("Tovrin - frmSetup.SaveData");
        } else {
            frmToGetYou *w = frmToGetYou::instance();
            w->showModeless();
            child<QCheckBox>(w, "ShowCheck")->setChecked(true);
            child<QPushButton>(w, "cmdExit")->click();
            location = QStringLiteral("Tovrin - frmToGetYou.SaveStartInfo");
        }
        // Write permission comes back before the checks below, since a failing one returns at once
        // and the temporary folder could not then be emptied and removed.
        QFile::setPermissions(m_dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Exactly one message: opening a window on an unreadable file stays quiet, and the failed
        // save reports once.
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox box = TestAnswerer::boxes().first();
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        // Only the fixed parts are compared, namely the opening words, the file name and the place
        // at the end. The text between them may differ with the folder and the cause.
        QVERIFY2(box.prompt.contains(QStringLiteral("Could not write "))
                     && box.prompt.contains(QFileInfo(file).fileName())
                     && box.prompt.endsWith(QStringLiteral(", Location: ") + location),
                 qPrintable(box.prompt));
        QCOMPARE(readFile(setup ? SetupSwitchesPath() : StartInfoPath()), before);
    }

    void setupWindowTexts()
    {
        frmSetup *w = frmSetup::instance();
        QCOMPARE(w->windowTitle(), QStringLiteral("Kalvet - General Setup"));
        QCOMPARE(child<SSPanel>(w, "pnlHeader")->caption(), QStringLiteral("General Setup"));
        // The two spaces before "when" belong to the caption; the comparison is exact.
        QCOMPARE(child<QCheckBox>(w, "UpdatesCheck")->text(), QStringLiteral("Check for UPDATES  when started"));
        QCOMPARE(child<QCheckBox>(w, "IntroCheck")->text(), QStringLiteral("Skip Introduction"));
        QCOMPARE(child<QPushButton>(w, "cmdDone")->text(), QStringLiteral("Done"));
        // The size is given in twips, 1440 to the inch. At 96 dots per inch a pixel is 15 twips,
        // which makes 322 by 201 pixels.
        QCOMPARE(w->size(), TwipsToPixelsSize(4830, 3015));
        QVERIFY(!w->isModal());
        QVERIFY(!child<QCheckBox>(w, "UpdatesCheck")->icon().isNull());
        QVERIFY(!child<QCheckBox>(w, "IntroCheck")->icon().isNull());
    }

    void oneSharedInstanceEach()
    {
        QCOMPARE(frmSetup::instance(), frmSetup::instance());
        QCOMPARE(frmToGetYou::instance(), frmToGetYou::instance());
        frmSetup::instance()->showModeless();
        frmToGetYou::instance()->showModeless();
        // instance() has been called several times by now, but only showModeless() adds an entry,
        // so each window is listed once, in the order shown.
        QCOMPARE(WindowAnswerer::shown(), (QStringList{"frmSetup", "frmToGetYou"}));
        QVERIFY(frmSetup::instance()->isVisible());
        QVERIFY(frmToGetYou::instance()->isVisible());
    }

    // ---- StartInfoReq.txt ----

    void startInfoWrittenOnEveryClose_data()
    {
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("line");
        // The names exist in this function only. The switch in the test uses the bare numbers 0 to
        // 3, so the order here and the cases there must change together.
        enum { Exit, CloseCommand, Escape, ProgramEnd };
        QTest::newRow("exit, checked") << int(Exit) << int(Qt::Checked) << QByteArray("True\r\n");
        QTest::newRow("exit, unchecked") << int(Exit) << int(Qt::Unchecked) << QByteArray("False\r\n");
        // A box in neither state is written as a bare line end, not as False.
        QTest::newRow("exit, neither") << int(Exit) << int(Qt::PartiallyChecked) << QByteArray("\r\n");
        QTest::newRow("close command, checked") << int(CloseCommand) << int(Qt::Checked) << QByteArray("True\r\n");
        QTest::newRow("close command, unchecked") << int(CloseCommand) << int(Qt::Unchecked) << QByteArray("False\r\n");
        QTest::newRow("escape, checked") << int(Escape) << int(Qt::Checked) << QByteArray("True\r\n");
        QTest::newRow("program end, checked") << int(ProgramEnd) << int(Qt::Checked) << QByteArray("True\r\n");
    }
    void startInfoWrittenOnEveryClose()
    {
        QFETCH(int, how);
        QFETCH(int, state);
        QFETCH(QByteArray, line);
        // Two lines, so that a close which left the file alone or appended to it differs from
        // every expected line. They also make g.bStartInfo true, which is needed for the check
        // after closing.
        writeFile(startInfoPath(), "True\r\nTrue\r\n");
        frmToGetYou *w = frmToGetYou::instance();
        w->showModeless();
        QVERIFY(g.bStartInfo);
        child<QCheckBox>(w, "ShowCheck")->setCheckState(Qt::CheckState(state));
        switch (how) {
        case 0: QTest::mouseClick(child<QPushButton>(w, "cmdExit"), Qt::LeftButton); break;
        case 1: w->close(); break;
        case 2: QTest::keyClick(w, Qt::Key_Escape); break;
        // Emits the signal by name, so the window sees the program ending while the test goes on
        // running.
        case 3: QMetaObject::invokeMethod(qApp, "aboutToQuit"); break;
        }
        QCOMPARE(readFile(startInfoPath()), line);
        // The closed window is still asked here, so flushDeletes() has to stay at the end.
        QVERIFY(!w->isVisible());
        QCOMPARE(frmToGetYou::existing(), nullptr);
        // The switch is taken from the file at the next start, not from the box.
        QVERIFY(g.bStartInfo);
        QVERIFY(!IsHourglassPointer());
        flushDeletes();
    }

    void startInfoReading_data()
    {
        // The boxSet column says whether the reading counts as successful. It is both the expected
        // result of ReadStartInfo() and the condition for the box to take over the switch.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        QTest::addColumn<bool>("boxSet");
        QTest::newRow("true") << QByteArray("True\r\n") << false << false << true << true;
        QTest::newRow("false") << QByteArray("False\r\n") << false << true << false << true;
        QTest::newRow("blank line after true") << QByteArray("True\r\n\r\n") << false << false << true << true;
        QTest::newRow("blank lines skipped")
            << QByteArray("  \r\n\ttrue \r\n   \r\n") << false << false << true << true;
        QTest::newRow("last line wins") << QByteArray("True\r\nFalse\r\n") << false << true << false << true;
        QTest::newRow("number") << QByteArray("1\r\n") << false << false << true << true;
        // An empty file is a successful reading that sets nothing: the switch keeps its true and
        // the box shows it. A missing file keeps the switch as well but leaves the box unchecked.
        QTest::newRow("empty file") << QByteArray() << false << true << true << true;
        QTest::newRow("missing file") << QByteArray() << true << true << true << false;
        // The first line has already set the switch to true when "maybe" ends the reading, so
        // False is never reached. The reading counts as failed, and the box stays unchecked
        // although the switch is true.
        QTest::newRow("damaged line stops the reading")
            << QByteArray("True\r\nmaybe\r\nFalse\r\n") << false << false << true << false;
        QTest::newRow("damaged first line") << QByteArray("\x01\xfe\r\n") << false << true << true << false;
    }
    void startInfoReading()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, missing);
        QFETCH(bool, before);
        QFETCH(bool, after);
        QFETCH(bool, boxSet);
        if (!missing)
            writeFile(startInfoPath(), content);
        g.bStartInfo = before;
        frmToGetYou *w = frmToGetYou::instance();
        QCOMPARE(g.bStartInfo, after);
        // A box left alone keeps its unchecked start.
        QCOMPARE(child<QCheckBox>(w, "ShowCheck")->isChecked(), boxSet && after);
        // Opening this window does not create a missing file, unlike the set-up window with its
        // own.
        QCOMPARE(readFile(startInfoPath()), missing ? QByteArray("<missing>") : content);
        // The main window's reader agrees.
        g.bStartInfo = before;
        QCOMPARE(ReadStartInfo(g.bStartInfo), boxSet);
        QCOMPARE(g.bStartInfo, after);
    }

    void damagedStartInfoIsRewrittenOnClose()
    {
        writeFile(startInfoPath(), "rubbish\r\n");
        frmToGetYou *w = frmToGetYou::instance();
        // The unreadable line leaves the box unchecked, and Exit writes the state of the box. That
        // is how False replaces the damaged text.
        QVERIFY(!child<QCheckBox>(w, "ShowCheck")->isChecked());
        child<QPushButton>(w, "cmdExit")->click();
        QCOMPARE(readFile(startInfoPath()), QByteArray("False\r\n"));
    }

    void startButtonOpensTheGettingStartedPage_data()
    {
        QTest::addColumn<bool>("opens");
        QTest::newRow("a browser shows it") << true;
        QTest::newRow("nothing can show it") << false;
    }
    void startButtonOpensTheGettingStartedPage()
    {
        QFETCH(bool, opens);
        const QString page = QDir(m_dir->path()).filePath(QStringLiteral("Help/ToGetYouStarted.htm"));
        // The temporary folder starts empty and writeFile() makes no folders, so Help has to be
        // created first.
        QDir().mkpath(QFileInfo(page).path());
        writeFile(page, "<html>To Get You Started</html>");
        frmToGetYou *w = frmToGetYou::instance();
        w->showModeless();
        // Has to be queued before the click, because the launch takes its answer while the click
        // is handled.
        ShellRecorder::queueLaunchResult(opens);
        QTest::mouseClick(child<QPushButton>(w, "cmdStart"), Qt::LeftButton);
        QCOMPARE(ShellRecorder::opened().size(), 1);
        const RecordedShellOpen open = ShellRecorder::opened().first();
        QCOMPARE(open.target, page);
        QCOMPARE(open.url, QUrl::fromLocalFile(page));
        QCOMPARE(open.showMode, 1);
        // The window stays; a page that nothing can show is named, so it can be opened by hand.
        QVERIFY(w->isVisible());
        QCOMPARE(frmToGetYou::existing(), w);
        if (opens) {
            QVERIFY(TestAnswerer::boxes().isEmpty());
        } else {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QVERIFY(TestAnswerer::boxes().first().prompt.endsWith(QStringLiteral("\r\n\r\n") + page));
        }
    }

    void theProgramFolderHoldsTheGettingStartedPage()
    {
        // Looks at a real program folder, named by an environment variable, and not at the
        // temporary one. With the variable unset, the path is relative to the current folder.
        const QString page =
            QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("Help/ToGetYouStarted.htm"));
        QVERIFY2(QFile::exists(page), qPrintable(page));
        QVERIFY(readFile(page).contains("To Get You Started"));
    }

    void quickStartWindowTexts()
    {
        frmToGetYou *w = frmToGetYou::instance();
        QCOMPARE(child<SSPanel>(w, "MainPanel")->caption(), QStringLiteral("Kalvet- Quick Start"));
        QCOMPARE(child<QLabel>(w, "Label1")->text(), QStringLiteral("Quick Start Manual - IN 3 EASY STEPS!"));
        QCOMPARE(child<QLabel>(w, "Label2")->text(), QStringLiteral("To Get You Started..."));
        QCOMPARE(child<QPushButton>(w, "cmdStart")->text(), QStringLiteral("To Get You Started - Click Here"));
        QCOMPARE(child<QCheckBox>(w, "ShowCheck")->text(), QStringLiteral("Show this window at startup"));
        QCOMPARE(child<QPushButton>(w, "cmdExit")->text(), QStringLiteral("Exit"));
        QVERIFY(!child<QLabel>(w, "imgIcon")->pixmap().isNull());
        QCOMPARE(w->size(), TwipsToPixelsSize(5745, 3255));
        const Qt::WindowFlags flags = w->windowFlags();
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        // The mask strips hints such as staying on top. Qt::Tool shares bits with other window
        // types, so the whole type is compared instead of testing a flag.
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool); // no taskbar button
    }

    void timerSettlesTheHeaderOnce()
    {
        frmToGetYou *w = frmToGetYou::instance();
        QVERIFY(child<QTimer>(w, "Timer1")->isActive());
        QCOMPARE(child<QTimer>(w, "Timer1")->interval(), 5000);
        QVERIFY(child<SSPanel>(w, "MainPanel")->font3D() != 0);
        // Fires the timer at once instead of waiting out its 5000 milliseconds. One tick must both
        // flatten the header's lettering and stop the timer.
        fireTimer(child<QTimer>(w, "Timer1"));
        QCOMPARE(child<SSPanel>(w, "MainPanel")->font3D(), 0);
        QVERIFY(!child<QTimer>(w, "Timer1")->isActive());
    }

    void leftPressDragsTheWindow_data()
    {
        // An empty target stands for the window itself; any other text is the object name of the
        // child that gets the press.
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("drags");
        QTest::newRow("background, left") << "" << int(Qt::LeftButton) << true;
        QTest::newRow("Label1, left") << "Label1" << int(Qt::LeftButton) << true;
        QTest::newRow("Label2, left") << "Label2" << int(Qt::LeftButton) << true;
        QTest::newRow("header, left") << "MainPanel" << int(Qt::LeftButton) << true;
        QTest::newRow("background, right") << "" << int(Qt::RightButton) << false;
        QTest::newRow("Label1, right") << "Label1" << int(Qt::RightButton) << false;
        QTest::newRow("header, middle") << "MainPanel" << int(Qt::MiddleButton) << false;
        QTest::newRow("icon, left") << "imgIcon" << int(Qt::LeftButton) << false;
        QTest::newRow("check box, left") << "ShowCheck" << int(Qt::LeftButton) << false;
    }
    void leftPressDragsTheWindow()
    {
        QFETCH(QString, target);
        QFETCH(int, button);
        QFETCH(bool, drags);
        frmToGetYou *w = frmToGetYou::instance();
        w->showModeless();
        // Position and layout count only once the window is on the screen. A position taken
        // earlier could still change and break the last comparison.
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QPoint before = w->pos();
        QWidget *where = target.isEmpty() ? static_cast<QWidget *>(w) : w->findChild<QWidget *>(target);
        QVERIFY(where);
        // A point of the bare background lies below the check box, left of Exit.
        const QPoint point = target.isEmpty()
                                 ? QPoint(child<QCheckBox>(w, "ShowCheck")->geometry().left(), w->height() - 4)
                                 : QPoint(3, 3);
        // Guards the chosen point: if a changed layout put a control there, the row would no
        // longer test the background.
        if (target.isEmpty())
            QCOMPARE(w->childAt(point), nullptr);
        QTest::mousePress(where, Qt::MouseButton(button), {}, point);
        QTest::mouseRelease(where, Qt::MouseButton(button), {}, point);
        // The lists must be equal, so a press that asks for the move twice fails as surely as one
        // that asks for none.
        QCOMPARE(m_drags, drags ? QList<QWidget *>{w} : QList<QWidget *>{});
        QCOMPARE(w->pos(), before);
    }
};

KALVET_TEST_MAIN(TestSetupWindows)
#include "tst_setupwindows.moc"
