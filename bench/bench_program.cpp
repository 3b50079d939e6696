/*
 * Sets up a folder from which Kalvet can be started apart from the user's own settings, and reads
 * back the message boxes it logged. prepare() has to succeed first: it stores the folder that
 * program() and boxes() build their paths from, and fills the environment that the caller must
 * hand to the process it starts.
 */
#include "bench_program.h"

#include "support/programswitches.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace bench {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A short write counts as a failure too, not only a file that cannot be opened.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool ProgramFolder::prepare(const QString &bin, const QString &where, const QByteArray &configIni, bool updateChecks)
{
    folder = where;
    if (!QDir().mkpath(folder) || !InstallTestProgram(folder))
        return false;
    if (!writeFile(QDir(folder).filePath(QStringLiteral("config.ini")), configIni)
        || !writeFile(QDir(folder).filePath(QStringLiteral("kalvetsetup.txt")),
                      updateChecks ? "False;True\r\n" : "False;False\r\n"))
        return false;
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(folder).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QDir(folder).filePath(QStringLiteral("machine")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(folder).filePath(QStringLiteral("data")));
    // The same path that boxes() reads.
    env.insert(QStringLiteral("KALVET_BOX_LOG"), QDir(folder).filePath(QStringLiteral("boxes.log")));
    QProcess reg;
    reg.setProcessEnvironment(env);
    // Runs with the environment filled in above, so that it sees this folder's configuration and
    // data paths instead of the user's.
    reg.start(QDir(bin).filePath(QStringLiteral("hoverly-register")),
              {QDir(bin).filePath(QStringLiteral("libHoverly.so"))});
    return reg.waitForFinished(10000) && reg.exitCode() == 0;
}

QString ProgramFolder::program() const { return QDir(folder).filePath(QStringLiteral("Kalvet")); }

QString ProgramFolder::boxes() const
{
    QFile f(QDir(folder).filePath(QStringLiteral("boxes.log")));
    // A missing log and a blank one both give an empty string, which callers take as no box shown.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

} // namespace bench
