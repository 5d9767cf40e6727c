// localredu_remotecall: the bookings a shop answered from its mirror while
// this server was out of its reach, replayed as one batch. The batch books
// whole or not at all, and a row sent again (the shop lost the answer) is
// answered from what was booked the first time, never booked twice. A row
// is known by the key the shop's run made for it as it queued the call
// (vhrBookingKey): its record number and bill code come again in a shop
// file restored from a backup. A row of an earlier version has no key and is
// known by them, as it always was.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "MirrorAccountIds.h"
#include "ServerStore.h"
#include "StandInServer.h"
#include "core/tools/InputLimits.h"
#include "core/tools/Money.h"

#include <QThread>

#include <cmath>
#include <optional>

namespace quellix {
namespace {
namespace file_localredu_remotecall {

using D = MemberServiceData;
using L = CardLedger;
using Ids = MirrorAccountIds;

struct ReplayRow
{
    qint64 id = 0, cardId = 0, accountId = 0;
    int action = 0;
    double money = 0, times = 0, fund = 0;
    QString billCode;
    QString key;
};

struct ReplayAnswer
{
    qint64 detailId = 0;
    double subFund = 0, accountMoney = 0;
};

// The cells "index,length,value;" of one record, by field index.
QHash<int, QString> replayCells(const QString &text)
{
    QHash<int, QString> cells;
    int at = 0;
    while (at < text.size()) {
        const int comma1 = text.indexOf(QLatin1Char(','), at);
        const int comma2 = comma1 < 0 ? -1 : text.indexOf(QLatin1Char(','), comma1 + 1);
        if (comma2 < 0)
            break;
        const int index = text.mid(at, comma1 - at).toInt();
        const int length = text.mid(comma1 + 1, comma2 - comma1 - 1).toInt();
        if (length < 0) {
            at = comma2 + 2;
            continue;
        }
        cells.insert(index, text.mid(comma2 + 1, length));
        at = comma2 + 1 + length + 1;
    }
    return cells;
}

QList<ReplayRow> replayRows(const QString &args)
{
    QDomDocument doc;
    if (!InputLimits::setContent(doc, L::param(args, "LocalReduCall")))
        throw L::Refusal{QStringLiteral("数据格式有误")};
    const QDomElement set = doc.documentElement().firstChildElement(QStringLiteral("RecordSet"));
    QHash<QString, int> index;
    for (QDomElement f = set.firstChildElement(QStringLiteral("Fields")).firstChildElement(QStringLiteral("Field"));
         !f.isNull(); f = f.nextSiblingElement(QStringLiteral("Field")))
        index.insert(f.attribute(QStringLiteral("Name")).toLower(), f.attribute(QStringLiteral("Index")).toInt());
    QList<ReplayRow> rows;
    for (QDomElement r = set.firstChildElement(QStringLiteral("Records")).firstChildElement(QStringLiteral("Record"));
         !r.isNull(); r = r.nextSiblingElement(QStringLiteral("Record"))) {
        const QHash<int, QString> cells = replayCells(r.text());
        const auto cell = [&](const char *name) { return cells.value(index.value(QLatin1String(name), -1)); };
        const auto amount = [&](const char *name) {
            const auto value = Money::parse(cell(name));
            if (!value)
                throw L::Refusal{QStringLiteral("参数%1有误").arg(QLatin1String(name))};
            return *value;
        };
        rows << ReplayRow{cell("intid").toLongLong(),      cell("intcardid").toLongLong(), cell("intaccountid").toLongLong(),
                          cell("intaction").toInt(),       amount("decmoney"),             amount("dectime"),
                          amount("decfundmoney"),          cell("vhrbillcode"),              cell("vhrbookingkey").trimmed()};
    }
    return rows;
}

ReplayAnswer bookRow(const QSqlDatabase &db, const ReplayRow &r)
{
    ReplayAnswer a;
    const auto cardOfAccount = [&](qint64 fallback) {
        return Ids::kindOf(r.accountId) == Ids::AccountRow ? fallback : Ids::ownerOf(r.accountId);
    };
    switch (r.action) {
    case 1:
    case 5: { // consumption of the card's money (or its uses)
        const L::Card c = L::card(db, cardOfAccount(r.cardId));
        QSqlQuery t = D::exec(db, QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {c.id});
        const double uses = t.next() ? t.value(0).toDouble() : 0;
        double fund = 0;
        if (r.money > 0)
            fund = L::fundPart(c.money, c.fund, r.money);
        else if (r.times > 0 && uses > 0)
            fund = std::round(r.times * c.fund / uses * 100.0) / 100.0;
        if (r.times > uses + 1e-9)
            throw L::Refusal{QStringLiteral("卡内剩余次数不足")};
        // The uses go in the detail, so a cancel of it gives them back.
        a.detailId = L::book(db, {c.id, L::Money, 0, -r.money, -fund, r.times > 0 ? -r.times : 0.0, L::Pay, r.billCode, {}});
        a.subFund = fund;
        a.accountMoney = r.money;
        break;
    }
    case 2: { // a consumption given back
        const L::Card c = L::card(db, cardOfAccount(r.cardId), false);
        a.detailId = L::book(db, {c.id, L::Money, 0, r.money, r.fund, r.times > 0 ? r.times : 0.0, L::Change, r.billCode, {}});
        break;
    }
    case 3:
    case 10: { // deposits
        const L::Card c = L::card(db, cardOfAccount(r.cardId));
        if (r.money < 0 || r.fund < 0 || r.fund > r.money + 0.004)
            throw L::Refusal{QStringLiteral("存款金额有误")};
        a.detailId = L::book(db, {c.id, L::Money, 0, r.money, r.fund, 0, L::Fund, r.billCode, {}});
        if (r.action == 3)
            if (const int uses = L::countCardTimes(db, c.cardTypeId, r.money); uses > 0)
                D::exec(db, QStringLiteral("UPDATE SvrCards SET TimeSurplus=TimeSurplus+? WHERE ID=?"), {uses, c.id});
        a.subFund = r.fund;
        a.accountMoney = r.money;
        break;
    }
    case 4:
    case 9: // points earned
        a.detailId = L::book(db, {cardOfAccount(r.cardId), L::Points, 0, r.money, 0, 0, L::Fund, r.billCode, {}});
        break;
    case 6: // points paid
        a.detailId = L::book(db, {cardOfAccount(r.cardId), L::Points, 0, -r.money, 0, 0, L::Pay, r.billCode, {}});
        break;
    case 7: { // member credit: the card column holds the member
        double prepaid = 0;
        a.detailId = L::creditConsume(db, r.cardId, r.money, r.billCode, prepaid);
        a.subFund = prepaid;
        a.accountMoney = r.money;
        break;
    }
    case 8: { // one time item
        const L::Account acc = L::account(db, r.accountId);
        const double fund = acc.times > 0 ? std::round(r.times * acc.fund / acc.times * 100.0) / 100.0 : 0.0;
        a.detailId = L::book(db, {acc.cardId, acc.cate, acc.id, -r.money, -fund, -r.times, L::Pay, r.billCode, {}});
        a.subFund = fund;
        a.accountMoney = r.money;
        break;
    }
    default:
        throw L::Refusal{QStringLiteral("未知的冗余调用类型")};
    }
    return a;
}

// The calls already booked, by the shop that replayed them: a shop's local
// ids and bill codes say nothing in another shop. A keyed call is known by
// its key alone, unique among them; a call without one by the shop, its
// local id and bill code. A file kept before the shop was part of the key
// gets it, its rows the empty shop; one kept before keys gets the key and
// the amounts, its rows none of either (they stay known as they were).
void ensureReplayTable(const QSqlDatabase &db)
{
    const auto hasColumn = [&](const char *name) {
        return D::exec(db, QStringLiteral("SELECT 1 FROM pragma_table_info('SvrLocalReduCalls') WHERE name=?"),
                       {QLatin1String(name)})
            .next();
    };
    const bool exists = hasColumn("LocalID");
    if (exists && hasColumn("BookingKey"))
        return;
    const bool shopKept = exists && hasColumn("ShopUser");
    if (exists)
        D::exec(db, QStringLiteral("ALTER TABLE SvrLocalReduCalls RENAME TO SvrLocalReduCallsEarlier"));
    D::exec(db, QStringLiteral("CREATE TABLE SvrLocalReduCalls (ShopUser TEXT DEFAULT '', LocalID INTEGER, Action INTEGER,"
                               " CardID INTEGER, AccountID INTEGER, BillCode TEXT, DetailID INTEGER, SubFund REAL,"
                               " AccountMoney REAL, BookTime TEXT, BookingKey TEXT, Money REAL, Times REAL)"));
    D::exec(db, QStringLiteral("CREATE UNIQUE INDEX ux_SvrLocalReduCalls_Local ON SvrLocalReduCalls"
                               " (ShopUser, LocalID, Action, CardID, AccountID, BillCode) WHERE BookingKey IS NULL"));
    D::exec(db, QStringLiteral("CREATE UNIQUE INDEX ux_SvrLocalReduCalls_Key ON SvrLocalReduCalls (BookingKey)"
                               " WHERE BookingKey IS NOT NULL"));
    D::exec(db, QStringLiteral("CREATE INDEX ix_SvrLocalReduCalls_Detail ON SvrLocalReduCalls (DetailID)"));
    if (exists) {
        D::exec(db, QStringLiteral("INSERT INTO SvrLocalReduCalls (ShopUser, LocalID, Action, CardID, AccountID, BillCode,"
                                   " DetailID, SubFund, AccountMoney, BookTime) SELECT %1, LocalID, Action, CardID, AccountID,"
                                   " BillCode, DetailID, SubFund, AccountMoney, BookTime FROM SvrLocalReduCallsEarlier")
                        .arg(shopKept ? QStringLiteral("ifnull(ShopUser, '')") : QStringLiteral("''")));
        D::exec(db, QStringLiteral("DROP TABLE SvrLocalReduCallsEarlier"));
    }
}

// The answer a keyed row had the first time, when its key holds the same
// call of the same shop; a key another booking or another call holds (or a
// key the shop was told held nothing) refuses the batch. Nothing: book it.
std::optional<ReplayAnswer> keyedAnswer(const QSqlDatabase &db, const ReplayRow &r, const QString &shop)
{
    QSqlQuery held = D::exec(db, QStringLiteral("SELECT ifnull(ShopUser, ''), Action, CardID, AccountID, ifnull(BillCode, ''),"
                                                " ifnull(Money, 0), ifnull(Times, 0), DetailID, SubFund, AccountMoney"
                                                " FROM SvrLocalReduCalls WHERE BookingKey=?"),
                             {r.key});
    if (held.next()) {
        const bool same = held.value(0).toString() == shop && held.value(1).toInt() == r.action
                          && held.value(2).toLongLong() == r.cardId && held.value(3).toLongLong() == r.accountId
                          && held.value(4).toString().compare(r.billCode, Qt::CaseInsensitive) == 0
                          && std::abs(held.value(5).toDouble() - r.money) < 0.005
                          && std::abs(held.value(6).toDouble() - r.times) < 1e-6;
        if (!same)
            throw L::Refusal{L::kKeyTaken};
        return ReplayAnswer{held.value(7).toLongLong(), held.value(8).toDouble(), held.value(9).toDouble()};
    }
    if (L::keyHeld(db, r.key))
        throw L::Refusal{L::kKeyTaken};
    return std::nullopt;
}

QString localReduRemoteCall(const SoapCall &call, const QString &args)
{
    const QString reply = L::run(call, [&](const QSqlDatabase &db) {
        ensureReplayTable(db);
        const QString shop = D::requestShop();
        QDomDocument doc;
        QDomElement root = doc.createElement(QStringLiteral("Result"));
        doc.appendChild(root);
        root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
        root.setAttribute(QStringLiteral("Cause"), QString());
        for (const ReplayRow &r : replayRows(args)) {
            ReplayAnswer a;
            if (!r.key.isEmpty()) {
                if (const std::optional<ReplayAnswer> before = keyedAnswer(db, r, shop)) {
                    a = *before;
                } else {
                    a = bookRow(db, r);
                    D::exec(db, QStringLiteral("INSERT INTO SvrLocalReduCalls (ShopUser, LocalID, Action, CardID, AccountID,"
                                               " BillCode, DetailID, SubFund, AccountMoney, BookTime, BookingKey, Money, Times)"
                                               " VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                            {shop, r.id, r.action, r.cardId, r.accountId, r.billCode, a.detailId, a.subFund, a.accountMoney,
                             L::now(), r.key, r.money, r.times});
                }
            } else {
                // An earlier version's row: known by what it always was, a
                // keyed row of the same numbers included (another workstation
                // of the shop, already upgraded, sent it first).
                const QVariantList key{shop, r.id, r.action, r.cardId, r.accountId, r.billCode};
                QSqlQuery done = D::exec(db, QStringLiteral("SELECT DetailID, SubFund, AccountMoney FROM SvrLocalReduCalls"
                                                            " WHERE ShopUser=? AND LocalID=? AND Action=? AND CardID=?"
                                                            " AND AccountID=? AND BillCode=? ORDER BY BookingKey IS NOT NULL"
                                                            " LIMIT 1"),
                                         key);
                if (done.next()) {
                    a = {done.value(0).toLongLong(), done.value(1).toDouble(), done.value(2).toDouble()};
                } else {
                    a = bookRow(db, r);
                    D::exec(db, QStringLiteral("INSERT INTO SvrLocalReduCalls (ShopUser, LocalID, Action, CardID, AccountID,"
                                               " BillCode, DetailID, SubFund, AccountMoney, BookTime, Money, Times)"
                                               " VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                            key + QVariantList{a.detailId, a.subFund, a.accountMoney, L::now(), r.money, r.times});
                }
            }
            QDomElement e = doc.createElement(QStringLiteral("Call"));
            e.setAttribute(QStringLiteral("ID"), QString::number(r.id));
            e.setAttribute(QStringLiteral("DetailID"), QString::number(a.detailId));
            e.setAttribute(QStringLiteral("SubFundMoney"), L::number(a.subFund));
            if (r.action == 8)
                e.setAttribute(QStringLiteral("AccountMoney"), L::number(a.accountMoney));
            root.appendChild(e);
        }
        return doc.toString(-1);
    });
    // A test can hold the answer after the batch is booked, as a slow line
    // would, to lose it on the shop's side.
    if (const int hold = call.server->store().value(QStringLiteral("LocalReduHoldAfterBookMSec")).toInt(); hold > 0)
        QThread::msleep(hold);
    return reply;
}

const CommonVerbRegistry::Registration registration("localredu_remotecall", localReduRemoteCall);

} // namespace file_localredu_remotecall
} // namespace
} // namespace quellix
