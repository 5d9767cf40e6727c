// The member-credit accounts of WSMember: a member may run up credit to the
// limit of the account; repayments bring the balance back, a consumption can
// be cancelled once, and the details and a period's totals are listed.
#include "CardLedger.h"
#include "ChainScope.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "ShopSession.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QDomDocument>

#include <algorithm>
#include <cmath>

namespace quellix {
namespace {
namespace file_WSMember_Credit {

using D = MemberServiceData;

enum OptKind { Consume = 1, BackMoney = 2 };

QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString refuse(const QString &cause)
{
    return ShopSession::resultDocument(false, cause);
}

const QString &kKeyTaken = CardLedger::kKeyTaken;
const QString kNotThisBooking = QStringLiteral("账户明细不是本单的记账，不能撤销");
const QString &kNotBooked = CardLedger::kNotBooked;

// Books money on the member's account (negative: the member owes more). A
// consumption a settlement books carries its run's key (sBookingKey) and
// its bill's GUID (sBillGUID), as a card payment does: sent again under its
// key it is answered with the first booking, and a bill whose bookings by
// another run stand is not booked again. A repayment carries its run's key
// the same way. Asked only to find its booking (bFindOnly), a key that
// holds none is closed, so that the request still on its way books nothing.
QString book(const SoapCall &call, int kind, double change)
{
    const qint64 member = call.argInt(QStringLiteral("nMemberID"));
    const bool test = call.arg(QStringLiteral("bDoTest")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    const QString key = test ? QString() : call.arg(QStringLiteral("sBookingKey"));
    const QString bill = key.isEmpty() ? QString() : call.arg(QStringLiteral("sBillGUID"));
    const bool findOnly = !key.isEmpty() && call.arg(QStringLiteral("bFindOnly")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    ServerStore &store = D::open(call);
    store.ensureOnce("CardLedger", CardLedger::ensureTables);
    return store.withDatabase([&](const QSqlDatabase &db) {
        if (!key.isEmpty()) {
            const CardLedger::KeyLookUp k = CardLedger::lookUpKey(
                db, key, {"SvrCreditDetails", member, change, call.arg(QStringLiteral("sBillCode")), bill});
            if (k.holder == CardLedger::KeyHolder::Ours) {
                // A repayment and a consumption are told apart by their sign.
                QSqlQuery d = D::exec(db, QStringLiteral("SELECT OptKind FROM SvrCreditDetails WHERE ID=?"), {k.id});
                if (d.next() && d.value(0).toInt() == kind)
                    return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(k.id)},
                                                                         {QStringLiteral("FundMoney"), QStringLiteral("0")}});
            }
            if (findOnly && k.holder != CardLedger::KeyHolder::Taken) {
                CardLedger::closeKey(db, key);
                return refuse(kNotBooked);
            }
            if (k.holder != CardLedger::KeyHolder::Free)
                return refuse(kKeyTaken);
            if (CardLedger::otherRunStands(db, bill, key))
                return refuse(CardLedger::kSettledBefore);
        }
        QSqlQuery a = D::exec(db, QStringLiteral("SELECT AccountSurplus, CreditLimitMoney FROM SvrCreditAccounts WHERE MemberID=?"),
                              {member});
        if (!a.next())
            return refuse(QStringLiteral("会员挂账账户不存在"));
        if ((kind == Consume && change >= 0) || (kind == BackMoney && change <= 0))
            return refuse(QStringLiteral("金额有误"));
        const double surplus = a.value(0).toDouble();
        if (!CardLedger::creditWithinLimit(surplus + change, a.value(1).toDouble()))
            return refuse(QStringLiteral("超出会员挂账额度"));
        if (test)
            return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QStringLiteral("0")},
                                                                 {QStringLiteral("FundMoney"), QStringLiteral("0")}});
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=AccountSurplus+? WHERE MemberID=?"),
                {change, member});
        const qint64 id = D::exec(db, QStringLiteral("INSERT INTO SvrCreditDetails (MemberID, Money, BillCode, OptKind, OptTime,"
                                                     " ShopUser, BookingKey) VALUES (?,?,?,?,?,?,?)"),
                                  {member, change, call.arg(QStringLiteral("sBillCode")), kind, now(), D::requestShop(),
                                   key.isEmpty() ? QVariant() : QVariant(key)})
                              .lastInsertId()
                              .toLongLong();
        CardLedger::markBill(db, "SvrCreditDetails", id, bill);
        tx.commit();
        // The part of a consumption the member had paid in advance.
        const double prepaid = kind == Consume ? std::max(0.0, std::min(surplus, -change)) : 0.0;
        return ShopSession::resultDocument(true, QString(), {{QStringLiteral("DetailID"), QString::number(id)},
                                                             {QStringLiteral("FundMoney"), D::number(prepaid)}});
    });
}

// A cancel names the key of the consumption it takes back, none for one
// booked without: on a server restored from an older copy the detail id may
// be another bill's.
SoapResult consumeCancel(const SoapCall &call)
{
    const qint64 id = call.argInt(QStringLiteral("nDetailID"));
    const QString key = call.arg(QStringLiteral("sBookingKey"));
    return SoapResult::text(D::open(call).withDatabase([&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT MemberID, Money, Cancelled"
                                                 " FROM SvrCreditDetails WHERE ID=? AND OptKind=?"),
                              {id, int(Consume)});
        if (!q.next())
            return refuse(QStringLiteral("挂账明细不存在"));
        // A keyed consumption is taken back only under its key by the shop
        // that booked it, the ledger's one rule for every booking.
        if (!CardLedger::cancelMatches(db, "SvrCreditDetails", id, key))
            return refuse(kNotThisBooking);
        if (q.value(2).toInt() != 0)
            return refuse(QStringLiteral("该挂账明细已经撤销"));
        D::Transaction tx(db);
        D::exec(db, QStringLiteral("UPDATE SvrCreditAccounts SET AccountSurplus=AccountSurplus-? WHERE MemberID=?"),
                {q.value(1), q.value(0)});
        D::exec(db, QStringLiteral("UPDATE SvrCreditDetails SET Cancelled=1 WHERE ID=?"), {id});
        tx.commit();
        return ShopSession::resultDocument(true, QString());
    }));
}

SoapResult getInfo(const SoapCall &call)
{
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT MemberID, AccountSurplus, MemberCode, MemberName, CreditLimitMoney"
                                                 " FROM SvrCreditAccounts WHERE MemberID=?"),
                              {call.argInt(QStringLiteral("nMemberID"))});
        if (!q.next())
            return refuse(QStringLiteral("会员挂账账户不存在"));
        QDomDocument doc;
        doc.setContent(ShopSession::resultDocument(true, QString()));
        QDomElement info = doc.createElement(QStringLiteral("AccountInfo"));
        info.setAttribute(QStringLiteral("AccountID"), q.value(0).toString());
        info.setAttribute(QStringLiteral("AccountSurplus"), D::number(q.value(1).toDouble()));
        info.setAttribute(QStringLiteral("MemberCode"), q.value(2).toString());
        info.setAttribute(QStringLiteral("MemberName"), q.value(3).toString());
        info.setAttribute(QStringLiteral("CreditLimitMoney"), CardLedger::creditLimitAnswer(q.value(4).toDouble()));
        doc.documentElement().appendChild(info);
        return doc.toString(-1);
    }));
}

// A result document with a record set under the named element.
QString withRecordSet(const QSqlDatabase &db, const QString &element, const QString &sql, const QVariantList &values)
{
    QDomDocument doc;
    doc.setContent(ShopSession::resultDocument(true, QString()));
    QDomElement holder = doc.createElement(element);
    doc.documentElement().appendChild(holder);
    QSqlQuery q = D::exec(db, sql, values);
    D::appendRecordSet(holder, q);
    return doc.toString(-1);
}

SoapResult accountDetails(const SoapCall &call)
{
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        return withRecordSet(db, QStringLiteral("Details"),
                             // What the credit account window lists: credit taken as
                             // out money, repayments as in money, the balance left to
                             // the reader to run on. A settlement's repair finds its
                             // run's credit by the booking's key.
                             QStringLiteral("SELECT ID AS intID, OptTime AS dtmTime,"
                                            " CASE OptKind WHEN 2 THEN '挂账还款' ELSE '挂账消费' END AS vhrOptName,"
                                            " BillCode AS vhrBillCode,"
                                            " CASE WHEN Money < 0 THEN -Money ELSE 0 END AS decOutMoney,"
                                            " CASE WHEN Money > 0 THEN Money ELSE 0 END AS decInMoney,"
                                            " ifnull(BookingKey, '') AS vhrBookingKey"
                                            " FROM SvrCreditDetails WHERE MemberID=? AND Cancelled=0 ORDER BY ID"),
                             {call.argInt(QStringLiteral("nMemberID"))});
    }));
}

// One row per credit taken or repaid in the period (STime to ETime, either
// empty for no bound), of one kind (OptKind 1 credit, 2 repayment) or of
// both (0), as the shop's credit summary lists them.
SoapResult shopTimeRangeOptTotal(const SoapCall &call)
{
    const QString args = call.arg(QStringLiteral("sArgs"));
    const QString start = Tvx_StrTools::GetParamValue(args, QStringLiteral("STime")).trimmed();
    const QString end = Tvx_StrTools::GetParamValue(args, QStringLiteral("ETime")).trimmed();
    const int kind = Tvx_StrTools::GetParamValue(args, QStringLiteral("OptKind")).trimmed().toInt();
    return SoapResult::text(D::read(call, [&](const QSqlDatabase &db) {
        return withRecordSet(db, QStringLiteral("Sheet"),
                             QStringLiteral("SELECT a.MemberCode AS vhrMemberCode, a.MemberName AS vhrMemberName,"
                                            " d.OptTime AS dtmTime, d.BillCode AS vhrBillCode,"
                                            " CASE WHEN d.Money < 0 THEN -d.Money ELSE 0 END AS decOutMoney,"
                                            " CASE WHEN d.Money > 0 THEN d.Money ELSE 0 END AS decInMoney"
                                            " FROM SvrCreditDetails d LEFT JOIN SvrCreditAccounts a ON a.MemberID=d.MemberID"
                                            " WHERE d.Cancelled=0 AND (ifnull(?,'')='' OR d.OptTime>=?) AND (ifnull(?,'')='' OR d.OptTime<?)"
                                            " AND d.MemberID IN (SELECT ID FROM SvrMembers WHERE ShopID")
                                 + ChainScope::callerShopsSql()
                                 + QStringLiteral(") AND (?=0 OR d.OptKind=?) ORDER BY d.OptTime, d.ID"),
                             {start, start, end, end, kind, kind});
    }));
}

const SoapOperationRegistry::Registration r1("WSMember", "MemberCredit_GenerateConsumeDetail", [](const SoapCall &c) {
    return SoapResult::text(book(c, Consume, -c.argMoney(QStringLiteral("fMoney"))));
});
const SoapOperationRegistry::Registration r2("WSMember", "MemberCredit_AccountBackMoney", [](const SoapCall &c) {
    return SoapResult::text(book(c, BackMoney, c.argMoney(QStringLiteral("fMoney"))));
});
const SoapOperationRegistry::Registration r3("WSMember", "MemberCredit_ConsumeCancel", consumeCancel);
const SoapOperationRegistry::Registration r4("WSMember", "MemberCredit_GetInfo", getInfo, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r5("WSMember", "MemberCredit_AccountDetails", accountDetails, SoapOperationRegistry::Reads{});
const SoapOperationRegistry::Registration r6("WSMember", "MemberCredit_ShopTimeRangeOptTotal", shopTimeRangeOptTotal, SoapOperationRegistry::Reads{});

} // namespace file_WSMember_Credit
} // namespace
} // namespace quellix
