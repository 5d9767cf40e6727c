#pragma once

#include "commission/ICommissionCalc.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

namespace quellix {

class DbConnection;
class TDM_Employee;
class Tdm_DAO;

// One column of the wage sheet: the stored field and the title it shows.
struct WageSheetColumn
{
    QString field;
    QString title;
    bool readOnly = true;
};

// One employee's row of one period, with its money fields by stored name.
struct WageSheetRow
{
    int id = 0;
    int year = 0;
    int period = 0;
    int employeeId = 0;
    QString employeeCode;
    QString employeeName;
    int deptId = 0;
    int jobId = 0;
    QHash<QString, QVariant> values;
    bool changed = false;

    double Value(const QString &field) const { return values.value(field).toDouble(); }
};

// Which employees a sheet lists: everybody, one department or one job.
struct WageGroup
{
    enum Kind { All, Department, Job };
    Kind kind = All;
    int id = 0;
};

// The monthly wage sheet: one row per employee and period in Employee_Wage,
// its columns built from the shop's wage items, and the calculation of
// every money column from base pay, card, item and turnover commission,
// attendance and wage items. It shows nothing; database errors reach the
// caller.
class EmployeeWageSheet
{
public:
    // What steers the columns and the calculation, read afresh per command.
    struct Switches
    {
        bool distSpecify = false;    // turnover of walk-in and designated customers apart
        bool distProduct = false;    // product-sale commission apart
        bool shiftAttendance = true; // shift-and-roster deductions; false: check-work records
    };

    EmployeeWageSheet(DbConnection &db, Tdm_DAO &dao, TDM_Employee &employee, ICommissionCalc &commission);
    EmployeeWageSheet(const EmployeeWageSheet &) = delete;
    EmployeeWageSheet &operator=(const EmployeeWageSheet &) = delete;

    // The switches of the employee settings; the attendance method is the caller's.
    Switches ReadSwitches(bool shiftAttendance) const;

    // "Item1" ... "Item30" for a wage item's key (any case, trimmed); empty
    // for anything else, so only our own names ever reach a statement.
    static QString WageItemField(const QString &key);

    // Year, month, employee, name, the read-only money columns, the wage
    // items (a stopped one only while it has amounts in that period), total.
    QList<WageSheetColumn> Columns(int year, int period, const Switches &switches);
    // Creates the missing rows of the listed employees (not left) for the
    // period and refreshes the others' department and job; false for an
    // empty list.
    bool EnsureWageRows(int year, int period, const WageGroup &group);
    QList<WageSheetRow> LoadRows(int year, int period, const WageGroup &group);

    // Computes one row (index) or all rows (index -1) over the period.
    bool CalcEmployee(QList<WageSheetRow> &rows, const QList<WageSheetColumn> &columns, int index,
                      const QDateTime &begin, const QDateTime &end, const Switches &switches);
    // "合计": the sum of the columns from "基本工资" up to the one before the total.
    static void CalcTotal(WageSheetRow &row, const QList<WageSheetColumn> &columns);
    // Writes the changed rows in one transaction; false, writing nothing,
    // when the caller says the period is posted, when the periods table
    // says a changed row's period is, or when there are no rows.
    bool SaveRows(QList<WageSheetRow> &rows, bool posted);

    // The wage SMS template of the shop, and one employee's text.
    static QString SMSTemplate(const QString &shopName);
    static QString SMSText(const QString &smsTemplate, const WageSheetRow &row);
    // The employee's mobile number, trimmed; empty when none.
    QString Mobile(int employeeId);

    static double R2(double value);
    // What an amount typed into a cell of the column is refused with (past
    // the bound of every wage amount), empty when it is taken.
    static QString CellRefusal(const WageSheetColumn &column, double value);

    // The departments (tab 0) or jobs (tab 1) of the group tree: id and name.
    QList<std::pair<int, QString>> Groups(int tab);

    // The remembered group tab ('职工分类'): 0 departments, 1 jobs. A
    // missing row is created holding 0; the choice is kept from then on.
    int ReadGroupTab();
    void WriteGroupTab(int tab);

private:
    QString employeeListSql(const WageGroup &group) const;
    void calcNamesAndBasePay(QList<WageSheetRow> &rows, int from, int to);
    TurnoverGainCalc::Options turnoverOptions(const Switches &switches) const;
    void calcCommission(WageSheetRow &row, const QDateTime &begin, const QDateTime &end, const Switches &switches,
                        const TurnoverGainCalc::Options &options);
    void calcAttendance(QList<WageSheetRow> &rows, int from, int to, const QDateTime &begin, const QDateTime &end,
                        const Switches &switches);
    void calcWageItems(QList<WageSheetRow> &rows, int from, int to, const QList<WageSheetColumn> &columns);

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    TDM_Employee &m_employee;
    ICommissionCalc &m_commission;
};

} // namespace quellix
