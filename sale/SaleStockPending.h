#pragma once

#include "ISaleStock.h"

namespace quellix {

// Holds the stock module's place at the cashier until it is built: every
// call raises "功能尚未提供", so no bill is settled or voided while its
// products would silently stay in stock.
class SaleStockPending : public ISaleStock
{
public:
    bool BookSaleBill(int billId, const QString &billGuid) override;
    bool HasEnoughStock(int billKind, int productId, double quantity) override;
    bool RevokeBillsByOPKey(const QString &billCode) override;
};

} // namespace quellix
