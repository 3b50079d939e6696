// The main program's process-wide state, in one place: one part per concern, each in its own
// header, so that code needing one of them can take just that part.
#pragma once
#include "core/AlertPlaces.h"
#include "core/CatalogueSession.h"
#include "core/IMainWindow.h"
#include "core/ProgramSetup.h"
#include "core/RunFlags.h"
#include "core/Settings.h"

struct Globals : ProgramSetup, CatalogueSession, RunFlags, AlertPlaces {
    Settings settings;

    // The main window while it exists (set by its constructor, cleared by its destructor).
    IMainWindow *mainWindow = nullptr;
};

extern Globals g;
