/*
 * Turns catalogue rows into list view items and hands out the thumbnails still to be made, one row
 * at a time. The composer registers a row's file type, has the row's texts composed through its
 * own lookup methods, then finds the picture positions. Its caches let rows with equal texts share
 * storage, and several lookups compare addresses instead of characters. The queue works on its
 * own: it serves visible rows first, then the rest in the order they were added, and finds rows
 * again by key when they have moved.
 */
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

// Looks among the last few types by address, then among the known types by value, and adds the
// type if both fail. The result refers into m_facts, which grows with new types, so do not hold it
// across another call.
RowComposer::FileTypeFacts &RowComposer::factsOf(const QString &fileType)
{
    // Equal address and length mean the same text without comparing characters. The copy held in
    // m_recent keeps that storage alive, so its address cannot pass to another text.
    for (const Recent &recent : m_recent)
        if (recent.fileType.constData() == fileType.constData() && recent.fileType.size() == fileType.size())
            return m_facts[size_t(recent.facts)];
    int index = m_factsOf.value(fileType, -1);
    if (index < 0) {
        // A type met for the first time: its pictures go into the lists before any row shows them.
        const QString folded = fileType.toCaseFolded();
        // Case is ignored only for this call: "JPG" followed by "jpg" makes two sets of facts but
        // reports one new type.
        if (!m_foldedFileTypes.contains(folded)) {
            m_foldedFileTypes.insert(folded);
            if (m_newFileType && !fileType.isEmpty())
                m_newFileType(fileType);
        }
        FileTypeFacts facts;
        facts.typeText = fileType.toUpper();
        facts.image = !fileType.isEmpty() && IsImageExtension(fileType);
        index = int(m_facts.size());
        m_facts.push_back(facts);
        m_factsOf.insert(fileType, index);
    }
    constexpr size_t kRecent = 8;
    // The oldest of the eight entries makes way for the new one.
    if (m_recent.size() == kRecent)
        m_recent.erase(m_recent.begin());
    m_recent.push_back({fileType, index});
    return m_facts[size_t(index)];
}

QString RowComposer::shared(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const auto known = m_texts.constFind(text);
    if (known != m_texts.cend())
        return *known;
    // A full table stops taking new texts but still serves those it has.
    if (m_texts.size() < kMaxSharedTexts)
        m_texts.insert(text, text);
    return text;
}

// The position is remembered even when it is 0, so the picture must be in the list before its key
// is first asked for.
int RowComposer::designPicture(const ImageList *list, const QString &key)
{
    QHash<QString, int> &known = list == m_small ? m_smallDesign : m_largeDesign;
    const auto found = known.constFind(key);
    return found != known.cend() ? *found : *known.insert(key, key.isEmpty() ? 0 : list->IndexOf(key));
}

int RowComposer::pictureOf(const ImageList *list, const QString &key, int type, bool large)
{
    // A key the type pictures could not fill falls back to the documentation type's picture.
    if (key.isEmpty() || !list)
        return 0;
    int index = 0;
    // A key that is not the type's own picture key is taken as a file type.
    if (key == ItemRowFormat::TypePictureKey(type)) {
        index = designPicture(list, key);
    } else {
        FileTypeFacts &facts = factsOf(key);
        int &position = large ? facts.largePicture : facts.smallPicture;
        // Negative means not looked up yet. A result of 0 is kept too and leads to the fallback
        // below.
        if (position < 0)
            position = list->IndexOf(key);
        index = position;
    }
    return index != 0 ? index : designPicture(list, ItemRowFormat::TypePictureKey(type));
}

bool RowComposer::fileExists(const QString &path) { return FileSystemObject().FileExists(path); }

bool RowComposer::isImage(const QString &fileType) { return factsOf(fileType).image; }

QString RowComposer::typeText(const QString &fileType) { return factsOf(fileType).typeText; }

QString RowComposer::sizeText(const QString &size)
{
    // Rows read one after the other often share the very text of their size.
    if (size.constData() == m_lastSize.constData() && size.size() == m_lastSize.size())
        return m_lastSizeText;
    const auto known = m_sizes.constFind(size);
    QString text;
    if (known != m_sizes.cend()) {
        text = *known;
    } else {
        // Different sizes often read the same ("12.50 KB"): the text is shared as well.
        text = shared(ItemRowFormat::Lookups::sizeText(size));
        if (m_sizes.size() < kMaxSharedTexts)
            m_sizes.insert(size, text);
    }
    m_lastSize = size;
    m_lastSizeText = text;
    return text;
}

QString RowComposer::dimensionsText(qint64 width, qint64 height)
{
    // Values outside 32 bits would collide in the key, so they are formatted without the cache.
    if (width < 0 || height < 0 || width > 0xffffffffLL || height > 0xffffffffLL)
        return ItemRowFormat::Lookups::dimensionsText(width, height);
    // The width takes the upper half, so 800 x 600 and 600 x 800 get different keys.
    const quint64 key = quint64(width) << 32 | quint64(height);
    const auto known = m_dimensions.constFind(key);
    if (known != m_dimensions.cend())
        return *known;
    const QString text = ItemRowFormat::Lookups::dimensionsText(width, height);
    if (m_dimensions.size() < kMaxSharedTexts)
        m_dimensions.insert(key, text);
    return text;
}

QStringList RowComposer::subItems(QString size, QString dimensions, QString type)
{
    // The three texts come shared from the lookups above, so their storage tells them apart.
    const SubItemsKey key{size.constData(), dimensions.constData(), type.constData()};
    const auto known = m_subItems.constFind(key);
    if (known != m_subItems.cend())
        return *known;
    QStringList texts{std::move(size), std::move(dimensions), std::move(type)};
    if (m_subItems.size() < kMaxSharedTexts)
        m_subItems.insert(key, texts);
    return texts;
}

void RowComposer::operator()(const ItemRowFormat::Row &row, ListItem &item, bool &makeThumbnail)
{
    // Every file type is met here first, so its pictures are in the lists before they are looked up.
    if (!row.FileType.isEmpty())
        factsOf(row.FileType);
    ItemRowFormat::Shown shown = ItemRowFormat::Compose(row, *this);
    item.key = row.ID;
    item.text = std::move(shown.name);
    item.tag = std::move(shown.tag);
    item.subItems = subItems(std::move(shown.size), std::move(shown.dimensions), std::move(shown.type));
    item.smallIcon = pictureOf(m_small, shown.smallPicture, row.Type, false);
    // Without large pictures item.icon is left as it was.
    if (m_largePictures)
        item.icon = pictureOf(m_large, shown.largePicture, row.Type, true);
    makeThumbnail = m_largePictures && shown.thumbnail;
}

void ThumbnailQueue::add(int row, const QString &key, qint64 rowid)
{
    // Inserted before the entry is added, so the current size is the new entry's index.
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
    // One pass refreshes the rows of all entries, so later calls can use the quick test above. An
    // entry whose key is gone keeps -1.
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
    // A negative first row means the loop does not run.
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
    // m_next is kept between calls, and the entries before it have all been taken.
    for (; m_next < m_entries.size(); ++m_next) {
        Entry &entry = m_entries[m_next];
        if (entry.taken)
            continue;
        // Taken before its row is looked up, so an entry whose row is gone is counted off as well.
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
