#pragma once

#include "upload/ISaleUploadSession.h"

namespace quellix {

class TDMSys;
class Tdm_Common;

// An upload pass's view of the running program: the system module's shop,
// addresses, secrets, user and clock, and the common services' log.
class SaleUploadSession : public ISaleUploadSession
{
public:
    SaleUploadSession(TDMSys &sys, Tdm_Common &common) : m_sys(sys), m_common(common) {}

    int ShopId() override;
    QString UploadUrl() override;
    QString UploadKey() override;
    QString UserName() override;
    QDateTime Now() override;
    void Log(const QString &text) override;
    void TellShop(const QString &text) override;
    bool MayRelist() override;

private:
    TDMSys &m_sys;
    Tdm_Common &m_common;
};

} // namespace quellix
