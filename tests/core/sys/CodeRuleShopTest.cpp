/*
 * Checks how the system module makes the next document code from a stored numbering rule and the
 * highest code in use, and how the shop's record is kept. The code tests write a rule row and a
 * list of existing codes, then ask sys() for the successor. The shop tests save through
 * TDM_Model_UseCompany, which splits its data: name, contacts and shop number go to the UseCompany
 * table, the web account to Secrets. They then read both stores back, directly or through sys().
 * The last tests make writes of secrets.ini fail at a chosen call and compare both stores, since a
 * half-done save would leave them disagreeing.
 */
#include "SysFixture.h"

#include "core/sys/ECodeOverflow.h"
#include "core/tools/EConvertError.h"
#include "core/sys/Secrets.h"
#include "remote/TDM_Model_UseCompany.h"
#include "remote/ShopServerAccount.h"
#include "core/sys/IniFile.h"
#include "FailWrite.h"

#include <QSqlQuery>

using namespace quellix;
using namespace quellix::test;

namespace {

// Supplies the two things MakeNewCode works from: a rule row found by its kind, and a query that
// answers the highest code so far.
class CodeRuleTest : public SysHome
{
protected:
    // levels is the number of segments and widths their digit counts joined by a dash, so "2" goes
    // with "8-4" and "1" with "6". Both are stored as text, which lets a test write an empty or
    // mismatched rule.
    void rule(const QString &kind, const QString &prefix, const QString &levels, const QString &widths)
    {
        // The id is the same on every call, so a later rule is meant to take the place of the
        // earlier one within a test instead of standing beside it.
        sys().ADOConnSQL().exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue, vhrValue1, vhrExplanation) "
                                               "values (?, 'USERSET', ?, ?, ?, ?)"),
                                {50, kind, prefix, levels, widths});
    }
    // Replaces the whole list, so a test can call it again for a new starting point. An empty list
    // leaves an empty table, where max(c) yields null: the case of the very first code.
    void codes(const QStringList &list)
    {
        sys().ADOConnSQL().exec(QStringLiteral("create table if not exists Codes (c text)"));
        sys().ADOConnSQL().exec(QStringLiteral("delete from Codes"));
        for (const QString &c : list)
            sys().ADOConnSQL().exec(QStringLiteral("insert into Codes values (?)"), {c});
    }
    // The column is text, so max compares character by character. That agrees with number order as
    // long as the codes are zero-padded to one width: "000123" is above "000120", but "9" would be
    // above "10".
    const QString maxSql = QStringLiteral("select max(c) as sMaxCode from Codes");
};

} // namespace

// The serial is the highest code plus one, padded to the rule's width: 000123 gives 000124. With
// no codes yet, counting starts at 1, giving 000001.
TEST_F(CodeRuleTest, NextCodeFollowsTheHighestCode)
{
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QStringLiteral("1"), QStringLiteral("6"));
    codes({QStringLiteral("000120"), QStringLiteral("000123")});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QStringLiteral("000124"));
    codes({});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QStringLiteral("000001"));
}

// With a width of 3 the successor of 999 would be 1000, four digits. This failure must reach the
// caller as ECodeOverflow, unlike the ones that MakeNewCode turns into an empty answer.
TEST_F(CodeRuleTest, SerialThatNoLongerFitsRaisesInsteadOfAnsweringEmpty)
{
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QStringLiteral("1"), QStringLiteral("3"));
    codes({QStringLiteral("999")});
    try {
        sys().MakeNewCode(maxSql, QStringLiteral("测试编码"));
        FAIL() << "overflow must raise";
    } catch (const ECodeOverflow &e) {
        // The message names the width that ran out, so the user can tell which setting to widen.
        EXPECT_TRUE(e.message().contains(QStringLiteral("3位"))) << e.message().toStdString();
    }
    // The boundary from the other side: 998 still has a successor of three digits.
    codes({QStringLiteral("998")});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QStringLiteral("999"));
}

// A prefix that is a date format is filled in and put before the serial: 0007 becomes 0008, and
// the code is 20151223 followed by 0008. The expected day is a constant, so the machine's own date
// would fail the test.
TEST_F(CodeRuleTest, DatePrefixComesFromTheBusinessClock)
{
    sys().Start();
    rule(QStringLiteral("测试单据号"), QStringLiteral("yyyyMMdd"), QStringLiteral("1"), QStringLiteral("4"));
    codes({QStringLiteral("0007")});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试单据号")), QStringLiteral("201512230008"));
    // With two segments, "8-4", the serial comes out eight digits wide: 20151223 followed by
    // 00000008. The stored 0007 is still read as 7, whatever its own width.
    rule(QStringLiteral("测试单据号"), QStringLiteral("yyyyMMdd"), QStringLiteral("2"), QStringLiteral("8-4"));
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试单据号")), QStringLiteral("2015122300000008"));
}

// Chinese text in the prefix field is not copied into the code. The stored "12" is shorter than
// the width of 4 and is still counted on, to 0013.
TEST_F(CodeRuleTest, ChinesePrefixMeansNoPrefix)
{
    rule(QStringLiteral("测试编码"), QStringLiteral("不用"), QStringLiteral("1"), QStringLiteral("4"));
    codes({QStringLiteral("12")});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QStringLiteral("0013"));
}

// "-1" means that no usable rule exists: either no row of that kind or a row with its level count
// empty. Callers must tell it apart from the empty answer, which stands for a failure while the
// code was being made.
TEST_F(CodeRuleTest, MissingOrIncompleteRuleAnswersMinusOne)
{
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("没有的编码")), QStringLiteral("-1"));
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QString(), QStringLiteral("6"));
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QStringLiteral("-1"));
}

// Three causes end in the same empty answer: a highest code that is no number (A0001), a query
// that fails, and a rule with two levels but one width. A caller that doesn't check for empty
// would store a record without a code.
TEST_F(CodeRuleTest, OtherFailuresAreSwallowed)
{
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QStringLiteral("1"), QStringLiteral("6"));
    codes({QStringLiteral("A0001")});
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QString());
    EXPECT_EQ(sys().MakeNewCode(QStringLiteral("select max(c) from NoSuchTable"), QStringLiteral("测试编码")), QString());
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QStringLiteral("2"), QStringLiteral("6"));
    EXPECT_EQ(sys().MakeNewCode(maxSql, QStringLiteral("测试编码")), QString());
}

TEST_F(CodeRuleTest, TheCashierRuleComesWithTheDatabase)
{
    // No rule is written here, so the one used must already be in the database the fixture sets
    // up. Only the bill table has to be added for the query to run.
    sys().ADOConnSQL().exec(QStringLiteral("create table Sale_Bill (vhrBillCode text)"));
    EXPECT_EQ(sys().MakeNewCode(QStringLiteral("Select Max(vhrBillCode) as sMaxCode From Sale_Bill"), QStringLiteral("前台收银单据号")),
              QStringLiteral("000001"));
    EXPECT_EQ(sys().GetCodeLength(QStringLiteral("前台收银单据号")), 6);
}

TEST_F(CodeRuleTest, CompanionRoutines)
{
    // Text longer than the width gives an empty string, not a shortened number: cutting 12345 to
    // four digits would yield a different, possibly used code.
    EXPECT_EQ(TDMSys::ZeroPadLeft(QStringLiteral("12345"), 4), QString());
    EXPECT_EQ(TDMSys::ZeroPadLeft(QStringLiteral("45"), 4), QStringLiteral("0045"));
    EXPECT_EQ(TDMSys::NextNumberText(QString(), 4), QStringLiteral("0001"));
    EXPECT_EQ(TDMSys::NextNumberText(QStringLiteral("0041"), 4), QStringLiteral("0042"));
    EXPECT_THROW(TDMSys::NextNumberText(QStringLiteral("9999"), 4), ECodeOverflow);
    EXPECT_EQ(TDMSys::ParseSegmentWidths(QStringLiteral("2-4"), 2), (QList<int>{2, 4}));
    EXPECT_EQ(TDMSys::ParseSegmentWidths(QStringLiteral("6"), 1), (QList<int>{6}));
    // The number of widths must match the level count passed in; "2-4" holds two, so asking for
    // one throws. MakeNewCode swallows such an error, while GetCodeLength below lets its own out.
    EXPECT_THROW(TDMSys::ParseSegmentWidths(QStringLiteral("2-4"), 1), EConvertError);
    // A kind without a rule answers length 1, not an error or 0.
    EXPECT_EQ(sys().GetCodeLength(QStringLiteral("没有的编码")), 1);
    rule(QStringLiteral("测试编码"), QStringLiteral("无"), QStringLiteral("2"), QStringLiteral("2-4"));
    EXPECT_THROW(sys().GetCodeLength(QStringLiteral("测试编码")), EConvertError);
    codes({});
    EXPECT_EQ(sys().NextSerialText(maxSql, 1), QStringLiteral("1"));
    // A width of 0 neither pads nor counts as an overflow: the first serial is still "1".
    EXPECT_EQ(sys().NextSerialText(maxSql, 0), QStringLiteral("1"));
}

// --- Shop record -----------------------------------------------------------------

namespace {

// Adds nothing to the base. The separate type gives the shop tests a suite name of their own.
class ShopTest : public SysHome
{
};

} // namespace

// Constructing the model reads nothing; LoadShopInfo does. An empty table still counts as loaded,
// with shop number 0 and empty texts, so Loaded says that a load took place, not that a shop
// exists.
TEST_F(ShopTest, EmptyTableGivesShopNumberZero)
{
    Secrets secrets;
    TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
    EXPECT_FALSE(shop.Loaded());
    shop.LoadShopInfo();
    EXPECT_TRUE(shop.Loaded());
    EXPECT_EQ(shop.intShopID, 0);
    EXPECT_EQ(shop.vhrName, QString());
    EXPECT_EQ(shop.vhrWebUserName, QString());
    EXPECT_EQ(sys().ShopID(), 0);
    EXPECT_EQ(sys().GetShopName(), QString());
}

TEST_F(ShopTest, SavedAccountGoesToSecretsAndNotToTheTable)
{
    Secrets secrets;
    {
        TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
        shop.vhrName = QStringLiteral("丽人美发");
        shop.vhrLinkTel = QStringLiteral("0571-1234567");
        shop.vhrAddress = QStringLiteral("文三路1号");
        shop.intShopID = 812;
        shop.vhrWebUserName = QStringLiteral("shop812");
        shop.vhrWebPassword = QStringLiteral("s3cret!");
        shop.SaveShopInfo();
    }
    QSqlQuery q = sys().ADOConnSQL().query(QStringLiteral("select vhrWebUserName, vhrWebPassword, intShopID from UseCompany"));
    ASSERT_TRUE(q.next());
    // A null QString equals an empty one, so this accepts a null column as well as an empty text.
    EXPECT_EQ(q.value(0).toString(), QString());
    EXPECT_EQ(q.value(1).toString(), QString());
    EXPECT_EQ(q.value(2).toInt(), 812);
    // Drops the open select, so that no active statement holds on to the connection when Reconnect
    // is called below.
    q = QSqlQuery();
    // Looks at the raw bytes because a value written and then blanked can survive in the database
    // pages or in the write-ahead log, where a select would not show it.
    EXPECT_FALSE(readBytes(dbFile()).contains("s3cret!"));
    EXPECT_FALSE(readBytes(m_home + QStringLiteral("Data/QuellixDB.db-wal")).contains("s3cret!"));

    // The save went through a separate model object, so sys() is reconnected before it is asked
    // for the new shop number, account and contacts.
    ASSERT_TRUE(sys().Reconnect());
    EXPECT_EQ(sys().ShopID(), 812);
    EXPECT_EQ(sys().WebUserName(), QStringLiteral("shop812"));
    EXPECT_EQ(sys().WebPassword(), QStringLiteral("s3cret!"));
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("ShopName")), QStringLiteral("丽人美发"));
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("ShopPhone")), QStringLiteral("0571-1234567"));
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("ShopAddress")), QStringLiteral("文三路1号"));

    // The table holds no password, so a model that loads it must have fetched it from secrets.
    TDM_Model_UseCompany again(sys().ADOConnSQL(), secrets);
    again.LoadShopInfo();
    EXPECT_EQ(again.vhrWebPassword, QStringLiteral("s3cret!"));
    EXPECT_FALSE(logText().contains(QStringLiteral("s3cret!")));
}

// A name never set is stored as a single blank. The second save has to update the existing row:
// the count stays 1.
TEST_F(ShopTest, EmptyNameIsStoredAsOneBlank)
{
    Secrets secrets;
    TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
    shop.SaveShopInfo();
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select vhrName from UseCompany")).toString(), QStringLiteral(" "));
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 1);
    shop.SaveShopInfo();
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 1);
}

// The account is checked before either store is touched. A leading blank in the password alone is
// enough to stop the save, so the shop name isn't written either.
TEST_F(ShopTest, AccountWithSurroundingBlanksIsRefusedAndNothingWritten)
{
    Secrets secrets;
    TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
    shop.vhrName = QStringLiteral("店");
    shop.vhrWebPassword = QStringLiteral(" pw");
    try {
        shop.SaveShopInfo();
        FAIL() << "must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("解码错误"));
    }
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 0);
    EXPECT_EQ(secrets.value(QLatin1String(Secrets::WebPassword)), QString());
}

TEST_F(ShopTest, SysInfoNamesAreCaseSensitive)
{
    sys().User().LogOn({QStringLiteral("11"), QStringLiteral("管理员"), {}, {}, {}, {}});
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("CurrentStationID")), QStringLiteral("0"));
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("CurrentOptPersID")), QStringLiteral("11"));
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("CurrentOperatePersionName")), QStringLiteral("管理员"));
    // A name in the wrong case is treated like an unknown one: an empty answer and no exception,
    // so a misspelt name goes unnoticed.
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("currentstationid")), QString());
    EXPECT_EQ(sys().GetSysInfoValue(QStringLiteral("Anything")), QString());
}

// The server's answer for the shop, counting the questions.
struct ScriptedShopDetails : IShopDetailsSource
{
    // Empty stands for a server that gave no answer.
    std::optional<ShopDetails> details;
    int asked = 0;
    std::optional<ShopDetails> GetShopDetails(int) override
    {
        ++asked;
        return details;
    }
};

// Shop number 0 means not registered, and the server isn't even asked. Once the number is 5, the
// first answer fills the record.
TEST_F(ShopTest, UpdateFromServerNeedsARegisteredShopAndAppendsTheRow)
{
    ScriptedShopDetails server;
    server.details = IShopDetailsSource::ShopDetails{QStringLiteral("云端店名"), QStringLiteral("张三"),
                                                     QStringLiteral("13800000000"), QStringLiteral("地址")};
    sys().UpdateShopFromServer(server);
    EXPECT_EQ(server.asked, 0);
    sys().SetShopID(5);
    sys().UpdateShopFromServer(server);
    EXPECT_EQ(server.asked, 1);
    EXPECT_EQ(sys().ShopName(), QStringLiteral("云端店名"));
    EXPECT_EQ(sys().GetShopLinkTel(), QStringLiteral("13800000000"));
    // An update without an answer must leave the stored name as it was and add no second row.
    server.details.reset();
    sys().UpdateShopFromServer(server);
    EXPECT_EQ(sys().GetShopName(), QStringLiteral("云端店名"));
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany")).toInt(), 1);
}

TEST_F(ShopTest, MoneyAndNameHelpersAnswerThroughTheSystemModule)
{
    EXPECT_EQ(TDMSys::MoneyToChineseUpper(100.50), QStringLiteral("壹佰元零伍角整"));
    // As a double, 1.005 lies slightly below its decimal value, so rounding 1.005 * 100 gives 100
    // and the two amounts would look equal. The expected 1 demands that the half cent still counts
    // as more.
    EXPECT_EQ(TDMSys::CompareMoney(1.005, 1.00), 1);
    EXPECT_EQ(TDMSys::GetTextCharKind(QStringLiteral("无")), 3);
    EXPECT_EQ(sys().GetPayModeName(1), QStringLiteral("现金"));
    EXPECT_EQ(sys().GetPayModeName(22), QString());
    {
        FakeCommonServices common;
        common.payModeName = [](int code) { return code == 22 ? QStringLiteral("支付宝") : QString(); };
        // Code 1 is known without any service, while 22 is answered through the attached one. The
        // inner block ends the fake's life, so the check after it would call a dead object if
        // sys() kept its pointer.
        sys().AttachCommonServices(common, common);
        EXPECT_EQ(sys().GetPayModeName(22), QStringLiteral("支付宝"));
    }
    // The common module is gone: the system module no longer asks it.
    EXPECT_EQ(sys().GetPayModeName(22), QString());
    // A parameter that isn't set gives back the default passed in.
    EXPECT_EQ(sys().GetRunParameter(QStringLiteral("AutoCheckLocalTimeDiff"), QStringLiteral("1")), QStringLiteral("1"));
    EXPECT_EQ(TDMSys::GetCentChangeSign(6), -1);
}

// The web account's name and password are one pair: a full disk at any write
// of secrets.ini leaves the old pair and the old shop number, or the new pair
// with the new number, never a new name beside an old password.
TEST_F(ShopTest, AccountIsKeptWholeWhenSecretsCannotBeWritten)
{
    QUELLIX_UNDER_FAILWRITE();
    Secrets secrets;
    {
        TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
        shop.vhrName = QStringLiteral("丽人美发");
        shop.intShopID = 12;
        shop.vhrWebUserName = QStringLiteral("salon1");
        shop.vhrWebPassword = QStringLiteral("first-pw");
        // The extra pairs are kept in secrets together with the account, so the key must change or
        // stay along with the name and password.
        shop.SaveShopInfo({{QStringLiteral("UpLoadKey"), QStringLiteral("old-key")}});
    }
    // Puts the first account back after a change that succeeded. It must run with no failing scope
    // alive, or the reset itself could fail.
    const auto saveFirst = [&] {
        TDM_Model_UseCompany back(sys().ADOConnSQL(), secrets);
        back.LoadShopInfo();
        back.intShopID = 12;
        back.vhrWebUserName = QStringLiteral("salon1");
        back.vhrWebPassword = QStringLiteral("first-pw");
        back.SaveShopInfo({{QStringLiteral("UpLoadKey"), QStringLiteral("old-key")}});
    };
    // The calls a change of the whole account makes, counted.
    long writes = 0;
    {
        // The wildcards also take in files with secrets.ini inside a longer name. No call is
        // chosen to fail here, so this save goes through and merely yields the number of calls to
        // try.
        failwrite::Scope count(m_home + QStringLiteral("*secrets.ini*"));
        count.arm();
        TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
        shop.LoadShopInfo();
        shop.intShopID = 13;
        shop.vhrWebUserName = QStringLiteral("salon1-east");
        shop.vhrWebPassword = QStringLiteral("second-pw");
        shop.SaveShopInfo({{QStringLiteral("UpLoadKey"), QStringLiteral("new-key")}});
        writes = count.count();
    }
    ASSERT_GT(writes, 0);
    // The counting run really changed the account, so it has to be undone before the first failing
    // round.
    saveFirst();
    // Fails the first call, then the second, and so on. The two extra rounds go past the counted
    // calls: if 5 were counted, n runs to 7, which also covers a save where nothing is hit.
    for (long n = 1; n <= writes + 2; ++n) {
        SCOPED_TRACE(n);
        bool raised = false;
        {
            failwrite::Scope scope(m_home + QStringLiteral("*secrets.ini*"));
            scope.nth(n).arm();
            TDM_Model_UseCompany shop(sys().ADOConnSQL(), secrets);
            shop.LoadShopInfo();
            shop.intShopID = 13;
            shop.vhrWebUserName = QStringLiteral("salon1-east");
            shop.vhrWebPassword = QStringLiteral("second-pw");
            try {
                shop.SaveShopInfo({{QStringLiteral("UpLoadKey"), QStringLiteral("new-key")}});
            } catch (const Exception &e) {
                raised = true;
                // The error text may be shown or logged, so it must not carry the password.
                EXPECT_FALSE(e.message().contains(QStringLiteral("second-pw")));
            }
        }
        // Fresh Secrets objects are used instead of the one the save went through, so values held
        // in that object's memory can't hide what was really kept.
        const QString user = Secrets().value(QLatin1String(Secrets::WebUserName));
        const QString password = Secrets().value(QLatin1String(Secrets::WebPassword));
        const QString key = Secrets().value(QStringLiteral("UpLoadKey"));
        const int shopId = sys().ADOConnSQL().scalar(QStringLiteral("select intShopID from UseCompany")).toInt();
        // Which calls are fatal is left open; what counts is that the outcome agrees with the
        // exception. Raised means all four values are old, not raised means all four are new. A
        // failed round has left the first account in place, so it needs no reset.
        if (raised) {
            EXPECT_EQ(user, QStringLiteral("salon1"));
            EXPECT_EQ(password, QStringLiteral("first-pw"));
            EXPECT_EQ(key, QStringLiteral("old-key"));
            EXPECT_EQ(shopId, 12);
        } else {
            EXPECT_EQ(user, QStringLiteral("salon1-east"));
            EXPECT_EQ(password, QStringLiteral("second-pw"));
            EXPECT_EQ(key, QStringLiteral("new-key"));
            EXPECT_EQ(shopId, 13);
            // The next case starts from the first account again.
            saveFirst();
        }
    }
}

// The server account entered in the program: when secrets.ini cannot take
// the account, neither the address in config.ini nor the shop number
// changes, and the program is not told of a new account.
TEST_F(ShopTest, AServerAccountSecretsCannotTakeChangesNothing)
{
    QUELLIX_UNDER_FAILWRITE();
    IniFile(configFile()).write(QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl"), QStringLiteral("http://10.0.0.1:8731"));
    Secrets secrets;
    int applied = 0;
    // The callback is how the program learns of a new account; counting its calls shows whether it
    // was told too early or twice.
    ShopServerAccount account(sys().ADOConnSQL(), secrets, configFile(), [&] { ++applied; });
    ShopServerEntry entry{QStringLiteral("10.0.0.2:8731/"), QStringLiteral("salon2"), QStringLiteral("Salon2-pw"), 20,
                          QStringLiteral("0123456789abcdef0123456789abcdef"), QString()};
    {
        failwrite::Scope full(m_home + QStringLiteral("*secrets.ini*"));
        // The very first write fails, so secrets must be tried before config.ini and the table, or
        // one of those would already have changed.
        full.nth(1).arm();
        EXPECT_THROW(account.Keep(entry), Exception);
    }
    EXPECT_EQ(applied, 0);
    EXPECT_EQ(IniFile(configFile()).value(QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl")).value_or(QString()),
              QStringLiteral("http://10.0.0.1:8731"));
    EXPECT_TRUE(Secrets().value(QLatin1String(Secrets::WebUserName)).isEmpty());
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select count(*) from UseCompany where intShopID=20")).toInt(), 0);

    // The same entry is kept again once the failure is over, which shows that the refused attempt
    // left nothing behind that blocks a retry.
    account.Keep(entry);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(IniFile(configFile()).value(QStringLiteral("Online"), QStringLiteral("ShopSvrWSUrl")).value_or(QString()),
              QStringLiteral("http://10.0.0.2:8731"));
    // The one typed address is stored under two keys: ShopSvrWSUrl without the closing slash,
    // HostUrl with it.
    EXPECT_EQ(IniFile(configFile()).value(QStringLiteral("Online"), QStringLiteral("HostUrl")).value_or(QString()),
              QStringLiteral("http://10.0.0.2:8731/"));
    EXPECT_EQ(Secrets().value(QLatin1String(Secrets::WebPassword)), QStringLiteral("Salon2-pw"));
    EXPECT_EQ(Secrets().value(QStringLiteral("UpLoadKey")), QStringLiteral("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select intShopID from UseCompany")).toInt(), 20);
    // Held shows no secret; an empty password keeps the held one for the same account.
    EXPECT_EQ(account.Held().webUserName, QStringLiteral("salon2"));
    // The password is reported as held but never handed out, so a form can show that one exists
    // without filling it in.
    EXPECT_TRUE(account.Held().webPassword.isEmpty());
    EXPECT_EQ(account.Held().serverUrl, QStringLiteral("http://10.0.0.2:8731"));
    EXPECT_TRUE(account.HoldsPassword());
    EXPECT_TRUE(account.HoldsShopKey());
}

// Addresses as they are typed become the one form kept; what names no host
// is refused.
TEST(ShopServerAddress, TypedAddressesAreKeptInOneForm)
{
    // An empty kept form means refused. A missing scheme becomes http, https stays, and outer
    // blanks and a closing slash go. Another scheme, a missing host, a user name with password, or
    // a query part is refused, not trimmed away.
    const struct
    {
        const char *typed;
        const char *kept;
    } cases[] = {{"127.0.0.1:8731", "http://127.0.0.1:8731"},   {" http://srv.example:8731/ ", "http://srv.example:8731"},
                 {"https://srv.example", "https://srv.example"}, {"ftp://srv.example", ""},
                 {"", ""},                                        {"http://", ""},
                 {"http://u:p@srv.example", ""},                  {"srv.example/?x=1", ""}};
    for (const auto &c : cases)
        EXPECT_EQ(ShopServerAccount::NormalUrl(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
}
