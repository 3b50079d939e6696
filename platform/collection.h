// An insertion-ordered keyed collection: the dictionaries and collections the program keeps
// (extension sets, detail values, tooltips). Keys compare exactly or without regard to case.
#pragma once
#include "platform/vberror.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

template <typename T>
class Dictionary {
public:
    enum CompareMode { BinaryCompare = 0, TextCompare = 1 };
    explicit Dictionary(CompareMode mode = BinaryCompare) : m_mode(mode) {}

    CompareMode compareMode() const { return m_mode; }
    int Count() const { return int(m_keys.size()); }
    bool Exists(const QString &key) const { return m_index.contains(fold(key)); }

    // Adds a new entry; a key that is already there raises error 457.
    void Add(const QString &key, const T &item)
    {
        const QString k = fold(key);
        if (m_index.contains(k))
            raiseError(vberr::KeyAlreadyAssociated);
        m_index.insert(k, int(m_keys.size()));
        m_keys.append(key);
        m_items.append(item);
    }

    // The item of a key; a missing key raises error 9 (a collection's "subscript out of range").
    const T &Item(const QString &key) const
    {
        auto it = m_index.constFind(fold(key));
        if (it == m_index.constEnd())
            raiseError(vberr::SubscriptOutOfRange);
        return m_items[*it];
    }
    // The item at a position counted from 1.
    const T &ItemAt(int position) const
    {
        if (position < 1 || position > Count())
            raiseError(vberr::SubscriptOutOfRange);
        return m_items[position - 1];
    }

    void Remove(const QString &key)
    {
        auto it = m_index.constFind(fold(key));
        if (it == m_index.constEnd())
            raiseError(vberr::SubscriptOutOfRange);
        const int pos = *it;
        m_keys.removeAt(pos);
        m_items.removeAt(pos);
        rebuildIndex();
    }
    void RemoveAll()
    {
        m_keys.clear();
        m_items.clear();
        m_index.clear();
    }

    const QStringList &Keys() const { return m_keys; }
    const QList<T> &Items() const { return m_items; }

private:
    QString fold(const QString &key) const { return m_mode == TextCompare ? key.toCaseFolded() : key; }
    void rebuildIndex()
    {
        m_index.clear();
        for (int i = 0; i < m_keys.size(); ++i)
            m_index.insert(fold(m_keys[i]), i);
    }

    CompareMode m_mode;
    QStringList m_keys;
    QList<T> m_items;
    QHash<QString, int> m_index;
};
