#include "core/basStartUp.h"

#include "core/Globals.h"
#include "core/basError.h"
#include "core/modReg.h"
#include "platform/apppath.h"
#include "platform/vberror.h"

#include <QFileInfo>

void AddToStartUp()
{
    try {
        const QString exe = AppExecutablePath();
        if (QFileInfo::exists(exe))
            SaveString(modReg::HKEY_LOCAL_MACHINE, modReg::RunKey, kProductName, exe);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basStartUp.AddToStartUp"));
    }
}

void cmdRemove_Click()
{
    try {
        DeleteValue(modReg::HKEY_LOCAL_MACHINE, modReg::RunKey, kProductName);
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basStartUp.cmdRemove_Click"));
    }
}
