/*
 * Runs the open and save file dialogs through Qt, or lets an installed answerer supply the path
 * instead. ShowOpen() and ShowSave() both go through show(), which sets up a QFileDialog from the
 * object's fields or passes a request built from them to the answerer. Both routes yield one
 * string, and an empty one means a cancel. The answerer is a single object for the whole program,
 * so replacing it affects later dialogs of every CommonDialog.
 */
#include "platform/commondialog.h"

#include "platform/vberror.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <utility>

namespace {
FileDialogAnswerer &fileAnswerer()
{
    static FileDialogAnswerer answerer;
    return answerer;
}
} // namespace

QStringList CommonDialog::ToQtFilters(const QString &filter)
{
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs, so a last description without patterns is dropped. "Text|*.txt;
    // *.log|All|*.*" gives "Text (*.txt *.log)" and "All (*.*)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            p = p.trimmed();
        out << parts[i] + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return out;
}

void CommonDialog::ShowOpen() { show(false); }
void CommonDialog::ShowSave() { show(true); }

void CommonDialog::show(bool save)
{
    QString chosen;
    if (const FileDialogAnswerer &answerer = fileAnswerer()) {
        chosen = answerer(FileDialogRequest{save, DialogTitle, Filter, InitDir, FileName, Flags});
    } else {
        QFileDialog dlg(Owner ? Owner : QApplication::activeWindow(), DialogTitle);
        dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The descriptions already name their patterns where they want them shown.
        dlg.setOption(QFileDialog::HideNameFilterDetails, true);
        // Qt asks before overwriting unless told not to, so the absence of the flag has to switch
        // the question off.
        if (save && !(Flags & cdl::OFNOverwritePrompt))
            dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (Flags & cdl::OFNNoDereferenceLinks)
            dlg.setOption(QFileDialog::DontResolveSymlinks, true);
        const QStringList filters = ToQtFilters(Filter);
        if (!filters.isEmpty()) {
            dlg.setNameFilters(filters);
            // FilterIndex 2 selects filters[1]; a value outside the list leaves the dialog's own
            // choice.
            if (FilterIndex >= 1 && FilterIndex <= filters.size())
                dlg.selectNameFilter(filters[FilterIndex - 1]);
        }
        if (!InitDir.isEmpty())
            dlg.setDirectory(InitDir);
        QString ext = DefaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty())
            dlg.setDefaultSuffix(ext);
        if (!FileName.isEmpty())
            dlg.selectFile(FileName);
        if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
            chosen = dlg.selectedFiles().first();
            // A filter that is not in the list leaves FilterIndex as it was.
            const int idx = filters.indexOf(dlg.selectedNameFilter());
            if (idx >= 0)
                FilterIndex = idx + 1;
        }
    }
    if (chosen.isEmpty()) {
        if (CancelError)
            raiseError(vberr::CancelSelected);
        FileName.clear();
        FileTitle.clear();
        return;
    }
    FileName = chosen;
    FileTitle = QFileInfo(chosen).fileName();
}

FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer)
{
    return std::exchange(fileAnswerer(), std::move(answerer));
}
