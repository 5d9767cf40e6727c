// Writing the bill's lines, the commission of each line and the bill's
// commission details.
#include "SaleEntryLines.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSet>

namespace quellix {

namespace {

// Turns the lines in memory into database rows and works out what each employee earns on them.
// SaveEntries checks the bill, runs CalcLineGain on every line, then writes lines, employee rows
// and package contents in that order, because the later ones need the ids the lines receive. It
// works on copies and swaps them into memory at the end, along with the rules and totals filed
// under the old keys. BillGainDetails reads the same lines and employees to build the commission
// listing and can recalculate them first.
QVariant nullable(const SaleEntryLines::Money &m)
{
    return m ? QVariant(*m) : QVariant();
}

// Empty text is written as NULL, so the database does not tell "empty" from "not given" in these
// columns.
QVariant nullableText(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

// Recalculates the commission of one line and stores it in its employee rows, marking them dirty.
// The answer is the number of employees followed by each one's base, separated by semicolons: two
// employees with bases 80 and 120 give "2;80;120". It is empty when there are no employees or no
// commission service.
QString SaleEntryLines::CalcLineGain(int index)
{
    const Line &l = LineAt(index);
    // Pointers into m_empRows are kept so the results can be written back at the end. Nothing in
    // between may add or remove employee rows.
    std::vector<EmployeeRow *> rows;
    for (EmployeeRow &r : m_empRows)
        if (r.saleEntryId == l.ref())
            rows.push_back(&r);
    const std::size_t n = rows.size();
    if (n == 0 || !m_answers.commission)
        return QString();
    const bool hasOps = itemHasOperations(l.itemId);
    std::vector<SaleLineGains::Employee> employees;
    for (const EmployeeRow *r : rows) {
        SaleLineGains::Employee e;
        if (hasOps) {
            const Operation *op = matchOperation(l.itemId, *r);
            const Money share = op ? op->rate : r->rate;
            // For items with operations the share comes from the matching operation, or else from
            // the row itself. -1 marks a share that is not set, which keeps it apart from a real
            // share of 0.
            e.operateRate = share.value_or(-1);
        } else {
            // Without operations the line is split evenly: four employees get 25 each.
            e.operateRate = 100.0 / double(n);
        }
        e.gainRate = r->gainRate().value_or(0);
        e.gainValue = r->gainFixed().value_or(0);
        e.costRate = r->costRate.value_or(0);
        e.costValue = r->costValue.value_or(0);
        e.turnoverMoney = r->turnoverMoney.value_or(0);
        e.beforeCost = r->beforeCost;
        employees.push_back(e);
    }
    const bool byItemRate = m_options.calcItemGainType.trimmed() == QLatin1String("1");
    const Item *item = FindItem(l.itemId);
    // The item's own rate counts only when the option is "1" and the item has one. Otherwise 100
    // leaves the money undivided.
    const double jointRate = byItemRate && item && item->gainRate ? *item->gainRate : 100.0;
    // Starts with one zero gain per employee, so a line that has no totals yet still gets a
    // complete answer with bases of 0.
    std::vector<SaleLineGains::Gain> gains(n);
    auto totals = m_totals.find(l.ref());
    if (totals != m_totals.end()) {
        SaleLineGains::Line line;
        line.total = l.total;
        // The discount is passed as money, not as a factor: a total of 200 reduced to 160 gives
        // 40.
        line.discount = l.total - l.discountTotal;
        line.payMoney = l.payMoney.value_or(0);
        line.fundMoney = l.payFundMoney.value_or(0);
        line.amount = l.amount;
        line.jointRate = jointRate;
        line.coefficient = GainMoneyRote;
        gains = m_answers.commission->CalcEntryGain(totals->second.gainCalcModeId, line, employees);
        // Forces exactly one gain per employee whatever the service returned, since the loop below
        // indexes up to n.
        gains.resize(n);
    }
    QString answer = QString::number(n);
    for (std::size_t i = 0; i < n; ++i) {
        rows[i]->itemGainRate = byItemRate ? Money(jointRate) : std::nullopt;
        // A gain of 0 is kept as "no value" and so ends up as NULL in the database.
        rows[i]->gainMoney = gains[i].money != 0 ? Money(gains[i].money) : std::nullopt;
        rows[i]->dirty = true;
        answer += QLatin1Char(';') + QString::number(gains[i].base);
    }
    return answer;
}

// Throws when the bill breaks a rule or a write fails. The body itself begins and commits no
// transaction. Once it succeeds, new lines and rows carry their database ids, the deletion lists
// are empty and m_modified is false.
void SaleEntryLines::SaveEntries(int billId)
{
    // Checks first: a refused save leaves the lines as they were.
    for (const InnerItem &in : m_innerItems) {
        const Item *item = FindItem(in.itemId);
        // Applies only to real items. Recharge rows also use itemId, but for an account, so a
        // missing item means nothing there.
        if (in.type == InnerItemType && in.itemId >= 1 && (!item || item->globalKey == 0))
            throw Exception(QStringLiteral("消费项目的套内项目中有的项目在服务端无此项目"));
    }
    QSet<int> packages;
    for (const Line &l : m_lines) {
        const Item *item = FindItem(l.itemId);
        if (!item || !item->isPackage)
            continue;
        // A package may be bought once per bill and with an amount of exactly 1. Two lines with
        // the same package are refused even if each has amount 1.
        if (l.amount != 1)
            throw Exception(QStringLiteral("购买的套餐项目数量只能为1"));
        if (packages.contains(l.itemId))
            throw Exception(QStringLiteral("在同一张账单里不能购买多个相同的套餐项目"));
        packages.insert(l.itemId);
    }

    // Set for the whole of the pruning and writing and cleared on both ways out, so a failed save
    // does not leave the object in the saving state.
    m_saving = true;
    try {
        // Lines without item, and lines with neither code, name nor price,
        // are not kept.
        for (std::size_t i = m_lines.size(); i-- > 0;) {
            const Line &l = m_lines[i];
            if (l.itemId == 0 || (l.itemCode.isEmpty() && l.itemName.isEmpty() && l.price == 0))
                DeleteLine(int(i));
        }
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            Line &l = m_lines[i];
            // Only lines without a bill get this one; a line that already belongs to a bill keeps
            // its own number.
            if (l.billId < 1)
                l.billId = billId;
            // Has to run before m_empRows is copied below, so that the fresh gains are the ones
            // written.
            CalcLineGain(int(i));
            QStringList names;
            for (EmployeeRow &r : m_empRows) {
                if (r.saleEntryId != l.ref())
                    continue;
                r.saleBillId = l.billId >= 1 ? l.billId : billId;
                const QString name = EmployeeName(r.employeeId);
                // With the option set, an employee who did two operations on the line appears once
                // in the text. Rows without an employee or a known name are left out.
                if (r.employeeId > 0 && !name.isEmpty() && !(m_options.emplOnlyOnceInText && names.contains(name)))
                    names.append(name);
            }
            // When no name was found, the text the line already had is kept.
            if (!names.isEmpty())
                l.employeeName = names.join(QLatin1Char(';'));
            l.dirty = true;
        }

        // Written from copies: the memory takes the new keys only once every
        // write went through, so a rolled-back save can be tried again.
        std::vector<Line> lines = m_lines;
        std::vector<EmployeeRow> rows = m_empRows;
        std::vector<InnerItem> inner = m_innerItems;
        // Temporary ids are the keys that employee rows and package contents hold for an unsaved
        // line. This map translates them after the inserts.
        QHash<int, int> newLineIds;   // temporary id -> new id
        QHash<int, int> lineBills;    // new id -> bill

        for (int id : m_deletedLines) {
            // Rows that belong to the line go first and the line itself last, so none is left
            // pointing at a line that is gone.
            m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intSaleEntryID=?"), {id});
            m_db.exec(QStringLiteral("delete from Sale_PackageInnerItems where intSaleEntryID=?"), {id});
            m_db.exec(QStringLiteral("delete from Sale_BillEntry where intID=?"), {id});
        }
        const QString lineColumns = QStringLiteral(
            "intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, vhrItemType, vhrSpec, vhrModel, intUnit, "
            "vhrUnitName, decAmount, decOrgPrice, decPrice, decTotal, decDiscount, decDiscountTotal, vhrEmployeeName, "
            "vhrNote, intTempID, intArrangeID, intPayBandAccountID, dtmPackageLifeLimitDate, vhrPackageName");
        for (Line &l : lines) {
            // The values are bound by position, so their order must match both lineColumns and the
            // update statement. A new column has to be added in all three places and to the
            // placeholders.
            const QVariantList values{l.billId, l.itemType, l.itemId, l.itemCode, l.itemName, l.itemCate, l.spec,
                                      l.model, l.unit, l.unitName, l.amount, l.orgPrice, l.price, l.total,
                                      l.discount, l.discountTotal, l.employeeName, nullableText(l.note),
                                      l.tempId == 0 ? QVariant() : QVariant(l.tempId), l.arrangeId,
                                      l.payBandAccountId, nullableText(l.packageLifeLimitDate),
                                      nullableText(l.packageName)};
            // An id of 0 means the line has not been stored yet. The new id must be read right
            // after the insert, before any other statement runs.
            if (l.id == 0) {
                m_db.exec(QStringLiteral("insert into Sale_BillEntry (") + lineColumns
                              + QStringLiteral(") values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          values);
                l.id = int(m_db.lastInsertId());
                newLineIds.insert(l.tempId, l.id);
            } else if (l.dirty) {
                QVariantList params = values;
                params.append(l.id);
                m_db.exec(QStringLiteral("update Sale_BillEntry set intBillID=?, intItemType=?, intItemID=?, "
                                         "vhrItemCode=?, vhrItemName=?, vhrItemType=?, vhrSpec=?, vhrModel=?, "
                                         "intUnit=?, vhrUnitName=?, decAmount=?, decOrgPrice=?, decPrice=?, "
                                         "decTotal=?, decDiscount=?, decDiscountTotal=?, vhrEmployeeName=?, "
                                         "vhrNote=?, intTempID=?, intArrangeID=?, intPayBandAccountID=?, "
                                         "dtmPackageLifeLimitDate=?, vhrPackageName=? where intID=?"),
                          params);
            }
            // Filled for stored lines as well as new ones, so the bill of any written line can be
            // looked up by its id.
            lineBills.insert(l.id, l.billId);
            l.dirty = false;
        }

        // Some of these rows may already have gone with their line above; a delete that matches
        // nothing is harmless.
        for (int id : m_deletedEmpRows)
            m_db.exec(QStringLiteral("delete from Sale_EntryEmployee where intID=?"), {id});
        QHash<int, int> newRowIds;   // temporary row id -> new id
        for (EmployeeRow &r : rows) {
            // Code and name are copied into the row from the current employee list. An employee no
            // longer in that list keeps the texts already in the row.
            for (const Employee &e : m_employees) {
                if (e.id == r.employeeId) {
                    r.employeeCode = e.code;
                    r.employeeName = e.name;
                }
            }
            if (r.itemOperate < 0)
                r.itemOperate = 0;
            if (r.saleEntryId < 0) {
                // A row made for an unsaved line holds a negative id: if line -2 was stored as 41,
                // the row moves from -2 to 41. The line id must be translated first, because the
                // bill is then looked up by the new one.
                r.saleEntryId = newLineIds.value(r.saleEntryId, r.saleEntryId);
                r.saleBillId = lineBills.value(r.saleEntryId, r.saleBillId);
            }
            // Bound by position to both statements below. Zero for gainType or tempId and unset
            // optional values become NULL, so a rate that is really 0 stays different from one not
            // given.
            const QVariantList values{r.saleBillId, r.saleEntryId, r.employeeId, r.employeeCode, r.employeeName,
                                      r.roleId, r.assigner ? 1 : 0, r.itemOperate, r.itemOperate2,
                                      nullableText(r.operateName), nullable(r.rate), nullable(r.itemGainRate),
                                      r.gainType == 0 ? QVariant() : QVariant(r.gainType), nullable(r.gainValue),
                                      nullable(r.gainMoney), nullable(r.costRate), nullable(r.costValue),
                                      r.beforeCost ? 1 : 0, nullable(r.turnoverRate), nullable(r.turnoverValue),
                                      nullable(r.turnoverMoney), r.tempId == 0 ? QVariant() : QVariant(r.tempId)};
            if (r.id == 0) {
                m_db.exec(QStringLiteral(
                              "insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, "
                              "vhrEmployeeCode, vhrEmployeeName, intRoleID, bitIsAssigner, intItemOperate, "
                              "intItemOperate2, vhrItemOperateName, decRate, decItemGainRate, intGainType, "
                              "decGainValue, decGainMoney, decCostRate, decCostValue, bitBeforeCostGain, "
                              "decTurnoverRate, decTurnoverValue, decTurnoverMoney, intTempID) "
                              "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                          values);
                r.id = int(m_db.lastInsertId());
                // Remembered because m_rules is keyed by employee row and must follow the row to
                // its new id.
                newRowIds.insert(r.tempId, r.id);
            } else if (r.dirty) {
                QVariantList params = values;
                params.append(r.id);
                m_db.exec(QStringLiteral(
                              "update Sale_EntryEmployee set intSaleBillID=?, intSaleEntryID=?, intEmployeeID=?, "
                              "vhrEmployeeCode=?, vhrEmployeeName=?, intRoleID=?, bitIsAssigner=?, "
                              "intItemOperate=?, intItemOperate2=?, vhrItemOperateName=?, decRate=?, "
                              "decItemGainRate=?, intGainType=?, decGainValue=?, decGainMoney=?, decCostRate=?, "
                              "decCostValue=?, bitBeforeCostGain=?, decTurnoverRate=?, decTurnoverValue=?, "
                              "decTurnoverMoney=?, intTempID=? where intID=?"),
                          params);
            }
            r.dirty = false;
        }

        // Only contents removed one by one are listed here; those of deleted lines were removed
        // together with the line.
        for (int id : m_deletedInner)
            m_db.exec(QStringLiteral("delete from Sale_PackageInnerItems where intID=?"), {id});
        for (InnerItem &in : inner) {
            // Contents added to an unsaved line still point at its temporary id, so this needs the
            // lines to be written first.
            if (in.saleEntryId < 0)
                in.saleEntryId = newLineIds.value(in.saleEntryId, in.saleEntryId);
            const QVariantList values{in.saleEntryId, in.type, in.itemId, in.amount, in.money, in.fundMoney,
                                      nullableText(in.lifeLimitDate)};
            if (in.id == 0) {
                m_db.exec(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, "
                                         "decAmount, decMoney, decFundMoney, dtmLifeLimitDate) "
                                         "values (?,?,?,?,?,?,?)"),
                          values);
                in.id = int(m_db.lastInsertId());
            } else if (in.dirty) {
                QVariantList params = values;
                params.append(in.id);
                m_db.exec(QStringLiteral("update Sale_PackageInnerItems set intSaleEntryID=?, intType=?, "
                                         "intItemID=?, decAmount=?, decMoney=?, decFundMoney=?, "
                                         "dtmLifeLimitDate=? where intID=?"),
                          params);
            }
            in.dirty = false;
        }

        // Everything is written: the memory takes the new keys.
        m_lines = std::move(lines);
        m_empRows = std::move(rows);
        m_innerItems = std::move(inner);
        m_deletedLines.clear();
        m_deletedEmpRows.clear();
        m_deletedInner.clear();
        std::map<int, RuleValues> rules;
        // Rules of newly inserted rows move to the new key, for example from -3 to 57. Others are
        // not in the map and keep theirs.
        for (auto &[ref, values] : m_rules)
            rules[newRowIds.value(ref, ref)] = values;
        m_rules = std::move(rules);
        std::map<int, Totals> old = std::move(m_totals);
        m_totals.clear();
        // Sums and totals are emptied together and rebuilt line by line through updateTotals, so
        // nothing filed under an old key remains.
        m_sums = Sums();
        for (const Line &l : m_lines) {
            // Old totals of a line inserted just now are filed under its temporary id, all others
            // under ref(). A line may keep its tempId after an earlier save, so the map is checked
            // too, not only the id.
            auto previous = old.find(l.tempId != 0 && newLineIds.contains(l.tempId) ? l.tempId : l.ref());
            // The default discount is carried over so it survives when there is no price service.
            // With one, it is asked for again below.
            if (previous != old.end())
                m_totals[l.ref()].defaultDiscountRate = previous->second.defaultDiscountRate;
            updateTotals(l);
            if (m_answers.prices) {
                bool canDiscount = true;
                setDefaultDiscount(l.ref(), askDiscount(l.itemId, canDiscount));
            }
        }
        numberDefaultRows();
        m_billId = billId;
        readArrangeTexts(billId);
    } catch (...) {
        m_saving = false;
        throw;
    }
    m_saving = false;
    m_modified = false;
}

// Gives one entry per employee, grouped by line. With employeesEditable set it is not a pure read:
// CalcLineGain rewrites the gains in the rows and marks them dirty.
std::vector<SaleEntryLines::GainDetail> SaleEntryLines::BillGainDetails(bool employeesEditable)
{
    std::vector<GainDetail> out;
    if (m_empRows.empty())
        return out;
    const bool byItemRate = m_options.calcItemGainType.trimmed() == QLatin1String("1");
    int lineNo = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (l.itemId == 0)
            continue;
        // Lines without employees still use up a number though they add no entry, so the numbers
        // shown follow the bill's lines.
        ++lineNo;
        const std::vector<const EmployeeRow *> rows = LineEmployees(l.ref());
        QStringList bases;
        // The rows fetched above point at the stored ones, so they show the recalculated gainMoney
        // too. Bases are matched by position, which needs LineEmployees to list rows in the order
        // of m_empRows.
        if (employeesEditable && !rows.empty())
            bases = CalcLineGain(int(i)).split(QLatin1Char(';'));
        const bool hasOps = itemHasOperations(l.itemId);
        const Item *item = FindItem(l.itemId);
        for (std::size_t k = 0; k < rows.size(); ++k) {
            const EmployeeRow &r = *rows[k];
            GainDetail d;
            d.index = lineNo;
            // Line values are set only for the line's first employee, so price and money appear
            // once and are not counted again when the entries are added up.
            if (k == 0) {
                d.index2 = lineNo;
                d.itemName = l.itemName;
                d.unit = l.unitName;
                d.price = l.price;
                d.orgPrice = l.orgPrice;
                d.money = l.total;
                d.amount = l.amount;
                d.afterDiscountMoney = l.discountTotal;
                if (byItemRate)
                    d.togeterGainRate = item && item->gainRate ? *item->gainRate : 100.0;
                d.togeterGainFactor = GainMoneyRote;
            }
            const Operation *op = matchOperation(l.itemId, r);
            d.operateName = op ? op->name : r.operateName;
            // Items without operations show an equal share, such as 50 for each of two employees,
            // the same split CalcLineGain uses.
            d.rate = hasOps ? r.rate : Money(100.0 / double(rows.size()));
            d.employeeName = EmployeeName(r.employeeId);
            d.assigner = r.assigner;
            d.turnoverRate = r.turnoverRate.value_or(100.0);
            // A turnover value set on the row replaces the one derived from the line.
            d.turnoverMoney = r.turnoverValue ? r.turnoverValue : Money(LineBase(int(i), 0));
            // Position 0 of the answer is the employee count, so employee k is found at k + 1. If
            // nothing was calculated the list is empty, or holds one empty text, and the base
            // comes from the line instead.
            d.gainBaseMoney = int(k) + 1 < bases.size() ? Money(bases.at(int(k) + 1).toDouble())
                                                        : Money(LineBase(int(i), 2));
            d.beforeCost = r.beforeCost;
            d.gainRate = r.gainRate();
            d.gainValue = r.gainFixed();
            d.gainMoney = r.gainMoney;
            d.costRate = r.costRate;
            d.costValue = r.costValue;
            out.push_back(d);
        }
    }
    return out;
}

} // namespace quellix
