#pragma once

#include "stock/transfers/TransferRequests.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "添加产品项目到调拨请求单": the warehouse's products of one category with
// the quantity this request asks of each; adding merges them into the request.
class Tfm_ProductAllotRequestAppendItems : public QDialog
{
    Q_OBJECT

public:
    Tfm_ProductAllotRequestAppendItems(TransferRequests &requests, const RequestReady *ready, AllotRequest &request,
                                       QWidget *parent = nullptr);

    QComboBox *Categories() const { return m_cate; }
    QTableWidget *Grid() const { return m_grid; }
    QPushButton *AddButton() const { return m_add; }
    void ChooseCategory(int index);
    void Add();

private:
    void fill();
    void amountEdited(int row, int column);

    const RequestReady *m_ready;
    AllotRequest &m_request;
    QList<WarehouseProduct> m_rows;
    QList<double> m_amounts;
    QComboBox *m_cate;
    QTableWidget *m_grid;
    QLabel *m_sum;
    QPushButton *m_add;
    bool m_filling = false;
};

} // namespace quellix
