#pragma once

#include "ISaleClearing.h"
#include "IStockClearing.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include "core/tools/Hook.h"

namespace quellix {

class DbConnection;
class DbLock;

// The work of "数据截断": deletes cashier and stock bills dated up to and
// including a cut-off time, after writing the numbering bases and opening
// balances that let numbering and stock go on. Everything runs in one
// transaction under the database lock, so a failure anywhere leaves every
// table as it was; the transaction runs on a thread of its own, over that
// thread's connection, while the caller's events turn.
class TDataClearing
{
public:
    // Without a sale or a stock module (null) a clearing is refused.
    TDataClearing(DbConnection &db, DbLock &lock, ISaleClearing *sale = nullptr, IStockClearing *stock = nullptr);

    // Status texts and the two progress bars (position, maximum), to the
    // clearing window while it clears.
    Hook<void(const QString &)> OnStatus{"TDataClearing::OnStatus", HookUse::Listener};
    Hook<void(int position, int maximum)> OnSaleProgress{"TDataClearing::OnSaleProgress", HookUse::Listener};
    Hook<void(int position, int maximum)> OnMaterialProgress{"TDataClearing::OnMaterialProgress", HookUse::Listener};

    // Empty when the sale and stock parts a clearing needs are both there;
    // otherwise the text that refuses the clearing, naming what is missing.
    QString MissingPartsText() const;

    // Raises the failure's text after rolling everything back. The hooks
    // are called on the caller's thread, between turns of its event loop.
    void CutData(const QDateTime &cut);

    // Bills a delete step takes at a time.
    static constexpr int kBatchBills = 2000;
    // Calls `batch` for each run of keys (after, upTo] of the bills
    // `billIds` selects ("select intID from T where <date><=?", bound to
    // `cut`), in key order, at most kBatchBills bills a run.
    static void ForBillBatches(DbConnection &db, const QString &billIds, const QDateTime &cut,
                               const std::function<void(qint64 after, qint64 upTo)> &batch);

    // The backup proposed before a clearing: the backup folder + "Cut_" +
    // the business time as "yyyymmdd_HHNN" + ".mdbbkz" or ".mdbbak".
    static QString ProposedBackupPath(const QString &backupFolder, const QDateTime &businessTime, bool zipped);

private:
    void cutOn(DbConnection &db, const QDateTime &cut, const QString &addCode,
               const std::function<void(std::function<void()>)> &post,
               const std::function<QList<IStockClearing::Balance>(const QList<int> &)> &balancesOf) const;
    void status(const QString &text) const;
    void saleAt(int position) const;
    void materialAt(int position, int maximum) const;

    DbConnection &m_db;
    DbLock &m_lock;
    ISaleClearing *m_sale;   // null: the sale module is missing
    IStockClearing *m_stock;   // null: the stock module is missing
};

} // namespace quellix
