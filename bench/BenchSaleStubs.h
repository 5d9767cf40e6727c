#pragma once

#include "data_access/IUploadQueue.h"
#include "sale/ISaleStock.h"

namespace quellix::bench {

// Stock that always has enough and books everything: the cashier's own cost
// is measured, not the stock module's.
struct NoStock : ISaleStock
{
    bool BookSaleBill(int, const QString &) override { return true; }
    bool HasEnoughStock(int, int, double) override { return true; }
    bool RevokeBillsByOPKey(const QString &) override { return true; }
};

// An upload queue that drops what it is given.
struct NoQueue : IUploadQueue
{
    void Enqueue(const QString &, const QString &, int, int, bool) override {}
};

} // namespace quellix::bench
