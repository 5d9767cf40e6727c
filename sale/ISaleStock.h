#pragma once

#include <QString>

namespace quellix {

// What the cashier needs of stock: the product lines of a settled bill leave
// the stock, and a voided bill's stock bills are voided with it.
class ISaleStock
{
public:
    virtual ~ISaleStock() = default;

    // Books the product lines of a settled bill and of its merged children;
    // with an id below 1 the bill is found by its GUID. Raises
    // "结算失败,出库未完成!" when it cannot.
    virtual bool BookSaleBill(int billId, const QString &billGuid) = 0;
    // True unless the stock check is on and the product's stock is below the
    // quantity (bill kind 2 is a sale).
    virtual bool HasEnoughStock(int billKind, int productId, double quantity) = 0;
    // Voids every valid stock bill booked for that sale bill number; false at
    // the first one that cannot be voided.
    virtual bool RevokeBillsByOPKey(const QString &billCode) = 0;
};

} // namespace quellix
