// The file name a download is stored under, taken from its URL.
#pragma once
#include <QString>

// The last path segment of an http or https URL when it holds a dot ("Kalvet.exe" for
// ".../patchwell/kalvet/Kalvet.exe"); a query text stays part of it. "" when the scheme is not
// written in lower case, when the URL ends in "/", when the segment has no dot, and for the
// segments "." and "..", so a name taken from a server can never leave its folder.
QString FileNameFromURL(const QString &url);
