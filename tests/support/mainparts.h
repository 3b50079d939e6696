// How tests reach the main window's controls: by their object names, as the window names them.
// The details panel's labels are looked for inside the panel only, since dialogs that the window
// owns use some of the same names.
#pragma once
#include "mainwindow/frmMain.h"
#include "platform/listview.h"
#include "platform/statusbar.h"
#include "platform/toolbar.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <array>

inline const frmMain *mainOf(const frmMain &w) { return &w; }
inline const frmMain *mainOf(const frmMain *w) { return w; }
template <class P>
const frmMain *mainOf(const P &pointer) // smart pointers, QPointer
{
    return &*pointer;
}

// A control of the window by its object name; null when there is none.
template <class T, class W>
T *part(const W &w, const char *name)
{
    return mainOf(w)->template findChild<T *>(QLatin1String(name));
}

template <class W>
QTreeWidget *tvwMain(const W &w)
{
    return part<QTreeWidget>(w, "tvwMain");
}
template <class W>
ListView *lstItemViewer(const W &w)
{
    return part<ListView>(w, "lstItemViewer");
}
template <class W>
StatusBar *stbMain(const W &w)
{
    return part<StatusBar>(w, "stbMain");
}
template <class W>
ToolBar *tlbMain(const W &w)
{
    return part<ToolBar>(w, "tlbMain");
}
// A menu entry (or separator) and a menu of the menu bar.
template <class W>
QAction *mnu(const W &w, const char *name)
{
    return part<QAction>(w, name);
}
template <class W>
QMenu *mnuMenu(const W &w, const char *name)
{
    return part<QMenu>(w, name);
}

// A control of the details panel.
template <class T = QLabel, class W>
T *detail(const W &w, const char *name)
{
    const QFrame *panel = part<QFrame>(w, "fraFooter");
    return panel ? panel->findChild<T *>(QLatin1String(name)) : nullptr;
}

// The details panel's five stars, left to right.
template <class W>
std::array<QLabel *, 5> imgStars(const W &w)
{
    std::array<QLabel *, 5> stars{};
    for (int n = 0; n < 5; ++n)
        stars[size_t(n)] = detail(w, QStringLiteral("imgStars%1").arg(n).toLatin1().constData());
    return stars;
}
