#include "HttpRouteRegistry.h"

#include "GuardedHttpServer.h"
#include "ServerLog.h"

#include <httplib.h>

namespace quellix {

void HttpRouteRegistry::Context::logRefusal(const httplib::Request &req, const QString &account, const QString &cause) const
{
    if (!log || !log->enabled())
        return;
    const QString address = QString::fromStdString(req.remote_addr);
    // The path without its query, which may carry a key.
    const QString path = QString::fromStdString(req.path).left(64);
    log->refusal(address, QStringLiteral("refused %1 account %2 %3: %4")
                              .arg(address, account.isEmpty() ? QStringLiteral("(none)") : account.left(64), path, cause));
}

HttpRouteRegistry &HttpRouteRegistry::instance()
{
    static HttpRouteRegistry registry;
    return registry;
}

void HttpRouteRegistry::add(const char *method, const char *pattern, Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_routes.push_back({method, pattern, std::move(handler)});
}

std::vector<std::pair<std::string, std::string>> HttpRouteRegistry::routes() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<std::string, std::string>> out;
    for (const Route &r : m_routes)
        out.emplace_back(r.method, r.pattern);
    return out;
}

void HttpRouteRegistry::install(httplib::Server &server, const Context &context) const
{
    std::lock_guard lock(m_mutex);
    for (const Route &route : m_routes) {
        Handler handler = route.handler;
        auto call = [handler, context](const httplib::Request &req, httplib::Response &res) {
            GuardedHttpServer::requestRead();
            handler(context, req, res);
        };
        if (route.method == "POST")
            server.Post(route.pattern, call);
        else if (route.method == "PUT")
            server.Put(route.pattern, call);
        else
            server.Get(route.pattern, call);
    }
}

} // namespace quellix
