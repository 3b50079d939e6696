// How tests reach a dialog's controls: by their object names, as the dialog names them (the main
// window's are reached the same way, support/mainparts.h). A handler is reached through its
// control, as the user or the timer would: a button is clicked, a timer's tick is raised.
#pragma once
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <QWidget>

// The control of `window` named `name` (the first one made, at any depth). A window without one
// ends the test run with what was looked for, rather than a crash on a null pointer later.
template <class T = QWidget>
T *child(const QObject &window, const char *name)
{
    T *found = window.findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window.objectName()), T::staticMetaObject.className(), name);
    return found;
}
template <class T = QWidget>
T *child(const QObject *window, const char *name)
{
    return child<T>(*window, name);
}

// Every control of `window` named `name`, in the order they were made (an element and its copies).
template <class T = QWidget>
QList<T *> childrenNamed(const QObject &window, const char *name)
{
    return window.findChildren<T *>(QLatin1String(name));
}

// One tick of `timer`, as when its interval runs out (also while it is stopped).
inline void fireTimer(QTimer *timer) { QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection); }
