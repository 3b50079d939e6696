/*
 * Switches the application's wait cursor and counts beeps; the flag and the counter change even
 * without a GUI application.
 */
#include "platform/pointer.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

static bool s_hourglass = false;
static int s_beeps = 0;

void SetHourglassPointer()
{
    // Qt stacks override cursors, so repeated calls must push only one.
    if (!s_hourglass && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    s_hourglass = true;
}

void SetDefaultPointer()
{
    if (s_hourglass && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Empties the whole stack, overrides set elsewhere included.
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
    s_hourglass = false;
}

bool IsHourglassPointer() { return s_hourglass; }

void Beep()
{
    ++s_beeps;
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::beep();
}

int BeepCount() { return s_beeps; }
void ResetBeepCount() { s_beeps = 0; }
