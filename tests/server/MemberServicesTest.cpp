/*
 * Compares a fixed list of operation names, service by service, with what the registry says it
 * offers, then calls three of those services over HTTP without a log-in and expects the refusal.
 * The first test asks SoapOperationRegistry inside the test process and starts no server. The
 * second needs a running StandInServer on a temporary folder, because the refusal has to come back
 * to SoapClient as a SoapFault.
 */
#include "remote/SoapClient.h"
#include "remote/SoapFault.h"
#include "server/SoapOperationRegistry.h"
#include "remote/SoapTransport.h"
#include "server/StandInServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

// Every operation the shop program calls on the member services is answered
// by the stand-in, not only those a test happens to use.
TEST(MemberServices, AnswerEveryOperationTheProgramCalls)
{
    // The check runs one way: a listed name missing from the registry fails, while an operation
    // offered beyond the list passes unnoticed. A new call in the shop program is therefore
    // covered only once its name is added here.
    const struct
    {
        const char *service;
        QStringList operations;
    } services[] = {
        {"WSMember",
         {"GetMemberXMLString", "GetJoinMemberListXMLString", "GetMemberMobilePhoneListByBirthday2", "GetMemberMaxCode",
          "InsertMemberR", "UpdateMember", "DeleteMember", "CheckMemberSameCode", "CheckMemberSameName",
          "CheckDeleteMember", "GetMemberLogByMember", "GetMemberLogTotalRecordsByMember", "InsertMemberLog",
          "UpdateMemberLog", "DeleteMemberLog", "GetMemberImageLogByMember", "GetMemberImageLogTotalRecordsByMember",
          "InsertMemberImageLog", "UpdateMemberImageLog", "DeleteMemberImageLog", "GetMemberRemind",
          "GetMemberRemindCount", "UpdateMemberRemind", "DeleteMemberRemind", "GetMemberTotalRecordsByLookUp",
          "GetMemberByLookUp", "MemberCredit_GenerateConsumeDetail", "MemberCredit_ConsumeCancel",
          "MemberCredit_AccountBackMoney", "MemberCredit_GetInfo", "MemberCredit_AccountDetails",
          "MemberCredit_ShopTimeRangeOptTotal"}},
        {"WSMemberCard",
         {"GetMemberCardXMLString", "CheckMemberSameCardNO", "CheckMemberCardSafeKey", "InsertMemberCardR",
          "UpdateMemberCard", "UpdatePWMemberCard", "UpdateSKMemberCard", "LossMemberCard", "ActiveMemberCard",
          "ChangeMemberCard", "BackMemberCard", "GetMemberCardByCardNO", "Member_AccountConsume",
          "Member_AccountConsumeCancel", "CheckMemberCardPW", "Member_AccountSufficient", "Member_AccountWithdrawal",
          "GetMemberCardTotalRecordsByLookUp", "GetMemberCardByLookUp", "CardCent_GenerateAddCentDetail",
          "CardCent_GenerateDescCentDetail", "CardCent_AddCentCancel", "CardCent_DescCentCancel"}},
        {"WSMemberCardType",
         {"GetMemberCardTypeXMLString", "GetMemberCardTypeListXMLString", "GetMemberCardTypeMaxCode",
          "InsertMemberCardTypeR", "UpdateMemberCardType", "DeleteMemberCardType", "StopMemberCardType",
          "CheckMemberCardTypeSameCode", "CheckMemberCardTypeSameName"}},
        {"WSBasic",
         {"EnrollSave", "EnrollLoad", "GetEnrollCheckWordSet", "UpdateEnrollIdentity", "FreeIdentityEnroll",
          "FreeSpecifyEnroll"}},
    };
    for (const auto &s : services) {
        const QStringList offered = SoapOperationRegistry::instance().operations(QString::fromLatin1(s.service));
        // EXPECT rather than ASSERT, so one run names every missing operation with its service
        // instead of stopping at the first.
        for (const QString &op : s.operations)
            EXPECT_TRUE(offered.contains(op)) << s.service << " " << op.toStdString();
    }
}

TEST(MemberServices, RefuseAShopThatIsNotLoggedIn)
{
    // Declared before the server, so it is destroyed after it and the data folder outlives the
    // server using it.
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    ASSERT_TRUE(server.start());
    for (const char *service : {"WSMember", "WSMemberCard", "WSMemberCardType"}) {
        SoapClient c;
        c.setUrl(server.baseUrl() + QLatin1Char('/') + QLatin1String(service) + QStringLiteral(".asmx"));
        c.setTimeouts({2000, 2000, 2000});
        // The last branch takes whatever is neither of the first two, so a fourth service added to
        // the loop would be asked for GetMemberCardTypeXMLString unless it gets a case here.
        const QString op = QLatin1String(service) == QLatin1String("WSMember") ? QStringLiteral("GetMemberXMLString")
            : QLatin1String(service) == QLatin1String("WSMemberCard")         ? QStringLiteral("GetMemberCardXMLString")
                                                                              : QStringLiteral("GetMemberCardTypeXMLString");
        // The fault is the passing path. A normal return reaches ADD_FAILURE, which records the
        // service and lets the loop go on to the next.
        try {
            c.Invoke(op, {SoapArg::integer(QStringLiteral("shopid"), 12), SoapArg::integer(QStringLiteral("id"), 1)});
            ADD_FAILURE() << "no fault from " << service;
        } catch (const SoapFault &f) {
            // The whole text is compared, so a fault for another reason, such as an unknown
            // operation, does not pass as a refusal. The Chinese part says that the shop is not
            // logged in or its log-in has expired.
            EXPECT_EQ(f.message(), QStringLiteral("Server was unable to process request. ---> 店铺未登录或登录已失效"));
        }
    }
    // Runs once the loop's clients are gone and while the server still stands.
    SoapTransport::releaseForCurrentThread();
}
