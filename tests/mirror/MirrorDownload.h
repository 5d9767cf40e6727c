#pragma once

#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/Tdm_RemoteSvr.h"

namespace quellix::test {

// The shop's mirror loaded on this thread from the server's sync download:
// all of the data, or (with `all` false) what changed since `since`.
inline void loadMirror(Tdm_SvrReduData &mirror, Tdm_RemoteSvr &remote, bool all = true, const QString &since = QString())
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("IncrSyncTimeStamp"), since);
    if (all)
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DownloadAllData"), QStringLiteral("1"));
    mirror.SetSyncDocument(remote.CommonRemoteCallSync(QStringLiteral("shop_downloadincrsyncdata"), params, true));
    mirror.LoadSyncDataToMirror();
}

} // namespace quellix::test
