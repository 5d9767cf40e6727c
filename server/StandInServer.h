#pragma once

#include "ReceivedRequest.h"
#include "ScriptedAnswer.h"
#include "ServerLog.h"
#include "ServerStore.h"
#include "core/tools/InputLimits.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace quellix {

class GuardedHttpServer;

// The stand-in for the makers' web services: SOAP 1.1 services at
// /WSBasic.asmx, /WSMember.asmx, /WSMemberCard.asmx and /WSMemberCardType.asmx,
// the client-access and SMS services at /Halvorine/WebService_ClientAccess.asmx
// and /Halvorine/WebService_SMSOperate.asmx,
// answering the registered operations over its own SQLite file. Tests run it
// in-process on a free loopback port, script delays, faults, HTTP errors and
// broken replies per operation, and read back what it received; stopping it
// makes its port refuse connections until it is started again.
class StandInServer
{
public:
    struct Options
    {
        QString host = QStringLiteral("127.0.0.1");
        int port = 0; // 0: any free port
        QString dataDir;
        QString nameSpace = QStringLiteral("http://tempuri.org/");
        // How long an idle client connection is kept; stopping waits for the
        // open ones up to this long, so clients should close theirs first.
        int keepAliveTimeoutSec = 5;
        // How long a request may take to arrive whole, headers and body,
        // however slowly it drips in; its connection is cut after that.
        int requestReadTimeoutMSec = 10000;
        // How long an answer waits for a reader that takes none of it before
        // its connection is cut; a reader that keeps taking bytes, however
        // slowly (a shop's mirror over a poor line), gets the whole answer.
        int writeStallSec = 60;
        // Workers serving requests that arrived whole; a connection whose
        // request is still coming in holds none.
        int workerCount = 32;
        // A request body larger than this is refused from its headers,
        // before it is read.
        qint64 requestBodyLimitBytes = InputLimits::MaxRequestBodyBytes;
        // The request log keeps the last requests, each body cut to this
        // many bytes, so a long run or big uploads cannot fill the memory.
        int requestLogLimit = 200;
        int requestLogBodyBytes = 256 * 1024;
        // How long a shop's log-in session lasts without calls.
        int sessionIdleSeconds = ServerStore::DefaultSessionIdleSeconds;
        // For a test of one chain's shop program only: a shop number no web
        // account has is recorded for the account that names it first, as
        // if the operator had. A server of several chains must never set
        // it (one chain could take the numbers of another's next shops);
        // quellix-server never does.
        bool shopNumbersOnFirstUse = false;
        // The operator's log (ServerLog): its file ('' none), and whether its
        // lines also go to the standard error. Tests keep neither.
        QString logFile;
        bool logToOutput = false;
    };

    explicit StandInServer(Options options);
    ~StandInServer();
    StandInServer(const StandInServer &) = delete;
    StandInServer &operator=(const StandInServer &) = delete;

    // Binds and serves on a thread of its own; false when the port cannot be
    // bound (a port another server listens on included), with the reason in
    // startError(). A restart keeps the port of the first start.
    bool start();
    // Stops serving: delayed answers are cut short, the port is released.
    void stop();
    bool running() const;
    QString startError() const { return m_startError; }

    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", the base URL clients append "/WSBasic.asmx" to.
    QString baseUrl() const;
    const QString &nameSpace() const { return m_options.nameSpace; }
    // The workers serving requests (Options::workerCount).
    int workerCount() const { return m_options.workerCount; }
    ServerStore &store() { return *m_store; }
    ServerLog &log() { return *m_log; }

    // Queues an answer for the next calls of an operation (first queued, first used).
    // A generic verb is scripted alone as "CommonRemoteCall/" + its name in lower case.
    void script(const QString &operation, const ScriptedAnswer &answer);
    void clearScripts();
    // Lets the answers held at this gate go (and those that reach it later).
    void openGate(const QString &gate);

    // The request log: the last Options::requestLogLimit requests, oldest
    // first, bodies cut to Options::requestLogBodyBytes (bodyTruncated set).
    QList<ReceivedRequest> received() const;
    QList<ReceivedRequest> received(const QString &operation) const;
    int receivedCount(const QString &operation) const;
    // Waits until at least `count` calls of the operation have arrived.
    bool waitForReceived(const QString &operation, int count, int timeoutMSec) const;
    void clearReceived();

private:
    void handle(const httplib::Request &req, httplib::Response &res, const QString &service);
    ScriptedAnswer takeScript(const QString &operation, const QString &callName);
    // Sleeps unless the server is being stopped; false when cut short.
    bool pause(int msec);

    Options m_options;
    int m_port = 0;
    std::unique_ptr<ServerStore> m_store;
    std::unique_ptr<ServerLog> m_log;
    std::unique_ptr<GuardedHttpServer> m_http;
    QString m_startError;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    QHash<QString, QList<ScriptedAnswer>> m_scripts;
    QSet<QString> m_openGates;
    QList<ReceivedRequest> m_received;
};

} // namespace quellix
