// 32-bit window handles for live widgets, and bitmap handles for pictures, as the program's
// procedures pass them around. One table per process (this library is shared, so the main
// program and the libraries it loads see the same handles). A handle stays invalid once its
// widget is destroyed or its bitmap deleted: looking it up gives null, never a dangling pointer.
#pragma once
#include <QImage>
#include <QtGlobal>

class QWidget;

using HWND = qint32;
using HBITMAP = qint32;

// The widget's handle, made on first use; 0 for null.
HWND HandleOfWidget(QWidget *widget);
// The live widget of a handle; null for 0, unknown handles and destroyed widgets.
QWidget *WidgetOfHandle(HWND handle);
bool IsWindowHandle(HWND handle);
// Number of live window handles (for tests that check that windows went away).
int WindowHandleCount();

// A new bitmap handle holding a copy of the picture; DeleteBitmapHandle frees it.
HBITMAP CreateBitmapHandle(const QImage &image);
bool DeleteBitmapHandle(HBITMAP handle);
// The picture of a bitmap handle; a null image for unknown or deleted handles.
QImage ImageOfBitmapHandle(HBITMAP handle);
