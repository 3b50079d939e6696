#include "dialogs/frmPropertiesSupport.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "platform/vberror.h"

#include <QStringList>

namespace {

db::Connection &connection()
{
    if (!g.oConnection || !g.oConnection->isOpen())
        raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return *g.oConnection;
}

} // namespace

std::unique_ptr<db::Recordset> ReadItemRow(const QString &itemID)
{
    QStringList columns;
    for (const QString &name : DocumentsColumnNames()) {
        if (name != QLatin1String("FileData") && name != QLatin1String("IconData"))
            columns << QStringLiteral("[%1]").arg(name);
    }
    // The stored files are read only when they are wanted: here only their length.
    return connection().query(QStringLiteral("SELECT rowid, %1, length([FileData]) AS [FileDataLength], "
                                             "length([IconData]) AS [IconDataLength] FROM [Documents] "
                                             "WHERE [ID]=? ORDER BY rowid LIMIT 1;")
                                  .arg(columns.join(QLatin1Char(','))),
                              {itemID});
}

QByteArray ReadItemPicture(qint64 rowid)
{
    return connection().scalar(QStringLiteral("SELECT [IconData] FROM [Documents] WHERE rowid=?;"), {rowid}).toBytes();
}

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
