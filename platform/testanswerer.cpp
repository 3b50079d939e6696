/*
 * Answers message boxes and file dialogs from two queues and records what was asked and answered.
 * The functions share one static state, which install() and uninstall() both empty, so answers are
 * queued after install() and records read before uninstall().
 */
#include "platform/testanswerer.h"

#include "platform/msgbox.h"

#include <QQueue>

namespace {
struct AnswererState {
    bool active = false;
    QQueue<int> boxAnswers;
    QQueue<QString> fileAnswers;
    QList<RecordedBox> boxes;
    QList<RecordedFileDialog> fileDialogs;
};
AnswererState &state()
{
    static AnswererState s;
    return s;
}

int defaultAnswer(int style)
{
    // The low four bits choose the row, bits 8 and 9 the default button from 0. Style 0x104 gives
    // row 4, column 1: vbNo.
    const int buttons = style & 0xF;
    const int defIndex = (style & 0x300) >> 8;
    static const int table[6][3] = {
        {vb::vbOK, vb::vbOK, vb::vbOK},
        {vb::vbOK, vb::vbCancel, vb::vbCancel},
        {vb::vbAbort, vb::vbRetry, vb::vbIgnore},
        {vb::vbYes, vb::vbNo, vb::vbCancel},
        {vb::vbYes, vb::vbNo, vb::vbNo},
        {vb::vbRetry, vb::vbCancel, vb::vbCancel},
    };
    if (buttons > 5)
        return vb::vbOK;
    // The two bits can also hold 3, which has no column; the first button is taken then.
    return table[buttons][defIndex > 2 ? 0 : defIndex];
}
} // namespace

void TestAnswerer::install()
{
    state().active = true;
    reset();
}

void TestAnswerer::uninstall()
{
    reset();
    state().active = false;
}

bool TestAnswerer::active() { return state().active; }

void TestAnswerer::reset()
{
    state().boxAnswers.clear();
    state().fileAnswers.clear();
    state().boxes.clear();
    state().fileDialogs.clear();
}

void TestAnswerer::queueBoxAnswer(int answer) { state().boxAnswers.enqueue(answer); }
void TestAnswerer::queueFileAnswer(const QString &path) { state().fileAnswers.enqueue(path); }
// The reference is to the live list: later boxes appear in it, and reset() empties it.
const QList<RecordedBox> &TestAnswerer::boxes() { return state().boxes; }
const QList<RecordedFileDialog> &TestAnswerer::fileDialogs() { return state().fileDialogs; }

int TestAnswerer::answerBox(const QString &prompt, int style, const QString &title)
{
    // A queued answer is used without checking that the box has such a button.
    const int answer = state().boxAnswers.isEmpty() ? defaultAnswer(style) : state().boxAnswers.dequeue();
    state().boxes.append(RecordedBox{prompt, title, style, answer});
    return answer;
}

QString TestAnswerer::answerFileDialog(const RecordedFileDialog &dialog)
{
    RecordedFileDialog d = dialog;
    d.answer = state().fileAnswers.isEmpty() ? QString() : state().fileAnswers.dequeue();
    state().fileDialogs.append(d);
    return d.answer;
}
