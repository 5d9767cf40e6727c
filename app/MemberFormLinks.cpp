#include "MemberFormLinks.h"
#include "MemberModules.h"

#include "PaymentModules.h"
#include "ProgramModules.h"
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

MemberFormLinks::MemberFormLinks(ProgramModules &modules) : m_m(modules) {}
MemberFormLinks::~MemberFormLinks() = default;

void MemberFormLinks::SetExtraRecords(const ExtraRecordServices &services)
{
    m_extra = std::make_unique<ExtraRecordServices>(services);
}

int MemberFormLinks::ShopID() { return m_m.sys->ShopID(); }
QString MemberFormLinks::ShopName() { return m_m.sys->GetShopName(); }
QString MemberFormLinks::UserID() { return m_m.sys->User().ID(); }
QString MemberFormLinks::UserName() { return m_m.sys->User().Name(); }
int MemberFormLinks::Purview(int functionId) { return int(m_m.sys->GetPurview(functionId)); }
QDateTime MemberFormLinks::Now() { return m_m.sys->GetNow(); }
QDate MemberFormLinks::BusinessDate() { return m_m.sys->GetBusinessDate(); }
void MemberFormLinks::Trace(const QString &line) { m_m.sys->WriteLog(line); }

bool MemberFormLinks::CanChangeMemberCode() { return m_m.members->controller().GetCreateCardCanChangeMemberCode(); }
bool MemberFormLinks::CanUseEnroll() { return m_m.sys->CanUseEnroll(); }
bool MemberFormLinks::WeightLossVisible() { return m_m.sys->GetMemberWeightLossVisible(); }
int MemberFormLinks::DefCardEmpGainType() { return m_m.sys->GetDefCardEmpGainType(); }
double MemberFormLinks::RemindMinBalance() { return m_m.sys->GetRemindMinBalance(); }
int MemberFormLinks::RemindMinTime() { return m_m.sys->GetRemindMinTime(); }
int MemberFormLinks::RemindNoSaleMinDay() { return m_m.sys->GetRemindNoSaleMinDay(); }
bool MemberFormLinks::NeedVerifyMemberCredit() { return m_m.members->member().GetNeedVerifyMemberCredit(); }
bool MemberFormLinks::GetRepaymentPrintBill() { return m_m.members->controller().GetMemberRepaymentPrintBill(); }
void MemberFormLinks::SetRepaymentPrintBill(bool value) { m_m.members->controller().SetMemberRepaymentPrintBill(value); }

// The SMS client is the messaging modules', wired before anything starts.
bool MemberFormLinks::SendReminder(const QStringList &mobiles, const QString &content, bool interactive)
{
    return MemberRemindSMS(*m_m.web->SMSClient, *this).Send(mobiles, content, interactive);
}

bool MemberFormLinks::SendReminderEdited(const QStringList &mobiles, QString &content)
{
    return MemberRemindSMS(*m_m.web->SMSClient, *this).SendEdited(mobiles, content, true);
}

bool MemberFormLinks::Send(const QStringList &mobiles, const QString &content, bool interactive, QString &outcome)
{
    double charged = 0;
    return m_m.web->SendSMS(mobiles, content, charged, outcome, interactive);
}

// A repayment books a withdrawal: the day's figures are counted again.
void MemberFormLinks::ShowCreditAccount(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                                        QWidget *parent)
{
    TMemberController *c = &m_m.members->controller();
    Tfm_MemberCreditAccountDetails::Execute(m_m.payments->Forms(), memberId, printBill, memberName,
                                            [c](const QDate &date) { c->OnWithdrawalBackCalc(date); }, canRepay, parent);
}

void MemberFormLinks::ShowExtraRecords(int memberId, QWidget *parent)
{
    TMemberController *c = &m_m.members->controller();
    ExtraRecordForms::ShowMemberExtraRecords(
        *m_extra, memberId, [c] { return c->GetExtraRecordDefaultCate(); },
        [c](int cate) { c->SetExtraRecordDefaultCate(cate); }, parent);
}

// The member card dialog hosts the card-issue frame, made with the card issue.
std::unique_ptr<IMemberCardFrame> MemberFormLinks::MakeCardFrame(QWidget *parent)
{
    return MemberCardFrameAdapter::Make(*m_m.cards->issueForms(), parent);
}

// The package-card balance opens the balance and time-item adjustment of
// the card accounts; the modules are read when the dialog opens.
void MemberFormLinks::ShowAccountBalance(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent)
{
    TDMSys *s = m_m.sys.get();
    TDM_BaseData *items = m_m.items ? &m_m.items->baseData() : nullptr;
    AvailableCardAccountBalance::Services services;
    services.db = &s->ADOConnSQL();
    services.dao = m_m.dao.get();
    services.neighbours = &m_m.cards->availableCards();
    Tfm_AvailableCardAccountBalance::Options options;
    options.newStyle = newStyle;
    options.canEditMoney = purview327;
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
}

// The reminder SMS asks and tells through the send dialog and the message
// service.
bool MemberFormLinks::ShowContent(QStringList &numbers, QString &content)
{
    return TFrmSMSSendContent::Execute(QString(), numbers, content) == TFrmSMSSendContent::ResultOK;
}

void MemberFormLinks::ShowMessage(const QString &text) { MessageService::information(text, MessageService::hintCaption()); }

bool MemberFormLinks::Ask(const QString &text)
{
    return MessageService::question(text, MessageService::hintCaption()) == MessageService::Answer::Yes;
}

void MemberFormLinks::ItemCategories(int kind, QStringList &names, QStringList &ids)
{
    m_m.items->baseData().GetItemCategories(kind, names, ids);
}

void MemberFormLinks::CategoryItems(int categoryId, QStringList &names, QStringList &ids)
{
    m_m.items->baseData().GetCategoryItems(categoryId, names, ids);
}

} // namespace quellix
