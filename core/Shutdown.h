// The release of the process-wide services at exit, and the closing of a window.
#pragma once

class QWidget;

// Releases the file-system service and the six process-wide keyed collections.
void FreeResources();

// Closes a window (running its unload handling) under the hourglass and drops the reference.
void UnloadFormImpl(QWidget *form);
template <typename T>
void UnloadForm(T *&form)
{
    UnloadFormImpl(form);
    form = nullptr;
}
