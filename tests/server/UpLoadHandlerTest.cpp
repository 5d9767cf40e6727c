#include "server/StandInServer.h"

#include <QTemporaryDir>

#include <httplib.h>

#include <gtest/gtest.h>

using namespace quellix;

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
    }
    // The reply body, or "<status>" when the post was not answered with 200.
    std::string post(const std::string &body, const std::string &key = "k")
    {
        httplib::Client client("127.0.0.1", server->port());
        const auto res = client.Post(("/UpLoad.ashx?Key=" + key).c_str(), body, "text/html");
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
