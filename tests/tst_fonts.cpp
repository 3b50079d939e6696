#include "platform/fonts.h"
#include "support/testmain.h"

#include <QFile>
#include <QFontInfo>

class TestFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QFile::exists(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf")))
            QSKIP("fonts-wine is not installed");
        const QStringList families = RegisterProgramFonts();
        QVERIFY(families.contains(QStringLiteral("Tahoma")));
        QVERIFY(families.contains(QStringLiteral("MS Sans Serif")));
        QCOMPARE(RegisterProgramFonts(), families); // once per process
    }

    void resolved_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("Tahoma") << "Tahoma" << "Tahoma";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif" << "MS Sans Serif";
        QTest::newRow("Arial") << "Arial" << "Liberation Sans";
        QTest::newRow("Verdana") << "Verdana" << "DejaVu Sans";
    }
    void resolved()
    {
        QFETCH(QString, asked);
        QFETCH(QString, resolved);
        QFont f(asked);
        f.setPointSizeF(8.25);
        QCOMPARE(QFontInfo(f).family(), resolved);
    }

    void dialogFont()
    {
        const QFont f = DialogFont();
        QCOMPARE(QFontInfo(f).family(), QStringLiteral("Tahoma"));
        QCOMPARE(f.pointSizeF(), 8.25);
    }
};

KALVET_TEST_MAIN(TestFonts)
#include "tst_fonts.moc"
