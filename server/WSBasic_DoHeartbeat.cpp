// DoHeartbeat: the shop's main and backup heartbeats. The main form carries a
// station id; the backup form does not. Each answers with the parameter string
// keys its client reads, taken from the server's values ("Heartbeat.<key>").
#include "core/tools/Tvx_StrTools.h"
#include "SoapOperationRegistry.h"
#include "StandInServer.h"

namespace quellix {
namespace {
namespace file_WSBasic_DoHeartbeat {

SoapResult doHeartbeat(const SoapCall &call)
{
    const QString params = call.arg(QStringLiteral("strParm"));
    ServerStore &store = call.server->store();
    auto stored = [&](const char *key, const char *defaultValue) {
        return store.value(QStringLiteral("Heartbeat.") + QLatin1String(key), QLatin1String(defaultValue));
    };
    QString reply;
    auto put = [&](const char *key, const QString &value) {
        if (!value.isEmpty())
            Tvx_StrTools::SetParamValue(reply, QLatin1String(key), value);
    };
    const bool mainForm = !Tvx_StrTools::GetParamValue(params, QStringLiteral("StationID")).isEmpty();
    if (mainForm) {
        put("SvrNotify", stored("SvrNotify", ""));
        put("CardOperateResultAffirmData", stored("CardOperateResultAffirmData", ""));
        put("DataUpdateTimeStamp", stored("DataUpdateTimeStamp", ""));
        put("HasToShopNotify", stored("HasToShopNotify", "0"));
    } else {
        put("ReduAdapterSvr", stored("ReduAdapterSvr", "false"));
        put("ServiceAdapterMode", stored("ServiceAdapterMode", "1"));
        put("CanReduSvr", stored("CanReduSvr", "true"));
        put("CanRemoteCall", stored("CanRemoteCall", "true"));
        put("SvrNotify", stored("SvrNotify", ""));
    }
    return SoapResult::text(reply);
}

const SoapOperationRegistry::Registration registration("WSBasic", "DoHeartbeat", doHeartbeat);

} // namespace file_WSBasic_DoHeartbeat
} // namespace
} // namespace quellix
