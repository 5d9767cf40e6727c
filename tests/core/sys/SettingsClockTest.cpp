/*
 * Checks how rows of BasicData_SystemProfile become typed settings, and how the business clock and
 * the business day are worked out. The settings tests write through the store, through the typed
 * setters of sys(), or as raw text with putRow, and then compare the row with what the getters and
 * the cached SettingFields give. The clock tests run the module on the pinned clock of SysHome, so
 * expected times are exact to the second. Switches and stored times are set first, then Start()
 * puts the business clock in place, and server times follow. TRunDateTime and BusinessDayRule are
 * also checked alone, with no database.
 */
#include "SysFixture.h"

#include "core/sys/BusinessDayRule.h"
#include "core/sys/IniFile.h"
#include "core/sys/TRunDateTime.h"
#include "tests/testmain/TestText.h"

#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

class SettingsTest : public SysHome
{
protected:
    TDM_Model_BasicData_SystemProfile &store() { return sys().SystemProfile(); }
    // Goes past the setters, so a test can store text they would not write. A replaced row also
    // takes the category 'System' and the key 'K', whatever it had before. Fields already cached
    // in SettingFields keep their value until the next connect.
    void putRow(int id, const QString &value)
    {
        sys().ADOConnSQL().exec(QStringLiteral("insert or replace into BasicData_SystemProfile (intID, vhrCategory, vhrKey, vhrValue) "
                                               "values (?, 'System', 'K', ?)"),
                                {id, value});
    }
};

} // namespace

TEST_F(SettingsTest, GetBoolKnowsOnlyZeroOneTAndTrue)
{
    // Each text is read with both defaults: a known text gives the same answer twice, an unknown
    // one gives back the default. So "True" is known but "true" is not, and "False" with a default
    // of true reads true.
    struct Case
    {
        const char *stored;
        bool withFalseDefault;
        bool withTrueDefault;
    } cases[] = {{"0", false, false}, {"1", true, true},    {"T", true, true},     {"True", true, true},
                 {"true", false, true}, {"-1", false, true}, {"False", false, true}, {"", false, true}};
    for (const auto &c : cases) {
        putRow(905, QString::fromUtf8(c.stored));
        EXPECT_EQ(store().GetBool(905, false), c.withFalseDefault) << c.stored;
        EXPECT_EQ(store().GetBool(905, true), c.withTrueDefault) << c.stored;
    }
}

TEST_F(SettingsTest, GetIntAndGetFloatFallBackOnMalformedText)
{
    // Digits followed by letters are no number: the result is the default -1, not 12. A leading
    // blank, as in the next row, does no harm.
    putRow(912, QStringLiteral("12ab"));
    EXPECT_EQ(store().GetInt(912, -1), -1);
    putRow(912, QStringLiteral(" 12"));
    EXPECT_EQ(store().GetInt(912, -1), 12);
    putRow(911, QString());
    EXPECT_EQ(store().GetFloat(911, 2.5), 2.5);
    putRow(911, QStringLiteral("1.25"));
    EXPECT_EQ(store().GetFloat(911, 0), 1.25);
    // A number with no row gives no text. QString counts null and empty as equal, so this does not
    // tell the two apart.
    EXPECT_EQ(store().GetValue(99999), QString());
}

TEST_F(SettingsTest, SetValueAppendsWithCategoryAndKeepsThemOnExistingRows)
{
    store().SetValue(8001, QStringLiteral("Business"), QStringLiteral("NewKey"), QStringLiteral("v1"));
    QSqlQuery q = sys().ADOConnSQL().query(QStringLiteral("select vhrCategory, vhrKey, vhrValue from BasicData_SystemProfile where intID=8001"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Business"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("NewKey"));
    // Lets go of the finished select, so that no open read statement stays on the connection while
    // SetValue writes.
    q = QSqlQuery();
    // Category and key differ from the first call on purpose: for a row that exists they are
    // ignored, and only the value changes from v1 to v2.
    store().SetValue(8001, QStringLiteral("Other"), QStringLiteral("OtherKey"), QStringLiteral("v2"));
    q = sys().ADOConnSQL().query(QStringLiteral("select vhrCategory, vhrKey, vhrValue from BasicData_SystemProfile where intID=8001"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Business"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("NewKey"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("v2"));
}

TEST_F(SettingsTest, TypedSettersUseTheRowEncodings)
{
    sys().SetRemindMinBalance(12.5);
    EXPECT_EQ(store().GetValue(911), QStringLiteral("12.5"));
    EXPECT_EQ(sys().GetRemindMinBalance(), -1);  // the reminder limit is not read back
    sys().SetDistMember(true);
    EXPECT_EQ(store().GetValue(906), QStringLiteral("1"));
    EXPECT_TRUE(sys().GetDistMember());
    sys().SetRemindMinTime(3);
    EXPECT_EQ(sys().GetRemindMinTime(), 3);
    // Nothing was written for this one, so -1 stands for "not set".
    EXPECT_EQ(sys().GetRemindNoSaleMinDay(), -1);
}

TEST_F(SettingsTest, DefCardEmpGainTypeStoredZeroReadsOne)
{
    putRow(916, QStringLiteral("0"));
    EXPECT_EQ(sys().GetDefCardEmpGainType(), 1);
    // The zero is changed on reading, not on writing: the row keeps "0" while the cached field,
    // like the getter, says 1.
    sys().SetDefCardEmpGainType(0);
    EXPECT_EQ(store().GetValue(916), QStringLiteral("0"));
    EXPECT_EQ(sys().SettingFields().DefCardEmpGainType, 1);
    sys().SetDefCardEmpGainType(2);
    EXPECT_EQ(sys().GetDefCardEmpGainType(), 2);
}

TEST_F(SettingsTest, CanNewAttendanceWrittenTrueIsStoredAsMinusOne)
{
    // True is written as -1 here, unlike row 906, where it is 1. GetBool would not know "-1" and
    // would return its default, so this setting needs a reading of its own.
    sys().SetCanNewAttendance(true);
    EXPECT_EQ(store().GetValue(917), QStringLiteral("-1"));
    EXPECT_TRUE(sys().GetCanNewAttendance());
    sys().SetCanNewAttendance(false);
    EXPECT_FALSE(sys().GetCanNewAttendance());
    putRow(917, QStringLiteral("FALSE"));
    EXPECT_FALSE(sys().GetCanNewAttendance());
}

TEST_F(SettingsTest, MalformedRowsFallBackAndDoNotStopTheConnection)
{
    sys();
    putRow(917, QStringLiteral("maybe"));
    putRow(918, QStringLiteral("abc"));
    // A digit three and a letter O: the whole text is refused, giving 30 and not 3.
    putRow(919, QStringLiteral("3O"));
    putRow(916, QStringLiteral("x"));
    // The cached fields are filled on connecting, so the rows written above take effect here. A
    // malformed row must cost no more than its own value: the connect still succeeds, and the log
    // names the row.
    ASSERT_TRUE(sys().Reconnect());
    EXPECT_TRUE(sys().SettingFields().CanNewAttendance);
    EXPECT_EQ(sys().SettingFields().BeforeMinuteCount, 15);
    EXPECT_EQ(sys().SettingFields().AfterMinuteCount, 30);
    EXPECT_EQ(sys().SettingFields().DefCardEmpGainType, 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("918 BeforeMinuteCount"))) << logText().toStdString();
}

TEST_F(SettingsTest, CachedSettingsAreReadOnEveryConnect)
{
    sys();
    putRow(925, QStringLiteral("1"));
    putRow(915, QStringLiteral("2"));
    // The row already says 1, but the field still holds what the first connect read.
    EXPECT_FALSE(sys().SettingFields().UseServiceTime);
    ASSERT_TRUE(sys().Reconnect());
    EXPECT_TRUE(sys().SettingFields().UseServiceTime);
    EXPECT_EQ(sys().SettingFields().MemberSaveMoneyPrintMode, 2);
}

TEST_F(SettingsTest, WagePeriodStartDayDefaultsToOneAndZeroIsStoredAsOne)
{
    EXPECT_EQ(sys().GetWagePeriodStartDay(), 1);
    // Zero is accepted, not refused: the call returns true and the row gets 1, the same day a
    // missing row stands for.
    EXPECT_TRUE(sys().SetWagePeriodStartDay(0));
    EXPECT_EQ(store().GetValue(103), QStringLiteral("1"));
    EXPECT_TRUE(sys().SetWagePeriodStartDay(15));
    EXPECT_EQ(sys().GetWagePeriodStartDay(), 15);
    QSqlQuery q = sys().ADOConnSQL().query(QStringLiteral("select vhrCategory from BasicData_SystemProfile where intID=103"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("Employee"));
}

TEST_F(SettingsTest, SmsSignIsTrimmedAndHandedOn)
{
    QString handed;
    // A connection to a lambda without a receiver runs at once inside the emitting call, so
    // `handed` is filled when the setter returns. It gets the trimmed text, not the one passed in.
    QObject::connect(&sys(), &TDMSys::SMSSignChanged, [&](const QString &s) { handed = s; });
    sys().SetSMSTogetherSign(QStringLiteral("  【美发】 "));
    EXPECT_EQ(sys().GetSMSTogetherSign(), QStringLiteral("【美发】"));
    EXPECT_EQ(handed, QStringLiteral("【美发】"));
}

// --- Business clock ----------------------------------------------------------

TEST(RunDateTimeTest, RunsFromItsBaseOnTheTick)
{
    qint64 tick = 0;
    TRunDateTime clock(QDateTime(QDate(2015, 12, 23), QTime(14, 0)), [&] { return tick; });
    tick = 5000;
    EXPECT_EQ(clock.GetNow(), QDateTime(QDate(2015, 12, 23), QTime(14, 0, 5)));
    // A new base counts from the tick of this moment, 5000. One more second gives 00:00:01;
    // counting on from the first tick would give 00:00:06.
    clock.SetBase(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    tick += 1000;
    EXPECT_EQ(clock.GetNow(), QDateTime(QDate(2016, 1, 1), QTime(0, 0, 1)));
}

TEST(RunDateTimeTest, StaysRightPastFortyNineDays)
{
    // A 32-bit millisecond tick wraps after 49.7 days and would jump back.
    qint64 tick = 0xFFFFF000LL;
    const QDateTime base(QDate(2015, 1, 1), QTime(0, 0));
    TRunDateTime clock(base, [&] { return tick; });
    // The tick starts 4096 ms below 2^32, so a 32-bit count would wrap within five seconds. The 60
    // days are 5,184,000,000 ms, which is why the product is made in 64 bits with 60LL.
    tick += 60LL * 24 * 3600 * 1000;
    EXPECT_EQ(clock.GetNow(), base.addDays(60));
}

TEST(BusinessDayRuleTest, BeginTimeAndModeDecideTheDay)
{
    const QDate d(2015, 12, 5);
    // Mode 1 gives the hours before the begin time to the day before: with 6:00, 05:59:59 on 5
    // December counts as the 4th. Mode 2 gives the hours from the begin time on to the next day:
    // 22:00 counts as the 6th. The begin time itself belongs to the later part. A begin at
    // midnight shifts nothing, even in mode 2 at 23:00, and neither does mode 3.
    struct Case
    {
        QTime begin;
        int mode;
        QTime at;
        int dayShift;
    } cases[] = {
        {QTime(6, 0), 1, QTime(5, 59, 59), -1}, {QTime(6, 0), 1, QTime(6, 0), 0},   {QTime(6, 0), 1, QTime(2, 30), -1},
        {QTime(6, 0), 2, QTime(5, 59, 59), 0},  {QTime(6, 0), 2, QTime(6, 0), 1},   {QTime(6, 0), 2, QTime(22, 0), 1},
        {QTime(0, 0), 1, QTime(0, 30), 0},      {QTime(0, 0), 2, QTime(23, 0), 0},  {QTime(6, 0), 3, QTime(2, 0), 0},
    };
    for (const auto &c : cases) {
        BusinessDayRule rule{c.begin, c.mode};
        EXPECT_EQ(rule.GetBusinessDate(QDateTime(d, c.at)), d.addDays(c.dayShift))
            << c.begin.toString().toStdString() << " mode " << c.mode << " at " << c.at.toString().toStdString();
    }
}

namespace {

class ClockTest : public SysHome
{
protected:
    // Sets the switch before Start() and collects messages from after it, so whatever Start()
    // itself shows is not counted. No server time is given here; the tests hand it over with
    // OnServerTime.
    void startWithServerTime(bool useServiceTime)
    {
        sys().SetUseServiceTime(useServiceTime);
        sys().Start();
        prompts.showMessage = [this](const QString &m) { m_messages << m; };
    }
    QStringList m_messages;
};

} // namespace

TEST_F(ClockTest, NowIsTheLocalClockBeforeStartAndTheBusinessClockAfter)
{
    EXPECT_EQ(sys().GetNow(), QDateTime(QDate(2015, 12, 23), QTime(14, 5, 9)));
    sys().Start();
    m_clock.advance(2000);
    EXPECT_EQ(sys().GetNow(), QDateTime(QDate(2015, 12, 23), QTime(14, 5, 11)));
    EXPECT_EQ(sys().LastNow(), sys().GetNow());
}

TEST_F(ClockTest, ServerTimeMovesTheClockWhenUseServiceTimeIsOn)
{
    startWithServerTime(true);
    // Two hours ahead is 16:05:09. The clock goes on from there with the tick, so one second later
    // it reads 16:05:10.
    const QDateTime ahead = m_clock.local->addSecs(7200);
    sys().OnServerTime(ahead);
    m_clock.advance(1000);
    EXPECT_EQ(sys().GetNow(), ahead.addSecs(1));
    // A message may come from a timer, so those already armed get their turn first; otherwise the
    // list could be empty just because it was looked at too early.
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ClockTest, SixHoursOffShowsTheMessageOncePerServerTime)
{
    startWithServerTime(false);
    // Seven hours is past the limit of six. The wait catches the first message, and the timers
    // passed after it would bring a second one if there were any.
    sys().OnServerTime(m_clock.local->addSecs(7 * 3600));
    ASSERT_TRUE(waitFor([&] { return !m_messages.isEmpty(); }));
    ASSERT_TRUE(passTimersArmedSoFar());
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0], QStringLiteral("您系统时间与标准时间有6小时以上的差距，请检查和调整您的系统时间，否则可能导致统计上的问题"));
    // The clock itself keeps the local time.
    EXPECT_EQ(sys().GetNow(), *m_clock.local);
    // Exactly six hours off adds no message.
    sys().OnServerTime(m_clock.local->addSecs(6 * 3600));
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_EQ(m_messages.size(), 1);
}

TEST_F(ClockTest, DifferenceCheckCanBeSwitchedOff)
{
    startWithServerTime(false);
    FakeCommonServices common;
    // Answers "0" for the one switch under test and an empty text for any other name, without
    // regard to the default passed in.
    common.runParam = [](const QString &name, const QString &) {
        return name == QLatin1String("AutoCheckLocalTimeDiff") ? QStringLiteral("0") : QString();
    };
    sys().AttachCommonServices(common, common);
    // Nine hours, this time behind the local clock, is a larger gap than the seven that bring the
    // message in the test above.
    sys().OnServerTime(m_clock.local->addSecs(-9 * 3600));
    ASSERT_TRUE(passTimersArmedSoFar());
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(ClockTest, ServerTimeReceivedBeforeStartIsTheFirstBase)
{
    sys().SetUseServiceTime(true);
    const QDateTime server(QDate(2016, 2, 1), QTime(9, 0));
    // Has to be in place before Start(): the clock then begins at the server's time and not at the
    // pinned 14:05:09. No tick passes, so the two are equal to the second.
    prompts.serverTime = [server] { return std::optional<QDateTime>(server); };
    sys().Start();
    EXPECT_EQ(sys().GetNow(), server);
}

TEST_F(ClockTest, BusinessDateFollowsTheRule)
{
    sys().Start();
    // The pinned time 14:05:09 lies before 15:00, so in mode 1 it still belongs to the 22nd. With
    // a begin at midnight the same moment counts as the 23rd.
    sys().SetBusinessDayRule({QTime(15, 0), 1});
    EXPECT_EQ(sys().GetBusinessDate(), QDate(2015, 12, 22));
    sys().SetBusinessDayRule({QTime(0, 0), 1});
    EXPECT_EQ(sys().GetBusinessDate(), QDate(2015, 12, 23));
}

TEST_F(ClockTest, LastSysteTimeNeverMovesBack)
{
    sys().SetLastSysteTime(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    sys().Start();
    // Saving keeps the later of the stored time and the clock: 2016 stays although the clock says
    // 2015.
    sys().SaveLastSysteTime();
    EXPECT_EQ(sys().GetLastSysteTime(), QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    // The setter has no such guard and can put the time back. From the earlier time, saving moves
    // forward to the clock.
    sys().SetLastSysteTime(QDateTime(QDate(2015, 1, 1), QTime(0, 0)));
    sys().SaveLastSysteTime();
    EXPECT_EQ(sys().GetLastSysteTime(), QDateTime(QDate(2015, 12, 23), QTime(14, 5, 9)));
    EXPECT_EQ(*IniFile(configFile()).value(QStringLiteral("System"), QStringLiteral("LastSysteTime")),
              QStringLiteral("2015-12-23 14:05:09"));
}

TEST_F(ClockTest, ClockTurnedBackIsRefusedWhenTheMachineSaysSo)
{
    sys().SetLessLastSysteTime(1);
    sys().SetLastSysteTime(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    sys().Start();
    bool ended = false;
    prompts.terminate = [&] { ended = true; };
    prompts.showMessage = [this](const QString &m) { m_messages << m; };
    EXPECT_FALSE(sys().CheckClockNotTurnedBack());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("系统时间不能小于最后使用时间")});
    // The refusal is returned at once, while the program's end comes later from the event loop.
    // The wait below lets it come while `ended` still exists, as the callback writes to that local
    // variable.
    EXPECT_FALSE(ended);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, 15000));
}

TEST_F(ClockTest, MissingLastSysteTimeNeverRefuses)
{
    sys().SetLessLastSysteTime(1);
    sys().Start();
    prompts.showMessage = [this](const QString &m) { m_messages << m; };
    EXPECT_TRUE(sys().CheckClockNotTurnedBack());
    EXPECT_TRUE(m_messages.isEmpty());
    // With no stored time there is nothing to compare with, so the check passes; afterwards the
    // current time is on record.
    EXPECT_EQ(sys().GetLastSysteTime(), *m_clock.local);
}

TEST_F(ClockTest, TurnedBackClockPassesWhenTheSwitchIsOff)
{
    sys().SetLastSysteTime(QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
    sys().Start();
    EXPECT_TRUE(sys().CheckClockNotTurnedBack());
    // Passing does not overwrite the later time with the clock's earlier one.
    EXPECT_EQ(sys().GetLastSysteTime(), QDateTime(QDate(2016, 1, 1), QTime(0, 0)));
}
