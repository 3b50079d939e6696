// The open catalogue and what the program keeps of it: the connection, the category tree's stored
// text and the detail values known so far. The catalogue module (basCatalogue) works on one
// session; the program has one, ProgramCatalogue() (the one in Globals).
#pragma once
#include "platform/collection.h"
#include "platform/db.h"

#include <QString>
#include <memory>

struct CatalogueSession {
    // The connection: null until OpenDatabase succeeds, replaced by each later OpenDatabase,
    // closed and released at exit (CloseRecordsetOrConnection in basDatabase).
    std::unique_ptr<db::Connection> oConnection;

    // The category tree's stored text as last read from or written to the catalogue.
    QString g_TreeXml;

    // Known detail values: compared exactly, in insertion order.
    Dictionary<QString> oPublishers;
    Dictionary<QString> oSources;
    Dictionary<QString> oConditions;
};

// The program's session.
CatalogueSession &ProgramCatalogue();
