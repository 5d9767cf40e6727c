#pragma once

#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// An item an extra card account may pay for, with what the cashier and the
// price editor show of it.
struct ExtraAccountPayableItem
{
    int id = 0;
    int dataType = 0; // 0 services, 1 products
    int category = 0;
    QString code, name, categoryName, unit;
};

// The active items an extra account of category `cateId` may pay for, by
// code: matched by at least one allowed rule of Card_ExtraAccountLimitItems
// and by no forbidden one. `dataType` -1 and `category` 0 narrow nothing.
QList<ExtraAccountPayableItem> ExtraAccountPayableItems(DbConnection &db, int cateId, int dataType = -1, int category = 0);

} // namespace quellix
