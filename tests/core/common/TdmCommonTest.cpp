#include "CommonFixture.h"

#include "core/tools/EConvertError.h"
#include "core/tools/Exceptions.h"
#include "core/common/Tdm_Common.h"
#include "core/data/Tvx_XMLTools.h"
#include "tests/testmain/TestText.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>
#include <thread>

using namespace quellix;
using quellix::test::TempDatabase;

namespace {

// The system services a test builds the common module over; each answer
// can be scripted, and without a script it answers as a system module with
// nothing set up would.
struct FakeSystem : ISystemServices
{
    // Each script is looked up at the moment of the call, so a test may set or change it after the
    // module has been built.
    std::function<void(const QString &, int)> log;
    std::function<QDateTime()> now;
    std::function<QString(const QString &)> sysInfo;
    std::function<void(const QString &)> acquire, release;
    void WriteLog(const QString &text, int level) override
    {
        if (log)
            log(text, level);
    }
    QDateTime GetNowForCommon() override { return now ? now() : QDateTime::currentDateTime(); }
    QString GetSysInfoValue(const QString &name) override { return sysInfo ? sysInfo(name) : QString(); }
    void AcquireDBLock(const QString &tag) override
    {
        if (acquire)
            acquire(tag);
    }
    void ReleaseDBLock(const QString &tag) override
    {
        if (release)
            release(tag);
    }
    QString GetClientSerialNumber() const override { return QStringLiteral("SN-1"); }
};

struct CommonFixture : ::testing::Test
{
    // The order matters: members are destroyed in reverse, so the module goes first, while the
    // services and the connection it points to still exist.
    TempDatabase tdb;
    FakeSystem system;
    Tdm_Common common{&system};
    CommonFixture()
    {
        common.DBFile = tdb.file;
        common.SetConnection(tdb.db.get());
    }
    QVariant stored(const QString &key)
    {
        // Asks the table directly, past anything the module holds in memory. The key must be given
        // as stored, which is trimmed and in lower case; a missing row gives an invalid value,
        // unlike a stored empty text.
        return tdb.db->scalar(QStringLiteral("select vhrValue from BasicData_SystemProfile where vhrKey=?"), {key});
    }
};

} // namespace

// ------------------------------------------------------------ run parameters

TEST_F(CommonFixture, RunParamNameOfThirtyCharactersWorksThirtyOneRaises)
{
    const QString thirty(30, QLatin1Char('a'));
    // Reading an unknown name returns the default passed in and raises nothing.
    EXPECT_EQ(common.GetRunParam(thirty, QStringLiteral("d")), QStringLiteral("d"));
    common.SetRunParam(thirty, QString(), QStringLiteral("v"));
    EXPECT_EQ(common.GetRunParam(thirty, QStringLiteral("d")), QStringLiteral("v"));
    try {
        // The length is checked on reading too, so a name that could not be stored is reported
        // instead of silently giving the default.
        common.GetRunParam(thirty + QLatin1Char('a'), QString());
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("参数名过长"));
    }
    try {
        common.SetRunParam(thirty + QLatin1Char('a'), QString(), QStringLiteral("v"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("参数名过长"));
    }
}

TEST_F(CommonFixture, RunParamValueOf256CharactersRaisesBeforeWriting)
{
    // 255 characters is the longest value accepted.
    common.SetRunParam(QStringLiteral("Long"), QString(), QString(255, QLatin1Char('x')));
    try {
        common.SetRunParam(QStringLiteral("Long"), QString(), QString(256, QChar(0x4E2D)));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("参数值过长"));
    }
    // The refused value must not have touched the row: it still holds the 255 characters stored
    // before.
    EXPECT_EQ(stored(QStringLiteral("long")).toString(), QString(255, QLatin1Char('x')));
}

TEST_F(CommonFixture, FirstRunParamTakesId10000AndNewNamesTakeHighestPlusOne)
{
    // A settings row below the range does not count.
    tdb.db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrKey, vhrValue) values (909, 'x', '1')"));
    // Run parameters take their ids from 10000 up, so the highest id in the table, 909, does not
    // lead to 910.
    common.SetRunParam(QStringLiteral("First"), QString(), QStringLiteral("1"));
    EXPECT_EQ(tdb.db->scalar(QStringLiteral("select intID from BasicData_SystemProfile where vhrKey='first'")).toInt(), 10000);
    tdb.db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) values (10050, 'RunParam', 'other', 'o')"));
    // The row was added behind the module's back; the reload makes it count, so that the next id
    // is 10050 + 1 = 10051 and not 10001.
    common.ReloadRunParams();
    common.SetRunParam(QStringLiteral("Second"), QString(), QStringLiteral("2"));
    EXPECT_EQ(tdb.db->scalar(QStringLiteral("select intID from BasicData_SystemProfile where vhrKey='second'")).toInt(), 10051);
    EXPECT_EQ(tdb.db->scalar(QStringLiteral("select vhrCategory from BasicData_SystemProfile where intID=10051")).toString(),
              QStringLiteral("RunParam"));
}

TEST_F(CommonFixture, NameInOtherCaseOrWithBlanksUpdatesTheSameRow)
{
    common.SetRunParam(QStringLiteral("BackupPackageZip"), QString(), QStringLiteral("1"));
    common.SetRunParam(QStringLiteral("  backuppackagezip "), QString(), QStringLiteral("0"));
    common.SetRunParam(QStringLiteral("BACKUPPACKAGEZIP"), QString(), QStringLiteral("2"));
    // The count covers the whole table, so this relies on the temporary database starting without
    // any settings row.
    EXPECT_EQ(tdb.count(QStringLiteral("BasicData_SystemProfile")), 1);
    EXPECT_EQ(stored(QStringLiteral("backuppackagezip")).toString(), QStringLiteral("2"));
    EXPECT_EQ(common.GetRunParam(QStringLiteral("BackupPackageZip"), QStringLiteral("9")), QStringLiteral("2"));
}

TEST_F(CommonFixture, EmptyValueStoresDefaultAndStoredEmptyTextIsNotDefault)
{
    // The second argument is the default and the third the value: an empty value is replaced by
    // the default before it is stored.
    common.SetRunParam(QStringLiteral("A"), QStringLiteral("dflt"), QString());
    EXPECT_EQ(stored(QStringLiteral("a")).toString(), QStringLiteral("dflt"));
    common.SetRunParam(QStringLiteral("B"), QString(), QString());
    // With both empty, an empty text is stored. That is a value in its own right, so the default
    // given on reading does not replace it.
    EXPECT_EQ(common.GetRunParam(QStringLiteral("B"), QStringLiteral("other")), QString());
    // A null value reads as the default.
    tdb.db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrKey, vhrValue) values (10099, 'c', null)"));
    common.ReloadRunParams();
    EXPECT_EQ(common.GetRunParam(QStringLiteral("C"), QStringLiteral("dc")), QStringLiteral("dc"));
}

TEST_F(CommonFixture, RunParamThatCannotBeStoredRaisesInsteadOfVanishing)
{
    // 19999 is the last id of the range; the highest plus one would be 20000, so a new name finds
    // no room.
    tdb.db->exec(QStringLiteral("insert into BasicData_SystemProfile (intID, vhrKey, vhrValue) values (19999, 'last', '1')"));
    common.ReloadRunParams();
    EXPECT_THROW(common.SetRunParam(QStringLiteral("NoRoom"), QString(), QStringLiteral("1")), Exception);
    // Nothing may be left half done: the name that found no id has no row either.
    EXPECT_FALSE(stored(QStringLiteral("noroom")).isValid());
    // An existing name is still updated in place.
    common.SetRunParam(QStringLiteral("Last"), QString(), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("last")).toString(), QStringLiteral("2"));

    // A database that refuses the write is reported too.
    tdb.db->exec(QStringLiteral("create trigger refuse before update on BasicData_SystemProfile begin select raise(abort, 'read-only'); end"));
    try {
        common.SetRunParam(QStringLiteral("Last"), QString(), QStringLiteral("3"));
        FAIL();
    } catch (const Exception &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("运行参数无法保存"))) << e.message().toStdString();
    }
    // The module must go on giving the value the database holds: had it taken over "3" before the
    // write was refused, the two would differ until the next reload.
    EXPECT_EQ(common.GetRunParam(QStringLiteral("Last"), QString()), QStringLiteral("2"));
}

TEST_F(CommonFixture, RunParamsReadOnWorkerThreadThroughItsOwnConnection)
{
    common.SetRunParam(QStringLiteral("Shared"), QString(), QStringLiteral("x"));
    common.ReloadRunParams();
    QString seen;
    // Qt allows a database connection to be used only in the thread that created it, so the worker
    // cannot read through the fixture's connection. `seen` is read after the join, which makes the
    // access ordered.
    std::thread worker([&] { seen = common.GetRunParam(QStringLiteral("Shared"), QString()); });
    worker.join();
    EXPECT_EQ(seen, QStringLiteral("x"));
}

TEST_F(CommonFixture, NextNotifyHandleIdStartsAtOne)
{
    EXPECT_EQ(common.NextNotifyHandleID(), 1);
    EXPECT_EQ(common.NextNotifyHandleID(), 2);
    // The row keeps the last number handed out, not the next one: after two calls it holds 2.
    EXPECT_EQ(stored(QStringLiteral("notifyhandlemaxid")).toString(), QStringLiteral("2"));
}

// ------------------------------------------------------------ extra pay modes

TEST_F(CommonFixture, SlotWithNameOnlyLoadsWithItsDefaults)
{
    // The slot number gives both numbers checked below: slot 3 becomes pay mode 20 + 3 = 23, and
    // without an index of its own it sorts at 10000 + 3 - 1 = 10002.
    common.SetRunParam(QStringLiteral("PayMode_Extra_3"), QString(), QStringLiteral("name=X"));
    common.LoadExtraPayModes();
    const MemTable &t = common.PayModeExtra();
    ASSERT_EQ(t.rowCount(), 1);
    auto v = [&](const char *f) { return t.valueAt(0, t.fieldIndex(QLatin1String(f))); };
    EXPECT_EQ(v("intPayMode").toInt(), 23);
    EXPECT_EQ(v("vhrName").toString(), QStringLiteral("X"));
    // A slot that names no flags is hidden, yet usable for sales, funds and refunds, and neither
    // applies before the discount nor counts as income.
    EXPECT_FALSE(v("bitShow").toBool());
    EXPECT_TRUE(v("bitCanSale").toBool());
    EXPECT_TRUE(v("bitCanFund").toBool());
    EXPECT_TRUE(v("bitCanBack").toBool());
    EXPECT_FALSE(v("bitBeforeDiscountPay").toBool());
    EXPECT_FALSE(v("bitIsIncome").toBool());
    EXPECT_EQ(v("intIndex").toInt(), 10002);
    EXPECT_EQ(common.ExtraPayModeName(23), QStringLiteral("X"));
    // A pay mode that is not loaded has an empty name; it is not an error.
    EXPECT_EQ(common.ExtraPayModeName(24), QString());
}

TEST_F(CommonFixture, SlotsWithoutNameAreSkippedAndMalformedFlagEndsTheLoad)
{
    // Each slot shows one case: 1 has no name and is skipped, 2 loads, 4 has a flag that is no
    // number and raises, and 5 is well formed but comes after the failure.
    common.SetRunParam(QStringLiteral("PayMode_Extra_1"), QString(), QStringLiteral("show=1"));
    common.SetRunParam(QStringLiteral("PayMode_Extra_2"), QString(), QStringLiteral("name=A;show=1;index=5"));
    common.SetRunParam(QStringLiteral("PayMode_Extra_4"), QString(), QStringLiteral("name=B;cansale=yes"));
    common.SetRunParam(QStringLiteral("PayMode_Extra_5"), QString(), QStringLiteral("name=C"));
    EXPECT_THROW(common.LoadExtraPayModes(), EConvertError);
    // The slot read before the failure stays loaded; neither the bad one nor the one after it
    // leaves a row.
    ASSERT_EQ(common.PayModeExtra().rowCount(), 1);
    EXPECT_EQ(common.ExtraPayModeName(22), QStringLiteral("A"));
}

TEST_F(CommonFixture, SaveWritesSlotsInKeyOrderAndReloadsTheSame)
{
    MemTable set;
    // Has to come before open(), and fixes the column order that the records below follow: mode,
    // name, show, sale, fund, back, index, then the two flags for before discount and income.
    Tdm_Common::DefinePayModeExtraFields(set);
    set.open();
    set.appendRecord({21, QStringLiteral("X"), true, true, true, true, 10000, false, false});
    set.appendRecord({25, QStringLiteral("支付宝"), false, true, false, true, 3, true, true});
    // Slot 7 is not in the set that is saved, so saving must leave its row alone.
    common.SetRunParam(QStringLiteral("PayMode_Extra_7"), QString(), QStringLiteral("name=Keep"));
    common.SaveExtraPayModes(&set);
    // Pay mode 21 goes back to slot 1. The text has its own key order, with the index last,
    // although the record holds it before the final two flags.
    EXPECT_EQ(stored(QStringLiteral("paymode_extra_1")).toString(),
              QStringLiteral("name=X;show=1;cansale=1;canfund=1;canback=1;bdpay=0;isincome=0;index=10000"));
    EXPECT_EQ(stored(QStringLiteral("paymode_extra_7")).toString(), QStringLiteral("name=Keep"));
    common.LoadExtraPayModes();
    EXPECT_EQ(common.PayModeExtra().rowCount(), 3);
    // Sorted by intIndex: 25 (3), 21 (10000), 27 (10006).
    const MemTable &t = common.PayModeExtra();
    EXPECT_EQ(t.valueAt(0, 0).toInt(), 25);
    EXPECT_EQ(t.valueAt(0, 1).toString(), QStringLiteral("支付宝"));
    EXPECT_EQ(t.valueAt(2, 0).toInt(), 27);
    // No set at all is accepted and changes nothing: the three modes stay.
    common.SaveExtraPayModes(nullptr);
    EXPECT_EQ(common.PayModeExtra().rowCount(), 3);
}

TEST_F(CommonFixture, ExtraPayModesXmlHasAttributesInOrder)
{
    // Flags left out here must still appear in the XML with their defaults: CanSale, CanFund and
    // CanBack as 1, IsIncome as 0.
    common.SetRunParam(QStringLiteral("PayMode_Extra_2"), QString(), QStringLiteral("name=微信;show=1;bdpay=1;index=7"));
    common.LoadExtraPayModes();
    const QString xml = common.ExtraPayModesToXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("GB2312")));
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<PayMode PayMode=\"22\" Name=\"微信\" Show=\"1\" CanSale=\"1\" CanFund=\"1\" CanBack=\"1\" Index=\"7\" BeforeDiscountPay=\"1\" IsIncome=\"0\"/>")))
        << xml.toStdString();
    // The text must also parse again, with its encoding declaration and the Chinese name in it.
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("Data"));
}

TEST_F(CommonFixture, ExtraPayModesXmlWhileMainThreadRebuilds)
{
    common.SetRunParam(QStringLiteral("PayMode_Extra_1"), QString(), QStringLiteral("name=A"));
    common.SetRunParam(QStringLiteral("PayMode_Extra_2"), QString(), QStringLiteral("name=B"));
    // Both are shared by the two threads, hence atomic; the reader cannot use the test's
    // assertions for control, so it counts and the main thread judges.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            const QString xml = common.ExtraPayModesToXml();
            // Checks one thing that every complete answer contains, even while the table behind it
            // is being rebuilt.
            if (!xml.contains(QStringLiteral("PayModeExtra")))
                ++bad;
        }
    });
    for (int i = 0; i < 200; ++i)
        common.LoadExtraPayModes();
    // Must be set before the join, since the reader loops until it sees it.
    stop = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

// --------------------------------------------------------------- business date

TEST_F(CommonFixture, BusinessDate)
{
    const QDate day(2024, 3, 5);
    // Mode 1 puts times before the switch on the previous day: with 06:00, 05:59:59 on 5 March
    // gives 4 March and 06:00 gives 5 March. Mode 2 puts times from the switch on into the next
    // day: with 22:00, 21:59:59 gives 5 March and 22:00 gives 6 March. A switch at midnight shifts
    // nothing, even in mode 2, where 23:00 would otherwise move on. Mode 3 shifts nothing either.
    struct Case
    {
        QTime switchAt;
        int mode;
        QTime at;
        int offset;
    } cases[] = {
        {QTime(0, 0), 1, QTime(0, 0), 0},     {QTime(0, 0), 1, QTime(23, 59, 59), 0},
        {QTime(0, 0), 2, QTime(23, 0), 0},    {QTime(6, 0), 1, QTime(5, 59, 59), -1},
        {QTime(6, 0), 1, QTime(6, 0), 0},     {QTime(6, 0), 1, QTime(2, 30), -1},
        {QTime(22, 0), 2, QTime(23, 0), 1},   {QTime(22, 0), 2, QTime(21, 59, 59), 0},
        {QTime(22, 0), 2, QTime(22, 0), 1},   {QTime(6, 0), 3, QTime(2, 0), 0},
    };
    for (const Case &c : cases) {
        common.DaySwitchTime = c.switchAt;
        common.BillDateCalcMode = c.mode;
        EXPECT_EQ(common.GetBusinessDate(QDateTime(day, c.at)), day.addDays(c.offset))
            << c.switchAt.toString().toStdString() << " mode " << c.mode << " " << c.at.toString().toStdString();
    }
    // Today's business date comes from the services' clock, not the computer's: 01:00 lies before
    // the 06:00 switch, so the day is still 4 March.
    system.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(1, 0)); };
    common.DaySwitchTime = QTime(6, 0);
    common.BillDateCalcMode = 1;
    EXPECT_EQ(common.GetBusinessToday(), QDate(2024, 3, 4));
}

// ---------------------------------------------------------------------- relays

TEST_F(CommonFixture, RelaysPassToTheSystemServicesAndStandAloneWithout)
{
    // A module built without services answers with empty texts and zeros, and its locking and
    // logging do nothing, so callers need not ask whether services are there.
    Tdm_Common alone;
    EXPECT_EQ(alone.GetSysInfo(QStringLiteral("ShopName")), QString());
    EXPECT_EQ(alone.GetCurrentStationID(), 0);
    EXPECT_EQ(alone.GetSerialNumber(), QString());
    EXPECT_NO_THROW(alone.AcquireDBLock(QStringLiteral("a")));
    EXPECT_NO_THROW(alone.LogText(QStringLiteral("nowhere")));
    EXPECT_EQ(common.GetSysInfo(QStringLiteral("ShopName")), QString());
    EXPECT_EQ(common.GetCurrentStationID(), 0);
    EXPECT_EQ(common.GetSerialNumber(), QStringLiteral("SN-1"));
    QStringList log;
    system.log = [&](const QString &t, int level) { log << QStringLiteral("%1:%2").arg(level).arg(t); };
    // LogText passes level 1 on its own; Log passes the level it is given.
    common.LogText(QStringLiteral("hello"));
    common.Log(QStringLiteral("always"), 2);
    EXPECT_EQ(log, (QStringList{QStringLiteral("1:hello"), QStringLiteral("2:always")}));
    // A number is read with the blanks around it ignored: " 3 " gives 3.
    QHash<QString, QString> info{{QStringLiteral("CurrentOptPersID"), QStringLiteral("12")},
                                 {QStringLiteral("CurrentStationID"), QStringLiteral(" 3 ")}};
    // Captures the table by reference, so the change further down reaches the module at its next
    // question; the module must not keep the earlier answer.
    system.sysInfo = [&](const QString &n) { return info.value(n); };
    EXPECT_EQ(common.GetCurrentOptPersID(), 12);
    EXPECT_EQ(common.GetCurrentStationID(), 3);
    info[QStringLiteral("CurrentOptPersID")] = QStringLiteral("abc");
    // An empty answer counts as 0, as the station number above shows, but a text that is no number
    // raises.
    EXPECT_THROW(common.GetCurrentOptPersID(), EConvertError);
    QStringList locks;
    system.acquire = [&](const QString &t) { locks << QStringLiteral("+") + t; };
    system.release = [&](const QString &t) { locks << QStringLiteral("-") + t; };
    common.AcquireDBLock(QStringLiteral("a"));
    common.ReleaseDBLock(QStringLiteral("a"));
    EXPECT_EQ(locks, (QStringList{QStringLiteral("+a"), QStringLiteral("-a")}));
}

// ------------------------------------------------------------------ connections

TEST_F(CommonFixture, ConnectionListClosesAndOpensTogether)
{
    // Asking for the shared connection opens it and puts it on the list, which is why the list has
    // two entries below after one more is registered.
    DbConnection &second = common.CommonConnection();
    EXPECT_TRUE(second.isOpen());
    DbConnection other(DbSettings{tdb.file}, QStringLiteral("other-conn"));
    common.RegisterConnection(&other);
    // A second registration and a null pointer are both ignored, so the size stays at 2.
    common.RegisterConnection(&other);
    common.RegisterConnection(nullptr);
    EXPECT_EQ(common.ConnectionList().size(), 2);
    common.OpenAllConnections();
    EXPECT_TRUE(other.isOpen());
    common.CloseAllConnections();
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(second.isOpen());
    common.OpenAllConnections();
    EXPECT_TRUE(second.isOpen());
    // The list holds pointers, and `other` is destroyed at the end of this test, before the
    // fixture's module; it must be off the list by then, and closing it is again the test's own
    // task.
    common.UnregisterConnection(&other);
    other.close();
}

TEST_F(CommonFixture, CheckDataBaseIsQuickCheck)
{
    EXPECT_TRUE(common.CheckDataBase());
    Tdm_Common unconnected;
    // Without a connection the check answers false; it does not raise.
    EXPECT_FALSE(unconnected.CheckDataBase());
}

// ------------------------------------------------------------- messages for later

TEST_F(CommonFixture, MessagesPostedWhileABoxIsOpenFollowInOrder)
{
    QStringList shown;
    bool nested = false;
    common.OnShowAsyncMessage = [&](const QString &text) {
        shown << text;
        if (text == QStringLiteral("first")) {
            // The box runs events while it waits for the user; posting now
            // must not open a second box over it.
            common.PostAsyncMessage(0, QStringLiteral("second"));
            common.PostAsyncMessage(0, QStringLiteral("third"));
            // As the box would, run events until the message timer those
            // posts armed has had its turn.
            EXPECT_TRUE(quellix::test::passTimersArmedSoFar());
            // More than one text at this point means that a second message was shown inside the
            // first call.
            nested = shown.size() > 1;
        }
    };
    common.PostAsyncMessage(0, QStringLiteral("first"));
    QElapsedTimer t;
    t.start();
    // The messages arrive through timers, so events must be run until all three are there; the
    // time limit turns a lost message into a failed comparison, not an endless wait.
    while (shown.size() < 3 && t.elapsed() < 15000)
        QCoreApplication::processEvents();
    EXPECT_FALSE(nested);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    // A message shown must also have left the queue.
    EXPECT_TRUE(common.AsyncMessages().isEmpty());
}

TEST_F(CommonFixture, MessagePostedFromWorkerIsShownOnMainThread)
{
    QStringList shown;
    QThread *shownOn = nullptr;
    common.OnShowAsyncMessage = [&](const QString &text) {
        shown << text;
        shownOn = QThread::currentThread();
    };
    std::thread worker([&] { common.PostAsyncMessage(0, QStringLiteral("通过微信发送信息给会员失败：x")); });
    // The worker has ended before any event is processed here, so the message must not depend on
    // the thread that posted it.
    worker.join();
    QElapsedTimer t;
    t.start();
    while (shown.isEmpty() && t.elapsed() < 15000)
        QCoreApplication::processEvents();
    EXPECT_EQ(shown.size(), 1);
    // The test body runs on the main thread, so equality here means the message was handed over
    // and not shown by the worker.
    EXPECT_EQ(shownOn, QThread::currentThread());
}

// ------------------------------------------------------------ member mobiles

namespace {

struct FakeRemote : ICommonRemoteCall
{
    QStringList calls;
    QHash<QString, QString> replies;
    // Raised instead of a reply when set (a server that cannot be reached).
    QString failure;
    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &) override
    {
        // Recorded before the failure is raised, so `calls` also contains requests that failed.
        calls << verb + QLatin1Char('|') + params;
        if (!failure.isEmpty())
            throw Exception(failure);
        return Tvx_XMLTools::ParseXml(replies.value(verb));
    }
};

// The dialogs and the mirror the collection asks, answered by the test.
struct ScriptedMobileSources : IMemberMobileSources
{
    int ensured = 0;
    std::optional<QList<std::pair<QString, QString>>> filtered;
    // Must be set before a test lets the module ask for a shop: calling an empty std::function
    // throws std::bad_function_call.
    std::function<std::optional<int>(const QStringList &, const QList<int> &)> selectShop;
    void EnsureLocalCopy() override { ++ensured; }
    std::optional<QList<std::pair<QString, QString>>> FilterMembers() override { return filtered; }
    std::optional<int> SelectShop(const QStringList &items, const QList<int> &shopIds) override
    {
        return selectShop(items, shopIds);
    }
};

// Each value in a record is written as field index, length, text: "0,11,13800000001;" is field 0
// with 11 characters.
const char *kMobiles =
    "<Data Succeed=\"true\" Cause=\"\"><RecordSet version=\"1.1\" Source=\"delphi-dataset\" Records=\"2\" Fields=\"1\">"
    "<Fields><Field Index=\"0\" Name=\"vhrMobilePhone\" Type=\"TStringField\"/></Fields>"
    "<Records><Record>0,11,13800000001;</Record><Record>0,11,13800000002;</Record></Records></RecordSet></Data>";

// The length counts characters, not bytes: "1,3,东门店;" is field 1 with three characters.
const char *kShops =
    "<Data Succeed=\"true\" Cause=\"\" IsHeadShop=\"1\"><RecordSet version=\"1.1\" Source=\"delphi-dataset\" Records=\"1\" Fields=\"2\">"
    "<Fields><Field Index=\"0\" Name=\"intShopID\" Type=\"TIntegerField\"/><Field Index=\"1\" Name=\"vhrShopName\" Type=\"TWideStringField\"/></Fields>"
    "<Records><Record>0,2,17;1,3,东门店;</Record></Records></RecordSet></Data>";

} // namespace

TEST_F(CommonFixture, MobileSourceTexts)
{
    int code = -1;
    QString text;
    // The first argument is a position counted from 0, the code is not: position 1 gives code 2
    // and the text marked ②.
    Tdm_Common::GetMobileSourceText(1, code, text);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(text, QStringLiteral("② 本店全部会员"));
    // A position outside the list must overwrite both results, which still hold the values of the
    // call before.
    Tdm_Common::GetMobileSourceText(7, code, text);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(text.isEmpty());
}

TEST_F(CommonFixture, AllMembersOfThisShopAreDownloaded)
{
    FakeRemote remote;
    remote.replies[QStringLiteral("shop_getmembermobilecodeset")] = QString::fromUtf8(kMobiles);
    ScriptedMobileSources sources;
    const auto list = common.CollectMemberMobiles(2, sources, remote);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QStringList{QStringLiteral("13800000001"), QStringLiteral("13800000002")}));
    // The whole list is compared: this source makes a single request and does not ask for the
    // chain's shops.
    EXPECT_EQ(remote.calls, QStringList{QStringLiteral("shop_getmembermobilecodeset|Mode=1")});
}

TEST_F(CommonFixture, ChainShopsOfferAllShopsThenTheChosenOne)
{
    FakeRemote remote;
    remote.replies[QStringLiteral("shop_getmembermobilecodeset")] = QString::fromUtf8(kMobiles);
    remote.replies[QStringLiteral("shop_getchainallshopintoset")] = QString::fromUtf8(kShops);
    ScriptedMobileSources sources;
    QStringList offered;
    sources.selectShop = [&](const QStringList &items, const QList<int> &ids) -> std::optional<int> {
        offered = items;
        // The ids run parallel to the texts offered, with the entry for all shops first, so
        // position 1 is shop 17.
        return ids.value(1);
    };
    const auto list = common.CollectMemberMobiles(3, sources, remote);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("全部店铺"), QStringLiteral("(17)东门店")}));
    // The shop chosen in the dialog, not its position, goes into the request.
    EXPECT_EQ(remote.calls.last(), QStringLiteral("shop_getmembermobilecodeset|Mode=2;ShopID=17"));

    // No choice gives no list at all, which the caller can tell apart from a list without numbers.
    sources.selectShop = [](const QStringList &, const QList<int> &) -> std::optional<int> { return std::nullopt; };
    EXPECT_FALSE(common.CollectMemberMobiles(3, sources, remote).has_value());
}

TEST_F(CommonFixture, ChainShopsRefusedForABranchAndFailedRepliesRaiseTheirCause)
{
    FakeRemote remote;
    remote.replies[QStringLiteral("shop_getchainallshopintoset")] =
        QStringLiteral("<Data Succeed=\"true\" Cause=\"\" IsHeadShop=\"0\"/>");
    remote.replies[QStringLiteral("shop_getmembermobilecodeset")] = QStringLiteral("<Data Succeed=\"false\" Cause=\"无权限\"/>");
    ScriptedMobileSources sources;
    try {
        // `selectShop` is left unset on purpose of this case: the refusal has to come before the
        // dialog is asked, or a different exception would end the test.
        common.CollectMemberMobiles(3, sources, remote);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("本店不是总店不能做提取连锁店号码的操作"));
    }
    try {
        common.CollectMemberMobiles(2, sources, remote);
        FAIL();
    } catch (const Exception &e) {
        // A reply marked as not succeeded raises with the server's own cause as its message,
        // unchanged.
        EXPECT_EQ(e.message(), QStringLiteral("无权限"));
    }
}

TEST_F(CommonFixture, FilteredMembersUseMobileElsePhoneAndAFailedRemoteRaises)
{
    ScriptedMobileSources sources;
    // The three pairs are the three cases: the mobile number wins over the phone, the phone stands
    // in for an empty mobile, and a member with neither is dropped. Blanks around a number are
    // removed.
    sources.filtered = QList<std::pair<QString, QString>>{
        {QStringLiteral(" 139 "), QStringLiteral("0571")}, {QString(), QStringLiteral(" 0571-1 ")}, {QString(), QString()}};
    FakeRemote remote;
    remote.failure = QStringLiteral("无法连接服务器");
    auto list = common.CollectMemberMobiles(1, sources, remote);
    list = common.CollectMemberMobiles(1, sources, remote);
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (QStringList{QStringLiteral("139"), QStringLiteral("0571-1")}));
    // Two collections ran, yet the local copy was made ready once: the module remembers that it
    // has been done.
    EXPECT_EQ(sources.ensured, 1);
    EXPECT_TRUE(remote.calls.isEmpty());
    // An unknown source gives an empty list, not a missing one. It also contacts no server, since
    // `remote` would raise at any call.
    EXPECT_TRUE(common.CollectMemberMobiles(9, sources, remote)->isEmpty());
    try {
        common.CollectMemberMobiles(2, sources, remote);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("无法连接服务器"));
    }
}

// ---------------------------------------------------------------- config.ini

#include "core/sys/IniFile.h"
#include "core/sys/TDBHelper.h"
#include "core/common/TDMSysWeb.h"

TEST(CommonConfig, UploadQueueSwitchAndProtectionPasswordFromConfigIni)
{
    const QString config = TDBHelper::GetConfigFileName();
    // The file is shared by the tests of this program, so it is removed before and after, to keep
    // values from one test out of another.
    QFile::remove(config);
    struct Case
    {
        const char *value;
        // Only "0" among these values switches the queue off; an empty text and one that is no
        // number leave it on.
        bool on;
    } cases[] = {{"0", false}, {"1", true}, {" 7 ", true}, {"", true}, {"abc", true}};
    for (const Case &c : cases) {
        IniFile(config).write(QStringLiteral("Online"), QStringLiteral("StartUploadQueue"), QString::fromUtf8(c.value));
        // The module reads the switch while it is constructed, so the file is written first and
        // each case needs a new module.
        Tdm_Common common;
        EXPECT_EQ(common.StartUploadQueue, c.on) << c.value;
    }
    {
        Tdm_Common common;
        common.SetOnlineProtectPwd(QStringLiteral("保护123"));
        const QString stored = *IniFile(config).value(QStringLiteral("SMS"), QStringLiteral("OnlineProtectPwd"));
        // The password must not stand in the file as plain text; the next check shows that it can
        // be decoded again.
        EXPECT_NE(stored, QStringLiteral("保护123"));
        EXPECT_EQ(TDMSysWeb::DecodeProtected(stored), QStringLiteral("保护123"));
    }
    // A new module has nothing in memory from the one that set the password, so what it returns
    // comes from the file.
    Tdm_Common reread;
    EXPECT_EQ(reread.GetOnlineProtectPwd(), QStringLiteral("保护123"));
    QFile::remove(config);
}

namespace {

// True while a caller could read or overwrite the module's secrets directly.
template <class T>
concept SecretsInPublicFields = requires(T t) { t.OnlineProtectPwd; } || requires(T t) { t.DBPassword; };

} // namespace

TEST(TdmCommonSecrets, AreReadThroughTheModuleOnly)
{
    // Naming a private member makes the requirement unsatisfied instead of stopping compilation,
    // so this is false for a private field and also for one that does not exist.
    EXPECT_FALSE(SecretsInPublicFields<Tdm_Common>);
    Tdm_Common common;
    EXPECT_EQ(common.GetDBPassword(), TDBHelper::GetDBPassword());
    EXPECT_FALSE(common.GetDBPassword().isEmpty());
}
