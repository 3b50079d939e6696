// Kalvet in a program folder of its own: a copy of the program as tests run it, its settings and switch
// files, its own user folders and the tooltip library registered for them, as an installer would.
#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace bench {

struct ProgramFolder {
    QString folder;
    QProcessEnvironment env;

    // bin: the build's program folder. configIni: the text of config.ini. updateChecks: what the
    // first-run switch file says of the update checks (the set-up windows are never shown).
    bool prepare(const QString &bin, const QString &folder, const QByteArray &configIni, bool updateChecks);
    QString program() const;
    // The message boxes the program showed (it records them instead of waiting for a user).
    QString boxes() const;
};

bool writeFile(const QString &path, const QByteArray &bytes);

} // namespace bench
