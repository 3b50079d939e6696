// Creating objects of in-process servers by class identifier or ProgID, the way the registry
// names them, and the registration that a server's DllRegisterServer writes.
#pragma once
#include "platform/com/unknown.h"

#include <QString>
#include <QStringList>

// The entry points every in-process server library exports (extern "C").
using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void **);
using DllCanUnloadNowFn = HRESULT (*)();
using DllRegisterServerFn = HRESULT (*)();

// Looks up the class's library in the registry, loads it, asks its class factory for a new
// object and returns the interface riid of it. Failures: REGDB_E_CLASSNOTREG (no registration),
// CO_E_DLLNOTFOUND (the registered library cannot be loaded), CO_E_ERRORINDLL (it exports no
// class objects), and whatever the factory answers. Every failure leaves an error record with a
// readable description (TakeComErrorInfo).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown *outer, REFIID riid, void **object);
// The class identifier registered for a ProgID ("Hoverly.ToolTips"); CO_E_CLASSSTRING when none.
HRESULT CLSIDFromProgID(const QString &progId, CLSID *clsid);
// Creation by ProgID: CLSIDFromProgID, then CoCreateInstance.
HRESULT CreateObjectByProgID(const QString &progId, REFIID riid, void **object);

template <class T>
HRESULT CoCreateInstance(REFCLSID clsid, ComPtr<T> *out)
{
    return CoCreateInstance(clsid, nullptr, T::iid, out->putVoid());
}

// ---- registration, for a server's DllRegisterServer and DllUnregisterServer.

struct ServerClassRegistration {
    CLSID clsid;
    QString className; // "ToolTips"
    QString progId;    // "Hoverly.ToolTips"; empty for a class that is not creatable
};

struct ServerInterfaceRegistration {
    IID iid;
    QString name; // "_ToolTips"
};

struct ServerRegistration {
    QString libraryPath; // absolute path of the server library
    GUID libId;
    QString libName; // "Hoverly"
    int versionMajor = 1;
    int versionMinor = 0;
    int lcid = 0;
    QString threadingModel = QStringLiteral("Apartment");
    QList<ServerClassRegistration> classes;
    QList<ServerInterfaceRegistration> interfaces;
};

// Writes the type library, each creatable class (library path, threading model, ProgID, type
// library) and each interface (marshalled through the type library).
HRESULT RegisterServer(const ServerRegistration &reg);
// Removes exactly the entries RegisterServer writes.
HRESULT UnregisterServer(const ServerRegistration &reg);

// The absolute path of the shared library that holds the given address (a server's own path).
QString LibraryPathOfAddress(const void *address);
