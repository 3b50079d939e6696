// Twips and colour values of the window's design, converted in one place.
#pragma once
#include <QColor>
#include <QGuiApplication>
#include <QPalette>
#include <cmath>

// 15 twips per pixel at 96 dpi; rounded half to even like every "rounded" of the program.
inline int TwipsToPixelsX(double twips) { return int(std::nearbyint(twips / 15.0)); }
inline int TwipsToPixelsY(double twips) { return int(std::nearbyint(twips / 15.0)); }

// 0x00BBGGRR, red in the low byte; a set high bit selects a system colour.
inline QColor VbColorToQColor(quint32 value)
{
    if (value & 0x80000000u) {
        const QPalette pal = QGuiApplication::palette();
        switch (value & 0xFF) {
        case 1: return pal.color(QPalette::Highlight); // desktop
        case 5: return pal.color(QPalette::Base);
        case 8: return pal.color(QPalette::Text);
        case 15: return pal.color(QPalette::Button);
        case 16: return pal.color(QPalette::Dark);
        case 18: return pal.color(QPalette::ButtonText);
        case 23: return pal.color(QPalette::ToolTipText);
        case 24: return pal.color(QPalette::ToolTipBase);
        default: return pal.color(QPalette::WindowText);
        }
    }
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}
