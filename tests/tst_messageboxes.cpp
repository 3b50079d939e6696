/*
 * Checks three kinds of message box: those built from a numeric style word, the extended box that
 * can show a picture or an animated cursor, and those that report a link that could not be opened.
 * A test either builds a box and reads its widgets, or calls the function that shows one and lets
 * TestAnswerer give the answer and record title, prompt and style. The parts of an extended box
 * are looked at by an inspector callback while the box exists, and the copied values are compared
 * after the call. Answers and launch results have to be queued before the call that uses them.
 */
#include "core/basMain.h"
#include "core/mExtendedMsgBox.h"
#include "platform/anicursor.h"
#include "platform/msgbox.h"
#include "platform/shell.h"
#include "support/testmain.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The init and cleanup pair runs around every row, not once per table.
class TestMessageBoxes : public QObject {
    Q_OBJECT
    QString cursorFile() const
    {
        // With the variable unset the path is relative to the current directory, so
        // extendedWithCursor then depends on where the test is started.
        return QDir(qEnvironmentVariable("KALVET_BIN_DIR")).filePath(QStringLiteral("AnimatedCursors/delBlue.ani"));
    }

private slots:
    void init() { TestAnswerer::reset(); }
    // The inspectors capture local variables of their test by reference. Left installed, one would
    // write to variables that are gone as soon as another test opens an extended box.
    void cleanup() { SetExtendedMsgBoxInspector({}); }

    void styleWord_data()
    {
        // The style is a sum of independent parts: the low bits pick the button set, 16 to 64 the
        // icon, 256 or 512 the second or third button as default, and 4096 system-modal.
        QTest::addColumn<int>("style");
        QTest::addColumn<QList<int>>("buttons"); // QMessageBox::StandardButton values, in order
        QTest::addColumn<int>("icon");           // QMessageBox::Icon
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("answered"); // what the answerer gives without a queued answer
        using B = QMessageBox;
        QTest::newRow("OK only") << 0 << QList<int>{B::Ok} << int(B::NoIcon) << int(B::Ok) << 1;
        QTest::newRow("OK/Cancel critical")
            << (1 | 16) << QList<int>{B::Ok, B::Cancel} << int(B::Critical) << int(B::Ok) << 1;
        // The parts are 2 for the button set, 48 for the warning icon and 512 for the third
        // button. Ignore is therefore the default, and the unqueued answer is its result, 5.
        QTest::newRow("Abort/Retry/Ignore, 3rd default")
            << (2 | 48 | 512) << QList<int>{B::Abort, B::Retry, B::Ignore} << int(B::Warning) << int(B::Ignore) << 5;
        QTest::newRow("Yes/No/Cancel question")
            << (3 | 32) << QList<int>{B::Yes, B::No, B::Cancel} << int(B::Question) << int(B::Yes) << 6;
        // 292 is 4 + 32 + 256: Yes and No, the question icon, and the second button as default, so
        // the answer is 7 for No.
        QTest::newRow("Yes/No question 2nd default (292)")
            << 292 << QList<int>{B::Yes, B::No} << int(B::Question) << int(B::No) << 7;
        QTest::newRow("Retry/Cancel information")
            << (5 | 64) << QList<int>{B::Retry, B::Cancel} << int(B::Information) << int(B::Retry) << 4;
        QTest::newRow("system-modal information")
            << (64 | 4096) << QList<int>{B::Ok} << int(B::Information) << int(B::Ok) << 1;
    }
    void styleWord()
    {
        QFETCH(int, style);
        QFETCH(QList<int>, buttons);
        QFETCH(int, icon);
        QFETCH(int, defaultButton);
        QFETCH(int, answered);
        auto box = BuildMessageBox(QStringLiteral("Prompt"), style, QStringLiteral("Title"));
        QList<int> got;
        for (QAbstractButton *b : box->buttons())
            got << int(box->standardButton(b));
        // Both lists are sorted because the test is about which buttons the box has, not about the
        // order in which Qt returns them.
        std::sort(got.begin(), got.end());
        QList<int> want = buttons;
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
        QCOMPARE(int(box->icon()), icon);
        QVERIFY(box->defaultButton());
        QCOMPARE(int(box->standardButton(box->defaultButton())), defaultButton);
        QCOMPARE(box->windowTitle(), QStringLiteral("Title"));
        // A system-modal box stays above every window, another program's as well.
        QCOMPARE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), bool(style & 4096));
        // Nothing is queued, so the answerer falls back to the default button. This ties the
        // return value to the style: 292 has to give 7, not the 6 of Yes.
        QCOMPARE(MsgBox(QStringLiteral("Prompt"), style, QStringLiteral("Title")), answered);
        QCOMPARE(TestAnswerer::boxes().last().style, style);
    }

    void extendedWithCursor()
    {
        QLabel *iconLabel = nullptr;
        // A QPointer turns null when its widget is deleted, which lets the last check see that the
        // cursor went with the box. The plain label pointer is only compared with null after the
        // call, never followed.
        QPointer<AnimatedCursorWidget> cursor;
        int defaultButton = 0;
        QList<int> buttons;
        bool playing = false;
        bool hadCursor = false;
        QSize cursorSize;
        SetExtendedMsgBoxInspector([&](QMessageBox &box) {
            iconLabel = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
            cursor = iconLabel ? iconLabel->findChild<AnimatedCursorWidget *>() : nullptr;
            defaultButton = int(box.standardButton(box.defaultButton()));
            for (QAbstractButton *b : box.buttons())
                buttons << int(box.standardButton(b));
            playing = cursor && cursor->isPlaying();
            // Kept as a separate flag because the pointer itself is null again by the time the
            // checks run.
            hadCursor = cursor;
            cursorSize = cursor ? cursor->size() : QSize();
            // A failed comparison here leaves only the callback. The test is marked as failed, but
            // ExtendedMsgBox still carries on and returns.
            QCOMPARE(int(box.icon()), int(QMessageBox::Information));
        });
        // Yes is queued although No is the default button, so the result shows that the given
        // answer is returned and not the default.
        TestAnswerer::queueBoxAnswer(vb::vbYes);
        // The recorded style becomes 324: 292 without the question icon's 32 is 260, and the
        // information icon adds 64.
        const int r = ExtendedMsgBox(QStringLiteral("Update now?"), 292,
                                     QStringLiteral("Close Kalvet and Update your System?"), QPixmap(), cursorFile());
        QCOMPARE(r, int(vb::vbYes));
        QVERIFY(iconLabel);
        QVERIFY2(hadCursor, "the cursor window is a child of the icon place");
        QCOMPARE(cursorSize, QSize(32, 32));
        QVERIFY(playing);
        std::sort(buttons.begin(), buttons.end());
        QCOMPARE(buttons, (QList<int>{int(QMessageBox::Yes), int(QMessageBox::No)}));
        QCOMPARE(defaultButton, int(QMessageBox::No));
        // The box took the information icon in place of the question icon; other bits stay.
        QCOMPARE(TestAnswerer::boxes().last().style, (292 & ~0x30) | 0x40);
        QVERIFY(!cursor); // destroyed when the box returned
    }

    void extendedWithIconOrNothing()
    {
        QPixmap red(32, 32);
        red.fill(Qt::red);
        QImage shown;
        // Starts as true so that the check for no cursor fails if the inspector is never called.
        bool hasCursor = true;
        SetExtendedMsgBoxInspector([&](QMessageBox &box) {
            auto *label = box.findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
            shown = label ? label->pixmap().toImage() : QImage();
            hasCursor = label && label->findChild<AnimatedCursorWidget *>();
        });
        ExtendedMsgBox(QStringLiteral("A"), 16, QStringLiteral("T"), red);
        // One pixel is enough because the picture has a single colour. A missing label or picture
        // leaves a null image, whose pixel colour is invalid and does not equal red.
        QCOMPARE(shown.pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(!hasCursor);
        // A picture replaces the critical icon in the style too: 16 is cleared and 64 is set.
        QCOMPARE(TestAnswerer::boxes().last().style, 64);

        ExtendedMsgBox(QStringLiteral("B"), 292, QStringLiteral("T"));
        QCOMPARE(TestAnswerer::boxes().last().style, 292); // unchanged without icon and cursor

        // A cursor file that cannot be read leaves the information icon.
        ExtendedMsgBox(QStringLiteral("C"), 48, QStringLiteral("T"), QPixmap(), QStringLiteral("/no/such.ani"));
        QVERIFY(!hasCursor);
        // 48 loses both of its icon bits and gains 64, so asking for a cursor changes the icon
        // even when the file gives none.
        QCOMPARE(TestAnswerer::boxes().last().style, 64);
    }

    // Text from a server, a file or a user is shown as it stands, even when it reads as HTML.
    void textThatLooksLikeHtmlStaysPlain()
    {
        const QString html =
            QStringLiteral("HTTP/1.1 500 <h1 style=\"color:green\">Moved</h1><a href=\"http://x.example/\">here</a>");
        // QMessageBox guesses the format of its text by default and would render these tags. The
        // built box is checked directly, the two showing functions through the recorded flag.
        auto box = BuildMessageBox(html, 16, QStringLiteral("Error"));
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QCOMPARE(box->text(), html);
        MsgBox(html, 16, QStringLiteral("Error"));
        QVERIFY(TestAnswerer::boxes().last().plainText);
        ExtendedMsgBox(html, 16, QStringLiteral("Error"));
        QVERIFY(TestAnswerer::boxes().last().plainText);
    }

    // Ctrl+C copies the whole box, as the desktop's boxes do, so a user can paste a message.
    void copyPutsTheBoxOnTheClipboard()
    {
        auto box = BuildMessageBox(QStringLiteral("The update was not installed: <b>why</b>"),
                                   vb::vbYesNo | vb::vbCritical, QStringLiteral("Error"));
        box->show();
        // A known text is put there first, so the comparison below can only succeed if the key
        // press replaced it.
        QApplication::clipboard()->setText(QStringLiteral("before"));
        QTest::keySequence(box.get(), QKeySequence::Copy);
        const QString rule = QStringLiteral("---------------------------\n");
        // The copy holds title, message and button captions between rules. Each caption is
        // followed by three spaces, the last one too, and the tags in the message are copied
        // letter for letter.
        QCOMPARE(QApplication::clipboard()->text(), rule + QStringLiteral("Error\n") + rule
                                                        + QStringLiteral("The update was not installed: <b>why</b>\n")
                                                        + rule + QStringLiteral("Yes   No   \n") + rule);
        QVERIFY(box->isVisible());
    }

    void hyperlinkFailures_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("expected"); // empty: no box
        QTest::newRow("web link opens") << "http://127.0.0.1/trains" << true << "";
        QTest::newRow("no application")
            << "https://example.org/a" << false
            << "Operation cannot be completed. There is no application associated with the given filename extension."
               "\r\n\r\nhttps://example.org/a";
        // Here and in the two rows below the launch is queued as successful, so the message comes
        // from the link itself and not from the launch result.
        QTest::newRow("missing file") << "/no/such/folder/manual.pdf" << true
                                      << "Operation cannot be completed. The specified sHyperLink "
                                         "[/no/such/folder/manual.pdf] cound not be found.";
        QTest::newRow("shell command refused")
            << "sh -c 'touch /tmp/x'" << true
            << "Operation cannot be completed. The specified sHyperLink [sh -c 'touch /tmp/x'] cound not be found.";
        QTest::newRow("javascript refused")
            << "javascript:alert(1)" << true
            << "Operation cannot be completed. The specified sHyperLink [javascript:alert(1)] cound not be found.";
    }
    void hyperlinkFailures()
    {
        QFETCH(QString, link);
        QFETCH(bool, launched);
        QFETCH(QString, expected);
        ShellRecorder::queueLaunchResult(launched);
        OpenHyperlinkInBrowser(link, nullptr);
        if (expected.isEmpty()) {
            QVERIFY(TestAnswerer::boxes().isEmpty());
        } else {
            QCOMPARE(TestAnswerer::boxes().size(), 1);
            QCOMPARE(TestAnswerer::boxes().first().prompt, expected);
            QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Browswer Launch Failure"));
            QCOMPARE(TestAnswerer::boxes().first().style, 48);
        }
        // One attempt is recorded in every row, including those that end in a message, so a second
        // try after a failure would be noticed here.
        QCOMPARE(ShellRecorder::opened().size(), 1);
        QCOMPARE(ShellRecorder::opened().first().showMode, 10);
    }

    void hyperlinkAccessDenied()
    {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        QTemporaryDir dir;
        const QString f = dir.filePath("secret.pdf");
        QFile file(f);
        // The file has to exist, since a missing one gives the not-found message instead.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty set takes the owner's rights away as well. The temporary folder can still
        // remove the file, because deleting needs rights on the folder, not on the file.
        QFile::setPermissions(f, QFileDevice::Permissions());
        OpenHyperlinkInBrowser(f, nullptr);
        QCOMPARE(
            TestAnswerer::boxes().first().prompt,
            QStringLiteral("Operation cannot be completed. The operating system denied access to the specified file."));
    }
};

KALVET_TEST_MAIN(TestMessageBoxes)
#include "tst_messageboxes.moc"
