// Settings file (config.ini, section Settings): g.settings, g.bFirstRun and the Database path.
#pragma once
class QLabel;

// Sets the defaults, reads g.sConfigFile and settles Database, creating a new data.mdb in the
// program folder when needed (announced on `statusLabel`, which may be null). A bad value is
// reported, that key keeps its default and reading goes on.
void LoadApplicationSettings(QLabel *statusLabel);

// Writes the 17 keys into g.sConfigFile in their fixed order; stops at the first refused write.
void SaveApplicationSettings();
