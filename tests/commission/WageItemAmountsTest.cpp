/*
 * Checks how the amount of a wage item is found for a job or an employee, in WageItemAmounts and
 * in the dialog that edits it. Rows are written to the database first and Load is called after
 * them, so the object starts from the seeded data. The tests store amounts, read them back with
 * their origin, and hold them against the two setting tables and the figure the DAO returns. An
 * employee without an amount of its own takes the job's, and a job without one takes the item's.
 */
#include "commission/WageItemAmounts.h"
#include "commission/ui/Tfm_EmployeeWageItemSetting.h"
#include "core/gui/MessageService.h"
#include "tests/commission/RulesFixture.h"
#include "tests/testmain/FormDriving.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTableWidget>

namespace quellix::test {
namespace {

class WageItemAmountsTest : public CommissionRulesTest
{
protected:
    void SetUp() override
    {
        CommissionRulesTest::SetUp();
        employee(QStringLiteral("004"), u("已删员工"), 1, true, m_job);
        m_bonus = wageItem(QStringLiteral("01"), u("全勤奖"), 1, 100, QStringLiteral("Item1"));
        // No default amount is given, so this item has none at any level until a test stores one:
        // the case of a value that is missing and not inherited either.
        m_meal = insert(QStringLiteral("insert into WageItem (vhrCode, vhrName, intIsAdd, vhrKey, bitIsStop) values "
                                       "('02', ?, 1, 'Item2', 0)"),
                        {u("餐补")});
        wageItem(QStringLiteral("03"), u("停用项目"), -1, 5, QStringLiteral("Item3"), true);
        m_amounts = std::make_unique<WageItemAmounts>(db(), *m_dao);
        m_amounts->Load();
    }
    double wageOf(int itemId, int employeeId)
    {
        // A start value no test expects, so an amount the DAO leaves untouched fails the
        // comparison instead of passing as 0.
        double amount = -1;
        m_dao->GetEmployeeWageItemValue(itemId, employeeId, amount);
        return amount;
    }

    int m_bonus = 0, m_meal = 0;
    std::unique_ptr<WageItemAmounts> m_amounts;
};

TEST_F(WageItemAmountsTest, StoppedItemsAndJobsAndDeletedEmployeesAreLeftOut)
{
    EXPECT_EQ(m_amounts->Items().size(), 2);
    EXPECT_EQ(m_amounts->Jobs().size(), 2);
    EXPECT_EQ(m_amounts->Employees().size(), 3);
    EXPECT_EQ(m_amounts->Employees(m_otherJob).size(), 1);
}

TEST_F(WageItemAmountsTest, EachRowInheritsLevelByLevelAndTheWageSheetReadsTheSame)
{
    using A = WageItemAmounts::Amount;
    // Compares the origin along with the value, because an inherited 100 and an own 100 differ
    // only in the flag.
    auto same = [](const A &a, std::optional<double> value, bool inherited) {
        return a.value == value && a.inherited == inherited;
    };
    EXPECT_TRUE(same(m_amounts->JobAmount(m_bonus, m_job), 100, true));
    EXPECT_TRUE(same(m_amounts->EmployeeAmount(m_meal, m_ann), std::nullopt, false));
    m_amounts->StoreJobAmount(m_bonus, m_job, 150, false);
    EXPECT_TRUE(same(m_amounts->JobAmount(m_bonus, m_job), 150, false));
    EXPECT_TRUE(same(m_amounts->EmployeeAmount(m_bonus, m_ann), 150, true));
    // Zero is an amount like any other: Ann gets 0 and not the job's 150, while Bo still inherits
    // 150 and Cy, whose job has no amount, gets the item's 100.
    m_amounts->StoreEmployeeAmount(m_bonus, m_ann, 0);
    EXPECT_TRUE(same(m_amounts->EmployeeAmount(m_bonus, m_ann), 0, false));
    EXPECT_DOUBLE_EQ(wageOf(m_bonus, m_ann), 0);
    EXPECT_DOUBLE_EQ(wageOf(m_bonus, m_bo), 150);
    EXPECT_DOUBLE_EQ(wageOf(m_bonus, m_cy), 100);
    // Typing the inherited value stores it as the row's own.
    m_amounts->StoreJobAmount(m_bonus, m_otherJob, 100, false);
    EXPECT_TRUE(same(m_amounts->JobAmount(m_bonus, m_otherJob), 100, false));
}

TEST_F(WageItemAmountsTest, ClearingAJobsAmountFallsBackAndUnifyRemovesItsEmployeesOwnAmountsOfThatItem)
{
    m_amounts->StoreJobAmount(m_bonus, m_job, 150, false);
    m_amounts->StoreEmployeeAmount(m_bonus, m_ann, 90);
    m_amounts->StoreEmployeeAmount(m_meal, m_ann, 20);
    m_amounts->StoreEmployeeAmount(m_bonus, m_cy, 80);
    // No value clears the job's row, and the last argument extends the clearing to its employees'
    // own amounts of this item. Ann's 90 goes, so she falls past the job to the item's 100; her 20
    // for another item and Cy's 80 in another job must survive.
    m_amounts->StoreJobAmount(m_bonus, m_job, std::nullopt, true);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItemJobSetting")).toInt(), 0);
    EXPECT_EQ(m_amounts->EmployeeAmount(m_bonus, m_ann).value, std::optional<double>(100));
    EXPECT_TRUE(m_amounts->EmployeeAmount(m_bonus, m_ann).inherited);
    EXPECT_EQ(m_amounts->EmployeeAmount(m_meal, m_ann).value, std::optional<double>(20));
    EXPECT_EQ(m_amounts->EmployeeAmount(m_bonus, m_cy).value, std::optional<double>(80));
    // Clearing where nothing is stored writes no empty row.
    m_amounts->StoreEmployeeAmount(m_meal, m_bo, std::nullopt);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItemEmployeeSetting where intEmployeeID=?"), {m_bo})
                  .toInt(),
              0);
}

TEST_F(WageItemAmountsTest, TheDialogStoresTypedAmountsShowsInheritedOnesInGreyAndFiltersEmployees)
{
    Tfm_EmployeeWageItemSetting form(stores());
    form.LoadGrid();
    form.show();
    ASSERT_EQ(form.grdAmounts->columnCount(), 4);
    ASSERT_EQ(form.grdAmounts->rowCount(), 2);
    EXPECT_TRUE(form.chkUnify->isVisible());
    EXPECT_FALSE(form.pnlJobFilter->isVisible());
    // The pointer is read again after the edit, so the dialog has to update this cell in place;
    // replacing the item would leave it dangling.
    QTableWidgetItem *bonus = form.grdAmounts->item(0, Tfm_EmployeeWageItemSetting::FirstAmountColumn);
    EXPECT_EQ(bonus->text(), QStringLiteral("100.00"));
    EXPECT_EQ(bonus->foreground().color(), QColor(170, 170, 170));
    // Changing the text fires the table's itemChanged signal as typing does, and the amount is
    // expected in the database straight after, with no save step.
    bonus->setText(QStringLiteral("120"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decMoney from WageItemJobSetting where intJobID=?"), {m_job})
                         .toDouble(),
                     120);
    EXPECT_EQ(bonus->text(), QStringLiteral("120.00"));
    EXPECT_NE(bonus->foreground().color(), QColor(170, 170, 170));
    shot(form, "wage-item-amounts-jobs");

    form.tabMode->setCurrentIndex(1);
    EXPECT_FALSE(form.chkUnify->isVisible());
    EXPECT_TRUE(form.pnlJobFilter->isVisible());
    EXPECT_EQ(form.grdAmounts->rowCount(), 3);
    EXPECT_EQ(form.grdAmounts->item(0, Tfm_EmployeeWageItemSetting::FirstAmountColumn)->text(), QStringLiteral("120.00"));
    form.cmbJobFilter->setCurrentIndex(form.cmbJobFilter->findData(m_otherJob));
    ASSERT_EQ(form.grdAmounts->rowCount(), 1);
    EXPECT_EQ(form.grdAmounts->item(0, 1)->text(), u("陈艺"));
    shot(form, "wage-item-amounts-employees");

    MessageService::Script script;
    form.EnterAmount(0, 0, QStringLiteral("abc"));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("工资项目金额数值有误")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItemEmployeeSetting")).toInt(), 0);
    // Past the bound of wage amounts, on either page: refused in words, nothing stored.
    for (int tab : {1, 0}) {
        form.tabMode->setCurrentIndex(tab);
        script.clear();
        form.EnterAmount(0, 0, QStringLiteral("123456789"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("工资项目金额不能大于99999999.99！")}) << tab;
    }
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItemEmployeeSetting")).toInt(), 0);
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("select decMoney from WageItemJobSetting where intJobID=?"), {m_job})
                         .toDouble(),
                     120);
}

TEST_F(WageItemAmountsTest, ReadOnlyStoresNothingAndWithoutWageItemsOnlyCodeAndNameShow)
{
    Tfm_EmployeeWageItemSetting form(stores());
    form.LoadGrid();
    form.SetReadOnly(true);
    EXPECT_EQ(form.grdAmounts->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Calls the entry method directly, past the disabled edit triggers, so the refusal has to sit
    // in the method too.
    form.EnterAmount(0, 0, QStringLiteral("5"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItemJobSetting")).toInt(), 0);

    db().exec(QStringLiteral("update WageItem set bitIsStop=1"));
    Tfm_EmployeeWageItemSetting empty(stores());
    empty.LoadGrid();
    EXPECT_EQ(empty.grdAmounts->columnCount(), 2);
}

} // namespace
} // namespace quellix::test
