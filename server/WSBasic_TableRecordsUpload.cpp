// TableRecordsUpload and TableRecordsUpload2: one record of a logged-in shop.
// The record is what the request carried (kept with every received request);
// it is taken when it is an XML document. The second form answers the id the
// server gave the upload.
#include "ShopDataHooks.h"
#include "ShopItemTables.h"
#include "ShopSession.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/InputLimits.h"

#include <QCryptographicHash>
#include <QDomDocument>

#include <mutex>

namespace quellix {
namespace {
namespace file_WSBasic_TableRecordsUpload {

bool takeRecord(const SoapCall &call)
{
    ShopSession::requireLogin(call);
    call.argInt(QStringLiteral("nShopID"));
    const qint64 action = call.argInt(QStringLiteral("nAction"));
    if (action != 1 && action != 2)
        throw SoapFaultError(QStringLiteral("无效的上传动作: ") + QString::number(action));
    QDomDocument doc;
    return !call.arg(QStringLiteral("sTableName")).isEmpty()
        && bool(InputLimits::setContent(doc, call.arg(QStringLiteral("sRecordContent"))));
}

SoapResult tableRecordsUpload(const SoapCall &call)
{
    const bool taken = takeRecord(call);
    if (taken)
        ShopDataHooks::takeUpload(call, call.arg(QStringLiteral("sTableName")),
                                  int(call.argInt(QStringLiteral("nAction"))), call.arg(QStringLiteral("sRecordContent")), 0);
    return SoapResult::boolean(taken);
}

SoapResult tableRecordsUpload2(const SoapCall &call)
{
    if (!takeRecord(call))
        throw SoapFaultError(QStringLiteral("上传的记录无效"));
    // A shop that lost our reply (a cut line, a killed program) sends the
    // same UploadRecord again: it gets the id it was given the first time,
    // and the row is taken once. Other documents are numbered as they come.
    // The same record from another web account is that account's own row:
    // it neither learns the first one's id nor loses its row to it.
    QDomDocument doc;
    const bool uploadRecord = bool(InputLimits::setContent(doc, call.arg(QStringLiteral("sRecordContent"))))
        && doc.documentElement().tagName() == QStringLiteral("UploadRecord");
    const QByteArray digest = QCryptographicHash::hash(
        (ShopDataHooks::shopOf(call).toLower() + QLatin1Char('\n') + call.arg(QStringLiteral("sTableName")).toLower()
         + QLatin1Char('\n') + call.arg(QStringLiteral("nAction")) + QLatin1Char('\n')
         + call.arg(QStringLiteral("sRecordContent"))).toUtf8(),
        QCryptographicHash::Sha256);
    const QString seenKey = QStringLiteral("TableRecordsUpload2.Seen.") + QString::fromLatin1(digest.toHex());
    static std::mutex idMutex;
    std::lock_guard lock(idMutex);
    ServerStore &store = call.server->store();
    const QString seen = uploadRecord ? store.value(seenKey) : QString();
    if (!seen.isEmpty())
        return SoapResult::integer(seen.toLongLong());
    // A row the server keeps already (an item sent again after a change)
    // keeps its id; anything else gets the next number.
    qint64 id = ShopDataHooks::knownId(call, call.arg(QStringLiteral("sTableName")),
                                       int(call.argInt(QStringLiteral("nAction"))), call.arg(QStringLiteral("sRecordContent")));
    if (id <= 0) {
        id = store.value(QStringLiteral("TableRecordsUpload2.LastID"), QStringLiteral("0")).toLongLong() + 1;
        store.setValue(QStringLiteral("TableRecordsUpload2.LastID"), QString::number(id));
    }
    // The kinds of data the stand-in keeps for the shops take their rows.
    // The upload is noted as seen only once its row is kept: a row whose
    // write failed (a full disk) is written when the shop sends it again,
    // and a receiver takes its row again as an item sent after a change.
    ShopDataHooks::takeUpload(call, call.arg(QStringLiteral("sTableName")), int(call.argInt(QStringLiteral("nAction"))),
                              call.arg(QStringLiteral("sRecordContent")), id);
    if (uploadRecord)
        store.setValue(seenKey, QString::number(id));
    if (ShopItemTables::mapsKeys(call.arg(QStringLiteral("sTableName"))))
        store.setValue(ShopItemTables::keyCheckKey(ShopDataHooks::shopOf(call)), QStringLiteral("-1|0"));
    return SoapResult::integer(id);
}

const SoapOperationRegistry::Registration registration1("WSBasic", "TableRecordsUpload", tableRecordsUpload);
const SoapOperationRegistry::Registration registration2("WSBasic", "TableRecordsUpload2", tableRecordsUpload2);

} // namespace file_WSBasic_TableRecordsUpload
} // namespace
} // namespace quellix
