/*
 * Keeps cookies in one mutex-guarded list; storing replaces by identity, reading returns copies
 * filtered by expiry, host and scheme.
 */
#include "ServerCookieStore.h"

#include <QDateTime>

namespace quellix {

QList<QNetworkCookie> ServerCookieStore::cookiesFor(const QUrl &url) const
{
    std::lock_guard lock(m_mutex);
    QList<QNetworkCookie> out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QNetworkCookie &c : m_cookies) {
        // Session cookies carry no expiry date, so they are recognised before dates are compared.
        if (!c.isSessionCookie() && c.expirationDate().toUTC() <= now)
            continue;
        // A suffix match lets ".example.com" serve "shop.example.com".
        if (!c.domain().isEmpty() && c.domain().compare(url.host(), Qt::CaseInsensitive) != 0
            && !url.host().endsWith(c.domain(), Qt::CaseInsensitive))
            continue;
        if (c.isSecure() && url.scheme() != QLatin1String("https"))
            continue;
        out << c;
    }
    return out;
}

void ServerCookieStore::store(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    std::lock_guard lock(m_mutex);
    for (QNetworkCookie c : cookies) {
        // Fills a missing domain and path from the URL, which the identity comparison below relies
        // on.
        c.normalize(url);
        // An already expired cookie also displaces its predecessor, which ends the old value.
        m_cookies.removeIf([&](const QNetworkCookie &old) { return old.hasSameIdentifier(c); });
        m_cookies << c;
    }
}

void ServerCookieStore::clear()
{
    std::lock_guard lock(m_mutex);
    m_cookies.clear();
}

} // namespace quellix
