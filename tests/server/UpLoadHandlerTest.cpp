#include "ChainCaller.h"
#include "server/ChainScope.h"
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
        key = ChainScope::makeShopKey(server->store(), 12).toStdString();
    }
    std::string key;
    // The reply body, or "<status>" when the post was not answered with 200.
    // The reply to a post with shop 12's key.
    std::string post(const std::string &body) { return post(body, key); }
    std::string post(const std::string &body, const std::string &sentKey, const std::string &cookie = std::string())
    {
        httplib::Client client("127.0.0.1", server->port());
        httplib::Headers headers;
        if (!cookie.empty())
            headers.emplace("Cookie", cookie);
        const std::string path = sentKey.empty() ? "/UpLoad.ashx" : "/UpLoad.ashx?Key=" + sentKey;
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
    const std::vector<Case> cases{
        {"wrong key", kTwoRows, "other", "<403>"},
        {"not XML", "garbage", s.key, "<400>"},
        {"another root", "<data/>", s.key, "<400>"},
        {"a RecID that is no number is skipped",
         R"(<shop ID="12"><Sale_Bill RecID="1) or 1=1 --"><r/></Sale_Bill><Sale_Bill RecID="4"><r/></Sale_Bill></shop>)", s.key, "4"},
        {"a row without its values is skipped", R"(<shop ID="12"><Sale_Bill RecID="6"/></shop>)", s.key, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(s.post(c.body, c.key), c.reply) << c.name;
}

TEST(UpLoadHandler, TakesRowsOnlyFromTheShopItselfAndNeverDropsARealRow)
{
    UpLoadServer s;
    // No key sent: refused before anything is read; a key nobody made, a
    // text set by hand for the shop or for the whole server acts for nobody.
    EXPECT_EQ(s.post(kTwoRows, ""), "<403>");
    EXPECT_EQ(s.post(kTwoRows, "anything"), "<403>");
    s.server->store().setValue(QStringLiteral("UpLoad.Key"), QStringLiteral("server-wide"));
    s.server->store().setValue(QStringLiteral("UpLoad.Key.12"), QStringLiteral("1234"));
    EXPECT_EQ(s.post(kTwoRows, "server-wide"), "<403>");
    EXPECT_EQ(s.post(kTwoRows, "1234"), "<403>");

    // Each shop its own key: shop 34's key does not post for shop 12.
    const std::string key12 = ChainScope::makeShopKey(s.server->store(), 12).toStdString();
    const std::string key34 = ChainScope::makeShopKey(s.server->store(), 34).toStdString();
    EXPECT_EQ(key12.size(), 32u);
    EXPECT_NE(key12, key34);
    // The earlier key of the shop acts no more.
    EXPECT_EQ(s.post(kTwoRows, s.key), "<403>");
    EXPECT_EQ(s.post(kTwoRows, key34), "<403>");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Row.12.31")), QString());

    // A row claimed first under shop 12's RecID 31 (here by a holder of the
    // key) does not drop the shop's own row 31 that follows.
    const std::string claim = R"(<shop ID="12"><Sale_Bill DataID="77" DataType="1" RecID="31"><r intID="77"/></Sale_Bill></shop>)";
    EXPECT_EQ(s.post(claim, key12), "31");
    EXPECT_EQ(s.post(kTwoRows, key12), "31,32");
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Count.12")), QStringLiteral("3"));
    EXPECT_EQ(s.server->store().value(QStringLiteral("UpLoad.Row.12.31")), QStringLiteral("Sale_Bill,77,1"));
}

TEST(UpLoadHandler, ALoggedInSessionPostsForTheShopsOfItsChainOnly)
{
    UpLoadServer s;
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
