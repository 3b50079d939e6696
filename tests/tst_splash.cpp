/*
 * Runs the splash form through its two uses: a start-up splash driven by a timer, and a modal
 * about box closed by a button. The tests read the form's children by object name and watch its
 * timer and its timerStopped signal. The tick interval is set through the class before a form is
 * created, and the about box is configured before it is shown.
 */
#include "core/Globals.h"
#include "dialogs/frmSplash.h"
#include "support/dialogparts.h"
#include "support/testmain.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

class TestSplash : public QObject {
    Q_OBJECT
private slots:
    void timerOffAtSecondTick()
    {
        frmSplash::SetSplashInterval(40);
        frmSplash splash;
        splash.show();
        QCOMPARE(child<QLabel>(splash, "lblStatus")->text(), QStringLiteral("Please wait..."));
        QVERIFY(child<QTimer>(splash, "tmrSplash")->isActive());
        // The final count of 2 needs this spy in place before the first tick is delivered; nothing
        // between show() and here runs the event loop.
        QSignalSpy ticks(child<QTimer>(splash, "tmrSplash"), &QTimer::timeout);
        QSignalSpy stopped(&splash, &frmSplash::timerStopped);
        QVERIFY(ticks.wait(2000));
        QVERIFY(child<QTimer>(splash, "tmrSplash")->isActive());
        QVERIFY(splash.timerActive());
        QVERIFY(stopped.isEmpty());
        QVERIFY(ticks.wait(2000));
        QVERIFY(!child<QTimer>(splash, "tmrSplash")->isActive());
        QVERIFY(!splash.timerActive());
        QCOMPARE(stopped.count(), 1);
        // It never turns on again.
        QTest::qWait(150);
        // The wait spans more than three 40 ms intervals, so a timer still running would have
        // added a third tick.
        QCOMPARE(ticks.count(), 2);
        QVERIFY(!child<QTimer>(splash, "tmrSplash")->isActive());
        QVERIFY(!child<QPushButton>(splash, "cmdOK")->isVisible());
        QVERIFY(child<QLabel>(splash, "lblStatus")->isVisible());
    }

    void loadShowsTitleAndVersion()
    {
        frmSplash splash;
        QCOMPARE(splash.size(), QSize(609, 333));
        QCOMPARE(child<QLabel>(splash, "lblTitle")->text(), kProductName);
        QCOMPARE(child<QLabel>(splash, "lblVersion")->text(), QStringLiteral("Build: %1.%2.%3")
                                                                  .arg(KALVET_VERSION_MAJOR)
                                                                  .arg(KALVET_VERSION_MINOR)
                                                                  .arg(KALVET_VERSION_PATCH));
        QVERIFY(!child<QLabel>(splash, "FXImage2")->pixmap().isNull());
    }

    void buildText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
        // The parts are not padded with zeros: 1, 1 and 1 give 1.1.1, not 1.01.0001.
        QTest::newRow("1.01.0001") << 1 << 1 << 1 << "Build: 1.1.1";
        QTest::newRow("revision 12") << 1 << 1 << 12 << "Build: 1.1.12";
        QTest::newRow("zeros") << 2 << 0 << 0 << "Build: 2.0.0";
    }
    void buildText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, revision);
        QFETCH(QString, text);
        QCOMPARE(frmSplash::BuildText(major, minor, revision), text);
    }

    void aboutBoxShowsDoneAndHidesOnIt()
    {
        // Declared before the form, so the form is destroyed first; otherwise the owner would
        // delete a child that lives on the stack.
        QWidget owner;
        owner.show();
        frmSplash about(&owner);
        // Must come before show(), because Qt applies a change of modality when a window is next
        // shown.
        about.ConfigureAsAboutBox();
        about.show();
        QVERIFY(about.isModal());
        QVERIFY(child<QPushButton>(about, "cmdOK")->isVisible());
        QCOMPARE(child<QPushButton>(about, "cmdOK")->text(), QStringLiteral("Done"));
        QVERIFY(!child<QLabel>(about, "lblStatus")->isVisible());
        QCOMPARE(about.parentWidget(), &owner);
        QTest::mouseClick(child<QPushButton>(about, "cmdOK"), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

KALVET_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
