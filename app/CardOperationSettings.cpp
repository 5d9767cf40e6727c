/*
 * Supplies the card-operation windows with pay modes, rights, print modes and card settings, each
 * read from its owning module at the moment of the call. Nothing is cached in this class.
 */
#include "CardOperationSettings.h"

#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "sale/SaleSettings.h"
#include "sale/TDM_Sale.h"

namespace quellix {

CardOperationSettings::CardOperationSettings(TDMSys &sys, Tdm_DAO &dao, TDM_Member &member, TDM_Sale &sale)
    : m_sys(sys), m_dao(dao), m_member(member), m_sale(sale)
{
}

bool CardOperationSettings::realPay(const char *name)
{
    // The parameter counts as on when its text is a number above 0. "1" gives true, while "0", a
    // missing value or a word such as "true" gives false, because toInt turns a word into 0.
    return m_sys.GetRunParameter(QLatin1String(name), QStringLiteral("0")).toInt() > 0;
}

void CardOperationSettings::DepositPayModes(PickList &list)
{
    m_dao.GetFundPayModeList(1, list, realPay("Alipay_CanRealPay"), realPay("WeiXin_CanRealPay"));
}

void CardOperationSettings::BillPayModes(PickList &list)
{
    // Bills use list 2 with both real-payment switches off, whatever the run parameters used for
    // deposits say.
    m_dao.GetFundPayModeList(2, list, false, false);
}

QString CardOperationSettings::PayModeName(int payMode)
{
    return m_sys.GetPayModeName(payMode);
}

bool CardOperationSettings::HasRight(int functionId)
{
    // Only the full level counts as holding the right; any lower level is answered with false.
    return m_sys.GetPurview(functionId) == plFull;
}

int CardOperationSettings::SaveMoneyPrintMode()
{
    return m_sys.ReadMemberSaveMoneyPrintMode();
}

int CardOperationSettings::WithdrawalPrintMode()
{
    return m_sys.ReadCardWithdrawalPrintMode();
}

bool CardOperationSettings::CanGiveJF()
{
    return m_member.GetCanGiveJFForSaveMoney();
}

bool CardOperationSettings::NeedPSWSafe()
{
    return m_member.GetNeedCardPSWSafe();
}

QString CardOperationSettings::DefaultCardPassword()
{
    return m_member.GetDefaultCardPassword();
}

bool CardOperationSettings::GainCanChangeTurnover()
{
    return m_sale.GetFlag(SaleSettings::MemberCardGainCanChangeTurnover);
}

} // namespace quellix
