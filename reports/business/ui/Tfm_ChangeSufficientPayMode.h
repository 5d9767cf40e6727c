#pragma once

#include "reports/business/IDepositCorrections.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace quellix {

// Chooses a deposit's new pay mode ("修改充值结算方式") beside its old one.
class Tfm_ChangeSufficientPayMode : public QDialog
{
    Q_OBJECT

public:
    Tfm_ChangeSufficientPayMode(const QList<IDepositCorrections::PayMode> &modes, int payMode, QWidget *parent = nullptr);
    // True and the new mode when "确定修改" was pressed.
    static bool Execute(const QList<IDepositCorrections::PayMode> &modes, int &payMode, QWidget *parent = nullptr);

    int NewPayMode() const;

    QComboBox *cbOld = nullptr;
    QComboBox *cbNew = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace quellix
