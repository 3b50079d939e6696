// The registry: keys, sub-keys and named text or number values under the root keys the program
// names. Kept per user in one store file, "$XDG_CONFIG_HOME/kalvet/registry.reg" (~/.config when
// the variable is unset), written whole and atomically under a lock, so several processes may
// share it. Key and value names compare without regard to case and keep the case they were
// written with; the empty value name is the key's default value.
//
// The machine-wide keys (HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE) are also read from the machine's
// stores, "<dir>/kalvet/registry.reg" for each folder of $XDG_CONFIG_DIRS (/etc/xdg when unset),
// which an installer run by the administrator writes: what the user's store holds wins, then the
// first machine store that holds it. HKEY_CURRENT_USER and HKEY_USERS are the user's alone.
#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace registry {

using HKEY = quint32;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
constexpr HKEY HKEY_USERS = 0x80000003u;

// The store file of this user.
QString storePath();
// The machine's store files, most important first.
QStringList machineStorePaths();
// Makes every later change of this process go to the first machine store instead of the user's
// (an installer run by the administrator). Reading is not changed.
void setWriteMachineStore(bool machine);
// The store that changes go to.
QString writeStorePath();

// Creates the key (and every key above it) when missing.
// Creates the key when missing and sets the value as text.
bool setString(HKEY root, const QString &subKey, const QString &name, const QString &data);
bool setDword(HKEY root, const QString &subKey, const QString &name, quint32 data);
// The value as text (a number as decimal text); nothing when the key or value is missing.
std::optional<QString> getString(HKEY root, const QString &subKey, const QString &name);
bool keyExists(HKEY root, const QString &subKey);
// Removes one value; false when it was not there.
bool deleteValue(HKEY root, const QString &subKey, const QString &name);
// Removes the key with everything below it; false when it was not there.
bool deleteTree(HKEY root, const QString &subKey);
// Direct sub-key names and value names of a key, in the order they were created.
QStringList subKeys(HKEY root, const QString &subKey);

struct Store;

// Many changes that reach the store together or not at all (a server's registration): the
// changes are collected, then commit() applies them all in one write of the store. A key name
// with a control character, or an unknown root, makes the whole batch fail.
class Batch {
public:
    void setString(HKEY root, const QString &subKey, const QString &name, const QString &data);
    void setDword(HKEY root, const QString &subKey, const QString &name, quint32 data);
    // Removes the key with everything below it; a key that is not there is no failure.
    void deleteTree(HKEY root, const QString &subKey);
    // Removes the key only when no key lies below it.
    void deleteTreeIfNoSubKeys(HKEY root, const QString &subKey);

    // False, with the store as it was, when any change could not be made or the store could
    // not be written.
    bool commit();

private:
    QList<std::function<bool(Store &)>> m_changes;
};

} // namespace registry
