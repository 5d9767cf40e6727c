#pragma once

#include "data_access/PickList.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quellix {

class BillMultiPay;

// "多方式结算支付明细": adds pay lines to the bill's payment one after another,
// each with its mode, amount and card or member, until nothing is unpaid;
// or shows the lines read only. It edits the payment model's own lines.
class Tfm_BillMultiPayInput : public QDialog
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<int(int cardKind)> swipeCard;
        std::function<int()> selectCreditMember;
        std::function<bool()> takeBoundMember;
    };

    Tfm_BillMultiPayInput(BillMultiPay &pay, bool readOnly, const PickList &modes, bool alipayWhole, bool weChatWhole,
                          Hooks hooks, QWidget *parent = nullptr);
    ~Tfm_BillMultiPayInput() override;

    static void Execute(BillMultiPay &pay, bool readOnly, const PickList &modes, bool alipayWhole, bool weChatWhole,
                        const Hooks &hooks, QWidget *parent = nullptr);
    // Whether the credit line takes the member of the card bound to the bill.
    static bool AskTakeBoundMember(QWidget *parent);

    void ChooseMode(int payMode);
    void TypeAmount(double amount);
    void AddOrFinish();
    void CancelCurrentLine();
    void SwipeCard();
    void SelectMember();
    void RefreshPage();
    int CurrentLine() const { return m_current; }

    QComboBox *ModeCombo() const { return m_mode; }
    QPushButton *AddButton() const { return m_add; }
    QLineEdit *AmountEdit() const { return m_amount; }
    QTableWidget *Grid() const { return m_grid; }

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refreshGrid();
    void fail(const QString &message);

    BillMultiPay &m_pay;
    bool m_readOnly = false;
    bool m_completed = false;
    Hooks m_hooks;
    int m_current = 0;
    QComboBox *m_mode = nullptr;
    QTableWidget *m_grid = nullptr;
    QLabel *m_prompt = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QList<QLabel *> m_infoLabels;
    QList<QLabel *> m_infoValues;
    QPushButton *m_swipe = nullptr;
    QPushButton *m_member = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_cancelLine = nullptr;
    QPushButton *m_cancel = nullptr;
    QLabel *m_unpaid = nullptr;
    QLabel *m_unpaidBefore = nullptr;
};

} // namespace quellix
