// The main program's process-wide state, in one place.
#pragma once
#include "core/IMainWindow.h"
#include "platform/collection.h"
#include "platform/db.h"
#include "platform/fs.h"

#include <QString>
#include <memory>

// The product name, as the second-instance message, captions and the autostart entry show it.
inline const QString kProductName = QStringLiteral("Kalvet - Model Railroading Documentation Database System");

// One value per key of section Settings of config.ini, with its default at start.
struct Settings {
    QString Database;
    int ThumbnailWidth = 100;
    int ThumbnailHeight = 100;
    bool DeleteCategoryImages = false;
    bool DeleteSourceFileAfterImport = false;
    bool DeleteDatabaseFileAfterExport = false;
    bool MaintainSymmetry = true;
    bool CompactDatabaseOnExit = true;
    int ListViewType = 3;
    QString ExportDirectory;
    QString ImportDirectory;
    int ReportImageSize = 400;
    int SlideShowFrameRate = 1500;
    bool AutoFitPreviewImage = false;
    bool MinimizeOnStartUp = false;
    bool RunOnStartUp = false;
    bool ResetSeed = false;
};

struct Globals {
    Settings settings;
    bool bFirstRun = false;
    QString sConfigFile;
    // The one file-system service, from start-up to FreeResources.
    std::unique_ptr<FileSystemObject> oFileSystem;
    // The program's help file (program folder + "Help/Main.htm").
    QString sHelpFile;

    // The one catalogue connection: null until OpenDatabase succeeds, replaced by each later
    // OpenDatabase, closed and released at exit (CloseRecordsetOrConnection in basDatabase).
    std::unique_ptr<db::Connection> oConnection;

    // The category tree's stored text as last read from or written to the catalogue.
    QString g_TreeXml;

    // Lower-case extensions, filled at start-up in their fixed order.
    Dictionary<QString> oImageExtensions;
    Dictionary<QString> oDocumentExtensions;
    Dictionary<QString> oVideoExtensions;

    // Known detail values, program-wide: compared exactly, in insertion order.
    Dictionary<QString> oPublishers;
    Dictionary<QString> oSources;
    Dictionary<QString> oConditions;

    // Set by every OK/Cancel dialog: True on load and Cancel, False on OK.
    bool bCancelled = false;

    // Set-up switches (kalvetsetup.txt, StartInfoReq.txt).
    bool bIntroCheck = false;
    bool bUpdatesCheck = false;
    bool bStartInfo = false;

    // Compaction requested once for the next exit.
    bool bCompactAtNextExit = false;

    // A newer version was found during this run (cleared by the main window's load).
    bool bUpdateAvailable = false;

    // Stacking places of the alert notices: bit n-1 is set while place n (1 to 7) is taken.
    quint32 AlertSlotMask = 0;

    // The main window while it exists (set by its constructor, cleared by its destructor).
    IMainWindow *mainWindow = nullptr;
};

extern Globals g;
