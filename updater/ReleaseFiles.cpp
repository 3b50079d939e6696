#include "updater/ReleaseFiles.h"

#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {
const QStringList kPrograms{QStringLiteral("Kalvet"), QStringLiteral("KalvetPatchwell"),
                            QStringLiteral("hoverly-register")};
const QStringList kLibraries{QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so")};
const QStringList kSwitchFiles{QStringLiteral("kalvetsetup.txt"), QStringLiteral("StartInfoReq.txt")};

// The file name of the catalogue config.ini names; "" when it names none.
QString configuredCatalogue(const QString &folder)
{
    const QStringList entries =
        ini::readSection(QDir(folder).filePath(QStringLiteral("config.ini")), QStringLiteral("Settings"));
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq > 0 && entry.left(eq).trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0) {
            QString path = entry.mid(eq + 1).trimmed();
            path.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return QFileInfo(path).fileName();
        }
    }
    return QString();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    for (QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}
} // namespace

QString InstalledVersion()
{
    return QStringLiteral(KALVET_VERSION);
}

QStringList ProgramFileNames()
{
    return kPrograms + kLibraries;
}

QStringList RequiredReleaseFiles(const QString &folder)
{
    QStringList required{kPrograms.first()};
    for (const QString &name : ProgramFileNames().mid(1)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0 && S_ISREG(st.st_mode))
            required << name;
    }
    return required;
}

QString RefusedReleaseName(const QString &name, const QString &folder)
{
    if (!isPlainFileName(name))
        return QStringLiteral("it is not a plain file name");
    const auto is = [&](const QString &other) { return name.compare(other, Qt::CaseInsensitive) == 0; };
    const auto startsWith = [&](const QString &prefix) { return name.startsWith(prefix, Qt::CaseInsensitive); };
    // The catalogue's companions (its journal, a copy being made) share its name as a prefix.
    const QString catalogue = configuredCatalogue(folder);
    if (startsWith(QStringLiteral("data.mdb")) || (!catalogue.isEmpty() && startsWith(catalogue)))
        return QStringLiteral("it is the catalogue");
    if (is(QStringLiteral("config.ini")))
        return QStringLiteral("it holds the settings");
    for (const QString &switchFile : kSwitchFiles)
        if (is(switchFile))
            return QStringLiteral("it holds the user's set-up switches");
    if (is(QStringLiteral("Backup")))
        return QStringLiteral("it is the catalogue's backup folder");
    if (startsWith(QStringLiteral("newVersion")) && (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
                                                     || name.contains(QLatin1String(".txt."), Qt::CaseInsensitive)))
        return QStringLiteral("it is one of the update check's files");
    return QString();
}

unsigned NewFileMode(const QString &name)
{
    return kPrograms.contains(name) ? 0755 : 0644;
}
