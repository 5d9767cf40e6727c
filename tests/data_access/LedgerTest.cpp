/*
 * Drives the account ledger, in which each movement is a detail row and an outgoing one also has
 * shares naming the deposit that pays them. A deposit pays waiting shares in key order, which
 * lowers its own surplus, moves part of its fund money onto the share and then changes the
 * balances on the account row. Cancelling runs the same path backwards. The helpers write rows
 * with plain SQL, so no share is paid and no balance refreshed until a test calls the data access
 * object.
 */
#include "DaoFixture.h"

#include "core/tools/Exceptions.h"

using namespace quellix;
using namespace quellix::test;

// A member account with its details and shares, built row by row so each
// test shows the ledger state it starts from.
class LedgerTest : public DaoTest
{
protected:
    // The other start amounts are 0, so a balance comes from the start money and the details
    // alone. The card key matters for the tests of kind 1, whose balance check involves the linked
    // card.
    int account(int kind, double startMoney = 0, int cardId = 0)
    {
        return insert(QStringLiteral("insert into Member_Account (intType, intMemberCardID, decStartMoney, intStartTime, "
                                     "decStartTime, decStartFundMoney) values (?, ?, ?, 0, 0, 0)"),
                      {kind, cardId, startMoney});
    }
    // A deposit written directly, without paying any waiting share.
    int deposit(int accountId, double money, double fund, double surplus)
    {
        // The columns name the surplus before the fund money, while the parameters come in the
        // opposite order, so the value list swaps the last two.
        return insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, decAccountMoney, "
                                     "decSurplus, decFundMoney) values (?, 1, 1, ?, ?, ?)"),
                      {accountId, money, surplus, fund});
    }
    // An outgoing detail with one unpaid share of its whole amount.
    int consumption(int accountId, double money, int dataType = 3)
    {
        // The detail goes in first because its share needs the new key. Property -1 marks money
        // going out, and leaving the payer column unset is what makes the share wait for a
        // deposit.
        const int id = insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, "
                                             "decAccountMoney) values (?, ?, -1, ?)"),
                              {accountId, dataType, money});
        insert(QStringLiteral("insert into Member_AccountPayMoneyDetails (intADID, decMoney) values (?, ?)"), {id, money});
        return id;
    }
    double num(const QString &sql, const QVariantList &values = {})
    {
        // A null or a missing row also converts to 0, so an expected 0 does not prove that a zero
        // was stored.
        return m_db->scalar(sql, values).toDouble();
    }
    // The shares of a detail as "money@payer" in key order (payer 0 = unpaid).
    QStringList shares(int detailId)
    {
        // The part after the slash is the fund money of the share: "30@7/24" is 30 paid by detail
        // 7, of which 24 is fund money. Key order matters, since a split share gives two entries.
        QStringList out;
        QSqlQuery q = m_db->query(QStringLiteral("select decMoney, ifnull(intPayADID,0), ifnull(decFundMoney,0) from "
                                                 "Member_AccountPayMoneyDetails where intADID=? order by intID"),
                                  {detailId});
        while (q.next())
            out << QStringLiteral("%1@%2/%3").arg(q.value(0).toDouble()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
        return out;
    }
};

TEST_F(LedgerTest, AMoneyDepositStoresItsAmountsAndTheBalances)
{
    const int acc = account(4);
    // The arguments after the account are count, money, fund money and operation key. No share is
    // waiting here, so the surplus stays at the full 100.
    const int id = m_dao->AccountDeposit(acc, 0, 100, 80, QStringLiteral("B001"));
    QSqlQuery q = m_db->query(QStringLiteral("select intDataType, vhrOPType, vhrOPKey, intProperty, decAccountMoney, decSurplus, "
                                             "decFundMoney, dtmOPDateTime, vhrOPMan, intAccountTime from Member_AccountDetail "
                                             "where intID=?"),
                              {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), text("账户充值"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("B001"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 100);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 100);
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 80);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("2026-01-31 10:00:00"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("-"));
    // The count column must stay null, not 0, for a money deposit.
    EXPECT_TRUE(q.value(9).isNull());
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decFundSurplus from Member_Account where intID=?"), {acc}), 80);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intTimeSurplus from Member_Account where intID=?"), {acc}).toInt(), 0);
}

TEST_F(LedgerTest, ADepositPaysTheShareThatWasWaiting)
{
    const int acc = account(4);
    const int out = consumption(acc, 30);
    const int dep = m_dao->AccountDeposit(acc, 0, 100, 80, QStringLiteral("B001"));
    // The share takes fund money in the deposit's own proportion: 80 / 100 * 30 = 24. That leaves
    // 100 - 30 = 70 in money and 80 - 24 = 56 in fund money.
    EXPECT_EQ(shares(out), QStringList{QStringLiteral("30@%1/24").arg(dep)});
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 70);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decFundMoney from Member_AccountDetail where intID=?"), {out}), 24);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decFundSurplus from Member_Account where intID=?"), {acc}), 56);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 70);
}

TEST_F(LedgerTest, SharesArePaidOldestFirstAndTheRestStaysUnpaid)
{
    const int acc = account(4);
    const int first = consumption(acc, 50);
    const int second = consumption(acc, 40);
    const int dep = m_dao->AccountDeposit(acc, 0, 60, 60, QString());
    EXPECT_EQ(shares(first), QStringList{QStringLiteral("50@%1/50").arg(dep)});
    // After 50 for the first share only 10 of the 60 is left, so the share of 40 is split into a
    // paid row of 10 and an unpaid row of 30. Both rows together must still make 40.
    EXPECT_EQ(shares(second), (QStringList{QStringLiteral("10@%1/10").arg(dep), QStringLiteral("30@0/0")}));
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 0);
}

TEST_F(LedgerTest, ADepositThatPaysAShareExactlyLeavesNoShareOfNothing)
{
    const int acc = account(4);
    const int first = consumption(acc, 50);
    const int second = consumption(acc, 40);
    // The first deposit equals the first share to the cent. Splitting without a check for an empty
    // rest would leave a share of 0 behind, which the count below looks for.
    const int d1 = deposit(acc, 50, 50, 50);
    const int d2 = deposit(acc, 100, 100, 100);
    m_dao->ReallocateAccountPayments(acc);
    EXPECT_EQ(shares(first), QStringList{QStringLiteral("50@%1/50").arg(d1)});
    // The second share starts on the next deposit, which keeps 100 - 40 = 60.
    EXPECT_EQ(shares(second), QStringList{QStringLiteral("40@%1/40").arg(d2)});
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails"), QStringLiteral("ifnull(decMoney,0)=0")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {d2}), 60);
}

TEST_F(LedgerTest, SharesNoDepositReachesKeepTheirPlaceInTheQueue)
{
    const int acc = account(4);
    consumption(acc, 50);
    consumption(acc, 40);
    // Shares are paid in key order, so the keys are the queue. Deleting and rewriting an unpaid
    // share would give it a new key and could move it behind younger ones.
    const QString keys = QStringLiteral("select group_concat(intID) from Member_AccountPayMoneyDetails order by intID");
    const QString before = m_db->scalar(keys).toString();
    m_dao->ReallocateAccountPayments(acc);
    EXPECT_EQ(m_db->scalar(keys).toString(), before);
}

TEST_F(LedgerTest, ACountDepositSetsOnlyTheCountColumns)
{
    const int acc = account(6);
    // Here the count is 5 and the money 0, so the money columns of the detail stay null while the
    // fund money of 50 still reaches the account balance.
    const int id = m_dao->AccountDeposit(acc, 5, 0, 50, QString());
    QSqlQuery q = m_db->query(QStringLiteral("select intAccountTime, intTimeSurplus, decAccountMoney, decSurplus from "
                                             "Member_AccountDetail where intID=?"),
                              {id});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 5);
    EXPECT_EQ(q.value(1).toInt(), 5);
    EXPECT_TRUE(q.value(2).isNull());
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intTimeSurplus from Member_Account where intID=?"), {acc}).toInt(), 5);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decFundSurplus from Member_Account where intID=?"), {acc}), 50);
}

TEST_F(LedgerTest, AFailingDepositLeavesNothingBehind)
{
    // A count share cannot be paid by a money deposit: the deposit is undone.
    const int acc = account(4);
    // This outgoing detail carries a count of 2 and no money, and so does its share, which makes
    // the payment fail after the deposit has begun.
    const int out = insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, "
                                          "intAccountTime) values (?, 3, -1, 2)"),
                           {acc});
    insert(QStringLiteral("insert into Member_AccountPayMoneyDetails (intADID, intTime) values (?, 2)"), {out});
    EXPECT_THROW(m_dao->AccountDeposit(acc, 0, 100, 100, QString()), Exception);
    // The one detail left is the outgoing row from the setup, so the deposit row itself was rolled
    // back.
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 1);
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails")), 1);
    // The transaction must be closed after the failure too, or later calls on the same object
    // would run inside it.
    EXPECT_FALSE(m_dao->InOwnTrans());
}

TEST_F(LedgerTest, MoneyBalancesRoundHalvesToTheEvenCent)
{
    // The start money of an account without details, and the balance expected after rounding to
    // cents.
    struct Case
    {
        double start;
        double rounded;
    };
    // These values are exact in binary, so they are true halves and not near misses. 2.125 goes
    // down to 2.12 because 2 is even, where rounding halves up would give 2.13; 2.375 goes up to
    // 2.38 because 7 is odd.
    for (const Case &c : {Case{2.125, 2.12}, Case{2.375, 2.38}, Case{-2.125, -2.12}}) {
        const int acc = account(4, c.start);
        m_dao->RefreshAccountSurplus(acc, 1);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), c.rounded)
            << c.start;
        // This variant stores the balance unrounded, so the third decimal comes back.
        m_dao->RefreshAccountSurplusDec(acc);
        EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), c.start);
    }
}

TEST_F(LedgerTest, BalancesOfAMissingAccountAreZeroAndNothingIsStored)
{
    // Starting at -1 shows that the call sets the fund output to 0 even when there is no account.
    double fund = -1;
    EXPECT_DOUBLE_EQ(m_dao->GetMoneyAccountBalance(99, fund), 0);
    EXPECT_DOUBLE_EQ(fund, 0);
    EXPECT_EQ(m_dao->GetTimeAccountBalance(99, fund), 0);
    // Refreshing an account that does not exist must neither throw nor create the row.
    EXPECT_NO_THROW(m_dao->RefreshAccountSurplus(99, 3));
    EXPECT_EQ(count(QStringLiteral("Member_Account")), 0);
}

TEST_F(LedgerTest, AMembersCreditAccountIsCreatedOnce)
{
    insert(QStringLiteral("insert into Member_Info (intID, vhrName) values (5, 'Lin')"), {});
    const int acc = m_dao->GetMemberCreditAccountId(5);
    EXPECT_GT(acc, 0);
    // The second call must find the account made by the first one; a new row on each call would
    // scatter the member's credit.
    EXPECT_EQ(m_dao->GetMemberCreditAccountId(5), acc);
    EXPECT_EQ(count(QStringLiteral("Member_Account"),
                    QStringLiteral("intType=2 and intMemberID=5 and vhrMemberCardNO='MemberCredit'")),
              1);
    // The new account key is also written back to the member row.
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intMemberCreditAccountID from Member_Info where intID=5")).toInt(), acc);
    // A member not copied here yet still gets one.
    EXPECT_GT(m_dao->GetMemberCreditAccountId(6), acc);
    EXPECT_EQ(count(QStringLiteral("Member_Account")), 2);
}

TEST_F(LedgerTest, ForcedCancelOfAnUntouchedDepositRemovesIt)
{
    const int acc = account(4);
    m_dao->AccountDeposit(acc, 0, 100, 100, QString());
    const int second = m_dao->AccountDeposit(acc, 0, 50, 50, QString());
    // With true the call only checks, so both deposits are still there afterwards; false carries
    // out the removal.
    m_dao->ForceCancelAccountDetail(second, true);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 2);
    m_dao->ForceCancelAccountDetail(second, false);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 1);
    // The balance is worked out again after the removal: 150 - 50 = 100.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 100);
}

TEST_F(LedgerTest, ForcedCancelOfAUsedDepositIsRefused)
{
    const int acc = account(4);
    consumption(acc, 30);
    // The waiting share takes 30 from this deposit at once. Removing the deposit would leave that
    // share pointing to a payer that is gone.
    const int dep = m_dao->AccountDeposit(acc, 0, 100, 100, QString());
    expectRaises([&] { m_dao->ForceCancelAccountDetail(dep, false); }, text("暂不支持取消已消费的充值明细"));
    // The stored balance is put below the deposit's 100, so the checking call has to refuse
    // because of the balance.
    m_db->exec(QStringLiteral("update Member_Account set decMoneySurplus=10 where intID=?"), {acc});
    expectRaises([&] { m_dao->ForceCancelAccountDetail(dep, true); }, text("账户余额不足，不能取消该明细"));
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 2);
}

TEST_F(LedgerTest, ForcedCancelOfAConsumptionGivesItsSharesBack)
{
    const int acc = account(5);
    const int out = consumption(acc, 30);
    const int dep = m_dao->AccountDeposit(acc, 0, 100, 80, QString());
    // Makes sure the share was really paid, otherwise the surplus of 100 expected below would
    // prove nothing.
    ASSERT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 70);
    m_dao->ForceCancelAccountDetail(out, false);
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails")), 0);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail"), QStringLiteral("intID=%1").arg(out)), 0);
    // The 30 goes back to the deposit it came from, 70 + 30 = 100, and the fund balance returns
    // from 56 to 80.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 100);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decFundSurplus from Member_Account where intID=?"), {acc}), 80);
}

TEST_F(LedgerTest, ForcedCancelChecksTheKindOfMovement)
{
    const int acc = account(5);
    // Data type 5 is not one the forced cancel handles, so it must refuse instead of deleting the
    // row.
    const int odd = insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, "
                                          "decAccountMoney) values (?, 5, -1, 3)"),
                           {acc});
    expectRaises([&] { m_dao->ForceCancelAccountDetail(odd, false); }, text("未知账户明细种类"));

    const int cancelled = consumption(acc, 10);
    // A row of type 4 whose intRefID points to a detail marks that detail as cancelled already.
    insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, intRefID) "
                          "values (?, 4, 1, ?)"),
           {acc, cancelled});
    expectRaises([&] { m_dao->ForceCancelAccountDetail(cancelled, false); }, text("该明细不能被取消"));
    // An unknown detail key is passed over without an error, unlike in CancelTimeConsume.
    EXPECT_NO_THROW(m_dao->ForceCancelAccountDetail(9999, false));
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 3);
}

TEST_F(LedgerTest, ForcedCancelOnAnOlderCardAccountChecksTheBalance)
{
    const int moneyCard = insert(QStringLiteral("insert into Member_CardInfo (intSaleType, intTime) values (1, 0)"), {});
    const int acc = account(1, 0, moneyCard);
    const int dep = deposit(acc, 100, 100, 100);
    // This outgoing row has no share, so the deposit still shows its whole surplus. The refusal
    // must therefore come from the balance, 100 - 80 = 20, which is less than 100.
    insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, decAccountMoney) "
                          "values (?, 3, -1, 80)"),
           {acc});
    expectRaises([&] { m_dao->ForceCancelAccountDetail(dep, false); },
                 text("当前余额(或余次)小于要取消的充值(或充次)，无法取消"));

    // A counted-item card keeps its counts on the card row.
    const int countCard = insert(QStringLiteral("insert into Member_CardInfo (intSaleType, intTime) values (2, 3)"), {});
    const int acc2 = account(1, 0, countCard);
    const int dep2 = insert(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, intProperty, "
                                           "intAccountTime) values (?, 1, 1, 5)"),
                            {acc2});
    expectRaises([&] { m_dao->ForceCancelAccountDetail(dep2, false); },
                 text("当前余额(或余次)小于要取消的充值(或充次)，无法取消"));
    m_db->exec(QStringLiteral("update Member_CardInfo set intTime=10 where intID=?"), {countCard});
    m_dao->ForceCancelAccountDetail(dep2, false);
    EXPECT_EQ(m_db->scalar(QStringLiteral("select intTime from Member_CardInfo where intID=?"), {countCard}).toInt(), 5);
}

TEST_F(LedgerTest, CancellingAConsumptionWritesACancellationRow)
{
    const int acc = account(4);
    const int out = consumption(acc, 30);
    const int dep = m_dao->AccountDeposit(acc, 0, 100, 80, QString());
    // The clock moves on after the deposit, so the cancellation row shows whether it took the time
    // of the cancel or that of the consumption.
    m_common.now = QDateTime(QDate(2026, 2, 1), QTime(9, 0));
    m_dao->CancelTimeConsume(out);
    // The shares are removed, but unlike after a forced cancel the consumption row stays, and a
    // new row refers to it through intRefID.
    EXPECT_EQ(count(QStringLiteral("Member_AccountPayMoneyDetails")), 0);
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 100);
    QSqlQuery q = m_db->query(QStringLiteral("select intDataType, vhrOPType, intProperty, decAccountMoney, decFundMoney, "
                                             "dtmOPDateTime, vhrOPMan from Member_AccountDetail where intRefID=?"),
                              {out});
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toString(), text("消费取消"));
    EXPECT_EQ(q.value(2).toInt(), 1);
    // The cancellation brings back the amounts of the consumption as incoming ones: 30 in money
    // and 80 / 100 * 30 = 24 in fund money.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 30);
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 24);
    EXPECT_EQ(q.value(5).toString(), QStringLiteral("2026-02-01 09:00:00"));
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("-"));
    // Ends the select so that its statement is not left active while the next calls write to the
    // same database.
    q.finish();
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decMoneySurplus from Member_Account where intID=?"), {acc}), 100);

    expectRaises([&] { m_dao->CancelTimeConsume(out); }, text("消费明细不存在或已取消"));
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail")), 3);
    // A second cancel that got through would give the 30 back twice and lift the surplus to 130.
    EXPECT_DOUBLE_EQ(num(QStringLiteral("select decSurplus from Member_AccountDetail where intID=?"), {dep}), 100);
}

TEST_F(LedgerTest, CancellingAListReportsEveryFailureAndCancelsTheRest)
{
    const int acc = account(4);
    const int a = consumption(acc, 10);
    const int c = consumption(acc, 20);
    // Good and unknown keys alternate, so stopping at the first failure would miss both the second
    // consumption and the second error.
    const QStringList list{QStringLiteral("DetailID=%1;OperateKind=1").arg(a), QStringLiteral("DetailID=777;OperateKind=1"),
                           QStringLiteral("DetailID=%1;OperateKind=1").arg(c), QStringLiteral("DetailID=888;OperateKind=1")};
    try {
        m_dao->CancelAccountDetails(list);
        // Reached only if nothing was thrown; without it the test would pass when the errors are
        // swallowed.
        FAIL() << "the failures were not reported";
    } catch (const Exception &e) {
        // The errors come as one exception with a line per failed key, in list order.
        EXPECT_EQ(e.message(), QStringLiteral("777: %1\n888: %1").arg(text("消费明细不存在或已取消")));
    }
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail"), QStringLiteral("intDataType=4")), 2);
    EXPECT_EQ(count(QStringLiteral("Member_AccountDetail"), QStringLiteral("intRefID in (%1, %2)").arg(a).arg(c)), 2);
    EXPECT_NO_THROW(m_dao->CancelAccountDetails({}));
}
