// A separate process that saves one item with its attached file and exits; the crash test kills it
// part-way. Arguments: catalogue path, file path, item ID. It prints "saving" before the save,
// "writing" once the save writes into the catalogue (its rollback journal exists) and "saved" after.
#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/basImage.h"
#include "platform/testanswerer.h"

#include <QApplication>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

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
    // The journal stands beside the catalogue from the first page the save writes until it commits.
    std::atomic<bool> done{false};
    std::thread watcher([&done, journal = args[1] + QStringLiteral("-journal")] {
        while (!done) {
            if (QFileInfo::exists(journal)) {
                std::printf("writing\n");
                std::fflush(stdout);
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const bool saved = SaveDatabaseItem(item, QStringLiteral("ROOT"), false);
    done = true;
    watcher.join();
    if (!saved)
        return 4;
    std::printf("saved\n");
    std::fflush(stdout);
    return 0;
}
