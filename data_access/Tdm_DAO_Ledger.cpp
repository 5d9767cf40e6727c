// The local member-account ledger: credit accounts, deposits, the first-in
// first-out payment of outgoing shares by deposits, the stored balances and
// the two ways of taking a movement back.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSet>

#include <vector>

namespace quellix {

namespace {

// Keeps a member account's movements as detail rows, records which deposit paid which share of an
// outgoing detail, and stores the resulting balances on the account row. A deposit is inserted
// with its whole amount unspent, then ReallocateAccountPayments lets it pay waiting shares, and a
// refresh sums the details into Member_Account. Cancelling runs the other way: shares go back to
// their deposits, the detail is deleted or offset by a new row, and the balances are refreshed.
// The refresh has to come last, because the paid-money balance is worked out from the unspent
// amounts the earlier steps change.
const QString kDash = QStringLiteral("-");

// The money and paid-money sums of an account, from its opening values and
// its details; a null anywhere counts 0.
const QString kSurplusMoneySql = QStringLiteral(
    "select a.decStartMoney, "
    "(select sum(d.intProperty * d.decAccountMoney) from Member_AccountDetail d where d.intAccountID=a.intID) as decMoney, "
    "a.decStartFundMoney, "
    "(select sum(iif(ifnull(d.decAccountMoney,0)=0, 0, d.decFundMoney * d.decSurplus / d.decAccountMoney)) "
    " from Member_AccountDetail d where (d.intAccountID=a.intID) and (d.intDataType=1)) as decFundMoney "
    "from Member_Account a where a.intID=@intAccountID");

// The counterpart in whole counts. The product stands before the division on purpose: 50 paid for
// 10 counts with 3 left gives 50 * 3 / 10 = 15, while 3 / 10 taken first would be 0 where the
// database divides integers as integers.
const QString kSurplusTimeSql = QStringLiteral(
    "select a.intStartTime, "
    "(select sum(d.intProperty * d.intAccountTime) from Member_AccountDetail d where d.intAccountID=a.intID) as intTime, "
    "a.decStartFundMoney, "
    "(select sum(iif(ifnull(d.intAccountTime,0)=0, 0, d.decFundMoney * d.intTimeSurplus / d.intAccountTime)) "
    " from Member_AccountDetail d where (d.intAccountID=a.intID) and (d.intDataType=1)) as decFundMoney "
    "from Member_Account a where a.intID=@intAccountID");

// Money and decimal counts in one row. The paid money comes twice, by unspent money and by unspent
// counts, and GetAccountSurplus picks one. It reads the columns by position, so their order must
// not change without it.
const QString kSurplusSql = QStringLiteral(
    "select a.decStartMoney, "
    "(select sum(d.intProperty * d.decAccountMoney) from Member_AccountDetail d where d.intAccountID=a.intID) as decMoney, "
    "a.decStartTime, "
    "(select sum(d.intProperty * d.decAccountTime) from Member_AccountDetail d where d.intAccountID=a.intID) as decTime, "
    "a.decStartFundMoney, "
    "(select sum(iif(ifnull(d.decAccountMoney,0)=0, 0, d.decFundMoney * d.decSurplus / d.decAccountMoney)) "
    " from Member_AccountDetail d where (d.intAccountID=a.intID) and (d.intDataType=1)) as decFundMoney, "
    "(select sum(iif(ifnull(d.decAccountTime,0)=0, 0, d.decFundMoney * d.decTimeSurplus / d.decAccountTime)) "
    " from Member_AccountDetail d where (d.intAccountID=a.intID) and (d.intDataType=1)) as decFundMoney2 "
    "from Member_Account a where a.intID=@intAccountID");

// The columns of the balance queries, 0 for null or a missing account.
struct Sums
{
    // Seven is the width of kSurplusSql; the two other queries fill the first four. readSums
    // writes as many entries as its caller names, so a wider query needs a longer array.
    double v[7] = {0, 0, 0, 0, 0, 0, 0};
};

// One unpaid share of an outgoing detail as the re-allocation walks it.
struct Share
{
    int id = 0;
    int detailId = 0;
    // A share is in money or in counts; the column not used is null in the table and arrives here
    // as 0.
    double money = 0;
    int time = 0;
    double fundMoney = 0;
    // What deposits have paid so far in this run. It is not read from the table and starts at 0
    // for every share.
    double payMoney = 0;
    int payTime = 0;
    // The kind follows from the amount: any positive money makes it a money share, otherwise its
    // counts are used.
    bool isMoney() const { return money > 0; }
    // A money share of 50 with payMoney 10 has 40 to go. Counts are widened to double so that the
    // walk can treat both kinds alike.
    double rest() const { return isMoney() ? money - payMoney : double(time - payTime); }
    // Tells a share that was partly paid, and so must be rewritten, from one that no deposit
    // reached.
    bool touched() const { return payMoney > 0 || payTime > 0; }
};

// A deposit that can still pay. Its unspent amounts are worked down in memory during the walk and
// written back afterwards.
struct Deposit
{
    int id = 0;
    double surplus = 0;
    int timeSurplus = 0;
    // The original size of the deposit, not what is left of it; paidMoney divides by it to spread
    // fundMoney evenly over the whole deposit.
    double accountMoney = 0;
    int accountTime = 0;
    double fundMoney = 0;
    // Set when the walk took something, so that untouched deposits cost no update.
    bool changed = false;
};

// A part of a share as it will be written: paid by `payId`, or unpaid.
struct Part
{
    int shareId = 0;
    int detailId = 0;
    // 0 marks the unpaid rest of a share and is written as null, which the next run's query
    // accepts as waiting.
    int payId = 0;
    bool isMoney = true;
    // Money or a number of counts, depending on isMoney; it decides which of the two columns is
    // filled on writing.
    double amount = 0;
    double fundMoney = 0;
};

} // namespace

// ---------------------------------------------------------------------------
// Balances

namespace {

// Runs one of the three balance queries for an account. The caller passes the number of columns it
// expects, 4 or 7, and adds opening values and sums itself.
Sums readSums(Tdm_DAO &dao, const QString &sql, int accountId, int columns)
{
    Sums sums;
    DaoStatement &s = dao.Statement(sql);
    Tdm_DAO::SetParam(s, QStringLiteral("intAccountID"), accountId);
    DaoCursor c = s.open();
    // An account that does not exist yields no row, and the sums keep their zeros instead of
    // raising an error.
    if (c.next())
        for (int k = 0; k < columns; ++k)
            sums.v[k] = c.value(k).toDouble();
    return sums;
}

} // namespace

// Adds the opening values to the sums of the details. intProperty carries the sign of a movement.
// The paid money counts deposits by their unspent part: 100 deposited for 80 paid, with 25
// unspent, adds 80 * 25 / 100 = 20. decSurplus must therefore be up to date before this is called.
double Tdm_DAO::GetMoneyAccountBalance(int accountId, double &fundBalance)
{
    const Sums s = readSums(*this, kSurplusMoneySql, accountId, 4);
    fundBalance = Money::round(s.v[2] + s.v[3]);
    return Money::round(s.v[0] + s.v[1]);
}

// Same sums for an account kept in whole counts. They are read as doubles, so the total is rounded
// to the nearest integer rather than cut off.
int Tdm_DAO::GetTimeAccountBalance(int accountId, double &fundBalance)
{
    const Sums s = readSums(*this, kSurplusTimeSql, accountId, 4);
    fundBalance = Money::round(s.v[2] + s.v[3]);
    return int(qRound64(s.v[0] + s.v[1]));
}

// Works from decimal counts and hands back all three values unrounded, unlike the two methods
// above. The paid money is taken by counts as soon as the sum of the count movements differs from
// 0, and by money otherwise.
void Tdm_DAO::GetAccountSurplus(int accountId, double &money, double &times, double &fundBalance)
{
    const Sums s = readSums(*this, kSurplusSql, accountId, 7);
    money = s.v[0] + s.v[1];
    times = s.v[2] + s.v[3];
    // A count account's paid money follows its counts, a money account's
    // its money.
    fundBalance = s.v[4] + (s.v[3] != 0 ? s.v[6] : s.v[5]);
}

// Recomputes the balances from the details and stores them on the account row, so it can be
// repeated without adding anything twice. kind 1 works out money, 2 counts, any other value both.
void Tdm_DAO::RefreshAccountSurplus(int accountId, int kind)
{
    double money = 0;
    int times = 0;
    double fund = 0;
    if (kind == 1) {
        money = GetMoneyAccountBalance(accountId, fund);
    } else if (kind == 2) {
        times = GetTimeAccountBalance(accountId, fund);
    } else {
        double moneyFund = 0;
        double timeFund = 0;
        money = GetMoneyAccountBalance(accountId, moneyFund);
        times = GetTimeAccountBalance(accountId, timeFund);
        // The two paid-money sums are not added: 20 and 12 give 20, -5 and 12 give 12, and two
        // values of 0 or below give 0.
        fund = moneyFund > 0 ? moneyFund : (timeFund > 0 ? timeFund : 0);
    }
    // Both balance columns are written whatever the kind, so kind 1 sets the counts to 0 and kind
    // 2 the money.
    execWith(QStringLiteral("update Member_Account set decMoneySurplus=:decMoneySurplus, intTimeSurplus=:intTimeSurplus, "
                            "decFundSurplus=:decFundSurplus where intID=:intID"),
             {{QStringLiteral("decMoneySurplus"), money},
              {QStringLiteral("intTimeSurplus"), times},
              {QStringLiteral("decFundSurplus"), fund},
              {QStringLiteral("intID"), accountId}});
}

// The variant for decimal counts: it fills decTimeSurplus and leaves intTimeSurplus alone. The
// cancelling methods use this one, AccountDeposit the other.
void Tdm_DAO::RefreshAccountSurplusDec(int accountId)
{
    double money = 0;
    double times = 0;
    double fund = 0;
    GetAccountSurplus(accountId, money, times, fund);
    execWith(QStringLiteral("update Member_Account set decMoneySurplus=:decMoneySurplus, decTimeSurplus=:decTimeSurplus, "
                            "decFundSurplus=:decFundSurplus where intID=:intID"),
             {{QStringLiteral("decMoneySurplus"), money},
              {QStringLiteral("decTimeSurplus"), times},
              {QStringLiteral("decFundSurplus"), fund},
              {QStringLiteral("intID"), accountId}});
}

// ---------------------------------------------------------------------------
// Credit account and deposits

int Tdm_DAO::GetMemberCreditAccountId(int memberId)
{
    // Type 2 marks the credit account here. Should a member have several, the one with the lowest
    // id is taken, so repeated calls agree.
    const int found = scalarWith(QStringLiteral("select intID from Member_Account where (intType=:intType) and "
                                                "(intMemberID=:intMemberID) order by intID limit 1"),
                                 {{QStringLiteral("intType"), 2}, {QStringLiteral("intMemberID"), memberId}}, 0)
                          .toInt();
    if (found > 0)
        return found;
    int accountId = 0;
    // The new account and the member's link to it belong together; the transaction keeps one from
    // being stored without the other.
    RunInOwnTrans([&] {
        execWith(QStringLiteral("insert into Member_Account (intType, intMemberID, vhrMemberCardNO) "
                                "values (:intType, :intMemberID, :vhrMemberCardNO)"),
                 {{QStringLiteral("intType"), 2},
                  {QStringLiteral("intMemberID"), memberId},
                  {QStringLiteral("vhrMemberCardNO"), QStringLiteral("MemberCredit")}});
        // Has to be read straight after the insert, as a later insert on the same connection would
        // replace it.
        accountId = int(m_db->lastInsertId());
        // A member not copied to this shop yet still gets the account.
        execWith(QStringLiteral("update Member_Info set intMemberCreditAccountID=:intAccountID where intID=:intMemberID"),
                 {{QStringLiteral("intAccountID"), accountId}, {QStringLiteral("intMemberID"), memberId}});
    });
    return accountId;
}

// Books a deposit and returns the id of its detail row. The payments and the balances are brought
// up to date in the same transaction.
int Tdm_DAO::AccountDeposit(int accountId, int times, double money, double fundMoney, const QString &opKey)
{
    // Positive money makes it a money deposit and times is then ignored; with money 0 and times 10
    // it becomes a deposit of ten counts.
    const bool isMoney = money > 0;
    int detailId = 0;
    RunInOwnTrans([&] {
        // Type 1 is a deposit and property 1 lets it count as an addition. Nothing is spent yet,
        // so the unspent amount equals the whole; the columns of the other kind stay null.
        execWith(QStringLiteral(
                     "insert into Member_AccountDetail (intAccountID, intDataType, vhrOPType, vhrOPKey, intProperty, "
                     "decAccountMoney, decSurplus, intAccountTime, intTimeSurplus, decFundMoney, dtmOPDateTime, vhrOPMan) "
                     "values (:intAccountID, 1, :vhrOPType, :vhrOPKey, 1, :decAccountMoney, :decSurplus, "
                     ":intAccountTime, :intTimeSurplus, :decFundMoney, :dtmOPDateTime, :vhrOPMan)"),
                 {{QStringLiteral("intAccountID"), accountId},
                  {QStringLiteral("vhrOPType"), QString::fromUtf8("账户充值")},
                  {QStringLiteral("vhrOPKey"), opKey},
                  {QStringLiteral("decAccountMoney"), isMoney ? QVariant(money) : QVariant()},
                  {QStringLiteral("decSurplus"), isMoney ? QVariant(money) : QVariant()},
                  {QStringLiteral("intAccountTime"), isMoney ? QVariant() : QVariant(times)},
                  {QStringLiteral("intTimeSurplus"), isMoney ? QVariant() : QVariant(times)},
                  {QStringLiteral("decFundMoney"), fundMoney},
                  {QStringLiteral("dtmOPDateTime"), m_common->GetNow()},
                  {QStringLiteral("vhrOPMan"), kDash}});
        // Taken before the re-allocation, whose own inserts would change the last insert id.
        detailId = int(m_db->lastInsertId());
        // The new deposit may pay shares that were waiting for money.
        ReallocateAccountPayments(accountId);
        // After the re-allocation, because the paid-money balance depends on the unspent amounts
        // it has just lowered.
        RefreshAccountSurplus(accountId, isMoney ? 1 : 2);
    });
    return detailId;
}

// ---------------------------------------------------------------------------
// First in, first out

void Tdm_DAO::ReallocateAccountPayments(int accountId)
{
    // Works in three stages: load the unpaid shares and the deposits with something left, match
    // them in memory, then write the outcome. AccountDeposit calls this inside a transaction of
    // its own, so RunInOwnTrans has to cope with being nested.
    RunInOwnTrans([&] {
        std::vector<Share> shares;
        {
            // Unpaid means intPayADID is null or 0. The order by id puts the oldest share first,
            // which is what makes the payment first in, first out. The enclosing block ends the
            // cursor's life before the same table is written.
            DaoCursor c = openWith(
                QStringLiteral("select a.intID, a.intADID, a.decMoney, a.intTime, a.decFundMoney "
                               "from Member_AccountPayMoneyDetails a left join Member_AccountDetail b on a.intADID=b.intID "
                               "where (b.intAccountID=:intAccountID) and (ifnull(a.intPayADID,0)=0) order by a.intID"),
                {{QStringLiteral("intAccountID"), accountId}});
            while (c.next()) {
                Share s;
                s.id = c.value(0).toInt();
                s.detailId = c.value(1).toInt();
                s.money = c.value(2).toDouble();
                s.time = c.value(3).toInt();
                s.fundMoney = c.value(4).toDouble();
                shares.push_back(s);
            }
        }
        // Nothing waits for payment, so the deposits are not even read; this leaves the lambda
        // with nothing changed.
        if (shares.empty())
            return;
        std::vector<Deposit> deposits;
        {
            DaoCursor c = openWith(QStringLiteral("select intID, decSurplus, intTimeSurplus, decAccountMoney, intAccountTime, "
                                                  "decFundMoney from Member_AccountDetail where (intAccountID=:intAccountID) "
                                                  "and (intDataType in (1)) and (decSurplus>0) order by intID"),
                                   {{QStringLiteral("intAccountID"), accountId}});
            while (c.next()) {
                Deposit d;
                d.id = c.value(0).toInt();
                d.surplus = c.value(1).toDouble();
                d.timeSurplus = c.value(2).toInt();
                d.accountMoney = c.value(3).toDouble();
                d.accountTime = c.value(4).toInt();
                d.fundMoney = c.value(5).toDouble();
                deposits.push_back(d);
            }
        }

        // The paid money a deposit hands on with `amount` of itself.
        auto paidMoney = [](const Deposit &d, bool isMoney, double amount) {
            // A deposit of 200 for which 150 was paid hands on 150 * 50 / 200 = 37.5 with 50 of
            // itself. A size of 0 gives 0 instead of a division by zero.
            const double whole = isMoney ? d.accountMoney : double(d.accountTime);
            return whole > 0 ? d.fundMoney * amount / whole : 0.0;
        };

        std::vector<Part> parts;
        std::size_t i = 0;
        std::size_t j = 0;
        // Two positions move forward, one over the shares and one over the deposits. Shares of 30
        // and 50 with deposits of 40 and 25: the first deposit pays 30 and then 10, the second
        // pays 25, and 15 of the second share is left over. Every turn moves at least one
        // position, so the loop ends.
        while (i < shares.size() && j < deposits.size()) {
            // References, so that what is paid here is still deducted on the next turn; neither
            // vector may grow while the loop runs.
            Share &s = shares[i];
            Deposit &d = deposits[j];
            const bool isMoney = s.isMoney();
            // A count share can only be paid by a deposit of counts; an account
            // mixing the two is not made by this system.
            if (!isMoney && d.accountTime <= 0)
                throw Exception(QString::fromUtf8("计次消费不能由金额充值支付"));
            const double rest = s.rest();
            const double remaining = isMoney ? d.surplus : double(d.timeSurplus);
            // The deposit covers the rest with something to spare: the share is finished and the
            // deposit stays current for the next one. An exact match goes to the other branch,
            // where the deposit is used up as well.
            if (remaining > rest) {
                // The share's own paid amounts are not raised here, since the walk moves past it
                // and does not ask for its rest again.
                parts.push_back(Part{s.id, s.detailId, d.id, isMoney, rest, paidMoney(d, isMoney, rest)});
                if (isMoney)
                    d.surplus -= rest;
                else
                    d.timeSurplus -= int(rest);
                d.changed = true;
                ++i;
            } else {
                // The deposit gives all it has left. Raising payMoney or payTime makes rest()
                // smaller, so the next deposit is asked for the remainder only.
                parts.push_back(Part{s.id, s.detailId, d.id, isMoney, remaining, paidMoney(d, isMoney, remaining)});
                if (isMoney) {
                    s.payMoney += remaining;
                    d.surplus = 0;
                } else {
                    s.payTime += int(remaining);
                    d.timeSurplus = 0;
                }
                d.changed = true;
                ++j;
                // A deposit that pays exactly the rest finishes the share too;
                // otherwise the next deposit would add a share of nothing.
                if (s.rest() <= 0)
                    ++i;
            }
        }
        // Deposits ran out inside a share: its rest stays unpaid. A share no
        // deposit reached stays as it is, keeping its place in the queue.
        if (i < shares.size() && shares[i].touched() && shares[i].rest() > 0)
            parts.push_back(Part{shares[i].id, shares[i].detailId, 0, shares[i].isMoney(), shares[i].rest(), 0});

        // The unspent amounts worked out in memory are now stored. The count column of a money
        // deposit is written as null, not 0.
        for (const Deposit &d : deposits) {
            if (!d.changed)
                continue;
            execWith(QStringLiteral("update Member_AccountDetail set decSurplus=:decSurplus, intTimeSurplus=:intTimeSurplus "
                                    "where intID=:intID"),
                     {{QStringLiteral("decSurplus"), d.surplus},
                      {QStringLiteral("intTimeSurplus"), d.accountTime > 0 ? QVariant(d.timeSurplus) : QVariant()},
                      {QStringLiteral("intID"), d.id}});
        }

        // A share paid by several deposits appears in several parts; the set makes sure its old
        // row is deleted once, ahead of its first new part.
        QSet<int> removed;
        // Net change of paid money for each outgoing detail, gathered over all its shares so that
        // the detail is updated once.
        QHash<int, double> fundChange;
        for (const Part &p : parts) {
            if (!removed.contains(p.shareId)) {
                removed.insert(p.shareId);
                // The old row is replaced by its parts, and the paid money it carried is taken off
                // first, or it would be counted again with the new parts. A share that had none
                // and gets parts with 7.5 and 15 changes its detail by 22.5.
                DeleteRecordByKey(QStringLiteral("Member_AccountPayMoneyDetails"), QStringLiteral("intID"), p.shareId);
                for (const Share &s : shares)
                    if (s.id == p.shareId && s.fundMoney > 0)
                        fundChange[p.detailId] -= s.fundMoney;
            }
            // The amount goes to the money or the count column, with null in the other; the
            // loading query above reads that null back as 0.
            execWith(QStringLiteral("insert into Member_AccountPayMoneyDetails (intADID, intPayADID, decMoney, intTime, "
                                    "decFundMoney) values (:intADID, :intPayADID, :decMoney, :intTime, :decFundMoney)"),
                     {{QStringLiteral("intADID"), p.detailId},
                      {QStringLiteral("intPayADID"), p.payId > 0 ? QVariant(p.payId) : QVariant()},
                      {QStringLiteral("decMoney"), p.isMoney ? QVariant(p.amount) : QVariant()},
                      {QStringLiteral("intTime"), p.isMoney ? QVariant() : QVariant(int(p.amount))},
                      {QStringLiteral("decFundMoney"), p.fundMoney > 0 ? QVariant(p.fundMoney) : QVariant()}});
            if (p.fundMoney > 0)
                fundChange[p.detailId] += p.fundMoney;
        }
        for (auto it = fundChange.cbegin(); it != fundChange.cend(); ++it) {
            // A change, not a new total, so paid money from shares settled in earlier runs is
            // kept. The type and account conditions keep the update away from deposits and from
            // other accounts.
            execWith(QStringLiteral("update Member_AccountDetail set decFundMoney=ifnull(decFundMoney,0)+:decChange "
                                    "where (intID=:intID) and (intAccountID=:intAccountID) and (intDataType in (2,3,5))"),
                     {{QStringLiteral("decChange"), it.value()},
                      {QStringLiteral("intID"), it.key()},
                      {QStringLiteral("intAccountID"), accountId}});
        }
    });
}

// ---------------------------------------------------------------------------
// Taking movements back

namespace {

// Gives every paid share of an outgoing detail back to the deposit that paid
// it (deposits of the same account only), then removes all its shares.
void giveSharesBack(Tdm_DAO &dao, int detailId)
{
    // One payment to be undone. A share may carry whole counts or decimal counts, so both are
    // kept.
    struct Paid
    {
        int depositId;
        double money;
        int time;
        double decTime;
    };
    // Collected in full first, so the updates below do not run while the query is still open.
    std::vector<Paid> paid;
    {
        // The deposit must be of type 1 and of the same account as the detail. That account is
        // looked up through the detail row, which must still exist when this runs.
        DaoStatement &s = dao.Statement(QStringLiteral(
            "select a.intPayADID, a.decMoney, a.intTime, a.decTime from Member_AccountPayMoneyDetails a "
            "inner join Member_AccountDetail d on a.intPayADID=d.intID "
            "where (a.intADID=:intADID) and (a.intPayADID>0) and (d.intDataType=1) "
            "and (d.intAccountID in (select intAccountID from Member_AccountDetail where intID=:intADID2)) order by a.intID"));
        s.setParam(QStringLiteral("intADID"), detailId);
        s.setParam(QStringLiteral("intADID2"), detailId);
        DaoCursor c = s.open();
        while (c.next())
            paid.push_back(Paid{c.value(0).toInt(), c.value(1).toDouble(), c.value(2).toInt(), c.value(3).toDouble()});
    }
    // An amount of 0 leaves its column as it is, so a money deposit keeps null counts instead of
    // getting 0. Otherwise the amount is added, with a null surplus taken as 0.
    DaoStatement &back = dao.Statement(QStringLiteral(
        "update Member_AccountDetail set "
        "decSurplus=iif(:decMoney=0, decSurplus, ifnull(decSurplus,0)+:decMoney2), "
        "intTimeSurplus=iif(:intTime=0, intTimeSurplus, ifnull(intTimeSurplus,0)+:intTime2), "
        "decTimeSurplus=iif(:decTime=0, decTimeSurplus, ifnull(decTimeSurplus,0)+:decTime2) where intID=:intID"));
    for (const Paid &p : paid) {
        // Each amount occurs twice in the statement, once tested and once added, and is bound
        // under two names; both need the same value.
        back.setParam(QStringLiteral("decMoney"), p.money);
        back.setParam(QStringLiteral("decMoney2"), p.money);
        back.setParam(QStringLiteral("intTime"), p.time);
        back.setParam(QStringLiteral("intTime2"), p.time);
        back.setParam(QStringLiteral("decTime"), p.decTime);
        back.setParam(QStringLiteral("decTime2"), p.decTime);
        back.setParam(QStringLiteral("intID"), p.depositId);
        back.exec();
    }
    // Also removes unpaid shares, which had no deposit to return to. It comes after the list was
    // read, as the rows are the sole source here for who paid what.
    DaoStatement &del = dao.Statement(QStringLiteral("delete from Member_AccountPayMoneyDetails where intADID=:intADID"));
    del.setParam(QStringLiteral("intADID"), detailId);
    del.exec();
}

} // namespace

// Removes a detail row itself, where CancelTimeConsume leaves it and adds an opposite one. The
// steps are load, check, give shares back, delete, refresh the balances. An objection is raised as
// an exception; with checkOnly the method ends after the checks, so returning normally means there
// was none.
void Tdm_DAO::ForceCancelAccountDetail(int detailId, bool checkOnly)
{
    RunInOwnTrans([&] {
        int accountId = 0;
        int accountType = 0;
        int dataType = 0;
        int property = 0;
        int saleType = 0;
        int cardId = 0;
        double accountMoney = 0;
        double surplus = 0;
        double accountTime = 0;
        double timeSurplus = 0;
        int wholeTime = 0;
        double moneyBalance = 0;
        double timeBalance = 0;
        {
            // The second join to the details looks for a row that names this one in intRefID. The
            // card is joined loosely, and an account without one reads sale type 0.
            DaoCursor c = openWith(
                QStringLiteral("select a.intAccountID, b.intType as intAccountType, a.intDataType, a.intProperty, "
                               "d.intSaleType, b.intMemberCardID, a.decAccountMoney, a.decSurplus, a.decAccountTime, "
                               "a.decTimeSurplus, a.intAccountTime, b.decMoneySurplus as decAccountBalance, "
                               "b.decTimeSurplus as decTimeBalance, c.intRefID as intRefID2 "
                               "from ((Member_AccountDetail a inner join Member_Account b on a.intAccountID=b.intID) "
                               "left join Member_AccountDetail c on a.intID=c.intRefID) "
                               "left join Member_CardInfo d on b.intMemberCardID=d.intID where a.intID=:intDetailID limit 1"),
                {{QStringLiteral("intDetailID"), detailId}});
            // An unknown detail is taken as nothing to do, whereas CancelTimeConsume raises an
            // exception for it.
            if (!c.next())
                return;
            // Another detail refers to this one, as the row written by CancelTimeConsume does;
            // deleting it would leave that row pointing at nothing.
            if (c.value(13).toInt() > 0)
                throw Exception(QString::fromUtf8("该明细不能被取消"));
            accountId = c.value(0).toInt();
            accountType = c.value(1).toInt();
            dataType = c.value(2).toInt();
            property = c.value(3).toInt();
            saleType = c.value(4).toInt();
            cardId = c.value(5).toInt();
            accountMoney = c.value(6).toDouble();
            surplus = c.value(7).toDouble();
            accountTime = c.value(8).toDouble();
            timeSurplus = c.value(9).toDouble();
            wholeTime = c.value(10).toInt();
            moneyBalance = c.value(11).toDouble();
            timeBalance = c.value(12).toDouble();
        }

        // Account types 3 to 7 have their own rules: consumption gives its shares back, a deposit
        // is checked against its own unspent part, and any other data type is refused. Among them
        // type 6 is checked by counts, the rest by money.
        const bool setAccount = accountType >= 3 && accountType <= 7;
        bool outgoing = false;
        if (setAccount) {
            if (dataType == 2 || dataType == 3) {
                outgoing = true;
            } else if (dataType == 1 && accountType != 6) {
                if (CompareMoney(accountMoney, surplus) != 1) {
                    // Both ways refuse; the stored balance merely decides which message is shown.
                    if (moneyBalance >= surplus)
                        throw Exception(QString::fromUtf8("暂不支持取消已消费的充值明细"));
                    throw Exception(QString::fromUtf8("账户余额不足，不能取消该明细"));
                }
            } else if (dataType == 1) {
                if (CompareMoney(accountTime, timeSurplus) != 1) {
                    // As for money above: the cancellation is refused either way, and the count
                    // balance selects the text.
                    if (timeBalance >= timeSurplus)
                        throw Exception(QString::fromUtf8("暂不支持取消已消费的充值明细"));
                    throw Exception(QString::fromUtf8("账户余次不足，不能取消该明细"));
                }
            } else {
                throw Exception(QString::fromUtf8("未知账户明细种类"));
            }
        } else if (dataType == 1) {
            // A deposit on any other account type may go if the current balance still covers it:
            // with details summing to 60, a deposit of 100 is refused.
            double money = 0;
            double times = 0;
            // For sale type 2 the counts left are kept on the card, so they are read there and not
            // summed from the details.
            if (saleType == 2) {
                times = scalarWith(QStringLiteral("select intTime from Member_CardInfo where intID=:intID"),
                                   {{QStringLiteral("intID"), cardId}}, 0)
                            .toDouble();
            } else {
                DaoCursor c = openWith(QStringLiteral("select sum(intProperty * decAccountMoney) as decBalance, "
                                                      "sum(intProperty * intAccountTime) as intBalanceTime "
                                                      "from Member_AccountDetail where intAccountID=:intAccountID"),
                                       {{QStringLiteral("intAccountID"), accountId}});
                if (c.next()) {
                    money = c.value(0).toDouble();
                    times = c.value(1).toDouble();
                }
            }
            // The money test is left out for sale type 2, where money was not loaded and is still
            // 0, so any positive amount would be refused.
            if ((saleType != 2 && accountMoney > money) || double(wholeTime) > times)
                throw Exception(QString::fromUtf8("当前余额(或余次)小于要取消的充值(或充次)，无法取消"));
        }
        // Everything up to here only reads, so a check leaves the data as it was.
        if (checkOnly)
            return;

        // The deposits get back what the removed consumption had taken, or
        // their unspent amounts would stay low with nothing spending them.
        if (outgoing)
            giveSharesBack(*this, detailId);
        // Must follow giveSharesBack, which finds the account through this very row; deleted
        // first, no share would match and the deposits would get nothing back.
        execWith(QStringLiteral("delete from Member_AccountDetail where intID=:intID"), {{QStringLiteral("intID"), detailId}});
        if (accountId <= 0)
            return;
        if (saleType != 2) {
            // After the delete, so that the sums no longer contain the removed row.
            RefreshAccountSurplusDec(accountId);
        } else if (wholeTime > 0) {
            // The counts on the card are adjusted by the difference, with the movement's sign:
            // property 1 and 10 counts take 10 off, property -1 and 3 counts add 3.
            execWith(QStringLiteral("update Member_CardInfo set intTime=ifnull(intTime,0)-:intChange where intID=:intID"),
                     {{QStringLiteral("intChange"), property * wholeTime}, {QStringLiteral("intID"), cardId}});
        }
    });
}

// Takes a consumption back without deleting it. The shares return to their deposits, and a new row
// with the same amounts and a reference to the old one records the cancellation.
void Tdm_DAO::CancelTimeConsume(int detailId)
{
    RunInOwnTrans([&] {
        int accountId = 0;
        // Kept as variants so that a null column is copied as null and not turned into 0.
        QVariant money;
        QVariant wholeTime;
        QVariant decTime;
        QVariant fundMoney;
        {
            // The condition on intRefID leaves out a detail that was already taken back, so a
            // second call raises the exception below and does not credit the account twice.
            DaoCursor c = openWith(
                QStringLiteral("select intAccountID, decAccountMoney, intAccountTime, decAccountTime, decFundMoney "
                               "from Member_AccountDetail where (intID=:intADID) and "
                               "(not exists (select * from Member_AccountDetail where intRefID=:intADID2))"),
                {{QStringLiteral("intADID"), detailId}, {QStringLiteral("intADID2"), detailId}});
            if (!c.next())
                throw Exception(QString::fromUtf8("消费明细不存在或已取消"));
            accountId = c.value(0).toInt();
            money = c.value(1);
            wholeTime = c.value(2);
            decTime = c.value(3);
            fundMoney = c.value(4);
        }
        giveSharesBack(*this, detailId);
        // Type 4 with property 1 adds the amounts to the balance: a consumption booked with
        // property -1 and 30 is offset to 0. intRefID is what the check above and
        // ForceCancelAccountDetail look for later.
        execWith(QStringLiteral("insert into Member_AccountDetail (intAccountID, intDataType, vhrOPType, intProperty, "
                                "decAccountMoney, intAccountTime, decAccountTime, dtmOPDateTime, decFundMoney, intRefID, vhrOPMan) "
                                "values (:intAccountID, 4, :vhrOPType, 1, :decAccountMoney, :intAccountTime, :decAccountTime, "
                                ":dtmOPDateTime, :decFundMoney, :intRefID, :vhrOPMan)"),
                 {{QStringLiteral("intAccountID"), accountId},
                  {QStringLiteral("vhrOPType"), QString::fromUtf8("消费取消")},
                  {QStringLiteral("decAccountMoney"), money},
                  {QStringLiteral("intAccountTime"), wholeTime},
                  {QStringLiteral("decAccountTime"), decTime},
                  {QStringLiteral("dtmOPDateTime"), m_common->GetNow()},
                  {QStringLiteral("decFundMoney"), fundMoney},
                  {QStringLiteral("intRefID"), detailId},
                  {QStringLiteral("vhrOPMan"), kDash}});
        // Reads the new row and the restored deposits together, so it stands after both steps.
        RefreshAccountSurplusDec(accountId);
    });
}

// Runs CancelTimeConsume for each line of the list and raises a single exception at the end if
// some of them failed.
void Tdm_DAO::CancelAccountDetails(const QStringList &list)
{
    // Each cancellation stands on its own, so one detail that cannot be
    // cancelled neither undoes nor stops the others; the caller learns of
    // every one that failed.
    QStringList failures;
    for (const QString &line : list) {
        // A line without a readable DetailID gives 0; with no detail of that id it ends up among
        // the failures.
        const int detailId = Tvx_StrTools::GetParamValue(line, QStringLiteral("DetailID")).toInt();
        try {
            CancelTimeConsume(detailId);
        } catch (const Exception &e) {
            // Gives the id and the reason, such as "12: " followed by the message; the lines are
            // later joined by line breaks.
            failures << QStringLiteral("%1: %2").arg(detailId).arg(e.message());
        }
    }
    if (!failures.isEmpty())
        throw Exception(failures.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------------------
// Upload queue

IUploadQueue &Tdm_DAO::UploadQueue() const
{
    // Hands out a reference to the queue, not its ownership; m_uploads has to be set by the time
    // of the call.
    return *m_uploads;
}

} // namespace quellix
