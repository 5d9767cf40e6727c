#include "MessagingModules.h"
#include "MemberModules.h"

#include "StockModules.h"
#include "ClientAccessModules.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/ProfileSetting.h"
#include "members/MemberSettings.h"
#include "members/TDM_Member.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "messaging/MemberMobileFilter.h"
#include "messaging/SMSContentDrafts.h"
#include "messaging/SMSSendHistory.h"
#include "messaging/TDM_Notify.h"
#include "messaging/TDM_SMSSendQueue.h"
#include "messaging/Tdm_CSSMS.h"
#include "messaging/ui/Tfm_FilteMemberMobileCode.h"
#include "messaging/ui/Tfm_GetMobileCodeSelectShop.h"
#include "messaging/ui/Tfm_SMSOperateDlg3.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"
#include "messaging/ui/TfrmNotifyMsg.h"
#include "messaging/ui/TfrmSaleSMSContentEdit.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "shell/desk/TDM_Thread.h"
#include "shell/TfrmMDIMain.h"
#include "stock/MaterialSettings.h"
#include "stock/TDM_Material.h"

namespace quellix {

namespace {

QList<std::pair<QString, int>> picks(const PickList &list)
{
    QList<std::pair<QString, int>> items;
    for (int i = 0; i < list.count(); ++i)
        items.append({list.text(i), list.id(i)});
    return items;
}

} // namespace

// What the messaging modules take from the program. The inbox: the push
// module's server messages, the viewer over the main window, the remote
// module's access settings kept in config.ini and the proxy switch of the
// SMS client and the online purchase. The SMS client: the shop's online
// account and the business clock. The reminder queue: the desk's figures and
// the member and stock sources.
class MessagingHost : public TDM_Notify::IHost,
                      public Tdm_CSSMS::IAccount,
                      public TDM_SMSSendQueue::ISources,
                      public Tfm_SMSOperateDlg3::IShop,
                      public TfrmNeedSMSSendQueue::ISender,
                      public Tfm_FilteMemberMobileCode::ISources
{
public:
    MessagingHost(const MessagingModules::Modules &m, MessagingModules &messaging)
        : m_m(m), m_messaging(messaging), m_serial(m.sys.GetClientSerialNumber())
    {
    }

    bool PopMessageFromSvr(TDM_Notify::ServerMessage &m) override
    {
        return m_m.push.PopMessageFromSvr(m.text, m.time, m.from, m.category);
    }
    void ShowViewer(TDM_Notify &inbox) override { TfrmNotifyMsg::ShowNotifyMsg(inbox, m_m.mainWindow.get()); }
    QDateTime LocalNow() override { return QDateTime::currentDateTime(); }
    TDM_Notify::AccessSettings CurrentAccessSettings() override
    {
        const Tdm_RemoteSvr &r = m_m.remote;
        return TDM_Notify::AccessSettings{r.MainSvrEnabled(), r.ReduSvrEnabled(), r.UseProxy(),
                                          r.ProxyAddress(), r.ProxyUserName(), r.ProxyPassword()};
    }
    void WriteAccessSettings(const TDM_Notify::AccessSettings &a) override
    {
        TDMSys &s = m_m.sys;
        s.SetAllowAccessMainSvr(a.allowMainSvr);
        s.SetAllowAccessReduSvr(a.allowReduSvr);
        s.SetAllowUseProxy(a.useProxy);
        s.SetHPRIOProxy(a.proxy);
        s.SetHPRIOUserName(a.proxyUserName);
        s.SetHPRIOPassword(a.proxyPassword);
    }
    void SetProxySwitch(bool on) override
    {
        m_messaging.sms().UseProxy = on;
        const Tdm_RemoteSvr &r = m_m.remote;
        m_m.clientAccess.onlineBuy().SetProxy(SoapProxy{on, r.ProxyAddress(), r.ProxyUserName(), r.ProxyPassword()});
    }

    QString BaseUrl() override { return m_m.common.ClientAccessBaseUrl; }
    QString SerialNumber() override { return m_serial; }
    QString ProtectPassword() override { return m_m.common.GetOnlineProtectPwd(); }
    QDateTime Now() override { return m_m.sys.GetNow(); }

    int RemindFigure(int category) override { return m_m.thread.Remind().Count(category); }
    QString ShopName() override { return m_m.sys.GetShopName(); }
    QDate BirthRemindDate() override
    {
        TDMSys &s = m_m.sys;
        return s.GetBusinessDate().addDays(ProfileSettings::ReadInt(s.SystemProfile(), MemberSettings::BeforeMemberBirthRemindDays));
    }
    QStringList BirthdayMobiles(const QDate &date) override
    {
        QStringList list;
        m_m.members.member().GetBirthdayMobilePhones(list, date);
        return list;
    }
    // The member module reads a reply into the fields a data set has: the
    // lists come with the fields the send list reads.
    void LoadMemberRemind(MemTable &table, const QDate &date) override
    {
        table.close();
        table.setFields(TDM_Member::MemberRemindFields());
        m_m.members.member().LoadMemberRemind(0, table, date);
    }
    QString MemberMobile(int id) override { return m_m.members.member().GetMemberMobilePhone(id); }
    double CreditBegin() override
    {
        return ProfileSettings::ReadReal(m_m.sys.SystemProfile(), MemberSettings::RemindMemberCreditBegin);
    }
    double CreditEnd() override
    {
        return ProfileSettings::ReadReal(m_m.sys.SystemProfile(), MemberSettings::RemindMemberCreditEnd);
    }
    int CreditMemberCount(double begin, double end) override { return m_m.members.member().GetCreditMemberCount(begin, end); }
    void CreditMembers(int first, int size, MemTable &table, double begin, double end) override
    {
        table.close();
        table.setFields(TDM_Member::MemberFields());
        m_m.members.member().GetCreditMembers(first, size, table, begin, end);
    }
    QString StockAlarmTel() override
    {
        return ProfileSettings::ReadText(m_m.sys.SystemProfile(), MaterialSettings::AmtAlertSMSTel);
    }
    void LowStockProducts(MemTable &products) override { m_m.stock.material().LoadProductWarnings(products); }

    void MobileSourceText(int index, int &kind, QString &text) override { Tdm_Common::GetMobileSourceText(index, kind, text); }
    std::optional<QStringList> CollectMobiles(int kind) override { return m_m.common.CollectMemberMobiles(kind); }
    void ResetLocalCopy() override { m_m.common.LocalCopyEnsured = false; }

    QDate Today() override { return m_m.sys.GetBusinessDate(); }
    Tfm_FilteMemberMobileCode::Picks Employees() override
    {
        PickList list;
        m_m.dao.GetEmployeeList(list, 0);
        return picks(list);
    }
    Tfm_FilteMemberMobileCode::Picks ServiceItems() override
    {
        PickList list;
        m_m.dao.GetServiceItemList(list);
        return picks(list);
    }

    // The send list goes through the system's sending wrapper.
    bool Send(QStringList &numbers, const QString &content, QString &result, bool interactive) override
    {
        double points = 0;
        QStringList sent;
        const bool ok = m_m.web.SendSMS(numbers, content, points, result, interactive, QString(), &sent);
        numbers = sent;
        return ok;
    }

private:
    MessagingModules::Modules m_m;
    MessagingModules &m_messaging;
    const QString m_serial;
};

MessagingModules::MessagingModules(const Modules &modules) : m_modules(modules)
{
    TDMSys *s = &modules.sys;
    Tdm_Common *c = &modules.common;

    // The reminder queue over the desk's figures and the member and stock
    // sources, the inbox and the SMS client, all over one host.
    m_host = std::make_unique<MessagingHost>(modules, *this);
    m_queue = std::make_unique<TDM_SMSSendQueue>(s->ADOConnSQL(), s->SystemProfile(), *m_host);
    m_notify = std::make_unique<TDM_Notify>(*m_host);

    // The SMS client at the client-access service's address.
    Tdm_CSSMS::Context context;
    context.FailureFolder = c->DBFolder;
    context.Wait = &modules.clientAccess.cloudWait();
    m_sms = std::make_unique<Tdm_CSSMS>(*m_host, std::move(context));
    Tdm_CSSMS *sms = m_sms.get();
    sms->ProxyAddress = s->GetHPRIOProxy();
    sms->ProxyUserName = s->GetHPRIOUserName();
    sms->ProxyPassword = s->GetHPRIOPassword();
    sms->UseProxy = s->GetAllowUseProxy();
    sms->SetTailSign(s->GetSMSTogetherSign());
    // The connection ends with the SMS client.
    QObject::connect(s, &TDMSys::SMSSignChanged, sms, [sms](const QString &sign) { sms->SetTailSign(sign); });
    TDMSysWeb *web = &modules.web;
    web->SMSClient = sms;

    // The send list, from the desk and by itself.
    TDM_SMSSendQueue *queue = m_queue.get();
    const std::unique_ptr<TfrmMDIMain> *mainWindow = &modules.mainWindow;
    QObject::connect(queue, &TDM_SMSSendQueue::AutoShowDue, queue, [this, queue, mainWindow] {
        TfrmNeedSMSSendQueue::AutoShowNeedSMSSendQueue(*queue, *m_host, mainWindow->get());
    });

    // The inbox: server messages, the main window's activation, its viewer,
    // and the access settings the remote module reports changed.
    TDM_Notify *notify = m_notify.get();
    RemoteSvrPush *push = &modules.push;
    QObject::connect(push, &RemoteSvrPush::MsgFromSvrArrived, notify, [notify](int) { notify->FetchServerMessages(); },
                     Qt::DirectConnection);
    Tdm_RemoteSvr *remote = &modules.remote;
    QObject::connect(remote, &Tdm_RemoteSvr::RemoteParamChanged, notify, [notify] { notify->SaveAccessSettings(); },
                     Qt::DirectConnection);

    // The SMS window (the navigation page's "短信") with its history and
    // drafts, and the number collector's member filter and shop chooser.
    // Their shared connection opens on first use: opening it here would make
    // SQLite read the whole schema once more before the log-in window shows.
    Tfm_FilteMemberMobileCode::Services filter;
    filter.Wait = &modules.clientAccess.cloudWait();
    m_filterServices = filter;
    c->MobileSources = this;
    QObject::connect(sms, &Tdm_CSSMS::AccountStatusChanged, sms, [this] {
        if (m_smsDialog)
            m_smsDialog->ShowAccountStatus();
    });
    QObject::connect(sms, &Tdm_CSSMS::LoginMessage, sms, [this](const QString &text) {
        if (m_smsDialog)
            m_smsDialog->ShowLoginMessage(text);
    });
}

void MessagingModules::EnsureLocalCopy()
{
    m_modules.mirror.EnsureLocalCopy();
}

std::optional<QList<std::pair<QString, QString>>> MessagingModules::FilterMembers()
{
    EnsureSMSData();
    m_filterServices.filter = m_filter.get();
    if (!Tfm_FilteMemberMobileCode::ShowFilter(m_filterServices, *m_host, m_modules.mainWindow.get()))
        return std::nullopt;
    return m_filter->SelectedNumbers();
}

std::optional<int> MessagingModules::SelectShop(const QStringList &items, const QList<int> &shopIds)
{
    return Tfm_GetMobileCodeSelectShop::SelectShop(items, shopIds, m_modules.mainWindow.get());
}

MessagingModules::~MessagingModules()
{
    // The slots of the modules that outlive these point here no longer.
    Modules &m = m_modules;
    if (m.web.SMSClient == m_sms.get())
        m.web.SMSClient = nullptr;
    // The inbox's own connections end with it.
    if (m.common.MobileSources == this)
        m.common.MobileSources = nullptr;
    m_smsDialog.reset();
    m_filter.reset();
    m_drafts.reset();
    m_history.reset();
    m_sms.reset();
    m_notify.reset();
    m_queue.reset();
}

void MessagingModules::Init()
{
    m_queue->Init();
    m_modules.thread.Remind().Init();
}

void MessagingModules::ShowNeedSMSSendQueue(QWidget *parent)
{
    TfrmNeedSMSSendQueue::ShowNeedSMSSendQueue(*m_queue, *m_host, parent);
}

int MessagingModules::UnsentSMSCount() { return m_queue->GetTotalUnsentCount(); }

void MessagingModules::ArmSMSAutoShow() { m_queue->ArmAutoShow(); }

void MessagingModules::EnsureSMSData()
{
    if (m_history)
        return;
    DbConnection &common = m_modules.common.CommonConnection();
    m_history = std::make_unique<SMSSendHistory>(common);
    m_drafts = std::make_unique<SMSContentDrafts>(common);
    m_filter = std::make_unique<MemberMobileFilter>(common);
}

void MessagingModules::ShowSMSDialog(QWidget *)
{
    if (!m_smsDialog) {
        EnsureSMSData();
        Tfm_SMSOperateDlg3::Services w;
        w.sms = m_sms.get();
        w.history = m_history.get();
        w.drafts = m_drafts.get();
        w.Wait = &m_modules.clientAccess.cloudWait();
        m_smsDialog = std::make_unique<Tfm_SMSOperateDlg3>(std::move(w), *m_host);
    }
    m_smsDialog->ShowSMSDialog();
}

} // namespace quellix
