/*
 * Declares the dialog that carries out one card operation, tying its widgets to a MemberCardManage
 * object it owns. The constructor takes the page and this class declares no way to change it
 * later, so another operation needs another dialog. The btn... methods are the entry points for
 * the user's actions. The private helpers around them use the rule class's own types: a
 * DepositInput for what was typed, an Outcome for the result and a Focus for the cursor. The
 * widgets are held as raw pointers, while the rules and the pick list are held by unique_ptr.
 */
#pragma once

#include "cards/CardOperationServices.h"
#include "cards/MemberCardManage.h"

#include <QDialog>

#include <memory>

// Pointers to these types are enough here, so the widget headers stay out of this one. Code that
// calls into a returned widget has to include that widget's header itself.
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace quellix {

// These are declared inside quellix on purpose: the same lines outside the namespace would name
// different types, and the pointers below would not match the real classes.
class GiftCatalogue;
class PickList;
class TFram_CentConvertGift;
class Tfrm_MultiPersGain;

// "会员卡管理": one operation on one existing card, opened on one page
// (deposit, withdrawal, loss, activation, change, return or password). It
// shows the loaded card and the page's inputs; the rules live in
// MemberCardManage.
class TfrmMemberCardManage : public QDialog
{
    Q_OBJECT
public:
    TfrmMemberCardManage(const CardOperationServices &services, MemberCardManage::Page page, QWidget *parent = nullptr);
    // Must be defined where PickList is complete, because destroying m_payModes deletes one and
    // this header only forward-declares the type.
    ~TfrmMemberCardManage() override;

    static void ShowCardManage(const CardOperationServices &services, MemberCardManage::Page page,
                               const QString &cardNo, QWidget *parent = nullptr);

    void SetCardNO(const QString &cardNo);
    // Dereferences m_rules without a check, so it is valid only once the rules exist. The
    // reference dies with the dialog.
    MemberCardManage &Rules() { return *m_rules; }

    // The controls tests and the window's own handlers use.
    QLineEdit *CardNOEdit() const { return m_cardNo; }
    QLineEdit *PasswordEdit() const { return m_password; }
    QPushButton *VerifyButton() const { return m_verify; }
    QLineEdit *PaidEdit() const { return m_paid; }
    QLineEdit *CreditedEdit() const { return m_credited; }
    QLineEdit *RepaymentEdit() const { return m_repayment; }
    QComboBox *PayModeCombo() const { return m_payMode; }
    QLineEdit *AmountEdit() const { return m_amount; }
    QRadioButton *ToCreditRadio() const { return m_toCredit; }
    QLineEdit *NewCardNOEdit() const { return m_newCardNo; }
    QLineEdit *NewPasswordEdit() const { return m_newPassword; }
    QLineEdit *ConfirmEdit() const { return m_confirm; }
    QPushButton *OperationButton() const { return m_operate; }
    QPushButton *AddBillButton() const { return m_addBill; }
    QPushButton *SafeKeyButton() const { return m_safeKey; }
    QPushButton *ForgotButton() const { return m_forgot; }
    QPushButton *UnlockButton() const { return m_unlock; }
    QLabel *CheckLabel() const { return m_checkResult; }
    // The card group's field of a caption ("挂账余额"); none for another.
    QLineEdit *CardField(const QString &caption) const
    {
        // Compares captions exactly and takes the first match in list order. The visible caption
        // is therefore also the lookup key: rewording one breaks callers that ask for the old
        // text, and they get null.
        for (const auto &[shown, edit] : m_display)
            if (shown == caption)
                return edit;
        return nullptr;
    }
    QLabel *CreditBalanceLabel() const { return m_creditBalance; }
    QPushButton *PickButton() const { return m_pick; }
    QPushButton *EnrollButton() const { return m_enroll; }
    QPushButton *MixedEditButton() const { return m_mixedEdit; }
    QPushButton *AlipayAllButton() const { return m_alipayAll; }
    QPushButton *WeixinAllButton() const { return m_weixinAll; }
    // Returns a copy, so a caller's text does not follow later changes to the split.
    QString MixedText() const { return m_mixedText; }
    Tfrm_MultiPersGain *GainFrame() const { return m_gain; }
    TFram_CentConvertGift *GiftFrame() const { return m_gift; }
    QString CardValue(const QString &caption) const;

    // These are ordinary public methods, not declared as slots. A connection has to use the
    // pointer-to-member form; the string-based SLOT form would not find them.
    void btnFindCardNOClick();
    void btnOperateClick();
    void btnAllRepayClick();
    void btnForgotClick();
    void btnUnlockClick();
    void btnSafeKeyClick();
    void btnCheckCardNOClick();
    void btnBillsClick();
    void btnAddBillClick();
    void btnFindMemberClick();
    void btnMemberEnrollClick();
    // The mixed payment's split of the paid amount; `justChosen`: the mode
    // was picked right now, so cancelling leaves it.
    void ApplyPayMode(bool justChosen);

private:
    // False when the credit is far above the money paid and the user did
    // not confirm it.
    bool creditConfirmed();
    void buildCardGroup(QGridLayout *grid);
    QWidget *buildPage();
    void showCard();
    void resetForm();
    void showOutcome(const MemberCardManage::Outcome &o);
    void focusOn(MemberCardManage::Focus focus);
    void paidChanged();
    void payModeChanged();
    // Being const, it cannot replace members such as m_mixedText, though the widgets behind the
    // pointers can still be called.
    MemberCardManage::DepositInput depositInput() const;
    void prepareGain();
    int saveGainRows(int recordId);
    MemberCardManage::Outcome convertPoints(const QString &typedNo, const QString &password);

    // A reference, not a copy: the services object has to outlive the dialog.
    const CardOperationServices &m_s;
    std::unique_ptr<MemberCardManage> m_rules;
    std::unique_ptr<PickList> m_payModes;
    bool m_running = false;

    QTabWidget *m_tabs = nullptr;
    // The inline class keyword also declares the type, in namespace quellix, which is why it is
    // missing from the list at the top.
    class Tfram_MemberCardNO *m_cardNoBox = nullptr;
    QLineEdit *m_cardNo = nullptr;
    QLineEdit *m_password = nullptr;
    QPushButton *m_verify = nullptr;
    QPushButton *m_pick = nullptr;
    QPushButton *m_enroll = nullptr;
    QPushButton *m_balance = nullptr;
    // A list rather than a hash keeps the fields in the order they were added. The pairs only
    // point to the edits and do not delete them.
    QList<QPair<QString, QLineEdit *>> m_display;
    QLabel *m_withdrawableLabel = nullptr;

    // The widget pointers start as null, and the accessors above pass that on unchanged until
    // something assigns them.
    QLineEdit *m_paid = nullptr;
    QLineEdit *m_credited = nullptr;
    QLineEdit *m_points = nullptr;
    QLabel *m_pointsLabel = nullptr;
    QLineEdit *m_present = nullptr;
    QLabel *m_presentLabel = nullptr;
    QComboBox *m_payMode = nullptr;
    QLineEdit *m_repayment = nullptr;
    QLabel *m_creditBalance = nullptr;
    QPushButton *m_allRepay = nullptr;
    QPushButton *m_addBill = nullptr;
    QPushButton *m_mixedEdit = nullptr;
    QPushButton *m_alipayAll = nullptr;
    QPushButton *m_weixinAll = nullptr;
    QString m_mixedText;
    Tfrm_MultiPersGain *m_gain = nullptr;
    int m_gainCardId = 0;

    TFram_CentConvertGift *m_gift = nullptr;
    int m_giftCardId = 0;

    QLineEdit *m_amount = nullptr;
    QRadioButton *m_toCash = nullptr;
    QRadioButton *m_toCredit = nullptr;

    QLineEdit *m_newCardNo = nullptr;
    QLabel *m_checkResult = nullptr;
    QLineEdit *m_newPassword = nullptr;
    QLineEdit *m_confirm = nullptr;
    QPushButton *m_forgot = nullptr;
    QPushButton *m_unlock = nullptr;
    QPushButton *m_safeKey = nullptr;

    QPushButton *m_operate = nullptr;
};

} // namespace quellix
