/*
 * Exercises the rows in which several people share the commission of one sale, first on the model
 * alone and then through the frame that edits it. Descriptor strings create the roles, choosing an
 * employee fetches that person's parameters from an owner object, and values set afterwards
 * replace the fetched ones. Saving sends the filled rows back to the owner, which works out the
 * money and writes them. FakeOwner plays the owner with answers set by each test, so the model
 * tests can check what was asked, computed and written. The frame test types into real grid cells
 * and reads back the texts, colours and messages.
 */
#include "commission/MultiPersGainRoles.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "core/gui/MessageService.h"
#include "tests/staff/StaffFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

namespace quellix::test {
namespace {

using P = MultiPersGainRoles;

// An owner whose answers each test sets: the six parameters of a look-up,
// the money of each row, and the rows written in each run.
struct FakeOwner : P::IOwner
{
    // Optional: while it is empty, LookUpParams returns a default-built answer. The array follows
    // the order of P::Param, so its first figure is GainRate.
    std::function<std::array<double, P::ParamCount>(int item, int role, int operateId2, int employee)> params;
    // Each returned list is read by role index, one figure per role, including roles nobody fills.
    // Left empty, the calculation yields an empty list.
    std::function<QList<double>(const P::CalcInput &)> turnover, gain;
    QList<P::SavedRole> written;
    // Counts calls of WriteInTransaction, not rows, so a save that opened one transaction per row
    // would show here.
    int runs = 0;

    P::ParamLookUp LookUpParams(int item, int role, int operateId2, int employee) override
    {
        P::ParamLookUp answer;
        if (params)
            answer.values = params(item, role, operateId2, employee);
        return answer;
    }
    QList<double> CalcTurnoverMoney(const P::CalcInput &in) override { return turnover ? turnover(in) : QList<double>(); }
    QList<double> CalcGainMoney(const P::CalcInput &in) override { return gain ? gain(in) : QList<double>(); }
    void SaveRole(const P::SavedRole &role) override { written.append(role); }
    // Runs the callback at once and opens no real transaction: rows appended before an exception
    // would stay in the written list.
    void WriteInTransaction(const std::function<void()> &write) override
    {
        ++runs;
        write();
    }
};

// No descriptors at all still give three usable slots, and a descriptor without an operation is
// identified by its position.
TEST(MultiPersGainRoles, DescriptorsWithoutIdsAreNumberedByPositionAndNoneGiveThreeSlots)
{
    P roles;
    roles.LoadGainRoles({});
    ASSERT_EQ(roles.Roles().size(), 3);
    EXPECT_EQ(roles.Roles()[2].role, u("第③提成"));
    // A default slot belongs to no operation, hence role id 0.
    EXPECT_EQ(roles.Roles()[2].roleId(), 0);
    roles.LoadGainRoles({u("ItemID=5;OperateID=;OperateID2=;Rate=;BeforeCostGain=false;Name=第①提成"),
                         u("ItemID=5;OperateID=;OperateID2=;Rate=100;BeforeCostGain=false;Name=第②提成"),
                         u("ItemID=5;OperateID=31;OperateID2=0;Rate=40;BeforeCostGain=true;Name=洗头")});
    ASSERT_EQ(roles.Roles().size(), 3);
    // The kind counts from one: index 1 becomes kind 2, because its descriptor names neither
    // OperateID nor OperateID2.
    EXPECT_EQ(roles.Roles()[1].kind, 2);
    EXPECT_FALSE(roles.Roles()[1].hasRole);
    // The first descriptor leaves Rate empty, which is read as the full share of 100 and not as 0.
    EXPECT_EQ(roles.Roles()[0].operateRate, 100);
    EXPECT_EQ(roles.Roles()[2].roleId(), 31);
    EXPECT_DOUBLE_EQ(roles.Roles()[2].operateRate, 40);
    EXPECT_TRUE(roles.Roles()[2].beforeCostGain);
    EXPECT_EQ(roles.Roles()[2].itemId, std::optional<int>(5));
}

// A looked-up 0 means that nothing is set, and a rate and its fixed amount exclude each other.
TEST(MultiPersGainRoles, LookedUpValuesOfZeroStayUnsetAndEditsClearTheirPartner)
{
    P roles;
    QList<int> asked;
    auto owner = std::make_shared<FakeOwner>();
    owner->params = [&](int item, int role, int, int employee) {
        // The lambda records its arguments so that the test can see which look-up the choice of an
        // employee caused.
        asked = {item, role, employee};
        return std::array<double, P::ParamCount>{10, 0, 0, 3, 0, 0};
    };
    roles.SetOwner(owner);
    roles.LoadGainRoles({});
    roles.SetEmployee(0, 7);
    // Default slots carry neither item nor operation, so the look-up is asked with 0 for both and
    // with the chosen employee 7.
    EXPECT_EQ(asked, (QList<int>{0, 0, 7}));
    const P::Role &r = roles.Roles()[0];
    EXPECT_EQ(r.params[P::GainRate], std::optional<double>(10));
    EXPECT_FALSE(r.params[P::GainValue].has_value());
    EXPECT_FALSE(r.params[P::TurnoverRate].has_value()); // not a full share
    // A looked-up value does not count as an edit; only a value set through SetParam is marked as
    // changed.
    EXPECT_FALSE(r.changed(P::GainRate));
    // The fixed amount 20 pushes out the looked-up rate of 10. The row is fetched anew after each
    // edit, so the checks do not depend on whether an edit replaces the row.
    roles.SetParam(0, P::GainValue, 20);
    EXPECT_FALSE(roles.Roles()[0].params[P::GainRate].has_value());
    EXPECT_TRUE(roles.Roles()[0].changed(P::GainValue));
    roles.SetParam(0, P::CostRate, 5);
    EXPECT_FALSE(roles.Roles()[0].params[P::CostValue].has_value());
    // Taking the employee away empties the whole row, including the 20 and the 5 that were set by
    // hand.
    roles.SetEmployee(0, std::nullopt);
    EXPECT_EQ(roles.Roles()[0].params, P::Params{});
}

// Each parameter has its own message, so the user learns which column is wrong.
TEST(MultiPersGainRoles, OutOfRangeParametersAreRefusedWithTheirOwnText)
{
    // Rates are tried on both sides of 0 to 100 (101, 100.5 and -0.5), fixed amounts only below 0.
    const struct
    {
        P::Param param;
        double value;
        const char *refusal;
    } cases[] = {
        {P::GainRate, 101, "提成率数值有误"},   {P::GainValue, -1, "固定提成数值有误"},
        {P::CostRate, -0.5, "成本率数值有误"},  {P::CostValue, -2, "固定成本数值有误"},
        {P::TurnoverRate, 100.5, "业绩率数值有误"}, {P::TurnoverValue, -3, "固定业绩数值有误"},
    };
    P roles;
    roles.LoadGainRoles({});
    for (const auto &c : cases) {
        try {
            roles.SetParam(1, c.param, c.value);
            // Reached only if SetParam accepted the value; the expected message then names the
            // case that failed.
            ADD_FAILURE() << c.refusal;
        } catch (const Exception &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.refusal));
        }
    }
    // Six refusals in a row must leave no trace: the range is checked before anything is kept.
    EXPECT_EQ(roles.Roles()[1].params, P::Params{});
    // Both ends of the range are allowed. A 0 set by hand is kept as a value, unlike a looked-up
    // 0, which stays unset.
    roles.SetParam(1, P::GainRate, 100);
    roles.SetParam(1, P::CostValue, 0);
    EXPECT_EQ(roles.Roles()[1].params[P::CostValue], std::optional<double>(0));
}

// Row 0 has a rate, row 1 stays empty and row 2 has a fixed turnover, so two of three rows are
// written.
TEST(MultiPersGainRoles, SavingHandsOnlyFilledRowsToTheWriterInOneRunWithTheComputedMoney)
{
    P roles;
    roles.RecordID = 44;
    roles.BaseMoney = 200;
    roles.LoadGainRoles({u("ItemID=5;OperateID=31;OperateID2=0;Rate=40;BeforeCostGain=false;Name=洗头"),
                         u("ItemID=5;OperateID=32;OperateID2=0;Rate=60;BeforeCostGain=false;Name=剪发"),
                         u("ItemID=5;OperateID=33;OperateID2=0;Rate=0;BeforeCostGain=false;Name=吹风")});
    // With no employee chosen there is nothing to write, and the call ends without an exception
    // even though no owner is set yet.
    roles.SaveGainRoles();
    EXPECT_FALSE(roles.Saved());

    roles.SetEmployee(0, 7);
    roles.SetParam(0, P::GainRate, 10);
    roles.SetEmployee(2, 8);
    roles.SetParam(2, P::TurnoverValue, 30);
    auto owner = std::make_shared<FakeOwner>();
    // The turnover is worked out over all three roles; the empty row 1 keeps its place with 0, so
    // that index 2 still means the third role.
    owner->turnover = [](const P::CalcInput &in) {
        EXPECT_DOUBLE_EQ(in.beforeDiscount, 200);
        return QList<double>{200, 0, in.turnoverValues[2]};
    };
    // The gain is computed after the turnover, whose result it receives. The operate rates arrive
    // as 100 each, although the descriptors say 40, 60 and 0. Role 0 earns 10 * 200 / 100 = 20.
    owner->gain = [](const P::CalcInput &in) {
        EXPECT_EQ(in.turnoverMoney, (QList<double>{200, 0, 30}));
        EXPECT_EQ(in.operateRates, (QList<double>{100, 100, 100}));
        return QList<double>{in.gainRates[0] * in.amount / 100, 0, 0};
    };
    // The owner is set only after the employees were chosen, so no look-up touches the parameters
    // set above.
    roles.SetOwner(owner);
    // References, because the rows are written only by the save below; a copy taken here would
    // stay empty.
    const QList<P::SavedRole> &written = owner->written;
    const int &runs = owner->runs;
    roles.SaveGainRoles();
    EXPECT_TRUE(roles.Saved());
    EXPECT_EQ(runs, 1);
    ASSERT_EQ(written.size(), 2);
    EXPECT_EQ(written[0].recordId, 44);
    EXPECT_EQ(written[0].roleId, 31);
    EXPECT_EQ(written[0].roleName, u("洗头"));
    EXPECT_DOUBLE_EQ(written[0].gainMoney, 20);
    EXPECT_DOUBLE_EQ(written[0].turnoverMoney, 200);
    // The second written row is role index 2: the unfilled row 1 is left out, so positions in this
    // list differ from role indexes.
    EXPECT_EQ(written[1].employeeId, 8);
    EXPECT_DOUBLE_EQ(written[1].turnoverMoney, 30);
    EXPECT_DOUBLE_EQ(written[1].params[P::TurnoverValue], 30);
}

// Recorded values are put back into the roles they were saved for, on top of whatever the look-up
// offers.
TEST(MultiPersGainRoles, PersonValuesFillTheirRoleAndThoseWithoutAnOperationAreSkipped)
{
    P roles;
    auto owner = std::make_shared<FakeOwner>();
    // Offers a gain rate of 50 to anyone, which the recorded fixed amount has to displace.
    owner->params = [](int, int, int, int) { return std::array<double, P::ParamCount>{50, 0, 0, 0, 0, 0}; };
    roles.SetOwner(owner);
    roles.LoadGainRoles({u("ItemID=5;OperateID=31;OperateID2=0;Rate=40;BeforeCostGain=false;Name=洗头"),
                         u("ItemID=5;OperateID=;OperateID2=77;Rate=60;BeforeCostGain=false;Name=剪发")});
    // The first record names no operation, so employee 9 does not land in role 0 through it. The
    // second finds its role by OperateID2=77, since no role here has OperateID 1.
    roles.LoadPersonValues({u("OperateID=;EmployeeID=9;GainRate=1"),
                            u("OperateID=1;OperateID2=77;ItemID=5;EmployeeID=9;GainRate=;GainValue=12;"
                              "OperateRate=60;BeforeCostGain=true")});
    EXPECT_FALSE(roles.Roles()[0].employeeId.has_value());
    const P::Role &r = roles.Roles()[1];
    EXPECT_EQ(r.employeeId, std::optional<int>(9));
    EXPECT_FALSE(r.params[P::GainRate].has_value()); // the recorded value wins over the look-up
    EXPECT_EQ(r.params[P::GainValue], std::optional<double>(12));
    EXPECT_FALSE(r.changed(P::GainValue));
    // The record's flag replaces the false given by the descriptor.
    EXPECT_TRUE(r.beforeCostGain);
}

class MultiPersGainFrameTest : public StaffTest
{
};

// Follows one row through choice, edit and refusal, then opens a second frame to switch between
// the two pairs of columns.
TEST_F(MultiPersGainFrameTest, TheFrameShowsOnlyTheChosenPairMarksChangesInRedAndRefusesBadInput)
{
    const int ann = employee(QStringLiteral("001"), u("王芳"));
    employee(QStringLiteral("002"), u("李波"));
    Tfrm_MultiPersGain frame(*m_dao);
    frame.resize(640, 220);
    auto owner = std::make_shared<FakeOwner>();
    owner->params = [](int, int, int, int) { return std::array<double, P::ParamCount>{10, 0, 2, 0, 80, 0}; };
    frame.Roles().SetOwner(owner);
    frame.LoadGainRoles();
    frame.show();
    EXPECT_FALSE(frame.pnlCategory->isVisible());
    EXPECT_FALSE(frame.grdRoles->isColumnHidden(2));
    EXPECT_TRUE(frame.grdRoles->isColumnHidden(4));
    auto *pick = qobject_cast<QComboBox *>(frame.grdRoles->cellWidget(0, 1));
    ASSERT_NE(pick, nullptr);
    // Two employees plus one further entry.
    EXPECT_EQ(pick->count(), 3);
    frame.ChooseEmployee(0, ann);
    EXPECT_EQ(pick->currentText(), u("001.王芳"));
    EXPECT_EQ(frame.grdRoles->item(0, 2)->text(), QStringLiteral("10"));
    // Setting the item's text raises the same change signal as typing does, so the edit runs
    // through the frame's own handler.
    frame.grdRoles->item(0, 3)->setText(QStringLiteral("15"));
    EXPECT_TRUE(frame.grdRoles->item(0, 2)->text().isEmpty());
    EXPECT_EQ(frame.grdRoles->item(0, 3)->foreground().color(), QColor(Qt::red));

    // Collects the messages shown from here on, so that their texts can be compared.
    MessageService::Script script;
    frame.grdRoles->item(0, 2)->setText(QStringLiteral("120"));
    EXPECT_EQ(script.texts(), QStringList{u("提成率数值有误")});
    // The refused 120 is taken out of the cell again. The rate stays blank because the fixed
    // amount of 15 still holds.
    EXPECT_TRUE(frame.grdRoles->item(0, 2)->text().isEmpty());
    // A word or a figure past any range is refused in the column's own words,
    // and the amount kept stays.
    const struct
    {
        // Column 2 is the rate and column 3 the fixed amount. "nan" needs a case of its own: a
        // not-a-number fails any comparison, so a check such as "greater than 100" would let it
        // through.
        int column;
        const char *typed;
        const char *told;
    } typedCases[] = {
        {2, "abc", "提成率数值有误"},
        {2, "nan", "提成率数值有误"},
        {3, "1e999", "固定提成数值有误"},
        {3, "十五", "固定提成数值有误"},
    };
    for (const auto &c : typedCases) {
        // Emptied for each case, so the list compared below holds only the message of this entry.
        script.clear();
        frame.grdRoles->item(0, c.column)->setText(QString::fromUtf8(c.typed));
        EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.told)}) << c.typed;
        EXPECT_EQ(frame.grdRoles->item(0, 3)->text(), QStringLiteral("15")) << c.typed;
    }
    shot(frame, "multi-person-gain");

    Tfrm_MultiPersGain second(*m_dao);
    // Set before the roles are loaded; in this mode the choice between the pairs is visible.
    second.DisplayMode = 2;
    second.LoadGainRoles();
    second.show();
    EXPECT_TRUE(second.pnlCategory->isVisible());
    // setChecked emits toggled but not clicked, so the columns have to follow the button's state
    // and not a mouse click.
    second.rbTurnover->setChecked(true);
    EXPECT_TRUE(second.grdRoles->isColumnHidden(2));
    EXPECT_FALSE(second.grdRoles->isColumnHidden(6));
    shot(second, "multi-person-gain-turnover");
}

} // namespace
} // namespace quellix::test
