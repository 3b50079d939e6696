#include "core/Globals.h"
#include "support/fakemainwindow.h"
#include "core/basError.h"
#include "mainwindow/frmMain.h"
#include "platform/vberror.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "support/testmain.h"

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
        SetHourglassPointer();
        ReportError(line, 53, QStringLiteral("File not found"), QStringLiteral("Tovrin - basMain.Main"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        const RecordedBox &box = TestAnswerer::boxes().first();
        QCOMPARE(box.prompt, expected);
        QCOMPARE(box.title, QStringLiteral("Application Error"));
        QCOMPARE(box.style, 48);
        QVERIFY(!IsHourglassPointer());
    }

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
            main.onClearStatusText = [] { raiseError(91); };
            ReportError(line, 76, QStringLiteral("Path not found"), QStringLiteral("Tovrin - basDatabase.OpenDatabase"));
        }
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QCOMPARE(TestAnswerer::boxes().first().prompt, expected);
        QCOMPARE(TestAnswerer::boxes().first().title, QStringLiteral("Application Error"));
        QCOMPARE(TestAnswerer::boxes().first().style, 48);
    }

    void reportWithoutMainWindow()
    {
        QVERIFY(!frmMain::instance());
        ReportError(0, 5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("Tovrin - basMain.Main"));
        QCOMPARE(TestAnswerer::boxes().size(), 1);
        QVERIFY(!frmMain::instance());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

KALVET_TEST_MAIN(TestErrorReporter)
#include "tst_errorreporter.moc"
