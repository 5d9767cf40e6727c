// card_accountdetailbatchcancel: takes back every account detail of a voided
// deposit bill in one go (DetailIDSet: ids joined by ","); a negative id is
// the member-credit consumption the deposit was paid with (one booked without
// a key; a keyed one is refused here). All or none: one
// detail that cannot be taken back (already used or cancelled) refuses the lot.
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
        if (ids.isEmpty())
            throw L::Refusal{QStringLiteral("数据格式有误")};
        for (const QString &text : ids) {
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
