// Settings file (config.ini, section Settings): g.settings, g.bFirstRun and the Database path.
#pragma once
#include <QString>
#include <functional>

// Tells the user what the start-up is doing (a status line); may be empty.
using StatusAnnouncer = std::function<void(const QString &)>;

// Sets the defaults, reads g.sConfigFile and settles Database. A relative Database names a file of
// the program folder. When the settings name no catalogue at all, the program folder's data.mdb is
// used when it is a catalogue, or a new one is created when none is there (announced through
// `announce`); the settings file is then written at once, so a crash before
// the first exit never disconnects the catalogue. A catalogue the settings name that is missing
// now (or is a folder) is named once, in one box, and the setting is kept: no other catalogue takes
// its place. A program folder that cannot be written is named once, in one box. A bad value is
// reported, that key keeps its default and reading goes on.
void LoadApplicationSettings(const StatusAnnouncer &announce);

// Writes the 17 keys into g.sConfigFile in their fixed order; stops at the first refused write.
// Database is written as the settings file held it (relative, say) while it names the same file.
// A config.ini that is a link is written where it lies; a read-only one is not written, and that
// is said once.
void SaveApplicationSettings();
