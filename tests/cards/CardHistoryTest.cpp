/*
 * Feeds account replies of the server, as XML, to CardAccountHistory and checks the account list,
 * the item list and the running balance derived from them. The replies are built by hand, except
 * in the last test, which takes them from two real deposits. The full path runs from Load, which
 * takes the reply and the date that decides expiry, over AccountEntries and ItemEntries, which
 * list what can be chosen, to DetailsAccountID, which turns the choice into an account id, and
 * LoadDetails, which replaces the bookings.
 */
#include "DepositFixture.h"
#include "ReplyRecordSet.h"

#include "cards/CardAccountHistory.h"
#include "tests/testmain/TestText.h"

namespace quellix::test {

namespace {

// The order counts: the rows below are plain lists of values matched to these names by position,
// so a field added here needs a value in each account row too.
const QStringList kAccountFields{QStringLiteral("intAccountID"), QStringLiteral("vhrAccountName"), QStringLiteral("intType"),
                                 QStringLiteral("intStatus"), QStringLiteral("dtmLifeLimitDate"), QStringLiteral("intPackageID")};
const QStringList kDetailFields{QStringLiteral("intID"), QStringLiteral("vhrDataType"), QStringLiteral("decInMoney"),
                                QStringLiteral("decOutMoney"), QStringLiteral("vhrBillCode")};

// A package card (sale kind 3) with its money account, one valid package
// with two items (one void), an expired and a void package, and three
// bookings of the money account.
QDomDocument packageCardReply(int saleType = 3)
{
    // The arg call binds to the first literal alone, before the pieces are joined, so the texts
    // added after it are not searched for marks.
    const QString xml =
        QStringLiteral("<Result Succeed=\"True\" CardNo=\"8001\" SaleType=\"%1\"><AccountSet>").arg(saleType)
        + ReplyRecordSet(kAccountFields, {{QStringLiteral("-81"), u("卡金账户"), QStringLiteral("1"), QStringLiteral("0"), QString(), QStringLiteral("0")},
                                     {QStringLiteral("0"), u("护理"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2027-01-01"), QStringLiteral("4")},
                                     {QStringLiteral("0"), u("美甲"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("2026-12-01"), QStringLiteral("5")},
                                     {QStringLiteral("0"), u("烫染"), QStringLiteral("5"), QStringLiteral("1"), QString(), QStringLiteral("6")}})
        + QStringLiteral("</AccountSet><TimeItems>")
        + ReplyRecordSet({QStringLiteral("intAccountID"), QStringLiteral("vhrItemName"), QStringLiteral("intStatus"), QStringLiteral("intPackageID")},
                    {{QStringLiteral("31"), u("剪发"), QStringLiteral("0"), QStringLiteral("4")},
                     {QStringLiteral("32"), u("洗发"), QStringLiteral("1"), QStringLiteral("4")},
                     {QStringLiteral("33"), u("修甲"), QStringLiteral("0"), QStringLiteral("5")}})
        + QStringLiteral("</TimeItems><AccountDetails>")
        + ReplyRecordSet(kDetailFields, {{QStringLiteral("1"), u("存入"), QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("C1")},
                                    {QStringLiteral("2"), u("消费"), QStringLiteral("0"), QStringLiteral("30"), QStringLiteral("S1")},
                                    {QStringLiteral("3"), u("存入"), QStringLiteral("50"), QStringLiteral("0"), QStringLiteral("C2")}})
        + QStringLiteral("</AccountDetails></Result>");
    QDomDocument doc;
    doc.setContent(xml);
    return doc;
}

QStringList texts(const QList<CardAccountHistory::Entry> &entries)
{
    QStringList out;
    for (const auto &e : entries)
        out << e.text;
    return out;
}

// Keeps the row order, so the list shows how the balance runs from one booking to the next.
QList<double> balances(CardAccountHistory &h)
{
    QList<double> out;
    MemTable &d = h.Details();
    for (int r = 0; r < d.rowCount(); ++r)
        out << d.valueAt(r, d.fieldIndex(QStringLiteral("decBalance"))).toDouble();
    return out;
}

} // namespace

TEST(CardAccountHistory, TheBalanceRunsDownTheBookings)
{
    CardAccountHistory h;
    h.Load(packageCardReply(), QDate(2026, 12, 14));
    EXPECT_EQ(h.CardNo(), QStringLiteral("8001"));
    // Each row adds decInMoney and takes off decOutMoney: 0 + 100 = 100, 100 - 30 = 70, 70 + 50 =
    // 120.
    EXPECT_EQ(balances(h), (QList<double>{100, 70, 120}));
    // The cursor ends on the last booking.
    EXPECT_EQ(h.Details().currentRow(), 2);
    QDomDocument other;
    other.setContent(QStringLiteral("<Result>") + ReplyRecordSet(kDetailFields, {{QStringLiteral("9"), u("消费"), QStringLiteral("0"), QStringLiteral("2"), QString()},
                                                                             {QStringLiteral("10"), u("存入"), QStringLiteral("5"), QStringLiteral("0"), QString()}})
                     + QStringLiteral("</Result>"));
    // A second load starts again from zero instead of going on from 120: 0 - 2 = -2, then -2 + 5 =
    // 3. The balance is allowed to go below zero.
    h.LoadDetails(other.documentElement().firstChildElement(QStringLiteral("RecordSet")));
    EXPECT_EQ(balances(h), (QList<double>{-2, 3}));
}

TEST(CardAccountHistory, VoidAndExpiredPackagesOnlyWhenAsked)
{
    CardAccountHistory h;
    // Against 2026-12-14 the package ending 2026-12-01 has expired and the one ending 2027-01-01
    // has not. The empty end date of the money account does not count as expired.
    h.Load(packageCardReply(), QDate(2026, 12, 14));
    EXPECT_TRUE(h.IsPackageCard());
    EXPECT_EQ(texts(h.AccountEntries(false)), (QStringList{u("卡金账户"), u("护理")}));
    EXPECT_EQ(texts(h.AccountEntries(true)), (QStringList{u("卡金账户"), u("护理"), u("(过期)美甲"), u("(废)烫染")}));
    // An account without items: "无" and its own id; a package: its items.
    EXPECT_EQ(texts(h.ItemEntries(0)), QStringList{u("无")});
    // The money account has an id of its own, -81. The packages carry 0 there, so for them the id
    // comes from the chosen item, as with 32 below.
    EXPECT_EQ(h.DetailsAccountID(0, h.ItemEntries(0).at(0).value), -81);
    EXPECT_EQ(texts(h.ItemEntries(1)), (QStringList{u("剪发"), u("(废)洗发")}));
    EXPECT_EQ(h.DetailsAccountID(1, h.ItemEntries(1).at(1).value), 32);
    CardAccountHistory money;
    money.Load(packageCardReply(1), QDate(2026, 12, 14));
    EXPECT_FALSE(money.IsPackageCard());
}

TEST(CardAccountHistory, TheServerGivesAMoneyCardsHistory)
{
    DepositModule m;
    const int card = m.addCard(QStringLiteral("8001"), m.addMember(u("张三"), QString()), 0, 0);
    // The two amounts differ here, 100 and 80, so the expected balances of 100 and 150 show that
    // the history follows the first of them.
    m.accounts->MoneyAccountFund(card, QStringLiteral("C1"), 100, 80);
    m.accounts->MoneyAccountFund(card, QStringLiteral("C2"), 50, 50);
    QDomDocument reply = m.accounts->GetAccountCateInfoSet(card);
    CardAccountHistory h;
    h.Load(reply, QDate(2026, 12, 14));
    EXPECT_EQ(h.CardNo(), QStringLiteral("8001"));
    ASSERT_FALSE(h.AccountEntries(false).isEmpty());
    const int accountId = h.DetailsAccountID(0, h.ItemEntries(0).at(0).value);
    QDomDocument details;
    // Old content that has to go: if GetAccountDetails left the document as it was, there would be
    // no RecordSet in it and the balance check below would fail.
    details.setContent(QStringLiteral("<Old/>"));
    m.accounts->GetAccountDetails(accountId, details);
    h.LoadDetails(details.documentElement().firstChildElement(QStringLiteral("RecordSet")));
    EXPECT_EQ(balances(h), (QList<double>{100, 150}));
}

} // namespace quellix::test
