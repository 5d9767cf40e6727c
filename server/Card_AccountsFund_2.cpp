// Card_AccountsFund_2: one deposit split over several accounts of a card
// (money account, time items alone or in a package bought with it, extra
// accounts, points, present money), booked all or none. Each credited
// account comes back with its detail, and its account and package. A
// deposit sent under its run's key (BookingKey) keeps it on each line's
// booking, the n-th line's as "<key>.<n>": the same deposit sent again (its
// answer was lost on the way) books nothing more and is answered with its
// first bookings; another request under a key the server holds is refused.
// Asked after with FindOnly, it books nothing: the bookings the key holds
// are the answer, or the key is closed, so a request still on its way
// books nothing when it comes.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"
#include "ShopSession.h"

#include <QHash>
#include <QSqlQuery>

#include <optional>

namespace quellix {
namespace {
namespace file_Card_AccountsFund_2 {

using L = CardLedger;
using D = MemberServiceData;

QString lineKey(const QString &key, int line)
{
    return QStringLiteral("%1.%2").arg(key).arg(line);
}

// A line's booking made under the run's key.
struct Booked
{
    qint64 detailId = 0, accountId = 0, packageId = 0, itemId = 0;
    double money = 0, fund = 0, times = 0;
};

// The bookings the deposit under `key` made before, line by line: each of
// this shop and card, of the line's money (`moneys`, when the request's
// lines are at hand) and bill. None: nothing was booked under it. A key
// held in any other way is refused.
QList<Booked> bookedBefore(const QSqlDatabase &db, const QString &key, qint64 cardId, const QString &billCode,
                           const std::optional<QList<double>> &moneys)
{
    // The run's own key holds no booking of its own: held, it is
    // another's, or closed after the shop was told nothing was booked.
    if (L::lookUpKey(db, key, {}).holder != L::KeyHolder::Free)
        throw L::Refusal{L::kKeyTaken};
    QList<Booked> booked;
    for (int i = 0;; ++i) {
        const bool beyond = moneys && i >= moneys->size();
        const L::KeyLookUp k = L::lookUpKey(db, lineKey(key, i),
                                            {"SvrAccountDetails", cardId,
                                             moneys && !beyond ? std::optional<double>(moneys->at(i)) : std::nullopt, billCode, {}});
        if (k.holder == L::KeyHolder::Free)
            break;
        if (k.holder != L::KeyHolder::Ours || beyond)
            throw L::Refusal{L::kKeyTaken};
        QSqlQuery q = D::exec(db, QStringLiteral("SELECT d.AccountID, ifnull(a.PackageID, 0), ifnull(a.ItemID, -1), d.Money,"
                                                 " d.Fund, d.Times FROM SvrAccountDetails d LEFT JOIN SvrCardAccounts a"
                                                 " ON a.ID=d.AccountID WHERE d.ID=?"),
                              {k.id});
        Booked b;
        b.detailId = k.id;
        if (q.next())
            b = {k.id, q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                 q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
        booked << b;
    }
    if (!booked.isEmpty() && moneys && booked.size() != moneys->size())
        throw L::Refusal{L::kKeyTaken};
    return booked;
}

void setBooked(QDomElement &o, const Booked &b)
{
    o.setAttribute(QStringLiteral("DetailID"), QString::number(b.detailId));
    if (b.accountId > 0)
        o.setAttribute(QStringLiteral("AccountID"), QString::number(b.accountId));
    if (b.packageId > 0)
        o.setAttribute(QStringLiteral("PackageID"), QString::number(b.packageId));
}

QString accountsFund(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        // A card taken out of use meanwhile does not hide what its key holds.
        const L::Card c = L::card(db, L::paramInt(args, "CardID"), false);
        const QString billCode = L::param(args, "BillCode");
        const QString key = L::param(args, "BookingKey");
        QDomDocument reply = L::okDocument();
        QDomElement out = reply.createElement(QStringLiteral("FundItems"));
        reply.documentElement().appendChild(out);
        if (!key.isEmpty() && L::findOnly(args)) {
            // Asked after: what the key holds, read from its bookings.
            const QList<Booked> booked = bookedBefore(db, key, c.id, billCode, std::nullopt);
            if (booked.isEmpty()) {
                L::closeKey(db, key);
                return ShopSession::resultDocument(false, L::kNotBooked);
            }
            int line = 0;
            for (const Booked &b : booked) {
                QDomElement o = reply.createElement(QStringLiteral("FundItem"));
                o.setAttribute(QStringLiteral("ID"), QString::number(++line));
                o.setAttribute(QStringLiteral("ItemID"), QString::number(b.itemId));
                o.setAttribute(QStringLiteral("FundTime"), L::number(b.times));
                o.setAttribute(QStringLiteral("FundMoney"), L::number(b.fund));
                o.setAttribute(QStringLiteral("Money"), L::number(b.money));
                setBooked(o, b);
                out.appendChild(o);
            }
            return L::text(reply);
        }
        const QDomDocument data = L::dataDocument(args);
        // One package per package item of this deposit.
        QHash<qint64, qint64> packages;

        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("FundItems"));
        if (!key.isEmpty()) {
            QList<double> moneys;
            for (QDomElement in = items.firstChildElement(QStringLiteral("FundItem")); !in.isNull();
                 in = in.nextSiblingElement(QStringLiteral("FundItem")))
                moneys << L::attrNumber(in, "Money");
            const QList<Booked> booked = bookedBefore(db, key, c.id, billCode, moneys);
            if (!booked.isEmpty()) {
                // The first answer again, its lines as the request gave them.
                int line = 0;
                for (QDomElement in = items.firstChildElement(QStringLiteral("FundItem")); !in.isNull();
                     in = in.nextSiblingElement(QStringLiteral("FundItem")), ++line) {
                    QDomElement o = reply.createElement(QStringLiteral("FundItem"));
                    for (const char *name : {"ID", "ItemID", "FundTime", "FundMoney", "Money"})
                        o.setAttribute(QString::fromLatin1(name), in.attribute(QString::fromLatin1(name)));
                    setBooked(o, booked.at(line));
                    out.appendChild(o);
                }
                return L::text(reply);
            }
        }
        if (c.state != 0)
            throw L::Refusal{QStringLiteral("会员卡已挂失或已退卡")};
        int line = 0;
        for (QDomElement in = items.firstChildElement(QStringLiteral("FundItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("FundItem")), ++line) {
            const qint64 itemId = L::attrInt(in, "ItemID");
            // A money line carries no uses.
            const double times =
                in.attribute(QStringLiteral("FundTime")).trimmed().isEmpty() ? 0 : L::attrNumber(in, "FundTime");
            const double money = L::attrNumber(in, "Money");
            const double fund = L::attrNumber(in, "FundMoney");
            if (times < 0 || money < 0 || fund < 0)
                throw L::Refusal{QStringLiteral("充值金额有误")};
            const QString cateText = in.attribute(QStringLiteral("AccountCate"));
            // Without a category, item -1 is the money account and an item a
            // time item.
            const int cate = !cateText.isEmpty() ? int(L::attrInt(in, "AccountCate"))
                                                 : (itemId == -1 ? int(L::Money) : itemId > 0 ? int(L::TimeItem) : 0);
            const QString lifeLimit = in.attribute(QStringLiteral("LifeLimitDate"));
            qint64 accountId = 0, packageId = 0, detailId = 0;
            if (cate == L::Money) {
                detailId = L::book(db, {c.id, L::Money, 0, money, std::min(fund, money), 0, L::Fund, billCode, {}});
            } else if (cate == L::TimeItem) {
                if (itemId <= 0)
                    throw L::Refusal{QStringLiteral("充值项目有误")};
                const QString packageItem = in.attribute(QStringLiteral("PackageItemID"));
                if (!packageItem.isEmpty() && L::attrInt(in, "PackageItemID") > 0) {
                    const qint64 key = L::attrInt(in, "PackageItemID");
                    if (!packages.contains(key))
                        packages.insert(key, D::exec(db, QStringLiteral("INSERT INTO SvrCardPackages (CardID, PackageItemID,"
                                                                        " BillCode, CreateTime, LifeLimitDate)"
                                                                        " VALUES (?,?,?,?,?)"),
                                                     {c.id, key, billCode, L::now(),
                                                      L::lifeLimitText(in.attribute(QStringLiteral("PackageLifeLimitDate")))})
                                                 .lastInsertId()
                                                 .toLongLong());
                    packageId = packages.value(key);
                }
                accountId = L::accountFor(db, c.id, L::TimeItem, itemId, packageId, 0, lifeLimit);
                detailId = L::book(db, {c.id, L::TimeItem, accountId, money, std::min(fund, money), times, L::Fund,
                                        billCode, {}});
            } else if (cate == L::Extra) {
                const qint64 aCate = L::attrInt(in, "ACateID");
                if (aCate == -1) {
                    detailId = L::book(db, {c.id, L::Points, 0, money, 0, 0, L::Fund, billCode, {}});
                } else {
                    const int kind = aCate == -2 ? L::Present : L::Extra;
                    accountId = L::accountFor(db, c.id, kind, 0, 0, aCate, lifeLimit);
                    detailId = L::book(db, {c.id, kind, accountId, money, std::min(fund, money), 0, L::Fund, billCode, {}});
                }
            } else {
                throw L::Refusal{QStringLiteral("充值项目有误")};
            }
            if (!key.isEmpty())
                L::keepKey(db, detailId, lineKey(key, line));
            QDomElement o = reply.createElement(QStringLiteral("FundItem"));
            o.setAttribute(QStringLiteral("ID"), in.attribute(QStringLiteral("ID")));
            o.setAttribute(QStringLiteral("ItemID"), QString::number(itemId));
            o.setAttribute(QStringLiteral("FundTime"), L::number(times));
            o.setAttribute(QStringLiteral("FundMoney"), L::number(fund));
            o.setAttribute(QStringLiteral("Money"), L::number(money));
            o.setAttribute(QStringLiteral("DetailID"), QString::number(detailId));
            if (accountId > 0)
                o.setAttribute(QStringLiteral("AccountID"), QString::number(accountId));
            if (packageId > 0)
                o.setAttribute(QStringLiteral("PackageID"), QString::number(packageId));
            out.appendChild(o);
        }
        return L::text(reply);
    });
}

const CommonVerbRegistry::Registration registration("Card_AccountsFund_2", accountsFund);

} // namespace file_Card_AccountsFund_2
} // namespace
} // namespace quellix
