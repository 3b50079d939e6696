#include "core/basSettings.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basINI.h"
#include "platform/apppath.h"
#include "platform/fs.h"
#include "platform/msgbox.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"
#include "core/ErrorTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kLoadLocation = QStringLiteral("Tovrin - basMain.LoadApplicationSettings");

using Field = std::variant<QString Settings::*, int Settings::*, bool Settings::*>;

struct Key {
    QString name;
    Field field;
    bool wordBoolean = false; // written "True"/"False" instead of -1/0
};

// The keys in the order they are written.
const QList<Key> &keys()
{
    static const QList<Key> table = {
        {QStringLiteral("Database"), &Settings::Database},
        {QStringLiteral("ThumbnailWidth"), &Settings::ThumbnailWidth},
        {QStringLiteral("ThumbnailHeight"), &Settings::ThumbnailHeight},
        {QStringLiteral("DeleteCategoryImages"), &Settings::DeleteCategoryImages},
        {QStringLiteral("DeleteSourceFileAfterImport"), &Settings::DeleteSourceFileAfterImport},
        {QStringLiteral("DeleteDatabaseFileAfterExport"), &Settings::DeleteDatabaseFileAfterExport},
        {QStringLiteral("MaintainSymmetry"), &Settings::MaintainSymmetry},
        {QStringLiteral("CompactDatabaseOnExit"), &Settings::CompactDatabaseOnExit},
        {QStringLiteral("ListViewType"), &Settings::ListViewType},
        {QStringLiteral("ExportDirectory"), &Settings::ExportDirectory},
        {QStringLiteral("ImportDirectory"), &Settings::ImportDirectory},
        {QStringLiteral("ReportImageSize"), &Settings::ReportImageSize},
        {QStringLiteral("SlideShowFrameRate"), &Settings::SlideShowFrameRate},
        {QStringLiteral("AutoFitPreviewImage"), &Settings::AutoFitPreviewImage},
        {QStringLiteral("MinimizeOnStartUp"), &Settings::MinimizeOnStartUp},
        {QStringLiteral("RunOnStartUp"), &Settings::RunOnStartUp},
        {QStringLiteral("ResetSeed"), &Settings::ResetSeed, true},
    };
    return table;
}

const Key *findKey(const QString &name)
{
    for (const Key &k : keys())
        if (k.name.compare(name, Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// Converts and stores one value; a bad value raises and leaves the setting as it was.
void assign(Settings &s, const Key &key, const QString &value)
{
    if (auto text = std::get_if<QString Settings::*>(&key.field))
        s.**text = value;
    else if (auto number = std::get_if<int Settings::*>(&key.field))
        s.**number = CLng(Val(value));
    else
        s.*std::get<bool Settings::*>(key.field) = CBool(QVariant(value));
}

QString textForm(const Settings &s, const Key &key)
{
    if (auto text = std::get_if<QString Settings::*>(&key.field))
        return s.**text;
    if (auto number = std::get_if<int Settings::*>(&key.field))
        return QString::number(s.**number);
    const bool b = s.*std::get<bool Settings::*>(key.field);
    if (key.wordBoolean)
        return b ? QStringLiteral("True") : QStringLiteral("False");
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

// The folder the user has been told cannot be written: the settings are then neither written nor
// complained about again for the rest of the run.
QString s_readOnlyFolderTold;
// The same for a settings file that is read-only.
QString s_readOnlyFileTold;
// The catalogue the user has been told cannot be opened at start (missing, a folder).
QString s_unusableCatalogueTold;

// Database as config.ini holds it and the file that names: a setting written relative to the
// program folder is saved as it was written for as long as it names the same file.
QString s_databaseAsWritten;
QString s_databaseNamed;

// The file a Database setting names: a relative one is a file of the program folder, whatever
// folder the program was started from.
QString catalogueFileNamed(const QString &setting)
{
    if (setting.isEmpty() || QDir::isAbsolutePath(setting))
        return setting;
    return QDir(AppPath()).filePath(setting);
}

// A folder whose write permissions the user took away counts as not writable, whatever the
// process's privileges would allow (the catalogue's own rule).
bool folderWritable(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    struct stat st {};
    return ::stat(name.constData(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0
           && ::access(name.constData(), W_OK) == 0;
}

// One box, once per run, naming the folder that cannot be written and what that costs.
void tellProgramFolderReadOnly(const QString &folder)
{
    if (s_readOnlyFolderTold == folder)
        return;
    s_readOnlyFolderTold = folder;
    MsgBox(QStringLiteral("Kalvet cannot write to its program folder \"%1\", so it can neither create its catalogue "
                          "there nor keep its settings.\r\n\r\nOpen or create a catalogue elsewhere from the File "
                          "menu, or give your user account the right to write to that folder.")
               .arg(QDir::toNativeSeparators(folder)),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Program Folder"));
}

// One box, once per run and catalogue, for a catalogue that cannot be opened at start. The setting
// stays as it is: a disk that is not connected now is back at a later start.
void tellCatalogueUnusable(const QString &path)
{
    if (s_unusableCatalogueTold == path)
        return;
    s_unusableCatalogueTold = path;
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    const QString what =
        info.isDir() ? QStringLiteral("a folder") : QStringLiteral("a special file (a pipe or a device)");
    const QString prompt =
        info.exists()
            ? QStringLiteral(
                  "\"%1\" is %2, not a catalogue file, so Kalvet starts without a catalogue.\r\n\r\nTo open a "
                  "catalogue, choose File > Connect to Database; File > New Database makes a new one.")
                  .arg(shown, what)
            : QStringLiteral(
                  "The catalogue \"%1\" cannot be found: the disk or folder that holds it may not be connected "
                  "now, or the file was moved or renamed.\r\n\r\nKalvet starts without a catalogue and keeps "
                  "its setting, so this catalogue opens again at the next start once it is back. To open "
                  "another catalogue now, choose File > Connect to Database.")
                  .arg(shown);
    MsgBox(prompt, vb::vbOKOnly | vb::vbExclamation,
           info.exists() ? QStringLiteral("Not a Catalogue") : QStringLiteral("Catalogue Not Found"));
}

// A settings file whose write permissions the user took away is not written, and they are told
// once what that costs.
bool settingsFileReadOnly(const QString &file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 && ::access(name.constData(), W_OK) == 0)
        return false;
    if (s_readOnlyFileTold != file) {
        s_readOnlyFileTold = file;
        MsgBox(QStringLiteral("Kalvet's settings file \"%1\" is read-only, so the settings of this run are not "
                              "kept.\r\n\r\nMake the file writable if Kalvet is to keep its settings.")
                   .arg(QDir::toNativeSeparators(file)),
               vb::vbOKOnly | vb::vbExclamation, QStringLiteral("Settings File"));
    }
    return true;
}

// Whether the file at path opens as a catalogue; says nothing either way.
bool isCatalogue(const QString &path)
{
    try {
        auto c = db::Connection::open(path);
        return c->tableExists(QStringLiteral("Documents")) && c->tableExists(QStringLiteral("Tree"));
    } catch (const VbError &) {
        return false;
    }
}

// The catalogue data.mdb of the program folder when the settings name none (never when they name
// one that is missing now): a new one when none is there yet, else the one that is there when it
// is a catalogue (a start after a crash before the first exit, or a settings file that was lost or
// damaged, would otherwise leave it unopened).
void applyDatabaseFallback(const StatusAnnouncer &announce)
{
    const QString path = QDir(AppPath()).filePath(QStringLiteral("data.mdb"));
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        if (QFileInfo(path).isFile() && isCatalogue(path))
            g.settings.Database = path;
        else if (QFileInfo::exists(path) && !QFileInfo(path).isFile())
            tellCatalogueUnusable(path);
        return;
    }
    if (!folderWritable(AppPath())) {
        tellProgramFolderReadOnly(AppPath());
        return;
    }
    if (announce)
        announce(QStringLiteral("Creating database, please wait..."));
    if (CreateDatabase(path, true))
        g.settings.Database = path;
}

} // namespace

void LoadApplicationSettings(const StatusAnnouncer &announce)
{
    trapped(kLoadLocation, [&] {
        g.settings = Settings();
        g.settings.ExportDirectory = AppPath();
        g.settings.ImportDirectory = AppPath();
        g.bFirstRun = false;
        s_databaseAsWritten.clear();
        s_databaseNamed.clear();

        if (!QFileInfo::exists(g.sConfigFile)) {
            applyDatabaseFallback(announce);
            g.bFirstRun = true;
            // Written at once, so that a start after a crash still finds its catalogue.
            if (!g.settings.Database.isEmpty())
                SaveApplicationSettings();
            return;
        }

        const QString section = INIGetSection(g.sConfigFile, kSection);
        const QStringList entries = section.isEmpty() ? QStringList() : section.split(QChar(0));
        for (const QString &entry : entries) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            const Key *key = findKey(entry.left(eq));
            if (!key)
                continue;
            // One bad value must not cost the values after it: they would be lost at the next save.
            try {
                assign(g.settings, *key, entry.mid(eq + 1));
            } catch (const VbError &e) {
                // The report names the line that holds the bad value, so that it can be mended.
                ReportError(0, QVariant::fromValue(qlonglong(e.number())),
                            e.description() + QStringLiteral(" in config.ini: ") + entry.left(eq) + QLatin1Char('=')
                                + entry.mid(eq + 1),
                            kLoadLocation);
            }
        }

        s_databaseAsWritten = g.settings.Database;
        g.settings.Database = catalogueFileNamed(g.settings.Database);
        s_databaseNamed = g.settings.Database;
        if (g.settings.Database.isEmpty()) {
            applyDatabaseFallback(announce);
            if (!g.settings.Database.isEmpty())
                SaveApplicationSettings();
        } else if (!QFileInfo(g.settings.Database).isFile()) {
            // Missing now (a disk not connected, a folder renamed for a moment) is not gone: the
            // user is told, the setting is kept and no other catalogue takes its place.
            tellCatalogueUnusable(g.settings.Database);
        }
    });
}

void SaveApplicationSettings()
{
    // The file (the one a link names, when config.ini is a link) is replaced by a new one beside
    // it: a read-only file, or a folder that cannot be written, is named plainly.
    const QString target = WriteThroughTarget(g.sConfigFile);
    if (!target.isEmpty() && settingsFileReadOnly(target))
        return;
    const QString folder = QFileInfo(target.isEmpty() ? g.sConfigFile : target).absolutePath();
    if (QFileInfo(folder).isDir() && !folderWritable(folder)) {
        tellProgramFolderReadOnly(folder);
        return;
    }
    trapped(QStringLiteral("Tovrin - basMain.SaveApplicationSettings"), [&] {
        for (const Key &key : keys()) {
            QString value = textForm(g.settings, key);
            if (key.name == QLatin1String("Database") && !s_databaseNamed.isEmpty() && value == s_databaseNamed)
                value = s_databaseAsWritten;
            if (!INIWriteValue(g.sConfigFile, kSection, key.name, value))
                return;
        }
    });
}
