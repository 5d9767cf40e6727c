/*
 * Exercises the card commission rules against a database, first through the rules object and the
 * DAO look-up, then through the settings form built on them. Values belong to a card type and an
 * owner, either a job or an employee, and come in two kinds, card issue and deposit, each as a
 * rate or a fixed amount. The form tests reuse the rules fixture, so they can seed rows with
 * Store, drive the widgets and read the result back from the same table.
 */
#include "commission/CardOperateGainRules.h"
#include "commission/ui/Tfm_CardOperateGainSetting2.h"
#include "core/gui/MessageService.h"
#include "tests/commission/RulesFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {
namespace {

using V = CardOperateGainRules::Value;

class CardOperateGainTest : public CommissionRulesTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the rules object is built from the base's
        // db() and m_dao.
        CommissionRulesTest::SetUp();
        m_rules = std::make_unique<CardOperateGainRules>(db(), *m_dao);
        m_rules->Load();
    }
    // A column name cannot be a bound parameter, so both names are spliced into the text and only
    // the ids are bound. The owner argument picks the id column to match, such as intJobID.
    QVariant column(int cardType, const char *owner, int ownerId, V v)
    {
        return scalar(QStringLiteral("select %1 from Member_CardTypeGainSetting where intCardTypeID=? and %2=?")
                          .arg(CardOperateGainRules::ColumnOf(v), QLatin1String(owner)),
                      {cardType, ownerId});
    }
    // Counts the whole table, whatever the card type or owner, so a leftover or extra row shows up
    // too.
    int rows() { return count("Member_CardTypeGainSetting"); }

    std::unique_ptr<CardOperateGainRules> m_rules;
};

TEST_F(CardOperateGainTest, StoringOneOfAKindsPairClearsTheOtherAndKeepsTheOtherKind)
{
    m_rules->Store(7, false, m_job, V::CreateRate, 3, false);
    m_rules->Store(7, false, m_job, V::DepositRate, 2, false);
    // The fixed 5 replaces the issue rate of 3 in the same row, while the deposit rate of 2
    // belongs to the other kind and stays.
    m_rules->Store(7, false, m_job, V::CreateFixed, 5, false);
    EXPECT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::CreateFixed).toDouble(), 5);
    EXPECT_TRUE(column(7, "intJobID", m_job, V::CreateRate).isNull());
    EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::DepositRate).toDouble(), 2);
    // The crossed columns: card issue's fixed amount is the plain column, the
    // deposit's rate too.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decCreateCardGain from Member_CardTypeGainSetting")).toDouble(), 5);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decSufficientGain from Member_CardTypeGainSetting")).toDouble(), 2);
}

TEST_F(CardOperateGainTest, ClearingDeletesTheRowOnlyWhenNoValueIsLeftAndZeroIsAValue)
{
    m_rules->Store(7, false, m_job, V::CreateFixed, 5, false);
    m_rules->Store(7, false, m_job, V::DepositFixed, 0, false);
    // An empty optional clears a value. The row survives here because the deposit amount of 0
    // still counts as one.
    m_rules->Store(7, false, m_job, V::CreateFixed, std::nullopt, false);
    ASSERT_EQ(rows(), 1);
    EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::DepositFixed).toDouble(), 0);
    EXPECT_FALSE(column(7, "intJobID", m_job, V::DepositFixed).isNull());
    m_rules->Store(7, false, m_job, V::DepositFixed, std::nullopt, false);
    EXPECT_EQ(rows(), 0);
    // Clearing where no row exists writes no empty row.
    m_rules->Store(8, true, m_ann, V::DepositRate, std::nullopt, false);
    EXPECT_EQ(rows(), 0);
}

TEST_F(CardOperateGainTest, ANegativeValueIsRefusedAndNothingChanges)
{
    m_rules->Store(7, false, m_job, V::CreateRate, 3, false);
    expectRaises([&] { m_rules->Store(7, false, m_job, V::CreateRate, -1, false); }, u("设置的提成参数数值有误"));
    EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::CreateRate).toDouble(), 3);
}

TEST_F(CardOperateGainTest, AnEmployeeInheritsEachKindFromHisJobUntilHeHasAValueOfThatKind)
{
    m_rules->Store(7, false, m_job, V::CreateRate, 3, false);
    m_rules->Store(7, false, m_job, V::DepositFixed, 4, false);
    m_rules->Store(7, true, m_ann, V::DepositRate, 1.5, false);
    const auto issue = m_rules->Show(7, true, m_ann, V::CreateRate);
    EXPECT_TRUE(issue.inherited);
    EXPECT_EQ(issue.value, std::optional<double>(3));
    // Ann's own deposit rate of 1.5 cuts off the job's whole deposit kind, so the job's fixed 4
    // must not appear beside it. Her issue kind has no value of its own and still shows the job's
    // 3.
    const auto depositFixed = m_rules->Show(7, true, m_ann, V::DepositFixed);
    EXPECT_FALSE(depositFixed.inherited);
    EXPECT_FALSE(depositFixed.value.has_value());
    EXPECT_EQ(m_rules->Show(7, true, m_ann, V::DepositRate).value, std::optional<double>(1.5));
    // The job's own view never inherits.
    EXPECT_FALSE(m_rules->Show(7, false, m_job, V::CreateRate).inherited);
}

TEST_F(CardOperateGainTest, KeepingInStepRemovesTheCardTypesOverridesOfTheJobsEmployeesOnly)
{
    m_rules->Store(7, true, m_ann, V::CreateRate, 9, false);
    m_rules->Store(7, true, m_bo, V::DepositFixed, 8, false);
    m_rules->Store(8, true, m_ann, V::CreateRate, 7, false);
    m_rules->Store(7, true, m_cy, V::CreateRate, 6, false);
    // The last argument set to true asks for the employees to be kept in step. Of the four
    // employee rows, those of Ann and Bo for card type 7 go, and the job's new row brings the
    // total to three.
    m_rules->Store(7, false, m_job, V::CreateRate, 3, true);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Member_CardTypeGainSetting where intCardTypeID=7 and "
                                    "intEmployeeID in (?, ?)"),
                     {m_ann, m_bo})
                  .toInt(),
              0);
    EXPECT_EQ(rows(), 3); // the job's row, card type 8 of Ann, Cy's row of the other job
    EXPECT_TRUE(m_rules->Show(7, true, m_ann, V::CreateRate).inherited);
}

TEST_F(CardOperateGainTest, TheLookUpReadsTheStoredPairsAndRefusesAnUnknownKind)
{
    m_rules->Store(7, false, m_job, V::CreateFixed, 10, false);
    m_rules->Store(7, true, m_ann, V::DepositRate, 2, false);
    // Starting from -9 proves that the look-up writes both outputs, since a rate left untouched
    // could not pass as 0.
    double rate = -9, value = -9;
    m_dao->GetCardOperateGainParam(7, m_ann, 1, rate, value);
    EXPECT_DOUBLE_EQ(value, 10); // from the job
    EXPECT_DOUBLE_EQ(rate, 0);
    // Kind 2 is the deposit, where kind 1 above was card issue. The variables still hold 0 and 10
    // from that call, so the expected 0 for value shows that the old amount is overwritten.
    m_dao->GetCardOperateGainParam(7, m_ann, 2, rate, value);
    EXPECT_DOUBLE_EQ(rate, 2);
    EXPECT_DOUBLE_EQ(value, 0);
    expectRaises([&] { m_dao->GetCardOperateGainParam(7, m_ann, 3, rate, value); }, u("卡操作提成模式出错"));
}

class CardOperateGainFormTest : public CardOperateGainTest
{
protected:
    // Each entry is one card type as key=value pairs split by semicolons. The negative ids are the
    // entries for stored-value and count cards of other shops, which have no code.
    QStringList cardTypes() const
    {
        return {u("intID=7;vhrCode=01;vhrName=金卡;intSaleType=1"), u("intID=8;vhrCode=02;vhrName=十次卡;intSaleType=2"),
                u("intID=-1;vhrCode=;vhrName=异店的储值卡类型;intSaleType=1"),
                u("intID=-2;vhrCode=;vhrName=异店的次卡类型;intSaleType=2")};
    }
};

TEST_F(CardOperateGainFormTest, TheEditorStoresTypedValuesShowsInheritedOnesInGreyAndMarksMappedOperations)
{
    // Card type 8 gets a mapped item for issue (12) but none for deposit (0). The form should
    // therefore paint only its issue cells in the button colour, checked below at columns 3 and 5
    // of row 1.
    insert(QStringLiteral("insert into CardType_CardOptMappedItem (intCardTypeID, intOpenCardItem, intDepositItem) "
                          "values (8, 12, 0)"),
           {});
    Tfm_CardOperateGainSetting2 form(stores(), cardTypes());
    form.Load();
    // Qt reports a child widget as visible only when its window is shown, so the filter panel
    // checks depend on this call.
    form.show();
    ASSERT_EQ(form.grdCardTypes->rowCount(), 4);
    EXPECT_EQ(form.grdCardTypes->item(3, 1)->text(), u("异店的次卡类型"));
    EXPECT_EQ(form.grdCardTypes->item(1, 2)->text(), u("次卡"));
    EXPECT_FALSE(form.pnlJobFilter->isVisible());
    ASSERT_EQ(form.grdOwners->rowCount(), 2);
    EXPECT_EQ(form.grdOwners->item(0, 1)->text(), u("发型师"));

    // Typing into the cell stores at once.
    form.grdCardTypes->item(0, Tfm_CardOperateGainSetting2::FirstValueColumn + 1)->setText(QStringLiteral("3"));
    // No owner was picked by hand, so this also shows that the first job is current after loading.
    EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::CreateRate).toDouble(), 3);
    const QColor buttonFace = form.palette().color(QPalette::Button);
    EXPECT_EQ(form.grdCardTypes->item(1, 3)->background().color(), buttonFace);
    EXPECT_NE(form.grdCardTypes->item(1, 5)->background().color(), buttonFace);

    form.tabMode->setCurrentIndex(1);
    EXPECT_TRUE(form.pnlJobFilter->isVisible());
    EXPECT_EQ(form.grdOwners->rowCount(), 3);
    form.cmbJobFilter->setCurrentIndex(form.cmbJobFilter->findData(m_otherJob));
    EXPECT_EQ(form.grdOwners->rowCount(), 1);
    form.cmbJobFilter->setCurrentIndex(0);
    form.grdOwners->setCurrentCell(0, 0); // Ann, of the first job
    // Ann has no row of her own, so the cell shows the job's 3, with the grey text marking it as
    // inherited.
    QTableWidgetItem *inherited = form.grdCardTypes->item(0, Tfm_CardOperateGainSetting2::FirstValueColumn + 1);
    EXPECT_EQ(inherited->text(), QStringLiteral("3"));
    EXPECT_EQ(inherited->foreground().color(), QColor(170, 170, 170));
    shot(form, "card-operate-gain-employees");

    // The script must exist before the entry is made, as it collects the message that the refused
    // value raises. The row count of 1 afterwards is the job's row alone, so nothing was stored
    // for Ann.
    MessageService::Script script;
    form.EnterValue(0, 0, QStringLiteral("-2"));
    EXPECT_EQ(script.texts(), QStringList{u("设置的提成参数数值有误")});
    EXPECT_EQ(rows(), 1);
}

TEST_F(CardOperateGainFormTest, ReadOnlyOpensWithoutEditingAndInitialisingAsksFirst)
{
    m_rules->Store(7, false, m_job, V::CreateRate, 3, false);
    {
        Tfm_CardOperateGainSetting2 form(stores(), cardTypes());
        form.Load();
        form.SetReadOnly(true);
        EXPECT_EQ(form.grdCardTypes->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_FALSE(form.actInitialise->isEnabled());
        // Calling EnterValue directly goes past the grid's edit triggers, so the stored 3
        // surviving shows that the form itself turns the entry down.
        form.EnterValue(0, 1, QStringLiteral("5"));
        EXPECT_DOUBLE_EQ(column(7, "intJobID", m_job, V::CreateRate).toDouble(), 3);
    }
    Tfm_CardOperateGainSetting2 form(stores(), cardTypes());
    form.Load();
    form.show();
    shot(form, "card-operate-gain-jobs");
    MessageService::Script script;
    // The answer is queued before the click because the question is asked inside the handler. No
    // leaves the row in place, and the later Yes empties the table.
    script.answer(MessageService::Answer::No);
    form.mnuInitialiseClick();
    EXPECT_EQ(rows(), 1);
    script.answer(MessageService::Answer::Yes);
    form.mnuInitialiseClick();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(script.texts().last(), u("提成设置初始化完成 !"));
    // The cell that held the job's 3 must be blank as well, which shows that the grid is refreshed
    // along with the table.
    EXPECT_TRUE(form.grdCardTypes->item(0, 4)->text().isEmpty());
}

} // namespace
} // namespace quellix::test
