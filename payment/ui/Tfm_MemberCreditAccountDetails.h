#pragma once

#include "PayFormServices.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

// "会员挂帐账户变更明细": one member's credit account as the member service
// records it and, when allowed, the repayment of that credit by any pay mode
// or a mix, booked on the server and here, with its receipt.
class Tfm_MemberCreditAccountDetails : public QDialog
{
    Q_OBJECT
public:
    using Notice = std::function<void(const QDate &billDate)>;

    Tfm_MemberCreditAccountDetails(const PayFormServices &services, int memberId, const QString &memberName,
                                   bool printBill, Notice notice, bool canRepay, QWidget *parent = nullptr);
    ~Tfm_MemberCreditAccountDetails() override;

    static void Execute(const PayFormServices &services, int memberId, bool &printBill, const QString &memberName,
                        const Notice &notice, bool canRepay, QWidget *parent = nullptr);

    // The mixed settlement dialog, replaceable for a test.
    std::function<bool(QString &payModeSet, const QList<int> &modes, bool offer22, bool offer23,
                       const QHash<int, QString> &names)>
        EditPayModeSet;

    void LoadDetails();
    void SetAmount(double money);
    void ChoosePayMode(int payMode);
    void EditMixedPayModes();
    void Repay();
    void RepayWhole(int payMode);
    // The question a repayment above what the member owes asks first.
    static QString AboveDebtQuestion(double owed, double money);

    QTableWidget *Grid() const { return m_grid; }
    QComboBox *PayModeCombo() const { return m_payModeCombo; }
    QWidget *RepayPanel() const { return m_repayPanel; }
    QString BillCode() const { return m_billCode; }
    int PayMode() const { return m_payMode; }
    QString PayModeSet() const { return m_payModeSet; }
    bool PrintBill() const;
    void SetPrintBill(bool on);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startRecord();
    void fail(const QString &message);
    bool realTime(int payMode) const;
    QString extraName(int payMode) const;

    PayFormServices m_s;
    int m_member = 0;
    QString m_memberName;
    Notice m_notice;
    bool m_canRepay = false;
    bool m_alipayWhole = false;
    bool m_weChatWhole = false;
    bool m_loadedOnce = false;
    PickList m_modes;
    QString m_billCode;
    int m_payMode = 0;
    double m_money = 0;
    // What the member owes by the last details the server sent (0: nothing).
    double m_owed = 0;
    QString m_payModeSet;

    QTableWidget *m_grid = nullptr;
    QWidget *m_repayPanel = nullptr;
    QLineEdit *m_code = nullptr;
    QComboBox *m_payModeCombo = nullptr;
    QLineEdit *m_amount = nullptr;
    QDateEdit *m_date = nullptr;
    QPushButton *m_editMixed = nullptr;
    QCheckBox *m_print = nullptr;
    QPushButton *m_alipay = nullptr;
    QPushButton *m_weChat = nullptr;
};

} // namespace quellix
