// Card_BatchPay: every card-side payment of a bill and the points it earns,
// booked in one go: all of them or, at the first refusal, none. A trial run
// (DoTest) works every figure out and books nothing. A batch of a bill whose
// bookings by another settlement run still stand is refused as a double
// payment, whether or not the shop asks for the check (CheckDoublePay): a
// bill is known by its GUID, and a shop file restored from a backup, or
// copied to another PC, settles under the same GUID a bill the server
// already booked. Each booking
// keeps the key the shop's settlement run made for it (BookingKey of its
// item), and the batch's reply is kept under the batch's key: the same
// batch sent again books nothing and gets that reply.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_BatchPay {

using L = CardLedger;
using D = MemberServiceData;

enum DetailSource { AccountDetail = 1, CreditDetail = 2 };

// The reply a batch sent under `key` got; empty when none was kept. Only
// the shop (web account) that sent it is answered with it: another's
// request under the same key is refused and learns nothing of it.
QString keptReply(const QSqlDatabase &db, const QString &key)
{
    QSqlQuery q = D::exec(db, QStringLiteral("SELECT Reply, ShopUser FROM SvrBatchPayReplies WHERE BookingKey=?"), {key});
    if (!q.next())
        return QString();
    if (q.value(1).toString() != D::requestShop())
        throw L::Refusal{L::kKeyTaken};
    return q.value(0).toString();
}

// A booking carries the key its run made for it, and the bill it pays; a
// key the server holds already is another booking's, and is never given to
// a second one.
void keyBooking(const QSqlDatabase &db, int source, qint64 id, const QString &key, const QString &guid)
{
    if (key.isEmpty())
        return;
    const char *table = source == CreditDetail ? "SvrCreditDetails" : "SvrAccountDetails";
    // Held by any booking: a single verb's booking under the same key is
    // another booking too.
    if (L::keyHeld(db, key))
        throw L::Refusal{L::kKeyTaken};
    D::exec(db, QStringLiteral("UPDATE %1 SET BookingKey=? WHERE ID=?").arg(QLatin1String(table)), {key, id});
    L::markBill(db, table, id, guid);
}

QString batchPay(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db, bool &commit) {
        const bool test = L::param(args, "DoTest") == QLatin1String("1");
        commit = !test;
        const QString billCode = L::param(args, "BillCode");
        const QString guid = L::param(args, "GUID");
        // A batch sent again under its run's key (its answer was lost on
        // the way) books nothing: it is answered what the first one booked.
        const QString batchKey = L::param(args, "BookingKey");
        if (!test && !batchKey.isEmpty()) {
            if (const QString kept = keptReply(db, batchKey); !kept.isEmpty()) {
                commit = false;
                return kept;
            }
            // A batch's key that a booking holds is that booking's.
            if (L::keyHeld(db, batchKey))
                throw L::Refusal{L::kKeyTaken};
        }
        // Another run's bookings of the bill stand (a shop file restored
        // from a backup settles it again), or, for a batch without a key,
        // any of its bookings.
        if (!test && !guid.isEmpty() && L::otherRunStands(db, guid, batchKey))
            throw L::Refusal{L::kSettledBefore};
        const QDomDocument data = L::dataDocument(args);

        QDomDocument reply = L::okDocument();
        QDomElement out = reply.createElement(QStringLiteral("PayItems"));
        reply.documentElement().appendChild(out);
        QList<QPair<int, qint64>> booked;
        auto detailText = [&](qint64 id, int source, const QDomElement &in) {
            booked << qMakePair(source, id);
            if (!test)
                keyBooking(db, source, id, in.attribute(QStringLiteral("BookingKey")), guid);
            return test ? QStringLiteral("0") : QString::number(id);
        };
        QList<QDomElement> infos;

        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("PayItems"));
        for (QDomElement in = items.firstChildElement(QStringLiteral("PayItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("PayItem"))) {
            const int mode = int(L::attrInt(in, "Mode"));
            if (mode == 3) {
                infos << in;
                continue;
            }
            QDomElement o = reply.createElement(QStringLiteral("PayItem"));
            o.setAttribute(QStringLiteral("Index"), in.attribute(QStringLiteral("Index")));
            o.setAttribute(QStringLiteral("Mode"), QString::number(mode));
            out.appendChild(o);
            if (mode == 2) {
                const double cent = L::attrNumber(in, "PayMoney");
                if (cent < 0)
                    throw L::Refusal{QStringLiteral("积分数有误")};
                const qint64 id = L::book(db, {L::attrInt(in, "CardID"), L::Points, 0, cent, 0, 0, L::Fund, billCode, guid});
                o.setAttribute(QStringLiteral("AddCent"), L::number(cent));
                o.setAttribute(QStringLiteral("AddCentDetailID"), detailText(id, AccountDetail, in));
                continue;
            }
            if (mode != 1)
                throw L::Refusal{QStringLiteral("支付项目类型有误")};
            const int payMode = int(L::attrInt(in, "PayMode"));
            if (payMode == 2 || payMode == 3 || payMode == 11) {
                const double money = L::attrNumber(in, "PayMoney");
                if (money < 0)
                    throw L::Refusal{QStringLiteral("扣款金额有误")};
                const L::Card c = L::card(db, L::attrInt(in, "CardID"));
                double real = 0, surplus = 0;
                qint64 id = 0;
                if (payMode == 2) {
                    real = L::fundPart(c.money, c.fund, money);
                    id = L::book(db, {c.id, L::Money, 0, -money, -real, 0, L::Pay, billCode, guid});
                    surplus = L::card(db, c.id).money;
                } else if (payMode == 3) {
                    const double cent = L::attrNumber(in, "CentDesc");
                    if (cent < 0)
                        throw L::Refusal{QStringLiteral("积分数有误")};
                    id = L::book(db, {c.id, L::Points, 0, -cent, 0, 0, L::Pay, billCode, guid});
                } else {
                    QSqlQuery a = D::exec(db, QStringLiteral("SELECT ID FROM SvrCardAccounts WHERE CardID=? AND AccountCate=6"
                                                             " AND Status=0 ORDER BY ID LIMIT 1"),
                                          {c.id});
                    if (!a.next())
                        throw L::Refusal{QStringLiteral("卡赠送账户余额不足")};
                    id = L::book(db, {c.id, L::Present, a.value(0).toLongLong(), -money, 0, 0, L::Pay, billCode, guid});
                    surplus = L::account(db, a.value(0).toLongLong()).money;
                }
                o.setAttribute(QStringLiteral("DetailID"), detailText(id, AccountDetail, in));
                o.setAttribute(QStringLiteral("RealMoney"), L::number(real));
                o.setAttribute(QStringLiteral("AccountMoney"), L::number(money));
                if (payMode != 3)
                    o.setAttribute(QStringLiteral("MoneySurplus"), L::number(surplus));
            } else if (payMode == 10) {
                const double money = L::attrAmount(in, "PayMoney");
                double prepaid = 0;
                const qint64 id = L::creditConsume(db, L::attrInt(in, "MemberID"), money, billCode, prepaid);
                o.setAttribute(QStringLiteral("DetailID"), detailText(id, CreditDetail, in));
                o.setAttribute(QStringLiteral("RealMoney"), L::number(prepaid));
                o.setAttribute(QStringLiteral("AccountMoney"), L::number(money));
            } else if (payMode == 7) {
                const L::Card c = L::card(db, L::attrInt(in, "CardID"));
                QDomElement times = reply.createElement(QStringLiteral("TimeItems"));
                o.appendChild(times);
                const QDomElement tin = in.firstChildElement(QStringLiteral("TimeItems"));
                for (QDomElement t = tin.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                     t = t.nextSiblingElement(QStringLiteral("TimeItem"))) {
                    const L::Account a = L::account(db, L::attrInt(t, "AccountID"));
                    if (a.cardId != c.id || a.cate != L::TimeItem)
                        throw L::Refusal{QStringLiteral("会员卡账户不存在")};
                    if (a.status != 0)
                        throw L::Refusal{QStringLiteral("该计次账户已失效")};
                    const double used = L::attrNumber(t, "Time");
                    const double money = L::attrNumber(t, "Money");
                    if (used < 0 || money < 0)
                        throw L::Refusal{QStringLiteral("扣款金额有误")};
                    const double real = L::fundPart(a.money, a.fund, money);
                    const qint64 id = L::book(db, {c.id, L::TimeItem, a.id, -money, -real, -used, L::Pay, billCode, guid});
                    const L::Account after = L::account(db, a.id);
                    QDomElement r = reply.createElement(QStringLiteral("TimeItem"));
                    r.setAttribute(QStringLiteral("Index"), t.attribute(QStringLiteral("Index")));
                    r.setAttribute(QStringLiteral("DetailID"), detailText(id, AccountDetail, t));
                    r.setAttribute(QStringLiteral("RealMoney"), L::number(real));
                    r.setAttribute(QStringLiteral("AccountMoney"), L::number(money));
                    r.setAttribute(QStringLiteral("MoneySurplus"), L::number(after.money));
                    r.setAttribute(QStringLiteral("TimeSurplus"), L::number(after.times));
                    r.setAttribute(QStringLiteral("AccountCate"), QString::number(L::TimeItem));
                    times.appendChild(r);
                }
            }
        }
        // Information asked for is the state after the whole batch.
        for (const QDomElement &in : infos) {
            QDomElement o = reply.createElement(QStringLiteral("PayItem"));
            o.setAttribute(QStringLiteral("Index"), in.attribute(QStringLiteral("Index")));
            o.setAttribute(QStringLiteral("Mode"), QStringLiteral("3"));
            if (in.attribute(QStringLiteral("InfoCate")).compare(QLatin1String("centbalance"), Qt::CaseInsensitive) == 0)
                o.setAttribute(QStringLiteral("Value"), L::number(L::card(db, L::attrInt(in, "CardID"), false).cent));
            out.appendChild(o);
        }
        if (!test && !guid.isEmpty())
            for (const auto &[source, id] : booked)
                D::exec(db, QStringLiteral("INSERT INTO SvrBatchPayDetails (GUID, Kind, DetailID) VALUES (?,?,?)"),
                        {guid, source, id});
        const QString text = L::text(reply);
        if (!test && !batchKey.isEmpty())
            D::exec(db, QStringLiteral("INSERT INTO SvrBatchPayReplies (BookingKey, GUID, Reply, CreateTime, ShopUser)"
                                       " VALUES (?,?,?,?,?)"),
                    {batchKey, guid, text, L::bookingTime(), D::requestShop()});
        return text;
    });
}

const CommonVerbRegistry::Registration registration("Card_BatchPay", batchPay);

} // namespace file_Card_BatchPay
} // namespace
} // namespace quellix
