#pragma once

#include "RuleOwners.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The card-issue and deposit commission rules of the card types, one row per
// card type and job or card type and employee. Every entered value is stored
// at once; an employee without a value of a kind inherits his job's pair, and
// a job's change can take its employees back into step with it.
class CardOperateGainRules
{
public:
    // The four value cells, in the editor's column order.
    enum class Value { CreateFixed = 0, CreateRate = 1, DepositFixed = 2, DepositRate = 3 };

    using Owner = RuleOwners::Owner;

    struct Cell
    {
        std::optional<double> value;
        // Shown from the employee's job: the employee has no value of the kind.
        bool inherited = false;
        // The card type maps this operation to a service item, whose rules
        // decide instead.
        bool mapped = false;
    };

    CardOperateGainRules(DbConnection &db, Tdm_DAO &dao);
    CardOperateGainRules(const CardOperateGainRules &) = delete;
    CardOperateGainRules &operator=(const CardOperateGainRules &) = delete;

    // Jobs, employees, card-type mappings and the rule rows.
    void Load();
    const QList<Owner> &Jobs() const { return m_owners.Jobs(); }
    // The employees not deleted; jobId 0 takes all.
    QList<Owner> Employees(int jobId = 0) const { return m_owners.Employees(jobId); }

    Cell Show(int cardTypeId, bool employeeMode, int ownerId, Value value) const;
    // Stores one entered value (nothing: clear). A negative value raises
    // "设置的提成参数数值有误" and changes nothing. With keepInStep, a job's
    // change deletes that card type's rows of the job's employees.
    void Store(int cardTypeId, bool employeeMode, int ownerId, Value value, std::optional<double> entered,
               bool keepInStep);
    // Deletes every rule row.
    void Initialise();

    static QString ColumnOf(Value value);

private:
    struct Rule
    {
        int id = 0;
        std::array<std::optional<double>, 4> values; // indexed by Value
    };
    using Key = std::pair<int, int>; // card type, owner
    void loadRules();
    const Rule *find(int cardTypeId, bool employeeMode, int ownerId) const;
    bool isMapped(int cardTypeId, Value value) const;

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    RuleOwners m_owners;
    QMap<int, std::pair<bool, bool>> m_mapped; // card type: issue, deposit
    QMap<Key, Rule> m_jobRules;
    QMap<Key, Rule> m_employeeRules;
};

} // namespace quellix
