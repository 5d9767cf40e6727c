/*
 * Decides whether an announced host is accepted: it must equal a configured host, be a loopback
 * name when a configured one is too, or fall under an allowed domain.
 */
#include "AnnouncedHosts.h"

#include <QHostAddress>

namespace quellix {

bool AnnouncedHosts::IsLoopback(const QString &host)
{
    // "localhost" is not an address QHostAddress can parse, so it is compared by name.
    return QHostAddress(host).isLoopback() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

bool AnnouncedHosts::Taken(const QString &host, const QStringList &configured, const QStringList &allowed)
{
    const QString h = host.trimmed().toLower();
    if (h.isEmpty())
        return false;
    for (const QString &c : configured) {
        if (h == c.toLower())
            return true;
        // A stand-in on this machine is reached by either of its names.
        if (IsLoopback(h) && IsLoopback(c))
            return true;
    }
    for (const QString &a : allowed) {
        const QString name = a.trimmed().toLower();
        // The added dot keeps to whole labels: "lan" takes "pos.lan" but not "wlan".
        if (!name.isEmpty() && (h == name || h.endsWith(QLatin1Char('.') + name)))
            return true;
    }
    return false;
}

} // namespace quellix
