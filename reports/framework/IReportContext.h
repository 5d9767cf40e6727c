#pragma once

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace quellix {

// What every report reads of the running system: the business clock, the
// shop and user printed on the sheet, and the user's right on a function.
// The system module implements it; start-up hands it to the report modules.
class IReportContext
{
public:
    virtual ~IReportContext() = default;

    virtual QDateTime Now() = 0;
    virtual QString ShopName() = 0;
    virtual QString UserName() = 0;
    // Raises "没有操作权限" when the current user may not run the function.
    virtual void NeedPurview(int functionId) = 0;
    // The extra pay modes (21-30) shown and usable for sales, in the shop's
    // order: mode and name.
    virtual QList<QPair<int, QString>> SaleExtraPayModes() = 0;
};

} // namespace quellix
