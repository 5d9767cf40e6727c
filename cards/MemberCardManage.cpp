/*
 * Runs the counter operations on one member card: deposit, withdrawal, loss, activation, change,
 * return and password work. LoadCardToForm copies the card's row from the member layer into
 * m_card, and the later checks take id, kind and balances from that copy, so an operation needs a
 * successful load first. The click methods other than DepositClick go through runOperation, which
 * loads or re-checks the card, runs the operation and empties the card after success. Money is
 * booked on the server before local records, recalculation tasks and notices are written, so a
 * failure after the booking is reported but does not undo it.
 */
#include "MemberCardManage.h"

#include "ICardManageContext.h"

#include "chain_accounts/AccountMgrTexts.h"
#include "chain_accounts/CountCardUses.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/tools/UPublicKW.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "members/BookingOutcome.h"
#include "members/TMemberController.h"

#include <QRegularExpression>
#include <QUuid>

#include <cmath>

namespace quellix {

namespace {

// A refusal carries the text to show and the edit to focus. The text is empty when the user
// answered no to a question, so callers must test ok and not the message.
MemberCardManage::Outcome opRefused(const QString &message, MemberCardManage::Focus focus = MemberCardManage::fcNone)
{
    return {false, message, focus, {}};
}

QString manageNumberText(double value)
{
    return QString::number(value, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// The card kinds of a card's SaleType.
constexpr int kManageMoneyCard = 1;
constexpr int kManageCountCard = 2;
constexpr int kManagePackageCard = 3;

// The limit itself still passes: 10000000 is accepted and only a larger credited amount is
// refused.
const double kManageDepositCeiling = 10000000;

} // namespace

// The page is kept because it decides whether a password is wanted (NeedsPassword) and which
// caption goes to the member layer when a card is loaded.
MemberCardManage::MemberCardManage(MemberCardManageServices services, Page page) : m_s(std::move(services)), m_page(page)
{
}

QString MemberCardManage::PageTab(Page page)
{
    switch (page) {
    case pgDeposit: return QStringLiteral("存款");
    case pgWithdrawal: return QStringLiteral("取款");
    case pgLoss: return QStringLiteral("挂失");
    case pgActivate: return QStringLiteral("激活");
    case pgChange: return QStringLiteral("换卡");
    case pgReturn: return QStringLiteral("退卡");
    case pgPassword: return QStringLiteral("修改密码");
    case pgPoints: return QStringLiteral("积分兑换");
    }
    // A value without a case above gives an empty text, and PageCaption then ends at its dash.
    return QString();
}

// Besides being a title, this text is handed to the member layer with each card load, so a change
// of wording reaches that call too.
QString MemberCardManage::PageCaption(Page page)
{
    // The points page names its action the other way round.
    const QString suffix = page == pgPoints ? QStringLiteral("兑换积分") : PageTab(page);
    return QStringLiteral("会员卡管理-") + suffix;
}

// Tells which page a program function opens, for example 306 the deposit page. A function that
// belongs to none of the pages gives an empty result rather than a default page.
std::optional<MemberCardManage::Page> MemberCardManage::PageOfFunction(int functionId)
{
    switch (functionId) {
    case 306: return pgDeposit;
    case 307: return pgWithdrawal;
    case 304: return pgLoss;
    case 311: return pgActivate;
    case 303: return pgChange;
    case 305: return pgReturn;
    case 309: return pgPassword;
    case 802: return pgPoints;
    default: return std::nullopt;
    }
}

// ---- the loaded card ---------------------------------------------------------

int MemberCardManage::cardId() const
{
    // Gives 0 when no card is loaded, which LoadCardToForm takes as a failed load.
    return m_card.value(QStringLiteral("ID")).toInt();
}

// A missing field, a null and an empty text all count as unset, while a stored 0 counts as set.
// The SMS option in Deposit depends on that difference.
bool MemberCardManage::isSet(const QString &field) const
{
    const QVariant v = m_card.value(field);
    return v.isValid() && !v.toString().isEmpty();
}

// A missing or unreadable field reads as 0, so a balance the service did not deliver counts as
// nothing and not as an error.
double MemberCardManage::number(const QString &field) const
{
    return m_card.value(field).toDouble();
}

int MemberCardManage::whole(const QString &field) const
{
    return m_card.value(field).toInt();
}

int MemberCardManage::saleType() const
{
    return whole(QStringLiteral("SaleType"));
}

// Without a question hook the answer is no, so an operation that needs consent is refused instead
// of running unasked.
bool MemberCardManage::confirmed(const QString &question) const
{
    return m_s.askYesNo && m_s.askYesNo(question);
}

bool MemberCardManage::isDisabled() const
{
    // The service marks a lost card 1 and a returned one 2: neither is in use.
    return whole(QStringLiteral("Status")) != 0;
}

// The kind of card decides which balance field holds the money that can be taken out. Withdrawal
// uses the result both as its upper limit and as the start for the balance it records.
double MemberCardManage::Withdrawable() const
{
    return saleType() == kManagePackageCard ? number(QStringLiteral("ValidSurplusFundMoney"))
                                      : number(QStringLiteral("FundSurplus2"));
}

// Debt is held as a negative credit balance: -50 means 50 is owed. A count card is reported as
// owing nothing, whatever its balance says.
bool MemberCardManage::OwesCredit() const
{
    return number(QStringLiteral("decMemberCreditBalance")) < 0
        && (saleType() == kManageMoneyCard || saleType() == kManagePackageCard);
}

bool MemberCardManage::HasSafeKey() const
{
    return isSet(QStringLiteral("SafeKey"));
}

bool MemberCardManage::PresentAlone() const
{
    return whole(QStringLiteral("intAlonePresent")) != 0;
}

// ---- services -------------------------------------------------------------------

QDateTime MemberCardManage::now() const
{
    return m_s.context.Now();
}

QDate MemberCardManage::businessDate() const
{
    const QDateTime t = now();
    return m_s.context.BusinessDate(t);
}

// The task covers one whole day, from midnight of the date to midnight of the next: for 5 March it
// runs from 5 March 00:00 to 6 March 00:00.
void MemberCardManage::addTask(int type, int data, const QDate &date)
{
    m_s.context.AddBackCalcTask(type, data, QDateTime(date, QTime(0, 0)), QDateTime(date.addDays(1), QTime(0, 0)));
}

QString MemberCardManage::runParam(const QString &name, const QString &defaultValue) const
{
    return m_s.context.RunParam(name, defaultValue);
}

// Typed numbers pass through here both before a load and before the comparison in LoadCardByNO, so
// both steps see the same form. Blanks at the ends always go; full-width characters are turned
// only when the context asks for it.
QString MemberCardManage::toNumber(const QString &cardNo) const
{
    const QString n = cardNo.trimmed();
    return m_s.context.ToHalfWidth() ? UPublicKW::FullWidthToHalfWidth(n) : n;
}

// ---- finding and loading --------------------------------------------------------

bool MemberCardManage::NeedsPassword() const
{
    // A deposit asks for the password only if the member settings say so; the other pages ask for
    // it regardless of that setting.
    return m_page != pgDeposit || m_s.member.GetNeedCardPwdOfSaveMoney();
}

QString MemberCardManage::EmptyPasswordText()
{
    return TDM_Member::EmptyCardPasswordText();
}

// Loads a card for the current page with the password check the page and the card call for. On
// failure the message holds the member layer's reason and no card is loaded.
bool MemberCardManage::LoadCardByNumber(const QString &cardNo, const QString &password, QString &message)
{
    // Emptied before anything can fail, so that a refused load does not leave the previous card in
    // place for the next operation.
    m_card.clear();
    const QString no = toNumber(cardNo);
    const bool check = NeedsPassword() && m_s.member.CardNeedsPassword(no);
    // An emptied password box is checked too (a card without a password
    // loads with it); on a card with one it is asked for, never counted.
    int id = 0;
    // The member layer counts, delays and locks wrong passwords.
    if (!m_s.member.LoadCardForSaveMoney(no, password, check, id, message, PageCaption(m_page)) || id <= 0) {
        // The member layer's text is the only sign that the number, and not the password, was
        // wrong. If the wording changes there, this hook no longer runs and nothing else shows it.
        if (message == QStringLiteral("会员卡号不正确") && OnUnknownCardNO)
            OnUnknownCardNO(no);
        return false;
    }
    return LoadCardToForm(id);
}

bool MemberCardManage::LoadCardWithoutPassword(const QString &cardNo, QString &message)
{
    m_card.clear();
    int id = 0;
    if (!m_s.member.LoadCardForSaveMoney(toNumber(cardNo), QString(), false, id, message, PageCaption(m_page)) || id <= 0) {
        // The hook runs on any failed load here, whatever the message says, where LoadCardByNumber
        // first compares the text.
        if (OnUnknownCardNO)
            OnUnknownCardNO(toNumber(cardNo));
        return false;
    }
    return LoadCardToForm(id);
}

// Loads the card and remembers that it was chosen without a password, so that a later load in
// LoadCardByNO takes the same way.
bool MemberCardManage::ChooseCardWithoutPassword(const QString &cardNo, QString &message)
{
    const bool ok = LoadCardWithoutPassword(cardNo, message);
    // Set from the result, so a failed choice also withdraws the permission left by an earlier
    // one.
    m_chosenWithoutPassword = ok;
    return ok;
}

// Copies the table's current row into m_card field by field. The table belongs to the member layer
// and is refilled by UnlockPassword and CheckSafeKey, so the operations work on the copy and not
// on the table.
bool MemberCardManage::LoadCardToForm(int cardId)
{
    m_card.clear();
    m_s.member.LoadCard2ByID(cardId);
    const MemTable &t = m_s.member.dxMD_MemberCard2;
    if (t.isEmpty())
        return false;
    for (int i = 0; i < t.fieldCount(); ++i)
        m_card.insert(t.field(i).name, t.value(i));
    // The parameter hides the method of the same name, hence this->. A row without a positive ID
    // counts as not loaded.
    return this->cardId() > 0;
}

// Makes sure that the loaded card is the one whose number stands in the edit. The card is loaded
// first if there is none, with or without a password depending on how it was chosen.
MemberCardManage::Outcome MemberCardManage::LoadCardByNO(const QString &typedNo, const QString &password)
{
    const QString no = toNumber(typedNo);
    if (no.isEmpty())
        return opRefused(QStringLiteral("会员卡卡号不能为空"), fcCardNO);
    // A card already loaded is kept and not read again; its number is still compared below.
    if (!HasCard()) {
        QString message;
        if (m_chosenWithoutPassword) {
            if (!LoadCardWithoutPassword(no, message))
                return opRefused(QStringLiteral("加载会员卡信息失败"));
        } else if (!LoadCardByNumber(no, password, message)) {
            return opRefused(message);
        }
    }
    // The edit may have changed since the card was loaded; without this comparison the operation
    // would hit the earlier card. Case is ignored, so a12 matches a card stored as A12.
    if (cardText(QStringLiteral("CardNO")).compare(no, Qt::CaseInsensitive) != 0)
        return opRefused(QStringLiteral("会员卡卡号输入有误"), fcCardNO);
    return {true, QString(), fcNone, {}};
}

// The permission must go together with the card, or the next number typed would be loaded without
// its password.
void MemberCardManage::ResetForm()
{
    m_card.clear();
    m_chosenWithoutPassword = false;
}

// Shared frame of the click methods: load or re-check the card, run the operation, then empty the
// card on success. After a refusal or an exception the card stays loaded, so the user can correct
// the input and try again. Exceptions become refusals here and do not reach the caller.
MemberCardManage::Outcome MemberCardManage::runOperation(const QString &typedNo, const QString &password,
                                                         const std::function<Outcome()> &operation)
{
    try {
        Outcome loaded = LoadCardByNO(typedNo, password);
        if (!loaded.ok)
            return loaded;
        Outcome done = operation();
        if (done.ok) {
            if (done.message.isEmpty())
                done.message = QStringLiteral("操作成功");
            ResetForm();
        }
        return done;
    } catch (const std::exception &e) {
        return opRefused(AccountMgrTexts::messageOf(e));
    }
}

// ---- deposit ---------------------------------------------------------------------

bool MemberCardManage::CreditFarAbovePaid(double paid, double credited)
{
    // A CompareMoney result of 3 means that the first amount is the greater one. With 100 paid,
    // 200 credited is still accepted and 201 calls for the question; with nothing paid the answer
    // is no.
    return paid > 0 && CompareMoney(credited, paid * 2) == 3;
}

QString MemberCardManage::CreditFarAbovePaidQuestion(double paid, double credited)
{
    return QStringLiteral("充值金额（%1元）远大于存款实收（%2元），确定按此金额充值吗？")
        .arg(FormatFloat(QStringLiteral("#,##0.00"), credited), FormatFloat(QStringLiteral("#,##0.00"), paid));
}

// Gives the smaller of the debt and the money paid. With a credit balance of -80, a payment of 100
// repays 80 and a payment of 50 repays 50. It presumes a card that owes, as OwesCredit tells.
double MemberCardManage::FullRepayment(double paid) const
{
    const double owed = -number(QStringLiteral("decMemberCreditBalance"));
    return paid > owed ? owed : paid;
}

int MemberCardManage::CountCardTimes(double paid, double timeRate, double timeMoney)
{
    // A type without a price per use cannot turn money into uses: refuse
    // before anything is booked rather than book an endless or negative count.
    const std::optional<int> uses = CountCardUses::ForMoney(paid, timeRate, timeMoney);
    // Raised and not returned, because the result is a plain count. DepositClick turns it into a
    // refusal, and Deposit calls this before any wallet payment is taken.
    if (!uses)
        throw Exception(QStringLiteral("次卡的每次金额为0，无法计算充值次数"));
    return *uses;
}

// Splits a package card's deposit into one parameter text per booking: the money first, then
// points and gift money if there are any. A deposit of 100 credited as 120 with a gift of 20 gives
// two lines, the first with Money 120 and FundMoney 100, the second with ACateID -2, Money 20 and
// FundMoney 0.
QStringList MemberCardManage::PackageFundLines(double credited, double paid, double points, double presentMoney)
{
    QStringList lines;
    QString money;
    Tvx_StrTools::SetParamValue(money, QStringLiteral("AccountCate"), QStringLiteral("1"));
    Tvx_StrTools::SetParamValue(money, QStringLiteral("ItemID"), QStringLiteral("-1"));
    Tvx_StrTools::SetParamValue(money, QStringLiteral("Money"), manageNumberText(credited));
    Tvx_StrTools::SetParamValue(money, QStringLiteral("FundMoney"), manageNumberText(paid));
    // No uses are bought with money: the accounts take the count as 0.
    Tvx_StrTools::SetParamValue(money, QStringLiteral("FundTime"), QStringLiteral("0"));
    lines << money;
    // Builds a line for something given and not bought, so its FundMoney is 0 while Money holds
    // the amount given.
    const auto extra = [&](double amount, const char *cate) {
        QString line;
        Tvx_StrTools::SetParamValue(line, QStringLiteral("AccountCate"), QStringLiteral("4"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("ItemID"), QStringLiteral("0"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("ACateID"), QString::fromLatin1(cate));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("Money"), manageNumberText(amount));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("FundMoney"), QStringLiteral("0"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("FundTime"), QStringLiteral("0"));
        lines << line;
    };
    // Zero or less adds no line, so the list holds between one and three entries.
    if (points > 0)
        extra(points, "-1");
    if (presentMoney > 0)
        extra(presentMoney, "-2");
    return lines;
}

// Follows the steps of runOperation by itself, because its success text names the member, the card
// and the amount. As there, the card stays loaded after a refusal.
MemberCardManage::Outcome MemberCardManage::DepositClick(const QString &typedNo, const QString &password,
                                                         const DepositInput &input)
{
    try {
        Outcome loaded = LoadCardByNO(typedNo, password);
        if (!loaded.ok)
            return loaded;
        // Paying by member credit raises the debt that the repayment is meant to lower, so the two
        // are not allowed in one deposit.
        if (input.repayment > 0) {
            if (input.payMode == 10)
                return opRefused(QStringLiteral("不能在使用会员挂账结算的同时进行挂账还款"));
            // A mixed payment names its modes inside the text. Whatever value stands under this
            // mode refuses the repayment, even a 0.
            if (!Tvx_StrTools::GetParamValue(input.mixedText, QStringLiteral("PayMode_10")).isEmpty())
                return opRefused(QStringLiteral("不能在使用会员挂账结算存款的同时进行挂账还款"));
        }
        const QString memberName = cardText(QStringLiteral("MemberName"));
        const QString cardNo = cardText(QStringLiteral("CardNO"));
        Outcome done = Deposit(input);
        if (!done.ok)
            return done;
        // The amount is the one Deposit settled on: for a count card that is the money paid, not
        // the credited amount typed in.
        done.message = Format(QStringLiteral("会员【%0:s】的【%1:s】号卡,本次成功存款【%2:m】元"),
                              {memberName, cardNo, m_lastCredited});
        ResetForm();
        return done;
    } catch (const std::exception &e) {
        return opRefused(AccountMgrTexts::messageOf(e));
    }
}

// Checks the input, takes a wallet payment if the mode calls for one, books on the server and then
// writes what follows from it. The order matters: refusals come before money is taken, and after
// the booking problems are added as warnings to a successful outcome. It expects a loaded card and
// leaves it loaded; DepositClick clears it.
MemberCardManage::Outcome MemberCardManage::Deposit(const DepositInput &input)
{
    if (isDisabled())
        return opRefused(QStringLiteral("会员卡已经禁用"));
    // Every comparison below is false for a NaN: a typed amount that is no
    // amount is refused first.
    for (const double v : {input.paid.value_or(0), input.credited.value_or(0), input.points, input.presentMoney,
                           input.repayment})
        if (!Money::isValidAmount(v))
            return opRefused(Money::wrongAmountText());
    if (!input.paid || !(*input.paid > 0))
        return opRefused(QStringLiteral("请输入存款实收金额"));
    if (!input.credited)
        return opRefused(QStringLiteral("请输入充值金额"));
    double credited = *input.credited;
    const double paid = *input.paid;
    if (!(credited > 0))
        return opRefused(QStringLiteral("卡充值金额必须大于0"));
    if (credited > kManageDepositCeiling)
        return opRefused(QStringLiteral("卡充值金额已大于1000万，请检查存款金额"));
    // The sign is turned so that a debt becomes positive: a balance of -80 gives 80 owed. A card
    // without debt gives 0 or less, and a repayment is then refused by the comparison below.
    const double owed = -number(QStringLiteral("decMemberCreditBalance"));
    if (input.repayment < 0)
        return opRefused(QStringLiteral("挂账还款额不能小于0"));
    if (input.repayment > 0 && CompareMoney(input.repayment, owed) == 3)
        return opRefused(QStringLiteral("挂账还款额不得大于会员挂账总额"));
    // The repayment is drawn from this same deposit, so it may not exceed the money just paid,
    // even when the debt is larger.
    if (input.repayment > 0 && CompareMoney(input.repayment, paid) == 3)
        return opRefused(QStringLiteral("挂账还款额不得大于本次充值实收金额"));
    int times = 0;
    // A count card gets uses for the money paid, so a differing credited amount is dropped: with
    // 100 paid and 150 typed, 100 is credited. Points are refused even when negative.
    if (saleType() == kManageCountCard) {
        if (input.points != 0)
            return opRefused(QStringLiteral("次卡不能送积分"));
        times = CountCardTimes(paid, number(QStringLiteral("TimeRate")), number(QStringLiteral("TimeMoney")));
        credited = paid;
    }
    const int payMode = input.payMode;
    // Negative points or gift money count as none from here on.
    const double points = input.points > 0 ? input.points : 0;
    const double presentMoney = input.presentMoney > 0 ? input.presentMoney : 0;
    const int id = cardId();
    {
        QString cause;
        // Asked before the wallet is charged, so a card that may not be funded needs no refund.
        if (!m_s.accounts.CanFund(id, cause))
            return opRefused(cause);
    }
    QStringList lines;
    if (saleType() == kManagePackageCard)
        lines = PackageFundLines(credited, paid, points, presentMoney);

    // A face-to-face payment is taken before anything is booked, and handed
    // back when the deposit does not go through.
    QString trade;
    // The wallet is charged only when its run parameter is above 0. Otherwise the mode is passed
    // on with the deposit like any other and no trade arises.
    const bool alipay = payMode == 22 && runParam(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    const bool weixin = payMode == 23 && runParam(QStringLiteral("WeiXin_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    if (alipay || weixin) {
        // The customer is charged what is paid, not what is credited: with 100 paid and 120
        // credited, 100 is taken. An empty trade means that no payment was made, and the deposit
        // ends here.
        trade = m_s.wallet.Pay(alipay ? 1 : 2, paid);
        if (trade.isEmpty())
            return opRefused(alipay ? QStringLiteral("‘支付宝’未进行扣款或扣款未成功")
                                  : QStringLiteral("‘微信支付’未进行扣款或扣款未成功"));
    }
    // Does nothing without a trade, so the failure paths can call it without asking how the
    // deposit was paid.
    const auto refund = [&] {
        if (!trade.isEmpty())
            m_s.wallet.Refund(trade);
    };

    TDM_Member::DepositCard card = TDM_Member::DepositCard();
    card.ID = id;
    card.MemberID = whole(QStringLiteral("MemberID"));
    card.CardNO = cardText(QStringLiteral("CardNO"));
    card.CardTypeName = cardText(QStringLiteral("CardTypeName"));
    card.MemberName = cardText(QStringLiteral("MemberName"));
    card.SaleType = saleType();
    card.JF = number(QStringLiteral("JF"));
    int billId = 0;
    QString message;
    bool settled = false;
    try {
        // Uses are 0 for cards other than count cards, and the split lines go along only for a
        // package card. The bill id comes back through the reference.
        settled = m_s.member.SaveMoneySettle(card, times, credited, paid, payMode, points, presentMoney,
                                              saleType() == kManagePackageCard ? &lines : nullptr, input.mixedText, billId,
                                              message);
    } catch (const std::exception &e) {
        // Only noted here and not yet refunded, since the server may have booked before the error
        // arose; the question below decides.
        message = AccountMgrTexts::messageOf(e);
    } catch (...) {
        // Something that is no standard exception carries no text to report, so the payment is
        // handed back and the exception passed on.
        refund();
        throw;
    }
    if (!settled && m_s.member.LastDepositMayStand()) {
        // A deposit the server may have booked keeps the payment. With a
        // face-to-face payment hanging on it, the server is asked at once.
        TDM_Member::DepositOutcome outcome = TDM_Member::DepositOutcome::Unknown;
        QString found;
        if (!trade.isEmpty())
            outcome = m_s.member.ResolveLastDeposit(billId, found);
        // The deposit turned out to be booked, so it goes on as a normal success with the bill id
        // found by the inquiry.
        if (outcome == TDM_Member::DepositOutcome::Booked) {
            settled = true;
        } else if (outcome == TDM_Member::DepositOutcome::NotBooked) {
            refund();
            return opRefused(message + QLatin1Char('\n') + found);
        } else {
            // Still unknown, so the payment is kept: a refund would leave the card credited for
            // nothing if the booking stands. A deposit without a wallet trade also ends here, as
            // there was no inquiry.
            return opRefused(message);
        }
    }
    if (!settled) {
        refund();
        return opRefused(message);
    }

    Outcome done{true, QString(), fcNone, {}, billId};
    m_lastCredited = credited;
    // The deposit is booked from here on: what fails later is told, the
    // deposit stands.
    int gainRows = 0;
    // The operation record comes first because the commission rows are written for its id. If
    // either step fails, gainRows stays 0 and the commission tasks below are left out.
    try {
        const int recordId =
            m_s.dao.AddCardOperateRecord(id, 2, card.CardNO, card.CardTypeName, paid, billId);
        if (m_s.saveGainRoles)
            gainRows = m_s.saveGainRoles(recordId);
    } catch (const std::exception &e) {
        done.warnings << AccountMgrTexts::messageOf(e);
    }
    // Possible only now, because the payment is tied to a bill id that exists once the deposit is
    // settled.
    if (!trade.isEmpty())
        m_s.wallet.LinkTrade(trade, billId);

    const QDate date = businessDate();
    // The repayment is a second booking that takes money back out of the card to lower the debt:
    // after a deposit of 100 with a repayment of 30, 30 is withdrawn against the credit. If it
    // fails, the deposit still stands and the cause becomes a warning.
    if (input.repayment > 0) {
        QString repayFailure;
        try {
            // Under its run's key, journalled with its number before it is
            // sent, as any withdrawal.
            const TDM_Member::WithdrawalRun run = m_s.member.OpenWithdrawal(id, input.repayment);
            const QString code = run.billCode;
            double fundBalance = 0, moneyBalance = 0;
            int withdrawalId = 0;
            try {
                m_s.accounts.WithdrawalAndCreditBack(id, code, input.repayment, fundBalance, moneyBalance, withdrawalId,
                                                     run.bookingKey);
            } catch (const std::exception &e) {
                // The order decides what happens to the journal row: without an answer it is kept
                // for a later inquiry, after a clear refusal it is dropped, and after another
                // error it stays while the error is passed on.
                if (BookingOutcomeUnknown(e))
                    throw Exception(TDM_Member::UnknownWithdrawalText(code, AccountMgrTexts::messageOf(e)));
                // Refused, nothing was booked: the number and key go.
                if (BookingRefused(e))
                    m_s.member.DropWithdrawal(code);
                throw;
            }
            if (withdrawalId > 0) {
                const Outcome written =
                    writeWithdrawalRecord(code, input.repayment, fundBalance, moneyBalance, 0, card.CardNO,
                                          QStringLiteral("membercredit_withdrawalandcreditback"), withdrawalId);
                // The server has already repaid, so a failed local record is only reported and the
                // task below is queued in either case.
                if (!written.ok)
                    repayFailure = written.message;
                addTask(5, 0, date);
            }
        } catch (const std::exception &e) {
            repayFailure = AccountMgrTexts::messageOf(e);
        }
        if (!repayFailure.isEmpty())
            done.warnings << QStringLiteral("存款成功，之后的取款并挂账还款失败：") + repayFailure;
    }

    // Needed only when commission rows were written, since a deposit without them leaves
    // commissions unchanged.
    if (gainRows > 0) {
        addTask(1, 0, date);
        addTask(12, 0, date);
    }
    addTask(10, id, date);
    addTask(3, 0, date);
    addTask(7, 0, date);

    // An unset option counts as consent; only a stored value below 1 stops the notice.
    if ((!isSet(QStringLiteral("intCanSendNotifySMS")) || whole(QStringLiteral("intCanSendNotifySMS")) >= 1)) {
        // Modes 1 and 0 each switch on one of the two flags passed below; another value leaves
        // both off.
        const int mode = m_s.controller.GetSaveMoneySendSMSMode();
        QString noticeText;
        try {
            m_s.controller.SendSaveMoneyNotice(billId, mode == 1, mode == 0, noticeText);
        } catch (const std::exception &e) {
            done.warnings << AccountMgrTexts::messageOf(e);
        }
    }
    return done;
}

// ---- withdrawal ------------------------------------------------------------------

QString MemberCardManage::keepWithdrawalRepair(const QString &operation, const QString &billCode, const QString &guid,
                                               double amount, int detailId, const QString &cause)
{
    // The booking's id on the server goes into the repair record, beside the number and the GUID
    // of the local record that could not be written.
    QString serverData;
    Tvx_StrTools::SetParamValue(serverData, QStringLiteral("DetailID"), QString::number(detailId));
    QString text = QStringLiteral("取款已在服务端完成（单据号%1），但本地取款单保存失败，").arg(billCode);
    // Writing the repair record may fail as well. That is added to the text and not raised, so the
    // user learns in both cases that the server has booked and under which number.
    try {
        m_s.accounts.AddRepairRecord(operation, billCode, guid, cardId(), whole(QStringLiteral("MemberID")), amount,
                                      serverData, cause);
        text += QStringLiteral("已记录待处理：");
    } catch (const std::exception &e) {
        text += QStringLiteral("记录待处理也未成功(") + AccountMgrTexts::messageOf(e) + QStringLiteral(")：");
    }
    return text + cause;
}

// Writes the local record of a withdrawal the server has already booked. A refusal from here
// therefore means that the record is lacking, not that the money stayed on the card. On success
// the outcome carries the record's id.
MemberCardManage::Outcome MemberCardManage::writeWithdrawalRecord(const QString &billCode, double amount,
                                                                  double fundSurplus, double accountSurplus,
                                                                  int timesLeft, const QString &cardNo,
                                                                  const QString &operation, int detailId)
{
    // Made once for this record and also given to the repair record, so that both speak of the
    // same withdrawal.
    const QString guid = QUuid::createUuid().toString().toUpper();
    QString params;
    const auto set = [&](const char *name, const QString &value) {
        Tvx_StrTools::SetParamValue(params, QString::fromLatin1(name), value);
    };
    set("vhrBillCode", billCode);
    set("intMemberCardID", QString::number(cardId()));
    set("decMoney", manageNumberText(amount));
    set("dtmTime", now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    set("uGUID", guid);
    set("vhrCardNO", cardNo);
    set("vhrCardType", cardText(QStringLiteral("CardTypeName")));
    set("vhrMemberName", cardText(QStringLiteral("MemberName")));
    set("intSaleType", QString::number(saleType()));
    set("decFundSurplus", manageNumberText(fundSurplus));
    set("decAccountSurplus", manageNumberText(accountSurplus));
    set("intTimeSurplus", QString::number(timesLeft));
    int recordId = 0;
    QString cause;
    try {
        recordId = m_s.member.AppendWithdrawalRecord(params);
    } catch (const std::exception &e) {
        cause = AccountMgrTexts::messageOf(e);
    }
    // Covers an exception and an id that was not given; in the second case the cause is empty.
    if (recordId <= 0) {
        // The journal row stays the key's: the same withdrawal tried again,
        // or the next start, asks the server under it, which answers this
        // booking, and writes the record once. A repair row beside it would
        // have the manager book it a second time.
        if (m_s.member.WithdrawalHeld(billCode))
            return opRefused(TDM_Member::UnwrittenWithdrawalText(billCode, cause));
        return opRefused(keepWithdrawalRepair(operation, billCode, guid, amount, detailId, cause));
    }
    return {true, QString(), fcNone, {}, recordId};
}

MemberCardManage::Outcome MemberCardManage::WithdrawalClick(const QString &typedNo, const QString &password,
                                                            std::optional<double> amount, bool toCredit)
{
    return runOperation(typedNo, password, [&] { return Withdrawal(amount, toCredit); });
}

// Checks the amount, opens a journalled run and books it in one of three ways: against credit,
// from a package card's money account or from the member account. Then the local record is
// written. What happens to the journal row after an error depends on whether the server refused or
// its answer is unknown.
MemberCardManage::Outcome MemberCardManage::Withdrawal(std::optional<double> amount, bool toCredit)
{
    if (isDisabled())
        return opRefused(QStringLiteral("会员卡已经禁用"));
    if (saleType() == kManageCountCard)
        return opRefused(QStringLiteral("会员卡为次卡,不能取款"));
    if (amount && !Money::isValidAmount(*amount))
        return opRefused(Money::wrongAmountText(), fcAmount);
    if (!amount || !(*amount > 0))
        return opRefused(QStringLiteral("取款金额必须大于零"), fcAmount);
    const double money = *amount;
    const double withdrawable = Withdrawable();
    const int id = cardId();
    // The same withdrawal tried again after its outcome was left unknown is
    // asked after under its key first: its own booking may have lowered
    // what the card holds now, and the server answers a resend under the
    // key with that booking, never a second one.
    if (!m_s.member.WithdrawalLeftOpen(id, money)) {
        // For a retry this limit would be wrong: if 80 of 100 was booked but the answer was lost,
        // the card now shows 20 and the same 80 would be refused here.
        if (CompareMoney(money, withdrawable) == 3)
            return opRefused(QStringLiteral("可取金额不足"), fcAmount);
        // A withdrawal that repays credit is not put to this question; it is held only to the
        // balance limit above.
        if (!toCredit) {
            QString cause;
            if (!m_s.accounts.CanWithdrawal(id, cause))
                return opRefused(cause);
        }
    }
    // Every withdrawal (the money account's own, a package card's, the one
    // that repays credit) carries its run's key, journalled with its number
    // before it is sent.
    const TDM_Member::WithdrawalRun run = m_s.member.OpenWithdrawal(cardId(), money);
    // Needs its name: it then lives to the end of the method, where an unnamed object would be
    // destroyed at once, before the booking.
    const TDM_Member::RunningWithdrawal running(run.bookingKey);
    const QString code = run.billCode;
    const QDate date = businessDate();
    const QString cardNo = cardText(QStringLiteral("CardNO"));
    const int timesLeft = whole(QStringLiteral("Time"));
    // Reckoned from the card as read: 200 less 80 gives 120. The credit call is handed both
    // balances to fill, and a resumed run replaces them by a new reading.
    double fundSurplus = withdrawable - money;
    double accountSurplus = number(QStringLiteral("MoneyAccountBalance")) - money;
    int detailId = 0;
    // Names the server call that was made; it is used if the local record has to be kept for
    // repair.
    QString operation;
    if (toCredit) {
        try {
            m_s.accounts.WithdrawalAndCreditBack(id, code, money, fundSurplus, accountSurplus, detailId, run.bookingKey);
        } catch (const std::exception &e) {
            // Without an answer the row stays with its key: the same
            // withdrawal again asks the server what it booked.
            if (BookingOutcomeUnknown(e))
                return opRefused(TDM_Member::UnknownWithdrawalText(code, AccountMgrTexts::messageOf(e)));
            // Refused, nothing was booked: the number and key go.
            if (BookingRefused(e))
                m_s.member.DropWithdrawal(code);
            // Reached by a refusal and by other errors alike, but only a refusal has dropped the
            // journal row.
            return opRefused(QStringLiteral("取款操作失败：") + AccountMgrTexts::messageOf(e));
        }
        operation = QStringLiteral("membercredit_withdrawalandcreditback");
        m_s.context.QueueBackCalc(4, date);
        m_s.context.QueueBackCalc(6, date);
    } else if (saleType() == kManagePackageCard) {
        operation = QStringLiteral("Card_MoneyAccountWithdrawal");
        try {
            // Its outcome unknown, the journal row with its key is the record.
            const Tdm_AccountMgr::JournaledByCaller journaled(m_s.accounts);
            detailId = m_s.accounts.MoneyAccountWithdrawal(id, code, money, run.bookingKey);
        } catch (const std::exception &e) {
            // What is not plainly a refusal counts as an unknown outcome here, so the row and its
            // key are kept for the retry.
            if (!AccountMgrTexts::isRefusal(e))
                return opRefused(TDM_Member::UnknownWithdrawalText(code, AccountMgrTexts::messageOf(e)));
            m_s.member.DropWithdrawal(code);
            return opRefused(AccountMgrTexts::messageOf(e));
        }
    } else {
        operation = QStringLiteral("Member_AccountWithdrawal");
        QString cause;
        try {
            detailId = m_s.controller.AccountWithdrawal(id, code, cause, money, run.bookingKey);
        } catch (const std::exception &e) {
            // The row stays with its key: the same withdrawal again asks
            // the server what it booked.
            return opRefused(TDM_Member::UnknownWithdrawalText(code, AccountMgrTexts::messageOf(e)));
        }
        // This call reports a refusal as a missing id with a cause, not as an exception. Nothing
        // was booked then, so the journal row can go.
        if (detailId <= 0) {
            m_s.member.DropWithdrawal(code);
            return opRefused(cause);
        }
    }
    // A call that ended without an error but also without an id writes no local record, and its
    // journal row stays.
    if (detailId <= 0)
        return opRefused(QString());
    // If the first attempt took 80 of 100, the card was read with 20 left, and reckoning would
    // record -60. The new reading gives the true 20. Credit repayments are left out because their
    // call fills in the balances.
    if (run.resumed && !toCredit) {
        // The card as it was read may hold the first booking already: its
        // balances after the withdrawal are the server's now.
        const auto firstReading = m_card;
        try {
            if (LoadCardToForm(id)) {
                fundSurplus = Withdrawable();
                accountSurplus = number(QStringLiteral("MoneyAccountBalance"));
            } else {
                // LoadCardToForm empties the card before it reads, so the first reading is put
                // back: the record below still needs the card's id, type and member name.
                m_card = firstReading;
            }
        } catch (const std::exception &) {
            // Not read now: the balances as reckoned from the first reading.
            m_card = firstReading;
        }
    }
    Outcome written = writeWithdrawalRecord(code, money, fundSurplus, accountSurplus, timesLeft, cardNo, operation, detailId);
    if (!written.ok)
        return written;
    // Queued only once the local record exists; a withdrawal left for repair returns before this.
    m_s.context.QueueBackCalc(2, date);
    return written;
}

// ---- loss, activation, change, return ----------------------------------------------

MemberCardManage::Outcome MemberCardManage::ReportLossClick(const QString &typedNo, const QString &password)
{
    // The question comes after the checks, so the user is not asked about a card that would be
    // refused anyway. Answering no leaves the card loaded and gives no text.
    return runOperation(typedNo, password, [&]() -> Outcome {
        if (isDisabled())
            return opRefused(QStringLiteral("会员卡已经禁用"));
        if (!confirmed(QStringLiteral("是否确定要挂失会员卡【%1】?").arg(cardText(QStringLiteral("CardNO")))))
            return opRefused(QString());
        // The member layer's answer becomes the outcome: true clears the card and shows the
        // general success text, false leaves the card loaded without a message.
        return {m_s.member.LossCard(cardId()), QString(), fcNone, {}};
    });
}

MemberCardManage::Outcome MemberCardManage::ActivateClick(const QString &typedNo, const QString &password)
{
    return runOperation(typedNo, password, [&]() -> Outcome {
        // The reverse of the loss check: there is nothing to activate while the Status is 0.
        if (!isDisabled())
            return opRefused(QStringLiteral("会员卡状态正常"));
        if (!confirmed(QStringLiteral("是否确定要激活会员卡【%1】?").arg(cardText(QStringLiteral("CardNO")))))
            return opRefused(QString());
        return {m_s.member.ActiveCard(cardId()), QString(), fcNone, {}};
    });
}

// Returns 0 for a free number, 1 for one in use and 2 for an empty one. The text is filled in each
// case, also for a free number, so callers must go by the code.
int MemberCardManage::CheckNewCardNO(const QString &newNo, QString &text)
{
    if (newNo.trimmed().isEmpty()) {
        text = QStringLiteral("卡号不能为空！");
        return 2;
    }
    // Card id 0: a number any card uses, this one included, is taken.
    if (m_s.member.CheckSameCardNO(0, newNo.trimmed())) {
        text = QStringLiteral("该卡号可以使用！");
        return 0;
    }
    text = QStringLiteral("该卡号已经被使用，请重新输入未使用的卡号！");
    return 1;
}

MemberCardManage::Outcome MemberCardManage::ChangeCardClick(const QString &typedNo, const QString &password,
                                                            const QString &newNo, const QString &newPassword,
                                                            const QString &confirmation)
{
    return runOperation(typedNo, password, [&]() -> Outcome {
        // Looks at the reason and not at isDisabled, so that a lost card can still be exchanged
        // for a new one while a returned card cannot.
        if (cardText(QStringLiteral("StatusReason")) == QStringLiteral("退卡"))
            return opRefused(QStringLiteral("会员卡已经退卡"));
        if (newNo.trimmed().isEmpty())
            return opRefused(QStringLiteral("请输入卡号"), fcNewCardNO);
        QString check;
        if (CheckNewCardNO(newNo, check) != 0)
            return opRefused(check, fcNewCardNO);
        if (newPassword.trimmed().isEmpty())
            return opRefused(QStringLiteral("请输入密码"), fcNewPassword);
        // Compared as typed: a password with a blank at its end does not match one without it.
        // Blanks alone were refused above, but blanks around other characters are kept and passed
        // on.
        if (newPassword != confirmation)
            return opRefused(QStringLiteral("两次密码输入不一致"), fcNewPassword);
        if (!confirmed(QStringLiteral("是否确定将会员卡【%1】换为新卡【%2】?")
                           .arg(cardText(QStringLiteral("CardNO")), newNo.trimmed())))
            return opRefused(QString());
        return {m_s.member.ChangeCard(cardId(), newNo.trimmed(), newPassword), QString(), fcNone, {}};
    });
}

MemberCardManage::Outcome MemberCardManage::ReturnCardClick(const QString &typedNo, const QString &password)
{
    return runOperation(typedNo, password, [&]() -> Outcome {
        if (cardText(QStringLiteral("StatusReason")) == QStringLiteral("退卡"))
            return opRefused(QStringLiteral("会员卡已经退卡"));
        // Money and package cards are refused when the accounts layer says they cannot be
        // returned, for instance because of a remaining balance. Count cards skip this check and
        // are handled next.
        if ((saleType() == kManageMoneyCard || saleType() == kManagePackageCard) && !m_s.accounts.CanBackCard(cardId()))
            return opRefused(QStringLiteral("该会员卡有余额或剩余次数或是其他有效卡的主卡, 不能退卡"));
        // Unused uses do not prevent the return but are lost by it, hence the question. A count
        // card with no uses left is returned without asking.
        if (saleType() == kManageCountCard && whole(QStringLiteral("Time")) > 0
            && !confirmed(QStringLiteral("会员卡的剩余次数将会清零,是否继续退卡?")))
            return opRefused(QString());
        return {m_s.member.BackCard(cardId()), QString(), fcNone, {}};
    });
}

// ---- password --------------------------------------------------------------------

MemberCardManage::Outcome MemberCardManage::ChangePasswordClick(const QString &typedNo, const QString &password,
                                                                const QString &newPassword, const QString &confirmation)
{
    // The old password is dealt with by the load in runOperation. After CheckSafeKey the card is
    // already loaded, so the new password can be set without the old one.
    return runOperation(typedNo, password, [&]() -> Outcome {
        if (isDisabled())
            return opRefused(QStringLiteral("会员卡已经禁用"));
        if (newPassword.trimmed().isEmpty())
            return opRefused(QStringLiteral("请输入密码"), fcNewPassword);
        if (newPassword != confirmation)
            return opRefused(QStringLiteral("两次密码输入不一致"), fcNewPassword);
        return {m_s.member.UpdateCardPassword(cardId(), newPassword), QString(), fcNone, {}};
    });
}

// Lifts the password lock of the cards with this number. It works on the member layer's table
// alone, so a card loaded here stays as it is.
MemberCardManage::Outcome MemberCardManage::UnlockPassword(const QString &cardNo)
{
    try {
        const QString no = toNumber(cardNo);
        if (no.isEmpty())
            return opRefused(QStringLiteral("请输入会员卡卡号！"), fcCardNO);
        MemTable &cards = m_s.member.dxMD_MemberCard2;
        m_s.member.LoadCardByCardNO(no, cards);
        if (cards.isEmpty())
            return opRefused(QStringLiteral("会员卡号不正确"), fcCardNO);
        bool lifted = false;
        // Several cards may share a number. The call stands before lifted because || stops at the
        // first true value; the other way round, the cards after the first unlocked one would be
        // skipped.
        for (cards.first(); !cards.eof(); cards.next())
            lifted = m_s.member.UnlockCardPassword(cards.asInteger(QStringLiteral("ID"))) || lifted;
        // Finding no lock is a success too; only the text differs.
        return {true, lifted ? QStringLiteral("会员卡密码锁定已解除") : QStringLiteral("该卡密码没有被锁定"), fcCardNO, {}};
    } catch (const std::exception &e) {
        return opRefused(AccountMgrTexts::messageOf(e));
    }
}

// Lets a holder who forgot the password go on with the protection code. A single card is checked
// against the code and loaded without its password; if several cards share the number, the
// password decides instead.
MemberCardManage::Outcome MemberCardManage::CheckSafeKey(const QString &cardNo, const QString &code,
                                                         const QString &password)
{
    try {
        const QString no = toNumber(cardNo);
        if (no.isEmpty())
            return opRefused(QStringLiteral("请输入会员卡卡号！"), fcCardNO);
        if (code.isEmpty())
            return opRefused(QStringLiteral("识别码不能为空！"));
        // Read first to learn how many cards carry the number, since that decides which proof is
        // asked for.
        m_s.member.LoadCardByCardNO(no, m_s.member.dxMD_MemberCard2);
        const int cards = m_s.member.dxMD_MemberCard2.rowCount();
        if (cards == 0)
            return opRefused(QStringLiteral("会员卡号输入不正确,请重试"), fcCardNO);
        QString message;
        if (cards == 1) {
            // A guess at the protection code is a guess at the card: it
            // counts with the card's wrong passwords.
            m_s.member.dxMD_MemberCard2.first();
            const int id = m_s.member.dxMD_MemberCard2.asInteger(QStringLiteral("ID"));
            // A refusal of the guard is raised and told below.
            if (!m_s.member.CheckCardProof(id, QStringLiteral("密码保护识别码"),
                                            [&] { return m_s.member.CheckCardSafeKey(no, code); }))
                return opRefused(QStringLiteral("识别码错误,请重试"));
            // The holder proved the card is his: it is loaded without its
            // password, which is never fetched, and he sets a new one.
            if (!ChooseCardWithoutPassword(no, message))
                return opRefused(message);
        } else if (!LoadCardByNumber(no, password, message)) {
            // Several cards share the number: the code cannot tell them
            // apart, so the password in the edit decides.
            return opRefused(message);
        }
        // The card stays loaded and the focus moves to the new password, which ChangePasswordClick
        // then saves for it.
        return {true, QStringLiteral("识别码正确，请修改会员卡密码！"), fcNewPassword, {}};
    } catch (const std::exception &e) {
        return opRefused(AccountMgrTexts::messageOf(e));
    }
}

// Can be asked before the user is made to type a code; SetSafeKey runs it again before saving.
MemberCardManage::Outcome MemberCardManage::SetSafeKeyCheck() const
{
    if (!HasCard())
        return opRefused(QStringLiteral("没有找到会员卡信息，请先查找出会员卡信息！"));
    if (HasSafeKey())
        return opRefused(QStringLiteral("该会员卡已经申请了密码保护！"));
    return {true, QString(), fcNone, {}};
}

MemberCardManage::Outcome MemberCardManage::SetSafeKey(const QString &code)
{
    Outcome check = SetSafeKeyCheck();
    // Two refusals in one: a failed check returns its own text, while an empty code is refused
    // without one.
    if (!check.ok || code.isEmpty())
        return check.ok ? opRefused(QString()) : check;
    try {
        m_s.member.SetCardSafeKey(cardId(), code);
    } catch (const std::exception &e) {
        return opRefused(AccountMgrTexts::messageOf(e));
    }
    // Only that a code is set is kept here, never the code.
    m_card.insert(QStringLiteral("SafeKey"), QStringLiteral("******"));
    // The placeholder is not empty, so HasSafeKey now holds and a second request is refused
    // without loading the card again.
    return {true, QString(), fcNone, {}};
}

} // namespace quellix
