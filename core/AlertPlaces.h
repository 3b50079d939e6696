// Where the alert notices stack on the screen.
#pragma once
#include <QtGlobal>

struct AlertPlaces {
    // Bit n-1 is set while place n (1 to 7) is taken.
    quint32 AlertSlotMask = 0;
};
