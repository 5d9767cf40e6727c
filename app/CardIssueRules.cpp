#include "CardIssueRules.h"

#include "DaoCommonAdapter.h"
#include "ProgramModules.h"
#include "members/TMemberController.h"
#include "shell/TfrmInputPSW.h"
#include "shell/desk/TDM_Thread.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/sys/TDMSys.h"
#include "members/TDM_Member.h"
#include "staff/TDM_Employee.h"

namespace quellix {

MemberCardIssue::Settings CardIssueRules::Settings()
{
    TDMSys *s = m.sys.get();
    MemberCardIssue::Settings settings;
    settings.AmountsMayDiffer =
        s->GetRunParameter(QStringLiteral("CardFundCanRMoneyAMoneyNTS"), QStringLiteral("true")).compare(
            QStringLiteral("false"), Qt::CaseInsensitive)
        != 0;
    settings.NeedVerifyMemberCredit = m.member->GetNeedVerifyMemberCredit();
    settings.CreateCardGainBaseOFV = m.employee && m.employee->GetCreateCardGainBaseOFV();
    // Real-time wallet payments are taken only where the shop turned them on.
    settings.AlipayUsable = s->GetRunParameter(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    settings.WeChatUsable = s->GetRunParameter(QStringLiteral("WeiXin_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    return settings;
}

bool CardIssueRules::CanGiveJFForSaveMoney()
{
    return m.member->GetCanGiveJFForSaveMoney();
}

int CardIssueRules::DefCardEmpGainType()
{
    return m.sys->GetDefCardEmpGainType();
}

void CardIssueRules::FundModes(int cardTypeId, QStringList &names, QList<int> &ids)
{
    m.accountMgr->GetCardTypeFundModes(names, ids, cardTypeId);
}

void CardIssueRules::FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent,
                                     double &presentMoney, double &fundTotal, double &accountTotal)
{
    if (fundModeId > 0)
        m.accountMgr->GetFundModeDetails(fundModeId, lines, fundTotal, accountTotal);
    else
        m.accountMgr->GetDefaultFundModeDetails(cardTypeId, lines, presentCent, presentMoney, fundTotal, accountTotal);
}

QDateTime CardIssueRules::Now() { return m.sys->GetNow(); }

QDate CardIssueRules::BusinessDate(const QDateTime &moment) { return m.daoCommon->GetBusinessDate(moment); }

QString CardIssueRules::UserName() { return m.sys->User().Name(); }

int CardIssueRules::ShopID() { return m.sys->ShopID(); }

bool CardIssueRules::Authorise(const QString &rightName)
{
    TDMSys *s = m.sys.get();
    return TfrmInputPSW::Execute(
        m.shellServices, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
        11, QStringLiteral("管理员密码"), rightName);
}

void CardIssueRules::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m.thread->AddBackCalcTask(type, data, start, end);
}

QString CardIssueRules::SendDepositNotice(int billId)
{
    const int mode = m.memberController->GetSaveMoneySendSMSMode();
    QString message;
    m.memberController->SendSaveMoneyNotice(billId, mode == 1, mode == 0, message);
    return mode == 3 ? message : QString();
}

} // namespace quellix
