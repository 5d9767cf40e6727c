// card_servicecharge_*: the periodic service charges of cards whose type
// carries a cycle and a price. Each card keeps the base date of its next
// charge; a charge is booked at most once per card and base date (asking
// again answers the same detail), then the base date moves on by the cycle.
// A charge the card cannot pay becomes an open failure record. Each card's
// charge of a run goes under the key the run made for it (BookingKey), kept
// on its booking: sent again under it, it is answered with its first
// booking; another card's or another date's charge under a held key is
// refused. A failed charge booked on the member's credit by hand goes under
// the key the shop made for it, the same way.
#include "CardLedger.h"
#include "CardTypeData.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ServerStore.h"
#include "StandInServer.h"

#include <QSqlQuery>

#include <optional>

namespace quellix {
namespace {
namespace file_card_servicecharge {

// The bill a service charge is booked under, as the card's history and the
// member's credit list show it: the word and the base date it was due on.
QString serviceChargeBillCode(const QString &chargeDate)
{
    return QStringLiteral("服务费") + QString(chargeDate).remove(QLatin1Char('-')).left(8);
}

using L = CardLedger;
using D = MemberServiceData;

void ensureServiceChargeTables(const QSqlDatabase &db)
{
    for (const char *sql : {
             "CREATE TABLE IF NOT EXISTS SvrCardServiceDates (CardID INTEGER PRIMARY KEY, NextDate TEXT DEFAULT '',"
             " PriorDate TEXT DEFAULT '')",
             "CREATE TABLE IF NOT EXISTS SvrServiceChargeFails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
             " ChargeDate TEXT, Time TEXT, Cause TEXT, Money REAL, Status INTEGER DEFAULT 0)",
             "CREATE TABLE IF NOT EXISTS SvrServiceCharges (DetailID INTEGER PRIMARY KEY, CardID INTEGER, ChargeDate TEXT,"
             " Money REAL, Time TEXT)",
             // The open failures are read among themselves, not among
             // every failure ever settled.
             "CREATE INDEX IF NOT EXISTS ix_SvrServiceChargeFails_Status ON SvrServiceChargeFails (Status)"})
        D::exec(db, QString::fromLatin1(sql));
}

QString run(const SoapCall &call, const std::function<QString(const QSqlDatabase &db, qint64 shop)> &work)
{
    return CardTypeData::run(call, [&](const QSqlDatabase &db) {
        ensureServiceChargeTables(db);
        // A session that never named its shop is the stand-in's one shop.
        return work(db, CardTypeData::shopOf(call));
    });
}

// The same for a verb that only reads: a snapshot beside the writes,
// without the store's lock.
QString read(const SoapCall &call, const std::function<QString(const QSqlDatabase &db, qint64 shop)> &work)
{
    call.server->store().ensureOnce("ServiceCharges", ensureServiceChargeTables);
    const qint64 shop = CardTypeData::shopOf(call);
    return CardTypeData::read(call, [&](const QSqlDatabase &db) { return work(db, shop); });
}

// The cards that take part: in use, of a type that is not stopped and has a
// cycle and a price.
const char *const kChargedCards =
    " FROM SvrCards c JOIN SvrCardTypes t ON t.ID=c.CardTypeID LEFT JOIN SvrCardServiceDates d ON d.CardID=c.ID"
    " LEFT JOIN SvrMembers m ON m.ID=c.MemberID WHERE c.State=0 AND ifnull(t.IsStop, 0)=0"
    " AND ifnull(t.ServiceChargeCycle, 0)>0 AND ifnull(t.ServiceChargePrice, 0)>0 AND c.ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR c.ShopID=?)";
const char *const kOpenFail = "EXISTS (SELECT 1 FROM SvrServiceChargeFails f WHERE f.CardID=c.ID AND f.Status=0)";

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

void advanceBaseDate(const QSqlDatabase &db, qint64 cardId)
{
    D::exec(db, QStringLiteral("UPDATE SvrCardServiceDates SET PriorDate=NextDate, NextDate=date(NextDate, '+' ||"
                               " (SELECT CASE t.ServiceChargeCycle WHEN 1 THEN 1 WHEN 2 THEN 3 ELSE 12 END FROM SvrCards c"
                               " JOIN SvrCardTypes t ON t.ID=c.CardTypeID WHERE c.ID=?) || ' months') WHERE CardID=?"),
            {cardId, cardId});
}

QString makeRange(const SoapCall &call, const QString &)
{
    return run(call, [&](const QSqlDatabase &db, qint64 shop) {
        QDomDocument doc = L::okDocument();
        QDomElement root = doc.documentElement();
        QSqlQuery n = D::exec(db, QStringLiteral("SELECT count(*)") + QLatin1String(kChargedCards)
                                      + QStringLiteral(" AND ifnull(d.NextDate, '')<>''"),
                              {shop, shop});
        root.setAttribute(QStringLiteral("HasNextReductChargeDateCardCount"), n.next() ? n.value(0).toInt() : 0);
        QSqlQuery due = D::exec(
            db, QStringLiteral("SELECT c.ID AS intCardID, c.CardNO AS vhrCardNo, t.Name AS vhrCardType,"
                               " ifnull(m.Name, '') AS vhrMemberName, d.NextDate AS dtmDeductDate,"
                               " ifnull(d.PriorDate, '') AS dtmPriorDate, t.ServiceChargePrice AS decMoney,"
                               " ifnull(m.MobilePhone, '') AS vhrMobilePhone")
                    + QLatin1String(kChargedCards) + QStringLiteral(" AND ifnull(d.NextDate, '')<>'' AND d.NextDate<=? AND NOT ")
                    + QLatin1String(kOpenFail) + QStringLiteral(" ORDER BY c.ID"),
            {shop, shop, today()});
        QDomElement cards = doc.createElement(QStringLiteral("CardSet"));
        root.appendChild(cards);
        D::appendRecordSet(cards, due);
        // The charges of the last months, so the shop can complete its own
        // record of any it could not write.
        QSqlQuery charged = D::exec(
            db, QStringLiteral("SELECT s.DetailID AS intDetailID, s.CardID AS intCardID, c.CardNO AS vhrCardNo,"
                               " ifnull(t.Name, '') AS vhrCardType, ifnull(m.Name, '') AS vhrMemberName,"
                               " s.ChargeDate AS dtmDeductDate, s.Money AS decMoney FROM SvrServiceCharges s"
                               " JOIN SvrCards c ON c.ID=s.CardID LEFT JOIN SvrCardTypes t ON t.ID=c.CardTypeID"
                               " LEFT JOIN SvrMembers m ON m.ID=c.MemberID WHERE c.ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR c.ShopID=?)"
                               " AND s.Time>=date('now', 'localtime', '-100 days') ORDER BY s.DetailID"),
            {shop, shop});
        QDomElement chargedSet = doc.createElement(QStringLiteral("ChargedSet"));
        root.appendChild(chargedSet);
        D::appendRecordSet(chargedSet, charged);
        return L::text(doc);
    });
}

QString deductCharge(const SoapCall &call, const QString &args)
{
    return run(call, [&](const QSqlDatabase &db, qint64 shop) {
        const qint64 cardId = L::paramInt(args, "CardID");
        const QString date = L::param(args, "DeductDate").left(10);
        const QString key = L::param(args, "BookingKey");
        QDomDocument doc = L::okDocument();
        // The amount is the card type's price: the card and the date's
        // bill say which charge a key holds.
        const L::KeyLookUp k = L::lookUpKey(db, key, {"SvrAccountDetails", cardId, std::nullopt, serviceChargeBillCode(date), {}});
        if (k.holder == L::KeyHolder::Ours) {
            doc.documentElement().setAttribute(QStringLiteral("DetailID"), k.id);
            return L::text(doc);
        }
        if (k.holder != L::KeyHolder::Free)
            throw L::Refusal{L::kKeyTaken};
        QSqlQuery done = D::exec(db, QStringLiteral("SELECT DetailID FROM SvrServiceCharges WHERE CardID=? AND ChargeDate=?"),
                                 {cardId, date});
        if (done.next()) {
            doc.documentElement().setAttribute(QStringLiteral("DetailID"), done.value(0).toLongLong());
            return L::text(doc);
        }
        QSqlQuery c = D::exec(db, QStringLiteral("SELECT t.ServiceChargePrice") + QLatin1String(kChargedCards)
                                      + QStringLiteral(" AND c.ID=? AND d.NextDate=? AND d.NextDate<=? AND NOT ")
                                      + QLatin1String(kOpenFail),
                              {shop, shop, cardId, date, today()});
        if (!c.next())
            throw L::Refusal{QStringLiteral("该会员卡当前不能扣服务费")};
        const double price = c.value(0).toDouble();
        qint64 detailId = 0;
        try {
            const L::Card card = L::card(db, cardId);
            detailId = L::book(db, {cardId, L::Money, 0, -price, -L::fundPart(card.money, card.fund, price), 0,
                                    L::ServiceCharge, serviceChargeBillCode(date), {}});
        } catch (const L::Refusal &r) {
            D::exec(db, QStringLiteral("INSERT INTO SvrServiceChargeFails (CardID, ChargeDate, Time, Cause, Money)"
                                       " VALUES (?,?,?,?,?)"),
                    {cardId, date, L::now(), r.cause, price});
            doc.documentElement().setAttribute(QStringLiteral("DetailID"), 0);
            return L::text(doc);
        }
        L::keepKey(db, detailId, key);
        D::exec(db, QStringLiteral("INSERT INTO SvrServiceCharges (DetailID, CardID, ChargeDate, Money, Time) VALUES (?,?,?,?,?)"),
                {detailId, cardId, date, price, L::now()});
        advanceBaseDate(db, cardId);
        doc.documentElement().setAttribute(QStringLiteral("DetailID"), detailId);
        return L::text(doc);
    });
}

QString getFailRecords(const SoapCall &call, const QString &)
{
    return read(call, [&](const QSqlDatabase &db, qint64 shop) {
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT f.ID AS intID, f.CardID AS intCardID, c.CardNO AS vhrCardNo,"
                                                 " ifnull(m.Name, '') AS vhrMemberName, f.ChargeDate AS dtmDate,"
                                                 " f.Time AS dtmTime, f.Cause AS vhrCause, f.Money AS decMoney,"
                                                 " f.Status AS intStatus FROM SvrServiceChargeFails f JOIN SvrCards c"
                                                 " ON c.ID=f.CardID LEFT JOIN SvrMembers m ON m.ID=c.MemberID"
                                                 " WHERE f.Status=0 AND c.ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR c.ShopID=?) ORDER BY f.ID"),
                              {shop, shop});
        QDomDocument doc = L::okDocument();
        QDomElement fails = doc.createElement(QStringLiteral("FailRecords"));
        doc.documentElement().appendChild(fails);
        D::appendRecordSet(fails, q);
        return L::text(doc);
    });
}

// Settles one open failure: 1 on the member's credit, 2 dropped, 3 tried
// again at the next run. Dropped and credited charges move the base date on.
// A charge put on the credit under `key` keeps it on its credit booking.
void settleFail(const QSqlDatabase &db, qint64 failId, int type, const QString &key = QString())
{
    QSqlQuery f = D::exec(db, QStringLiteral("SELECT f.CardID, f.Money, c.MemberID, f.ChargeDate FROM SvrServiceChargeFails f"
                                             " JOIN SvrCards c"
                                             " ON c.ID=f.CardID WHERE f.ID=? AND f.Status=0"),
                          {failId});
    if (!f.next())
        throw L::Refusal{QStringLiteral("失败记录不存在")};
    const qint64 cardId = f.value(0).toLongLong();
    if (type == 1) {
        double prepaid = 0;
        const qint64 credit = L::creditConsume(db, f.value(2).toLongLong(), f.value(1).toDouble(),
                                               serviceChargeBillCode(f.value(3).toString()), prepaid);
        if (!key.isEmpty())
            D::exec(db, QStringLiteral("UPDATE SvrCreditDetails SET BookingKey=? WHERE ID=?"), {key, credit});
    }
    D::exec(db, QStringLiteral("UPDATE SvrServiceChargeFails SET Status=? WHERE ID=?"), {type, failId});
    if (type != 3)
        advanceBaseDate(db, cardId);
}

QString failOperate(const SoapCall &call, const QString &args)
{
    return run(call, [&](const QSqlDatabase &db, qint64 shop) {
        const int type = int(L::paramInt(args, "Type"));
        if (type < 1 || type > 4)
            throw L::Refusal{QStringLiteral("处理方式有误")};
        const QString key = type == 1 ? L::param(args, "BookingKey") : QString();
        if (!key.isEmpty()) {
            // Sent again under its key (its answer was lost): the failure
            // is settled on the credit already, by this request.
            L::ensureTables(db);
            QSqlQuery f = D::exec(db, QStringLiteral("SELECT c.MemberID, f.Money, f.ChargeDate FROM SvrServiceChargeFails f"
                                                     " JOIN SvrCards c ON c.ID=f.CardID WHERE f.ID=?"),
                                  {L::paramInt(args, "ID")});
            if (!f.next())
                throw L::Refusal{QStringLiteral("失败记录不存在")};
            const L::KeyLookUp k = L::lookUpKey(db, key, {"SvrCreditDetails", f.value(0).toLongLong(), -f.value(1).toDouble(),
                                                          serviceChargeBillCode(f.value(2).toString()), {}});
            if (k.holder == L::KeyHolder::Ours)
                return L::text(L::okDocument());
            if (k.holder != L::KeyHolder::Free)
                throw L::Refusal{L::kKeyTaken};
        }
        if (type != 4) {
            settleFail(db, L::paramInt(args, "ID"), type, key);
        } else {
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT f.ID FROM SvrServiceChargeFails f JOIN SvrCards c ON c.ID=f.CardID"
                                                     " WHERE f.Status=0 AND c.ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR c.ShopID=?)"),
                                  {shop, shop});
            QList<qint64> ids;
            while (q.next())
                ids << q.value(0).toLongLong();
            for (qint64 id : std::as_const(ids))
                settleFail(db, id, 2);
        }
        return L::text(L::okDocument());
    });
}

QString getBaseDates(const SoapCall &call, const QString &)
{
    return read(call, [&](const QSqlDatabase &db, qint64 shop) {
        QDomDocument doc = L::okDocument();
        QSqlQuery types = D::exec(db, QStringLiteral("SELECT ID AS intID, Code AS vhrCode, Name AS vhrName FROM SvrCardTypes"
                                                     " WHERE ifnull(ServiceChargeCycle, 0)>0 AND ShopID IN (SELECT ShopID FROM temp.CallerShops) AND (?=0 OR ShopID=?) ORDER BY Code"),
                                  {shop, shop});
        QDomElement typeSet = doc.createElement(QStringLiteral("CardTypeSet"));
        doc.documentElement().appendChild(typeSet);
        D::appendRecordSet(typeSet, types);
        QSqlQuery cards = D::exec(
            db, QStringLiteral("SELECT c.ID AS intCardID, c.CardNO AS vhrCardNo, ifnull(m.Name, '') AS vhrMemberName,"
                               " t.Name AS vhrCardTypeName, t.ID AS intCardTypeID, t.ServiceChargeCycle AS intServiceChargeCycle,"
                               " t.ServiceChargePrice AS decServiceChargePrice, ifnull(d.NextDate, '') AS dtmNextServiceChargeDate,"
                               " ifnull(d.PriorDate, '') AS dtmPriorServiceChargeDate, iif(%1, 1, 0) AS intFail,"
                               " ifnull((SELECT f.Cause FROM SvrServiceChargeFails f WHERE f.CardID=c.ID AND f.Status=0"
                               " ORDER BY f.ID DESC LIMIT 1), '') AS vhrFailCause,"
                               " CASE WHEN ifnull(d.NextDate, '')='' THEN 4 WHEN %1 THEN 3 WHEN d.NextDate>? THEN 2 ELSE 1 END"
                               " AS intStatus")
                    .arg(QLatin1String(kOpenFail))
                + QLatin1String(kChargedCards) + QStringLiteral(" ORDER BY c.CardNO"),
            {today(), shop, shop});
        QDomElement cardSet = doc.createElement(QStringLiteral("CardInfoSet"));
        doc.documentElement().appendChild(cardSet);
        D::appendRecordSet(cardSet, cards);
        return L::text(doc);
    });
}

QString changeBaseDate(const SoapCall &call, const QString &args)
{
    return run(call, [&](const QSqlDatabase &db, qint64 shop) {
        const QString newDate = L::param(args, "BaseDate").left(10);
        QList<qint64> cards;
        const qint64 cardId = L::paramInt(args, "CardID");
        if (cardId > 0) {
            cards << L::card(db, cardId, false).id;
        } else {
            // The cards of the group: the same base date (RefDate) in the
            // same status the shop was shown.
            QSqlQuery q = D::exec(db, QStringLiteral("SELECT c.ID, CASE WHEN ifnull(d.NextDate, '')='' THEN 4 WHEN %1 THEN 3"
                                                     " WHEN d.NextDate>? THEN 2 ELSE 1 END")
                                              .arg(QLatin1String(kOpenFail))
                                          + QLatin1String(kChargedCards)
                                          + QStringLiteral(" AND ifnull(d.NextDate, '')=?"),
                                  {today(), shop, shop, L::param(args, "RefDate").left(10)});
            while (q.next())
                if (q.value(1).toLongLong() == L::paramInt(args, "Status"))
                    cards << q.value(0).toLongLong();
        }
        for (qint64 id : std::as_const(cards))
            D::exec(db, QStringLiteral("INSERT INTO SvrCardServiceDates (CardID, NextDate) VALUES (?, ?)"
                                       " ON CONFLICT(CardID) DO UPDATE SET NextDate=excluded.NextDate"),
                    {id, newDate});
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration r1("card_servicecharge_makerange", makeRange);
const CommonVerbRegistry::Registration r2("card_servicecharge_carddeductcharge", deductCharge);
const CommonVerbRegistry::Registration r3("card_servicecharge_getfailrecords", getFailRecords, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r4("card_servicecharge_failoperate", failOperate);
const CommonVerbRegistry::Registration r5("card_servicecharge_getcardbasedateinfoset", getBaseDates, CommonVerbRegistry::Reads{});
const CommonVerbRegistry::Registration r6("card_servicecharge_changebasedate", changeBaseDate);

} // namespace file_card_servicecharge
} // namespace
} // namespace quellix
