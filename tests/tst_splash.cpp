#include "core/Globals.h"
#include "dialogs/frmSplash.h"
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
        QCOMPARE(splash.lblStatus->text(), QStringLiteral("Please wait..."));
        QVERIFY(splash.tmrSplash->isActive());
        QSignalSpy ticks(splash.tmrSplash, &QTimer::timeout);
        QVERIFY(ticks.wait(2000));
        QVERIFY(splash.tmrSplash->isActive());
        QVERIFY(ticks.wait(2000));
        QVERIFY(!splash.tmrSplash->isActive());
        // It never turns on again.
        QTest::qWait(150);
        QCOMPARE(ticks.count(), 2);
        QVERIFY(!splash.tmrSplash->isActive());
        QVERIFY(!splash.cmdOK->isVisible());
        QVERIFY(splash.lblStatus->isVisible());
    }

    void loadShowsTitleAndVersion()
    {
        frmSplash splash;
        QCOMPARE(splash.size(), QSize(609, 333));
        QCOMPARE(splash.lblTitle->text(), kProductName);
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Build: %1.%2.%3")
                                                .arg(KALVET_VERSION_MAJOR)
                                                .arg(KALVET_VERSION_MINOR)
                                                .arg(KALVET_VERSION_PATCH));
        QVERIFY(!splash.FXImage2->pixmap().isNull());
    }

    void buildText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("revision");
        QTest::addColumn<QString>("text");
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
        QWidget owner;
        owner.show();
        frmSplash about(&owner);
        about.ConfigureAsAboutBox();
        about.show();
        QVERIFY(about.isModal());
        QVERIFY(about.cmdOK->isVisible());
        QCOMPARE(about.cmdOK->text(), QStringLiteral("Done"));
        QVERIFY(!about.lblStatus->isVisible());
        QCOMPARE(about.parentWidget(), &owner);
        QTest::mouseClick(about.cmdOK, Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }
};

KALVET_TEST_MAIN(TestSplash)
#include "tst_splash.moc"
