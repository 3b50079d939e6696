// The two switch files sit in the program folder, where anyone may edit them: any bytes must read
// without harm, and a switch that does not read keeps its value.
#include "fuzzsupport.h"
#include "core/SwitchFiles.h"
#include "platform/apppath.h"

#include <QFileInfo>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    SetAppPath(fuzz::scratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    fuzz::writeScratchFile(QFileInfo(SetupSwitchesPath()).fileName(), data, size);
    fuzz::writeScratchFile(QFileInfo(StartInfoPath()).fileName(), data, size);
    bool intro = true, updates = false;
    ReadSetupSwitches(intro, updates);
    bool startInfo = true;
    ReadStartInfo(startInfo);
    // Each field read alone as a truth value.
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool value = false;
    ReadTruthValue(QString::fromLatin1(bytes), value);
    return 0;
}
