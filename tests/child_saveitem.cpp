// A separate process that saves one item with its attached file and exits; the crash test kills it
// part-way. Arguments: catalogue path, file path, item ID.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"
#include "platform/testanswerer.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestAnswerer::install();
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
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
    return 0;
}
