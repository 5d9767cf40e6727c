#pragma once

#include "core/sys/IShopDetailsSource.h"
#include "core/sys/IniFile.h"
#include "core/data/MemTable.h"

#include <QDomDocument>
#include <QString>

#include <functional>

namespace quellix {

class IGenericRemoteCall;

class DbConnection;

// The basic service module: the two heartbeat settings the start-up hands to
// Tdm_RemoteSvr::Start (settings row 903 and config.ini [Online]
// SvrHearbeatMaxSec), and the shop's details as the server keeps them, which
// the system module copies into the shop record.
//
// It is made over the remote module's generic call, which fetches the
// shop's details.
class TDM_Basic : public IShopDetailsSource
{
public:
    using LogSink = std::function<void(const QString &)>;

    TDM_Basic(DbConnection &db, IniFile config, IGenericRemoteCall &call, LogSink log = {});
    TDM_Basic(const TDM_Basic &) = delete;
    TDM_Basic &operator=(const TDM_Basic &) = delete;

    // Seconds between heartbeats, at least 10; the row is created with "30"
    // when missing.
    int GetHeartbeatIntervalSec();
    // Seconds a heartbeat may take and still count the server reachable; 60
    // when the key is missing, empty or "0".
    int GetSvrHeartbeatMaxSec() const;
    // Empties D and fills it with the shop's details from the server.
    void GetShopDetails(MemTable &d);
    // The first row the server gives, in a table of the call's own, so that
    // the question may run on a thread of its own; raises what the call
    // raises.
    std::optional<ShopDetails> GetShopDetails(int shopId) override;
    // vhrShopName, vhrRelaMan, vhrRelaPhone, vhrRelaAddress.
    MemTable &dxMD_ShopDetails() { return m_shopDetails; }

private:
    void log(const QString &text) const;
    static void addShopDetailFields(MemTable &d);

    DbConnection &m_db;
    IniFile m_config;
    LogSink m_log;
    IGenericRemoteCall &m_call;
    MemTable m_shopDetails;
};

} // namespace quellix
