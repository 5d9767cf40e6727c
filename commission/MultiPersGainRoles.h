#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace quellix {

// The split of one item's or one card operation's commission among up to
// three persons: a row per role with its employee and his commission, cost
// and performance parameters, each a rate or a fixed amount. It keeps no
// table of its own; the owner looks parameters up, computes the money and
// writes the rows through the slots.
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

    // (item id, role id or 0, second operation id, employee) -> the six
    // parameters; a value <= 0 is not set.
    std::function<std::array<double, ParamCount>(int itemId, int roleId, int operateId2, int employeeId)>
        OnGetPersonParams;
    // (role id or 0, employee) -> gain rate, fixed gain; only without OnGetPersonParams.
    std::function<std::pair<double, double>(int roleId, int employeeId)> OnGetGainParam;
    std::function<void(const SavedRole &)> OnSaveRole;
    // (record, role id or 0, employee, gain rate, fixed gain); only without OnSaveRole.
    std::function<void(int recordId, int roleId, int employeeId, double gainRate, double gainValue)> OnSaveGain;
    // One amount per row.
    std::function<QList<double>(const CalcInput &)> OnCalcTurnoverMoney;
    std::function<QList<double>(const CalcInput &)> OnCalcGainMoney;
    // Runs the writes of one save; the owner makes it one transaction so a
    // split is never left half written.
    std::function<void(const std::function<void()> &)> InTransaction;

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
    // Computes the money and hands every row with an employee to the owner.
    void SaveGainRoles();

    const QList<Role> &Roles() const { return m_roles; }
    bool Saved() const { return m_saved; }

private:
    QList<Role> m_roles;
    bool m_saved = false;
};

} // namespace quellix
