/*
 * Keeps the menu as a list that is never empty, because element 0 is never removed. The first
 * AddMenuItem fills that element and later ones append, with m_menuItemUsed telling the cases
 * apart. Indexes are positions, so a removal renumbers the entries after it.
 */
#include "mainwindow/SysTrayModel.h"

SysTrayModel::SysTrayModel() { m_entries.append(Entry()); }

int SysTrayModel::AddMenuItem(const QString &caption, const QString &key, bool isDefault)
{
    int index = 0;
    if (m_menuItemUsed) {
        index = int(m_entries.size());
        m_entries.append(Entry());
    } else {
        m_menuItemUsed = true;
    }
    m_entries[index].caption = caption;
    m_entries[index].key = key;
    if (isDefault)
        m_defaultIndex = index;
    return index;
}

bool SysTrayModel::IsValidMenuIndex(int index) const { return index >= 0 && index < m_entries.size(); }

void SysTrayModel::EnableMenuItem(int index, bool enabled)
{
    if (IsValidMenuIndex(index))
        m_entries[index].enabled = enabled;
}

void SysTrayModel::RemoveMenuItem(int index)
{
    if (!IsValidMenuIndex(index))
        return;
    if (index == 0) {
        // The key and m_menuItemUsed stay, so the next AddMenuItem appends instead of refilling
        // this element.
        m_entries[0].caption.clear();
        return;
    }
    for (int j = index + 1; j < m_entries.size(); ++j) {
        m_entries[j - 1].caption = m_entries[j].caption;
        m_entries[j - 1].key = m_entries[j].key;
    }
    m_entries.removeLast();
}

void SysTrayModel::SetDefaultMenuIndex(int index) { m_defaultIndex = IsValidMenuIndex(index) ? index : 0; }

int SysTrayModel::EffectiveDefaultIndex() const { return IsValidMenuIndex(m_defaultIndex) ? m_defaultIndex : -1; }

QString SysTrayModel::FieldText(const QString &text, int fieldChars)
{
    // left() returns the whole text for a negative length, hence the floor of 0. A field of 64
    // keeps 63 characters.
    QString kept = text.left(qMax(fieldChars - 1, 0));
    const qsizetype nul = kept.indexOf(QChar(0));
    if (nul >= 0)
        kept.truncate(nul);
    return kept;
}
