#include "StandInServer.h"

#include "ServerDiskFull.h"

#include "GuardedHttpServer.h"
#include "ChainScope.h"
#include "DoorBounds.h"
#include "HttpRouteRegistry.h"
#include "ShopDataHooks.h"
#include "ServerEnvelope.h"
#include "SoapFaultError.h"
#include "SoapOperationRegistry.h"

#include <httplib.h>

#include <QDir>
#include <QStandardPaths>

namespace quellix {
namespace {

const char *kXmlType = "text/xml; charset=utf-8";

QString serviceName(const QString &pathStem)
{
    static const QStringList services = {QStringLiteral("WSBasic"), QStringLiteral("WSMember"),
                                         QStringLiteral("WSMemberCard"), QStringLiteral("WSMemberCardType"),
                                         QStringLiteral("WebService_ClientAccess")};
    for (const QString &s : services)
        if (s.compare(pathStem, Qt::CaseInsensitive) == 0)
            return s;
    // Any other service is served once one of its operations registered itself.
    if (!SoapOperationRegistry::instance().operations(pathStem).isEmpty())
        return pathStem;
    return QString();
}

// The refusals a shop may ask the operator about: a chain or shop
// boundary, an unrecorded shop number, a busy answer (and, below, a refused
// log-in). A call without a live log-in is not one: the shop program asks
// for its basic information as it starts, before its log-in is through, and
// logs in when told so; a shop that cannot get back in shows as a refused
// log-in. Logging it would put a line in the log at every shop's start.
bool operatorMayBeAsked(const QString &cause)
{
    static const QStringList causes{ChainScope::refusalText(), ChainScope::otherShopText(), ChainScope::unrecordedShopText(),
                                    QStringLiteral("服务端忙，请稍后再试")};
    return causes.contains(cause);
}

// "refused <address> account <name> <service>/<operation>: <cause>": the
// account is the session's, or for a log-in the name it was tried under.
void logRefusal(ServerLog &log, const SoapCall &call, const QString &cause)
{
    if (!log.enabled())
        return;
    QString user;
    try {
        user = ShopDataHooks::shopOf(call);
    } catch (const std::exception &) {
    }
    if (user.isEmpty() && call.operation == QLatin1String("Login3"))
        user = call.arg(QStringLiteral("user")).left(64);
    log.refusal(call.peer, QStringLiteral("refused %1 account %2 %3/%4: %5")
                 .arg(call.peer, user.isEmpty() ? QStringLiteral("(none)") : user, call.service, call.operation, cause));
}

} // namespace

StandInServer::StandInServer(Options options) : m_options(std::move(options))
{
    if (m_options.dataDir.isEmpty())
        m_options.dataDir = QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                                .filePath(QStringLiteral("quellix-server"));
    m_port = m_options.port;
    m_store = std::make_unique<ServerStore>(m_options.dataDir);
    m_log = std::make_unique<ServerLog>(m_options.logFile, m_options.logToOutput);
    m_store->setSessionIdleSeconds(m_options.sessionIdleSeconds);
    m_store->setShopNumbersOnFirstUse(m_options.shopNumbersOnFirstUse);
}

StandInServer::~StandInServer()
{
    stop();
}

bool StandInServer::start()
{
    if (running())
        return true;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    m_startError.clear();
    m_http = std::make_unique<GuardedHttpServer>(m_options.requestReadTimeoutMSec, m_options.keepAliveTimeoutSec,
                                                 m_options.workerCount);
    // Headers and body leave in separate writes: without this, every reply
    // would wait for the client's delayed acknowledgement.
    m_http->set_tcp_nodelay(true);
    m_http->set_write_timeout(std::max(1, m_options.writeStallSec), 0);
    m_http->set_keep_alive_max_count(1000);
    m_http->set_keep_alive_timeout(m_options.keepAliveTimeoutSec);
    m_http->set_payload_max_length(size_t(std::max<qint64>(0, m_options.requestBodyLimitBytes)));
    // The plain HTTP handlers (upload, upgrade files, ...) beside the services.
    HttpRouteRegistry::instance().install(*m_http, HttpRouteRegistry::Context{m_options.dataDir, m_store.get(), m_log.get()});
    // The client-access service sits one folder down ("/Halvorine/...").
    HttpRouteRegistry::Door services;
    if (!HttpRouteRegistry::door(HttpRouteRegistry::ServicesMethod, HttpRouteRegistry::ServicesPattern, &services)) {
        m_startError = QStringLiteral("the services' path declares nothing");
        m_http.reset();
        return false;
    }
    m_http->Post(HttpRouteRegistry::ServicesPattern, [this, services](const httplib::Request &req, httplib::Response &res) {
        GuardedHttpServer::requestRead();
        if (HttpRouteRegistry::refused(services, req, res, HttpRouteRegistry::Context{m_options.dataDir, m_store.get(), m_log.get()}))
            return;
        const QString service = serviceName(QString::fromStdString(req.matches[1].str()));
        if (service.isEmpty()) {
            res.status = 404;
            res.set_content("Not Found", "text/plain");
            return;
        }
        handle(req, res, service);
    });
    const std::string host = m_options.host.toStdString();
    if (m_port == 0) {
        const int bound = m_http->bind_to_any_port(host);
        if (bound <= 0) {
            m_startError = QString::fromStdString(GuardedHttpServer::bindError(host, 0));
            m_http.reset();
            return false;
        }
        m_port = bound;
    } else if (!m_http->bind_to_port(host, m_port)) {
        m_startError = QString::fromStdString(GuardedHttpServer::bindError(host, m_port));
        m_http.reset();
        return false;
    }
    m_thread = std::thread([this] { m_http->listen_after_bind(); });
    // A stop before the accept loop runs would be missed, so start returns
    // only once the server serves.
    while (!m_http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void StandInServer::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_http)
        m_http->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_http.reset();
}

bool StandInServer::running() const
{
    return m_http && m_thread.joinable();
}

QString StandInServer::baseUrl() const
{
    return QStringLiteral("http://%1:%2").arg(m_options.host).arg(m_port);
}

void StandInServer::script(const QString &operation, const ScriptedAnswer &answer)
{
    std::lock_guard lock(m_mutex);
    m_scripts[operation].append(answer);
}

void StandInServer::clearScripts()
{
    std::lock_guard lock(m_mutex);
    m_scripts.clear();
}

ScriptedAnswer StandInServer::takeScript(const QString &operation, const QString &callName)
{
    std::lock_guard lock(m_mutex);
    auto it = m_scripts.end();
    // A generic verb's own script comes before the one of its carrier.
    if (!callName.isEmpty())
        it = m_scripts.find(operation + QLatin1Char('/') + callName.toLower());
    if (it == m_scripts.end() || it->isEmpty())
        it = m_scripts.find(operation);
    if (it == m_scripts.end() || it->isEmpty())
        return ScriptedAnswer{};
    ScriptedAnswer answer = it->first();
    if (answer.times > 0 && --it->first().times == 0)
        it->removeFirst();
    return answer;
}

bool StandInServer::pause(int msec)
{
    if (msec <= 0)
        return true;
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, std::chrono::milliseconds(msec), [this] { return m_stopping; });
}

void StandInServer::openGate(const QString &gate)
{
    {
        std::lock_guard lock(m_mutex);
        m_openGates.insert(gate);
    }
    m_changed.notify_all();
}

QList<ReceivedRequest> StandInServer::received() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QList<ReceivedRequest> StandInServer::received(const QString &operation) const
{
    std::lock_guard lock(m_mutex);
    QList<ReceivedRequest> out;
    for (const auto &r : m_received)
        if (r.operation == operation)
            out << r;
    return out;
}

int StandInServer::receivedCount(const QString &operation) const
{
    return int(received(operation).size());
}

bool StandInServer::waitForReceived(const QString &operation, int count, int timeoutMSec) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMSec), [&] {
        int n = 0;
        for (const auto &r : m_received)
            if (r.operation == operation)
                ++n;
        return n >= count;
    });
}

void StandInServer::clearReceived()
{
    std::lock_guard lock(m_mutex);
    m_received.clear();
}

void StandInServer::handle(const httplib::Request &req, httplib::Response &res, const QString &service)
{
    // Read where it lies, not copied: a large body is held once.
    const QByteArray body = QByteArray::fromRawData(req.body.data(), qsizetype(req.body.size()));
    if (const QString why = InputLimits::xmlProblem(body); !why.isEmpty()) {
        res.status = 400;
        res.set_content(("Bad Request: XML: " + why).toStdString(), "text/plain; charset=utf-8");
        return;
    }
    QString why;
    const auto parsed = ServerEnvelope::parse(body, &why, service);
    if (!parsed) {
        res.status = 400;
        res.set_content(("Bad Request: " + why).toStdString(), "text/plain; charset=utf-8");
        return;
    }

    ReceivedRequest received;
    received.service = service;
    received.operation = parsed->operation;
    received.args = parsed->args;
    // A copy of its own: the log outlives the request's body.
    received.body = QByteArray(body.constData(), std::min(body.size(), qsizetype(std::max(0, m_options.requestLogBodyBytes))));
    received.bodyTruncated = received.body.size() < body.size();
    received.soapAction = QString::fromStdString(req.get_header_value("SOAPAction"));
    received.contentType = QString::fromStdString(req.get_header_value("Content-Type"));
    received.cookie = QString::fromStdString(req.get_header_value("Cookie"));
    received.receivedAt = QDateTime::currentDateTime();
    {
        std::lock_guard lock(m_mutex);
        m_received.append(received);
        while (m_received.size() > std::max(1, m_options.requestLogLimit))
            m_received.removeFirst();
    }
    m_changed.notify_all();

    // The services route on SOAPAction: one that names another operation
    // than the body's (or none) is refused as the real hosts refuse it.
    QString action = received.soapAction.trimmed();
    if (action.size() >= 2 && action.startsWith(QLatin1Char('"')) && action.endsWith(QLatin1Char('"')))
        action = action.mid(1, action.size() - 2);
    if (action != m_options.nameSpace + parsed->operation) {
        res.status = 500;
        res.set_content(ServerEnvelope::fault(QStringLiteral("soap:Client"),
                                              QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ")
                                                  + action + QLatin1Char('.'))
                            .toStdString(),
                        kXmlType);
        return;
    }

    const ScriptedAnswer answer = takeScript(parsed->operation, received.arg(QStringLiteral("sCallName")));
    if (!pause(answer.delayMSec)) {
        res.status = 503;
        return;
    }
    if (!answer.gate.isEmpty()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_stopping || m_openGates.contains(answer.gate); });
        if (m_stopping) {
            res.status = 503;
            return;
        }
    }

    auto sendFault = [&](const QString &code, const QString &text) {
        res.status = 500;
        res.set_content(ServerEnvelope::fault(code, text).toStdString(), kXmlType);
    };

    switch (answer.kind) {
    case ScriptedAnswer::Kind::Result:
        res.set_content(ServerEnvelope::reply(m_options.nameSpace, parsed->operation, true, answer.text).toStdString(), kXmlType);
        return;
    case ScriptedAnswer::Kind::Fault:
        sendFault(QStringLiteral("soap:Server"), ServerEnvelope::processFaultText(answer.text));
        return;
    case ScriptedAnswer::Kind::HttpError:
        res.status = answer.httpStatus;
        res.set_content("<html><body>error</body></html>", "text/html");
        return;
    case ScriptedAnswer::Kind::Garbage:
        res.set_content("<<<this is not & a SOAP reply", kXmlType);
        return;
    case ScriptedAnswer::Kind::Truncated: {
        // Promise the whole reply, send half of it and drop the connection.
        auto full = std::make_shared<std::string>(
            ServerEnvelope::reply(m_options.nameSpace, parsed->operation, true, QStringLiteral("cut off")).toStdString());
        res.set_content_provider(full->size(), kXmlType, [full](size_t, size_t, httplib::DataSink &sink) {
            sink.write(full->data(), full->size() / 2);
            return false;
        });
        return;
    }
    case ScriptedAnswer::Kind::Handle:
        break;
    }

    const auto handler = SoapOperationRegistry::instance().find(service, parsed->operation);
    if (!handler) {
        sendFault(QStringLiteral("soap:Client"),
                  QStringLiteral("Server did not recognize the value of HTTP Header SOAPAction: ") + received.soapAction + QLatin1Char('.'));
        return;
    }
    // A full data folder: the request was not done, and the shop reads that
    // rather than SQLite's English; the server's output keeps the English.
    // Only a request none of whose writes stands is refused: one that
    // committed part of its work before the disk filled is told as such.
    const quint64 commitsBefore = ServerStore::CommitsOnThisThread();
    const auto serverFault = [&](const QString &cause) {
        if (ServerDiskFull::IsDiskFailure(cause)) {
            const bool partlyDone = ServerStore::CommitsOnThisThread() != commitsBefore;
            ServerDiskFull::Log(parsed->operation, partlyDone ? cause + QStringLiteral(" (after a part of the request was stored)") : cause);
            sendFault(QStringLiteral("soap:Server"),
                      ServerEnvelope::processFaultText(!ServerDiskFull::IsNoSpace(cause) ? ServerDiskFull::DiskErrorText()
                                                       : partlyDone                      ? ServerDiskFull::PartlyDoneText()
                                                                                         : ServerDiskFull::RefusalText()));
            return;
        }
        sendFault(QStringLiteral("soap:Server"), ServerEnvelope::processFaultText(cause));
    };
    SoapCall call{service, parsed->operation, parsed->args, this, received.cookie, QString::fromStdString(req.remote_addr)};
    try {
        // A generic verb's parameters within the verb's bounds before the
        // call is looked at further (its session, its reach).
        if (call.operation.compare(QLatin1String("CommonRemoteCall"), Qt::CaseInsensitive) == 0
            && !DoorBounds::verbProblem(call.arg(QStringLiteral("sCallName")), call.arg(QStringLiteral("sArgs"))).isEmpty())
            throw SoapFaultError(DoorBounds::refusalText());
        ChainScope::check(call);
        const QString user = ShopDataHooks::shopOf(call);
        const ChainScope::Current scope(user.isEmpty() ? QString() : ChainScope::chainOf(call));
        ChainScope::enter(call, ChainScope::current());
        const SoapResult result = (*&handler)(call);
        // A log-in refused (a wrong password, a lock, a wait) answers a
        // result, not a fault.
        if (call.operation == QLatin1String("Login3") && result.value().contains(QLatin1String("Succeed=\"False\"")))
            logRefusal(*m_log, call, QStringLiteral("log-in ") + result.value().section(QStringLiteral("Cause=\""), 1).section(QLatin1Char('"'), 0, 0));
        if (!pause(answer.lateMSec)) {
            res.status = 503;
            return;
        }
        if (!result.setCookie().isEmpty())
            res.set_header("Set-Cookie", (result.setCookie() + QStringLiteral("; path=/; HttpOnly")).toStdString());
        if (const std::shared_ptr<ResultStream> stream = result.stream()) {
            // Written as it is read, on this worker, once the handler is done;
            // a reader that is gone ends the reading.
            // An answer cut off (its reader took nothing for the write
            // time-out, or went) is logged: the shop asks again, and the
            // operator learns why a mirror came late.
            res.set_chunked_content_provider(
                kXmlType, [stream, ns = m_options.nameSpace, operation = parsed->operation, log = m_log.get(),
                           peer = call.peer, who = user, verb = call.arg(QStringLiteral("sCallName")).left(64),
                           stallSec = m_options.writeStallSec](size_t, httplib::DataSink &sink) {
                    qint64 sent = 0;
                    const bool whole = ServerEnvelope::streamReply(ns, operation, *stream, [&](const char *data, size_t size) {
                        const bool taken = sink.write(data, size);
                        sent += taken ? qint64(size) : 0;
                        return taken;
                    });
                    if (whole)
                        sink.done();
                    else if (log->enabled())
                        log->line(QStringLiteral("answer cut off %1 account %2 %3 after %4 bytes: the reader took nothing for %5 s or went")
                                      .arg(peer, who.isEmpty() ? QStringLiteral("(none)") : who,
                                           verb.isEmpty() ? operation : operation + QLatin1Char('/') + verb)
                                      .arg(sent)
                                      .arg(stallSec));
                    return whole;
                });
            return;
        }
        res.set_content(ServerEnvelope::reply(m_options.nameSpace, parsed->operation, result.hasResult(), result.value()).toStdString(), kXmlType);
    } catch (const SoapFaultError &e) {
        if (operatorMayBeAsked(e.cause()))
            logRefusal(*m_log, call, e.cause());
        serverFault(e.cause());
    } catch (const std::exception &e) {
        serverFault(QString::fromUtf8(e.what()));
    }
}

} // namespace quellix
