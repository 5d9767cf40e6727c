// GetClientBasicInfo: the server's time, the client's cloud quota and the
// messages published after the client's ToClientMsgTimeStamp. A request
// without a serial number is answered Succeed False (the time still comes).
#include "ClientAccessStore.h"
#include "GuessLimiter.h"
#include "ServerStore.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDateTime>
#include <QDomDocument>
#include <QSqlQuery>

namespace quellix {
namespace {
namespace file_ClientAccess_GetClientBasicInfo {

const QString kStamp = QStringLiteral("yyyy-MM-dd HH:mm:ss");

SoapResult getClientBasicInfo(const SoapCall &call)
{
    ServerStore &store = call.server->store();
    const QString args = call.arg(QStringLiteral("sArgs"));
    const QString serial = Tvx_StrTools::GetParamValue(args, QStringLiteral("SerialNumber"));
    const QString since = Tvx_StrTools::GetParamValue(args, QStringLiteral("ToClientMsgTimeStamp"));

    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"utf-8\"")));
    QDomElement root = doc.createElement(QStringLiteral("Result"));
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("ServiceNow"),
                      store.value(ClientAccessStore::serviceNowKey(), QDateTime::currentDateTime().toString(kStamp)));
    if (serial.trimmed().isEmpty()) {
        root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("False"));
        return SoapResult::text(doc.toString(-1));
    }
    root.setAttribute(QStringLiteral("Succeed"), QStringLiteral("True"));
    // The files a serial keeps in the cloud are told only to the shop logged
    // in with it; anybody else is told nothing ("may be empty"), whether the
    // serial keeps files, keeps none or is nobody's, after the same work.
    // The serial is looked up by its one form, as its files are kept.
    const QString serialKey = GuessLimiter::serialKey(serial);
    const bool owner = !serialKey.isEmpty() && ClientAccessStore::loggedInOwner(store, call, serialKey);
    store.ensureOnce("ClientAccess", ClientAccessStore::ensureTables);
    store.withSnapshot([&](const QSqlDatabase &db) {
        QSqlQuery used(db);
        used.prepare(QStringLiteral("select count(*) from CA_CloudFiles where vhrSerialNumber=? and intCanDownload<>0"));
        used.addBindValue(serialKey);
        used.exec();
        const QString count = used.next() ? used.value(0).toString() : QStringLiteral("0");
        root.setAttribute(QStringLiteral("CloudStorageMaxFiles"), store.value(ClientAccessStore::maxFilesKey(), QStringLiteral("10")));
        root.setAttribute(QStringLiteral("CloudStorageUseFiles"), owner ? count : QString());

        QDomElement messages = doc.createElement(QStringLiteral("ToClientMessages"));
        root.appendChild(messages);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select ID, Caption, DownloadName, Url, Size, CheckWord, MsgTime, Message from CA_Messages"
                                 " where MsgTime > ? order by MsgTime, ID"));
        q.addBindValue(since);
        q.exec();
        QString newest;
        const QStringList names = {QStringLiteral("ID"), QStringLiteral("Caption"), QStringLiteral("DownloadName"),
                                   QStringLiteral("Url"), QStringLiteral("Size"), QStringLiteral("CheckWord"),
                                   QStringLiteral("MsgTime")};
        while (q.next()) {
            QDomElement m = doc.createElement(QStringLiteral("Message"));
            for (int i = 0; i < names.size(); ++i)
                m.setAttribute(names[i], q.value(i).toString());
            m.appendChild(doc.createTextNode(q.value(7).toString()));
            messages.appendChild(m);
            newest = q.value(6).toString();
        }
        if (!newest.isEmpty())
            messages.setAttribute(QStringLiteral("ToClientMsgTimeStamp"), newest);
        return 0;
    });
    return SoapResult::text(doc.toString(-1));
}

const SoapOperationRegistry::Registration registration(ClientAccessStore::Service, "GetClientBasicInfo", getClientBasicInfo,
                                                       SoapOperationRegistry::Reads{});

} // namespace file_ClientAccess_GetClientBasicInfo
} // namespace
} // namespace quellix
