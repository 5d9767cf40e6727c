#pragma once

// A test module of the card operations whose rows are made on the stand-in
// first, then served by quellix-server in a process of its own over the
// same data, the shop's calls going through a proxy that does to a request
// what the test plans (FaultingProxy).
#include "tests/testmain/FaultingProxy.h"
#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/ServerProgram.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

namespace quellix::test {

// The shop gives up on a call after this; every call of a test but the one
// a fault holds is answered well within it on a loaded machine.
constexpr int kProcessCallMSec = kSanitized ? 8000 : 3000;

template <class Module>
struct OverServerProcess
{
    Module m;
    std::unique_ptr<ServerProgram> server;
    std::unique_ptr<FaultingProxy> proxy;

    // `prepare` makes the test's rows on the stand-in before it stops.
    explicit OverServerProcess(const std::function<void(Module &)> &prepare)
    {
        prepare(m);
        m.main.stop();
        server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), m.main.dir.path());
        if (!server->start()) {
            ADD_FAILURE() << server->failure().toStdString();
            return;
        }
        proxy = std::make_unique<FaultingProxy>(server->port());
        m.svr->SetCallTimeoutMSec(kProcessCallMSec);
        m.svr->SetReceiveTimeoutMSec(kProcessCallMSec);
        m.startWith(QString(), proxy->url());
    }
    ~OverServerProcess()
    {
        proxy.reset();
        if (server)
            server->stop();
    }
    OverServerProcess(const OverServerProcess &) = delete;
    OverServerProcess &operator=(const OverServerProcess &) = delete;

    // The first request naming `verb` meets `fault`; every other passes.
    void faultFirst(const char *verb, FaultingProxy::Fault fault)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        proxy->setPlan([verb = QByteArray(verb), fault, done](const QByteArray &request) {
            if (request.contains(verb) && !done->exchange(true))
                return fault;
            return FaultingProxy::Fault{};
        });
    }
    // A request the proxy holds reaches the server now: the proxy passes on
    // what it holds as it ends, and ends once that was answered. The shop
    // has no way to the server afterwards.
    void deliverHeld() { proxy.reset(); }
};

// The ways a request's answer is lost, and whether the server booked the
// first request by the time the shop was told the outcome is unknown.
struct LostAnswer
{
    const char *name;
    FaultingProxy::Fault fault;
    bool booked;
};

inline const LostAnswer kLostAnswers[] = {
    {"AnswerLost", {FaultingProxy::Act::DropAnswer, 0}, true},
    {"RequestLost", {FaultingProxy::Act::DropRequest, 0}, false},
    // Held until the shop gave up and its retry was answered: it reaches
    // the server late, when the test calls deliverHeld().
    {"RequestLate", {FaultingProxy::Act::HoldRequest, 600000}, false},
};

} // namespace quellix::test
