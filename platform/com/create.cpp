/*
 * Creates COM objects from shared libraries found through the registry, and writes or removes the
 * entries that make them findable. CreateObjectByProgID() turns a ProgID into a class id;
 * CoCreateInstance() turns that into a library path, loads the library and asks its class factory
 * for the object. RegisterServer() writes the keys these lookups read, so the key layout has to
 * stay the same on both sides. Failed lookups and creations leave a description in the COM error
 * information besides the returned HRESULT.
 */
#include "platform/com/create.h"

#include "platform/com/errorinfo.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <dlfcn.h>

using namespace registry;

namespace {

// Libraries loaded for creation, by path; kept loaded for the life of the process.
QHash<QString, void *> &loadedLibraries()
{
    // The key is the path exactly as registered, and no entry is ever removed, so code and objects
    // from a library stay valid after creation.
    static QHash<QString, void *> libs;
    return libs;
}

HRESULT fail(HRESULT hr, const QString &description)
{
    SetComErrorInfo(hr, QStringLiteral("CoCreateInstance"), description);
    return hr;
}

QString clsidKey(const GUID &clsid) { return QStringLiteral("CLSID\\") + GuidToString(clsid); }

} // namespace

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, REFIID riid, void **object)
{
    // Returns before anything is touched, so earlier error information also stays in place.
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // Old error information must go first, or the check after a failed CreateInstance() could pick
    // up a description from an earlier call.
    ClearComErrorInfo();
    const QString id = GuidToString(clsid);
    const auto path = getString(HKEY_CLASSES_ROOT, clsidKey(clsid) + QStringLiteral("\\InprocServer32"), QString());
    // An absent entry and an empty path both count as an unregistered class; the message names the
    // stores to look in.
    if (!path || path->isEmpty())
        return fail(
            REGDB_E_CLASSNOTREG,
            QStringLiteral("Class %1 is not registered (registry stores %2)")
                .arg(id, QStringList(QStringList{storePath()} + machineStorePaths()).join(QStringLiteral(", "))));
    // Only an absolute path is loaded: a bare name would make dlopen search the library path.
    if (!QFileInfo(*path).isAbsolute() || !QFileInfo(*path).isFile())
        return fail(CO_E_DLLNOTFOUND,
                    QStringLiteral("The library %1 registered for class %2 does not exist").arg(*path, id));

    void *lib = loadedLibraries().value(*path);
    if (!lib) {
        // RTLD_NOW resolves symbols at load time, so a missing function is reported here and not
        // in the middle of a later call. RTLD_LOCAL keeps the library's symbols out of the lookups
        // of others, which matters as each server exports the same entry point name.
        lib = dlopen(QFile::encodeName(*path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib)
            return fail(CO_E_DLLNOTFOUND, QStringLiteral("The library %1 registered for class %2 cannot be loaded: %3")
                                              .arg(*path, id, QString::fromLocal8Bit(dlerror())));
        loadedLibraries().insert(*path, lib);
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(lib, "DllGetClassObject"));
    if (!getClassObject)
        return fail(CO_E_ERRORINDLL,
                    QStringLiteral("The library %1 registered for class %2 exports no class objects").arg(*path, id));

    ComPtr<IClassFactory> factory;
    // The factory is requested under its own interface id; `riid` applies only to the object it
    // makes.
    HRESULT h = getClassObject(clsid, IClassFactory::iid, factory.putVoid());
    if (FAILED(h))
        return fail(
            h,
            QStringLiteral("The library %1 gives no class object for class %2 (%3)").arg(*path, id, ComResultText(h)));
    h = factory->CreateInstance(outer, riid, object);
    if (FAILED(h)) {
        ComErrorInfo info;
        // The server's description is used only if it was set for this very result; otherwise the
        // text of the code is shown. It has to be taken before fail() stores new error
        // information.
        const bool has = TakeComErrorInfo(&info) && info.hr == h;
        return fail(h, QStringLiteral("Class %1 could not create an object: %2")
                           .arg(id, has ? info.description : ComResultText(h)));
    }
    // Passes on the factory's own success code, which need not be S_OK, so callers should test
    // with FAILED().
    return h;
}

HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid)
{
    const auto text = getString(HKEY_CLASSES_ROOT, progId + QStringLiteral("\\CLSID"), QString());
    // The order counts: `text` is dereferenced only after the test that it holds a value.
    if (progId.isEmpty() || !text || !GuidFromString(*text, clsid)) {
        SetComErrorInfo(CO_E_CLASSSTRING, QStringLiteral("CLSIDFromProgID"),
                        QStringLiteral("No class is registered under the ProgID \"%1\"").arg(progId));
        return CO_E_CLASSSTRING;
    }
    return S_OK;
}

HRESULT CreateObjectByProgID(const QString &progId, REFIID riid, void **object)
{
    // Cleared here as well, because a failed ProgID lookup returns without reaching
    // CoCreateInstance().
    if (object)
        *object = nullptr;
    CLSID clsid;
    const HRESULT h = CLSIDFromProgID(progId, &clsid);
    return FAILED(h) ? h : CoCreateInstance(clsid, nullptr, riid, object);
}

// ---- registration

HRESULT RegisterServer(const ServerRegistration &reg)
{
    // About forty values, written together: a registration is whole or not there at all.
    const HKEY cr = HKEY_CLASSES_ROOT;
    const QString libId = GuidToString(reg.libId);
    const QString version = QStringLiteral("%1.%2").arg(reg.versionMajor).arg(reg.versionMinor);
    const QString tlb = QStringLiteral("TypeLib\\") + libId + QLatin1Char('\\') + version;
    registry::Batch batch;
    batch.setString(cr, tlb, QString(), reg.libName);
    // The language id is written in hexadecimal: 1033 becomes the subkey "409".
    batch.setString(cr, tlb + QStringLiteral("\\%1\\linux").arg(reg.lcid, 0, 16), QString(), reg.libraryPath);
    batch.setString(cr, tlb + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("0"));
    batch.setString(cr, tlb + QStringLiteral("\\HELPDIR"), QString(), QFileInfo(reg.libraryPath).absolutePath());
    for (const ServerClassRegistration &c : reg.classes) {
        const QString key = clsidKey(c.clsid);
        // The class name serves as the description when there is no ProgID.
        batch.setString(cr, key, QString(), c.progId.isEmpty() ? c.className : c.progId);
        // This default value is the path CoCreateInstance() loads, and it accepts only an absolute
        // one.
        batch.setString(cr, key + QStringLiteral("\\InprocServer32"), QString(), reg.libraryPath);
        batch.setString(cr, key + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
                        reg.threadingModel);
        batch.setString(cr, key + QStringLiteral("\\TypeLib"), QString(), libId);
        batch.setString(cr, key + QStringLiteral("\\VERSION"), QString(), version);
        // A class without a ProgID gets no name lookup and can be created only by its class id.
        if (!c.progId.isEmpty()) {
            batch.setString(cr, key + QStringLiteral("\\ProgID"), QString(), c.progId);
            batch.setString(cr, c.progId, QString(), c.progId);
            // The entry CLSIDFromProgID() reads to get from the name to the class.
            batch.setString(cr, c.progId + QStringLiteral("\\CLSID"), QString(), GuidToString(c.clsid));
        }
    }
    for (const ServerInterfaceRegistration &i : reg.interfaces) {
        const QString key = QStringLiteral("Interface\\") + GuidToString(i.iid);
        // The standard Automation marshaler, which works from type information; that is why the
        // library id and version are stored with the interface.
        const QString proxy = GuidToString(CLSID_PSOAInterface);
        batch.setString(cr, key, QString(), i.name);
        batch.setString(cr, key + QStringLiteral("\\ProxyStubClsid"), QString(), proxy);
        batch.setString(cr, key + QStringLiteral("\\ProxyStubClsid32"), QString(), proxy);
        batch.setString(cr, key + QStringLiteral("\\TypeLib"), QString(), libId);
        batch.setString(cr, key + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), version);
    }
    return batch.commit() ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServer(const ServerRegistration &reg)
{
    const HKEY cr = HKEY_CLASSES_ROOT;
    registry::Batch batch;
    for (const ServerClassRegistration &c : reg.classes) {
        batch.deleteTree(cr, clsidKey(c.clsid));
        if (!c.progId.isEmpty())
            batch.deleteTree(cr, c.progId);
    }
    for (const ServerInterfaceRegistration &i : reg.interfaces)
        batch.deleteTree(cr, QStringLiteral("Interface\\") + GuidToString(i.iid));
    const QString libKey = QStringLiteral("TypeLib\\") + GuidToString(reg.libId);
    // Removes just this version, under the same "major.minor" spelling that RegisterServer()
    // writes.
    batch.deleteTree(cr, libKey + QStringLiteral("\\%1.%2").arg(reg.versionMajor).arg(reg.versionMinor));
    // Comes after the version's removal so that its own subkey no longer counts. With 1.0 removed
    // and 2.0 still registered, the library key stays.
    batch.deleteTreeIfNoSubKeys(cr, libKey);
    return batch.commit() ? S_OK : SELFREG_E_CLASS;
}

QString LibraryPathOfAddress(const void *address)
{
    // dladdr() finds the loaded module that contains the address, so a library can learn its own
    // path by passing the address of something it defines.
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname)
        return QString();
    const QFileInfo fi(QFile::decodeName(info.dli_fname));
    const QString canonical = fi.canonicalFilePath();
    // The canonical path is empty when the file no longer exists; the absolute path, with links
    // unresolved, then stands in.
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}
