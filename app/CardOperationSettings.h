#pragma once

#include "cards/CardOperationServices.h"

namespace quellix {

class TDMSys;
class TDM_Member;
class TDM_Sale;
class Tdm_DAO;

// The card-operation windows' pay modes, settings and rights as the program
// keeps them: the system's run parameters, rights and print modes, the data
// access object's pay-mode lists, the member module's card settings and the
// sale settings.
class CardOperationSettings : public ICardPayModes, public ICardOperationSettings
{
public:
    CardOperationSettings(TDMSys &sys, Tdm_DAO &dao, TDM_Member &member, TDM_Sale &sale);

    void DepositPayModes(PickList &list) override;
    void BillPayModes(PickList &list) override;
    QString PayModeName(int payMode) override;

    bool HasRight(int functionId) override;
    int SaveMoneyPrintMode() override;
    int WithdrawalPrintMode() override;
    bool CanGiveJF() override;
    bool NeedPSWSafe() override;
    QString DefaultCardPassword() override;
    bool GainCanChangeTurnover() override;

private:
    bool realPay(const char *name);

    TDMSys &m_sys;
    Tdm_DAO &m_dao;
    TDM_Member &m_member;
    TDM_Sale &m_sale;
};

} // namespace quellix
