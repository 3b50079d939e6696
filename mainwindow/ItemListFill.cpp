#include "mainwindow/ItemListFill.h"

#include "core/basImage.h"
#include "core/basPublic.h"
#include "platform/fs.h"
#include "platform/imagelist.h"
#include "platform/listview.h"

namespace ItemListFill {

namespace {
// Enough for every size, dimension and type text a catalogue repeats; rarer texts are kept as made.
constexpr int kMaxSharedTexts = 4096;
} // namespace

RowComposer::RowComposer(const ImageList *smallIcons, const ImageList *thumbnails, bool largePictures,
                         std::function<void(const QString &)> newFileType)
    : m_small(smallIcons), m_large(thumbnails), m_largePictures(largePictures), m_newFileType(std::move(newFileType))
{
}

QString RowComposer::shared(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const auto known = m_texts.constFind(text);
    if (known != m_texts.cend())
        return *known;
    if (m_texts.size() < kMaxSharedTexts)
        m_texts.insert(text, text);
    return text;
}

int RowComposer::pictureOf(const ImageList *list, QHash<QString, int> &known, const QString &key, int type)
{
    // A key the icon pass could not fill falls back to the type picture.
    if (key.isEmpty() || !list)
        return 0;
    const auto position = [&](const QString &k) {
        const auto found = known.constFind(k);
        return found != known.cend() ? *found : *known.insert(k, list->IndexOf(k));
    };
    const int index = position(key);
    return index != 0 ? index : position(ItemRowFormat::TypePictureKey(type));
}

bool RowComposer::isImageType(const QString &fileType)
{
    const auto known = m_imageTypes.constFind(fileType);
    return known != m_imageTypes.cend() ? *known : *m_imageTypes.insert(fileType, IsImageExtension(fileType));
}

QString RowComposer::sizeText(qint64 bytes)
{
    const auto known = m_sizes.constFind(bytes);
    if (known != m_sizes.cend())
        return *known;
    // Different sizes often read the same ("12.50 KB"): the text is shared as well.
    const QString text = shared(FormatFileSize(bytes));
    if (m_sizes.size() < kMaxSharedTexts)
        m_sizes.insert(bytes, text);
    return text;
}

QString RowComposer::typeText(const QString &fileType)
{
    const auto known = m_typeTexts.constFind(fileType);
    if (known != m_typeTexts.cend())
        return *known;
    const QString text = fileType.toUpper();
    if (m_typeTexts.size() < kMaxSharedTexts)
        m_typeTexts.insert(fileType, text);
    return text;
}

void RowComposer::operator()(const ItemRowFormat::Row &row, ListItem &item, bool &makeThumbnail)
{
    if (!row.FileType.isEmpty() && !m_fileTypes.contains(row.FileType)) {
        m_fileTypes.insert(row.FileType);
        const QString folded = row.FileType.toCaseFolded();
        if (!m_foldedFileTypes.contains(folded)) {
            m_foldedFileTypes.insert(folded);
            if (m_newFileType)
                m_newFileType(row.FileType);
        }
    }
    const ItemRowFormat::Shown shown = ItemRowFormat::Compose(
        row, [](const QString &p) { return FileSystemObject().FileExists(p); },
        [this](const QString &t) { return isImageType(t); }, [this](qint64 bytes) { return sizeText(bytes); },
        [this](const QString &t) { return typeText(t); });
    item.key = row.ID;
    item.text = shown.name;
    // The size and type texts come shared already; the tag is a path or one fixed text.
    item.tag = shown.tag;
    item.subItems = {shown.size, shared(shown.dimensions), shown.type};
    item.smallIcon = pictureOf(m_small, m_smallPositions, shown.smallPicture, row.Type);
    if (m_largePictures)
        item.icon = pictureOf(m_large, m_largePositions, shown.largePicture, row.Type);
    makeThumbnail = m_largePictures && shown.thumbnail;
}

void ThumbnailQueue::add(int row, const QString &key, qint64 rowid)
{
    m_byKey.insert(key, int(m_entries.size()));
    m_entries.push_back({key, rowid, row, false});
    ++m_left;
}

int ThumbnailQueue::rowOf(const ListView *list, Entry &entry)
{
    if (entry.row >= 0 && list->Key(entry.row) == entry.key)
        return entry.row;
    // The rows moved since: find them all again, once.
    for (Entry &e : m_entries)
        e.row = -1;
    for (int row = 0; row < list->Count(); ++row) {
        const auto found = m_byKey.constFind(list->Key(row));
        if (found != m_byKey.cend())
            m_entries[size_t(*found)].row = row;
    }
    return entry.row;
}

void ThumbnailQueue::take(Entry &entry)
{
    entry.taken = true;
    --m_left;
}

bool ThumbnailQueue::takeNext(const ListView *list, int &row, qint64 &rowid)
{
    if (m_left == 0)
        return false;
    const auto [first, last] = list->VisibleRows();
    for (int r = first; r >= 0 && r <= last; ++r) {
        const auto found = m_byKey.constFind(list->Key(r));
        if (found == m_byKey.cend())
            continue;
        Entry &entry = m_entries[size_t(*found)];
        if (entry.taken)
            continue;
        entry.row = r;
        take(entry);
        row = r;
        rowid = entry.rowid;
        return true;
    }
    for (; m_next < m_entries.size(); ++m_next) {
        Entry &entry = m_entries[m_next];
        if (entry.taken)
            continue;
        take(entry);
        const int now = rowOf(list, entry);
        if (now < 0)
            continue; // its row went from the list
        row = now;
        rowid = entry.rowid;
        ++m_next;
        return true;
    }
    return false;
}

} // namespace ItemListFill
