// Stands in for the sound service: every sound the program asks for is recorded, nothing plays.
#pragma once
#include <QStringList>

// Records (on) or plays for real again (off).
void SetSoundRecording(bool on);
// Requests made while recording: "file:<path>" or "event:<freedesktop name>".
QStringList RecordedSounds();
void ClearRecordedSounds();
