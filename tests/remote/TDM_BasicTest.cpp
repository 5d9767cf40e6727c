/*
 * Checks how the module reads its two heartbeat settings, one from a database row and one from the
 * config file, and how it fills the shop's details from a generic remote call. A fixture gives
 * each case a database, a config file and a log list of its own, so nothing carries over between
 * cases. The remote side is a function the test sets, which returns a document or throws. Both
 * settings fall back to a default when they cannot be used, and a malformed value is logged.
 */
#include "core/sys/DbConnection.h"
#include "core/tools/EConvertError.h"
#include "core/sys/IniFile.h"
#include "remote/IGenericRemoteCall.h"
#include "remote/TDM_Basic.h"
#include "tests/testmain/TestHome.h"
#include "core/data/Tvx_XMLTools.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

struct BasicFixture
{
    // Declared first because the database path and the config file below are initialised from it;
    // it is also destroyed last, after what lies in it.
    QTemporaryDir dir;
    QString dbFile = dir.filePath(QStringLiteral("QuellixDB.db"));
    std::unique_ptr<DbConnection> db;
    IniFile ini{dir.filePath(QStringLiteral("config.ini"))};
    QStringList logged;
    // The generic call answers as the test says.
    struct FakeCall : IGenericRemoteCall
    {
        // Empty until a test sets it, and calling an empty std::function throws, so a test that
        // reaches the remote call has to set it first.
        std::function<QDomDocument(const QString &verb, const QString &args)> answer;
        QDomDocument CommonRemoteCall(const QString &verb, const QString &args) override { return answer(verb, args); }
    } call;
    std::unique_ptr<TDM_Basic> basic;

    BasicFixture()
    {
        DbConnection::createDatabaseFile(dbFile);
        db = std::make_unique<DbConnection>(DbSettings{dbFile, 1000}, QStringLiteral("tdm-basic-test"));
        db->open();
        // The one table the tests need. The two flags default to 0, so a row written by setRow903
        // differs in them from the row the module creates itself.
        db->exec(QStringLiteral("create table BasicData_SystemProfile (intID integer primary key, vhrCategory text,"
                                " vhrKey text, vhrValue text, vhrValue1 text, vhrExplanation text,"
                                " bitReadOnly integer not null default 0, bitIsSystem integer not null default 0)"));
        // The log callback holds this, so the fixture has to stay where it was built.
        basic = std::make_unique<TDM_Basic>(*db, ini, call, [this](const QString &t) { logged << t; });
    }
    ~BasicFixture()
    {
        // The module goes before the database it was given is closed.
        basic.reset();
        db->close();
    }
    void setRow903(const QString &value)
    {
        // Replacing by primary key lets a test set the row again without a duplicate-key error.
        db->exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue)"
                                " values (903, 'System', 'DoHeartbeat_Time', ?)"),
                 {value});
    }
};

} // namespace

TEST(TDM_Basic, MissingRow903IsCreatedWithThirtySeconds)
{
    BasicFixture f;
    // The table is empty here, so the read has to return the default and also write the row
    // checked below, with both flags set.
    EXPECT_EQ(f.basic->GetHeartbeatIntervalSec(), 30);
    auto q = f.db->query(QStringLiteral("select vhrCategory, vhrKey, vhrValue, bitReadOnly, bitIsSystem from BasicData_SystemProfile where intID=903"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("System"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("DoHeartbeat_Time"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("30"));
    EXPECT_EQ(q.value(3).toInt(), 1);
    EXPECT_EQ(q.value(4).toInt(), 1);
}

TEST(TDM_Basic, HeartbeatIntervalIsAtLeastTenSeconds)
{
    // Ten is the floor and belongs to the range: 9 and -3 are raised to 10, 10 stays as it is and
    // 45 passes unchanged.
    const struct { const char *stored; int expected; } cases[] = {{"5", 10}, {"10", 10}, {"9", 10}, {"45", 45}, {"-3", 10}};
    for (const auto &c : cases) {
        BasicFixture f;
        f.setRow903(QString::fromLatin1(c.stored));
        EXPECT_EQ(f.basic->GetHeartbeatIntervalSec(), c.expected) << c.stored;
        // Raising a low number is silent; the log is kept for values that are no whole number.
        EXPECT_TRUE(f.logged.isEmpty());
    }
}

TEST(TDM_Basic, MalformedRow903UsesThirtySecondsAndLogs)
{
    // A row that exists but is empty counts as malformed, and so does a fraction. These give 30,
    // not the floor of 10.
    for (const char *stored : {"abc", "", "3.5"}) {
        BasicFixture f;
        f.setRow903(QString::fromLatin1(stored));
        EXPECT_EQ(f.basic->GetHeartbeatIntervalSec(), 30) << stored;
        ASSERT_EQ(f.logged.size(), 1) << stored;
        EXPECT_TRUE(f.logged[0].contains(QStringLiteral("903")));
    }
}

TEST(TDM_Basic, ReachLimitFromConfig)
{
    // Unlike the interval this limit has no floor of ten or sixty: 15 stays 15, while 0 and empty
    // mean the default of 60.
    const struct { const char *stored; int expected; } cases[] = {{"0", 60}, {"", 60}, {"120", 120}, {"15", 15}};
    for (const auto &c : cases) {
        BasicFixture f;
        f.ini.write(QStringLiteral("Online"), QStringLiteral("SvrHearbeatMaxSec"), QString::fromLatin1(c.stored));
        EXPECT_EQ(f.basic->GetSvrHeartbeatMaxSec(), c.expected) << c.stored;
    }
}

TEST(TDM_Basic, MissingReachLimitIsSixtyAndTheKeyIsWrittenEmpty)
{
    BasicFixture f;
    EXPECT_EQ(f.basic->GetSvrHeartbeatMaxSec(), 60);
    // The optional tells a key written empty from one that is absent, which would compare as
    // nullopt.
    EXPECT_EQ(f.ini.value(QStringLiteral("Online"), QStringLiteral("SvrHearbeatMaxSec")), std::optional<QString>(QString()));
}

TEST(TDM_Basic, MalformedReachLimitIsSixtyAndLogs)
{
    BasicFixture f;
    // The leading digit must not be taken as 1: the text after it makes the whole value malformed.
    f.ini.write(QStringLiteral("Online"), QStringLiteral("SvrHearbeatMaxSec"), QStringLiteral("1分钟"));
    EXPECT_EQ(f.basic->GetSvrHeartbeatMaxSec(), 60);
    ASSERT_EQ(f.logged.size(), 1);
    EXPECT_TRUE(f.logged[0].contains(QStringLiteral("SvrHearbeatMaxSec")));
}

TEST(TDM_Basic, ShopDetailsComeFromTheRecordSetUnderRows)
{
    BasicFixture f;
    MemTable source;
    for (const char *name : {"vhrShopName", "vhrRelaMan", "vhrRelaPhone", "vhrRelaAddress"})
        source.addField(QString::fromLatin1(name), FieldType::String, 20);
    source.open();
    source.appendRecord({QStringLiteral("美发一店"), QStringLiteral("王"), QStringLiteral("123"), QStringLiteral("街1号")});
    QString askedVerb;
    f.call.answer = [&](const QString &verb, const QString &) {
        askedVerb = verb;
        QDomDocument doc;
        doc.setContent(QStringLiteral("<Return Succeed=\"true\"><Rows/></Return>"));
        // A QDomElement refers to the node inside its document, so the record set saved into rows
        // is part of the doc returned.
        QDomElement rows = doc.documentElement().firstChildElement(QStringLiteral("Rows"));
        Tvx_XMLTools::SaveDataSetToXml(rows, source);
        return doc;
    };
    MemTable &d = f.basic->dxMD_ShopDetails();
    // A row from before, to show that fetching replaces the table's contents: one row is expected
    // afterwards, not two.
    d.appendRecord({QStringLiteral("old"), QString(), QString(), QString()});
    f.basic->GetShopDetails(d);
    EXPECT_EQ(askedVerb, QStringLiteral("shop_getshopdetails"));
    ASSERT_EQ(d.rowCount(), 1);
    // Values are read from the current record, so the table is first set to its first one.
    d.first();
    EXPECT_EQ(d.value(QStringLiteral("vhrShopName")).toString(), QStringLiteral("美发一店"));
    EXPECT_EQ(d.value(QStringLiteral("vhrRelaAddress")).toString(), QStringLiteral("街1号"));
}

TEST(TDM_Basic, ShopDetailsWithoutARecordSetLeaveTheTableEmpty)
{
    BasicFixture f;
    // The reply succeeds but its Rows element is empty: no error is raised, and the old row must
    // go all the same.
    f.call.answer = [](const QString &, const QString &) {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<Return Succeed=\"true\"><Rows/></Return>"));
        return doc;
    };
    MemTable &d = f.basic->dxMD_ShopDetails();
    d.appendRecord({QStringLiteral("old"), QString(), QString(), QString()});
    f.basic->GetShopDetails(d);
    EXPECT_EQ(d.rowCount(), 0);
}

TEST(TDM_Basic, AFailedGenericCallPassesOnAndLeavesTheTableEmpty)
{
    BasicFixture f;
    // The return type is spelled out because the body just throws; deduced as void, the lambda
    // would not fit the function it is assigned to.
    f.call.answer = [](const QString &, const QString &) -> QDomDocument {
        throw Exception(QStringLiteral("店铺不存在"));
    };
    MemTable &d = f.basic->dxMD_ShopDetails();
    d.appendRecord({QStringLiteral("old"), QString(), QString(), QString()});
    try {
        f.basic->GetShopDetails(d);
        FAIL();
    } catch (const Exception &e) {
        // The message arrives as it was thrown, with no prefix added on the way.
        EXPECT_EQ(e.message(), QStringLiteral("店铺不存在"));
    }
    // The old details are gone although the call failed, so they cannot be mistaken for an answer.
    EXPECT_EQ(d.rowCount(), 0);
}
