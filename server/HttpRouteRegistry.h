#pragma once

#include "GuessLimiter.h"

#include <QList>
#include <QString>
#include <QStringList>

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
// static Registration; the server installs them all when it starts. Every
// path the server answers (these and the services' own) declares what it
// reaches, the secret it checks and the bounds of what it takes, as the
// operations and verbs do, in their table (ChainScopeDeclarations.cpp); a
// request past them is refused before the route does any work, and a route
// with no declaration is refused outright.
class HttpRouteRegistry
{
public:
    // What one path declares.
    struct Door
    {
        enum class Reach
        {
            Open,       // what anybody may read: files the operator put up, pages
            MadeKey,    // what a key the server made and handed out names (128 random bits)
            Shop,       // a shop's own data: its key or its session proves the shop
            Operations, // each operation it carries declares its own
        };
        Reach reach = Reach::Open;
        // The secrets it compares, each through its one count (the same as
        // its entries in SecretDeclarations.cpp).
        QList<GuessLimiter::Kind> secrets;
        // The query parameters it takes: those that name something (a shop,
        // a picture, a serial, a key) at most ServerNames::MaxNameChars
        // letters each, the others at most DoorBounds::ShortChars; each at
        // most once. Any other is refused.
        QStringList names;
        QStringList texts;
        // The longest body and path it takes, in bytes as received.
        qint64 bodyBytes = 0;
        qsizetype pathBytes = 256;
    };
    // One path's declaration, by its method and pattern as registered.
    struct Declaration
    {
        Declaration(const char *method, const char *pattern, const Door &door);
    };
    static bool door(const std::string &method, const std::string &pattern, Door *out);
    // Why a request is past its door's bounds ('' when within them); each
    // value is measured as received before anything is made of it.
    static QString problem(const Door &door, const httplib::Request &req);
    // The services' own path (the SOAP operations), which the server adds itself.
    static constexpr const char *ServicesMethod = "POST";
    static constexpr const char *ServicesPattern = R"((?:/[^/]+)?/([^/]+)\.asmx)";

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
    // Refuses a request past its door's bounds (400, or 413 for a body)
    // and logs it; false when it is within them.
    static bool refused(const Door &door, const httplib::Request &req, httplib::Response &res, const Context &context);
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
    // Every path the server answers: the routes and the services' own.
    std::vector<std::pair<std::string, std::string>> answered() const;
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
