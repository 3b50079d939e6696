// The list of digests comes from the update server: any bytes must read without harm, and what it
// yields is a digest or nothing.
#include "fuzzsupport.h"
#include "updater/VersionFiles.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString list = fuzz::writeScratchFile(QStringLiteral("newVersionFiles.txt"), data, size);
    const QString digest = ListedDigest(list, {QStringLiteral("Kalvet.exe"), QStringLiteral("Kalvet")});
    if (digest.isEmpty())
        return 0;
    fuzz::check(digest.size() == 64, "a digest that is not 64 digits long");
    for (QChar c : digest)
        fuzz::check((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')),
                    "a digest that is not lower-case hex");
    return 0;
}
