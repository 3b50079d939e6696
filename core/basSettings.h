// Settings file (config.ini, section Settings) and the start-at-logon entry.
#pragma once
class QLabel;

void LoadApplicationSettings(QLabel *statusLabel);
void SaveApplicationSettings();
