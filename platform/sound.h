// Sounds: sound files and the desktop's event sounds (freedesktop sound-theme names), played
// asynchronously; a failure to play is silent, as the callers never examine the result.
#pragma once
#include <QString>
#include <functional>

// Starts the sound file; false when it cannot be started (no such file, no sound service).
bool PlaySoundFile(const QString &path);
// Starts the event sound of a freedesktop name ("desktop-login", "dialog-warning", ...). The
// system event names the program's procedures use ("SystemStart", "SystemExit", "SystemAsterisk",
// "SystemExclamation", "SystemHand", "SystemQuestion", "SystemDefault") map to their
// freedesktop counterparts.
bool PlayEventSound(const QString &eventId);
// The freedesktop name an event name stands for (itself when it is no system event name).
QString FreedesktopSoundName(const QString &eventId);

// A sound to play: a file as the caller named it, or an event by its freedesktop name.
struct SoundRequest {
    enum Kind { File, Event } kind = File;
    QString name;
};

// Plays a request in place of the sound service; true when it started.
using SoundPlayer = std::function<bool(const SoundRequest &request)>;
// Puts a player in place of the sound service; an empty one puts the service back. Returns the
// one replaced.
SoundPlayer SetSoundPlayer(SoundPlayer player);
