#pragma once

#include "remote/IHeartbeatReader.h"

#include <QStringList>

#include <atomic>
#include <mutex>

namespace quellix::test {

// Counts what the heartbeats hand over and answers the card-result request
// as the test sets it.
struct FakeHeartbeatReader : IHeartbeatReader
{
    std::atomic<int> toShop{0};
    std::atomic<bool> wantResults{false};
    std::mutex mutex;
    QStringList notices;

    void LoadSvrNotify(int serverKind, const QString &xml) override
    {
        std::lock_guard lock(mutex);
        notices << QString::number(serverKind) + QLatin1Char(':') + xml;
    }
    void LoadCardOperateResults(const QString &) override {}
    void ReceiveToShopNotify() override { ++toShop; }
    bool WantCardOperateResults() override { return wantResults; }
};

} // namespace quellix::test
