#pragma once

#include "remote/SoapTransport.h"
#include "server/StandInServer.h"

#include <QTemporaryDir>

#include <memory>

namespace quellix::test {

// A stand-in server on a free loopback port over a temporary data folder.
struct TestServer
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;

    TestServer()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        server = std::make_unique<StandInServer>(o);
        server->start();
    }
    ~TestServer()
    {
        // The test thread's idle connections would hold the server's stop.
        SoapTransport::releaseForCurrentThread();
    }
    StandInServer *operator->() const { return server.get(); }
    QString url() const { return server->baseUrl(); }
    QString basicUrl() const { return server->baseUrl() + QStringLiteral("/WSBasic.asmx"); }
};

} // namespace quellix::test
