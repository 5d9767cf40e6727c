#pragma once

#include "CardAndSaleGainList.h"
#include "CardOperateGainRecords.h"
#include "CardOperateGainRules.h"
#include "CategoryBandRules.h"
#include "EmployeeServerSync.h"
#include "EmployeeTurnoverTotals.h"
#include "ItemGainRows.h"
#include "ItemGainRuleSaver.h"
#include "ItemRuleCells.h"
#include "TurnoverBandRules.h"
#include "TurnoverCategoryGroups.h"
#include "TurnoverGainCalc.h"
#include "WageItemAmounts.h"

namespace quellix {

class DbConnection;
class Tdm_DAO;

// Opens the commission rule stores and sheet readers over the shop's
// database, so the editors and sheets work on them and never hold the
// connection themselves. Start-up owns one; tests build theirs.
class CommissionStores
{
public:
    CommissionStores(DbConnection &db, Tdm_DAO &dao);
    CommissionStores(const CommissionStores &) = delete;
    CommissionStores &operator=(const CommissionStores &) = delete;

    Tdm_DAO &Dao() const { return m_dao; }

    // The editors' rule stores, each a fresh one over the shop's database.
    TurnoverBandRules TurnoverBands() const { return TurnoverBandRules(m_db, m_dao); }
    CategoryBandRules CategoryBands(bool distSpecify, int turnoverMode = 0) const
    {
        return CategoryBandRules(m_db, m_dao, distSpecify, turnoverMode);
    }
    TurnoverCategoryGroups CategoryGroups() const { return TurnoverCategoryGroups(m_db, m_dao); }
    CardOperateGainRules CardOperateGains() const { return CardOperateGainRules(m_db, m_dao); }
    WageItemAmounts WageItems() const { return WageItemAmounts(m_db, m_dao); }
    ItemRuleCells ItemCells(bool hasDefault, bool turnoverFromOperate) const
    {
        return ItemRuleCells(m_db, hasDefault, turnoverFromOperate);
    }
    ItemGainRuleSaver ItemRuleSaver() const { return ItemGainRuleSaver(m_db, m_dao); }
    QList<ItemGainRows::Row> ItemRows() const { return ItemGainRows::Load(m_db); }

    // The sheets' readers on the window's thread.
    CardOperateGainRecords GainRecords() const { return CardOperateGainRecords(m_db); }
    EmployeeServerSync EmployeeSync() const { return EmployeeServerSync(m_db, m_dao); }
    EmployeeTurnoverTotals TurnoverTotals() const { return EmployeeTurnoverTotals(m_db); }

    // Called on a worker: each reads on a connection of the calling thread,
    // never on the one the window's thread is using.
    SheetRows FetchCardAndSaleGains(const CardAndSaleGainList::Filter &filter) const;
    SheetRows FetchCombinedTurnover(const EmployeeTurnoverTotals::Period &period, int jobId) const;
    EmployeeTurnoverTotals::ItemSheet FetchItemTurnover(const EmployeeTurnoverTotals::ItemFilter &filter) const;

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
};

} // namespace quellix
