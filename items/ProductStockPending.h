#pragma once

#include "items/IProductStock.h"

namespace quellix {

// Holds the stock module's place until it is built: a rebuild raises
// "功能尚未提供", so the item list says so instead of claiming success.
class ProductStockPending : public IProductStock
{
public:
    void RebuildProductStock(int productId) override;
    static ProductStockPending &instance();
};

} // namespace quellix
