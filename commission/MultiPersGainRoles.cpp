/*
 * Keeps one row per role of a shared commission and takes it from parameter strings to saved rows.
 * LoadGainRoles comes first, since the other methods address its rows by index or match against
 * them; LoadPersonValues or SetEmployee then fills in people and parameters, and SetParam applies
 * edits. SaveGainRoles has the owner compute performance money, then commission money, and write
 * the rows in one transaction. RecordID and BaseMoney must be set before saving.
 */
#include "MultiPersGainRoles.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <cmath>

namespace quellix {

namespace {

QString roleParam(const QString &params, const char *name)
{
    return Tvx_StrTools::GetParamValue(params, QString::fromLatin1(name)).trimmed();
}

std::optional<double> optionalNumber(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toDouble();
}

bool truthy(const QString &text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1")
           || text == QLatin1String("-1");
}

// The refusal of each parameter when it is out of range.
const char *const kParamRefusals[] = {"提成率数值有误", "固定提成数值有误", "成本率数值有误",
                                      "固定成本数值有误", "业绩率数值有误", "固定业绩数值有误"};

} // namespace

void MultiPersGainRoles::LoadGainRoles(const QStringList &descriptors)
{
    m_saved = false;
    m_roles.clear();
    if (descriptors.isEmpty()) {
        const char *const captions[] = {"第①提成", "第②提成", "第③提成"};
        for (int i = 0; i < 3; ++i) {
            Role role;
            // hasRole stays false, so roleId() is 0, while kind 1 to 3 still lets LoadPersonValues
            // match a recorded OperateID to its slot.
            role.kind = i + 1;
            role.role = QString::fromUtf8(captions[i]);
            m_roles.append(role);
        }
        return;
    }
    for (const QString &d : descriptors) {
        Role role;
        const QString item = roleParam(d, "ItemID");
        if (!item.isEmpty())
            role.itemId = item.toInt();
        const QString id = roleParam(d, "ID");
        // An ID alone fixes the role; OperateID, OperateID2, Rate and BeforeCostGain are then not
        // read and keep the Role defaults.
        if (!id.isEmpty()) {
            role.kind = id.toInt();
            role.hasRole = true;
        } else {
            const QString operate = roleParam(d, "OperateID");
            role.hasRole = !operate.isEmpty();
            // Without an operation the row's position, counted from 1, becomes its kind: the
            // second row gets 2.
            role.kind = role.hasRole ? operate.toInt() : int(m_roles.size()) + 1;
            const QString operate2 = roleParam(d, "OperateID2");
            if (!operate2.isEmpty())
                role.operateId2 = operate2.toInt();
            role.operateRate = optionalNumber(roleParam(d, "Rate")).value_or(100);
            role.beforeCostGain = truthy(roleParam(d, "BeforeCostGain"));
        }
        role.role = roleParam(d, "Name");
        m_roles.append(role);
    }
}

void MultiPersGainRoles::SetEmployee(int row, std::optional<int> employeeId)
{
    Role &role = m_roles[row];
    role.employeeId = employeeId;
    if (!employeeId) {
        role.params = {};
        role.refs = {};
        return;
    }
    if (!m_owner)
        return;
    const ParamLookUp answer = m_owner->LookUpParams(role.itemId.value_or(0), role.roleId(), role.operateId2.value_or(0),
                                                     *employeeId);
    // Here a 0 stays a value instead of becoming unset, and the other four parameters keep what
    // they held before.
    if (answer.gainPairOnly) {
        for (const Param p : {GainRate, GainValue}) {
            role.params[p] = answer.values[p];
            role.refs[p] = answer.values[p];
        }
        return;
    }
    // A value of 0 or less is "not set" and stays so: a turnover rate that
    // nobody set must not turn into a full share.
    for (int p = 0; p < ParamCount; ++p)
        role.params[p] = answer.values[p] > 0 ? std::optional<double>(answer.values[p]) : std::nullopt;
    role.refs = role.params;
}

void MultiPersGainRoles::SetParamText(int row, Param param, const QString &text)
{
    const QString trimmed = text.trimmed();
    std::optional<double> value;
    if (!trimmed.isEmpty()) {
        bool ok = false;
        const double typed = trimmed.toDouble(&ok);
        // A word, "nan" or a figure past any range is as wrong as a rate of 101.
        if (!ok || !std::isfinite(typed))
            throw Exception(QString::fromUtf8(kParamRefusals[param]));
        value = typed;
    }
    SetParam(row, param, value);
}

void MultiPersGainRoles::SetParam(int row, Param param, std::optional<double> value)
{
    // The enum alternates rate and amount, so even numbers are rates and param ^ 1 is the partner:
    // CostRate 2 pairs with CostValue 3. A new Param has to keep that pattern.
    const bool rate = param % 2 == 0;
    // Checked before anything changes, so a refused value leaves the role as it was. Rates of 0
    // and 100 pass; fixed amounts have no upper limit.
    if (value && (*value < 0 || (rate && *value > 100)))
        throw Exception(QString::fromUtf8(kParamRefusals[param]));
    Role &role = m_roles[row];
    role.params[param] = value;
    // Rate and fixed amount of one pair exclude each other.
    if (value)
        role.params[param ^ 1] = std::nullopt;
}

void MultiPersGainRoles::LoadPersonValues(const QStringList &persons)
{
    for (const QString &p : persons) {
        const QString operate = roleParam(p, "OperateID");
        if (operate.isEmpty())
            continue;
        const int operate2 = roleParam(p, "OperateID2").toInt();
        int row = -1;
        for (int i = 0; i < m_roles.size() && row < 0; ++i) {
            // A second operation above 0 decides alone; otherwise kind is compared with OperateID.
            // The first matching row is taken.
            if (operate2 > 0 ? m_roles[i].operateId2 == operate2 : m_roles[i].kind == operate.toInt())
                row = i;
        }
        if (row < 0)
            continue;
        const QString item = roleParam(p, "ItemID");
        m_roles[row].itemId = item.isEmpty() ? std::nullopt : std::optional<int>(item.toInt());
        const QString employee = roleParam(p, "EmployeeID");
        SetEmployee(row, employee.isEmpty() ? std::nullopt : std::optional<int>(employee.toInt()));
        Role &role = m_roles[row];
        const char *const keys[] = {"GainRate", "GainValue", "CostRate", "CostValue", "TurnoverRate", "TurnoverValue"};
        // The recorded values replace all six parameters, whatever the look-up in SetEmployee just
        // gave, and an absent key leaves its parameter unset. The keys must stay in Param order.
        for (int k = 0; k < ParamCount; ++k)
            role.params[k] = optionalNumber(roleParam(p, keys[k]));
        role.refs = role.params;
        role.operateRate = optionalNumber(roleParam(p, "OperateRate")).value_or(0);
        role.beforeCostGain = truthy(roleParam(p, "BeforeCostGain"));
    }
}

void MultiPersGainRoles::SaveGainRoles()
{
    CalcInput input;
    input.beforeDiscount = BaseMoney;
    input.amount = BaseMoney;
    input.amount2 = BaseMoney;
    for (const Role &role : m_roles) {
        // Rows without an employee are included too, so that index i means the same row in each
        // array and in the results. The role's own operateRate goes only into the saved row.
        input.operateRates.append(100);
        input.gainRates.append(role.params[GainRate].value_or(0));
        input.gainValues.append(role.params[GainValue].value_or(0));
        input.costRates.append(role.params[CostRate].value_or(0));
        input.costValues.append(role.params[CostValue].value_or(0));
        input.turnoverRates.append(role.params[TurnoverRate].value_or(0));
        input.turnoverValues.append(role.params[TurnoverValue].value_or(0));
        input.beforeCostGain.append(role.beforeCostGain);
    }
    if (!m_owner)
        return;
    // Commission is computed second because its input carries each row's performance money. A
    // result list that is too short leaves the money of the remaining rows unchanged.
    const QList<double> turnover = m_owner->CalcTurnoverMoney(input);
    for (int i = 0; i < m_roles.size() && i < turnover.size(); ++i)
        m_roles[i].turnoverMoney = turnover[i];
    for (const Role &role : m_roles)
        input.turnoverMoney.append(role.turnoverMoney);
    const QList<double> gain = m_owner->CalcGainMoney(input);
    for (int i = 0; i < m_roles.size() && i < gain.size(); ++i)
        m_roles[i].gainMoney = gain[i];
    bool saved = false;
    auto write = [&] {
        for (const Role &role : m_roles) {
            if (!role.employeeId)
                continue;
            SavedRole s;
            s.recordId = RecordID;
            s.itemId = role.itemId;
            s.roleId = role.roleId();
            s.operateId2 = role.operateId2;
            // A default slot has neither a role nor a second operation, so its caption is not
            // saved as a role name.
            if (role.hasRole || role.operateId2.value_or(0) != 0)
                s.roleName = role.role;
            s.employeeId = *role.employeeId;
            s.baseMoney = BaseMoney;
            s.operateRate = role.operateRate;
            for (int p = 0; p < ParamCount; ++p)
                s.params[p] = role.params[p].value_or(0);
            s.gainMoney = role.gainMoney;
            s.turnoverMoney = role.turnoverMoney;
            s.beforeCostGain = role.beforeCostGain;
            m_owner->SaveRole(s);
            saved = true;
        }
    };
    m_owner->WriteInTransaction(write);
    // Not reached if the transaction throws, and saved is true only once a row was handed over. A
    // later save without employees does not take m_saved back.
    m_saved = m_saved || saved;
}

} // namespace quellix
