#pragma once

#include "items/ItemDefaults.h"

#include <QString>

namespace quellix {

class DbConnection;
class PickList;
class Tdm_DAO;

// Commission calculation modes (Empl_ItemGainCalcMode) with their eleven
// switches, and the mode of item categories and items, as the
// calculation-mode editor keeps them. Refusals raise the editor's texts.
class ItemGainCalcModeStore
{
public:
    // The switches of one mode as the calculation reads them: an empty flag
    // is off, an empty base or factor mode is 1.
    struct Params
    {
        int calcGainCate = 1;
        bool useItemOperateRate = false;
        bool fixGainBeforeCost = false;
        bool beforeCostGainInCost = false;
        bool calcTurnoverHasItemCost = false;
        int gainCalcBaseMode = 1;
        int costCalcBaseMode = 1;
        int turnoverCalcBaseMode = 1;
        int gainFactorMode = 1;
        bool fixGainNotMultiAmount = false;
        bool operator==(const Params &) const = default;
    };

    ItemGainCalcModeStore(DbConnection &db, Tdm_DAO &dao);

    QString NextModeCode();
    // The modes as "code.name", by code, with their ids.
    void Modes(PickList &list);
    int AppendMode(const QString &name, bool readOnly);
    // The mode and every category and item row naming it.
    void DeleteMode(int modeId, bool readOnly);

    // False when the mode does not exist.
    bool LoadParams(int modeId, Params &params);
    void SaveParams(int modeId, const Params &params);

    void InitialiseDefaults(bool readOnly);
    ItemDefaults &Defaults() { return m_defaults; }

private:
    DbConnection &m_db;
    Tdm_DAO &m_dao;
    ItemDefaults m_defaults;
};

} // namespace quellix
