#pragma once

namespace quellix {

// What the item list asks of the stock module: to rebuild one product's
// stock movements and balance from its stock bills.
class IProductStock
{
public:
    virtual ~IProductStock() = default;

    virtual void RebuildProductStock(int productId) = 0;
};

} // namespace quellix
