// The private-profile (INI file) calls: read one section whole, write one key.
// Section and key names compare without regard to case. A write replaces the key's line where it
// stands and keeps every other line byte for byte (comments, other sections, unknown keys, line
// breaks); the whole file is written beside the old one and renamed over it, so a crash leaves
// either the old file or the new one, never half of one. A file reached through a symbolic link
// is written where it lies; one with further hard links or mounted onto its place is written in
// place (WholeFileWriter::Links::WriteThrough); a read-only one is not written.
#pragma once
#include <QString>
#include <QStringList>

namespace ini {

// The entries of the first section named `section`, in file order, each as key=value without
// blanks around the key or the value (a line without "=" as it stands, trimmed); blank lines and
// comment lines (starting with ';') are left out.
// A missing file or section gives an empty list.
QStringList readSection(const QString &file, const QString &section);

// Writes the entry key=value into `section`: the first line whose key matches is replaced in place,
// otherwise the entry goes after the section's last entry; a missing section is added at the end
// of the file and a missing file is created. Text is stored as UTF-8. A key or value that would
// break the line structure (line breaks, NUL, '=' or a leading '[' or ';' in the key) is refused.
// Returns false, with the reason in `error`, when nothing was written.
bool writeKey(const QString &file, const QString &section, const QString &key, const QString &value,
              QString *error = nullptr);

} // namespace ini
