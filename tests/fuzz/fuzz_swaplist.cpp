// The list of a swap is read back at the next start from a folder that anyone who can write the
// program folder can reach: any bytes must read without harm, and a list that reads as whole is
// exactly what the swap writes, with plain names only.
#include "fuzzsupport.h"
#include "updater/SwapList.h"

#include <QSet>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<SwapEntry> entries;
    const bool whole = ParseSwapList(bytes, &entries);
    if (!whole) {
        fuzz::check(entries.isEmpty(), "entries from a list that is not whole");
        return 0;
    }
    fuzz::check(SwapListText(entries) == bytes, "a whole list that is not what a swap writes");
    fuzz::check(!bytes.contains('\r'), "a whole list with a CR");
    QSet<QString> names;
    for (const SwapEntry &e : entries) {
        fuzz::check(!e.name.isEmpty() && e.name != QLatin1String(".") && e.name != QLatin1String("..")
                        && !e.name.contains(QLatin1Char('/')),
                    "a name that is not a plain file name");
        for (QChar c : e.name)
            fuzz::check(c.unicode() >= 0x20 && c.unicode() != 0x7f, "a name with a control character");
        fuzz::check(!names.contains(e.name), "a name listed twice");
        names.insert(e.name);
    }
    return 0;
}
