// What both halves of the item editor share: its error trap, and reading one stored item (the
// row without the stored files' bytes, only whether they hold any, and its fields as the editor
// takes them).
#pragma once
#include "core/basCatalogue.h"
#include "core/basError.h"
#include "platform/db.h"
#include "platform/vberror.h"

#include <QDateTime>
#include <QString>
#include <exception>
#include <memory>

// Runs one procedure of the editor the way its handlers trap: a failure is reported with the
// location "Tovrin - frmProperties." and the procedure's name, and the procedure ends there.
template <typename Fn>
void TrapProperties(const QString &procedure, Fn &&fn)
{
    const QString location = QStringLiteral("Tovrin - frmProperties.") + procedure;
    try {
        fn();
    } catch (const VbError &e) {
        ReportError(e, location);
    } catch (const std::exception &e) {
        ReportError(0, int(vberr::InvalidProcedureCall), QString::fromLocal8Bit(e.what()), location);
    }
}

// A field's text, Null giving empty text and Booleans "-1" or "0".
QString FieldText(const db::Recordset &row, const QString &column);
// Whether the field's text reads as True.
bool FieldBool(const db::Recordset &row, const QString &column);
// A date field. Empty text gives an invalid date unless required; text that is no date
// raises a type mismatch.
QDateTime FieldDate(const db::Recordset &row, const QString &column, bool required = false);
// The length of a stored file column (0 when Null).
qint64 FieldLength(const db::Recordset &row, const QString &column);
