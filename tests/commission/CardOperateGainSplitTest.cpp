/*
 * Checks how the commission of a card operation is shared among several employees and written to
 * the database. Each test fills a setup, lets Prepare build the roles in the frame, chooses an
 * employee for one of them and then saves. The roles come either from the steps of the item mapped
 * to the card type or from the card type's own commission. A stub calculator returns fixed money,
 * so the tests look at roles, rules and stored rows and not at arithmetic.
 */
#include "commission/CardOperateGainRules.h"
#include "commission/ItemGainRuleSaver.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "commission/ui/Tfrm_MultiPersGain.h"
#include "tests/commission/RulesFixture.h"

#include <QTableWidget>

namespace quellix::test {
namespace {

using P = MultiPersGainRoles;

// Card type 7 maps its deposits to a two-step service item; card type 8
// maps nothing and has a card-issue commission of its own for the job.
class CardOperateGainSplitTest : public CommissionRulesTest
{
protected:
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        m_item = insert(QStringLiteral("insert into ProductItem (vhrCode, vhrName, intDataType) values ('A01', ?, 0)"),
                        {u("充值服务")});
        m_stepA = insert(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate) values (?, "
                                        "'01', ?, 40)"),
                         {m_item, u("接待")});
        m_stepB = insert(QStringLiteral("insert into SvrItemOperate (intItemID, vhrCode, vhrName, decRate) values (?, "
                                        "'02', ?, 60)"),
                         {m_item, u("讲解")});
        insert(QStringLiteral("insert into CardType_CardOptMappedItem (intCardTypeID, intDepositItem) values (7, ?)"),
               {m_item});
        // The job gets a walk-in rate of 6 for the second step alone. The first step has no rule,
        // so a 6 in the frame proves that the rule was looked up by step.
        ItemGainRuleSaver(db(), *m_dao).SaveGain({false, m_job}, {m_item, m_stepB, 0, 1, 0}, false, true, 6, false);
        CardOperateGainRules rules(db(), *m_dao);
        rules.Load();
        rules.Store(8, false, m_job, CardOperateGainRules::Value::CreateFixed, 20, false);
    }
    // Ten of commission and performance on every row.
    struct TenEach : IGainMoneyCalculator
    {
        // The list is as long as the incoming rates, so there is one amount for each rate whatever
        // the number of roles.
        QList<double> CalcGainMoney(const P::CalcInput &input) const override { return QList<double>(input.gainRates.size(), 10); }
        QList<double> CalcTurnoverMoney(const P::CalcInput &input) const override
        {
            return QList<double>(input.gainRates.size(), 10);
        }
    } tenEach;
    int gainRows() { return count("Member_CardOperateGainDetails"); }

    int m_item = 0, m_stepA = 0, m_stepB = 0;
};

TEST_F(CardOperateGainSplitTest, AMappedItemGivesItsStepsAsRolesWithTheItemsRulesAndSavingWritesEveryFilledRow)
{
    Tfrm_MultiPersGain frame(*m_dao);
    CardOperateGainSplit::Setup setup;
    setup.kind = 2;
    setup.cardTypeId = 7;
    setup.baseMoney = 500;
    setup.canChangeTurnover = true;
    setup.mayEdit = false;
    CardOperateGainSplit::Prepare(frame, *m_dao, setup, tenEach);
    EXPECT_EQ(frame.DisplayMode, 2);
    EXPECT_FALSE(frame.ParamEditable);
    ASSERT_EQ(frame.Roles().Roles().size(), 2);
    EXPECT_EQ(frame.grdRoles->item(1, 0)->text(), u("讲解"));

    // Ann has no rule of her own here; the 6 reaches her through her job. The first role stays
    // without an employee on purpose.
    frame.ChooseEmployee(1, m_ann);
    EXPECT_EQ(frame.Roles().Roles()[1].params[P::GainRate], 6);
    // Two roles are shown but one has an employee, so one row is expected. The 31 has to come back
    // as intCORID and the 480 as decAmount, although the base money in the setup was 500.
    EXPECT_TRUE(CardOperateGainSplit::Save(frame, *m_dao, 2, {31, 5, QStringLiteral("C005"), u("金卡"), 480}));
    ASSERT_EQ(gainRows(), 1);
    const QVariantList row = {scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails")),
                              scalar(QStringLiteral("select intGainType from Member_CardOperateGainDetails")),
                              scalar(QStringLiteral("select intRoleID from Member_CardOperateGainDetails")),
                              scalar(QStringLiteral("select decAmount from Member_CardOperateGainDetails")),
                              scalar(QStringLiteral("select decGainMoney from Member_CardOperateGainDetails"))};
    EXPECT_EQ(row, (QVariantList{31, 2, m_stepB, 480.0, 10.0}));
}

TEST_F(CardOperateGainSplitTest, WithoutAMappedItemTheCardTypesOwnCommissionFillsThreeSlots)
{
    Tfrm_MultiPersGain frame(*m_dao);
    CardOperateGainSplit::Setup setup;
    setup.kind = 1;
    setup.cardTypeId = 8;
    setup.maySee = false;
    CardOperateGainSplit::Prepare(frame, *m_dao, setup, tenEach);
    EXPECT_EQ(frame.DisplayMode, 1);
    EXPECT_FALSE(frame.ParamVisible);
    ASSERT_EQ(frame.Roles().Roles().size(), 3);
    frame.ChooseEmployee(0, m_bo);
    // Bo gets the 20 stored for his job in SetUp. The slots exist before an employee is chosen,
    // and the value is read after the choice.
    EXPECT_EQ(frame.Roles().Roles()[0].params[P::GainValue], 20);
    EXPECT_TRUE(CardOperateGainSplit::Save(frame, *m_dao, 1, {32, 5, QStringLiteral("C005"), u("金卡"), 300}));
    ASSERT_EQ(gainRows(), 1);
    // Joining the columns compares three of them in one go. The money is a real number in the
    // database, hence 10.0 in the text and not 10.
    EXPECT_EQ(scalar(QStringLiteral("select intCORID || '/' || intGainType || '/' || decGainMoney "
                                    "from Member_CardOperateGainDetails")).toString(),
              QStringLiteral("32/1/10.0"));
}

} // namespace
} // namespace quellix::test
