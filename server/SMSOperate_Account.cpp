// The SMS account of a logged-in shop: its status, and its day-by-day
// changes counted from what it sent (the stand-in sells no top-ups).
#include "MemberServiceData.h"
#include "SMSServiceStore.h"
#include "ServerStore.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_SMSOperate_Account {


// The fault raised by requireLogin ends the call before an account value is read; the chain then
// comes from the same cookie, so the balance shown is the caller's own.
SoapResult smsGetAccountStatus(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    SMSServiceStore::requireLogin(call);
    return SoapResult::text(SMSServiceStore::result(true, QString(), SMSServiceStore::accountStatusElement(store, SMSServiceStore::chainOf(call))));
}

SoapResult smsGetAccountDayChangeDetails(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    SMSServiceStore::requireLogin(call);
    // The days of the chain whose balance the session spends, no other's.
    const QString chain = SMSServiceStore::chainOf(call);
    // The snapshot below only reads, so SMS_Sent and its vhrChain column have to exist before it
    // is opened.
    store.ensureOnce("SMS", SMSServiceStore::ensureTables);
    return SoapResult::text(store.withSnapshot([&](const QSqlDatabase &db) {
        QSqlQuery q(db);
        // The day is the first ten characters of the stamp smsSendTo writes. Rows of one batch
        // count as one send while their points add up: a batch to three numbers at 2 points and
        // another to one number at 1 point give nSendCount 2 and nSendTotal 7.
        q.prepare(QStringLiteral("select substr(dtmSendTime, 1, 10) || ' 00:00:00' as dDate, 0 as nBuyPointCount,"
                                 " 0 as nBuyPointTotal, 0.0 as fBuyPointMoney, count(distinct intBatch) as nSendCount,"
                                 " sum(intPoints) as nSendTotal from SMS_Sent where vhrChain=? and ?<>''"
                                 " group by substr(dtmSendTime, 1, 10) order by 1"));
        // The chain fills both placeholders; the second makes an empty chain match no row.
        q.addBindValue(chain);
        q.addBindValue(chain);
        q.exec();
        QDomDocument doc;
        doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                        QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
        QDomElement root = doc.createElement(QStringLiteral("AccountDayChangeDetails"));
        doc.appendChild(root);
        MemberServiceData::appendRecordSet(root, q);
        return doc.toString(-1);
    }));
}

using R = SoapOperationRegistry::Registration;
// Constructing these constants during static initialization registers the operations; no other
// code here calls the handlers.
const R smsStatus(SMSServiceStore::Service, "GetAccountStatus", smsGetAccountStatus, SoapOperationRegistry::Reads{});
const R smsDetails(SMSServiceStore::Service, "GetAccountDayChangeDetails", smsGetAccountDayChangeDetails,
                   SoapOperationRegistry::Reads{});

} // namespace file_SMSOperate_Account
} // namespace
} // namespace quellix
