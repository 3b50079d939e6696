/*
 * Keeps a tree of keys and values in REGEDIT4-style text files. A change loads the write store
 * under a lock file, edits that copy in memory and saves it whole; a reading takes no lock and
 * parses the files anew on each call. Keys form a flat list of full paths, so a tree is the set of
 * keys that share a prefix, and fullPath() gives writers and readers the same spelling. Batch
 * queues its edits as functions and runs them inside one such change.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include "platform/fs.h"
#include <QTextStream>
#include <QVariant>

#include <utility>

namespace registry {

// Only one of text and dword counts, as isDword tells. An empty name marks the key's default
// value, written as @ in the file.
struct Value {
    QString name;
    bool isDword = false;
    QString text;
    quint32 dword = 0;
};

struct Key {
    QString path; // root name, backslash, sub-key path, as first written
    QList<Value> values;
};

// All keys, in creation order; looked up by their folded path.
struct Store {
    QList<Key> keys;

    int indexOf(const QString &path) const
    {
        for (int i = 0; i < keys.size(); ++i)
            if (keys[i].path.compare(path, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    // Creates missing parents first, so a parent stands before its children in the list: for
    // HKEY_USERS\a\b it appends HKEY_USERS, then HKEY_USERS\a, then the path itself. The reference
    // points into the list and must not be kept across another ensure(), which may move the keys.
    Key &ensure(const QString &path)
    {
        const int i = indexOf(path);
        if (i >= 0)
            return keys[i];
        const int cut = path.lastIndexOf(QLatin1Char('\\'));
        if (cut > 0)
            ensure(path.left(cut));
        keys.append(Key{path, {}});
        return keys.last();
    }
};

namespace {
QString rootName(HKEY root)
{
    switch (root) {
    case HKEY_CLASSES_ROOT: return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER: return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS: return QStringLiteral("HKEY_USERS");
    default: return QString();
    }
}

// "ROOT\a\b" with empty segments dropped; empty when the root is unknown or a key name holds
// a control character (the store keeps one key per line).
QString fullPath(HKEY root, const QString &subKey)
{
    const QString r = rootName(root);
    if (r.isEmpty())
        return QString();
    for (QChar c : subKey)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    QStringList parts{r};
    for (const QString &p : subKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
        parts.append(p);
    return parts.join(QLatin1Char('\\'));
}

// Keeps a text on one line, since load() reads line by line, and is undone by unquote(). The
// backslash must be doubled too: C:\new is written as C:\\new, or its \n would come back as a line
// break.
QString escape(const QString &s)
{
    QString out;
    for (QChar c : s) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\') + QString(c);
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
bool unquote(const QString &s, int &pos, QString *out)
{
    if (pos >= s.size() || s[pos] != QLatin1Char('"'))
        return false;
    ++pos;
    out->clear();
    while (pos < s.size()) {
        const QChar c = s[pos++];
        if (c == QLatin1Char('"'))
            return true;
        if (c == QLatin1Char('\\') && pos < s.size()) {
            const QChar e = s[pos++];
            *out += e == QLatin1Char('n')   ? QChar(QLatin1Char('\n'))
                    : e == QLatin1Char('r') ? QChar(QLatin1Char('\r'))
                                            : e;
        } else {
            *out += c;
        }
    }
    // The text ended without a closing quote; out holds what was read so far.
    return false;
}

// A missing file gives an empty store, so the first change can start from nothing. Lines that do
// not parse are skipped, as is what stands before the first key, such as the REGEDIT4 header; the
// next save() therefore does not write them back.
Store load(const QString &path)
{
    Store store;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return store;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    Key *current = nullptr;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // ensure() may move the keys, so the pointer is taken anew at each key line and used
            // only until the next one. A key that appears twice in the file goes on filling the
            // same entry.
            current = &store.ensure(line.mid(1, line.size() - 2));
            continue;
        }
        if (!current || line.isEmpty())
            continue;
        Value v;
        int pos = 0;
        if (line.startsWith(QLatin1Char('@'))) {
            pos = 1;
        } else if (!unquote(line, pos, &v.name)) {
            continue;
        }
        if (pos >= line.size() || line[pos] != QLatin1Char('='))
            continue;
        ++pos;
        // The number is hexadecimal, so dword:0000000a gives 10. One that does not fit 32 bits
        // fails the conversion and the line is dropped.
        if (line.mid(pos).startsWith(QLatin1String("dword:"))) {
            bool ok = false;
            v.isDword = true;
            v.dword = line.mid(pos + 6).toUInt(&ok, 16);
            if (!ok)
                continue;
        } else if (!unquote(line, pos, &v.text)) {
            continue;
        }
        current->values.append(v);
    }
    return store;
}

bool save(const Store &store)
{
    const QString path = writeStorePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString out = QStringLiteral("REGEDIT4\n");
    for (const Key &k : store.keys) {
        out += QStringLiteral("\n[") + k.path + QStringLiteral("]\n");
        for (const Value &v : k.values) {
            out += v.name.isEmpty() ? QStringLiteral("@") : QLatin1Char('"') + escape(v.name) + QLatin1Char('"');
            out += QLatin1Char('=');
            // Eight digits padded with zeros, in base 16 as load() expects: 10 becomes
            // dword:0000000a.
            if (v.isDword)
                out += QStringLiteral("dword:%1").arg(v.dword, 8, 16, QLatin1Char('0'));
            else
                out += QLatin1Char('"') + escape(v.text) + QLatin1Char('"');
            out += QLatin1Char('\n');
        }
    }
    return WriteWholeFile(path, out.toUtf8());
}

// Runs one change of the store under the store's lock; writes only when the change says so.
template <class F>
bool change(F &&f)
{
    const QString path = writeStorePath();
    // The folder has to exist before the lock file can be created in it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    // In milliseconds: a lock older than ten seconds may be taken over by another process, so the
    // work done under it must stay short.
    lock.setStaleLockTime(10000);
    if (!lock.lock())
        return false;
    // Loaded only once the lock is held; a copy read earlier could lack another process's change
    // and would overwrite it on saving.
    Store store = load(path);
    // On false the edited copy is dropped and the file stays as it was, which is what makes a
    // batch all or nothing.
    if (!f(store))
        return false;
    return save(store);
}

int valueIndex(const Key &k, const QString &name)
{
    for (int i = 0; i < k.values.size(); ++i)
        if (k.values[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Sets a value in the loaded store; false for an unknown root or a key name it cannot hold.
bool putValue(Store &s, HKEY root, const QString &subKey, const Value &value)
{
    const QString path = fullPath(root, subKey);
    if (path.isEmpty())
        return false;
    Key &k = s.ensure(path);
    // A name that differs only in case replaces the old value at its place in the list and brings
    // its own spelling.
    const int i = valueIndex(k, value.name);
    if (i >= 0)
        k.values[i] = value;
    else
        k.values.append(value);
    return true;
}

bool setValue(HKEY root, const QString &subKey, const Value &value)
{
    // Tested ahead of change() so that a bad key creates no folder and takes no lock. putValue()
    // tests again because Batch calls it directly.
    if (fullPath(root, subKey).isEmpty())
        return false;
    return change([&](Store &s) { return putValue(s, root, subKey, value); });
}

Value textValue(const QString &name, const QString &data)
{
    Value v;
    v.name = name;
    v.text = data;
    return v;
}

Value dwordValue(const QString &name, quint32 data)
{
    Value v;
    v.name = name;
    v.isDword = true;
    v.dword = data;
    return v;
}

// The backslash test keeps neighbours apart: HKEY_USERS\abc is not below HKEY_USERS\ab. A key is
// not below itself either, so callers that want it compare for it separately.
bool isBelow(const QString &path, const QString &parent)
{
    return path.size() > parent.size() && path[parent.size()] == QLatin1Char('\\')
           && path.startsWith(parent, Qt::CaseInsensitive);
}

// Removes a key and everything below it from the loaded store; false when it was not there.
bool removeTree(Store &s, const QString &path)
{
    const qsizetype before = s.keys.size();
    s.keys.removeIf(
        [&](const Key &k) { return k.path.compare(path, Qt::CaseInsensitive) == 0 || isBelow(k.path, path); });
    return s.keys.size() != before;
}

bool hasSubKeys(const Store &s, const QString &path)
{
    for (const Key &k : s.keys)
        if (isBelow(k.path, path))
            return true;
    return false;
}

// change() locks and loads the path this selects, and save() asks for it again, so it must not be
// switched while a change runs.
bool g_writeMachine = false;

bool isMachineRoot(HKEY root) { return root == HKEY_CLASSES_ROOT || root == HKEY_LOCAL_MACHINE; }

bool isUnderRoot(const QString &path, HKEY root)
{
    const QString r = rootName(root);
    return path.compare(r, Qt::CaseInsensitive) == 0 || isBelow(path, r);
}

// What a reader of keys under `root` sees: the user's store, and for the machine-wide roots the
// keys and values of the machine stores that the user's store does not have.
Store loadForReading(HKEY root)
{
    Store store = load(storePath());
    if (!isMachineRoot(root))
        return store;
    for (const QString &path : machineStorePaths()) {
        const Store machine = load(path);
        for (const Key &k : machine.keys) {
            if (!isUnderRoot(k.path, root))
                continue;
            // Only gaps are filled. If the user's key holds a and the first machine store has a
            // and b, just b is added, and a later machine store can then replace neither.
            Key &mine = store.ensure(k.path);
            for (const Value &v : k.values)
                if (valueIndex(mine, v.name) < 0)
                    mine.values.append(v);
        }
    }
    return store;
}

// A key below a root, never a root itself; empty otherwise.
QString removablePath(HKEY root, const QString &subKey)
{
    const QString path = fullPath(root, subKey);
    // A root alone has no backslash, so an empty sub-key cannot make a deletion clear a whole
    // root.
    return path.contains(QLatin1Char('\\')) ? path : QString();
}

} // namespace

QString storePath()
{
    // The XDG base directory rule: a relative or empty value is ignored.
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/kalvet/registry.reg");
}

QStringList machineStorePaths()
{
    // The XDG rule again: relative entries are ignored; none left means /etc/xdg.
    QStringList dirs;
    for (const QString &d : qEnvironmentVariable("XDG_CONFIG_DIRS").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (!QDir::isRelativePath(d))
            dirs.append(d);
    // Keeps the list from being empty, which writeStorePath() relies on when it takes the first
    // entry.
    if (dirs.isEmpty())
        dirs.append(QStringLiteral("/etc/xdg"));
    QStringList out;
    for (const QString &d : dirs)
        out.append(QDir::cleanPath(d) + QStringLiteral("/kalvet/registry.reg"));
    return out;
}

void setWriteMachineStore(bool machine) { g_writeMachine = machine; }

QString writeStorePath() { return g_writeMachine ? machineStorePaths().constFirst() : storePath(); }

bool setString(HKEY root, const QString &subKey, const QString &name, const QString &data)
{
    return setValue(root, subKey, textValue(name, data));
}

bool setDword(HKEY root, const QString &subKey, const QString &name, quint32 data)
{
    return setValue(root, subKey, dwordValue(name, data));
}

// A number comes back in decimal, so a stored dword:0000000a reads as "10".
std::optional<QString> getString(HKEY root, const QString &subKey, const QString &name)
{
    const Store s = loadForReading(root);
    const int i = s.indexOf(fullPath(root, subKey));
    if (i < 0)
        return std::nullopt;
    const int j = valueIndex(s.keys[i], name);
    if (j < 0)
        return std::nullopt;
    const Value &v = s.keys[i].values[j];
    return v.isDword ? QString::number(v.dword) : v.text;
}

// A key without values counts as existing, such as a parent that ensure() created on the way.
bool keyExists(HKEY root, const QString &subKey)
{
    const QString path = fullPath(root, subKey);
    return !path.isEmpty() && loadForReading(root).indexOf(path) >= 0;
}

// Edits the write store alone, so for a machine-wide root a value of the same name in another
// store can still be read afterwards. The key stays even when its last value goes.
bool deleteValue(HKEY root, const QString &subKey, const QString &name)
{
    const QString path = fullPath(root, subKey);
    return change([&](Store &s) {
        const int i = s.indexOf(path);
        if (i < 0)
            return false;
        const int j = valueIndex(s.keys[i], name);
        if (j < 0)
            return false;
        s.keys[i].values.removeAt(j);
        return true;
    });
}

// Like deleteValue(), this touches only the write store.
bool deleteTree(HKEY root, const QString &subKey)
{
    const QString path = removablePath(root, subKey);
    if (path.isEmpty())
        return false;
    return change([&](Store &s) { return removeTree(s, path); });
}

// Keeps keys whose rest after the path has no further backslash: under HKEY_USERS\a, the key
// HKEY_USERS\a\b gives b, while HKEY_USERS\a\b\c is passed over. Names that only a machine store
// holds follow the user's own.
QStringList subKeys(HKEY root, const QString &subKey)
{
    const QString path = fullPath(root, subKey);
    QStringList out;
    if (path.isEmpty())
        return out;
    for (const Key &k : loadForReading(root).keys)
        if (isBelow(k.path, path) && !k.path.mid(path.size() + 1).contains(QLatin1Char('\\')))
            out.append(k.path.mid(path.size() + 1));
    return out;
}

void Batch::setString(HKEY root, const QString &subKey, const QString &name, const QString &data)
{
    // The arguments are captured by value because the function runs only at commit().
    m_changes.append([=](Store &s) { return putValue(s, root, subKey, textValue(name, data)); });
}

void Batch::setDword(HKEY root, const QString &subKey, const QString &name, quint32 data)
{
    m_changes.append([=](Store &s) { return putValue(s, root, subKey, dwordValue(name, data)); });
}

void Batch::deleteTree(HKEY root, const QString &subKey)
{
    m_changes.append([=](Store &s) {
        const QString path = removablePath(root, subKey);
        if (path.isEmpty())
            return false;
        // The result is ignored on purpose: a false from here would undo the whole batch over a
        // key that was already gone.
        removeTree(s, path);
        return true;
    });
}

void Batch::deleteTreeIfNoSubKeys(HKEY root, const QString &subKey)
{
    m_changes.append([=](Store &s) {
        const QString path = removablePath(root, subKey);
        if (path.isEmpty())
            return false;
        // Sees the store as the batch's earlier changes left it, so deleting the sub-keys first
        // lets the parent go too. A key that still has sub-keys keeps its values, and the batch
        // goes on.
        if (!hasSubKeys(s, path))
            removeTree(s, path);
        return true;
    });
}

bool Batch::commit()
{
    // Empties the queue before anything runs, so the batch can be filled again and a failed commit
    // leaves nothing behind for the next one.
    const QList<std::function<bool(Store &)>> changes = std::exchange(m_changes, {});
    // All changes are made on one copy of the store, which is written only when every one worked.
    return change([&](Store &s) {
        for (const auto &apply : changes)
            if (!apply(s))
                return false;
        return true;
    });
}

} // namespace registry
