/*
 * Shows an error to the user in one message box, after putting the pointer and the status text
 * back to rest. The VbError overload unpacks number and description and hands them to the first
 * function, which falls back to a second message if preparing or showing the first raises a
 * VbError.
 */
#include "core/basError.h"

#include "core/Globals.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/vberror.h"

void ReportError(long line, const QVariant &number, const QString &description, const QString &location)
{
    // Declared outside the try so that the fallback message can use it as well.
    QString where = location;
    try {
        SetDefaultPointer();
        if (g.mainWindow)
            g.mainWindow->clearStatusText();
        // A line of 0 means unknown and adds nothing; 120 adds ", Line: 120".
        if (line > 0)
            where += QStringLiteral(", Line: ") + QString::number(line);
        MsgBox(QStringLiteral("Error# ") + number.toString() + QStringLiteral(": ") + description
                   + QStringLiteral(", Location: ") + where,
               vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Application Error"));
    } catch (const VbError &own) {
        MsgBox(QStringLiteral("Application error: (#") + QString::number(own.number()) + QStringLiteral(") ")
                   + own.description() + QStringLiteral(" occurred while trying to display:\r\n\r\n")
                   + QStringLiteral("Error# ") + number.toString() + QStringLiteral(": ") + description
                   + QStringLiteral(", Location: ") + where,
               vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Application Error"));
    }
}

void ReportError(const VbError &error, const QString &location, long line)
{
    ReportError(line, QVariant::fromValue(qlonglong(error.number())), error.description(), location);
}
