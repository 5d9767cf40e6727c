#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QSqlRecord>
#include <QVariant>

namespace quellix::fyndel {

// The caller's rows, read whole from the database and kept in memory, so the
// grid never touches a connection (which lives on the loading thread) and
// every value reads as one text: the grid shows it, the filter searches it
// and "返回" hands it back, the same on every driver.
class LookUpTable : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Content
    {
        QSqlRecord fields;
        QList<QVariantList> rows;
    };

    explicit LookUpTable(QObject *parent = nullptr);

    void setContent(Content content);
    void clear() { setContent({}); }

    const QSqlRecord &fields() const { return m_content.fields; }
    // Columns of texts and of dates and times: what a typed text can match.
    QList<int> filterableColumns() const;
    QString text(int row, int column) const;

    // A value as the grid shows it: dates as "yyyy-MM-dd", times as
    // "HH:mm:ss", bytes as UTF-8, NULL as the empty text.
    static QString displayText(const QVariant &value);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    Content m_content;
};

} // namespace quellix::fyndel
