/*
 * Decides by name, and by what the program folder holds at the moment of the call, which files an
 * update may, must or cannot bring. Two fixed tables feed the list of program files, the required
 * files and the mode of a new file. The refusal check first demands a plain name, then compares it
 * with the user's files, reading config.ini anew on each call to find the catalogue. Nothing here
 * changes a file or keeps state between calls.
 */
#include "updater/ReleaseFiles.h"

#include "platform/ini.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The order matters: RequiredReleaseFiles takes the first entry as the main program. Being in this
// list is also what gives a new file its execute bits.
const QStringList kPrograms{QStringLiteral("Kalvet"), QStringLiteral("KalvetPatchwell"),
                            QStringLiteral("hoverly-register")};
const QStringList kLibraries{QStringLiteral("libkalvetplatform.so"), QStringLiteral("libHoverly.so")};
const QStringList kSwitchFiles{QStringLiteral("kalvetsetup.txt"), QStringLiteral("StartInfoReq.txt")};

// The file name of the catalogue config.ini names when that file lies directly in `folder` (a
// relative setting names a file of the program folder); "" when it names none or one elsewhere.
QString catalogueInFolder(const QString &folder)
{
    const QStringList entries =
        ini::readSection(QDir(folder).filePath(QStringLiteral("config.ini")), QStringLiteral("Settings"));
    for (const QString &entry : entries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        // A line without a key before its "=" is passed over; the first Database entry settles the
        // result, and later ones are not looked at.
        if (eq <= 0 || entry.left(eq).trimmed().compare(QLatin1String("Database"), Qt::CaseInsensitive) != 0)
            continue;
        QString path = entry.mid(eq + 1).trimmed();
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (path.isEmpty())
            return QString();
        const QFileInfo info(path);
        if (info.isRelative()) {
            // Cleaning turns "./data.mdb" into "data.mdb", which is returned, while "sub/data.mdb"
            // and "../data.mdb" keep a slash and count as elsewhere.
            path = QDir::cleanPath(path);
            return path.contains(QLatin1Char('/')) ? QString() : path;
        }
        // The same folder by identity, whatever links its path runs through.
        struct stat parent {
        }, program{};
        // Both numbers are compared because an inode number is unique only within one device. If
        // either folder cannot be examined, the catalogue counts as elsewhere.
        if (::stat(QFile::encodeName(info.absolutePath()).constData(), &parent) != 0
            || ::stat(QFile::encodeName(folder).constData(), &program) != 0 || parent.st_dev != program.st_dev
            || parent.st_ino != program.st_ino)
            return QString();
        return info.fileName();
    }
    return QString();
}

// The catalogue itself, its journals and the copy a compaction makes beside it (with its journal).
bool isCatalogueFile(const QString &name, const QString &catalogue)
{
    // Without the test for empty, a catalogue of "" would be a prefix of every name, and a bare
    // "-wal" would match.
    if (catalogue.isEmpty() || !name.startsWith(catalogue, Qt::CaseInsensitive))
        return false;
    // The pattern sees only what follows the catalogue's name: "data.mdb-wal" leaves "-wal" and
    // matches, "data.mdb.txt" leaves ".txt" and does not. An empty rest is the catalogue itself.
    static const QRegularExpression companions(
        QStringLiteral("^(-journal|-wal|-shm|\\.[A-Za-z0-9]{6}\\.compact(-journal)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    return companions.match(name.mid(catalogue.size())).hasMatch();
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

QString InstalledVersion() { return QStringLiteral(KALVET_VERSION); }

QStringList ProgramFileNames() { return kPrograms + kLibraries; }

QStringList RequiredReleaseFiles(const QString &folder)
{
    QStringList required{kPrograms.first()};
    // The main program is already in the list, so the loop starts after it.
    for (const QString &name : ProgramFileNames().mid(1)) {
        struct stat st {};
        // A link to the file counts as the file: the version it points to is installed all the same.
        if (::stat(QFile::encodeName(QDir(folder).filePath(name)).constData(), &st) == 0 && S_ISREG(st.st_mode))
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
    if (isCatalogueFile(name, QStringLiteral("data.mdb")) || isCatalogueFile(name, catalogueInFolder(folder)))
        return QStringLiteral("it is the catalogue");
    if (is(QStringLiteral("config.ini")))
        return QStringLiteral("it holds the settings");
    for (const QString &switchFile : kSwitchFiles)
        if (is(switchFile))
            return QStringLiteral("it holds the user's set-up switches");
    if (is(QStringLiteral("Backup")))
        return QStringLiteral("it is the catalogue's backup folder");
    // The second test also catches a transfer still under way, such as "newVersion.txt.part".
    if (startsWith(QStringLiteral("newVersion"))
        && (name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive)
            || name.contains(QLatin1String(".txt."), Qt::CaseInsensitive)))
        return QStringLiteral("it is one of the update check's files");
    return QString();
}

bool NameTooLong(const QString &name, const QString &folder)
{
    // pathconf gives -1 on failure or when there is no fixed limit; 255 then serves.
    long max = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (max <= 0)
        max = 255;
    // The limit counts encoded bytes, not characters: in UTF-8, 200 letters "é" take 400 bytes.
    return QFile::encodeName(name).size() > max;
}

// Letter case counts here, unlike in RefusedReleaseName: "kalvet" would get 0644.
unsigned NewFileMode(const QString &name) { return kPrograms.contains(name) ? 0755 : 0644; }
