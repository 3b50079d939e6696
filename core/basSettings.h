// Settings file (config.ini, section Settings): g.settings, g.bFirstRun and the Database path.
#pragma once
#include <QString>
#include <functional>

// Tells the user what the start-up is doing (a status line); may be empty.
using StatusAnnouncer = std::function<void(const QString &)>;

// Sets the defaults, reads g.sConfigFile and settles Database: when the settings name no existing
// file, the program folder's data.mdb is used when it is a catalogue, or a new one is created when
// none is there (announced through `announce`). The settings file is written at once
// when that changed Database or the file was missing, so a crash before the first exit never
// disconnects the catalogue. A program folder that cannot be written is named once, in one box.
// A bad value is reported, that key keeps its default and reading goes on.
void LoadApplicationSettings(const StatusAnnouncer &announce);

// Writes the 17 keys into g.sConfigFile in their fixed order; stops at the first refused write.
void SaveApplicationSettings();
