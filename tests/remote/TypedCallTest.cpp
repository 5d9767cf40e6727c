/*
 * Drives the typed calls of Tdm_RemoteSvr against the fixture's server and checks what they
 * return, the arguments that reached the server, and the text raised on a refusal. Some tests let
 * the server book in its own store, others script its reply to reach a case directly, and one puts
 * a local mirror in front of it. Within a test the steps build on one another: ids, balances and
 * codes left by one step are the input of the next, so moving or dropping a step changes the
 * numbers expected further down. The helpers at the top read the two reply shapes, plain rows and
 * record sets, and build the rows sent.
 */
#include "CallFixture.h"
#include "FakeLocalReduCall.h"
#include "RaisedText.h"
#include "remote/TCardNoNotFoundException.h"
#include "core/tools/Tvx_StrTools.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/tools/EConvertError.h"
#include "remote/TRemoteSvrException.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace quellix;
using test::CallModule;
using test::raisedText;

namespace {

using Args = QList<QPair<QString, QString>>;

// The field of the first row of a reply "<Data><Rows><Row><F Value=.../>".
QString rowValue(const QString &reply, const QString &field, int row = 0)
{
    const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
    // Rows count from 0. A missing row or field ends in a null element, whose attribute reads as
    // an empty string, so an empty result does not tell a missing field from a blank one.
    QDomElement r = Tvx_XMLTools::GetNodeByPath(doc, QStringLiteral("/Rows"), false).firstChildElement();
    for (int i = 0; i < row; ++i)
        r = r.nextSiblingElement();
    return r.firstChildElement(field).attribute(QStringLiteral("Value"));
}

// A field of a record-set reply (root, its first child, a RecordSet).
QString recordValue(const QString &reply, const QString &field, int row = 0)
{
    MemTable t;
    Tvx_XMLTools::LoadFromXmlBytes(reply.toUtf8(), t, {}, QString(), true, true);
    t.moveTo(row);
    // An empty set gives an empty string, the same as a blank field; use recordCount where the
    // difference matters.
    return t.isEmpty() ? QString() : t.asString(field);
}

int recordCount(const QString &reply)
{
    // Counts the records of a record set. A reply made of plain Row elements is counted by
    // rowCount instead.
    MemTable t;
    Tvx_XMLTools::LoadFromXmlBytes(reply.toUtf8(), t, {}, QString(), true, true);
    return t.rowCount();
}

QString textOf(const QString &reply, const QString &path)
{
    return Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(reply), path, false).text();
}

int rowCount(const QString &reply)
{
    // elementsByTagName walks the whole subtree, so a Row nested inside another Row would be
    // counted too.
    return Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(reply), QStringLiteral("/Rows"), false)
        .elementsByTagName(QStringLiteral("Row"))
        .size();
}

QString attributeOf(const QString &reply, const QString &name)
{
    // Reads the root element itself; an attribute that is not there comes back as an empty string.
    return Tvx_XMLTools::ParseXml(reply).documentElement().attribute(name);
}

QString record(const QList<QPair<QString, QString>> &fields)
{
    QString xml = QStringLiteral("<Row>");
    // The two-argument arg() fills both markers in one pass, so a "%1" inside a value stays as it
    // is. Values are escaped, quotes included, but field names go in raw and must be valid element
    // names.
    for (const auto &f : fields)
        xml += QStringLiteral("<%1 Value=\"%2\"/>").arg(f.first, f.second.toHtmlEscaped());
    return xml + QStringLiteral("</Row>");
}

// Adds to the fixture a view of the last request and two ways to prepare an account before a test
// books on it.
struct Typed : CallModule
{
    Args sent(const QString &operation) const
    {
        // Looks at the latest request of that operation, so check it before the same operation is
        // called again. If none was received the list is empty: a comparison then fails normally,
        // but calling first() on it is not allowed.
        const auto requests = main->received(operation);
        return requests.isEmpty() ? Args() : requests.last().args;
    }
    int cardWithMoney(const QString &cardNo, double money, double fund = 0)
    {
        // The money includes the fund: 100 with a fund of 20 reads back as a Balance of 100, not
        // 120. The reply is the new card's id as text, and toInt turns a reply that is no number
        // into 0.
        const QString reply = svr->InsertMemberCardR(
            record({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), cardNo}}), money, fund);
        return reply.toInt();
    }
    // The server opens credit accounts itself; the shop only books on them.
    void creditAccount(int memberId, double surplus, double limit)
    {
        svr->GetMemberMaxCode(12, 4); // the member tables exist after the first call
        // Both inserts run in one callback and its result is carried out as a bool, because the
        // assertion has to stand in the void helper and not in the lambda.
        const bool added = main->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            // A credit account is a member's, of the shop's own chain.
            q.prepare(QStringLiteral("INSERT INTO SvrMembers (ID, ShopID, Code, Name) VALUES (?, 12, 'M001', '张三')"));
            q.addBindValue(memberId);
            // Without the member row the account is not written, and the false ends up in the
            // assertion below.
            if (!q.exec())
                return false;
            q.prepare(QStringLiteral("INSERT INTO SvrCreditAccounts (MemberID, MemberCode, MemberName, AccountSurplus,"
                                     " CreditLimitMoney) VALUES (?,?,?,?,?)"));
            // The markers are positional, so this order must follow the column list: id, code,
            // name, surplus, limit. Code and name repeat those of the member row.
            for (const QVariant &v : QVariantList{memberId, QStringLiteral("M001"), QStringLiteral("张三"), surplus, limit})
                q.addBindValue(v);
            return q.exec();
        });
        // A fatal assertion returns from the function it stands in, which must therefore return
        // void. It ends this helper only; the calling test still goes on.
        ASSERT_TRUE(added);
    }
};

} // namespace

TEST(TypedCalls, ShopIdAsInteger)
{
    Typed m;
    // 12 is the fixture's own shop. Later tests rely on it when a shop passed as 0 reaches the
    // server as 12.
    EXPECT_EQ(m.svr->GetShopIDInt(), 12);
}

TEST(TypedCalls, MemberRecordsLogsAndRemindersRoundTripThroughTheServer)
{
    // One member lives through the whole test: it is inserted first, the logs, images and reminder
    // hang on its id, and it is deleted last.
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    // An empty id is used for an insert, where the server gives the number; an update passes the
    // existing one.
    const auto member = [](const QString &id, const QString &code, const QString &name) {
        return record({{QStringLiteral("ID"), id}, {QStringLiteral("ShopID"), QStringLiteral("12")},
                       {QStringLiteral("Code"), code}, {QStringLiteral("Name"), name},
                       {QStringLiteral("MobilePhone"), QStringLiteral("13800000001")},
                       {QStringLiteral("PYCode"), QStringLiteral("ZS")},
                       {QStringLiteral("Birth"), QStringLiteral("1990-03-05")},
                       {QStringLiteral("Birthday"), QStringLiteral("1990-03-05")}});
    };
    const int id = s.InsertMemberR(member({}, QStringLiteral("0007"), QStringLiteral("张三"))).toInt();
    ASSERT_GT(id, 0);
    // The name differs but the code is the same, so it is the code that is refused. The blank at
    // the start belongs to the expected text.
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { s.InsertMemberR(member({}, QStringLiteral("0007"), QStringLiteral("李四"))); }),
              QStringLiteral(" 会员编号已经存在: 0007"));
    EXPECT_EQ(rowValue(s.GetMemberXMLString(12, id), QStringLiteral("Name")), QStringLiteral("张三"));
    // The next free code, not the highest in use: after 0007 comes 0008, filled with zeros to the
    // 4 digits asked for.
    EXPECT_EQ(s.GetMemberMaxCode(12, 4), QStringLiteral("0008"));
    // True when the code may be used: no other member has it.
    EXPECT_FALSE(s.CheckMemberSameCode(12, 0, QStringLiteral("0007")));
    // The member's own id is left out of the search, so an edit may keep its code. Id 0 above
    // leaves nobody out.
    EXPECT_TRUE(s.CheckMemberSameCode(12, id, QStringLiteral("0007")));
    EXPECT_TRUE(s.UpdateMember(member(QString::number(id), QStringLiteral("0007"), QStringLiteral("张三丰"))));
    EXPECT_FALSE(s.CheckMemberSameName(12, 0, QStringLiteral("张三丰")));
    EXPECT_EQ(recordCount(s.GetJoinMemberListXMLString(12)), 1);
    // The numbers come one element each under Rows.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(s.GetMemberMobilePhoneListByBirthday2(
                                              12, QStringLiteral("2024-03-05"), QString())),
                                          QStringLiteral("/Rows/MobilePhone"), false)
                  .attribute(QStringLiteral("Value")),
              QStringLiteral("13800000001"));
    // A search is a string of "Field=value;" pairs. Further down, 1380 finds 13800000001, so part
    // of a phone number is enough.
    EXPECT_EQ(s.GetMemberTotalRecordsByLookUp(12, QStringLiteral("PYCode=ZS;")), 1);
    // Zero here also shows that the refused insert of 李四 left no member behind.
    EXPECT_EQ(s.GetMemberTotalRecordsByLookUpNoWait(12, QStringLiteral("MemberName=李;")), 0);
    EXPECT_EQ(recordValue(s.GetMemberByLookUp(12, QStringLiteral("MobilePhone=1380;"), 0, 10), QStringLiteral("Code")),
              QStringLiteral("0007"));

    // The same row serves the image log further down; it carries no ID, since both are inserts.
    const QString log = record({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("MemberID"), QString::number(id)}});
    // An insert answers the new ID; a change or delete answers nothing when done.
    const QString logId = textOf(s.InsertMemberLog(log), QStringLiteral("/Result/ID"));
    EXPECT_EQ(s.GetMemberLogTotalRecordsByMember(12, id), 1);
    EXPECT_EQ(recordValue(s.GetMemberLogByMember(12, id, 0, 10), QStringLiteral("ID")), logId);
    EXPECT_EQ(s.UpdateMemberLog(record({{QStringLiteral("ID"), logId}, {QStringLiteral("MemberID"), QString::number(id)}})),
              QString());
    EXPECT_EQ(s.DeleteMemberLog(12, logId.toInt()), QString());
    // Deleting a second time does not raise. The refusal comes back as the returned text, so a
    // caller has to look at the result.
    EXPECT_EQ(s.DeleteMemberLog(12, logId.toInt()), QStringLiteral("记录不存在"));

    const QString imageId = textOf(s.InsertMemberImageLog(log), QStringLiteral("/Result/ID"));
    EXPECT_EQ(s.GetMemberImageLogTotalRecordsByMember(12, id), 1);
    EXPECT_EQ(recordCount(s.GetMemberImageLogByMember(12, id, 0, 10)), 1);
    EXPECT_EQ(s.UpdateMemberImageLog(record({{QStringLiteral("ID"), imageId}})), QString());
    EXPECT_EQ(s.DeleteMemberImageLog(12, imageId.toInt()), QString());

    // A reminder comes as a record set of one row and is answered with its id.
    const QString remindSet = QStringLiteral(
        "<Data><Rows><Row><RecordSet version=\"1.1\" Source=\"delphi-dataset\" Records=\"1\" Fields=\"3\"><Fields>"
        "<Field Index=\"0\" Name=\"intMemberID\" Type=\"TIntegerField\"/><Field Index=\"1\" Name=\"intRemindType\""
        " Type=\"TIntegerField\"/><Field Index=\"2\" Name=\"dtmOneOffTime\" Type=\"TDateTimeField\"/></Fields><Records>"
        "<Record>0,%1,%2;1,1,0;2,10,2024-03-05;</Record></Records></RecordSet></Row></Rows></Data>")
                                  .arg(QString::number(id).size())
                                  .arg(id);
    // Each value in the Record is written as field index, length, value. An id of 12 gives
    // "0,2,12;", and the date has length 10. The length is taken from the id's digits because a
    // fixed one would fit only ids of that size. The first arg() fills %1 with the length, the
    // second fills %2 with the id.
    const QString remind = s.UpdateMemberRemind(12, remindSet);
    EXPECT_GT(remind.toInt(), 0);
    EXPECT_EQ(s.GetMemberRemindCount(12, QStringLiteral("2024-03-05")), 1);
    EXPECT_EQ(recordValue(s.GetMemberRemind(id, 12, QStringLiteral("2024-03-05")), QStringLiteral("intID")), remind);
    // Here success is the text "1", while the log deletions above answer success with an empty
    // string.
    EXPECT_EQ(s.DeleteMemberRemind(12, remind.toInt()), QStringLiteral("1"));

    // This check answers the text "True", not a bool like the neighbouring checks, so it must be
    // compared as text.
    EXPECT_EQ(s.CheckDeleteMember(12, id), QStringLiteral("True"));
    EXPECT_TRUE(s.DeleteMember(12, id));
    // Asking for a deleted member is no error: the reply simply has no rows.
    EXPECT_EQ(rowCount(s.GetMemberXMLString(12, id)), 0);
}

TEST(TypedCalls, CardsAndCardTypesKeepTheirRules)
{
    // The type is created before the card because the card refers to it, and that link is what
    // later blocks the deletion of the type.
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    const auto type = [](const QString &id, const QString &code, const QString &name) {
        return record({{QStringLiteral("ID"), id}, {QStringLiteral("ShopID"), QStringLiteral("12")},
                       {QStringLiteral("Code"), code}, {QStringLiteral("Name"), name},
                       {QStringLiteral("SaleType"), QStringLiteral("1")}});
    };
    const int typeId = s.InsertMemberCardTypeR(type({}, QStringLiteral("01"), QStringLiteral("金卡"))).toInt();
    ASSERT_GT(typeId, 0);
    // The same rule as for member codes, here with 2 digits: 01 gives 02.
    EXPECT_EQ(s.GetMemberCardTypeMaxCode(12, 2), QStringLiteral("02"));
    EXPECT_EQ(rowValue(s.GetMemberCardTypeXMLString(12, typeId), QStringLiteral("Name")), QStringLiteral("金卡"));
    // Renames the type from 金卡 to 银卡, so the name check below has to look for the new name.
    EXPECT_TRUE(s.UpdateMemberCardType(type(QString::number(typeId), QStringLiteral("01"), QStringLiteral("银卡"))));
    EXPECT_FALSE(s.CheckMemberCardTypeSameCode(12, 0, QStringLiteral("01")));
    EXPECT_FALSE(s.CheckMemberCardTypeSameName(12, 0, QStringLiteral("银卡")));
    // The name travels under the argument called "code". Args is an ordered list, so this
    // comparison fixes the names and their order as well as the values.
    EXPECT_EQ(m.sent(QStringLiteral("CheckMemberCardTypeSameName")),
              (Args{{"shopid", "12"}, {"id", "0"}, {"code", "银卡"}}));

    const QString card = record({{QStringLiteral("ShopID"), QStringLiteral("12")}, {QStringLiteral("CardNO"), QStringLiteral("8001")},
                                 {QStringLiteral("CardTypeID"), QString::number(typeId)},
                                 {QStringLiteral("Password"), QStringLiteral("111")}});
    // 20 is the fund's share of the 100 and is not added to it; the two reads further down expect
    // 100 and 20.
    const int cardId = s.InsertMemberCardR(card, 100, 20).toInt();
    ASSERT_GT(cardId, 0);
    // A card number is unique: the second card is refused with the server's cause.
    EXPECT_EQ(raisedText<TRemoteSvrException>([&] { s.InsertMemberCardR(card, 0, 0); }),
              QStringLiteral(" 卡号已经存在: 8001"));
    EXPECT_FALSE(s.DeleteMemberCardType(12, typeId)); // cards use it
    // A type that cannot be deleted can still be stopped. It stays in the list, marked with IsStop
    // 1.
    EXPECT_TRUE(s.StopMemberCardType(12, typeId));
    EXPECT_EQ(rowValue(s.GetMemberCardTypeListXMLString(12), QStringLiteral("IsStop")), QStringLiteral("1"));

    EXPECT_FALSE(s.CheckMemberSameCardNO(12, 0, QStringLiteral("8001")));
    // As with member codes, the card's own id keeps it from clashing with itself.
    EXPECT_TRUE(s.CheckMemberSameCardNO(12, cardId, QStringLiteral("8001")));
    EXPECT_EQ(recordValue(s.GetMemberCardByCardNO(12, QStringLiteral("8001")), QStringLiteral("Balance")),
              QStringLiteral("100"));
    EXPECT_EQ(recordValue(s.GetMemberCardXMLString(12, cardId), QStringLiteral("FundSurplus")), QStringLiteral("20"));
    EXPECT_TRUE(s.CheckMemberCardPW(12, cardId, QStringLiteral("111")));
    EXPECT_TRUE(s.UpdatePWMemberCard(12, cardId, QStringLiteral("222")));
    // The old password has to fail after the change; a true here would mean that the update was
    // not stored.
    EXPECT_FALSE(s.CheckMemberCardPW(12, cardId, QStringLiteral("111")));
    EXPECT_TRUE(s.UpdateSKMemberCard(12, cardId, QStringLiteral("K9")));
    // The key set just before is checked by card number, not by card id, and the answer is a field
    // under Rows.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(s.CheckMemberCardSafeKey(12, QStringLiteral("8001"), QStringLiteral("K9"))),
                                          QStringLiteral("/Rows/Checked"), false)
                  .attribute(QStringLiteral("Value")),
              QStringLiteral("1"));
    EXPECT_TRUE(s.LossMemberCard(12, cardId, QStringLiteral("店长")));
    // The card stands at Status 1 after LossMemberCard and at 2 after BackMemberCard at the end of
    // the test.
    EXPECT_EQ(recordValue(s.GetMemberCardXMLString(12, cardId), QStringLiteral("Status")), QStringLiteral("1"));
    EXPECT_TRUE(s.ActiveMemberCard(12, cardId, QStringLiteral("店长")));
    // The card gets a new number and password but keeps its id; the search for 8002 below finds
    // the same cardId.
    EXPECT_TRUE(s.ChangeMemberCard(12, cardId, QStringLiteral("店长"), QStringLiteral("8002"), QStringLiteral("333")));
    EXPECT_EQ(s.GetMemberCardTotalRecordsByLookUp(12, QStringLiteral("CardNO=8002;")), 1);
    EXPECT_EQ(recordValue(s.GetMemberCardByLookUp(12, QStringLiteral("CardNO=8002;"), 0, 5), QStringLiteral("ID")),
              QString::number(cardId));
    // The row holds just the id and the new number. The steps that follow go by id, so the change
    // of number does not touch them.
    EXPECT_TRUE(s.UpdateMemberCard(record({{QStringLiteral("ID"), QString::number(cardId)},
                                           {QStringLiteral("CardNO"), QStringLiteral("8003")}})));
    EXPECT_TRUE(s.BackMemberCard(12, cardId, QStringLiteral("店长")));
    EXPECT_EQ(recordValue(s.GetMemberCardXMLString(12, cardId), QStringLiteral("Status")), QStringLiteral("2"));
}

TEST(TypedCalls, OwnShopConsumptionBooksOnceAndItsCancelRefusesASecondTime)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    const int card = m.cardWithMoney(QStringLiteral("9001"), 100, 20);
    // Starts at a value no booking gives, so a call that leaves the out parameter alone is
    // noticed.
    double subFund = -1;
    const int adid = s.Member_AccountConsume(card, 90, 0, QStringLiteral("XS0001"), false, subFund);
    EXPECT_GT(adid, 0);
    EXPECT_DOUBLE_EQ(subFund, 10); // 80 came from the money beyond the fund, 10 from the fund
    // The typed call has no parameters for shop, operator and signature: the shop goes out as 0
    // and the other two empty. The amount is written as "90", without decimals.
    EXPECT_EQ(m.sent(QStringLiteral("Member_AccountConsume")),
              (Args{{"shopid", "0"}, {"id", QString::number(card)}, {"accountmoney", "90"}, {"nTime", "0"},
                    {"sBillCode", "XS0001"}, {"opman", ""}, {"sSignGUID", ""}, {"bDoTest", "false"}}));
    // A balance never goes below zero.
    EXPECT_EQ(raisedText([&] { s.Member_AccountConsume(card, 10.5, 0, QStringLiteral("XS0002"), false, subFund); }),
              QStringLiteral("卡内余额不足"));
    // A deposit of 10 on the 10 left.
    const QString sufficient = s.Member_AccountSufficient(12, card, 10, 0, QStringLiteral("XS3"), QStringLiteral("王"), QStringLiteral("G"));
    // 100 less 90 leaves 10, and the deposit of 10 makes 20. This also proves that the refused
    // 10.5 took nothing from the card.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(sufficient), QStringLiteral("/Rows/AccountSurplus"), false)
                  .attribute(QStringLiteral("Value")),
              QStringLiteral("20"));

    s.Member_AccountConsumeCancel(adid);
    // The booking is found by nADID alone; the card id goes out as 0 and the texts are empty.
    EXPECT_EQ(m.sent(QStringLiteral("Member_AccountConsumeCancel")),
              (Args{{"shopid", "0"}, {"id", "0"}, {"nADID", QString::number(adid)}, {"sBillCode", ""}, {"opman", ""},
                    {"sSignGUID", ""}}));
    // The refusal of the second cancel reaches the cashier instead of passing for done.
    EXPECT_EQ(raisedText([&] { s.Member_AccountConsumeCancel(adid); }), QStringLiteral("该账户明细已经撤销"));

    // The Raw form takes shop, operator and signature from the caller and hands back the reply
    // unread, so the detail id has to be picked out of the XML here.
    const QString raw = s.Member_AccountConsumeRaw(12, card, 30, 0, QStringLiteral("XS0003"), QStringLiteral("王"),
                                                   QStringLiteral("SIGN"), false);
    const QString rawAdid = Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(raw), QStringLiteral("/Rows/ADID"), false)
                                .attribute(QStringLiteral("Value"));
    // A detail id of 0 marks a refused booking; its reason would stand in Cause.
    EXPECT_NE(rawAdid, QStringLiteral("0"));
    // The answer to a cancel carries its result as an attribute of the root, not as a field under
    // Rows.
    EXPECT_EQ(attributeOf(s.Member_AccountConsumeCancelRaw(12, card, rawAdid.toInt(), QStringLiteral("XS0003"),
                                                           QStringLiteral("王"), QStringLiteral("SIGN")),
                          QStringLiteral("Succeed")),
              QStringLiteral("True"));
    // With both consumptions cancelled the card holds 110 again: the opening 100 and the deposit
    // of 10. 91 is less than that, but more than the 90 that lie outside the fund of 20. The
    // refusal is returned in Cause and not raised.
    const QString withdrawal = s.Member_AccountWithdrawal(12, card, 91, QStringLiteral("QK1"), QStringLiteral("王"), QString());
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(Tvx_XMLTools::ParseXml(withdrawal), QStringLiteral("/Rows/Cause"), false)
                  .attribute(QStringLiteral("Value")),
              QStringLiteral("可取金额不足")); // only the paid money of the fund can be taken out
}

TEST(TypedCalls, PointsAreAddedTakenAndCancelledOnce)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    // The card holds no money, so the points booked below are shown not to depend on its balance.
    const int card = m.cardWithMoney(QStringLiteral("9101"), 0);
    const int added = s.CardCent_GenerateAddCentDetail(card, 50, QStringLiteral("XS1"));
    EXPECT_EQ(m.sent(QStringLiteral("CardCent_GenerateAddCentDetail")),
              (Args{{"nShopID", "0"}, {"nCardID", QString::number(card)}, {"fAmount", "50"}, {"sBillCode", "XS1"}}));
    // 60 against the 50 just added; the refusal leaves the 50 untouched for the next step.
    EXPECT_EQ(raisedText([&] { s.CardCent_GenerateDescCentDetail(card, 60, QStringLiteral("XS2")); }),
              QStringLiteral("卡内积分不足"));
    const int taken = s.CardCent_GenerateDescCentDetail(card, 20, QStringLiteral("XS2"));
    // Adding and taking points draw their ids from one rising sequence.
    EXPECT_GT(taken, added);
    // The taking is undone first, so the full 50 points are back on the card when their own
    // booking is cancelled.
    s.CardCent_DescCentCancel(taken);
    s.CardCent_AddCentCancel(added);
    EXPECT_EQ(raisedText([&] { s.CardCent_AddCentCancel(added); }), QStringLiteral("该积分明细已经撤销"));
    // The last request is the refused second cancel, so the refusal came from the server and not
    // from a check before sending.
    EXPECT_EQ(m.sent(QStringLiteral("CardCent_AddCentCancel")), (Args{{"nShopID", "0"}, {"nDetailID", QString::number(added)}}));
}

TEST(TypedCalls, MemberCreditBooksWithinTheLimitAndReadsItsResults)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    // A surplus of 30 and a limit of 100 allow 130 in all. Here 12 is the member's id, not the
    // shop's.
    m.creditAccount(12, 30, 100);
    // The reply is already turned into a "Name=value;" string, which GetParamValue reads. CanUsed
    // is lower-case "true" there, unlike the "True" in the XML replies.
    const QString info = s.MemberCredit_GetInfo(12);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(info, QStringLiteral("AccountSurplus")), QStringLiteral("30"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(info, QStringLiteral("LimitMoney")), QStringLiteral("100"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(info, QStringLiteral("MemberName")), QStringLiteral("张三"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(info, QStringLiteral("CanUsed")), QStringLiteral("true"));

    double fund = -1;
    const int detail = s.MemberCredit_GenerateConsumeDetail(12, 50, QStringLiteral("XS9"), false, fund);
    EXPECT_GT(detail, 0);
    // The out parameter gives the part paid from the surplus. Of the 50, 30 come from there and 20
    // go on credit, which leaves 80 of the limit.
    EXPECT_DOUBLE_EQ(fund, 30);
    EXPECT_EQ(m.sent(QStringLiteral("MemberCredit_GenerateConsumeDetail")),
              (Args{{"nShopID", "0"}, {"nMemberID", "12"}, {"fMoney", "50"}, {"sBillCode", "XS9"}, {"bDoTest", "false"}}));
    // 81 is one more than the 80 left, so this is the smallest whole amount that must be refused.
    EXPECT_EQ(raisedText([&] { s.MemberCredit_GenerateConsumeDetail(12, 81, QStringLiteral("XS10"), false, fund); }),
              QStringLiteral("超出会员挂账额度"));
    // A repayment is a detail in the same sequence, hence the higher id.
    EXPECT_GT(s.MemberCredit_AccountBackMoney(12, 5, QStringLiteral("HK1")), detail);

    const QDomDocument details = Tvx_XMLTools::ParseXml(s.MemberCredit_AccountDetails(12));
    EXPECT_EQ(m.sent(QStringLiteral("MemberCredit_AccountDetails")), (Args{{"nShopID", "0"}, {"nMemberID", "12"}}));
    // The two records are the consumption of 50 and the repayment of 5; the refused 81 left none.
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(details, QStringLiteral("/Details/RecordSet"), false).attribute(QStringLiteral("Records")),
              QStringLiteral("2"));
    QString args;
    // The range is wide enough to hold bookings made at the time of the run, so the test does not
    // depend on the clock.
    Tvx_StrTools::SetParamValue(args, QStringLiteral("STime"), QStringLiteral("2000-01-01 00:00:00"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("ETime"), QStringLiteral("2999-01-01 00:00:00"));
    Tvx_StrTools::SetParamValue(args, QStringLiteral("OptKind"), QStringLiteral("1"));
    const QDomDocument total = Tvx_XMLTools::ParseXml(s.MemberCredit_ShopTimeRangeOptTotal(args));
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(total, QStringLiteral("/Sheet/RecordSet"), false).attribute(QStringLiteral("Records")),
              QStringLiteral("1"));

    s.MemberCredit_ConsumeCancel(detail);
    EXPECT_EQ(raisedText([&] { s.MemberCredit_ConsumeCancel(detail); }), QStringLiteral("该挂账明细已经撤销"));
}

TEST(TypedCalls, FingerprintTemplatesCarryTheirShopIdsAndOnlyMembersAreBoundOneByOne)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    // The shop is passed as 0 but has to arrive as 12, because EnrollSave puts in the own shop's
    // id. The first argument sent, checked below, is that id.
    const int enroll = s.EnrollSave(0, 3, 77, QStringLiteral("VEVNUA=="), QString());
    EXPECT_GT(enroll, 0);
    EXPECT_EQ(m.sent(QStringLiteral("EnrollSave")).first().second, QStringLiteral("12"));
    const QDomDocument loaded = Tvx_XMLTools::ParseXml(s.EnrollLoad(enroll));
    // The template comes back character for character as it was saved.
    EXPECT_EQ(loaded.documentElement().attribute(QStringLiteral("EnrollData")), QStringLiteral("VEVNUA=="));
    EXPECT_EQ(loaded.documentElement().attribute(QStringLiteral("Type")), QStringLiteral("3"));
    EXPECT_EQ(loaded.documentElement().attribute(QStringLiteral("IdentityID")), QStringLiteral("77"));
    // Loading sends the shop as 0, unlike saving; both forms are what the server is expected to
    // get.
    EXPECT_EQ(m.sent(QStringLiteral("EnrollLoad")), (Args{{"nShopID", "0"}, {"nEnrollID", QString::number(enroll)}}));
    const QDomDocument words = Tvx_XMLTools::ParseXml(s.GetEnrollCheckWordSet(3));
    EXPECT_EQ(Tvx_XMLTools::GetNodeByPath(words, QStringLiteral("/RecordSet"), false).attribute(QStringLiteral("Records")),
              QStringLiteral("1"));
    EXPECT_EQ(m.sent(QStringLiteral("GetEnrollCheckWordSet")), (Args{{"nShopID", "0"}, {"nType", "3"}}));

    // For types 1 and 2 these calls return an empty string without asking the server, as the two
    // zero counts below confirm. An empty result therefore does not say that something was
    // changed.
    EXPECT_EQ(s.UpdateEnrollIdentity(1, enroll, 78), QString());
    EXPECT_EQ(s.FreeSpecifyEnroll(2, enroll), QString());
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("UpdateEnrollIdentity")), 0);
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("FreeSpecifyEnroll")), 0);
    // Type 3 is sent. The type only decides whether to ask and is not among the arguments.
    EXPECT_EQ(attributeOf(s.UpdateEnrollIdentity(3, enroll, 78), QStringLiteral("Succeed")), QStringLiteral("True"));
    EXPECT_EQ(m.sent(QStringLiteral("UpdateEnrollIdentity")),
              (Args{{"nShopID", "12"}, {"nEnrollID", QString::number(enroll)}, {"nIdentity", "78"}}));
    // This call has no such limit: type 2 goes to the server too, and the type is part of the
    // request. It succeeds even though no template of type 2 was saved in this test.
    EXPECT_EQ(attributeOf(s.FreeIdentityEnroll(2, 77), QStringLiteral("Succeed")), QStringLiteral("True"));
    EXPECT_EQ(m.sent(QStringLiteral("FreeIdentityEnroll")), (Args{{"nShopID", "12"}, {"nType", "2"}, {"nIdentityID", "77"}}));
    EXPECT_EQ(attributeOf(s.FreeSpecifyEnroll(3, enroll), QStringLiteral("Succeed")), QStringLiteral("True"));
    EXPECT_EQ(m.sent(QStringLiteral("FreeSpecifyEnroll")), (Args{{"nShopID", "0"}, {"nEnrollID", QString::number(enroll)}}));
}

TEST(TypedCalls, RemindersTakeTheMemberBeforeTheShop)
{
    Typed m;
    // The two numbers differ so that a swap of member and shop would show. The reply is not looked
    // at.
    m.svr->GetMemberRemind(31, 7, QStringLiteral("2024-03-05"));
    EXPECT_EQ(m.sent(QStringLiteral("GetMemberRemind")), (Args{{"memberid", "31"}, {"shopid", "7"}, {"rdate", "2024-03-05"}}));
}

// Replies the server scripts, read by the booking methods.
TEST(TypedCallReplies, EmptyRefusedAndUnreadableRepliesRaiseTheirTexts)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    double out = 0;
    // Sets the reply first and then makes the call, handing back the text it raised. The operation
    // scripted must be the one the call sends, otherwise the reply is not met.
    const auto scripted = [&](const char *op, const QString &reply, const std::function<void()> &call) {
        m.main->script(QString::fromLatin1(op), ScriptedAnswer::result(reply));
        return raisedText(call);
    };
    // An empty reply has two texts: the two credit bookings say 远程请求失败, the card and point calls
    // below say 远程调用失败.
    EXPECT_EQ(scripted("MemberCredit_ConsumeCancel", QString(), [&] { s.MemberCredit_ConsumeCancel(3); }),
              QStringLiteral("远程请求失败"));
    EXPECT_EQ(scripted("MemberCredit_GenerateConsumeDetail", QString(),
                       [&] { s.MemberCredit_GenerateConsumeDetail(1, 1, {}, false, out); }),
              QStringLiteral("远程请求失败"));
    EXPECT_EQ(scripted("CardCent_AddCentCancel", QString(), [&] { s.CardCent_AddCentCancel(3); }),
              QStringLiteral("远程调用失败"));
    EXPECT_EQ(scripted("Member_AccountConsumeCancel", QString(), [&] { s.Member_AccountConsumeCancel(88); }),
              QStringLiteral("远程调用失败"));
    // For points the refusal and its reason are attributes of the root; for the card booking that
    // follows they are the fields ADID, with 0, and Cause under Rows.
    EXPECT_EQ(scripted("CardCent_GenerateDescCentDetail",
                       QStringLiteral("<Result Succeed=\"False\" Cause=\"积分账户已冻结\"/>"),
                       [&] { s.CardCent_GenerateDescCentDetail(1, 1, {}); }),
              QStringLiteral("积分账户已冻结"));
    EXPECT_EQ(scripted("Member_AccountConsume",
                       QStringLiteral("<Result><Rows><ADID Value=\"0\"/><Cause Value=\"卡已过期\"/></Rows></Result>"),
                       [&] { s.Member_AccountConsume(57, 30, 0, {}, false, out); }),
              QStringLiteral("卡已过期"));
    // A test booking of the mirror gives no detail id: that is no answer to read.
    EXPECT_EQ(scripted("Member_AccountConsume", QStringLiteral("<Result><Rows/></Result>"),
                       [&] { s.Member_AccountConsume(57, 30, 0, {}, true, out); }),
              QStringLiteral("远程调用失败"));
    // Succeed alone is not enough: without the account's data the reply counts as a failed call.
    EXPECT_EQ(scripted("MemberCredit_GetInfo", QStringLiteral("<Result Succeed=\"True\"/>"), [&] { s.MemberCredit_GetInfo(1); }),
              QStringLiteral("远程调用失败"));
    // A complete answer: an id other than 0, an empty Cause, and the fund's share, which has to
    // arrive in the out parameter as 12.5.
    m.main->script(QStringLiteral("Member_AccountConsume"),
                   ScriptedAnswer::result(QStringLiteral("<Result><Rows><ADID Value=\"125\"/><Cause Value=\"\"/>"
                                                         "<SubFund Value=\"12.5\"/></Rows></Result>")));
    EXPECT_EQ(s.Member_AccountConsume(57, 30, 0, QStringLiteral("XS0001"), false, out), 125);
    EXPECT_DOUBLE_EQ(out, 12.5);
    EXPECT_EQ(m.sent(QStringLiteral("Member_AccountConsume")),
              (Args{{"shopid", "0"}, {"id", "57"}, {"accountmoney", "30"}, {"nTime", "0"}, {"sBillCode", "XS0001"},
                    {"opman", ""}, {"sSignGUID", ""}, {"bDoTest", "false"}}));
}

TEST(TypedCallReplies, ADetailIdThatIsNoNumberRaisesTheConversionError)
{
    Typed m;
    m.main->script(QStringLiteral("CardCent_GenerateAddCentDetail"),
                   ScriptedAnswer::result(QStringLiteral("<Result Succeed=\"True\" DetailID=\"x\"/>")));
    // Succeed is "True", yet the id cannot be read. The error must reach the caller, since a
    // silent 0 would pass for a detail id.
    EXPECT_THROW(m.svr->CardCent_GenerateAddCentDetail(1, 1, {}), EConvertError);
}

TEST(TypedCallLocalAnswers, TheMirrorAnswersFirstAndHandsOverWhenItCannot)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    // The fake keeps the names of the calls it gets and answers them, unless its behaviour throws.
    auto fake = std::make_shared<test::FakeLocalReduCall>();
    s.SetLocalReduCall(fake);
    s.SetLocalReduStatus(1);
    // The card is booked on the server although the mirror is already set; the handover below
    // finds it there.
    m.cardWithMoney(QStringLiteral("7001"), 5);

    EXPECT_EQ(s.GetMemberCardByCardNO(12, QStringLiteral("7001")), QStringLiteral("local"));
    // A zero count is the proof that the answer came from the mirror alone.
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO")), 0);
    fake->textAnswer = QStringLiteral("AccountID=1;CanUsed=false;");
    EXPECT_EQ(s.MemberCredit_GetInfo(4), QStringLiteral("AccountID=1;CanUsed=false;")); // returned unchanged

    // This exception type means that the copy does not know the card, and it is the signal to ask
    // the server, once.
    fake->behaviour = [] { throw TCardNoNotFoundException(QStringLiteral("not in the copy")); };
    EXPECT_EQ(recordValue(s.GetMemberCardByCardNO(12, QStringLiteral("7001")), QStringLiteral("CardNO")), QStringLiteral("7001"));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardByCardNO")), 1);

    // Another exception from the mirror is a real refusal: its text goes to the caller and the
    // server is not asked for a second opinion.
    fake->behaviour = [] { throw Exception(QStringLiteral("会员卡账户不存在")); };
    EXPECT_EQ(raisedText([&] { s.GetMemberCardTypeListXMLString(12); }), QStringLiteral("会员卡账户不存在"));
    EXPECT_EQ(m.main->receivedCount(QStringLiteral("GetMemberCardTypeListXMLString")), 0);

    // Taking points is never answered by the mirror; adding them is.
    fake->behaviour = {};
    // Cleared so that the list at the end holds just the calls of this last part.
    fake->calls.clear();
    EXPECT_EQ(s.CardCent_GenerateAddCentDetail(1, 5, {}), 1);
    // The mirror no longer throws, so this text comes from the server, which has no card 999.
    EXPECT_EQ(raisedText([&] { s.CardCent_GenerateDescCentDetail(999, 5, {}); }), QStringLiteral("会员卡账户不存在"));
    EXPECT_EQ(fake->calls, QStringList{QStringLiteral("CardCent_GenerateAddCentDetail")});
}

TEST(CardTypeParamList, RunningTypesThenTheTwoKindsOfOtherShops)
{
    Typed m;
    const auto type = [](int id, const char *code, const char *name, int sale, int stop) {
        return QStringLiteral("<Row><ID Value=\"%1\"/><Code Value=\"%2\"/><Name Value=\"%3\"/><SaleType Value=\"%4\"/>"
                              "<IsStop Value=\"%5\"/></Row>")
            .arg(id).arg(QString::fromUtf8(code), QString::fromUtf8(name)).arg(sale).arg(stop);
    };
    m.main->script(QStringLiteral("GetMemberCardTypeListXMLString"),
                   ScriptedAnswer::result(QStringLiteral("<Data><Rows>") + type(1, "01", "金卡", 1, 0) + type(2, "02", "旧卡", 1, 1)
                                          + type(3, "03", "次卡", 2, 0) + QStringLiteral("</Rows></Data>")));
    // Shop 0 stands for the own shop and is sent as 12; the 5 used at the end goes out unchanged.
    const QStringList list = m.svr->GetCardTypeParamList(0);
    EXPECT_EQ(m.sent(QStringLiteral("GetMemberCardTypeListXMLString")), (Args{{"shopid", "12"}}));
    // Three types come in and the stopped 旧卡 drops out. The two that remain and the two fixed
    // entries for other shops make 4, so list[1] is 次卡 with sale type 2.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(Tvx_StrTools::GetParamValue(list[0], QStringLiteral("vhrName")), QStringLiteral("金卡"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(list[1], QStringLiteral("intSaleType")), QStringLiteral("2"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(list[2], QStringLiteral("intID")), QStringLiteral("-1"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(list[2], QStringLiteral("vhrName")), QStringLiteral("异店的储值卡类型"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(list[3], QStringLiteral("vhrName")), QStringLiteral("异店的次卡类型"));

    m.main->script(QStringLiteral("GetMemberCardTypeListXMLString"), ScriptedAnswer::result(QString()));
    // An empty reply gives an empty list, without the two fixed entries.
    EXPECT_TRUE(m.svr->GetCardTypeParamList(5).isEmpty());
    EXPECT_EQ(m.sent(QStringLiteral("GetMemberCardTypeListXMLString")), (Args{{"shopid", "5"}}));
}

TEST(SmallServices, ItemCodeServiceValueAndWeixinMessage)
{
    Typed m;
    Tdm_RemoteSvr &s = *m.svr;
    m.main.answer(QStringLiteral("Shop_GetNewItemGlobalCode"), test::okReply(QStringLiteral("NewItemGlobalCode=\"G000123\"")));
    QString code;
    s.GetNewItemGlobalCode(code);
    EXPECT_EQ(code, QStringLiteral("G000123"));
    m.main.answer(QStringLiteral("Shop_GetNewItemGlobalCode"),
                  QStringLiteral("<Result Succeed=\"False\" Cause=\"编码已用完\"/>"));
    // The server's reason comes after a fixed prefix, while PostWeixinMessage at the end raises
    // the bare reason.
    EXPECT_EQ(raisedText([&] { s.GetNewItemGlobalCode(code); }), QStringLiteral("请求服务器失败: 编码已用完"));

    m.main.answer(QStringLiteral("Shop_UpdateServiceCorrData"), QStringLiteral("<Result Succeed=\"False\" Cause=\"拒绝\"/>"));
    // The server refuses this one, yet nothing is raised here; an exception would end the test.
    s.UpdateServiceCorrData(QStringLiteral("BossMobilePhone"), QStringLiteral("13900000000"));
    // The request leaves in the background, so the test waits for it, up to 15 seconds. It travels
    // inside CommonRemoteCall, with the service's name in sCallName, and is looked up that way.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto calls = m.main->received(QStringLiteral("CommonRemoteCall"));
            return !calls.isEmpty() && calls.last().arg(QStringLiteral("sCallName")) == QLatin1String("Shop_UpdateServiceCorrData");
        },
        15000));
    // Lets the background work finish before the request is read and the next service is called.
    EXPECT_TRUE(s.WaitForCallWorkers(15000));
    const QString sent = m.main->received(QStringLiteral("CommonRemoteCall")).last().arg(QStringLiteral("sArgs"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("Name")), QStringLiteral("BossMobilePhone"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(sent, QStringLiteral("Value")), QStringLiteral("13900000000"));

    QStringList shown;
    QObject::connect(&s, &Tdm_RemoteSvr::UserMessageArrived, [&](int kind, const QString &text) { shown << QString::number(kind) + QLatin1Char(':') + text; });
    m.main.answer(QStringLiteral("weixin_postmessage"), QStringLiteral("<Result Succeed=\"False\" Cause=\"会员未关注\"/>"));
    s.PostWeixinMessage(2, 0, QStringLiteral("Text=hi;"), false);
    // With false as the last argument the failure arrives later, as a message of kind 2 with a
    // prefix. With true, below, the same refusal is raised directly to the caller.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 15000));
    EXPECT_EQ(shown, QStringList{QStringLiteral("2:通过微信发送信息给会员失败：会员未关注")});
    EXPECT_EQ(raisedText([&] { s.PostWeixinMessage(1, 8, QStringLiteral("Text=hi;"), true); }), QStringLiteral("会员未关注"));
}

// An amount is a size: a negative, non-finite or absurd one never leaves the
// program, whichever call carries it.
TEST(TypedCall, AmountsThatAreNegativeOrAbsurdAreRefusedBeforeTheServerIsAsked)
{
    CallModule m;
    // Drops what was received while the fixture was set up, so the counts at the end cover this
    // test's calls alone.
    m.main->clearReceived();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // -0.01 is refused like -1, so small negatives are not rounded away. NaN compares false with
    // every number and would slip past a plain "less than zero"; 1e300 is finite and needs an
    // upper bound.
    const struct
    {
        double amount;
        const char *text;
    } amounts[] = {{-1, "金额不能为负数"}, {-0.01, "金额不能为负数"}, {nan, "金额有误"}, {inf, "金额有误"}, {1e300, "金额有误"}};
    for (const auto &a : amounts) {
        // The same amount goes through five routes. Member_AccountSufficient gets a valid 1 as its
        // first amount and the bad one as its second, so both have to be checked.
        const std::function<void()> calls[] = {
            [&] { m.svr->CardCent_GenerateAddCentDetail(1, a.amount, QStringLiteral("B1")); },
            [&] { m.svr->CardCent_GenerateDescCentDetail(1, a.amount, QStringLiteral("B1")); },
            [&] { m.svr->Member_AccountWithdrawal(12, 1, a.amount, QStringLiteral("B1"), QString(), QString()); },
            [&] { m.svr->Member_AccountSufficient(12, 1, 1, a.amount, QStringLiteral("B1"), QString(), QString()); },
            [&] {
                QString args;
                Tvx_StrTools::SetParamValue(args, QStringLiteral("CardID"), QStringLiteral("1"));
                // Here the amount is text inside the argument string, such as "nan" or "1e+300",
                // so the check must also read it from there.
                Tvx_StrTools::SetParamValue(args, QStringLiteral("Money"), QString::number(a.amount));
                m.svr->CommonRemoteCall(QStringLiteral("Card_MoneyAccountWithdrawal"), args);
            },
        };
        // Looks for the text anywhere in the message, so words around it do not matter.
        for (const auto &call : calls)
            EXPECT_TRUE(raisedText(call).contains(QString::fromUtf8(a.text))) << a.amount;
    }
    // After 25 calls, five amounts by five routes, none may have reached the server.
    for (const char *op : {"CardCent_GenerateAddCentDetail", "CardCent_GenerateDescCentDetail", "Member_AccountWithdrawal",
                           "Member_AccountSufficient", "CommonRemoteCall"})
        EXPECT_EQ(m.main->receivedCount(QLatin1String(op)), 0) << op;
}
