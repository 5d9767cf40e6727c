#pragma once

#include "SoapProxy.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stop_token>

namespace quellix {

// Whole-file transfers to and from the cloud storage addresses the
// client-access service hands out: PUT of a file, GET into a file. A fetched
// file replaces its target only once every announced byte arrived. Runs on
// the calling thread (a local event loop); a stop request aborts.
class CloudTransfer
{
public:
    CloudTransfer() = delete;

    using Progress = std::function<void(qint64 done, qint64 total)>;

    // The longest silence of a transfer before it counts as failed.
    static constexpr int SilenceMSec = 60000;

    // Raises unless the address is https on the host of `trustedBase` or on
    // one of `allowedHosts` (a name covers its sub-domains), or http to the
    // host and port of `trustedBase` when that is the stand-in of the service
    // on this machine (a loopback address).
    static QUrl CheckUrl(const QString &url, const QString &trustedBase, const QStringList &allowedHosts = {});

    // Raises the failure's text.
    static void Put(const QUrl &url, const QString &filePath, const SoapProxy &proxy, const Progress &progress,
                    std::stop_token stop = {});
    // `expectedSize` is the size the service announced: more bytes, fewer
    // bytes or a broken connection fail and leave the target as it was.
    static void Get(const QUrl &url, const QString &targetPath, qint64 expectedSize, const SoapProxy &proxy,
                    const Progress &progress, std::stop_token stop = {});
};

} // namespace quellix
