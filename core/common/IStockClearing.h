#pragma once

#include <QDateTime>
#include <QString>

namespace quellix {

class DbConnection;

// What clearing old stock data needs of the stock module: balances become
// opening balances, bill numbering continues, and the stock bills go.
// The reads run on the main connection, on the clearing's caller's thread;
// the writes on the connection they are given, the clearing's own thread's,
// inside its transaction.
class IStockClearing
{
public:
    struct Balance
    {
        double quantity = 0;
        double costPrice = 0;
        double money = 0;
    };

    virtual ~IStockClearing() = default;

    // False for a module that cannot clear stock, so a clearing can refuse
    // before it costs a backup.
    virtual bool IsProvided() const { return true; }

    virtual Balance GetProductBalance(int materialId, const QDateTime &at) = 0;
    virtual void SetProductOpeningBalance(DbConnection &db, int materialId, const Balance &balance, const QDateTime &at) = 0;
    virtual void SetBillAccountStart(DbConnection &db, const QString &billCode, const QDateTime &at) = 0;
    // Deletes the stock bills, their lines, their first-in first-out links
    // and the stock-taking bills dated up to and including `cut`.
    virtual void ClearBillsBefore(DbConnection &db, const QDateTime &cut) = 0;
};

} // namespace quellix
