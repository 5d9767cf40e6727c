// What one chain may reach of another on one server, beyond the member and
// card verbs: the mirror's download, records that are not exactly the one
// record an operation reads, fingerprint templates, log-in sessions, the SMS
// service and the image server.
#include "ChainCaller.h"
#include "TwoChains.h"
#include "FailWrite.h"
#include "remote/SoapTransport.h"
#include "server/ChainScope.h"
#include "server/CommonVerbRegistry.h"
#include "server/GuessLimiter.h"
#include "server/MirrorChangeStamp.h"
#include "server/MemberServiceData.h"
#include "server/SMSServiceStore.h"
#include "server/ServerDiskFull.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "server/SoapFaultError.h"
#include "server/SoapOperationRegistry.h"
#include "server/StandInServer.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QDomDocument>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include <httplib.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace quellix;
using namespace quellix::test;

namespace {

// Caller::call hands back a refusal as "fault: " plus the text after the service's "---> " marker,
// so these two constants are written in that form and a test can compare a whole reply with ==.
// The first takes its wording from ChainScope and follows it. The second spells the server's text
// out, so the two have to be changed together.
const QString kOtherChainRefused = QStringLiteral("fault: ") + ChainScope::refusalText();
const QString kRecordMalformed = QStringLiteral("fault: 记录内容有误");

// Chain A (web account "chainA", shop 12) with a member, a card type and a
// card holding 500; chain B ("chainB", shop 34) with a member of its own.
class ChainData : public ::testing::Test
{
protected:
    // The start-up is a method of its own so that a test can take the server down and start again
    // with other options. When start fails here, gtest does not run the test's body; a test that
    // calls start itself has to look at HasFatalFailure, because an ASSERT leaves only the
    // function it stands in.
    void SetUp() override { start(StandInServer::Options{}); }
    void start(StandInServer::Options o)
    {
        // The options come by value, so filling in the directory changes nothing for whoever
        // passed them. A directory already named is kept, which is how a restart gets an empty
        // store.
        if (o.dataDir.isEmpty())
            o.dataDir = dir.path();
        // The server has to run before the callers are made: each Caller copies the address into
        // its base once. A server started later is therefore reached only by callers made after
        // it. Each Caller also makes its own cookie jar, which keeps the two chains' sessions
        // apart.
        ASSERT_TRUE(startTwoChains(server, o));
        a = std::make_unique<Caller>(Caller{server->baseUrl()});
        b = std::make_unique<Caller>(Caller{server->baseUrl()});
        // The operator gave each chain's machine its serial.
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), QStringLiteral("SN-A"), QStringLiteral("chainA")));
        ASSERT_TRUE(ShopSession::assignSerial(server->store(), QStringLiteral("SN-B"), QStringLiteral("chainB")));
        // The log-ins carry the serials in their context because the SMS test builds on it: there
        // the text service accepts 2;SN-A and 2;SN-B and turns away a serial with which no shop
        // logged in.
        ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                        .contains(QStringLiteral("Succeed=\"True\"")));
        ASSERT_TRUE(b->login(QStringLiteral("chainB"), QStringLiteral("pb"), QStringLiteral("UKeySerialNumber=SN-B"))
                        .contains(QStringLiteral("Succeed=\"True\"")));
        // Each of the three rows is a number or a fault text, and toInt of a fault text is 0, so
        // made() is false as soon as one of them was refused. said() then prints all three, the
        // refusal's words included. They are copied into the fixture because rows ends with this
        // method.
        const FirstChainRows rows(*a);
        ASSERT_TRUE(rows.made()) << rows.said();
        member = rows.member;
        type = rows.type;
        card = rows.card;
        // The phone number differs from that of the first chain's member, so the tests can tell by
        // it whose member a reply shows. Shop 34 is chain B's shop, and the call runs in B's
        // session.
        memberB = b->addMember({{QStringLiteral("ShopID"), QStringLiteral("34")},
                                {QStringLiteral("Code"), QStringLiteral("B1")},
                                {QStringLiteral("Name"), QStringLiteral("赵六")},
                                {QStringLiteral("MobilePhone"), QStringLiteral("13700002222")}});
        ASSERT_GT(memberB.toInt(), 0) << memberB.toStdString();
    }
    // TearDown runs before the fixture's members are destroyed, so this thread lets go of its
    // transport while the server still stands.
    void TearDown() override { SoapTransport::releaseForCurrentThread(); }

    // Gives the first column of the first row, read from the server's own store and not through a
    // service, so it leaves a session's last call as it was. No row and a failed statement both
    // give an invalid QVariant, which reads as 0 or as an empty string. The tests also use it for
    // DELETE, DROP and CREATE, which return no row.
    QVariant scalar(const QString &sql)
    {
        return server->store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            q.exec(sql);
            return q.next() ? q.value(0) : QVariant();
        });
    }

    // The session a caller's cookie names.
    QString sessionOf(const Caller &c) const
    {
        // The jar is asked for the cookies it would send to the server's address, so this is the
        // session the caller's next call goes out with. An empty string means that the jar has no
        // session cookie.
        for (const QNetworkCookie &k : c.cookies->cookiesFor(QUrl(server->baseUrl())))
            if (k.name() == ShopSession::cookieName().toLatin1())
                return QString::fromLatin1(k.value());
        return QString();
    }

    // Members are destroyed from the last to the first: the callers go, then the server, and only
    // then the directories that hold its data. Moving dir or second below server would delete the
    // files under a running server. The server is held by pointer so that a test can end it early.
    QTemporaryDir dir, second;
    std::unique_ptr<StandInServer> server;
    std::unique_ptr<Caller> a, b;
    QString member, type, card, memberB;
};

// The cells of every record of every record set in a reply, so a look for a
// value finds it wherever it sits.
QString recordSetCells(const QString &reply)
{
    // Each cell is written as "name=value;". The closing semicolon lets a test look for a whole
    // value: "intCardID=1;" is not found in "intCardID=12;". The sets are found at any depth of
    // the reply. A fault text is no XML and holds no record set, so it gives an empty string.
    QDomDocument doc;
    doc.setContent(reply);
    QString out;
    const QDomNodeList sets = doc.elementsByTagName(QStringLiteral("RecordSet"));
    for (int i = 0; i < sets.size(); ++i)
        for (const auto &record : MemberServiceData::readRecordSet(sets.item(i).toElement()))
            for (auto it = record.cbegin(); it != record.cend(); ++it)
                out += it.key() + QLatin1Char('=') + it.value() + QLatin1Char(';');
    return out;
}

// The rows a download's delete list names, as "table number/key".
QStringList deleted(const QString &reply)
{
    // Reads the first DeleteRecords element of the reply and joins two cells of each record: an
    // intType of 9 with an intKeyID of 5 becomes "9/5". The number of the table is part of the
    // text because a member and a card may have the same key.
    QDomDocument doc;
    doc.setContent(reply);
    QStringList rows;
    const QDomElement list = doc.elementsByTagName(QStringLiteral("DeleteRecords")).item(0).toElement();
    for (const auto &record : MemberServiceData::readRecordSet(list.firstChildElement(QStringLiteral("RecordSet"))))
        rows << record.value(QStringLiteral("intType")) + QLatin1Char('/') + record.value(QStringLiteral("intKeyID"));
    return rows;
}

} // namespace

TEST(ChainScopeDeclarations, EveryOperationAndVerbTheServerAnswersDeclaresWhatItReaches)
{
    // The registries are filled while the program loads, so an operation added to the server comes
    // under this check by itself. The floors of 80 and 90 are there for the loops: over an almost
    // empty registry they would pass without having checked much.
    const auto operations = SoapOperationRegistry::instance().all();
    // The server's own tables, not a list of ours: every service is there.
    EXPECT_GT(operations.size(), 80);
    for (const auto &[service, operation] : operations)
        EXPECT_TRUE(ChainScope::declared(service, operation)) << service.toStdString() << " " << operation.toStdString();
    // A verb is looked up under an empty service name, since it is reached through
    // CommonRemoteCall and not as an operation of a service. The declaration of this program's own
    // test verb further down is made in the same way.
    const QStringList verbs = CommonVerbRegistry::instance().verbs();
    EXPECT_GT(verbs.size(), 90);
    for (const QString &verb : verbs)
        EXPECT_TRUE(ChainScope::declared(QString(), verb)) << verb.toStdString();
}

TEST(ChainScopeDeclarations, AnUndeclaredOperationOrVerbIsRefused)
{
    // No server runs here. The call carries just its names, so the refusal has to come from the
    // missing declaration alone: what nobody declared is closed, and a new operation stays shut
    // until somebody states what it reaches.
    SoapCall call;
    call.service = QStringLiteral("WSBasic");
    call.operation = QStringLiteral("CommonRemoteCall");
    // A verb nobody declared, on any service; and an operation.
    for (const char *verb : {"shop_downloadeverything", "store_anything", "card_new"})
        EXPECT_THROW(ChainScope::check(call, QLatin1String(verb)), SoapFaultError) << verb;
    call.operation = QStringLiteral("GetEverything");
    EXPECT_THROW(ChainScope::check(call), SoapFaultError);
    call.service = QStringLiteral("WebService_ClientAccess");
    EXPECT_THROW(ChainScope::check(call), SoapFaultError);
}

TEST_F(ChainData, TheMirrorsDownloadAnswersOnlyTheCallersChain)
{
    // The same arguments serve both chains, each with its own shop number, so a difference between
    // the answers comes from who asks.
    const QString all = params({{QStringLiteral("DownloadAllData"), QStringLiteral("1")}});
    const QString ofB = recordSetCells(b->verb(QStringLiteral("shop_downloadincrsyncdata"), 34, all));
    EXPECT_TRUE(ofB.contains(QStringLiteral("13700002222"))) << ofB.toStdString();
    for (const char *ofA : {"13900001111", "王五", "A-0001", "金卡"})
        EXPECT_FALSE(ofB.contains(QString::fromUtf8(ofA))) << ofA;
    // The card's number is short and may turn up inside other numbers, so the look is for the
    // whole cell, from its name to the closing semicolon.
    EXPECT_FALSE(ofB.contains(QStringLiteral("intCardID=") + card + QLatin1Char(';')));
    // Named by its account, the first chain's money is not answered either.
    const QString moneyAccount = QString::number(1000000000 + card.toLongLong());
    // A card's money account is numbered 1000000000 plus the card's number, so card 7 has account
    // 1000000007. AccountSet asks for that account by its number, a way into the first chain's
    // rows that does not go through the full download checked above.
    const QString account = b->verb(QStringLiteral("shop_downloadincrsyncdata"), 34,
                                    params({{QStringLiteral("AccountSet"), moneyAccount}}));
    EXPECT_FALSE(recordSetCells(account).contains(moneyAccount)) << account.toStdString();
    // The first chain gets its own.
    EXPECT_TRUE(recordSetCells(a->verb(QStringLiteral("shop_downloadincrsyncdata"), 12,
                                       params({{QStringLiteral("AccountSet"), moneyAccount}})))
                    .contains(QStringLiteral("decMoneySurplus=500")));
    // The counterpart of the looks that found nothing: in the first chain's own download the card
    // number is there, so its absence from the second chain's answer is not for want of the row or
    // of a cell that shows it.
    EXPECT_TRUE(recordSetCells(a->verb(QStringLiteral("shop_downloadincrsyncdata"), 12, all)).contains(QStringLiteral("A-0001")));
}

TEST_F(ChainData, TheMirrorsDeleteListNamesOnlyTheCallersChainsRows)
{
    // Each chain's member and card go; the card's accounts go with the card.
    for (const QString &sql : {QStringLiteral("DELETE FROM SvrMembers WHERE ID IN (%1, %2)").arg(member, memberB),
                               QStringLiteral("DELETE FROM SvrCardAccounts WHERE CardID=%1").arg(card),
                               QStringLiteral("DELETE FROM SvrCards WHERE ID=%1").arg(card)})
        scalar(sql);
    // The rows were taken out with plain SQL and not through a service. That is enough, because
    // the delete list is written by triggers on the tables. Both chains then ask with the same
    // arguments, and both have a deleted member to be told about.
    const QString changes = params({{QStringLiteral("IncrSyncTimeStamp"), QString()}});
    const QStringList ofA = deleted(a->verb(QStringLiteral("shop_downloadincrsyncdata"), 12, changes));
    const QStringList ofB = deleted(b->verb(QStringLiteral("shop_downloadincrsyncdata"), 34, changes));
    // The number before the slash tells the table: 9 goes with the members' ids, 12 with the
    // cards' and 15 with the accounts', whose key is 1000000000 plus the card's number. The lists
    // are compared by such pairs, so equal keys in two tables are not mixed up.
    EXPECT_TRUE(ofA.contains(QStringLiteral("9/") + member)) << ofA.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ofA.contains(QStringLiteral("12/") + card)) << ofA.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ofB.contains(QStringLiteral("9/") + memberB)) << ofB.join(QLatin1Char(' ')).toStdString();
    for (const QString &row : {QStringLiteral("9/") + member, QStringLiteral("12/") + card,
                               QStringLiteral("15/") + QString::number(1000000000 + card.toLongLong())})
        EXPECT_FALSE(ofB.contains(row)) << row.toStdString();
    EXPECT_FALSE(ofA.contains(QStringLiteral("9/") + memberB));
}

// The trigger is dropped before the column because SQLite refuses to drop a column that a trigger
// still uses. The trigger made in its place writes a table number, a key and a stamp but no shop,
// so a row it records cannot be given to a chain.
TEST_F(ChainData, AServerStoreFromBeforeTheDeleteListKnewItsShopsIsBroughtUpToIt)
{
    // The delete list and its trigger as they were made before.
    for (const char *sql : {"DROP TRIGGER MirrorStamp_SvrMembers_DELETE", "ALTER TABLE SvrMirrorDeletes DROP COLUMN ShopID",
                            "CREATE TRIGGER MirrorStamp_SvrMembers_DELETE AFTER DELETE ON SvrMembers BEGIN"
                            " INSERT INTO SvrMirrorDeletes (TableNo, KeyID, Stamp) VALUES (9, OLD.ID, '');"
                            " END"})
        scalar(QLatin1String(sql));
    // scalar does not report a statement that failed, so this makes sure that the column is really
    // gone. With the column still there, the rest would run on the present tables and would show
    // nothing about bringing old ones up to date.
    ASSERT_EQ(scalar(QStringLiteral("SELECT count(*) FROM pragma_table_info('SvrMirrorDeletes') WHERE name='ShopID'")).toInt(), 0);
    const QString changes = params({{QStringLiteral("IncrSyncTimeStamp"), QString()}});
    // This call has to come before the DELETE. It gives the server its chance to add the column
    // and renew the trigger, and only a delete recorded by the renewed trigger carries its shop.
    // The list is empty here because nothing has been deleted yet.
    EXPECT_TRUE(deleted(b->verb(QStringLiteral("shop_downloadincrsyncdata"), 34, changes)).isEmpty());
    scalar(QStringLiteral("DELETE FROM SvrMembers WHERE ID=") + member);
    EXPECT_FALSE(deleted(b->verb(QStringLiteral("shop_downloadincrsyncdata"), 34, changes)).contains(QStringLiteral("9/") + member));
    EXPECT_TRUE(deleted(a->verb(QStringLiteral("shop_downloadincrsyncdata"), 12, changes)).contains(QStringLiteral("9/") + member));
}

TEST_F(ChainData, ARecordThatIsNotExactlyTheOneRowTheOperationReadsIsRefused)
{
    // Own shop and the other chain's row, with a record set tucked in where
    // a field should be, or a second row.
    const QString nested = QStringLiteral("<X><RecordSet><Fields/><Records/></RecordSet></X>");
    // Wraps whatever rows it is given, so a case can send one row, two rows, or a row with
    // something foreign inside.
    const auto doc = [](const QString &row) { return QStringLiteral("<Data><Rows>") + row + QStringLiteral("</Rows></Data>"); };
    const QString memberRow = QStringLiteral("<Row><ShopID Value=\"34\"/><ID Value=\"%1\"/><Code Value=\"M1\"/>"
                                             "<Name Value=\"改名\"/>%2</Row>");
    // Each record names the caller's own shop 34, so a check of the shop number alone would let it
    // by; what belongs to the first chain is the id. In the case with two rows the first is wholly
    // the second chain's own and only the second names the other member, so a check that stops at
    // the first row would miss it.
    const struct
    {
        const char *what;
        QString service, operation, argument, xml;
    } cases[] = {
        {"member moved by a nested record", QStringLiteral("WSMember"), QStringLiteral("UpdateMember"), QStringLiteral("memberxml"),
         doc(memberRow.arg(member, nested))},
        {"member moved by a second row", QStringLiteral("WSMember"), QStringLiteral("UpdateMember"), QStringLiteral("memberxml"),
         doc(memberRow.arg(memberB, QString()) + memberRow.arg(member, QString()))},
        {"card renumbered by a nested record", QStringLiteral("WSMemberCard"), QStringLiteral("UpdateMemberCard"),
         QStringLiteral("membercardinfoxml"),
         doc(QStringLiteral("<Row><ShopID Value=\"34\"/><ID Value=\"%1\"/><CardNO Value=\"B-9\"/><MemberID Value=\"0\"/>%2</Row>")
                 .arg(card, nested))},
        {"log on the other chain's member", QStringLiteral("WSMember"), QStringLiteral("InsertMemberLog"),
         QStringLiteral("xmlmemberloginfo"),
         doc(QStringLiteral("<Row><ShopID>34</ShopID><MemberID>%1</MemberID><Content>x</Content>%2</Row>").arg(member, nested))},
    };
    // Either refusal will do: the record may be turned away for its shape or for the row it names,
    // whichever the server looks at first. The replies alone do not settle it, so the rows
    // themselves are read after the loop.
    for (const auto &c : cases) {
        const QString reply = b->call(c.service, c.operation, {SoapArg::text(c.argument, c.xml)});
        EXPECT_TRUE(reply == kRecordMalformed || reply == kOtherChainRefused) << c.what << ": " << reply.toStdString();
    }
    // Shop and name are read as one text, so one comparison covers both. Had an update gone
    // through, the text would be 34改名 in place of 12王五.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ShopID || Name FROM SvrMembers WHERE Code='M1'")).toString(), QStringLiteral("12王五"));
    // The same for the card: a record that got through would have left B-9/0, a new card number
    // and no member.
    EXPECT_EQ(scalar(QStringLiteral("SELECT CardNO || '/' || MemberID FROM SvrCards WHERE ID=") + card).toString(),
              QStringLiteral("A-0001/") + member);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SvrMemberLogs WHERE MemberID=") + member).toInt(), 0);
    // The chain's own record, as the shop sends it, still goes through.
    EXPECT_EQ(b->call(QStringLiteral("WSMember"), QStringLiteral("UpdateMember"),
                      {SoapArg::text(QStringLiteral("memberxml"),
                                     doc(QStringLiteral("<Row><ShopID Value=\"34\"/><ID Value=\"%1\"/><Code Value=\"B1\"/>"
                                                        "<Name Value=\"赵六六\"/></Row>")
                                             .arg(memberB)))}),
              QStringLiteral("true"));
    // The accepted update must have reached the row as well, which shows that the refusals above
    // came from the records' shape or rows and not from UpdateMember turning the second chain away
    // altogether.
    EXPECT_EQ(scalar(QStringLiteral("SELECT Name FROM SvrMembers WHERE ID=") + memberB).toString(), QStringLiteral("赵六六"));
}

TEST_F(ChainData, FingerprintTemplatesAreListedAndBoundWithinTheCallersChainOnly)
{
    // An nEnrollID of 0 has the server make a new template, and the reply is its number or a fault
    // text. The type is 3 here and in the listing below, so both look at the same kind of
    // template.
    const auto save = [&](const Caller &c, int shop, const QString &identity) {
        return c.call(QStringLiteral("WSBasic"), QStringLiteral("EnrollSave"),
                      {SoapArg::integer(QStringLiteral("nShopID"), shop), SoapArg::integer(QStringLiteral("nEnrollID"), 0),
                       SoapArg::integer(QStringLiteral("nType"), 3), SoapArg::text(QStringLiteral("nIdentityID"), identity),
                       SoapArg::text(QStringLiteral("sEnrollData"), QStringLiteral("AQIDBA==")),
                       SoapArg::text(QStringLiteral("sEnrollImage"), QString())});
    };
    const QString ofA = save(*a, 12, member);
    // The second chain's template is saved with identity 0, so it has no owner yet. That lets the
    // test bind it later and recognise a refused binding by the 0 that is still there.
    const QString ofB = save(*b, 34, QStringLiteral("0"));
    ASSERT_GT(ofA.toInt(), 0) << ofA.toStdString();
    ASSERT_GT(ofB.toInt(), 0) << ofB.toStdString();
    // The shop number sent is 0 and so names neither chain. What keeps the list to one chain must
    // then come from the caller's session.
    const auto listed = [&](const Caller &c) {
        return recordSetCells(c.call(QStringLiteral("WSBasic"), QStringLiteral("GetEnrollCheckWordSet"),
                                     {SoapArg::integer(QStringLiteral("nShopID"), 0), SoapArg::integer(QStringLiteral("nType"), 3)}));
    };
    EXPECT_FALSE(listed(*b).contains(QStringLiteral("intEnrollID=") + ofA + QLatin1Char(';'))) << listed(*b).toStdString();
    EXPECT_TRUE(listed(*b).contains(QStringLiteral("intEnrollID=") + ofB + QLatin1Char(';')));
    EXPECT_TRUE(listed(*a).contains(QStringLiteral("intEnrollID=") + ofA + QLatin1Char(';')));
    // The other chain's member as the owner of the chain's own template.
    EXPECT_EQ(b->call(QStringLiteral("WSBasic"), QStringLiteral("UpdateEnrollIdentity"),
                      {SoapArg::integer(QStringLiteral("nShopID"), 34), SoapArg::text(QStringLiteral("nEnrollID"), ofB),
                       SoapArg::text(QStringLiteral("nIdentity"), member)}),
              kOtherChainRefused);
    // The fault alone would not show whether the owner had been written before the refusal, so the
    // row is read too.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IdentityID FROM SvrEnrolls WHERE ID=") + ofB).toInt(), 0);
    EXPECT_TRUE(b->call(QStringLiteral("WSBasic"), QStringLiteral("UpdateEnrollIdentity"),
                        {SoapArg::integer(QStringLiteral("nShopID"), 34), SoapArg::text(QStringLiteral("nEnrollID"), ofB),
                         SoapArg::text(QStringLiteral("nIdentity"), memberB)})
                    .contains(QStringLiteral("Succeed=\"True\"")));

    // The other chain's template bound to the chain's own member by the
    // fingerprint part of the member's record: refused, nothing saved.
    const auto memberWithEnroll = [&](const QString &enrollId) {
        // The Enroll part stands beside Rows and not inside the row. The member's record is
        // therefore in order and the second chain's own, and only the EnrollID decides between
        // refusal and success.
        return QStringLiteral("<Data><Rows><Row><ShopID Value=\"34\"/><ID Value=\"%1\"/><Code Value=\"B1\"/>"
                              "<Name Value=\"赵六\"/></Row></Rows><Enroll><Row><EnrollID>%2</EnrollID><EnrollNO>1</EnrollNO>"
                              "</Row></Enroll></Data>")
            .arg(memberB, enrollId);
    };
    EXPECT_EQ(b->call(QStringLiteral("WSMember"), QStringLiteral("UpdateMember"),
                      {SoapArg::text(QStringLiteral("memberxml"), memberWithEnroll(ofA))}),
              kOtherChainRefused);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM SvrMemberEnrolls WHERE EnrollID=") + ofA).toInt(), 0);
    EXPECT_EQ(b->call(QStringLiteral("WSMember"), QStringLiteral("UpdateMember"),
                      {SoapArg::text(QStringLiteral("memberxml"), memberWithEnroll(ofB))}),
              QStringLiteral("true"));
    // The same record with the chain's own template is accepted and stored under its member, so
    // the refusal before it was due to the template's number alone.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MemberID FROM SvrMemberEnrolls WHERE EnrollID=") + ofB).toString(), memberB);
}

TEST_F(ChainData, ASessionIdTheClientOffersIsNeverKept)
{
    const QUrl url(server->baseUrl());
    Caller offering{server->baseUrl()};
    // The cookie is put into the jar before the first call, as a client would that picks its
    // session's id itself. Its name is written out here while sessionOf asks ShopSession for it;
    // the two have to agree, or the id offered would not count as a session cookie.
    offering.cookies->store({QNetworkCookie("QuellixSession", "aaaa")}, url);
    SoapClient c = offering.client(QStringLiteral("WSBasic"));
    const QString token = c.Invoke(QStringLiteral("GetTOKEN"));
    // Reads the jar at the moment of the call. Every client made by this Caller shares the jar, so
    // a cookie set by any reply shows up here.
    const auto cookieNow = [&] { return sessionOf(offering); };
    const QString beforeLogIn = cookieNow();
    EXPECT_NE(beforeLogIn, QStringLiteral("aaaa"));
    // The log-in is written out because Caller::login sends an empty sLoginCookie. Here that
    // argument carries the chosen id too, so it is offered in both ways a client has. The token
    // must be the one just fetched, since the digest of the password is made with it.
    const QString reply = c.Invoke(QStringLiteral("Login3"),
                                   {SoapArg::text(QStringLiteral("user"), QStringLiteral("chainA")),
                                    SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("pa"), token)),
                                    SoapArg::text(QStringLiteral("sLoginCookie"), QStringLiteral("aaaa")),
                                    SoapArg::text(QStringLiteral("sContext"), QString())});
    ASSERT_TRUE(reply.contains(QStringLiteral("Succeed=\"True\""))) << reply.toStdString();
    // A new id made at the log-in, handed back and set as the cookie.
    const QString session = cookieNow();
    EXPECT_TRUE(reply.contains(QStringLiteral("ShopLoginCookie=\"") + session + QLatin1Char('"'))) << reply.toStdString();
    // The id changes at the log-in itself. An id that somebody knew from before it is therefore
    // worth nothing afterwards.
    EXPECT_NE(session, beforeLogIn);
    EXPECT_GE(session.size(), 32);
    EXPECT_TRUE(c.InvokeBool(QStringLiteral("IsLogined")));
    // Neither the id the client chose nor the one handed out before the log-in may have a session
    // row once the log-in is done; only the new id stands for the shop.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrCookie IN ('aaaa', '") + beforeLogIn
                     + QStringLiteral("')"))
                  .toInt(),
              0);
    // A second jar with the same chosen id plays somebody who knows it. Had the log-in above kept
    // that id, this caller would now be logged in as chainA.
    Caller guessing{server->baseUrl()};
    guessing.cookies->store({QNetworkCookie("QuellixSession", "aaaa")}, url);
    EXPECT_FALSE(guessing.client(QStringLiteral("WSBasic")).InvokeBool(QStringLiteral("IsLogined")));
}

TEST_F(ChainData, ASessionEndsAfterTheIdleTimeWithoutCalls)
{
    // The order matters: the callers and this thread's transport go first, then the server, so the
    // server does not end while this thread still holds its transport to it.
    a.reset();
    b.reset();
    SoapTransport::releaseForCurrentThread();
    server.reset();
    StandInServer::Options o;
    // The new server gets the other directory, so its store begins empty and start can make the
    // accounts, the serials and the same rows again without meeting those of the first run.
    o.dataDir = second.path();
    start(o);
    // An ASSERT that fails inside start returns from start only. Without this line the test would
    // go on with a server or callers that may be missing.
    ASSERT_FALSE(HasFatalFailure());
    // Short only from here, and on a fresh log-in: making the first chain's
    // rows may pause longer than the idle time between calls on a loaded or
    // instrumented build. Two seconds leave room for the log-in's own answer.
    server->store().setSessionIdleSeconds(2);
    ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    const QList<SoapArg> read{SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::text(QStringLiteral("id"), member)};
    EXPECT_TRUE(a->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), read).contains(QStringLiteral("王五")));
    // Waits, without calling, until the session's last call is past the idle time.
    const auto idle = [&] {
        // The cutoff lies 2.2 seconds back, 200 ms more than the idle time of 2 seconds, so the
        // session is clearly past its time once its last call is older. The comparison is between
        // texts; it follows the clock because the format has a fixed width and runs from the year
        // down to the milliseconds.
        const QString cutoff = QDateTime::currentDateTime().addMSecs(-2200).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // The newest session is the fresh log-in's; the set-up's own stays open.
        return scalar(QStringLiteral("SELECT count(*) FROM Sessions WHERE rowid=(SELECT max(rowid) FROM Sessions"
                                     " WHERE vhrUserName='chainA') AND dtmLogout IS NULL AND dtmLastCall < '")
                      + cutoff + QLatin1Char('\''))
                   .toInt()
            > 0;
    };
    // The condition reads the store directly. Polling it through a service would count as a call
    // and would keep the session alive, so the wait would not end before its limit of ten seconds.
    ASSERT_TRUE(QTest::qWaitFor(idle, 10000));
    EXPECT_EQ(a->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), read),
              QStringLiteral("fault: 店铺未登录或登录已失效"));
    EXPECT_FALSE(a->client(QStringLiteral("WSBasic")).InvokeBool(QStringLiteral("IsLogined")));
    // A new log-in serves again.
    ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa")).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_TRUE(a->call(QStringLiteral("WSMember"), QStringLiteral("GetMemberXMLString"), read).contains(QStringLiteral("王五")));
}

// A log-in (its token taken, its tries counted, its session and what it
// said written) is one write and one wait for the disk; the session it opens
// leaves neither its row nor what it said once it is logged out, nor once
// it went idle past its time and was called again or another log-in came.
TEST_F(ChainData, ALogInIsOneWriteAndAnEndedSessionLeavesNoRow)
{
    // Adds the session's row to the values kept under keys that begin with "Session.", the id and
    // a dot. Both places marked %1 get the id from the one arg call; the last percent sign has no
    // digit after it, so it stays as the wildcard of LIKE.
    const auto rowsOf = [&](const QString &session) {
        return scalar(QStringLiteral("SELECT (SELECT count(*) FROM Sessions WHERE vhrCookie='%1')"
                                     " + (SELECT count(*) FROM ServerValues WHERE vhrKey LIKE 'Session.%1.%')")
                          .arg(session))
            .toInt();
    };
    // The steps of a log-in are written out so that the disk waits can be counted around Login3
    // alone. The count is read after the token has been fetched, which keeps whatever GetTOKEN
    // costs out of it.
    const auto logIn = [&](Caller &c) {
        SoapClient client = c.client(QStringLiteral("WSBasic"));
        const QString token = client.Invoke(QStringLiteral("GetTOKEN"));
        const quint64 before = server->store().diskWaits();
        const QString reply = client.Invoke(QStringLiteral("Login3"),
                                            {SoapArg::text(QStringLiteral("user"), QStringLiteral("chainA")),
                                             SoapArg::text(QStringLiteral("password"), Tdm_RemoteSvr::PasswordDigest(QStringLiteral("pa"), token)),
                                             SoapArg::text(QStringLiteral("sLoginCookie"), QString()),
                                             SoapArg::text(QStringLiteral("sContext"), QStringLiteral("UKeySerialNumber=SN-A"))});
        EXPECT_TRUE(reply.contains(QStringLiteral("Succeed=\"True\""))) << reply.toStdString();
        EXPECT_EQ(server->store().diskWaits() - before, 1u);
        // Takes the id out of the reply: the text after ShopLoginCookie=" up to the next quote.
        // For ShopLoginCookie="abc" it gives abc, and a reply without the attribute gives an empty
        // string.
        return reply.section(QStringLiteral("ShopLoginCookie=\""), 1).section(QLatin1Char('"'), 0, 0);
    };
    Caller out{server->baseUrl()}, idle{server->baseUrl()}, later{server->baseUrl()};
    const QString ended = logIn(out);
    ASSERT_FALSE(ended.isEmpty());
    // Two are expected: the row in Sessions and one value, which holds what the log-in said.
    EXPECT_EQ(rowsOf(ended), 2);
    out.client(QStringLiteral("WSBasic")).Invoke(QStringLiteral("ShopLogout"), {SoapArg::text(QStringLiteral("sLoginCookie"), ended)});
    EXPECT_EQ(rowsOf(ended), 0);

    const QString idled = logIn(idle);
    const QString unasked = logIn(later);
    // The idle time is shortened only after both log-ins, so neither session can run out while the
    // other is being opened.
    server->store().setSessionIdleSeconds(1);
    // True only while the row exists and its last call is more than 1.2 seconds old, 200 ms over
    // the idle time. It therefore also shows that time alone does not remove a session's row: that
    // takes a call, as the next lines check.
    const auto pastIdle = [&](const QString &session) {
        return scalar(QStringLiteral("SELECT count(*) FROM Sessions WHERE vhrCookie='%1' AND dtmLastCall < '%2'")
                          .arg(session, QDateTime::currentDateTime().addMSecs(-1200).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))))
                   .toInt()
            == 1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pastIdle(idled) && pastIdle(unasked); }, 10000));
    // The call that finds its session out of time is also the one that clears it away, so the
    // answer must be false and both of its rows must be gone.
    EXPECT_FALSE(idle.client(QStringLiteral("WSBasic")).InvokeBool(QStringLiteral("IsLogined")));
    EXPECT_EQ(rowsOf(idled), 0);
    // The one nobody calls again goes with the next log-in.
    Caller next{server->baseUrl()};
    // logIn checks its single disk wait here too, although this log-in also clears away the
    // session that ran out. The clearing must therefore share the log-in's own write.
    logIn(next);
    EXPECT_EQ(rowsOf(unasked), 0);
}

TEST_F(ChainData, OnlyASerialAShopLoggedInWithSendsTextsAndOnItsChainsBalance)
{
    // The SMS service lies under a path of its own, which Caller::client does not build, so the
    // client is put together here. It takes over the caller's cookie jar, and so its calls go out
    // with that caller's session.
    const auto smsClient = [&](const Caller &c) {
        SoapClient s;
        s.setUrl(server->baseUrl() + QStringLiteral("/Halvorine/WebService_SMSOperate.asmx"));
        s.setCookieStore(c.cookies);
        s.setTimeouts({5000, 5000, 5000});
        return s;
    };
    // The server's SMS key, made as the operator's --make-sms-key makes it.
    const QString smsKey = SMSServiceStore::makeLoginKey(server->store());
    // The service gives a token, and the answer is the serial followed by that token, scrambled
    // with the server's SMS key. The serial goes in as it is sent, with the 2; in front; a token
    // is fetched for each try.
    const auto logIn = [&](SoapClient &s, const QString &serial) {
        const QString token = s.Invoke(QStringLiteral("GetOperateToken"));
        const QString answer = Tvx_StrTools::ScrambleToHex(serial + token, smsKey);
        return s.InvokeBool(QStringLiteral("OperateLogin"), {SoapArg::text(QStringLiteral("sSerialNumber"), serial),
                                                             SoapArg::text(QStringLiteral("sResult"), answer)});
    };
    // The stranger answers with the right key, so the log-in fails for its serial alone: knowing
    // the key is not enough.
    Caller stranger{server->baseUrl()};
    SoapClient made = smsClient(stranger);
    EXPECT_FALSE(logIn(made, QStringLiteral("2;MADE-UP-1")));
    EXPECT_FALSE(made.InvokeBool(QStringLiteral("IsLogined")));

    SoapClient ofA = smsClient(*a);
    ASSERT_TRUE(logIn(ofA, QStringLiteral("2;SN-A")));
    const QString sent = ofA.Invoke(QStringLiteral("SendSMS_2"), {SoapArg::text(QStringLiteral("sDestSet"), QStringLiteral("13900001111,13900001112")),
                                                                  SoapArg::text(QStringLiteral("sContent"), QStringLiteral("您好")),
                                                                  SoapArg::text(QStringLiteral("sContext"), QString())});
    EXPECT_TRUE(sent.contains(QStringLiteral("nSurplus=\"998\""))) << sent.toStdString();
    SoapClient ofB = smsClient(*b);
    ASSERT_TRUE(logIn(ofB, QStringLiteral("2;SN-B")));
    // The balance starts at 1000. The first chain sent one text to two numbers and is at 998,
    // while the second chain still has its 1000, so each chain pays from its own balance.
    EXPECT_TRUE(ofB.Invoke(QStringLiteral("GetAccountStatus")).contains(QStringLiteral("nSurplus=\"1000\"")));
    EXPECT_TRUE(ofA.Invoke(QStringLiteral("GetAccountStatus")).contains(QStringLiteral("nSurplus=\"998\"")));
}

namespace {

QString attributeOf(const QString &reply, const QString &path, const QString &name)
{
    // Walks from the root element down the steps of the path. An empty path has no steps and so
    // reads the root itself. A step that is not there gives a null element, whose attribute is an
    // empty string, and the ASSERT lines of the caller catch that.
    QDomDocument doc;
    doc.setContent(reply);
    QDomElement e = doc.documentElement();
    for (const QString &step : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        e = e.firstChildElement(step);
    return e.attribute(name);
}

} // namespace

// The verbs that keep to what the caller's own session or chain holds,
// called by the second chain with arguments naming the first chain's rows:
// the wallet's answers to its workstations, the same upload sent again,
// its transfer requests and their numbering, its extra-record categories,
// fields and values.
TEST_F(ChainData, VerbsOnTheCallersOwnDataNeitherAnswerNorChangeTheOtherChainsRows)
{
    const QRegularExpression ok(QStringLiteral("Succeed=\"True\""));
    // The first chain's wallet payment, its answer due at once for every
    // workstation of the chain.
    server->store().setValue(QStringLiteral("Wallet.DelayMSec"), QStringLiteral("0"));
    ASSERT_TRUE(a->verb(QStringLiteral("alipay_pay"), 12,
                        params({{QStringLiteral("authcode"), QStringLiteral("280000000000000001")},
                                {QStringLiteral("money"), QStringLiteral("12.5")},
                                {QStringLiteral("PayKind"), QStringLiteral("1")},
                                {QStringLiteral("NotifyHandle"), QStringLiteral("4711")}}))
                    .contains(ok));
    // The query needs no condition, since this payment is the only one in the fresh store.
    const QString tradeNo = scalar(QStringLiteral("SELECT TradeNo FROM SvrWalletTrades")).toString();
    // The shop's own NotifyHandle, 4711, is kept as EchoHandle and serves to find the row. The
    // server's own number is in Handle, and that is what a workstation sends to confirm the
    // answer.
    const QString notify = scalar(QStringLiteral("SELECT Handle FROM SvrToShopNotify WHERE EchoHandle=4711")).toString();
    ASSERT_FALSE(tradeNo.isEmpty());
    ASSERT_FALSE(notify.isEmpty());
    // Kept as a query and not as a value, because the cases below run it before and after each
    // call of the second chain: asking for the answer, taking it or confirming it must not mark it
    // as delivered.
    const QString delivered = QStringLiteral("SELECT Delivered FROM SvrToShopNotify WHERE Handle=") + notify;

    // A product it uploaded.
    const QList<SoapArg> upload{SoapArg::integer(QStringLiteral("nShopID"), 12), SoapArg::integer(QStringLiteral("nAction"), 1),
                                SoapArg::text(QStringLiteral("sTableName"), QStringLiteral("productitem")),
                                SoapArg::text(QStringLiteral("sRecordContent"),
                                              QStringLiteral("<UploadRecord><Field Name=\"vhrCode\" Value=\"A01\"/></UploadRecord>"))};
    // The reply is the number of the stored row. The second chain later sends the very same list,
    // shop number 12 included, and must not get this number back as though it were repeating its
    // own upload.
    const QString itemA = a->call(QStringLiteral("WSBasic"), QStringLiteral("TableRecordsUpload2"), upload);
    ASSERT_GT(itemA.toInt(), 0) << itemA.toStdString();

    // A transfer request of 7.25 of a product.
    const QString requestCode = attributeOf(a->verb(QStringLiteral("store_shopallotrequestbillcreateready"), 12, QString()),
                                            QString(), QStringLiteral("BillCode"));
    // The last four characters are treated as the running number. A case below replaces them with
    // 0002: if this code ends in 0001, that is the code the second chain would be given if both
    // chains were counted together.
    ASSERT_FALSE(requestCode.isEmpty());
    const QString lines = QStringLiteral("<Data>")
                          + recordSetXml({QStringLiteral("intItemID"), QStringLiteral("decAmount"), QStringLiteral("decPrice")},
                                         {{QStringLiteral("501"), QStringLiteral("7.25"), QStringLiteral("3")}})
                          + QStringLiteral("</Data>");
    ASSERT_TRUE(a->verb(QStringLiteral("Store_AllotReuqestBillCommit"), 12,
                        params({{QStringLiteral("BillID"), QStringLiteral("0")},
                                {QStringLiteral("BillCode"), requestCode},
                                {QStringLiteral("AllotItemSet"), lines}}))
                    .contains(ok));
    // This is the only request in the store, so no condition is needed. Its number is what the
    // second chain uses below to ask for the lines.
    const QString request = scalar(QStringLiteral("SELECT intID FROM StoreAllotRequests")).toString();

    // An extra-record category with a field, and a record of its member.
    const auto cateInfo = [](const QString &cateName, const QStringList &field) {
        // The category's own id is fixed at 0, so each use makes a new category. The field's cells
        // come from the caller, and the second of them, intID, is 0 for a new field. In the last
        // case below it is the number of the first chain's field, sent inside a category of the
        // second chain.
        return QStringLiteral("<CateInfo><Base>")
               + recordSetXml({QStringLiteral("intID"), QStringLiteral("vhrCode"), QStringLiteral("vhrName")},
                              {{QStringLiteral("0"), QStringLiteral("001"), cateName}})
               + QStringLiteral("</Base><FieldSet>")
               + recordSetXml({QStringLiteral("RecId"), QStringLiteral("intID"), QStringLiteral("intIndex"),
                               QStringLiteral("intDataType"), QStringLiteral("vhrName"), QStringLiteral("vhrLabelName")},
                              {field})
               + QStringLiteral("</FieldSet></CateInfo>");
    };
    const QString savedCate = a->verb(QStringLiteral("extrarecord_savecate"), 12,
                                      params({{QStringLiteral("Kind"), QStringLiteral("1")},
                                              {QStringLiteral("CateInfo"),
                                               cateInfo(QStringLiteral("体质档案"),
                                                        {QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1"),
                                                         QStringLiteral("1"), QStringLiteral("血型"), QStringLiteral("血型")})}}));
    const QString cate = attributeOf(savedCate, QString(), QStringLiteral("CateID"));
    // The number that the server gave the new field. Values are stored under it, so it is needed
    // both to write a record and to look for its value afterwards.
    const QString field = attributeOf(savedCate, QStringLiteral("FieldCorr/Field"), QStringLiteral("ID"));
    ASSERT_GT(cate.toInt(), 0) << savedCate.toStdString();
    ASSERT_GT(field.toInt(), 0) << savedCate.toStdString();
    const auto values = [](const QString &fieldId, const QString &value) {
        return QStringLiteral("<ExtraRecord><Values><Record FieldID=\"%1\" Value=\"%2\"/></Values></ExtraRecord>").arg(fieldId, value);
    };
    ASSERT_TRUE(a->verb(QStringLiteral("extrarecord_saverecord"), 12,
                        params({{QStringLiteral("CateID"), cate},
                                {QStringLiteral("OwnerID"), member},
                                {QStringLiteral("RecordID"), QStringLiteral("0")},
                                {QStringLiteral("ExtraRecord"), values(field, QStringLiteral("AB型"))}}))
                    .contains(ok));

    const QString ofCate = QStringLiteral("SELECT count(*) FROM ExtraRecords WHERE intCateID=") + cate;
    // All values of the field are joined into one text, so a value that is dropped, altered or
    // added shows up in a single comparison.
    const QString fieldValues = QStringLiteral("SELECT group_concat(vhrValue) FROM ExtraRecordValues WHERE intFieldID=") + field;
    const auto asB = [&](const QString &verb, const QList<QPair<QString, QString>> &args) {
        // verb and args are copied into the returned function. It runs later, in the loop, when
        // the parameters of asB are gone and a reference to them would dangle.
        return [&, verb, args] { return b->verb(verb, 34, params(args)); };
    };
    const auto notifyAsB = [&](const QString &operation, const QString &data) {
        // operation and data are copied for the same reason as in asB.
        return [&, operation, data] {
            QList<SoapArg> args{SoapArg::integer(QStringLiteral("nStationID"), 0)};
            // The argument is sent only by the case that confirms an answer; the other two
            // operations are called with the station alone.
            if (!data.isEmpty())
                args << SoapArg::text(QStringLiteral("sData"), data);
            return b->call(QStringLiteral("WSBasic"), operation, args);
        };
    };
    // call is a function and not a finished reply, so nothing runs while the table is being built
    // and the loop can read rowsOfA just before it. The pattern ^1$ stands for a reply that is
    // exactly 1, so a fault text or a longer reply that contains a 1 does not match it.
    const struct
    {
        const char *what;
        std::function<QString()> call;   // made as the second chain
        QString notAnswered;             // a pattern of the first chain's data
        QString rowsOfA;                 // the first chain's rows it must not change
    } cases[] = {
        {"the wallet's answer waiting", notifyAsB(QStringLiteral("GetToShopNotifyStatus"), QString()), QStringLiteral("^1$"),
         delivered},
        {"the wallet's answer taken", notifyAsB(QStringLiteral("GetToShopNotifySet"), QString()),
         QRegularExpression::escape(tradeNo), delivered},
        {"the wallet's answer confirmed", notifyAsB(QStringLiteral("ToShopNotifyReceiveComplete"), notify),
         QStringLiteral("^1$"), delivered},
        {"the same upload sent again", [&] { return b->call(QStringLiteral("WSBasic"), QStringLiteral("TableRecordsUpload2"), upload); },
         QLatin1Char('^') + itemA + QLatin1Char('$'), QStringLiteral("SELECT count(*) FROM ShopItems WHERE vhrShop='chainA'")},
        {"a request's lines read at its source",
         asB(QStringLiteral("store_getallotrequestbillinfo"), {{QStringLiteral("BillID"), request}}), QStringLiteral("7\\.25"),
         QStringLiteral("SELECT intStatus FROM StoreAllotRequests WHERE intID=") + request},
        {"a request numbered after the other chain's",
         asB(QStringLiteral("store_shopallotrequestbillcreateready"), {}),
         QStringLiteral("BillCode=\"") + requestCode.left(requestCode.size() - 4) + QStringLiteral("0002\""),
         QStringLiteral("SELECT count(*) FROM StoreAllotRequests")},
        {"a category loaded", asB(QStringLiteral("extrarecord_loadcate"), {{QStringLiteral("CateID"), cate}}),
         QStringLiteral("体质档案|血型"), QStringLiteral("SELECT count(*) FROM ExtraRecordFields WHERE intCateID=") + cate},
        {"a category's page read",
         asB(QStringLiteral("extrarecord_getpageinfo"), {{QStringLiteral("CateID"), cate}, {QStringLiteral("OwnerID"), member},
                                                         {QStringLiteral("PageLines"), QStringLiteral("20")}}),
         QStringLiteral("\"F") + field + QLatin1Char('"'), ofCate},
        {"a record written into a category",
         asB(QStringLiteral("extrarecord_saverecord"), {{QStringLiteral("CateID"), cate}, {QStringLiteral("OwnerID"), memberB},
                                                        {QStringLiteral("RecordID"), QStringLiteral("0")},
                                                        {QStringLiteral("ExtraRecord"), values(field, QStringLiteral("O型"))}}),
         QStringLiteral("AB型"), ofCate},
        {"a field's values dropped through the chain's own category",
         asB(QStringLiteral("extrarecord_savecate"),
             {{QStringLiteral("Kind"), QStringLiteral("1")},
              {QStringLiteral("CateInfo"), cateInfo(QStringLiteral("乙档案"), {QStringLiteral("1"), field, QStringLiteral("0"),
                                                                             QStringLiteral("1"), QStringLiteral("x"),
                                                                             QStringLiteral("x")})}}),
         QStringLiteral("AB型"), fieldValues},
    };
    // A case has to hold on both sides: the reply must not show the first chain's data, and the
    // first chain's rows must read the same before and after. A refusal and an empty answer are
    // both accepted, since the verbs differ in how they turn a stranger away.
    for (const auto &c : cases) {
        const QString before = scalar(c.rowsOfA).toString();
        const QString reply = c.call();
        EXPECT_FALSE(reply.contains(QRegularExpression(c.notAnswered))) << c.what << ": " << reply.toStdString();
        EXPECT_EQ(scalar(c.rowsOfA).toString(), before) << c.what << ": " << reply.toStdString();
    }

    // The first chain still has and reads all of it.
    EXPECT_TRUE(a->call(QStringLiteral("WSBasic"), QStringLiteral("GetToShopNotifySet"),
                        {SoapArg::integer(QStringLiteral("nStationID"), 0)})
                    .contains(tradeNo));
    // The first chain finds what the patterns above looked for, so those looks had something to
    // find, and the calls in between did not use it up.
    EXPECT_TRUE(recordSetCells(a->verb(QStringLiteral("store_getallotrequestbillinfo"), 12,
                                       params({{QStringLiteral("BillID"), request}})))
                    .contains(QStringLiteral("decAmount=7.25")));
    EXPECT_TRUE(a->verb(QStringLiteral("extrarecord_loadcate"), 12, params({{QStringLiteral("CateID"), cate}}))
                    .contains(QStringLiteral("血型")));
    EXPECT_EQ(scalar(fieldValues).toString(), QStringLiteral("AB型"));
    // The second chain's own category was saved, and its upload kept as its own row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ExtraRecordCates WHERE vhrShop='chainB'")).toInt(), 1);
    // One row for the second chain shows that its upload was stored as new. The first chain's
    // count was already checked in the loop, so the row did not land there although the upload
    // named shop 12.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ShopItems WHERE vhrShop='chainB'")).toInt(), 1);
}

namespace {

// A command to the image server: the reply's status and body.
std::pair<int, std::string> imageCommand(int port, const std::string &query, const std::string &cookie = std::string(),
                                         const std::string &body = std::string())
{
    // Goes to the server over plain HTTP and not through a Caller, so a request carries just the
    // key or the cookie that the test gives it.
    httplib::Client client("127.0.0.1", port);
    httplib::Headers headers;
    if (!cookie.empty())
        headers.emplace("Cookie", cookie);
    const std::string path = "/Command.ashx?" + query;
    // An empty body means a GET and any other a POST, so a command that uploads needs a text in
    // body, whatever it says.
    const auto res = body.empty() ? client.Get(path.c_str(), headers) : client.Post(path.c_str(), headers, body, "image/jpeg");
    // Without a response the status is 0, which no HTTP answer has, so a lost connection is taken
    // neither for a refusal nor for a success.
    return res ? std::pair{res->status, res->body} : std::pair{0, std::string()};
}

} // namespace

TEST_F(ChainData, TheImageServerTakesCommandsOnlyWithTheShopsKeyOrSession)
{
    // The key belongs to shop 12. Below it is also sent together with the number 34, where it must
    // not count.
    const std::string key12 = ChainScope::makeShopKey(server->store(), 12).toStdString();
    const int port = server->port();
    const std::string image = "Image=0123456789ABCDEF.jpg";
    // Kept under its name's one form (the hex digits small).
    const QString file = dir.path() + QStringLiteral("/CommandImages/0123456789abcdef.jpg");
    // Nobody's, a wrong key, another shop's number, the other chain's session.
    const QString sessionB = sessionOf(*b);
    // Each query ends in an ampersand, or is empty, so that the command can be put behind it. Each
    // of the four is tried with an upload, a read and a delete, and all twelve must answer 403.
    for (const auto &[query, cookie] : std::initializer_list<std::pair<std::string, std::string>>{
             {"", ""}, {"ShopID=12&Key=wrong&", ""}, {"ShopID=34&Key=" + key12 + "&", ""},
             {"ShopID=12&", "QuellixSession=" + sessionB.toStdString()}}) {
        EXPECT_EQ(imageCommand(port, query + "Command=UploadFile&" + image, cookie, "jpeg").first, 403) << query << cookie;
        EXPECT_EQ(imageCommand(port, query + "Command=GetFileDownloadUrl&" + image, cookie).first, 403) << query << cookie;
        EXPECT_EQ(imageCommand(port, query + "Command=DeleteFile&" + image, cookie).first, 403) << query << cookie;
    }
    // The file is looked for before the allowed upload below, because that one puts a file of this
    // very name there.
    EXPECT_FALSE(QFile::exists(file));
    // The counter is still empty, so a refused command is turned away before it is counted.
    EXPECT_TRUE(server->store().value(QStringLiteral("Command.Count.UploadFile")).isEmpty());

    // The shop's key, and a session of its chain.
    EXPECT_EQ(imageCommand(port, "ShopID=12&Key=" + key12 + "&Command=UploadFile&" + image, {}, "jpeg").first, 200);
    EXPECT_TRUE(QFile::exists(file));
    const QString sessionA = sessionOf(*a);
    // No key is sent here: the session of a logged-in shop is enough for its own shop number. The
    // reply must also say that the file exists, which ties the read to the upload just made.
    const auto url = imageCommand(port, "ShopID=12&Command=GetFileDownloadUrl&" + image, "QuellixSession=" + sessionA.toStdString());
    EXPECT_EQ(url.first, 200);
    EXPECT_NE(url.second.find("IsExists=\"True\""), std::string::npos) << url.second;

    // A name that is no command leaves no counter behind.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(imageCommand(port, "ShopID=12&Key=" + key12 + "&Command=Made" + std::to_string(i) + "&" + image).first, 200);
    // The two counters belong to UploadFile and GetFileDownloadUrl, the commands let through
    // above. The five made-up names, Made0 to Made4, were answered with 200 but must not add a key
    // each, or a caller could grow the table at will.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM ServerValues WHERE vhrKey LIKE 'Command.Count.%'")).toInt(), 2);
}

namespace {

// Every row of the store's tables but the sessions' (a call keeps its
// session alive whatever it does), as text: what a request stored shows.
QStringList storeRows(ServerStore &store)
{
    return store.withDatabase([](const QSqlDatabase &db) {
        QStringList rows;
        QSqlQuery tables(db);
        // SQLite's own tables are left out, as they are not what a request stores. The names are
        // read anew on each call, so a table that a request has just made is in the next picture.
        tables.exec(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite_%'"
                                   " and name<>'Sessions' order by name"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &table : std::as_const(names)) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("select * from \"%1\"").arg(table));
            while (q.next()) {
                QString row = table;
                // A table without a vhrKey column gets an empty key. Asking for the column's
                // position first avoids reading a field that the record does not have.
                const QString key = q.record().indexOf(QStringLiteral("vhrKey")) >= 0 ? q.value(QStringLiteral("vhrKey")).toString() : QString();
                // The mirror's change stamp is the clock's second (or two past
                // the last handed out): a call stamps a change anew only once
                // the clock has moved, so the picture leaves its value out.
                const bool clockStamp = (table == QLatin1String("ServerValues") && key == MirrorChangeStamp::stampKey())
                                        || table == QLatin1String("SvrMirrorChanges");
                for (int i = 0; i < q.record().count(); ++i) {
                    const QString field = q.record().fieldName(i);
                    // Only the value of the stamp is masked. The row keeps its table and its other
                    // fields, so a row that is added or removed still shows.
                    const bool stamp = clockStamp && (field == QLatin1String("Stamp") || field == QLatin1String("vhrValue"));
                    row += QLatin1Char('|') + (stamp ? QStringLiteral("(stamp)") : q.value(i).toString());
                }
                // The SMS sessions' last calls are kept alive the same way.
                if (!row.contains(QLatin1String(".LastCall|")))
                    rows << row;
            }
        }
        // Sorted, so that two pictures of the same rows are equal whatever order SQLite returned
        // them in.
        rows.sort();
        return rows;
    });
}

// The tables whose rows differ between two of storeRows' pictures.
QStringList changedTables(const QStringList &before, const QStringList &after)
{
    // Works on sets, so order does not count. A changed row is in both differences, once in its
    // old form and once in its new one. If SvrCards|7|1234 becomes SvrCards|7|4321, each
    // difference has one row, both name SvrCards, and the result holds that table once.
    const QSet<QString> was(before.cbegin(), before.cend());
    const QSet<QString> is(after.cbegin(), after.cend());
    QSet<QString> tables;
    for (const QString &row : (was - is) + (is - was))
        tables.insert(row.section(QLatin1Char('|'), 0, 0));
    QStringList names(tables.cbegin(), tables.cend());
    names.sort();
    return names;
}

// Whether an answer tells the shop its call was done.
bool answersDone(const QString &answer)
{
    // The server says no in three ways: a fault, a result document with Succeed="False", and a
    // bare false. An answer in none of these forms, such as a number, counts as done.
    return !answer.startsWith(QLatin1String("fault: ")) && !answer.contains(QLatin1String("Succeed=\"False\""))
           && answer != QLatin1String("false");
}

} // namespace

// A text paid for and the texts recorded are one write: a disk that fills at
// any write of the call refuses it with nothing paid and nothing recorded,
// and a call answered as sent both paid and recorded its texts.
TEST_F(ChainData, ATextSendRefusedForWantOfSpaceHasPaidNothing)
{
    QUELLIX_UNDER_FAILWRITE();
    const QString smsKey = SMSServiceStore::makeLoginKey(server->store());
    SoapClient sms;
    sms.setUrl(server->baseUrl() + QStringLiteral("/Halvorine/WebService_SMSOperate.asmx"));
    sms.setCookieStore(a->cookies);
    sms.setTimeouts({5000, 5000, 5000});
    const QString token = sms.Invoke(QStringLiteral("GetOperateToken"));
    ASSERT_TRUE(sms.InvokeBool(QStringLiteral("OperateLogin"),
                               {SoapArg::text(QStringLiteral("sSerialNumber"), QStringLiteral("2;SN-A")),
                                SoapArg::text(QStringLiteral("sResult"),
                                              Tvx_StrTools::ScrambleToHex(QStringLiteral("2;SN-A") + token, smsKey))}));
    // A refusal may come as an exception. It is turned into text here, so the loop below can look
    // for the words of the refusal as it would in any reply.
    const auto send = [&]() -> QString {
        try {
            return sms.Invoke(QStringLiteral("SendSMS_2"), {SoapArg::text(QStringLiteral("sDestSet"), QStringLiteral("13900001111,13900001112")),
                                                            SoapArg::text(QStringLiteral("sContent"), QStringLiteral("您好")),
                                                            SoapArg::text(QStringLiteral("sContext"), QString())});
        } catch (const std::exception &e) {
            return QStringLiteral("fault: ") + UserText(e);
        }
    };
    const auto surplus = [&] { return SMSServiceStore::surplus(server->store(), QStringLiteral("chainA")); };
    const auto sent = [&] { return scalar(QStringLiteral("select count(*) from SMS_Sent")).toInt(); };
    const QString pattern = dir.path() + QStringLiteral("/*");
    // The first text makes the tables texts are kept in.
    ASSERT_TRUE(send().contains(QStringLiteral("SendCount=\"2\"")));
    // The first of two passes: the scope is armed without nth, so it lets every write through and
    // only counts them. The second pass then has one write after another fail. Both need the
    // tables made by the send above, or the counted run would hold writes that the later ones do
    // not have.
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.ops(QStringLiteral("write")).arm();
        ASSERT_TRUE(send().contains(QStringLiteral("SendCount=\"2\"")));
        positions = count.count();
    }
    ASSERT_GE(positions, 1);
    int failedWrites = 0;
    for (long n = 1; n <= positions; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
        // Balance and count are read anew in each round, because a round that is answered as sent
        // changes both.
        const int surplusBefore = surplus();
        const int sentBefore = sent();
        QString answer;
        {
            // The scope is closed before the checks, so they read the store while no write is
            // being made to fail.
            failwrite::Scope scope(pattern);
            scope.ops(QStringLiteral("write")).nth(n).arm();
            answer = send();
            // A checkpoint of the log comes at a count of its own.
            if (!scope.failed())
                continue;
            ++failedWrites;
        }
        // A write can fail and the texts still be sent. Then the whole of it must stand: two
        // numbers were written to, so the balance is down by two and two more texts are recorded.
        if (answer.contains(QStringLiteral("SendCount=\"2\""))) {
            EXPECT_EQ(surplus(), surplusBefore - 2);
            EXPECT_EQ(sent(), sentBefore + 2);
            continue;
        }
        // The other outcome: the words must be those of the full-disk refusal, and the balance and
        // the recorded texts must be as before. A text paid for but not recorded, or the reverse,
        // fails one of the two checks below.
        EXPECT_TRUE(answer.contains(ServerDiskFull::RefusalText())) << answer.toStdString();
        EXPECT_EQ(surplus(), surplusBefore) << answer.toStdString();
        EXPECT_EQ(sent(), sentBefore) << answer.toStdString();
    }
    // Rounds in which no write failed were skipped, so this makes sure that the loop did meet
    // failing writes.
    EXPECT_GT(failedWrites, 2);
}

// Every operation and every generic verb the server answers, called by a
// logged-in shop with the chain's own rows as arguments, meets a full disk
// at each write it makes: an answer that it was refused for want of space
// leaves the store as it was; one that stored a part of its work says so;
// one that says it was done stored what the same call stores on a disk
// with room.
TEST_F(ChainData, NoCallRefusedForWantOfSpaceStoredAPartOfIt)
{
    QUELLIX_UNDER_FAILWRITE();
    // The store's file and its log: every failure is one of the database.
    const QString pattern = server->store().filePath() + QStringLiteral("*");
    // The generic verbs get their arguments as this one text. %2 occurs twice, so ID is the card's
    // number as well.
    const QString common = QStringLiteral("ShopID=12;MemberID=%1;CardID=%2;CardTypeID=%3;ID=%2;Money=1;Amount=1;BillCode=FD-1;"
                                          "Code=FD-1;Name=FD;Password=1234;Count=1;Number=1")
                               .arg(member, card, type);
    QList<SoapArg> args;
    for (const char *name : {"nShopID", "ShopID", "shopid", "nMemberID", "MemberID", "id", "nCardID", "CardID", "cardid",
                             "nCardTypeID", "CardTypeID", "nTime", "nCount", "nID", "intID"})
        args.append(SoapArg::text(QLatin1String(name), QString::number(12)));
    // Every name starts with the value 12 and gets its real row here. The order of the tests
    // matters: nCardTypeID contains "card" too, so "cardtype" has to be tried before it, or the
    // type would be sent as a card's number. A bare id means the card, while nID, nTime and the
    // shop numbers keep 12.
    for (auto &arg : args) {
        const QString n = arg.name.toLower();
        if (n.contains(QLatin1String("member")))
            arg = SoapArg::text(arg.name, member);
        else if (n.contains(QLatin1String("cardtype")))
            arg = SoapArg::text(arg.name, type);
        else if (n.contains(QLatin1String("card")) || n == QLatin1String("id"))
            arg = SoapArg::text(arg.name, card);
    }
    for (const char *name : {"fMoney", "fFundMoney", "fAmount", "accountmoney", "fundmoney", "money"})
        args.append(SoapArg::text(QLatin1String(name), QStringLiteral("1")));
    for (const char *name : {"sPassword", "password", "sCardPassword"})
        args.append(SoapArg::text(QLatin1String(name), QStringLiteral("1234")));
    for (const char *name : {"sBillCode", "vhrBillCode", "sCode", "sName", "sContext", "sNote", "sMemo"})
        args.append(SoapArg::text(QLatin1String(name), QStringLiteral("FD-1")));
    args.append(SoapArg::text(QStringLiteral("sArgs"), common));

    // verb is empty for an operation called directly. For a generic verb, service and operation
    // are WSBasic and CommonRemoteCall, and verb names the work.
    struct Target
    {
        QString service;
        QString operation;
        QString verb;
    };
    QList<Target> targets;
    // What ends the caller's own session or the server's is no write of work.
    const QStringList skipped{QStringLiteral("Login3"), QStringLiteral("Logout"), QStringLiteral("LogOut"), QStringLiteral("GetTOKEN")};
    // CommonRemoteCall is left out as an operation because each verb it can carry becomes a target
    // of its own just below.
    for (const auto &[service, operation] : SoapOperationRegistry::instance().all())
        if (!skipped.contains(operation) && operation != QLatin1String("CommonRemoteCall"))
            targets.append({service, operation, QString()});
    for (const QString &verb : CommonVerbRegistry::instance().verbs())
        targets.append({QStringLiteral("WSBasic"), QStringLiteral("CommonRemoteCall"), verb});

    int walked = 0;
    for (const Target &t : std::as_const(targets)) {
        SCOPED_TRACE((t.service + QLatin1Char(' ') + t.operation + QLatin1Char(' ') + t.verb).toStdString());
        // A copy for each target, so that the sCallName of one verb does not stay in the list for
        // the next.
        QList<SoapArg> own = args;
        if (!t.verb.isEmpty())
            own.append(SoapArg::text(QStringLiteral("sCallName"), t.verb));
        const auto callIt = [&] { return a->call(t.service, t.operation, own); };
        // Each target is run in three stages: once to count its writes, once on a disk with room
        // to see which tables it changes, and then once for each counted write with that write
        // failing.
        long positions = 0;
        {
            failwrite::Scope count(pattern);
            count.ops(QStringLiteral("write")).arm();
            callIt();
            positions = count.count();
        }
        // A call that writes nothing cannot meet a full disk, so there is nothing to walk through.
        if (positions == 0)
            continue;
        ++walked;
        // The same call again on a disk with room (the first one made the
        // verb's tables): the tables its work changes.
        const QStringList cleanBefore = storeRows(server->store());
        const bool cleanDone = answersDone(callIt());
        const QStringList worked = changedTables(cleanBefore, storeRows(server->store()));
        for (long n = 1; n <= positions; ++n) {
            SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
            // The picture is taken anew in each round, since a round before it may have stored its
            // work in full.
            const QStringList before = storeRows(server->store());
            QString answer;
            bool failed = false;
            {
                failwrite::Scope scope(pattern);
                scope.ops(QStringLiteral("write")).nth(n).arm();
                answer = callIt();
                // Asked while the scope still exists. The picture after it is taken once the scope
                // is gone.
                failed = scope.failed();
            }
            const QStringList after = storeRows(server->store());
            // "disk is full" is part of SQLite's own message for this error. The shop must get the
            // server's wording and not the raw text of the database.
            EXPECT_FALSE(answer.contains(QLatin1String("disk is full"))) << answer.toStdString();
            if (answer.contains(ServerDiskFull::RefusalText()))
                EXPECT_EQ(after, before) << answer.toStdString();
            // Three things have to hold: a write did fail, the call succeeds on a disk with room,
            // and this answer says it was done. The names of the tables are compared and not the
            // rows, because each run may store rows of its own, with new numbers. A table missing
            // from the list means that part of the work was lost although the answer said done.
            if (failed && cleanDone && answersDone(answer))
                EXPECT_EQ(changedTables(before, after).join(QLatin1Char(',')).toStdString(), worked.join(QLatin1Char(',')).toStdString())
                    << answer.toStdString();
            // The shop stays logged in for the next call.
            if (!a->client(QStringLiteral("WSBasic")).InvokeBool(QStringLiteral("IsLogined")))
                ASSERT_TRUE(a->login(QStringLiteral("chainA"), QStringLiteral("pa"), QStringLiteral("UKeySerialNumber=SN-A"))
                                .contains(QStringLiteral("Succeed=\"True\"")));
        }
    }
    // Calls that wrote: the walk reached the verbs' writes.
    EXPECT_GT(walked, 20);
}

// A card locked by wrong passwords and given a new one by its shop, the
// disk filling at each write of the call: a card answered as changed has
// its new password and its lock lifted, one refused keeps both as they were.
TEST_F(ChainData, ACardPasswordSetAnewOnAFullDiskLiftsItsLockOrChangesNothing)
{
    QUELLIX_UNDER_FAILWRITE();
    const QString pattern = server->store().filePath() + QStringLiteral("*");
    ServerStore &store = server->store();
    const auto failures = [&] { return GuessLimiter::failures(store, GuessLimiter::Kind::CardPassword, card); };
    const auto lock = [&] {
        // Counts up from wherever the failures stand, so it locks a card whose lock was lifted and
        // does nothing to one that is still locked after a refused round.
        while (failures() < GuessLimiter::LockAfter)
            GuessLimiter::failed(store, GuessLimiter::Kind::CardPassword, card);
    };
    const auto stored = [&] { return scalar(QStringLiteral("SELECT Password FROM SvrCards WHERE ID=") + card).toString(); };
    const auto setAnew = [&] {
        return a->call(QStringLiteral("WSMemberCard"), QStringLiteral("UpdatePWMemberCard"),
                       {SoapArg::integer(QStringLiteral("id"), card.toInt()), SoapArg::text(QStringLiteral("password"), QStringLiteral("4321"))});
    };
    // Locked before the count as well, so that the counted call includes the lifting of the lock,
    // as the calls in the loop do.
    lock();
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        count.ops(QStringLiteral("write")).arm();
        ASSERT_EQ(setAnew(), QStringLiteral("true"));
        positions = count.count();
    }
    ASSERT_EQ(failures(), 0);
    ASSERT_GE(positions, 2);
    int refused = 0;
    for (long n = 1; n <= positions; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
        // A round that succeeded has lifted the lock, so it is set again. Otherwise the check of a
        // refused round would find no failures to compare.
        lock();
        const QString before = stored();
        QString answer;
        {
            failwrite::Scope scope(pattern);
            scope.ops(QStringLiteral("write")).nth(n).arm();
            answer = setAnew();
            if (!scope.failed())
                continue;
        }
        // The answer can be true although a write failed. Then both parts must have been stored.
        if (answer == QLatin1String("true")) {
            // Every round sets the same password, 4321, and the counted call had set it already.
            // The check therefore relies on the stored text being made afresh at each setting, so
            // that it differs even for an equal password.
            EXPECT_NE(stored(), before);
            EXPECT_EQ(failures(), 0);
            continue;
        }
        // A refused call must leave both halves alone: the old stored password and the full count
        // of failures. A lock lifted without the new password would open the old one to guessing
        // again.
        ++refused;
        EXPECT_TRUE(answer.contains(ServerDiskFull::RefusalText())) << answer.toStdString();
        EXPECT_EQ(stored(), before) << answer.toStdString();
        EXPECT_EQ(failures(), GuessLimiter::LockAfter) << answer.toStdString();
    }
    EXPECT_GE(refused, 1);
}

namespace chaindatafulldisk {

// A verb of this test alone that stores its work in two commits, as no verb
// of the server may: the server must not answer it "nothing was done" when
// the disk fills after its first commit.
QString twoCommits(const SoapCall &call, const QString &)
{
    // The two values are written by separate calls, so the first is committed before the second
    // begins. A disk that fills in between leaves First stored and Second missing, which is the
    // state that the test below needs.
    ServerStore &store = call.server->store();
    store.setValue(QStringLiteral("FullDiskTest.First"), QStringLiteral("1"));
    store.setValue(QStringLiteral("FullDiskTest.Second"), QStringLiteral("2"));
    return ShopSession::resultDocument(true, QString());
}

// The registration runs while the program loads, so the verb is in the registry for every test
// here. The check of the declarations and the walk over all verbs meet it too.
const CommonVerbRegistry::Registration twoCommitsVerb("fulldisktest_twocommits", twoCommits);
// Without this declaration ChainScope would refuse the verb, and the test that every verb is
// declared would fail. The service is empty, as it is looked up for verbs.
const ChainScope::Declaration twoCommitsDeclared("", "fulldisktest_twocommits", ChainScope::Reach::Own,
                                                 DoorBounds::Takes(32, DoorBounds::ShortChars));

} // namespace chaindatafulldisk

// A call refused for want of space after a part of its work was stored is
// not answered as refused with nothing done: it says a part may stand.
TEST_F(ChainData, ACallThatStoredAPartBeforeTheDiskFilledSaysSo)
{
    QUELLIX_UNDER_FAILWRITE();
    const QString pattern = server->store().filePath() + QStringLiteral("*");
    // Both values are put into one text that tells the three states apart: empty for nothing
    // stored, 1 for the first commit alone and 12 for both.
    const auto stored = [&] {
        return server->store().value(QStringLiteral("FullDiskTest.First")) + server->store().value(QStringLiteral("FullDiskTest.Second"));
    };
    // Both values are taken out before each round, so that what an earlier round stored is not
    // taken for the work of this one.
    const auto forget = [&] {
        server->store().withDatabase([](const QSqlDatabase &db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("delete from ServerValues where vhrKey like 'FullDiskTest.%'"));
        });
    };
    // Shows first that the verb is served and succeeds with room on the disk, so that a later
    // answer without success comes from the failing write.
    ASSERT_TRUE(a->verb(QStringLiteral("fulldisktest_twocommits"), 12, QString()).contains(QStringLiteral("Succeed=\"True\"")));
    forget();
    long positions = 0;
    {
        failwrite::Scope count(pattern);
        // Counted from the same start as the rounds below, with neither value present, so that the
        // n-th write here corresponds to the n-th write there.
        count.ops(QStringLiteral("write")).arm();
        a->verb(QStringLiteral("fulldisktest_twocommits"), 12, QString());
        positions = count.count();
    }
    ASSERT_GE(positions, 2);
    int partly = 0;
    for (long n = 1; n <= positions; ++n) {
        SCOPED_TRACE("write " + std::to_string(n) + " of " + std::to_string(positions));
        forget();
        QString answer;
        {
            failwrite::Scope scope(pattern);
            scope.ops(QStringLiteral("write")).nth(n).arm();
            answer = a->verb(QStringLiteral("fulldisktest_twocommits"), 12, QString());
        }
        // The refusal promises that nothing was done, so it may come only while neither value is
        // stored, that is when the failing write belongs to the first commit.
        if (answer.contains(ServerDiskFull::RefusalText()))
            EXPECT_EQ(stored(), QString()) << answer.toStdString();
        // This answer must come with exactly the first value stored. If, say, the first commit
        // took writes 1 and 2 and the second took 3 and 4, failing 1 or 2 would call for the plain
        // refusal and failing 3 or 4 for this one.
        if (answer.contains(ServerDiskFull::PartlyDoneText())) {
            ++partly;
            EXPECT_EQ(stored(), QStringLiteral("1")) << answer.toStdString();
        }
    }
    // At least one failing write has to fall after the first commit, or the answer this test is
    // about would not have been seen at all.
    EXPECT_GE(partly, 1);
}
