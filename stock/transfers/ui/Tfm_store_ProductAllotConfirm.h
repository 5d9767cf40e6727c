#pragma once

#include "stock/transfers/TransferBills.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;

namespace quellix {

// "产品调拨确认": the products of an incoming bill, whose unit prices the
// receiving shop may change (setting 417) before they enter its stock at
// those prices; the confirm step books and confirms them.
class Tfm_store_ProductAllotConfirm : public QDialog
{
    Q_OBJECT

public:
    using ConfirmStep = std::function<bool(const QList<AllotLine> &lines)>;

    Tfm_store_ProductAllotConfirm(bool canChangePrice, const QList<AllotLine> &lines, ConfirmStep confirm,
                                  QWidget *parent = nullptr);

    static bool Execute(bool canChangePrice, const QList<AllotLine> &lines, ConfirmStep confirm, QWidget *parent = nullptr);

    QTableWidget *Grid() const { return m_grid; }
    QPushButton *ConfirmButton() const { return m_confirm; }
    const QList<AllotLine> &Lines() const { return m_lines; }

private:
    void fill();
    void priceEdited(int row, int column);
    void confirmClicked();

    bool m_canChangePrice;
    QList<AllotLine> m_lines;
    ConfirmStep m_step;
    QTableWidget *m_grid;
    QLabel *m_total;
    QPushButton *m_confirm;
    bool m_filling = false;
};

} // namespace quellix
