#include "CardIssueRules.h"

#include "ProgramModules.h"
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

} // namespace quellix
