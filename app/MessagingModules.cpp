#include "MessagingModules.h"

#include <QFileDialog>

#include "ProgramModules.h"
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
#include "messaging/ui/Tfm_SMSAccountDayChangeDetails.h"
#include "messaging/ui/Tfm_SMSOperateDlg3.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"
#include "messaging/ui/TfrmNotifyMsg.h"
#include "messaging/ui/TfrmSaleSMSContentEdit.h"
#include "remote/RemoteSvrPush.h"
#include "remote/Tdm_OnlineBuy.h"
#include "remote/Tdm_RemoteSvr.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "shell/desk/DeskServices.h"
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

MessagingModules::MessagingModules(ProgramModules &modules) : m_modules(modules)
{
    TDMSys *s = modules.sys.get();
    Tdm_Common *c = modules.common.get();
    TDM_Member *member = modules.member.get();
    TDM_Thread *thread = modules.thread.get();

    // The reminder queue over the desk's figures and the member and stock sources.
    TDM_SMSSendQueue::Sources sources;
    sources.RemindFigure = [thread](int category) { return thread->Remind().Count(category); };
    sources.Now = [s] { return s->GetNow(); };
    sources.ShopName = [s] { return s->GetShopName(); };
    sources.BirthRemindDate = [s] {
        return s->GetBusinessDate().addDays(ProfileSettings::ReadInt(s->SystemProfile(), MemberSettings::BeforeMemberBirthRemindDays));
    };
    sources.BirthdayMobiles = [member](const QDate &date) {
        QStringList list;
        member->GetBirthdayMobilePhones(list, date);
        return list;
    };
    // The member module reads a reply into the fields a data set has: the
    // lists come with the fields the send list reads.
    sources.LoadMemberRemind = [member](MemTable &table, const QDate &date) {
        table.close();
        table.setFields(TDM_Member::MemberRemindFields());
        member->LoadMemberRemind(0, table, date);
    };
    sources.MemberMobile = [member](int id) { return member->GetMemberMobilePhone(id); };
    sources.CreditBegin = [s] { return ProfileSettings::ReadReal(s->SystemProfile(), MemberSettings::RemindMemberCreditBegin); };
    sources.CreditEnd = [s] { return ProfileSettings::ReadReal(s->SystemProfile(), MemberSettings::RemindMemberCreditEnd); };
    sources.CreditMemberCount = [member](double begin, double end) { return member->GetCreditMemberCount(begin, end); };
    sources.CreditMembers = [member](int first, int size, MemTable &table, double begin, double end) {
        table.close();
        table.setFields(TDM_Member::MemberFields());
        member->GetCreditMembers(first, size, table, begin, end);
    };
    sources.StockAlarmTel = [s] { return ProfileSettings::ReadText(s->SystemProfile(), MaterialSettings::AmtAlertSMSTel); };
    sources.LowStockProducts = [m = modules.material.get()](MemTable &products) { m->LoadProductWarnings(products); };
    m_queue = std::make_unique<TDM_SMSSendQueue>(s->ADOConnSQL(), s->SystemProfile(), std::move(sources));
    m_notify = std::make_unique<TDM_Notify>();

    // The SMS client at the client-access service's address.
    Tdm_CSSMS::Context context;
    context.BaseUrl = [c] { return c->ClientAccessBaseUrl; };
    context.SerialNumber = [serial = s->GetClientSerialNumber()] { return serial; };
    context.ProtectPassword = [c] { return c->GetOnlineProtectPwd(); };
    context.Now = [s] { return s->GetNow(); };
    context.FailureFolder = c->DBFolder;
    context.Wait = modules.cloudWait.get();
    m_sms = std::make_unique<Tdm_CSSMS>(std::move(context));
    Tdm_CSSMS *sms = m_sms.get();
    sms->ProxyAddress = s->GetHPRIOProxy();
    sms->ProxyUserName = s->GetHPRIOUserName();
    sms->ProxyPassword = s->GetHPRIOPassword();
    sms->UseProxy = s->GetAllowUseProxy();
    sms->SetTailSign(s->GetSMSTogetherSign());
    // The connection ends with the SMS client.
    QObject::connect(s, &TDMSys::SMSSignChanged, sms, [sms](const QString &sign) { sms->SetTailSign(sign); });
    TDMSysWeb *web = modules.web.get();
    web->SMSClient = sms;

    // The send list, from the desk and by itself.
    TDM_SMSSendQueue *queue = m_queue.get();
    TfrmNeedSMSSendQueue::Services list;
    list.Send = [web](QStringList &numbers, const QString &content, QString &result, bool interactive) {
        double points = 0;
        QStringList sent;
        const bool ok = web->SendSMS(numbers, content, points, result, interactive, QString(), &sent);
        numbers = sent;
        return ok;
    };
    list.Now = [s] { return s->GetNow(); };
    m_sendList = list;
    modules.desk->sms = this;
    queue->OnAutoShow = [queue, list, &modules] {
        TfrmNeedSMSSendQueue::AutoShowNeedSMSSendQueue(*queue, list, modules.mainWindow.get());
    };

    // The inbox: server messages, the main window's activation, its viewer,
    // and the access settings the remote module reports changed.
    TDM_Notify *notify = m_notify.get();
    RemoteSvrPush *push = modules.remotePush.get();
    notify->PopMessageFromSvr = [push](TDM_Notify::ServerMessage &m) {
        return push->PopMessageFromSvr(m.text, m.time, m.from, m.category);
    };
    push->OnMsgFromSvrArrived = [notify](int) { notify->FetchServerMessages(); };
    notify->OnShow = [&modules](TDM_Notify &inbox) { TfrmNotifyMsg::ShowNotifyMsg(inbox, modules.mainWindow.get()); };
    Tdm_RemoteSvr *remote = modules.remote.get();
    notify->CurrentAccessSettings = [remote] {
        return TDM_Notify::AccessSettings{remote->MainSvrEnabled(), remote->ReduSvrEnabled(), remote->UseProxy(),
                                          remote->ProxyAddress(), remote->ProxyUserName(), remote->ProxyPassword()};
    };
    notify->WriteAccessSettings = [s](const TDM_Notify::AccessSettings &a) {
        s->SetAllowAccessMainSvr(a.allowMainSvr);
        s->SetAllowAccessReduSvr(a.allowReduSvr);
        s->SetAllowUseProxy(a.useProxy);
        s->SetHPRIOProxy(a.proxy);
        s->SetHPRIOUserName(a.proxyUserName);
        s->SetHPRIOPassword(a.proxyPassword);
    };
    Tdm_OnlineBuy *buy = modules.onlineBuy.get();
    notify->SetProxySwitch = [sms, buy, remote](bool on) {
        sms->UseProxy = on;
        if (buy)
            buy->SetProxy(SoapProxy{on, remote->ProxyAddress(), remote->ProxyUserName(), remote->ProxyPassword()});
    };
    remote->OnRemoteParamChanged = [notify](Tdm_RemoteSvr &) { notify->SaveAccessSettings(); };

    // The SMS window (the navigation page's "短信") with its history and
    // drafts, and the number collector's member filter and shop chooser.
    // Their shared connection opens on first use: opening it here would make
    // SQLite read the whole schema once more before the log-in window shows.
    Tfm_FilteMemberMobileCode::Services filter;
    filter.Today = [s] { return s->GetBusinessDate(); };
    filter.Wait = modules.cloudWait.get();
    filter.Employees = [d = modules.dao.get()] {
        PickList list;
        d->GetEmployeeList(list, 0);
        return picks(list);
    };
    filter.ServiceItems = [d = modules.dao.get()] {
        PickList list;
        d->GetServiceItemList(list);
        return picks(list);
    };
    m_filterServices = filter;
    c->MobileSources = this;
    sms->OnAccountStatusChanged = [this](Tdm_CSSMS &) {
        if (m_smsDialog)
            m_smsDialog->ShowAccountStatus();
    };
    sms->OnLoginMessage = [this](const QString &text) {
        if (m_smsDialog)
            m_smsDialog->ShowLoginMessage(text);
    };
}

void MessagingModules::EnsureLocalCopy()
{
    if (Tdm_SvrReduData *mirror = m_modules.mirror.get())
        mirror->EnsureLocalCopy();
}

std::optional<QList<std::pair<QString, QString>>> MessagingModules::FilterMembers()
{
    EnsureSMSData();
    m_filterServices.filter = m_filter.get();
    if (!Tfm_FilteMemberMobileCode::ShowFilter(m_filterServices, m_modules.mainWindow.get()))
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
    ProgramModules &m = m_modules;
    if (m.web && m.web->SMSClient == m_sms.get())
        m.web->SMSClient = nullptr;
    if (m.remotePush)
        m.remotePush->OnMsgFromSvrArrived = nullptr;
    if (m.remote)
        m.remote->OnRemoteParamChanged = nullptr;
    if (m.common && m.common->MobileSources == this)
        m.common->MobileSources = nullptr;
    if (m.desk && m.desk->sms == this)
        m.desk->sms = nullptr;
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
    m_modules.thread->Remind().Init();
}

void MessagingModules::ShowNeedSMSSendQueue(QWidget *parent)
{
    TfrmNeedSMSSendQueue::ShowNeedSMSSendQueue(*m_queue, m_sendList, parent);
}

int MessagingModules::UnsentSMSCount() { return m_queue->GetTotalUnsentCount(); }

void MessagingModules::ArmSMSAutoShow() { m_queue->ArmAutoShow(); }

void MessagingModules::EnsureSMSData()
{
    if (m_history)
        return;
    DbConnection &common = m_modules.common->CommonConnection();
    m_history = std::make_unique<SMSSendHistory>(common);
    m_drafts = std::make_unique<SMSContentDrafts>(common);
    m_filter = std::make_unique<MemberMobileFilter>(common);
}

void MessagingModules::ShowSMSDialog(QWidget *)
{
    if (!m_smsDialog) {
        EnsureSMSData();
        TDMSys *s = m_modules.sys.get();
        Tdm_Common *c = m_modules.common.get();
        Tdm_CSSMS *sms = m_sms.get();
        Tfm_SMSOperateDlg3::Services w;
        w.sms = sms;
        w.history = m_history.get();
        w.drafts = m_drafts.get();
        w.Now = [s] { return s->GetNow(); };
        w.MobileSourceText = [](int index, int &kind, QString &text) { Tdm_Common::GetMobileSourceText(index, kind, text); };
        w.CollectMobiles = [c](int kind) { return c->CollectMemberMobiles(kind); };
        w.ResetLocalCopy = [c] { c->LocalCopyEnsured = false; };
        w.ChooseImportFile = [](QWidget *owner) {
            return QFileDialog::getOpenFileName(owner, QString(), QString(), QStringLiteral("电话号码列表文件(*.txt)"));
        };
        w.Wait = m_modules.cloudWait.get();
        w.ShowDayChanges = [sms](QWidget *owner) {
            Tfm_SMSAccountDayChangeDetails::ShowDetails(sms->dmd_AccountDayChangeDetails(), owner);
        };
        m_smsDialog = std::make_unique<Tfm_SMSOperateDlg3>(std::move(w));
    }
    m_smsDialog->ShowSMSDialog();
}

} // namespace quellix
