/*
 * Holds the state a fuzz run shares: one application object and one scratch folder, both made on
 * first use and kept for the whole process. Each input overwrites the file its target wrote for
 * the input before. A folder or file that cannot be made ends the run through fail(), just as a
 * broken promise does.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

void startApplication()
{
    if (QCoreApplication::instance())
        return;
    // Must come before the constructor, which chooses its platform plugin from this variable.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QGuiApplication keeps referring to argc and argv after construction, so they have to outlive
    // this call.
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv);
}

QString scratchFolder()
{
    // Memory-backed when the machine offers it: readers that save fsync, and a fuzzer saves often.
    static const QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                       ? QStringLiteral("/dev/shm/kalvet-fuzz-XXXXXX")
                                       : QDir::temp().filePath(QStringLiteral("kalvet-fuzz-XXXXXX")));
    if (!dir.isValid())
        fail("no scratch folder");
    return dir.path();
}

QString writeScratchFile(const QString &name, const uint8_t *data, size_t size)
{
    const QString path = QDir(scratchFolder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        fail("cannot write the scratch file");
    return path;
}

void fail(const char *what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

} // namespace fuzz
