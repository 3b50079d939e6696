// The screen pointer (hourglass or default arrow) and the beep, countable in tests.
#pragma once

void SetHourglassPointer();
void SetDefaultPointer();
bool IsHourglassPointer();

void Beep();
int BeepCount();
void ResetBeepCount();
