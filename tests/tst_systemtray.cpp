/*
 * Tests the tray icon with its popup menu, balloons and mouse callbacks. Menu list rules and text
 * limits are checked directly on SysTrayModel; the rest goes through frmSystemTray, with a
 * FakeTrayArea installed by tray::setArea in place of the desktop's notification area. The fake
 * records icons, tips, balloons and menus, and plays the user's part through send() for callbacks
 * and queueMenuChoice() for the next menu. Qt Test runs init() and cleanup() around each test
 * function and data row, so no recorded state carries over. The last test switches back to the
 * real tray layer.
 */
#include "core/Globals.h"
#include "mainwindow/SysTrayModel.h"
#include "mainwindow/frmSystemTray.h"
#include "platform/tray.h"
#include "platform/vberror.h"
#include "support/faketrayarea.h"
#include "support/testmain.h"

#include <QPointer>
#include <QSignalSpy>

namespace {
// Flattens the list so that one QCOMPARE covers captions, keys, enabled states and order: a
// separator without a key reads "-|", a disabled entry C with key c reads "C|c|off".
QStringList describe(const SysTrayModel &m)
{
    QStringList out;
    for (const SysTrayModel::Entry &e : m.entries())
        out << e.caption + QLatin1Char('|') + e.key + (e.enabled ? QString() : QStringLiteral("|off"));
    return out;
}
const QString kOpen = QStringLiteral("&Open ") + kProductName;
} // namespace

class TestSystemTray : public QObject {
    Q_OBJECT
    FakeTrayArea *m_area = nullptr;

    // The main window's three entries.
    void addMainEntries(frmSystemTray &t)
    {
        // The first add must return 0: it fills the free element a new list starts with instead of
        // appending behind it. By default a failing QCOMPARE only leaves this helper, and the
        // calling test goes on.
        QCOMPARE(t.AddMenuItem(kOpen, QStringLiteral("open"), true), 0);
        QCOMPARE(t.AddMenuItem(QStringLiteral("-"), QString(), false), 1);
        QCOMPARE(t.AddMenuItem(QStringLiteral("&Exit"), QStringLiteral("exit"), false), 2);
    }

private slots:
    void init()
    {
        // The fake has to be in place before a test creates its form, or the form would work on
        // the real notification area.
        m_area = new FakeTrayArea;
        tray::setArea(m_area);
    }
    void cleanup()
    {
        // Taken out before it is deleted, so that the tray layer is never left pointing at a
        // destroyed area.
        tray::setArea(nullptr);
        delete m_area;
    }

    // Operations: "add caption key [default]", "remove i", "enable i 0|1", "default i".
    void menuModel_data()
    {
        QTest::addColumn<QStringList>("operations");
        QTest::addColumn<QList<int>>("returned"); // indices returned by the adds
        QTest::addColumn<QStringList>("entries"); // caption|key[|off]
        QTest::addColumn<int>("defaultIndex");
        // The entry drawn bold, or -1 for none. It differs from defaultIndex when the stored
        // default points past the end of the list.
        QTest::addColumn<int>("boldIndex");

        // The space at the end of "add - " matters: split() keeps empty parts, so w[2] exists and
        // gives the separator an empty key.
        const QStringList three{"add Open open default", "add - ", "add Exit exit"};
        // A new model already has one entry with empty caption and key, which the first add takes
        // over.
        QTest::newRow("fresh: element 0 free") << QStringList() << QList<int>() << QStringList{"|"} << 0 << 0;
        QTest::newRow("three entries") << three << QList<int>{0, 1, 2} << QStringList{"Open|open", "-|", "Exit|exit"}
                                       << 0 << 0;
        QTest::newRow("remove 1 shifts exit up") << three + QStringList{"remove 1"} << QList<int>{0, 1, 2}
                                                 << QStringList{"Open|open", "Exit|exit"} << 0 << 0;
        // Index 0 is a special case: only its caption is cleared. The key "open" stays and the
        // entries behind it do not move up.
        QTest::newRow("remove 0 empties the first caption") << three + QStringList{"remove 0"} << QList<int>{0, 1, 2}
                                                            << QStringList{"|open", "-|", "Exit|exit"} << 0 << 0;
        QTest::newRow("out-of-range index ignored")
            << three + QStringList{"remove 3", "remove -1", "enable 9 0"} << QList<int>{0, 1, 2}
            << QStringList{"Open|open", "-|", "Exit|exit"} << 0 << 0;
        // The enabled flag belongs to the position, not to the entry: B is switched off at index
        // 1, and after its removal C moves to index 1 and is off.
        QTest::newRow("enabled state stays with its index")
            << QStringList{"add A a", "add B b", "add C c", "enable 1 0", "remove 1"} << QList<int>{0, 1, 2}
            << QStringList{"A|a", "C|c|off"} << 0 << 0;
        QTest::newRow("later default wins") << QStringList{"add A a default", "add B b default"} << QList<int>{0, 1}
                                            << QStringList{"A|a", "B|b"} << 1 << 1;
        // An index outside the list does not leave the old default alone: after "default 2",
        // "default 7" on three entries sets it to 0.
        QTest::newRow("default outside the list becomes 0")
            << three + QStringList{"default 2", "default 7"} << QList<int>{0, 1, 2}
            << QStringList{"Open|open", "-|", "Exit|exit"} << 0 << 0;
        // Removing an entry does not adjust the default. C is added as default 2; after "remove 1"
        // the valid indices are 0 and 1, so the stored 2 stays but no entry is bold.
        QTest::newRow("stale default draws no bold entry")
            << QStringList{"add A a", "add B b", "add C c default", "remove 1"} << QList<int>{0, 1, 2}
            << QStringList{"A|a", "C|c"} << 2 << -1;
    }
    void menuModel()
    {
        QFETCH(QStringList, operations);
        QFETCH(QList<int>, returned);
        QFETCH(QStringList, entries);
        QFETCH(int, defaultIndex);
        QFETCH(int, boldIndex);
        SysTrayModel m;
        QList<int> got;
        for (const QString &op : operations) {
            const QStringList w = op.split(QLatin1Char(' '));
            // Words are split at spaces, so captions and keys in the rows cannot contain any; a
            // fourth word, whatever it is, makes the entry the default.
            if (w[0] == QLatin1String("add"))
                got << m.AddMenuItem(w[1], w[2], w.size() > 3);
            else if (w[0] == QLatin1String("remove"))
                m.RemoveMenuItem(w[1].toInt());
            else if (w[0] == QLatin1String("enable"))
                m.EnableMenuItem(w[1].toInt(), w[2] == QLatin1String("1"));
            else
                m.SetDefaultMenuIndex(w[1].toInt());
        }
        QCOMPARE(got, returned);
        QCOMPARE(describe(m), entries);
        QCOMPARE(m.DefaultMenuIndex(), defaultIndex);
        QCOMPARE(m.EffectiveDefaultIndex(), boldIndex);
    }

    void fieldText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");
        QTest::addColumn<QString>("kept");
        // The lengths kept, 127 and 63, are one short of 128 and 64, which leaves room for the
        // closing NUL of a fixed-size text field.
        QTest::newRow("tip with balloons: 127")
            << QString(200, QLatin1Char('x')) << SysTrayModel::TipFieldChars(true) << QString(127, QLatin1Char('x'));
        QTest::newRow("tip without: 63") << QString(200, QLatin1Char('x')) << SysTrayModel::TipFieldChars(false)
                                         << QString(63, QLatin1Char('x'));
        QTest::newRow("short text whole") << QStringLiteral("Kalvet") << 128 << QStringLiteral("Kalvet");
        QTest::newRow("empty clears") << QString() << 128 << QString();
        QTest::newRow("read up to a NUL")
            << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd") << 128 << QStringLiteral("ab");
        QTest::newRow("balloon title: 63")
            << QString(70, QLatin1Char('t')) << int(SysTrayModel::BalloonTitleChars) << QString(63, QLatin1Char('t'));
    }
    void fieldText()
    {
        QFETCH(QString, text);
        QFETCH(int, chars);
        QFETCH(QString, kept);
        QCOMPARE(SysTrayModel::FieldText(text, chars), kept);
    }

    void iconAddedOnFirstUseAndRemovedOnUnload()
    {
        auto *t = new frmSystemTray;
        QVERIFY(frmSystemTray::NotificationAreaAvailable());
        // Creating the form shows no icon yet; the first menu entry or tool tip brings it up.
        QCOMPARE(m_area->shownIcons().size(), 0);
        addMainEntries(*t);
        QCOMPARE(m_area->shownIcons().size(), 1);
        TrayIcon *icon = m_area->shownIcons().first();
        QCOMPARE(m_area->tipOf(icon), kProductName);
        QCOMPARE(t->ToolTip(), kProductName);
        t->setToolTip(QString(300, QLatin1Char('y')));
        QCOMPARE(m_area->tipOf(icon), QString(127, QLatin1Char('y')));
        // An empty tip is kept as empty and does not fall back to the product name.
        t->setToolTip(QString());
        QCOMPARE(t->ToolTip(), QString());
        QVERIFY(!t->isVisible());
        delete t;
        QCOMPARE(m_area->shownIcons().size(), 0);
        frmSystemTray second;
        second.setToolTip(QStringLiteral("Net Connection Check"));
        QCOMPARE(m_area->shownIcons().size(), 1);
        // addedCount() includes the icon already removed with the first form, so two forms give 2
        // while one icon is shown.
        QCOMPARE(m_area->addedCount(), 2);
    }

    void callbacksRaiseEvents_data()
    {
        QTest::addColumn<int>("message");
        QTest::addColumn<QString>("event"); // empty: nothing
        // 1 is the left and 2 the right button; 0 means that no button number is expected.
        QTest::addColumn<int>("button");
        QTest::newRow("move") << 512 << "SysTrayMouseMove" << 0;
        QTest::newRow("left down") << 513 << "SysTrayMouseDown" << 1;
        QTest::newRow("left up") << 514 << "SysTrayMouseUp" << 1;
        QTest::newRow("left double") << 515 << "SysTrayDoubleClick" << 1;
        QTest::newRow("right down") << 516 << "SysTrayMouseDown" << 2;
        QTest::newRow("right up") << 517 << "SysTrayMouseUp" << 2;
        QTest::newRow("right double") << 518 << "SysTrayDoubleClick" << 2;
        QTest::newRow("middle down") << 519 << "" << 0;
        QTest::newRow("balloon shown") << 1026 << "BalloonShow" << 0;
        QTest::newRow("balloon hidden") << 1027 << "BalloonHide" << 0;
        QTest::newRow("balloon timed out") << 1028 << "BalloonTimeOut" << 0;
        QTest::newRow("balloon clicked") << 1029 << "BalloonClicked" << 0;
    }
    void callbacksRaiseEvents()
    {
        QFETCH(int, message);
        QFETCH(QString, event);
        QFETCH(int, button);
        frmSystemTray t;
        // Brings up the icon; without it shownIcons() would be empty and first() below would have
        // nothing to return.
        t.setToolTip(kProductName);
        QStringList raised;
        QList<int> buttons;
        connect(&t, &frmSystemTray::SysTrayMouseMove, this, [&] { raised << "SysTrayMouseMove"; });
        connect(&t, &frmSystemTray::SysTrayMouseDown, this, [&](int b) {
            raised << "SysTrayMouseDown";
            buttons << b;
        });
        connect(&t, &frmSystemTray::SysTrayMouseUp, this, [&](int b) {
            raised << "SysTrayMouseUp";
            buttons << b;
        });
        connect(&t, &frmSystemTray::SysTrayDoubleClick, this, [&](int b) {
            raised << "SysTrayDoubleClick";
            buttons << b;
        });
        // No row expects MenuClick. It is connected so that a mouse or balloon message raising it
        // would fail the comparison.
        connect(&t, &frmSystemTray::MenuClick, this, [&] { raised << "MenuClick"; });
        connect(&t, &frmSystemTray::BalloonShow, this, [&] { raised << "BalloonShow"; });
        connect(&t, &frmSystemTray::BalloonHide, this, [&] { raised << "BalloonHide"; });
        connect(&t, &frmSystemTray::BalloonTimeOut, this, [&] { raised << "BalloonTimeOut"; });
        connect(&t, &frmSystemTray::BalloonClicked, this, [&] { raised << "BalloonClicked"; });
        m_area->send(m_area->shownIcons().first(), message);
        QCOMPARE(raised, event.isEmpty() ? QStringList() : QStringList{event});
        QCOMPARE(buttons, button ? QList<int>{button} : QList<int>());
    }

    void menuShowsEntriesAndClickComesBeforeReturn()
    {
        frmSystemTray t;
        addMainEntries(t);
        bool returned = false;
        QList<QPair<int, QString>> clicks;
        connect(&t, &frmSystemTray::MenuClick, this, [&](int i, const QString &k) {
            // MenuClick must arrive while ShowMenu() is still running. A failure here only leaves
            // the lambda, but the test is still marked as failed.
            QVERIFY(!returned);
            clicks.append({i, k});
        });
        // Queued beforehand because ShowMenu() does not return until the menu has closed.
        m_area->queueMenuChoice(2);
        t.ShowMenu();
        returned = true;
        QCOMPARE(m_area->menus.size(), 1);
        QCOMPARE(m_area->menus[0].captions, (QStringList{kOpen, "-", "&Exit"}));
        QCOMPARE(m_area->menus[0].defaultIndex, 0);
        QCOMPARE(clicks, (QList<QPair<int, QString>>{{2, "exit"}}));

        // Closed without a choice, and a disabled entry cannot be chosen.
        t.ShowMenu();
        t.EnableMenuItem(0, false);
        m_area->queueMenuChoice(0);
        t.ShowMenu();
        // menus[2] is the third menu shown. The click count stays at 1 after the second, with
        // nothing queued, and the third, where the disabled entry 0 was queued.
        QCOMPARE(m_area->menus[2].enabled, (QList<bool>{false, true, true}));
        QCOMPARE(clicks.size(), 1);
    }

    void staleDefaultShowsMenuWithoutBoldEntry()
    {
        frmSystemTray t;
        addMainEntries(t);
        t.setDefaultMenuIndex(2);
        t.RemoveMenuItem(1);
        // With the separator gone, "&Exit" has moved from index 2 to 1, and the click must report
        // the new index with the old key.
        m_area->queueMenuChoice(1);
        QSignalSpy clicks(&t, &frmSystemTray::MenuClick);
        t.ShowMenu();
        QCOMPARE(m_area->menus.last().captions, (QStringList{kOpen, "&Exit"}));
        QCOMPARE(m_area->menus.last().defaultIndex, -1);
        QCOMPARE(clicks.size(), 1);
        QCOMPARE(clicks[0], (QVariantList{1, QStringLiteral("exit")}));
    }

    void unloadInsideMenuClickRemovesIconAtOnce()
    {
        QPointer<frmSystemTray> t = new frmSystemTray;
        addMainEntries(*t);
        connect(t, &frmSystemTray::MenuClick, this, [&] {
            // This runs inside ShowMenu() of the same object, so the form is only unloaded here
            // and its deletion deferred; deleting it at once would pull it away under the running
            // call.
            t->Unload();
            t->deleteLater();
        });
        m_area->queueMenuChoice(2);
        t->ShowMenu();
        // Checked before QTRY_VERIFY processes events, so Unload() itself has to remove the icon,
        // not the later destructor.
        QCOMPARE(m_area->shownIcons().size(), 0);
        QTRY_VERIFY(t.isNull());
    }

    void unloadInsideDoubleClick()
    {
        QPointer<frmSystemTray> t = new frmSystemTray;
        t->setToolTip(kProductName);
        QSignalSpy ups(t, &frmSystemTray::SysTrayMouseUp);
        connect(t, &frmSystemTray::SysTrayDoubleClick, this, [&] {
            // The reverse order of the menu test: Unload() must also work once deletion has been
            // requested.
            t->deleteLater();
            t->Unload();
        });
        TrayIcon *icon = m_area->shownIcons().first();
        m_area->send(icon, tray::LeftDoubleClick);
        QCOMPARE(m_area->shownIcons().size(), 0);
        // Later callbacks of the removed icon reach nobody.
        m_area->send(icon, tray::LeftButtonUp);
        QCOMPARE(ups.size(), 0);
        QTRY_VERIFY(t.isNull());
    }

    void balloons_data()
    {
        QTest::addColumn<bool>("supported");
        QTest::newRow("supported") << true;
        QTest::newRow("not supported") << false;
    }
    void balloons()
    {
        QFETCH(bool, supported);
        m_area->balloons = supported;
        frmSystemTray t;
        QSignalSpy shown(&t, &frmSystemTray::BalloonShow);
        // The first call on this form, so it must bring up the icon by itself, even where balloons
        // are not supported. The time-out is passed as text and has to arrive as the number 5000.
        t.ShowBalloonTip(QStringLiteral("New version"), QString(80, QLatin1Char('T')), tray::BalloonInfo,
                         QStringLiteral("5000"));
        TrayIcon *icon = m_area->shownIcons().first();
        QCOMPARE(t.balloonSupported(), supported);
        if (!supported) {
            // Without support the request is dropped: no balloon and no BalloonShow, while the
            // icon keeps its normal tip. Tips then follow the shorter limit, so 100 characters
            // become 63.
            QVERIFY(m_area->balloonsOf(icon).isEmpty());
            QCOMPARE(shown.size(), 0);
            QCOMPARE(m_area->tipOf(icon), kProductName);
            t.setToolTip(QString(100, QLatin1Char('z')));
            QCOMPARE(t.ToolTip(), QString(63, QLatin1Char('z')));
            return;
        }
        QCOMPARE(m_area->balloonsOf(icon).size(), 1);
        const FakeTrayArea::Balloon b = m_area->balloonsOf(icon).first();
        QCOMPARE(b.text, QStringLiteral("New version"));
        QCOMPARE(b.title, QString(63, QLatin1Char('T')));
        QCOMPARE(b.timeoutMs, 5000);
        QCOMPARE(b.iconFlags, int(tray::BalloonInfo));
        QCOMPARE(shown.size(), 1);
        // A time-out that is no number goes back to the caller.
        QVERIFY_THROWS_EXCEPTION(VbError, t.ShowBalloonTip(QString(), QString(), 0, QStringLiteral("soon")));
    }

    void iconAndItsChange()
    {
        frmSystemTray t;
        QVERIFY(!t.IconHandle().isNull());
        QIcon other(QPixmap(16, 16));
        t.setIconHandle(other);
        // QIcon has no equality operator; equal cache keys show that the form returns the icon it
        // was given.
        QCOMPARE(t.IconHandle().cacheKey(), other.cacheKey());
    }

    void withoutNotificationArea()
    {
        m_area->available = false;
        QVERIFY(!frmSystemTray::NotificationAreaAvailable());
        frmSystemTray t;
        // The adds still have to return 0, 1 and 2: the menu list works without an icon.
        addMainEntries(t);
        QCOMPARE(m_area->shownIcons().size(), 0);
    }

    void desktopAreaHeadless()
    {
        // The real layer, as in every headless run: nothing to show, nothing breaks.
        tray::setArea(nullptr);
        auto *t = new frmSystemTray;
        addMainEntries(*t);
        t->setToolTip(kProductName);
        t->ShowBalloonTip(QStringLiteral("x"), QStringLiteral("y"), 1, 10);
        t->RemoveMenuItem(1);
        delete t;
        // Runs the event loop briefly so that events still pending after the deletion are handled
        // within this test.
        QTest::qWait(20);
    }
};

KALVET_TEST_MAIN(TestSystemTray)
#include "tst_systemtray.moc"
