#include "support/windowanswerer.h"

#include "platform/modal.h"
#include "platform/msgbox.h"
#include "support/testanswerer.h"

#include <QLabel>
#include <QList>
#include <QPushButton>

namespace {
struct Answer {
    std::function<bool(QDialog &)> fits;
    std::function<void(QDialog &)> act;
};

struct State {
    QStringList shown;
    QList<Answer> answers;
};

State &state()
{
    static State s;
    return s;
}

// The next queued answer meant for `dialog`, taken from the queue; null when none is.
std::function<void(QDialog &)> takeAnswerFor(QDialog &dialog)
{
    for (qsizetype i = 0; i < state().answers.size(); ++i) {
        if (state().answers[i].fits(dialog))
            return state().answers.takeAt(i).act;
    }
    return nullptr;
}

int answer(QDialog &dialog)
{
    // The delete confirmation is a Yes/No question with a check box: unless a test queued what to
    // do in it, it is answered as the box it stands for, and recorded among the boxes. It is known
    // by its class name and its parts by their object names, so that tests below the dialogs need
    // not link them.
    if (dialog.inherits("frmDelete")) {
        if (const std::function<void(QDialog &)> act = takeAnswerFor(dialog)) {
            act(dialog);
            return dialog.result();
        }
        auto *question = dialog.findChild<QLabel *>(QStringLiteral("lblQuestion"));
        auto *yes = dialog.findChild<QPushButton *>(QStringLiteral("cmdOK"));
        auto *no = dialog.findChild<QPushButton *>(QStringLiteral("cmdCancel"));
        if (!question || !yes || !no)
            qFatal("The delete confirmation has lost its question or its buttons");
        const int pressed =
            TestAnswerer::answerBox(question->text(), vb::vbYesNo | vb::vbQuestion, dialog.windowTitle());
        (pressed == vb::vbYes ? yes : no)->click();
        return dialog.result();
    }
    state().shown.append(dialog.objectName());
    dialog.setResult(QDialog::Rejected);
    if (const std::function<void(QDialog &)> act = takeAnswerFor(dialog)) {
        act(dialog);
        return dialog.result();
    }
    dialog.reject();
    return dialog.result();
}
} // namespace

void WindowAnswerer::install()
{
    SetModalRunner(answer);
    SetModelessWatcher([](QWidget &window) { state().shown.append(window.objectName()); });
    reset();
}

void WindowAnswerer::uninstall()
{
    reset();
    SetModalRunner(nullptr);
    SetModelessWatcher(nullptr);
}

void WindowAnswerer::reset()
{
    state().shown.clear();
    state().answers.clear();
}

QStringList &WindowAnswerer::shown() { return state().shown; }

void WindowAnswerer::queueFor(std::function<bool(QDialog &)> fits, std::function<void(QDialog &)> act)
{
    state().answers.append(Answer{std::move(fits), std::move(act)});
}
