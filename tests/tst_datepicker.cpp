#include "controls/DatePicker.h"
#include "support/testmain.h"

#include <QApplication>
#include <QtTest>

// Dates typed into the box as they are shown, from the first field on, then Tab.
class TestDatePicker : public QObject {
    Q_OBJECT

private slots:
    void typedAsShown_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("expected");
        const QDate d(1985, 3, 14);
        const QString us = QStringLiteral("M/d/yyyy");
        QTest::newRow("one-digit month") << us << "3/14/1985" << d;
        QTest::newRow("padded month") << us << "03/14/1985" << d;
        QTest::newRow("one-digit day") << us << "12/4/1985" << QDate(1985, 12, 4);
        QTest::newRow("padded day") << us << "12/04/1985" << QDate(1985, 12, 4);
        QTest::newRow("both one digit") << us << "3/4/1985" << QDate(1985, 3, 4);
        QTest::newRow("month that could grow") << us << "1/14/1985" << QDate(1985, 1, 14);
        QTest::newRow("two-digit month") << us << "11/5/1985" << QDate(1985, 11, 5);
        QTest::newRow("digits only") << us << "03141985" << d;
        QTest::newRow("day first") << QStringLiteral("dd.MM.yyyy") << QStringLiteral("14.3.1985") << d;
        QTest::newRow("year first") << QStringLiteral("yyyy-MM-dd") << QStringLiteral("1985-3-14") << d;
    }
    void typedAsShown()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, expected);
        DatePicker picker(QDate(2019, 1, 2));
        picker.setDisplayFormat(format);
        picker.show();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        picker.setFocus(Qt::TabFocusReason);
        picker.setSelectedSection(picker.sectionAt(0));
        QTest::keyClicks(&picker, typed);
        QTest::keyClick(&picker, Qt::Key_Tab);
        QCOMPARE(picker.date(), expected);
    }
};

KALVET_TEST_MAIN(TestDatePicker)
#include "tst_datepicker.moc"
