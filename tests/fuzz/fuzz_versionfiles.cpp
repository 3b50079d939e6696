// The list of a version's files and its signature come from the update server: any bytes must
// read without harm, and what the list yields are digests and names that stay in the program folder.
#include "fuzzsupport.h"
#include "updater/ListSignature.h"
#include "updater/VersionFiles.h"

#include <QSet>

namespace {
bool isLowerHex(const QByteArray &s)
{
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return s.size() == 64;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const QList<VersionFile> files = ParseVersionFiles(bytes, &error);
    fuzz::check(files.isEmpty() || error.isEmpty(), "files and an error at once");
    QString releaseError;
    const ReleaseList release = ParseReleaseList(bytes, &releaseError);
    fuzz::check(release.files.isEmpty() || (releaseError.isEmpty() && IsVersionText(release.version)),
                "a release without its version");
    QSet<QString> names;
    for (const VersionFile &f : files) {
        fuzz::check(isLowerHex(f.sha256), "a digest that is not 64 lower-case hex digits");
        fuzz::check(!f.name.isEmpty() && !f.name.startsWith(QLatin1Char('.')) && !f.name.contains(QLatin1Char('/'))
                        && !f.name.contains(QLatin1Char('\\')) && !f.name.contains(QLatin1String("..")),
                    "a name that leaves the program folder");
        for (QChar c : f.name)
            fuzz::check(c.unicode() >= 0x20 && c.unicode() != 0x7f, "a name with a control character");
        fuzz::check(!names.contains(f.name), "a name listed twice");
        names.insert(f.name);
    }

    // The same bytes as a key and as a signature of themselves.
    const QByteArray key = DecodePublicKey(QString::fromLatin1(bytes));
    fuzz::check(key.isEmpty() || key.size() == 32, "a key that is not 32 bytes");
    VerifyListSignature(bytes, bytes, QStringLiteral("11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo="));
    return 0;
}
