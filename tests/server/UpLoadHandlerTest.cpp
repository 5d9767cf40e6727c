#include "ChainCaller.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace quellix;
using quellix::test::addShop;

namespace {

struct UpLoadServer
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    UpLoadServer()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        server = std::make_unique<StandInServer>(o);
        server->start();
        server->store().setValue(QStringLiteral("UpLoad.Key"), QStringLiteral("k"));
    }
    // The reply body, or "<status>" when the post was not answered with 200.
    std::string post(const std::string &body, const std::string &key = "k", const std::string &cookie = std::string())
    {
        httplib::Client client("127.0.0.1", server->port());
        httplib::Headers headers;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        const std::string path = key.empty() ? "/UpLoad.ashx" : "/UpLoad.ashx?Key=" + key;
        const auto res = client.Post(path.c_str(), headers, body, "text/html");
        if (!res)
            return "no answer";
        if (res->status != 200)
            return "<" + std::to_string(res->status) + ">";
        return res->body;
    }
};

const std::string kTwoRows = R"(<?xml version="1.0" encoding="UTF-8"?><shop ID="12">)"
                             R"(<Sale_Bill DataID="5" DataType="1" RecID="31"><r intID="5" vhrCode="B1"/></Sale_Bill>)"
                             R"(<Sale_BillEntry SaleBillGUID="{G}" DataID="9" DataType="1" RecID="32"><r intID="9"/></Sale_BillEntry>)"
                             R"(</shop>)";

} // namespace

TEST(UpLoadHandler, AnswersTheRecIdsItTookAndKeepsARepeatedRowOnce)
{
    UpLoadServer s;
    EXPECT_EQ(s.post(kTwoRows), "31,32");
    EXPECT_EQ(s.post(kTwoRows), "31,32");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("2"));
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Row.12.32")), QStringLiteral("Sale_BillEntry,9,1"));
}

TEST(UpLoadHandler, RefusesBadPostsAndForeignKeys)
{
    UpLoadServer s;
    struct Case
    {
        const char *name;
        std::string body;
        std::string key;
        std::string reply;
    };
    s.server->store().setValue(QStringLiteral("UpLoad.Key"), QStringLiteral("secret"));
    const std::vector<Case> cases{
        {"wrong key", kTwoRows, "other", "<403>"},
        {"not XML", "garbage", "secret", "<400>"},
        {"another root", "<data/>", "secret", "<400>"},
        {"a RecID that is no number is skipped",
         R"(<shop ID="12"><Sale_Bill RecID="1) or 1=1 --"><r/></Sale_Bill><Sale_Bill RecID="4"><r/></Sale_Bill></shop>)", "secret", "4"},
        {"a row without its values is skipped", R"(<shop ID="12"><Sale_Bill RecID="6"/></shop>)", "secret", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.post(c.body, c.key), c.reply) << c.name;
}

TEST(UpLoadHandler, TakesRowsOnlyFromTheShopItselfAndNeverDropsARealRow)
{
    UpLoadServer s;
    // No key configured anywhere and none sent: refused before anything is read.
    s.server->store().setValue(QStringLiteral("UpLoad.Key"), QString());
    EXPECT_EQ(s.post(kTwoRows, ""), "<403>");
    EXPECT_EQ(s.post(kTwoRows, "anything"), "<403>");

    // Each shop its own key: shop 34's key does not post for shop 12.
    s.server->store().setValue(QStringLiteral("UpLoad.Key.12"), QStringLiteral("key-12"));
    s.server->store().setValue(QStringLiteral("UpLoad.Key.34"), QStringLiteral("key-34"));
    EXPECT_EQ(s.post(kTwoRows, "key-34"), "<403>");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Row.12.31")), QString());

    // A row claimed first under shop 12's RecID 31 (here by a holder of the
    // key) does not drop the shop's own row 31 that follows.
    const std::string claim = R"(<shop ID="12"><Sale_Bill DataID="77" DataType="1" RecID="31"><r intID="77"/></Sale_Bill></shop>)";
    EXPECT_EQ(s.post(claim, "key-12"), "31");
    EXPECT_EQ(s.post(kTwoRows, "key-12"), "31,32");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("3"));
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Row.12.31")), QStringLiteral("Sale_Bill,77,1"));
}

TEST(UpLoadHandler, ALoggedInSessionPostsForTheShopsOfItsChainOnly)
{
    UpLoadServer s;
    s.server->store().setValue(QStringLiteral("UpLoad.Key"), QString());
    ASSERT_TRUE(addShop(s.server->store(), QStringLiteral("chainA"), QStringLiteral("pa"), 12));
    ASSERT_TRUE(addShop(s.server->store(), QStringLiteral("chainB"), QStringLiteral("pb"), 34));
    s.server->store().openSession(QStringLiteral("sessionA"), QStringLiteral("chainA"));
    s.server->store().openSession(QStringLiteral("sessionB"), QStringLiteral("chainB"));
    // Shop 12 is chain A's by the operator's records; chain B cannot post for it.
    EXPECT_EQ(s.post(kTwoRows, "", "QuellixSession=sessionA"), "31,32");
    EXPECT_EQ(s.post(kTwoRows, "", "QuellixSession=sessionB"), "<403>");
    EXPECT_EQ(s.post(kTwoRows, "", "QuellixSession=unknown"), "<403>");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("2"));
}
