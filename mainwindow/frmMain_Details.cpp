// The item details panel and the detail value dictionaries.
#include "mainwindow/frmMain.h"

// Stand-ins until the panel reads the selected item.
void frmMain::LoadItemDetails() { UpdateMenusAndTools(); }
void frmMain::LoadDetailCollections() {}
void frmMain::SetRating(short) {}
