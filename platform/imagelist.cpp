/*
 * Keeps pictures and their keys in two lists that grow and shrink together, so one position
 * addresses both. Callers count positions from 1 and the lists count from 0, so access by position
 * checks the range and then subtracts 1. Position 0 stays free to mean that a key was not found.
 */
#include "platform/imagelist.h"

#include "platform/vberror.h"

namespace {
// The common controls' own error numbers for image lists.
constexpr long IndexOutOfBounds = 35600;
constexpr long ElementNotFound = 35601;
constexpr long KeyNotUnique = 35602;
} // namespace

ImageList::ImageList(QSize imageSize, QObject *parent) : QObject(parent), m_size(imageSize) {}

int ImageList::Add(const QString &key, const QIcon &picture)
{
    // Several pictures may go without a key: an empty one is not checked for duplicates.
    if (!key.isEmpty() && IndexOf(key) != 0)
        raiseError(KeyNotUnique, QStringLiteral("Key is not unique in collection"));
    m_icons.append(picture);
    m_keys.append(key);
    return Count();
}

void ImageList::Remove(int index)
{
    if (index < 1 || index > Count())
        raiseError(IndexOutOfBounds, QStringLiteral("Index out of bounds"));
    m_icons.removeAt(index - 1);
    m_keys.removeAt(index - 1);
}

void ImageList::Clear()
{
    m_icons.clear();
    m_keys.clear();
}

int ImageList::IndexOf(const QString &key) const
{
    // Pictures without a key are stored with an empty one, and a search for it must not find them.
    if (key.isEmpty())
        return 0;
    for (int i = 0; i < m_keys.size(); ++i)
        if (m_keys[i].compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

QIcon ImageList::Item(int index) const
{
    if (index < 1 || index > Count())
        raiseError(ElementNotFound, QStringLiteral("Element not found"));
    return m_icons[index - 1];
}

QIcon ImageList::Item(const QString &key) const
{
    const int index = IndexOf(key);
    if (index == 0)
        raiseError(ElementNotFound, QStringLiteral("Element not found"));
    return m_icons[index - 1];
}

QString ImageList::Key(int index) const
{
    if (index < 1 || index > Count())
        raiseError(ElementNotFound, QStringLiteral("Element not found"));
    return m_keys[index - 1];
}
