// Sounds: sound files and the desktop's event sounds (freedesktop sound-theme names), played
// asynchronously; a failure to play is silent, as the callers never examine the result.
#pragma once
#include <QString>
#include <QStringList>

// Starts the sound file; false when it cannot be started (no such file, no sound service).
bool PlaySoundFile(const QString &path);
// Starts the event sound of a freedesktop name ("desktop-login", "dialog-warning", ...). The
// system event names the program's procedures use ("SystemStart", "SystemExit", "SystemAsterisk",
// "SystemExclamation", "SystemHand", "SystemQuestion", "SystemDefault") map to their
// freedesktop counterparts.
bool PlayEventSound(const QString &eventId);
// The freedesktop name an event name stands for (itself when it is no system event name).
QString FreedesktopSoundName(const QString &eventId);

// Tests: records every request instead of playing it.
void SetSoundRecordingForTesting(bool on);
// Requests made while recording: "file:<path>" or "event:<name>".
QStringList RecordedSounds();
void ClearRecordedSounds();
