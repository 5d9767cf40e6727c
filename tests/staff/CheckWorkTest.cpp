// Attendance entered by hand: shifts, evaluations and records with their
// audit, the store and its screens.
#include "StaffFixture.h"
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "staff/CheckWorkStore.h"
#include "staff/ui/TfrmCheckWorkLogList.h"

#include <QComboBox>
#include <QLabel>
#include <QTableView>

using namespace quellix;
using namespace quellix::test;

// Drives the attendance store and its two screens over the fixture's database, comparing refusals
// word for word and reading stored rows back. The tests build shifts and evaluations with the add
// helpers, then save records that refer to them by id. A record goes from saved to audited, and
// after that the store refuses to change, delete or audit it again. The fixture hands itself to
// the screens as their system object and answers the time from m_now, so results do not depend on
// the day of the run.
class CheckWorkTest : public StaffTest
{
protected:
    void SetUp() override
    {
        // The base class comes first because the store is built over db().
        StaffTest::SetUp();
        m_store = std::make_unique<CheckWorkStore>(db());
    }
    void TearDown() override
    {
        // The store was built over db(), so it is released before the base class tears its part
        // down.
        m_store.reset();
        StaffTest::TearDown();
    }
    CheckWorkStore::Shift addShift(const QString &name)
    {
        // Id 0 makes SaveShift add a row, and it writes the new id back into s, which callers then
        // use. The begin time has no leading zero on purpose, so that ShiftChecks can see it
        // normalised.
        CheckWorkStore::Shift s{0, 1, name, QStringLiteral("9:00"), QStringLiteral("18:00")};
        m_store->SaveShift(s);
        return s;
    }
    CheckWorkStore::Status addStatus(const QString &name, int property, double money)
    {
        // The property is the sign of the amount: -1 with 20 counts as -20 in a wage sum, 1 with
        // 50.4 adds 50.4. As with shifts, the returned copy carries the id given on saving.
        CheckWorkStore::Status s{0, 1, name, 1, property, money};
        m_store->SaveStatus(s);
        return s;
    }
    CheckWorkContext context()
    {
        CheckWorkContext c;
        c.system = this;
        return c;
    }
    QDateTime Now() override { return m_now; }

    std::unique_ptr<CheckWorkStore> m_store;
    // Lies inside the range from 1 March to 1 April 2026 that the month queries below use.
    QDateTime m_now{QDate(2026, 3, 10), QTime(9, 30)};
};

TEST_F(CheckWorkTest, ShiftChecks)
{
    const CheckWorkStore::Shift early = addShift(QStringLiteral("早班"));
    // Saved as "9:00", read back as "09:00:00": the store keeps times in one padded form.
    EXPECT_EQ(m_store->LoadShift(early.id).begin, QStringLiteral("09:00:00"));
    struct Case
    {
        int id;
        const char *name, *begin, *end;
        const char *refusal, *field;
    };
    // A name of one space counts as empty, and hour 25 is no time of day. The name 早班 is refused
    // for id 0 but accepted for early.id, so the duplicate check has to leave out the row being
    // edited.
    const Case cases[] = {
        {0, " ", "09:00", "18:00", "班次不能为空！", "vhrName"},
        {0, "晚班", "9点", "18:00", "上班时间不正确，请重新输入！", "dtmBegin"},
        {0, "晚班", "09:00", "25:00", "下班时间不正确，请重新输入！", "dtmEnd"},
        {0, "早班", "09:00", "18:00", "班次已被使用，请重新输入！", "vhrName"},
        {early.id, "早班", "09:00", "18:00", "", ""}, // its own name
        {0, "晚班", "13:00", "22:00", "", ""},
    };
    for (const Case &c : cases) {
        CheckWorkStore::Shift s{c.id, 0, QString::fromUtf8(c.name), QString::fromUtf8(c.begin), QString::fromUtf8(c.end)};
        // Fresh for each case, so an accepted shift also proves that no field name was written.
        QString field;
        EXPECT_EQ(m_store->CheckShift(s, &field), QString::fromUtf8(c.refusal)) << c.name << c.begin << c.end;
        EXPECT_EQ(field, QString::fromUtf8(c.field)) << c.name;
    }
    expectRaises([&] { m_store->LoadShift(0); }, QStringLiteral("编辑时，未找到相应的数据对象！"));
}

// An assessment's amount keeps to the bound of wage amounts: refused in
// words naming the amount, nothing stored.
TEST_F(CheckWorkTest, AnAssessmentsAmountKeepsToTheBoundOfWageAmounts)
{
    CheckWorkStore::Status s{0, 1, QStringLiteral("迟到"), 1, -1, 123456789};
    QString field;
    EXPECT_EQ(m_store->CheckStatus(s, &field), QStringLiteral("金额不能大于99999999.99！"));
    EXPECT_EQ(field, QStringLiteral("decCWMoney"));
    // SaveStatus enforces the bound itself, even if the caller ignores what CheckStatus said. The
    // count after it shows that no row stayed behind.
    EXPECT_THROW(m_store->SaveStatus(s), Exception);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from CheckWorkStatus where vhrName=?"), {s.name}).toInt(), 0);
    // Just below 99999999.99, so the answer is the empty string, which means accepted. The field
    // argument may be left out.
    s.money = 99999999;
    EXPECT_EQ(m_store->CheckStatus(s), QString());
}

TEST_F(CheckWorkTest, RecordsCopyTheirSourcesAndAuditIsFinal)
{
    const CheckWorkStore::Shift shift = addShift(QStringLiteral("早班"));
    const CheckWorkStore::Status late = addStatus(QStringLiteral("迟到"), -1, 20);
    const CheckWorkStore::Status bonus = addStatus(QStringLiteral("全勤"), 1, 50.4);
    EXPECT_EQ(bonus.id, late.id + 1);
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));

    // The fields are required in order.
    struct Missing
    {
        int shift, inOut, employee, status;
        const char *refusal;
    };
    // Each row spoils one field and keeps the other three valid, so the refusal can only come from
    // that field. For inOut the missing value is -1, not 0. Adding 9 gives ids that no row has:
    // late.id + 9 also passes over bonus, which is late.id + 1.
    const Missing missing[] = {
        {0, 1, e, late.id, "班次不能为空！"},
        {shift.id, -1, e, late.id, "考勤类型不能为空！"},
        {shift.id, 1, 0, late.id, "员工不能为空！"},
        {shift.id, 1, e, 0, "考勤评定不能为空！"},
        {shift.id + 9, 1, e, late.id, "[班次]信息不存在！"},
        {shift.id, 1, e + 9, late.id, "[员工]信息不存在！"},
        {shift.id, 1, e, late.id + 9, "[考勤评定]信息不存在！"},
    };
    for (const Missing &m : missing) {
        CheckWorkStore::Record r;
        r.workClassId = m.shift;
        r.inOut = m.inOut;
        r.employeeId = m.employee;
        r.statusId = m.status;
        expectRaises([&] { m_store->SaveRecord(r, false, QString(), false, m_now); }, QString::fromUtf8(m.refusal));
    }
    // None of the seven refused saves left a row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from CheckWorkLog")).toInt(), 0);

    CheckWorkStore::Record r;
    r.workClassId = shift.id;
    r.inOut = 1;
    r.employeeId = e;
    r.statusId = late.id;
    // The first save adds the row and fills r.id, so the second one updates that same row, with an
    // editor's name and a time 60 seconds later.
    m_store->SaveRecord(r, false, QString(), false, m_now);
    m_store->SaveRecord(r, false, QStringLiteral("店长"), false, m_now.addSecs(60));
    // Changing the evaluation later leaves the record's copy.
    CheckWorkStore::Status changed = late;
    changed.money = 99;
    m_store->SaveStatus(changed);
    // Read back from the database, because r holds only the ids: code, names, times and amount
    // were copied in by the save. The amount is still 20, not the 99 saved since.
    CheckWorkStore::Record stored = m_store->LoadRecord(r.id);
    EXPECT_EQ(stored.checkType, 2);
    EXPECT_EQ(stored.employeeCode, QStringLiteral("E1"));
    EXPECT_EQ(stored.workClass, QStringLiteral("早班"));
    EXPECT_EQ(stored.beginTime, QStringLiteral("09:00:00"));
    EXPECT_EQ(stored.property, -1);
    EXPECT_DOUBLE_EQ(stored.money, 20);
    EXPECT_EQ(stored.editMan, QStringLiteral("店长"));
    // With the fourth argument false, the time passed to the save is stored, here that of the
    // second save, 09:31.
    EXPECT_EQ(stored.factTime, m_now.addSecs(60));

    // A record of another month; "all" audits every month.
    CheckWorkStore::Record old = stored;
    // Id 0 turns the copy into a new record instead of an update of r.
    old.id = 0;
    old.checkType = 0;
    old.factTime = QDateTime(QDate(2026, 1, 5), QTime(8, 0));
    // With true as the fourth argument the record keeps its own factTime, 5 January, and m_now is
    // not used for it. Otherwise the March count below would be 2.
    m_store->SaveRecord(old, false, QString(), true, m_now);
    EXPECT_EQ(m_store->Records(QDate(2026, 3, 1), QDate(2026, 4, 1)).size(), 1);
    m_store->AuditRecord(r.id);
    expectRaises([&] { m_store->AuditRecord(r.id); }, QStringLiteral("该考勤记录已经审核"));
    expectRaises([&] { m_store->SaveRecord(stored, false, QString(), false, m_now); }, QStringLiteral("该考勤记录已经审核"));
    expectRaises([&] { m_store->DeleteRecord(r.id); }, QStringLiteral("不能删除，该考勤记录已经审核"));
    // Takes in the January record and is not stopped by r, which is audited already. Both rows now
    // count -1 * 20, so a sum over both would be -40; the March range below must leave -20.
    m_store->AuditAll();
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from CheckWorkLog where intAuditing=0")).toInt(), 0);
    // What the wage sheet reads.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select sum(intProperty * \"考勤金额\") from V_CheckWorkLog where intAuditing<>0 "
                                           "and \"登记时间\">=? and \"登记时间\"<?"),
                            {QDate(2026, 3, 1), QDate(2026, 4, 1)})
                         .toDouble(),
                     -20);
}

TEST_F(CheckWorkTest, RecordListFindsWithBoundValuesAndAudits)
{
    const CheckWorkStore::Shift shift = addShift(QStringLiteral("早班"));
    const CheckWorkStore::Status late = addStatus(QStringLiteral("迟到"), -1, 20);
    const int e = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    const int quote = employee(QStringLiteral("E2"), QStringLiteral("O'Neil"));
    for (int id : {e, quote}) {
        CheckWorkStore::Record r;
        r.workClassId = shift.id;
        r.inOut = 2;
        r.employeeId = id;
        r.statusId = late.id;
        // r is new on each pass, so its id is unset and both saves add a row.
        m_store->SaveRecord(r, false, QString(), false, m_now);
    }
    MessageService::Script script;
    TfrmCheckWorkLogList list(*m_store, context());
    list.Reload();
    ASSERT_EQ(list.List().rowCount(), 2);
    EXPECT_EQ(list.List().asString(QStringLiteral("vhrInOut")), QStringLiteral("下班"));
    EXPECT_EQ(list.List().asString(QStringLiteral("vhrAuditing")), QStringLiteral("未审"));

    // The value is bound to the question mark, so the apostrophe in the name does not end a string
    // literal.
    m_store->FindRecordList(list.List(), QStringLiteral("vhrEmployeeName=?"), {QStringLiteral("O'Neil")});
    ASSERT_EQ(list.List().rowCount(), 1);
    EXPECT_EQ(list.List().asString(QStringLiteral("vhrEmployeeCode")), QStringLiteral("E2"));
    // Pasted into the SQL text, this would make the condition true for all rows. Bound, it is
    // compared as one whole name and matches nobody.
    m_store->FindRecordList(list.List(), QStringLiteral("vhrEmployeeName=?"), {QStringLiteral("x' or '1'='1")});
    EXPECT_EQ(list.List().rowCount(), 0);

    // The last search left the list empty, so it is filled again before a row is picked.
    list.Reload();
    list.List().first();
    // Answers the question asked before auditing. The success message comes second in the texts.
    script.answer(MessageService::Answer::Yes);
    list.Trigger(QStringLiteral("审核"));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("审核后不能修改或删除，是否确定审核该考勤记录"),
                                           QStringLiteral("审核成功！")}));
    list.List().first();
    // Drops the audit's messages, so the next comparison sees only the two refusals. Both come at
    // once, with no question before them.
    script.clear();
    list.Trigger(QStringLiteral("修改"));
    list.Trigger(QStringLiteral("删除"));
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("不能修改，该考勤记录已经审核"),
                                           QStringLiteral("不能删除，该考勤记录已经审核")}));
    shot(list, "checkwork-record-list");
}

TEST_F(CheckWorkTest, EntryFormCopiesTheChoicesAndGoesOnWithTheNext)
{
    const CheckWorkStore::Shift shift = addShift(QStringLiteral("早班"));
    const CheckWorkStore::Status late = addStatus(QStringLiteral("迟到"), -1, 20);
    employee(QStringLiteral("E1"), QStringLiteral("甲"));
    employee(QStringLiteral("E2"), QStringLiteral("乙"), 2); // has left
    MessageService::Script script;
    TfrmCheckWorkLogEdit form(*m_store, context(), 1, 0, QString());
    EXPECT_EQ(form.EmployeeBox()->count(), 2) << "an empty choice and the one who has not left";
    form.ClassBox()->setCurrentIndex(form.ClassBox()->findData(shift.id));
    // The handler is called directly after the choice is set; it puts the chosen shift's times
    // into the label.
    form.DBCBXEh_WorkClassUpdateData();
    EXPECT_EQ(form.TimesLabel()->text(), QStringLiteral("09:00:00－－18:00:00"));
    form.StatusBox()->setCurrentIndex(form.StatusBox()->findData(late.id));
    form.DBCBXEh_StatusUpdateData();
    EXPECT_EQ(form.MoneyLabel()->text(), QStringLiteral("20"));
    form.InOutBox()->setCurrentIndex(form.InOutBox()->findData(1));
    shot(form, "checkwork-entry");
    // Shift, evaluation and direction are chosen by now, so the employee is the only thing still
    // missing.
    expectRaises([&] { form.BtnOKClick(); }, QStringLiteral("员工不能为空！"));
    // Index 0 is the empty choice, so 1 is E1.
    form.EmployeeBox()->setCurrentIndex(1);
    // Saves and audits in one step: the only row in the table already has intAuditing 1.
    form.btnBtnAuditingClick();
    EXPECT_EQ(scalar(QStringLiteral("select intAuditing from CheckWorkLog")).toInt(), 1);
    EXPECT_EQ(form.ClassBox()->currentIndex(), 0) << "the next record starts empty";
}
