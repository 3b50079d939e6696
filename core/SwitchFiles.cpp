/*
 * Reads and writes small text files that hold truth values. Reading splits a file into lines and
 * passes the fields through ReadTruthValue, which leaves the caller's variable alone when a text
 * does not convert, so the values set before the call act as defaults. Both writers go through
 * writeWhole, which puts one line in place of the former contents.
 */
#include "core/SwitchFiles.h"

#include "core/ParseStrings.h"
#include "platform/apppath.h"
#include "platform/fs.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QStringList>

namespace {

constexpr long kPathFileAccessError = 75;

// Lines end at CR LF, LF or a lone CR; a final line end adds no empty line.
QStringList readLines(QFile &file)
{
    const QByteArray bytes = file.readAll();
    // Splitting an empty text would give one empty line instead of none.
    if (bytes.isEmpty())
        return {};
    QString text = QString::fromLatin1(bytes);
    // CR LF has to go first: otherwise its CR would become a line end of its own and add an empty
    // line after each line.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.split(QLatin1Char('\n'));
}

bool writeWhole(const QString &path, const QString &line, SwitchFileError *error)
{
    WholeFileWriter file(path);
    const QByteArray bytes = line.toLatin1() + QByteArrayLiteral("\r\n");
    // The chain stops at the first failure, so commit runs only after all the bytes were written.
    if (file.open() && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error) {
        // Both system codes for a refused access become the permission error; any other failure is
        // reported as 75.
        error->number = file.errorNumber() == EACCES || file.errorNumber() == EPERM ? vberr::PermissionDenied
                                                                                    : kPathFileAccessError;
        error->description = file.failure();
    }
    return false;
}

} // namespace

QString SetupSwitchesPath() { return QDir(AppPath()).filePath(QStringLiteral("kalvetsetup.txt")); }

QString StartInfoPath() { return QDir(AppPath()).filePath(QStringLiteral("StartInfoReq.txt")); }

QString TruthText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

bool ReadTruthValue(const QString &text, bool &value)
{
    if (text.trimmed().isEmpty())
        return false;
    try {
        // CBool raises an error on text it cannot convert; the assignment is then skipped and
        // value stays as it was.
        value = CBool(QVariant(text));
        return true;
    } catch (const VbError &) {
        return false;
    }
}

void EnsureSwitchFile(const QString &path)
{
    // NewOnly fails on a file that is already there, whatever its state.
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        file.close();
}

void ReadSetupSwitches(bool &introCheck, bool &updatesCheck)
{
    const QString path = SetupSwitchesPath();
    EnsureSwitchFile(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString delimiter = QStringLiteral(";");
    for (const QString &line : readLines(file)) {
        // GetToken takes its index and delimiter by reference, so they must be variables. A line
        // "True;0" turns introCheck on and updatesCheck off; a line without ";" has an empty
        // second field and leaves updatesCheck alone.
        qint16 first = 1;
        qint16 second = 2;
        ReadTruthValue(GetToken(line, first, delimiter), introCheck);
        ReadTruthValue(GetToken(line, second, delimiter), updatesCheck);
    }
}

bool WriteSetupSwitches(bool introCheck, bool updatesCheck, SwitchFileError *error)
{
    return writeWhole(SetupSwitchesPath(), TruthText(introCheck) + QLatin1Char(';') + TruthText(updatesCheck), error);
}

bool ReadStartInfo(bool &startInfo)
{
    // Unlike the set-up file, this one is not created here, so a missing file gives False.
    QFile file(StartInfoPath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    for (const QString &line : readLines(file)) {
        if (line.trimmed().isEmpty())
            continue;
        if (!ReadTruthValue(line, startInfo))
            return false;
    }
    return true;
}

bool WriteStartInfo(const QString &line, SwitchFileError *error) { return writeWhole(StartInfoPath(), line, error); }
