/*
 * Replaces message boxes, file dialogs and desktop launches by installing callbacks that record
 * each request and answer it from a queue. Boxes and file dialogs share one process-wide state,
 * and launches have another. Tests queue answers first, let the program ask, then read the
 * records. TestAnswerer::reset() empties the queues and records of both states, while
 * ShellRecorder::reset() touches only the launches.
 */
#include "support/testanswerer.h"

#include "platform/commondialog.h"
#include "platform/msgbox.h"

#include <QFile>
#include <QMessageBox>
#include <QQueue>

namespace {
struct AnswererState {
    bool active = false;
    QQueue<int> boxAnswers;
    QQueue<QString> fileAnswers;
    QList<RecordedBox> boxes;
    QList<RecordedFileDialog> fileDialogs;
    QString logFile;
    std::function<void()> whileBoxShown;
};
AnswererState &state()
{
    static AnswererState s;
    return s;
}

struct ShellState {
    QQueue<bool> results;
    QList<RecordedShellOpen> opened;
};
ShellState &shellState()
{
    static ShellState s;
    return s;
}

// An empty queue counts as a successful launch; the request itself is recorded by the watcher set
// in install().
bool recordedLaunch(const QUrl &, const ShellLaunchFailed &)
{
    return shellState().results.isEmpty() ? true : shellState().results.dequeue();
}

QString answerFileDialog(const FileDialogRequest &request)
{
    RecordedFileDialog d{request, {}};
    d.answer = state().fileAnswers.isEmpty() ? QString() : state().fileAnswers.dequeue();
    state().fileDialogs.append(d);
    return d.answer;
}

// The low four bits of style pick the button set, and bits 8 and 9 the default button. For 260
// (0x104) that is set 4 and index 1, so the answer is vbNo. Index 3 falls back to the first
// button, and sets above 5 answer vbOK.
int defaultAnswer(int style)
{
    const int buttons = style & 0xF;
    const int defIndex = (style & 0x300) >> 8;
    static const int table[6][3] = {
        {vb::vbOK, vb::vbOK, vb::vbOK},           {vb::vbOK, vb::vbCancel, vb::vbCancel},
        {vb::vbAbort, vb::vbRetry, vb::vbIgnore}, {vb::vbYes, vb::vbNo, vb::vbCancel},
        {vb::vbYes, vb::vbNo, vb::vbNo},          {vb::vbRetry, vb::vbCancel, vb::vbCancel},
    };
    if (buttons > 5)
        return vb::vbOK;
    return table[buttons][defIndex > 2 ? 0 : defIndex];
}
} // namespace

void TestAnswerer::install()
{
    // Set before reset(), which goes through setLaunchForReal(false) and installs recordedLaunch
    // only while active is true.
    state().active = true;
    SetMessageBoxAnswerer([](const QMessageBox &box, const QString &prompt, int style, const QString &title) {
        return answerBox(prompt, style, title, box.textFormat() == Qt::PlainText);
    });
    SetFileDialogAnswerer(answerFileDialog);
    SetShellOpenWatcher([](const RecordedShellOpen &open) { shellState().opened.append(open); });
    reset();
}

void TestAnswerer::installWithLog(const QString &file)
{
    install();
    state().logFile = file;
}

void TestAnswerer::uninstall()
{
    // While active is still true this puts recordedLaunch back, so the launcher has to be cleared
    // after it.
    reset();
    state().active = false;
    SetMessageBoxAnswerer({});
    SetFileDialogAnswerer({});
    SetShellLauncher({});
    SetShellOpenWatcher({});
}

void TestAnswerer::reset()
{
    state().boxAnswers.clear();
    state().fileAnswers.clear();
    state().boxes.clear();
    state().fileDialogs.clear();
    state().whileBoxShown = nullptr;
    ShellRecorder::reset();
}

void TestAnswerer::setWhileBoxShown(std::function<void()> act) { state().whileBoxShown = std::move(act); }

void TestAnswerer::queueBoxAnswer(int answer) { state().boxAnswers.enqueue(answer); }
void TestAnswerer::queueFileAnswer(const QString &path) { state().fileAnswers.enqueue(path); }
const QList<RecordedBox> &TestAnswerer::boxes() { return state().boxes; }
const QList<RecordedFileDialog> &TestAnswerer::fileDialogs() { return state().fileDialogs; }

int TestAnswerer::answerBox(const QString &prompt, int style, const QString &title, bool plainText)
{
    const int answer = state().boxAnswers.isEmpty() ? defaultAnswer(style) : state().boxAnswers.dequeue();
    // Recorded before the callback runs, so the callback can already see this box in boxes(); an
    // answer it queues goes to the next box.
    state().boxes.append(RecordedBox{prompt, title, style, answer, plainText});
    if (state().whileBoxShown)
        state().whileBoxShown();
    if (!state().logFile.isEmpty()) {
        QFile f(state().logFile);
        if (f.open(QIODevice::Append)) {
            QString text = prompt;
            text.replace(QLatin1String("\r"), QLatin1String("\\r")).replace(QLatin1String("\n"), QLatin1String("\\n"));
            f.write((title + QLatin1Char('\t') + QString::number(style) + QLatin1Char('\t') + text + QLatin1Char('\n'))
                        .toUtf8());
        }
    }
    return answer;
}

void ShellRecorder::queueLaunchResult(bool launched) { shellState().results.enqueue(launched); }
const QList<RecordedShellOpen> &ShellRecorder::opened() { return shellState().opened; }

void ShellRecorder::reset()
{
    shellState().results.clear();
    shellState().opened.clear();
    setLaunchForReal(false);
}

void ShellRecorder::setLaunchForReal(bool real)
{
    // Without an active answerer the launcher stays empty whatever `real` says.
    SetShellLauncher(real || !state().active ? ShellLauncher() : ShellLauncher(recordedLaunch));
}
