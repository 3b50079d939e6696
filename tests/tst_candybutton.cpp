// The picture button's behaviour: what each input paints and raises, the latched state, the
// keyboard, its container's ambient values, and its properties with the container's store.
#include "controls/CandyButton.h"
#include "platform/propertybag.h"
#include "support/testmain.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>

namespace {
// A shown container with a 100 x 30 button, and what the button paints and raises.
struct Fixture {
    // Owns the button through Qt's parent-child link, so the button goes when the fixture does and
    // must not be deleted separately.
    QWidget container;
    CandyButton *button;
    QList<int> states;
    QStringList events;

    Fixture()
    {
        container.resize(200, 100);
        button = new CandyButton(&container);
        button->setObjectName(QStringLiteral("CmdMinToTray"));
        button->setGeometry(10, 10, 100, 30);
        container.show();
        // Recording starts last, so faces painted while the button is created, placed and shown do
        // not enter the lists.
        record();
    }

    void record()
    {
        QObject::connect(button, &CandyButton::FacePainted, [this](int s) { states << s; });
        // Builds the argument text the expected strings use: button 1, shift 0 at 50,10 becomes
        // "(1,0,50,10)". Whole floats print without decimals.
        const auto args = [](short b, short s, float x, float y) {
            return QStringLiteral("(%1,%2,%3,%4)").arg(b).arg(s).arg(x).arg(y);
        };
        QObject::connect(button, &CandyButton::Click, [this] { events << QStringLiteral("Click"); });
        QObject::connect(button, &CandyButton::DblClick, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(button, &CandyButton::MouseEnter, [this] { events << QStringLiteral("MouseEnter"); });
        QObject::connect(button, &CandyButton::MouseLeave, [this] { events << QStringLiteral("MouseLeave"); });
        QObject::connect(button, &CandyButton::MouseMove, [this, args](short b, short s, float x, float y) {
            events << QStringLiteral("MouseMove") + args(b, s, x, y);
        });
        QObject::connect(button, &CandyButton::MouseDown, [this, args](short b, short s, float x, float y) {
            events << QStringLiteral("MouseDown") + args(b, s, x, y);
        });
        QObject::connect(button, &CandyButton::MouseUp, [this, args](short b, short s, float x, float y) {
            events << QStringLiteral("MouseUp") + args(b, s, x, y);
        });
    }

    // Delivers the event straight to the button and returns when it is handled. Because no window
    // system picks the target, points outside the button reach it as well, which is how a drag
    // beyond its edge is played. button_ is the button that changed and held is the set still down
    // afterwards, so a release passes an empty set.
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button_, Qt::MouseButtons held,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(type, QPointF(at), QPointF(button->mapToGlobal(at)), button_, held, mods);
        QApplication::sendEvent(button, &e);
    }

    // autoRepeat marks the event as coming from a key that is being held, which the button has to
    // tell from a fresh press.
    void key(QEvent::Type type, int k, bool autoRepeat = false)
    {
        QKeyEvent e(type, k, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(button, &e);
    }

    // One step of a sequence: "move 50,10", "drag 50,10" (left button held), "press 50,10",
    // "leave", "focusin", "keydown Enter", "check", ...
    void step(const QString &text)
    {
        const QStringList parts = text.split(QLatin1Char(' '));
        // value() gives an empty string for a missing part, so one-word steps such as "leave" need
        // no check of their own.
        const QString verb = parts.value(0);
        QPoint at;
        // The comma tells a position from a key name: "press 50,10" yields a point, while "keydown
        // Enter" leaves it at 0,0.
        if (parts.size() > 1 && parts[1].contains(QLatin1Char(','))) {
            const QStringList xy = parts[1].split(QLatin1Char(','));
            at = QPoint(xy[0].toInt(), xy[1].toInt());
        }
        const QHash<QString, int> keys = {{"Enter", Qt::Key_Return},
                                          {"KeypadEnter", Qt::Key_Enter},
                                          {"Space", Qt::Key_Space},
                                          {"A", Qt::Key_A},
                                          {"Escape", Qt::Key_Escape}};
        // A name that is not in the table gives key 0, so a new key must be added above before a
        // sequence can use it.
        const int k = keys.value(parts.value(1), 0);
        if (verb == "move")
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        else if (verb == "drag")
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        else if (verb == "dragshift")
            mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
        else if (verb == "press")
            mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        else if (verb == "release")
            mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        else if (verb == "rpress")
            mouse(QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
        else if (verb == "rrelease")
            mouse(QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
        else if (verb == "dblclick")
            mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        else if (verb == "leave") {
            // A plain event object is enough here, since a leave carries no position.
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(button, &e);
        } else if (verb == "focusin" || verb == "focusout") {
            // Only the event is sent; the application's real focus widget is not changed by it.
            QFocusEvent e(verb == "focusin" ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
            QApplication::sendEvent(button, &e);
        } else if (verb == "keydown")
            key(QEvent::KeyPress, k);
        else if (verb == "keyrepeat") {
            // Qt reports a held key as pairs of release and press, both flagged as repeats. The
            // release half matters: taken for a real one, it would end the press and raise a Click
            // too early.
            key(QEvent::KeyRelease, k, true);
            key(QEvent::KeyPress, k, true);
        } else if (verb == "keyup")
            key(QEvent::KeyRelease, k);
        else if (verb == "check" || verb == "uncheck")
            button->setChecked(verb == "check");
        else
            QTest::qFail(qPrintable("unknown step " + text), __FILE__, __LINE__);
    }

    // Clears what was recorded but leaves the button as it is, so a second run on the same fixture
    // starts from the state the first one left and lists only its own faces and events.
    void run(const QString &sequence)
    {
        states.clear();
        events.clear();
        // Steps are parted by a bar with a blank on both sides; without the blanks the text would
        // stay one step.
        for (const QString &s : sequence.split(QStringLiteral(" | ")))
            step(s);
    }

    // Joins the faces in the order painted, so hovering and leaving reads "3 0". Nothing painted
    // gives an empty string.
    QString paintedStates() const
    {
        QStringList out;
        for (int s : states)
            out << QString::number(s);
        return out.join(QLatin1Char(' '));
    }
};

QStringList boxTitles()
{
    QStringList out;
    for (const RecordedBox &b : TestAnswerer::boxes())
        out << b.title;
    return out;
}
} // namespace

// The tests that drive input or watch repaints use a Fixture with a shown container; those that
// only look at properties build a bare container and button.
class TestCandyButton : public QObject {
    Q_OBJECT

private slots:
    void init() { TestAnswerer::reset(); }
    // Runs after each test and each data row, so an unexpected message box fails the row that
    // caused it.
    void cleanup() { QVERIFY(boxTitles().isEmpty()); }

    // Each row plays one sequence on a new button. In the expected faces, 0 is the button at rest,
    // 1 pressed, 2 focused, 3 hovered and 4 checked. An input that repaints nothing adds no
    // number, so the faces are often fewer than the steps.
    void inputSequences_data()
    {
        QTest::addColumn<QString>("sequence");
        QTest::addColumn<QString>("painted");
        QTest::addColumn<QString>("raised");

        QTest::newRow("hover") << "move 50,10 | leave"
                               << "3 0"
                               << "MouseMove(0,0,50,10) MouseEnter MouseLeave";
        // The second move stays inside and adds only a MouseMove; after the leave, the next move
        // enters again. MouseMove comes before the MouseEnter it causes.
        QTest::newRow("one enter per stay")
            << "move 50,10 | move 60,10 | leave | move 60,10"
            << "3 0 3"
            << "MouseMove(0,0,50,10) MouseEnter MouseMove(0,0,60,10) MouseLeave MouseMove(0,0,60,10) MouseEnter";
        QTest::newRow("enter at column and row 0") << "move 0,0"
                                                   << "3"
                                                   << "MouseMove(0,0,0,0) MouseEnter";
        // The button is 100 x 30, so columns run from 0 to 99 and rows from 0 to 29; x = 100 in
        // the next row is the first point outside.
        QTest::newRow("enter at the last column and row") << "move 99,29"
                                                          << "3"
                                                          << "MouseMove(0,0,99,29) MouseEnter";
        QTest::newRow("outside is no enter") << "move 100,10"
                                             << ""
                                             << "MouseMove(0,0,100,10)";
        // A pointer that arrives with just the left button down is taken as a drag begun
        // elsewhere: it moves but does not enter.
        QTest::newRow("left button alone held: no enter") << "drag 50,10"
                                                          << ""
                                                          << "MouseMove(1,0,50,10)";
        // Same move as the row above with shift added, and now the button is entered and painted
        // hovered.
        QTest::newRow("left button and shift held: enter") << "dragshift 50,10"
                                                           << "3"
                                                           << "MouseMove(1,1,50,10) MouseEnter";
        // Release goes back to face 3 because the pointer is still over the button. Leaving then
        // paints 2, not 0, because the press has left the button focused.
        QTest::newRow("click") << "move 50,10 | press 50,10 | release 50,10 | leave"
                               << "3 1 3 2"
                               << "MouseMove(0,0,50,10) MouseEnter MouseDown(1,0,50,10) MouseUp(1,0,50,10) Click "
                                  "MouseLeave";
        // Dragging out paints 0, and dragging back paints nothing. Click depends on where the
        // release happens, so it is still raised, but the hover has ended and the last face is 2
        // instead of the 3 of a plain click. No MouseLeave is raised on the way out.
        QTest::newRow("drag out and back")
            << "move 50,10 | press 50,10 | drag 101,10 | drag 50,10 | release 50,10"
            << "3 1 0 2"
            << "MouseMove(0,0,50,10) MouseEnter MouseDown(1,0,50,10) MouseMove(1,0,101,10) MouseMove(1,0,50,10) "
               "MouseUp(1,0,50,10) Click";
        // While dragging, x = 100 still counts as inside and paints nothing, although a plain move
        // to 100,10 does not enter. The two points beyond, 101,10 and 10,-1, each paint face 0.
        QTest::newRow("the width is inside while dragging")
            << "press 10,10 | drag 100,10 | drag 101,10 | drag 10,-1"
            << "1 0 0"
            << "MouseDown(1,0,10,10) MouseMove(1,0,100,10) MouseMove(1,0,101,10) MouseMove(1,0,10,-1)";
        // MouseUp is raised wherever the button is released, and the focused face follows, but
        // there is no Click.
        QTest::newRow("released outside: no click")
            << "move 50,10 | press 50,10 | drag 150,10 | release 150,10"
            << "3 1 0 2"
            << "MouseMove(0,0,50,10) MouseEnter MouseDown(1,0,50,10) MouseMove(1,0,150,10) MouseUp(1,0,150,10)";
        // The right button presses and releases the face like the left one and reports itself as
        // button 2; only Click is left out.
        QTest::newRow("right button: no click") << "rpress 50,10 | rrelease 50,10"
                                                << "1 2"
                                                << "MouseDown(2,0,50,10) MouseUp(2,0,50,10)";
        // The second press arrives as a double click, so DblClick stands where a second MouseDown
        // would be. The release after it raises MouseUp without another Click.
        QTest::newRow("double click") << "press 50,10 | release 50,10 | dblclick 50,10 | release 50,10"
                                      << "1 2 1 2"
                                      << "MouseDown(1,0,50,10) MouseUp(1,0,50,10) Click DblClick MouseUp(1,0,50,10)";
        QTest::newRow("focus") << "focusin | focusout"
                               << "2 0"
                               << "";
        // Hover wins over focus: gaining focus under the pointer paints nothing, and face 2 shows
        // only once the pointer leaves.
        QTest::newRow("focus while hovered") << "move 50,10 | focusin | leave | focusout"
                                             << "3 2 0"
                                             << "MouseMove(0,0,50,10) MouseEnter MouseLeave";
        // The same rule in the other order: hover replaces the focused face, and leaving restores
        // 2 because the focus is still there.
        QTest::newRow("leave while focused") << "focusin | move 50,10 | leave"
                                             << "2 3 2"
                                             << "MouseMove(0,0,50,10) MouseEnter MouseLeave";
        // A key acts as the left button at 0,0. Both repeats are ignored, so holding the key gives
        // one MouseDown, and the single Click waits for the real release.
        QTest::newRow("Enter key") << "keydown Enter | keyrepeat Enter | keyrepeat Enter | keyup Enter"
                                   << "1 2"
                                   << "MouseDown(1,0,0,0) MouseUp(1,0,0,0) Click";
        QTest::newRow("keypad Enter") << "keydown KeypadEnter | keyup KeypadEnter"
                                      << "1 2"
                                      << "MouseDown(1,0,0,0) MouseUp(1,0,0,0) Click";
        QTest::newRow("Space key") << "keydown Space | keyrepeat Space | keyup Space"
                                   << "1 2"
                                   << "MouseDown(1,0,0,0) MouseUp(1,0,0,0) Click";
        // Losing the focus drops the pending press, so the later key release finds nothing to
        // finish and raises neither MouseUp nor Click.
        QTest::newRow("Space released after focus went") << "keydown Space | focusout | keyup Space"
                                                         << "1 0"
                                                         << "MouseDown(1,0,0,0)";
        QTest::newRow("other keys") << "keydown A | keyup A | keydown Escape | keyup Escape"
                                    << ""
                                    << "";
        // The latch changes the faces but not the events, which match the plain click row. Check
        // and move paint 4 each, and the steps from press to focusout add just one more 4 between
        // them. Uncheck paints 0, as hover and focus have both gone by then.
        QTest::newRow("checked: every face is the checked one")
            << "check | move 50,10 | press 50,10 | release 50,10 | leave | focusin | focusout | uncheck"
            << "4 4 4 0"
            << "MouseMove(0,0,50,10) MouseEnter MouseDown(1,0,50,10) MouseUp(1,0,50,10) Click MouseLeave";
        // Unlatching returns to the face the pointer calls for: still over the button, so 3 and
        // not 0.
        QTest::newRow("unchecked while hovered") << "check | move 50,10 | uncheck"
                                                 << "4 4 3"
                                                 << "MouseMove(0,0,50,10) MouseEnter";
    }

    void inputSequences()
    {
        QFETCH(QString, sequence);
        QFETCH(QString, painted);
        QFETCH(QString, raised);

        // A new fixture for each row keeps hover, focus and latch from one sequence out of the
        // next.
        Fixture f;
        f.run(sequence);
        QCOMPARE(f.paintedStates(), painted);
        QCOMPARE(f.events.join(QLatin1Char(' ')), raised);
    }

    // A handler that latches the button in its Click sees the checked face painted before the
    // event returns.
    void checkedFromAClickHandler()
    {
        Fixture f;
        // Toggles the latch, so the first click checks the button and the second unchecks it.
        QObject::connect(f.button, &CandyButton::Click, f.button, [&f] { f.button->setChecked(!f.button->Checked()); });
        f.run(QStringLiteral("press 50,10 | release 50,10"));
        // Press paints 1 and release paints 2 before Click is raised; the 4 comes from inside the
        // handler.
        QCOMPARE(f.paintedStates(), QStringLiteral("1 2 4"));
        QVERIFY(f.button->Checked());
        // The button is still checked from the first run, so this click paints the checked face
        // once and then 0 when the handler unlatches it.
        f.run(QStringLiteral("press 50,10 | release 50,10"));
        QCOMPARE(f.paintedStates(), QStringLiteral("4 0"));
    }

    // The container's font, colours or name changing leave the caption alone.
    void ambientChangesKeepTheCaption()
    {
        Fixture f;
        // Font and caption are given values of their own before the container changes, so an
        // ambient change that overwrote either would show in the comparisons.
        QFont tahoma(QStringLiteral("Tahoma"));
        tahoma.setPointSize(9);
        f.button->setFont(tahoma);
        f.button->setCaption(QStringLiteral("Min. To Tray"));

        f.container.setFont(QFont(QStringLiteral("DejaVu Serif"), 20));
        QPalette pal = f.container.palette();
        pal.setColor(f.container.backgroundRole(), QColor(1, 2, 3));
        f.container.setPalette(pal);
        // Renaming belongs here because a newly placed button takes its caption from its name; a
        // later rename must not do so again.
        f.button->setObjectName(QStringLiteral("Renamed"));

        QCOMPARE(f.button->Caption(), QStringLiteral("Min. To Tray"));
        QCOMPARE(f.button->Font(), tahoma);
        // The new back colour shows at once in the corner that style 0 leaves to its container.
        QCOMPARE(f.button->Face().pixel(0, 0), qRgb(1, 2, 3));
    }

    // Assignments are separated by a comma and a blank. The names and the repaint count expected
    // in a row are those of its last assignment; earlier ones only prepare the button.
    void propertyAssignments_data()
    {
        QTest::addColumn<QString>("assignment");
        QTest::addColumn<QString>("notified");
        QTest::addColumn<int>("repaints");

        // Each of the four colours is assigned with a notification and a repaint of its own, and
        // the scheme number follows with one more: 4 + 1 = 5. Its name must come last.
        QTest::newRow("scheme 4") << "ColorScheme 4"
                                  << "m_ColorButtonUp m_ColorButtonHover m_ColorButtonDown m_ColorBright m_ColorScheme"
                                  << 5;
        // This scheme brings no colours of its own, so only the number is stored and painted.
        QTest::newRow("scheme 7") << "ColorScheme 7"
                                  << "m_ColorScheme" << 1;
        // Choosing a colour by hand drops the active scheme, which is why m_ColorScheme is
        // notified before the colour. Both changes share one repaint.
        QTest::newRow("colour after a scheme") << "ColorScheme 2, ColorButtonUp 1"
                                               << "m_ColorScheme m_ColorButtonUp" << 1;
        QTest::newRow("brightness") << "BorderBrightness 150"
                                    << "m_BorderBrightness" << 1;
        // A new button already has style 0, and assigning the present value neither repaints nor
        // notifies. The alignment row below is the same case.
        QTest::newRow("same style") << "Style 0"
                                    << "" << 0;
        QTest::newRow("new style") << "Style 2"
                                   << "Style" << 1;
        QTest::newRow("same alignment") << "PictureAlignment 0"
                                        << "" << 0;
        QTest::newRow("checked") << "Checked 1"
                                 << "Checked" << 1;
        // The pointer flag changes nothing on the face, so there is no repaint, and it is not
        // announced to the container either.
        QTest::newRow("hand") << "DisplayHand 1"
                              << "" << 0;
        QTest::newRow("caption") << "Caption 1"
                                 << "Caption" << 1;
    }

    // Each assignment notifies the container by the stored name, after its repaint.
    void propertyAssignments()
    {
        QFETCH(QString, assignment);
        QFETCH(QString, notified);
        QFETCH(int, repaints);

        Fixture f;
        QStringList names;
        int painted = 0;
        // Notifications and repaints go into one list, with a bar for each repaint, so their order
        // relative to each other is kept.
        QObject::connect(f.button, &CandyButton::PropertyChanged, [&](const QString &n) { names << n; });
        QObject::connect(f.button, &CandyButton::FacePainted, [&] {
            ++painted;
            names << QStringLiteral("|");
        });
        const QStringList steps = assignment.split(QStringLiteral(", "));
        for (int i = 0; i < steps.size(); ++i) {
            // Splits "ColorButtonUp 1" at the blank into the property name and its number;
            // yes-or-no properties take any number but 0 as true.
            const QString name = steps[i].section(QLatin1Char(' '), 0, 0);
            const int v = steps[i].section(QLatin1Char(' '), 1).toInt();
            if (i + 1 == steps.size()) { // only the last assignment is watched
                names.clear();
                painted = 0;
            }
            if (name == "ColorScheme")
                f.button->setColorScheme(v);
            else if (name == "ColorButtonUp")
                f.button->setColorButtonUp(OleColor(v));
            else if (name == "BorderBrightness")
                f.button->setBorderBrightness(v);
            else if (name == "Style")
                f.button->setStyle(v);
            else if (name == "PictureAlignment")
                f.button->setPictureAlignment(v);
            else if (name == "Checked")
                f.button->setChecked(v != 0);
            else if (name == "DisplayHand")
                f.button->setDisplayHand(v != 0);
            else if (name == "Caption")
                f.button->setCaption(QString::number(v));
        }
        QCOMPARE(painted, repaints);
        // Notifications come after the repaint they belong to (the last one of a scheme).
        const QString sequence = names.join(QLatin1Char(' '));
        // Takes the bars out of a copy, so the names can be compared with the row while the full
        // sequence stays available.
        QStringList withoutRepaints = names;
        withoutRepaints.removeAll(QStringLiteral("|"));
        QCOMPARE(withoutRepaints.join(QLatin1Char(' ')), notified);
        // This row also fixes the order: a container that reacts to the name finds the new face
        // already painted.
        if (assignment == "Checked 1")
            QCOMPARE(sequence, QStringLiteral("| Checked"));
    }

    void colourSchemes()
    {
        Fixture f;
        CandyButton &b = *f.button;
        // The order of the steps below matters, since each check relies on the colours and the
        // scheme left by the one before.
        b.setColorScheme(4);
        QCOMPARE(b.ColorButtonUp(), OleColor(0x000080));
        QCOMPARE(b.ColorButtonHover(), OleColor(0x0000A0));
        QCOMPARE(b.ColorButtonDown(), OleColor(0x0000F0));
        QCOMPARE(b.ColorBright(), OleColor(0x0000FF));
        QCOMPARE(b.ColorScheme(), 4);
        // Brightness is held to a lower limit: -250 is stored as -100. Changing it does not drop
        // the scheme, unlike changing a colour.
        b.setBorderBrightness(-250);
        QCOMPARE(b.BorderBrightness(), -100);
        QCOMPARE(b.ColorScheme(), 4);
        // A colour set by hand no longer belongs to scheme 4, so the scheme falls back to 0.
        b.setColorButtonUp(0x123456);
        QCOMPARE(b.ColorScheme(), 0);
        // Scheme 7 keeps the colours in use: the up colour stays the one set by hand, and the down
        // colour stays the one left by scheme 4.
        b.setColorScheme(7);
        QCOMPARE(b.ColorScheme(), 7);
        QCOMPARE(b.ColorButtonUp(), OleColor(0x123456));
        QCOMPARE(b.ColorButtonDown(), OleColor(0x0000F0));
    }

    // A button made in code, with nothing stored, has the default colours and hover tracking;
    // placing it new gives it its instance name as caption, without notifications.
    void newButtonDefaults()
    {
        // The container is never shown, so the defaults below do not depend on the button having
        // been painted on screen.
        QWidget container;
        CandyButton b(&container);
        QCOMPARE(b.ColorButtonHover(), OleColor(0xFFC090));
        QCOMPARE(b.ColorButtonUp(), OleColor(0xE99950));
        QCOMPARE(b.ColorButtonDown(), OleColor(0xE99950));
        QCOMPARE(b.ColorBright(), OleColor(0xFFEDB0));
        QVERIFY(b.LeaveTrackingAvailable());
        QCOMPARE(b.cursor().shape(), Qt::ArrowCursor);

        QSignalSpy notified(&b, &CandyButton::PropertyChanged);
        // The name has to be set before InitProperties(), which copies it into the caption.
        b.setObjectName(QStringLiteral("CandyButton1"));
        b.InitProperties();
        QCOMPARE(b.Caption(), QStringLiteral("CandyButton1"));
        QCOMPARE(b.ColorButtonUp(), OleColor(0xE99950));
        // The container is not told about values the button gives itself while being placed, even
        // though the caption has changed.
        QCOMPARE(notified.count(), 0);
    }

    // The stored connection-monitor button, read without notifications; what is not stored
    // takes its default. Reading sets up no second hover tracking.
    void readStoredButton()
    {
        QWidget container;
        // Differs from the stored Tahoma, so the test can tell a font read from the store from one
        // taken from the container.
        container.setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
        CandyButton b(&container);
        QFont tahoma(QStringLiteral("Tahoma"));
        tahoma.setPointSize(9);
        // Style, PictureAlignment, ForeColor and Picture are left out on purpose, so their
        // defaults are checked beside the stored values.
        PropertyBag bag;
        bag.WriteProperty(QStringLiteral("Font"), tahoma);
        bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("Min. To Tray"));
        bag.WriteProperty(QStringLiteral("Checked"), false);
        bag.WriteProperty(QStringLiteral("ColorButtonHover"), 0xFFC090);
        // Zero differs from the default 0xE99950, so this also shows that a stored 0 counts as a
        // value and not as missing.
        bag.WriteProperty(QStringLiteral("ColorButtonUp"), 0);
        bag.WriteProperty(QStringLiteral("ColorButtonDown"), 0xE99950);
        bag.WriteProperty(QStringLiteral("BorderBrightness"), 0);
        bag.WriteProperty(QStringLiteral("ColorBright"), 0xFFEDB0);
        bag.WriteProperty(QStringLiteral("DisplayHand"), true);
        // Going through the normal scheme assignment could replace the colours stored above, so
        // reading has to take the number as it is.
        bag.WriteProperty(QStringLiteral("ColorScheme"), 1);

        // Attached before the reading, so any notification sent during it would be counted.
        QSignalSpy notified(&b, &CandyButton::PropertyChanged);
        b.ReadProperties(bag);
        QCOMPARE(notified.count(), 0);
        QCOMPARE(b.Caption(), QStringLiteral("Min. To Tray"));
        QCOMPARE(b.Font(), tahoma);
        QCOMPARE(b.Style(), 0);
        QCOMPARE(b.PictureAlignment(), 0);
        QCOMPARE(b.ForeColor(), OleColor(0));
        QVERIFY(b.Picture().isNull());
        // The stored scheme does not override the stored colours.
        QCOMPARE(b.ColorScheme(), 1);
        QCOMPARE(b.ColorButtonUp(), OleColor(0));
        // Reading the properties is what applies the pointer: DisplayHand was stored as true.
        QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(b.LeaveTrackingAvailable());

        // Nothing stored at all: the defaults, the default caption and the container's font.
        CandyButton empty(&container);
        // With an empty store the caption is the fixed default text, not the instance name that
        // InitProperties() uses.
        empty.ReadProperties(PropertyBag());
        QCOMPARE(empty.Caption(), QStringLiteral("CandyButton"));
        QCOMPARE(empty.Font(), container.font());
        QCOMPARE(empty.ColorButtonHover(), OleColor(0xFFC090));
        QCOMPARE(empty.ColorBright(), OleColor(0xFFEDB0));
        QCOMPARE(empty.BorderBrightness(), 0);
        QVERIFY(!empty.DisplayHand());
    }

    // Gives every property a value other than its default, so that one lost in writing or reading
    // would show up in the second button.
    void propertyStoreRoundTrip()
    {
        QWidget container;
        CandyButton placed(&container);
        QImage picture(3, 2, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QFont font(QStringLiteral("DejaVu Serif"), 13);
        placed.setFont(font);
        placed.setCaption(QStringLiteral("Min. To Tray"));
        placed.setForeColor(0x8000000F);
        placed.setPicture(picture);
        placed.setPictureAlignment(3);
        placed.setStyle(5);
        placed.setChecked(true);
        // Also sets the four colours, so no single colour may be assigned after it: that would put
        // the scheme back to 0. The brightness on the next line leaves it at 3.
        placed.setColorScheme(3);
        placed.setBorderBrightness(-40);
        placed.setDisplayHand(true);
        PropertyBag bag;
        placed.WriteProperties(bag);

        CandyButton loaded(&container);
        loaded.ReadProperties(bag);
        QCOMPARE(loaded.Font(), font);
        QCOMPARE(loaded.Caption(), placed.Caption());
        QCOMPARE(loaded.ForeColor(), OleColor(0x8000000F));
        // QImage compares size and pixels, so the picture must come back unchanged and not merely
        // be present.
        QCOMPARE(loaded.Picture(), picture);
        QCOMPARE(loaded.PictureAlignment(), 3);
        QCOMPARE(loaded.Style(), 5);
        QVERIFY(loaded.Checked());
        QCOMPARE(loaded.ColorScheme(), 3);
        // The loaded button never had setColorScheme() called by the test; these are the colours
        // scheme 3 gave the first button.
        QCOMPARE(loaded.ColorButtonUp(), OleColor(0x800000));
        QCOMPARE(loaded.ColorButtonHover(), OleColor(0xA00000));
        QCOMPARE(loaded.ColorButtonDown(), OleColor(0xF00000));
        QCOMPARE(loaded.ColorBright(), OleColor(0xFF0000));
        QCOMPARE(loaded.BorderBrightness(), -40);
        QVERIFY(loaded.DisplayHand());

        // A button with its defaults stores only the keys that have no default.
        CandyButton plain(&container);
        // Equal to the default text, so WriteProperties() leaves the caption out. Font, ForeColor,
        // Picture, PictureAlignment and Style are left out in the same way.
        plain.setCaption(QStringLiteral("CandyButton"));
        PropertyBag plainBag;
        plain.WriteProperties(plainBag);
        QStringList keys = plainBag.Keys();
        // Sorted so that the comparison does not depend on the order in which the bag lists its
        // keys; the expected list is alphabetical for that reason.
        keys.sort();
        // These keys are written even when they hold the starting values, so a new property must
        // be added here if it is stored without a default.
        QCOMPARE(keys, QStringList({"BorderBrightness", "Checked", "ColorBright", "ColorButtonDown", "ColorButtonHover",
                                    "ColorButtonUp", "ColorScheme", "DisplayHand"}));
    }

    // The hand pointer assigned at run time waits for the next reading of the properties.
    void handPointer()
    {
        QWidget container;
        CandyButton b(&container);
        // Stores the flag only; the pointer stays an arrow until the properties are read.
        b.setDisplayHand(true);
        QCOMPARE(b.cursor().shape(), Qt::ArrowCursor);
        PropertyBag bag;
        // Writing and reading back on the same button carries the flag through the bag, and the
        // reading then applies the hand.
        b.WriteProperties(bag);
        b.ReadProperties(bag);
        QCOMPARE(b.cursor().shape(), Qt::PointingHandCursor);
    }

    // Going away gives its window back without a box and leaves no filter behind.
    void destroyedButtonLeavesNothing()
    {
        // Counted first, so the test compares differences and does not depend on records that
        // other objects may hold.
        const int before = SubclassService::LiveRecords();
        {
            // The inner block ends the fixture's life before the last check, and its container
            // takes the button with it.
            Fixture f;
            // Destroys the button while it is still hovered, with no leave event to end the
            // tracking beforehand.
            f.run(QStringLiteral("move 50,10"));
            // One button accounts for exactly one record, even after hovering.
            QCOMPARE(SubclassService::LiveRecords(), before + 1);
        }
        // Back to the first count once the button is gone. That no box appeared is checked by
        // cleanup().
        QCOMPARE(SubclassService::LiveRecords(), before);
    }
};

KALVET_TEST_MAIN(TestCandyButton)
#include "tst_candybutton.moc"
