#include "core/basError.h"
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
};

KALVET_TEST_MAIN(TestErrorReporter)
#include "tst_errorreporter.moc"
