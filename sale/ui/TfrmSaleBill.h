#pragma once

#include "core/data/MemTable.h"
#include "payment/BillMultiPay.h"
#include "sale/ISaleBillPrompts.h"
#include "sale/SaleBill.h"
#include "sale/SaleBillFlow.h"
#include "sale/SaleCashierRules.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "sale/ui/SaleBillCommandBars.h"
#include "sale/ui/SaleBillReceipts.h"
#include "sale/ui/SaleBillServices.h"

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace quellix {

class CardAccountHooks;
class CardEventOwner;
class SaleBillCommandBars;
class SaleBillList;
class TDMBillPrint;
class TFram_SaleBillHeader;
class TFram_SaleBillList;
class TFram_SaleBillSide;
class TFram_SaleBillTitle;
class TFram_SaleOldEntry;
class Tfm_ConsumeItemInput;
class ISaleLinesFrame;
class Tfrm_BillMultiPay;
class Tfrm_SvrItemInput;

// The front-desk cashier ("前台收银"): the one window in which a sale bill is
// opened, bound to a guest kind or a member card, given its lines and its
// payment, and saved, settled, voided or deleted. It keeps the cashier's
// state (opened, edited, saved, idle); the bill with its lines, payment and
// bound card is a SaleBill. Its parts show the bill and forward what the
// cashier types: the title line, the header with the card panel, the lines
// frame of the bill's style, the payment frame, the column with the bill
// list, and the menu and tool bar built from one table of commands.
class TfrmSaleBill : public QDialog
{
    Q_OBJECT

public:
    enum State { Idle = 0, Opened = 1, Edited = 2, Saved = 3 };

    TfrmSaleBill(const SaleBillServices &services, bool newStyle, int billId = 0, QWidget *parent = nullptr);
    ~TfrmSaleBill() override;

    // Creates the window, shows it modally and maximised, and frees it.
    static void ShowSaleBill(const SaleBillServices &services, bool newStyle, int billId = 0, QWidget *parent = nullptr);

    // ---- state -----------------------------------------------------------------------
    int CashierState() const { return m_state; }
    int BillID() const { return m_billId; }
    bool IsEditable() const { return m_editable; }
    const CashierCard &BoundCard() const { return m_bill->Card(); }
    int BuyerType() const;

    // ---- commands ----------------------------------------------------------------------
    void mnuNewClick();
    bool mnuSaveClick();
    // The save of the menu (aloud: told, then offered for settling) or the
    // silent one that keeps the bill open.
    bool saveBill(bool aloud);
    void mnuAccountClick();
    void mnuBackOutClick();
    void mnuDelClick();
    void mnuFirstClick();
    void mnuPriorClick();
    void mnuNextClick();
    void mnuLastClick();
    void mnuGotoClick();
    void mnuFindClick();
    void mnuAddLineClick();
    void mnuDeleteLineClick();
    void mnuInputPayMoneyClick();
    void mnuItemClick();
    void mnuItemInputClick();
    void mnuSelectEmployeeClick();
    void mnuUnionBillClick();
    void mnuRenumberClick();
    void mnuCardInfoClick();
    void mnuCardAccountClick();
    void mnuMemberExtraClick();
    void mnuSaleLogClick();
    void mnuCardSpecifyPayClick();
    void mnuCashDrawerClick();
    void mnuPrintClick();
    void mnuPreviewClick();
    void mnuVisualCardPrintClick();
    void Btn_QRCodeClick();
    void btnMemberEnrollClick();
    void Btn_AllBillAlipayClick();
    void Btn_AllBillWeiXinClick();
    void BuyerTypeChosen(int kind);
    void BuyerTypeEnter();
    void ChooseCustomer();
    void RunFunction(int function);
    void ShowHelp();
    // Loads a saved bill (state 0).
    void LoadBillByID(int billId);
    // Asks to save a pending bill; false when the cashier keeps it.
    bool ConfirmLeaveBill();
    bool ValidateBill();

    // ---- card binding --------------------------------------------------------------------
    bool BindCardByNumber(const QString &cardNo, bool childCardLookUp);
    bool LoadMemberCard(const QString &cardNo, bool reload, bool &cancelled, bool allowMobile, bool showPicture,
                        bool childCardLookUp, bool password);
    bool CheckCardPassword(bool stamp, int cardId);
    void ClearBoundCard();
    // The card reader's insertion (the card number read).
    void CardSwiped(const QString &cardNo);

    // ---- the frames' hooks --------------------------------------------------------------------
    void PushTotalsToPay(int mode = 0);

    // ---- the widgets tests and the layout reach ---------------------------------------------
    Tfrm_SvrItemInput *ItemFrame() const { return frm_SvrItemInput1; }
    TFram_SaleOldEntry *OldEntryFrame() const { return m_oldEntry; }
    BillMultiPay &PayModel() { return m_bill->Pay(); }
    SaleBill &Bill() { return *m_bill; }
    // The title line, the header with the bound card, the column beside
    // the bill, the menu entries.
    TFram_SaleBillTitle &Title() const { return *m_title; }
    TFram_SaleBillHeader &Header() const { return *m_header; }
    QAction *Action(const QString &caption) const { return m_bars->Action(caption); }
    TFram_SaleBillSide &Side() const { return *m_side; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class QRScan;
    // window
    void buildLayout();
    // The header's buttons and what it signals.
    void connectHeader();
    void readOptions();
    void formShow();
    void billShown();
    void showHeader();
    void setEditableControls(bool on);
    void showPayButtons();
    void setBillValue(const QString &field, const QVariant &value) { m_bill->SetValue(field, value); }
    QVariant billValue(const QString &field) const { return m_bill->Value(field); }
    bool hasBillRow() const { return m_bill->HasRow(); }
    bool hasCardRow() const { return m_bill->HasCardRow(); }
    bool billSettled() const { return m_bill->IsSettled(); }
    bool billVoided() const { return m_bill->IsVoided(); }
    // The bill is opened or edited and not saved since.
    bool billEditing() const { return m_state == Opened || m_state == Edited; }
    // A new bill without a line, which closing may drop without asking.
    bool emptyNewBill();
    void reloadBillCard();
    // Also the entry frame's lines changed after a save, or the bill row
    // since it was shown or saved.
    bool unsavedChanges() const;
    // The cashier changed the bill shown: a saved or shown bill is edited.
    void billRowEdited();
    bool refuseLineChange();
    // Tells the cashier when the bill has no card to show; true then.
    bool refuseWithoutCard();
    QString billCode() const { return m_bill->Code(); }
    void assignBillCode();
    void focusFirst();
    void discountTotalChanged();
    void receivableChanged();
    void gainRoteChanged(double value);
    void startListRefresh();
    void showError(const QString &text);
    // Runs a command's work; its failure is shown and the bill stays as it was.
    void guarded(const std::function<void()> &work);
    void log(const QString &step);
    TDM_Sale::SaveInput saveInput() const { return m_bill->SaveInput(m_bindSource); }
    bool saveLines(const QString &failure);
    QString runParam(const QString &name, const QString &defaultValue) const;
    bool runFlag(const QString &name, bool defaultValue) const;
    bool visualCardEnabled() const { return m_s.visualCard.Enabled(); }
    bool systemFlag(int row) const;
    // Whether a master card's number offers its child cards to choose from.
    bool childCardLookUp() const { return runFlag(QStringLiteral("SwingMCardCanSelectChildCard"), false); }
    // The services' clock and business day, the machine's without them.
    QDateTime now() const;
    QDate businessDate() const;
    int memberSetting(int row) const;
    // card binding
    // A number read that is a hand tag: its open bill is shown, or the shown
    // bill takes the tag; false when the number is no hand tag.
    bool handTagRead(const QString &number, bool onlyPending);
    void showMemberImage(const QString &imageName);
    // hooks
    // The window follows what the bill tells; the line frame asks the window.
    void connectBill();
    // The frame of the bill's lines, of the bill's cashier style.
    void buildLinesFrame(QVBoxLayout *area);
    void cardChanged();
    void lineTotalsChanged();
    // settlement
    SaleSettlement::Outcome settleCore();
    void afterSettle(const SaleSettlement::Outcome &outcome);
    void clearCustomerDisplay();
    void showReceivedOnDisplay(double received, double change);
    void cardStatusChanged();
    bool settleChecks();
    void sendNotices();
    // Whether settling completes the bill's dispatches.
    bool completesDispatches() const;

    SaleBillServices m_s;
    TDM_Sale &m_sale;
    SaleBillReceipts m_receipts{m_s.receipts, m_s.visualCard, m_sale, *this};
    std::unique_ptr<SaleBill> m_bill;
    // The window's message boxes, through which the bill's commands ask.
    class Prompts;
    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<SaleBillFlow> m_flow;
    std::unique_ptr<SaleBillList> m_billList;
    std::unique_ptr<Tfm_ConsumeItemInput> m_itemInput;
    std::unique_ptr<CardEventOwner> m_cardOwner;

    int m_billId = 0;
    int m_state = Idle;
    bool m_busy = false;
    bool m_editable = true;
    bool m_shown = false;
    int m_bindSource = 0;
    bool m_boundByFingerprint = false;
    bool m_filling = false;
    int m_startBillId = 0;

    // The frame of the lines, whichever style; the new style's and the old
    // style's frame (one of them is null) for what only that style has.
    ISaleLinesFrame *m_linesFrame = nullptr;
    QWidget *m_linesWidget = nullptr;
    Tfrm_SvrItemInput *frm_SvrItemInput1 = nullptr;
    Tfrm_BillMultiPay *frm_BillMultiPay1 = nullptr;
    TFram_SaleOldEntry *m_oldEntry = nullptr;
    // The window's answers to the old-style frame.
    class OldEntryAnswers;
    std::unique_ptr<OldEntryAnswers> m_oldEntryAnswers;
    TFram_SaleBillTitle *m_title = nullptr;
    TFram_SaleBillHeader *m_header = nullptr;
    TFram_SaleBillSide *m_side = nullptr;
    SaleBillCommandBars *m_bars = nullptr;
    QTimer *tmrSaleBillList = nullptr;
};

} // namespace quellix
