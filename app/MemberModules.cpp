#include "MemberModules.h"

#include "DaoCommonAdapter.h"
#include "ExtraRecordLink.h"
#include "MemberFormLinks.h"
#include "MemberLinks.h"
#include "MemberSessionLink.h"

#include "cards/GiftCatalogue.h"
#include "chain_accounts/AccountMgrCardBooking.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "members/CardPasswordGuard.h"
#include "members/MemberReminderLists.h"
#include "members/TDM_Member.h"
#include "members/TDM_MemberRecords.h"
#include "members/TDM_Model_Member.h"
#include "members/TMemberController.h"
#include "members/Tdm_ImageOperate.h"
#include "members/extra/ui/ExtraRecordForms.h"
#include "members/ui/MemberFormServices.h"
#include "members/ui/MemberReminderScreens.h"
#include "members/ui/TfrmMemberByBirthday.h"
#include "members/ui/TfrmMemberList.h"
#include "shell/TdmSystemWin.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

MemberModules::MemberModules(const Neighbours &n)
{
    TDMSys &s = n.sys;
    // The member data layer: the shop, the operator, the business clock and
    // the numbering rules from the system module, its waits on the system's
    // wait window and its messages through the message service.
    m_session = std::make_unique<MemberSessionLink>(s, n.common, n.sysUser);
    // Before the cashier and the card windows, which both check through the
    // member layer; the counts live in the shop's database, so the mirror
    // while the service is down counts with them. Wrong passwords are
    // security events, logged whatever the switch says.
    TDMSys *sys = &s;
    m_passwordGuard = std::make_unique<CardPasswordGuard>(
        s.ADOConnSQL(), [sys] { return sys->GetNow(); }, [sys](const QString &text) { sys->WriteLog(text, 2); });
    m_member = std::make_unique<TDM_Member>(n.remote, *m_session, *m_session, *m_passwordGuard);

    // The deposits book their cards on the card-account client.
    m_booking = std::make_unique<AccountMgrCardBooking>(n.accounts);
    m_links = std::make_unique<MemberLinks>(s, n.daoCommon, n.web, n.dao, n.remote, n.thread);
    MemberLinks *links = m_links.get();
    m_model = std::make_unique<TDM_Model_Member>(s.ADOConnSQL(), s.SystemProfile(), links);

    TMemberController::Services services;
    services.day = links;
    services.shop = links;
    services.messages = links;
    services.recalc = links;
    m_controller = std::make_shared<TMemberController>(*m_member, *m_model, *m_booking, services);
    m_gifts = std::make_unique<GiftCatalogue>(s.ADOConnSQL(), *m_controller);

    TDM_Member::LocalData local;
    local.db = &s.ADOConnSQL();
    local.dao = &n.dao;
    local.uploads = &n.uploads;
    local.booking = m_booking.get();
    local.settings = &s.SystemProfile();
    local.day = links;
    local.recalc = links;
    local.points = m_controller.get();
    local.billHeader = links;
    m_member->SetLocalData(std::move(local));
    m_member->LoadSettings();

    m_images = std::make_unique<Tdm_ImageOperate>(s.ADOConnSQL(), &n.common);
    // The image server takes commands from the shop by the key its sale data goes up with.
    m_images->SetShop(s.ShopID(), s.GetSecrets().value(QStringLiteral("UpLoadKey"), QString()));
    m_images->Init(s.GetLocalImagePath(), s.CommandUrl(), 150, 200, 300, 400);
    // The customer screens: the editor, logs, reminders, weight-loss sheet
    // and consumption history, with the SMS send dialog every screen uses.
    m_records = std::make_unique<TDM_MemberRecords>(s.ADOConnSQL());
    // The desk's reminder lists over the shop's member copy and sale bills.
    m_reminderLists = std::make_unique<MemberReminderLists>(s.ADOConnSQL());
    MemberFormLinks &formLinks = n.formLinks;
    auto forms = std::make_shared<MemberFormServices>(MemberFormServices{
        .member = *m_member,
        .records = *m_records,
        .images = *m_images,
        .enroll = n.enroll,
        .reminderLists = *m_reminderLists,
        .context = formLinks,
        .settings = formLinks,
        .run = n.common,
        .sms = formLinks,
        .screens = formLinks,
        .items = formLinks,
        .LocalImagePath = s.GetLocalImagePath(),
        .CommandUrl = s.CommandUrl(),
    });
    m_forms = forms;
    // The birthday list (310, also the desk's birthday line) opens on the
    // birthday-reminder date.
    n.systemWin.RegisterFunction(310, [forms, c = m_controller.get()](FunctionCall &call) {
        TfrmMemberByBirthday::ShowBirthdayList(*forms, c->GetBirthRemindDate().date(), call.parent);
        return true;
    });
    // The desk's reminder lines open the member module's reminder screens.
    m_reminders = std::make_unique<MemberReminderScreens>(forms, *m_controller);

    // The customer list (301) with its rights, credit repayment and extra
    // records.
    n.systemWin.RegisterFunction(301, [forms](FunctionCall &call) {
        TfrmMemberList::Execute(*forms, call.parent);
        return true;
    });

    // The shop's extra records (613) over the generic remote call and the
    // member pictures' store.
    m_extraRecords = std::make_unique<ExtraRecordLink>(n.remoteCall, *m_images, s, n.dao);
    ExtraRecordServices extra;
    extra.host = m_extraRecords.get();
    extra.run = &n.common;
    ExtraRecordForms::Register(n.systemWin, extra);
    // The member list's extra records: the same window for one member.
    n.formLinks.SetExtraRecords(extra);
}

// The shell's workers, whose reminder counts read the member service, are
// gone before this (the desk reaches the screens only while this lives); the screens and the facade go before the
// data layer they call.
MemberModules::~MemberModules() = default;

} // namespace quellix
