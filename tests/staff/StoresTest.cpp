// The wage items' keys, limit and refusals; the employees' codes, checks,
// status changes and deletion.
#include "StaffFixture.h"

#include "data_access/PickList.h"
#include "staff/EmployeeStore.h"
#include "staff/WageItemStore.h"

using namespace quellix;
using namespace quellix::test;

// Drives the wage item store and the employee store against a fresh database and compares what
// they return, refuse and leave in the tables. Each of the two fixtures builds its store in SetUp,
// once the base has the database open, and hands it the connection and a callback that makes
// codes; the employee store gets a second callback that notes the ids it queues. Tests seed rows
// straight into the tables, then call the store. Check answers with a text and a field name, while
// a refused Save or Load raises its text.
class WageItems : public StaffTest
{
protected:
    void SetUp() override
    {
        // Has to run first: db() goes through m_sys, which the base creates here.
        StaffTest::SetUp();
        m_store = std::make_unique<WageItemStore>(
            db(), [this](const QString &sql, const QString &kind) { return makeNewCode(sql, kind); });
    }
    // Builds an unsaved item that differs only in what a test is about. The amount of 5 lies
    // within the bound, so Check has no reason to refuse it for the money. For isAdd, 1 is an
    // award, -1 a penalty and 0 counts as not chosen.
    WageItemStore::Item item(const QString &code, const QString &name, int isAdd = 1)
    {
        WageItemStore::Item i;
        i.code = code;
        i.name = name;
        i.isAdd = isAdd;
        i.money = 5;
        return i;
    }
    // Goes with the fixture object, after TearDown has already dropped m_sys and its connection.
    std::unique_ptr<WageItemStore> m_store;
};

TEST_F(WageItems, TheFirstItemTakesItem1AndLaterOnesFollowTheLargestKeyStoppedOrNot)
{
    WageItemStore::Item first = item(QStringLiteral("001"), u("餐补"));
    // Save takes the item by reference and writes the new key and id back into it.
    m_store->Save(first);
    EXPECT_EQ(first.key, QStringLiteral("Item1"));
    EXPECT_GT(first.id, 0);
    // The rows end on Item3, so neither the row count plus one nor the last key plus one gives the
    // expected result: both would be 4, while the largest key, 7, leads to Item8.
    wageItem(QStringLiteral("002"), u("甲"), 1, 0, QStringLiteral("Item7"));
    wageItem(QStringLiteral("003"), u("乙"), 1, 0, QStringLiteral("Item3"), true);
    WageItemStore::Item next = item(QStringLiteral("004"), u("丙"), -1);
    m_store->Save(next);
    EXPECT_EQ(next.key, QStringLiteral("Item8"));
    // Editing never moves an item to another column.
    next.name = u("丙改");
    // The item now carries the id from its first Save, so this one updates the row.
    m_store->Save(next);
    EXPECT_EQ(scalar(QStringLiteral("select vhrKey from WageItem where intID=?"), {next.id}).toString(),
              QStringLiteral("Item8"));
}

TEST_F(WageItems, ThirtyItemsEverMadeRefuseANewOne)
{
    // Every even item is stopped, so only half are active when the limit strikes; stopped items
    // use it up as well. For n = 7 the row has code 007 and key Item7.
    for (int n = 1; n <= WageItemStore::MaxItems; ++n)
        wageItem(QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0')), QStringLiteral("W%1").arg(n), 1, 0,
                 QStringLiteral("Item%1").arg(n), n % 2 == 0);
    // Code and name are unused, which leaves the limit as the only ground for refusal.
    WageItemStore::Item extra = item(QStringLiteral("099"), u("新项目"));
    expectRaises([&] { m_store->Save(extra); }, u("工资项目超过规定数量"));
    // The refusal comes before anything is written: the row count stands and the item keeps id 0.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from WageItem")).toInt(), WageItemStore::MaxItems);
    EXPECT_EQ(extra.id, 0);
}

// One input to Check and the answer expected. The texts are UTF-8 literals, and an empty text with
// an empty field means the item is accepted.
struct RefusalCase
{
    const char *code;
    const char *name;
    int isAdd;
    const char *text;
    const char *field;
};

// Takes the parameter interface alone, because WageItems already brings in the gtest Test base and
// TestWithParam would add a second one.
class WageItemRefusals : public WageItems, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(WageItemRefusals, AreCheckedInOrder)
{
    // This row is stopped, yet its code and name still count as taken in the cases for 001 and 餐补.
    wageItem(QStringLiteral("001"), u("餐补"), 1, 10, QStringLiteral("Item1"), true);
    const RefusalCase c = GetParam();
    QString field;
    EXPECT_EQ(m_store->Check(item(QString::fromUtf8(c.code), QString::fromUtf8(c.name), c.isAdd), &field),
              QString::fromUtf8(c.text));
    EXPECT_EQ(field, QString::fromUtf8(c.field));
}

// Several rows break more than one rule to pin the order. The first lacks a code, has a reserved
// name and no nature, and only the code is reported; the third shows the reserved name going
// before the missing nature. Spaces around a name do not get it past the reserved names, and a
// name of spaces alone counts as empty.
INSTANTIATE_TEST_SUITE_P(
    Items, WageItemRefusals,
    ::testing::Values(RefusalCase{"", "合计", 0, "工资项目编码不能为空！", "vhrCode"},
                      RefusalCase{"002", " ", 1, "工资项目名称不能为空！", "vhrName"},
                      RefusalCase{"002", "合计", 0, "用户不能定义【合计】，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", " 合计 ", 1, "用户不能定义【合计】，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", "基本工资", 1, "用户不能定义【基本工资】，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", "项目提成", 1, "用户不能定义【项目提成】，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", "营业额提成", 1, "用户不能定义【营业额提成】，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", "全勤奖", 0, "性质不能为空！", "intIsAdd"},
                      RefusalCase{"001", "全勤奖", 1, "编码已被使用，请重新输入未使用的编码！", "vhrCode"},
                      RefusalCase{"002", "餐补", -1, "名称不能重复，请重新输入名称！", "vhrName"},
                      RefusalCase{"002", "全勤奖", -1, "", ""}));

// The default amount keeps to the bound of wage amounts, either sign.
TEST_F(WageItems, TheAmountKeepsToTheBoundOfWageAmounts)
{
    struct Case
    {
        double money;
        const char *text;
    };
    // The bound is inclusive: 99999999.99 passes with either sign, and each sign has its own text
    // when exceeded.
    for (const Case &c : {Case{123456789, "金额不能大于99999999.99！"}, Case{-123456789, "金额不能小于-99999999.99！"},
                          Case{99999999.99, ""}, Case{-99999999.99, ""}}) {
        WageItemStore::Item i = item(QStringLiteral("002"), u("餐补"));
        i.money = c.money;
        QString field;
        EXPECT_EQ(m_store->Check(i, &field), QString::fromUtf8(c.text)) << c.money;
        // An empty text means no refusal, and then no field may be named either.
        EXPECT_EQ(field, *c.text ? QStringLiteral("decMoney") : QString()) << c.money;
    }
}

TEST_F(WageItems, TheListShowsActiveItemsOrStoppedOnesAloneAndStopFlips)
{
    const int active = wageItem(QStringLiteral("001"), u("餐补"), 1, 10, QStringLiteral("Item1"));
    const int stopped = wageItem(QStringLiteral("002"), u("扣款"), -1, 5, QStringLiteral("Item2"), true);
    MemTable list;
    // The flag swaps the selection rather than widening it: false gives active items only, true
    // gives stopped ones only.
    m_store->LoadList(list, false);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.asInteger(QStringLiteral("intID")), active);
    EXPECT_EQ(list.asString(QStringLiteral("vhrIsAdd")), u("奖励"));
    m_store->LoadList(list, true);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.asInteger(QStringLiteral("intID")), stopped);
    EXPECT_EQ(list.asString(QStringLiteral("vhrIsAdd")), u("惩罚"));
    // ToggleStop returns the new state, so the stopped item answers false and the active one true.
    // The two have then changed places in the lists.
    EXPECT_FALSE(m_store->ToggleStop(stopped));
    EXPECT_TRUE(m_store->ToggleStop(active));
    m_store->LoadList(list, false);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.asInteger(QStringLiteral("intID")), stopped);
}

TEST_F(WageItems, ANewItemProposesTheNextCodeOfItsRule)
{
    wageItem(QStringLiteral("004"), u("甲"), 1, 0, QStringLiteral("Item1"));
    EXPECT_EQ(m_store->NewItem().code, QStringLiteral("005"));
    // No row has id 0, and Load raises for that instead of handing back an empty item.
    expectRaises([&] { m_store->Load(0); }, u("编辑时，未找到相应的数据对象！"));
}

class Employees : public StaffTest
{
protected:
    void SetUp() override
    {
        StaffTest::SetUp();
        m_store = std::make_unique<EmployeeStore>(
            db(), [this](const QString &sql, const QString &kind) { return makeNewCode(sql, kind); },
            [this](int id) { m_queued << id; });
    }
    // A record is a map keyed by the Employee column names. Id 0 stands for an employee not yet
    // saved, and the default card number is empty.
    QVariantMap record(const QString &code, const QString &name, const QString &card = QString(), int id = 0)
    {
        return {{QStringLiteral("intID"), id},
                {QStringLiteral("vhrCode"), code},
                {QStringLiteral("vhrName"), name},
                {QStringLiteral("vhrEmpCardCode"), card},
                {QStringLiteral("intStatus"), 1},
                {QStringLiteral("bitIsDel"), 0}};
    }
    // Code and name are free in the test's data, so only the base pay can cause a refusal.
    QVariantMap withPay(double basePay)
    {
        QVariantMap r = record(QStringLiteral("0009"), u("新人"));
        r.insert(QStringLiteral("decBasePay"), basePay);
        return r;
    }
    std::unique_ptr<EmployeeStore> m_store;
    // Hides the base's list of the same name. The store's callback fills this one, while the
    // base's QueueEmployee goes on filling its own.
    QList<int> m_queued;
};

TEST_F(Employees, ChecksRefuseUsedCodesNamesAndCardsOfEmployeesNotDeleted)
{
    employee(QStringLiteral("0001"), u("王芳"), 1, false, 0, QStringLiteral("C1"));
    employee(QStringLiteral("0002"), u("李娜"), 1, true, 0, QStringLiteral("C2"));
    employee(QStringLiteral("0003"), u("赵敏"), 1, false, 0, QString());
    const struct
    {
        QVariantMap record;
        const char *text;
        const char *field;
    } cases[] = {
        {record(QString(), u("新人")), "编码不能为空！", "vhrCode"},
        {record(QStringLiteral("0009"), QStringLiteral("  ")), "姓名不能为空！", "vhrName"},
        {record(QStringLiteral("0001"), u("新人")), "编码已被使用，请重新输入未使用的编码！", "vhrCode"},
        {record(QStringLiteral("0009"), u("王芳")), "姓名不能重复，请重新输入！", "vhrName"},
        {record(QStringLiteral("0009"), u("新人"), QStringLiteral("C1")), "卡号不能重复，请重新输入！", "vhrEmpCardCode"},
        // A deleted employee's name, code and card are free again.
        {record(QStringLiteral("0002"), u("李娜"), QStringLiteral("C2")), "", ""},
        // An empty card number is never compared.
        {record(QStringLiteral("0009"), u("新人"), QString()), "", ""},
        // Base pay below 0 or past the wage sheet's digits is refused, not cut.
        {withPay(-500), "基本工资不能为负数！", "decBasePay"},
        {withPay(123456789), "基本工资不能大于99999999.99！", "decBasePay"},
        {withPay(99999999.99), "", ""},
    };
    // Check saves nothing, so the cases do not affect each other and new ones can go anywhere in
    // the table.
    for (const auto &c : cases) {
        QString field;
        EXPECT_EQ(m_store->Check(c.record, &field), QString::fromUtf8(c.text));
        EXPECT_EQ(field, QString::fromUtf8(c.field));
    }
}

TEST_F(Employees, SavingInsertsThenUpdatesAndQueuesEveryChange)
{
    // The second argument becomes the job of the new employee, as the stored intJobID of 7 shows.
    // The record also comes with a proposed code and status 0, probation.
    QVariantMap r = m_store->NewRecord(false, 7);
    EXPECT_EQ(r.value(QStringLiteral("vhrCode")).toString(), QStringLiteral("0001"));
    EXPECT_EQ(r.value(QStringLiteral("intStatus")).toInt(), 0);
    r[QStringLiteral("vhrName")] = u("王芳");
    // Save puts the new id into the record, which is why saving the same map again updates the row
    // and the count stays at 1.
    const int id = m_store->Save(r);
    EXPECT_GT(id, 0);
    EXPECT_EQ(r.value(QStringLiteral("intID")).toInt(), id);
    EXPECT_EQ(scalar(QStringLiteral("select intJobID from Employee where intID=?"), {id}).toInt(), 7);
    r[QStringLiteral("vhrMobile")] = QStringLiteral("13800000000");
    EXPECT_EQ(m_store->Save(r), id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Employee")).toInt(), 1);
    m_store->SetStatus(id, 2);
    EXPECT_EQ(scalar(QStringLiteral("select intStatus from Employee where intID=?"), {id}).toInt(), 2);
    m_store->MarkDeleted(id);
    EXPECT_EQ(scalar(QStringLiteral("select bitIsDel from Employee where intID=?"), {id}).toInt(), 1);
    // One entry for each of the four changes: insert, update, status and deletion.
    EXPECT_EQ(m_queued, QList<int>({id, id, id, id}));
    // The next employee counts from the codes of employees not deleted.
    EXPECT_EQ(m_store->NextCode(), QStringLiteral("0001"));
}

TEST_F(Employees, GeneratedCodesHaveTwoDigitsWhileTheBoxIsTicked)
{
    employee(QStringLiteral("0007"), u("甲"));
    EXPECT_FALSE(m_store->TwoDigitCodes());
    m_store->SetTwoDigitCodes(true);
    EXPECT_TRUE(m_store->TwoDigitCodes());
    // The setting changes only the width: the number after 0007 is 8 in both cases, written 08 or
    // 0008.
    EXPECT_EQ(m_store->NextCode(), QStringLiteral("08"));
    m_store->SetTwoDigitCodes(false);
    EXPECT_EQ(m_store->NextCode(), QStringLiteral("0008"));
}

TEST_F(Employees, TheListFiltersByJobOrByABoundCondition)
{
    const int a = employee(QStringLiteral("0001"), u("王芳"), 0, false, 5);
    employee(QStringLiteral("0002"), QStringLiteral("O'Neil"), 2, false, 6);
    employee(QStringLiteral("0003"), u("删"), 1, true, 5);
    MemTable list;
    // Job 5 also has a deleted employee, who must not appear.
    m_store->LoadList(list, 5);
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.asInteger(QStringLiteral("intID")), a);
    EXPECT_EQ(list.asString(QStringLiteral("vhrStatus")), u("试用"));
    // A quote in a value stays a value.
    m_store->LoadList(list, 0, QStringLiteral("vhrName=?"), {QStringLiteral("O'Neil")});
    ASSERT_EQ(list.rowCount(), 1);
    EXPECT_EQ(list.asString(QStringLiteral("vhrStatus")), u("离职"));
    // Job 0 without a condition means no job filter. The employee who left is listed, the deleted
    // one is not, which makes two.
    m_store->LoadList(list, 0);
    EXPECT_EQ(list.rowCount(), 2);
}

// A new shop's database offers the usual sexes and educations at once.
TEST_F(Employees, ANewDatabaseFillsTheSexAndEducationLists)
{
    // Each pair holds a top row's name and the entries expected below it; comparing whole lists
    // checks their order and number too.
    for (const auto &[top, names] : {std::pair{u("性别"), QStringList{u("男"), u("女")}},
                                     std::pair{u("学历"), QStringList{u("初中"), u("高中"), u("中专"), u("大专"), u("本科"),
                                                                      u("硕士及以上")}}}) {
        PickList list;
        m_store->FillBaseDataList(list, top);
        QStringList shown;
        for (int i = 0; i < list.count(); ++i)
            shown << list.text(i);
        EXPECT_EQ(shown, names) << top.toStdString();
    }
}

TEST_F(Employees, BaseDataListsComeFromTheirTopRowsActiveAndInOrder)
{
    // Only the rows of this test.
    db().exec(QStringLiteral("delete from BaseData where intParentID=7"));
    // 女 goes in first but has the higher code, and both rows share show number 1, so insertion
    // order would give the wrong result. The stopped row has show number 0 and would head the list
    // if it were not left out.
    insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intShowNO, bitIsStoped) values (7, '02', ?, 1, 0)"),
           {u("女")});
    insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intShowNO, bitIsStoped) values (7, '01', ?, 1, 0)"),
           {u("男")});
    insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intShowNO, bitIsStoped) values (7, '03', ?, 0, 1)"),
           {u("停")});
    PickList list;
    m_store->FillBaseDataList(list, u("性别"));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.text(0), u("男"));
    EXPECT_EQ(list.text(1), u("女"));
}
