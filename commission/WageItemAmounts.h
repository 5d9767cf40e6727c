#pragma once

#include "RuleOwners.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The amounts of the active wage items for each job and each employee. An
// employee without an amount of his own takes his job's, a job without one
// the item's; the wage sheet reads them in that order, and the editor shows
// what each row would take.
class WageItemAmounts
{
public:
    struct WageItem
    {
        int id = 0;
        QString name;
        std::optional<double> money;
    };
    using Owner = RuleOwners::Owner;
    struct Amount
    {
        std::optional<double> value;
        // Taken from the job or the item: the row has no amount of its own.
        bool inherited = false;
    };

    WageItemAmounts(DbConnection &db, Tdm_DAO &dao);
    WageItemAmounts(const WageItemAmounts &) = delete;
    WageItemAmounts &operator=(const WageItemAmounts &) = delete;

    // Active wage items, jobs, employees not deleted and every stored amount.
    void Load();
    const QList<WageItem> &Items() const { return m_items; }
    const QList<Owner> &Jobs() const { return m_owners.Jobs(); }
    // jobId 0: all employees.
    QList<Owner> Employees(int jobId = 0) const { return m_owners.Employees(jobId); }

    Amount JobAmount(int itemId, int jobId) const;
    Amount EmployeeAmount(int itemId, int employeeId) const;
    // Stores a job's amount (nothing: delete it). With unify, the job's
    // employees lose their own amounts of the item.
    void StoreJobAmount(int itemId, int jobId, std::optional<double> amount, bool unify);
    void StoreEmployeeAmount(int itemId, int employeeId, std::optional<double> amount);

private:
    using Key = std::pair<int, int>; // wage item, owner
    void loadAmounts();
    std::optional<double> itemMoney(int itemId) const;
    // An amount past the bound of wage amounts raises its refusal.
    static void refuseOutOfBound(std::optional<double> amount);
    void store(const QString &table, const QString &ownerColumn, int itemId, int ownerId,
               std::optional<double> amount, bool exists);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    QList<WageItem> m_items;
    RuleOwners m_owners;
    QMap<Key, std::optional<double>> m_jobAmounts;
    QMap<Key, std::optional<double>> m_employeeAmounts;
};

} // namespace quellix
