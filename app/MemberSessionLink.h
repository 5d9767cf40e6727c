#pragma once

#include "members/IMemberProgress.h"
#include "members/IMemberSession.h"

namespace quellix {

class TDMSys;
class TDM_Model_SysUser;
class Tdm_Common;

// The member data layer's session over the system and common modules, its
// waits on the system's wait window and its messages through the message
// service.
class MemberSessionLink : public IMemberSession, public IMemberProgress
{
public:
    MemberSessionLink(TDMSys &sys, Tdm_Common &common, TDM_Model_SysUser &sysUser)
        : m_sys(sys), m_common(common), m_sysUser(sysUser)
    {
    }
    MemberSessionLink(const MemberSessionLink &) = delete;
    MemberSessionLink &operator=(const MemberSessionLink &) = delete;

    int ShopID() override;
    QString UserName() override;
    QDateTime Now() override;
    int CodeLength(const QString &kind) override;
    QString RunParam(const QString &name) override;
    void SetRunParam(const QString &name, const QString &value) override;
    bool HasRight(const QString &right) override;
    void Log(const QString &text) override;

    void WaitShow(const QString &text) override;
    void WaitText(const QString &text) override;
    void WaitClose() override;
    void ShowMessage(const QString &text, const QString &caption) override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
    TDM_Model_SysUser &m_sysUser;
};

} // namespace quellix
