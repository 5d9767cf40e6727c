#pragma once

#include "cards/CardOperationServices.h"

#include <QDialog>
#include <QVariantMap>

class QComboBox;
class QDateTimeEdit;
class QLineEdit;
class QSpinBox;

namespace quellix {

// "追加存款单": writes a deposit bill for money that is already on the card,
// without booking anything on the server.
class TfrmAddToSaveMoneyBill : public QDialog
{
    Q_OBJECT
public:
    TfrmAddToSaveMoneyBill(const CardOperationServices &services, const QVariantMap &card, int payMode, double paid,
                           double credited, QWidget *parent = nullptr);

    // False with "没有会员卡信息" for no card; else true when confirmed.
    static bool Execute(const CardOperationServices &services, const QVariantMap &card, int payMode, double paid,
                        double credited, QWidget *parent = nullptr);

    bool AddBill();
    QDateTimeEdit *BillDateEdit() const { return m_billDate; }
    QLineEdit *PaidEdit() const { return m_paid; }
    QSpinBox *DetailIdEdit() const { return m_detailId; }

private:
    const CardOperationServices &m_s;
    QVariantMap m_card;
    QDateTimeEdit *m_billDate = nullptr;
    QLineEdit *m_fundSurplus = nullptr;
    QLineEdit *m_accountSurplus = nullptr;
    QSpinBox *m_timeSurplus = nullptr;
    QSpinBox *m_detailId = nullptr;
    QLineEdit *m_paid = nullptr;
    QLineEdit *m_credited = nullptr;
    QComboBox *m_payMode = nullptr;
};

} // namespace quellix
