// Card_BatchPayCancel: takes back the bookings of a bill's batch payment, all
// of them or, when one cannot be (unknown, cancelled before, or points
// already spent, or its key is not the booking's), none.
#include "CardLedger.h"
#include "ChainScope.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_Card_BatchPayCancel {

using L = CardLedger;

// A cancel names the key of the booking it takes back (none for a booking
// made before keys existed): a detail id alone may be another bill's, on a
// server restored from an older backup that hands its ids out again.
// Looked at before whether it was cancelled already: another bill's booking
// that went back is no sign this cancel was done. Another chain's detail
// is refused as that, never told apart by its key.
void requireKey(const QSqlDatabase &db, const QString &table, ChainScope::Kind kind, qint64 id, const QDomElement &in)
{
    QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM %1 WHERE ID=?").arg(table), {id});
    if (!q.next())
        return;
    ChainScope::requireOwn(db, kind, id);
    // A keyed booking is taken back only by the shop that booked it.
    if (!L::cancelMatches(db, table.toLatin1().constData(), id, in.attribute(QStringLiteral("BookingKey"))))
        throw L::Refusal{QStringLiteral("账户明细不是本单的记账，不能撤销")};
}

// Only payments and earned points are cancelled here; a deposit is not
// undone through a bill.
void cancelPayDetail(const QSqlDatabase &db, qint64 id, int kind, const QDomElement &in)
{
    if (id == 0)
        return;
    requireKey(db, QStringLiteral("SvrAccountDetails"), ChainScope::Kind::AccountDetail, id, in);
    if (L::detail(db, id).kind != kind)
        throw L::Refusal{QStringLiteral("账户明细不存在")};
    L::cancel(db, id);
}

QString batchPayCancel(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const QDomDocument data = L::dataDocument(args);
        const QDomElement items = data.documentElement().firstChildElement(QStringLiteral("PayItems"));
        for (QDomElement in = items.firstChildElement(QStringLiteral("PayItem")); !in.isNull();
             in = in.nextSiblingElement(QStringLiteral("PayItem"))) {
            const int mode = int(L::attrInt(in, "Mode"));
            const int payMode = int(L::attrInt(in, "PayMode"));
            if (mode == 2) {
                cancelPayDetail(db, L::attrInt(in, "DetailID"), L::Fund, in);
            } else if (mode == 1 && (payMode == 2 || payMode == 3 || payMode == 11)) {
                cancelPayDetail(db, L::attrInt(in, "DetailID"), L::Pay, in);
            } else if (mode == 1 && payMode == 10) {
                if (const qint64 id = L::attrInt(in, "DetailID"); id != 0) {
                    requireKey(db, QStringLiteral("SvrCreditDetails"), ChainScope::Kind::CreditDetail, id, in);
                    L::creditCancel(db, id);
                }
            } else if (mode == 1 && payMode == 7) {
                const QDomElement times = in.firstChildElement(QStringLiteral("TimeItems"));
                for (QDomElement t = times.firstChildElement(QStringLiteral("TimeItem")); !t.isNull();
                     t = t.nextSiblingElement(QStringLiteral("TimeItem")))
                    cancelPayDetail(db, L::attrInt(t, "DetailID"), L::Pay, t);
            }
        }
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("Card_BatchPayCancel", batchPayCancel);

} // namespace file_Card_BatchPayCancel
} // namespace
} // namespace quellix
