#pragma once

#include <QString>

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quellix {

class ServerLog;
class ServerStore;

// Plain HTTP routes of the stand-in server beside its SOAP services (upgrade
// files, handlers): each lives in its own file and registers itself with a
// static Registration; the server installs them all when it starts.
class HttpRouteRegistry
{
public:
    // What a route may use of the server that serves it.
    struct Context
    {
        QString dataDir;   // the server's data folder
        ServerStore *store = nullptr;   // the server's state
        ServerLog *log = nullptr;       // the operator's log (none: nothing logged)

        // Logs a refusal of the request a shop may ask the operator about,
        // as the SOAP services log theirs: "refused <address> account
        // <session's account, or the shop the key was sent for> <path>: <cause>".
        void logRefusal(const httplib::Request &req, const QString &account, const QString &cause) const;
    };
    using Handler = std::function<void(const Context &, const httplib::Request &, httplib::Response &)>;

    struct Registration
    {
        // method "GET", "POST" or "PUT"; pattern a regular expression of the path.
        Registration(const char *method, const char *pattern, Handler handler)
        {
            instance().add(method, pattern, std::move(handler));
        }
    };

    static HttpRouteRegistry &instance();

    void add(const char *method, const char *pattern, Handler handler);
    // Every registered route, as (method, pattern).
    std::vector<std::pair<std::string, std::string>> routes() const;
    // Adds every registered route to the server.
    void install(httplib::Server &server, const Context &context) const;

private:
    struct Route
    {
        std::string method;
        std::string pattern;
        Handler handler;
    };
    mutable std::mutex m_mutex;
    std::vector<Route> m_routes;
};

} // namespace quellix
