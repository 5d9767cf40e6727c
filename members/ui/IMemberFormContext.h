#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quellix {

// The shop, the user logged in and the business clock as the customer
// screens see them: who writes a record, where it belongs, what the user may
// open, and the trace lines of the slower lists. Start-up implements it over
// the system module; tests give a fixed shop and clock.
class IMemberFormContext
{
public:
    virtual ~IMemberFormContext() = default;

    virtual int ShopID() = 0;
    virtual QString ShopName() = 0;
    virtual QString UserID() = 0;
    virtual QString UserName() = 0;
    // The user's right on a function number, 0 when refused.
    virtual int Purview(int functionId) = 0;
    virtual QDateTime Now() = 0;
    virtual QDate BusinessDate() = 0;
    virtual void Trace(const QString &line) = 0;
};

} // namespace quellix
