#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace quellix {

// What the business sheets read of the shop and the run beyond their own
// tables: the extra pay modes in list order, the shop's name, the owner's
// mobile number, the account-style switch, the business date and the
// logged-in user with the rights. Start-up implements it over the system
// and common modules; tests hand in fixed values.
class IBusinessSheetShop
{
public:
    struct ExtraPayMode
    {
        int payMode = 0;    // 21 ... 30
        QString name;
        bool show = false;
        bool canSale = false;
        bool canFund = false;
        bool canBack = false;
        bool isIncome = false;
    };

    virtual ~IBusinessSheetShop() = default;

    virtual QList<ExtraPayMode> ExtraPayModes() = 0;
    virtual QString ShopName() = 0;
    // Settings row 910; empty when not set.
    virtual QString BossMobile() = 0;
    // The run parameter EnableACNewStyle, read when a sheet opens.
    virtual bool NewAccountStyle() = 0;
    // The date of business now.
    virtual QDate BusinessDate() = 0;
    virtual QDateTime Now() = 0;
    // Whether the logged-in user holds the function's right (full or read-only).
    virtual bool HasRight(int functionId) = 0;
    virtual int UserID() = 0;
};

} // namespace quellix
