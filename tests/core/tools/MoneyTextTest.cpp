/*
 * Checks the helpers around amounts: capital-numeral text, splitting off the whole part, comparing
 * at cents, hexadecimal bytes, character kinds and the fixed names of payment modes and point
 * changes. The numeral writer is tested from two sides, by a table of expected texts and by a
 * sweep whose texts centsOfChineseUpper turns back into cents. The tests share no state and can
 * run in any order.
 */
#include "core/tools/EConvertError.h"
#include "core/tools/MoneyText.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

using namespace quellix;

namespace {
using test::u;
} // namespace

TEST(MoneyText, ChineseUpperCutsToCents)
{
    // 整 closes the text unless it ends in 分. 零 fills a gap before the cents: 100.50 has no ones,
    // 1005.07 has no tenths, but 12345.67 has both and takes none. Amounts from 10000000000000 up
    // give an empty text. The sign is dropped when nothing is left after the cut, as with -0.001.
    // The allowance that lets 1.15 read as 1.15 must stay small enough for 1.999 to remain 1.99.
    struct Case { double in; const char *out; } cases[] = {
        {0, "零元"},
        {1, "壹元整"},
        {0.05, "伍分"},
        {0.5, "伍角整"},
        {20, "贰拾元整"},
        {100.50, "壹佰元零伍角整"},
        {10000, "壹万元整"},
        {100000000, "壹亿元整"},
        {100010000, "壹亿零壹万元整"},
        {1005.07, "壹仟零伍元零柒分"},
        {1.999, "壹元玖角玖分"},       // cut, not rounded
        {1.15, "壹元壹角伍分"},        // 1.1499999... still reads 1.15
        {0.29, "贰角玖分"},
        {12345.67, "壹万贰仟叁佰肆拾伍元陆角柒分"},
        {9999999999999.99, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {10000000000000, ""},
        {0.001, "零元"},
        {-1, "负壹元整"},
        {-0.001, "零元"},
        {2745469314.18, "贰拾柒亿肆仟伍佰肆拾陆万玖仟叁佰壹拾肆元壹角捌分"},
        {270000000.29, "贰亿柒仟万元零贰角玖分"},
        {1234567890123.45, "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元肆角伍分"},
        {9999999999999.999, "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyText::MoneyToChineseUpper(c.in), u(c.out)) << c.in;
}

namespace {

// Reads capital numerals back into cents, so that a sweep over many amounts
// can check the text without a second copy of the writer.
qint64 centsOfChineseUpper(const QString &text)
{
    static const QString names = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // digit waits for its unit, section collects what stands below 亿, and value holds what 亿 has
    // closed. For 壹亿零壹万元, 亿 sets value to 100000000, 万 makes section 10000, and 元 adds them to
    // 100010000.
    qint64 value = 0, section = 0, digit = 0, yuan = 0, cents = 0;
    for (const QChar c : text) {
        const qsizetype d = names.indexOf(c);
        if (d >= 0) {
            digit = d;
            continue;
        }
        switch (c.unicode()) {
        case u'拾': section += digit * 10; break;
        case u'佰': section += digit * 100; break;
        case u'仟': section += digit * 1000; break;
        // Multiplies all of section so far, so the units after 万 can simply add to it: 壹万贰仟 goes
        // from 10000 to 12000.
        case u'万': section = (section + digit) * 10000; break;
        // section restarts at 0, or the part before 亿 would be added again at 元.
        case u'亿': value = (value + section + digit) * 100000000; section = 0; break;
        case u'元': yuan = value + section + digit; break;
        case u'角': cents += digit * 10; break;
        case u'分': cents += digit; break;
        case u'整': break;
        default: ADD_FAILURE() << "unexpected character in " << text.toStdString(); break;
        }
        // A digit counts once. In 柒仟万 the 7 is used up by 仟; left standing, it would make 万
        // multiply 7007 instead of 7000.
        digit = 0;
    }
    return yuan * 100 + cents;
}

} // namespace

TEST(MoneyText, ChineseUpperReadsEveryAmountAsItsDecimal)
{
    // Amounts of every size up to 9999999999999.99, each the double nearest
    // to a whole number of cents: the text must give back exactly those cents.
    quint64 state = 0x2545F4914F6CDD1DULL;
    qint64 limit = 10;
    for (int i = 0; i < 200000; ++i) {
        // A fixed start value and unsigned arithmetic that wraps at 64 bits give the same amounts
        // on each run, so a failure can be repeated.
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        // The limit runs through the powers of ten from 10 to 1000000000000000 and starts over, so
        // small amounts come up as often as large ones.
        limit = limit >= 1000000000000000LL ? 10 : limit * 10;
        // The low bits of such a generator repeat after short periods, so they are shifted out
        // before the remainder is taken.
        const qint64 cents = qint64((state >> 11) % quint64(limit));
        // The cents stay below 2 to the power of 53, so the conversion is exact and the division
        // is the only rounding.
        const double amount = double(cents) / 100.0;
        ASSERT_EQ(centsOfChineseUpper(MoneyText::MoneyToChineseUpper(amount)), cents)
            << MoneyText::MoneyToChineseUpper(amount).toStdString() << " for " << cents << " cents";
    }
}

TEST(MoneyText, SplitAmountInteger)
{
    // A fraction below the limit is split off. At or above it, carry rounds up and leaves a
    // negative rest, and without carry the amount stays whole. A limit of 0 splits nothing. In
    // each row whole plus rest is the amount.
    struct Case { double amount, limit; bool carry; double whole, rest; } cases[] = {
        {12.30, 0.5, false, 12, 0.30},
        {12.30, 0.5, true, 12, 0.30},
        {12.70, 0.5, true, 13, -0.30},
        {12.70, 0.5, false, 12.70, 0},
        {12.50, 0.5, true, 13, -0.50},   // "at least the limit"
        {12.15, 0.15, true, 13, -0.85},  // 12.15 - 12 is a hair below 0.15
        {12.70, 0, true, 12.70, 0},
        {12.00, 0.5, true, 12, 0},
    };
    for (const auto &c : cases) {
        double whole = -1, rest = -1;
        MoneyText::SplitAmountInteger(c.amount, c.limit, c.carry, whole, rest);
        // EXPECT_DOUBLE_EQ allows four units in the last place. A bare 12.30 - 12 misses 0.30 by
        // more than that, so the rest has to come back rounded.
        EXPECT_DOUBLE_EQ(whole, c.whole) << c.amount << " " << c.limit << " " << c.carry;
        EXPECT_DOUBLE_EQ(rest, c.rest) << c.amount << " " << c.limit << " " << c.carry;
    }
}

TEST(MoneyText, CompareMoneyAtCents)
{
    // 1 means equal, 2 the first is smaller, 3 the first is larger. A difference of less than a
    // cent can count as equal.
    EXPECT_EQ(MoneyText::CompareMoney(1.005, 1.00), 1);
    EXPECT_EQ(MoneyText::CompareMoney(1.00, 1.01), 2);
    EXPECT_EQ(MoneyText::CompareMoney(1.02, 1.01), 3);
}

TEST(MoneyText, HexToBytes)
{
    EXPECT_EQ(MoneyText::HexToBytes("1B70"), QByteArray("\x1b\x70"));
    // The length is given because the bytes contain a zero, where a plain literal would end.
    EXPECT_EQ(MoneyText::HexToBytes("1b7000FF"), QByteArray("\x1b\x70\x00\xff", 4));
    // A last digit without a partner is dropped.
    EXPECT_EQ(MoneyText::HexToBytes("1B7"), QByteArray("\x1b"));
    EXPECT_EQ(MoneyText::HexToBytes(""), QByteArray());
    EXPECT_THROW(MoneyText::HexToBytes("1G"), EConvertError);
    EXPECT_THROW(MoneyText::HexToBytes(" 1"), EConvertError);
}

TEST(MoneyText, TextCharKind)
{
    // Digits, capitals, small letters and 3 for Chinese text each need the whole text to be of
    // that kind; a mix of them is -1, as is the empty text. A blank, tab or punctuation mark gives
    // 4 whatever stands beside it.
    struct Case { const char *in; int kind; } cases[] = {
        {"123", 0}, {"ABC", 1}, {"abc", 2}, {"中文", 3}, {"A1", -1}, {"a b", 4}, {"", -1},
        {"中a", -1}, {"a\tb", 4}, {"A-1", 4}, {"中,文", 4}, {"\x7f", 3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyText::GetTextCharKind(u(c.in)), c.kind) << c.in;
}

TEST(MoneyText, PayModeNames)
{
    // Supplies names for modes outside the fixed list. With no callback at all, mode 22 has an
    // empty name.
    const auto extra = [](int mode) { return mode == 22 ? u("美团券") : QString(); };
    struct Case { int mode; const char *name; } cases[] = {
        {1, "现金"}, {2, "会员卡"}, {3, "卡积分充减"}, {4, "老次卡"}, {5, "优惠券"}, {6, "银行卡"}, {7, "次卡"},
        {8, "免单"}, {9, "预存"}, {10, "会员挂账"}, {11, "卡赠送"}, {10000, "混合结算"}, {22, "美团券"}, {23, ""}, {0, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MoneyText::GetPayModeName(c.mode, extra), u(c.name)) << c.mode;
    EXPECT_EQ(MoneyText::GetPayModeName(22, {}), "");
}

TEST(MoneyText, CentChangeKinds)
{
    EXPECT_EQ(MoneyText::GetCentChangeKindName(1), u("赠送积分"));
    EXPECT_EQ(MoneyText::GetCentChangeKindName(7), u("取消积分"));
    EXPECT_EQ(MoneyText::GetCentChangeKindName(8), "");
    EXPECT_EQ(MoneyText::GetCentChangeKindName(0), "");
    // Runs one past each end: the unknown kinds 0 and 8 count as positive.
    for (int k = 0; k <= 8; ++k)
        EXPECT_EQ(MoneyText::GetCentChangeSign(k), (k == 2 || k == 6 || k == 7) ? -1 : 1) << k;
    // "keep" shows that filling appends and does not clear the list. Names and IDs come in the
    // same order, so they can be matched by position.
    QStringList names{"keep"}, ids;
    MoneyText::FillCentChangeKinds(names);
    MoneyText::FillCentChangeKindIDs(ids);
    EXPECT_EQ(names, QStringList({"keep", u("赠送积分"), u("积分换礼品"), u("修改积分"), u("购买积分"), u("消费积分"),
                                  u("积分冲减"), u("取消积分")}));
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4", "5", "6", "7"}));
}
