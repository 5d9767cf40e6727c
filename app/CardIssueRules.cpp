/*
 * Answers the card dialog's questions by asking the module that owns each answer, and carries out
 * what follows an issue: consent, recalculation and the deposit notice. It keeps no state of its
 * own beyond references, so each answer is fetched at the time of the call.
 */
#include "CardIssueRules.h"
#include "MemberModules.h"

#include "DaoCommonAdapter.h"
#include "shell/ShellServices.h"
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
    TDMSys *s = &m_sys;
    MemberCardIssue::Settings settings;
    // Only the word "false", in any case, forbids differing amounts; any other text, such as "0",
    // allows them.
    settings.AmountsMayDiffer =
        s->GetRunParameter(QStringLiteral("CardFundCanRMoneyAMoneyNTS"), QStringLiteral("true")).compare(
            QStringLiteral("false"), Qt::CaseInsensitive)
        != 0;
    settings.NeedVerifyMemberCredit = m_members.member().GetNeedVerifyMemberCredit();
    settings.CreateCardGainBaseOFV = m_employee.GetCreateCardGainBaseOFV();
    // Real-time wallet payments are taken only where the shop turned them on.
    settings.AlipayUsable = s->GetRunParameter(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    // A switch counts as on only for a number above 0; text such as "true" converts to 0 and
    // leaves the wallet off.
    settings.WeChatUsable = s->GetRunParameter(QStringLiteral("WeiXin_CanRealPay"), QStringLiteral("0")).toInt() > 0;
    return settings;
}

bool CardIssueRules::CanGiveJFForSaveMoney()
{
    return m_members.member().GetCanGiveJFForSaveMoney();
}

int CardIssueRules::DefCardEmpGainType()
{
    return m_sys.GetDefCardEmpGainType();
}

void CardIssueRules::FundModes(int cardTypeId, QStringList &names, QList<int> &ids)
{
    m_accounts.GetCardTypeFundModes(names, ids, cardTypeId);
}

void CardIssueRules::FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent,
                                     double &presentMoney, double &fundTotal, double &accountTotal)
{
    // With a chosen deposit mode, presentCent and presentMoney are not written, so the caller has
    // to set them beforehand. Without one, the card type's default mode fills all the outputs.
    if (fundModeId > 0)
        m_accounts.GetFundModeDetails(fundModeId, lines, fundTotal, accountTotal);
    else
        m_accounts.GetDefaultFundModeDetails(cardTypeId, lines, presentCent, presentMoney, fundTotal, accountTotal);
}

QDateTime CardIssueRules::Now() { return m_sys.GetNow(); }

QDate CardIssueRules::BusinessDate(const QDateTime &moment) { return m_daoCommon.GetBusinessDate(moment); }

QString CardIssueRules::UserName() { return m_sys.User().Name(); }

int CardIssueRules::ShopID() { return m_sys.ShopID(); }

bool CardIssueRules::Authorise(const QString &rightName)
{
    TDMSys *s = &m_sys;
    return TfrmInputPSW::Execute(
        m_shell, 1, 0, [s](int id, const QString &password) { return s->CheckUserPassword(QString::number(id), password); },
        11, QStringLiteral("管理员密码"), rightName);
}

void CardIssueRules::AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end)
{
    m_thread.AddBackCalcTask(type, data, start, end);
}

QString CardIssueRules::SendDepositNotice(int billId)
{
    // The mode becomes two flags: 1 gives true and false, 0 gives false and true, 2 and 3 give
    // false twice. Modes 2 and 3 differ only in that 3 returns the message to show.
    const int mode = m_members.controller().GetSaveMoneySendSMSMode();
    QString message;
    m_members.controller().SendSaveMoneyNotice(billId, mode == 1, mode == 0, message);
    return mode == 3 ? message : QString();
}

} // namespace quellix
