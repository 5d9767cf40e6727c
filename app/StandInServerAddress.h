#pragma once

#include "core/sys/TDMSys.h"

#include <QString>

namespace quellix {

// Points a home's web services at the stand-in server on the loopback port
// `port`: the demo home on every run of scripts/run, and the road tests once
// the server named the port it took.
inline void PointAtStandInServer(const QString &configFile, int port)
{
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QStringLiteral("HostUrl"), server + QLatin1Char('/'));
    TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), server);
    // The stand-in also plays the client-access service and the pages.
    TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QStringLiteral("ClientAccessBaseUrl"), server + QStringLiteral("/Halvorine"));
    for (const char *key : {"WeixinShopBaseUrl", "ZelvaneMallBaseUrl", "LorvantMallBaseUrl"})
        TDMSys::WriteIniValue(configFile, QStringLiteral("Online"), QLatin1String(key), server);
}

} // namespace quellix
