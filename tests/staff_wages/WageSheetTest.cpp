/*
 * Tests the period and wage sheet logic directly on the database, without a form. The first tests
 * cover how begin and end dates follow from the start day, how posting moves the current period on
 * and how settings and item names are checked. The later ones run on a March 2026 with three
 * employees whose commissions, attendance and wage items are inserted as raw records. From these
 * the sheet creates its rows, builds its columns and calculates the totals, which are compared
 * with figures worked out by hand.
 */
#include "tests/staff_wages/WagesFixture.h"

namespace quellix::test {

namespace {

// One start day and month with the dates expected for it. The end is the last day that still
// belongs to the period.
struct PeriodEndCase
{
    int day;
    int year;
    int month;
    QDate begin;
    QDate end;
};

} // namespace

// The period of a month ends the day before the next one begins; a day the
// month does not have falls back to its last day.
TEST_F(WagesTest, PeriodEndsFollowTheDayRuleAcrossFebruary)
{
    // With day 31 in 2024, February begins on the 29th, so January ends on the 28th; March begins
    // on the 31st, so February runs to March 30. Days 29 to 31 in a leap year and a common year
    // cover the cases where February is too short.
    const PeriodEndCase cases[] = {
        {31, 2024, 1, QDate(2024, 1, 31), QDate(2024, 2, 28)}, // leap February begins on the 29th
        {31, 2024, 2, QDate(2024, 2, 29), QDate(2024, 3, 30)},
        {31, 2023, 1, QDate(2023, 1, 31), QDate(2023, 2, 27)},
        {31, 2023, 2, QDate(2023, 2, 28), QDate(2023, 3, 30)},
        {30, 2024, 1, QDate(2024, 1, 30), QDate(2024, 2, 28)},
        {30, 2024, 2, QDate(2024, 2, 29), QDate(2024, 3, 29)},
        {30, 2023, 1, QDate(2023, 1, 30), QDate(2023, 2, 27)},
        {30, 2023, 2, QDate(2023, 2, 28), QDate(2023, 3, 29)},
        {29, 2024, 1, QDate(2024, 1, 29), QDate(2024, 2, 28)},
        {29, 2024, 2, QDate(2024, 2, 29), QDate(2024, 3, 28)},
        {29, 2023, 1, QDate(2023, 1, 29), QDate(2023, 2, 27)},
        {29, 2023, 2, QDate(2023, 2, 28), QDate(2023, 3, 28)},
    };
    for (const PeriodEndCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.day << " " << c.year << "-" << c.month);
        // The table is emptied for each case, and the day is set before the periods are created,
        // because their begin dates are worked out from the day in force at that moment.
        db().exec(QStringLiteral("delete from AccountMonth"));
        m_periods->SetWagePeriodStartDay(c.day);
        m_periods->CreatePeriodsOfYear(c.year, 0);
        const auto p = m_periods->Find(c.year, c.month);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->begin, c.begin);
        QDateTime begin, end;
        m_periods->Bounds(*p, begin, end);
        EXPECT_EQ(begin, QDateTime(c.begin, QTime(0, 0)));
        // The end is the last second of the last day, so a record at midnight of the following day
        // belongs to the next period.
        EXPECT_EQ(end, QDateTime(c.end, QTime(23, 59, 59)));
    }
}

// Choosing May still creates the twelve periods of the year, earlier months included; only the
// current mark goes to May.
TEST_F(WagesTest, EmptyTableCreatesTheBusinessYearAndTheChosenMonthBecomesCurrent)
{
    EXPECT_FALSE(m_periods->HasCurrentPeriod());
    startAt(2026, 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AccountMonth where intAccountYear=2026")).toInt(), 12);
    ASSERT_TRUE(m_periods->HasCurrentPeriod());
    EXPECT_EQ(m_periods->Current()->period, 5);
}

TEST_F(WagesTest, PostingTwiceIsRefusedAndDecemberCreatesTheNextYear)
{
    startAt(2026, 11);
    // Called while there is no employee yet, and its result is not checked. The wage rows that
    // make the posting possible come from the second call.
    m_sheet->EnsureWageRows(2026, 11, {});
    employee(QStringLiteral("001"), QStringLiteral("张三"));
    ASSERT_TRUE(m_sheet->EnsureWageRows(2026, 11, {}));
    EXPECT_EQ(m_periods->PostCurrent(), WagePeriods::PostResult::Posted);
    EXPECT_EQ(m_periods->Current()->period, 12);
    // The new period has no wage rows yet: a second posting changes nothing.
    EXPECT_EQ(m_periods->PostCurrent(), WagePeriods::PostResult::NoWageRows);
    EXPECT_EQ(m_periods->Current()->period, 12);
    EXPECT_TRUE(m_periods->Find(2026, 11)->posted);

    m_sheet->EnsureWageRows(2026, 12, {});
    // December is the last period of its year, so posting it has to create the twelve of 2027 and
    // make January current. The different result value tells the caller about this.
    EXPECT_EQ(m_periods->PostCurrent(), WagePeriods::PostResult::PostedAndCreated);
    const auto current = m_periods->Current();
    EXPECT_EQ(current->year, 2027);
    EXPECT_EQ(current->period, 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AccountMonth where intAccountYear=2027")).toInt(), 12);
    // Exactly one period may carry the current mark, so posting has to take it from the old one as
    // well as set it on the new one.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from AccountMonth where intIsThis=1")).toInt(), 1);
}

// December's settings list still shows the next year's periods, whose
// period numbers are smaller.
TEST_F(WagesTest, SettingsListShowsNextYearsPeriods)
{
    m_periods->CreatePeriodsOfYear(2010, 0);
    // Passing 12 as the period adds the following year, as the January 2011 row in the list shows.
    m_periods->CreatePeriodsOfYear(2010, 12);
    const QList<WagePeriod> rows = m_periods->SettingsList(2010, 11);
    // November and December 2010 plus twelve periods of 2011. Comparing period numbers alone would
    // drop January to October of 2011.
    ASSERT_EQ(rows.size(), 14);
    EXPECT_EQ(rows[0].period, 11);
    EXPECT_EQ(rows[2].year, 2011);
    EXPECT_EQ(rows[2].period, 1);
}

TEST_F(WagesTest, ResetBeginDatesCountsOnAcrossTheYear)
{
    QList<WagePeriod> rows{{1, 2010, 11, QDate(2010, 11, 20)}, {2, 2010, 12, QDate(2010, 12, 1)},
                           {3, 2011, 1, QDate(2011, 1, 1)}};
    // Counts on from the row at the given index: November 20 leads to December 20 and January 20,
    // replacing the begin dates the later rows had.
    WagePeriods::ResetBeginDatesFrom(rows, 0);
    EXPECT_EQ(rows[1].period, 12);
    EXPECT_EQ(rows[1].begin, QDate(2010, 12, 20));
    EXPECT_EQ(rows[2].year, 2011);
    EXPECT_EQ(rows[2].period, 1);
    EXPECT_EQ(rows[2].begin, QDate(2011, 1, 20));
    // Sets the day on the rows as they stand: December can take the 31st, while November falls
    // back to the 30th.
    WagePeriods::ApplyStartDay(rows, 31);
    EXPECT_EQ(rows[1].begin, QDate(2010, 12, 31));
    EXPECT_EQ(rows[0].begin, QDate(2010, 11, 30));
}

// The refusal says a start month cannot be before September 2007: the
// check accepts exactly what the message allows, and an accepted month is
// never taken for "wages not used yet".
TEST_F(WagesTest, FirstUseCheckAgreesWithItsMessage)
{
    // The cases lie on both sides of the limit. December 2006 has a late month in too early a year
    // and January 2008 an early month in a later year, so checking year and month separately would
    // get one of them wrong.
    const struct
    {
        int year, month;
        bool allowed;
    } cases[] = {{2006, 12, false}, {2007, 8, false}, {2007, 9, true}, {2007, 10, true}, {2008, 1, true},
                 {2010, 5, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month);
        EXPECT_EQ(WagePeriods::StartPeriodAllowed(c.year, c.month), c.allowed);
        // The two functions must be exact opposites, or an accepted start month would be asked for
        // again.
        EXPECT_EQ(WagePeriods::IsFirstUse(c.year, c.month), !c.allowed);
    }
}

// Without a stored row the tab reads as 0, and the first write creates the row. Its id must be at
// least 100000, which keeps it clear of the fixed ids of other settings.
TEST_F(WagesTest, NewGroupTabRowNeverTakesAFixedId)
{
    EXPECT_EQ(m_sheet->ReadGroupTab(), 0);
    m_sheet->WriteGroupTab(1);
    const int id = scalar(QStringLiteral("select intID from BasicData_SystemProfile where vhrKey='职工分类'")).toInt();
    EXPECT_GE(id, 100000);
    // Writing the same value again meets the existing row and must leave it readable.
    m_sheet->WriteGroupTab(1);
    EXPECT_EQ(m_sheet->ReadGroupTab(), 1);
    // The settings written later under their own fixed ids still find theirs free.
    m_periods->SetWagePeriodStartDay(15);
    EXPECT_EQ(m_periods->GetWagePeriodStartDay(), 15);
}

TEST_F(WagesTest, WageItemFieldsComeOnlyFromOurList)
{
    // Surrounding blanks and letter case are ignored, and the answer comes in the list's own
    // spelling.
    EXPECT_EQ(EmployeeWageSheet::WageItemField(QStringLiteral(" item7 ")), QStringLiteral("Item7"));
    EXPECT_EQ(EmployeeWageSheet::WageItemField(QStringLiteral("Item30")), QStringLiteral("Item30"));
    EXPECT_TRUE(EmployeeWageSheet::WageItemField(QStringLiteral("Item31")).isEmpty());
    // Text after a valid name is not cut off: the whole input is refused with an empty result. A
    // real column such as decTotal is refused as well, because it is not a wage item.
    EXPECT_TRUE(EmployeeWageSheet::WageItemField(QStringLiteral("Item1) from Employee --")).isEmpty());
    EXPECT_TRUE(EmployeeWageSheet::WageItemField(QStringLiteral("decTotal")).isEmpty());
}

// Three employees over March 2026 with the check-work method; every figure
// below is worked out by hand, each item rounded to cents first.
class WageSheetMonthTest : public WagesTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, since the lines below already use its periods and
        // database.
        WagesTest::SetUp();
        startAt(2026, 3);
        // 2500.126 is rounded to 2500.13 before it enters the total.
        m_a = employeeWithPay(QStringLiteral("001"), QStringLiteral("张三"), 2500.126, QStringLiteral("13800000001"));
        // The number is a single blank, which Mobile has to treat as no number.
        m_b = employeeWithPay(QStringLiteral("002"), QStringLiteral("李四"), 1800, QStringLiteral(" "));
        m_c = employeeWithPay(QStringLiteral("003"), QStringLiteral("王五"), QVariant());
        employee(QStringLiteral("004"), QStringLiteral("离职"), 2);
        wageItem(QStringLiteral("01"), QStringLiteral("全勤奖"), 1, 100, QStringLiteral("Item1"));
        // The field name is in lower case on purpose; its amount must still turn up under Item2.
        wageItem(QStringLiteral("02"), QStringLiteral("迟到罚款"), -1, 20, QStringLiteral("item2"));
        // The final argument marks the item as stopped. It has no amounts in March, so it must not
        // get a column.
        wageItem(QStringLiteral("03"), QStringLiteral("旧项目"), 1, 50, QStringLiteral("Item3"), true);
        // Two amounts that show where rounding happens: the sum 15.008 becomes 15.01, whereas
        // rounding each record first would give 15.00.
        cardGain(m_a, 10.004, QStringLiteral("2026-03-05 10:00:00"));
        // Late on the last day, so still inside the period, while the next record at midnight of
        // April 1 is already outside.
        cardGain(m_a, 5.004, QStringLiteral("2026-03-31 23:00:00"));
        cardGain(m_a, 99, QStringLiteral("2026-04-01 00:00:00")); // next period
        cardGain(m_c, 7.777, QStringLiteral("2026-03-20 09:00:00"));
        itemGain(m_a, 50.50, 1, QStringLiteral("2026-03-02 11:00:00"));
        itemGain(m_b, 20.25, 1, QStringLiteral("2026-03-15 11:00:00"));
        itemGain(m_b, 9.75, 0, QStringLiteral("2026-03-16 11:00:00"));
        checkWork(m_a, -1, 30.333, QStringLiteral("2026-03-31 18:00:00"), true);
        checkWork(m_a, -1, 100, QStringLiteral("2026-03-12 18:00:00"), false); // not audited
        checkWork(m_c, 1, 50, QStringLiteral("2026-03-01 09:00:00"), true);
    }
    void cardGain(int employeeId, double money, const QString &time)
    {
        insert(QStringLiteral("insert into Member_CardOperateGainDetails (intEmployeeID, intGainType, decGainMoney, "
                              "dtmTime, bitValid) values (?, 1, ?, ?, 1)"),
               {employeeId, money, time});
    }
    // A commission hangs on three linked records: the bill with the date, its entry with the item
    // type, and the employee's share. The ids returned by the first two inserts tie them together.
    void itemGain(int employeeId, double money, int itemType, const QString &time)
    {
        const int bill = insert(QStringLiteral("insert into Sale_Bill (dtmFillDate, intIsAccount, intBackOut) values "
                                               "(?, 1, 0)"),
                                {time});
        const int entry = insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType) values (?, ?)"),
                                 {bill, itemType});
        insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, "
                              "decGainMoney) values (?, ?, ?, ?)"),
               {bill, entry, employeeId, money});
    }
    // The money is stored without a sign; the property, 1 or -1, decides whether it counts as a
    // reward or a penalty.
    void checkWork(int employeeId, int property, double money, const QString &time, bool audited)
    {
        insert(QStringLiteral("insert into CheckWorkLog (intEmployeeID, intProperty, decCWMoney, dtmFactTime, "
                              "intAuditing) values (?, ?, ?, ?, ?)"),
               {employeeId, property, money, time, audited ? 1 : 0});
    }
    // Runs the steps in the order the sheet needs: wage rows first, then the columns, the loaded
    // rows and the period's bounds, and last the calculation over them. The row argument -1
    // calculates the whole list. The columns are kept in m_columns for the tests to inspect.
    QList<WageSheetRow> calculated(EmployeeWageSheet::Switches switches)
    {
        EXPECT_TRUE(m_sheet->EnsureWageRows(2026, 3, {}));
        m_columns = m_sheet->Columns(2026, 3, switches);
        QList<WageSheetRow> rows = m_sheet->LoadRows(2026, 3, {});
        const auto period = m_periods->Current();
        QDateTime begin, end;
        m_periods->Bounds(*period, begin, end);
        EXPECT_TRUE(m_sheet->CalcEmployee(rows, m_columns, -1, begin, end, switches));
        return rows;
    }

    int m_a = 0, m_b = 0, m_c = 0;
    QList<WageSheetColumn> m_columns;
};

TEST_F(WageSheetMonthTest, EveryTotalAsWorkedOutByHand)
{
    EmployeeWageSheet::Switches switches;
    switches.shiftAttendance = false;
    QList<WageSheetRow> rows = calculated(switches);
    ASSERT_EQ(rows.size(), 3); // the employee who left has no row
    QStringList titles;
    for (const WageSheetColumn &c : m_columns)
        titles << c.title;
    // The stopped item without amounts in March has no column.
    EXPECT_EQ(titles, QStringList({"年份", "月份", "员工编码", "员工姓名", "基本工资", "会员卡提成", "项目提成",
                                   "营业额提成(按金额)", "营业额提成(按客数)", "考勤奖惩", "全勤奖", "迟到罚款",
                                   "合计"}));

    const WageSheetRow &a = rows[0];
    EXPECT_DOUBLE_EQ(a.Value("decBasePay"), 2500.13);
    EXPECT_DOUBLE_EQ(a.Value("decMemberCardGain"), 15.01); // 10.004 + 5.004, the next period's not counted
    EXPECT_DOUBLE_EQ(a.Value("decItemGain"), 50.50);
    EXPECT_DOUBLE_EQ(a.Value("decCWMoney"), -30.33);
    EXPECT_DOUBLE_EQ(a.Value("Item1"), 100);
    EXPECT_DOUBLE_EQ(a.Value("Item2"), -20);
    // The exact parts add up to 2615.301, which would round to 2615.30. Rounding each part first
    // gives 2615.31, so this cent proves the order.
    EXPECT_NEAR(a.Value("decTotal"), 2615.31, 1e-9); // 2500.13 + 15.01 + 50.50 - 30.33 + 100 - 20

    const WageSheetRow &b = rows[1];
    // 20.25 + 9.75: without the product switch both item types go into one column.
    EXPECT_DOUBLE_EQ(b.Value("decItemGain"), 30);
    EXPECT_FALSE(b.values.contains("decCWMoney")); // no audited records: the column stays empty
    EXPECT_NEAR(b.Value("decTotal"), 1910, 1e-9);   // 1800 + 30 + 100 - 20

    const WageSheetRow &c = rows[2];
    EXPECT_FALSE(c.values.contains("decBasePay")); // no base pay set
    EXPECT_DOUBLE_EQ(c.Value("decMemberCardGain"), 7.78);
    EXPECT_DOUBLE_EQ(c.Value("decCWMoney"), 50);
    EXPECT_NEAR(c.Value("decTotal"), 137.78, 1e-9); // 7.78 + 50 + 100 - 20

    // Saved and read back as they were computed.
    ASSERT_TRUE(m_sheet->SaveRows(rows, false));
    const QList<WageSheetRow> back = m_sheet->LoadRows(2026, 3, {});
    EXPECT_NEAR(back[0].Value("decTotal"), 2615.31, 1e-9);
    EXPECT_EQ(back[0].employeeCode, QStringLiteral("001"));
    // A posted period is never written.
    EXPECT_FALSE(m_sheet->SaveRows(rows, true));
}

// Turns on the switches that the previous test leaves alone, which changes both the columns and
// the source of the attendance figure.
TEST_F(WageSheetMonthTest, ProductCommissionApartAndShiftDeductions)
{
    EmployeeWageSheet::Switches switches;
    switches.distProduct = true;
    switches.distSpecify = true;
    switches.shiftAttendance = true;
    const int category = insert(QStringLiteral("insert into Attendance_ClassCategory (vhrName) values ('早班')"), {});
    insert(QStringLiteral("insert into Attendance_EmployeeClassNature (intEmployeeID, intClassCategoryID, dtmDate, "
                          "decDecMoney) values (?, ?, '2026-03-31', 30)"),
           {m_b, category});
    QList<WageSheetRow> rows = calculated(switches);
    // Year to attendance: 12 read-only columns before the items.
    int readOnly = 0;
    // Stops at the first column that can be edited, which is the first wage item. Twelve are two
    // more than the ten that come before the items in the previous test.
    while (m_columns[readOnly].readOnly)
        ++readOnly;
    EXPECT_EQ(readOnly, 12);
    const WageSheetRow &b = rows[1];
    EXPECT_DOUBLE_EQ(b.Value("decItemGain"), 20.25);
    // The same 9.75 that was part of the 30 before now stands in the product column of its own.
    EXPECT_DOUBLE_EQ(b.Value("decItemGain_P"), 9.75);
    // The deduction is stored as a positive 30 and enters the sheet as a negative amount.
    EXPECT_DOUBLE_EQ(b.Value("decCWMoney"), -30); // the last day of the period counts
    EXPECT_NEAR(b.Value("decTotal"), 1800 + 20.25 + 9.75 - 30 + 100 - 20, 1e-9);
}

TEST_F(WageSheetMonthTest, SmsTextOfOneRow)
{
    EmployeeWageSheet::Switches switches;
    switches.shiftAttendance = false;
    const QList<WageSheetRow> rows = calculated(switches);
    // The shop name is built into the template before the employee's values are filled in. The
    // percent sign in it must come through unchanged and not be taken for a placeholder.
    const QString text = EmployeeWageSheet::SMSText(EmployeeWageSheet::SMSTemplate(QStringLiteral("丽人坊100%")), rows[0]);
    EXPECT_EQ(text, QStringLiteral("张三,你在2026年3月的工资是￥2,615.31元.丽人坊100%"));
    EXPECT_EQ(m_sheet->Mobile(m_a), QStringLiteral("13800000001"));
    EXPECT_TRUE(m_sheet->Mobile(m_b).isEmpty());
}

} // namespace quellix::test
