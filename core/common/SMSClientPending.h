#pragma once

#include "ISMSClient.h"

namespace quellix {

// Stands in for the SMS client until the messaging module provides it: every
// call raises "功能尚未提供".
class SMSClientPending : public ISMSClient
{
public:
    bool LoggedIn() override;
    void RefreshAccountStatus() override;
    int AccountStatus() override;
    void SendSMS(const QString &categoryParam, const QStringList &mobiles, double &chargedPoints, int &sentCount,
                 const QString &content) override;
    static SMSClientPending &instance();
};

} // namespace quellix
