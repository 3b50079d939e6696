// A separate process that saves one item with its attached file; the crash test kills it inside
// the save. Arguments: catalogue path, file path, item ID and, optionally, a number of bytes: once
// the save has written at least that many bytes of the file into the catalogue, the child prints
// "writing" and waits there, inside the open write, until it is killed. Without it the save runs
// to its end and the child prints "saved".
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"
#include "platform/db.h"
#include "support/testanswerer.h"

#include <QApplication>
#include <cstdio>
#include <unistd.h>

namespace {
qint64 stopAfter = -1;

void stopInsideTheWrite(qint64 written, qint64)
{
    if (stopAfter < 0 || written < stopAfter)
        return;
    std::printf("writing\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAnswerer::install();
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5)
        return 2;
    if (args.size() == 5)
        stopAfter = args[4].toLongLong();
    db::setBlobWriteHook(stopInsideTheWrite);
    InitializeCRC32();
    if (!OpenDatabase(args[1]))
        return 3;
    DocumentItem item;
    item.ID = args[3];
    item.Title = QStringLiteral("Large manual");
    item.FilePath = args[2];
    std::printf("saving\n");
    std::fflush(stdout);
    if (!SaveDatabaseItem(item, QStringLiteral("ROOT"), false))
        return 4;
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}
