/*
 * Turns Employee_Wage records into an editable monthly pay sheet and back. EnsureWageRows creates
 * or refreshes the records, LoadRows copies them into WageSheetRow objects, CalcEmployee fills in
 * the amounts in memory, and SaveRows stores the rows marked as changed. Columns supplies the list
 * that tells the calculation where each wage item goes and which fields enter the total, so the
 * list and the calculation need the same Switches. Further helpers compose the wage message, list
 * the departments or jobs and remember the chosen group tab.
 */
#include "EmployeeWageSheet.h"

#include "commission/TurnoverGainCalc.h"
#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"
#include "data_access/Tdm_DAO.h"
#include "data_access/WageAmounts.h"
#include "staff/TDM_Employee.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <cmath>

namespace quellix {

namespace {

// Text in this form sorts in date order, which the string comparison of record times in
// calcAttendance relies on.
const QString kDate = QStringLiteral("yyyy-MM-dd");

// Every money field a row carries, in stored order.
QStringList moneyFields()
{
    // Built once, on the first call: eight fixed fields, Item1 to Item30 and the total, 39 names.
    // LoadRows reads by this list and SaveRows builds both its SQL and its parameters from it, so
    // a field added here must exist as a column of Employee_Wage.
    static const QStringList fields = [] {
        QStringList f{QStringLiteral("decBasePay"),        QStringLiteral("decMemberCardGain"),
                      QStringLiteral("decItemGain"),       QStringLiteral("decItemGain_P"),
                      QStringLiteral("decTurnoverGain"),   QStringLiteral("decTurnoverGain_A"),
                      QStringLiteral("decTurnoverGain_Guest"), QStringLiteral("decCWMoney")};
        for (int i = 1; i <= 30; ++i)
            f << QStringLiteral("Item%1").arg(i);
        f << QStringLiteral("decTotal");
        return f;
    }();
    return fields;
}

// Turns a typed null into the same empty QVariant as a missing value, so an amount that was never
// set is passed on as empty and not as 0.
QVariant dbValue(const QVariant &v) { return v.isValid() && !v.isNull() ? v : QVariant(); }

} // namespace

// The four services are held as references and not owned, so they must outlive the sheet.
EmployeeWageSheet::EmployeeWageSheet(DbConnection &db, Tdm_DAO &dao, TDM_Employee &employee, ICommissionCalc &commission)
    : m_db(db), m_dao(dao), m_employee(employee), m_commission(commission)
{
}

// Use one result for both Columns and CalcEmployee. If the calculation split off product
// commission while the columns were built without it, decItemGain_P would be filled but left out
// of the total.
EmployeeWageSheet::Switches EmployeeWageSheet::ReadSwitches(bool shiftAttendance) const
{
    Switches s;
    s.distSpecify = m_employee.GetDistSpecify();
    s.distProduct = m_employee.GetDistProductItemGain();
    s.shiftAttendance = shiftAttendance;
    return s;
}

// The limit itself is kept in WageAmounts; the column contributes its title, so the refusal can
// name the cell as the user sees it.
QString EmployeeWageSheet::CellRefusal(const WageSheetColumn &column, double value)
{
    return WageAmounts::Refusal(column.title, value);
}

// Rounds to cents by way of a whole number of cents. Under the default rounding mode an exact half
// goes to the even neighbour: 0.125 gives 12.5 and becomes 0.12, while 0.375 gives 37.5 and
// becomes 0.38.
double EmployeeWageSheet::R2(double value) { return std::nearbyint(value / 0.01) * 0.01; }

QString EmployeeWageSheet::WageItemField(const QString &key)
{
    // The number must be 1 to 30 without a leading zero, so " ITEM12 " gives "Item12", while
    // "item07", "item0" and "item31" give an empty string. The prefix is rebuilt rather than
    // copied, because callers use the result as a column name and as a key into the row's values,
    // where case matters.
    static const QRegularExpression item(QStringLiteral("^item([1-9]|[12][0-9]|30)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto m = item.match(key.trimmed());
    return m.hasMatch() ? QStringLiteral("Item") + m.captured(1) : QString();
}

QList<WageSheetColumn> EmployeeWageSheet::Columns(int year, int period, const Switches &switches)
{
    // Positions matter here: CalcTotal skips the first four columns, which identify the row, and
    // the last one, which is the total. A new identifying column must not move base pay away from
    // index 4 unless CalcTotal changes too.
    QList<WageSheetColumn> c{{QStringLiteral("intAccountYear"), QStringLiteral("年份")},
                             {QStringLiteral("intAccountPeriod"), QStringLiteral("月份")},
                             {QStringLiteral("intEmployeeID"), QStringLiteral("员工编码")},
                             {QStringLiteral("vhrEmployeeName"), QStringLiteral("员工姓名")},
                             {QStringLiteral("decBasePay"), QStringLiteral("基本工资")},
                             {QStringLiteral("decMemberCardGain"), QStringLiteral("会员卡提成")},
                             {QStringLiteral("decItemGain"), QStringLiteral("项目提成")}};
    if (switches.distProduct)
        c << WageSheetColumn{QStringLiteral("decItemGain_P"), QStringLiteral("销售产品提成")};
    // Both cases use decTurnoverGain, but it holds different things: the walk-in share alone when
    // the customers are kept apart, the sum of both shares when they are not. The title changes
    // with the meaning.
    if (switches.distSpecify)
        c << WageSheetColumn{QStringLiteral("decTurnoverGain"), QStringLiteral("营业额提成(非指定客)")}
          << WageSheetColumn{QStringLiteral("decTurnoverGain_A"), QStringLiteral("营业额提成(指定客)")};
    else
        c << WageSheetColumn{QStringLiteral("decTurnoverGain"), QStringLiteral("营业额提成(按金额)")};
    c << WageSheetColumn{QStringLiteral("decTurnoverGain_Guest"), QStringLiteral("营业额提成(按客数)")}
      << WageSheetColumn{QStringLiteral("decCWMoney"), QStringLiteral("考勤奖惩")};

    QSqlQuery items = m_db.query(QStringLiteral("select vhrKey, vhrName, bitIsStop from WageItem "
                                                "order by intShowNO, vhrCode"));
    while (items.next()) {
        // An item whose key names none of the thirty fields has no place to store an amount. It
        // gets no column, and calcWageItems then finds nothing to fill for it.
        const QString field = WageItemField(items.value(0).toString());
        if (field.isEmpty())
            continue;
        if (items.value(2).toInt() != 0) {
            // The field is one of our own thirty names, never the item's text.
            const double sum = m_db.scalar(QStringLiteral("select sum(%1) from Employee_Wage where intAccountYear=? "
                                                          "and intAccountPeriod=?")
                                               .arg(field),
                                           {year, period})
                                   .toDouble();
            // A period without amounts gives a null sum, which reads as 0 and hides the stopped
            // item as well.
            if (sum == 0)
                continue;
        }
        // The false makes the column editable. It also marks it as a wage item for calcWageItems,
        // which matches items to columns by this flag and the title.
        c << WageSheetColumn{field, items.value(1).toString(), false};
    }
    c << WageSheetColumn{QStringLiteral("decTotal"), QStringLiteral("合计")};
    return c;
}

// The SQL holds one placeholder for a department or job and none for everybody; the caller has to
// bind group.id under the same condition.
QString EmployeeWageSheet::employeeListSql(const WageGroup &group) const
{
    QString sql = QStringLiteral("select * from (") + TDM_Employee::EmployeeSql() + QStringLiteral(") a where intStatus <> 2 ");
    if (group.kind == WageGroup::Department)
        sql += QStringLiteral(" and intDeptID = ?");
    else if (group.kind == WageGroup::Job)
        sql += QStringLiteral(" and intJobID = ?");
    return sql + QStringLiteral(" order by vhrCode");
}

// Looks up each listed employee's record for the period, then updates or inserts it within one
// transaction. Call it before LoadRows, which filters by the department and job stored here: a
// transferred employee shows up under his new department only once his record has been refreshed.
bool EmployeeWageSheet::EnsureWageRows(int year, int period, const WageGroup &group)
{
    QVariantList params;
    if (group.kind != WageGroup::All)
        params << group.id;
    QSqlQuery list = m_db.query(employeeListSql(group), params);
    bool any = false;
    DbTransaction t(m_db);
    while (list.next()) {
        any = true;
        const int id = list.value(QStringLiteral("intID")).toInt();
        const QVariant dept = list.value(QStringLiteral("intDeptID"));
        const QVariant job = list.value(QStringLiteral("intJobID"));
        const QVariant row = m_db.scalar(QStringLiteral("select intID from Employee_Wage where intAccountYear=? and "
                                                        "intAccountPeriod=? and intEmployeeID=?"),
                                         {year, period, id});
        // An invalid value means that no record was found. An existing record gets only its
        // department and job refreshed; its name, base pay and other amounts stay as saved until a
        // calculation or an edit is saved.
        if (row.isValid())
            m_db.exec(QStringLiteral("update Employee_Wage set intDeptID=?, intJobID=? where intID=?"),
                      {dept, job, row});
        else
            m_db.exec(QStringLiteral("insert into Employee_Wage (intAccountYear, intAccountPeriod, intDeptID, intJobID, "
                                     "intEmployeeID, vhrEmployeeCode, vhrEmployeeName, decBasePay) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      {year, period, dept, job, id, list.value(QStringLiteral("vhrCode")),
                       list.value(QStringLiteral("vhrName")), dbValue(list.value(QStringLiteral("decBasePay")))});
    }
    t.commit();
    return any;
}

// The left join keeps the record of an employee who no longer exists in Employee. Filtering uses
// the wage record's own department and job, not those of the employee today.
QList<WageSheetRow> EmployeeWageSheet::LoadRows(int year, int period, const WageGroup &group)
{
    QString sql = QStringLiteral("select w.*, e.vhrCode as vhrCurrentCode from Employee_Wage w "
                                 "left join Employee e on e.intID = w.intEmployeeID "
                                 "where w.intAccountYear=? and w.intAccountPeriod=?");
    QVariantList params{year, period};
    if (group.kind == WageGroup::Department)
        sql += QStringLiteral(" and w.intDeptID = ?");
    else if (group.kind == WageGroup::Job)
        sql += QStringLiteral(" and w.intJobID = ?");
    if (group.kind != WageGroup::All)
        params << group.id;
    sql += QStringLiteral(" order by w.vhrEmployeeCode");
    QSqlQuery q = m_db.query(sql, params);
    QList<WageSheetRow> rows;
    // Columns are found by name once; every row reads them by position.
    const QSqlRecord record = q.record();
    const int id = record.indexOf(QStringLiteral("intID")), yearAt = record.indexOf(QStringLiteral("intAccountYear")),
              periodAt = record.indexOf(QStringLiteral("intAccountPeriod")),
              employee = record.indexOf(QStringLiteral("intEmployeeID")),
              current = record.indexOf(QStringLiteral("vhrCurrentCode")),
              stored = record.indexOf(QStringLiteral("vhrEmployeeCode")),
              name = record.indexOf(QStringLiteral("vhrEmployeeName")), dept = record.indexOf(QStringLiteral("intDeptID")),
              job = record.indexOf(QStringLiteral("intJobID"));
    const QStringList fields = moneyFields();
    QList<int> positions;
    for (const QString &f : fields)
        positions << record.indexOf(f);
    while (q.next()) {
        WageSheetRow r;
        r.id = q.value(id).toInt();
        r.year = q.value(yearAt).toInt();
        r.period = q.value(periodAt).toInt();
        r.employeeId = q.value(employee).toInt();
        const QVariant code = q.value(current);
        // The employee's present code wins; the code stored with the wage record serves when the
        // join found no employee or his code is null.
        r.employeeCode = code.isNull() ? q.value(stored).toString() : code.toString();
        r.employeeName = q.value(name).toString();
        r.deptId = q.value(dept).toInt();
        r.jobId = q.value(job).toInt();
        r.values.reserve(int(fields.size()));
        for (int i = 0; i < fields.size(); ++i) {
            const QVariant v = q.value(positions[i]);
            // A null amount is left out of the hash. Value() then reads it as 0, while SaveRows
            // still writes it back as empty.
            if (!v.isNull())
                r.values.insert(fields[i], v.toDouble());
        }
        rows << r;
    }
    return rows;
}

// Names and base pay come from one read of the employee list, found per
// row in memory. An employee missing from it (deleted) keeps what his row has.
void EmployeeWageSheet::calcNamesAndBasePay(QList<WageSheetRow> &rows, int from, int to)
{
    QHash<int, std::pair<QString, QVariant>> employees;
    // records() keeps the statements of a calculation prepared for the next one.
    const QList<QSqlRecord> found = m_db.records(QStringLiteral("select intID, vhrName, decBasePay from (") +
                                                 TDM_Employee::EmployeeSql() + QStringLiteral(") a"));
    for (const QSqlRecord &r : found)
        employees.insert(r.value(0).toInt(), {r.value(1).toString(), r.value(2)});
    for (int i = from; i < to; ++i) {
        auto it = employees.constFind(rows[i].employeeId);
        if (it == employees.constEnd())
            continue;
        rows[i].employeeName = it->first;
        // An empty base pay in the employee's data does not overwrite the amount already in the
        // row, whereas an entered 0 does.
        if (!it->second.isNull() && !it->second.toString().isEmpty())
            rows[i].values[QStringLiteral("decBasePay")] = R2(it->second.toDouble());
        rows[i].changed = true;
    }
}

// Gathers the turnover settings once per calculation, so every row is computed under the same
// rules. distSpecify comes from the switches, not from a fresh read, to keep the split in step
// with the columns.
TurnoverGainCalc::Options EmployeeWageSheet::turnoverOptions(const Switches &switches) const
{
    const TDM_Employee::KeptSettings &k = m_employee.Kept();
    TurnoverGainCalc::Options o;
    o.calcMode = m_employee.GetTurnoverCalcMode();
    o.sectionMode = m_employee.GetTurnoverGainEvery() ? 1 : 0;
    o.distSpecify = switches.distSpecify;
    o.distBillKind = m_employee.GetDistBillKind();
    o.distTurnoverMode = k.TurnoverGain_ItemKind && k.TurnoverGain_ItemKind_Section;
    o.cardTurnover = m_employee.GetTurnoverGainCalcCardTurnover();
    return o;
}

// Fills the card, item and turnover commission of one row. The fields of a split that is switched
// off are not touched; they have no column then, so CalcTotal does not count them.
void EmployeeWageSheet::calcCommission(WageSheetRow &row, const QDateTime &begin, const QDateTime &end,
                                       const Switches &switches, const TurnoverGainCalc::Options &options)
{
    const int id = row.employeeId;
    row.values[QStringLiteral("decMemberCardGain")] = R2(m_dao.GetEmployeeCardGainTotal(id, 0, begin, end));

    double total = 0, service = 0, product = 0;
    m_employee.GetItemGainTotals(id, begin.date(), end.date(), total, service, product);
    if (switches.distProduct) {
        row.values[QStringLiteral("decItemGain")] = service;
        row.values[QStringLiteral("decItemGain_P")] = product;
    } else {
        row.values[QStringLiteral("decItemGain")] = total;
    }

    const TurnoverGainCalc::Result result = m_commission.MonthTurnoverGain(id, begin, end, options);
    // Quadrants 1 and 3 are walk-in customers, 2 and 4 designated ones.
    double walkIn = 0, walkInGuest = 0, designated = 0, designatedGuest = 0;
    for (const TurnoverGainCalc::CategoryRow &c : result.categories)
        for (int q = 0; q < 4; ++q) {
            // The index starts at 0, so indexes 1 and 3 are the quadrants 2 and 4 of designated
            // customers.
            const bool isDesignated = q == 1 || q == 3;
            (isDesignated ? designated : walkIn) += c.quadrants[q].gain;
            (isDesignated ? designatedGuest : walkInGuest) += c.quadrants[q].guestGain;
        }
    if (switches.distSpecify) {
        row.values[QStringLiteral("decTurnoverGain")] = R2(walkIn);
        // The walk-in guest commission is rounded before the designated one is added.
        row.values[QStringLiteral("decTurnoverGain_A")] = R2(designated);
        // The early rounding can change the last cent: with 1.004 from each group this gives 1.00
        // + 1.004, rounded to 2.00, while the unsplit branch rounds 2.008 to 2.01.
        row.values[QStringLiteral("decTurnoverGain_Guest")] = R2(R2(walkInGuest) + designatedGuest);
    } else {
        row.values[QStringLiteral("decTurnoverGain")] = R2(walkIn + designated);
        row.values[QStringLiteral("decTurnoverGain_Guest")] = R2(walkInGuest + designatedGuest);
    }
    row.changed = true;
}

// Fills decCWMoney from one of two sources. The shift method asks for each employee's deduction
// and sets every row in the range; the record method sums all employees in one query and sets just
// the rows that have a sum.
void EmployeeWageSheet::calcAttendance(QList<WageSheetRow> &rows, int from, int to, const QDateTime &begin,
                                       const QDateTime &end, const Switches &switches)
{
    const QString field = QStringLiteral("decCWMoney");
    if (switches.shiftAttendance) {
        for (int i = from; i < to; ++i) {
            // The deductions are dated by day and read before their end
            // day: the period's last day belongs to it.
            rows[i].values[field] =
                R2(-m_dao.GetEmployeeDeduction(rows[i].employeeId, begin.date(), end.date().addDays(1)));
            rows[i].changed = true;
        }
        return;
    }
    // One read for every listed employee; an employee without audited
    // records in the period keeps what his row has. The period's records are
    // found by their time's index (from the first day to the day after the
    // last, compared as text); the audited mark, true of nearly every record
    // of the history, is only checked (the unary plus keeps its index out).
    QHash<int, QVariant> sums;
    // intProperty is multiplied into each amount, so the sum is already signed and is not negated
    // below. For a period ending on the 31st the upper bound is the 1st of the next month, and a
    // time late on the 31st still sorts before it.
    const QList<QSqlRecord> found =
        m_db.records(QStringLiteral("select intEmployeeID, sum(intProperty * \"考勤金额\") from V_CheckWorkLog "
                                            "where +intAuditing=1 and \"登记时间\">=? and \"登记时间\"<? "
                                            "group by intEmployeeID"),
                             {begin.date().toString(kDate), end.date().addDays(1).toString(kDate)});
    for (const QSqlRecord &r : found)
        sums.insert(r.value(0).toInt(), r.value(1));
    for (int i = from; i < to; ++i) {
        const QVariant sum = sums.value(rows[i].employeeId);
        // An employee without an entry in the hash yields an invalid value here, which is
        // different from a sum of 0: a real 0 is written to the row.
        if (sum.isNull() || !sum.isValid())
            continue;
        rows[i].values[field] = R2(sum.toDouble());
        rows[i].changed = true;
    }
}

// Overwrites the amounts of active items, including ones typed by hand. Columns of stopped items
// are editable too, but those items are not read here, so their amounts stay as they are.
void EmployeeWageSheet::calcWageItems(QList<WageSheetRow> &rows, int from, int to,
                                      const QList<WageSheetColumn> &columns)
{
    // Each active item is read once for every employee: his own amount,
    // else his job's, else the item's own (each only when not null), as the
    // wage item settings define it; negated for a penalty.
    struct Active
    {
        int id;
        bool penalty;
        QString field;
        QVariant itemMoney;
    };
    QList<Active> active;
    const QList<QSqlRecord> items = m_db.records(QStringLiteral("select intID, intIsAdd, vhrName, decMoney from WageItem "
                                                                "where bitIsStop=0"));
    for (const QSqlRecord &item : items) {
        const QString name = item.value(2).toString();
        // The title was taken from the item's name when the columns were built, so a rename after
        // that leaves the item without a match until Columns is called again.
        for (const WageSheetColumn &c : columns)
            if (!c.readOnly && c.title == name) {
                active << Active{item.value(0).toInt(), item.value(1).toInt() == -1, c.field, item.value(3)};
                break;
            }
    }
    for (const Active &item : std::as_const(active)) {
        QHash<int, double> amounts;
        // The item id is bound twice, once for the employee's setting and once for the job's. With
        // an item amount of 100, a job amount of 80 and no personal amount the employee gets 80,
        // or -80 for a penalty.
        const QList<QSqlRecord> found = m_db.records(
            QStringLiteral("select p.intID, coalesce((select e.decMoney from WageItemEmployeeSetting e "
                           "where e.intItemID=? and e.intEmployeeID=p.intID limit 1), "
                           "(select j.decMoney from WageItemJobSetting j where j.intItemID=? "
                           "and j.intJobID=p.intJobID limit 1)) from Employee p"),
            {item.id, item.id});
        for (const QSqlRecord &r : found)
            if (!r.value(1).isNull())
                amounts.insert(r.value(0).toInt(), r.value(1).toDouble());
        for (int i = from; i < to; ++i) {
            // A row without an employee gets 0 rather than the item's general amount.
            const double amount = rows[i].employeeId == 0 ? 0.0 : amounts.value(rows[i].employeeId, item.itemMoney.toDouble());
            rows[i].values[item.field] = item.penalty ? -amount : amount;
            rows[i].changed = true;
        }
    }
}

// Adds by position, from index 4 to the one before last. The shortest list that Columns returns
// has 11 entries, so indexes 4 to 9 are added and index 10 takes the result. With fewer than 6
// columns there is nothing to add and the total is 0. Call it again after a cell is edited.
void EmployeeWageSheet::CalcTotal(WageSheetRow &row, const QList<WageSheetColumn> &columns)
{
    double sum = 0;
    for (int i = 4; i < columns.size() - 1; ++i)
        sum += row.Value(columns[i].field);
    row.values[QStringLiteral("decTotal")] = columns.size() < 6 ? 0.0 : R2(sum);
    row.changed = true;
}

// Returns false for an empty sheet or an index past its end. The results stay in memory, marked as
// changed, until SaveRows is called.
bool EmployeeWageSheet::CalcEmployee(QList<WageSheetRow> &rows, const QList<WageSheetColumn> &columns, int index,
                                     const QDateTime &begin, const QDateTime &end, const Switches &switches)
{
    if (rows.isEmpty() || index >= rows.size())
        return false;
    // Any negative index selects all rows; otherwise the range covers the single row at index.
    const int from = index < 0 ? 0 : index;
    const int to = index < 0 ? int(rows.size()) : index + 1;
    calcNamesAndBasePay(rows, from, to);
    const TurnoverGainCalc::Options options = turnoverOptions(switches);
    for (int i = from; i < to; ++i)
        calcCommission(rows[i], begin, end, switches, options);
    calcAttendance(rows, from, to, begin, end, switches);
    calcWageItems(rows, from, to, columns);
    // The totals come last because they add up what the steps above have written.
    for (int i = from; i < to; ++i)
        CalcTotal(rows[i], columns);
    return true;
}

bool EmployeeWageSheet::SaveRows(QList<WageSheetRow> &rows, bool posted)
{
    if (posted || rows.isEmpty())
        return false;
    const QStringList fields = moneyFields();
    QString sql = QStringLiteral("update Employee_Wage set vhrEmployeeName=?");
    for (const QString &f : fields)
        sql += QStringLiteral(", %1=?").arg(f);
    sql += QStringLiteral(" where intID=?");
    // A posted month is never written, whatever the caller believes of the
    // rows it holds: the periods table decides, inside the same transaction.
    DbTransaction t(m_db);
    // All changed rows are checked before the first one is written, so a posted period among them
    // stops the whole save and not just its own row.
    for (const WageSheetRow &r : std::as_const(rows)) {
        if (!r.changed)
            continue;
        const bool rowPosted =
            m_db.scalar(QStringLiteral("select count(*) from Employee_Wage w join AccountMonth m on "
                                       "m.intAccountYear=w.intAccountYear and m.intAccountPeriod=w.intAccountPeriod "
                                       "where w.intID=? and m.intIsPost<>0"),
                        {r.id})
                .toInt()
            > 0;
        if (rowPosted) {
            t.rollback();
            return false;
        }
    }
    for (const WageSheetRow &r : std::as_const(rows)) {
        if (!r.changed)
            continue;
        // The order must follow the placeholders in the SQL: the name, the money fields in the
        // order of moneyFields, then the record id.
        QVariantList params{r.employeeName};
        for (const QString &f : fields)
            params << dbValue(r.values.value(f));
        params << r.id;
        m_db.exec(sql, params);
    }
    t.commit();
    // The marks are cleared only after the commit, so rows whose save failed with an error still
    // count as changed and can be saved again.
    for (WageSheetRow &r : rows)
        r.changed = false;
    return true;
}

QString EmployeeWageSheet::SMSTemplate(const QString &shopName)
{
    // The placeholders are in Delphi's Format style, with the argument's index before the colon: 0
    // is the name, 1 the year, 2 the month and 3 the total as money. SMSText passes its arguments
    // in this order.
    return QStringLiteral("%0:s,你在%1:d年%2:d月的工资是%3:m元.") + shopName;
}

QString EmployeeWageSheet::SMSText(const QString &smsTemplate, const WageSheetRow &row)
{
    // The shop's name follows the fields; a percent sign in it is text.
    const int fieldsEnd = smsTemplate.indexOf(QStringLiteral("元.")) + 2;
    return Format(smsTemplate.left(fieldsEnd),
                                {row.employeeName, row.year, row.period, row.Value(QStringLiteral("decTotal"))}) +
        smsTemplate.mid(fieldsEnd);
}

QString EmployeeWageSheet::Mobile(int employeeId)
{
    // An unknown employee and a null number both end up as an empty string.
    return m_db.scalar(QStringLiteral("select vhrMobile from Employee where intID=?"), {employeeId}).toString().trimmed();
}

// Any tab other than 1 lists the departments. The ids are the ones WageGroup::id expects, and
// entries without a name are dropped because the tree would have nothing to show for them.
QList<std::pair<int, QString>> EmployeeWageSheet::Groups(int tab)
{
    QList<std::pair<int, QString>> groups;
    // Two fixed statements: the group kind is never text put into SQL.
    QSqlQuery q = m_db.query(
        tab == 1 ? QStringLiteral("Select intID, vhrCode, vhrName From BaseData Where intParentID = ( select intID from "
                                  "BaseData Where vhrName = '职务信息') Order By intShowNO")
                 : QStringLiteral("Select intID, vhrCode, vhrName From BaseData Where intParentID = ( select intID from "
                                  "BaseData Where vhrName = '部门信息') Order By intShowNO"));
    while (q.next())
        if (!q.value(2).toString().isEmpty())
            groups << std::pair{q.value(0).toInt(), q.value(2).toString()};
    return groups;
}

int EmployeeWageSheet::ReadGroupTab()
{
    // A missing row reads as 0, the departments. The ordering picks the lowest id, the same row
    // that WriteGroupTab updates.
    return m_db
        .scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where vhrCategory='Employee' and "
                               "vhrKey='职工分类' order by intID limit 1"))
        .toInt();
}

// The settings rows the system itself keeps have ids far below this; a
// row of our own taken from max + 1 could otherwise land on the id of a
// fixed setting that is written later.
static constexpr int kFirstFreeProfileId = 100000;

void EmployeeWageSheet::WriteGroupTab(int tab)
{
    DbTransaction t(m_db);
    const QVariant id = m_db.scalar(QStringLiteral("select intID from BasicData_SystemProfile where "
                                                   "vhrCategory='Employee' and vhrKey='职工分类' order by intID limit 1"));
    if (id.isValid()) {
        // The row is written only when its value differs; a null counts as an empty string, so it
        // is replaced as well.
        m_db.exec(QStringLiteral("update BasicData_SystemProfile set vhrValue=? where intID=? and "
                                 "ifnull(vhrValue, '')<>?"),
                  {QString::number(tab), id, QString::number(tab)});
    } else {
        // With a highest id of 57 the new row gets 100000, and with 100003 it gets 100004. An
        // empty table gives a null maximum, read as 0, and so also 100000.
        const int next = std::max(m_db.scalar(QStringLiteral("select max(intID) from BasicData_SystemProfile")).toInt(),
                                  kFirstFreeProfileId - 1) +
            1;
        m_db.exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                                 "Values(?,'Employee','职工分类','0')"),
                  {next});
    }
    t.commit();
}

} // namespace quellix
