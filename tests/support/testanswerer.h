// Stands in for the user in tests: every message box and file dialog is recorded and answered
// from a queue, so no test ever waits on a real modal loop; links and files the program opens are
// recorded instead of handed to the desktop (ShellRecorder).
#pragma once
#include "platform/commondialog.h"
#include "platform/shell.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct RecordedBox {
    QString prompt;
    QString title;
    int style = 0;
    int answer = 0;
    bool plainText = true; // the box showed its text as it stands, never as rich text
};

// A file dialog as it was set up, and the answer it got.
struct RecordedFileDialog : FileDialogRequest {
    QString answer; // the chosen path, empty when cancelled
};

class TestAnswerer {
public:
    // Installs the answerer for this process (idempotent) and clears what it recorded.
    static void install();
    static void uninstall();
    // For a program started by a test: installs the answerer and appends every box to `file` (one
    // line each: title, tab, style, tab, prompt with line breaks written as \n).
    static void installWithLog(const QString &file);
    static void reset();

    // Answers for the next boxes, first in first out; without a queued answer a box is answered
    // with its default button.
    static void queueBoxAnswer(int answer);
    // Answers for the next file dialogs; an empty path means the user cancels.
    static void queueFileAnswer(const QString &path);

    // Runs while each box is answered, in its place: a test makes it do to the desktop what a
    // real box does there (take the keyboard focus into a window of its own, then close).
    // Cleared by reset().
    static void setWhileBoxShown(std::function<void()> act);

    static const QList<RecordedBox> &boxes();
    static const QList<RecordedFileDialog> &fileDialogs();

    // Records and answers a box as the answerer in place does (for stand-ins of other windows
    // that ask a question).
    static int answerBox(const QString &prompt, int style, const QString &title, bool plainText = true);
};

using RecordedShellOpen = ShellOpenRequest;

// Stands in for the desktop's opener while the answerer is installed.
class ShellRecorder {
public:
    // The next launch results (true: the desktop opened it; false: no application for it).
    static void queueLaunchResult(bool launched);
    static const QList<RecordedShellOpen> &opened();
    static void reset();
    // Hands requests to the desktop's real opener even while the answerer is installed, so that a
    // test can put its own opener on the PATH (until reset).
    static void setLaunchForReal(bool real);
};
