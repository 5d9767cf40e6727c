// The bill lines of the cashier: temporary ids, money and totals, serving
// employees with their commission parameters, and saving.
#include "EntryLinesFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

using namespace quellix;
using namespace quellix::test;

namespace {

using Money = SaleEntryLines::Money;

} // namespace

// Follows the ids of two lines from entry to the database: employees and inner items first refer
// to the negative temporary id and must refer to the real one after saving.
TEST_F(EntryLinesTest, TemporaryIdsArePointedAtTheSavedLines)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    EXPECT_TRUE(lines->Lines().empty());
    const int first = lines->AddItem(package);
    const int second = lines->AddItem(perm);
    EXPECT_EQ(lines->LineAt(first).tempId, -1);
    EXPECT_EQ(lines->LineAt(second).tempId, -2);
    // The second line gets its employees before the first does, so the rows can only be matched to
    // their lines by id, not by the order of entry.
    lines->SetSlotEmployee(second, 0, zhang);
    lines->SetSlotEmployee(second, 1, li);
    lines->SetSlotEmployee(first, 0, wang);
    ASSERT_EQ(lines->InnerItems().size(), 1u);
    EXPECT_EQ(lines->InnerItems()[0].saleEntryId, -1);
    // 50 % of the inner item's 100.
    EXPECT_DOUBLE_EQ(lines->InnerItems()[0].fundMoney, 50.0);

    const int billId = bill(QStringLiteral("000001"));
    save(*lines, billId);
    // The saved row keeps its temporary id in intTempID, which lets the test find the real id of
    // each line without relying on insert order.
    const int packageLine = cell(QStringLiteral("select intID from Sale_BillEntry where intTempID=-1")).toInt();
    const int permLine = cell(QStringLiteral("select intID from Sale_BillEntry where intTempID=-2")).toInt();
    ASSERT_GT(packageLine, 0);
    ASSERT_GT(permLine, 0);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=? and intSaleBillID=?"), {permLine, billId}), 2);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=?"), {packageLine}), 1);
    // A negative id left here would be an employee row still pointing at a temporary line.
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID<0")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems"), QStringLiteral("intSaleEntryID=?"), {packageLine}), 1);
    EXPECT_EQ(cell(QStringLiteral("select vhrEmployeeName from Sale_BillEntry where intID=?"), {permLine}).toString(),
              QStringLiteral("张三;李四"));
    // The old temporary id must still lead to the saved line, for callers that noted it before the
    // save.
    EXPECT_EQ(lines->MapLineId(-2), permLine);
    EXPECT_EQ(lines->LineAt(lines->IndexOfLine(permLine)).id, permLine);
    EXPECT_FALSE(lines->Modified());

    // The next bill goes on counting down.
    lines->LoadBill(0, {}, true);
    EXPECT_EQ(lines->LineAt(lines->AddItem(wash)).tempId, -3);
    EXPECT_EQ(lines->LineAt(lines->AddItem(wash)).tempId, -4);

    // A fresh frame over the saved bill keeps its own ids below the ones read.
    auto again = makeLines();
    again->LoadBill(billId);
    EXPECT_EQ(again->Lines().size(), 2u);
    // The rows read back carry -1 and -2, so the first free id is -3. Starting again at -1 would
    // give two lines the same id.
    EXPECT_EQ(again->LineAt(again->NewLine()).tempId, -3);
}

TEST_F(EntryLinesTest, AmountMustBeAboveZero)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    // Zero is refused just like a negative amount, and the setter raises at once, before the line
    // is posted.
    for (double bad : {0.0, -1.0})
        expectRaises([&] { lines->SetLineAmount(line, bad); }, QStringLiteral("数量应该大于0"));
    // Fractions are allowed: 0.5 x 50 gives 25.
    lines->SetLineAmount(line, 0.5);
    lines->PostLine(line);
    EXPECT_DOUBLE_EQ(lines->LineAt(line).total, 25.0);
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 25.0);
}

TEST_F(EntryLinesTest, TotalsStayExactToTheCentAcrossEdits)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    int totalsCalls = 0;
    // The callback is attached before the first line is added, so every edit below can reach it.
    lines->OnTotalsChanged = [&] { ++totalsCalls; };
    struct Case
    {
        int item;
        double price, amount, discount;
    };
    // Prices such as 0.1 and discounts such as 0.7 have no exact binary form, so careless adding
    // up would show in the totals.
    const Case cases[] = {{wash, 33.33, 3, 0.85}, {perm, 0.1, 7, 0.7}, {shampoo, 19.99, 1, 0.95}};
    std::vector<int> made;
    for (const Case &c : cases) {
        const int line = lines->AddItem(c.item);
        lines->SetLinePrice(line, c.price);
        lines->SetLineAmount(line, c.amount);
        lines->SetLineDiscount(line, c.discount);
        lines->PostLine(line);
        made.push_back(line);
    }
    // 99.99 + 0.70 + 19.99 before discount; 84.9915 + 0.49 + 18.9905 after.
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 120.68);
    // The discounted money is not rounded to cents line by line. Rounding first would give 84.99 +
    // 0.49 + 18.99 = 104.47 instead of 104.472.
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 104.472);
    EXPECT_DOUBLE_EQ(lines->GetAmountTotal(), 11.0);
    EXPECT_GT(totalsCalls, 0);

    // Posting the same line again and again does not drift.
    for (int i = 0; i < 1000; ++i)
        lines->PostLine(made[1]);
    // Posting has to replace the line's share in the totals. Adding it each time would put 1000 x
    // 0.70 = 700 on top.
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 120.68);
    lines->DeleteLine(made[1]);
    // The deleted line takes its 0.70 with it, and 0.49 from the discounted total: 120.68 - 0.70
    // and 104.472 - 0.49.
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 119.98);
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 103.982);
    EXPECT_TRUE(lines->HasEntries());
}

TEST_F(EntryLinesTest, DiscountFollowsTheMoneyAfterDiscount)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    // Here the money is given and the discount is derived from it: 25 / 50 = 0.5.
    lines->SetLineAfterDiscountMoney(line, 25);
    lines->PostLine(line);
    EXPECT_DOUBLE_EQ(lines->LineAt(line).discount, 0.5);
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 25.0);

    // A line priced 0 keeps its discount instead of dividing by nothing.
    const int free = lines->AddItem(perm);
    lines->SetLinePrice(free, 0);
    lines->SetLineAfterDiscountMoney(free, 0);
    lines->PostLine(free);
    EXPECT_DOUBLE_EQ(lines->LineAt(free).discount, 1.0);

    // The setter accepts the negative discount and the error comes only when the line is posted,
    // unlike the amount, which is refused in its setter.
    lines->SetLineDiscount(line, -0.1);
    expectRaises([&] { lines->PostLine(line); }, QStringLiteral("折扣率数值有误"));
}

TEST_F(EntryLinesTest, DiscountCountsAsChangedOnlyBeyondTheTolerance)
{
    auto lines = makeLines();
    answers.itemDiscount = [](int) { return 0.9; };
    // The prices must be attached before the item is added, because the line takes its discount
    // from them at that moment.
    lines->answers().prices = &answers;
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    EXPECT_DOUBLE_EQ(lines->LineAt(line).discount, 0.9);
    // The comparison is with the 0.9 the rule gave, not with the full price, so a discounted line
    // can still count as unchanged.
    EXPECT_FALSE(lines->IsDiscountChanged());
    // This is 0.00005 away from the rule and counts as equal, while 0.8 further down is 0.1 away
    // and does not. The test fixes the tolerance only to somewhere between the two.
    lines->SetLineDiscount(line, 0.90005);
    lines->PostLine(line);
    EXPECT_FALSE(lines->IsDiscountChanged());
    EXPECT_FALSE(lines->IsLineDiscountChanged(line));
    lines->SetLineDiscount(line, 0.8);
    lines->PostLine(line);
    EXPECT_TRUE(lines->IsDiscountChanged());
    EXPECT_TRUE(lines->IsLineDiscountChanged(line));
}

TEST_F(EntryLinesTest, BillDiscountBeforeLoadOnlyStoresAndRepricesAfter)
{
    auto lines = makeLines();
    // There are no lines to reprice yet, so the value has to be kept through LoadBill and given to
    // lines added later: 50 x 0.8 = 40.
    lines->SetBillDiscount(0.8);
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    EXPECT_DOUBLE_EQ(lines->LineAt(line).discount, 0.8);
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 40.0);
    int totalsCalls = 0;
    // Attached only now, so the count covers nothing but the second change of the bill discount.
    lines->OnTotalsChanged = [&] { ++totalsCalls; };
    // With a bill loaded the existing line is repriced at once, without a PostLine from the
    // caller: 50 x 0.5 = 25.
    lines->SetBillDiscount(0.5);
    EXPECT_DOUBLE_EQ(lines->LineAt(line).discount, 0.5);
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 25.0);
    // Repricing reports the new totals once, at the end, so listeners see one change.
    EXPECT_EQ(totalsCalls, 1);
}

TEST_F(EntryLinesTest, CountCardFlagFollowsTheItem)
{
    auto lines = makeLines();
    answers.canItemTimePay = [this](int itemId, double) { return itemId == wash; };
    lines->answers().checks = &answers;
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    // The line counts as paid by the count card when its money is 0 and the check allows the item;
    // both hold here.
    lines->SetLineAfterDiscountMoney(line, 0);
    lines->PostLine(line);
    EXPECT_EQ(lines->GetTimePayLineCount(), 1);
    // Another item (with a price) is no longer settled by the count card.
    lines->SetLineItem(line, perm);
    lines->PostLine(line);
    // The flag has to be worked out again for the new item. One left over from the first item
    // would keep the count at 1.
    EXPECT_EQ(lines->GetTimePayLineCount(), 0);
}

TEST_F(EntryLinesTest, DefaultSlotsShareTheCommissionAndComeBack)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    const auto slotsShown = lines->LineSlots(line);
    // The item has no steps of its own and none through its category, so three general commission
    // slots are offered.
    ASSERT_EQ(slotsShown.size(), 3u);
    EXPECT_EQ(slotsShown[0].operation.name, QStringLiteral("* 第①个提成"));
    EXPECT_EQ(slotsShown[1].operation.name, QStringLiteral("* 第②个提成"));
    EXPECT_EQ(slotsShown[2].operation.name, QStringLiteral("* 第③个提成"));
    lines->SetSlotEmployee(line, 0, zhang);
    lines->SetSlotEmployee(line, 1, li);
    lines->SetSlotValue(line, 0, SaleEntryLines::SlotValue::GainRate, 10.0);
    lines->SetSlotValue(line, 1, SaleEntryLines::SlotValue::GainRate, 20.0);

    const int billId = bill(QStringLiteral("000001"));
    save(*lines, billId);
    ASSERT_EQ(gainCalls.size(), 1u);
    ASSERT_EQ(gainCalls[0].employees.size(), 2u);
    // The default slots have no rates of their own, so the filled ones share the 100 % equally.
    // Two of three are filled, which gives 50 each; the empty slot takes no share.
    EXPECT_DOUBLE_EQ(gainCalls[0].employees[0].operateRate, 50.0);
    EXPECT_DOUBLE_EQ(gainCalls[0].employees[1].operateRate, 50.0);
    EXPECT_DOUBLE_EQ(gainCalls[0].line.total, 50.0);
    // An operation id of 0 marks the rows as belonging to default slots.
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intItemOperate=0")), 2);
    // 50 x 50 % x 20 % = 5.
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intEmployeeID=?"), {li}).toDouble(), 5.0);

    auto again = makeLines();
    again->LoadBill(billId);
    // With operation 0 on both rows, nothing but their order tells the slots apart, so reading
    // back must put each employee into the slot used before.
    const auto back = again->LineSlots(0);
    EXPECT_EQ(back[0].employeeId, zhang);
    EXPECT_EQ(back[1].employeeId, li);
    EXPECT_EQ(back[2].employeeId, 0);
    EXPECT_EQ(back[1].gainRate, Money(20.0));
}

TEST_F(EntryLinesTest, ThreeEmployeesOnAnItemsOwnSteps)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(perm);
    auto shown = lines->LineSlots(line);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].operation.name, QStringLiteral("洗"));
    EXPECT_EQ(shown[1].operation.operateId, permDo);
    lines->SetSlotEmployee(line, 0, zhang);
    lines->SetSlotEmployee(line, 1, li);
    // Only the second step gets a commission rate, so the money checked later comes from that step
    // alone.
    lines->SetSlotValue(line, 1, SaleEntryLines::SlotValue::GainRate, 10.0);

    // The dye item takes its category's operation kind with the work role.
    const int dyeLine = lines->AddItem(dye);
    shown = lines->LineSlots(dyeLine);
    ASSERT_EQ(shown.size(), 2u);
    // Steps that come through the category are identified by operateId2, while an item's own steps
    // use operateId.
    EXPECT_EQ(shown[0].operation.operateId2, dyeHelp);
    EXPECT_EQ(shown[0].operation.roleId, role);
    EXPECT_EQ(shown[1].operation.name, QStringLiteral("主做"));
    lines->SetSlotEmployee(dyeLine, 0, wang);

    const int billId = bill(QStringLiteral("000001"));
    save(*lines, billId);
    // The calculation is asked once for each of the two lines, with all employees of that line
    // together.
    ASSERT_EQ(gainCalls.size(), 2u);
    // These shares are the rates of the item's own steps, not an even split as with the default
    // slots.
    EXPECT_DOUBLE_EQ(gainCalls[0].employees[0].operateRate, 30.0);
    EXPECT_DOUBLE_EQ(gainCalls[0].employees[1].operateRate, 70.0);
    // 200 x 70 % x 10 %
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decGainMoney from Sale_EntryEmployee where intEmployeeID=?"), {li}).toDouble(), 14.0);
    // The role stored is that of the step, since the employee was created without one. Each
    // employee serves once on this bill, so the employee id picks a single row.
    EXPECT_EQ(cell(QStringLiteral("select intRoleID from Sale_EntryEmployee where intEmployeeID=?"), {wang}).toInt(), role);
    EXPECT_EQ(cell(QStringLiteral("select intItemOperate2 from Sale_EntryEmployee where intEmployeeID=?"), {wang}).toInt(), dyeHelp);
    EXPECT_EQ(cell(QStringLiteral("select vhrItemOperateName from Sale_EntryEmployee where intEmployeeID=?"), {zhang}).toString(),
              QStringLiteral("洗"));
}

TEST_F(EntryLinesTest, ChangingTheItemDropsItsEmployees)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    EXPECT_EQ(lines->LineAt(line).employeeName, QStringLiteral("张三"));
    // The first item has default slots and the new one has two steps of its own, so a kept
    // employee row would belong to a slot that the new item does not have.
    lines->SetLineItem(line, perm);
    lines->PostLine(line);
    EXPECT_TRUE(lines->LineEmployees(lines->LineAt(line).ref()).empty());
    // The names are also held on the line itself and must go together with the rows.
    EXPECT_TRUE(lines->LineAt(line).employeeName.isEmpty());
}

TEST_F(EntryLinesTest, TypedCodesFillTheSlots)
{
    SaleEntryLines::Options options;
    // Typing codes straight into the line is an option, so it is switched on before the lines are
    // made.
    options.canDirectInputGainEmployee = true;
    auto lines = makeLines(options);
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    // The lower-case e02 still finds E02, the plus sign marks its employee as assigner, and the
    // unknown XX leaves the third slot empty without an error.
    lines->SetLineEmployeeText(line, QStringLiteral("E01. e02+ .XX"));
    const auto shown = lines->LineSlots(line);
    EXPECT_EQ(shown[0].employeeId, zhang);
    EXPECT_FALSE(shown[0].assigner);
    EXPECT_EQ(shown[1].employeeId, li);
    EXPECT_TRUE(shown[1].assigner);
    EXPECT_EQ(shown[2].employeeId, 0);
}

TEST_F(EntryLinesTest, RuleValuesComeFromTheHooks)
{
    auto lines = makeLines();
    double turnoverRate = 100;
    // The rule gives a commission of 12 % and a fixed cost of 5. Both should land in the employee
    // row unchanged.
    answers.itemGain = [](int, int, int, int, bool, double &gr, double &gv, double &cr, double &cv) {
        gr = 12;
        gv = 0;
        cr = 0;
        cv = 5;
    };
    // turnoverRate is captured by reference, so the test can change the rule between two
    // employees. The -1 gives no fixed turnover, which leaves the money to the rate.
    answers.itemTurnover = [&](int, int, int, int, bool, double &tr, double &tv) {
        tr = turnoverRate;
        tv = -1;
    };
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    // The rule is asked when an employee is put into a slot. The second employee gets 80 while the
    // first keeps the values taken earlier.
    turnoverRate = 80;
    lines->SetSlotEmployee(line, 1, li);
    const auto rows = lines->LineEmployees(lines->LineAt(line).ref());
    ASSERT_EQ(rows.size(), 2u);
    // Type 19 goes with a percentage in gainValue; a fixed amount is stored with type 20.
    EXPECT_EQ(rows[0]->gainType, 19);
    EXPECT_EQ(rows[0]->gainValue, Money(12.0));
    EXPECT_EQ(rows[0]->costValue, Money(5.0));
    EXPECT_FALSE(rows[0]->turnoverRate.has_value());   // 100 is kept as empty
    EXPECT_EQ(rows[1]->turnoverRate, Money(80.0));
    // 50 x 80 % = 40.
    EXPECT_EQ(rows[1]->turnoverMoney, Money(40.0));

    // A hand-typed value differs from the rule's.
    lines->SetSlotValue(line, 0, SaleEntryLines::SlotValue::GainRate, 15.0);
    const auto shown = lines->LineSlots(line);
    EXPECT_EQ(shown[0].gainRate, Money(15.0));
    // The rule's own value stays beside the typed one, so a slot can show that it was changed by
    // hand.
    EXPECT_EQ(shown[0].rule.gainRate, Money(12.0));
}

TEST_F(EntryLinesTest, WithoutAutomaticParametersThereIsNoCommission)
{
    SaleEntryLines::Options options;
    options.autoFormEmployeeGainParam = false;
    auto lines = makeLines(options);
    // A rule is scripted on purpose: the empty rate below then proves that the option kept it out,
    // not that there was none.
    answers.itemGain = [](int, int, int, int, bool, double &gr, double &, double &, double &) { gr = 12; };
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    const auto shown = lines->LineSlots(line);
    EXPECT_FALSE(shown[0].gainRate.has_value());
    // Turnover is not affected by the option and still shows the full 100 %.
    EXPECT_EQ(shown[0].turnoverRate, Money(100.0));
}

TEST_F(EntryLinesTest, SlotValuesOutOfRangeAreRefused)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    using V = SaleEntryLines::SlotValue;
    struct Case
    {
        V column;
        double value;
        const char *message;
    };
    // Rates are limited on both sides, fixed amounts only from below. The values lie just outside
    // the limits, such as 100.5 or -0.01, or clearly beyond them.
    const Case cases[] = {
        {V::GainRate, 101, "提成率数值应在0~100之间"}, {V::GainRate, -1, "提成率数值应在0~100之间"},
        {V::GainValue, -1, "固定提成额不能小于0"},      {V::CostRate, 100.5, "成本率数值应在0~100之间"},
        {V::CostValue, -0.01, "固定成本额不能小于0"},   {V::TurnoverRate, 120, "业绩率数值应在0~100之间"},
        {V::TurnoverValue, -5, "业绩值不能小于0"},
    };
    for (const Case &c : cases)
        expectRaises([&] { lines->SetSlotValue(line, 0, c.column, c.value); }, u(c.message));
    // A fixed commission takes the place of the percent.
    lines->SetSlotValue(line, 0, V::GainRate, 10.0);
    // The percentage is set first, so the fixed amount has something to replace. A slot holds one
    // of the two, and the value set last wins.
    lines->SetSlotValue(line, 0, V::GainValue, 8.0);
    const auto shown = lines->LineSlots(line);
    EXPECT_FALSE(shown[0].gainRate.has_value());
    EXPECT_EQ(shown[0].gainValue, Money(8.0));
    // The stored type follows the switch from a percentage to a fixed amount.
    EXPECT_EQ(lines->LineEmployees(lines->LineAt(line).ref())[0]->gainType, 20);
}

TEST_F(EntryLinesTest, TurnoverMoneyTakesTheCostOff)
{
    SaleEntryLines::Options options;
    options.itemCostCalcTurnover = true;
    options.costBaseMoneyMode = 2;   // the cost comes off the money before discount
    auto lines = makeLines(options);
    lines->LoadBill(0);
    struct Case
    {
        double price, amount, discount;
        SaleEntryLines::SlotValue column;
        double cost;
        double expected;
    };
    using V = SaleEntryLines::SlotValue;
    // A fixed cost counts for each piece, so 30 x 2 = 60 is more than the 50 on the line and the
    // turnover stops at 0 instead of -10. A cost rate applies to the money before discount: 50 %
    // of 100 comes off the discounted 80 and leaves 30.
    const Case cases[] = {
        {50, 1, 1, V::CostValue, 30, 20},     // base 50 - 30
        {25, 2, 1, V::CostValue, 30, 0},      // base 50 < 60
        {100, 1, 0.8, V::CostRate, 50, 30},   // base 80 - 50 % of 100
        {100, 1, 0.4, V::CostRate, 50, 0},    // base 40 < 50
    };
    for (const Case &c : cases) {
        // Each case gets a line of its own, so no values carry over from the one before.
        const int line = lines->AddItem(wash);
        lines->SetLinePrice(line, c.price);
        lines->SetLineAmount(line, c.amount);
        lines->SetLineDiscount(line, c.discount);
        lines->PostLine(line);
        lines->SetSlotEmployee(line, 0, zhang);
        lines->SetSlotValue(line, 0, c.column, c.cost);
        const auto row = lines->LineEmployees(lines->LineAt(line).ref())[0];
        // Two cases expect 0, so a missing value is read as -1 to keep it from passing as a real
        // zero.
        EXPECT_DOUBLE_EQ(row->turnoverMoney.value_or(-1), c.expected) << c.price << " x " << c.amount;
        EXPECT_DOUBLE_EQ(lines->LineSlots(line)[0].turnoverMoney.value_or(-1), c.expected);
        // Posting the line again computes the same from the stored row.
        lines->PostLine(line);
        // The cost must come off the line's money again, not off the stored turnover: a second 30
        // taken from the stored 20 would end at 0.
        EXPECT_DOUBLE_EQ(lines->LineEmployees(lines->LineAt(line).ref())[0]->turnoverMoney.value_or(-1), c.expected);
    }
}

TEST_F(EntryLinesTest, AnEmployeeInTwoSlotsIsNamedOnce)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    lines->SetSlotEmployee(line, 1, zhang);
    lines->SetSlotEmployee(line, 2, li);
    // Names are joined in slot order with a semicolon, and the repeated employee is left out the
    // second time.
    EXPECT_EQ(lines->LineAt(line).employeeName, QStringLiteral("张三;李四"));
}

TEST_F(EntryLinesTest, PackageLinesAreCheckedAtSave)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(package);
    // Neither the setter nor PostLine objects to two packages; the rule is applied only when the
    // bill is saved.
    lines->SetLineAmount(line, 2);
    lines->PostLine(line);
    const int billId = bill(QStringLiteral("000001"));
    expectRaises([&] { save(*lines, billId); }, QStringLiteral("购买的套餐项目数量只能为1"));
    // The amount goes back to 1 so that the next save gets past the amount check and reaches the
    // one for equal packages.
    lines->SetLineAmount(line, 1);
    lines->PostLine(line);
    lines->AddItem(package);
    expectRaises([&] { save(*lines, billId); }, QStringLiteral("在同一张账单里不能购买多个相同的套餐项目"));
    // Neither of the two refused saves may leave a line behind.
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 0);

    // An inner item the server does not know refuses the save as well.
    db().exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords"));
    // The old lines still hold two equal packages and would be refused for that, so a new set with
    // a single package is needed to reach the check of the inner item.
    auto fresh = makeLines();
    fresh->LoadBill(0);
    fresh->AddItem(package);
    expectRaises([&] { save(*fresh, billId); }, QStringLiteral("消费项目的套内项目中有的项目在服务端无此项目"));
}

TEST_F(EntryLinesTest, MergedBillsShowTheirLinesApart)
{
    const int parent = bill(QStringLiteral("000001"));
    // The last argument makes this bill a child of the first, which is how merged bills are
    // linked.
    const int child = bill(QStringLiteral("000002"), QStringLiteral("A8"), QStringLiteral("2026-01-31 09:05:00"), 0, 0, parent);
    // The rows are written directly so that loading is tested without relying on the saving code.
    db().exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, "
                             "decAmount, decPrice, decTotal, decDiscount, decDiscountTotal) values (?, 1, ?, '001', '洗剪吹', 1, 50, 50, 1, 50)"),
              {parent, wash});
    db().exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, "
                             "decAmount, decPrice, decTotal, decDiscount, decDiscountTotal) values (?, 1, ?, '002', '烫发', 1, 200, 200, 0.5, 100)"),
              {child, perm});
    auto lines = makeLines();
    lines->LoadBill(parent);
    // Besides the two bills there is an entry at index 0, and the numbers given to ChooseBillEntry
    // below are positions in this list.
    ASSERT_EQ(lines->BillEntries().size(), 3);
    EXPECT_EQ(lines->BillEntries()[1].text, QStringLiteral("<本单项目>"));
    EXPECT_EQ(lines->BillEntries()[2].text, QStringLiteral("000002\\A8"));
    EXPECT_EQ(lines->VisibleLines().size(), 2u);
    // The totals cover both bills: 50 + 200 before discount and 50 + 100 after it.
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 250.0);
    EXPECT_DOUBLE_EQ(lines->GetDiscountTotal(), 150.0);
    lines->ChooseBillEntry(2);
    ASSERT_EQ(lines->VisibleLines().size(), 1u);
    EXPECT_TRUE(lines->IsUnionLine(lines->VisibleLines()[0]));
    // While the child bill is chosen, a new line belongs to that bill and not to the one that was
    // loaded.
    const int added = lines->AddItem(wash);
    EXPECT_EQ(lines->LineAt(added).billId, child);
    lines->ChooseBillEntry(1);
    // The line just added went to the child, so the loaded bill still shows only its own.
    EXPECT_EQ(lines->VisibleLines().size(), 1u);
}

TEST_F(EntryLinesTest, PaymentSideSeesEveryLine)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    lines->AddItem(wash);
    // The view now shows another kind of item, which hides the service line but must not keep it
    // from the payment side.
    lines->SetItemKind(2);
    const int product = lines->AddItem(shampoo);
    lines->SetLineDiscount(product, 0.5);
    lines->PostLine(product);
    EXPECT_EQ(lines->VisibleLines().size(), 1u);
    const QStringList items = lines->GetLinePayItems();
    ASSERT_EQ(items.size(), 2);
    // The bill is not saved yet, so the payment side knows the line by its temporary id.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(items[1], QStringLiteral("intItemDetailID")), QStringLiteral("-2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(items[1], QStringLiteral("vhrItemName")), QStringLiteral("洗发水"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(items[1], QStringLiteral("vhrPayItemName")), QStringLiteral("全项目"));
    // The amount to pay is the money after discount, 88 x 0.5, written without trailing zeros.
    EXPECT_EQ(Tvx_StrTools::GetParamValue(items[1], QStringLiteral("decPayMoney")), QStringLiteral("44"));
    // The search accepts a bar code as well as an item code, ignores spaces around the text and
    // returns 0 when nothing matches.
    EXPECT_EQ(lines->FindItemByCode(QStringLiteral("690101")), shampoo);
    EXPECT_EQ(lines->FindItemByCode(QStringLiteral(" 002 ")), perm);
    EXPECT_EQ(lines->FindItemByCode(QStringLiteral("nothing")), 0);
}

TEST_F(EntryLinesTest, ARefusedSaveCanBeTriedAgain)
{
    auto lines = makeLines();
    lines->LoadBill(0);
    const int line = lines->AddItem(wash);
    lines->SetSlotEmployee(line, 0, zhang);
    const int billId = bill(QStringLiteral("000001"));
    // Only employee rows are refused, so the save fails in the database while writing and not in a
    // check made beforehand.
    db().exec(QStringLiteral("create trigger refuse_employees before insert on Sale_EntryEmployee "
                             "begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(save(*lines, billId), Exception);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 0);
    // The line in memory must still look unsaved. If it kept an id from the failed attempt, the
    // next save would take it for a row that the rollback has removed.
    EXPECT_EQ(lines->LineAt(0).tempId, -1);
    EXPECT_EQ(lines->LineAt(0).id, 0);
    db().exec(QStringLiteral("drop trigger refuse_employees"));
    save(*lines, billId);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 1);
    // The retry has to write the employee too, under the id the line received this time.
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=?"), {lines->LineAt(0).id}), 1);
}

TEST_F(EntryLinesTest, LinesWithoutItemOrWithoutAnythingAreNotKept)
{
    const int stopped = item(0, QStringLiteral("009"), QStringLiteral("停用项目"), QStringLiteral("TY"), 0, 0, 0);
    // The item is taken out of use only after it was created, because the helper makes items that
    // are on sale.
    db().exec(QStringLiteral("update ProductItem set bitIsStop=1 where intID=?"), {stopped});
    auto lines = makeLines();
    lines->LoadBill(0);
    const int empty = lines->NewLine();
    // Posting a line that has no item removes it.
    lines->PostLine(empty);
    EXPECT_TRUE(lines->Lines().empty());
    lines->AddItem(wash);
    // An item no longer in use brings neither code, name nor price.
    lines->AddItem(stopped);
    // The line of the stopped item stays in the list for now and is dropped only by the save.
    ASSERT_EQ(lines->Lines().size(), 2u);
    // This line is left unposted on purpose, so the save itself has to clear it away.
    lines->NewLine();
    save(*lines, bill(QStringLiteral("000001")));
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry"), QStringLiteral("intItemID=?"), {wash}), 1);
    // The save cleans the list in memory as well, so it matches the single row in the database.
    EXPECT_EQ(lines->Lines().size(), 1u);
    EXPECT_DOUBLE_EQ(lines->GetSaleTotal(), 50.0);
}
