// Stands in for the user at the program's windows, as TestAnswerer does at its boxes: every modal
// window is recorded by its object name and answered by the next queued answer meant for its
// class, or, without one, closed as Escape would (rejected). The delete confirmation is answered
// as a Yes/No box by TestAnswerer unless an answer is queued for it. Modeless windows that commands
// show are recorded too, once per showing.
#pragma once
#include <QDialog>
#include <QStringList>

#include <functional>

class WindowAnswerer {
public:
    // Puts the answerer in place of the modal loop (idempotent) and clears what it holds.
    static void install();
    static void uninstall();
    // Forgets the recorded windows and the queued answers.
    static void reset();

    // Object names of the windows shown, in order.
    static QStringList &shown();

    // What the user does in the next modal `Window`, first in first out. The window is shown to
    // the answer loaded but not on screen; its result is what the answer left (Rejected by default).
    template <class Window>
    static void queue(std::function<void(Window &)> answer)
    {
        queueFor([](QDialog &d) { return qobject_cast<Window *>(&d) != nullptr; },
                 [answer = std::move(answer)](QDialog &d) { answer(*qobject_cast<Window *>(&d)); });
    }

private:
    static void queueFor(std::function<bool(QDialog &)> fits, std::function<void(QDialog &)> answer);
};
