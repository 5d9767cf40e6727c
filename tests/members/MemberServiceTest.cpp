/*
 * Drives the member data module through the fixture's fake server and checks results, the
 * arguments that went out, and the wait texts and messages shown. Every test builds its own
 * Members, so rows, clock and password failures start fresh. Ids chain the steps: a member and a
 * card type are inserted first, and the ids returned go into the card. Many calls read or refill
 * the module's own tables, such as dxMD_Member, so the row a test posts or locates is the one the
 * next call works on. Time moves when a test sets the clock or passes a password wait.
 */
#include "tests/remote/FakeLocalReduCall.h"
#include "MemberFixture.h"
#include "tests/remote/RaisedText.h"

#include "core/sys/TDMSys.h"
#include "core/tools/EConvertError.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TCannotDisposeException.h"
#include "remote/TCardNoNotFoundException.h"

#include <QCryptographicHash>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace quellix;
using test::MemberModule;
using test::raisedText;
using test::setFields;

namespace {

// Starts from an empty string, so the look-up text holds exactly one name and value pair. The
// credit test takes such a text apart again with GetParamValue.
QString lookUp(const QString &name, const QString &value)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, name, value);
    return params;
}

// Adds shortcuts that fill a row and send it to the server in one step. Each returns the id from
// the insert, which is greater than 0 on success, so callers can feed one id into the next call.
// The inherited constructors let a test pass fixture arguments, as in Members m(false).
struct Members : MemberModule
{
    using MemberModule::MemberModule;
    // Appends to the module's own dxMD_Member rather than a scratch table, so a reference a test
    // holds to that table sees the row. The null second argument of InsertMember means no
    // fingerprint enrolments. Every member gets the short code ZS, so a look-up by PYCode cannot
    // tell two of them apart.
    int addMember(const QString &code, const QString &name, const QString &mobile = QStringLiteral("13800000001"))
    {
        MemTable &t = dm->dxMD_Member;
        t.append();
        setFields(t, {{"Code", code}, {"Name", name}, {"Sex", "女"}, {"MobilePhone", mobile}, {"ShortCode", "ZS"},
                      {"Birth", "1990-03-05"}});
        t.post();
        return dm->InsertMember(t, nullptr);
    }
    // InsertCardType takes no argument and works from dxMD_MemberCardType, so the row must be
    // posted before the call. With canFundAgain at 0 the cards of the type are turned away by
    // LoadCardForSaveMoney.
    int addType(const QString &code, const QString &name, int saleType, int canFundAgain = 1)
    {
        MemTable &t = dm->dxMD_MemberCardType;
        t.append();
        setFields(t, {{"Code", code}, {"Name", name}, {"SaleType", saleType}, {"TimeMoney", 100}, {"TimeRate", 10},
                      {"Discount", 0.9}, {"JFRate", 1}, {"ShowNO", 1}, {"Remark", ""}, {"IsStop", 0},
                      {"intCanFundAgain", canFundAgain}});
        t.post();
        return dm->InsertCardType();
    }
    // Issues a card from a table of its own, which leaves the module's card tables untouched. The
    // amount in money comes back as Balance and paid as FundSurplus: the defaults 100 and 80 give
    // a card with 20 of presented money. Member and type may both be 0, for tests that need
    // nothing but a card.
    int addCard(const QString &cardNo, int memberId, int typeId, double money = 100, double paid = 80,
                const QString &password = QStringLiteral("111"))
    {
        MemTable card;
        card.setFields(TDM_Member::CardFields(true));
        card.open();
        card.append();
        setFields(card, {{"CardNO", cardNo}, {"MemberID", memberId}, {"CardTypeID", typeId}, {"Password", password}});
        card.post();
        return dm->InsertMemberCard(card, money, paid);
    }
};

} // namespace

TEST(MemberService, MembersAreCreatedFoundChangedAndDeleted)
{
    Members m;
    QString code;
    m.dm->NewMemberCode(code);
    // With no member stored, the first code is 1 padded to the code length of 4 that the request
    // carries.
    EXPECT_EQ(code, QStringLiteral("0001"));
    EXPECT_EQ(m.sentArg(QStringLiteral("GetMemberMaxCode"), QStringLiteral("codelength")), QStringLiteral("4"));

    MemTable &t = m.dm->dxMD_Member;
    t.append();
    setFields(t, {{"Code", code}, {"Name", "张三"}, {"Sex", "女"}, {"MobilePhone", "13800000001"}, {"ShortCode", "ZS"},
                  {"Address", "长街1号"}, {"Birth", "1990-03-05"}});
    t.post();
    MemTable enroll;
    enroll.setFields(TDM_Member::MemberEnrollFields());
    enroll.open();
    // Enrolment ids 51 and 53 are built from the states 1 and 3, so the id that comes back later
    // tells which state was kept. After loading there is one row, with id 51: the enrolment in
    // state 3 is not among the member's fingers.
    for (int state : {1, 3}) {
        enroll.append();
        setFields(enroll, {{"EnrollID", 50 + state}, {"EnrollNO", 2}, {"State", state}});
        enroll.post();
    }
    const int id = m.dm->InsertMember(t, &enroll);
    ASSERT_GT(id, 0);
    EXPECT_FALSE(m.dm->CheckMemberSameCode(0, code)); // taken by the new member
    // The first argument is the member to leave out of the comparison, and true means the code is
    // free. With 0 the new member's own code counts as taken; with its own id the same code is
    // allowed, as an edit that keeps the code needs.
    EXPECT_TRUE(m.dm->CheckMemberSameCode(id, code));
    EXPECT_TRUE(m.dm->CheckMemberSameName(0, QStringLiteral("李四")));
    EXPECT_EQ(m.dm->GetMemberTotalRecordsByLookUp(lookUp(QStringLiteral("PYCode"), QStringLiteral("ZS"))), 1);

    MemTable loaded, fingers;
    loaded.setFields(TDM_Member::MemberFields());
    fingers.setFields(TDM_Member::MemberEnrollFields());
    // Earlier inserts left their texts in waits. Clearing them lets the next check compare the
    // whole list, so one opening and one closing of the wait window are proved together with their
    // order.
    m.waits.clear();
    m.dm->LoadMemberWithEnroll(id, loaded, fingers);
    EXPECT_EQ(m.waits, (QStringList{QStringLiteral("show:准备下载数据，请稍等... ..."), QStringLiteral("close")}));
    ASSERT_EQ(loaded.rowCount(), 1);
    EXPECT_EQ(loaded.asString(QStringLiteral("Address")), QStringLiteral("长街1号"));
    // The posted row carried neither CreateTime nor EditTime. Both were stamped from the fixture's
    // clock, which has not moved since the insert, so they equal it exactly.
    EXPECT_EQ(loaded.asDateTime(QStringLiteral("CreateTime")), m.clock);
    EXPECT_EQ(loaded.asDateTime(QStringLiteral("EditTime")), m.clock);
    // The birth date was written as text into Birth and is read back from Birthday as a date and
    // time at midnight.
    EXPECT_EQ(loaded.asDateTime(QStringLiteral("Birthday")), QDateTime(QDate(1990, 3, 5), QTime(0, 0)));
    ASSERT_EQ(fingers.rowCount(), 1);
    EXPECT_EQ(fingers.asInteger(QStringLiteral("EnrollID")), 51);

    // A year later the member is changed: created stays created.
    m.clock = m.clock.addYears(1);
    loaded.edit();
    loaded.setValue(QStringLiteral("Name"), QStringLiteral("张三丰"));
    loaded.post();
    EXPECT_TRUE(m.dm->UpdateMember(loaded, &fingers));
    // Looks at the request itself: CreateTime is the value that came with the loaded row, 2026,
    // while EditTime follows the clock that was moved on to 2027. Stamping both from the clock
    // would lose the day the member joined.
    const QString sent = m.sentArg(QStringLiteral("UpdateMember"), QStringLiteral("memberxml"));
    EXPECT_TRUE(sent.contains(QStringLiteral("<CreateTime Value=\"2026-12-14 10:15:00\"/>"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("<EditTime Value=\"2027-12-14 10:15:00\"/>")));
    m.dm->LoadMember(id, loaded);
    EXPECT_EQ(loaded.asString(QStringLiteral("Name")), QStringLiteral("张三丰"));
    EXPECT_EQ(loaded.asDateTime(QStringLiteral("CreateTime")), QDateTime(QDate(2026, 12, 14), QTime(10, 15)));
    EXPECT_EQ(m.dm->GetMemberMobilePhone(id), QStringLiteral("13800000001"));

    QStringList phones;
    // The birthday is matched by month and day alone: a member born on 1990-03-05 is found for
    // 2027-03-05.
    m.dm->GetBirthdayMobilePhones(phones, QDate(2027, 3, 5));
    EXPECT_EQ(phones, QStringList{QStringLiteral("13800000001")});

    EXPECT_TRUE(m.dm->CheckDeleteMember(id));
    EXPECT_TRUE(m.dm->DeleteMember(id));
    // An empty look-up filters nothing, so 0 means that no member at all is left.
    EXPECT_EQ(m.dm->GetMemberTotalRecordsByLookUp(QString()), 0);
}

TEST(MemberService, MemberPagesAndTheMembersWithCredit)
{
    Members m;
    for (int i = 1; i <= 5; ++i)
        ASSERT_GT(m.addMember(QStringLiteral("000%1").arg(i), QStringLiteral("会员%1").arg(i)), 0);
    EXPECT_EQ(m.dm->GetMemberTotalRecordsByLookUp(QString()), 5);
    // The numbers are a zero-based start and a page size. Starting at 2 with size 2 gives the
    // third and fourth member, codes 0003 and 0004, and leaves the table on the first row of the
    // page.
    m.dm->GetMemberByLookUp(QString(), 2, 2);
    MemTable &t = m.dm->dxMD_Member;
    ASSERT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.asString(QStringLiteral("Code")), QStringLiteral("0003"));
    t.last();
    EXPECT_EQ(t.asString(QStringLiteral("Code")), QStringLiteral("0004"));
    // Starting at 4 only the fifth member is left, so a page of 10 comes back with one row.
    m.dm->GetMemberByLookUp(QString(), 4, 10);
    EXPECT_EQ(t.rowCount(), 1);
    m.dm->LoadJoinMemberList();
    EXPECT_EQ(m.dm->dxMD_JoinMember.rowCount(), 5);

    // Without bounds nobody is counted and nothing is asked; a page of them
    // without bounds is every member.
    const int asked = m.main->receivedCount(QStringLiteral("GetMemberTotalRecordsByLookUp"));
    EXPECT_EQ(m.dm->GetCreditMemberCount(0, 0), 0);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberTotalRecordsByLookUp")), asked);
    MemTable page;
    page.setFields(TDM_Member::MemberFields());
    // Here the start and the page size come before the table and the credit bounds after it. The
    // two zeros at the end mean no bounds, unlike in GetCreditMemberCount, where they give 0.
    m.dm->GetCreditMembers(0, 10, page, 0, 0);
    EXPECT_EQ(page.rowCount(), 5);
    // With real bounds the members are filtered. None of the five was given any credit, so none
    // lies between 1 and 100.
    EXPECT_EQ(m.dm->GetCreditMemberCount(1, 100), 0);
    QString text;
    // The bounds are written as short plain numbers, 0.5 and 100, without padding zeros.
    TDM_Member::MakeCreditLookUp(text, 0.5, 100);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(text, QStringLiteral("LookUpType")), QStringLiteral("ByCredit"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(text, QStringLiteral("CreditBegin")), QStringLiteral("0.5"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(text, QStringLiteral("CreditEnd")), QStringLiteral("100"));
}

// The look-up finds what was typed: a name outside GBK is found by it, and
// "%" and "_" are the characters themselves, never wildcards.
TEST(MemberService, LookUpFindsWhatWasTypedAndNoWildcards)
{
    Members m;
    ASSERT_GT(m.addMember(QStringLiteral("0001"), QStringLiteral("小美😀")), 0);
    ASSERT_GT(m.addMember(QStringLiteral("0002"), QStringLiteral("a_b")), 0);
    ASSERT_GT(m.addMember(QStringLiteral("0003"), QStringLiteral("满100%送")), 0);
    ASSERT_GT(m.addMember(QStringLiteral("0004"), QStringLiteral("小美")), 0);
    // Several inputs would give another count if they acted as patterns: "___" would match the
    // three characters of a_b, and "a%b" would match it too, yet both find nothing. "小美" is part
    // of two names, "0%" sits inside 满100%送, and a single backslash finds 0 because no name
    // contains one.
    struct Case { const char *typed; int found; } cases[] = {
        {"😀", 1}, {"小美😀", 1}, {"小美", 2}, {"_", 1}, {"___", 0}, {"%", 1}, {"0%", 1}, {"a%b", 0}, {"\\", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.dm->GetMemberTotalRecordsByLookUp(lookUp(QStringLiteral("MemberName"), QString::fromUtf8(c.typed))), c.found)
            << c.typed;
    // The page must filter in the same way as the count above, so the emoji has to bring exactly
    // the one row.
    m.dm->GetMemberByLookUp(lookUp(QStringLiteral("MemberName"), QStringLiteral("😀")), 0, 10);
    ASSERT_EQ(m.dm->dxMD_Member.rowCount(), 1);
    EXPECT_EQ(m.dm->dxMD_Member.asString(QStringLiteral("Name")), QStringLiteral("小美😀"));
}

TEST(MemberService, CardTypesAreCreatedListedStoppedAndARefusedDeleteKeepsTheRow)
{
    Members m;
    QString code;
    m.dm->GetCardTypeMaxCode(code);
    EXPECT_EQ(code, QStringLiteral("01"));
    // The variables money and count hold the ids of the two types, not amounts. The types differ
    // in sale type, 1 and 2, which the item list below filters on.
    const int money = m.addType(QStringLiteral("01"), QStringLiteral("金卡"), 1);
    const int count = m.addType(QStringLiteral("02"), QStringLiteral("次卡"), 2);
    ASSERT_GT(money, 0);
    ASSERT_GT(count, money);
    EXPECT_FALSE(m.dm->CheckCardTypeSameCode(0, QStringLiteral("01")));
    EXPECT_TRUE(m.dm->CheckCardTypeSameName(money, QStringLiteral("金卡")));

    QStringList ids, names;
    // The 2 selects the sale type, so only 次卡 is listed. Ids and names are filled in step: the
    // same index in both lists belongs to the same type.
    m.dm->GetCardTypeItems(0, 2, ids, names);
    EXPECT_EQ(names, QStringList{QStringLiteral("次卡")});
    EXPECT_EQ(ids, QStringList{QString::number(count)});

    // Loads the type into the shared dxMD_MemberCardType. UpdateCardType takes no argument and
    // sends from that table, so the edit has to be posted first.
    m.dm->LoadCardType(money);
    MemTable &t = m.dm->dxMD_MemberCardType;
    EXPECT_DOUBLE_EQ(t.asFloat(QStringLiteral("Discount")), 0.9);
    t.edit();
    t.setValue(QStringLiteral("Name"), QStringLiteral("白金卡"));
    t.post();
    EXPECT_TRUE(m.dm->UpdateCardType());
    QString name;
    m.dm->GetCardTypeName(money, name);
    EXPECT_EQ(name, QStringLiteral("白金卡"));
    // An unknown id empties the name. The variable still holds 白金卡 from the call before, so a call
    // that left it alone would fail the check.
    m.dm->GetCardTypeName(9999, name);
    EXPECT_EQ(name, QString());

    m.dm->LoadCardTypeList();
    // StopCardType acts on the current row of the list, so the type must be located before the
    // call.
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), count));
    EXPECT_TRUE(m.dm->StopCardType());
    // Both lists still hold the earlier answer. Emptying them first makes sure the check for an
    // empty result does not depend on what was in them.
    ids.clear();
    names.clear();
    m.dm->GetCardTypeItems(0, 2, ids, names);
    EXPECT_TRUE(names.isEmpty()); // the count card type is stopped
    // With -1 and 0 neither the stopped state nor the sale type filters, so both types are listed,
    // the stopped one included.
    m.dm->GetCardTypeItems(-1, 0, ids, names);
    EXPECT_EQ(names.size(), 2);

    // A type that a card uses is kept by the server, and by the list.
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    ASSERT_GT(m.addCard(QStringLiteral("8001"), member, money), 0);
    m.dm->LoadCardTypeList();
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), money));
    m.waits.clear();
    // The refusal must leave the list as it was: both rows stay, and the table still stands on the
    // type that was to be deleted, so the user does not lose the place.
    EXPECT_FALSE(m.dm->DeleteCardType());
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.asInteger(QStringLiteral("ID")), money);
    EXPECT_EQ(m.waits, (QStringList{QStringLiteral("show:准备删除数据，请稍等... ..."), QStringLiteral("开始删除数据，请稍等... ..."),
                                    QStringLiteral("数据删除成功!"), QStringLiteral("close")}));
    ASSERT_TRUE(t.locate(QStringLiteral("ID"), count));
    // No card uses this type, so the delete succeeds, and its row leaves the table at once without
    // the list being loaded again.
    EXPECT_TRUE(m.dm->DeleteCardType());
    EXPECT_EQ(t.rowCount(), 1);
}

TEST(MemberService, CardsAreIssuedFoundLostReactivatedChangedAndReturned)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int type = m.addType(QStringLiteral("01"), QStringLiteral("金卡"), 1);
    // Drops the texts of creating the member and the type, so that the list below holds those of
    // issuing one card.
    m.waits.clear();
    const int card = m.addCard(QStringLiteral("8001"), member, type);
    ASSERT_GT(card, 0);
    EXPECT_EQ(m.waits, (QStringList{QStringLiteral("show:准备提交数据，请稍等... ..."), QStringLiteral("正在组织数据，请稍等... ..."),
                                    QStringLiteral("开始提交数据，请稍等... ..."), QStringLiteral("数据提交成功！"),
                                    QStringLiteral("close")}));
    // A number in use cannot be issued again: the server's text reaches the caller.
    EXPECT_TRUE(raisedText([&] { m.addCard(QStringLiteral("8001"), member, type); }).contains(QStringLiteral("卡号已经存在: 8001")));
    EXPECT_FALSE(m.dm->CheckSameCardNO(0, QStringLiteral("8001")));
    // As with member codes, the card's own id is left out of the comparison, so it may keep its
    // number.
    EXPECT_TRUE(m.dm->CheckSameCardNO(card, QStringLiteral("8001")));

    // Reads the card again by its number and returns its status, or -1 when no card has that
    // number. The statuses met in this test are 0 for in use, 1 for lost and 2 for returned.
    const auto reload = [&] {
        m.dm->LoadCard2ByCardNO(QStringLiteral("8001"));
        return m.dm->dxMD_MemberCard2.isEmpty() ? -1 : m.dm->dxMD_MemberCard2.asInteger(QStringLiteral("Status"));
    };
    EXPECT_EQ(reload(), 0);
    // Refers to the table that reload fills, so each check on c after a reload sees the fresh row.
    MemTable &c = m.dm->dxMD_MemberCard2;
    EXPECT_EQ(c.asString(QStringLiteral("MemberName")), QStringLiteral("张三"));
    EXPECT_EQ(c.asString(QStringLiteral("CardTypeName")), QStringLiteral("金卡"));
    EXPECT_DOUBLE_EQ(c.asFloat(QStringLiteral("Balance")), 100);
    EXPECT_DOUBLE_EQ(c.asFloat(QStringLiteral("FundSurplus")), 80);
    EXPECT_TRUE(c.asString(QStringLiteral("Password")).isEmpty()); // never sent back
    EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("111")));

    // The status moves from 0 to 1 with LossCard and back with ActiveCard. Calling either a second
    // time returns false and raises nothing, so a caller has to look at the result.
    EXPECT_TRUE(m.dm->LossCard(card));
    EXPECT_EQ(m.sentArg(QStringLiteral("LossMemberCard"), QStringLiteral("opman")), QStringLiteral("店长"));
    EXPECT_EQ(reload(), 1);
    EXPECT_EQ(c.asString(QStringLiteral("StatusReason")), QStringLiteral("挂失"));
    EXPECT_FALSE(m.dm->LossCard(card)); // lost already
    EXPECT_TRUE(m.dm->ActiveCard(card));
    EXPECT_EQ(reload(), 0);
    EXPECT_FALSE(m.dm->ActiveCard(card)); // in use already

    // A change of the remark keeps the time the card was issued.
    m.dm->LoadCard2ByID(card);
    // Thirty days on, a creation time taken from the clock would read 2027-01-13. The request must
    // still carry 2026-12-14.
    m.clock = m.clock.addDays(30);
    c.edit();
    c.setValue(QStringLiteral("Remark"), QStringLiteral("VIP"));
    c.post();
    EXPECT_TRUE(m.dm->UpdateMemberCard(c));
    const QString sent = m.sentArg(QStringLiteral("UpdateMemberCard"), QStringLiteral("membercardinfoxml"));
    EXPECT_TRUE(sent.contains(QStringLiteral("<CreateTime Value=\"2026-12-14 10:15:00\"/>"))) << sent.toStdString();
    EXPECT_EQ(m.dm->GetCardMobilePhone(card), QStringLiteral("13800000001"));
    EXPECT_EQ(c.asString(QStringLiteral("Remark")), QStringLiteral("VIP"));

    // The card keeps its id and gets a new number and a new password. That is why the search for
    // 8001 finds nothing while the password check by id accepts 222.
    EXPECT_TRUE(m.dm->ChangeCard(card, QStringLiteral("8002"), QStringLiteral("222")));
    EXPECT_EQ(reload(), -1); // the old number is gone
    EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("222")));
    EXPECT_TRUE(m.dm->BackCard(card));
    // Loads by id, since reload searches for a number the card no longer has. Passing c fills the
    // same table as before, and status 2 shows the return.
    m.dm->LoadCardByID(card, c);
    EXPECT_EQ(c.asInteger(QStringLiteral("Status")), 2);
    EXPECT_EQ(c.asString(QStringLiteral("StatusReason")), QStringLiteral("退卡"));
    EXPECT_FALSE(m.dm->BackCard(card));
}

TEST(MemberService, CardPagesOfAMember)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int type = m.addType(QStringLiteral("01"), QStringLiteral("金卡"), 1);
    for (int i = 1; i <= 3; ++i)
        ASSERT_GT(m.addCard(QStringLiteral("900%1").arg(i), member, type), 0);
    EXPECT_EQ(m.dm->GetMemberCardCount(member), 3);
    // Taken after the real count request, so an unchanged number proves that member id 0 was
    // answered with 0 without asking the server.
    const int asked = m.main->receivedCount(QStringLiteral("GetMemberCardTotalRecordsByLookUp"));
    EXPECT_EQ(m.dm->GetMemberCardCount(0), 0);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardTotalRecordsByLookUp")), asked);

    MemTable page;
    page.setFields(TDM_Member::CardFields(false));
    // The start is zero-based here too: from 1 on, two of the three cards are left, and the first
    // of them is 9002.
    m.dm->LoadMemberCardsPage(member, 1, 5, page);
    ASSERT_EQ(page.rowCount(), 2);
    EXPECT_EQ(page.asString(QStringLiteral("CardNO")), QStringLiteral("9002"));
    // The page still holds the two cards from above. Without a member it has to be emptied, or the
    // cards of the member shown before would stay on screen.
    m.dm->LoadMemberCardsTo(0, 0, 5, page);
    EXPECT_TRUE(page.isEmpty());
    // This look-up takes no table and puts its rows into dxMD_MemberCard; page is not touched.
    m.dm->GetMemberCardByLookUp(lookUp(QStringLiteral("CardNO"), QStringLiteral("9003")), 0, 10);
    EXPECT_EQ(m.dm->dxMD_MemberCard.rowCount(), 1);

    // An empty number or id asks nothing and leaves the table empty.
    const int byNumber = m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO"));
    m.dm->LoadCardByCardNO(QString(), page);
    m.dm->LoadCardByID(0, page);
    EXPECT_TRUE(page.isEmpty());
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO")), byNumber);
}

TEST(MemberService, TheProtectionCodeCheckNeverHandsBackThePassword)
{
    Members m;
    const int card = m.addCard(QStringLiteral("8001"), 0, 0);
    // The protection code is set by card id but checked by card number, so the two calls take
    // different keys for the same card.
    EXPECT_TRUE(m.dm->UpdateCardSafeKey(card, QStringLiteral("K9")));
    EXPECT_TRUE(m.dm->CheckCardSafeKey(QStringLiteral("8001"), QStringLiteral("K9")));
    EXPECT_FALSE(m.dm->CheckCardSafeKey(QStringLiteral("8001"), QStringLiteral("K8")));

    // Puts the given rows into a successful reply to CheckMemberCardSafeKey and runs the check on
    // it. What the server knows about the card plays no part, which leaves the reading of the
    // reply as the thing under test.
    const auto scripted = [&](const QString &rows) {
        m.main->script(QStringLiteral("CheckMemberCardSafeKey"),
                       ScriptedAnswer::result(QStringLiteral("<?xml version=\"1.0\"?><Result><Rows>") + rows
                                              + QStringLiteral("</Rows></Result>")));
        return m.dm->CheckCardSafeKey(QStringLiteral("8001"), QStringLiteral("K9"));
    };
    // A server that sends the password along still only answers yes or no.
    EXPECT_TRUE(scripted(QStringLiteral("<Checked Value=\"True\"/><PSW Value=\"111\"/>")));
    // A reply without Checked counts as no, even when it carries a password. A value that cannot
    // be read as a boolean raises EConvertError, so a broken reply is not mistaken for a wrong
    // code.
    EXPECT_FALSE(scripted(QStringLiteral("<PSW Value=\"111\"/>")));
    EXPECT_THROW(scripted(QStringLiteral("<Checked Value=\"vielleicht\"/>")), EConvertError);
    // After a right code the owner sets a new password.
    EXPECT_TRUE(m.dm->UpdateCardPassword(card, QStringLiteral("333")));
    EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("333")));
}

TEST(MemberService, ACardForADeposit)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    // The last argument decides whether cards of the type may be topped up again: 0 for closed, 1
    // for open.
    const int closed = m.addType(QStringLiteral("01"), QStringLiteral("一次卡"), 1, 0);
    const int open = m.addType(QStringLiteral("02"), QStringLiteral("金卡"), 1, 1);
    const int card = m.addCard(QStringLiteral("8001"), member, open);
    m.addCard(QStringLiteral("8002"), member, closed);
    const int noPassword = m.addCard(QStringLiteral("8003"), member, open, 100, 80, QString());
    // The shared password 8888 needs two things to work: the stored hash set here and the
    // operator's right added next.
    m.commonPassword = TDMSys::MakePasswordHash(QStringLiteral("8888"));
    m.rights << QStringLiteral("使用卡公共密码");

    // A card refused for its number or its type reports id 0, while one refused for its password
    // still reports its own id. The shared password 8888 is recognised before the card service is
    // asked, hence 0 server checks. With check off, even 000 passes and nothing is asked.
    const struct
    {
        const char *cardNo;
        const char *password;
        bool check;
        bool result;
        int cardId;
        const char *message;
        int serverChecks; // CheckMemberCardPW calls this case makes
    } cases[] = {
        {"7777", "111", true, false, 0, "会员卡号不正确", 0},
        {"8002", "111", true, false, 0, "该卡已被设置为不能续卡充值", 0},
        {"8001", "111", true, true, card, "", 1},
        {"8001", "000", true, false, card, "会员卡密码输入不正确,请重试.", 1},
        // An empty entry is checked, asked for and not counted; a card
        // without a password passes with it.
        {"8001", "", true, false, card, "请输入密码", 1},
        {"8003", "", true, true, noPassword, "", 1},
        {"8003", "1", true, false, noPassword, "会员卡密码输入不正确,请重试.", 1},
        {"8001", "8888", true, true, card, "", 0},
        {"8001", "000", false, true, card, "", 0},
    };
    for (const auto &c : cases) {
        const int before = m.main->receivedCount(QStringLiteral("CheckMemberCardPW"));
        // The start values -1 and "old" appear in no expected result, so the checks prove that id
        // and message are written on refusal as well as on success.
        int id = -1;
        QString message = QStringLiteral("old");
        EXPECT_EQ(m.dm->LoadCardForSaveMoney(QString::fromLatin1(c.cardNo), QString::fromLatin1(c.password), c.check, id,
                                             message, QStringLiteral("会员卡管理-取款")),
                  c.result)
            << c.cardNo << " " << c.password;
        EXPECT_EQ(id, c.cardId) << c.cardNo;
        EXPECT_EQ(message, QString::fromUtf8(c.message)) << c.cardNo << " " << c.password;
        EXPECT_EQ(m.main->receivedCount(QStringLiteral("CheckMemberCardPW")) - before, c.serverChecks) << c.password;
        // Lets the wait started by a wrong password run out. Without this step the next case on
        // the same card would meet the guard's refusal instead of its own result.
        m.passPasswordWait();
    }
    // Each wrong password (the empty entry is none) is logged under the page
    // it was typed on.
    ASSERT_EQ(m.guardLog.size(), 2) << m.guardLog.join('|').toStdString();
    // The two lines come from 000 on card 8001 and 1 on card 8003. The last row also types 000,
    // but with the check off it is not counted. The page name is the one passed to
    // LoadCardForSaveMoney.
    for (const QString &line : m.guardLog)
        EXPECT_TRUE(line.contains(QStringLiteral("会员卡管理-取款验证失败"))) << line.toStdString();
}

TEST(MemberService, TheSharedCardPasswordOnTheDepositPathNeedsItsHashAndARight)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int open = m.addType(QStringLiteral("02"), QStringLiteral("金卡"), 1, 1);
    const int card = m.addCard(QStringLiteral("8001"), member, open);
    const QString hash = TDMSys::MakePasswordHash(QStringLiteral("8888"));
    // The card's own password is 111, so a true result can only come from the shared one. A server
    // check of 1 means the text was not taken for the shared password and was tried as an ordinary
    // card password. The stored hash typed as it stands falls into that group and fails.
    const struct
    {
        const char *name;
        bool set, right;
        QString typed;
        bool result;
        const char *logStart; // nullptr: nothing logged
        int serverChecks;     // the text went on to the card service
    } cases[] = {
        {"NotSet", false, true, QStringLiteral("8888"), false, nullptr, 1},
        // The shared password without the right is refused here: it never
        // reaches the card service's check.
        {"NoRight", true, false, QStringLiteral("8888"), false, "卡公共密码被拒绝（无权限）：卡ID ", 0},
        {"WithRight", true, true, QStringLiteral("8888"), true, "使用卡公共密码：卡ID ", 0},
        {"TheStoredHashTyped", true, true, hash, false, nullptr, 1},
        {"Wrong", true, true, QStringLiteral("8887"), false, nullptr, 1},
    };
    for (const auto &c : cases) {
        // Password and right are set anew in each round and the log is emptied, so no case depends
        // on the one before it, although all use the same card.
        m.commonPassword = c.set ? hash : QString();
        m.rights = c.right ? QStringList{QStringLiteral("使用卡公共密码")} : QStringList{};
        m.logged.clear();
        int id = -1;
        QString message;
        const int before = m.main->receivedCount(QStringLiteral("CheckMemberCardPW"));
        EXPECT_EQ(m.dm->LoadCardForSaveMoney(QStringLiteral("8001"), c.typed, true, id, message, QStringLiteral("会员卡管理-存款")),
                  c.result)
            << c.name;
        EXPECT_EQ(m.main->receivedCount(QStringLiteral("CheckMemberCardPW")) - before, c.serverChecks) << c.name;
        m.passPasswordWait();
        EXPECT_EQ(id, card) << c.name;
        if (c.logStart) {
            ASSERT_EQ(m.logged.size(), 1) << c.name;
            // The log line must name the card by its id right after the fixed text. It must not
            // contain 8888, which is what was typed in both cases that write a line.
            EXPECT_TRUE(m.logged.first().startsWith(QString::fromUtf8(c.logStart) + QString::number(card))) << c.name;
            EXPECT_FALSE(m.logged.first().contains(QStringLiteral("8888"))) << c.name;
        } else {
            EXPECT_TRUE(m.logged.isEmpty()) << c.name;
        }
    }
}

TEST(MemberService, AnOldPlainSharedCardPasswordIsHashedAtItsFirstRightUse)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int open = m.addType(QStringLiteral("02"), QStringLiteral("金卡"), 1, 1);
    const int card = m.addCard(QStringLiteral("8001"), member, open);
    // Stores the shared password as plain text instead of a hash, as an installation with an old
    // setting would have it.
    m.commonPassword = QStringLiteral("8888");
    m.rights << QStringLiteral("使用卡公共密码");
    // A wrong text leaves it as it is.
    EXPECT_FALSE(m.dm->CheckCardPasswordOrCommon(card, QStringLiteral("8887")));
    EXPECT_EQ(m.commonPassword, QStringLiteral("8888"));
    m.passPasswordWait();
    // Counted after the wrong text, so an equal number after the right one shows that the plain
    // shared password was recognised without CheckMemberCardPW.
    const int checks = m.main->receivedCount(QStringLiteral("CheckMemberCardPW"));
    EXPECT_TRUE(m.dm->CheckCardPasswordOrCommon(card, QStringLiteral("8888")));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("CheckMemberCardPW")), checks);
    // The successful check replaced the setting with a hash, and that hash must still accept 8888,
    // or the shared password would work one last time.
    EXPECT_TRUE(TDMSys::IsPasswordHash(m.commonPassword)) << m.commonPassword.toStdString();
    EXPECT_TRUE(TDMSys::PasswordMatches(m.commonPassword, QStringLiteral("8888")));
    // The stored text itself opens nothing any more.
    const QString stored = m.commonPassword;
    m.passPasswordWait();
    EXPECT_FALSE(m.dm->CheckCardPasswordOrCommon(card, stored));
}

TEST(MemberService, WrongCardPasswordsWaitLongerEachTimeAndLockAcrossARestart)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int open = m.addType(QStringLiteral("02"), QStringLiteral("金卡"), 1, 1);
    const int card = m.addCard(QStringLiteral("8001"), member, open);
    // Serves the steps before the restart. After openGuard the test reads m.guard afresh and no
    // longer uses this reference.
    CardPasswordGuard &guard = *m.guard;
    // The wait grows with every wrong entry, up to its cap.
    const struct
    {
        // The expected values follow one second per failure, capped at 30 seconds: 4 failures give
        // 4000 ms, and both 30 and 99 give 30000.
        int failures, delayMs;
    } delays[] = {{0, 0}, {1, 1000}, {2, 2000}, {4, 4000}, {30, 30000}, {99, 30000}};
    for (const auto &d : delays)
        EXPECT_EQ(CardPasswordGuard::DelayMs(d.failures), d.delayMs) << d.failures;
    EXPECT_FALSE(m.dm->CheckCardPassword(card, QStringLiteral("000")));
    m.passPasswordWait();
    EXPECT_FALSE(m.dm->CheckCardPassword(card, QStringLiteral("000")));
    // Two wrong entries stand against the card, so the full wait is 2000 ms. After 1500 ms have
    // passed the refusal names the remaining 500.
    EXPECT_EQ(guard.RemainingMs(card), 2000);
    m.clock = m.clock.addMSecs(1500);
    EXPECT_EQ(guard.Refusal(card), CardPasswordGuard::WaitText(500));
    // A clock set back never makes the wait longer than it was.
    m.clock = m.clock.addDays(-1);
    // Plain subtraction would give 86,400,500 ms here: 500 ms left plus the day the clock went
    // back. The guard limits the result to the full wait of 2000.
    EXPECT_EQ(guard.RemainingMs(card), 2000);
    // The clock returns to the earlier line of time before the wait is passed, so the later
    // failures are not dated a day before the first ones.
    m.clock = m.clock.addDays(1);
    m.passPasswordWait();
    // The program starts again in the middle of the guessing.
    m.openGuard();
    EXPECT_EQ(m.guard->Failures(card), 2);
    // Two failures survived the restart, so counting goes on at 3. The loop ends at MaxTries - 1
    // failures, which still answer false; the call after it is the one that locks the card and
    // raises the text.
    for (int i = 3; i < CardPasswordGuard::MaxTries; ++i) {
        EXPECT_FALSE(m.dm->CheckCardPassword(card, QStringLiteral("000"))) << i;
        m.passPasswordWait();
    }
    EXPECT_EQ(raisedText([&] { m.dm->CheckCardPassword(card, QStringLiteral("000")); }), CardPasswordGuard::LockedText());
    m.openGuard();
    EXPECT_TRUE(m.guard->IsLocked(card));
    // Even the card's right password 111 is refused while the lock stands, also on the path that
    // accepts the shared password. The guard was opened again just before, so the lock too
    // outlives a restart.
    EXPECT_EQ(raisedText([&] { m.dm->CheckCardPasswordOrCommon(card, QStringLiteral("111")); }), CardPasswordGuard::LockedText());
    // Unlocking lets the right password through at once. The failure count read afterwards is 0,
    // so the card does not start again near the lock.
    EXPECT_TRUE(m.dm->UnlockCardPassword(card));
    EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("111")));
    EXPECT_EQ(m.guard->Failures(card), 0);
    // The guard's log may record that an attempt failed, but not the text that was typed.
    for (const QString &line : m.guardLog)
        EXPECT_FALSE(line.contains(QStringLiteral("000"))) << line.toStdString();
}

// The fast salted form the server kept card secrets in before the slow one.
static QString oldFastHash(const QString &salt, const QString &secret)
{
    // Builds "s1$", the salt, "$" and the hex digest. SHA-256 runs over the salt, a colon and the
    // secret as UTF-8. The salt goes in as its text, so "00ff" counts as four characters and is
    // not decoded into two bytes.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt.toLatin1());
    hash.addData(QByteArrayView(":"));
    hash.addData(secret.toUtf8());
    return QStringLiteral("s1$") + salt + QLatin1Char('$') + QString::fromLatin1(hash.result().toHex());
}

TEST(MemberService, TheServerMakesOldCardSecretsSlowAtTheirFirstRightCheck)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    const int open = m.addType(QStringLiteral("02"), QStringLiteral("金卡"), 1, 1);
    const int card = m.addCard(QStringLiteral("8001"), member, open);
    // Runs SQL directly on the fake server's store, past the data module, so a test can plant and
    // read what is really stored. Values are bound in order. The result is the first column of the
    // first row, or an empty string when no row comes back, as with an UPDATE.
    const auto onServer = [&](const QString &sql, const QVariantList &values) {
        return m.main->store().withDatabase([&](const QSqlDatabase &d) {
            QSqlQuery q(d);
            q.prepare(sql);
            for (const QVariant &v : values)
                q.addBindValue(v);
            q.exec();
            return q.next() ? q.value(0).toString() : QString();
        });
    };
    // Stored as the new hash from the start.
    EXPECT_TRUE(onServer(QStringLiteral("SELECT Password FROM SvrCards WHERE ID=?"), {card}).startsWith(QStringLiteral("$argon2id$")));
    // The same secret, Pw12, in the two older forms: the salted fast hash and plain text.
    const struct
    {
        const char *name;
        QString stored;
    } olds[] = {{"FastHash", oldFastHash(QStringLiteral("00ff"), QStringLiteral("Pw12"))}, {"Plain", QStringLiteral("Pw12")}};
    for (const auto &o : olds) {
        // Puts the old form into both columns, which also undoes the conversion made in the round
        // before.
        onServer(QStringLiteral("UPDATE SvrCards SET Password=?, SafeKey=? WHERE ID=?"), {o.stored, o.stored, card});
        // The wrong text differs only in case. It must fail and leave the stored value alone,
        // because converting is tied to a right check.
        EXPECT_FALSE(m.dm->CheckCardPassword(card, QStringLiteral("pw12"))) << o.name;
        EXPECT_EQ(onServer(QStringLiteral("SELECT Password FROM SvrCards WHERE ID=?"), {card}), o.stored) << o.name;
        m.passPasswordWait();
        EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("Pw12"))) << o.name;
        // Password and protection code are separate columns, each checked by its own call. Both
        // calls have to be made before the loop below can expect the new form in each.
        EXPECT_TRUE(m.dm->CheckCardSafeKey(QStringLiteral("8001"), QStringLiteral("Pw12"))) << o.name;
        for (const char *column : {"Password", "SafeKey"}) {
            // A column name cannot be bound as a value, so it is put into the SQL text; it comes
            // from the fixed list above.
            const QString now = onServer(QStringLiteral("SELECT %1 FROM SvrCards WHERE ID=?").arg(QLatin1String(column)), {card});
            EXPECT_TRUE(now.startsWith(QStringLiteral("$argon2id$"))) << o.name << " " << column;
        }
        // Checks once more, now against the converted value, since a conversion that stored the
        // wrong hash would lock the owner out from here on.
        EXPECT_TRUE(m.dm->CheckCardPassword(card, QStringLiteral("Pw12"))) << o.name;
    }
}

TEST(MemberService, TheCardInTheReaderNeedsNoPassword)
{
    Members m(false);
    EXPECT_TRUE(m.dm->CardNeedsPassword(QStringLiteral("8001"))); // no card device
    // Stands in for the card device. An empty optional means that no card is in the reader, which
    // is also how the test starts.
    struct Reader : IMemberCardReader
    {
        std::optional<QString> inReader;
        std::optional<QString> CardInReader() override { return inReader; }
    } reader;
    // Lets the test change the card in the reader while the module holds a pointer to the reader
    // itself.
    std::optional<QString> &inReader = reader.inReader;
    m.dm->SetCardReader(&reader);
    EXPECT_TRUE(m.dm->CardNeedsPassword(QStringLiteral("8001")));
    inReader = QStringLiteral("8001");
    EXPECT_FALSE(m.dm->CardNeedsPassword(QStringLiteral("8001")));
    // The whole number has to match: 8001A begins like the card in the reader but still needs its
    // password.
    EXPECT_TRUE(m.dm->CardNeedsPassword(QStringLiteral("8001A")));
}

TEST(MemberService, DepositsConsumptionsAndWithdrawalsAreBookedOnTheCard)
{
    Members m;
    const int card = m.addCard(QStringLiteral("8001"), 0, 0, 100, 80);
    // Values a deposit cannot leave behind, so the checks prove that every output was written. On
    // success that includes emptying the cause.
    double balance = -1, paid = -1;
    int times = -1;
    QString cause = QStringLiteral("old");
    m.waits.clear();
    // Credits 50 for 40 paid: the balance goes from 100 to 150 and the paid part from 80 to 120.
    // The other 10 are presented money.
    const int deposit = m.dm->AccountSufficient(card, QStringLiteral("CZ0001"), 50, 40, QStringLiteral("G1"), balance,
                                                times, paid, cause);
    EXPECT_GT(deposit, 0);
    EXPECT_DOUBLE_EQ(balance, 150);
    EXPECT_DOUBLE_EQ(paid, 120);
    EXPECT_EQ(times, 0);
    EXPECT_EQ(cause, QString());
    EXPECT_EQ(m.sentArg(QStringLiteral("Member_AccountSufficient"), QStringLiteral("sOptPers")), QStringLiteral("店长"));
    EXPECT_EQ(m.waits.last(2), (QStringList{QStringLiteral("解析返回数据！"), QStringLiteral("close")}));

    // Of the 150 only the 120 paid in can be taken out; the paid part goes
    // down with the balance.
    QString why;
    EXPECT_EQ(m.dm->AccountWithdrawal(card, QStringLiteral("QK0001"), 121, QStringLiteral("G3"), why), 0);
    EXPECT_EQ(why, QStringLiteral("可取金额不足"));
    // Taking out 20 leaves a balance of 130 with 100 of it paid in, so the presented money is
    // still 30 when the consumption of 60 comes.
    EXPECT_GT(m.dm->AccountWithdrawal(card, QStringLiteral("QK0002"), 20, QStringLiteral("G3"), why), 0);
    double part = -1;
    const int consume = m.dm->AccountConsume(card, 0, 60, QStringLiteral("XS0001"), QStringLiteral("G2"), false, part, cause);
    EXPECT_GT(consume, deposit);
    EXPECT_DOUBLE_EQ(part, 30); // 30 presented money was left; the other 30 came from paid money

    // A lost card takes no deposit: 0, the balances as they were, the reason.
    ASSERT_TRUE(m.dm->LossCard(card));
    // The numbers 7, 8 and 9 are none of the card's real balances, so a refused deposit that wrote
    // to the outputs would be noticed.
    balance = 7;
    times = 8;
    paid = 9;
    EXPECT_EQ(m.dm->AccountSufficient(card, QStringLiteral("CZ0002"), 50, 50, QStringLiteral("G4"), balance, times, paid,
                                      cause),
              0);
    EXPECT_EQ(cause, QStringLiteral("会员卡已挂失或已退卡"));
    EXPECT_DOUBLE_EQ(balance, 7);
    EXPECT_EQ(times, 8);
    EXPECT_DOUBLE_EQ(paid, 9);

    // Returns 0 as the booking id and hands the whole 12.5 back through part, replacing the 30
    // left there by the consumption before.
    EXPECT_EQ(m.dm->LocalCardConsume(card, QStringLiteral("B1"), 1, 12.5, part), 0);
    EXPECT_DOUBLE_EQ(part, 12.5);
}

TEST(MemberService, AConsumptionCancelIsANumberOfDigitsOrNothing)
{
    Members m;
    // The server replies with a bare number, not a document. Only 345 is passed on; zero, a minus
    // sign, an empty reply and an XML text all give 0, so a caller needs to test for nothing but a
    // value above 0.
    const struct
    {
        const char *reply;
        int expected;
    } cases[] = {{"345", 345}, {"0", 0}, {"-3", 0}, {"", 0}, {"<Result Succeed=\"True\"/>", 0}};
    for (const auto &c : cases) {
        m.main->script(QStringLiteral("Member_AccountConsumeCancel"), ScriptedAnswer::result(QString::fromLatin1(c.reply)));
        EXPECT_EQ(m.dm->AccountConsumeCancel(5, 77, QStringLiteral("XS1"), QStringLiteral("G")), c.expected) << c.reply;
    }
    EXPECT_EQ(m.sentArg(QStringLiteral("Member_AccountConsumeCancel"), QStringLiteral("nADID")), QStringLiteral("77"));
    EXPECT_EQ(m.sentArg(QStringLiteral("Member_AccountConsumeCancel"), QStringLiteral("opman")), QStringLiteral("店长"));
}

TEST(MemberService, ConsumptionLogsAreWrittenAndRefusalsShown)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    // InsertMemberLog, UpdateMemberLog and DeleteMemberLog take no argument and work from this
    // table, and LoadMemberLog refills it. A change has to be posted before the call that sends
    // it.
    MemTable &log = m.dm->dxMD_MemberLog;
    log.append();
    setFields(log, {{"MemberID", member}, {"MemberName", "张三"}, {"RegDate", m.clock}, {"Item", "剪发"}, {"ItemMoney", 30}});
    log.post();
    const int id = m.dm->InsertMemberLog();
    ASSERT_GT(id, 0);
    EXPECT_EQ(m.dm->GetMemberLogCount(member), 1);
    m.dm->LoadMemberLog(member, 0, 10);
    ASSERT_EQ(log.rowCount(), 1);
    EXPECT_EQ(log.asString(QStringLiteral("Item")), QStringLiteral("剪发"));
    EXPECT_EQ(log.asInteger(QStringLiteral("ID")), id);
    log.edit();
    log.setValue(QStringLiteral("FeedBack"), QStringLiteral("满意"));
    log.post();
    EXPECT_TRUE(m.dm->UpdateMemberLog());
    EXPECT_TRUE(m.dm->DeleteMemberLog());
    EXPECT_TRUE(m.messages.isEmpty());
    // The table still holds the row after the first delete, so the second call asks for the same
    // id. The server's refusal returns false and is shown as a message, not raised.
    EXPECT_FALSE(m.dm->DeleteMemberLog());
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("提示:记录不存在")});

    // Without a member the server refuses the insert: the result is 0 and its text is shown.
    log.edit();
    log.setValue(QStringLiteral("MemberID"), 0);
    log.post();
    EXPECT_EQ(m.dm->InsertMemberLog(), 0);
    EXPECT_EQ(m.messages.last(), QStringLiteral("提示:请指定会员"));
    // An empty reply also gives 0, but carries no text, so no message appears. A caller cannot
    // count on the user having been told.
    m.main->script(QStringLiteral("InsertMemberLog"), ScriptedAnswer::result(QString()));
    m.messages.clear();
    EXPECT_EQ(m.dm->InsertMemberLog(), 0);
    EXPECT_TRUE(m.messages.isEmpty());

    MemTable images;
    images.setFields(TDM_Member::MemberImageLogFields());
    images.open();
    images.append();
    setFields(images, {{"MemberID", member}, {"HasImage", 1}, {"MainImage", "a.jpg"}});
    images.post();
    const int imageId = m.dm->InsertMemberImageLog(images);
    ASSERT_GT(imageId, 0);
    // Refills the caller's own table from the server, so the file name checked next is the stored
    // one and not the one typed in above.
    m.dm->LoadMemberImageLog(images, member, 0, 10);
    EXPECT_EQ(images.asString(QStringLiteral("MainImage")), QStringLiteral("a.jpg"));
    EXPECT_EQ(m.dm->GetMemberImageLogCount(member), 1);
    EXPECT_TRUE(m.dm->DeleteMemberImageLog(imageId));
}

TEST(MemberService, RemindersAreSavedCountedLoadedAndDeleted)
{
    Members m;
    const int member = m.addMember(QStringLiteral("0001"), QStringLiteral("张三"));
    MemTable r;
    r.setFields(TDM_Member::MemberRemindFields());
    r.open();
    r.append();
    setFields(r, {{"intMemberID", member}, {"intRemindType", 0}, {"dtmOneOffTime", QDateTime(QDate(2026, 12, 20), QTime())},
                  {"vhrRemindContent", "回访"}, {"dtmCreateTime", m.clock}});
    r.post();
    const int id = m.dm->SaveMemberRemind(r);
    ASSERT_GT(id, 0);
    // The date argument picks the reminders due on that day: the one-off time of 20 December
    // counts on the 20th and not on the 21st.
    EXPECT_EQ(m.dm->GetMemberRemindCount(QDate(2026, 12, 20)), 1);
    EXPECT_EQ(m.dm->GetMemberRemindCount(QDate(2026, 12, 21)), 0);
    MemTable loaded;
    loaded.setFields(TDM_Member::MemberRemindFields());
    m.dm->LoadMemberRemind(member, loaded, QDate(2026, 12, 21));
    EXPECT_TRUE(loaded.isEmpty());
    // MinDate stands for no date. The request then carries an empty rdate, and the member's
    // reminder is found whatever day it falls on.
    m.dm->LoadMemberRemind(member, loaded, TDM_Member::MinDate());
    EXPECT_EQ(m.sentArg(QStringLiteral("GetMemberRemind"), QStringLiteral("rdate")), QString());
    ASSERT_EQ(loaded.rowCount(), 1);
    EXPECT_EQ(loaded.asString(QStringLiteral("vhrRemindContent")), QStringLiteral("回访"));
    EXPECT_EQ(m.dm->DeleteMemberRemind(id), 1);
    EXPECT_TRUE(m.messages.isEmpty());

    // The failed save is scripted with a reply of 0; the delete fails because the reminder was
    // removed above. Both return 0 and show their own message, and neither raises.
    m.main->script(QStringLiteral("UpdateMemberRemind"), ScriptedAnswer::result(QStringLiteral("0")));
    EXPECT_EQ(m.dm->SaveMemberRemind(r), 0);
    EXPECT_EQ(m.dm->DeleteMemberRemind(id), 0);
    EXPECT_EQ(m.messages, (QStringList{QStringLiteral("提示:提交数据失败！"), QStringLiteral("提示:删除数据失败！")}));
}

TEST(MemberService, VerbsOfMasterCardsPointsAndTheCardTypeInfoSet)
{
    Members m;
    m.main.answer(QStringLiteral("card_setparentcard"), test::okReply(QStringLiteral("ParentCardID=\"31\"")));
    // The parent id goes both ways: 30 is sent in and the ParentCardID of the reply is written
    // over it.
    int parent = 30;
    m.dm->SetParentCard(5, parent, QStringLiteral("M001"));
    EXPECT_EQ(parent, 31); // the master card the server settled on
    m.main.answer(QStringLiteral("card_checkparentcard"),
                  QStringLiteral("<?xml version=\"1.0\"?><Result Succeed=\"False\" Cause=\"主卡不存在\"/>"));
    EXPECT_EQ(raisedText([&] { m.dm->CheckParentCard(2, parent, QStringLiteral("M009")); }), QStringLiteral("主卡不存在"));

    m.main.answer(QStringLiteral("account_initialize_cent_shop"),
                  QStringLiteral("<?xml version=\"1.0\"?><Result Succeed=\"False\" Cause=\"无权清除积分\"/>"));
    m.waits.clear();
    // A refused verb does not raise here as it does in CheckParentCard; the cause is shown as a
    // message. Code after this call therefore runs on in either case.
    m.dm->InitializeShopCent();
    EXPECT_EQ(m.messages, QStringList{QStringLiteral("提示:无权清除积分")});
    EXPECT_EQ(m.waits.first(), QStringLiteral("show:开始提交数据,请稍等... ..."));
    const auto calls = m.main->received(QStringLiteral("CommonRemoteCall"));
    EXPECT_EQ(calls.last().arg(QStringLiteral("sArgs")), QString());

    // The reply describes its own fields and then gives the records. Each entry reads as field
    // index, length and value: "0,1,3" puts 3 into intCardTypeID, and "1,2,金卡" puts two characters
    // into vhrName.
    m.main.answer(QStringLiteral("cardtype_getinfoset"),
                  QStringLiteral("<?xml version=\"1.0\"?><Result Succeed=\"True\" bIsHeadShop=\"1\"><Rows>"
                                 "<RecordSet version=\"1.1\" Source=\"delphi-dataset\" Records=\"1\" Fields=\"2\"><Fields>"
                                 "<Field Index=\"0\" Name=\"intCardTypeID\" Type=\"TIntegerField\"/>"
                                 "<Field Index=\"1\" Name=\"vhrName\" Type=\"TWideStringField\"/></Fields>"
                                 "<Records><Record>0,1,3;1,2,金卡;</Record></Records></RecordSet></Rows></Result>"));
    // Gets no field list before the call, unlike the other tables in these tests; the fields come
    // from the reply.
    MemTable info;
    m.dm->GetCardTypeInfoSet(info);
    ASSERT_EQ(info.rowCount(), 1);
    EXPECT_EQ(info.asString(QStringLiteral("vhrName")), QStringLiteral("金卡"));
}

TEST(MemberMirror, CardsTheMirrorLacksComeFromTheServerAndOtherMirrorFailuresAreRaised)
{
    Members m;
    // The card is issued before the mirror is attached, so it exists on the server whatever the
    // mirror does later.
    const int card = m.addCard(QStringLiteral("8001"), 0, 0);
    auto mirror = std::make_shared<test::FakeLocalReduCall>();
    m.svr->SetLocalReduCall(mirror);
    m.svr->SetLocalReduStatus(1);

    // Two exception types mean that the mirror cannot serve this card, and each leads to one
    // request to the server. Any other exception reaches the caller with its text, and the server
    // is not asked, so a damaged mirror does not go unnoticed.
    const struct
    {
        const char *name;
        std::function<void()> mirrorFails;
        int serverCalls;
        const char *raised;
    } cases[] = {
        {"not in the mirror", [] { throw TCardNoNotFoundException(QStringLiteral("no card")); }, 1, ""},
        {"the mirror lacks the account", [] { throw TCannotDisposeException(QStringLiteral("no account")); }, 1, ""},
        {"a real failure of the mirror", [] { throw Exception(QStringLiteral("本地数据库损坏")); }, 0, "本地数据库损坏"},
    };
    for (const auto &c : cases) {
        mirror->behaviour = c.mirrorFails;
        const int before = m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO"));
        const QString raised = raisedText([&] { m.dm->LoadCard2ByCardNO(QStringLiteral("8001")); });
        EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO")) - before, c.serverCalls) << c.name;
        // An empty text marks the cases where the server steps in. For those the card loaded must
        // be the one issued above, not just any row.
        if (*c.raised)
            EXPECT_EQ(raised, QString::fromUtf8(c.raised)) << c.name;
        else
            EXPECT_EQ(m.dm->dxMD_MemberCard2.asInteger(QStringLiteral("ID")), card) << c.name;
    }

    // A card-type list the mirror answers is the reply; single types always
    // come from the server.
    mirror->behaviour = {};
    mirror->textAnswer = QStringLiteral("<?xml version=\"1.0\"?><Data><Rows/></Data>");
    m.dm->LoadCardTypeList();
    // The mirror's list has no rows, and that still counts as an answer: the server is not asked
    // and the type table ends up empty.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardTypeListXMLString")), 0);
    EXPECT_TRUE(m.dm->dxMD_MemberCardType.isEmpty());
    // Forgets the call for the list, so that the next check sees only what GetCardTypeName does.
    mirror->calls.clear();
    QString name;
    m.dm->GetCardTypeName(1, name);
    EXPECT_TRUE(mirror->calls.isEmpty());
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardTypeXMLString")), 1);
}
