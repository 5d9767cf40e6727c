#pragma once

#include <QString>

namespace quellix {

// What the heartbeats hand over besides the servers' state: the record sets
// of server notices and card-operation results, the flag that notices wait
// for the shop, and whether the main heartbeat asks for the card results.
// The push module reads them; a reader that raises counts as a heartbeat
// error. Called on the heartbeat threads.
class IHeartbeatReader
{
public:
    virtual ~IHeartbeatReader() = default;

    virtual void LoadSvrNotify(int serverKind, const QString &recordSetXml) = 0;
    virtual void LoadCardOperateResults(const QString &recordSetXml) = 0;
    virtual void ReceiveToShopNotify() = 0;
    virtual bool WantCardOperateResults() = 0;
};

} // namespace quellix
