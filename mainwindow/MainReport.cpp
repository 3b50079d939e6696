// The HTML inventory report: one page for a category, several categories or the whole catalogue,
// with each item's fields, pictures, stars, figures and net gain, then the inventory totals. The
// page and its pictures live in the private temporary folder until the window unloads.
#include "mainwindow/MainReport.h"

#include "core/ReportRows.h"
#include "mainwindow/ReportPage.h"

#include "core/Globals.h"
#include "core/basCatalogue.h"
#include "core/basDatabase.h"
#include "core/basDatabaseItems.h"
#include "core/DocumentItem.h"
#include "core/ErrorTrap.h"
#include "core/basImage.h"
#include "core/basMain.h"
#include "core/basPublic.h"
#include "dialogs/frmReports.h"
#include "controls/CategoryTree.h"
#include "platform/fs.h"
#include "platform/modal.h"
#include "platform/msgbox.h"
#include "platform/pointer.h"
#include "platform/shell.h"
#include "platform/statusbar.h"
#include "platform/vbconv.h"
#include "platform/vberror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStringEncoder>
#include <QTreeWidget>
#include <QUrl>
#include <cmath>
#include <limits>

namespace {

constexpr int kShowNormal = 1;
constexpr int kMinimumAttachmentSize = 75;

QString Money(Currency amount) { return FormatMoney(QVariant::fromValue(amount)); }

// A stored extension reduced to letters and digits, so that it can only name a file in our folder.
QString SafeExtension(const QString &fileType)
{
    QString ext;
    for (QChar ch : fileType)
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            ext += ch;
    return ext;
}

// The report width as read from the settings: a hand-edited config.ini may hold 0, a negative or a
// huge value, so it is kept to a sensible range, as the thumbnail sizes are.
int ReportImageLimit() { return std::clamp(g.settings.ReportImageSize, 16, 4096); }

// A picture keeps its size up to the report width; a wider one is fitted into the square.
void FitReportPicture(int width, int height, int &outWidth, int &outHeight)
{
    outWidth = width;
    outHeight = height;
    const int limit = ReportImageLimit();
    if (width > limit)
        GetImageResizeCoordinates(width, height, limit, limit, outWidth, outHeight);
}

// The tree's nodes as the report dialog lists them: in the order the tree was built, every level.
void AppendReportCategories(const QTreeWidgetItem *node, const QTreeWidgetItem *selected, QList<ReportCategory> &out)
{
    out.append({CategoryTree::NodeKey(node), node->text(0), node == selected});
    for (int i = 0; i < node->childCount(); ++i)
        AppendReportCategories(node->child(i), selected, out);
}

QList<ReportCategory> ReportCategories(const QTreeWidget *tree)
{
    QList<ReportCategory> categories;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        AppendReportCategories(tree->topLevelItem(i), tree->currentItem(), categories);
    return categories;
}

// Deletes a file of ours in the temporary folder when it exists, even a read-only one.
void DeleteIfPresent(const FileSystemObject &fs, const QString &path)
{
    if (fs.FileExists(path))
        fs.DeleteFile(path, true);
}

} // namespace

MainReport::MainReport(QWidget *window, QTreeWidget *tree, const QPixmap &star, std::function<QLabel *()> status)
    : m_window(window), m_tree(tree), m_status(std::move(status))
{
    picImage = new QLabel(window);
    picImage->setObjectName(QStringLiteral("picImage"));
    picImage->setPixmap(star);
    picImage->setFixedSize(16, 16);
    picImage->hide();
}

MainReport::~MainReport() = default;

void MainReport::StartReportImages()
{
    oReportImages = std::make_unique<Dictionary<QString>>(Dictionary<QString>::TextCompare);
}

bool MainReport::ChooseScope(bool bAskScope, ReportScope &scope)
{
    QTreeWidgetItem *selected = m_tree->currentItem();
    if (!bAskScope && selected) {
        const QString key = CategoryTree::NodeKey(selected);
        if (key.compare(QLatin1String("ROOT"), Qt::CaseInsensitive) == 0) {
            scope.allItems = true;
        } else {
            // Only the category's own items, not those of its sub-categories.
            scope.storedCategories << StoredCategoryOf(key);
        }
        return true;
    }
    auto *dialog = new frmReports(ReportCategories(m_tree), m_window);
    RunModal(*dialog);
    if (g.bCancelled) {
        UnloadForm(dialog);
        return false;
    }
    scope = dialog->scope();
    UnloadForm(dialog);
    return true;
}

void MainReport::RunReports(bool bAskScope)
{
    if (!CatalogueIsOpen())
        return;

    QLabel *status = m_status ? m_status() : nullptr;
    QString page;
    // A run that fails leaves no page behind: the reserved name goes with it.
    const auto dropPage = [&page] {
        if (!page.isEmpty())
            QFile::remove(page);
    };
    const bool ran = trappedRan(QStringLiteral("Tovrin - frmMain.RunReports"), [&] {
        ReportScope scope;
        if (!ChooseScope(bAskScope, scope))
            return;

        m_window->repaint();
        FileSystemObject fs;
        const QString tempFolder = fs.GetSpecialFolder(FileSystemObject::TemporaryFolder);
        page = GetUniqueFileName(QStringLiteral(".html"), false, QString());
        if (page.isEmpty())
            return; // reported by GetUniqueFileName
        SetHourglassPointer();
        if (status)
            status->setText(QStringLiteral("Generating report, please wait..."));

        const std::vector<ReportRow> rows = ReadReportItems(scope);
        if (rows.empty()) {
            QFile::remove(page); // the reserved name: no report, no file
            MsgBox(QStringLiteral("There are no images available in ") + kProductName + QLatin1Char('.'),
                   vb::vbExclamation, QStringLiteral("Report"));
            if (status)
                status->clear();
            SetDefaultPointer();
            return;
        }

        if (!oReportImages)
            StartReportImages();
        const auto registerFile = [&](const QString &path) {
            if (fs.FileExists(path) && !oReportImages->Exists(path))
                oReportImages->Add(path, page);
        };

        const QString starPath = fs.BuildPath(tempFolder, QStringLiteral("star.bmp"));
        DeleteIfPresent(fs, starPath);
        {
            // The star on white: a bitmap keeps no transparency.
            QImage star(16, 16, QImage::Format_RGB32);
            star.fill(Qt::white);
            QPainter painter(&star);
            painter.drawPixmap(0, 0, picImage->pixmap());
            painter.end();
            star.save(starPath, "BMP");
        }
        registerFile(starPath);

        ReportTotals totals;
        totals.allItems = scope.allItems;
        totals.now = FormatGeneralDate(QDateTime::currentDateTime());
        std::vector<ReportPageItem> items;
        items.reserve(rows.size());
        QElapsedTimer sincePainted;
        sincePainted.start();
        // A large report takes a while: the window paints its progress between steps (input waits).
        const auto letWindowPaint = [&sincePainted] {
            if (sincePainted.elapsed() >= 40) {
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                sincePainted.restart();
            }
        };
        for (const ReportRow &row : rows) {
            ReportPageItem item;
            item.row = row;
            const int type = row.type;
            const bool webLink = type == dtWebLink;
            if (status)
                status->setText(QStringLiteral("Generating report (") + row.title
                                + QStringLiteral("), please wait..."));
            letWindowPaint();
            if (!webLink && !row.sold)
                totals.inventory = AddAmounts(totals.inventory, InventoryValue(row.purchasePrice, row.quantity));

            item.categoryName = QStringLiteral("Uncategorized");
            const QTreeWidgetItem *node =
                CategoryTree::FindNode(m_tree, row.category.isEmpty() ? QStringLiteral("NOCATEGORY") : row.category);
            if (node)
                item.categoryName = node->text(0);

            // The attached file: a copy of a picture, or the icon of its file type.
            if (row.fileDataLength > 0 || !row.fileLocation.isEmpty()) {
                const QString ext = SafeExtension(row.fileType);
                QString pictureFile;
                int width = 0, height = 0;
                if (IsImageExtension(ext)) {
                    const QString requested = GetUniqueFileName(QLatin1Char('.') + ext, false, QString());
                    QString destination = requested;
                    bool isLink = false;
                    const bool exported =
                        !requested.isEmpty() && ExportFile(row.id, destination, width, height, isLink);
                    if (exported && !isLink && destination == requested) {
                        if (width <= 0 || height <= 0) {
                            // A referenced file copied here: ExportFile knows no stored size for it.
                            QString e;
                            qint64 size = 0;
                            float w = 0, h = 0;
                            GetFileProperties(requested, e, size, w, h);
                            width = int(RoundHalfEven(w));
                            height = int(RoundHalfEven(h));
                        }
                        FitReportPicture(width, height, width, height);
                        width = std::max(width, kMinimumAttachmentSize);
                        height = std::max(height, kMinimumAttachmentSize);
                        registerFile(requested);
                        if (fs.FileExists(requested))
                            pictureFile = requested;
                    } else if (!requested.isEmpty()) {
                        QFile::remove(requested); // only the name we reserved; the item's own file is left alone
                    }
                } else {
                    const QPixmap icon = GetTypeIcon(QLatin1Char('.') + ext, SHGFI_LARGEICON);
                    if (!icon.isNull()) {
                        // A file without a type still gets a name of its own ("-" is never part of a type).
                        const QString iconPath = fs.BuildPath(
                            tempFolder, (ext.isEmpty() ? QStringLiteral("no-type") : ext) + QStringLiteral(".ico"));
                        DeleteIfPresent(fs, iconPath);
                        icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation).save(iconPath, "ICO");
                        registerFile(iconPath);
                        if (fs.FileExists(iconPath)) {
                            pictureFile = iconPath;
                            width = 32;
                            height = 32;
                        }
                    }
                }
                if (!pictureFile.isEmpty())
                    item.attachment = {fs.GetFileName(pictureFile), width, height};
            }

            // The item's picture, always saved as ".jpg" whatever its format.
            if (row.iconDataLength > 0) {
                const QString metaPath = GetUniqueFileName(QStringLiteral(".jpg"), false, QString());
                if (!metaPath.isEmpty() && ExtractReportPicture(row.id, metaPath)) {
                    QString e;
                    qint64 size = 0;
                    float w = 0, h = 0;
                    GetFileProperties(metaPath, e, size, w, h);
                    registerFile(metaPath);
                    int width = 0, height = 0;
                    FitReportPicture(int(RoundHalfEven(w)), int(RoundHalfEven(h)), width, height);
                    item.picture = {fs.GetFileName(metaPath), width, height};
                } else if (!metaPath.isEmpty()) {
                    QFile::remove(metaPath);
                }
            }

            if (!webLink && row.sold)
                item.netGain = CalculateNetGain(row.purchasePrice, row.sellPrice);
            items.push_back(std::move(item));
        }

        // ---- Totals ----
        totals.today = FormatShortDate(QDate::currentDate());
        if (!scope.allItems)
            totals.catalogue = CatalogueInventoryValue(letWindowPaint);

        // ---- The page ----
        {
            QFile file(page);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                raiseError(vberr::PermissionDenied, file.errorString());
            // The system's code page, which is UTF-8 here; the head says so, so browsers read it right.
            QStringEncoder encode(QStringEncoder::System);
            const QByteArray bytes = encode(ReportHtml(items, totals));
            if (file.write(bytes) != bytes.size())
                raiseError(vberr::DiskFull, file.errorString());
        }
        if (fs.FileExists(page))
            OpenHyperlinkInBrowser(page, m_window, kShowNormal);
        if (status)
            status->clear();
        SetDefaultPointer();
    });
    if (!ran)
        dropPage();
}

QString MainReport::CalculateNetGain(Currency purchasePrice, Currency sellPrice)
{
    return trappedOr(QStringLiteral("Tovrin - frmMain.CalculateNetGain"), QString(), [&] {
        qint64 difference = 0;
        if (__builtin_sub_overflow(sellPrice.raw, purchasePrice.raw, &difference))
            raiseError(vberr::Overflow, QStringLiteral("Overflow"));
        return Money(Currency::fromRaw(difference));
    });
}

void MainReport::DeleteReportImages()
{
    trapped(QStringLiteral("Tovrin - frmMain.DeleteReportImages"), [this] {
        if (oReportImages) {
            FileSystemObject fs;
            const QStringList pictures = oReportImages->Keys();
            const QList<QString> pages = oReportImages->Items();
            for (int i = 0; i < pictures.size(); ++i) {
                DeleteIfPresent(fs, pictures[i]);
                DeleteIfPresent(fs, pages[i]);
            }
        }
        oReportImages.reset();
    });
}
