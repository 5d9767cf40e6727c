/*
 * Two process-wide tables meet here: the doors, which static Declaration objects fill by method
 * and pattern, and the routes, which add() collects. install() joins them and gives the HTTP
 * server one wrapper per route, which measures a request against its door before the handler runs.
 * problem() finds the cause of a refusal; refused() logs it and answers. Each table has its own
 * mutex, and install() takes the doors' one while it holds the routes' one, so code under the
 * doors' mutex must not call back into the routes.
 */
#include "HttpRouteRegistry.h"

#include "DoorBounds.h"
#include "GuardedHttpServer.h"
#include "ServerLog.h"
#include "ServerNames.h"

#include <httplib.h>

#include <map>

namespace quellix {
namespace {

struct RouteDoorTable
{
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, HttpRouteRegistry::Door> doors;
};

// As a local static the table is built on first use, so Declaration objects can fill it during
// static initialization, in whatever order the source files come.
RouteDoorTable &routeDoorTable()
{
    static RouteDoorTable t;
    return t;
}

// A name's letters take at most four bytes each in UTF-8.
constexpr qsizetype kRouteNameBytes = 4 * ServerNames::MaxNameChars;

} // namespace

HttpRouteRegistry::Declaration::Declaration(const char *method, const char *pattern, const Door &door)
{
    std::lock_guard lock(routeDoorTable().mutex);
    // A second declaration of the same method and pattern replaces the first.
    routeDoorTable().doors[{method, pattern}] = door;
}

bool HttpRouteRegistry::door(const std::string &method, const std::string &pattern, Door *out)
{
    std::lock_guard lock(routeDoorTable().mutex);
    const auto it = routeDoorTable().doors.find({method, pattern});
    if (it == routeDoorTable().doors.end())
        return false;
    // A caller that only asks whether a declaration exists may pass null; without a declaration,
    // out stays as it was.
    if (out)
        *out = it->second;
    return true;
}

QString HttpRouteRegistry::problem(const Door &door, const httplib::Request &req)
{
    // The bound itself still passes: with the default pathBytes of 256, a path of 256 bytes goes
    // on and one of 257 is refused.
    if (qsizetype(req.path.size()) > door.pathBytes)
        return QStringLiteral("a path longer than %1").arg(door.pathBytes);
    if (qint64(req.body.size()) > door.bodyBytes)
        return QStringLiteral("a body longer than %1").arg(door.bodyBytes);
    QStringList seen;
    for (const auto &[rawName, value] : req.params) {
        // No declared parameter's name is longer than a name.
        if (qsizetype(rawName.size()) > kRouteNameBytes)
            return QStringLiteral("a parameter it does not take");
        const QString name = QString::fromStdString(rawName);
        const bool isName = door.names.contains(name);
        if (!isName && !door.texts.contains(name))
            return QStringLiteral("a parameter it does not take: %1").arg(name.left(64));
        // The parameters are a multimap, so a name sent twice comes round as two entries.
        if (seen.contains(name))
            return QStringLiteral("parameter %1 given twice").arg(name);
        seen << name;
        const qsizetype bound = isName ? kRouteNameBytes : DoorBounds::ShortChars;
        // The bytes are compared first, so a far too long value is refused before a QString is
        // made of it; only a name then has its letters counted.
        if (qsizetype(value.size()) > bound || (isName && ServerNames::tooLong(QString::fromStdString(value))))
            return QStringLiteral("parameter %1 longer than %2").arg(name).arg(isName ? ServerNames::MaxNameChars : bound);
    }
    return {};
}

bool HttpRouteRegistry::refused(const Door &door, const httplib::Request &req, httplib::Response &res, const Context &context)
{
    const QString why = problem(door, req);
    if (why.isEmpty())
        return false;
    context.logRefusal(req, QString(), why);
    // The status hangs on the wording in problem(): a body refusal must go on starting with "a
    // body", or it is answered with 400. The cause goes to the log only, the client gets a fixed
    // text.
    res.status = why.startsWith(QLatin1String("a body")) ? 413 : 400;
    res.set_content(DoorBounds::refusalText().toStdString(), "text/plain; charset=utf-8");
    return true;
}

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

std::vector<std::pair<std::string, std::string>> HttpRouteRegistry::answered() const
{
    auto out = routes();
    out.emplace_back(ServicesMethod, ServicesPattern);
    return out;
}

void HttpRouteRegistry::install(httplib::Server &server, const Context &context) const
{
    std::lock_guard lock(m_mutex);
    for (const Route &route : m_routes) {
        Handler handler = route.handler;
        // A route that declares nothing is refused outright.
        Door declared;
        // The door is looked up once and copied into the wrapper, so a later declaration does not
        // reach a route already installed. The context is copied too, but its store and log are
        // plain pointers that must outlive the server's use of the wrapper.
        const bool hasDoor = door(route.method, route.pattern, &declared);
        auto call = [handler, context, hasDoor, declared](const httplib::Request &req, httplib::Response &res) {
            GuardedHttpServer::requestRead();
            if (!hasDoor) {
                context.logRefusal(req, QString(), QStringLiteral("a path that declares nothing"));
                res.status = 403;
                res.set_content("Forbidden", "text/plain");
                return;
            }
            if (refused(declared, req, res, context))
                return;
            handler(context, req, res);
        };
        // Any method other than POST and PUT is registered as GET.
        if (route.method == "POST")
            server.Post(route.pattern, call);
        else if (route.method == "PUT")
            server.Put(route.pattern, call);
        else
            server.Get(route.pattern, call);
    }
}

} // namespace quellix
