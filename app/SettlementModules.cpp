#include "SettlementModules.h"

#include "members/TMemberController.h"

#include "MessagingModules.h"
#include "SaleHost.h"
#include "SaleNoticeLinks.h"

#include "chain_accounts/Tdm_AccountMgr.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "remote/Tdm_RemoteSvr.h"
#include "messaging/TDM_Notify.h"
#include "members/TMemberController.h"
#include "messaging/Tdm_CSSMS.h"
#include "sale/SaleNotices.h"
#include "sale/SaleSettleFigures.h"
#include "sale/SaleSettlement.h"
#include "sale/TDM_Sale.h"
#include "stock/TDM_Material.h"

#include <QTimer>

namespace quellix {

namespace {

constexpr int kRepairAgainMSec = 3 * 60 * 1000;
constexpr int kFirstRepairPollMSec = 2000;
// Looks after the server was first reached while the repair's own runs
// still wait on it (a log-in still on its way refuses the first calls).
constexpr int kFirstRepairRetries = 30;
// The answers of a replay come in bursts: one repair after a burst.
constexpr int kAfterReplayMSec = 1000;
constexpr int kOwnRunsPollMSec = 10000;

} // namespace

SettlementModules::SettlementModules(const Neighbours &n) : m_remote(n.remote), m_members(n.members), m_accounts(n.accounts)
{
    SaleSettlement::Context context{n.sys.ADOConnSQL(), n.sale, n.stock, n.sys.DBLock(), n.dao, n.accounts};
    context.arrange = &n.arrange;
    context.host = &n.host;
    context.remote = &n.remote;
    m_settlement = std::make_unique<SaleSettlement>(std::move(context));

    // The figures read the bill's pay rows and the cashier's templates.
    m_noticeLinks = std::make_unique<SaleNoticeLinks>(
        n.remote, n.sys, n.dao, std::make_shared<SaleSettleFigures>(n.sys.ADOConnSQL(), n.sale), n.members);
    m_notices = std::make_unique<SaleNotices>(*m_noticeLinks, *m_noticeLinks, n.messaging.sms());
    m_lifetime = std::make_unique<QObject>();
}

SettlementModules::~SettlementModules() = default;

void SettlementModules::StartRepair(Tdm_Common &common, MessagingModules &messaging)
{
    // Only once the heartbeat reached the chain's server: before that every
    // booking could only be reported as not to be taken back, and a server
    // that is down could not tell a booking that stands from none.
    const auto repair = [this, &common, &messaging] {
        if (!m_remote.MainSvrCanAccess())
            return false;
        QStringList texts;
        try {
            texts = m_settlement->RepairInterrupted();
        } catch (const std::exception &e) {
            texts << QStringLiteral("检查上次中断的收银结算时出错：") + QString::fromUtf8(e.what());
        }
        if (!m_depositsAsked && m_members) {
            m_depositsAsked = true;
            try {
                texts << m_members->ResolveOpenDeposits();
            } catch (const std::exception &e) {
                texts << QStringLiteral("检查上次未完成的充值时出错：") + QString::fromUtf8(e.what());
            }
            try {
                texts << m_members->ResolveOpenWithdrawals();
            } catch (const std::exception &e) {
                texts << QStringLiteral("检查上次未完成的取款时出错：") + QString::fromUtf8(e.what());
            }
            try {
                texts << m_accounts.ResolveOpenRepayments();
            } catch (const std::exception &e) {
                texts << QStringLiteral("检查上次未完成的挂账还款时出错：") + QString::fromUtf8(e.what());
            }
            try {
                texts << m_accounts.ResolveOpenDepositCreditChanges();
            } catch (const std::exception &e) {
                texts << QStringLiteral("检查上次未完成的充值付款方式修改时出错：") + QString::fromUtf8(e.what());
            }
            try {
                texts << m_accounts.ResolveOpenTimeItemMoves();
            } catch (const std::exception &e) {
                texts << QStringLiteral("检查上次未完成的项目计次账户与储值账户间的调整时出错：") + QString::fromUtf8(e.what());
            }
        }
        for (const QString &text : std::as_const(texts)) {
            common.LogText(text);
            messaging.notify().AddMessage(text);
        }
        return true;
    };
    m_repair = repair;
    // Looked at often until the server is first reached, and a while
    // longer while the runs the repair took are not finished, so a start's
    // repair is not three minutes late.
    auto *first = new QTimer(m_lifetime.get());
    first->setInterval(kFirstRepairPollMSec);
    QObject::connect(first, &QTimer::timeout, m_lifetime.get(), [this, first, repair, retries = 0]() mutable {
        if (!repair())
            return;
        bool left = false;
        try {
            left = m_settlement->OwnRunsLeft();
        } catch (const std::exception &) {
            // The journal cannot be read now: the three-minute repair goes on.
        }
        if (!left || ++retries >= kFirstRepairRetries)
            first->stop();
    });
    first->start();
    // Asked again now and then: a workstation of the shop that died meanwhile
    // leaves its runs to the others, and a booking request that reached the
    // server after its settlement gave up is taken back.
    auto *again = new QTimer(m_lifetime.get());
    again->setInterval(kRepairAgainMSec);
    QObject::connect(again, &QTimer::timeout, m_lifetime.get(), repair);
    again->start();
}

void SettlementModules::RepairAfterReplays(Tdm_SvrReduData &mirror)
{
    auto *soon = new QTimer(m_lifetime.get());
    soon->setSingleShot(true);
    soon->setInterval(kAfterReplayMSec);
    QObject::connect(soon, &QTimer::timeout, m_lifetime.get(), [this] {
        bool left = false;
        try {
            left = m_settlement->OwnRunsLeft();
        } catch (const std::exception &) {
            // The journal cannot be read now: the three-minute repair goes on.
        }
        if (left && m_repair)
            m_repair();
    });
    const auto startSoon = [soon] {
        if (!soon->isActive())
            soon->start();
    };
    QObject::connect(&mirror, &Tdm_SvrReduData::BatchReplayed, soon, startSoon);
    // Another workstation may be the one replaying the bill's bookings: this
    // one's runs left for later are looked at now and then as well.
    auto *poll = new QTimer(m_lifetime.get());
    poll->setInterval(kOwnRunsPollMSec);
    QObject::connect(poll, &QTimer::timeout, soon, startSoon);
    poll->start();
}

} // namespace quellix
