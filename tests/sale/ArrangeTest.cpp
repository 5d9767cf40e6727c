// Dispatch of bill lines: the dispatch module's rows and memory, its options,
// and a dispatch made from a bill's line, saved and read back.
#include "EntryLinesFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "sale/Tdm_Arrange.h"

#include <QHash>

using namespace quellix;
using namespace quellix::test;

namespace {

// Builds one element of the role list ItemArrange takes, so role 3 with employee 7 gives
// "RoleID=3;EmployeeID=7". LineRoleList hands back the same text in lower case, which is why the
// round trip compares against toLower().
QString roleEntry(int role, int employee)
{
    return QStringLiteral("RoleID=%1;EmployeeID=%2").arg(role).arg(employee);
}

// Adds a dispatch module to the bill line fixture. The module works on the test database and
// reaches the clock, the run parameters and the printed sheets through host, so a test moves time
// by assigning m_now and reads results straight from runParams and printed.
class ArrangeTest : public EntryLinesTest
{
protected:
    void SetUp() override
    {
        EntryLinesTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function; without this check the
        // insert below would still run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // A second work role beside the fixture's own, so that a dispatch can have one role
        // changed while the other stays as it was.
        role2 = insert(QStringLiteral("insert into Employee_WorkRole (vhrCode, vhrName, intDel) values ('R0', '主理', 0)"), {});
        arrange = makeArrange();
    }

    // Each call gives a fresh module on the same database and host. Run parameters are therefore
    // shared between instances, while what a module remembers of its dispatches is not; tests use
    // this to stand for a later run of the program.
    std::unique_ptr<Tdm_Arrange> makeArrange()
    {
        auto a = std::make_unique<Tdm_Arrange>(host, &host);
        a->SetConnection(db());
        return a;
    }

    // A detail row counts as open while its end time is null, so rows ended by a replacement or a
    // completion drop out of this count but stay in the table.
    int openRows(int arrangeId)
    {
        return count(QStringLiteral("Employee_ItemArrangeDetails"), QStringLiteral("intArrangeID=? and dtmETime is null"),
                     {arrangeId});
    }
    int openEmployee(int arrangeId, int roleId)
    {
        return cell(QStringLiteral("select intEmployeeID from Employee_ItemArrangeDetails where intArrangeID=? and "
                                   "intRoleID=? and dtmETime is null"),
                    {arrangeId, roleId})
            .toInt();
    }

    int role2 = 0;
    QHash<QString, QString> runParams;
    std::vector<Tdm_Arrange::Sheet> printed;
    // Declared after runParams and printed, which it is given, and before arrange, which uses it.
    // Members are destroyed in reverse order, so the module goes first, then the host, then the
    // data; keep this order.
    ArrangeHost host{m_now, runParams, printed};
    std::unique_ptr<Tdm_Arrange> arrange;
};

} // namespace

// A first argument of 0 makes a new dispatch, an existing id updates that one and is returned
// again. Each case dispatches two roles, then repeats the call a minute later with its own list
// and checks how many detail rows exist and how many are still open.
TEST_F(ArrangeTest, ReDispatchChangesOnlyTheRolesWhoseEmployeeChanged)
{
    struct Case
    {
        const char *name;
        QStringList second;
        bool clear;
        int rowsAfter;        // detail rows of the dispatch, open or ended
        int openAfter;
        int roleEmployee;     // the open employee of the first role afterwards
    };
    // Each case starts from two open rows. Replacing zhang by wang ends one row and adds one,
    // giving 3 rows with 2 open; dropping the second role ends its row and adds none, giving 2
    // with 1 open. Clearing leaves just the two rows of the new list, with no ended ones beside
    // them.
    const std::vector<Case> cases{
        {"same employees", {roleEntry(role, zhang), roleEntry(role2, li)}, false, 2, 2, zhang},
        {"one role replaced", {roleEntry(role, wang), roleEntry(role2, li)}, false, 3, 2, wang},
        {"role dropped", {roleEntry(role, zhang)}, false, 2, 1, zhang},
        {"clear details", {roleEntry(role, zhang), roleEntry(role2, li)}, true, 2, 2, zhang},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = arrange->ItemArrange(0, dye, QStringLiteral("B1"), QStringLiteral("08"),
                                            {roleEntry(role, zhang), roleEntry(role2, li)}, false, false, false);
        // Stops here on a failed creation, since an id of 0 passed to the next call would ask for
        // another new dispatch instead of an update.
        ASSERT_GT(id, 0);
        m_now = m_now.addSecs(60);
        // Bill number and tag are passed empty here; the count after the loop shows that an update
        // does not blank the stored ones. It expects 4 because each of the four cases leaves one
        // dispatch behind.
        EXPECT_EQ(arrange->ItemArrange(id, dye, QString(), QString(), c.second, false, false, c.clear), id);
        EXPECT_EQ(count(QStringLiteral("Employee_ItemArrangeDetails"), QStringLiteral("intArrangeID=?"), {id}), c.rowsAfter);
        EXPECT_EQ(openRows(id), c.openAfter);
        EXPECT_EQ(openEmployee(id, role), c.roleEmployee);
        EXPECT_EQ(arrange->GetArrangeStatus(id), Tdm_Arrange::InProgress);
    }
    // The bill number and tag given first stay on the dispatch.
    EXPECT_EQ(count(QStringLiteral("Employee_ItemArrange"), QStringLiteral("vhrBillCode='B1' and vhrRotateCardsCode='08'")), 4);
}

TEST_F(ArrangeTest, CompletingEndsTheDetailsAndCancellingLeavesThemOpen)
{
    const QStringList roles{roleEntry(role, zhang), roleEntry(role2, li)};
    const int done = arrange->ItemArrange(0, dye, QStringLiteral("B1"), QString(), roles, false, false, false);
    const int dropped = arrange->ItemArrange(0, dye, QStringLiteral("B2"), QString(), roles, false, false, false);
    // The fixture's clock starts at 10:00:00, so 600 seconds later both calls below happen at
    // 10:10:00, the end time expected further down.
    m_now = m_now.addSecs(600);
    arrange->ArrangeComplete(done);
    arrange->ArrangeCancel(dropped);
    EXPECT_EQ(arrange->GetArrangeStatus(done), Tdm_Arrange::Completed);
    EXPECT_EQ(arrange->GetArrangeStatus(dropped), Tdm_Arrange::Cancelled);
    EXPECT_EQ(openRows(done), 0);
    EXPECT_EQ(openRows(dropped), 2);
    EXPECT_EQ(cell(QStringLiteral("select dtmETime from Employee_ItemArrange where intID=?"), {done}).toString(),
              QStringLiteral("2026-01-31 10:10:00"));
    // Counts over the whole table, not by dispatch: the two rows are those of the completed
    // dispatch, and a row ended by the cancellation would make it more.
    EXPECT_EQ(count(QStringLiteral("Employee_ItemArrangeDetails"), QStringLiteral("dtmETime='2026-01-31 10:10:00'")), 2);

    // A later run holds only what is in progress: the completed one reads 0.
    auto later = makeArrange();
    // InProgress is also what an id the module does not hold reads as, so this value alone does
    // not prove a dispatch is open. The two calls below show the difference: changing the
    // completed one raises.
    EXPECT_EQ(later->GetArrangeStatus(done), Tdm_Arrange::InProgress);
    expectRaises([&] { later->ArrangeComplete(done); }, QStringLiteral("因为某种原因不能修改本次派工"));
    expectRaises([&] { later->ItemArrange(done, dye, QString(), QString(), roles, false, false, false); },
                 QStringLiteral("因为某种原因不能对本次派工进行更新"));
    // One made in the database behind the module's back is found after a reload.
    const int outside = insert(QStringLiteral("insert into Employee_ItemArrange (vhrBillCode, intItemID, dtmSTime, intStatus) "
                                              "values ('B9', ?, '2026-01-31 09:00:00', 0)"), {dye});
    later->ArrangeCancel(outside);
    EXPECT_EQ(later->GetArrangeStatus(outside), Tdm_Arrange::Cancelled);
}

// The previous dispatch is found by bill number, not by item: the first is for dye, the second for
// perm, both on B1. The second flag after the role list asks for the previous one to be completed,
// which also ends its detail rows.
TEST_F(ArrangeTest, NewDispatchOfABillRecordsAndMayCompleteThePreviousOne)
{
    const QStringList roles{roleEntry(role, zhang)};
    const int first = arrange->ItemArrange(0, dye, QStringLiteral("B1"), QString(), roles, false, false, false);
    const int second = arrange->ItemArrange(0, perm, QStringLiteral("B1"), QString(), roles, false, true, false);
    EXPECT_EQ(cell(QStringLiteral("select intPriorID from Employee_ItemArrange where intID=?"), {second}).toInt(), first);
    EXPECT_EQ(arrange->GetArrangeStatus(first), Tdm_Arrange::Completed);
    EXPECT_EQ(openRows(first), 0);
    // Without a bill number there is no previous dispatch to find.
    const int loose = arrange->ItemArrange(0, dye, QString(), QString(), roles, false, true, false);
    // The link stays null rather than 0, and the dispatch on B1 is left in progress although
    // completion was asked for.
    EXPECT_TRUE(cell(QStringLiteral("select intPriorID from Employee_ItemArrange where intID=?"), {loose}).isNull());
    EXPECT_EQ(arrange->GetArrangeStatus(second), Tdm_Arrange::InProgress);
}

// Option names differ from the run parameter keys they are stored under, so each case pairs the
// two. Values are the texts "0" for off and "-1" for on; with no parameter stored, only
// ReArrangeClearArrangeDetails starts as on.
TEST_F(ArrangeTest, OptionsReadAndWriteTheirRunParameters)
{
    struct Case
    {
        const char *option;
        const char *runKey;
        const char *initial;
    };
    for (const Case &c : {Case{"PrintArrangeBill", "Arrange_PrintArrangeBill", "0"},
                          Case{"BeforeAppendItemDoArrange", "Arrange_BAIDoArrange", "0"},
                          Case{"BeforeDoArrangePriorComplete", "Arrange_BDAPriorComplete", "0"},
                          Case{"ReArrangeClearArrangeDetails", "Arrange_RACArangeDetails", "-1"}}) {
        SCOPED_TRACE(c.option);
        const QString name = QString::fromLatin1(c.option);
        EXPECT_EQ(arrange->GetArrangeParam(name), QString::fromLatin1(c.initial));
        const QString flipped = QString::fromLatin1(c.initial) == QLatin1String("0") ? QStringLiteral("-1") : QStringLiteral("0");
        arrange->SetArrangeParam(name, flipped);
        EXPECT_EQ(arrange->GetArrangeParam(name), flipped);
        EXPECT_EQ(runParams.value(QString::fromLatin1(c.runKey)), flipped);
        // A new module has no memory of the call above, so the flipped value can reach it only
        // through the shared run parameters.
        EXPECT_EQ(makeArrange()->GetArrangeParam(name), flipped);
    }
    expectRaises([&] { arrange->GetArrangeParam(QStringLiteral("Nothing")); }, QStringLiteral("参数名称未找到"));
    expectRaises([&] { arrange->SetArrangeParam(QStringLiteral("Nothing"), QStringLiteral("-1")); },
                 QStringLiteral("参数名称未找到"));

    EXPECT_FALSE(arrange->GetDispatchEnabled());
    arrange->SetDispatchEnabled(true);
    EXPECT_EQ(runParams.value(QStringLiteral("Arrange_SBAIEnabled")), QStringLiteral("-1"));
    // Written past the module and after it was made: the switch is read from the run parameters
    // when asked for, and the text "True" counts as on just as "-1" does.
    runParams.insert(QStringLiteral("Arrange_APBAAComplete"), QStringLiteral("True"));
    EXPECT_TRUE(arrange->GetCompleteOnSettle());
}

// Two bills each have one line carrying the id of its own dispatch. Completing the first bill must
// leave the second bill's dispatch in progress, even though item, role and employee are the same.
TEST_F(ArrangeTest, SettlingABillCompletesTheDispatchesOfItsLines)
{
    const int billId = bill(QStringLiteral("000001"));
    const int otherBill = bill(QStringLiteral("000002"));
    const QStringList roles{roleEntry(role, zhang)};
    const int mine = arrange->ItemArrange(0, dye, QStringLiteral("000001"), QString(), roles, false, false, false);
    const int other = arrange->ItemArrange(0, dye, QStringLiteral("000002"), QString(), roles, false, false, false);
    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, intItemType, intArrangeID) values (?, ?, 1, ?)"),
           {billId, dye, mine});
    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, intItemType, intArrangeID) values (?, ?, 1, ?)"),
           {otherBill, dye, other});
    arrange->CompleteBillArranges(billId);
    EXPECT_EQ(arrange->GetArrangeStatus(mine), Tdm_Arrange::Completed);
    EXPECT_EQ(arrange->GetArrangeStatus(other), Tdm_Arrange::InProgress);
}

// Follows one dispatch through its life on a bill line: refused without roles, made, printed,
// saved, loaded into a second set of lines, changed, dispatched again, completed and cancelled.
// The steps build on each other, so their order matters.
TEST_F(ArrangeTest, DispatchFromABillLineRoundTrip)
{
    const int billId = bill(QStringLiteral("000007"));
    db().exec(QStringLiteral("update Sale_Bill set vhrRotateCardsCode='A12' where intID=?"), {billId});
    auto lines = makeLines();
    // The lines get a plain pointer; the fixture owns the module and keeps it until after the test
    // body has ended.
    lines->SetItemArrange(arrange.get());
    lines->LoadBill(billId);
    const int plain = lines->AddItem(wash);
    const int line = lines->AddItem(dye);

    // A line without roles: refused, or skipped when automatic.
    expectRaises([&] { lines->HandleItemCommand(plain, QStringLiteral("Command=ItemArrange;Auto=0")); },
                 QStringLiteral("该项目没有设置角色，不能用于派工"));
    lines->HandleItemCommand(plain, QStringLiteral("Command=ItemArrange;Auto=-1"));
    // Counts every dispatch in the table, so it has to stand before the first successful one.
    EXPECT_EQ(count(QStringLiteral("Employee_ItemArrange")), 0);

    lines->SetSlotEmployee(line, 0, zhang);   // the slot with the work role
    lines->SetSlotEmployee(line, 1, li);      // no role: not dispatched
    // Parameter strings carry their names lower-cased; readers ignore case.
    EXPECT_EQ(lines->LineRoleList(line), QStringList{roleEntry(role, zhang).toLower()});
    // The dialog state is 0 for a line not dispatched yet, 1 for one with a dispatch in progress
    // and 2 once that is completed, as the later checks show.
    EXPECT_EQ(lines->LineArrangeState(line).dialogState(), 0);
    lines->HandleItemCommand(line, QStringLiteral("Command=ItemArrange;Print=-1;PriorComplete=0;Auto=0;ReArrangeClearDetails=0"));
    const int id = lines->LineAt(line).arrangeId;
    ASSERT_GT(id, 0);
    // The mark is ◇ while the dispatch is in progress and matches the line, × when a role's
    // employee was changed since, ◆ when completed, and empty without a dispatch.
    EXPECT_EQ(lines->ArrangeMark(line), QStringLiteral("◇"));
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode || '/' || vhrRotateCardsCode from Employee_ItemArrange where intID=?"), {id})
                  .toString(),
              QStringLiteral("000007/A12"));
    // Print=-1 yields exactly one sheet. The size is asserted because the checks below index into
    // the list.
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].billCode, QStringLiteral("000007"));
    EXPECT_EQ(printed[0].handTag, QStringLiteral("A12"));
    EXPECT_EQ(printed[0].time, QStringLiteral("26-01-31 10:00"));
    EXPECT_EQ(printed[0].itemName, QStringLiteral("染发"));
    ASSERT_EQ(printed[0].rows.size(), 1);
    EXPECT_EQ(printed[0].rows[0].role, QStringLiteral("助理"));
    EXPECT_EQ(printed[0].rows[0].employee, QStringLiteral("E01:张三"));

    // Saving writes the line's dispatch id to its bill entry, which is what the reload below
    // depends on.
    save(*lines, billId);
    EXPECT_EQ(cell(QStringLiteral("select intArrangeID from Sale_BillEntry where intItemID=? and intBillID=?"), {dye, billId}).toInt(), id);

    // Read back in a new frame: the mark follows the dispatch, and changing
    // the role's employee marks the line until it is dispatched again.
    auto again = makeLines();
    again->SetItemArrange(arrange.get());
    again->LoadBill(billId);
    const int back = again->IndexOfLine(cell(QStringLiteral("select intID from Sale_BillEntry where intArrangeID=?"), {id}).toInt());
    ASSERT_GE(back, 0);
    EXPECT_EQ(again->ArrangeBillCode(), QStringLiteral("000007"));
    EXPECT_EQ(again->ArrangeMark(back), QStringLiteral("◇"));
    again->SetSlotEmployee(back, 1, wang);   // a slot without role changes nothing
    EXPECT_EQ(again->ArrangeMark(back), QStringLiteral("◇"));
    again->SetSlotEmployee(back, 0, wang);
    EXPECT_EQ(again->ArrangeMark(back), QStringLiteral("×"));
    const SaleEntryLines::ArrangeState state = again->LineArrangeState(back);
    EXPECT_EQ(state.dialogState(), 1);
    EXPECT_TRUE(state.changed);
    // Dispatching a changed line again updates the dispatch it already has: the id stays the same,
    // wang becomes the open employee, and the changed flag and the × mark go away.
    again->HandleItemCommand(back, QStringLiteral("Command=ItemArrange;Print=0;PriorComplete=0;Auto=0;ReArrangeClearDetails=0"));
    EXPECT_EQ(again->LineAt(back).arrangeId, id);
    EXPECT_EQ(again->ArrangeMark(back), QStringLiteral("◇"));
    EXPECT_EQ(openEmployee(id, role), wang);
    EXPECT_FALSE(again->LineArrangeState(back).changed);

    again->HandleItemCommand(back, QStringLiteral("Command=ArrangeComplete"));
    EXPECT_EQ(again->ArrangeMark(back), QStringLiteral("◆"));
    EXPECT_EQ(again->LineArrangeState(back).dialogState(), 2);
    again->HandleItemCommand(back, QStringLiteral("Command=ArrangeCancel"));
    // Cancelling takes the id off the line in memory; the save below then removes it from the
    // stored bill entry.
    EXPECT_EQ(again->LineAt(back).arrangeId, 0);
    EXPECT_EQ(again->ArrangeMark(back), QString());
    save(*again, billId);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intArrangeID>0")), 0);

    // A new line has no item yet, and asking for its dispatch state raises instead of returning
    // state 0.
    const int empty = again->NewLine();
    expectRaises([&] { again->LineArrangeState(empty); }, QStringLiteral("尚未设置消费项目"));
}
