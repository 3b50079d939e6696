// newVersion.txt comes from the update server: any bytes must read without harm, to one line,
// and the comparison must be an order (never newer than itself, never newer both ways).
#include "fuzzsupport.h"
#include "core/ProgramVersion.h"

namespace {
void checkOrder(const QString &a, const QString &b)
{
    fuzz::check(!IsNewerVersion(a, a), "a version newer than itself");
    fuzz::check(!(IsNewerVersion(a, b) && IsNewerVersion(b, a)), "two versions each newer than the other");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString line = LastVersionLine(bytes);
    fuzz::check(line == line.trimmed() && !line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')),
                "the version is not one trimmed line");
    checkOrder(line, RunningVersionText());
    // The two halves of the input give two more versions to compare.
    const qsizetype half = bytes.size() / 2;
    checkOrder(LastVersionLine(bytes.left(half)), LastVersionLine(bytes.mid(half)));
    return 0;
}
