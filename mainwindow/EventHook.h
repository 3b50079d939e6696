// An event filter made of a function, for the window's handlers of its child controls' events.
#pragma once
#include <QObject>
#include <functional>

class EventHook : public QObject {
    Q_OBJECT
public:
    using Fn = std::function<bool(QObject *, QEvent *)>;
    // The name the window finds its hooks by, to remove them before its controls go.
    static constexpr const char *kName = "EventHook";
    EventHook(QObject *parent, Fn fn) : QObject(parent), m_fn(std::move(fn)) { setObjectName(QLatin1String(kName)); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return m_fn(watched, event); }

private:
    Fn m_fn;
};
