#pragma once

#include "ISaleClearing.h"
#include "IStockClearing.h"

#include <QDateTime>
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
// table as it was.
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

    // Raises the failure's text after rolling everything back.
    void CutData(const QDateTime &cut);

    // The backup proposed before a clearing: the backup folder + "Cut_" +
    // the business time as "yyyymmdd_HHNN" + ".mdbbkz" or ".mdbbak".
    static QString ProposedBackupPath(const QString &backupFolder, const QDateTime &businessTime, bool zipped);

private:
    void status(const QString &text) const;
    void saleAt(int position) const;
    void materialAt(int position, int maximum) const;

    DbConnection &m_db;
    DbLock &m_lock;
    ISaleClearing *m_sale;   // null: the sale module is missing
    IStockClearing *m_stock;   // null: the stock module is missing
};

} // namespace quellix
