// The Button and Shift arguments of the windows' mouse and drag events: Button has bit 1 for the
// left, 2 for the right and 4 for the middle button; Shift has 1 for Shift, 2 for Ctrl, 4 for Alt.
#pragma once
#include <Qt>

inline short MouseButtonArg(Qt::MouseButtons buttons)
{
    return short(((buttons & Qt::LeftButton) ? 1 : 0) | ((buttons & Qt::RightButton) ? 2 : 0)
                 | ((buttons & Qt::MiddleButton) ? 4 : 0));
}

inline short ShiftArg(Qt::KeyboardModifiers modifiers)
{
    return short(((modifiers & Qt::ShiftModifier) ? 1 : 0) | ((modifiers & Qt::ControlModifier) ? 2 : 0)
                 | ((modifiers & Qt::AltModifier) ? 4 : 0));
}
