// The system colours the library's defaults and painting read, each at the moment of use, as
// plain 0x00BBGGRR values.
#pragma once
#include <QColor>
#include <cstdint>

int32_t InfoBackColour(); // COLOR_INFOBK: tooltip background
int32_t InfoTextColour(); // COLOR_INFOTEXT: tooltip text
int32_t ShadowColour();   // COLOR_BTNSHADOW: button shadow
// The stock dark-grey brush that frames every balloon.
QColor FrameBrush();

// A plain colour value as a Qt colour (the high byte is ignored).
QColor ColourOf(int32_t value);
