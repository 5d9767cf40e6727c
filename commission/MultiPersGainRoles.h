#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace quellix {

// The split of one item's or one card operation's commission among up to
// three persons: a row per role with its employee and his commission, cost
// and performance parameters, each a rate or a fixed amount. It keeps no
// table of its own; its owner looks parameters up, computes the money and
// writes the rows.
class MultiPersGainRoles
{
public:
    enum Param { GainRate = 0, GainValue, CostRate, CostValue, TurnoverRate, TurnoverValue, ParamCount };
    using Params = std::array<std::optional<double>, ParamCount>;

    struct Role
    {
        int kind = 0;
        bool hasRole = false;
        QString role;
        std::optional<int> itemId;
        std::optional<int> operateId2;
        double operateRate = 100;
        bool beforeCostGain = false;
        std::optional<int> employeeId;
        Params params;
        Params refs;
        double gainMoney = 0;
        double turnoverMoney = 0;

        int roleId() const { return hasRole ? kind : 0; }
        // A parameter that differs from what was looked up or loaded.
        bool changed(Param p) const { return params[p] != refs[p]; }
    };

    // What a role writer receives.
    struct SavedRole
    {
        int recordId = 0;
        std::optional<int> itemId;
        int roleId = 0;
        std::optional<int> operateId2;
        QString roleName;
        int employeeId = 0;
        double baseMoney = 0;
        double operateRate = 100;
        std::array<double, ParamCount> params{};
        double gainMoney = 0;
        double turnoverMoney = 0;
        bool beforeCostGain = false;
    };

    // The arrays the calculators take, in row order, nulls as 0.
    struct CalcInput
    {
        int calcMode = 0;
        double beforeDiscount = 0;
        double discount = 0;
        double amount = 0;
        double amount2 = 0;
        QList<double> operateRates, gainRates, gainValues, costRates, costValues, turnoverRates, turnoverValues;
        QList<double> turnoverMoney;
        QList<bool> beforeCostGain;
        double quantity = 1;
        double factor = 1;
        double coefficient = 1;
    };

    // What a look-up of a role's employee gives: the six parameters (a value
    // <= 0 is not set), or, for an owner that keeps only the commission,
    // the gain rate and fixed gain as they are, the other four untouched.
    struct ParamLookUp
    {
        std::array<double, ParamCount> values{};
        bool gainPairOnly = false;
    };

    // The owner of a split looks parameters up, computes the money and
    // writes the rows; the split keeps no table of its own.
    class IOwner
    {
    public:
        virtual ~IOwner() = default;
        virtual ParamLookUp LookUpParams(int itemId, int roleId, int operateId2, int employeeId) = 0;
        // One amount per row.
        virtual QList<double> CalcTurnoverMoney(const CalcInput &input) = 0;
        virtual QList<double> CalcGainMoney(const CalcInput &input) = 0;
        virtual void SaveRole(const SavedRole &role) = 0;
        // Runs the writes of one save as one transaction, so a split is
        // never left half written.
        virtual void WriteInTransaction(const std::function<void()> &write) = 0;
    };

    // Without an owner nothing is looked up, computed or written.
    void SetOwner(std::shared_ptr<IOwner> owner) { m_owner = std::move(owner); }
    IOwner *Owner() const { return m_owner.get(); }

    int RecordID = 0;
    double BaseMoney = 0;

    // Descriptors are parameter strings (ItemID, ID, OperateID, OperateID2,
    // Rate, BeforeCostGain, Name); none gives the three default slots.
    void LoadGainRoles(const QStringList &descriptors);
    // Employees and parameters of the recorded persons, matched by role.
    void LoadPersonValues(const QStringList &persons);
    // Chooses (or, with nothing, clears) a role's employee and looks his
    // parameters up.
    void SetEmployee(int row, std::optional<int> employeeId);
    // An edited parameter: raises the refusal for a value out of range; an
    // accepted value clears the other of its pair.
    void SetParam(int row, Param param, std::optional<double> value);
    // What was typed in a parameter's cell: empty clears it, anything but a
    // figure is refused in the parameter's own words.
    void SetParamText(int row, Param param, const QString &text);
    // Computes the money and hands every row with an employee to the owner.
    void SaveGainRoles();

    const QList<Role> &Roles() const { return m_roles; }
    bool Saved() const { return m_saved; }

private:
    std::shared_ptr<IOwner> m_owner;
    QList<Role> m_roles;
    bool m_saved = false;
};

} // namespace quellix
