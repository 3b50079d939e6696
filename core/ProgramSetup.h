// What the start-up sets once for the whole run: where the configuration and the help file are,
// the file-system service, and the extensions of each kind of file.
#pragma once
#include "platform/collection.h"
#include "platform/fs.h"

#include <QString>
#include <memory>

// The product name, as the second-instance message, captions and the autostart entry show it.
inline const QString kProductName = QStringLiteral("Kalvet - Model Railroading Documentation Database System");

struct ProgramSetup {
    bool bFirstRun = false;
    QString sConfigFile;
    // The one file-system service, from start-up to FreeResources.
    std::unique_ptr<FileSystemObject> oFileSystem;
    // The program's help file (program folder + "Help/Main.htm").
    QString sHelpFile;

    // Lower-case extensions, filled at start-up in their fixed order.
    Dictionary<QString> oImageExtensions;
    Dictionary<QString> oDocumentExtensions;
    Dictionary<QString> oVideoExtensions;
};
