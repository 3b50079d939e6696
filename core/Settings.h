// The program's settings: one value per key of section Settings of config.ini (read and written by
// basSettings), with its default at start.
#pragma once
#include <QString>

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
