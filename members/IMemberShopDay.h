#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quellix {

// The business day the member layer books in: the business clock, the day a
// moment belongs to, the run values it reads, and the user and workstation
// a bill is written by. Start-up implements it over the system and common
// modules; tests give a pinned clock.
class IMemberShopDay
{
public:
    virtual ~IMemberShopDay() = default;

    virtual QDateTime Now() = 0;
    // The business day of the business clock.
    virtual QDate BusinessDate() = 0;
    // The business day a moment belongs to (the shop's day may end after midnight).
    virtual QDate BusinessDateOf(const QDateTime &moment) = 0;
    virtual QString RunParam(const QString &name, const QString &defaultValue) = 0;
    // The logged-in user's intID and this workstation.
    virtual int UserID() = 0;
    virtual int StationID() = 0;
};

} // namespace quellix
