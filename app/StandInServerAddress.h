#pragma once

#include "core/sys/IniFile.h"

#include <QString>

namespace quellix {

// The settings that point a home's web services at the stand-in server on
// the loopback port `port`.
inline QList<IniFile::Setting> StandInServerSettings(int port)
{
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    const QString online = QStringLiteral("Online");
    QList<IniFile::Setting> settings{{online, QStringLiteral("HostUrl"), server + QLatin1Char('/')},
                                     {online, QStringLiteral("ShopSvrWSUrl"), server},
                                     // The stand-in also plays the client-access service and the pages.
                                     {online, QStringLiteral("ClientAccessBaseUrl"), server + QStringLiteral("/Halvorine")}};
    for (const char *key : {"WeixinShopBaseUrl", "ZelvaneMallBaseUrl", "LorvantMallBaseUrl"})
        settings.append({online, QLatin1String(key), server});
    return settings;
}

// Points a home's web services at the stand-in server: the road tests once
// the server named the port it took. The file gets every address or none.
inline void PointAtStandInServer(const QString &configFile, int port)
{
    IniFile(configFile).write(StandInServerSettings(port));
}

} // namespace quellix
