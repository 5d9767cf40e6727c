// card_accountdetailbatchcancel: takes back every account detail of a voided
// deposit bill in one go (DetailIDSet: ids joined by ","); a negative id is
// the member-credit consumption the deposit was paid with (one booked without
// a key; a keyed one is refused here). BookingKeySet names, at each place of
// the ids, the key a detail was booked under (empty for one booked without):
// a keyed detail goes back only under its key and from the shop that booked
// it, a detail id alone may be another's on a server restored from an older
// copy. All or none: one detail that cannot be taken back (already used or
// cancelled, or not the named booking) refuses the lot.
#include "CardLedger.h"
#include "CommonVerbRegistry.h"
#include "MemberServiceData.h"

namespace quellix {
namespace {
namespace file_card_accountdetailbatchcancel {

using L = CardLedger;

QString batchCancel(const SoapCall &call, const QString &args)
{
    return L::run(call, [&](const QSqlDatabase &db) {
        const QStringList ids = L::param(args, "DetailIDSet").split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QString keySet = L::param(args, "BookingKeySet");
        const QStringList keys = keySet.isEmpty() ? QStringList() : keySet.split(QLatin1Char(','));
        if (ids.isEmpty() || (!keys.isEmpty() && keys.size() != ids.size()))
            throw L::Refusal{QStringLiteral("数据格式有误")};
        for (qsizetype at = 0; at < ids.size(); ++at) {
            const QString &text = ids.at(at);
            bool ok = false;
            const qint64 id = text.trimmed().toLongLong(&ok);
            if (!ok || id == 0)
                throw L::Refusal{QStringLiteral("数据格式有误")};
            if (id < 0) {
                // A credit booked under a key is taken back only under it
                // (MemberCredit_ConsumeCancel): on a server restored from
                // an older copy its id may be another bill's.
                if (MemberServiceData::exec(db, QStringLiteral("SELECT 1 FROM SvrCreditDetails WHERE ID=? AND"
                                                               " ifnull(BookingKey, '')<>''"),
                                            {-id})
                        .next())
                    throw L::Refusal{QStringLiteral("账户明细不是本单的记账，不能撤销")};
                L::creditCancel(db, -id);
            }
            else {
                QSqlQuery q = MemberServiceData::exec(db, QStringLiteral("SELECT Cancelled FROM SvrAccountDetails WHERE ID=?"), {id});
                if (!q.next())
                    throw L::Refusal{QStringLiteral("账户明细不存在")};
                if (!L::cancelMatches(db, "SvrAccountDetails", id, keys.isEmpty() ? QString() : keys.at(at).trimmed()))
                    throw L::Refusal{L::kNotThisBooking};
                if (q.value(0).toInt() != 0)
                    throw L::Refusal{QStringLiteral("该账户明细已经撤销")};
                L::cancel(db, id);
            }
        }
        return L::text(L::okDocument());
    });
}

const CommonVerbRegistry::Registration registration("card_accountdetailbatchcancel", batchCancel);

} // namespace file_card_accountdetailbatchcancel
} // namespace
} // namespace quellix
