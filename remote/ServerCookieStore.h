#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QUrl>

#include <mutex>

namespace quellix {

// The cookies one server has set, shared by every SOAP client of that server
// on every thread, so a session opened by one thread serves them all.
class ServerCookieStore
{
public:
    QList<QNetworkCookie> cookiesFor(const QUrl &url) const;
    void store(const QList<QNetworkCookie> &cookies, const QUrl &url);
    void clear();

private:
    mutable std::mutex m_mutex;
    QList<QNetworkCookie> m_cookies;
};

} // namespace quellix
