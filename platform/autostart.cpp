/*
 * Writes, reads and deletes the .desktop files that start a program at logon. Different names can
 * lead to the same file name, so executable() and remove() compare the Name stored inside the file
 * with the one asked for. An executable path goes through two layers, Exec quoting first and value
 * escaping second, and reading undoes them in the opposite order. A change to one side of either
 * pair needs the matching change on the other.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include "platform/fs.h"

namespace {

// Escapes a value of a desktop entry's string key (backslash, line breaks, tabs).
QString escapeValue(const QString &s)
{
    QString out;
    for (QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default: out += c;
        }
    }
    // readKey() trims the value, so a leading space survives only in its escaped form: " x" is
    // written as "\sx".
    if (out.startsWith(QLatin1Char(' ')))
        out.replace(0, 1, QLatin1String("\\s"));
    return out;
}

QString unescapeValue(const QString &s)
{
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A backslash that ends the text has nothing to escape and is kept as it is.
        if (s[i] != QLatin1Char('\\') || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const QChar n = s[++i];
        switch (n.unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 'r': out += QLatin1Char('\r'); break;
        case 't': out += QLatin1Char('\t'); break;
        default: out += n;
        }
    }
    return out;
}

// One Exec argument, quoted so that spaces and the reserved characters stay part of the path;
// '%' is doubled because Exec gives it a meaning of its own.
QString quoteExecArgument(const QString &path)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : path) {
        // For example /a$b%c becomes "/a\$b%%c", quotes included; escapeValue() then doubles the
        // backslash for the file.
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

QString unquoteExecArgument(const QString &exec)
{
    // An unquoted command ends at its first space, so "prog -x" gives "prog".
    if (!exec.startsWith(QLatin1Char('"')))
        return exec.section(QLatin1Char(' '), 0, 0);
    QString out;
    for (qsizetype i = 1; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (c == QLatin1Char('"'))
            break;
        // The character after a backslash is taken as it stands, so an escaped quote does not end
        // the argument. A single '%' is kept, and a pair becomes one.
        if (c == QLatin1Char('\\') && i + 1 < exec.size())
            out += exec[++i];
        else if (c == QLatin1Char('%') && i + 1 < exec.size() && exec[i + 1] == QLatin1Char('%'))
            out += exec[++i];
        else
            out += c;
    }
    return out;
}

// One key of the [Desktop Entry] group of a file, unescaped; empty when missing.
QString readKey(const QString &file, const QString &key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    bool inGroup = false;
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // Keys count only inside this group; the next group header switches matching off
            // again.
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines without '=' or with nothing before it are skipped. The whole key must match, so
        // "Name[fi]" is not taken for "Name", and the first match wins.
        if (inGroup && eq > 0 && line.left(eq).trimmed() == key)
            return unescapeValue(line.mid(eq + 1).trimmed());
    }
    return QString();
}

} // namespace

namespace autostart {

QString folder()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // XDG base directories ignore a relative path here.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString entryPath(const QString &name)
{
    // A file name of letters, digits and single dashes, so that no name can leave the folder.
    QString id;
    // A run of other characters becomes one dash, and none is put at the start: "My App (2)" gives
    // "My-App-2-", which the loop below trims to "My-App-2".
    for (QChar c : name) {
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('_'))
            id += c;
        else if (!id.isEmpty() && !id.endsWith(QLatin1Char('-')))
            id += QLatin1Char('-');
    }
    // Repeats because one removal can expose the next: "..-" shrinks to "..", ".", and then
    // nothing, which the fallback name covers. Dropping leading dots also keeps the file from
    // being hidden.
    while (id.endsWith(QLatin1Char('-')) || id.startsWith(QLatin1Char('.')))
        id = id.endsWith(QLatin1Char('-')) ? id.chopped(1) : id.mid(1);
    if (id.isEmpty())
        id = QStringLiteral("autostart");
    return folder() + QLatin1Char('/') + id + QStringLiteral(".desktop");
}

bool add(const QString &name, const QString &executable)
{
    if (!QDir().mkpath(folder()))
        return false;
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name is left as
    // it is.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=%1\n"
                                        "Exec=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapeValue(name), escapeValue(quoteExecArgument(executable)));
    return WriteWholeFile(entryPath(name), text.toUtf8());
}

QString executable(const QString &name)
{
    const QString file = entryPath(name);
    // A missing file reads as an empty Name, so it fails this test for any non-empty name.
    if (readKey(file, QStringLiteral("Name")) != name)
        return QString();
    return unquoteExecArgument(readKey(file, QStringLiteral("Exec")));
}

bool remove(const QString &name)
{
    const QString file = entryPath(name);
    // The existence test matters for an empty name, which would equal the empty Name of a missing
    // file and turn "nothing to delete" into a failure.
    if (!QFile::exists(file) || readKey(file, QStringLiteral("Name")) != name)
        return true;
    return QFile::remove(file);
}

} // namespace autostart
