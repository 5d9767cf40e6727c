/*
 * Checks what the mirror answers from its own tables when the cashier's calls do not go to the
 * server: card views, member look-ups, credit, and bookings with their cancels. The set-up makes a
 * full load, so data a test then writes on the server side needs another fullLoad before the
 * mirror shows it, while statements run through m_db change the mirror's tables at once. Replies
 * come back as XML text or documents, which the helpers turn into table rows or single values. A
 * booking lowers the mirrored balance and leaves a record in su_LocalReduCallRecords, so the
 * booking tests check both the money and that queue.
 */
#include "MirrorFixture.h"

#include "core/tools/Exceptions.h"
#include "remote/TCannotDisposeException.h"
#include "remote/TCardNoNotFoundException.h"
#include "server/OperatorCommands.h"

#include <algorithm>

using namespace quellix;
using namespace quellix::test;

// The helpers are static and work on the reply alone, so they can read an answer of the server as
// well as one of the mirror.
class LocalAnswerTest : public MirrorTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since fullLoad works on what it prepares. Balances
        // expected below, such as 300 money with 200 of it real and 40 points, are those this load
        // brings in.
        MirrorTest::SetUp();
        fullLoad();
    }
    // The value of a column of the first row of a Data/Rows reply.
    static void loadRows(const QDomElement &recordSet, MemTable &t)
    {
        // The table's columns are made from the record set before its rows are read, because the
        // rows need fields to go into.
        Tvx_XMLTools::DefineFieldsFromXml(recordSet, t);
        Tvx_XMLTools::LoadDataSetFromXmlEx(recordSet, t, {}, QString(), true);
    }
    static void loadReply(const QString &reply, MemTable &t)
    {
        loadRows(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(reply), QStringLiteral("/Rows/RecordSet"), false), t);
    }
    static QString firstRowValue(const QString &reply, const QString &field)
    {
        MemTable t;
        loadReply(reply, t);
        t.first();
        // An empty reply gives this text rather than an empty value, so a missing row shows in the
        // failure message. Read as a number it becomes 0, which still fails against the non-zero
        // balances expected.
        return t.eof() ? QStringLiteral("<no row>") : t.value(field).toString();
    }
    static int rowsOf(const QString &reply)
    {
        MemTable t;
        loadReply(reply, t);
        return t.rowCount();
    }
    static QString rowValue(const QString &reply, const char *name)
    {
        const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
        return Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows/") + QLatin1String(name), false)
            .attribute(QStringLiteral("Value"), QStringLiteral("<none>"));
    }
};

TEST_F(LocalAnswerTest, TheCardViewGivesTheMirroredBalances)
{
    const QString view = mirror->GetMemberCardByCardNO(12, QStringLiteral("c1"));
    // The 200 of FundSurplus is the paid part of these 300. That share of two thirds decides the
    // real money in the consumption and points tests further down.
    EXPECT_EQ(firstRowValue(view, QStringLiteral("Balance")).toDouble(), 300);
    EXPECT_EQ(firstRowValue(view, QStringLiteral("FundSurplus")).toDouble(), 200);
    EXPECT_EQ(firstRowValue(view, QStringLiteral("JF")).toDouble(), 40);
    EXPECT_EQ(firstRowValue(view, QStringLiteral("MemberName")), u("张三"));
    // An unknown number raises an exception instead of giving a view without rows, so callers must
    // not wait for an empty reply.
    EXPECT_THROW(mirror->GetMemberCardByCardNO(12, QStringLiteral("nope")), TCardNoNotFoundException);
}

// Every card view the mirror answers with carries the fields the card windows
// read as the server names them: the deposit window's 余额 is the money
// account's balance, never ¥0.00 beside the money that can be taken.
TEST_F(LocalAnswerTest, EveryCardViewAnswersTheFieldsTheCardWindowsRead)
{
    const struct { const char *view; QString reply; } views[] = {
        {"by number", mirror->GetMemberCardByCardNO(12, QStringLiteral("c1"))},
        {"by id", mirror->GetMemberCardXMLString(12, int(moneyCard))},
        {"page", mirror->GetMemberCardByLookUp(12, QString(), 0, 100)},
    };
    // An empty value means that the field has to be present but its content is not compared. The
    // others are compared as numbers, so "300" and "300.00" would count as equal.
    const struct { const char *field; QString value; } fields[] = {
        {"MoneyAccountBalance", QStringLiteral("300")}, {"MoneyAccountBalance2", QStringLiteral("300")},
        {"decMemberCreditBalance", QString()}, {"decPresentMoneyBalance", QStringLiteral("0")},
        {"AccountID", QString()}, {"intParentCardID", QString()}, {"vhrParentCardNo", QString()},
    };
    for (const auto &v : views) {
        MemTable t;
        loadReply(v.reply, t);
        t.first();
        // The page can hold other cards too, so the row is looked for by its ID. A view of one
        // card stops here at its first row.
        while (!t.eof() && t.value(QStringLiteral("ID")).toLongLong() != moneyCard)
            t.next();
        // Stops the test when the card is missing, because the checks below would otherwise read
        // past the last row.
        ASSERT_FALSE(t.eof()) << v.view;
        for (const auto &f : fields) {
            EXPECT_GE(t.fieldIndex(QLatin1String(f.field)), 0) << v.view << " lacks " << f.field;
            // The index is tested again because the check above reports a missing field and goes
            // on. Without this a lacking field would also be read and reported a second time as a
            // wrong value.
            if (!f.value.isEmpty() && t.fieldIndex(QLatin1String(f.field)) >= 0)
                EXPECT_EQ(t.value(QLatin1String(f.field)).toDouble(), f.value.toDouble()) << v.view << " " << f.field;
        }
    }
}

TEST_F(LocalAnswerTest, ACardNotInUseIsFoundByIdButNotByNumber)
{
    // The status is changed in the mirror alone, so both answers below show how the mirror itself
    // treats it: the look-up by number refuses the card, the one by id still gives its row.
    m_db->exec(QStringLiteral("update su_member_CardInfo set intStatus=1 where intID=?"), {moneyCard});
    EXPECT_THROW(mirror->GetMemberCardByCardNO(12, QStringLiteral("C1")), TCardNoNotFoundException);
    EXPECT_EQ(rowsOf(mirror->GetMemberCardXMLString(12, int(moneyCard))), 1);
    // One it does not hold (just issued on the server) is the server's to show.
    EXPECT_THROW(mirror->GetMemberCardXMLString(12, 987654), TCardNoNotFoundException);
}

TEST_F(LocalAnswerTest, LookUpsPageInMemberCodeOrder)
{
    // Makes codes K00 to K39 and names N0 to N39. The codes are padded to two digits so that their
    // order as text is also their order as numbers.
    for (int i = 0; i < 40; ++i)
        m_db->exec(QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, intIsDel) values (?, ?, ?, 0)"),
                   {5000 + i, QStringLiteral("K%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("N%1").arg(i)});
    const QString lookUp = QStringLiteral("MemberCode=K01;");
    // MemberCode does not narrow the count: the 40 new members and the one from the fixture make
    // 41, though just one code is K01.
    EXPECT_EQ(mirror->GetMemberTotalRecordsByLookUp(12, lookUp), 41);
    // The offset counts from nought: K00 to K14 are passed over and the page runs from K15 to K29.
    const QString page = mirror->GetMemberByLookUp(12, lookUp, 15, 15);
    EXPECT_EQ(rowsOf(page), 15);
    EXPECT_EQ(firstRowValue(page, QStringLiteral("Code")), QStringLiteral("K15"));
    // A page size of 0 means no limit, so the whole list comes back.
    EXPECT_EQ(rowsOf(mirror->GetMemberByLookUp(12, lookUp, 0, 0)), 41);
    // A name is matched by part: N1 itself and N10 to N19 make 11.
    EXPECT_EQ(mirror->GetMemberTotalRecordsByLookUp(12, QStringLiteral("MemberName=N1")), 11);
    // A value that tries to leave its condition is only a value.
    EXPECT_EQ(mirror->GetMemberTotalRecordsByLookUp(12, QStringLiteral("MemberName=%27) or 1=1 --")), 0);
    EXPECT_EQ(mirror->GetMemberCardTotalRecordsByLookUp(12, QStringLiteral("CardNo=C")), 2);
    EXPECT_EQ(mirror->GetMemberCardTotalRecordsByLookUp(12, QStringLiteral("MemberID=%1").arg(m)), 2);
}

// The birthday reminder's look-up counts and lists the members born on the
// asked days of the year, round the year's end too; the count is what the
// list shows.
TEST_F(LocalAnswerTest, TheBirthdayLookUpCountsWhatItLists)
{
    // The second birthday has a time after the date and the third member has none at all, stored
    // as null. The first must still match by its day, the second must not turn up in any range.
    const struct
    {
        int id;
        const char *birth;
    } members[] = {{6101, "1990-03-17"}, {6102, "1985-03-18 00:00:00"}, {6103, nullptr}, {6104, "2000-12-31"}, {6105, "1999-01-01"}};
    for (const auto &m : members)
        m_db->exec(QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, vhrBirthDay, intIsDel) values (?, ?, ?, ?, 0)"),
                   {m.id, QStringLiteral("B%1").arg(m.id), QStringLiteral("生日%1").arg(m.id),
                    m.birth ? QVariant(QString::fromLatin1(m.birth)) : QVariant()});
    // The years of the range differ from those of birth, so month and day alone decide. From 12-30
    // to 01-02 the end lies before the start within a year, and the look-up must still find 12-31
    // and 01-01.
    const struct
    {
        const char *from;
        const char *to;
        int members;
    } cases[] = {{"2026-03-17", "2026-03-17", 1}, {"2026-03-17", "2026-03-18", 2}, {"2026-03-19", "2026-03-19", 0},
                 {"2026-12-30", "2027-01-02", 2}};
    for (const auto &c : cases) {
        const QString lookUp = QStringLiteral("LookUpType=ByBirthday;Birthday1=%1;Birthday2=%2;")
                                   .arg(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(mirror->GetMemberTotalRecordsByLookUp(12, lookUp), c.members) << c.from;
        // Offset and size 0 list all matches, so the rows can be held against the count.
        EXPECT_EQ(rowsOf(mirror->GetMemberByLookUp(12, lookUp, 0, 0)), c.members) << c.from;
    }
}

// Parts of three characters or more are found through the members' search
// index, shorter ones in the table itself; either way a member changed or
// removed is found as it is now.
TEST_F(LocalAnswerTest, LookUpsByPartFollowEveryChangeOfAMember)
{
    m_db->exec(QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, vhrShortCode, vhrMobilePhone, intIsDel) "
                              "values (7001, 'P1', ?, 'WXM', '13912345678', 0), (7002, 'P2', ?, 'LXH', '13987654321', 0)"),
               {u("王小梅"), u("李小花")});
    const auto count = [&](const QString &lookUp) { return mirror->GetMemberTotalRecordsByLookUp(12, lookUp); };
    struct Case
    {
        QString lookUp;
        int found;
    };
    // The cases lie on both sides of the three-character limit: 139 and 2345 are long enough, 13,
    // xm and 小梅 are not. A part longer than the number, 1391234567899, finds nothing. An
    // underscore stands for any one character, so 912345_78 matches the 912345678 within
    // 13912345678.
    const Case before[] = {{QStringLiteral("MobilePhone=2345;"), 1}, {QStringLiteral("MobilePhone=139;"), 2},
                           {QStringLiteral("MobilePhone=13;"), 2},   {u("MemberName=小梅;"), 1},
                           {u("MemberName=王小梅;"), 1},              {QStringLiteral("PYCode=wxm;"), 1},
                           {QStringLiteral("PYCode=xm;"), 1},        {QStringLiteral("MobilePhone=99999;"), 0},
                           {QStringLiteral("MobilePhone=13912345678;"), 1}, {QStringLiteral("MobilePhone=9123456;"), 1},
                           {QStringLiteral("MobilePhone=987654321;"), 1}, {QStringLiteral("MobilePhone=1391234567899;"), 0},
                           {QStringLiteral("MobilePhone=912345_78;"), 1}};
    for (const Case &c : before)
        EXPECT_EQ(count(c.lookUp), c.found) << c.lookUp.toStdString();
    // After the change the old number's parts must find nothing and the new one's must find the
    // member, for short parts, long parts and the whole number alike. An index entry left behind
    // would show as a count of 1.
    m_db->exec(QStringLiteral("update su_member_Info set vhrMobilePhone='13700001111' where intID=7001"));
    EXPECT_EQ(count(QStringLiteral("MobilePhone=2345;")), 0);
    EXPECT_EQ(count(QStringLiteral("MobilePhone=0001111;")), 1);
    EXPECT_EQ(count(QStringLiteral("MobilePhone=13700001111;")), 1);
    EXPECT_EQ(count(QStringLiteral("MobilePhone=13912345678;")), 0);
    // Both 654 and 87654321 are parts of the number of the member removed here, so they matched
    // until this delete.
    m_db->exec(QStringLiteral("delete from su_member_Info where intID=7002"));
    EXPECT_EQ(count(QStringLiteral("MobilePhone=654;")), 0);
    EXPECT_EQ(count(QStringLiteral("MobilePhone=87654321;")), 0);
    EXPECT_EQ(count(u("MemberName=李小花;")), 0);
}

// A number with letters is found whatever their case, as like finds it; one
// too long to be kept in runs of six is still found by its end.
TEST_F(LocalAnswerTest, LookUpsByALongPartOfANumberFindLettersAndLongNumbers)
{
    // The number is 81 characters long, 70 zeros and then 11 digits, and the digits asked for
    // below stand at its very end.
    const QString longNumber = QStringLiteral("0").repeated(70) + QStringLiteral("13912345678");
    m_db->exec(QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, vhrMobilePhone, intIsDel) "
                              "values (7101, 'Q1', 'a', 'Tel-AB12345', 0), (7102, 'Q2', 'b', ?, 0)"),
               {longNumber});
    const auto count = [&](const QString &lookUp) { return mirror->GetMemberTotalRecordsByLookUp(12, lookUp); };
    EXPECT_EQ(count(QStringLiteral("MobilePhone=tel-ab12345;")), 1);
    EXPECT_EQ(count(QStringLiteral("MobilePhone=AB12345;")), 1);
    // Only the long number matches, since the other one ends at 12345.
    EXPECT_EQ(count(QStringLiteral("MobilePhone=12345678;")), 1);
    // This part starts in the run of zeros and reaches to the end of the number. It goes through
    // the list instead of the count, so both ways of asking are covered.
    EXPECT_EQ(rowsOf(mirror->GetMemberByLookUp(12, QStringLiteral("MobilePhone=0013912345678;"), 0, 20)), 1);
}

TEST_F(LocalAnswerTest, MemberCreditWithoutLimitSaysMinusOne)
{
    // A limit of 0 in the mirror's table means no limit, and the answer has to say so as -1:
    // passed on as 0 it would read as no credit at all.
    m_db->exec(QStringLiteral("update su_member_Info set decCreditLimitMoney=0"));
    const QString info = mirror->MemberCredit_GetInfo(int(m));
    EXPECT_EQ(param(info, "LimitMoney"), QStringLiteral("-1"));
    EXPECT_EQ(param(info, "AccountSurplus"), QStringLiteral("100"));
    // With this exception the mirror declines a call and leaves it to the server, here for a
    // member it does not hold.
    EXPECT_THROW(mirror->MemberCredit_GetInfo(777777), TCannotDisposeException);
}

// The operator opens a member's credit account with a limit or none; the
// server online and the mirror offline then answer one limit for her, and
// the cashier reads "-1" as no limit.
TEST_F(LocalAnswerTest, TheServerAndTheMirrorAnswerTheLimitTheOperatorSet)
{
    const struct
    {
        const char *limit;
        const char *answered;
    } cases[] = {{"350", "350"}, {"none", "-1"}, {"80.5", "80.5"}};
    // The entry is dereferenced without a look at the end of the table, so the table must hold a
    // command named member-credit.
    const auto *command = &*std::find_if(OperatorCommands::table().begin(), OperatorCommands::table().end(),
                                         [](const OperatorCommands::Command &c) { return qstrcmp(c.option, "member-credit") == 0; });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.limit);
        QStringList said;
        // The argument has the form shop:member code=limit, such as shop1:M1=350. A failed command
        // ends the test here, with what it said, before limits are compared that were never set.
        ASSERT_EQ(OperatorCommands::runAll(server().store(), {{command, QStringLiteral("shop1:M1=") + QLatin1String(c.limit)}},
                                           {}, said),
                  OperatorCommands::End::Done)
            << said.join(QLatin1Char('|')).toStdString();
        // The operator's command writes to the server's store, so the mirror must load again
        // before it can answer the new limit offline.
        fullLoad();
        semiOffline(false);
        const QString online = param(m_remote->svr->MemberCredit_GetInfo(int(m)), "LimitMoney");
        // The same call on the same object is now answered by the mirror; the offline state alone
        // decides who answers.
        semiOffline(true);
        const QString offline = param(m_remote->svr->MemberCredit_GetInfo(int(m)), "LimitMoney");
        // Goes back online so that the next case's command and full load do not start in the
        // offline state.
        semiOffline(false);
        EXPECT_EQ(online, QLatin1String(c.answered));
        EXPECT_EQ(offline, online);
    }
}

TEST_F(LocalAnswerTest, TimeItemAccountsListOnlyItemsInUseHere)
{
    // Asks the mirror anew at each call, so the two counts below show the state before and after
    // the item is stopped.
    const auto listed = [&] {
        const QDomDocument doc = mirror->Card_GetTimeItemAccountInfoSet(QStringLiteral("CardID=%1").arg(packageCard));
        MemTable t;
        loadRows(Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/AccountInfoSet/RecordSet"), false), t);
        return t.rowCount();
    };
    EXPECT_EQ(listed(), 1);
    // The product item is stopped while the card's account for it stays as it was, so the list has
    // to look at the item and not just at the account.
    m_db->exec(QStringLiteral("update ProductItem set bitIsStop=1 where intID=7"));
    EXPECT_EQ(listed(), 0);
}

TEST_F(LocalAnswerTest, ATestConsumptionChecksButBooksNothing)
{
    const QString reply = mirror->Member_AccountConsume(12, int(moneyCard), 30, 0, QStringLiteral("S1"), QString(), QString(), true);
    // Real money goes out in the share it has in the balance: 30 x 200 / 300 = 20. The test run
    // works this out although it books nothing.
    EXPECT_EQ(rowValue(reply, "SubFund").toDouble(), 20);
    // There is no booking record, so the reply has no id to give.
    EXPECT_EQ(rowValue(reply, "ADID"), QStringLiteral("<none>"));
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 300);
    // A balance too small is the cashier's answer, not a call for a server
    // out of reach.
    try {
        // One more than the balance of 300, and this time not a test run, so a wrong acceptance
        // would be booked.
        mirror->Member_AccountConsume(12, int(moneyCard), 301, 0, QString(), QString(), QString(), false);
        ADD_FAILURE() << "a consumption above the balance was answered";
    } catch (const TCannotDisposeException &) {
        ADD_FAILURE() << "a consumption above the balance was handed on to the server";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("账户余额不足"));
    }
    EXPECT_EQ(pending(), 0);
}

TEST_F(LocalAnswerTest, ACountCardDepositBuysWholeUses)
{
    const qint64 countCard = card(cardType(2), m, 0, 0);
    // Price and rate belong to the card's type on the server: 100 money buys 10 uses. They are set
    // before the full load so that the mirror works with them.
    svrExec(QStringLiteral("UPDATE SvrCardTypes SET TimeMoney=100, TimeRate=10 WHERE ID=(SELECT CardTypeID FROM SvrCards WHERE ID=?)"),
            {countCard});
    fullLoad();
    const QString reply = mirror->Member_AccountSufficient(12, int(countCard), 100, 100, QStringLiteral("D1"), QString(), QString());
    EXPECT_EQ(rowValue(reply, "TimeSurplus"), QStringLiteral("10"));
    // The id answered for a booking made in the mirror is its record's intID with a minus sign,
    // which keeps it apart from a positive id.
    EXPECT_EQ(rowValue(reply, "ADID").toInt(), -local(QStringLiteral("select max(intID) from su_LocalReduCallRecords")).toInt());
}

TEST_F(LocalAnswerTest, ACountCardDepositCutsToWholeUsesAndNeedsAPositivePrice)
{
    // Uses are money x rate / price: 50 x 10 / 30 = 16.67 gives 16, and 60 x 10 / 30 is exactly 20
    // and must not drop to 19. A price of 0 would divide by nought and a negative one would give
    // negative uses, so both are refused.
    const struct
    {
        double price, rate, money;
        const char *uses; // nullptr: refused, nothing booked
    } cases[] = {
        {30, 10, 50, "16"},   // 16.67 uses: cut like the server, never rounded up
        {30, 10, 60, "20"},
        {0, 10, 50, nullptr},
        {-30, 10, 50, nullptr},
    };
    for (const auto &c : cases) {
        const qint64 countCard = card(cardType(2), m, 0, 0);
        svrExec(QStringLiteral("UPDATE SvrCardTypes SET TimeMoney=?, TimeRate=? WHERE ID=(SELECT CardTypeID FROM SvrCards WHERE ID=?)"),
                {c.price, c.rate, countCard});
        fullLoad();
        // Bookings of earlier cases may still be in the table, so a refusal is checked against the
        // count before it and not against 0.
        const int before = local(QStringLiteral("select count(*) from su_LocalReduCallRecords")).toInt();
        const auto deposit = [&] {
            return mirror->Member_AccountSufficient(12, int(countCard), c.money, c.money, QStringLiteral("D1"), QString(), QString());
        };
        if (c.uses) {
            EXPECT_EQ(rowValue(deposit(), "TimeSurplus"), QString::fromLatin1(c.uses)) << c.price << " " << c.money;
        } else {
            EXPECT_THROW(deposit(), Exception) << c.price;
            EXPECT_EQ(local(QStringLiteral("select count(*) from su_LocalReduCallRecords")).toInt(), before) << c.price;
        }
    }
}

TEST_F(LocalAnswerTest, ABatchPayIsOneBatchAndAllOrNothing)
{
    const QString card = QString::number(moneyCard);
    semiOffline(true);
    // Both items take money from the same card, so the second must see what the first took: 300 -
    // 100 - 150 = 50.
    QStringList pay{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                          {"CardID", card}, {"PayMoney", QStringLiteral("100")}}),
                    line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("2")}, {"PayMode", QStringLiteral("2")},
                          {"CardID", card}, {"PayMoney", QStringLiteral("150")}})};
    // The results are written back into the lines of pay, which is where the DetailID below is
    // read from.
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0, pay);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 50);
    const int first = local(QStringLiteral("select min(intID) from su_LocalReduCallRecords")).toInt();
    // The first record of a batch has batch id 0 and the following one carries the first one's
    // intID, which ties them together.
    EXPECT_EQ(local(QStringLiteral("select intBatchID from su_LocalReduCallRecords where intID=?"), {first}).toInt(), 0);
    EXPECT_EQ(local(QStringLiteral("select intBatchID from su_LocalReduCallRecords where intID=?"), {first + 1}).toInt(), first);
    EXPECT_EQ(param(pay[0], "DetailID").toInt(), -first);
    EXPECT_DOUBLE_EQ(cardMoney(moneyCard), 300); // the server saw nothing

    // The second item fails: the first stays unbooked too.
    QStringList tooMuch{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                              {"CardID", card}, {"PayMoney", QStringLiteral("10")}}),
                        line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("2")}, {"PayMode", QStringLiteral("3")},
                              {"CardID", card}, {"PayMoney", QStringLiteral("1")}, {"CentDesc", QStringLiteral("41")}})};
    EXPECT_TRUE(raised([&] { mgr->BatchPay(false, QStringLiteral("S2"), QStringLiteral("{B2}"), false, 0, tooMuch); })
                    .contains(u("积分余额不足")));
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 50);
    // The two records are those of the first batch; the failed one added none.
    EXPECT_EQ(pending(), 2);
}

TEST_F(LocalAnswerTest, PresentMoneyIsRefusedWhileOffline)
{
    QString data = QStringLiteral("<Data><PayItems><PayItem Mode=\"1\" ID=\"1\" PayMode=\"11\" CardID=\"%1\" PayMoney=\"5\"/>"
                                  "</PayItems></Data>")
                       .arg(moneyCard);
    QString args;
    Tvx_StrTools::SetParamValue(args, QStringLiteral("DoTest"), QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("Data"), data);
    // The text is compared whole because it tells the cashier to choose another way of paying.
    EXPECT_EQ(raised([&] { mirror->Card_BatchPay(args); }), u("半脱机状态下不能使用卡赠送金额支付，请改用其他支付方式"));
    EXPECT_EQ(pending(), 0);
}

// One way of earning points on a payment of 100 from the card, with the points the mirror should
// book for it.
struct PointsCase
{
    // When set, points are earned on the real money within the payment and not on the whole of it.
    bool byRealMoney;
    const char *rate;
    const char *earnedItemMoney; // what the client sends: paid money x rate
    double booked;
};

TEST_F(LocalAnswerTest, ThePointsRateIsAppliedOnce)
{
    // At rate 0.5 the client already sends 50 for 100 paid, and using the rate again would book
    // 25. By real money it is 100 x 200 / 300 x 0.5 = 33.33, where a second use of the rate would
    // give 16.67.
    const PointsCase cases[] = {
        {false, "0.5", "50", 50},   // already at the rate
        {true, "0.5", "50", 33.333333333333336}, // rate x the paid share of 100 (200/300 paid)
        {false, "0", "0", 0},
    };
    for (const PointsCase &c : cases) {
        // Each case from the server's balances: the last case's calls leave
        // the queue first (a download keeps queued calls booked).
        m_db->exec(QStringLiteral("delete from su_LocalReduCallRecords"));
        fullLoad();
        QString data = QStringLiteral("<Data><PayItems><PayItem Mode=\"1\" ID=\"1\" PayMode=\"2\" CardID=\"%1\" PayMoney=\"100\"/>"
                                      "<PayItem Mode=\"2\" ID=\"1\" CardID=\"%1\" PayMoney=\"%2\"/></PayItems></Data>")
                           .arg(moneyCard)
                           .arg(QLatin1String(c.earnedItemMoney));
        QString args;
        Tvx_StrTools::SetParamValue(args, QStringLiteral("DoTest"), QStringLiteral("0"));
        Tvx_StrTools::SetParamValue(args, QStringLiteral("AddCentByRealMoney"), c.byRealMoney ? QStringLiteral("1") : QStringLiteral("0"));
        Tvx_StrTools::SetParamValue(args, QStringLiteral("AddCentRate"), QLatin1String(c.rate));
        Tvx_StrTools::SetParamValue(args, QStringLiteral("Data"), data);
        const QDomDocument reply = mirror->Card_BatchPay(args);
        // Steps from the root to the item list, to its first item and on to the next, so the reply
        // must keep the request's order: payment first, points second.
        const QDomElement earned = reply.documentElement().firstChildElement().firstChildElement().nextSiblingElement();
        EXPECT_DOUBLE_EQ(earned.attribute(QStringLiteral("AddCent")).toDouble(), c.booked) << c.rate;
        EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 40 + c.booked);
        // Without points there is no booking, and the detail id is then "0". Comparing the two
        // conditions checks both ways: an id for booked points and none for nought.
        EXPECT_EQ(earned.attribute(QStringLiteral("AddCentDetailID")) == QLatin1String("0"), c.booked == 0);
    }
}

TEST_F(LocalAnswerTest, ABatchCancelGivesEveryItemBackAndRemovesItsRecords)
{
    semiOffline(true);
    const QString card = QString::number(moneyCard);
    QStringList pay{line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                          {"CardID", card}, {"PayMoney", QStringLiteral("120")}}),
                    line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("2")}, {"PayMode", QStringLiteral("3")},
                          {"CardID", card}, {"PayMoney", QStringLiteral("1")}, {"CentDesc", QStringLiteral("15")}})};
    mgr->BatchPay(false, QStringLiteral("S1"), QStringLiteral("{B1}"), false, 0, pay);
    EXPECT_EQ(pending(), 2);
    QStringList cancel;
    // A cancel line is the paid line as it came back, with the id of its booking copied from
    // DetailID to CardDetailID. The copy in c is needed because SetParamValue changes the string
    // it is given.
    for (const QString &paid : pay) {
        QString c = paid;
        Tvx_StrTools::SetParamValue(c, QStringLiteral("CardDetailID"), param(paid, "DetailID"));
        cancel << c;
    }
    mgr->BatchPayCancel(cancel);
    // Bookings not yet sent are cancelled by removing their records, so the server has nothing to
    // learn of either step.
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 300);
    // Of the 120 paid, two thirds or 80 was real money. Taking it out and putting it back may
    // leave a tiny rounding difference, hence the tolerance.
    EXPECT_NEAR(local(QStringLiteral("select decFundSurplus from su_member_Account where intID=?"), {moneyAccountOf(moneyCard)}).toDouble(),
                200, 1e-9);
    EXPECT_DOUBLE_EQ(mirrorMoney(pointsAccountOf(moneyCard)), 40);
    EXPECT_EQ(sentCount(QStringLiteral("Card_BatchPayCancel")), 0);
}

TEST_F(LocalAnswerTest, ACancelWaitsForARecordTheReplayIsSending)
{
    const QString reply = mirror->Member_AccountConsume(12, int(moneyCard), 30, 0, QStringLiteral("S1"), QString(), QString(), false);
    const int detail = rowValue(reply, "ADID").toInt();
    // The sale's payment row refers to the booking by its negative id and holds the real part of
    // the 30, which is 20.
    m_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, intCardID,"
                              " intCardDetailID, decRealMoney) values (1, 1, 2, 30, ?, ?, 20)"),
               {moneyCard, detail});
    // The lock marks a record as being sent. Cancelling it now could give the money back here
    // while the server still books it, so the cancel must fail and can be tried again.
    m_db->exec(QStringLiteral("update su_LocalReduCallRecords set intLock=1"));
    EXPECT_EQ(raised([&] { mirror->Member_AccountConsumeCancel(12, int(moneyCard), detail, QStringLiteral("S1"), QString(), QString()); }),
              u("因为某种原因操作失败，稍后重试"));
    m_db->exec(QStringLiteral("update su_LocalReduCallRecords set intLock=0"));
    // The same cancel succeeds once the lock is gone, which shows that the refused try changed
    // nothing it needs. The record leaves the queue and the balance goes from 270 back to 300.
    EXPECT_EQ(mirror->Member_AccountConsumeCancel(12, int(moneyCard), detail, QStringLiteral("S1"), QString(), QString()),
              QStringLiteral("-1"));
    EXPECT_EQ(pending(), 0);
    EXPECT_DOUBLE_EQ(mirrorMoney(moneyAccountOf(moneyCard)), 300);
}
