// New file names of our own, and whether a file is there.
#pragma once
#include <QString>

// A new, unused full path in `folder` (the private temporary folder when empty) ending in
// `extension` (with its dot) unless noExtension. The file is created empty, so the name stays
// ours; callers write over it. Empty text on failure (reported).
QString GetUniqueFileName(const QString &extension, bool noExtension, const QString &folder = QString());
bool FileIsPresent(const QString &path);
