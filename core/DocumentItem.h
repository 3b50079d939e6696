// A catalogue item as the item editor collects it and SaveDatabaseItem stores it (one row of Documents).
#pragma once
#include "platform/db.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Documentation type codes: the value of the column Type of Documents.
enum DocumentationType : qint32 {
    dtBookMagazinePublication = 0,
    dtTechnicalGeneralDocumentation = 1,
    dtCatalog = 2,
    dtVideo = 3,         // the attached file is referenced only, never stored
    dtWebLink = 4,       // the Title is the link
    dtMiscellaneous = 5, // in the editor's design list only; never stored
};

// The item editor's type list, indexed by code.
inline const QStringList kDocumentationTypeTexts = {
    QStringLiteral("Book, Magazine, Publication"),
    QStringLiteral("Technical/General Documentation"),
    QStringLiteral("Catalog"),
    QStringLiteral("Video"),
    QStringLiteral("Web Link"),
    QStringLiteral("Miscellaneous"),
};

struct DocumentItem {
    qint32 Type = dtBookMagazinePublication;
    QString Title; // for a web link the URL
    QString Description;
    QString ISBNNumber;
    QDate PublishDate; // a date, stored as an ISO date; invalid = none (stored as empty)
    QString Condition;
    QString Publisher;
    QString Source;
    QString FilePath; // the attached file; "" = none
    QString ID;       // item ID (GenerateTimeStampID)
    // The zero date of the original's date type, so an item nobody dated still saves.
    QDateTime PurchaseDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QDateTime SellDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0)); // stored only when Sold
    bool Sold = false;
    db::Currency SellPrice; // stored only when Sold
    db::Currency PurchasePrice;
    qint16 Quantity = 0;
    QString Genre;
    QString Rating;
    qint16 RunningTime = 0;
    qint16 Stars = 0; // 0 to 5
    QString IconPath; // the item's picture file ("Meta Image"); "" = none
    // On update: leave the stored file columns (FileData and what describes it) or the stored
    // picture as they are, whatever FilePath or IconPath say. The item editor sets them for a file
    // or picture held only in the database, which no path on disk stands for.
    bool KeepStoredFile = false;
    bool KeepStoredIcon = false;
};
