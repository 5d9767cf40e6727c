// The serving employees of the bill lines: the lineSlots of each line, the rule
// values the cashier's answers give them, hand-typed values, turnover money and
// the employee text of a line.
#include "SaleEntryLines.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QSet>

namespace quellix {

// Item 0 is the key of the default slots, so a line without item must answer false although
// operations with that key exist.
bool SaleEntryLines::itemHasOperations(int itemId) const
{
    if (itemId == 0)
        return false;
    for (const Operation &op : m_operations)
        if (op.itemId == itemId)
            return true;
    return false;
}

// An item without operations of its own gets the default slots, stored under item 0. The order of
// m_operations gives the slot numbers the SetSlot methods take. The pointers lead into
// m_operations and hold until that list changes.
std::vector<const SaleEntryLines::Operation *> SaleEntryLines::slotOperations(int itemId) const
{
    const int key = itemHasOperations(itemId) ? itemId : 0;
    std::vector<const Operation *> out;
    for (const Operation &op : m_operations)
        if (op.itemId == key)
            out.push_back(&op);
    return out;
}

// The counterpart of findRow, from a row to its operation. Both must keep the same matching rule,
// or a row would show in one slot and be treated as another's.
const SaleEntryLines::Operation *SaleEntryLines::matchOperation(int itemId, const EmployeeRow &row) const
{
    for (const Operation *op : slotOperations(itemId)) {
        if (op->operateId2 >= 1 ? row.itemOperate2 == op->operateId2 : row.itemOperate == op->operateId)
            return op;
    }
    return nullptr;
}

SaleEntryLines::EmployeeRow *SaleEntryLines::findRow(int lineRef, const Operation &op)
{
    return const_cast<EmployeeRow *>(std::as_const(*this).findRow(lineRef, op));
}

// An operation with operateId2 of 1 or more is matched by that id alone: with operateId2 7 it
// finds the row whose itemOperate2 is 7, whatever its itemOperate. Otherwise operateId decides.
// The pointer is invalid once a row is added or erased.
const SaleEntryLines::EmployeeRow *SaleEntryLines::findRow(int lineRef, const Operation &op) const
{
    for (const EmployeeRow &r : m_empRows) {
        if (r.saleEntryId != lineRef)
            continue;
        if (op.operateId2 >= 1 ? r.itemOperate2 == op.operateId2 : r.itemOperate == op.operateId)
            return &r;
    }
    return nullptr;
}

std::vector<const SaleEntryLines::EmployeeRow *> SaleEntryLines::LineEmployees(int lineRef) const
{
    std::vector<const EmployeeRow *> out;
    for (const EmployeeRow &r : m_empRows)
        if (r.saleEntryId == lineRef)
            out.push_back(&r);
    return out;
}

// The copy is needed because erasing destroys the element. A saved row's id is kept in
// m_deletedEmpRows, while a row with just a temporary id simply vanishes. Rows behind it move down
// one index.
void SaleEntryLines::deleteEmployeeRow(std::size_t i)
{
    const EmployeeRow r = m_empRows[i];
    if (r.id > 0)
        m_deletedEmpRows.push_back(r.id);
    m_rules.erase(r.ref());
    m_empRows.erase(m_empRows.begin() + std::ptrdiff_t(i));
    if (m_loaded)
        m_modified = true;
}

// Pairs each operation with its employee row, if there is one; a slot without a row has employee
// 0. The slots are copies, so callers can hold on to them while applySlot adds or erases rows.
std::vector<SaleEntryLines::Slot> SaleEntryLines::LineSlots(int index) const
{
    std::vector<Slot> out;
    const Line &l = LineAt(index);
    for (const Operation *op : slotOperations(l.itemId)) {
        Slot s;
        s.operation = *op;
        if (const EmployeeRow *r = findRow(l.ref(), *op)) {
            s.employeeId = r->employeeId;
            s.assigner = r->assigner;
            s.persRef = r->ref();
            s.gainRate = r->gainRate();
            s.gainValue = r->gainFixed();
            s.costRate = r->costRate;
            // A cost rate hides the fixed cost, so the grid shows one of the two even if the row
            // holds both.
            if (!s.costRate)
                s.costValue = r->costValue;
            if (s.employeeId > 0) {
                // applySlot stores a rate of 100 as empty, and this turns it back into 100 for the
                // grid.
                s.turnoverRate = r->turnoverRate.value_or(100.0);
                s.turnoverValue = r->turnoverValue;
            }
            s.turnoverMoney = r->turnoverMoney;
            auto rule = m_rules.find(r->ref());
            if (rule != m_rules.end()) {
                s.rule = rule->second;
                s.hasRule = true;
            }
        }
        out.push_back(s);
    }
    return out;
}

// Creates, updates or deletes the row of one slot. With ruleValues the figures come from the
// commission answers, otherwise from gridValues. Employee 0 deletes the row, or does nothing when
// there is none.
void SaleEntryLines::applySlot(int index, const Operation &op, int employeeId, bool designated, bool ruleValues,
                               const Slot *gridValues)
{
    Line &l = m_lines.at(std::size_t(index));
    const int ref = l.ref();
    EmployeeRow *row = findRow(ref, op);
    if (!row) {
        if (employeeId < 1)
            return;
        EmployeeRow r;
        // Counts down from -1, so unsaved rows have distinct refs, and m_rules can be keyed by
        // them.
        r.tempId = m_nextTempRow--;
        r.saleBillId = m_billId;
        r.saleEntryId = ref;
        r.itemOperate = op.operateId;
        r.itemOperate2 = op.operateId2;
        r.roleId = op.roleId;
        if (op.operateId >= 1 || op.operateId2 >= 1)
            r.operateName = op.name;
        r.rate = op.rate;
        r.beforeCost = op.beforeCost;
        m_empRows.push_back(r);
        // Taken after the push, since growing the vector can move its rows.
        row = &m_empRows.back();
    } else if (employeeId < 1) {
        deleteEmployeeRow(std::size_t(row - m_empRows.data()));
        return;
    }
    row->employeeId = employeeId;
    row->assigner = designated;

    Money gainRate, gainValue, costRate, costValue, turnoverValue;
    double turnoverRate = 100;
    // With autoFormEmployeeGainParam off or no commission answers, the row ends up without
    // commission and cost and with the full turnover rate of 100.
    if (ruleValues) {
        RuleValues rv;
        bool ruleAsked = false;
        double gr = 0, gv = 0, cr = 0, cv = 0;
        if (m_options.autoFormEmployeeGainParam && m_answers.commission
            && m_answers.commission->ItemGain(l.itemId, op.operateId, op.operateId2, employeeId, designated, gr, gv, cr, cv)) {
            ruleAsked = true;
            // The rule record keeps nonzero figures, but the row takes positive ones alone: a rate
            // of -5 is recorded as the rule and leaves the row's commission empty.
            if (gr != 0)
                rv.gainRate = gr;
            if (gv != 0)
                rv.gainValue = gv;
            if (cr != 0)
                rv.costRate = cr;
            if (cv != 0)
                rv.costValue = cv;
            gainRate = gr > 0 ? Money(gr) : std::nullopt;
            gainValue = gv > 0 ? Money(gv) : std::nullopt;
            costRate = cr > 0 ? Money(cr) : std::nullopt;
            costValue = cv > 0 ? Money(cv) : std::nullopt;
        }
        // Starting from -1 lets 0 count as a real answer: a fixed turnover of 0 is stored, while
        // -1 means none was given.
        double tr = -1, tv = -1;
        if (m_options.autoFormEmployeeGainParam && m_answers.commission
            && m_answers.commission->ItemTurnover(l.itemId, op.operateId, op.operateId2, employeeId, designated, tr, tv)) {
            ruleAsked = true;
            if (tr >= 0) {
                rv.turnoverRate = tr;
                turnoverRate = tr;
            }
            // With amount 3 and a rule value of 20, the row gets 60 and the rule record keeps 20.
            if (tv >= 0) {
                rv.turnoverValue = tv;
                // The rule gives the turnover of one unit; the row keeps the
                // whole line's.
                turnoverValue = l.amount * tv;
            }
        }
        // An answer whose figures are all zero still leaves a record, so LineSlots reports hasRule
        // with empty values. Without an answer an older record must go, as it may belong to
        // another employee.
        if (ruleAsked)
            m_rules[row->ref()] = rv;
        else
            m_rules.erase(row->ref());
    } else if (gridValues) {
        // The rule record stays untouched here, so typed figures can still be compared with what
        // the rule gave.
        gainRate = gridValues->gainRate;
        gainValue = gridValues->gainValue;
        costRate = gridValues->costRate;
        costValue = gridValues->costValue;
        turnoverRate = gridValues->turnoverRate.value_or(100.0);
        turnoverValue = gridValues->turnoverValue;
    }

    // gainValue holds either a percent or an amount, and gainType tells which. If both are given,
    // the percent wins.
    if (gainRate) {
        row->gainType = GainPercent;
        row->gainValue = gainRate;
    } else if (gainValue) {
        row->gainType = GainFixed;
        row->gainValue = gainValue;
    } else {
        row->gainType = 0;
        row->gainValue.reset();
    }
    // A cost of 0 is stored as empty, whereas a fixed turnover of 0 below is kept as a value.
    row->costRate = costRate && *costRate > 0 ? costRate : std::nullopt;
    row->costValue = costValue && *costValue > 0 ? costValue : std::nullopt;
    row->turnoverRate = turnoverRate == 100 ? std::nullopt : Money(turnoverRate);
    row->turnoverValue = turnoverValue && *turnoverValue >= 0 ? turnoverValue : std::nullopt;
    // Comes after the other fields because the calculation is handed the row itself.
    row->turnoverMoney = turnoverMoney(l, *row);
    row->dirty = true;
    if (m_loaded)
        m_modified = true;
}

void SaleEntryLines::SetSlotEmployee(int index, int slot, int employeeId)
{
    const std::vector<Slot> lineSlots = LineSlots(index);
    const Slot &s = lineSlots.at(std::size_t(slot));
    // The new employee inherits the slot's designated flag; clearing the slot drops it. The rules
    // are asked again, so figures typed for the former employee are replaced.
    applySlot(index, s.operation, employeeId, employeeId > 0 && s.assigner, true, nullptr);
    if (LineAt(index).itemId != 0) {
        rebuildEmployeeText(index);
        if (s.operation.operateId >= 1 || s.operation.operateId2 >= 1)
            rememberRole(s.operation.name, employeeId, s.assigner);
    }
}

void SaleEntryLines::SetSlotAssigner(int index, int slot, bool designated)
{
    const std::vector<Slot> lineSlots = LineSlots(index);
    const Slot &s = lineSlots.at(std::size_t(slot));
    if (s.employeeId < 1)
        return;
    // The flag is part of the question put to the rules, so the figures are fetched anew and typed
    // ones are lost.
    applySlot(index, s.operation, s.employeeId, designated, true, nullptr);
    if (LineAt(index).itemId != 0) {
        rebuildEmployeeText(index);
        if (s.operation.operateId >= 1 || s.operation.operateId2 >= 1)
            rememberRole(s.operation.name, s.employeeId, designated);
    }
}

void SaleEntryLines::SetSlotValueText(int index, int slot, SlotValue column, const QString &text)
{
    Money value;
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> number = quellix::Money::parse(text);
        if (!number) {
            // The order must follow SlotValue, since the column number picks the name.
            static const char *const names[] = {"提成率", "固定提成", "成本率", "固定成本", "业绩率", "固定业绩"};
            throw Exception(QString::fromUtf8(names[int(column)]) + QStringLiteral("数值有误"));
        }
        value = number;
    }
    SetSlotValue(index, slot, column, value);
}

// Edits a copy of the slot and hands it to applySlot once the checks pass, so a refused value
// leaves the row as it was. Setting one of a rate and fixed pair clears the other.
void SaleEntryLines::SetSlotValue(int index, int slot, SlotValue column, const Money &value)
{
    // Written so that a NaN is outside every range too.
    const auto outside = [&value](double low, double high) { return value && !(*value >= low && *value <= high); };
    const auto negative = [&value] { return value && !(*value >= 0 && quellix::Money::isValidAmount(*value)); };
    std::vector<Slot> lineSlots = LineSlots(index);
    Slot s = lineSlots.at(std::size_t(slot));
    switch (column) {
    case SlotValue::GainRate:
        if (outside(0, 100))
            throw Exception(QStringLiteral("提成率数值应在0~100之间"));
        s.gainRate = value;
        s.gainValue.reset();
        break;
    case SlotValue::GainValue:
        if (negative())
            throw Exception(QStringLiteral("固定提成额不能小于0"));
        s.gainValue = value;
        s.gainRate.reset();
        break;
    case SlotValue::CostRate:
        if (outside(0, 100))
            throw Exception(QStringLiteral("成本率数值应在0~100之间"));
        s.costRate = value;
        s.costValue.reset();
        break;
    case SlotValue::CostValue:
        if (negative())
            throw Exception(QStringLiteral("固定成本额不能小于0"));
        s.costValue = value;
        s.costRate.reset();
        break;
    case SlotValue::TurnoverRate:
        if (outside(0, 100))
            throw Exception(QStringLiteral("业绩率数值应在0~100之间"));
        // Clearing the rate means full turnover: it returns to 100, which the row then stores as
        // empty.
        s.turnoverRate = value ? value : Money(100.0);
        s.turnoverValue.reset();
        break;
    case SlotValue::TurnoverValue:
        if (negative())
            throw Exception(QStringLiteral("业绩值不能小于0"));
        s.turnoverValue = value;
        s.turnoverRate = 100.0;
        break;
    }
    // In a slot without an employee this does nothing, so the typed value is not kept.
    applySlot(index, s.operation, s.employeeId, s.assigner, false, &s);
}

// Asks the rules again for the filled slots of the visible lines, replacing typed figures. Lines
// hidden by the kind or bill filter keep theirs.
void SaleEntryLines::RefreshItemOperates()
{
    for (int index : VisibleLines()) {
        const std::vector<Slot> lineSlots = LineSlots(index);
        for (const Slot &s : lineSlots)
            if (s.employeeId > 0)
                applySlot(index, s.operation, s.employeeId, s.assigner, true, nullptr);
    }
}

// Keyed by the operation's name, so a later choice replaces the earlier one. Clearing a slot
// leaves the last remembered employee in place.
void SaleEntryLines::rememberRole(const QString &name, int employeeId, bool designated)
{
    if (!m_options.roleMemory || employeeId < 1)
        return;
    m_roleMemory.insert(name, RoleMemory{employeeId, designated});
}

// With direct input on, the text has the form applyTypedCodes reads, such as "12+.7"; otherwise it
// is names joined by ";". For an employee listed once, the first row decides about the "+".
void SaleEntryLines::rebuildEmployeeText(int index)
{
    Line &l = m_lines.at(std::size_t(index));
    QStringList parts;
    QSet<int> listed;
    for (const EmployeeRow *r : LineEmployees(l.ref())) {
        if (r->employeeId < 1)
            continue;
        // The same employee in two lineSlots is one person serving the guest.
        if (m_options.emplOnlyOnceInText && listed.contains(r->employeeId))
            continue;
        listed.insert(r->employeeId);
        if (m_options.canDirectInputGainEmployee) {
            QString code;
            for (const Employee &e : m_employees)
                if (e.id == r->employeeId)
                    code = e.code;
            parts.append(r->assigner ? code + QLatin1Char('+') : code);
        } else {
            parts.append(EmployeeName(r->employeeId));
        }
    }
    const QString old = l.employeeName;
    l.employeeName = parts.join(m_options.canDirectInputGainEmployee ? QStringLiteral(".") : QStringLiteral(";"));
    l.dirty = true;
    // The dispatch module is asked just when the text has changed, which spares a look-up on each
    // rebuild.
    if (l.employeeName != old)
        checkArrangeChanged(index);
}

// Replaces the line's employee rows with those the typed text names, filling slots from the first.
// For "12+..7" with both codes known, 12 takes the first slot as designated and 7 the second,
// because the blank part uses no slot.
void SaleEntryLines::applyTypedCodes(int index)
{
    const int ref = LineAt(index).ref();
    // Runs backwards because each deletion shifts the rows behind it.
    for (std::size_t i = m_empRows.size(); i-- > 0;)
        if (m_empRows[i].saleEntryId == ref)
            deleteEmployeeRow(i);
    const std::vector<const Operation *> ops = slotOperations(LineAt(index).itemId);
    std::size_t next = 0;
    const QStringList codes = LineAt(index).employeeName.split(QLatin1Char('.'));
    for (QString code : codes) {
        // Codes beyond the last slot are dropped without a message.
        if (next >= ops.size())
            break;
        code = code.trimmed();
        if (code.isEmpty())
            continue;
        const bool designated = code.contains(QLatin1Char('+'));
        code.remove(QLatin1Char('+'));
        code = code.trimmed();
        int employeeId = 0;
        for (const Employee &e : m_employees)
            if (e.code.compare(code, Qt::CaseInsensitive) == 0)
                employeeId = e.id;
        // An unknown code is skipped and leaves its slot to the next code.
        if (employeeId < 1)
            continue;
        applySlot(index, *ops[next++], employeeId, designated, true, nullptr);
    }
}

} // namespace quellix
