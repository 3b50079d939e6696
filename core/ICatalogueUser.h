// How the catalogue (core/basDatabase, core/basCatalogue) reaches the user: the main window
// implements this and registers itself while it exists; tests register a double that records
// and answers. Without one registered, the platform's message box is used.
#pragma once
#include <QString>

class ICatalogueUser {
public:
    virtual ~ICatalogueUser() = default;
    // Shows the message with the message box's style bits (buttons and icon) and returns the
    // button chosen (vb::vbOK, vb::vbYes, ...).
    virtual int tell(const QString &prompt, int style, const QString &title) = 0;
};

// The registered user, else one that shows the platform's message box.
ICatalogueUser &CatalogueUser();
// Registers the user (nullptr: none); returns the one registered before.
ICatalogueUser *SetCatalogueUser(ICatalogueUser *user);
