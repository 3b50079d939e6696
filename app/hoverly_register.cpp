// hoverly-register: registers an in-process component library in this user's registry store
// (or removes its registration with -u), as an installer's self-registration step does. With
// --machine the registration goes to the machine's store instead, where every account reads it
// (an installer run by the administrator; see platform/registry.h).
//
//   hoverly-register [-u] [--machine] LIBRARY
//
// Loads LIBRARY and calls its DllRegisterServer (DllUnregisterServer with -u). Exit status 0
// on success, 1 when the library cannot be loaded or the call fails, 2 on a usage error.
#include "platform/com/create.h"
#include "platform/com/errorinfo.h"
#include "platform/registry.h"

#include <QFileInfo>
#include <QString>
#include <cstdio>
#include <dlfcn.h>

int main(int argc, char **argv)
{
    bool unregister = false;
    QString library;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("-u") || arg == QLatin1String("--unregister"))
            unregister = true;
        else if (arg == QLatin1String("-m") || arg == QLatin1String("--machine"))
            registry::setWriteMachineStore(true);
        else if (library.isEmpty() && !arg.startsWith(QLatin1Char('-')))
            library = arg;
        else {
            library.clear();
            break;
        }
    }
    if (library.isEmpty()) {
        std::fprintf(stderr, "usage: hoverly-register [-u] [--machine] LIBRARY\n");
        return 2;
    }
    // An absolute path, so dlopen never searches and the library registers where it lies.
    const QString path = QFileInfo(library).absoluteFilePath();
    void *lib = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        std::fprintf(stderr, "hoverly-register: cannot load %s: %s\n", qPrintable(path), dlerror());
        return 1;
    }
    const char *entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto fn = reinterpret_cast<DllRegisterServerFn>(dlsym(lib, entry));
    if (!fn) {
        std::fprintf(stderr, "hoverly-register: %s does not export %s\n", qPrintable(path), entry);
        dlclose(lib);
        return 1;
    }
    const HRESULT h = fn();
    dlclose(lib);
    if (FAILED(h)) {
        std::fprintf(stderr, "hoverly-register: %s failed: %s (0x%08X)\n", entry, qPrintable(ComResultText(h)),
                     unsigned(h));
        return 1;
    }
    std::printf("%s %s in %s\n", qPrintable(path), unregister ? "unregistered" : "registered",
                qPrintable(registry::writeStorePath()));
    return 0;
}
