#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace quellix {

class MessagingModules;
class SaleHost;
class SaleNoticeLinks;
class SaleNotices;
class SaleSettlement;
class TDMSys;
class TDM_Material;
class TDM_Sale;
class TMemberController;
class Tdm_AccountMgr;
class Tdm_Arrange;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_SvrReduData;

// The cashier's settlement and void and the notices after a settlement,
// over the cashier's data module, the stock, the card accounts and dispatch
// start-up built before them; the settlements a stopped program cut short
// are repaired once the loop runs.
class SettlementModules
{
public:
    struct Neighbours
    {
        TDMSys &sys;
        Tdm_DAO &dao;
        Tdm_RemoteSvr &remote;
        Tdm_AccountMgr &accounts;
        TDM_Sale &sale;
        TDM_Material &stock;
        Tdm_Arrange &arrange;
        SaleHost &host;
        // The notices read the member's settings through it.
        std::shared_ptr<TMemberController> members;
        // The notices' SMS goes through its SMS client.
        MessagingModules &messaging;
    };
    explicit SettlementModules(const Neighbours &n);
    ~SettlementModules();
    SettlementModules(const SettlementModules &) = delete;
    SettlementModules &operator=(const SettlementModules &) = delete;

    SaleSettlement &settlement() { return *m_settlement; }
    SaleNotices &notices() { return *m_notices; }

    // The SMS client and the messages inbox are made after the cashier: the
    // notices send through the one from now on, and once the loop runs the
    // repair of interrupted settlements logs what it did or could not do
    // and puts it into the other. It first runs once the chain's server
    // can be reached (the remote workers start after the log-in), and
    // again every three minutes.
    void StartRepair(Tdm_Common &common, MessagingModules &messaging);
    // A void left for later because the mirror's replay was sending the
    // bill's bookings is finished once a replayed batch got its answer (or,
    // when another workstation replays it, within seconds), not at the next
    // turn of the repair, and without a second press.
    void RepairAfterReplays(Tdm_SvrReduData &mirror);

private:
    std::unique_ptr<SaleSettlement> m_settlement;
    std::unique_ptr<SaleNoticeLinks> m_noticeLinks;
    std::unique_ptr<SaleNotices> m_notices;
    // Whether the chain's server can be reached: the repair waits for it.
    Tdm_RemoteSvr &m_remote;
    // The repair StartRepair runs, for the replay's answers to run too.
    std::function<bool()> m_repair;
    // The deposits a former run left open are asked after once, at the
    // first repair of this start.
    std::shared_ptr<TMemberController> m_members;
    // So are the credit repayments.
    Tdm_AccountMgr &m_accounts;
    bool m_depositsAsked = false;
    // The queued repair runs only while the modules live.
    std::unique_ptr<QObject> m_lifetime;
};

} // namespace quellix
