// The employee settings with their defaults and encodings, and the look-ups
// the wage sheet, the cashier and the stock taking share.
#include "StaffFixture.h"

#include "core/sys/IniFile.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/PickList.h"
#include "staff/TDM_Employee.h"

using namespace quellix;
using namespace quellix::test;

// Checks the employee module's settings and shared look-ups on a database whose own setting rows
// have been removed. Settings are put in place with setRow or the module's setters and read back
// through its getters, the Kept copy, the profile table or config.ini. Commission, wage item and
// look-up tests seed bills, items and employees instead and compare the results. The module
// reaches other parts of the program through Neighbours, which answers from the fixture's fields
// and notes what it is told.
class EmployeeModule : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        // The rows under test have to be gone, or stored values would answer in place of the
        // defaults.
        db().exec(QStringLiteral("delete from BasicData_SystemProfile where intID between 103 and 123 or intID=921"));
        make();
    }
    // Builds the module with its config file inside the test's temporary directory, so writing
    // settings touches nothing outside it.
    void make()
    {
        TDM_Employee::Context context;
        context.configFile = m_dir.path() + QStringLiteral("/config.ini");
        context.neighbours = &m_neighbours;
        m_employee = std::make_unique<TDM_Employee>(db(), m_sys->SystemProfile(), *m_dao, std::move(context));
    }
    // The key is made up from the id, such as k122. The getters still find the value, so they go
    // by id and not by key.
    void setRow(int id, const QString &value)
    {
        m_sys->SystemProfile().SetValue(id, QStringLiteral("Employee"), QStringLiteral("k%1").arg(id), value);
    }
    // A settled sale bill with one line of the item type and the employee's share.
    void sale(int employeeId, int itemType, double gain, const QString &fillDate, int backOut = 0, int isAccount = 1)
    {
        // The ids chain the three rows: the line points to the bill, and the share points to both.
        // With the default arguments the bill is settled and not voided, so it counts towards
        // commission.
        const int bill = insert(QStringLiteral("insert into Sale_Bill (dtmFillDate, intIsAccount, intBackOut) values (?, ?, ?)"),
                                {fillDate, isAccount, backOut});
        const int line = insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType) values (?, ?)"),
                                {bill, itemType});
        insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, decGainMoney) "
                              "values (?, ?, ?, ?)"),
               {bill, line, employeeId, gain});
    }

    // Setting 921 as the test sets it; what reaches the back-calculation, noted.
    struct Neighbours : IEmployeeNeighbours
    {
        EmployeeModule &t;
        explicit Neighbours(EmployeeModule &test) : t(test) {}
        // Reads the field at each call, so a test can set the switch after the module has been
        // built.
        bool DistProfile921() override { return t.m_921; }
        void SetBackCalcUploadItemTurnover(bool on) override { t.m_backCalc << on; }
    };

    bool m_921 = false;
    QList<bool> m_backCalc;
    // Declared before m_employee and so destroyed after it, which keeps the pointer in the
    // module's context valid for as long as the module exists. Keep that order.
    Neighbours m_neighbours{*this};
    std::unique_ptr<TDM_Employee> m_employee;
};

TEST_F(EmployeeModule, AnEmptySettingsTableGivesTheDefaults)
{
    // Fills the Kept copy that the checks below read; the Get methods further down are asked
    // directly.
    m_employee->LoadSettings();
    const TDM_Employee::KeptSettings &k = m_employee->Kept();
    EXPECT_FALSE(k.DistSpecify || k.TurnoverGain_Every || k.TurnoverGain_ItemKind || k.DistProductItemGain
                 || k.DistBillKind || k.CreateCardGainBaseOFV || k.TurnoverGain_ItemKind_Section
                 || k.AutoUploadEmpItemTurnover || k.TurnoverGainCalcCardTurnover);
    EXPECT_EQ(k.TurnoverCalcMode, 1);
    EXPECT_EQ(k.MonthFirstDay, 1);
    EXPECT_EQ(k.TurnoverBaseMoneyMode, 1);
    EXPECT_EQ(k.CostBaseMoneyMode, 1);
    EXPECT_EQ(k.GainBaseMoneyMode, 1);
    EXPECT_FALSE(m_employee->GetJobChangeEmployeeSync());
    EXPECT_EQ(m_employee->GetCalcItemGainType(), QStringLiteral("0"));
    EXPECT_EQ(m_employee->GetPersCategoryUpdatePersParam(), QStringLiteral("0"));
    EXPECT_EQ(m_employee->GetTurnoverPersCategoryUpdatePersParam(), QStringLiteral("0"));
}

TEST_F(EmployeeModule, TheGainBaseFollowsTheSystemSwitchOnlyWhileItsRowIsEmpty)
{
    m_921 = true;
    // With no row at all and the switch on, the answer is 5; the defaults test gets 1 with the
    // switch off.
    EXPECT_EQ(m_employee->GetGainBaseMoneyMode(), 5);
    setRow(122, QString());
    EXPECT_EQ(m_employee->GetGainBaseMoneyMode(), 5);
    // Text that is not a number still counts as a value: it reads as 1 and does not fall back to
    // the switch's 5.
    setRow(122, QStringLiteral("x"));
    EXPECT_EQ(m_employee->GetGainBaseMoneyMode(), 1);
    setRow(122, QStringLiteral("2"));
    EXPECT_EQ(m_employee->GetGainBaseMoneyMode(), 2);
}

// A row's id, the text stored in it and what its getter should make of that text.
struct StoredCase
{
    int id;
    const char *stored;
    const char *reads; // the reader's answer as text
};

class EmployeeStoredValues : public EmployeeModule, public ::testing::WithParamInterface<StoredCase>
{
};

TEST_P(EmployeeStoredValues, ReadAsTheirRowSays)
{
    const StoredCase c = GetParam();
    setRow(c.id, QString::fromUtf8(c.stored));
    // Brings switches, numbers and texts to one form, with a switch giving 0 or 1. A case whose id
    // has no entry here makes at() throw, so a new id needs its reader too.
    const std::map<int, std::function<QString()>> readers = {
        {107, [this] { return QString::number(m_employee->GetDistSpecify()); }},
        {111, [this] { return QString::number(m_employee->GetJobChangeEmployeeSync()); }},
        {116, [this] { return QString::number(m_employee->GetTurnoverCalcMode()); }},
        {117, [this] { return QString::number(m_employee->GetMonthFirstDay()); }},
        {119, [this] { return QString::number(m_employee->GetAutoUploadEmpItemTurnover()); }},
        {120, [this] { return QString::number(m_employee->GetTurnoverBaseMoneyMode()); }},
        {123, [this] { return QString::number(m_employee->GetTurnoverGainCalcCardTurnover()); }},
        {104, [this] { return m_employee->GetCalcItemGainType(); }},
    };
    EXPECT_EQ(readers.at(c.id)(), QString::fromUtf8(c.reads)) << c.id << " stored " << c.stored;
}

// The rows do not share one encoding. True is off for 107 but on for 119 and 123, and -1 is off
// for 111. Text that is not a number gives 1 for 116 and 120 but 0 for 117, where only an empty
// value gives the default of 1.
INSTANTIATE_TEST_SUITE_P(Rows, EmployeeStoredValues,
                         ::testing::Values(StoredCase{107, "True", "0"}, StoredCase{107, "1", "1"},
                                           StoredCase{111, "1", "1"}, StoredCase{111, "-1", "0"},
                                           StoredCase{116, "x", "1"}, StoredCase{116, "3", "3"},
                                           StoredCase{117, "x", "0"}, StoredCase{117, "", "1"},
                                           StoredCase{117, "21", "21"}, StoredCase{119, "True", "1"},
                                           StoredCase{119, "T", "1"}, StoredCase{119, "0", "0"},
                                           StoredCase{123, "True", "1"}, StoredCase{120, "x", "1"},
                                           StoredCase{104, "", "0"}, StoredCase{104, "1", "1"}));

TEST_F(EmployeeModule, WritersAppendAMissingRowAndKeepTheValue)
{
    m_employee->LoadSettings();
    m_employee->SetTurnoverGainEvery(true);
    // Category, key and value are joined so that one comparison covers the whole appended row. A
    // switch that is on is stored as 1.
    EXPECT_EQ(scalar(QStringLiteral("select vhrCategory || '/' || vhrKey || '/' || vhrValue from BasicData_SystemProfile "
                                    "where intID=108"))
                  .toString(),
              QStringLiteral("Employee/TurnoverGain_Every/1"));
    EXPECT_TRUE(m_employee->Kept().TurnoverGain_Every);
    // A setter changes both the stored row and the Kept copy, with no new LoadSettings in between.
    m_employee->SetMonthFirstDay(26);
    EXPECT_EQ(m_employee->Kept().MonthFirstDay, 26);
    EXPECT_EQ(m_sys->SystemProfile().GetValue(117), QStringLiteral("26"));
    // An empty type is stored as 0, the same answer the getter gives for a missing row.
    m_employee->SetCalcItemGainType(QString());
    EXPECT_EQ(m_sys->SystemProfile().GetValue(104), QStringLiteral("0"));
    m_employee->SetAutoUploadEmpItemTurnover(true);
    EXPECT_TRUE(m_employee->Kept().AutoUploadEmpItemTurnover);
    // This switch is also passed on to the back-calculation, exactly once.
    EXPECT_EQ(m_backCalc, QList<bool>{true});
    EXPECT_EQ(m_sys->SystemProfile().GetValue(119), QStringLiteral("1"));
}

TEST_F(EmployeeModule, TheDefaultSettingModeIsWrittenToConfigIni)
{
    m_employee->SetDefaultSettingMode(2);
    EXPECT_EQ(m_employee->GetDefaultSettingMode(), 2);
    // Opened on the same file the module writes. A missing key would give an empty text and fail
    // the comparison.
    const IniFile ini(m_dir.path() + QStringLiteral("/config.ini"));
    EXPECT_EQ(ini.value(QStringLiteral("Employee"), QStringLiteral("DefaultSettingMode")).value_or(QString()),
              QStringLiteral("2"));
    // Mode 0 is not kept as such but written as 1. The ini object made before this call sees the
    // change.
    m_employee->SetDefaultSettingMode(0);
    EXPECT_EQ(ini.value(QStringLiteral("Employee"), QStringLiteral("DefaultSettingMode")).value_or(QString()),
              QStringLiteral("1"));
}

TEST_F(EmployeeModule, ItemCommissionCountsSettledBillsOfThePeriodByLineKind)
{
    const int e = employee(QStringLiteral("0001"), u("王"));
    // The fraction shows the rounding: 10.004 comes back as 10.0 and the sum of 30.004 as 30.0.
    // Line type 1 counts as service, type 2 as product.
    sale(e, 1, 10.004, QStringLiteral("2026-03-01 09:00:00"));
    // Late on the last day still counts, so the end date covers its whole day; the next bill, at
    // midnight, is already outside.
    sale(e, 2, 20, QStringLiteral("2026-03-31 23:00:00"));
    sale(e, 1, 100, QStringLiteral("2026-04-01 00:00:00"));     // after the period
    sale(e, 1, 100, QStringLiteral("2026-03-05 10:00:00"), 1);  // voided
    sale(e, 1, 100, QStringLiteral("2026-03-05 10:00:00"), 0, 0); // not settled
    // Starting at -1 makes a result that was never written show up.
    double total = -1, service = -1, product = -1;
    m_employee->GetItemGainTotals(e, QDate(2026, 3, 1), QDate(2026, 3, 31), total, service, product);
    EXPECT_DOUBLE_EQ(total, 30.0);
    EXPECT_DOUBLE_EQ(service, 10.0);
    EXPECT_DOUBLE_EQ(product, 20.0);
}

TEST_F(EmployeeModule, ProductOnlyAndNegativeCommissionTotals)
{
    const int a = employee(QStringLiteral("0001"), u("甲"));
    sale(a, 2, 12.5, QStringLiteral("2026-03-02 10:00:00"));
    // Service starts at -1, so the 0 expected below has to be written by the call.
    double total = 0, service = -1, product = -1;
    m_employee->GetItemGainTotals(a, QDate(2026, 3, 1), QDate(2026, 3, 31), total, service, product);
    EXPECT_DOUBLE_EQ(total, 12.5);
    EXPECT_DOUBLE_EQ(product, 12.5);
    EXPECT_DOUBLE_EQ(service, 0);

    // Returns beyond the sales: the total as summed, nothing split.
    const int b = employee(QStringLiteral("0002"), u("乙"));
    sale(b, 1, -3.333, QStringLiteral("2026-03-02 10:00:00"));
    m_employee->GetItemGainTotals(b, QDate(2026, 3, 1), QDate(2026, 3, 31), total, service, product);
    // The negative sum keeps its third decimal, unlike the positive totals, which come back
    // rounded.
    EXPECT_DOUBLE_EQ(total, -3.333);
    EXPECT_DOUBLE_EQ(service, 0);
    EXPECT_DOUBLE_EQ(product, 0);
}

TEST_F(EmployeeModule, AWageItemAmountIsTheEmployeesOwnElseTheJobsElseTheItemsAndPenaltiesAreNegated)
{
    const int e = employee(QStringLiteral("0001"), u("王"), 1, false, 9);
    wageItem(QStringLiteral("001"), u("制服扣款"), -1, 50, QStringLiteral("Item1"));
    const int meal = wageItem(QStringLiteral("002"), u("餐补"), 1, 10, QStringLiteral("Item2"));
    wageItem(QStringLiteral("003"), u("旧项目"), 1, 99, QStringLiteral("Item3"), true);
    double amount = 1;
    // The item stores a positive 50; the sign comes from its intIsAdd of -1.
    m_employee->GetWageItemValue(e, u("制服扣款"), amount);
    EXPECT_DOUBLE_EQ(amount, -50);
    // The job's 15 now goes before the item's own 10.
    insert(QStringLiteral("insert into WageItemJobSetting (intJobID, intItemID, decMoney) values (9, ?, 15)"), {meal});
    m_employee->GetWageItemValue(e, u("餐补"), amount);
    EXPECT_DOUBLE_EQ(amount, 15);
    // An own amount of 0 is still a setting: the result is 0 and does not fall back to the job's
    // 15.
    insert(QStringLiteral("insert into WageItemEmployeeSetting (intEmployeeID, intItemID, decMoney) values (?, ?, 0)"),
           {e, meal});
    m_employee->GetWageItemValue(e, u("餐补"), amount);
    EXPECT_DOUBLE_EQ(amount, 0);
    // A stopped item counts as 0, whatever amount it holds, here 99.
    m_employee->GetWageItemValue(e, u("旧项目"), amount);
    EXPECT_DOUBLE_EQ(amount, 0);
    // Without an employee the result is 0, not the item's default of 10.
    m_employee->GetWageItemValue(0, u("餐补"), amount);
    EXPECT_DOUBLE_EQ(amount, 0);
}

TEST_F(EmployeeModule, LookUpsLeaveOutDeletedAndLeftEmployeesAsEachSays)
{
    const int a = employee(QStringLiteral("0002"), u("甲"), 1, false, 0, QStringLiteral("C1"));
    const int gone = employee(QStringLiteral("0001"), u("乙"), 1, true, 0, QStringLiteral("C2"));
    employee(QStringLiteral("0003"), u("丙"), 2);
    const int probation = employee(QStringLiteral("0000"), u("丁"), 0);
    PickList list;
    // Must be gone afterwards: the call replaces the list's content instead of adding to it.
    list.append(QStringLiteral("stale"), 99);
    m_employee->GetEmployeeList(list);
    // The deleted 0001 and the departed 0003 are missing, while the employee on probation stays.
    // Order follows the code, so 0000 comes first although it was inserted last.
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0), u("0000.丁"));
    EXPECT_EQ(list.id(0), probation);
    EXPECT_EQ(list.id(1), a);

    QString name;
    EXPECT_EQ(m_employee->FindByCardCode(QStringLiteral("C1"), name), a);
    EXPECT_EQ(name, u("甲"));
    // A deleted employee's card finds nobody, and the name left from the call before is cleared.
    EXPECT_EQ(m_employee->FindByCardCode(QStringLiteral("C2"), name), 0);
    EXPECT_TRUE(name.isEmpty());
    // Two of the employees have no card, and an empty number must not match them.
    EXPECT_EQ(m_employee->FindByCardCode(QString(), name), 0);
    QString card;
    // Looking up by id, unlike by card, does answer for a deleted employee.
    m_employee->GetCardCodeAndName(gone, card, name);
    EXPECT_EQ(card, QStringLiteral("C2"));
    EXPECT_EQ(name, u("乙"));

    QString text;
    m_employee->GetEmployeeRecordText(a, text);
    // The text is a run of column=value pairs joined by commas. Only its start and end are
    // compared, which leaves the columns between them open.
    EXPECT_TRUE(text.startsWith(QStringLiteral("intID=%1,vhrCode=0002,vhrName=").arg(a) + u("甲") + QStringLiteral(",vhrSex=")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(",bitIsDel=0,vhrEmpCardCode=C1"))) << text.toStdString();
    QString untouched = QStringLiteral("as before");
    // For a deleted employee the caller's text is left alone, not emptied.
    m_employee->GetEmployeeRecordText(gone, untouched);
    EXPECT_EQ(untouched, QStringLiteral("as before"));
}

TEST_F(EmployeeModule, TheEmployeeViewNamesDepartmentAndJob)
{
    // Departments hang under parent 1 and jobs under parent 2; the new ids are what the employee
    // row refers to.
    const int dept = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (1, 'd1', ?)"), {u("前台")});
    const int job = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (2, 'j1', ?)"), {u("发型师")});
    const int e = employee(QStringLiteral("0001"), u("王"), 1, false, job);
    // The employee helper sets a job but no department, so that is added here.
    db().exec(QStringLiteral("update Employee set intDeptID=? where intID=?"), {dept, e});
    employee(QStringLiteral("0002"), u("删"), 1, true);
    // The view is used as a subquery, so its text has to remain a single select that can stand in
    // brackets.
    QSqlQuery q = db().query(QStringLiteral("select intID, vhrDeptName, vhrJobName from (") + TDM_Employee::EmployeeSql()
                             + QStringLiteral(") a"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), e);
    EXPECT_EQ(q.value(1).toString(), u("前台"));
    EXPECT_EQ(q.value(2).toString(), u("发型师"));
    // A second row would be the deleted employee, whom the view leaves out.
    EXPECT_FALSE(q.next());
}
