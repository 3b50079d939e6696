#include "platform/handles.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// Handles count up and are not reused while the counter has room, so a stale handle
// finds nothing instead of a newer window.
struct HandleTable {
    qint32 next = 0x00010010;
    QHash<HWND, QPointer<QWidget>> widgets;
    QHash<QWidget *, HWND> byWidget;
    QHash<HBITMAP, QImage> bitmaps;

    qint32 allocate()
    {
        for (;;) {
            const qint32 h = next;
            next = next >= 0x7FFFFFF0 ? 0x00010010 : next + 4;
            if (!widgets.contains(h) && !bitmaps.contains(h))
                return h;
        }
    }
};

HandleTable &table()
{
    static HandleTable t;
    return t;
}

} // namespace

HWND HandleOfWidget(QWidget *widget)
{
    if (!widget)
        return 0;
    HandleTable &t = table();
    auto it = t.byWidget.constFind(widget);
    if (it != t.byWidget.constEnd() && t.widgets.value(*it))
        return *it;
    const HWND h = t.allocate();
    t.widgets.insert(h, QPointer<QWidget>(widget));
    t.byWidget.insert(widget, h);
    // The handle dies with its widget; the address may later belong to another widget.
    QObject::connect(widget, &QObject::destroyed, widget, [h, widget] {
        HandleTable &tt = table();
        tt.widgets.remove(h);
        if (tt.byWidget.value(widget) == h)
            tt.byWidget.remove(widget);
    });
    return h;
}

QWidget *WidgetOfHandle(HWND handle)
{
    if (handle == 0)
        return nullptr;
    return table().widgets.value(handle).data();
}

bool IsWindowHandle(HWND handle) { return WidgetOfHandle(handle) != nullptr; }

int WindowHandleCount()
{
    int n = 0;
    for (const auto &w : std::as_const(table().widgets))
        n += w ? 1 : 0;
    return n;
}

HBITMAP CreateBitmapHandle(const QImage &image)
{
    HandleTable &t = table();
    const HBITMAP h = t.allocate();
    t.bitmaps.insert(h, image);
    return h;
}

bool DeleteBitmapHandle(HBITMAP handle) { return table().bitmaps.remove(handle) > 0; }

QImage ImageOfBitmapHandle(HBITMAP handle) { return table().bitmaps.value(handle); }
