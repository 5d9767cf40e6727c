#pragma once

#include "core/common/IMemberMobileSources.h"
#include "core/gui/ISMSSendQueueScreens.h"
#include "messaging/ui/Tfm_FilteMemberMobileCode.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"

#include <memory>

namespace quellix {

class ClientAccessModules;
class MemberMobileFilter;
class MemberModules;
class MessagingHost;
class RemoteSvrPush;
class SMSContentDrafts;
class SMSSendHistory;
class TDM_Notify;
class Tfm_SMSOperateDlg3;
class StockModules;
class TDMSys;
class TDMSysWeb;
class TDM_SMSSendQueue;
class TDM_Thread;
class Tdm_CSSMS;
class Tdm_Common;
class Tdm_DAO;
class Tdm_RemoteSvr;
class Tdm_SvrReduData;
class TfrmMDIMain;

// The messaging modules of a run: the SMS client every sender goes through,
// the reminder SMS queue and the messages inbox, joined to the system,
// member, remote and shell modules that start-up built before them. It is
// the desk's face of the reminder SMS queue and the SMS window.
class MessagingModules : public ISMSSendQueueScreens, public IMemberMobileSources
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
        Tdm_RemoteSvr &remote;
        RemoteSvrPush &push;
        Tdm_SvrReduData &mirror;
        ClientAccessModules &clientAccess;
        TDM_Thread &thread;
        MemberModules &members;
        StockModules &stock;
        const std::unique_ptr<TfrmMDIMain> &mainWindow;
    };
    // Creates them over the modules already made and binds every slot that
    // waited for them (the sending wrapper, the server's messages and access
    // settings); the desk reaches the send queue through the shell.
    explicit MessagingModules(const Modules &modules);
    ~MessagingModules() override;
    MessagingModules(const MessagingModules &) = delete;
    MessagingModules &operator=(const MessagingModules &) = delete;

    // The start-up's last steps: the queue reads its option.
    void Init();

    Tdm_CSSMS &sms() { return *m_sms; }
    TDM_SMSSendQueue &sendQueue() { return *m_queue; }
    TDM_Notify &notify() { return *m_notify; }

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
    // What the inbox, the SMS client and the queue take from the program.
    std::unique_ptr<MessagingHost> m_host;
    std::unique_ptr<TDM_SMSSendQueue> m_queue;
    std::unique_ptr<TDM_Notify> m_notify;
    std::unique_ptr<Tdm_CSSMS> m_sms;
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
