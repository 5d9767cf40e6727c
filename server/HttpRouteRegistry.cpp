#include "HttpRouteRegistry.h"

#include "GuardedHttpServer.h"

#include <httplib.h>

namespace quellix {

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
