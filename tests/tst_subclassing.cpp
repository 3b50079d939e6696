// Window subclassing: watched messages before and after a window's own handling, giving windows
// back (also from inside a callback), the message tables, and the error reports.
#include "controls/SubclassService.h"
#include "platform/handles.h"
#include "support/testmain.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace {
constexpr UINT kPing = winmsg::WM_USER + 1;   // the window answers 42
constexpr UINT kNested = winmsg::WM_USER + 2; // the window sends itself kPing while handling it
constexpr UINT kOther = winmsg::WM_USER + 3;

// A window that answers messages sent to it and counts them.
class Target : public QWidget {
public:
    QList<UINT> handled;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != WindowMessageEvent::eventType())
            return QWidget::event(e);
        auto *m = static_cast<WindowMessageEvent *>(e);
        handled.append(m->message());
        if (m->message() == kPing)
            m->setResult(42);
        else if (m->message() == kNested)
            m->setResult(SendMessage(HandleOfWidget(this), kPing, 0, 0) + 1);
        return true;
    }
};

struct Call {
    bool before;
    UINT msg;
    LRESULT resultSeen;
};

// The callback object: records every call and does what the test asks.
class Owner : public QObject, public SubclassCallback {
public:
    QList<Call> calls;
    std::function<void(bool before, bool &handled, LRESULT &result, UINT msg)> react;

    void SubclassWindowProc(bool bBefore, bool &bHandled, LRESULT &lReturn, HWND, UINT uMsg, WPARAM, LPARAM,
                            qint32 &) override
    {
        calls.append({bBefore, uMsg, lReturn});
        if (react)
            react(bBefore, bHandled, lReturn, uMsg);
    }
};

QStringList boxTexts()
{
    QStringList out;
    for (const RecordedBox &b : TestAnswerer::boxes())
        out << b.title + QStringLiteral(" | ") + b.prompt;
    return out;
}
} // namespace

class TestSubclassing : public QObject {
    Q_OBJECT

private slots:
    void init() { TestAnswerer::reset(); }

    void cleanup() { QCOMPARE(SubclassService::LiveRecords(), 0); }

    void beforeAndAfterCallbacks_data()
    {
        QTest::addColumn<int>("when");
        QTest::addColumn<bool>("consume");
        QTest::addColumn<QList<UINT>>("windowSaw");
        QTest::addColumn<LRESULT>("result");
        QTest::addColumn<QString>("calls");

        // Before callbacks see result 0; after callbacks see the window's 42 and replace it by 7.
        QTest::newRow("after only") << int(SubclassService::MSG_AFTER) << false << QList<UINT>{kPing} << 7
                                    << "after 42";
        QTest::newRow("before only") << int(SubclassService::MSG_BEFORE) << false << QList<UINT>{kPing} << 42
                                     << "before 0";
        QTest::newRow("both") << int(SubclassService::MSG_BEFORE_AND_AFTER) << false << QList<UINT>{kPing} << 7
                              << "before 0, after 42";
        QTest::newRow("consumed before") << int(SubclassService::MSG_BEFORE_AND_AFTER) << true << QList<UINT>{} << 5
                                         << "before 0";
    }

    void beforeAndAfterCallbacks()
    {
        QFETCH(int, when);
        QFETCH(bool, consume);
        QFETCH(QList<UINT>, windowSaw);
        QFETCH(LRESULT, result);
        QFETCH(QString, calls);

        Target window;
        Owner owner;
        owner.react = [consume](bool before, bool &handled, LRESULT &r, UINT) {
            if (before && consume) {
                handled = true;
                r = 5;
            } else if (!before) {
                r = 7;
            }
        };
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service.sc_Subclass(h));
        service.AddWatchedMessage(h, kPing, when);

        QCOMPARE(SendMessage(h, kPing, 0, 0), result);
        QCOMPARE(window.handled, windowSaw);
        QStringList seen;
        for (const Call &c : owner.calls)
            seen << QStringLiteral("%1 %2").arg(c.before ? "before" : "after").arg(c.resultSeen);
        QCOMPARE(seen.join(QStringLiteral(", ")), calls);

        // A message in no table goes straight to the window.
        owner.calls.clear();
        QCOMPARE(SendMessage(h, kOther, 0, 0), 0);
        QVERIFY(owner.calls.isEmpty());
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // Qt's own events are messages too: a watched mouse move reaches the callback with its
    // button state and position after the widget has handled it, and a consumed one never
    // reaches the widget.
    void qtEventsAsMessages()
    {
        struct Mover : QWidget {
            int moves = 0;
            void mouseMoveEvent(QMouseEvent *) override { ++moves; }
        } window;
        window.resize(50, 50);
        Owner owner;
        bool consume = false;
        owner.react = [&](bool before, bool &handled, LRESULT &, UINT) {
            if (before)
                handled = consume;
        };
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service.sc_Subclass(h));
        service.AddWatchedMessage(h, winmsg::WM_MOUSEMOVE, SubclassService::MSG_BEFORE_AND_AFTER);

        QMouseEvent move(QEvent::MouseMove, QPointF(7, 300), QPointF(7, 300), Qt::NoButton,
                         Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier);
        QApplication::sendEvent(&window, &move);
        QCOMPARE(window.moves, 1);
        QCOMPARE(owner.calls.size(), 2);
        QVERIFY(owner.calls[0].before && !owner.calls[1].before);

        // Watching leaves: a Leave is a message only after leave tracking was asked for.
        service.AddWatchedMessage(h, winmsg::WM_MOUSELEAVE, SubclassService::MSG_AFTER);
        owner.calls.clear();
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&window, &leave);
        QVERIFY(owner.calls.isEmpty());
        QVERIFY(TrackMouseLeave(&window));
        QApplication::sendEvent(&window, &leave);
        QApplication::sendEvent(&window, &leave);
        QCOMPARE(owner.calls.size(), 1);
        QCOMPARE(owner.calls[0].msg, winmsg::WM_MOUSELEAVE);

        consume = true;
        QApplication::sendEvent(&window, &move);
        QCOMPARE(window.moves, 1);
    }

    void translatedMouseParameters()
    {
        QWidget window;
        QMouseEvent move(QEvent::MouseMove, QPointF(-3, 300), QPointF(0, 0), Qt::NoButton,
                         Qt::LeftButton | Qt::MiddleButton, Qt::ShiftModifier | Qt::ControlModifier);
        const WindowMessage m = TranslateEvent(&window, &move);
        QCOMPARE(m.message, winmsg::WM_MOUSEMOVE);
        QCOMPARE(m.wParam, winmsg::MK_LBUTTON | winmsg::MK_MBUTTON | winmsg::MK_SHIFT | winmsg::MK_CONTROL);
        QCOMPARE(LoWordOf(m.lParam), -3);
        QCOMPARE(HiWordOf(m.lParam), 300);

        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 2), QPointF(0, 0), Qt::RightButton, Qt::RightButton,
                          Qt::NoModifier);
        QCOMPARE(TranslateEvent(&window, &press).message, winmsg::WM_RBUTTONDOWN);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
        QCOMPARE(TranslateEvent(&window, &enter).wParam, winmsg::VK_RETURN);
    }

    // A window given back from inside one of its own messages: that message still reaches the
    // window, no after call follows, the next message goes straight to the window, and the
    // filter is gone once the outermost message has ended.
    void unsubclassFromInsideACallback_data()
    {
        QTest::addColumn<UINT>("message");
        QTest::addColumn<bool>("fromBefore");
        QTest::addColumn<LRESULT>("result");
        QTest::addColumn<QList<UINT>>("windowSaw");
        QTest::addColumn<QString>("calls");

        QTest::newRow("before") << kPing << true << 42 << QList<UINT>{kPing} << "before 1025";
        QTest::newRow("after") << kPing << false << 42 << QList<UINT>{kPing} << "before 1025, after 1025";
        // Given back in the before call of the inner kPing while the outer kNested runs.
        QTest::newRow("nested") << kNested << true << 43 << QList<UINT>{kNested, kPing} << "before 1026, before 1025";
    }

    void unsubclassFromInsideACallback()
    {
        QFETCH(UINT, message);
        QFETCH(bool, fromBefore);
        QFETCH(LRESULT, result);
        QFETCH(QList<UINT>, windowSaw);
        QFETCH(QString, calls);

        Target window;
        Owner owner;
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service.sc_Subclass(h));
        service.AddWatchedMessage(h, SubclassService::ALL_MESSAGES, SubclassService::MSG_BEFORE_AND_AFTER);
        owner.react = [&](bool before, bool &, LRESULT &, UINT msg) {
            if (before == fromBefore && msg == kPing)
                service.sc_UnSubclass(h);
        };

        QCOMPARE(SendMessage(h, message, 0, 0), result);
        QCOMPARE(window.handled, windowSaw);
        QVERIFY(!service.IsSubclassed(h));
        QStringList seen;
        for (const Call &c : owner.calls)
            seen << QStringLiteral("%1 %2").arg(c.before ? "before" : "after").arg(c.msg);
        QCOMPARE(seen.join(QStringLiteral(", ")), calls);
        QCOMPARE(SubclassService::LiveRecords(), 0);

        owner.calls.clear();
        QCOMPARE(SendMessage(h, kPing, 0, 0), 42);
        QVERIFY(owner.calls.isEmpty());

        // Given back, the window can be subclassed again.
        QVERIFY(service.sc_Subclass(h));
        service.AddWatchedMessage(h, kPing, SubclassService::MSG_AFTER);
        owner.react = nullptr;
        SendMessage(h, kPing, 0, 0);
        QCOMPARE(owner.calls.size(), 1);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    void subclassingTwiceKeepsTheFirst()
    {
        Target window;
        Owner owner;
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service.sc_Subclass(h));
        service.AddWatchedMessage(h, kPing, SubclassService::MSG_AFTER);
        QTest::ignoreMessage(QtWarningMsg, "Owner.sc_Subclass: Window handle is already subclassed");
        QVERIFY(!service.sc_Subclass(h));
        QCOMPARE(boxTexts(), QStringList{"Error in Owner.sc_Subclass | Window handle is already subclassed."});
        QCOMPARE(TestAnswerer::boxes().first().style, 48);

        SendMessage(h, kPing, 0, 0);
        QCOMPARE(owner.calls.size(), 1);
    }

    void errorReports_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("logLine");
        QTest::addColumn<QString>("box");

        QTest::newRow("no window") << "subclass 0"
                                   << "Owner.sc_Subclass: Invalid window handle"
                                   << "Error in Owner.sc_Subclass | Invalid window handle.";
        QTest::newRow("no callback") << "subclass other"
                                     << "Owner.sc_Subclass: Callback method not found"
                                     << "Error in Owner.sc_Subclass | Callback method not found.";
        QTest::newRow("other ordinal") << "subclass ordinal 2"
                                       << "Owner.sc_Subclass: Callback method not found"
                                       << "Error in Owner.sc_Subclass | Callback method not found.";
        QTest::newRow("give back unstarted") << "unsubclass"
                                             << "Owner.sc_UnSubclass: Window handle isn't subclassed"
                                             << "Error in Owner.sc_UnSubclass | Window handle isn't subclassed.";
        QTest::newRow("watch unstarted") << "watch"
                                         << "Owner.zMap_hWnd: Subclassing hasn't been started"
                                         << "Error in Owner.zMap_hWnd | Subclassing hasn't been started.";
    }

    void errorReports()
    {
        QFETCH(QString, operation);
        QFETCH(QString, logLine);
        QFETCH(QString, box);

        Target window;
        Owner owner;
        QObject notACallback;
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(logLine));
        if (operation == "subclass 0")
            QVERIFY(!service.sc_Subclass(0));
        else if (operation == "subclass other")
            QVERIFY(!service.sc_Subclass(h, 0, 1, &notACallback));
        else if (operation == "subclass ordinal 2")
            QVERIFY(!service.sc_Subclass(h, 0, 2));
        else if (operation == "unsubclass")
            service.sc_UnSubclass(h);
        else
            service.AddWatchedMessage(h, kPing);
        QCOMPARE(boxTexts(), QStringList{box});
        QVERIFY(!service.IsSubclassed(h));

        // Giving everything back without anything subclassed does nothing.
        TestAnswerer::reset();
        service.UnsubclassAll();
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // The table holds 32 messages; a message already there is not added twice, a 33rd is refused
    // with the overflow report, and a place freed by a deleted message is used before that.
    void messageTable()
    {
        Target window;
        Owner owner;
        SubclassService service(&owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service.sc_Subclass(h));
        for (UINT i = 0; i < 32; ++i) {
            service.AddWatchedMessage(h, 0x1000 + i, SubclassService::MSG_AFTER);
            service.AddWatchedMessage(h, 0x1000, SubclassService::MSG_AFTER); // no second entry
        }
        QVERIFY(TestAnswerer::boxes().isEmpty());

        QTest::ignoreMessage(QtWarningMsg,
                             "Owner.zAddMsg: Message table overflow. Either increase the value of Const MSG_ENTRIES "
                             "or use ALL_MESSAGES instead of specific message values");
        service.AddWatchedMessage(h, 0x2000, SubclassService::MSG_AFTER);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Error in Owner.zAddMsg"));
        SendMessage(h, 0x2000, 0, 0);
        QVERIFY(owner.calls.isEmpty());

        TestAnswerer::reset();
        service.DeleteWatchedMessage(h, 0x1005, SubclassService::MSG_AFTER);
        service.AddWatchedMessage(h, 0x2000, SubclassService::MSG_AFTER);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        SendMessage(h, 0x2000, 0, 0);
        SendMessage(h, 0x1005, 0, 0);
        SendMessage(h, 0x101F, 0, 0);
        QCOMPARE(owner.calls.size(), 2);
        QCOMPARE(owner.calls[0].msg, UINT(0x2000));
        QCOMPARE(owner.calls[1].msg, UINT(0x101F));

        // Every message after ALL_MESSAGES; a single message added then narrows the table again.
        owner.calls.clear();
        service.AddWatchedMessage(h, SubclassService::ALL_MESSAGES, SubclassService::MSG_AFTER);
        SendMessage(h, 0x3333, 0, 0);
        SendMessage(h, kPing, 0, 0);
        QCOMPARE(owner.calls.size(), 2);
        service.AddWatchedMessage(h, kPing, SubclassService::MSG_AFTER);
        SendMessage(h, 0x3333, 0, 0);
        SendMessage(h, kPing, 0, 0);
        QCOMPARE(owner.calls.size(), 3);
    }

    // Giving windows back when the owner goes shows no box, even for a window that is gone
    // already, and a callback object that is destroyed is never called again.
    void teardown()
    {
        auto *gone = new Target;
        Target kept;
        auto *owner = new Owner;
        auto *service = new SubclassService(owner, QStringLiteral("Owner"));
        const HWND hGone = HandleOfWidget(gone);
        const HWND hKept = HandleOfWidget(&kept);
        QVERIFY(service->sc_Subclass(hGone));
        QVERIFY(service->sc_Subclass(hKept));
        service->AddWatchedMessage(hKept, kPing, SubclassService::MSG_BEFORE_AND_AFTER);
        QCOMPARE(SubclassService::LiveRecords(), 2);
        delete gone;

        // The owner goes first: its windows keep working without it.
        delete owner;
        QCOMPARE(SendMessage(hKept, kPing, 0, 0), 42);

        delete service;
        QCOMPARE(SubclassService::LiveRecords(), 0);
        QCOMPARE(SendMessage(hKept, kPing, 0, 0), 42);
        QVERIFY(TestAnswerer::boxes().isEmpty());
    }

    // The owner destroyed from inside a message of its window: the message still reaches the
    // window, and the filter goes when the message ends.
    void ownerDestroyedDuringAMessage()
    {
        Target window;
        auto *owner = new Owner;
        auto *service = new SubclassService(owner, QStringLiteral("Owner"));
        const HWND h = HandleOfWidget(&window);
        QVERIFY(service->sc_Subclass(h));
        service->AddWatchedMessage(h, kPing, SubclassService::MSG_BEFORE_AND_AFTER);
        owner->react = [&](bool before, bool &, LRESULT &, UINT) {
            if (before) {
                delete service;
                service = nullptr;
            }
        };
        QCOMPARE(SendMessage(h, kPing, 0, 0), 42);
        QCOMPARE(owner->calls.size(), 1);
        QCOMPARE(SubclassService::LiveRecords(), 0);
        QVERIFY(TestAnswerer::boxes().isEmpty());
        delete owner;
    }
};

KALVET_TEST_MAIN(TestSubclassing)
#include "tst_subclassing.moc"
