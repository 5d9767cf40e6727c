#pragma once

#include "core/data/MemTable.h"
#include "payment/BillMultiPay.h"
#include "sale/ICashierMembers.h"
#include "sale/SaleCashierRules.h"
#include "sale/SaleEntryLines.h"
#include "sale/SaleLineAnswers.h"
#include "sale/SaleOldEntryLines.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include "core/tools/Hook.h"

namespace quellix {

class CardAccountHooks;
class ICashierMembers;
class ICashierSystem;
class ISaleStock;
class TDM_Sale;
class Tdm_AccountMgr;
class Tdm_DAO;
class UMemberCardTypeDiscountSet;

// The sale bill at the cashier, without any widget: its header (the sale
// module's bill row), its lines (the new style's line list or the old
// style's two grids), its payment and the member card bound to it. It
// answers its lines' prices, discounts, checks and commission keys from the
// bound card and the guest kind. The payment reads the lines and the cards
// through it in typed records and books through the card bookings it
// connects; the cashier windows show it and forward what the cashier types,
// and a test settles, voids and opens it again without them.
class SaleBill final : private IPayBillItems,
                       public IPayCardLookUp,
                       private ISaleLinePrices,
                       private ISaleLineChecks,
                       private ISaleLineCommission,
                       private ISaleLineContext,
                       private SaleOldEntryLines::Card
{
public:
    // What the bill is built over; the card accounts are optional (a single
    // shop): without them package cards bind without accounts and nothing is
    // booked on a card. Without the data access the lines find no price and
    // no commission rule; without the card-type discounts a card gives its
    // own discount only.
    struct Services
    {
        TDM_Sale &sale;
        ICashierSystem &system;
        ICashierMembers &members;
        ISaleStock &stock;
        Tdm_AccountMgr *accounts = nullptr;
        Tdm_DAO *dao = nullptr;
        UMemberCardTypeDiscountSet *cardTypeDiscounts = nullptr;
    };

    // The new style keeps its line list here, made with `lineOptions`; the
    // old style its two grids. The bill answers their prices, discounts,
    // stock and card checks, commission keys and context.
    SaleBill(const Services &services, bool newStyle, const SaleEntryLines::Options &lineOptions = {});
    // The new style's line options as the shop and the run set them.
    static SaleEntryLines::Options CashierLineOptions(TDM_Sale &sale, ICashierSystem &system);
    ~SaleBill() override;
    SaleBill(const SaleBill &) = delete;
    SaleBill &operator=(const SaleBill &) = delete;

    bool NewStyle() const { return m_newStyle; }
    BillMultiPay &Pay() { return *m_pay; }
    const BillMultiPay &Pay() const { return *m_pay; }
    // The new style's lines; none in the old style.
    SaleEntryLines *Lines() { return m_lines.get(); }
    const SaleEntryLines *Lines() const { return m_lines.get(); }
    // The old style's two grids; none in the new style.
    SaleOldEntryLines *OldLines() { return m_oldLines.get(); }
    const SaleOldEntryLines *OldLines() const { return m_oldLines.get(); }
    // Only the new style's line list tells which bill a line came from, so
    // only it merges bills.
    bool CanMergeBills() const { return m_lines != nullptr; }

    // ---- the header ------------------------------------------------------------------
    // A new bill with empty lines (the old style's grids one empty line
    // each; the new style's line list is read by its frame).
    bool New();
    // The stored bill with its old-style lines, for editing; false when
    // there is no such bill.
    bool Load(int billId);
    bool HasRow() const;
    QVariant Value(const QString &field) const;
    void SetValue(const QString &field, const QVariant &value);
    QString Code() const { return Value(QStringLiteral("vhrBillCode")).toString(); }
    bool IsSettled() const { return Value(QStringLiteral("intIsAccount")).toInt() != 0; }
    bool IsVoided() const { return Value(QStringLiteral("intBackOut")).toInt() != 0; }

    // A new bill's header on the business day `today`: its date (raises
    // when the day is closed), a fresh code and add code, a walk-in woman
    // and the full commission coefficient.
    void TakeNewBillDefaults(const QDate &today);
    // A fresh bill code goes into the header; raises when it is taken.
    void AssignCode();
    // What the cashier typed into the header that cannot be saved: the
    // text and the field to go back to; none when it can. A good add code
    // goes into the header.
    enum class HeaderField { None, Date, AddCode, BuyerName, Preferential };
    struct HeaderRefusal
    {
        QString text;
        HeaderField field = HeaderField::None;
    };
    std::optional<HeaderRefusal> CheckHeader(const QDate &date, const QString &addCode, const QString &buyerName);

    // The header takes a guest kind: a member (3) waits for the card, the
    // walk-in kinds take their code, name and sex, and each its account type.
    void SetBuyerType(int kind);
    // A customer picked from the member list becomes the bill's buyer
    // without a card (kind 4), as the list showed him; one the list no
    // longer holds leaves the buyer blank. The bill's member is his.
    void TakeCustomer(const CashierCustomer &customer);
    // The discount a walk-in guest kind gives the lines: the shop's for
    // women (1) and men (2); none for the others.
    std::optional<double> GuestDiscount(int kind) const;
    // A hand tag read by its number: the tag's code and the open bill it
    // is on (0: none); none when the number is no hand tag.
    struct HandTag
    {
        QString code;
        int openBillId = 0;
    };
    std::optional<HandTag> FindHandTag(const QString &number) const;
    // The guest kind chosen on screen (1 to 4): the commission keys follow
    // it even before the header takes it.
    void SetChosenBuyerType(int kind) { m_chosenBuyerType = kind; }

    // ---- the bound card ----------------------------------------------------------------
    const CashierCard &Card() const { return m_card; }
    CashierCard &Card() { return m_card; }
    // The card's row as the member service answers a look-up.
    MemTable &CardRow() { return m_cardRow; }
    const MemTable &CardRow() const { return m_cardRow; }
    bool HasCardRow() const { return m_cardRow.isActive() && !m_cardRow.isEmpty(); }
    // The fields of a card row.
    static void DefineCardFields(MemTable &table);
    // What the cashier reads in a field of the bound card: the sale kind
    // by name, the points rate as a percent, money with two decimals; the
    // credit balance ("decBalanceCredit") is the header's. Empty without a
    // card or such a field.
    QString CardFieldText(const QString &field) const;
    // The bound card takes the card row's current record.
    void TakeCardFromRow();
    void ClearCard();
    // A package card's accounts are read for the payment; no other card's.
    void BindPackageCardAccounts();
    // The card's member and figures leave a header still open for editing.
    void ClearCardFromHeader();
    // The card row read for the settlement is not the bound card's: it must
    // be swiped again.
    bool CardRowStale() const;
    // Why the card just bound cannot pay this bill, empty when it can: the
    // old style takes no package card.
    QString CardRefusal() const;
    // Why no member may be picked from the list for this bill, empty when
    // one may: the shop takes members only by their swiped cards, or the
    // bill is already voided or settled.
    QString MemberPickRefusal() const;
    // The bound card's member and figures go into the header, bound as
    // `bindSource` says; true when the card belongs to another shop.
    bool WriteCardToHeader(int bindSource);
    // The bound member's credit balance ("挂账余额"); blank when the server
    // cannot say now.
    QVariant MemberCreditBalance(int member);
    // A card as the pay lines and their card dialogs read it: the bound
    // card from its row, on a package bill any card from its accounts, any
    // other from the members; none when it is not known.
    std::optional<PayCardInfo> CardInfo(int card) override;
    // The member's credit account (none without the card accounts), a card
    // by its number (0: none), the member layer's guarded password check,
    // and the count items of a package card.
    std::optional<MemberCreditAccount> MemberCreditInfo(int member) override;
    int FindCardByNumber(const QString &cardNo) override;
    bool CheckCardPassword(int card, const QString &password) override;
    // Why the card's password may not be asked now; empty when it may.
    QString CardPasswordRefusal(int card);
    QList<CardTimeItem> PackageTimeItems(int card) override;

    // ---- the commission coefficient ------------------------------------------------------
    // The coefficient the lines' commission is computed with; stored in the
    // header when `store`.
    void SetGainMoneyRote(double value, bool store);
    // The coefficient the real money gives, once the card side answered it;
    // the window shows it (and hands it back through SetGainMoneyRote).
    Hook<void(double rote)> OnGainMoneyRoteCalculated{"SaleBill::OnGainMoneyRoteCalculated"};
    // The items paid inside the card changed; the window marks its lines.
    Hook<void()> OnItemPaysChanged{"SaleBill::OnItemPaysChanged"};

    // ---- the money due ---------------------------------------------------------------------------
    // The discount total changed: where the shop rounds it, the rounding
    // goes into the header as the preferential amount.
    void TakeAutoPreferential();
    // The receivable of the discount total less the preferential amount goes
    // into the header; answers it.
    double TakeReceivable();
    // The preferential amount the rounding last gave (0: none yet); a
    // settlement asks the administrator when the cashier changed it.
    double AutoPreferential() const { return m_autoPreferential; }

    // ---- the lines -----------------------------------------------------------------------------
    // What changed in the header when the lines' totals went into it.
    enum class TotalsChange { None, Sale, Discount };
    TotalsChange TakeLineTotals();
    // Whether any line holds an item (a new bill without one may be left
    // without asking).
    bool HasItemLines() const;
    // Whether the lines' discounts were changed by hand.
    bool LinesDiscountChanged() const { return m_lines && m_lines->IsDiscountChanged(); }
    // The discount of the whole bill a card just bound gives its lines,
    // none when they keep theirs: the card's own discount, else back to
    // none where the lines had one.
    std::optional<double> CardBillDiscount() const;
    // The old style's payment takes the receivable only when it is pushed;
    // after a wrong amount it is pushed again.
    bool RepushesAfterWrongAmount() const { return m_oldLines != nullptr; }
    // Whether the lines' discount total still is the header's.
    bool LinesMatchHeader() const;
    // Package lines with inner items settle only on a package card with
    // the new features on.
    bool PackagesNeedPackageCard() const;
    // The items the package card's dialog chose go onto the lines and the
    // payment.
    void ApplySpecifiedPay(QStringList &items, bool usePurchasePrice);
    // The card items the package card's dialog last chose, as the payment
    // takes them from the lines (consume kind, account, times left).
    struct SpecifiedItem
    {
        int consumeCate = 0;
        int accountId = 0;
        double timeSurplus = 0;
    };
    // What a save hands the data layer: the card and the lines' totals.
    TDM_Sale::SaveInput SaveInput(int bindSource) const;

    // The pay modes this bill may be paid by (count settle with package
    // cards, the whole-bill payments) and the shop's points rate go to the
    // payment.
    void LoadPayModes();

    // ---- the payment -------------------------------------------------------------------------
    // The bound card goes to the payment, by the guest kind the cashier
    // chose (3: member).
    void PutCardOnPay(int buyerType);
    // What the lines ask for goes to the payment; answers the pay mode its
    // first line takes (`mode` the cashier's choice, 0 the card's own).
    int PushDueToPay(int mode);
    // The payment's state against the header, as the settle checks read it.
    SaleCashierRules::PaymentGap PaymentGap() const;
    // A count card pays only the times it has left: raises why not.
    void CheckCountCardTimes() const;
    // The uses a bound count card pays for this bill: at the old style what
    // the cashier typed in "消费次数" (offered from the service lines), at
    // the new style the service lines' uses. Unknown at the old style
    // before anything was offered.
    std::optional<double> CountCardUsesDue() const;

    // ---- whole-bill operations -------------------------------------------------------------
    // The bill as the settlement names it; dispatches are completed when
    // the cashier has dispatch on and set to complete on settling.
    SaleSettlement::BillRef Ref(bool completeDispatches) const;
    // The cashier's settlement begins (the bill is saved, the checks and
    // prompts follow): what the bill holds now is what its payment is for.
    void BeginSettlement(SaleSettlement &settlement);
    // Settles or voids the bill shown, through the settlement; raises what
    // it raises.
    SaleSettlement::Outcome Settle(SaleSettlement &settlement, bool completeDispatches);
    void Void(SaleSettlement &settlement, bool completeDispatches);
    // Shows a stored bill: its header, lines and the card it was bound to,
    // and its payment: the stored one of a settled or voided bill, else a
    // new one asking for the receivable. False when there is no such bill.
    bool Open(int billId);
    int Id() const;

private:
    class CashierBookings;
    // IPayBillItems
    QList<ItemCardPay> ItemCardPays() override;
    QList<PayableItem> PayableItems() override;
    std::optional<int> ResolveEntryID(int itemDetailId) override;
    void ItemPaysChanged() override;
    void MarkItemsCardPaid(const QList<PaidItem> &items) override;
    void RealMoneyCalculated(double realMoney) override;

    // ISaleLinePrices, ISaleLineCommission, SaleOldEntryLines::Card
    double ItemPrice(int itemId, bool &canDiscount, double &orgPrice) override;
    double ItemDiscount(int itemId) override;
    bool ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &gainRate,
                  double &gainValue, double &costRate, double &costValue) override;
    bool ItemTurnover(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &turnoverRate,
                      double &turnoverValue) override;
    std::vector<SaleLineGains::Gain> CalcEntryGain(int modeId, const SaleLineGains::Line &line,
                                                   const std::vector<SaleLineGains::Employee> &employees) override;
    SaleOldEntryLines::CardFigures BoundCard() override;

    // ISaleLineChecks, ISaleLineContext
    void CheckStock(int itemId, double amount) override;
    bool CanItemTimePay(int itemId, double amount) override;
    bool IsLinePaid(int lineRef) override;
    QDate BusinessDate() override;
    std::optional<QDomDocument> ExtraAccountCates() override;
    void Log(const QString &text) override;

    // The bill's batch as the cashier sends it: the credit check, the
    // points rule, the bill's own guid.
    void batchPay(bool trial, QStringList &items);
    bool runFlag(const QString &name, bool defaultValue) const;

    TDM_Sale &m_sale;
    ICashierSystem &m_system;
    ICashierMembers &m_members;
    ISaleStock &m_stock;
    Tdm_AccountMgr *m_accounts = nullptr;
    Tdm_DAO *m_dao = nullptr;
    UMemberCardTypeDiscountSet *m_cardTypeDiscounts = nullptr;
    bool m_newStyle = true;
    int m_chosenBuyerType = 1;
    double m_autoPreferential = 0;
    std::unique_ptr<BillMultiPay> m_pay;
    // The bill's content when the cashier's settlement began (BeginSettlement).
    QString m_settleContent;
    std::unique_ptr<SaleEntryLines> m_lines;
    std::unique_ptr<SaleOldEntryLines> m_oldLines;
    std::unique_ptr<CardAccountHooks> m_bookings;
    MemTable m_cardRow;
    CashierCard m_card;
    // By line ref (temporary or stored id) the card items chosen in the
    // package card's dialog; the lines keep only the paying account.
    QHash<int, SpecifiedItem> m_specified;
};

} // namespace quellix
