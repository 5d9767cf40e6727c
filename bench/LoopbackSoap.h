#pragma once

// What the loopback benchmarks share: the stand-in server in a throw-away
// data folder, and the baseline they print beside each measured call, a bare
// HTTP POST of the very same envelope bytes through the same client stack.
#include "ServerCookieStore.h"
#include "SoapClient.h"
#include "SoapEnvelope.h"
#include "SoapTransport.h"
#include "StandInServer.h"

#include <QTemporaryDir>
#include <QUrl>

namespace quellix::bench {

// The stand-in server on a loopback port, serving from its own data folder.
struct LoopbackServer
{
    QTemporaryDir data;
    StandInServer server{optionsFor(data)};

    static StandInServer::Options optionsFor(const QTemporaryDir &dir)
    {
        StandInServer::Options options;
        options.dataDir = dir.path();
        return options;
    }
    QString basicUrl() const { return server.baseUrl() + QStringLiteral("/WSBasic.asmx"); }
};

// One operation's envelope, built once, posted as is on every iteration.
struct BarePost
{
    QUrl url;
    QByteArray body;
    QByteArray action;
    ServerCookieStore *cookies = nullptr;

    BarePost(const QString &serviceUrl, const QString &operation, const QList<SoapArg> &args,
             ServerCookieStore *sessionCookies = nullptr)
        : url(serviceUrl),
          body(SoapEnvelope::request(SoapClient::defaultNameSpace(), operation, args)),
          action("\"http://tempuri.org/" + operation.toUtf8() + '"'),
          cookies(sessionCookies)
    {
    }

    SoapTransport::Response send() const
    {
        return SoapTransport::post(url, body, {{QByteArrayLiteral("SOAPAction"), action}}, SoapTimeouts{}, SoapProxy{},
                                   cookies);
    }
};

} // namespace quellix::bench
