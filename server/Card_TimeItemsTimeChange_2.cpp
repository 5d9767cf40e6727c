// Card_TimeItemsTimeChange_2: uses of time items bought from the card's
// money account (Time above 0) or given back to it (Time below 0), with the
// value that moves; all lines or none. A move sent under its run's key
// (BookingKey) keeps it on each of its bookings, the n-th line's two as
// "<key>.<n>.0" and "<key>.<n>.1": the same move sent again (its answer was
// lost on the way) books nothing and is answered as the first was; another
// request under a key the server holds is refused and books nothing. A
// request that only asks after its key (FindOnly) is answered as the first
// when the move was made, and refused with kNotBooked when it was not, its
// lines' keys closed then, so that the move late on its way moves nothing.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopSession.h"

#include <QSqlQuery>

#include <cmath>
#include <optional>

namespace quellix {
namespace {
namespace file_Card_TimeItemsTimeChange_2 {

using L = CardLedger;

const QString kBillCode = QStringLiteral("TimeChange");

QString lineKey(const QString &key, int line, int part)
{
    return QStringLiteral("%1.%2.%3").arg(key).arg(line).arg(part);
}

// Whether the move under `key` was booked before, wholly as this request
// asks: each line's two bookings of this shop and card, the value leaving
// one account (part 0) and coming into the other (part 1). A key held in
// any other way is refused.
bool bookedBefore(const QSqlDatabase &db, const QString &key, qint64 cardId, const QList<double> &moneys)
{
    int ours = 0, free = 0;
    for (int i = 0; i <= moneys.size(); ++i) {
        for (int part = 0; part < 2; ++part) {
            // One line past the request's: a first move of more lines.
            const bool beyond = i == moneys.size();
            const L::KeyLookUp k = L::lookUpKey(
                db, lineKey(key, i, part),
                {"SvrAccountDetails", cardId, beyond ? std::optional<double>() : (part == 0 ? -moneys[i] : moneys[i]), kBillCode, {}});
            if (k.holder == L::KeyHolder::Free)
                ++free;
            else if (k.holder == L::KeyHolder::Ours && !beyond)
                ++ours;
            else
                throw L::Refusal{L::kKeyTaken};
        }
    }
    if (ours == 0)
        return false;
    if (ours != 2 * moneys.size())
        throw L::Refusal{L::kKeyTaken};
    return true;
}

QString timeItemsTimeChange(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const L::Card c = L::card(db, L::paramInt(args, "CardID"));
        const QDomDocument data = L::dataDocument(args);
        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("ChangeItems"));
        const QString key = L::param(args, "BookingKey");
        if (!key.isEmpty()) {
            QList<double> moneys;
            for (QDomElement in = items.firstChildElement(QStringLiteral("ChangeItem")); !in.isNull();
                 in = in.nextSiblingElement(QStringLiteral("ChangeItem")))
                moneys << std::fabs(L::attrNumber(in, "AccountMoney"));
            const bool findOnly = L::findOnly(args);
            if (findOnly) {
                // A line's key closed by an earlier look holds nothing.
                bool closed = false;
                for (int i = 0; i < moneys.size() && !closed; ++i)
                    for (int part = 0; part < 2 && !closed; ++part)
                        closed = L::lookUpKey(db, lineKey(key, i, part), {}).holder == L::KeyHolder::Closed;
                if (!closed && bookedBefore(db, key, c.id, moneys))
                    return L::text(L::okDocument());
                for (int i = 0; i < moneys.size(); ++i)
                    for (int part = 0; part < 2; ++part)
                        L::closeKey(db, lineKey(key, i, part));
                return ShopSession::resultDocument(false, L::kNotBooked);
            }
            if (bookedBefore(db, key, c.id, moneys))
                return L::text(L::okDocument());
        }
        const auto keyed = [&](qint64 id, int line, int part) {
            if (!key.isEmpty())
                MemberServiceData::exec(db, QStringLiteral("UPDATE SvrAccountDetails SET BookingKey=? WHERE ID=?"),
                                        {lineKey(key, line, part), id});
        };
        int line = 0;
        for (QDomElement in = items.firstChildElement(QStringLiteral("ChangeItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("ChangeItem")), ++line) {
            const double times = L::attrNumber(in, "Time");
            const double money = std::fabs(L::attrNumber(in, "AccountMoney"));
            const qint64 itemId = L::attrInt(in, "ItemID");
            const qint64 packageId = L::attrInt(in, "PackageID");
            QSqlQuery a = MemberServiceData::exec(db, QStringLiteral("SELECT ID FROM SvrCardAccounts WHERE CardID=? AND"
                                                                     " AccountCate=3 AND GUID=? AND GUID<>''"),
                                                  {c.id, in.attribute(QStringLiteral("ItemGUID"))});
            qint64 accountId = 0;
            if (a.next())
                accountId = a.value(0).toLongLong();
            else if (times > 0 && itemId > 0)
                accountId = L::accountFor(db, c.id, L::TimeItem, itemId, packageId, 0, QString());
            else
                throw L::Refusal{QStringLiteral("会员卡账户不存在")};
            const QString &billCode = kBillCode;
            if (times >= 0) {
                const L::Card now = L::card(db, c.id);
                const double fund = L::fundPart(now.money, now.fund, money);
                keyed(L::book(db, {c.id, L::Money, 0, -money, -fund, 0, L::Change, billCode, {}}), line, 0);
                keyed(L::book(db, {c.id, L::TimeItem, accountId, money, fund, times, L::Change, billCode, {}}), line, 1);
            } else {
                const L::Account acc = L::account(db, accountId);
                const double fund = L::fundPart(acc.money, acc.fund, money);
                keyed(L::book(db, {c.id, L::TimeItem, accountId, -money, -fund, times, L::Change, billCode, {}}), line, 0);
                keyed(L::book(db, {c.id, L::Money, 0, money, fund, 0, L::Change, billCode, {}}), line, 1);
            }
        }
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_TimeItemsTimeChange_2", timeItemsTimeChange);

} // namespace file_Card_TimeItemsTimeChange_2
} // namespace
} // namespace quellix
