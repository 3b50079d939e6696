/*
 * Sends the catalogue's messages to the registered user, or to a message box while none is
 * registered.
 */
#include "core/ICatalogueUser.h"

#include "platform/msgbox.h"

namespace {

class MessageBoxUser : public ICatalogueUser {
public:
    int tell(const QString &prompt, int style, const QString &title) override { return MsgBox(prompt, style, title); }
};

// Not owned here: a user must be unregistered before it is destroyed.
ICatalogueUser *registered = nullptr;

} // namespace

ICatalogueUser &CatalogueUser()
{
    static MessageBoxUser boxes;
    if (registered)
        return *registered;
    return boxes;
}

ICatalogueUser *SetCatalogueUser(ICatalogueUser *user)
{
    ICatalogueUser *before = registered;
    registered = user;
    return before;
}
