/*
 * Adds and removes the program's start-at-logon entry through modReg. Both functions pass the same
 * root, key and value name, so the removal addresses the entry that the other one wrote.
 */
#include "core/basStartUp.h"

#include "core/Globals.h"
#include "core/basError.h"
#include "core/modReg.h"
#include "platform/apppath.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QFileInfo>

void AddToStartUp()
{
    trapped(QStringLiteral("Tovrin - basStartUp.AddToStartUp"), [&] {
        const QString exe = AppExecutablePath();
        if (QFileInfo::exists(exe))
            SaveString(modReg::HKEY_LOCAL_MACHINE, modReg::RunKey, kProductName, exe);
    });
}

void cmdRemove_Click()
{
    trapped(QStringLiteral("Tovrin - basStartUp.cmdRemove_Click"),
            [&] { DeleteValue(modReg::HKEY_LOCAL_MACHINE, modReg::RunKey, kProductName); });
}
