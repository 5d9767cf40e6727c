// The card accounts of WSMemberCard: consumption and its cancel, deposits,
// withdrawal, and points. A balance never goes below
// zero and a cancelled detail cannot be cancelled again; a test booking only
// checks. A payment, points, a deposit or a withdrawal carry the key its run
// made (sBookingKey): the server keeps it, answers a request sent again
// under it with the first booking, refuses one under a key another booking
// holds, and refuses a cancel whose key is not the booking's. A request
// without one (an older workstation) is booked and cancelled as before. With the key
// comes the bill's GUID (sBillGUID): a bill whose bookings by another run
// stand is not booked again.
#include "CardLedger.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

#include <QSqlDatabase>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace quellix {
namespace {
namespace file_WSMemberCard_Accounts {

using D = MemberServiceData;

struct Account
{
    bool found = false;
    int state = 0;
    double surplus = 0, fund = 0, cent = 0;
    int times = 0;
};

Account accountOf(const QSqlDatabase &db, qint64 cardId)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT State, AccountSurplus, FundSurplus, TimeSurplus, Cent FROM SvrCards WHERE ID=?"),
                          {cardId});
    Account a;
    if (q.next())
        a = {true, q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toDouble(), q.value(4).toDouble(),
             q.value(3).toInt()};
    return a;
}

QString refused(const QString &cause)
{
    return D::valueRows({{QStringLiteral("ADID"), QStringLiteral("0")}, {QStringLiteral("Cause"), cause}});
}

const QString kNotThisBooking = QStringLiteral("账户明细不是本单的记账，不能撤销");

using KeyHolder = CardLedger::KeyHolder;

// The answer of a look-up under a key that held no booking: none is made
// under it from now on.
const QString &kNotBooked = CardLedger::kNotBooked;

// Why the card cannot pay `money` and `times`, or nothing.
QString cannotPay(const Account &a, double money, int times)
{
    if (!a.found)
        return QStringLiteral("会员卡账户不存在");
    if (a.state != 0)
        return QStringLiteral("会员卡已挂失或已退卡");
    if (money < 0 || times < 0)
        return QStringLiteral("扣款金额有误");
    if (money > a.surplus + 1e-9)
        return QStringLiteral("卡内余额不足");
    if (times > a.times)
        return QStringLiteral("卡内剩余次数不足");
    return QString();
}

SoapResult memberAccountConsume(const SoapCall &call)
{
    const qint64 cardId = call.argInt(QStringLiteral("id"));
    const double money = call.argMoney(QStringLiteral("accountmoney"));
    const int times = int(call.argInt(QStringLiteral("nTime")));
    const bool test = call.arg(QStringLiteral("bDoTest")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString key = test ? QString() : call.arg(QStringLiteral("sBookingKey"));
    const QString bill = key.isEmpty() ? QString() : call.arg(QStringLiteral("sBillGUID"));
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", CardLedger::ensureTables);
    return SoapResult::text(store.withDatabase([&](QSqlDatabase db) {
        // Sent again under its key (the answer was lost on the way): the
        // first booking is the answer, and nothing more is booked.
        const CardLedger::KeyLookUp k =
            CardLedger::lookUpKey(db, key, {"SvrCardAccountDetails", cardId, money, call.arg(QStringLiteral("sBillCode")), bill});
        if (k.holder == KeyHolder::Taken || k.holder == KeyHolder::Closed)
            return refused(CardLedger::kKeyTaken);
        if (k.holder == KeyHolder::Ours) {
            QSqlQuery f = D::exec(db, QStringLiteral("SELECT SubFund FROM SvrCardAccountDetails WHERE ID=?"), {k.id});
            return D::valueRows({{QStringLiteral("ADID"), QString::number(k.id)}, {QStringLiteral("Cause"), QString()},
                                 {QStringLiteral("SubFund"), D::number(f.next() ? f.value(0).toDouble() : 0.0)}});
        }
        if (CardLedger::otherRunStands(db, bill, key))
            return refused(CardLedger::kSettledBefore);
        const Account a = accountOf(db, cardId);
        if (const QString why = cannotPay(a, money, times); !why.isEmpty())
            return refused(why);
        // The money not covered by the rest of the balance comes out of the fund.
        const double subFund = std::max(0.0, std::min(a.fund, money - (a.surplus - a.fund)));
        if (test)
            return D::valueRows({{QStringLiteral("ADID"), QStringLiteral("-1")}, {QStringLiteral("Cause"), QString()},
                                 {QStringLiteral("SubFund"), D::number(subFund)}});
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus-?, FundSurplus=FundSurplus-?,"
                                   " TimeSurplus=TimeSurplus-? WHERE ID=?"),
                {money, subFund, times, cardId});
        const qint64 adid = D::exec(db, QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times,"
                                                       " BillCode, CreateTime, ShopUser, BookingKey) VALUES (?,?,?,?,?,?,?,?)"),
                                    {cardId, money, subFund, times, call.arg(QStringLiteral("sBillCode")), CardLedger::bookingTime(),
                                     D::requestShop(), key.isEmpty() ? QVariant() : QVariant(key)})
                                .lastInsertId()
                                .toLongLong();
        CardLedger::markBill(db, "SvrCardAccountDetails", adid, bill);
        tx.commit();
        return D::valueRows({{QStringLiteral("ADID"), QString::number(adid)}, {QStringLiteral("Cause"), QString()},
                             {QStringLiteral("SubFund"), D::number(subFund)}});
    }));
}

SoapResult memberAccountConsumeCancel(const SoapCall &call)
{
    const qint64 adid = call.argInt(QStringLiteral("nADID"));
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    const qint64 cardId = call.argInt(QStringLiteral("id"));
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", CardLedger::ensureTables);
    return SoapResult::text(store.withDatabase([&](QSqlDatabase db) {
        // Looked at before whether it was cancelled: another bill's booking
        // that went back is no sign this cancel was done.
        if (!CardLedger::cancelMatches(db, "SvrCardAccountDetails", adid, key, cardId))
            return ShopSession::resultDocument(false, kNotThisBooking);
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT CardID, Money, SubFund, Times, Cancelled FROM SvrCardAccountDetails WHERE ID=?"),
                              {adid});
        if (!q.next())
            return ShopSession::resultDocument(false, QStringLiteral("账户明细不存在"));
        if (q.value(4).toInt() != 0)
            return ShopSession::resultDocument(false, QStringLiteral("该账户明细已经撤销"));
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus+?, FundSurplus=FundSurplus+?,"
                                   " TimeSurplus=TimeSurplus+? WHERE ID=?"),
                {q.value(1), q.value(2), q.value(3), q.value(0)});
        D::exec(db, QStringLiteral("UPDATE SvrCardAccountDetails SET Cancelled=1 WHERE ID=?"), {adid});
        tx.commit();
        return ShopSession::resultDocument(true, QString());
    }));
}

// A deposit: the money booked to the account, the part of it the customer
// paid, and on a count card the times that money buys. The detail keeps the
// deposit with its signs turned, so that a cancel takes it back out. A
// deposit carries the key its run made (sBookingKey): sent again under it,
// it is answered with the first booking and the card's balances now, and
// books nothing more.
SoapResult memberAccountSufficient(const SoapCall &call)
{
    const qint64 cardId = call.argInt(QStringLiteral("id"));
    const double money = call.argMoney(QStringLiteral("fMoney"));
    const double fund = call.argMoney(QStringLiteral("fFundMoney"));
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    const QString billCode = call.arg(QStringLiteral("sBillCode"));
    const bool findOnly = !key.isEmpty() && call.arg(QStringLiteral("bFindOnly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", CardLedger::ensureTables);
    return SoapResult::text(store.withDatabase([&](QSqlDatabase db) {
        const auto answer = [&](qint64 adid, const Account &after) {
            return D::valueRows({{QStringLiteral("ADID"), QString::number(adid)}, {QStringLiteral("Cause"), QString()},
                                 {QStringLiteral("AccountSurplus"), D::number(after.surplus)},
                                 {QStringLiteral("TimeSurplus"), QString::number(after.times)},
                                 {QStringLiteral("FundSurplus"), D::number(after.fund)}});
        };
        const CardLedger::KeyLookUp k = CardLedger::lookUpKey(db, key, {"SvrCardAccountDetails", cardId, -money, billCode, {}});
        if (k.holder == KeyHolder::Ours)
            return answer(k.id, accountOf(db, cardId));
        if (findOnly && k.holder != KeyHolder::Taken) {
            CardLedger::closeKey(db, key);
            return refused(kNotBooked);
        }
        if (k.holder != KeyHolder::Free)
            return refused(CardLedger::kKeyTaken);
        const Account a = accountOf(db, cardId);
        if (!a.found)
            return refused(QStringLiteral("会员卡账户不存在"));
        if (a.state != 0)
            return refused(QStringLiteral("会员卡已挂失或已退卡"));
        if (money < 0 || fund < 0 || fund > money + 1e-9)
            return refused(QStringLiteral("存款金额有误"));
        QSqlQuery t = D::exec(db, QStringLiteral("SELECT CardTypeID FROM SvrCards WHERE ID=?"), {cardId});
        int times = 0;
        try {
            times = t.next() ? CardLedger::countCardTimes(db, t.value(0).toLongLong(), money) : 0;
        } catch (const SoapFaultError &e) {
            return refused(e.cause());
        }
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCards SET AccountSurplus=AccountSurplus+?, FundSurplus=FundSurplus+?,"
                                   " TimeSurplus=TimeSurplus+? WHERE ID=?"),
                {money, fund, times, cardId});
        const qint64 adid = D::exec(db, QStringLiteral("INSERT INTO SvrCardAccountDetails (CardID, Money, SubFund, Times,"
                                                       " BillCode, CreateTime, ShopUser, BookingKey) VALUES (?,?,?,?,?,?,?,?)"),
                                    {cardId, -money, -fund, -times, billCode, CardLedger::bookingTime(), D::requestShop(),
                                     key.isEmpty() ? QVariant() : QVariant(key)})
                                .lastInsertId()
                                .toLongLong();
        tx.commit();
        return answer(adid, Account{true, a.state, a.surplus + money, a.fund + fund, a.cent, a.times + times});
    }));
}

// A withdrawal pays out deposited money only: present money stays on the
// card, and the deposited part (the fund) goes down with the balance, so the
// card's "可取金额" and its balance both fall by what was paid out. It is
// booked in the card ledger, where the account history reads it.
SoapResult memberAccountWithdrawal(const SoapCall &call)
{
    const qint64 cardId = call.argInt(QStringLiteral("id"));
    const double money = call.argMoney(QStringLiteral("fMoney"));
    const QString billCode = call.arg(QStringLiteral("sBillCode"));
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    const bool findOnly = !key.isEmpty() && call.arg(QStringLiteral("bFindOnly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return SoapResult::text(CardLedger::run(call, [&](const QSqlDatabase &db, bool &commit) {
        // Sent again under its run's key: the first withdrawal is the
        // answer, with the card's balances now.
        const CardLedger::KeyLookUp k = CardLedger::lookUpKey(db, key, {"SvrAccountDetails", cardId, -money, billCode, {}});
        if (findOnly && (k.holder == KeyHolder::Free || k.holder == KeyHolder::Closed)) {
            CardLedger::closeKey(db, key);
            return refused(kNotBooked);
        }
        if (k.holder == KeyHolder::Taken || k.holder == KeyHolder::Closed) {
            commit = false;
            return refused(CardLedger::kKeyTaken);
        }
        if (k.holder == KeyHolder::Ours) {
            commit = false;
            const Account now = accountOf(db, cardId);
            return D::valueRows({{QStringLiteral("ADID"), QString::number(k.id)}, {QStringLiteral("Cause"), QString()},
                                 {QStringLiteral("AccountSurplus"), D::number(now.surplus)},
                                 {QStringLiteral("FundSurplus"), D::number(now.fund)}});
        }
        const Account a = accountOf(db, cardId);
        QString why = cannotPay(a, money, 0);
        if (why.isEmpty() && !(money > 0))
            why = QStringLiteral("取款金额必须大于零");
        qint64 adid = 0;
        if (why.isEmpty()) {
            try {
                const CardLedger::Card card = CardLedger::card(db, cardId);
                adid = CardLedger::book(db, {cardId, CardLedger::Money, 0, -money, -CardLedger::withdrawableFund(card, money),
                                             0, CardLedger::Withdrawal, billCode, {}});
                if (!key.isEmpty())
                    D::exec(db, QStringLiteral("UPDATE SvrAccountDetails SET BookingKey=? WHERE ID=?"), {key, adid});
            } catch (const CardLedger::Refusal &r) {
                why = r.cause;
            }
        }
        if (!why.isEmpty()) {
            commit = false;
            return refused(why);
        }
        return D::valueRows({{QStringLiteral("ADID"), QString::number(adid)}, {QStringLiteral("Cause"), QString()},
                             {QStringLiteral("AccountSurplus"), D::number(a.surplus - money)},
                             {QStringLiteral("FundSurplus"), D::number(std::max(0.0, a.fund - money))}});
    }));
}

// Points: added (sign 1) or taken (sign -1); the card's points never go below zero.
QString centDetail(const SoapCall &call, int sign)
{
    const qint64 cardId = call.argInt(QStringLiteral("nCardID"));
    const double amount = call.argMoney(QStringLiteral("fAmount")) * sign;
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    const QString bill = key.isEmpty() ? QString() : call.arg(QStringLiteral("sBillGUID"));
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", CardLedger::ensureTables);
    return store.withDatabase([&](QSqlDatabase db) {
        const CardLedger::KeyLookUp k = CardLedger::lookUpKey(
            db, key, {"SvrCentDetails", cardId, amount, call.arg(QStringLiteral("sBillCode")), bill});
        if (k.holder == KeyHolder::Ours) {
            // Under the key of points booked the other way it is no
            // answer to this request.
            QSqlQuery d = D::exec(db, QStringLiteral("SELECT Amount FROM SvrCentDetails WHERE ID=?"), {k.id});
            if (d.next() && (d.value(0).toDouble() < 0) == (sign < 0))
                return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(k.id)}});
        }
        if (k.holder != KeyHolder::Free)
            return ShopSession::resultDocument(false, CardLedger::kKeyTaken);
        if (CardLedger::otherRunStands(db, bill, key))
            return ShopSession::resultDocument(false, CardLedger::kSettledBefore);
        const Account a = accountOf(db, cardId);
        if (!a.found)
            return ShopSession::resultDocument(false, QStringLiteral("会员卡账户不存在"));
        if (a.cent + amount < -1e-9)
            return ShopSession::resultDocument(false, QStringLiteral("卡内积分不足"));
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCards SET Cent=Cent+? WHERE ID=?"), {amount, cardId});
        const qint64 id = D::exec(db, QStringLiteral("INSERT INTO SvrCentDetails (CardID, Amount, BillCode, ShopUser, BookingKey)"
                                                 " VALUES (?,?,?,?,?)"),
                                  {cardId, amount, call.arg(QStringLiteral("sBillCode")), D::requestShop(),
                                   key.isEmpty() ? QVariant() : QVariant(key)})
                              .lastInsertId()
                              .toLongLong();
        CardLedger::markBill(db, "SvrCentDetails", id, bill);
        tx.commit();
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)}});
    });
}

QString centCancel(const SoapCall &call, int sign)
{
    const qint64 id = call.argInt(QStringLiteral("nDetailID"));
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    return D::open(call).withDatabase([&](QSqlDatabase db) {
        if (!CardLedger::cancelMatches(db, "SvrCentDetails", id, key))
            return ShopSession::resultDocument(false, kNotThisBooking);
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT CardID, Amount, Cancelled FROM SvrCentDetails WHERE ID=?"), {id});
        if (!q.next() || (q.value(1).toDouble() < 0) != (sign < 0))
            return ShopSession::resultDocument(false, QStringLiteral("积分明细不存在"));
        if (q.value(2).toInt() != 0)
            return ShopSession::resultDocument(false, QStringLiteral("该积分明细已经撤销"));
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCards SET Cent=Cent-? WHERE ID=?"), {q.value(1), q.value(0)});
        D::exec(db, QStringLiteral("UPDATE SvrCentDetails SET Cancelled=1 WHERE ID=?"), {id});
        tx.commit();
        return ShopSession::resultDocument(true, QString());
    });
}

const SoapOperationRegistry::Registration r1("WSMemberCard", "Member_AccountConsume", memberAccountConsume);
const SoapOperationRegistry::Registration r2("WSMemberCard", "Member_AccountConsumeCancel", memberAccountConsumeCancel);
const SoapOperationRegistry::Registration r3("WSMemberCard", "Member_AccountSufficient", memberAccountSufficient);
const SoapOperationRegistry::Registration r4("WSMemberCard", "Member_AccountWithdrawal", memberAccountWithdrawal);
const SoapOperationRegistry::Registration r5("WSMemberCard", "CardCent_GenerateAddCentDetail",
                                             [](const SoapCall &c) { return SoapResult::text(centDetail(c, 1)); });
const SoapOperationRegistry::Registration r6("WSMemberCard", "CardCent_GenerateDescCentDetail",
                                             [](const SoapCall &c) { return SoapResult::text(centDetail(c, -1)); });
const SoapOperationRegistry::Registration r7("WSMemberCard", "CardCent_AddCentCancel",
                                             [](const SoapCall &c) { return SoapResult::text(centCancel(c, 1)); });
const SoapOperationRegistry::Registration r8("WSMemberCard", "CardCent_DescCentCancel",
                                             [](const SoapCall &c) { return SoapResult::text(centCancel(c, -1)); });

} // namespace file_WSMemberCard_Accounts
} // namespace
} // namespace quellix
