#pragma once

#include <QDialog>

namespace quellix {

// "电子优惠券": shows what a scanned electronic money ticket grants and asks
// the cashier to confirm that it was used.
class Tfm_EMoneyTicketComfirm : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_EMoneyTicketComfirm(const QString &description, QWidget *parent = nullptr);
    static bool Execute(const QString &description, QWidget *parent = nullptr);
};

} // namespace quellix
