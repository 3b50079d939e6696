// The INI calls of the settings file.
#pragma once
#include <QString>

// The whole section as its entries (key=value), separated by NUL characters, without a final NUL;
// "" when the section is missing or empty.
QString INIGetSection(const QString &file, const QString &section);

// Writes one entry (the file and the section are created when missing). A refused write is
// reported and gives False, so a caller writing several keys can stop at the first failure.
bool INIWriteValue(const QString &file, const QString &section, const QString &key, const QString &value);
