#pragma once

#include <QList>
#include <QSortFilterProxyModel>

namespace quellix::fyndel {

// The look-up list's filter: keeps the rows where any text or date column,
// as the grid shows it, contains the typed text, compared without case. The text is only ever compared as a
// plain string, so quotes, '%' or '*' in it mean themselves.
class ListFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ListFilterProxy(QObject *parent = nullptr);

    // The source columns the filter looks at (texts and dates).
    void setTextColumns(QList<int> columns);
    // An empty text, or no text column, shows every row.
    void setFilterText(const QString &text);
    QString filterText() const { return m_text; }

    // Rows are numbered as shown, not by their place in the unfiltered list.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<int> m_textColumns;
    QString m_text;
};

} // namespace quellix::fyndel
