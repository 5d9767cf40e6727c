/*
 * Pins the arithmetic that divides money received between a money account, an optional present
 * account and the items bought, and the text lines that carry the result. A split gets its amounts
 * and rows first; the tests then read its totals, validate it or build its lines, and one loads
 * the lines into a second split. A part's share of the money received is its value times received
 * over total, so a present counted in the total lowers the shares.
 */
#include "cards/OpenCardFundSplit.h"

#include "core/tools/Tvx_StrTools.h"
#include "tests/remote/RaisedText.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::raisedText;
using test::u;

namespace {

QString param(const QString &line, const char *name)
{
    return Tvx_StrTools::GetParamValue(line, QLatin1String(name));
}

// The split of money received with a present and one time item already
// credited with a value.
OpenCardFundSplit splitOf(bool newStyle, bool alone, double received, double present, double itemValue)
{
    OpenCardFundSplit s(newStyle);
    s.AlonePresent = alone;
    s.TotalFundMoney = received;
    s.OpenCardPresentMoney = present;
    // An item value of 0 means no row at all, not a row worth nothing.
    if (itemValue != 0) {
        OpenCardFundSplit::TimeRow r;
        r.ItemID = 31;
        r.RateMoney = 500;
        r.RateTime = 10;
        s.Rows << r;
        s.SetAccountMoney(0, itemValue);
        // 600 at 500 per 10 uses makes 12, so this count fits the rate for the one nonzero item
        // value the tests pass.
        s.Rows[0].FundTime = 12;
    }
    s.Recalc();
    return s;
}

} // namespace

// Every share of the money received follows the account value it buys.
TEST(OpenCardFundSplit, SharesFollowAccountValue)
{
    // First case: the present joins the total, 1000 + 200 = 1200; the item takes 600, leaving 600
    // in the money account, and each 600 stands for 600 * 1000 / 1200 = 500 received. In the
    // second the present stays outside, so the total is 1000, the money account 400, and shares
    // equal values. The third repeats the first's results because the old style ignores
    // AlonePresent.
    struct Case
    {
        const char *name;
        bool newStyle, alone;
        double received, present, item;
        double total, moneyAccount, moneyShare, presentAccount, itemShare;
    } const cases[] = {
        {"present into the money account", true, false, 1000, 200, 600, 1200, 600, 500, 0, 500},
        {"present on its own account", true, true, 1000, 200, 600, 1000, 400, 400, 200, 600},
        {"old style always adds the present", false, true, 1000, 200, 600, 1200, 600, 500, 0, 500},
        {"no present and no item", true, false, 1000, 0, 0, 1000, 1000, 1000, 0, 0},
        {"nothing received", true, false, 0, 100, 0, 100, 100, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OpenCardFundSplit s = splitOf(c.newStyle, c.alone, c.received, c.present, c.item);
        EXPECT_DOUBLE_EQ(s.TotalMoney(), c.total);
        EXPECT_DOUBLE_EQ(s.MoneyAccountMoney(), c.moneyAccount);
        EXPECT_DOUBLE_EQ(s.MoneyAccountFundMoney(), c.moneyShare);
        EXPECT_DOUBLE_EQ(s.PresentAccountMoney(), c.presentAccount);
        EXPECT_DOUBLE_EQ(s.ShareOf(c.item), c.itemShare);
        // A present on its own account is not in this sum: the second case gives 400 + 600 = 1000.
        EXPECT_DOUBLE_EQ(s.LastTotalMoney(), c.moneyAccount + c.item);
    }
}

TEST(OpenCardFundSplit, UsesBoughtArePricedAtTheItemsRate)
{
    struct Case
    {
        double rateMoney, rateTime, fundTime, value;
    } const cases[] = {
        {500, 10, 4, 200},
        {90, 3, 1, 30},
        {0, 10, 4, 0}, // no rate: the value stays as it was
    };
    for (const Case &c : cases) {
        OpenCardFundSplit s(true);
        s.TotalFundMoney = 1000;
        OpenCardFundSplit::TimeRow r;
        r.ItemID = 31;
        r.RateMoney = c.rateMoney;
        r.RateTime = c.rateTime;
        s.Rows << r;
        // The value is uses times rate money over rate time: 4 * 500 / 10 = 200.
        s.SetFundTime(0, c.fundTime);
        EXPECT_DOUBLE_EQ(s.Rows[0].AccountMoney, c.value);
        EXPECT_DOUBLE_EQ(s.Rows[0].FundTime, c.fundTime);
        // The test calls no Recalc, so the new value must already show in the remainder: 1000 -
        // 200 = 800.
        EXPECT_DOUBLE_EQ(s.MoneyAccountMoney(), 1000 - c.value);
    }
}

TEST(OpenCardFundSplit, FundLinesOfBothStyles)
{
    // New style with the present on its own account and present points.
    OpenCardFundSplit s = splitOf(true, true, 1000, 200, 600);
    s.SetPresentCent(50);
    // Adding 1000 makes a mapped id recognisable: item 31 is written as 1031, while the -1 and 0
    // of the other lines stay unmapped.
    const QStringList lines = s.BuildFundLines([](int local) { return local + 1000; });
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("#alonepresent=1"));
    const struct
    {
        // One row for each line after the leading flag: money, present, points, item. Present and
        // points have a FundMoney of 0, as no money received stands behind them, and points travel
        // in the Money field.
        const char *cate, *aCate, *item, *money, *fundMoney, *fundTime, *alone;
    } expected[] = {
        {"1", "", "-1", "400", "400", "", "1"},
        {"4", "-2", "0", "200", "0", "", ""},
        {"4", "-1", "0", "50", "0", "", ""},
        {"3", "", "1031", "600", "600", "12", ""},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QString &l = lines[i + 1];
        EXPECT_EQ(param(l, "AccountCate"), QLatin1String(expected[i].cate));
        EXPECT_EQ(param(l, "ACateID"), QLatin1String(expected[i].aCate));
        EXPECT_EQ(param(l, "ItemID"), QLatin1String(expected[i].item));
        EXPECT_EQ(param(l, "Money"), QLatin1String(expected[i].money));
        EXPECT_EQ(param(l, "FundMoney"), QLatin1String(expected[i].fundMoney));
        EXPECT_EQ(param(l, "FundTime"), QLatin1String(expected[i].fundTime));
        EXPECT_EQ(param(l, "AlonePresent"), QLatin1String(expected[i].alone));
    }

    // The old style: the money line and the time lines only, without
    // categories; the present goes into the money account.
    OpenCardFundSplit old = splitOf(false, false, 1000, 200, 600);
    const QStringList oldLines = old.BuildFundLines([](int local) { return local; });
    ASSERT_EQ(oldLines.size(), 2);
    EXPECT_EQ(param(oldLines[0], "AccountCate"), QString());
    EXPECT_EQ(param(oldLines[0], "ItemID"), QStringLiteral("-1"));
    EXPECT_EQ(param(oldLines[0], "Money"), QStringLiteral("600"));
    EXPECT_EQ(param(oldLines[0], "FundMoney"), QStringLiteral("500"));
    EXPECT_EQ(param(oldLines[1], "ItemID"), QStringLiteral("31"));
    EXPECT_EQ(param(oldLines[1], "FundMoney"), QStringLiteral("500"));
}

TEST(OpenCardFundSplit, SharesAreWrittenUnroundedAndNotForcedToAddUp)
{
    OpenCardFundSplit s = splitOf(true, false, 100, 0, 0);
    OpenCardFundSplit::TimeRow r;
    r.ItemID = 31;
    r.FundTime = 1;
    r.AccountMoney = 100.0 / 3;
    s.Rows << r;
    s.Recalc();
    const QStringList lines = s.BuildFundLines([](int local) { return local; });
    ASSERT_EQ(lines.size(), 2);
    // With no present a share equals its value, here 100 - 100 / 3, and is written to 15
    // significant digits, not cut to cents.
    EXPECT_EQ(param(lines[0], "FundMoney"), QStringLiteral("66.6666666666667"));
    EXPECT_EQ(param(lines[1], "FundMoney"), QStringLiteral("33.3333333333333"));
}

TEST(OpenCardFundSplit, ChecksBeforeTheSplitIsKept)
{
    struct Case
    {
        // Each of the first three cases breaks one rule: 100 - 150 leaves the money account at
        // -50, a use count is -1, an item id is 0. The last leaves 50 and passes.
        double received, item, fundTime;
        int itemId;
        const char *raised;
    } const cases[] = {
        {100, 150, 1, 31, "储值账户充值金额不能小于零,请调整实收总金额或赠送金额或计次项目金额"},
        {100, 0, -1, 31, "计次项目充值次数不能为负"},
        {100, 50, 2, 0, "不能给本店不存在的或无效的计次项目充值"},
        {100, 50, 2, 31, "<nothing raised>"},
    };
    for (const Case &c : cases) {
        OpenCardFundSplit s(true);
        s.TotalFundMoney = c.received;
        OpenCardFundSplit::TimeRow r;
        r.ItemID = c.itemId;
        r.AccountMoney = c.item;
        r.FundTime = c.fundTime;
        s.Rows << r;
        s.Recalc();
        EXPECT_EQ(raisedText([&] { s.Validate(); }), u(c.raised));
    }
    OpenCardFundSplit s(true);
    EXPECT_EQ(raisedText([&] { s.SetPresentMoney(-1); }), u("赠送金额不能小于零"));
    EXPECT_EQ(raisedText([&] { s.SetPresentCent(-1); }), u("赠送积分不能小于零"));
    // The second argument becomes the price of a single use, 45 for 1; adding the same item id
    // again is refused.
    s.AddItem(31, 45);
    EXPECT_DOUBLE_EQ(s.Rows[0].RateMoney, 45);
    EXPECT_DOUBLE_EQ(s.Rows[0].RateTime, 1);
    EXPECT_EQ(raisedText([&] { s.AddItem(31, 45); }), u("该项目已存在"));
}

// A deposit mode's lines read back into the split they were built from.
TEST(OpenCardFundSplit, FundLinesReadBackIntoTheSplit)
{
    OpenCardFundSplit built = splitOf(true, true, 1000, 200, 600);
    built.SetPresentCent(50);
    const QStringList lines = built.BuildFundLines([](int local) { return local + 1000; });

    OpenCardFundSplit read(true);
    read.TotalFundMoney = 1000;
    // The row with its rate is there before loading; the item line must then fill it, not add a
    // second, and leave the rate alone.
    OpenCardFundSplit::TimeRow rate;
    rate.ItemID = 31;
    rate.RateMoney = 500;
    rate.RateTime = 10;
    read.Rows << rate;
    // Inverse of the mapping used for building: 1031 becomes 31 again, the id of the row above.
    read.LoadFundLines(lines, [](int server) { return server - 1000; });
    EXPECT_TRUE(read.AlonePresent);
    EXPECT_DOUBLE_EQ(read.OpenCardPresentMoney, 200);
    EXPECT_DOUBLE_EQ(read.OpenCardPresentCent, 50);
    ASSERT_EQ(read.Rows.size(), 1);
    EXPECT_DOUBLE_EQ(read.Rows[0].AccountMoney, 600);
    EXPECT_DOUBLE_EQ(read.Rows[0].FundTime, 12);
    EXPECT_DOUBLE_EQ(read.Rows[0].RateMoney, 500);
    EXPECT_DOUBLE_EQ(read.MoneyAccountMoney(), 400);
    EXPECT_EQ(read.BuildFundLines([](int local) { return local + 1000; }), lines);
}
