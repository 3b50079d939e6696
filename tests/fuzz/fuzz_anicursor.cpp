// Animated cursors are files in the program folder: any bytes must load or be refused cleanly, and
// a loaded cursor must be one the player can step through.
#include "fuzzsupport.h"
#include "platform/anicursor.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AniCursor cursor;
    const bool loaded = cursor.loadData(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!loaded) {
        fuzz::check(cursor.isNull() && !cursor.errorString().isEmpty(), "a refused cursor without a reason");
        return 0;
    }
    fuzz::check(!cursor.isNull(), "a loaded cursor without frames");
    fuzz::check(!cursor.sequence().isEmpty() && cursor.sequence().size() == cursor.durations().size(),
                "steps and durations do not pair");
    for (qsizetype s = 0; s < cursor.sequence().size(); ++s) {
        fuzz::check(cursor.sequence()[s] >= 0 && cursor.sequence()[s] < cursor.frames().size(),
                    "a step names a missing frame");
        fuzz::check(cursor.durations()[s] >= 16 && cursor.durations()[s] <= 60000, "a step's time out of range");
    }
    for (const AniFrame &frame : cursor.frames())
        fuzz::check(!frame.image.isNull(), "an empty frame");
    return 0;
}
