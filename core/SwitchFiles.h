// The program's two small switch files in the program folder: kalvetsetup.txt (skip the
// introduction; check for updates when started) and StartInfoReq.txt (show the quick-start window
// at start-up). The set-up windows and the main window read and write them only through here, so
// both read a damaged file the same way.
#pragma once
#include <QString>

QString SetupSwitchesPath();
QString StartInfoPath();

// "True" or "False".
QString TruthText(bool value);
// A field read as a truth value: "True" or "False" in any letter case, or a number (zero False,
// any other True). False, with `value` untouched, when it does not read as one.
bool ReadTruthValue(const QString &text, bool &value);

// Creates the file empty when it is not there. A file that is there, even an unreadable one, is
// never truncated.
void EnsureSwitchFile(const QString &path);

// Reads kalvetsetup.txt (created empty when missing) line by line: each line sets introCheck from
// its first ";"-separated field and updatesCheck from its second, so the last line wins. A field
// that does not read as a truth value leaves its switch as it was; the line's other field still
// counts. An empty file changes nothing.
void ReadSetupSwitches(bool &introCheck, bool &updatesCheck);
// Why a switch file could not be written: an error number and description for the reporter.
struct SwitchFileError {
    long number = 0;
    QString description;
};

// Replaces kalvetsetup.txt with the one line "<intro>;<updates>" CR LF. False when it could not
// be written (`error` then says why); the old file then stays as it was.
bool WriteSetupSwitches(bool introCheck, bool updatesCheck, SwitchFileError *error = nullptr);

// Reads StartInfoReq.txt: blank lines are skipped, every other line sets startInfo, so the last
// one wins. False when the file cannot be opened or a line does not read as a truth value: the
// reading stops there and startInfo keeps what the earlier lines set.
bool ReadStartInfo(bool &startInfo);
// Replaces StartInfoReq.txt with `line` followed by CR LF. False when it could not be written
// (`error` then says why).
bool WriteStartInfo(const QString &line, SwitchFileError *error = nullptr);
