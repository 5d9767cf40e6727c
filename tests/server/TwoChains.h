#pragma once

#include "ChainCaller.h"

#include "server/StandInServer.h"

#include <memory>

namespace quellix::test {

// The stand-in server over the data folder of `o`, holding two chains' head
// shops: chain A (web account "chainA", password "pa", shop 12) and chain B
// ("chainB", "pb", shop 34); false when it did not start or take them.
inline bool startTwoChains(std::unique_ptr<StandInServer> &server, const StandInServer::Options &o)
{
    server = std::make_unique<StandInServer>(o);
    return server->start() && addShop(server->store(), QStringLiteral("chainA"), QStringLiteral("pa"), 12)
        && addShop(server->store(), QStringLiteral("chainB"), QStringLiteral("pb"), 34);
}

} // namespace quellix::test
