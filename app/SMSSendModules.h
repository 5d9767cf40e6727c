#pragma once

#include "core/common/IMemberMobileSources.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "messaging/ui/Tfm_FilteMemberMobileCode.h"

#include <memory>

namespace quellix {

class ClientAccessModules;
class ICommonRemoteCall;
class MemberMobileFilter;
class MemberModules;
class MessagingModules;
class SMSContentDrafts;
class SMSSendHistory;
class SMSSendHost;
class StockModules;
class TDMSys;
class TDMSysWeb;
class TDM_SMSSendQueue;
class TDM_Thread;
class Tdm_Common;
class Tdm_DAO;
class Tdm_SvrReduData;
class TfrmMDIMain;
class Tfm_SMSOperateDlg3;

// What sends SMS from the desk: the reminder SMS queue over the member and
// stock modules, the SMS window with its history and drafts, and the mass
// SMS's collection of member numbers (the mirror's copy, the member filter,
// the shop choice). The desk reaches the queue and the window through the
// shell; made once the member modules exist, over the messaging modules'
// SMS client.
class SMSSendModules : public ISMSSendQueueScreens, public IMemberMobileSources
{
public:
    // What they are made over; the main window, made last, parents their
    // windows while it is up.
    struct Modules
    {
        TDMSys &sys;
        Tdm_Common &common;
        TDMSysWeb &web;
        Tdm_DAO &dao;
        // The server's member numbers, behind the processing wait.
        ICommonRemoteCall &remoteCall;
        MessagingModules &messaging;
        Tdm_SvrReduData &mirror;
        ClientAccessModules &clientAccess;
        TDM_Thread &thread;
        MemberModules &members;
        StockModules &stock;
        const std::unique_ptr<TfrmMDIMain> &mainWindow;
    };
    explicit SMSSendModules(const Modules &modules);
    ~SMSSendModules() override;
    SMSSendModules(const SMSSendModules &) = delete;
    SMSSendModules &operator=(const SMSSendModules &) = delete;

    // The start-up's last steps: the queue reads its option.
    void Init();

    void ShowNeedSMSSendQueue(QWidget *parent) override;
    int UnsentSMSCount() override;
    void ArmSMSAutoShow() override;
    // Made at its first opening, without a parent: it outlives any opener.
    void ShowSMSDialog(QWidget *parent) override;

    // The mass-SMS number collection's mirror check, member filter and shop choice.
    void EnsureLocalCopy() override;
    std::optional<QList<std::pair<QString, QString>>> FilterMembers() override;
    std::optional<int> SelectShop(const QStringList &items, const QList<int> &shopIds) override;

private:
    // The SMS window's data, made when the window or the member filter first needs it.
    void EnsureSMSData();

    Modules m_modules;
    // What the queue, the SMS window and the member filter take from the program.
    std::unique_ptr<SMSSendHost> m_host;
    std::unique_ptr<TDM_SMSSendQueue> m_queue;
    // What the member filter of the number collection is opened with.
    Tfm_FilteMemberMobileCode::Services m_filterServices;
    // The SMS window's data (send history, drafts, member filter) on the
    // common module's own connection, and the window itself, made at its
    // first opening and kept for the SMS client's status reports.
    std::unique_ptr<SMSSendHistory> m_history;
    std::unique_ptr<SMSContentDrafts> m_drafts;
    std::unique_ptr<MemberMobileFilter> m_filter;
    std::unique_ptr<Tfm_SMSOperateDlg3> m_smsDialog;
};

} // namespace quellix
