#include "SMSSendModules.h"

#include "ClientAccessModules.h"
#include "MemberModules.h"
#include "MessagingModules.h"
#include "StockModules.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/ProfileSetting.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "members/MemberSettings.h"
#include "members/TDM_Member.h"
#include "messaging/MemberMobileFilter.h"
#include "messaging/SMSContentDrafts.h"
#include "messaging/SMSSendHistory.h"
#include "messaging/TDM_SMSSendQueue.h"
#include "messaging/Tdm_CSSMS.h"
#include "messaging/ui/Tfm_GetMobileCodeSelectShop.h"
#include "messaging/ui/Tfm_SMSOperateDlg3.h"
#include "messaging/ui/TfrmNeedSMSSendQueue.h"
#include "remoteui/CloudTransferWaitAdapter.h"
#include "shell/TfrmMDIMain.h"
#include "shell/desk/TDM_Thread.h"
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

// What the SMS sending takes from the program. The reminder queue: the
// desk's figures and the member and stock sources. The SMS window: the
// business clock and the member numbers of the common module's collection.
// The send list: the system's sending wrapper. The member filter: the
// employees and service items it picks from.
class SMSSendHost : public TDM_SMSSendQueue::ISources,
                    public Tfm_SMSOperateDlg3::IShop,
                    public TfrmNeedSMSSendQueue::ISender,
                    public Tfm_FilteMemberMobileCode::ISources
{
public:
    SMSSendHost(const SMSSendModules::Modules &m, SMSSendModules &sending) : m_m(m), m_sending(sending) {}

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
    std::optional<QStringList> CollectMobiles(int kind) override
    {
        return m_m.common.CollectMemberMobiles(kind, m_sending, m_m.remoteCall);
    }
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
    SMSSendModules::Modules m_m;
    SMSSendModules &m_sending;
};

SMSSendModules::SMSSendModules(const Modules &modules) : m_modules(modules)
{
    TDMSys *s = &modules.sys;
    // The reminder queue over the desk's figures and the member and stock
    // sources.
    m_host = std::make_unique<SMSSendHost>(modules, *this);
    m_queue = std::make_unique<TDM_SMSSendQueue>(s->ADOConnSQL(), s->SystemProfile(), *m_host);

    // The send list, from the desk and by itself.
    TDM_SMSSendQueue *queue = m_queue.get();
    const std::unique_ptr<TfrmMDIMain> *mainWindow = &modules.mainWindow;
    QObject::connect(queue, &TDM_SMSSendQueue::AutoShowDue, queue, [this, queue, mainWindow] {
        TfrmNeedSMSSendQueue::AutoShowNeedSMSSendQueue(*queue, *m_host, mainWindow->get());
    });

    // The SMS window (the navigation page's "短信") with its history and
    // drafts, and the number collector's member filter and shop chooser.
    // Their shared connection opens on first use: opening it here would make
    // SQLite read the whole schema once more before the log-in window shows.
    Tfm_FilteMemberMobileCode::Services filter;
    filter.Wait = &modules.clientAccess.cloudWait();
    m_filterServices = filter;
    Tdm_CSSMS *sms = &modules.messaging.sms();
    QObject::connect(sms, &Tdm_CSSMS::AccountStatusChanged, queue, [this] {
        if (m_smsDialog)
            m_smsDialog->ShowAccountStatus();
    });
    QObject::connect(sms, &Tdm_CSSMS::LoginMessage, queue, [this](const QString &text) {
        if (m_smsDialog)
            m_smsDialog->ShowLoginMessage(text);
    });
}

void SMSSendModules::EnsureLocalCopy()
{
    m_modules.mirror.EnsureLocalCopy();
}

std::optional<QList<std::pair<QString, QString>>> SMSSendModules::FilterMembers()
{
    EnsureSMSData();
    m_filterServices.filter = m_filter.get();
    if (!Tfm_FilteMemberMobileCode::ShowFilter(m_filterServices, *m_host, m_modules.mainWindow.get()))
        return std::nullopt;
    return m_filter->SelectedNumbers();
}

std::optional<int> SMSSendModules::SelectShop(const QStringList &items, const QList<int> &shopIds)
{
    return Tfm_GetMobileCodeSelectShop::SelectShop(items, shopIds, m_modules.mainWindow.get());
}

SMSSendModules::~SMSSendModules()
{
    m_smsDialog.reset();
    m_filter.reset();
    m_drafts.reset();
    m_history.reset();
    m_queue.reset();
}

void SMSSendModules::Init()
{
    m_queue->Init();
    m_modules.thread.Remind().Init();
}

void SMSSendModules::ShowNeedSMSSendQueue(QWidget *parent)
{
    TfrmNeedSMSSendQueue::ShowNeedSMSSendQueue(*m_queue, *m_host, parent);
}

int SMSSendModules::UnsentSMSCount() { return m_queue->GetTotalUnsentCount(); }

void SMSSendModules::ArmSMSAutoShow() { m_queue->ArmAutoShow(); }

void SMSSendModules::EnsureSMSData()
{
    if (m_history)
        return;
    DbConnection &common = m_modules.common.CommonConnection();
    m_history = std::make_unique<SMSSendHistory>(common);
    m_drafts = std::make_unique<SMSContentDrafts>(common);
    m_filter = std::make_unique<MemberMobileFilter>(common);
}

void SMSSendModules::ShowSMSDialog(QWidget *)
{
    if (!m_smsDialog) {
        EnsureSMSData();
        Tfm_SMSOperateDlg3::Services w;
        w.sms = &m_modules.messaging.sms();
        w.history = m_history.get();
        w.drafts = m_drafts.get();
        w.Wait = &m_modules.clientAccess.cloudWait();
        m_smsDialog = std::make_unique<Tfm_SMSOperateDlg3>(std::move(w), *m_host);
    }
    m_smsDialog->ShowSMSDialog();
}

} // namespace quellix
