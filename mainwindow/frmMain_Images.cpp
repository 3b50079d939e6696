// The window's image lists: pictures from the desktop's icon theme by their standard names, with
// the program's own pictures where the theme has none (or there is no theme at all).
#include "mainwindow/frmMain.h"

#include "platform/imagelist.h"

#include <QDir>
#include <QIcon>

namespace {
// One row of the tables below: the lookup key, the icon-theme name tried first, and the base name
// of the built-in SVG. The pointers own nothing; the tables pass string literals, which live as
// long as the program.
struct Picture {
    const char *key;
    const char *themeName;
    const char *fallback;
};

QIcon themed(const Picture &p)
{
    // The choice is made at this call, so a fallback theme has to be set beforehand. For ROOT,
    // drive-harddisk is tried first and :/images/tree_root.svg serves if no theme supplies it.
    return QIcon::fromTheme(QString::fromLatin1(p.themeName),
                            QIcon(QStringLiteral(":/images/%1.svg").arg(QString::fromLatin1(p.fallback))));
}

// Table order becomes list order, so moving an entry changes its number for code that goes by
// position.
void fill(ImageList *list, std::initializer_list<Picture> pictures)
{
    for (const Picture &p : pictures)
        list->Add(QString::fromLatin1(p.key), themed(p));
}
} // namespace

// Has to run before WireItemList, which hands two of these lists to the item list. The window is
// each list's parent and frees it.
void frmMain::BuildImageLists()
{
    // Desktops without a theme of their own still get Breeze's pictures when it is installed.
    if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == QLatin1String("hicolor")) {
        for (const QString &dir : QIcon::themeSearchPaths())
            if (QDir(dir + QStringLiteral("/breeze")).exists()) {
                QIcon::setFallbackThemeName(QStringLiteral("breeze"));
                // The theme is set by name, not by path, so one hit is enough.
                break;
            }
    }

    imlTools = new ImageList(QSize(24, 24), this);
    imlTools->setObjectName(QStringLiteral("imlTools"));
    // ADDIMAGE is number 1 and SEARCH number 13; APPRAISALCATEGORIES, number 14, gets no greyed
    // twin. A tool inserted before SEARCH would push SEARCH out of the greyed list.
    fill(imlTools, {{"ADDIMAGE", "document-new", "tool_addimage"},
                    {"ADDSUBCATEGORY", "list-add", "tool_addsubcategory"},
                    {"ADDCATEGORY", "folder-new", "tool_addcategory"},
                    {"DELETE", "edit-delete", "tool_delete"},
                    {"PREVIEWIMAGE", "document-open", "tool_previewimage"},
                    {"PREFS", "preferences-system", "tool_prefs"},
                    {"SLIDESHOW", "media-playback-start", "tool_slideshow"},
                    {"NAMEWIZARD", "insert-text", "tool_namewizard"},
                    {"COPY", "edit-copy", "tool_copy"},
                    {"REPORTS", "document-print-preview", "tool_reports"},
                    {"EDITIMAGE", "accessories-text-editor", "tool_editimage"},
                    {"PASTE", "edit-paste", "tool_paste"},
                    {"SEARCH", "edit-find", "tool_search"},
                    {"APPRAISALCATEGORIES", "accessories-calculator", "tool_appraisal"}});

    // The greyed pictures of the first 13, without keys, in the same order.
    imlToolsDisabled = new ImageList(imlTools->ImageSize(), this);
    imlToolsDisabled->setObjectName(QStringLiteral("imlToolsDisabled"));
    for (int i = 1; i <= 13; ++i) {
        // Positions count from 1. The Disabled mode yields the grey rendering, and wrapping it in
        // a new icon makes grey its normal look.
        const QPixmap grey = imlTools->Item(i).pixmap(imlTools->ImageSize(), QIcon::Disabled);
        imlToolsDisabled->Add(QString(), QIcon(grey));
    }

    imlTree = new ImageList(QSize(16, 16), this);
    imlTree->setObjectName(QStringLiteral("imlTree"));
    fill(imlTree, {{"OPENFOLDER", "folder-open", "tree_openfolder"},
                   {"CLOSEDFOLDER", "folder", "tree_closedfolder"},
                   {"ROOT", "drive-harddisk", "tree_root"}});

    // Stars are drawn in the program's own colours on every desktop.
    imlMain = new ImageList(QSize(16, 16), this);
    imlMain->setObjectName(QStringLiteral("imlMain"));
    imlMain->Add(QStringLiteral("STARON"), QIcon(QStringLiteral(":/images/star_on.svg")));
    imlMain->Add(QStringLiteral("STAROFF"), QIcon(QStringLiteral(":/images/star_off.svg")));

    imlThumbnails = new ImageList(QSize(48, 48), this);
    imlThumbnails->setObjectName(QStringLiteral("imlThumbnails"));
    // These five must stay first and stay five: an item load removes pictures from the end until 5
    // are left, so a sixth one here would be lost.
    fill(imlThumbnails, {{"BOOK", "accessories-dictionary", "type_book"},
                         {"VIDEO", "video-x-generic", "type_video"},
                         {"CATALOG", "x-office-address-book", "type_catalog"},
                         {"TECHNICAL", "x-office-document", "type_technical"},
                         {"LINK", "text-html", "type_link"}});

    imlSmallIcons = new ImageList(QSize(16, 16), this);
    imlSmallIcons->setObjectName(QStringLiteral("imlSmallIcons"));
    // The keys match imlThumbnails but the order differs: TECHNICAL is 1 here and 4 there, so a
    // position in one list does not fit the other.
    fill(imlSmallIcons, {{"TECHNICAL", "x-office-document", "type_technical"},
                         {"BOOK", "accessories-dictionary", "type_book"},
                         {"VIDEO", "video-x-generic", "type_video"},
                         {"LINK", "text-html", "type_link"},
                         {"CATALOG", "x-office-address-book", "type_catalog"}});
}
