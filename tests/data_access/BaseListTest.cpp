/*
 * Checks the pick lists for jobs, categories, employees, items and card types, and the rule that
 * finds an employee's wage amount. Each test inserts a few rows, calls one or more list methods
 * and compares the texts or ids in order, so sorting, filters and name marks are tested together.
 * The item and wage tests share rows set up by their own fixtures.
 */
#include "DaoFixture.h"

using namespace quellix;
using namespace quellix::test;

TEST_F(DaoTest, JobListTrimsCodeAndNameAndShowsANameWithoutCodeAlone)
{
    // Parent 2 holds jobs and parent 3 service categories, so the last row must not appear. The
    // stop flag of -1 counts as stopped. The row without a code comes first and has no dot before
    // its name.
    m_db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped) values "
                              "(2, '01', '  发型师 ', 0), (2, null, ' 学徒 ', 0), (2, '03', '停用', -1), (3, '00', '类', 0)"));
    PickList list;
    m_dao->GetJobList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("学徒"), QStringLiteral("01.发型师")}));
}

TEST_F(DaoTest, ServiceCategoryFromTheHeadShopIsMarked)
{
    // The mark depends on a global code with text in it: the empty one on the other service
    // category adds none. Parent 4 holds the product categories, read by a separate method.
    m_db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, vhrGlobalCode) values "
                              "(3, '02', '烫染', 'H9'), (3, '01', '美发', ''), (4, '01', '洗护', null)"));
    PickList list;
    m_dao->GetServiceCategoryList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("01.美发"), QStringLiteral("02.(公)烫染")}));
    PickList products;
    m_dao->GetProductCategoryList(products);
    EXPECT_EQ(products.texts(), QStringList{QStringLiteral("01.洗护")});
}

TEST_F(DaoTest, ItemCategoryListOfBothKindsOrOneParent)
{
    m_db->exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values "
                              "(3, '02', 'S'), (4, '01', 'P'), (100, '001', 'T'), (2, '00', 'J')"));
    PickList both;
    // This call merges the categories under parents 3 and 4 and sorts them by code across both, so
    // the product category comes first. The call for parent 100 below returns names without their
    // codes.
    m_dao->GetItemCategoryList(both, 0, true);
    EXPECT_EQ(both.texts(), (QStringList{QStringLiteral("01:P"), QStringLiteral("02:S")}));
    PickList turnover;
    m_dao->GetItemCategoryList(turnover, 100, false);
    EXPECT_EQ(turnover.texts(), QStringList{QStringLiteral("T")});
}

TEST_F(DaoTest, EmployeeListOfJobZeroListsEveryoneNotDeleted)
{
    // The employee without a job appears only in the full list. The deleted one has job 5 but is
    // missing from that job's list too.
    m_db->exec(QStringLiteral("insert into Employee (vhrCode, vhrName, intJobID, bitIsDel) values "
                              "('002', '李', 5, 0), ('001', '王', null, 0), ('003', '走', 5, 1), ('004', '赵', 6, 0)"));
    PickList all;
    m_dao->GetEmployeeList(all, 0);
    EXPECT_EQ(all.texts(), (QStringList{QStringLiteral("001.王"), QStringLiteral("002.李"), QStringLiteral("004.赵")}));
    PickList job;
    m_dao->GetEmployeeList(job, 5);
    EXPECT_EQ(job.texts(), QStringList{QStringLiteral("002.李")});
}

// Rows 1 to 6 are services and row 7 is a product. Items 4, 5 and 6 are packages because they have
// inner items, not because of a flag of their own.
class ItemListTest : public DaoTest
{
protected:
    void SetUp() override
    {
        // The base setup runs before the inserts, which go through the m_db member inherited from
        // it.
        DaoTest::SetUp();
        m_db->exec(QStringLiteral(
            "insert into ProductItem (intID, vhrCode, vhrName, intDataType, intProItemType, bitIsStop, intNotSell, vhrGlobalCode) "
            "values (1, '01', '剪发', 0, 30, 0, null, null), "
            "(2, '02', '烫发', 0, 30, 0, 1, null), "
            "(3, '03', '染发', 0, 31, 0, 0, 'G3'), "
            "(4, '04', '套餐', 0, 31, 0, 2, null), "
            "(5, '05', '公套', 0, 31, 0, null, 'G5'), "
            "(6, '06', '停套', 0, 31, 1, null, null), "
            "(7, '07', '洗发水', 1, 40, 0, null, null)"));
        m_db->exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID) values "
                                  "(4, 1, 1), (4, 1, 2), (5, 1, 1), (6, 1, 1)"));
    }
};

TEST_F(ItemListTest, NotForSaleListsOnlyItemsWithTheFlagSet)
{
    PickList list;
    // The first number picks services (1) or products (2), the second a category with 0 for all,
    // and the third the sale filter, where 2 means not for sale. Flag values 1 and 2 both count as
    // not for sale.
    m_dao->GetItemList(list, 1, 0, 2, false, true);
    EXPECT_EQ(list.ids(), (QList<int>{2, 4}));
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("02.烫发"), QStringLiteral("04.(套)套餐")}));
}

TEST_F(ItemListTest, ForSaleAndWithoutPackages)
{
    PickList list;
    // Sale filter 1 treats a null flag like 0. Item 2 drops out by its flag, and items 4 to 6
    // because packages are excluded.
    m_dao->GetItemList(list, 1, 0, 1, false, false);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("01.剪发"), QStringLiteral("03.(公)染发")}));
}

TEST_F(ItemListTest, MarksHeadShopPackagesAndHidesTheNameOfStoppedItems)
{
    PickList list;
    // Here stopped items are included. Item 6 keeps its code, but a fixed text replaces its name
    // and it gets no package mark.
    m_dao->GetItemList(list, 1, 31, 0, true, true);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("03.(公)染发"), QStringLiteral("04.(套)套餐"),
                                         QStringLiteral("05.(公套)公套"), QStringLiteral("06.[项目不可用]")}));
    PickList products;
    m_dao->GetItemList(products, 2, 0, 0, false, true);
    EXPECT_EQ(products.ids(), QList<int>{7});
}

TEST_F(ItemListTest, ActiveAndServiceItemLists)
{
    PickList active;
    // Stopped items are left out and names carry no marks. With the last argument true, only items
    // with a global code remain.
    m_dao->GetActiveItemList(active, 31, false);
    EXPECT_EQ(active.ids(), (QList<int>{3, 4, 5}));
    EXPECT_EQ(active.text(0), QStringLiteral("03:染发"));
    PickList head;
    m_dao->GetActiveItemList(head, 0, true);
    EXPECT_EQ(head.ids(), (QList<int>{3, 5}));
    PickList services;
    m_dao->GetServiceItemList(services);
    EXPECT_EQ(services.ids(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(services.text(1), QStringLiteral("02:烫发"));
}

TEST_F(DaoTest, CardTypeListLeavesOutStoppedTypes)
{
    m_db->exec(QStringLiteral("insert into Member_CardType (intID, vhrCode, vhrName, intSaleType, intIsStop) values "
                              "(11, '02', '次卡A', 2, 0), (12, '01', '金卡', 1, 0), (13, '03', '停', 1, 1)"));
    PickList all;
    // Sale type 0 means all types. Sorting goes by code, so id 12 comes before 11.
    m_dao->GetCardTypeList(all, 0);
    EXPECT_EQ(all.texts(), (QStringList{QStringLiteral("01:金卡"), QStringLiteral("02:次卡A")}));
    EXPECT_EQ(all.ids(), (QList<int>{12, 11}));
    PickList counted;
    m_dao->GetCardTypeList(counted, 2);
    EXPECT_EQ(counted.ids(), QList<int>{11});
}

// Item 1 has a base amount of 100 and an amount of 300 for job 5. Employees 7 and 9 have that job,
// employee 8 does not.
class WageTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        m_db->exec(QStringLiteral("insert into WageItem (intID, vhrName, decMoney) values (1, '餐补', 100)"));
        m_db->exec(QStringLiteral("insert into Employee (intID, vhrName, intJobID) values (7, 'A', 5), (8, 'B', 6), (9, 'C', 5)"));
        m_db->exec(QStringLiteral("insert into WageItemJobSetting (intItemID, intJobID, decMoney) values (1, 5, 300)"));
    }
    double amount(int employee)
    {
        // The start value of -1 matches no expected amount, so a call that never writes the result
        // is noticed.
        double value = -1;
        m_dao->GetEmployeeWageItemValue(1, employee, value);
        return value;
    }
};

// The lookup goes from the employee's own row to the job's row and then to the item. Employee 8
// has job 6, which has no row, and so gets the item's 100.
TEST_F(WageTest, AnEmployeeWithoutOwnAmountGetsHisJobsThenTheItems)
{
    EXPECT_DOUBLE_EQ(amount(7), 300);
    EXPECT_DOUBLE_EQ(amount(8), 100);
}

TEST_F(WageTest, AnOwnAmountOfZeroIsAnAmount)
{
    // The lookup must stop because a row exists, not because its amount is above zero; otherwise
    // employee 7 would get 300 again.
    m_db->exec(QStringLiteral("insert into WageItemEmployeeSetting (intItemID, intEmployeeID, decMoney) values (1, 7, 0)"));
    EXPECT_DOUBLE_EQ(amount(7), 0);
}

TEST_F(WageTest, AMissingItemGivesZero)
{
    double value = -1;
    m_dao->GetEmployeeWageItemValue(2, 7, value);
    EXPECT_DOUBLE_EQ(value, 0);
}

TEST_F(WageTest, DeletingAJobsEmployeeAmountsLeavesOtherJobsAndItems)
{
    m_db->exec(QStringLiteral("insert into WageItemEmployeeSetting (intItemID, intEmployeeID, decMoney) values "
                              "(1, 7, 10), (1, 9, 20), (1, 8, 30), (2, 7, 40)"));
    // Only the rows of item 1 for employees 7 and 9 go. Employee 7 then falls back to the job's
    // 300, while employee 8 keeps the own amount of 30.
    m_dao->DeleteJobEmployeeWageItem(1, 5);
    EXPECT_EQ(count(QStringLiteral("WageItemEmployeeSetting")), 2);
    EXPECT_DOUBLE_EQ(amount(7), 300);
    EXPECT_DOUBLE_EQ(amount(8), 30);
}
