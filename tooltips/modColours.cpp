#include "tooltips/modColours.h"

#include "platform/color.h"

// System colours go through the program's one colour conversion, read at the moment of use.
int32_t InfoBackColour() { return int32_t(TranslateColor(vbcolor::vbInfoBackground)); }
int32_t InfoTextColour() { return int32_t(TranslateColor(vbcolor::vbInfoText)); }
int32_t ShadowColour() { return int32_t(TranslateColor(vbcolor::vbButtonShadow)); }
// The stock DKGRAY_BRUSH is RGB(64, 64, 64).
QColor FrameBrush() { return QColor(64, 64, 64); }

QColor ColourOf(int32_t value) { return ToQColor(OleColor(value) & 0x00FFFFFFu); }
