#pragma once

#include "Tfm_PersGainSetting.h"

#include <QStringList>

#include <functional>

namespace quellix {

class CommissionStores;
class FunctionRegistry;

// What this folder's editors use, handed in by start-up.
struct CommissionServices
{
    CommissionStores *stores = nullptr;
    // The shop's card types as parameter strings (intID, vhrCode, vhrName,
    // intSaleType), the other shops' two kinds last.
    std::function<QStringList()> cardTypeList;
    // Employee setting 105: a job's change takes its employees along.
    std::function<bool()> readKeepInStep;
    std::function<void(bool)> writeKeepInStep;
    // Employee setting 111: a job's wage-item amount takes its employees along.
    std::function<bool()> readWageUnify;
    std::function<void(bool)> writeWageUnify;
    // The per-item editor (203): the shop's commission switches, and the
    // mode it closed in, kept for the next opening of this run (0 at first).
    std::function<Tfm_PersGainSetting::Options()> itemGainOptions;
    std::function<int()> readSettingMode;
    std::function<void(int)> writeSettingMode;
    // The turnover-band editors (206): per category (setting 109), tiered
    // (118), walk-in and designated apart (107), card bills apart (112), and
    // setting 106, a job's band change takes its employees along.
    std::function<bool()> turnoverPerCategory;
    std::function<bool()> turnoverTiered;
    std::function<bool()> distBillKind;
    std::function<bool()> distSpecify;
    std::function<bool()> readTurnoverSync;
    std::function<void(bool)> writeTurnoverSync;
};

// The per-item commission editor (203), the turnover-band editors (206), the card-operation commission editor (207) and the wage-item amounts of
// jobs and employees (211), registered with the dispatcher at start-up. A
// read-only right opens them read-only.
class CommissionForms
{
public:
    CommissionForms() = delete;
    static void Register(FunctionRegistry &systemWin, const CommissionServices &services);
};

} // namespace quellix
