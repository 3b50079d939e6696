/*
 * Drives the file dialog wrapper through its properties and checks what it asks for and what it
 * hands back. A test queues a reply in the shared TestAnswerer, calls ShowOpen or ShowSave, then
 * compares both the dialog's own fields and the recorded request. The filter table checks the text
 * conversion by itself.
 */
#include "platform/commondialog.h"
#include "platform/vberror.h"
#include "support/testmain.h"

class TestCommonDialog : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and data row, so replies and recordings cannot
    // leak between tests; the first() lookups below rely on that.
    void init() { TestAnswerer::reset(); }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("qt");
        QTest::newRow("one") << "Microsoft Access Files (*.mdb)|*.mdb"
                             << QStringList{"Microsoft Access Files (*.mdb) (*.mdb)"};
        // Descriptions and patterns alternate between bars, and semicolons inside a pattern become
        // spaces.
        QTest::newRow("several") << "Supported Videos|*.avi;*.mpg;*.mpeg;*.wmv;*.mov|All files|*.*"
                                 << QStringList{"Supported Videos (*.avi *.mpg *.mpeg *.wmv *.mov)", "All files (*.*)"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, qt);
        QCOMPARE(CommonDialog::ToQtFilters(filter), qt);
    }

    void openIsRecordedAndAnswered()
    {
        CommonDialog cdg;
        cdg.DialogTitle = QStringLiteral("Select Database");
        cdg.Flags = 0x281804;
        cdg.Filter = QStringLiteral("Microsoft Access Files (*.mdb)|*.mdb");
        cdg.InitDir = QStringLiteral("/opt/kalvet");
        TestAnswerer::queueFileAnswer(QStringLiteral("/data/trains.mdb"));
        cdg.ShowOpen();
        QCOMPARE(cdg.FileName, QStringLiteral("/data/trains.mdb"));
        QCOMPARE(cdg.FileTitle, QStringLiteral("trains.mdb"));
        QCOMPARE(TestAnswerer::fileDialogs().size(), 1);
        const RecordedFileDialog &d = TestAnswerer::fileDialogs().first();
        QVERIFY(!d.save);
        QCOMPARE(d.title, QStringLiteral("Select Database"));
        QCOMPARE(d.flags, 0x281804L);
        QCOMPARE(d.filter, cdg.Filter);
        QCOMPARE(d.initialDir, QStringLiteral("/opt/kalvet"));
    }

    void cancelRaises32755()
    {
        CommonDialog cdg;
        cdg.DialogTitle = QStringLiteral("Save Backup");
        cdg.Flags = cdl::OFNOverwritePrompt | cdl::OFNHideReadOnly | cdl::OFNLongNames;
        cdg.FileName = QStringLiteral("keep.mdb");
        // A null string queued as the reply counts as a cancel. CancelError is not set before this
        // call, so raising is the default.
        TestAnswerer::queueFileAnswer(QString());
        try {
            cdg.ShowSave();
            QFAIL("a cancel must raise");
        } catch (const VbError &e) {
            QCOMPARE(e.number(), vberr::CancelSelected);
        }
        // A raised cancel keeps the earlier name, whereas the silent cancel below empties it.
        QCOMPARE(cdg.FileName, QStringLiteral("keep.mdb"));
        QVERIFY(TestAnswerer::fileDialogs().first().save);
        QCOMPARE(TestAnswerer::fileDialogs().first().flags, 0x200006L);

        cdg.CancelError = false;
        cdg.ShowSave(); // no queued answer: cancelled, silently
        QVERIFY(cdg.FileName.isEmpty());
    }
};

KALVET_TEST_MAIN(TestCommonDialog)
#include "tst_commondialog.moc"
