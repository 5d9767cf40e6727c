#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

// The session the member data layer works for: the installation's shop, the
// operator of its bookings, the business clock, the numbering rules, the run
// values it reads, the user's named rights and the operation log (the shared
// card password's uses go there). Start-up implements it over the system
// and common modules; tests give a fixed shop and clock.
class IMemberSession
{
public:
    virtual ~IMemberSession() = default;

    virtual int ShopID() = 0;
    virtual QString UserName() = 0;
    virtual QDateTime Now() = 0;
    // The code length of a numbering rule ("顾客编码", "会员卡类型编码").
    virtual int CodeLength(const QString &kind) = 0;
    virtual QString RunParam(const QString &name) = 0;
    // Keeps a run value (an old plain shared card password replaced by its
    // hash).
    virtual void SetRunParam(const QString &name, const QString &value) = 0;
    virtual bool HasRight(const QString &right) = 0;
    virtual void Log(const QString &text) = 0;
};

} // namespace quellix
