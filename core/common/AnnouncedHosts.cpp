/*
 * Compares hosts and URLs with what the shop configured, as text and without any name lookup.
 * ConfiguredAddresses normalises each URL with webUrl and cuts it down with addressOf;
 * ConfiguredHosts keeps the host part of that result. Taken judges a bare host against such a host
 * list, while SameAddress judges a whole URL and builds its text with the same addressOf, so both
 * sides agree in form.
 */
#include "AnnouncedHosts.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace quellix {

bool AnnouncedHosts::IsLoopback(const QString &host)
{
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
        // The added dot keeps the match on a label boundary: "example.com" takes
        // "shop.example.com" but not "myexample.com". A blank entry is skipped, as it would
        // otherwise match a host that ends in a dot.
        if (!name.isEmpty() && (h == name || h.endsWith(QLatin1Char('.') + name)))
            return true;
    }
    return false;
}

namespace {

// The address as a lower-case http(s) URL (http:// added when it has no
// scheme), or empty when it is none.
QString webUrl(const QString &url)
{
    QString u = url.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    if (!u.isEmpty() && !scheme.match(u).hasMatch())
        u.prepend(QStringLiteral("http://"));
    const QUrl parsed(u, QUrl::StrictMode);
    const QString s = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (s != QLatin1String("http") && s != QLatin1String("https")))
        return {};
    return u.toLower();
}

// The address as "scheme://host:port" (the scheme's port when none is written).
QString addressOf(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    const int port = url.port(scheme == QLatin1String("https") ? 443 : 80);
    return QStringLiteral("%1://%2:%3").arg(scheme, url.host().toLower()).arg(port);
}

} // namespace

QStringList AnnouncedHosts::ConfiguredAddresses(const QString &directory, const QStringList &serverUrls,
                                                const QStringList &announcedUrls)
{
    QStringList announced;
    for (const QString &url : announcedUrls)
        if (const QString u = webUrl(url); !u.isEmpty())
            announced << u;
    QStringList addresses;
    const auto add = [&addresses](const QString &u) {
        const QString address = addressOf(QUrl(u));
        if (!addresses.contains(address))
            addresses << address;
    };
    // The directory is added first and is not checked against the announced URLs.
    if (const QString u = webUrl(directory); !u.isEmpty())
        add(u);
    // The announced check compares whole normalised URLs, path included, before they are cut down
    // to addresses.
    for (const QString &url : serverUrls)
        if (const QString u = webUrl(url); !u.isEmpty() && !announced.contains(u))
            add(u);
    return addresses;
}

QStringList AnnouncedHosts::ConfiguredHosts(const QString &directory, const QStringList &serverUrls,
                                            const QStringList &announcedUrls)
{
    QStringList hosts;
    for (const QString &address : ConfiguredAddresses(directory, serverUrls, announcedUrls))
        if (const QString host = QUrl(address).host(); !hosts.contains(host))
            hosts << host;
    return hosts;
}

bool AnnouncedHosts::SameAddress(const QUrl &url, const QStringList &addresses)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    return addresses.contains(addressOf(url));
}

} // namespace quellix
