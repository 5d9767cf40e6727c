#pragma once

#include "sale/SaleItemPickList.h"

#include <QDialog>

class QLabel;
class QTableWidget;

namespace quellix {

class DbConnection;

// The quick item picker ("商品选择" / "服务选择"): searches codes, names and
// short codes of the sellable items of one kind as the operator types.
class TfrmFastSelItem : public QDialog
{
    Q_OBJECT

public:
    TfrmFastSelItem(DbConnection &db, bool product, QWidget *parent = nullptr);

    // Runs the search for the key; the number of rows found.
    int Search(const QString &key);
    int ChosenID() const { return m_chosen; }
    QString Key() const;
    QTableWidget *Grid() const { return m_grid; }

    // The id of the item chosen, or 0.
    static int Execute(DbConnection &db, const QString &key, bool product, QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose();

    DbConnection &m_db;
    bool m_product;
    std::vector<SaleItemPickList::Row> m_rows;
    QLabel *m_keyLabel = nullptr;
    QTableWidget *m_grid = nullptr;
    int m_chosen = 0;
};

} // namespace quellix
