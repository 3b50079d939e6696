// The keys the category tree pane's files share: the fixed nodes and new category keys.
#pragma once
#include "controls/CategoryTreeDocument.h"

#include <QString>
#include <QUuid>

namespace CategoryTreeKeys {

inline bool isRootKey(const QString &key) { return CategoryTreeDocument::SameKey(key, CategoryTreeDocument::kRootKey); }

// The root and "Uncategorized": never dragged, never a drop target for a category.
inline bool isFixedKey(const QString &key)
{
    return isRootKey(key) || CategoryTreeDocument::SameKey(key, CategoryTreeDocument::kNoCategoryKey);
}

// A new category key: 25 upper-case hexadecimal digits of a new UUID.
inline QString newCategoryKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toUpper().left(25);
}

} // namespace CategoryTreeKeys
