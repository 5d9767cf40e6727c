#pragma once

#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// Stores one edited per-item rule value of a job (-1: the shop's default)
// or an employee: a walk-in or designated commission, a cost, or a
// performance. A row that would hold nothing is deleted rather than kept,
// and a job's change can take the job's employees back to inheriting it; the
// row and the employees' adjustment are written together or not at all.
class ItemGainRuleSaver
{
public:
    struct Owner
    {
        bool employee = false;
        int id = 0;
    };
    struct Key
    {
        int itemId = 0;
        int operateId = 0;
        int operateId2 = 0;
        int billKind = 1;
        int cardTypeId = 0; // read as 0 for bill kind 1
    };

    ItemGainRuleSaver(DbConnection &db, Tdm_DAO &dao);

    // A commission entry; a rate outside 0..100 raises
    // "设置的“提成率”应在0~100%之间", a negative amount
    // "设置的“固定提成”数值有误". Nothing clears the slot.
    void SaveGain(Owner owner, Key key, bool designated, bool rate, std::optional<double> entry, bool sync);
    // A cost entry: "成本率的数值范围应该在0~100%之间", "固定成本数值有误".
    void SaveCost(Owner owner, Key key, bool rate, std::optional<double> entry, bool sync);
    // A performance entry: "业绩率数值有误", "固定业绩数值有误". 0 is a value.
    void SaveTurnover(Owner owner, Key key, bool designated, bool rate, std::optional<double> entry, bool sync);
    // Delete every commission rule, or every performance rule.
    void InitialiseGains();
    void InitialiseTurnover();

private:
    std::optional<int> findGainRow(Owner owner, const Key &key);
    int insertGainRow(Owner owner, const Key &key);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
};

} // namespace quellix
