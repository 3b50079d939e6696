#include "core/basSettings.h"

#include "core/Globals.h"
#include "core/basDatabase.h"
#include "core/basError.h"
#include "core/basINI.h"
#include "platform/apppath.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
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

// A new data.mdb in the program folder, only when none is there yet.
void applyDatabaseFallback(QLabel *statusLabel)
{
    const QString path = QDir(AppPath()).filePath(QStringLiteral("data.mdb"));
    if (QFileInfo::exists(path))
        return;
    if (statusLabel) {
        statusLabel->setText(QStringLiteral("Creating database, please wait..."));
        statusLabel->repaint();
    }
    if (CreateDatabase(path, true))
        g.settings.Database = path;
}

} // namespace

void LoadApplicationSettings(QLabel *statusLabel)
{
    try {
        g.settings = Settings();
        g.settings.ExportDirectory = AppPath();
        g.settings.ImportDirectory = AppPath();
        g.bFirstRun = false;

        if (!QFileInfo::exists(g.sConfigFile)) {
            applyDatabaseFallback(statusLabel);
            g.bFirstRun = true;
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

        if (g.settings.Database.isEmpty() || !QFileInfo(g.settings.Database).isFile())
            applyDatabaseFallback(statusLabel);
    } catch (const VbError &e) {
        ReportError(e, kLoadLocation);
    }
}

void SaveApplicationSettings()
{
    try {
        for (const Key &key : keys())
            if (!INIWriteValue(g.sConfigFile, kSection, key.name, textForm(g.settings, key)))
                return;
    } catch (const VbError &e) {
        ReportError(e, QStringLiteral("Tovrin - basMain.SaveApplicationSettings"));
    }
}
