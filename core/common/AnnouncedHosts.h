#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace quellix {

// Whether a host a server announced may take the shop's calls or files: one
// answer must not move later calls (card passwords among them) or backups to
// a host the shop never chose, whatever the scheme. Taken are the hosts the
// shop configured and those it allows (a name covers its sub-domains); this
// machine only when the shop itself works with a server on this machine.
class AnnouncedHosts
{
public:
    AnnouncedHosts() = delete;

    static bool Taken(const QString &host, const QStringList &configured, const QStringList &allowed);
    static bool IsLoopback(const QString &host);
    // The hosts the shop configured: the directory's (`directory`) and those
    // of its server addresses, but not of one it keeps only because a server
    // announced it (`announcedUrls`). An address without a scheme is taken
    // as http; one that is no http(s) URL names no host.
    static QStringList ConfiguredHosts(const QString &directory, const QStringList &serverUrls,
                                       const QStringList &announcedUrls);
    // The same addresses whole, "scheme://host:port" (the scheme's port when
    // none is written), for what is handed only to the very address the shop
    // configured: another port of a configured host may be anyone's service.
    static QStringList ConfiguredAddresses(const QString &directory, const QStringList &serverUrls,
                                           const QStringList &announcedUrls);
    // Whether the URL has the scheme, host and port of one of the addresses.
    // Names are compared as written: one name of this machine does not stand
    // for another, as each may be served by a different program.
    static bool SameAddress(const QUrl &url, const QStringList &addresses);
};

} // namespace quellix
