/*
 * Turns single fields of a fetched row into plain Qt values, with Null settled here so the
 * editor's loading code needs no test for it.
 */
#include "dialogs/frmPropertiesSupport.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/vberror.h"

#include <QStringList>

QString FieldText(const db::Recordset &row, const QString &column)
{
    const db::Value &v = row.field(column);
    return v.isNull() ? QString() : v.toString();
}

bool FieldBool(const db::Recordset &row, const QString &column)
{
    const db::Value &v = row.field(column);
    return !v.isNull() && v.toBool();
}

QDateTime FieldDate(const db::Recordset &row, const QString &column, bool required)
{
    const db::Value &v = row.field(column);
    // Null is treated like empty text: both give an invalid QDateTime, or a type mismatch when the
    // column is required.
    if (v.isNull() || v.toString().isEmpty()) {
        if (required)
            raiseError(vberr::TypeMismatch);
        return QDateTime();
    }
    const QDateTime when = v.toDateTime();
    if (!when.isValid())
        raiseError(vberr::TypeMismatch);
    return when;
}

qint64 FieldLength(const db::Recordset &row, const QString &column)
{
    const db::Value &v = row.field(column);
    return v.isNull() ? 0 : v.toInt64();
}
