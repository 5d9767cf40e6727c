// A new card and its first deposit cross two systems: the card and its
// accounts live on the member services, the deposit bill, the operation
// record and the commission here. The card is created empty first, so that
// the deposit is the ordinary deposit settlement with its own journal; the
// local operation record and commission follow only what really happened.
#include "MemberCardIssue.h"

#include "ICardManageContext.h"

#include "chain_accounts/CountCardUses.h"
#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"

#include <cmath>

namespace quellix {

namespace {

// Upper limit for the account amount of a first deposit; exactly this amount is still accepted.
constexpr double kMaxDeposit = 10000000;

// Compares in whole cents, so 100.004 is not above 100 while 100.01 is.
bool moneyAbove(double a, double b)
{
    return std::round(a * 100) > std::round(b * 100);
}

} // namespace

MemberCardIssue::MemberCardIssue(TDM_Member &member, Tdm_DAO &dao, DbConnection &db, Services services,
                                 Settings settings)
    : m_member(member), m_dao(dao), m_db(db), m_services(std::move(services)), m_settings(settings)
{
}

MemberCardIssue::MemberCardIssue(TDM_Member &member, Tdm_DAO &dao, Services services, Settings settings)
    : MemberCardIssue(member, dao, dao.Connection(), std::move(services), settings)
{
}

// Copies the terms of a card type into the request. It answers false and leaves the request
// untouched when the type is missing, stopped or of another sale type, so a caller can keep the
// former choice.
bool MemberCardIssue::ApplyCardType(Request &request, int cardTypeId)
{
    MemTable type;
    type.setFields(TDM_Member::CardTypeFields());
    m_member.LoadCardTypeTo(cardTypeId, type);
    if (type.isEmpty() || type.value(QStringLiteral("IsStop")).toInt() != 0
        || type.value(QStringLiteral("SaleType")).toInt() != request.SaleType)
        return false;
    request.CardTypeID = cardTypeId;
    request.BaseValue = type.value(QStringLiteral("BaseValue")).toDouble();
    // A type with a base value proposes it as both the paid and the account amount. Otherwise both
    // become empty, not 0, because Validate tells an amount that was not entered from one that
    // was.
    if (request.BaseValue > 0) {
        request.PaidMoney = request.BaseValue;
        request.AccountMoney = request.BaseValue;
    } else {
        request.PaidMoney.reset();
        request.AccountMoney.reset();
    }
    const int lifeDays = type.value(QStringLiteral("LifeDays")).toInt();
    // A life of 0 days or less means no expiry, expressed as an invalid time; 365 days count from
    // the present moment.
    request.LiftTerminateTime = lifeDays <= 0 ? QDateTime() : m_services.context.Now().addDays(lifeDays);
    request.CardTypeCode = type.value(QStringLiteral("Code")).toString();
    request.CardTypeName = type.value(QStringLiteral("Name")).toString();
    request.Discount = type.value(QStringLiteral("Discount")).toDouble();
    if (request.SaleType == CountCard) {
        request.TimeMoney = type.value(QStringLiteral("TimeMoney")).toDouble();
        request.TimeRate = type.value(QStringLiteral("TimeRate")).toDouble();
    }
    return true;
}

// Tells whether the commission base is tied to the card type's base value. GainBaseOf then ignores
// any base entered in the request.
bool MemberCardIssue::GainBaseFixed(const Request &request) const
{
    return request.GainKind == GainCardIssue && request.SaleType != PackageCard && m_settings.CreateCardGainBaseOFV;
}

// Picks the commission base in order: the fixed base value, the one entered, the paid amount, then
// 0. With a base value of 500 and 800 paid, the fixed rule gives 500; without it and with nothing
// entered the result is 800.
double MemberCardIssue::GainBaseOf(const Request &request) const
{
    if (GainBaseFixed(request))
        return request.BaseValue;
    if (request.GainBase)
        return *request.GainBase;
    return request.PaidMoney.value_or(0);
}

// Checks the input that needs no arithmetic and throws at the first failure. It also changes the
// request, so the amounts must be read after it, as Issue does.
void MemberCardIssue::Validate(Request &request)
{
    if (request.CardNO.trimmed().isEmpty())
        throw Exception(QStringLiteral("会员卡号不能为空"));
    if (request.CardTypeID <= 0)
        throw Exception(QStringLiteral("会员卡类型不能为空"));
    if (request.SaleType <= 0)
        throw Exception(QStringLiteral("消费方式不能为空"));
    if (!m_member.CheckSameCardNO(0, request.CardNO.trimmed()))
        throw Exception(QStringLiteral("卡号已被使用,请输入新卡号!"));
    if (request.Password != request.PasswordConfirm)
        throw Exception(QStringLiteral("两次输入密码不一致"));
    if (!request.AccountMoney && request.PaidMoney)
        throw Exception(QStringLiteral("请输入充值金额"));
    if (request.SaleType == CountCard) {
        if (request.Points)
            throw Exception(QStringLiteral("次卡不能送积分"));
        // A count card has no separate account amount: what is paid is what is booked, and the
        // uses are worked out from it.
        request.AccountMoney = request.PaidMoney;
    }
}

int MemberCardIssue::CountTimes(double timeRate, double paidMoney, double timeMoney)
{
    // A card type without a money side has no ratio to buy uses at.
    const std::optional<int> uses = CountCardUses::ForMoney(paidMoney, timeRate, timeMoney);
    if (!uses)
        throw Exception(QStringLiteral("该次卡的卡类型没有设置次数比,不能计算充值次数"));
    return *uses;
}

// Both amounts at 0 pass, which is how a card is issued without a deposit; one of them alone above
// 0 is refused. Issue calls this before any payment is taken, so a refusal here needs no refund.
void MemberCardIssue::checkAmounts(const Request &request, double paid, double account) const
{
    if (account > 0 && paid <= 0)
        throw Exception(QStringLiteral("会员卡存款时实收金额不能小于、等于零"));
    if (paid > 0 && account <= 0)
        throw Exception(QStringLiteral("会员卡存款时账户金额不能小于、等于零"));
    if (moneyAbove(account, kMaxDeposit))
        throw Exception(QStringLiteral("会员卡存款账户额已大于1000万，请检查数值的正确性"));
    if (!m_settings.AmountsMayDiffer && std::round(account * 100) != std::round(paid * 100))
        throw Exception(QStringLiteral(
            "当前的设置不允许存款的实收金额和账户金额不一样，请更改卡类型或套餐存款模式上相应设置"));
    // Asked last, so that nobody has to authorise a credit payment whose amounts would be refused
    // anyway.
    if (request.PayMode == kCreditPayMode && m_settings.NeedVerifyMemberCredit
        && !(m_services.context.Authorise(QStringLiteral("验证会员挂账"))))
        throw Exception(QStringLiteral("验证失败"));
}

// Builds the single row that InsertMemberCard takes. A discount of 0 or less is stored as 1.0, and
// the card's id stays empty until the server has given one.
void MemberCardIssue::FillCardRecord(const Request &request, MemTable &card, const QString &userName,
                                     const QDateTime &now, int shopId)
{
    card.setFields(TDM_Member::CardFields(true));
    card.open();
    card.append();
    auto set = [&](const char *name, const QVariant &value) { card.setValue(QLatin1String(name), value); };
    set("ShopID", shopId);
    set("MemberID", request.MemberID);
    set("MemberName", request.MemberName);
    set("CardNO", request.CardNO.trimmed());
    // No password is made up for the holder: an empty one stays empty.
    set("Password", request.Password);
    set("SafeKey", request.SafeKey);
    set("CardTypeID", request.CardTypeID);
    set("CardTypeCode", request.CardTypeCode);
    set("CardTypeName", request.CardTypeName);
    set("Discount", request.Discount > 0 ? request.Discount : 1.0);
    set("Credit", request.Credit);
    set("SaleType", request.SaleType);
    if (request.SaleType == CountCard) {
        set("TimeMoney", request.TimeMoney);
        set("TimeRate", request.TimeRate);
    }
    set("Status", 0);
    set("StatusReason", QStringLiteral("正常"));
    set("Remark", request.Remark);
    set("CreateMan", userName);
    set("CreateTime", now);
    // Without an expiry the field is simply not set, leaving it null in the new row.
    if (request.LiftTerminateTime.isValid())
        set("LiftTerminateTime", request.LiftTerminateTime);
    set("intCanSendNotifySMS", request.CanSendNotifySMS ? 1 : 0);
    set("intCanDeductSCharge", request.CanDeductSCharge ? 1 : 0);
    card.post();
}

void MemberCardIssue::CheckCardOfShop(bool ownShop, bool shared)
{
    if (!ownShop && !shared)
        throw Exception(QStringLiteral("该会员卡不是本店卡,并且没有共享"));
}

// Writes the edited data of an issued card. The checks come before the row is touched, so a
// refusal leaves it as loaded. Card number, password and sale type are not changed here.
void MemberCardIssue::SaveExisting(MemTable &card, const Request &edits, int loadedCardTypeId)
{
    if (edits.MemberID < 1)
        throw Exception(QStringLiteral("顾客不能为空"));
    if (edits.CardTypeID <= 0)
        throw Exception(QStringLiteral("会员卡类型不能为空"));
    // Compares with the type the card had when loaded, so authorisation is asked for only when the
    // type really changes.
    if (m_settings.NeedAdminPSWForModifyCardType && edits.CardTypeID != loadedCardTypeId
        && !(m_services.context.Authorise(QStringLiteral("验证会员卡类型更换"))))
        throw Exception(QStringLiteral("验证失败"));
    // An empty type name or code keeps the old text, whereas an invalid expiry time is written as
    // null and so removes the expiry. The status is filled in only when the card has none.
    card.edit();
    auto set = [&](const char *name, const QVariant &value) { card.setValue(QLatin1String(name), value); };
    set("MemberID", edits.MemberID);
    set("CardTypeID", edits.CardTypeID);
    if (!edits.CardTypeName.isEmpty())
        set("CardTypeName", edits.CardTypeName);
    if (!edits.CardTypeCode.isEmpty())
        set("CardTypeCode", edits.CardTypeCode);
    set("Discount", edits.Discount > 0 ? edits.Discount : 1.0);
    set("Credit", edits.Credit);
    set("LiftTerminateTime", edits.LiftTerminateTime.isValid() ? QVariant(edits.LiftTerminateTime) : QVariant());
    set("Remark", edits.Remark);
    set("SafeKey", edits.SafeKey);
    if (card.value(QStringLiteral("Status")).isNull())
        set("Status", 0);
    set("intCanSendNotifySMS", edits.CanSendNotifySMS ? 1 : 0);
    set("intCanDeductSCharge", edits.CanDeductSCharge ? 1 : 0);
    set("EditMan", m_services.context.UserName());
    set("EditTime", m_services.context.Now());
    card.post();
    m_member.UpdateMemberCard(card);
}

// Writes the operation record and the commission rows in one local transaction, so that neither is
// committed without the other. The record comes first because the commission rows need its id.
// gainRows reports how many were written and is 0 when commission is not wanted or no writer is
// set.
int MemberCardIssue::writeOperation(const Request &request, int cardId, int billId, double money, bool withGains,
                                    int &gainRows)
{
    gainRows = 0;
    DbTransaction tx(m_db);
    const int recordId = m_dao.AddCardOperateRecord(cardId, GainCardIssue, request.CardNO.trimmed(),
                                                    request.CardTypeName, money, billId);
    if (withGains && m_services.WriteGains)
        gainRows = m_services.WriteGains(recordId, cardId, money);
    tx.commit();
    return recordId;
}

// Queues the whole business day, from its midnight up to but not including the next one. Two of
// the tasks concern only issues that wrote commission; the third is queued for the card in either
// case.
void MemberCardIssue::queueRecalc(int cardId, bool gainsWritten)
{
    const QDate day = m_services.context.BusinessDate(m_services.context.Now());
    const QDateTime start(day, QTime(0, 0)), end(day.addDays(1), QTime(0, 0));
    if (gainsWritten) {
        m_services.context.AddBackCalcTask(1, 0, start, end);
        m_services.context.AddBackCalcTask(12, 0, start, end);
    }
    m_services.context.AddBackCalcTask(10, cardId, start, end);
}

// Runs the whole issue in a fixed order: checks, wallet payment, card, deposit, then the local
// records. Exceptions report a refused or broken issue; a payment not taken or a deposit that
// failed is reported through the result.
MemberCardIssue::Result MemberCardIssue::Issue(Request &request)
{
    if (request.MemberID < 1)
        throw Exception(QStringLiteral("顾客不能为空"));
    Validate(request);
    const double account = request.AccountMoney.value_or(0);
    const double paid = request.PaidMoney.value_or(0);
    const double points = request.Points.value_or(0);
    // Worked out before the payment, since a card type without a ratio throws here.
    const int times = request.SaleType == CountCard ? CountTimes(request.TimeRate, paid, request.TimeMoney) : 0;
    checkAmounts(request, paid, account);
    const double base = GainBaseOf(request);

    // A face-to-face payment is taken before anything is created; from then
    // on an issue that ends without its deposit offers the refund.
    int tradeId = 0;
    // 0 means that no wallet is called; that includes Alipay and WeChat Pay when the setting says
    // they are not usable.
    const int faceKind = request.PayMode == kAlipayPayMode && m_settings.AlipayUsable   ? 1
                         : request.PayMode == kWeChatPayMode && m_settings.WeChatUsable ? 2
                                                                                          : 0;
    Result result;
    if (faceKind > 0) {
        // An empty key converts to 0, which ends the issue before any card exists.
        tradeId = m_services.wallet.Pay(faceKind, paid).toInt();
        if (tradeId == 0) {
            result.Message = faceKind == 1 ? QStringLiteral("‘支付宝’未进行扣款或扣款未成功")
                                           : QStringLiteral("‘微信支付’未进行扣款或扣款未成功");
            return result;
        }
    }
    bool tradeLinked = false;
    // Does nothing without a trade or once the trade is marked as linked. Every path that must
    // keep the customer's payment therefore has to set tradeLinked before it can leave.
    auto refundUnlinked = [&] {
        if (tradeId > 0 && !tradeLinked)
            m_services.wallet.Refund(QString::number(tradeId));
    };

    try {
        MemTable card;
        FillCardRecord(request, card, m_services.context.UserName(), m_services.context.Now(),
                       m_services.context.ShopID());
        result.CardID = m_member.InsertMemberCard(card, 0, 0);
        if (result.CardID <= 0)
            throw Exception(QStringLiteral("会员卡办理失败"));
        // The new id goes into the row because DepositCardOf builds the deposit's card from it
        // further down.
        card.edit();
        card.setValue(QStringLiteral("ID"), result.CardID);
        card.post();
        if (request.ParentCardID > 0) {
            int parent = request.ParentCardID;
            m_member.SetParentCard(result.CardID, parent, QString());
        }

        const bool package = request.SaleType == PackageCard;
        // A package with fund lines is settled even when its account amount is 0, as the lines
        // themselves have to be booked.
        const bool withDeposit = account > 0 || (package && !request.FundLines.isEmpty());
        if (!withDeposit) {
            const bool gains = request.GainKind == GainCardIssue;
            // An issue without a deposit may still earn commission on its base; the record then
            // names bill 0.
            result.RecordID = writeOperation(request, result.CardID, 0, base, gains, result.GainRows);
            queueRecalc(result.CardID, result.GainRows > 0);
            refundUnlinked();
            return result;
        }

        // A package's own present points take the place of the entered ones: 50 from the package
        // and 20 entered give 50, not 70. Present money exists only for packages.
        const double presentPoints = package && request.PresentCent > 0 ? request.PresentCent : points;
        const double presentMoney = package ? request.PresentMoney : 0;
        QStringList lines = request.FundLines;
        const TDM_Member::DepositCard depositCard = TDM_Member::DepositCardOf(card);
        QString failure;
        // The card already exists at this point, so an exception is turned into a failure text.
        // Letting it escape would skip the operation record of a card that was really issued.
        try {
            result.Deposited = m_member.SaveMoneySettle(depositCard, times, account, paid, request.PayMode,
                                                        presentPoints, presentMoney, package ? &lines : nullptr,
                                                        request.MixedPayText, result.BillID, failure);
        } catch (const std::exception &e) {
            result.Deposited = false;
            failure = QString::fromUtf8(e.what());
        }
        bool mayStand = !result.Deposited && m_member.LastDepositMayStand();
        if (mayStand && tradeId > 0) {
            // The customer's payment hangs on it: the server is asked at once
            // whether the deposit stands.
            int bill = 0;
            QString found;
            // Booked turns the failure into a success with the bill found, and NotBooked clears
            // the way for the refund. With any other outcome mayStand remains true and the payment
            // is kept.
            const TDM_Member::DepositOutcome outcome = m_member.ResolveLastDeposit(bill, found);
            if (outcome == TDM_Member::DepositOutcome::Booked) {
                result.Deposited = true;
                result.BillID = bill;
                failure = found;
            } else if (outcome == TDM_Member::DepositOutcome::NotBooked) {
                mayStand = false;
                failure += QLatin1Char('\n') + found;
            }
        }
        if (!result.Deposited) {
            // The card stays issued, without commission: its operation
            // record names no bill and no amount.
            result.DepositFailed = true;
            result.BillID = 0;
            result.RecordID = writeOperation(request, result.CardID, 0, 0, false, result.GainRows);
            queueRecalc(result.CardID, false);
            // A deposit the server may have booked keeps the payment, and
            // the text above says what stands.
            if (mayStand) {
                result.Message = failure + QStringLiteral("\n会员卡已办理(卡号 %1)，但首次充值未完成：这笔充值可能已在服务器上记账，"
                                                          "请勿退还顾客的付款，并按上面的提示处理。")
                                               .arg(request.CardNO.trimmed());
                // No bill is bound here; the mark only keeps refundUnlinked from handing the
                // payment back.
                tradeLinked = true;
                return result;
            }
            result.Message = failure + QStringLiteral("\n会员卡已办理(卡号 %1)，但首次充值未完成，"
                                                      "卡上没有本次充值的金额，请核对后为该卡充值。")
                                           .arg(request.CardNO.trimmed());
            refundUnlinked();
            return result;
        }
        if (tradeId > 0) {
            // Bound before the local records are written: if those throw, the outer handler must
            // not refund a deposit that is already booked.
            m_dao.BindTradeToBill(tradeId, 2, result.BillID);
            tradeLinked = true;
        }
        // The record carries the commission base, not the paid amount; the two differ when the
        // base is fixed or entered.
        result.RecordID = writeOperation(request, result.CardID, result.BillID, base, true, result.GainRows);
        queueRecalc(result.CardID, result.GainRows > 0);
        const QString done = Format(QStringLiteral("办卡成功,并成功充值%m元"), {account});
        QString notice;
        if (request.CanSendNotifySMS)
            notice = m_services.context.SendDepositNotice(result.BillID);
        // A remark of the settlement (points that failed) stays visible.
        result.Message = failure.isEmpty() ? done : done + QLatin1Char('\n') + failure;
        if (!notice.isEmpty())
            result.Message += QLatin1Char('\n') + notice;
        return result;
    } catch (...) {
        // Covers every failure after the payment, such as a card that could not be created. A card
        // already created is not taken back here.
        refundUnlinked();
        throw;
    }
}

} // namespace quellix
