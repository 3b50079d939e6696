// Start-at-logon entries: what the "Run" key held becomes an XDG autostart entry, a .desktop file
// in $XDG_CONFIG_HOME/autostart (~/.config/autostart when unset) whose Name is the value's name
// and whose Exec is the program's full path, quoted.
#pragma once
#include <QString>

namespace autostart {

// The user's autostart folder.
QString folder();

// The .desktop file that stands for the value `name` (it need not exist).
QString entryPath(const QString &name);

// Creates or replaces the entry `name` that starts `executable` at logon.
bool add(const QString &name, const QString &executable);

// The executable the entry `name` starts; empty when there is no such entry.
QString executable(const QString &name);

// Deletes the entry `name`; a missing entry, or a file of that name made by someone else
// (another Name), is left alone. Returns false only when a file of ours could not be deleted.
bool remove(const QString &name);

} // namespace autostart
