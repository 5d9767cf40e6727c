#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quellix {

// One entry of a pick list: the text a person chooses and the number behind it
// (a row key, a pay mode, a kind).
struct PickItem
{
    QString text;
    int id = 0;
    bool operator==(const PickItem &) const = default;
};

// The entries of a drop-down or picker: display text plus id, in the order they
// were appended. Every module fills its pickers through this one type; fillers
// append and never clear, so a caller can put its own entries first.
class PickList
{
public:
    void append(const QString &text, int id) { m_items.append(PickItem{text, id}); }
    void clear() { m_items.clear(); }

    int count() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    const PickItem &at(int index) const { return m_items.at(index); }
    QString text(int index) const { return m_items.at(index).text; }
    int id(int index) const { return m_items.at(index).id; }

    // Position of the first entry with this id; -1 when none.
    int indexOfId(int id) const
    {
        for (int i = 0; i < m_items.size(); ++i)
            if (m_items[i].id == id)
                return i;
        return -1;
    }
    QStringList texts() const
    {
        QStringList result;
        result.reserve(m_items.size());
        for (const PickItem &item : m_items)
            result << item.text;
        return result;
    }
    QList<int> ids() const
    {
        QList<int> result;
        result.reserve(m_items.size());
        for (const PickItem &item : m_items)
            result << item.id;
        return result;
    }
    const QList<PickItem> &items() const { return m_items; }

    QList<PickItem>::const_iterator begin() const { return m_items.begin(); }
    QList<PickItem>::const_iterator end() const { return m_items.end(); }

private:
    QList<PickItem> m_items;
};

} // namespace quellix
