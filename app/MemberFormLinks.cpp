/*
 * Gives the member screens one object to ask for shop and user data, rights, settings, SMS
 * sending, item lists and the dialogs of other modules. Plain questions go straight to the system
 * module, the member controller or the basic data. The dialog methods first gather the services
 * and callbacks the dialog needs, then open it. The member and card modules are reached through
 * pointers the constructor does not take, so these must be set before a method that uses them is
 * called.
 */
#include "MemberFormLinks.h"
#include "MemberModules.h"

#include "ItemModules.h"
#include "cards/ui/CardIssueFormServices.h"
#include "cards/ui/MemberCardFrameAdapter.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "chain_accounts/ui/Tfm_AvailableCardAccountBalance.h"
#include "core/common/TDMSysWeb.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_UploadRecords.h"
#include "items/TDM_BaseData.h"
#include "members/MemberRemindSMS.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "members/extra/ui/ExtraRecordForms.h"
#include "members/ui/TFrmSMSSendContent.h"
#include "payment/ui/Tfm_MemberCreditAccountDetails.h"
#include "CardModules.h"
#include "CardOperationNeighbours.h"
#include "CommonRemoteCallAdapter.h"

#include <QDomDocument>

namespace quellix {

MemberFormLinks::MemberFormLinks(TDMSys &sys, TDMSysWeb &web, Tdm_DAO &dao, ItemModules &items,
                                 const PayFormServices &payForms)
    : m_sys(sys), m_web(web), m_dao(dao), m_items(items), m_payForms(payForms)
{
}
MemberFormLinks::~MemberFormLinks() = default;

void MemberFormLinks::SetExtraRecords(const ExtraRecordServices &services)
{
    // Keeps its own copy of the service set, so the caller's may go. ShowExtraRecords dereferences
    // this copy without a test, so this call has to come first.
    m_extra = std::make_unique<ExtraRecordServices>(services);
}

int MemberFormLinks::ShopID() { return m_sys.ShopID(); }
QString MemberFormLinks::ShopName() { return m_sys.GetShopName(); }
QString MemberFormLinks::UserID() { return m_sys.User().ID(); }
QString MemberFormLinks::UserName() { return m_sys.User().Name(); }
int MemberFormLinks::Purview(int functionId) { return int(m_sys.GetPurview(functionId)); }
QDateTime MemberFormLinks::Now() { return m_sys.GetNow(); }
QDate MemberFormLinks::BusinessDate() { return m_sys.GetBusinessDate(); }
void MemberFormLinks::Trace(const QString &line) { m_sys.WriteLog(line); }

bool MemberFormLinks::CanChangeMemberCode() { return m_members->controller().GetCreateCardCanChangeMemberCode(); }
bool MemberFormLinks::CanUseEnroll() { return m_sys.CanUseEnroll(); }
bool MemberFormLinks::WeightLossVisible() { return m_sys.GetMemberWeightLossVisible(); }
int MemberFormLinks::DefCardEmpGainType() { return m_sys.GetDefCardEmpGainType(); }
double MemberFormLinks::RemindMinBalance() { return m_sys.GetRemindMinBalance(); }
int MemberFormLinks::RemindMinTime() { return m_sys.GetRemindMinTime(); }
int MemberFormLinks::RemindNoSaleMinDay() { return m_sys.GetRemindNoSaleMinDay(); }
bool MemberFormLinks::NeedVerifyMemberCredit() { return m_members->member().GetNeedVerifyMemberCredit(); }
bool MemberFormLinks::GetRepaymentPrintBill() { return m_members->controller().GetMemberRepaymentPrintBill(); }
void MemberFormLinks::SetRepaymentPrintBill(bool value) { m_members->controller().SetMemberRepaymentPrintBill(value); }

// The SMS client is the messaging modules', wired before anything starts.
bool MemberFormLinks::SendReminder(const QStringList &mobiles, const QString &content, bool interactive)
{
    // This object is handed over as the reminder's host too, so its questions and messages come
    // back to the methods further down. The reminder object lives for this one call.
    return MemberRemindSMS(*m_web.SMSClient, *this).Send(mobiles, content, interactive);
}

bool MemberFormLinks::SendReminderEdited(const QStringList &mobiles, QString &content)
{
    // The content is passed by reference so that the text as edited can reach the caller.
    return MemberRemindSMS(*m_web.SMSClient, *this).SendEdited(mobiles, content, true);
}

bool MemberFormLinks::Send(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome)
{
    double charged = 0;
    // The charged amount is required by the call but not passed on; the caller gets the success
    // flag and the outcome text.
    return m_web.SendSMS(mobiles, content, charged, outcome, interactive);
}

// A repayment books a withdrawal: the day's figures are counted again.
void MemberFormLinks::ShowCreditAccount(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                                        QWidget *parent)
{
    // The callback holds the controller's pointer, not this object, and recounts the date the
    // dialog hands it, which need not be today.
    TMemberController *c = &m_members->controller();
    Tfm_MemberCreditAccountDetails::Execute(m_payForms, memberId, printBill, memberName,
                                            [c](const QDate &date) { c->OnWithdrawalBackCalc(date); }, canRepay, parent);
}

void MemberFormLinks::ShowExtraRecords(int memberId, QWidget *parent)
{
    TMemberController *c = &m_members->controller();
    // The start category is given as a pair of callbacks, so it is read and stored in the
    // controller when the window asks, not fixed when it opens.
    ExtraRecordForms::ShowMemberExtraRecords(
        *m_extra, memberId, [c] { return c->GetExtraRecordDefaultCate(); },
        [c](int cate) { c->SetExtraRecordDefaultCate(cate); }, parent);
}

// The member card dialog hosts the card-issue frame, made with the card issue.
std::unique_ptr<IMemberCardFrame> MemberFormLinks::MakeCardFrame(QWidget *parent)
{
    // The issue forms must exist by now, as the pointer is followed without a test.
    return MemberCardFrameAdapter::Make(*m_cards->issueForms(), parent);
}

// The package-card balance opens the balance and time-item adjustment of
// the card accounts; the modules are read when the dialog opens.
void MemberFormLinks::ShowAccountBalance(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent)
{
    TDMSys *s = &m_sys;
    TDM_BaseData *items = &m_items.baseData();
    // The database, data access object and card neighbours are picked up at each opening, so the
    // dialog works with the modules as they are then.
    AvailableCardAccountBalance::Services services{
        .db = s->ADOConnSQL(), .dao = m_dao, .neighbours = m_cards->availableCards()};
    Tfm_AvailableCardAccountBalance::Options options;
    options.newStyle = newStyle;
    // Two separate permissions: purview327 governs editing the money, canChange the operations.
    // One can be granted without the other.
    options.canEditMoney = purview327;
    options.operationsAllowed = canChange;
    // A time item may count any service item.
    options.ItemList = [items](QStringList &names, QList<int> &ids) {
        // Names and ids are appended in step, so the same index in both lists means the same item.
        // Two categories with 2 items and 1 item add three names and three ids. The category names
        // are fetched only because the call returns them along with the ids.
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
    // The data takes the same newStyle as the options above; the two have to agree. It is a local
    // object, so it lasts only until this method returns.
    AvailableCardAccountBalance data(services, newStyle);
    Tfm_AvailableCardAccountBalance::ShowAccountBalance(data, options, cardId, parent);
}

// The reminder SMS asks and tells through the send dialog and the message
// service.
bool MemberFormLinks::ShowContent(QStringList &numbers, QString &content)
{
    // Only ResultOK counts as consent to send; any other way of closing the dialog gives false.
    return TFrmSMSSendContent::Execute(QString(), numbers, content) == TFrmSMSSendContent::ResultOK;
}

void MemberFormLinks::ShowMessage(const QString &text) { MessageService::information(text, MessageService::hintCaption()); }

bool MemberFormLinks::Ask(const QString &text)
{
    // Any answer but Yes is taken as a refusal.
    return MessageService::question(text, MessageService::hintCaption()) == MessageService::Answer::Yes;
}

void MemberFormLinks::ItemCategories(int kind, QStringList &names, QStringList &ids)
{
    m_items.baseData().GetItemCategories(kind, names, ids);
}

void MemberFormLinks::CategoryItems(int categoryId, QStringList &names, QStringList &ids)
{
    m_items.baseData().GetCategoryItems(categoryId, names, ids);
}

} // namespace quellix
