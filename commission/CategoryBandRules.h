#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <optional>
#include <tuple>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// The turnover-band commission per category: for a job or one of its
// employees, per category, bill kind and band, a cost rate and a rate or a
// fixed amount for walk-in and designated customers. Categories are the
// turnover statistics categories once the shop has one, else the item
// categories. A value not set shows what the owner inherits: an employee
// his job's category rule, then the whole-turnover rules.
class CategoryBandRules
{
public:
    enum Component { CostRate = 0, WalkInRate, WalkInFixed, DesignatedRate, DesignatedFixed };
    struct Slot
    {
        int categoryId = 0;
        int billKind = 1;
        double begin = 0;
        double end = 0;
        Component component = WalkInRate;
    };
    struct Cell
    {
        std::optional<double> value;
        bool inherited = false;
    };

    // turnoverMode 0: the plain category rules (no mode); 1 money bands,
    // 2 customer-count bands of the tiered rules.
    CategoryBandRules(DbConnection &db, Tdm_DAO &dao, bool distSpecify, int turnoverMode = 0);

    // The category mode and the values of both tables.
    void Load();
    void SetTurnoverMode(int mode);
    int TurnoverMode() const { return m_turnoverMode; }
    // Statistics categories exist: rules are kept by them.
    bool StatisticsMode() const { return m_statistics; }

    // The active categories an editor page lists, by code: the statistics
    // categories, else the service (page 1) or product (page 2) categories.
    struct Category
    {
        int id = 0;
        QString code;
        QString name;
    };
    QList<Category> Categories(bool statistics, int page) const;

    // A band of one category in the tiered rules; limits as entered.
    struct BandRow
    {
        int categoryId = 0;
        double begin = 0;
        double end = 0;
        QString text; // "1000~2000"
    };
    // The tiered bands of a job (employeeId 0) or of an employee and his job,
    // in the page's turnover mode, ordered by their text.
    QList<BandRow> BandRows(int jobId, int employeeId, bool distBillKind) const;
    // Deletes every tiered rule of a turnover mode; the money mode takes
    // the rules without a mode with it.
    void Initialise(int turnoverMode);

    // employeeId 0: the job itself.
    Cell Show(int jobId, int employeeId, const Slot &slot) const;
    // A typed value (nothing: cleared). With sync a job's change first takes
    // the same component of its employees back to inheriting it.
    void Store(int jobId, int employeeId, const Slot &slot, std::optional<double> entry, bool sync);

private:
    struct Values
    {
        QVariant type, value, typeA, valueA, costRate;
    };
    // owner kind (0 job, 1 employee), owner, category, bill kind, begin, end
    using Key = std::tuple<int, int, int, int, double, double>;
    QString rowsCondition() const;
    // A row's answer to a slot: nothing when the row holds nothing of the
    // component, else the value (or blank: a value of the other kind).
    std::optional<std::optional<double>> answer(const Key &key, Component component) const;
    Component pairOf(Component c) const;

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    bool m_distSpecify;
    int m_turnoverMode;
    bool m_statistics = false;
    QMap<Key, Values> m_values;
    QMap<int, int> m_jobOf;
};

} // namespace quellix
