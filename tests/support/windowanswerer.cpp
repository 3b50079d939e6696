#include "support/windowanswerer.h"

#include "dialogs/frmDelete.h"
#include "platform/modal.h"
#include "platform/msgbox.h"
#include "platform/testanswerer.h"

#include <QLabel>
#include <QList>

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

int answer(QDialog &dialog)
{
    // The delete confirmation is a Yes/No question with a check box: it is answered as the box it
    // stands for, and recorded among the boxes.
    if (auto *question = qobject_cast<frmDelete *>(&dialog)) {
        const int pressed = TestAnswerer::answerBox(question->lblQuestion->text(), vb::vbYesNo | vb::vbQuestion,
                                                    question->windowTitle());
        if (pressed == vb::vbYes)
            question->cmdOK_Click();
        else
            question->cmdCancel_Click();
        return question->result();
    }
    state().shown.append(dialog.objectName());
    dialog.setResult(QDialog::Rejected);
    for (qsizetype i = 0; i < state().answers.size(); ++i) {
        if (!state().answers[i].fits(dialog))
            continue;
        const Answer a = state().answers.takeAt(i);
        a.act(dialog);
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

QStringList &WindowAnswerer::shown()
{
    return state().shown;
}

void WindowAnswerer::queueFor(std::function<bool(QDialog &)> fits, std::function<void(QDialog &)> act)
{
    state().answers.append(Answer{std::move(fits), std::move(act)});
}
