#include "core/basSettings.h"

// Stand-in until the settings file is read and written.
void LoadApplicationSettings(QLabel *) {}
void SaveApplicationSettings() {}
