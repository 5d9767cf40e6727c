#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace quellix {

// The system module: run parameters, the business clock, the user and his
// rights, the system switches and the log.
class ICashierSystem
{
public:
    virtual ~ICashierSystem() = default;
    virtual QString RunParam(const QString &name, const QString &defaultValue) = 0;
    // A run parameter read as a switch: "true" or "1" in any case.
    bool RunFlag(const QString &name, bool defaultValue)
    {
        const QString v = RunParam(name, defaultValue ? QStringLiteral("true") : QStringLiteral("false")).trimmed().toLower();
        return v == QLatin1String("true") || v == QLatin1String("1");
    }
    virtual QDateTime Now() = 0;
    virtual QDate BusinessDate() = 0;
    virtual int ShopID() = 0;
    virtual int UserID() = 0;
    virtual QString UserName() = 0;
    // A system profile switch by its row (924 DistCardType, 906 DistMember...).
    virtual bool SystemFlag(int row) = 0;
    // Whether the user holds a right, by the right's name.
    virtual bool HasRight(const QString &right) = 0;
    // The cashier's step trace, stamped by the window itself.
    virtual void Log(const QString &text) = 0;
    // Security events (the shared card password's uses and refusals), kept
    // whatever the log switch says; stamped by the log.
    virtual void SecurityLog(const QString &text) = 0;
};

} // namespace quellix
