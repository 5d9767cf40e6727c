// The cashier bill audit over the three days: the day's bills with merged
// bills under their main bill, the serving employees of a line by operation
// or slot, storing a correction (its rows, names, queue and upload), the
// audit mark, and the rebuild that moves the day's employee figures.
#include "tests/data_access/RecordingUploadQueue.h"
#include "BusinessSheetsFixture.h"

#include "core/gui/MessageService.h"
#include "tests/testmain/FormDriving.h"
#include "core/widgets/SheetGrid.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "reports/business/BillTrialSheet.h"
#include "reports/business/ui/Tfm_BillTrialSheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

// Commission: 10% of the line's total for each person; rules: a 30%
// commission for employee 2; rebuilds on the test's back-calculation.
class Host : public IBillAuditHost
{
public:
    // The back-calculation comes as a function called at each rebuild, so the host uses whichever
    // object the fixture holds at that moment. The connection is kept by reference and must
    // outlive the host.
    explicit Host(std::function<Tdm_BackCalc &()> backCalc, DbConnection &db) : m_backCalc(std::move(backCalc)), m_db(db) {}
    Rules ReadRules(int employeeId, int, int, int, bool, int, int) override
    {
        Rules r;
        if (employeeId == 2)
            r.gainRate = 30;
        return r;
    }
    // Gives one amount per person, in the order of persons. Each gets the full percentage of the
    // same base; nothing is divided among them. A line of 100 without discount at coefficient 1
    // gives 30 at rate 30 and 10 at rate 0, which falls back to 10%; at coefficient 0.8 the first
    // would be 24.
    std::vector<double> CalcLineGains(int, const LineMoney &line, const std::vector<GainInput> &persons) override
    {
        std::vector<double> out;
        for (const GainInput &p : persons)
            out.push_back((line.total - line.discount) * (p.gainRate > 0 ? p.gainRate : 10) / 100 * line.coefficient);
        return out;
    }
    DefaultBases Defaults() override { return {}; }
    void RebuildDay(DayTable table, const QDate &day) override
    {
        // Every request is noted, also for tables this host does not calculate, so a test can
        // compare the whole list and notice a rebuild too many.
        rebuilt << int(table);
        // Only the employee item table is really calculated, from the day's midnight to the next
        // midnight.
        if (table == DayTable::EmployeeItemTurnover)
            m_backCalc().CalcEmployeeItemTurnover(&m_db, QDateTime(day, QTime(0, 0)), QDateTime(day.addDays(1), QTime(0, 0)));
    }
    QList<int> rebuilt;

private:
    std::function<Tdm_BackCalc &()> m_backCalc;
    DbConnection &m_db;
};

class Uploads : public IUploadQueue
{
public:
    void Enqueue(const QString &tag, const QString &guid, int keyId, int action, bool) override
    {
        // An entry reads "tag guid key action"; the last flag is dropped. An empty guid leaves two
        // spaces in a row, which expected texts must repeat.
        sent << QStringLiteral("%1 %2 %3 %4").arg(tag, guid).arg(keyId).arg(action);
    }
    QStringList sent;
};

class BillAuditTest : public BusinessSheetsTest
{
protected:
    // The DAO and the host are built on the base fixture's connection, so its SetUp comes first.
    void SetUp() override
    {
        BusinessSheetsTest::SetUp();
        m_dao = std::make_unique<Tdm_DAO>(db(), m_common, m_daoUploads);
        m_host = std::make_unique<Host>([this]() -> Tdm_BackCalc & { return *m_backCalc; }, db());
    }
    // Takes things down in the reverse order of their making: the audit sheet was handed the DAO
    // and the host and goes before them, and the base fixture goes last.
    void TearDown() override
    {
        m_audit.reset();
        m_host.reset();
        m_dao.reset();
        BusinessSheetsTest::TearDown();
    }
    // Made at the first call and kept for the rest of the test, so a test can lay out its rows
    // first and later calls work on the same object.
    BillTrialSheet &audit()
    {
        if (!m_audit)
            m_audit = std::make_unique<BillTrialSheet>(db(), *m_dao, m_lock, *m_backCalc, *m_host, &m_uploads);
        return *m_audit;
    }
    // Finds the row index of a line by its intID. A line that is not in the day gives rows.size(),
    // one past the last row, so callers must pass a line of the loaded day.
    static std::size_t lineOf(const BillTrialSheet::Day &day, int lineId)
    {
        for (std::size_t i = 0; i < day.lines.rows.size(); ++i)
            if (day.lines.value(i, QStringLiteral("intID")).toInt() == lineId)
                return i;
        return day.lines.rows.size();
    }
    // Sums the four turnover columns of one employee's day. The inner ifnull keeps one null column
    // from making the whole row's sum null, the outer turns a day without rows into 0. The bounds
    // are bare dates: "2026-03-01 00:00:00" sorts after "2026-03-01" and before "2026-03-02", so a
    // row counts for its own day whether it holds a date or a midnight.
    double employeeTurnover(int employee, const QDate &day)
    {
        return cell(QStringLiteral("select ifnull(sum(ifnull(decServeTurnover,0)+ifnull(decServeTurnover_S,0)+ifnull(decProductTurnover,0)"
                                   "+ifnull(decProductTurnover_S,0)),0) from Empl_DayItemTurnover where intEmployeeID=? and "
                                   "dtmDate>=? and dtmDate<?"),
                    {employee, day.toString(QStringLiteral("yyyy-MM-dd")), day.addDays(1).toString(QStringLiteral("yyyy-MM-dd"))})
            .toDouble();
    }

    FixedDaoCommon m_common;
    Uploads m_uploads;
    // Kept apart from m_uploads, so that m_uploads.sent holds what the audit sheet enqueues itself
    // and not what goes through the DAO's queue.
    test::RecordingUploadQueue m_daoUploads;
    std::unique_ptr<Tdm_DAO> m_dao;
    std::unique_ptr<Host> m_host;
    std::unique_ptr<BillTrialSheet> m_audit;
};

} // namespace

TEST_F(BillAuditTest, TheDaysBillsWithMergedBillsUnderTheirMainBill)
{
    threeDays();
    // A bill merged into day 1's first bill, with its own line; the main
    // bill's coefficient applies to it.
    const int main = cell(QStringLiteral("select intID from Sale_Bill where vhrBillCode='B1'")).toInt();
    // Both values are set on the main bill only: 0.8 must turn up on the merged bill, while the
    // add code A12 must not make that bill match the filter below.
    db().exec(QStringLiteral("update Sale_Bill set decGainMoneyRote=0.8, vhrAddCode='A12' where intID=?"), {main});
    const int child = bill(kDay1, 1, 1);
    db().exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=?"), {main, child});
    line(child, 1, 1, 30, 30);
    const BillTrialSheet::Day day = audit().LoadDay(QStringLiteral("2026-03-01"));
    ASSERT_EQ(day.bills.size(), 3);
    // The merged bill's line is counted under the main bill: one of its own and one of the child's
    // make 2, and the child is left with none.
    EXPECT_EQ(BillTrialSheet::LinesOf(day, main).size(), 2u);
    EXPECT_EQ(BillTrialSheet::LinesOf(day, child).size(), 0u);
    for (std::size_t i = 0; i < day.bills.rows.size(); ++i)
        if (day.bills.value(i, QStringLiteral("intID")).toInt() == child) {
            EXPECT_EQ(day.bills.value(i, QStringLiteral("decGainMoneyRote2")).toDouble(), 0.8);
            // The joined code is the main bill's code followed by the merged bill's own, B1 and
            // B6.
            EXPECT_EQ(day.bills.value(i, QStringLiteral("vhrBillCode2")).toString(), QStringLiteral("B1B6"));
            EXPECT_EQ(day.bills.value(i, QStringLiteral("bitUnionBill")).toInt(), 1);
        }
    // The filter: cards, add codes, sort with merged bills together.
    struct Case
    {
        BillTrialSheet::Filter filter;
        QStringList codes;
    };
    BillTrialSheet::Filter cards;
    cards.range = 2;
    BillTrialSheet::Filter noCards;
    noCards.range = 1;
    BillTrialSheet::Filter addCode;
    // Part of the code is enough: "A1" finds the bill with A12.
    addCode.addCode = QStringLiteral("A1");
    BillTrialSheet::Filter together;
    // Without this the merged B6 stands last, after B2; with it B6 moves up directly behind its
    // main bill B1.
    together.mergedTogether = true;
    const Case cases[] = {{{}, {QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B6")}},
                          {cards, {QStringLiteral("B2")}},
                          {noCards, {QStringLiteral("B1"), QStringLiteral("B6")}},
                          {addCode, {QStringLiteral("B1")}},
                          {together, {QStringLiteral("B1"), QStringLiteral("B6"), QStringLiteral("B2")}}};
    for (const Case &c : cases) {
        QStringList codes;
        // FilterBills gives row indexes into day.bills, in display order. The codes are compared
        // as a list, so a wrong order fails as well as a wrong selection.
        for (std::size_t i : BillTrialSheet::FilterBills(day.bills, c.filter))
            codes << day.bills.value(i, QStringLiteral("vhrBillCode")).toString();
        EXPECT_EQ(codes, c.codes);
    }
}

TEST_F(BillAuditTest, ALineWithOperationsShowsOneRowPerOperationAndKeepsAStrangersRow)
{
    threeDays();
    db().exec(QStringLiteral("insert into SvrItemOperate(intID,intItemID,vhrCode,vhrName,decRate) values(31,1,'1','洗',20),"
                             "(32,1,'2','剪',50),(33,1,'3','吹',30)"));
    const int b1 = cell(QStringLiteral("select intID from Sale_Bill where vhrBillCode='B1'")).toInt();
    const int l1 = cell(QStringLiteral("select intID from Sale_BillEntry where intBillID=?"), {b1}).toInt();
    // The first row belongs to operation 32, the second to 99, which is none of the three
    // operations above. The types differ too: under 19 the value 15 is loaded as a rate, so
    // gainValue stays null below.
    db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,vhrEmployeeName,intItemOperate,"
                             "intGainType,decGainValue,decTurnoverMoney) values(?,?,1,'小王',32,19,15,100),(?,?,2,'小李',99,20,5,100)"),
              {b1, l1, b1, l1});
    const BillTrialSheet::Day day = audit().LoadDay(QStringLiteral("2026-03-01"));
    QList<BillTrialSheet::GainPerson> persons = audit().LoadPersons(day.lines, lineOf(day, l1));
    // One entry for each of the three operations; the row of operation 99 gets none, although it
    // belongs to the same line.
    ASSERT_EQ(persons.size(), 3);
    EXPECT_EQ(persons[1].operateName, QStringLiteral("剪"));
    EXPECT_EQ(persons[1].employeeId, 1);
    EXPECT_EQ(persons[1].gainRate.toDouble(), 15);
    EXPECT_TRUE(persons[1].gainValue.isNull());
    // An operation nobody is entered for still has its entry, with employee 0.
    EXPECT_EQ(persons[0].employeeId, 0);
    // Store with a performance rate of exactly 100: stored as none.
    persons[1].turnoverRate = 100;
    persons[1].employeeId = 1;
    audit().StorePersons(day, lineOf(day, l1), persons);
    // The two rows are employee 1's and the one of operation 99, which was not among the persons
    // and must survive the store. The entries with employee 0 add no rows.
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toInt(), 2);
    EXPECT_TRUE(cell(QStringLiteral("select decTurnoverRate from Sale_EntryEmployee where intEmployeeID=1 and intSaleEntryID=?"), {l1})
                    .isNull());
    // The row was inserted without an operation name, so this one was filled in by the store.
    EXPECT_EQ(cell(QStringLiteral("select vhrItemOperateName from Sale_EntryEmployee where intEmployeeID=1 and intSaleEntryID=?"), {l1})
                  .toString(),
              QStringLiteral("剪"));
}

TEST_F(BillAuditTest, ACorrectedServingEmployeeMovesTheDaysFiguresAfterTheRebuild)
{
    threeDays();
    const int b1 = cell(QStringLiteral("select intID from Sale_Bill where vhrBillCode='B1'")).toInt();
    const int l1 = cell(QStringLiteral("select intID from Sale_BillEntry where intBillID=?"), {b1}).toInt();
    // Employee 1 starts with a performance of 100 and a commission of 10 on the line.
    share(b1, l1, 1, true, 100, 10);
    db().exec(QStringLiteral("update Sale_BillEntry set vhrEmployeeName='小王' where intID=?"), {l1});
    // The starting figures come from the same rebuild as the later ones, so the difference between
    // them is due to the correction alone.
    audit().RebuildDay(IBillAuditHost::DayTable::EmployeeItemTurnover, QStringLiteral("2026-03-01"));
    EXPECT_EQ(employeeTurnover(1, kDay1), 100);
    EXPECT_EQ(employeeTurnover(2, kDay1), 0);

    // The manager gives the line to 小李 (rules: 30% commission).
    const BillTrialSheet::Day day = audit().LoadDay(QStringLiteral("2026-03-01"));
    QList<BillTrialSheet::GainPerson> persons = audit().LoadPersons(day.lines, lineOf(day, l1));
    ASSERT_EQ(persons.size(), 3);   // the three commission slots
    EXPECT_EQ(persons[0].employeeId, 1);
    persons[0].employeeId = 2;
    // With the old name cleared, the 小李 expected on the line below can only have been found from
    // the employee id.
    persons[0].employeeName.clear();
    // Changes the person in place with the host's rules; employee 2 gets the rate of 30 there.
    audit().ReadRules(day, lineOf(day, l1), persons[0]);
    EXPECT_EQ(persons[0].gainRate.toDouble(), 30);
    audit().StorePersons(day, lineOf(day, l1), persons);
    EXPECT_EQ(cell(QStringLiteral("select intEmployeeID from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toInt(), 2);
    // 30% of 100 after discount; performance the whole line.
    EXPECT_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toDouble(), 30);
    EXPECT_EQ(cell(QStringLiteral("select decTurnoverMoney from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toDouble(), 100);
    EXPECT_EQ(cell(QStringLiteral("select vhrEmployeeName from Sale_BillEntry where intID=?"), {l1}).toString(), QStringLiteral("小李"));
    // The bill is queued again for its day, and the rows go to the server.
    bool queued = false;
    // m_backCalc is the object the audit sheet was given, so its queue shows what the store added.
    // Other tasks may stand beside the one looked for.
    for (const Tdm_BackCalc::Task &t : m_backCalc->QueuedTasks())
        queued = queued || (t.type == IBackCalcQueue::EmployeeItemTurnover && t.start.date() == kDay1);
    EXPECT_TRUE(queued);
    // The guid is empty here, hence the two spaces; the action is 1 for the changed line and 2 for
    // the deleted row further down.
    EXPECT_TRUE(m_uploads.sent.contains(QStringLiteral("sale_billentry  %1 1").arg(l1)));
    // The rebuild moves the day's figures from 小王 to 小李.
    audit().RebuildDay(IBillAuditHost::DayTable::EmployeeItemTurnover, QStringLiteral("2026-03-01"));
    // The rebuild has to take the old 100 away from employee 1, not just add 100 for employee 2;
    // otherwise the day would count the line twice.
    EXPECT_EQ(employeeTurnover(1, kDay1), 0);
    EXPECT_EQ(employeeTurnover(2, kDay1), 100);

    // Clearing the employee deletes the row and the name.
    const BillTrialSheet::Day again = audit().LoadDay(QStringLiteral("2026-03-01"));
    persons = audit().LoadPersons(again.lines, lineOf(again, l1));
    // The id is noted before the store, because the row is gone afterwards and the upload of the
    // deletion is recognised by it.
    const int row = persons[0].id;
    persons[0].employeeId = 0;
    audit().StorePersons(again, lineOf(again, l1), persons);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toInt(), 0);
    // The name must become null, not an empty text.
    EXPECT_TRUE(cell(QStringLiteral("select vhrEmployeeName from Sale_BillEntry where intID=?"), {l1}).isNull());
    const QString guid = cell(QStringLiteral("select uGUID from Sale_Bill where intID=?"), {b1}).toString();
    EXPECT_TRUE(m_uploads.sent.contains(QStringLiteral("Sale_EntryEmployee %1 %2 2").arg(guid).arg(row)));
}

TEST_F(BillAuditTest, TheDaysRecomputationSkipsAuditedBillsButStillRebuilds)
{
    threeDays();
    const int b1 = cell(QStringLiteral("select intID from Sale_Bill where vhrBillCode='B1'")).toInt();
    const int l1 = cell(QStringLiteral("select intID from Sale_BillEntry where intBillID=?"), {b1}).toInt();
    // A commission of 1 is one the rules would not give: they make it 30 for employee 2. A 1 after
    // the recomputation therefore shows that the bill was left alone.
    share(b1, l1, 2, false, 100, 1);
    audit().SetAudited(b1, true, 7);
    EXPECT_EQ(cell(QStringLiteral("select intTrialer from Sale_Bill where intID=?"), {b1}).toInt(), 7);
    audit().RecomputeDay(QStringLiteral("2026-03-01"));
    EXPECT_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toDouble(), 1);
    // Exactly one rebuild was asked for, although the audited bill's commission was not touched.
    EXPECT_EQ(m_host->rebuilt, QList<int>{int(IBillAuditHost::DayTable::EmployeeItemTurnover)});
    // Not audited: the rules are read again and the commission stored.
    audit().SetAudited(b1, false, 7);
    // Taking the mark away stores null, not 0, and the user passed along is not kept.
    EXPECT_TRUE(cell(QStringLiteral("select intTrialer from Sale_Bill where intID=?"), {b1}).isNull());
    audit().RecomputeDay(QStringLiteral("2026-03-01"));
    // 30% of the line's 100, in place of the 1 that stood there.
    EXPECT_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toDouble(), 30);
}

TEST_F(BillAuditTest, TheWindowMakesAnAuditedBillsServingEmployeesReadOnly)
{
    threeDays();
    const int b1 = cell(QStringLiteral("select intID from Sale_Bill where vhrBillCode='B1'")).toInt();
    const int l1 = cell(QStringLiteral("select intID from Sale_BillEntry where intBillID=?"), {b1}).toInt();
    share(b1, l1, 1, true, 100, 10);
    MessageService::Script script;
    // Answers the question that the rebuild from the menu asks at the end of the test.
    script.answer(MessageService::Answer::Yes);
    Tfm_BillTrialSheet form(audit(), false, 7, kDay1);
    EXPECT_EQ(form.ComboBox_Date->currentText(), QStringLiteral("2026-03-01"));
    EXPECT_EQ(form.GridBills->DataRowCount(), 2);
    EXPECT_EQ(form.CurrentBillId(), b1);
    ASSERT_EQ(form.GridGain->rowCount(), 3);
    // Before any change the grid can be edited, but recalculating is disabled because nothing
    // waits to be stored.
    EXPECT_NE(form.GridGain->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(form.Label_RecalcGainMoney->isEnabled());
    // Choosing 小李 reads his rules and waits to be stored.
    auto *employee = qobject_cast<QComboBox *>(form.GridGain->cellWidget(0, 1));
    ASSERT_NE(employee, nullptr);
    // Looked up by employee id, not by the name shown. An id missing from the list would give -1
    // and empty the box.
    employee->setCurrentIndex(employee->findData(2));
    EXPECT_TRUE(form.ChangesPending());
    EXPECT_TRUE(form.Label_RecalcGainMoney->isEnabled());
    shot(form, "bill-audit");
    // This click stores the waiting choice: the pending state ends and the row holds 30% of 100.
    form.Label_RecalcGainMoney->click();
    EXPECT_FALSE(form.ChangesPending());
    EXPECT_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intSaleEntryID=?"), {l1}).toDouble(), 30);
    // Ticking the audit box makes the grid read-only at once.
    form.CheckBox_BillTrail->click();
    // The user number 7 given to the window is written as the auditor by the click itself, without
    // a separate save.
    EXPECT_EQ(cell(QStringLiteral("select intTrialer from Sale_Bill where intID=?"), {b1}).toInt(), 7);
    EXPECT_EQ(form.GridGain->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The second click takes the audit back, and the grid can be edited again.
    form.CheckBox_BillTrail->click();
    EXPECT_NE(form.GridGain->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A rebuild from the menu, after its question.
    form.Special[1]->trigger();
    // The question comes first and the completion message after it, so only the last text is
    // compared.
    EXPECT_EQ(script.texts().last(), QStringLiteral("刷新当前工作日员工项目业绩数据完成"));
    // The figure shows that the menu went through to the host's rebuild and did not merely report
    // completion.
    EXPECT_EQ(employeeTurnover(2, kDay1), 100);
}
