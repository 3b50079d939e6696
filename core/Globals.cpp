/*
 * Holds the program's one state object and gives out its catalogue part by reference.
 */
#include "core/Globals.h"

Globals g;

CatalogueSession &ProgramCatalogue() { return g; }
