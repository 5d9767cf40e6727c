#pragma once

#include <QString>
#include <QStringList>

namespace quellix {

// What sending an SMS needs of the SMS client: its account status and the
// send itself. The messaging module implements it; tests hand in a fake.
class ISMSClient
{
public:
    virtual ~ISMSClient() = default;

    // Whether the client has logged in to the SMS service in this run.
    virtual bool LoggedIn() = 0;
    virtual void RefreshAccountStatus() = 0;
    // 0 not opened, 1 usable, 2 not usable.
    virtual int AccountStatus() = 0;
    // Raises the service's text when the send fails.
    virtual void SendSMS(const QString &categoryParam, const QStringList &mobiles, double &chargedPoints,
                         int &sentCount, const QString &content) = 0;
};

} // namespace quellix
