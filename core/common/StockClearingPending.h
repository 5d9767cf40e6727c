#pragma once

#include "IStockClearing.h"

namespace quellix {

// Stands in for the stock module until it lands: every call raises
// "功能尚未提供", so a clearing rolls back instead of losing balances.
class StockClearingPending : public IStockClearing
{
public:
    bool IsProvided() const override { return false; }
    Balance GetProductBalance(int materialId, const QDateTime &at) override;
    void SetProductOpeningBalance(int materialId, const Balance &balance, const QDateTime &at) override;
    void SetBillAccountStart(const QString &billCode, const QDateTime &at) override;
    void ClearBillsBefore(const QDateTime &cut) override;
    static StockClearingPending &instance();
};

} // namespace quellix
