#pragma once

#include "stock/transfers/TransferPrices.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;

namespace quellix {

// "设置产品调拨单价" (function 436): the chain's common transfer price of
// each product and the shops' own prices, five shops at a time; an edit
// goes to the server at once.
class Tfm_Store_AllotPriceSetting : public QDialog
{
    Q_OBJECT

public:
    Tfm_Store_AllotPriceSetting(TransferPrices &prices, bool shopsFollowCommon, QWidget *parent = nullptr);

    bool Load();
    // The in/out flag is setting 419's value.
    static void Execute(TransferPrices &prices, bool &shopsFollowCommon, QWidget *parent = nullptr);

    bool ShopsFollowCommon() const;
    QTableWidget *Grid() const { return m_grid; }
    QComboBox *Categories() const { return m_cate; }
    QPushButton *NextGroup() const { return m_next; }
    QLabel *GroupLabel() const { return m_groupLabel; }
    QLabel *ModeLabel() const { return m_modeLabel; }
    QCheckBox *FollowBox() const { return m_follow; }
    void ShowGroup(int group);
    // Column 5 is the common price, 6.. the shops of the group.
    static constexpr int kFirstPriceColumn = 5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The product columns and the common price stay in place while the
    // shop columns scroll: a second view over the same rows lies on them.
    void freezeColumns();
    void placeFrozen();
    void fill();
    void cellEdited(int row, int column);

    TransferPrices &m_prices;
    int m_group = 0;
    QList<int> m_shown;         // product indexes by row
    QList<int> m_columnShops;   // shop id by price column
    QComboBox *m_cate;
    QTableWidget *m_grid;
    QTableView *m_frozen = nullptr;
    QPushButton *m_prior, *m_next;
    QLabel *m_groupLabel, *m_modeLabel;
    QCheckBox *m_follow;
    bool m_filling = false;
};

} // namespace quellix
