// The library's entry points: self-registration, class objects and the unload question.
#include "tooltips/Hoverly.h"

#include "platform/com/create.h"
#include "tooltips/ToolTip.h"
#include "tooltips/ToolTipStyle.h"
#include "tooltips/ToolTips.h"

// C linkage keeps the names unmangled, so that a host can look them up by name; default visibility
// exports them even in a build that hides symbols.
#define HOVERLY_EXPORT extern "C" __attribute__((visibility("default")))

// Built on the first call and shared from then on, so LockServer and DllCanUnloadNow work on the
// same counts.
ServerModule &HoverlyModule()
{
    static ServerModule module;
    return module;
}

namespace {

// A class factory for one creatable class. Factories count as server locks only through
// LockServer, so a client holding a factory alone does not keep the library.
template <class T>
class ClassFactory final : public UnknownObject<ClassFactory<T>, IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown *outer, REFIID riid, void **object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T *created = nullptr;
        // No exception may cross a COM call, so anything create throws becomes a result code.
        try {
            created = T::create();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        const HRESULT h = created->QueryInterface(riid, object);
        // Drops the creation reference. After a successful query the count goes from 2 to 1 and
        // the client owns the object; after a failed one it reaches 0 and the object goes.
        created->Release();
        return h;
    }
    HRESULT LockServer(int32_t lock) override
    {
        HoverlyModule().lock(lock != 0);
        return S_OK;
    }

private:
    // Lets the base destroy the factory on the last Release although the destructor is private.
    friend class UnknownObject<ClassFactory<T>, IClassFactory>;
    ~ClassFactory() = default;
};

ServerRegistration registration()
{
    ServerRegistration r;
    // An address inside this library is enough to find the file it was loaded from.
    r.libraryPath = LibraryPathOfAddress(reinterpret_cast<const void *>(&HoverlyModule));
    r.libId = hoverly::LIBID_Hoverly;
    r.libName = QStringLiteral("Hoverly");
    r.versionMajor = 1;
    r.versionMinor = 0;
    r.lcid = 0;
    // These are the classes DllGetClassObject can make; a new creatable class needs an entry here
    // and a branch there.
    r.classes = {{hoverly::CLSID_ToolTips, QStringLiteral("ToolTips"), QStringLiteral("Hoverly.ToolTips")},
                 {hoverly::CLSID_ToolTip, QStringLiteral("ToolTip"), QStringLiteral("Hoverly.ToolTip")},
                 {hoverly::CLSID_ToolTipStyle, QStringLiteral("ToolTipStyle"), QStringLiteral("Hoverly.ToolTipStyle")}};
    r.interfaces = {
        {_ToolTips::iid, QStringLiteral("_ToolTips")},         {_ToolTip::iid, QStringLiteral("_ToolTip")},
        {_ToolTipStyle::iid, QStringLiteral("_ToolTipStyle")}, {_TextStyle::iid, QStringLiteral("_TextStyle")},
        {_BalloonStyle::iid, QStringLiteral("_BalloonStyle")}, {_Shadow::iid, QStringLiteral("_Shadow")}};
    return r;
}

} // namespace

// Without a path there is nothing to point clients at, so it fails before RegisterServer is
// called.
HOVERLY_EXPORT HRESULT DllRegisterServer()
{
    const ServerRegistration r = registration();
    return r.libraryPath.isEmpty() ? SELFREG_E_CLASS : RegisterServer(r);
}

HOVERLY_EXPORT HRESULT DllUnregisterServer() { return UnregisterServer(registration()); }

HOVERLY_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void **object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory *factory = nullptr;
    if (clsid == hoverly::CLSID_ToolTips)
        factory = new ClassFactory<ToolTips>;
    else if (clsid == hoverly::CLSID_ToolTip)
        factory = new ClassFactory<ToolTip>;
    else if (clsid == hoverly::CLSID_ToolTipStyle)
        factory = new ClassFactory<ToolTipStyle>;
    else
        return CLASS_E_CLASSNOTAVAILABLE;
    const HRESULT h = factory->QueryInterface(riid, object);
    // The factory lives on only if the query gave the client a reference; otherwise this release
    // destroys it.
    factory->Release();
    return h;
}

// S_FALSE also counts as success, so a host must compare with S_OK instead of using SUCCEEDED.
HOVERLY_EXPORT HRESULT DllCanUnloadNow() { return HoverlyModule().canUnload() ? S_OK : S_FALSE; }
