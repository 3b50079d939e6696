// The connection monitor: its shape and texts, dragging by every label, the connected/offline
// states with connection times taken from a (test) clock, the "Connected" animation, the
// ten-minute countdown into a fake notification area and back, the instance the update check
// loads without showing it, and the yearly connection log with its header, month blocks and
// records.
#include "core/Globals.h"
#include "controls/CandyButton.h"
#include "core/ProgramVersion.h"
#include "dialogs/ConnectionTimeLog.h"
#include "dialogs/FrmLinkmeter.h"
#include "platform/netstate.h"
#include "platform/tray.h"
#include "platform/units.h"
#include "support/faketrayarea.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {
// The rule is 62 dashes, and headerText places it above and below the column heads, so a change
// here changes the header that the log tests expect.
const QString kRule = QString(62, QLatin1Char('-'));

QString headerText(const QString &longDate)
{
    return QString(29, QLatin1Char(' ')) + QStringLiteral("Net Connection Check\r\n\r\nLog creation date: ") + longDate
           + QStringLiteral("\r\n\r\n") + kRule
           + QStringLiteral("\r\n    Date    | Start Time | Time elapsed | End Time |   Day\r\n") + kRule
           + QStringLiteral("\r\n");
}

// Returns the index of each bar in the line, so two lines have matching columns when their lists
// are equal. For the column heads that is 12, 25, 40 and 51.
QList<int> barPositions(const QString &line)
{
    QList<int> at;
    for (int i = 0; i < line.size(); ++i) {
        if (line[i] == QLatin1Char('|'))
            at << i;
    }
    return at;
}

// Delivers one mouse event straight to the widget, at a point in the widget's own coordinates. The
// global position is worked out at the moment of sending, so after the window has moved the same
// local point gives a different global one. The dragging test depends on that.
void sendMouse(QWidget *target, QEvent::Type type, const QPoint &at, Qt::MouseButton button)
{
    // The held buttons must fit the event type: a release reports none held, while a press or move
    // reports the given button. Passing Qt::NoButton with a move therefore imitates a pointer
    // passing over with nothing pressed.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// The monitor's controls.
QLabel *labelOf(const FrmLinkmeter *w, const char *name) { return child<QLabel>(w, name); }
QTimer *timerOf(const FrmLinkmeter *w, const char *name) { return child<QTimer>(w, name); }

// Sends a real press and release to the button's centre, so the button's own mouse handling runs.
// The events go directly to the widget and don't pass through the window system.
void click(QWidget *button)
{
    const QPoint centre = button->rect().center();
    sendMouse(button, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    sendMouse(button, QEvent::MouseButtonRelease, centre, Qt::LeftButton);
}
} // namespace

// Qt Test runs init and cleanup around each test function, and around each row of a data-driven
// one, so a row starts with a fresh folder, clock, tray and monitor. Tests move time by changing
// m_now and by firing the monitor's timers by hand.
class TestLinkmeter : public QObject {
    Q_OBJECT
    QTemporaryDir *m_dir = nullptr;
    // Handed to the tray code by address, so it has to outlive the monitor. Init assigns a new
    // value to this same object instead of replacing it, and the address stays valid.
    FakeTrayArea m_tray;
    // The monitor reads this through the lambda given in monitor(), so a new value here is the
    // time the monitor sees at its next look at the clock.
    QDateTime m_now;
    QString m_logFolder; // where the monitor keeps its logs

    QString logFolder() const { return QDir(m_dir->path()).filePath(QStringLiteral("logs")); }
    // Returns the whole log of a year as text. The file is opened without text translation, so the
    // "\r\n" line ends can be compared exactly. A file that can't be opened gives "<missing>",
    // which keeps it distinct from an empty log.
    QString log(int year = 2008) const
    {
        QFile f(ConnectionLogPath(logFolder(), year));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    }

    // The monitor on the test's clock and log folder, with its timers stopped, so that the test
    // makes every tick itself.
    FrmLinkmeter *monitor(bool openedByUser)
    {
        FrmLinkmeter *w = FrmLinkmeter::instance(m_logFolder, [this] { return m_now; });
        if (openedByUser)
            w->showModeless();
        // Stopped after showModeless, not before, because showing the window starts the countdown
        // timer. TmrStupid is left alone, since tests check whether the monitor itself starts and
        // stops it.
        timerOf(w, "TmrConnectedTimer")->stop();
        timerOf(w, "TmrTrayCountdown")->stop();
        return w;
    }
    // One poll at the clock's time, then the clock moves on a second.
    void poll(FrmLinkmeter *w, bool online, int times = 1)
    {
        // The flag is captured by value because the source stays installed after this method
        // returns, until the next poll or cleanup replaces it.
        netstate::setConnectionSource([online] { return online; });
        // The tick comes before the step of the clock. Five polls from 09:15:03 are seen at :03 to
        // :07 and leave the clock at :08, ready for the next poll.
        for (int i = 0; i < times; ++i) {
            fireTimer(timerOf(w, "TmrConnectedTimer"));
            m_now = m_now.addSecs(1);
        }
    }
    // Fires the countdown timer by hand without moving m_now: the countdown goes by ticks, not by
    // the clock.
    void countdown(FrmLinkmeter *w, int times)
    {
        for (int i = 0; i < times; ++i)
            fireTimer(timerOf(w, "TmrTrayCountdown"));
    }
    // A connection seen first at `start` and last at `last`, lost at the poll a second later.
    void connection(FrmLinkmeter *w, const QDateTime &start, const QDateTime &last)
    {
        // Setting the clock twice overrides the second that poll adds. The last online poll leaves
        // it at `last` plus one, which is when the offline poll ends the connection. The logged
        // length is thus `last` minus `start` plus one second: 09:15:02 to 09:57:11 gives
        // 00:42:10, ending at 09:57:12.
        m_now = start;
        poll(w, true);
        m_now = last;
        poll(w, true);
        poll(w, false);
    }

private slots:
    void init()
    {
        m_dir = new QTemporaryDir;
        TestAnswerer::reset();
        WindowAnswerer::shown().clear();
        // Needs m_dir, so it comes after the folder is made. The "logs" folder itself isn't
        // created here; writing the first record has to make it.
        m_logFolder = logFolder();
        m_now = QDateTime(QDate(2008, 3, 14), QTime(9, 15, 2));
        netstate::setConnectionSource([] { return false; });
        m_tray = FakeTrayArea();
        tray::setArea(&m_tray);
    }
    void cleanup()
    {
        // The monitor goes first, while the clock, tray area and log folder it uses still exist.
        // Deleting is harmless when a test has already closed it, as existing() is then null.
        delete FrmLinkmeter::existing();
        netstate::setConnectionSource({});
        tray::setArea(nullptr);
        delete m_dir;
    }

    // ---- The window ----

    void shape_data()
    {
        // At 15 twips to a pixel the window's 5610 by 1545 twips are 374 by 103 pixels. All these
        // points lie inside that rectangle, so the ones marked false are cut away by the mask and
        // not by the window's edge. The two slope rows pin the slanted edge between (224, 86) and
        // (236, 82).
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");
        QTest::newRow("body") << QPoint(100, 40) << true;
        QTest::newRow("above the top edge") << QPoint(100, 1) << false;
        QTest::newRow("right end of the body") << QPoint(372, 50) << true;
        QTest::newRow("below the body, left") << QPoint(100, 85) << false;
        QTest::newRow("the tab, lower right") << QPoint(300, 88) << true;
        QTest::newRow("right of the slope") << QPoint(236, 82) << true;
        QTest::newRow("left of the slope") << QPoint(224, 86) << false;
        QTest::newRow("below the tab") << QPoint(300, 98) << false;
    }
    void shape()
    {
        QFETCH(QPoint, point);
        QFETCH(bool, inside);
        // The window isn't shown: size, mask and flags must already be right once the instance is
        // loaded.
        FrmLinkmeter *w = monitor(false);
        QCOMPARE(w->size(), TwipsToPixelsSize(5610, 1545));
        QCOMPARE(w->mask().contains(point), inside);
        QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    }

    void textsAtLoad_data()
    {
        // The expected date and time come from the clock value set in init, 14 March 2008 at
        // 09:15:02. The date is written day first, while its tip uses the long English form.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("tip");
        QTest::newRow("title strip") << "Lbl"
                                     << "     Net Connection Monitor"
                                     << "";
        QTest::newRow("date") << "LblDate"
                              << "Date: 14/03/2008"
                              << "Friday, March 14, 2008";
        QTest::newRow("time") << "LblTime"
                              << "Time: 09:15:02"
                              << "09:15:02 AM";
        QTest::newRow("countdown") << "LblWMinCountdown"
                                   << "Minimizing to tray in: 00:10:00"
                                   << "Double click to reset counter";
        QTest::newRow("icon") << "PicIcon"
                              << "" << kProductName + " (v" + RunningVersionText() + ") by Brisel Design";
        QTest::newRow("minimize") << "MinFrmLinkmeter"
                                  << ""
                                  << "Minimize";
        QTest::newRow("close") << "Command1"
                               << ""
                               << "Close Monitor";
    }
    void textsAtLoad()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QFETCH(QString, tip);
        FrmLinkmeter *w = monitor(false);
        QWidget *c = w->findChild<QWidget *>(control);
        QVERIFY(c);
        // Labels and Qt buttons keep their text in different classes, so the type decides how it
        // is read. A control that is neither would have only its tip compared.
        if (auto *label = qobject_cast<QLabel *>(c))
            QCOMPARE(label->text(), text);
        else if (auto *button = qobject_cast<QAbstractButton *>(c))
            QCOMPARE(button->text(), text);
        QCOMPARE(c->toolTip(), tip);
        QCOMPARE(w->windowTitle(), QStringLiteral("Linkmeter"));
        // The poll runs once a second and the animation twice a second. The other tests fire these
        // timers by hand, so this is the place where a changed interval shows up.
        QVERIFY(timerOf(w, "TmrConnectedTimer")->interval() == 1000 && timerOf(w, "TmrStupid")->interval() == 500);
    }

    // The "Min. To Tray" button is the program's picture button as the window keeps it.
    void minToTrayButton()
    {
        FrmLinkmeter *w = monitor(false);
        CandyButton *b = child<CandyButton>(w, "CmdMinToTray");
        QCOMPARE(b->Caption(), QStringLiteral("Min. To Tray"));
        QCOMPARE(b->Font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(b->Font().pointSize(), 9);
        QCOMPARE(b->Style(), 0);
        QVERIFY(!b->Checked());
        QCOMPARE(b->ColorButtonHover(), OleColor(0xFFC090));
        QCOMPARE(b->ColorButtonUp(), OleColor(0xE99950));
        QCOMPARE(b->ColorButtonDown(), OleColor(0xE99950));
        QCOMPARE(b->ColorBright(), OleColor(0xFFEDB0));
        QCOMPARE(b->BorderBrightness(), 0);
        QCOMPARE(b->ColorScheme(), 0);
        QVERIFY(!b->DisplayHand());
        QVERIFY(b->Picture().isNull());
        QVERIFY(w->rect().contains(b->geometry()));
        // Being inside the window's rectangle isn't enough, because the mask cuts parts of it
        // away. Subtracting the mask from the button's area must leave nothing, or part of the
        // button could be neither seen nor clicked.
        QVERIFY((QRegion(b->geometry()) - w->mask()).isEmpty());
    }

    // Every label, the icon and the window's own background drag the window, with any button.
    void dragging_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("button");
        for (const char *name :
             {"Lbl", "LblDate", "LblTime", "LblFancy", "LblElapsedTime", "LblWMinCountdown", "PicIcon"})
            QTest::newRow(name) << QString::fromLatin1(name) << int(Qt::LeftButton);
        QTest::newRow("right button") << "LblTime" << int(Qt::RightButton);
        QTest::newRow("window") << "" << int(Qt::LeftButton);
    }
    void dragging()
    {
        QFETCH(QString, control);
        QFETCH(int, button);
        FrmLinkmeter *w = monitor(true);
        // A known start position makes the later positions exact: the moves below add offsets to
        // (100, 100).
        w->move(100, 100);
        QWidget *target = control.isEmpty() ? w : w->findChild<QWidget *>(control);
        QVERIFY(target);
        // The local start point must lie within the target. The labels and the icon get a point
        // near their corner, the window one in its body.
        const QPoint start = control.isEmpty() ? QPoint(120, 35) : QPoint(3, 3);
        const auto b = Qt::MouseButton(button);
        sendMouse(target, QEvent::MouseButtonPress, start, b);
        QVERIFY(w->Dragging);
        // The window follows by the pointer's distance from the press: 100 + 20 and 100 + 10 give
        // (120, 110). The next move is again measured from the press point in the moved control,
        // so 120 + 5 and 110 - 4 give (125, 106).
        sendMouse(target, QEvent::MouseMove, start + QPoint(20, 10), b);
        QCOMPARE(w->pos(), QPoint(120, 110));
        // The control moved with the window: the pointer is where the press was again.
        sendMouse(target, QEvent::MouseMove, start + QPoint(5, -4), b);
        QCOMPARE(w->pos(), QPoint(125, 106));
        sendMouse(target, QEvent::MouseButtonRelease, start + QPoint(5, -4), b);
        QVERIFY(!w->Dragging);
        // After the release a move must leave the window where it is, even one that goes far from
        // the press point.
        sendMouse(target, QEvent::MouseMove, start + QPoint(30, 30), Qt::NoButton);
        QCOMPARE(w->pos(), QPoint(125, 106));
    }

    // ---- Connected and offline ----

    void connectedAndOffline()
    {
        FrmLinkmeter *w = monitor(true);
        // This poll uses up 09:15:02, so the connection below starts at 09:15:03. With no
        // connection seen yet the label shows a status, not an elapsed time.
        poll(w, false);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Status: No Connection"));
        QCOMPARE(labelOf(w, "LblFancy")->text(), QStringLiteral("Offline"));
        QVERIFY(!timerOf(w, "TmrStupid")->isActive());

        // The elapsed time counts the second of the first poll, so :03 to :07 is five seconds, not
        // four.
        poll(w, true, 5); // 09:15:03 to 09:15:07
        QCOMPARE(w->StartTimeText, QStringLiteral("09:15:03"));
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:05"));
        QCOMPARE(labelOf(w, "LblTime")->text(), QStringLiteral("Time: 09:15:07"));
        QVERIFY(timerOf(w, "TmrStupid")->isActive());
        QVERIFY(w->SessionActive);

        // The connection's time comes from the clock: a poll that comes late loses nothing.
        m_now = m_now.addSecs(9);
        // The clock stood at :08 and was moved on to :17, so this single poll reports 17 - 3 + 1 =
        // 15 seconds. Counting ticks would have given 6.
        poll(w, true);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:15"));

        // The offline poll at :18 ends the session but keeps the last connection's time on the
        // label.
        poll(w, false);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:15"));
        QCOMPARE(labelOf(w, "LblFancy")->text(), QStringLiteral("Offline"));
        QVERIFY(!timerOf(w, "TmrStupid")->isActive());
        QVERIFY(!w->SessionActive);
        poll(w, false, 3); // one record per connection
        QCOMPARE(log().count(QStringLiteral("|  09:15:03  |")), 1);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:15"));

        // The three idle polls took :19 to :21, so the new connection starts at :22 and its time
        // begins again at one second.
        poll(w, true);
        QCOMPARE(w->StartTimeText, QStringLiteral("09:15:22"));
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:01"));
    }

    void connectedAnimation_data()
    {
        // Tick n shows n modulo 4 dots, so the fourth tick has none and the fifth has one again.
        // Spaces fill the text up to 12 characters in each state.
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << 1 << "Connected.  ";
        QTest::newRow("2") << 2 << "Connected.. ";
        QTest::newRow("3") << 3 << "Connected...";
        QTest::newRow("4: round again") << 4 << "Connected   ";
        QTest::newRow("5") << 5 << "Connected.  ";
    }
    void connectedAnimation()
    {
        QFETCH(int, ticks);
        QFETCH(QString, text);
        FrmLinkmeter *w = monitor(true);
        // The step starts at 1, which is why the first tick already shows one dot.
        QCOMPARE(w->FancyStep, qint16(1));
        for (int i = 0; i < ticks; ++i)
            fireTimer(timerOf(w, "TmrStupid"));
        QCOMPARE(labelOf(w, "LblFancy")->text(), text);
    }

    // ---- The countdown and the notification area ----

    void countdownFoldsIntoTheTrayAndComesBack()
    {
        FrmLinkmeter *w = monitor(true);
        // 600 - 539 leaves 61 seconds, the last value before the text turns bold. One more tick
        // reaches 60 and makes it bold.
        countdown(w, 539);
        QCOMPARE(labelOf(w, "LblWMinCountdown")->text(), QStringLiteral("Minimizing to tray in: 00:01:01"));
        QVERIFY(!labelOf(w, "LblWMinCountdown")->font().bold());
        countdown(w, 1);
        QVERIFY(labelOf(w, "LblWMinCountdown")->font().bold());
        // monitor() stopped this timer, so it is started again here. Otherwise the check below
        // that it is inactive at zero would pass without the monitor having stopped it.
        timerOf(w, "TmrTrayCountdown")->start();
        countdown(w, 60);
        QCOMPARE(labelOf(w, "LblWMinCountdown")->text(), QStringLiteral("Minimizing to tray in: 00:00:00"));
        QVERIFY(!w->isVisible());
        QVERIFY(!timerOf(w, "TmrTrayCountdown")->isActive());
        // This flag separates the two ways into the tray. It stays false when the countdown hides
        // the window, and the end of a connection then brings the window back; in
        // buttonSendsToTheTray it is true and the window stays hidden.
        QVERIFY(!w->MinimizedByUser);
        QCOMPARE(m_tray.shownIcons().size(), 1);
        TrayIcon *icon = m_tray.shownIcons().first();
        QCOMPARE(m_tray.tipOf(icon), QStringLiteral("Net Connection Check"));

        // While hidden the tip follows the connection.
        poll(w, true, 5);
        QCOMPARE(m_tray.tipOf(icon), QStringLiteral("Net Connection Check\r\nElapsed time: 00:00:05"));
        // The first offline poll after a connection brings the window back, counting afresh.
        poll(w, false);
        QVERIFY(w->isVisible());
        QVERIFY(m_tray.shownIcons().isEmpty());
        QVERIFY(timerOf(w, "TmrTrayCountdown")->isActive());
        QCOMPARE(w->TrayCountdown, 600.0);
        QCOMPARE(labelOf(w, "LblWMinCountdown")->text(), QStringLiteral("Minimizing to tray in: 00:10:00"));
        QVERIFY(!labelOf(w, "LblWMinCountdown")->font().bold());
    }

    // Sent to the tray by the button, the window stays there when the connection ends; a click
    // on the icon brings it back.
    void buttonSendsToTheTray()
    {
        FrmLinkmeter *w = monitor(true);
        poll(w, true, 2);
        click(child<CandyButton>(w, "CmdMinToTray"));
        QVERIFY(!w->isVisible());
        QVERIFY(w->MinimizedByUser);
        QVERIFY(!timerOf(w, "TmrTrayCountdown")->isActive());
        QVERIFY(timerOf(w, "TmrStupid")->isActive()); // still connected
        QCOMPARE(m_tray.shownIcons().size(), 1);
        TrayIcon *icon = m_tray.shownIcons().first();
        // The tip is still the plain name although a connection is running, because the elapsed
        // time is added by a later poll.
        QCOMPARE(m_tray.tipOf(icon), QStringLiteral("Net Connection Check"));

        // The first offline poll writes the record and the second finds nothing to end. The window
        // stays hidden through both because the user sent it away.
        poll(w, false, 2);
        QVERIFY(!w->isVisible());
        QCOMPARE(m_tray.tipOf(icon), QStringLiteral("Net Connection Check"));
        QVERIFY(log().contains(QStringLiteral("|   00:00:02   |")));

        m_tray.send(icon, tray::RightButtonUp);
        // Pending events are run before the check, so a restore that was merely queued by the
        // right button would be noticed.
        QCoreApplication::processEvents();
        QVERIFY(!w->isVisible());
        m_tray.send(icon, tray::LeftButtonUp);
        // Waits for the window, since the restore may arrive through the event loop and not within
        // send() itself.
        QTRY_VERIFY(w->isVisible());
        QVERIFY(m_tray.shownIcons().isEmpty());
        QVERIFY(!w->MinimizedByUser);
        QVERIFY(timerOf(w, "TmrTrayCountdown")->isActive());
    }

    void doubleClickResetsTheCountdown()
    {
        FrmLinkmeter *w = monitor(true);
        // 570 ticks leave 30 seconds, well inside the bold last minute.
        countdown(w, 570);
        QVERIFY(labelOf(w, "LblWMinCountdown")->font().bold());
        QTest::mouseDClick(labelOf(w, "LblWMinCountdown"), Qt::LeftButton);
        // The first tick after the double click still shows the full ten minutes, whereas on a
        // fresh monitor each tick takes a second off the 600. The reset thus leaves room for one
        // tick.
        countdown(w, 1);
        QCOMPARE(labelOf(w, "LblWMinCountdown")->text(), QStringLiteral("Minimizing to tray in: 00:10:00"));
        QVERIFY(labelOf(w, "LblWMinCountdown")->font().bold()); // until the window is next restored
    }

    // The instance the update check loads without showing it lives as any hidden monitor: its
    // icon comes when the countdown runs out, and the window shows itself at the first offline
    // tick after a connection, which it logs.
    void hiddenInstanceSurfaces()
    {
        FrmLinkmeter *w = monitor(false);
        QVERIFY(!w->isVisible());
        // One tick short of the end no icon may have been added at all, which addedCount shows
        // even for an icon already removed. Tick 600 adds it.
        countdown(w, 599);
        QCOMPARE(m_tray.addedCount(), 0);
        countdown(w, 1);
        QVERIFY(!w->isVisible());
        QCOMPARE(m_tray.shownIcons().size(), 1);
        QCOMPARE(m_tray.tipOf(m_tray.shownIcons().first()), QStringLiteral("Net Connection Check"));
        poll(w, true, 3);
        QVERIFY(!w->isVisible());
        poll(w, false);
        QVERIFY(w->isVisible());
        QVERIFY(m_tray.shownIcons().isEmpty());
        QVERIFY(timerOf(w, "TmrTrayCountdown")->isActive());
        QVERIFY(log().contains(QStringLiteral("|   00:00:03   |")));

        // A window closed with its icon up takes the icon with it.
        timerOf(w, "TmrTrayCountdown")->stop();
        // Coming back started the countdown afresh at 600, so it takes 600 more ticks to raise the
        // icon again. The timer was stopped first so that these are made by hand.
        countdown(w, 600);
        QCOMPARE(m_tray.shownIcons().size(), 1);
        child<QToolButton>(w, "Command1")->click();
        QVERIFY(m_tray.shownIcons().isEmpty());
    }

    // Opened by the user later, the loaded instance counts its ten minutes from then.
    void hiddenInstanceOpenedLater()
    {
        FrmLinkmeter *w = monitor(false);
        // Leaves 500 seconds on the count, so the 600 expected after showModeless proves that
        // opening resets it and doesn't just carry on.
        countdown(w, 100);
        QVERIFY(WindowAnswerer::shown().isEmpty());

        // Opened by the user later, it counts its ten minutes from then.
        w->showModeless();
        QVERIFY(w->isVisible());
        QCOMPARE(w->TrayCountdown, 600.0);
        QVERIFY(timerOf(w, "TmrTrayCountdown")->isActive());
        QCOMPARE(WindowAnswerer::shown(), QStringList{QStringLiteral("FrmLinkmeter")});
    }

    void closingRemovesTheIcon()
    {
        FrmLinkmeter *w = monitor(true);
        click(child<CandyButton>(w, "CmdMinToTray"));
        QCOMPARE(m_tray.shownIcons().size(), 1);
        // The button is pressed while its window is hidden, which works because
        // QAbstractButton::click needs no visible widget.
        child<QToolButton>(w, "Command1")->click();
        QVERIFY(m_tray.shownIcons().isEmpty());
        QVERIFY(!FrmLinkmeter::existing());
        QVERIFY(FrmLinkmeter::instance(m_logFolder) != w);
    }

    // Where the desktop has no notification area the window only minimises, within reach.
    void noNotificationArea()
    {
        m_tray.available = false;
        FrmLinkmeter *w = monitor(true);
        click(child<CandyButton>(w, "CmdMinToTray"));
        // Qt counts a minimised window as visible, so both checks hold together: the window was
        // minimised and not hidden.
        QVERIFY(w->isVisible());
        QVERIFY(w->isMinimized());
        QCOMPARE(m_tray.addedCount(), 0);
    }

    // ---- The log ----

    // The year's first connection makes the log: the header, then its record.
    void firstRecordOfTheYear()
    {
        FrmLinkmeter *w = monitor(false);
        // Online from 09:15:02 to 09:57:11 and offline at 09:57:12, which gives the 00:42:10 in
        // the record.
        connection(w, QDateTime(QDate(2008, 3, 14), QTime(9, 15, 2)), QDateTime(QDate(2008, 3, 14), QTime(9, 57, 11)));
        QCOMPARE(log(), headerText(QStringLiteral("Friday, March 14, 2008"))
                            + QStringLiteral(" 14/03/2008 |  09:15:02  |   00:42:10   | 09:57:12 | Friday\r\n"));
        QVERIFY(QFile::exists(QDir(logFolder()).filePath(QStringLiteral("Wirewatch 2008.log"))));
    }

    // The first record of a later month opens its block; the next of that month does not.
    void monthBlocks()
    {
        FrmLinkmeter *w = monitor(false);
        // The clock jumps between the connections, each ended by its own offline poll. March 31
        // makes the header, April 2 gets the month block because the last record is from March,
        // and April 3 follows directly. The header keeps the date of the first record.
        connection(w, QDateTime(QDate(2008, 3, 31), QTime(23, 0, 0)), QDateTime(QDate(2008, 3, 31), QTime(23, 9, 59)));
        connection(w, QDateTime(QDate(2008, 4, 2), QTime(20, 0, 0)), QDateTime(QDate(2008, 4, 2), QTime(20, 59, 59)));
        connection(w, QDateTime(QDate(2008, 4, 3), QTime(8, 0, 0)), QDateTime(QDate(2008, 4, 3), QTime(8, 0, 1)));
        QCOMPARE(log(),
                 headerText(QStringLiteral("Monday, March 31, 2008"))
                     + QStringLiteral(" 31/03/2008 |  23:00:00  |   00:10:00   | 23:10:00 | Monday\r\n"
                                      "\r\n------------------------ April 2008 ---------------------------\r\n\r\n"
                                      " 02/04/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Wednesday\r\n"
                                      " 03/04/2008 |  08:00:00  |   00:00:02   | 08:00:02 | Thursday\r\n"));
    }

    // A connection of 100 hours or more keeps the record's columns under the header's.
    void longConnectionKeepsColumns()
    {
        FrmLinkmeter *w = monitor(false);
        const QDateTime start(QDate(2008, 3, 14), QTime(9, 0, 0));
        // The last online poll is one second short of 100 hours, and the counted first second
        // makes it exactly 100:00:00. The record carries the date and weekday of the end, four
        // days and four hours after the start: Tuesday 18 March at 13:00:00.
        connection(w, start, start.addSecs(100 * 3600 - 1));
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 100:00:00"));
        const QStringList lines = log().split(QStringLiteral("\r\n"));
        // The extra digit takes one of the spaces before the time, so the field stays 14
        // characters wide and the bars after it don't move.
        QCOMPARE(lines[7], QStringLiteral(" 18/03/2008 |  09:00:00  |  100:00:00   | 13:00:00 | Tuesday"));
        QCOMPARE(barPositions(lines[7]), barPositions(lines[5]));
    }

    // What is already in the log decides what comes before the new record.
    void existingLog_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("added");
        // The record appended in each row ends on 2 April 2008, so a last record from March calls
        // for the April block and one from 1 April doesn't.
        const QString record = QStringLiteral(" 02/04/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Wednesday\r\n");
        QTest::newRow("empty file: header")
            << QByteArray("") << headerText(QStringLiteral("Wednesday, April 2, 2008")) + record;
        // With no date to read in the last line there is no month to compare, so the record is
        // added without a block or a header.
        QTest::newRow("last line unreadable") << QByteArray("garbage\r\n") << record;
        QTest::newRow("same month") << QByteArray(" 01/04/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Tuesday\r\n")
                                    << record;
        QTest::newRow("blank lines at the end")
            << QByteArray(" 01/03/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Saturday\r\n\r\n\r\n")
            << QStringLiteral("\r\n------------------------ April 2008 ---------------------------\r\n\r\n") + record;
        // Only the tail is read: a long log's last record still decides.
        QByteArray longLog;
        // Fills more than 200 KB with March records and ends with one from April. Deciding by any
        // line but the last would add an April block, and the row would fail.
        while (longLog.size() < 200 * 1024)
            longLog += " 01/03/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Saturday\r\n";
        longLog += " 01/04/2008 |  20:00:00  |   01:00:00   | 21:00:00 | Tuesday\r\n";
        QTest::newRow("long log") << longLog << record;
    }
    void existingLog()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, added);
        // The test writes its own file before the function under test runs, so it has to make the
        // folder itself.
        QVERIFY(QDir().mkpath(logFolder()));
        QFile f(ConnectionLogPath(logFolder(), 2008));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(before);
        // Closed before the append so that the prepared bytes are on disk when the function reads
        // them.
        f.close();
        QVERIFY(AppendConnectionRecord(logFolder(), QDateTime(QDate(2008, 4, 2), QTime(21, 0, 0)),
                                       QStringLiteral("20:00:00"), QStringLiteral("01:00:00")));
        // Comparing with the old content plus the addition also proves that what was already in
        // the log stays unchanged.
        QCOMPARE(log(), QString::fromUtf8(before) + added);
    }

    // A log that cannot be written never stops the monitor.
    void unwritableLog()
    {
        // A plain file stands where a folder would be needed, so the log folder below it can't be
        // created. This fails whatever rights the test runs with, unlike a read-only folder.
        QFile blocker(QDir(m_dir->path()).filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_logFolder = QDir(blocker.fileName()).filePath(QStringLiteral("logs"));
        QVERIFY(!AppendConnectionRecord(m_logFolder, m_now, QStringLiteral("09:00:00"), QStringLiteral("00:00:01")));

        FrmLinkmeter *w = monitor(true);
        // Has to be set before the poll that causes the warning. It also makes the test fail if
        // the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Connection log not written")));
        poll(w, true, 2);
        poll(w, false);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:02"));
        // Counting from one second again shows that the failed write didn't keep the old session
        // open.
        poll(w, true);
        QCOMPARE(labelOf(w, "LblElapsedTime")->text(), QStringLiteral("Elapsed time: 00:00:01"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// so the code moc generates for it has to be compiled here, after the class.
KALVET_TEST_MAIN(TestLinkmeter)
#include "tst_linkmeter.moc"
