// The figures of a shop's key map the server answers at the shop's start:
// what the shop last reported once its pairs were written, and none that
// match any map while a key the server handed out may not be written yet.
#include "ChainCaller.h"
#include "remote/SoapTransport.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;
using namespace quellix::test;

namespace {

// Count and check word of the shop's key map as GetShopBasicInfo2 answers them.
QString answeredFigures(const Caller &c)
{
    QDomDocument doc;
    doc.setContent(c.call(QStringLiteral("WSBasic"), QStringLiteral("GetShopBasicInfo2"), {SoapArg::text(QStringLiteral("sArgs"), QString())}));
    const QDomElement keys = doc.documentElement().firstChildElement(QStringLiteral("LocalGlobalKeyCorrSetCheckData"));
    return keys.attribute(QStringLiteral("Count")) + QLatin1Char('/') + keys.attribute(QStringLiteral("CheckWord"));
}

QString uploadRow(const Caller &c, const QString &tag, const QString &record)
{
    return c.call(QStringLiteral("WSBasic"), QStringLiteral("TableRecordsUpload2"),
                  {SoapArg::integer(QStringLiteral("nShopID"), 10001), SoapArg::integer(QStringLiteral("nAction"), 1),
                   SoapArg::text(QStringLiteral("sTableName"), tag), SoapArg::text(QStringLiteral("sRecordContent"), record)});
}

} // namespace

TEST(KeyMapCheck, AKeyHandedOutCountsUntilTheShopReportsItsMapWithThePairWritten)
{
    QTemporaryDir dir;
    StandInServer::Options o;
    o.dataDir = dir.path();
    StandInServer server(o);
    ASSERT_TRUE(server.start());
    ShopSession::addAccount(server.store(), QStringLiteral("shop1"), QStringLiteral("p1"));
    ShopSession::addAccount(server.store(), QStringLiteral("shop2"), QStringLiteral("p2"));
    Caller one{server.baseUrl()}, two{server.baseUrl()};
    ASSERT_TRUE(one.login(QStringLiteral("shop1"), QStringLiteral("p1")).contains(QStringLiteral("Succeed=\"True\"")));
    ASSERT_TRUE(two.login(QStringLiteral("shop2"), QStringLiteral("p2")).contains(QStringLiteral("Succeed=\"True\"")));
    const auto report = [](const Caller &c, int count, int word) {
        return c.verb(QStringLiteral("shop_recordlocalglobalkeycorrsetcheckdata"), 0,
                      params({{QStringLiteral("Count"), QString::number(count)}, {QStringLiteral("CheckWord"), QString::number(word)}}));
    };

    EXPECT_TRUE(report(one, 3, 77).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_EQ(answeredFigures(one), QStringLiteral("3/77"));
    // A product uploaded: its pair may be lost with a program closed before
    // it wrote it, so no map the shop holds matches until it reports again.
    ASSERT_GT(uploadRow(one, QStringLiteral("productitem"), QStringLiteral("<UploadRecord><Field Name=\"vhrCode\" Value=\"A01\"/></UploadRecord>")).toInt(), 0);
    EXPECT_EQ(answeredFigures(one), QStringLiteral("-1/0"));
    EXPECT_TRUE(report(one, 4, 81).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_EQ(answeredFigures(one), QStringLiteral("4/81"));
    // Rows that are no keys of the map leave it; each shop has its own figures.
    ASSERT_GT(uploadRow(one, QStringLiteral("sale_bill"), QStringLiteral("<UploadRecord/>")).toInt(), 0);
    EXPECT_EQ(answeredFigures(one), QStringLiteral("4/81"));
    EXPECT_TRUE(report(two, 1, 5).contains(QStringLiteral("Succeed=\"True\"")));
    EXPECT_EQ(answeredFigures(one), QStringLiteral("4/81"));
    EXPECT_EQ(answeredFigures(two), QStringLiteral("1/5"));
    EXPECT_FALSE(report(one, -3, 0).contains(QStringLiteral("Succeed=\"True\"")));
    SoapTransport::releaseForCurrentThread();
}
