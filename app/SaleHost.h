#pragma once

#include "sale/ISaleHost.h"

namespace quellix {

class TDMSys;
class TDM_Model_SysUser;
class TDM_Thread;
class Tdm_Common;

// The cashier's data module's view of the program: the system module's clock,
// user, rights and codes, the common services' workstation, day rule and log,
// and the background workers' recalculation queue.
class SaleHost : public ISaleHost
{
public:
    SaleHost(TDMSys &sys, Tdm_Common &common, TDM_Model_SysUser &sysUser, TDM_Thread &thread)
        : m_sys(sys), m_common(common), m_sysUser(sysUser), m_thread(thread)
    {
    }

    QDateTime Now() override;
    int UserID() override;
    QString UserName() override;
    bool HasRight(const QString &right) override;
    int ShopID() override;
    int StationID() override;
    QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override;
    void SetBusinessDayRule(const BusinessDayRule &rule) override;
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &end) override;
    void Log(const QString &text) override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    TDM_Model_SysUser &m_sysUser;
    TDM_Thread &m_thread;
};

} // namespace quellix
