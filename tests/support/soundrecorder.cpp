/*
 * Collects sound requests in one process-wide list through a player callback; turning recording
 * off hands over an empty player but keeps the list until it is cleared.
 */
#include "support/soundrecorder.h"

#include "platform/sound.h"

namespace {
QStringList &recorded()
{
    static QStringList sounds;
    return sounds;
}
} // namespace

void SetSoundRecording(bool on)
{
    if (!on) {
        SetSoundPlayer({});
        return;
    }
    SetSoundPlayer([](const SoundRequest &request) {
        recorded().append((request.kind == SoundRequest::File ? QStringLiteral("file:") : QStringLiteral("event:"))
                          + request.name);
        return true;
    });
}

QStringList RecordedSounds() { return recorded(); }
void ClearRecordedSounds() { recorded().clear(); }
