// The member area's local side at start-up: the deposits' database, data
// access object, upload queue and card bookings handed to the member data
// layer, the member settings and money-query module, and the member facade.
#include "ProgramModules.h"
#include "FingerprintModules.h"

#include "DaoCommonAdapter.h"
#include "chain_accounts/AccountMgrCardBooking.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/Tdm_UploadRecords.h"
#include "members/TDM_Member.h"
#include "members/TDM_Model_Member.h"
#include "members/TMemberController.h"
#include "DeskReminderCounts.h"
#include "cards/GiftCatalogue.h"
#include "members/MemberReminderLists.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "members/Tdm_ImageOperate.h"
#include "members/MemberRemindSMS.h"
#include "members/TDM_MemberRecords.h"
#include "members/ui/MemberFormServices.h"
#include "MemberFormLinks.h"
#include "MemberLinks.h"
#include "members/ui/MemberReminderScreens.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "members/ui/TfrmMemberByBirthday.h"
#include "PaymentModules.h"
#include "payment/ui/Tfm_MemberCreditAccountDetails.h"
#include "members/ui/TfrmMemberList.h"
#include "chain_accounts/ui/Tfm_AvailableCardAccountBalance.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "data_access/Tdm_UploadRecords.h"
#include "CommonRemoteCallAdapter.h"
#include "shell/TdmSystemWin.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "items/TDM_BaseData.h"
#include "shell/desk/DeskServices.h"
#include "remote/Tdm_RemoteSvr.h"
#include "shell/desk/TDM_Thread.h"

namespace quellix {

void ProgramModules::CreateMemberModules()
{
    TDMSys *s = sys.get();

    memberBooking = std::make_shared<AccountMgrCardBooking>(*accountMgr);

    memberLinks = std::make_unique<MemberLinks>(*this);
    MemberLinks *links = memberLinks.get();
    memberModel = std::make_shared<TDM_Model_Member>(s->ADOConnSQL(), s->SystemProfile(), links);

    TMemberController::Services services;
    services.day = links;
    services.shop = links;
    services.messages = links;
    services.recalc = links;
    memberController = std::make_shared<TMemberController>(*member, *memberModel, *memberBooking, services);
    giftCatalogue = std::make_unique<GiftCatalogue>(s->ADOConnSQL(), *memberController);
    WireDeskReminderCounts();

    TDM_Member::LocalData local;
    local.db = &s->ADOConnSQL();
    local.dao = dao.get();
    local.uploads = uploadQueue.get();
    local.booking = memberBooking.get();
    local.settings = &s->SystemProfile();
    local.day = links;
    local.recalc = links;
    local.points = memberController.get();
    local.billHeader = links;
    member->SetLocalData(std::move(local));
    member->LoadSettings();

    Tdm_Common *common = this->common.get();
    imageOperate = std::make_shared<Tdm_ImageOperate>(s->ADOConnSQL(), common);
    imageOperate->Init(s->GetLocalImagePath(), s->CommandUrl(), 150, 200, 300, 400);
    // The customer screens: the editor, logs, reminders, weight-loss sheet
    // and consumption history, with the SMS send dialog every screen uses.
    memberRecords = std::make_shared<TDM_MemberRecords>(s->ADOConnSQL());
    memberFormLinks = std::make_unique<MemberFormLinks>(*this);
    MemberFormLinks *formLinks = memberFormLinks.get();
    auto forms = std::make_shared<MemberFormServices>();
    forms->member = member.get();
    forms->records = memberRecords.get();
    forms->images = imageOperate.get();
    forms->enroll = fingerprint->memberEnroll().get();
    forms->context = formLinks;
    forms->settings = formLinks;
    forms->run = common;
    forms->sms = formLinks;
    forms->screens = formLinks;
    forms->items = formLinks;
    forms->LocalImagePath = s->GetLocalImagePath();
    forms->CommandUrl = s->CommandUrl();
    memberForms = forms;
    // The desk's reminder lists over the shop's member copy and sale bills.
    reminderLists = std::make_unique<MemberReminderLists>(s->ADOConnSQL());
    forms->reminderLists = reminderLists.get();
    // The birthday list (310, also the desk's birthday line) opens on the
    // birthday-reminder date.
    systemWin->RegisterFunction(310, [forms, c = memberController.get()](FunctionCall &call) {
        TfrmMemberByBirthday::ShowBirthdayList(*forms, c->GetBirthRemindDate().date(), call.parent);
        return true;
    });
    // The desk's reminder lines open the member module's reminder screens.
    memberReminders = std::make_unique<MemberReminderScreens>(forms, *memberController);
    desk->members = memberReminders.get();

    // The customer list (301) with its rights, credit repayment and extra
    // records.
    systemWin->RegisterFunction(301, [forms](FunctionCall &call) {
        TfrmMemberList::Execute(*forms, call.parent);
        return true;
    });
}

void ProgramModules::WireDeskReminderCounts()
{
    deskReminderCounts = std::make_unique<DeskReminderCounts>(*sys, *memberController);
    thread->Counts = deskReminderCounts.get();
}

} // namespace quellix
