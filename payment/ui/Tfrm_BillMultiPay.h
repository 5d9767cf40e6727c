#pragma once

#include <QWidget>

#include <functional>
#include "core/tools/Hook.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quellix {

class BillMultiPay;
struct PayFormServices;

// The payment frame of the cashier: the pay-mode choice, the first pay
// line's amount and what is still unpaid, over the payment model that holds
// every rule. The dialogs it opens come through slots the cashier fills, so
// the frame stays usable before every dialog exists. Each slot starts as
// the frame's own dialog; the cashier or a test puts another in its place.
class Tfrm_BillMultiPay : public QWidget
{
    Q_OBJECT
public:
    explicit Tfrm_BillMultiPay(BillMultiPay &model, QWidget *parent = nullptr);
    ~Tfrm_BillMultiPay() override;

    // The services the frame's own member choice is opened with; start-up
    // publishes the run's, and the choice says "功能尚未提供" before.
    static void SetDefaultForms(const PayFormServices *forms);

    BillMultiPay &Model() { return m_model; }

    // Card swipe for a pay line (kind 1 money card, 2 count card): card id, 0 none.
    Hook<int(int cardKind)> OnSwipeCard{"Tfrm_BillMultiPay::OnSwipeCard"};
    // The member choice for credit: member id, 0 none.
    Hook<int()> OnSelectCreditMember{"Tfrm_BillMultiPay::OnSelectCreditMember"};
    // Asks whether the bound card's member is taken for credit.
    Hook<bool()> OnTakeBoundMember{"Tfrm_BillMultiPay::OnTakeBoundMember"};
    // The pay-line dialog, editing or read only.
    Hook<void(bool readOnly)> OnOpenPayLines{"Tfrm_BillMultiPay::OnOpenPayLines"};
    // Old-style count settle: the count-card item dialog for the current line.
    Hook<void()> OnTimeCardPay{"Tfrm_BillMultiPay::OnTimeCardPay"};
    // New-style count settle: the cashier's dialog of the items paid
    // inside the package card.
    Hook<void()> OnSpecifyCardItems{"Tfrm_BillMultiPay::OnSpecifyCardItems"};
    // The cash the customer handed over was typed and taken: what was
    // received and what goes back (the cashier's pole display shows both).
    Hook<void(double received, double change)> OnCashReceived{"Tfrm_BillMultiPay::OnCashReceived", HookUse::Listener};

    // The cashier's operations (the model does the work; the frame follows).
    void LoadBill(int billId);
    void SelectPayMode(int payMode);
    void RefreshLayout();
    void RefocusPayLine();
    void FocusPayInput();
    bool CanInputPayMoney() const;

    // The buttons' work, reachable for the cashier and tests.
    void ComboChosen(int index);
    void AmountTyped();
    void TimesTyped();
    void Btn_RefreshCardClick();
    void Btn_SelectMemberClick();
    void Btn_OtherPayModeClick();
    void Btn_InitClick();
    void Btn_CalcRealMoneyClick();
    void Btn_TimeCardPayClick();

    QComboBox *ModeCombo() const { return m_mode; }
    QLineEdit *AmountEdit() const { return m_amount; }
    QLabel *UnpaidValue() const { return m_unpaidValue; }
    QLabel *SecondValue() const { return m_secondValue; }
    QPushButton *OtherButton() const { return m_otherButton; }
    QPushButton *ResetButton() const { return m_resetButton; }
    QPushButton *CardButton() const { return m_cardButton; }
    QPushButton *MemberButton() const { return m_memberButton; }

private:
    void showError(const QString &message);
    void run(const std::function<void()> &work);
    int chosenMode() const;
    void fillCombo();
    void focusLine(bool cashierChoice);
    void openPayLines(bool readOnly);
    int selectCreditMember();
    void timeCardPay();

    BillMultiPay &m_model;
    QComboBox *m_mode = nullptr;
    QLabel *m_amountLabel = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_secondLabel = nullptr;
    QLabel *m_secondValue = nullptr;
    QPushButton *m_cardButton = nullptr;
    QPushButton *m_memberButton = nullptr;
    QPushButton *m_timeCardButton = nullptr;
    QLabel *m_timesLabel = nullptr;
    QSpinBox *m_times = nullptr;
    QLabel *m_timesLeftLabel = nullptr;
    QLabel *m_timesLeftValue = nullptr;
    QLabel *m_timesUnpaidLabel = nullptr;
    QLabel *m_timesUnpaidValue = nullptr;
    QLabel *m_otherLabel = nullptr;
    QLabel *m_otherValue = nullptr;
    QLabel *m_unpaidLabel = nullptr;
    QLabel *m_unpaidValue = nullptr;
    QPushButton *m_otherButton = nullptr;
    QPushButton *m_resetButton = nullptr;
    QPushButton *m_rateButton = nullptr;
    QLabel *m_storedLabel = nullptr;
    QLabel *m_storedValue = nullptr;
    QLabel *m_bandLabel = nullptr;
    QLabel *m_bandValue = nullptr;
    bool m_filling = false;
    bool m_dialogOpen = false;
    // The uses field was changed by hand since it was last shown.
    bool m_timesTyped = false;
};

} // namespace quellix
