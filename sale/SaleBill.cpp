/*
 * Holds the one bill open at the cashier and carries figures between its header row, its lines,
 * the bound card and the payment. The header lives in the sale module's bill table and is reached
 * here through Value and SetValue. The constructor builds either the item-frame lines or the old
 * style's grids, never both, so many methods first test which one exists. The bill also answers
 * the questions the lines and the payment ask back, such as prices, stock and card data. Money
 * flows one way: line totals, then the preferential amount, the receivable and the payment, each
 * step reading what the one before stored.
 */
#include "sale/SaleBill.h"

#include "cards/UMemberCardTypeDiscountSet.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/tools/Exceptions.h"
#include "core/tools/MoneyText.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/tools/Tvx_StrTools.h"
#include "members/TDM_Member.h"
#include "payment/CardAccountHooks.h"
#include "members/MemberCreditBalance.h"
#include "sale/ICashierMembers.h"
#include "sale/ICashierSystem.h"
#include "sale/ISaleStock.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"

#include <QLocale>

#include <cmath>

namespace quellix {

namespace {

// The range the cashier may give the commission coefficient.
constexpr double kMinGainMoneyRote = 0.01;
// A coefficient outside these bounds is dropped by RealMoneyCalculated, not moved to the nearest
// bound.
constexpr double kMaxGainMoneyRote = 1;

// System profile rows of the commission and performance look-ups.
constexpr int kRowDistCardType = 924;
constexpr int kRowDistMember = 906;
constexpr int kRowDistCostMember = 920;
constexpr int kRowHasDefaultSetting = 905;

} // namespace

// The card accounts' bookings, with the bill's batch sent as the cashier
// sends it.
class SaleBill::CashierBookings final : public CardAccountHooks
{
public:
    // The base class takes the payment by reference, so the bill's m_pay must exist before this
    // object is built.
    CashierBookings(SaleBill &bill, Tdm_AccountMgr &accounts, Settings settings)
        : CardAccountHooks(*bill.m_pay, accounts, std::move(settings)), m_bill(bill)
    {
    }
    // Sending the batch through the bill adds its credit check, its removal of unearned points,
    // and the bill's code and GUID.
    void BatchCardPay(bool trial, QStringList &items) override { m_bill.batchPay(trial, items); }

private:
    SaleBill &m_bill;
};

// The order matters: the payment is made first, because the settings, the account bookings and the
// two look-ups below all use it.
SaleBill::SaleBill(const Services &services, bool newStyle, const SaleEntryLines::Options &lineOptions)
    : m_sale(services.sale), m_system(services.system), m_members(services.members), m_stock(services.stock),
      m_accounts(services.accounts), m_dao(services.dao), m_cardTypeDiscounts(services.cardTypeDiscounts),
      m_newStyle(newStyle)
{
    m_sale.NewStyle = newStyle;
    m_pay = m_sale.MakeBillPayment();
    BillMultiPay::Settings &pay = m_pay->settings();
    // The payment's style comes from the run parameter and not from the newStyle argument, which
    // picks the kind of lines. The two may differ.
    pay.newStyle = runFlag(QStringLiteral("EnableACNewStyle"), false);
    // Read as a number: "1" turns whole payment on, while "0" or a word such as "true" leaves it
    // off.
    pay.alipayWhole = m_system.RunParam(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    pay.weChatWhole = m_system.RunParam(QStringLiteral("WeiXin_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    if (newStyle) {
        m_lines = m_sale.MakeEntryLines(lineOptions);
        // The lines keep pointers to this bill and ask it for prices, checks and commission while
        // they are edited, so it must stay at one address as long as they live.
        SaleEntryLines::Answers &answers = m_lines->answers();
        answers.prices = this;
        answers.checks = this;
        answers.commission = this;
        answers.context = this;
    } else {
        m_oldLines = m_sale.MakeOldEntryLines(*this);
    }
    m_cardRow.setObjectName(QStringLiteral("dxMD_MemberCard"));
    // The fields are defined before any card is loaded, so code that names a card field finds it.
    DefineCardFields(m_cardRow);
    if (m_accounts) {
        CardAccountHooks::Settings settings;
        // The card's rate is read when the points are worked out, not now, so a card bound later
        // counts without connecting again. The int argument is not used, and the ratio is handed
        // over times 100.
        settings.pointsRatio = [this](int) { return SaleCashierRules::PointsRatio(m_card.jfRate) * 100; };
        m_bookings = std::make_unique<CashierBookings>(*this, *m_accounts, std::move(settings));
        m_bookings->Connect();
    }
    m_pay->SetCardLookUp(this);
    m_pay->SetBillItems(this);
}

SaleBill::~SaleBill() = default;

// Collects the options the constructor wants for its lines. Run parameters come from the system
// module and shop settings from the sale module. AutoFormEmployeeGainParam and
// IsEmplOnlyInItemGainEmplSet default to on, the other run parameters here to off.
SaleEntryLines::Options SaleBill::CashierLineOptions(TDM_Sale &sale, ICashierSystem &system)
{
    SaleEntryLines::Options options;
    options.newStyle = system.RunFlag(QStringLiteral("EnableACNewStyle"), false);
    options.canDirectInputGainEmployee = system.RunFlag(QStringLiteral("CanDirectInputGainEmployee"), false);
    options.autoFormEmployeeGainParam = system.RunFlag(QStringLiteral("AutoFormEmployeeGainParam"), true);
    options.emplOnlyOnceInText = system.RunFlag(QStringLiteral("IsEmplOnlyInItemGainEmplSet"), true);
    options.roleMemory = system.RunFlag(QStringLiteral("SaleBill_CanSelectEmplRoleMem"), false);
    options.showOrgPrice = sale.GetFlag(SaleSettings::SaleEntryShowOrgPrice);
    options.showItemNote = sale.GetFlag(SaleSettings::ShowItemNote);
    options.itemCostCalcTurnover = sale.GetFlag(SaleSettings::IsItemCostCalcTurnover);
    options.canShowGainParam = sale.GetFlag(SaleSettings::CanShowGainParam);
    return options;
}

bool SaleBill::runFlag(const QString &name, bool defaultValue) const
{
    return m_system.RunFlag(name, defaultValue);
}

// ---- the header -----------------------------------------------------------------------------

bool SaleBill::New()
{
    // Account choices are keyed by line, so those of the last bill must go before a new one
    // starts. They are gone even when the sale module then refuses the new bill.
    m_specified.clear();
    if (!m_sale.NewBill())
        return false;
    if (m_oldLines)
        m_oldLines->New();
    return true;
}

bool SaleBill::Load(int billId)
{
    // The account choices and the content kept for settlement both belong to the bill being left,
    // and are dropped whether or not the new one is found.
    m_specified.clear();
    m_settleContent.clear();
    const bool found = m_sale.LoadBill(billId);
    // The old style's lines go with the bill: when there is none to show
    // (the day's only bill was deleted) they are emptied, not left behind.
    if (m_oldLines)
        m_oldLines->Load(found ? billId : 0);
    return found;
}

// Fills the header of a bill just begun. A row must exist already, because SetValue does not look
// for one. The date is checked first, so a refused date raises before any field is written or a
// code drawn.
void SaleBill::TakeNewBillDefaults(const QDate &today)
{
    m_specified.clear();
    QString refusal;
    if (!m_sale.CheckBillDate(refusal, today))
        throw Exception(refusal);
    SetValue(QStringLiteral("dtmFillDate"), QDateTime(today, QTime(0, 0)));
    SetValue(QStringLiteral("decGainMoneyRote"), 1.0);
    AssignCode();
    SetValue(QStringLiteral("bitIsAssigner"), 0);
    // A new bill is a walk-in woman's until the cashier says otherwise, her
    // sex with it, as choosing that kind gives it: the day totals count a
    // bill under its guest's sex.
    SetValue(QStringLiteral("intBuyerType"), 1);
    SetValue(QStringLiteral("intBuyerSex"), 1);
    SetValue(QStringLiteral("vhrAddCode"), m_sale.NextAddCode(today));
}

void SaleBill::AssignCode()
{
    // The proposed code is looked up once more before it is stored; a clash raises and leaves the
    // header's code as it was.
    const QString code = m_sale.NextBillCode();
    if (m_sale.BillCodeExists(code))
        throw Exception(QStringLiteral("单据号错误"));
    SetValue(QStringLiteral("vhrBillCode"), code);
}

// Runs the checks in a fixed order and returns the first refusal with the field it concerns, so
// the window knows where to put the cashier. No value means the header may be saved. Nothing is
// saved here, but the additional code is written into the header on the way.
std::optional<SaleBill::HeaderRefusal> SaleBill::CheckHeader(const QDate &date, const QString &typedAddCode,
                                                             const QString &buyerName)
{
    if (!date.isValid())
        return HeaderRefusal{QStringLiteral("单据日期不正确，请重新输入！"), HeaderField::Date};
    const QString addCode = typedAddCode.trimmed();
    if (!addCode.isEmpty() && MoneyText::GetTextCharKind(addCode) != 0)
        return HeaderRefusal{QStringLiteral("附加号必须是数字，请重新输入！"), HeaderField::AddCode};
    if (!addCode.isEmpty() && !m_sale.IsAddCodeFree(m_sale.CurrentBillID(), addCode))
        return HeaderRefusal{QStringLiteral("附加号无效,附加号重复了!"), HeaderField::AddCode};
    // Stored before the later checks run, so the header keeps the trimmed code even when the name
    // or the amounts are refused next.
    SetValue(QStringLiteral("vhrAddCode"), addCode);
    if (buyerName.trimmed().isEmpty())
        return HeaderRefusal{QStringLiteral("顾客姓名不能为空，请选择顾客！"), HeaderField::BuyerName};
    // The margin absorbs rounding in the sums: with a total of 100, a preferential amount of
    // 100.00005 passes and 100.01 is refused. Missing amounts read as 0.
    if (Value(QStringLiteral("decPreferentialMoney")).toDouble() > Value(QStringLiteral("decDiscountTotal")).toDouble() + 0.0001)
        return HeaderRefusal{QStringLiteral("优惠金额不能大于折扣合计金额!"), HeaderField::Preferential};
    if (IsVoided())
        return HeaderRefusal{QStringLiteral("单据已作废,不能保存！"), HeaderField::None};
    if (IsSettled())
        return HeaderRefusal{QStringLiteral("单据已结算,不能保存！"), HeaderField::None};
    return std::nullopt;
}

// Kinds 1 and 2 are walk-in guests, 3 a card holder and 4 a listed customer. Choosing a kind
// resets code and name so that nothing of the former guest stays. For kind 3 both stay blank until
// WriteCardToHeader fills them.
void SaleBill::SetBuyerType(int kind)
{
    SetValue(QStringLiteral("intBuyerType"), kind);
    if (kind == 3) {
        SetValue(QStringLiteral("vhrBuyerCode"), QString());
        SetValue(QStringLiteral("vhrBuyerName"), QString());
        SetValue(QStringLiteral("intAccountType"), 2);
        return;
    }
    SetValue(QStringLiteral("intBuyerID"), 0);
    // The numbers of the walk-in kinds are also the sex codes, 1 for a woman and 2 for a man. Kind
    // 4 leaves the sex as it is.
    if (kind == 1 || kind == 2)
        SetValue(QStringLiteral("intBuyerSex"), kind);
    SetValue(QStringLiteral("vhrBuyerCode"), kind == 4 ? QString() : QString::number(kind));
    // The walk-in kinds are named for them.
    SetValue(QStringLiteral("vhrBuyerName"),
             kind == 1 ? QStringLiteral("散客女") : kind == 2 ? QStringLiteral("散客男") : QString());
    SetValue(QStringLiteral("intAccountType"), 1);
}

// Puts a customer without a card on the bill. The header is first cleared to kind 0, so a customer
// the list no longer holds leaves no details of the former guest. His id is still kept in the card
// state, where PushDueToPay reads it.
void SaleBill::TakeCustomer(const CashierCustomer &customer)
{
    SetValue(QStringLiteral("intBuyerType"), 0);
    SetValue(QStringLiteral("intBuyerID"), 0);
    SetValue(QStringLiteral("vhrBuyerCode"), QString());
    SetValue(QStringLiteral("vhrBuyerName"), QString());
    SetValue(QStringLiteral("vhrBuyerTel"), QString());
    SetValue(QStringLiteral("intBuyerSex"), 1);
    m_card.memberId = customer.id;
    if (!customer.listed)
        return;
    SetValue(QStringLiteral("intBuyerType"), 4);
    SetValue(QStringLiteral("intBuyerID"), customer.id);
    SetValue(QStringLiteral("vhrBuyerCode"), customer.code);
    SetValue(QStringLiteral("vhrBuyerName"), customer.name);
    // A text other than "男", an empty one included, counts as a woman.
    SetValue(QStringLiteral("intBuyerSex"), customer.sex == QStringLiteral("男") ? 2 : 1);
    const QString mobile = customer.mobilePhone.trimmed();
    SetValue(QStringLiteral("vhrBuyerTel"), mobile.isEmpty() ? customer.tel : mobile);
}

std::optional<double> SaleBill::GuestDiscount(int kind) const
{
    if (kind == 1)
        return m_sale.GetWomanDiscount();
    if (kind == 2)
        return m_sale.GetManDiscount();
    // No value tells the caller that the kind has no guest discount of its own, which is not the
    // same as a discount of 1.
    return std::nullopt;
}

std::optional<SaleBill::HandTag> SaleBill::FindHandTag(const QString &number) const
{
    HandTag tag;
    if (!m_dao || m_dao->FindRotateCard(number, tag.code) <= 0)
        return std::nullopt;
    // The search uses the code the first look-up filled in, not the text typed, since a tag may be
    // found by something other than its code.
    tag.openBillId = m_dao->FindOpenBillByRotateCard(tag.code);
    return tag;
}

bool SaleBill::HasRow() const
{
    const MemTable &bill = m_sale.ADOQ_Bill();
    return bill.isActive() && !bill.isEmpty();
}

QVariant SaleBill::Value(const QString &field) const
{
    // Without a row the answer is an invalid variant, which reads as 0 or an empty text. Callers
    // that must tell "not set" from 0 test isValid.
    return HasRow() ? m_sale.ADOQ_Bill().value(field) : QVariant();
}

// Writes one header field. A bill row must exist; callers that may run without one test HasRow
// first.
void SaleBill::SetValue(const QString &field, const QVariant &value)
{
    MemTable &bill = m_sale.ADOQ_Bill();
    // When the caller is already editing, the value joins that edit and the post is left to him.
    // Posting here would close his edit halfway through.
    const bool editing = bill.isEditing();
    if (!editing)
        bill.edit();
    bill.setValue(field, value);
    if (!editing)
        bill.post();
}

int SaleBill::Id() const
{
    return m_sale.CurrentBillID();
}

// ---- the bound card -----------------------------------------------------------------------------

void SaleBill::DefineCardFields(MemTable &table)
{
    table.close();
    // The member module's field list comes first, and the loop below adds what it lacks. The
    // hasField tests keep a field from being added twice.
    table.setFields(TDM_Member::CardFields(true));
    // What the cashier reads beyond the card dialogs' fields.
    for (const char *name : {"ShopUnknownCardType", "intCanDeductSCharge", "intCanSendNotifySMS"})
        if (!table.hasField(QLatin1String(name)))
            table.addField(QLatin1String(name), FieldType::Integer);
    if (!table.hasField(QStringLiteral("decPresentMoneyBalance")))
        table.addField(QStringLiteral("decPresentMoneyBalance"), FieldType::Float);
}

// Gives a card field as the window shows it: amounts with two decimals, the card kind in words,
// the points rate with a percent sign, so a rate of 5 reads "5.00%". A missing row or field gives
// an empty text.
QString SaleBill::CardFieldText(const QString &field) const
{
    // The credit balance is kept in the bill's header, where WriteCardToHeader puts it, so it is
    // answered before the card row is looked at.
    if (field == QLatin1String("decBalanceCredit")) {
        const QVariant credit = Value(field);
        return credit.isValid() ? QString::number(credit.toDouble(), 'f', 2) : QString();
    }
    if (!HasCardRow() || !m_cardRow.hasField(field))
        return QString();
    const QVariant v = m_cardRow.value(field);
    if (field == QLatin1String("SaleType")) {
        switch (v.toInt()) {
        case 1:
            return QStringLiteral("金额");
        case 2:
            return QStringLiteral("次卡");
        case 3:
            return QStringLiteral("套餐卡");
        default:
            return QString();
        }
    }
    if (field == QLatin1String("JFRate"))
        return v.isValid() ? QLocale(QLocale::Chinese).toString(v.toDouble(), 'f', 2) + QLatin1Char('%') : QString();
    if (v.typeId() == QMetaType::Double)
        return QString::number(v.toDouble(), 'f', 2);
    return v.toString();
}

// Copies into m_card what the pricing and payment rules read. It must run after m_cardRow is
// loaded and before WriteCardToHeader, which takes the card's kind from m_card.
void SaleBill::TakeCardFromRow()
{
    const MemTable &c = m_cardRow;
    m_card.cardId = c.asInteger(QStringLiteral("ID"));
    m_card.cardTypeId = c.asInteger(QStringLiteral("CardTypeID"));
    m_card.memberId = c.asInteger(QStringLiteral("MemberID"));
    m_card.saleKind = c.asInteger(QStringLiteral("SaleType"));
    m_card.cardProperty = c.asInteger(QStringLiteral("CardProperty"));
    m_card.foreignCardType = c.asInteger(QStringLiteral("ShopUnknownCardType")) != 0;
    // A card without a discount becomes 0, which CardBillDiscount treats as "none", since it
    // accepts values above 0 up to 1.
    m_card.discount = c.isNull(QStringLiteral("Discount")) ? 0 : c.asFloat(QStringLiteral("Discount"));
    // A missing points rate stays distinct from a rate of 0, and the points rule receives that
    // difference.
    m_card.jfRate = c.isNull(QStringLiteral("JFRate")) ? std::nullopt : std::optional<double>(c.asFloat(QStringLiteral("JFRate")));
    m_card.moneyAccountBalance =
        c.hasField(QStringLiteral("MoneyAccountBalance")) ? c.asFloat(QStringLiteral("MoneyAccountBalance")) : 0;
}

// Forgets the card's figures and its row together, so neither outlives the other. The header keeps
// its card fields; ClearCardFromHeader empties those.
void SaleBill::ClearCard()
{
    m_card = CashierCard();
    m_cardRow.close();
}

void SaleBill::BindPackageCardAccounts()
{
    // Kind 3 is a package card. Its accounts are bound here so that CanItemTimePay can later ask
    // which items they cover.
    if (m_card.saleKind == 3 && m_accounts)
        m_accounts->BindCard(m_card.cardId);
}

void SaleBill::ClearCardFromHeader()
{
    // A settled bill keeps the card it was paid with, so its header is left alone.
    if (!HasRow() || IsSettled())
        return;
    SetValue(QStringLiteral("vhrBuyerCode"), QString());
    SetValue(QStringLiteral("vhrBuyerName"), QString());
    SetValue(QStringLiteral("vhrBuyerCardCode"), QString());
    // Emptied rather than set to 0: at the old style CountCardUsesDue reads an empty field as
    // "nothing typed".
    SetValue(QStringLiteral("decReceiveMoney"), QVariant());
    // The credit balance is the bound member's: a walk-in bill has none.
    SetValue(QStringLiteral("decBalanceCredit"), QVariant());
    SetValue(QStringLiteral("vhrBuyerTel"), QString());
    SetValue(QStringLiteral("decGainMoneyRote"), 1.0);
}

bool SaleBill::CardRowStale() const
{
    // True when the row shows another card than the bound one, for example card 7 bound while the
    // row holds card 5. With no card bound or no row there is nothing to compare, and the answer
    // is false.
    return m_card.cardId > 0 && HasCardRow() && m_cardRow.asInteger(QStringLiteral("ID")) != m_card.cardId;
}

QString SaleBill::CardRefusal() const
{
    // The old style's grids keep no package contents to pay from.
    if (m_oldLines && m_card.saleKind == 3)
        return QStringLiteral("套餐卡请在前台收银新方式中使用.");
    return QString();
}

QString SaleBill::MemberPickRefusal() const
{
    // An empty answer means a member may be picked. The swipe-only setting comes first, so it is
    // the reason given even on a voided or settled bill.
    if (m_sale.GetFlag(SaleSettings::IsOnlySwipeCardOfSale))
        return QStringLiteral("不能选择会员,只能刷卡消费!");
    if (IsVoided())
        return QStringLiteral("单据已作废!");
    if (IsSettled())
        return QStringLiteral("单据已结算!");
    return QString();
}

// Gives the payment a card's balances from one of three places: the accounts while a package card
// is bound, the row already held when it is the card asked for, or a fresh load by id. The fresh
// load goes into a local table, so the bound card's row is not disturbed.
std::optional<PayCardInfo> SaleBill::CardInfo(int cardId)
{
    if (m_card.saleKind == 3 && m_accounts)
        return CardAccountHooks::MoneyAccountCard(*m_accounts, cardId);
    MemTable other;
    MemTable *card = &m_cardRow;
    if (!HasCardRow() || card->asInteger(QStringLiteral("ID")) != cardId) {
        DefineCardFields(other);
        m_members.LoadCardByID(cardId, other);
        card = &other;
    }
    if (!card->isActive() || card->isEmpty())
        return std::nullopt;
    // A field the table does not have reads as an empty text and so as 0, which spares the
    // assignments below a test of their own.
    const auto text = [card](const char *field) {
        return card->hasField(QLatin1String(field)) ? card->asString(QLatin1String(field)) : QString();
    };
    const auto number = [&text](const char *field) { return text(field).toDouble(); };
    PayCardInfo info;
    info.cardID = cardId;
    info.memberID = text("MemberID").toInt();
    info.memberName = text("MemberName");
    info.cardTypeName = text("CardTypeName");
    info.cardNo = text("CardNO");
    info.moneyCard = card->asInteger(QStringLiteral("SaleType")) == 1;
    // Every card that is not a stored-value card pays by count here.
    info.timeCard = !info.moneyCard;
    info.surplusMoney = number("Balance");
    info.validSurplusMoney = number("Balance2");
    info.creditMoney = number("Credit");
    info.validCreditMoney = number("Credit");
    info.centSurplus = number("JF");
    // Uses are whole numbers to the payment, and a fraction is cut off: 2.9 left counts as 2.
    info.surplusTime = int(number("Time"));
    info.validSurplusTime = int(number("Time2"));
    return info;
}

std::optional<MemberCreditAccount> SaleBill::MemberCreditInfo(int member)
{
    return m_accounts ? CardAccountHooks::MemberCreditInfo(*m_accounts, member) : std::nullopt;
}

int SaleBill::FindCardByNumber(const QString &cardNo)
{
    // A table of its own is used, so looking up a number does not replace the bound card. An
    // unknown number answers 0.
    MemTable card;
    DefineCardFields(card);
    m_members.LoadCardByCardNO(cardNo, card);
    return card.isActive() && !card.isEmpty() ? card.asInteger(QStringLiteral("ID")) : 0;
}

QString SaleBill::CardPasswordRefusal(int card) { return m_members.CardPasswordRefusal(card); }

bool SaleBill::CheckCardPassword(int card, const QString &password)
{
    // Both pay paths and the pay line's card dialog come here; the member
    // layer counts, delays, locks and logs.
    // The log names the bill and the window the password was typed at.
    return m_members.CheckCardPassword(card, password, QStringLiteral("单据 %1（前台收银）").arg(Code()));
}

QList<CardTimeItem> SaleBill::PackageTimeItems(int card)
{
    return m_accounts ? CardAccountHooks::PackageTimeItems(*m_accounts, card) : QList<CardTimeItem>();
}

// ---- the lines as the payment reads them ----------------------------------------------------------

QList<ItemCardPay> SaleBill::ItemCardPays()
{
    // Tells the payment, line by line, what is due and whether an account inside the card pays it.
    // The old style answers with an empty list.
    QList<ItemCardPay> pays;
    if (!m_lines)
        return pays;
    // A line counts as paid inside the card while it keeps the account the
    // card's dialog chose for it; its consume kind and the times left are
    // what that dialog said (the lines keep neither).
    for (const SaleEntryLines::Line &l : m_lines->Lines()) {
        // A line without an item, such as one still being entered, has nothing to pay.
        if (l.itemId == 0)
            continue;
        ItemCardPay pay;
        pay.itemDetailID = l.ref();
        pay.itemID = l.itemId;
        pay.amount = l.amount;
        pay.payMoney = l.discountTotal;
        // The line's present ref is tried first, then its temporary id, so a choice stored under
        // the temporary id is still found once ref() answers with another.
        const auto chosen = m_specified.constFind(m_specified.contains(l.ref()) ? l.ref() : l.tempId);
        // The line's account must still be the one chosen. If the choice was account 12 and the
        // line now holds 15, the line is passed on without a consume kind, as not paid inside the
        // card.
        if (l.payBandAccountId > 0 && chosen != m_specified.cend() && chosen->accountId == l.payBandAccountId) {
            pay.consumeCate = chosen->consumeCate;
            pay.payBandAccountID = l.payBandAccountId;
            pay.timeSurplus = chosen->timeSurplus;
        }
        pays.append(pay);
    }
    return pays;
}

QList<PayableItem> SaleBill::PayableItems()
{
    // The item-frame cashier offers every line of the bill to the count-card
    // dialog, each payable by the time item of its own item; the old style's
    // grids offer none, as a package card is refused there.
    QList<PayableItem> items;
    if (!m_lines)
        return items;
    for (const QString &line : m_lines->GetLinePayItems()) {
        // A line arrives as one parameter string. A number that is missing or cannot be read
        // becomes 0.
        const auto value = [&line](const char *name) { return Tvx_StrTools::GetParamValue(line, QLatin1String(name)); };
        PayableItem item;
        item.itemDetailID = value("intItemDetailID").toInt();
        item.itemID = value("intItemID").toInt();
        item.itemName = value("vhrItemName");
        item.payItemID = value("intPayItemID").toInt();
        item.payItemName = value("vhrPayItemName");
        item.shouldPayTime = value("decShouldPayTime").toDouble();
        item.payMoney = value("decPayMoney").toDouble();
        item.rate = value("decRate").toDouble();
        item.amount = value("decAmount").toDouble();
        items.append(item);
    }
    return items;
}

std::optional<int> SaleBill::ResolveEntryID(int itemDetailId)
{
    if (!m_lines)
        return std::nullopt;
    // The lines translate the id, and no value comes back at the old style, which has no such
    // mapping.
    return m_lines->MapLineId(itemDetailId);
}

void SaleBill::ItemPaysChanged()
{
    // The window sets this callback if it wants to redraw; an empty one is skipped, as calling it
    // would throw.
    if (m_lines && OnItemPaysChanged)
        OnItemPaysChanged();
}

void SaleBill::MarkItemsCardPaid(const QList<PaidItem> &items)
{
    if (!m_lines)
        return;
    QStringList bindings;
    for (const PaidItem &item : items) {
        QString binding;
        Tvx_StrTools::SetParamValue(binding, QStringLiteral("ItemDetailID"), QString::number(item.itemDetailID));
        Tvx_StrTools::SetParamValue(binding, QStringLiteral("PayBandAccountID"), QString::number(item.accountID));
        bindings.append(binding);
    }
    m_lines->SetLinePayBandAccounts(bindings);
}

// Works out a commission coefficient from the real money received and the discount total, and
// offers it through the callback. It stores nothing itself. A result such as 0.005 or 1.2 lies
// outside the bounds and is not offered.
void SaleBill::RealMoneyCalculated(double realMoney)
{
    const auto rote = SaleCashierRules::GainMoneyRote(realMoney, Value(QStringLiteral("decDiscountTotal")).toDouble());
    // Without a discount total the coefficient stays as it is.
    if (rote && *rote >= kMinGainMoneyRote && *rote <= kMaxGainMoneyRote && OnGainMoneyRoteCalculated)
        OnGainMoneyRoteCalculated(*rote);
}

// Passes the coefficient to the lines and, when store is set, to the header as well. The lines get
// 1 in place of zero or a negative value, so their commission is not wiped out; the header takes
// the value as given.
void SaleBill::SetGainMoneyRote(double value, bool store)
{
    if (store && HasRow())
        SetValue(QStringLiteral("decGainMoneyRote"), value);
    if (m_lines)
        m_lines->GainMoneyRote = value > 0 ? value : 1;
}

// Sends the bill's account bookings as one batch. With trial set, the credit check is left out.
// That check raises before the accounts are called, so a refused batch books nothing.
void SaleBill::batchPay(bool trial, QStringList &items)
{
    if (!trial && runFlag(QStringLiteral("CanCheckPABalanceGreaterMC"), false)) {
        const QString refusal = SaleCashierRules::CreditBalanceRefusal(
            items, Value(QStringLiteral("decBalanceCredit")).toDouble(), m_card.moneyAccountBalance);
        if (!refusal.isEmpty())
            throw Exception(refusal);
    }
    // Changes the caller's list in place, for a trial as for the real run, so both send the
    // accounts the same kind of list.
    SaleCashierRules::DropUnearnedPoints(items);
    // Only the bookings made over the accounts call this.
    m_accounts->BatchPay(trial, Code(), Value(QStringLiteral("uGUID")).toString(), false,
                         SaleCashierRules::PointsRatio(m_card.jfRate), items);
}

// Copies the bound card into the header and answers whether another shop issued it.
// TakeCardFromRow must have run first, as the card's kind is taken from m_card while the texts
// come from the row.
bool SaleBill::WriteCardToHeader(int bindSource)
{
    const MemTable &c = m_cardRow;
    const int shopId = m_system.ShopID();
    const int cardShop = c.asInteger(QStringLiteral("ShopID"));
    // An installation without a shop id never calls a card foreign.
    m_card.otherShopTicked = shopId > 0 && cardShop > 0 && cardShop != shopId;
    SetValue(QStringLiteral("intBuyerType"), 3);
    SetValue(QStringLiteral("intBuyerID"), c.asInteger(QStringLiteral("MemberID")));
    SetValue(QStringLiteral("vhrBuyerCode"), c.asString(QStringLiteral("MemberCode")));
    SetValue(QStringLiteral("vhrBuyerName"), c.asString(QStringLiteral("MemberName")));
    SetValue(QStringLiteral("vhrBuyerCardCode"), c.asString(QStringLiteral("CardNO")));
    SetValue(QStringLiteral("intBuyerSex"), c.asString(QStringLiteral("Sex")) == QStringLiteral("男") ? 2 : 1);
    const QString mobile = c.asString(QStringLiteral("MobilePhone")).trimmed();
    // The mobile number is preferred, and the fixed line stands in when it is blank.
    SetValue(QStringLiteral("vhrBuyerTel"), mobile.isEmpty() ? c.asString(QStringLiteral("Tel")) : mobile);
    SetValue(QStringLiteral("decBalanceCredit"), MemberCreditBalance(c.asInteger(QStringLiteral("MemberID"))));
    // A count card is paid in uses, at the old style typed where a money
    // card shows its money: it starts at the uses the bill's services want,
    // never at the card's money.
    const bool countCard = m_card.saleKind == 2;
    // A money card starts at credit plus usable balance: 50 and 200 give 250. A count card starts
    // at a number of uses, and at 1 when none can be told.
    SetValue(QStringLiteral("decReceiveMoney"),
             countCard ? (m_oldLines ? m_oldLines->OfferedUses() : CountCardUsesDue().value_or(1))
                       : c.asFloat(QStringLiteral("Credit")) + c.asFloat(QStringLiteral("Balance2")));
    // Account type 4 is for count cards. Package cards share type 2 with money cards.
    SetValue(QStringLiteral("intAccountType"), m_card.saleKind == 2 ? 4 : 2);
    SetValue(QStringLiteral("intCardBandCate"), bindSource);
    return m_card.otherShopTicked;
}

QVariant SaleBill::MemberCreditBalance(int member)
{
    // 0 is a known answer here: no member or no accounts means no credit. A failed read below
    // gives an invalid value instead, so the two can be told apart in the header.
    if (member <= 0 || !m_accounts)
        return 0.0;
    QString failure;
    // Read anew: another workstation may have booked on her credit since.
    const std::optional<double> credit =
        quellix::MemberCreditBalance::Read([&] { return m_accounts->ReadMemberCreditInfo(member); }, failure);
    // Not known now: left blank, and the settlement's own check asks the
    // server again.
    if (!credit)
        m_system.Log(QStringLiteral("会员挂账余额读取失败: ") + failure);
    return credit ? QVariant(*credit) : QVariant();
}

// ---- the money due ----------------------------------------------------------------------------------

void SaleBill::TakeAutoPreferential()
{
    // A limit of 0 turns automatic rounding off, and a preferential amount already in the header
    // then stays untouched.
    const double limit = m_sale.GetReal(SaleSettings::RoundMiddleMoney);
    if (limit == 0)
        return;
    // Worked out from the stored discount total, so TakeLineTotals has to run before this. The
    // result is kept in a member as well as in the header.
    m_autoPreferential = SaleCashierRules::AutoPreferential(Value(QStringLiteral("decDiscountTotal")).toDouble(), limit,
                                                            m_sale.GetFlag(SaleSettings::AutoIntGreaterThanRound));
    SetValue(QStringLiteral("decPreferentialMoney"), m_autoPreferential);
}

double SaleBill::TakeReceivable()
{
    // Reads both amounts from the header, so it belongs after every change to either of them. The
    // result is stored for PushDueToPay and PaymentGap, which read it there.
    const double receivable = SaleCashierRules::Receivable(Value(QStringLiteral("decDiscountTotal")).toDouble(),
                                                           Value(QStringLiteral("decPreferentialMoney")).toDouble());
    SetValue(QStringLiteral("decAccountReceivable"), receivable);
    return receivable;
}

// ---- the lines ------------------------------------------------------------------------------------

SaleBill::TotalsChange SaleBill::TakeLineTotals()
{
    // Brings the header's two totals in line with the lines and reports what changed, so the
    // caller can skip the later steps when nothing did.
    if (!m_lines || !HasRow())
        return TotalsChange::None;
    const double sale = m_lines->GetSaleTotal();
    const double discount = m_lines->GetDiscountTotal();
    TotalsChange change = TotalsChange::None;
    const QVariant storedSale = Value(QStringLiteral("decSaleTotal"));
    // An empty field reads as 0 and would equal a total of 0, so the validity test makes sure the
    // first 0 is written too.
    if (storedSale.toDouble() != sale || !storedSale.isValid()) {
        SetValue(QStringLiteral("decSaleTotal"), sale);
        change = TotalsChange::Sale;
    }
    const QVariant storedDiscount = Value(QStringLiteral("decDiscountTotal"));
    if (storedDiscount.toDouble() != discount || !storedDiscount.isValid()) {
        SetValue(QStringLiteral("decDiscountTotal"), discount);
        // A changed discount total outranks a changed sale total. From 100/90, new totals of
        // 120/90 report Sale and 120/108 report Discount.
        change = TotalsChange::Discount;
    }
    return change;
}

bool SaleBill::HasItemLines() const
{
    // Lines without an item do not count, and neither do the grids' blank rows, so a bill with
    // empty entry rows still reads as having no items.
    if (m_lines) {
        for (const SaleEntryLines::Line &l : m_lines->Lines())
            if (l.itemId != 0)
                return true;
    }
    if (m_oldLines) {
        for (int page : {SaleOldEntryLines::ServicePage, SaleOldEntryLines::ProductPage}) {
            const MemTable &rows = m_oldLines->Lines(page);
            // The active test sits in the loop condition, so a page whose table is not open is
            // passed over without asking for its rows.
            for (int row = 0; rows.isActive() && row < rows.rowCount(); ++row)
                if (!m_oldLines->IsBlankLine(page, row))
                    return true;
        }
    }
    return false;
}

std::optional<double> SaleBill::CardBillDiscount() const
{
    // Gives the discount to set on the whole bill. A card at 0.8 answers 0.8. With no usable card
    // discount, lines still at 0.9 answer 1.0 to take the former card's discount back, and lines
    // already at 1 answer nothing.
    if (m_card.discount > 0 && m_card.discount <= 1)
        return m_card.discount;
    if (m_lines && m_lines->BillDiscount() != 1)
        return 1.0;
    return std::nullopt;
}

bool SaleBill::LinesMatchHeader() const
{
    // A difference of up to 0.01 is taken as rounding. The old style has no line totals here to
    // compare and always matches.
    return !m_lines || std::abs(m_lines->GetDiscountTotal() - Value(QStringLiteral("decDiscountTotal")).toDouble()) <= 0.01;
}

bool SaleBill::PackagesNeedPackageCard() const
{
    // True when the lines hold items from inside a package but the payment is not in its package
    // style.
    return m_lines && m_lines->HasPackageInnerItems() && !m_pay->IsPackageNewStyle();
}

// Applies the accounts chosen in the card's dialog, first to the lines and then to the payment.
// The lines must come first because they change the list: both the loop below and the payment rely
// on what they fill in.
void SaleBill::ApplySpecifiedPay(QStringList &items, bool usePurchasePrice)
{
    if (!m_lines)
        return;
    m_lines->ApplySpecifiedPay(items, usePurchasePrice);
    // The lines name each chosen item's line in BillDetailID.
    m_specified.clear();
    for (const QString &entry : items) {
        const int ref = Tvx_StrTools::GetParamValue(entry, QStringLiteral("BillDetailID")).toInt();
        const int cate = Tvx_StrTools::GetParamValue(entry, QStringLiteral("ConsumeCate")).toInt();
        // Entries without a line or with a consume kind other than 1 or 2 are not remembered for
        // ItemCardPays, yet they still reach the payment in the list.
        if (ref == 0 || (cate != 1 && cate != 2))
            continue;
        m_specified.insert(ref, {cate, Tvx_StrTools::GetParamValue(entry, QStringLiteral("AccountID")).toInt(),
                                 Tvx_StrTools::GetParamValue(entry, QStringLiteral("TimeSurplus")).toDouble()});
    }
    m_pay->ApplySpecifiedPay(items);
}

TDM_Sale::SaveInput SaleBill::SaveInput(int bindSource) const
{
    TDM_Sale::SaveInput input;
    input.cardId = m_card.cardId;
    input.cardTypeId = m_card.cardTypeId;
    input.cardBandCate = bindSource;
    if (m_lines) {
        input.saleTotal = m_lines->GetSaleTotal();
        input.discountTotal = m_lines->GetDiscountTotal();
    }
    // The old grids are saved by a callback, because a new bill's id is not known until its header
    // is written. It holds a plain pointer to the grids, so it must not be used after this bill is
    // gone.
    if (m_oldLines)
        input.saveEntries = [lines = m_oldLines.get()](int billId) { lines->Save(billId); };
    return input;
}

// ---- what the lines ask ---------------------------------------------------------------------------

double SaleBill::ItemPrice(int itemId, bool &canDiscount, double &orgPrice)
{
    // The prices start at -1, so without a data layer the rule is given -1 for all three and not a
    // price of 0. The key used for the look-up also goes to the rule, which has to judge the
    // prices for the same card type.
    double base = -1, member = -1, cardType = -1;
    const int key = SaleCashierRules::PriceCardTypeKey(m_card);
    if (m_dao)
        m_dao->GetItemPrice(m_sale.GetNumber(SaleSettings::CurPriceCate), itemId, 0, key, base, member, cardType);
    return SaleCashierRules::ItemPrice(key, base, member, cardType, m_sale.GetFlag(SaleSettings::MemberPriceCanDiscount),
                                       canDiscount, orgPrice);
}

double SaleBill::ItemDiscount(int itemId)
{
    const int buyerType = Value(QStringLiteral("intBuyerType")).toInt();
    // Stays empty unless the buyer holds a card, the item is real and the card type table has an
    // entry. The rule can then tell "no entry" from an entry of 1.
    std::optional<double> typeDiscount;
    if (buyerType == 3 && itemId > 0) {
        double discount = 1;
        if (m_cardTypeDiscounts
            && m_cardTypeDiscounts->GetCardTypeItemDiscount(SaleCashierRules::DiscountCardTypeKey(m_card), m_card.cardId,
                                                            discount, itemId, 0))
            typeDiscount = discount;
    }
    return SaleCashierRules::ItemDiscount(buyerType, m_card, itemId, typeDiscount, m_sale.GetWomanDiscount(),
                                          m_sale.GetManDiscount());
}

// Looks up an employee's commission on an item. Without a data layer it returns false and leaves
// the outputs as they were. The guest kind comes from m_chosenBuyerType, not from the header.
bool SaleBill::ItemGain(int itemId, int operateId, int operateId2, int employeeId, bool designated, double &gainRate,
                        double &gainValue, double &costRate, double &costValue)
{
    if (!m_dao)
        return false;
    double rate = 0, value = 0, rateA = 0, valueA = 0;
    m_dao->GetItemGainSettings(employeeId, itemId, operateId < 0 ? 0 : operateId, operateId2,
                               SaleCashierRules::CommissionGuestKey(m_chosenBuyerType),
                               SaleCashierRules::CommissionCardTypeKey(m_system.SystemFlag(kRowDistCardType), m_card), true,
                               m_system.SystemFlag(kRowHasDefaultSetting), m_system.SystemFlag(kRowDistMember),
                               m_system.SystemFlag(kRowDistCostMember), rate, value, rateA, valueA, costRate, costValue);
    // One look-up brings back both pairs, and designated picks between them. The cost figures are
    // the same for either.
    gainRate = designated ? rateA : rate;
    gainValue = designated ? valueA : value;
    return true;
}

bool SaleBill::ItemTurnover(int itemId, int operateId, int operateId2, int employeeId, bool designated,
                            double &turnoverRate, double &turnoverValue)
{
    if (!m_dao)
        return false;
    // Here designated goes into the look-up itself, so a single pair comes back and nothing is
    // picked afterwards. A negative operateId is sent as 0, as for the commission.
    m_dao->GetItemTurnoverSettings(itemId, operateId < 0 ? 0 : operateId, operateId2, employeeId,
                                   SaleCashierRules::PerformanceGuestKey(m_system.SystemFlag(kRowDistMember), m_chosenBuyerType),
                                   SaleCashierRules::CommissionCardTypeKey(m_system.SystemFlag(kRowDistCardType), m_card),
                                   designated, m_sale.GetFlag(SaleSettings::CopyItemOptRateToPersTurnoverRate),
                                   m_system.SystemFlag(kRowHasDefaultSetting), turnoverRate, turnoverValue);
    return true;
}

std::vector<SaleLineGains::Gain> SaleBill::CalcEntryGain(int modeId, const SaleLineGains::Line &line,
                                                         const std::vector<SaleLineGains::Employee> &employees)
{
    return m_sale.CalcLineGains(modeId, line, employees);
}

SaleOldEntryLines::CardFigures SaleBill::BoundCard()
{
    SaleOldEntryLines::CardFigures f;
    if (HasCardRow()) {
        f.balance2 = m_cardRow.asFloat(QStringLiteral("Balance2"));
        f.credit = m_cardRow.asFloat(QStringLiteral("Credit"));
        f.jf = m_cardRow.asFloat(QStringLiteral("JF"));
        f.time2 = m_cardRow.asFloat(QStringLiteral("Time2"));
    }
    return f;
}

void SaleBill::CheckStock(int itemId, double amount)
{
    // 2 is the bill kind of a sale. A shortage is raised, not returned, so the line's change stops
    // at this call.
    if (m_stock.HasEnoughStock(2, itemId, amount))
        return;
    throw Exception(m_sale.GetItemCodeName(itemId) + QStringLiteral(" 库存量不足"));
}

bool SaleBill::CanItemTimePay(int itemId, double)
{
    // Depends on the accounts bound by BindPackageCardAccounts. The amount is not looked at, so a
    // yes does not say that enough uses are left.
    return m_accounts && m_accounts->IsBoundTimeItem(itemId);
}

bool SaleBill::IsLinePaid(int lineRef)
{
    return m_pay->IsItemPaidByCard(lineRef);
}

QDate SaleBill::BusinessDate()
{
    return m_system.BusinessDate();
}

std::optional<QDomDocument> SaleBill::ExtraAccountCates()
{
    // Without the card accounts (a single shop) package rows of extra
    // accounts read as unknown.
    if (!m_accounts)
        return std::nullopt;
    return m_accounts->GetExtraAccountCateSet();
}

void SaleBill::Log(const QString &text)
{
    m_system.Log(text);
}

// ---- the payment ----------------------------------------------------------------------------------

void SaleBill::LoadPayModes()
{
    // The worth of one point in money: 100 points for 1 give 0.01. Without a points figure the
    // rate is 1, which avoids dividing by zero.
    m_pay->totals().centRate = m_sale.GetCentExchangeIntegral() > 0
                                   ? m_sale.GetCentExchangeMoney() / m_sale.GetCentExchangeIntegral()
                                   : 1;
    if (!m_dao)
        return;
    PickList modes;
    const BillMultiPay::Settings &pay = m_pay->settings();
    m_dao->GetSalePayModeList(modes, m_newStyle, pay.newStyle, pay.alipayWhole, pay.weChatWhole);
    m_pay->SetPayModeList(modes);
}

// Tells the payment which card is bound and as what kind. It runs before PushDueToPay, which picks
// a pay mode from the card kind the payment then holds.
void SaleBill::PutCardOnPay(int buyerType)
{
    BillMultiPay &pay = *m_pay;
    if (buyerType != 3) {
        // A guest without a card clears the payment's card by id 0.
        pay.SetMoneyCard(0);
    } else if (m_card.saleKind == 3) {
        pay.SetAvailableCard(m_card.cardId);
    } else if (m_card.saleKind == 2) {
        if (m_card.cardId > 0)
            pay.SetTimeCard(m_card.cardId);
        // The uses are set even without a card id, when they are known. The payment takes whole
        // uses, so 2.5 becomes 2.
        if (const std::optional<double> uses = CountCardUsesDue())
            pay.SetShouldPayTime(int(*uses));
    } else {
        pay.SetMoneyCard(m_card.cardId);
    }
}

// Hands the amounts due to the payment and returns the pay mode to select. Mode 0 asks for one to
// be chosen from the card kind and from whether items are paid by uses; another mode is kept. The
// receivable must already be stored in the header.
int SaleBill::PushDueToPay(int mode)
{
    BillMultiPay &pay = *m_pay;
    const double quantity = m_lines ? m_lines->GetAmountTotal() : m_oldLines->QuantityTotal();
    const int timePayLines = m_lines ? m_lines->GetTimePayLineCount() : 0;
    pay.SetBoundMemberID(m_card.memberId);
    if (mode == 0)
        mode = SaleCashierRules::PayModeForCardKind(pay.BoundCardKind(),
                                                    pay.totals().shouldItemTimePayItems > 0 || timePayLines > 0);
    // The old count card mode is paid in uses, which PutCardOnPay has set, so no money amounts are
    // pushed over them.
    if (mode != pmOldCountCard)
        pay.SetShouldPay(timePayLines, quantity, Value(QStringLiteral("decAccountReceivable")).toDouble(),
                         Value(QStringLiteral("decSaleTotal")).toDouble(),
                         Value(QStringLiteral("decDiscountTotal")).toDouble());
    return mode;
}

// Compares the payment's amount due with the header's receivable, so a change made to one but not
// pushed to the other can be noticed. The old style counts as having entries, since there are no
// item lines to ask.
SaleCashierRules::PaymentGap SaleBill::PaymentGap() const
{
    return SaleCashierRules::SettlePaymentGap(m_card.saleKind, m_pay->GetShouldPayMoney(),
                                              Value(QStringLiteral("decAccountReceivable")).toDouble(),
                                              !m_lines || m_lines->HasEntries(), m_pay->IsFullyPaid());
}

// Stops a settlement by raising when a count card cannot cover the bill's uses. Other card kinds
// pass at once. Without a card row the uses left are unknown, and the cashier is asked to swipe
// the card.
void SaleBill::CheckCountCardTimes() const
{
    if (m_card.saleKind != 2)
        return;
    if (!HasCardRow())
        throw Exception(QStringLiteral("没有找到会员信息,请刷卡!"));
    // Time2 is the figure CardInfo passes on as the valid uses left. Uses not yet entered count as
    // 0.
    const QString refusal = SaleCashierRules::CountCardRefusal(m_cardRow.asFloat(QStringLiteral("Time2")),
                                                               CountCardUsesDue().value_or(0));
    if (!refusal.isEmpty())
        throw Exception(refusal);
}

std::optional<double> SaleBill::CountCardUsesDue() const
{
    // The new style has no field for them: the bill's services are the uses,
    // as they change, so the card is asked for what the bill needs and not
    // for its money.
    if (m_lines)
        return SaleCashierRules::CountCardUsesWanted(m_lines->GetServiceAmountTotal());
    // At the old style the cashier types the uses into the received-money field. An empty field
    // gives no value, which the callers replace by their own default, while a typed 0 stays 0.
    const QVariant typed = Value(QStringLiteral("decReceiveMoney"));
    if (!typed.isValid())
        return std::nullopt;
    return typed.toDouble();
}

// ---- whole-bill operations ---------------------------------------------------------------------

SaleSettlement::BillRef SaleBill::Ref(bool completeDispatches) const
{
    // Gathers what settling and voiding need to know about the bill, so both describe it in the
    // same way.
    SaleSettlement::BillRef ref;
    ref.billId = Id();
    ref.billCode = Code();
    ref.billGuid = Value(QStringLiteral("uGUID")).toString();
    ref.fillDate = Value(QStringLiteral("dtmFillDate")).toDateTime().date();
    ref.completeDispatches = completeDispatches;
    ref.fundPackages = runFlag(QStringLiteral("EnableACNewStyle"), false);
    // The content read by BeginSettlement, not the present one, so the settlement can compare the
    // two. It is empty when BeginSettlement was not called since the bill was loaded.
    ref.content = m_settleContent;
    return ref;
}

void SaleBill::BeginSettlement(SaleSettlement &settlement)
{
    // Call this when the cashier starts to settle and before Settle. Load throws the content away,
    // so loading the bill again calls for a new start.
    m_settleContent = settlement.BillContent(Id());
}

SaleSettlement::Outcome SaleBill::Settle(SaleSettlement &settlement, bool completeDispatches)
{
    return settlement.Settle(Ref(completeDispatches), *m_pay);
}

void SaleBill::Void(SaleSettlement &settlement, bool completeDispatches)
{
    settlement.VoidBill(Ref(completeDispatches), *m_pay);
}

// Shows a stored bill with its lines, card and payment. The former card is cleared before anything
// is loaded, so it is gone even when the bill is not found. The header must be loaded before the
// card, whose number is read from it.
bool SaleBill::Open(int billId)
{
    ClearCard();
    if (!Load(billId))
        return false;
    m_sale.SetEditState(TDM_Sale::Idle);
    if (m_lines)
        m_lines->LoadBill(billId);
    const QString cardNo = Value(QStringLiteral("vhrBuyerCardCode")).toString();
    if (!cardNo.isEmpty()) {
        // The card is read anew for its present balances, but the stored header is not rewritten
        // from it. When the number finds no card, m_card stays empty.
        m_members.LoadCardByCardNO(cardNo, m_cardRow);
        if (HasCardRow()) {
            m_cardRow.first();
            TakeCardFromRow();
        }
    }
    // A bill still open is paid afresh; a settled or voided one shows what
    // was stored.
    if (IsSettled() || IsVoided()) {
        m_pay->LoadBill(billId);
        return true;
    }
    // Id 0 starts the payment empty. The card goes on next, then the amounts, and the mode last,
    // because the mode depends on the card and is returned by the push.
    m_pay->LoadBill(0);
    PutCardOnPay(Value(QStringLiteral("intBuyerType")).toInt());
    m_pay->SelectPayMode(PushDueToPay(0));
    return true;
}

} // namespace quellix
