#pragma once

#include "cards/ui/CardIssueFormServices.h"

#include <memory>

namespace quellix {

class DaoCommonAdapter;
class MemberModules;
class TDMSys;
class TDM_Employee;
class TDM_Thread;
class Tdm_AccountMgr;
struct ShellServices;

// The card dialog's settings and deposit modes over the system module, the
// member and employee modules and the card-account client, and the issue's
// clock, user, consent, recalculation queue and deposit notice.
class CardIssueRules : public ICardIssueRules, public ICardIssueContext
{
public:
    CardIssueRules(TDMSys &sys, DaoCommonAdapter &daoCommon, MemberModules &members, Tdm_AccountMgr &accounts,
                   TDM_Thread &thread, ShellServices &shell, TDM_Employee &employee)
        : m_sys(sys), m_daoCommon(daoCommon), m_members(members), m_accounts(accounts), m_thread(thread), m_shell(shell),
          m_employee(employee)
    {
    }

    MemberCardIssue::Settings Settings() override;
    bool CanGiveJFForSaveMoney() override;
    int DefCardEmpGainType() override;
    void FundModes(int cardTypeId, QStringList &names, QList<int> &ids) override;
    void FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent, double &presentMoney,
                         double &fundTotal, double &accountTotal) override;

    QDateTime Now() override;
    QDate BusinessDate(const QDateTime &moment) override;
    QString UserName() override;
    int ShopID() override;
    // Any user holding the right may consent; the administrator (11) is
    // offered first.
    bool Authorise(const QString &rightName) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    // Setting 617: 1 the SMS editor first, 2 sent directly, 3 sent and its
    // outcome shown, 0 no SMS (the WeChat notice still goes).
    QString SendDepositNotice(int billId) override;

private:
    TDMSys &m_sys;
    DaoCommonAdapter &m_daoCommon;
    MemberModules &m_members;
    Tdm_AccountMgr &m_accounts;
    TDM_Thread &m_thread;
    ShellServices &m_shell;
    TDM_Employee &m_employee;
};

} // namespace quellix
