// The member area's local side at start-up: the deposits' database, data
// access object, upload queue and card bookings handed to the member data
// layer, the member settings and money-query module, and the member facade.
#include "ProgramModules.h"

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
    TDM_Thread *t = thread.get();
    DaoCommonAdapter *dc = daoCommon.get();
    Tdm_RemoteSvr *r = remote.get();
    TDMSysWeb *w = web.get();

    memberBooking = std::make_shared<AccountMgrCardBooking>(*accountMgr);

    TDM_Model_Member::Rights rights;
    rights.purview = [s](int functionId) { return int(s->GetPurview(functionId)); };
    rights.userPurview = [s](int functionId, int userId) {
        return int(s->CheckPurview(QString::number(functionId), QString::number(userId)));
    };
    memberModel = std::make_shared<TDM_Model_Member>(s->ADOConnSQL(), s->SystemProfile(), rights);

    const auto queueBackCalc = [t](int group, const QDate &date) { t->QueueBackCalc(group, date); };
    TMemberController::Services services;
    services.Now = [s] { return s->GetNow(); };
    services.BusinessDate = [s] { return s->GetBusinessDate(); };
    services.RunParam = [s](const QString &name, const QString &defaultValue) {
        return s->GetRunParameter(name, defaultValue);
    };
    services.ShopName = [s] { return s->GetShopName(); };
    services.SendSMS = [w](const QStringList &mobiles, const QString &content, bool interactive, QString &outcome,
                           double &charged) { return w->SendSMS(mobiles, content, charged, outcome, interactive); };
    services.AddNotifySMSCount = [d = dao.get()](int cardId, int amount) { d->AddNotifySMSCount(cardId, amount); };
    services.PostWeixinMessage = [r](int kind, int id, const QString &content) { r->PostWeixinMessage(kind, id, content, false); };
    services.QueueBackCalc = queueBackCalc;
    memberController = std::make_shared<TMemberController>(*member, *memberModel, *memberBooking, services);
    giftCatalogue = std::make_unique<GiftCatalogue>(s->ADOConnSQL(), *memberController);
    WireDeskReminderCounts();

    TDM_Member::LocalData local;
    local.db = &s->ADOConnSQL();
    local.dao = dao.get();
    local.uploads = uploadQueue.get();
    local.booking = memberBooking.get();
    local.settings = &s->SystemProfile();
    local.UserID = [s] { return s->User().ID().toInt(); };
    local.StationID = [dc] { return dc->GetCurrentStationID(); };
    local.BusinessDate = [dc](const QDateTime &moment) { return dc->GetBusinessDate(moment); };
    local.QueueBackCalc = queueBackCalc;
    local.AddBackCalcTask = [t](int type, int data, const QDateTime &start, const QDateTime &end) {
        if (t->AddBackCalcTask)
            t->AddBackCalcTask(type, data, start, end);
    };
    TMemberController *c = memberController.get();
    local.CentOperate = [c](int kind, int cardId, const QString &cardNo, const QString &memberName,
                            const QString &cardTypeName, double amount, double pointsAfter) {
        return c->CentOperate(kind, cardId, cardNo, memberName, cardTypeName, amount, pointsAfter);
    };
    local.ShopName = [s] { return s->GetShopName(); };
    local.ShopTel = [s] { return s->GetShopLinkTel(); };
    local.ShopAddress = [s] { return s->GetShopAddress(); };
    local.PayModeName = [s](int payMode) { return s->GetPayModeName(payMode); };
    member->SetLocalData(std::move(local));
    member->LoadSettings();

    Tdm_Common *common = this->common.get();
    imageOperate = std::make_shared<Tdm_ImageOperate>(s->ADOConnSQL(), [common](const QString &text) { common->LogText(text); });
    imageOperate->Init(s->GetLocalImagePath(), s->CommandUrl(), 150, 200, 300, 400);
    // The customer screens: the editor, logs, reminders, weight-loss sheet
    // and consumption history, with the SMS send dialog every screen uses.
    memberRecords = std::make_shared<TDM_MemberRecords>(s->ADOConnSQL());
    auto forms = std::make_shared<MemberFormServices>();
    forms->member = member.get();
    forms->records = memberRecords.get();
    forms->images = imageOperate.get();
    forms->enroll = memberEnroll.get();
    forms->ShopID = [s] { return s->ShopID(); };
    forms->ShopName = [s] { return s->GetShopName(); };
    forms->UserName = [s] { return s->User().Name(); };
    forms->Now = [s] { return s->GetNow(); };
    forms->BusinessDate = [s] { return s->GetBusinessDate(); };
    forms->CanChangeMemberCode = [c] { return c->GetCreateCardCanChangeMemberCode(); };
    forms->CanUseEnroll = [s] { return s->CanUseEnroll(); };
    forms->WeightLossVisible = [s] { return s->GetMemberWeightLossVisible(); };
    forms->LocalImagePath = s->GetLocalImagePath();
    forms->CommandUrl = s->CommandUrl();
    forms->picture.Log = [common](const QString &text) { common->LogText(text); };
    forms->picture.GetRunParam = [common](const QString &name, const QString &defaultValue) {
        return common->GetRunParam(name, defaultValue);
    };
    forms->picture.SetRunParam = [common](const QString &name, const QString &value) {
        common->SetRunParam(name, QString(), value);
    };
    MemberRemindSMS::Screens smsScreens;
    smsScreens.ShowContent = [](QStringList &numbers, QString &content) {
        return TFrmSMSSendContent::Execute(QString(), numbers, content) == TFrmSMSSendContent::ResultOK;
    };
    smsScreens.ShowMessage = [](const QString &text) { MessageService::information(text, MessageService::hintCaption()); };
    smsScreens.Ask = [](const QString &text) {
        return MessageService::question(text, MessageService::hintCaption()) == MessageService::Answer::Yes;
    };
    // The SMS client is the messaging modules', wired before anything starts.
    forms->SendReminderSMS = [w, smsScreens](const QStringList &mobiles, const QString &content, bool interactive) {
        return MemberRemindSMS(*w->SMSClient, smsScreens).Send(mobiles, content, interactive);
    };
    forms->SendReminderSMSEdited = [w, smsScreens](const QStringList &mobiles, QString &content) {
        return MemberRemindSMS(*w->SMSClient, smsScreens).SendEdited(mobiles, content, true);
    };
    TDM_BaseData *items = baseData.get();
    forms->ItemCategories = [items](int kind, QStringList &names, QStringList &ids) {
        items->GetItemCategories(kind, names, ids);
    };
    forms->CategoryItems = [items](int categoryId, QStringList &names, QStringList &ids) {
        items->GetCategoryItems(categoryId, names, ids);
    };
    memberForms = forms;
    // The desk's reminder lists over the shop's member copy and sale bills.
    reminderLists = std::make_unique<MemberReminderLists>(s->ADOConnSQL());
    forms->reminderLists = reminderLists.get();
    forms->RemindMinBalance = [s] { return s->GetRemindMinBalance(); };
    forms->RemindMinTime = [s] { return s->GetRemindMinTime(); };
    forms->RemindNoSaleMinDay = [s] { return s->GetRemindNoSaleMinDay(); };
    forms->Trace = [s](const QString &line) { s->WriteLog(line); };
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
    // records; the extra records stand in.
    TDM_Member *dm = member.get();
    forms->Purview = [s](int functionId) { return int(s->GetPurview(functionId)); };
    forms->UserID = [s] { return s->User().ID(); };
    forms->NeedVerifyMemberCredit = [dm] { return dm->GetNeedVerifyMemberCredit(); };
    forms->GetRepaymentPrintBill = [c] { return c->GetMemberRepaymentPrintBill(); };
    forms->SetRepaymentPrintBill = [c](bool value) { c->SetMemberRepaymentPrintBill(value); };
    forms->WithdrawalBackCalc = [c](const QDate &date) { c->OnWithdrawalBackCalc(date); };
    forms->ShowCreditAccount = [pays = MakePayFormServices(*this)](int memberId, const QString &name, bool &print,
                                                                   bool repay, const auto &notice, QWidget *parent) {
        Tfm_MemberCreditAccountDetails::Execute(pays, memberId, print, name, notice, repay, parent);
    };
    systemWin->RegisterFunction(301, [forms](FunctionCall &call) {
        TfrmMemberList::Execute(*forms, call.parent);
        return true;
    });
    forms->SendSMS = [w](const QStringList &mobiles, const QString &content, bool interactive, QString &outcome) {
        double charged = 0;
        return w->SendSMS(mobiles, content, charged, outcome, interactive);
    };
    // The member card dialog: its card frame comes with the card issue
    // (CreateCardIssueModules); its package-card balance opens the balance
    // and time-item adjustment of the card accounts.
    forms->RunParam = [common](const QString &name, const QString &defaultValue) {
        return common->GetRunParam(name, defaultValue);
    };
    forms->SetRunParam = [common](const QString &name, const QString &value) {
        common->SetRunParam(name, QString(), value);
    };
    forms->DefCardEmpGainType = [s] { return s->GetDefCardEmpGainType(); };
    forms->ShowAccountBalance = [this, s, items](int cardId, bool newStyle, bool canEditMoney, bool canChange,
                                                 QWidget *parent) {
        AvailableCardAccountBalance::Services services;
        services.db = &s->ADOConnSQL();
        services.dao = dao.get();
        services.neighbours = availableCardNeighbours.get();
        Tfm_AvailableCardAccountBalance::Options options;
        options.newStyle = newStyle;
        options.canEditMoney = canEditMoney;
        options.operationsAllowed = canChange;
        // A time item may count any service item.
        options.ItemList = [items](QStringList &names, QList<int> &ids) {
            QStringList categories, categoryIds;
            items->GetItemCategories(0, categories, categoryIds);
            for (const QString &category : std::as_const(categoryIds)) {
                QStringList itemNames, itemIds;
                items->GetCategoryItems(category.toInt(), itemNames, itemIds);
                names << itemNames;
                for (const QString &id : std::as_const(itemIds))
                    ids << id.toInt();
            }
        };
        AvailableCardAccountBalance data(services, newStyle);
        Tfm_AvailableCardAccountBalance::ShowAccountBalance(data, options, cardId, parent);
    };
}

void ProgramModules::WireDeskReminderCounts()
{
    deskReminderCounts = std::make_unique<DeskReminderCounts>(*sys, *memberController);
    thread->Counts = deskReminderCounts.get();
}

} // namespace quellix
