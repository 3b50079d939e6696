/*
 * Applies environment variables to the program's start-up settings, and builds folders holding a
 * test build of the program. MakeTestProgramFolder copies the built tree first and calls
 * InstallTestProgram last, so that the test build replaces the copied program.
 */
#include "support/programswitches.h"

#include "core/StartupTiming.h"
#include "dialogs/frmSplash.h"
#include "mainwindow/frmMain.h"
#include "support/testanswerer.h"
#include "support/windowanswerer.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

void ApplyProgramSwitches()
{
    if (const QString log = qEnvironmentVariable("KALVET_BOX_LOG"); !log.isEmpty()) {
        TestAnswerer::installWithLog(log);
        WindowAnswerer::install();
    }
    bool ok = false;
    const int splashMs = qEnvironmentVariableIntValue("KALVET_SPLASH_MS", &ok);
    if (ok && splashMs > 0)
        frmSplash::SetSplashInterval(splashMs);
    // With "500,2000" the first number is 500 and the second 2000; with "500" alone the second is
    // passed as 0. An unset variable gives 0 and leaves the schedule alone.
    const QStringList checkMs = qEnvironmentVariable("KALVET_UPDATE_CHECK_MS").split(QLatin1Char(','));
    if (const int first = checkMs.value(0).toInt(); first > 0)
        frmMain::SetUpdateCheckSchedule(first, checkMs.value(1).toInt());
    StartupTiming::setLog(qEnvironmentVariable("KALVET_STARTUP_LOG"));
}

bool InstallTestProgram(const QString &folder)
{
    const QString program = QDir(folder).filePath(QStringLiteral("Kalvet"));
    // QFile::copy does not overwrite, so an earlier program has to go first.
    QFile::remove(program);
    return QFile::copy(QStringLiteral(KALVET_TEST_PROGRAM), program);
}

bool MakeTestProgramFolder(const QString &folder)
{
    const QString from = qEnvironmentVariable("KALVET_BIN_DIR");
    if (from.isEmpty() || !QDir().mkpath(folder))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString copy = QDir(folder).filePath(QDir(from).relativeFilePath(source));
        // A directory or file that fails ends the copying and leaves a partial folder behind.
        if (it.fileInfo().isDir() ? !QDir().mkpath(copy) : !QFile::copy(source, copy))
            return false;
    }
    return InstallTestProgram(folder);
}
