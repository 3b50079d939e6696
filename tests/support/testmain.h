// Common start of every test executable: headless, en_US figures, the answerers in place of the user.
#pragma once
#include "support/testanswerer.h"
#include "support/windowanswerer.h"

#include <QApplication>
#include <QLocale>
#include <QTest>

// The platform and default locale are set before QApplication, which picks its platform plugin
// while it is constructed; a QT_QPA_PLATFORM already in the environment wins over offscreen. The
// answerers go in before the test object exists, so boxes raised in its constructor are answered
// too. Declared after app, tc is destroyed first, while the application still exists.
#define KALVET_TEST_MAIN(TestClass)                                            \
    int main(int argc, char **argv)                                            \
    {                                                                          \
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))                     \
            qputenv("QT_QPA_PLATFORM", "offscreen");                           \
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); \
        QApplication app(argc, argv);                                          \
        TestAnswerer::install();                                               \
        WindowAnswerer::install();                                             \
        TestClass tc;                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                             \
        return QTest::qExec(&tc, argc, argv);                                  \
    }
