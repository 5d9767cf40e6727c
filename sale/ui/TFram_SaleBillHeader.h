#pragma once

#include "sale/SaleBill.h"
#include "sale/ui/SaleBillServices.h"

#include <QList>
#include <QPair>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDoubleSpinBox;
class QEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quellix {

class PickList;
class TDM_Sale;

// The bill's header and its bound card as the cashier sees them: the guest
// kind, the card number with its readers, the buyer, the card's figures, the
// hand tag, commission coefficient, date, remark and totals. It shows the
// bill and writes what the cashier types into it; a card number typed, read
// or picked from the member list, a hand tag read and what else takes the
// window (a guest kind chosen, the receivable to work out again) it signals.
class TFram_SaleBillHeader : public QWidget
{
    Q_OBJECT

public:
    // The readers a card number comes from besides the keyboard.
    struct Readers
    {
        ICashierMemberForms &memberForms;
        ICashierVisualCard &visualCard;
    };
    TFram_SaleBillHeader(SaleBill &bill, TDM_Sale &sale, const Readers &readers, QWidget *parent = nullptr);
    ~TFram_SaleBillHeader() override;

    // The shop's options: read-only fields, the hand tags offered (the
    // first entry sets none), which readers have a button and whether the
    // fingerprint reader can be used.
    void ReadOptions(const PickList &handTags, bool handTagReader, bool fingerprint, bool fingerprintUsable, bool visualCard);
    // The fields of the bill's row; the card's fields are shown apart.
    void ShowBill();
    void ShowBuyerType(int kind);
    int BuyerType() const;
    // The bound card's fields; a package card shows its present money.
    void ShowCard();
    // What a card loaded brings beside its fields: its shop and mark, and
    // its own commission coefficient (0: none), which the bill takes.
    void ShowLoadedCard(bool wroteHeader, double gainMoneyRote);
    // The card's shop and mark cleared, the coefficient back at 1 without
    // telling the bill.
    void ClearCard();
    // Shows a coefficient the bill worked out; the bill takes it back.
    void ShowGainMoneyRote(double rote);
    // Every field follows the bill's editability; the fingerprint button
    // follows its reader.
    void SetEditable(bool on, bool fingerprintUsable);
    // The field the shop starts a new bill in.
    void FocusFirst();
    // The header's own check before a save; a refused field takes the focus
    // once the cashier has read why.
    std::optional<SaleBill::HeaderRefusal> Check();
    void FocusRefused(SaleBill::HeaderField field);
    // The header's keys: F6 and F7 belong to the card number while it has
    // the focus, Enter in the coefficient saves, Enter in the guest kind
    // goes on. True when the key was the header's.
    bool KeepsShortcut(QObject *watched, QKeyEvent *key) const;
    bool HandleKey(QObject *watched, QKeyEvent *key);

    // The card field labels by field name (CardTypeName, Balance...).
    QLabel *CardField(const QString &name) const;
    // A card picked from the member list, where the shop lets the cashier
    // pick one and the bill is still open.
    void SelectMember();

    QComboBox *DBCBXEh_BuyerType = nullptr;
    QLineEdit *DBEh_MemberCardNO = nullptr;
    QLineEdit *DBEh_AddCode = nullptr;
    QLineEdit *vhrBuyerCode = nullptr;
    QLineEdit *vhrBuyerName = nullptr;
    QPushButton *btnChooseCustomer = nullptr;
    QComboBox *C_BuyerSex = nullptr;
    QLineEdit *vhrBuyerTel = nullptr;
    QLineEdit *C_PreferentialMoney = nullptr;
    QDoubleSpinBox *cxDBCE_GainMoneyRote = nullptr;
    QLineEdit *vhrRemark = nullptr;
    QDateEdit *dtmFillDate = nullptr;
    QComboBox *DBComboBoxEh_RotateCardsCode = nullptr;
    QCheckBox *chkOtherShop = nullptr;
    QLabel *lblSaleTotal = nullptr;
    QLabel *lblDiscountTotal = nullptr;
    QLabel *lblReceivable = nullptr;
    QPushButton *btnSwipe = nullptr;
    QPushButton *btnFindMember = nullptr;
    QPushButton *Btn_QRCode = nullptr;
    QPushButton *btnMemberEnroll = nullptr;
    QPushButton *btnVisualCard = nullptr;
    QPushButton *Btn_IDCard = nullptr;

signals:
    // The cashier changed a field of the bill row (typed, picked or left).
    void Edited();
    // A guest kind picked from the list (1 to 4).
    void BuyerTypeChosen(int kind);
    // Enter in the guest kind.
    void BuyerTypeConfirmed();
    // A card number typed and left, picked or read, on a bill still open.
    void CardNumberEntered(const QString &number);
    // A hand tag read on the ID-card reader.
    void HandTagRead(const QString &number);
    // The cashier changed the preferential money.
    void PreferentialChanged();
    // The cashier changed the commission coefficient.
    void GainMoneyRoteChanged(double value);
    // Enter in the commission coefficient.
    void SaveAsked();

private:
    // The visual-card pop-up: the number read is handed on; the printer's
    // other commands tell a refusal.
    void readVisualCard();
    void visualCardCommand(bool (*command)(ICashierVisualCard &));
    void readHandTag();
    // Runs a reader; its failure is shown and nothing is bound.
    void guarded(const std::function<void()> &work);
    void showError(const QString &text);
    void build();
    void connectFields();
    // The text fields the cashier types into go into the bill as typed.
    void bindText(QLineEdit *edit, const QString &field);
    bool takesTyping() const { return !m_filling && m_bill.HasRow(); }

    SaleBill &m_bill;
    TDM_Sale &m_sale;
    Readers m_readers;
    bool m_filling = false;
    bool m_editable = true;
    QList<QPair<QString, QLabel *>> m_cardFields;
    QLabel *lblCardShop = nullptr;
    QLabel *lblPresentMoney = nullptr;
    QLabel *lblPresentMoneyCaption = nullptr;
};

} // namespace quellix
