/*
 * Checks what the user is told after a failure: the message box ReportError shows, and how
 * trapped, trappedOr and trappedRanAtLine turn a thrown failure into such a report. TestAnswerer
 * records the boxes, and the tests read prompt, title and style from its list. The list is emptied
 * before each row, so a test can demand exactly one box.
 */
#include "core/Globals.h"
#include "support/fakemainwindow.h"
#include "core/ErrorTrap.h"
#include "core/basError.h"
#include "mainwindow/frmMain.h"
#include "platform/vberror.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "support/testmain.h"

#include <stdexcept>

class TestErrorReporter : public QObject {
    Q_OBJECT
private slots:
    void init() { TestAnswerer::reset(); }

    void reportFormat_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no line") << 0 << "Error# 53: File not found, Location: Tovrin - basMain.Main";
        QTest::newRow("line 120") << 120 << "Error# 53: File not found, Location: Tovrin - basMain.Main, Line: 120";
    }
    void reportFormat()
    {
        QFETCH(int, line);
        QFETCH(QString, expected);
        // Set beforehand so that the check at the end proves ReportError puts the normal pointer
        // back.
        SetHourglassPointer();
        ReportError(line, 53, QStringLiteral("File not found"), QStringLiteral("Tovrin - basMain.Main"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox &box = TestAnswerer::boxes().first();
        QCOMPARE(box.prompt, expected);
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.style, 48);
        QVERIFY(!IsHourglassPointer());
    }

    // The expected text names both failures: first error 91 from the reporter's own work, then
    // error 76, which it was asked to report.
    void reporterOwnFailure_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("expected");
        // The own failure happens at step 2, before step 3 could add the line.
        const QString text = QStringLiteral("Application error: (#91) Object variable or With block variable not set "
                                            "occurred while trying to display:\r\n\r\nError# 76: Path not found, "
                                            "Location: Tovrin - basDatabase.OpenDatabase");
        QTest::newRow("no line") << 0 << text;
        QTest::newRow("line 7") << 7 << text;
    }
    void reporterOwnFailure()
    {
        QFETCH(int, line);
        QFETCH(QString, expected);
        {
            FakeMainWindow main;
            // ReportError runs this hook when it clears the status text. The error raised here
            // must end up in the box and not escape to the caller, so the window has to live until
            // the call returns.
            main.onClearStatusText = [] { raiseError(91); };
            ReportError(line, 76, QStringLiteral("Path not found"),
                        QStringLiteral("Tovrin - basDatabase.OpenDatabase"));
        }
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt, expected);
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Application Error"));
        QCOMPARE(TestAnswerer::boxes().first().style, 48);
    }

    // Every trap reports a failure the same way, whichever window it runs in: the error's own
    // number, or 0 for a failure that is no program error; the numbered trap adds the step reached.
    void trapsReportAlike_data()
    {
        QTest::addColumn<QString>("trap");
        QTest::addColumn<bool>("programError");
        QTest::addColumn<QString>("expected");
        const QString at = QStringLiteral(", Location: Tovrin - frmProperties.cmdOK_Click");
        // Three traps with two kinds of failure make six rows. Only trappedRanAtLine expects a
        // Line part, with the 4 its body sets just before failing.
        for (const char *trap : {"trapped", "trappedOr", "trappedRanAtLine"}) {
            const QString line =
                QLatin1String(trap) == QLatin1String("trappedRanAtLine") ? QStringLiteral(", Line: 4") : QString();
            QTest::newRow(QByteArray(trap) + ", program error")
                << trap << true << QStringLiteral("Error# 53: File not found") + at + line;
            // The runtime_error carries no number, so 0 is reported together with the exception's
            // own text.
            QTest::newRow(QByteArray(trap) + ", other failure")
                << trap << false << QStringLiteral("Error# 0: out of memory") + at + line;
        }
    }
    void trapsReportAlike()
    {
        QFETCH(QString, trap);
        QFETCH(bool, programError);
        QFETCH(QString, expected);
        const QString location = QStringLiteral("Tovrin - frmProperties.cmdOK_Click");
        bool ranOn = false;
        // Never returns normally: raiseError leaves by throwing, so the second throw is reached
        // only when programError is false.
        const auto fail = [&] {
            if (programError)
                raiseError(53);
            throw std::runtime_error("out of memory");
        };
        if (trap == QLatin1String("trapped")) {
            trapped(location, [&] {
                fail();
                ranOn = true;
            });
        } else if (trap == QLatin1String("trappedOr")) {
            // The fallback 7 differs from the body's 1, so the result shows which of the two was
            // returned.
            QCOMPARE(trappedOr(location, 7,
                               [&] {
                                   fail();
                                   ranOn = true;
                                   return 1;
                               }),
                     7);
        } else {
            // The trap must see this variable as it stands at the moment of failure. It starts at
            // 1, is 4 when fail throws and never gets to 5, so the report says Line: 4.
            int line = 1;
            // A false result tells the caller that the body did not finish.
            QVERIFY(!trappedRanAtLine(location, line, [&] {
                line = 4;
                fail();
                line = 5;
                ranOn = true;
            }));
        }
        // In all three branches the statement after fail must be skipped: a trap ends its body at
        // the failure and does not resume it.
        QVERIFY(!ranOn);
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt, expected);
    }

    void reportWithoutMainWindow()
    {
        // Holds only if no earlier test left a main window behind.
        QVERIFY(!frmMain::instance());
        ReportError(0, 5, QStringLiteral("Invalid procedure call or argument"),
                    QStringLiteral("Tovrin - basMain.Main"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        // Reporting must not create a main window as a side effect, nor leave any other top-level
        // widget open.
        QVERIFY(!frmMain::instance());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

KALVET_TEST_MAIN(TestErrorReporter)
#include "tst_errorreporter.moc"
