// Services the main window needs whose modules are being built elsewhere; each wrapper goes
// once its module is in place (then the callers use the module's own name).
#pragma once
#include <QString>

class QUrl;
class _ToolTips;

namespace pending {
// Release of the process-wide objects (basMain): the extension sets and detail dictionaries.
void FreeResources();
// The tooltip library's collection, created by class identifier; raises error 429 when it cannot.
_ToolTips *CreateToolTips();
void ReleaseToolTips(_ToolTips *&tips);
// The shell's "open" of a file or an http/https/ftp/mailto link.
void ShellOpen(const QUrl &target);
} // namespace pending
