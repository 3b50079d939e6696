/*
 * Maps registry writes and deletes of the Run key to autostart entries. Both functions check root
 * and path first, inside the trap, so another key raises before autostart is touched.
 */
#include "core/modReg.h"

#include "core/basError.h"
#include "platform/autostart.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

namespace {
void checkRunKey(quint32 hKey, const QString &path)
{
    const bool knownRoot = hKey == modReg::HKEY_CURRENT_USER || hKey == modReg::HKEY_LOCAL_MACHINE;
    // Case is ignored in the path, and the root matters only for this check.
    if (!knownRoot || path.compare(modReg::RunKey, Qt::CaseInsensitive) != 0)
        raiseError(vberr::InvalidProcedureCall);
}
} // namespace

void SaveString(const quint32 &hKey, const QString &path, const QString &value, const QString &data)
{
    trapped(QStringLiteral("Project1 - modReg.SaveString"), [&] {
        checkRunKey(hKey, path);
        autostart::add(value, data);
    });
}

void DeleteValue(const quint32 &hKey, const QString &path, const QString &value)
{
    trapped(QStringLiteral("Project1 - modReg.DeleteValue"), [&] {
        checkRunKey(hKey, path);
        autostart::remove(value);
    });
}
