#pragma once

#include "core/data/SheetRows.h"

#include <functional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The twelve months of a year side by side: each employee's turnover
// ("员工每月业绩对比表") or the shop's sales of each item kind
// ("项目种类月营业额比较表"), with the year's total.
class MonthContrastSheet
{
public:
    enum Kind
    {
        Employees,
        ItemKinds
    };

    MonthContrastSheet(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

    // The rows without figures: employees not deleted (intID, vhrCode,
    // vhrName, intJobID) or active item kinds (intID, vhrCode, vhrName,
    // intParentID); then decTM_1 ... decTM_12 and decTMTotal.
    SheetRows List(Kind kind);
    static QString MonthField(int month);

    // Fills the given rows for the year; employees by the item kind chosen
    // (0 every kind). A month without sales stays empty and counts 0 in the
    // total. `step` is told each row done.
    void Extract(Kind kind, SheetRows &rows, const std::vector<std::size_t> &which, int year, int itemKind,
                 const std::function<void(int done)> &step = {});

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
};

} // namespace quellix
