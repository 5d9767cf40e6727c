// The reports the database keeps: every seeded report runs, two of them
// give the rows worked out by hand, conditions are bound as values of their
// kind and a stored statement may only read.
#include "ReportsFixture.h"

#include "core/tools/Exceptions.h"
#include "reports/framework/TDM_StoredReports.h"

using namespace quellix;
using namespace quellix::test;

namespace {

// Runs the stored reports against a small attendance fixture. The usual path is run(): ReportSql
// and LoadParams fetch the text and its conditions, the test may change their values, Bind turns
// both into a ReportStatement, and Run gives the SheetRows that rowTexts flattens for comparison.
// The tests on binding and refusal call Bind, Unbound, Run and PickList directly. Each test gets
// its own TDM_StoredReports, built after the base fixture is set up.
class StoredReportsTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        reports = std::make_unique<TDM_StoredReports>(db(), m_system);
    }
    void TearDown() override
    {
        // Released before the base is taken down, because it was built from the base's database
        // and m_system.
        reports.reset();
        ReportsTest::TearDown();
    }

    // A check-work record: in/out 1/2, property 1 reward, -1 penalty.
    void addLog(int employee, const char *code, const char *name, int inOut, const char *status, int property,
                double money, const char *at, int audited)
    {
        // The money is stored without a sign; property tells whether it is a reward or a penalty.
        // Names and statuses are Chinese and need fromUtf8, while the time is plain ASCII.
        insert(QStringLiteral("insert into CheckWorkLog (intWorkClassID, vhrWorkClass, intEmployeeID, vhrEmployeeCode, "
                              "vhrEmployeeName, intInOut, vhrStatus, intProperty, decCWMoney, dtmFactTime, intAuditing) "
                              "values (1, '早班', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {employee, QString::fromUtf8(code), QString::fromUtf8(name), inOut, QString::fromUtf8(status), property,
                money, QString::fromLatin1(at), audited});
    }
    // Six records, three for each employee, over three days. The early leave of 博文 is the only
    // unaudited one, which tells a report that lists every record from one that counts audited
    // records only. Other tests rely on these counts, so a record added here changes their
    // expected numbers.
    void addAttendanceFixture()
    {
        addLog(1, "01", "安娜", 1, "迟到", -1, 10, "2026-03-09 09:10:00", 1);
        addLog(1, "01", "安娜", 2, "正常", 0, 0, "2026-03-09 18:00:00", 1);
        addLog(2, "02", "博文", 1, "全勤", 1, 20, "2026-03-09 08:50:00", 1);
        addLog(2, "02", "博文", 2, "早退", -1, 5, "2026-03-09 17:00:00", 0);
        addLog(1, "01", "安娜", 1, "正常", 0, 0, "2026-03-10 08:55:00", 1);
        addLog(2, "02", "博文", 1, "迟到", -1, 10, "2026-03-11 09:20:00", 1);
    }
    // Runs a report with its conditions as the dialog prepares them, after `change`.
    SheetRows run(int reportId, const std::function<void(QList<ReportParam> &)> &change = {})
    {
        const QString sql = reports->ReportSql(reportId);
        // The values start as the stored defaults, so a test sets only the conditions it cares
        // about.
        QList<ReportParam> params = reports->LoadParams(reportId);
        if (change)
            change(params);
        ReportStatement st;
        // An ASSERT cannot be used here, since it returns without a value and this method returns
        // rows. After a failed Bind the run therefore goes on with whatever st holds.
        EXPECT_TRUE(TDM_StoredReports::Bind(sql, params, st));
        return reports->Run(st);
    }
    // A token that is not in the list changes nothing and reports nothing, so a misspelt one shows
    // only in the rows that come back.
    static void setValue(QList<ReportParam> &params, const char *token, const QString &value)
    {
        for (ReportParam &p : params)
            if (p.token == QLatin1String(token))
                p.value = value;
    }
    // One text per row with the cells joined by "|". A null and an empty cell look the same, so a
    // trailing "|" means that the last column is empty.
    static QStringList rowTexts(const SheetRows &rows)
    {
        QStringList out;
        for (const QVariantList &row : rows.rows) {
            QStringList cells;
            for (const QVariant &v : row)
                cells << v.toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    std::unique_ptr<TDM_StoredReports> reports;
};

TEST_F(StoredReportsTest, EveryStoredReportRunsOnTheFixture)
{
    addAttendanceFixture();
    // The ids come from the table and not from a fixed list, so a report added to the seed is run
    // here as well.
    QSqlQuery q = db().query(QStringLiteral("select ID from Report_List order by ID"));
    int count = 0;
    while (q.next()) {
        const int id = q.value(0).toInt();
        SCOPED_TRACE(id);
        // Caught inside the loop, so that one broken report is recorded and the remaining ones
        // still run.
        try {
            const SheetRows rows = run(id);
            EXPECT_FALSE(rows.fields.isEmpty());
        } catch (const Exception &e) {
            ADD_FAILURE() << "report " << id << ": " << e.what();
        }
        ++count;
    }
    // Without a lower bound the test would pass on an empty table, where the loop never runs.
    EXPECT_GE(count, 3);
    EXPECT_EQ(reports->LoadReports(605).size(), count);
    EXPECT_EQ(reports->FunctionCaption(605), QStringLiteral("考勤报表"));
}

// The rows come in order of time, not of employee. The sign is made from the property: a penalty
// stored as 10 with property -1 shows as -10, a reward of 20 stays 20. The unaudited record is
// listed and marked 未复核, and the record of 11 March falls outside the first range.
TEST_F(StoredReportsTest, TheDetailReportListsTheRecordsOfTheDaysAndEmployee)
{
    addAttendanceFixture();
    const SheetRows all = run(1, [](QList<ReportParam> &p) {
        setValue(p, "[BeginDate]", QStringLiteral("2026-03-09"));
        setValue(p, "[EndDate]", QStringLiteral("2026-03-10"));
    });
    EXPECT_EQ(rowTexts(all), (QStringList{
        QStringLiteral("02|博文|早班|上班|全勤|2026-03-09 08:50:00|20|已复核|"),
        QStringLiteral("01|安娜|早班|上班|迟到|2026-03-09 09:10:00|-10|已复核|"),
        QStringLiteral("02|博文|早班|下班|早退|2026-03-09 17:00:00|-5|未复核|"),
        QStringLiteral("01|安娜|早班|下班|正常|2026-03-09 18:00:00|0|已复核|"),
        QStringLiteral("01|安娜|早班|上班|正常|2026-03-10 08:55:00|0|已复核|")}));
    // The employee condition is used twice in the statement.
    const SheetRows one = run(1, [](QList<ReportParam> &p) {
        setValue(p, "[BeginDate]", QStringLiteral("2026-03-09"));
        setValue(p, "[EndDate]", QStringLiteral("2026-03-11"));
        setValue(p, "[Employee]", QStringLiteral("博文"));
    });
    // The two records of 9 March and the one of 11 March.
    EXPECT_EQ(one.size(), 3);
}

// After code and name the columns are times in, times out, reward, penalty and reward less
// penalty: 0 - 10 = -10 for 安娜 and 20 - 10 = 10 for 博文. Were the unaudited record counted, 博文
// would read 2|1|20|15|5.
TEST_F(StoredReportsTest, TheSummaryTotalsTheAuditedRecordsPerEmployee)
{
    addAttendanceFixture();
    const SheetRows rows = run(2, [](QList<ReportParam> &p) {
        setValue(p, "[BeginDate]", QStringLiteral("2026-03-09"));
        setValue(p, "[EndDate]", QStringLiteral("2026-03-11"));
    });
    // 安娜: in 09 and 10, out 09, penalty 10. 博文: in 09 and 11 (the
    // unaudited early leave is left out), reward 20, penalty 10.
    EXPECT_EQ(rowTexts(rows), (QStringList{QStringLiteral("01|安娜|2|1|0|10|-10"), QStringLiteral("02|博文|2|0|20|10|10")}));
}

TEST_F(StoredReportsTest, ConditionsPreparedWithTheBusinessDate)
{
    // The first date-time holds 08:30, the second no date-time: both take
    // today's date at 08:30.
    db().exec(QStringLiteral("update Report_InputParam set FvValue='2024-03-01 08:30:00' where ID=6"));
    db().exec(QStringLiteral("update Report_InputParam set FvValue='kein Datum' where ID=7"));
    // LoadParams reads the stored values and also replaces them, so both updates have to come
    // before this call.
    const QList<ReportParam> times = reports->LoadParams(3);
    ASSERT_EQ(times.size(), 2);
    EXPECT_EQ(times[0].value, QStringLiteral("2026-03-10 08:30:00"));
    EXPECT_EQ(times[1].value, QStringLiteral("2026-03-10 08:30:00"));
    // Written back, so they are the defaults next time.
    EXPECT_EQ(db().scalar(QStringLiteral("select FvValue from Report_InputParam where ID=7")).toString(),
              QStringLiteral("2026-03-10 08:30:00"));
    const QList<ReportParam> dates = reports->LoadParams(1);
    // A condition of kind date takes the day alone, without a time.
    EXPECT_EQ(dates[0].value, QStringLiteral("2026-03-10"));
    EXPECT_EQ(dates[2].value, QStringLiteral("全部"));
}

TEST_F(StoredReportsTest, TokensBecomeBoundValuesOfTheirKind)
{
    // The value of [Name] contains quotes. Pasted into the statement it would alter the condition;
    // as a bound value it stays one piece of text.
    const QList<ReportParam> params{{1, QStringLiteral("[Name]"), QStringLiteral("姓名"), QStringLiteral("varchar"),
                                     QStringLiteral("x' or '1'='1"), QString()},
                                    {2, QStringLiteral("[Day]"), QStringLiteral("日期"), QStringLiteral("date"),
                                     QStringLiteral("2026-03-09"), QString()},
                                    {3, QStringLiteral("[N]"), QStringLiteral("数量"), QStringLiteral("int"),
                                     QStringLiteral("3"), QString()}};
    struct Case
    {
        const char *sql;
        const char *bound;
        int values;
    };
    // Each case gives the text, the text after binding and the number of values, one for each "?".
    // A token inside a longer literal splits it: 'A%[Name]%' becomes 'A%', the value and '%'
    // joined by ||, in brackets so that the whole still acts as one operand.
    const Case cases[] = {
        // A token three times is bound three times.
        {"select [N] + [N] + [N]", "select ? + ? + ?", 3},
        // The quotes an older definition put around a token go with it.
        {"select 1 where '[Day]' = '[Day]'", "select 1 where ? = ?", 2},
        {"select 'A%[Name]%' as x", "select ('A%' || ? || '%') as x", 1},
        // Tokens inside comments and quoted names stay as written.
        {"select 1 as \"[N]\" -- [N]\n", "select 1 as \"[N]\" -- [N]\n", 0},
        {"select '[Other]'", "select '[Other]'", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        ReportStatement st;
        ASSERT_TRUE(TDM_StoredReports::Bind(QString::fromUtf8(c.sql), params, st));
        EXPECT_EQ(st.sql, QString::fromUtf8(c.bound));
        EXPECT_EQ(st.values.size(), c.values);
    }
    ReportStatement st;
    ASSERT_TRUE(TDM_StoredReports::Bind(QStringLiteral("select [N], [Day], [Name]"), params, st));
    // The values follow the placeholders in the statement, here N, Day, Name, and an int is bound
    // as a number while a date stays text.
    EXPECT_EQ(st.values, (QVariantList{qlonglong(3), QStringLiteral("2026-03-09"), QStringLiteral("x' or '1'='1")}));
    // The condition text follows the order of the parameter list instead, and each entry ends with
    // two spaces, the last one too.
    EXPECT_EQ(st.conditionText, QStringLiteral("姓名：x' or '1'='1  日期：2026-03-09  数量：3  "));
    // The text that would have widened the condition is only a name that
    // matches nobody.
    addAttendanceFixture();
    ASSERT_TRUE(TDM_StoredReports::Bind(QStringLiteral("select count(*) from CheckWorkLog where vhrEmployeeName='[Name]'"),
                                        params, st));
    // Had the value become part of the condition, all six records would match and the count would
    // be 6.
    EXPECT_EQ(reports->Run(st).rows.at(0).at(0).toInt(), 0);
}

// The two cases end differently: a value that does not fit its kind throws, with the condition's
// title and the value in the message, while an empty value makes Bind return false.
TEST_F(StoredReportsTest, AValueOfTheWrongKindOrAnEmptyOneIsRefused)
{
    QList<ReportParam> params{{1, QStringLiteral("[N]"), QStringLiteral("数量"), QStringLiteral("int"),
                               QStringLiteral("1 or 1=1"), QString()}};
    ReportStatement st;
    try {
        TDM_StoredReports::Bind(QStringLiteral("select [N]"), params, st);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("条件“数量”的值“1 or 1=1”不正确"));
    }
    params[0].value.clear();
    // A marker text, to show that a Bind that returns false leaves the caller's statement as it
    // was.
    st.sql = QStringLiteral("untouched");
    EXPECT_FALSE(TDM_StoredReports::Bind(QStringLiteral("select [N]"), params, st));
    EXPECT_EQ(st.sql, QStringLiteral("untouched"));
}

TEST_F(StoredReportsTest, AStoredStatementIsOneStatementThatReads)
{
    addAttendanceFixture();
    struct Case
    {
        const char *sql;
        bool accepted;
    };
    // A semicolon inside a literal or at the very end does not count as a second statement, and a
    // leading comment is skipped. A select in brackets is refused although it only reads, because
    // the text has to begin with select or with.
    const Case cases[] = {
        {"select 1", true},
        {"  -- note\n select ';' as x;  ", true},
        {"with a as (select 1) select * from a", true},
        {"(select 1)", false},
        {"delete from CheckWorkLog", false},
        {"select 1; delete from CheckWorkLog", false},
        {"select 1; select 2", false},
        {"update CheckWorkLog set decCWMoney = 0", false},
        {"pragma query_only = 0", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        bool accepted = true;
        try {
            reports->Run(TDM_StoredReports::Unbound(QString::fromUtf8(c.sql)));
        } catch (const Exception &e) {
            accepted = false;
            // The message matters: an error raised by the database would carry another text, so
            // this shows that the statement check itself refused.
            EXPECT_EQ(e.message(), QStringLiteral("报表只能是一条查询语句"));
        }
        EXPECT_EQ(accepted, c.accepted);
    }
    // A write the text check lets through is refused by the database, and
    // the connection writes again afterwards.
    EXPECT_THROW(reports->Run(TDM_StoredReports::Unbound(
                     QStringLiteral("with a as (select 1) delete from CheckWorkLog"))),
                 Exception);
    // All six fixture records are still there, so the refused delete removed nothing.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from CheckWorkLog")).toInt(), 6);
    db().exec(QStringLiteral("delete from CheckWorkLog where intEmployeeID=2"));
    // Employee 2 had three of the six records.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from CheckWorkLog")).toInt(), 3);
    // So is a pick list's statement.
    EXPECT_THROW(reports->PickList(QStringLiteral("delete from CheckWorkLog")), Exception);
    EXPECT_EQ(reports->PickList(QStringLiteral("select vhrName as FvName from BasicData_SysUser order by intID")),
              (QStringList{QStringLiteral("收银员"), QStringLiteral("管理员")}));
}

TEST_F(StoredReportsTest, TheDialogIsOfferedOnlyWithABracketAndConditions)
{
    EXPECT_TRUE(reports->HasParams(1, reports->ReportSql(1)));
    // A "[" without conditions, and conditions without a "[".
    const int id = insert(QStringLiteral("insert into Report_List (FiPurviewID, FvName, FvTitle, FtSQL, FiCreator, "
                                         "FiModifier) values (605, 'x', 'x', 'select ''[a]''', 11, 11)"),
                          {});
    // The text has a bracket, but no conditions were stored for the new report.
    EXPECT_FALSE(reports->HasParams(id, reports->ReportSql(id)));
    EXPECT_FALSE(reports->HasParams(1, QStringLiteral("select 1")));
}

TEST_F(StoredReportsTest, AReportOfAnUnknownUserOrWithoutTheRightIsNotListed)
{
    insert(QStringLiteral("insert into Report_List (FiPurviewID, FvName, FvTitle, FtSQL, FiCreator, FiModifier) "
                          "values (605, 'ghost', 'ghost', 'select 1', 99, 11)"),
           {});
    const QList<StoredReportItem> list = reports->LoadReports(605);
    // The new report names creator 99, who is not a known user, so only the three seeded reports
    // remain.
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].name, QStringLiteral("考勤明细表"));
    EXPECT_EQ(list[0].creator, QStringLiteral("管理员"));
    // The same object listed the reports a moment ago, so the right is checked at each call and
    // not once at the start.
    m_system.refused << 605;
    EXPECT_THROW(reports->LoadReports(605), Exception);
}

TEST_F(StoredReportsTest, LayoutAndColumnsAreRead)
{
    const ReportLayout l = reports->Layout(1);
    EXPECT_EQ(l.titleRowHeight, 24);
    EXPECT_EQ(l.rowHeight, 22);
    // A setting that is absent stays without a value, which keeps it apart from one that was set.
    EXPECT_FALSE(l.gridColor.has_value());
    EXPECT_EQ(l.titleFont.style, QStringLiteral("b"));
    EXPECT_FALSE(l.rowFont.style.has_value());
    const QList<ReportColumn> columns = reports->Columns(1);
    ASSERT_EQ(columns.size(), 9);
    EXPECT_FALSE(columns[8].visible);
    EXPECT_EQ(columns[6].format, QStringLiteral("#,##0.00"));
    // A report without column definitions gives an empty list, not an error.
    EXPECT_TRUE(reports->Columns(3).isEmpty());
}

} // namespace
