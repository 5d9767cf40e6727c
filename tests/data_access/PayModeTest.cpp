/*
 * Checks the pick lists of payment modes offered for sales, deposits and repayments. Each list
 * starts with a fixed run of built-in modes in its own order, followed by the extra modes that are
 * in use and flagged for that purpose, and in some lists by a closing entry for mixed payment. The
 * extra modes come from m_common, so SetUp has to register them before a list is requested.
 */
#include "DaoFixture.h"

using namespace quellix;
using namespace quellix::test;

namespace {

QList<int> ids(const PickList &list)
{
    return list.ids();
}

} // namespace

class PayModeTest : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        // 21 in use for sales only, 22 in use for sales and deposits, 24 not in use.
        m_common.addPayMode(21, QStringLiteral("美团"), true, true, false, false);
        // The four flags are: in use, for sales, for deposits, for repayments.
        m_common.addPayMode(22, QStringLiteral("支付宝"), true, true, true, false);
        // Mode 24 is flagged for all three purposes but not in use, so finding it in a list would
        // mean that the first flag was ignored.
        m_common.addPayMode(24, QStringLiteral("停用"), false, true, true, true);
    }
};

TEST_F(PayModeTest, SaleListEndsWithTheExtraModesForSale)
{
    PickList list;
    // The first flag puts mode 7 in third place, and the third adds the whole-bill suffix to mode
    // 22, while mode 21 keeps its plain name.
    m_dao->GetSalePayModeList(list, true, false, true, false);
    EXPECT_EQ(ids(list), (QList<int>{1, 2, 7, 3, 4, 5, 6, 8, 10, 21, 22}));
    EXPECT_EQ(list.text(2), QStringLiteral("计次结算"));
    EXPECT_EQ(list.text(8), QStringLiteral("会员挂帐"));
    EXPECT_EQ(list.text(9), QStringLiteral("美团"));
    EXPECT_EQ(list.text(10), QStringLiteral("支付宝(全单)"));
}

TEST_F(PayModeTest, SaleListWithoutCountSettleAndInTheNewStyle)
{
    PickList list;
    // Without count settlement mode 7 drops out, and the new style adds mode 11 after 10, at index
    // 8.
    m_dao->GetSalePayModeList(list, false, true, false, false);
    EXPECT_EQ(ids(list), (QList<int>{1, 2, 3, 4, 5, 6, 8, 10, 11, 21, 22}));
    EXPECT_EQ(list.text(8), QStringLiteral("卡内赠送"));
    EXPECT_EQ(list.text(10), QStringLiteral("支付宝"));

    PickList newStyle;
    m_dao->GetSalePayModeList(newStyle, true, true, false, false);
    EXPECT_EQ(newStyle.text(2), QStringLiteral("卡内指定"));
    // In the new style mode 7 keeps its place and key and changes its caption alone.
    EXPECT_EQ(newStyle.id(2), 7);
}

TEST_F(PayModeTest, DepositListHoldsOnlyModesForDepositsAndEndsMixed)
{
    PickList list;
    m_dao->GetFundPayModeList(1, list, true, false);
    // Mode 21 is missing because it isn't flagged for deposits. The key 10000 marks the mixed
    // entry, which stays behind the extra modes.
    EXPECT_EQ(ids(list), (QList<int>{1, 6, 10, 8, 5, 22, 10000}));
    EXPECT_EQ(list.text(5), QStringLiteral("支付宝(全单)"));
    EXPECT_EQ(list.text(6), QStringLiteral("[混合方式]"));
}

TEST_F(PayModeTest, DepositBillListHasNoMixedEntry)
{
    PickList list;
    // Kind 2 gives the same modes as kind 1 but must not offer a mixed payment.
    m_dao->GetFundPayModeList(2, list, false, false);
    EXPECT_EQ(ids(list), (QList<int>{1, 6, 10, 8, 5, 22}));
    EXPECT_EQ(list.text(5), QStringLiteral("支付宝"));
}

TEST_F(PayModeTest, RepaymentListEndsWithMixedSettlement)
{
    // The modes from SetUp are not flagged for repayments, so this one is needed to see where an
    // extra mode lands: after the built-in ones and before the mixed entry.
    m_common.addPayMode(23, QStringLiteral("微信"), true, false, false, true);
    PickList list;
    m_dao->GetRepayPayModeList(list, true, true);
    EXPECT_EQ(ids(list), (QList<int>{1, 6, 8, 23, 10000}));
    EXPECT_EQ(list.text(3), QStringLiteral("微信(全单)"));
    EXPECT_EQ(list.text(4), QStringLiteral("[混合结算]"));
}

TEST_F(PayModeTest, ItemsAlreadyInTheListStayInFront)
{
    PickList list;
    // Callers may put an entry of their own first; the method appends and must not clear the list.
    list.append(QStringLiteral("全部"), 0);
    m_dao->GetRepayPayModeList(list, false, false);
    EXPECT_EQ(list.text(0), QStringLiteral("全部"));
    EXPECT_EQ(list.id(1), 1);
}

// Runs on the plain DaoTest fixture because PayModeTest would register extra modes.
TEST_F(DaoTest, AnEmptyExtraTableAddsNothing)
{
    PickList list;
    m_dao->GetFundPayModeList(1, list, false, false);
    EXPECT_EQ(list.ids(), (QList<int>{1, 6, 10, 8, 5, 10000}));
}

TEST_F(DaoTest, CardKindList)
{
    PickList list;
    m_dao->GetCardKindList(list);
    EXPECT_EQ(list.texts(), (QStringList{QStringLiteral("金额卡"), QStringLiteral("次卡"), QStringLiteral("套餐卡")}));
    EXPECT_EQ(list.ids(), (QList<int>{1, 2, 3}));
}
