/*
 * Checks what reaches the log, how the database lock counts and hands over, and how rights and
 * passwords are read from the user tables. The fixture-based tests set config.ini or insert rows
 * first, then ask the sys() object and compare its answer, the log text or the stored column. Most
 * lock tests need no home: they build a bare DbLock and collect its lines through a lambda.
 * Settings have to be in place before the call that depends on them, and a user must be logged on
 * before a question about the current user means anything.
 */
#include "SysFixture.h"

#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/sys/IniFile.h"
#include "core/data/MemTable.h"
#include "core/tools/Exceptions.h"
#include "tests/testmain/ThreadState.h"

#include <QRegularExpression>
#include <stdexcept>

#include <QSqlQuery>
#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quellix;
using namespace quellix::test;

namespace {

class LogTest : public SysHome
{
};

} // namespace

TEST_F(LogTest, LineIsTheBusinessTimeThenTheTextInGbk)
{
    // Written before the first sys() call, so the object starts with logging already on.
    setConfig("[Log]\r\nIsLog=1\r\n");
    sys().Start();
    QFile::remove(logFile());
    // Start() may have logged lines of its own, which go with the removed file. A handle still
    // open on a deleted file would take the next line with it, so the handles are closed before
    // writing again.
    TLog::CloseAll();
    sys().WriteLog(QStringLiteral("*初始化完成*"));
    // The whole file is compared byte for byte: a second line, UTF-8 text or a bare line feed
    // would fail. The stamp is a constant, so it has to come from the business time and not from
    // the machine's clock.
    EXPECT_EQ(readBytes(logFile()), GbkCodec::encode(QStringLiteral("15-12-23 14:05:09 *初始化完成*\r\n")));
}

TEST_F(LogTest, WithLoggingOffOnlyLevelTwoIsWritten)
{
    setConfig("[Log]\r\nIsLog=0\r\n");
    sys();
    QFile::remove(logFile());
    TLog::CloseAll();
    sys().WriteLog(QStringLiteral("level one"), 1);
    sys().WriteLog(QStringLiteral("level two"), 2);
    const QString log = logText();
    EXPECT_FALSE(log.contains(QStringLiteral("level one")));
    EXPECT_TRUE(log.contains(QStringLiteral("level two")));
    // The name is empty while logging is off, although the level two line above did reach the
    // file. An empty name therefore does not mean that nothing is written.
    EXPECT_EQ(sys().GetLogFileName(), QString());
    // Switching it on takes effect at once.
    IniFile(configFile()).write(QStringLiteral("Log"), QStringLiteral("IsLog"), QStringLiteral("1"));
    // The setting was changed through a separate IniFile while sys() stayed alive, so this line
    // arrives only if the switch is not kept from the start.
    sys().WriteLog(QStringLiteral("level one again"), 1);
    EXPECT_TRUE(logText().contains(QStringLiteral("level one again")));
}

TEST_F(LogTest, UnwritableLogLosesTheLineSilently)
{
    // The first path lies in a folder that does not exist, the second is nothing but blanks. The
    // test passes by neither call raising, since a lost log line must not stop the work that wrote
    // it.
    TLog::WriteLog(m_home + QStringLiteral("no/such/folder/Log.txt"), QStringLiteral("x"));
    TLog::WriteLog(QStringLiteral("   "), QStringLiteral("x"));
    SUCCEED();
}

TEST_F(LogTest, UncaughtExceptionIsLoggedWithItsClassAndShown)
{
    setConfig("[Log]\r\nIsLog=1\r\n");
    QString shown;
    // Replaces the prompt before the fault is raised, so the text for the user lands in a variable
    // and can be compared.
    prompts.showMessage = [&](const QString &m) { shown = m; };
    sys().AppException(QStringLiteral("EConvertError"), QStringLiteral("'x' is not a valid integer value"));
    EXPECT_EQ(shown, QStringLiteral("'x' is not a valid integer value"));
    EXPECT_TRUE(logText().contains(QStringLiteral("未处理异常：[EConvertError] 'x' is not a valid integer value")));
}

// A handler that lets an exception escape shows the system's own texts as
// they are, but never the English of a fault inside the program: that goes
// to the log, always, and the user reads a notice in the system's words.
TEST_F(LogTest, AProgramFaultReachesTheUserInTheSystemsWordsAndTheLogInFull)
{
    // With logging off an ordinary level one line would be dropped, so finding the fault in the
    // log shows that it gets there regardless of the switch.
    setConfig("[Log]\r\nIsLog=0\r\n");
    QString shown;
    prompts.showMessage = [&](const QString &m) { shown = m; };
    // The table is open and has one field, so the first case fails on the unknown field name and
    // not on a closed data set.
    MemTable empty;
    empty.setFields({{QStringLiteral("vhrName"), FieldType::String}});
    empty.open();
    struct Case
    {
        const char *name;
        std::function<void()> raise;
        QString shown;
        // Left empty where the log is not checked, as for the system's own text.
        QString logged;
    };
    const Case cases[] = {
        {"a field the code misspelt", [&] { empty.asInteger(QStringLiteral("intMemberID")); }, ProgramError::Notice(),
         QStringLiteral("Field 'intMemberID' not found")},
        {"a data set used closed", [] { MemTable closed; closed.first(); }, ProgramError::Notice(),
         QStringLiteral("closed dataset")},
        {"a library's exception", [] { throw std::out_of_range("vector::_M_range_check"); }, ProgramError::Notice(),
         QStringLiteral("vector::_M_range_check")},
        {"the system's own text", [] { throw Exception(QStringLiteral("卡内余额不足")); }, QStringLiteral("卡内余额不足"),
         QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        try {
            c.raise();
            ADD_FAILURE() << "nothing was raised";
        } catch (const std::exception &e) {
            // Everything arrives here as std::exception, so AppException has just the object's
            // dynamic type to tell the system's own Exception from a program fault.
            sys().AppException(e);
        }
        EXPECT_EQ(shown, c.shown);
        // Three Latin letters in a row count as leaked English. The comparison above takes its
        // expected text from Notice() itself and would accept an English notice; this check would
        // not.
        static const QRegularExpression latin(QStringLiteral("[A-Za-z]{3,}"));
        EXPECT_FALSE(shown.contains(latin)) << shown.toStdString();
        if (!c.logged.isEmpty())
            EXPECT_TRUE(logText().contains(c.logged)) << logText().toStdString();
    }
}

// --- Database lock -----------------------------------------------------------

TEST(DbLockTest, AcquireAndReleaseAreLoggedWithTheirNumber)
{
    QStringList lines;
    DbLock lock([&](const QString &l) { lines << l; });
    {
        // The inner block ends the guard's life, and its destructor writes the release line before
        // the list is compared.
        DbLockGuard guard(lock, QStringLiteral("压缩数据库"));
    }
    EXPECT_EQ(lines, (QStringList{QStringLiteral("DataBase Acquire (1) [压缩数据库]"), QStringLiteral("DataBase Release (1) [压缩数据库]")}));
}

TEST(DbLockTest, NestedAcquireLogsTheErrorAndDoesNotDeadlock)
{
    QStringList lines;
    DbLock lock([&](const QString &l) { lines << l; });
    lock.Acquire(QStringLiteral("a"));
    // The same thread takes the lock a second time: the error line is logged, yet the acquire goes
    // through and gets number 2.
    lock.Acquire(QStringLiteral("b"));
    lock.Release(QStringLiteral("b"));
    lock.Release(QStringLiteral("a"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("DataBase Acquire (1) [a]"), QStringLiteral("DataBase Access Lock Error"),
                                  QStringLiteral("DataBase Acquire (2) [b]"), QStringLiteral("DataBase Release (2) [b]"),
                                  QStringLiteral("DataBase Release (2) [a]")}));
    // The number counts acquires and does not go down on release. That is why releasing "a", which
    // was acquired as 1, is logged with 2, and why the counter still reads 2 once the lock is
    // free.
    EXPECT_EQ(lock.counter(), 2);
}

TEST(DbLockTest, ASecondThreadWaitsUntilEveryAcquireIsReleased)
{
    DbLock lock;
    std::atomic<bool> entered{false};
    std::atomic<pid_t> otherId{0};
    lock.Acquire(QStringLiteral("outer"));
    lock.Acquire(QStringLiteral("inner"));
    std::thread other([&] {
        // Stored before the acquire, so the main thread can watch this one while it is blocked.
        otherId = test::currentThreadId();
        lock.Acquire(QStringLiteral("other"));
        entered = true;
        lock.Release(QStringLiteral("other"));
    });
    // Asleep in its acquire; a release that let go of the lock would wake it
    // before returning.
    ASSERT_TRUE(QTest::qWaitFor([&] { return test::threadSleeps(otherId); }, 15000));
    lock.Release(QStringLiteral("inner"));
    EXPECT_TRUE(test::threadSleeps(otherId));
    EXPECT_FALSE(entered.load());
    lock.Release(QStringLiteral("outer"));
    other.join();
    EXPECT_TRUE(entered.load());
    // One each for outer, inner and other; the releases in between took nothing off.
    EXPECT_EQ(lock.counter(), 3);
}

TEST(DbLockTest, ReleaseWithoutAcquireChangesNothing)
{
    QStringList lines;
    DbLock lock([&](const QString &l) { lines << l; });
    lock.Release(QStringLiteral("stray"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("DataBase Access Lock Error")});
    lock.Acquire(QStringLiteral("a"));
    std::thread other([&] { lock.Release(QStringLiteral("not mine")); });
    // Joined first, so the foreign release is over when held() is asked and the lock must still
    // belong to this thread.
    other.join();
    EXPECT_TRUE(lock.held());
    lock.Release(QStringLiteral("a"));
    EXPECT_FALSE(lock.held());
}

TEST_F(LogTest, LockTrafficGoesToTheLog)
{
    setConfig("[Log]\r\nIsLog=1\r\n");
    sys().AcquireDBLock(QStringLiteral("前台收银 保存结算明细设置账单已结"));
    sys().ReleaseDBLock(QStringLiteral("前台收银 保存结算明细设置账单已结"));
    // The 1 also shows that creating sys() took no numbered acquire before this one.
    EXPECT_TRUE(logText().contains(QStringLiteral("DataBase Release (1) [前台收银 保存结算明细设置账单已结]")));
}

// --- Rights and users ----------------------------------------------------------

namespace {

class RightsTest : public SysHome
{
protected:
    // Stores the password exactly as given, so a test can plant a plain text, a ready hash or an
    // empty one.
    void addUser(int id, const QString &name, const QString &password, int stopped = 0)
    {
        sys().ADOConnSQL().exec(QStringLiteral("insert into BasicData_SysUser (intID, vhrCode, vhrName, vhrPassword, bitIsStoped) values (?, ?, ?, ?, ?)"),
                                {id, QString::number(id), name, password, stopped});
    }
    // The refusal comes before the write flag in the arguments but after it in the statement, so
    // the bound list swaps them. Reading is set to 1 in each row: 0, 0 therefore means read only.
    void addRight(int function, int user, int refuse, int write)
    {
        sys().ADOConnSQL().exec(QStringLiteral("insert into BasicData_UserPurview (intPurviewID, intUserID, bitRead, bitWrite, bitRefuse) values (?, ?, 1, ?, ?)"),
                                {function, user, write, refuse});
    }
    QString storedPassword(int id)
    {
        return sys().ADOConnSQL().scalar(QStringLiteral("select vhrPassword from BasicData_SysUser where intID=?"), {id}).toString();
    }
};

} // namespace

TEST_F(RightsTest, RowsGiveTheLevels)
{
    addRight(301, 5, 0, 1);
    addRight(302, 5, 0, 0);
    // Refused and writable at once: the refusal has to win.
    addRight(303, 5, 1, 1);
    struct Case
    {
        const char *function;
        const char *user;
        TPurviewLevel expected;
    } cases[] = {
        {"301", "5", plFull}, {"302", "5", plReadOnly}, {"303", "5", plRefuse}, {"304", "5", plRefuse},
        {"429", "5", plFull}, {"430", "77", plFull},    {"721", "5", plFull},   {"901", "5", plFull}, {"902", "5", plFull},
        {"", "5", plRefuse},  {"301", " ", plRefuse},   {"301", "5 or 1=1", plRefuse}, {"abc", "5", plRefuse},
    };
    // Function 304 has no row and is refused, while 429, 430, 721, 901 and 902 have none either
    // and are still full. Blank or non-numeric input, such as "5 or 1=1", is answered with a
    // refusal and not with an exception.
    for (const auto &c : cases)
        EXPECT_EQ(sys().CheckPurview(QString::fromLatin1(c.function), QString::fromLatin1(c.user)), c.expected)
            << c.function << "/" << c.user;
}

TEST_F(RightsTest, NeedPurviewRaisesOnlyWhenRefused)
{
    addRight(301, 5, 0, 0);
    sys().User().LogOn({QStringLiteral("5"), {}, {}, {}, {}, {}});
    EXPECT_EQ(sys().GetPurview(301), plReadOnly);
    EXPECT_NO_THROW(sys().NeedPurview(301));
    try {
        // User 5 has no row for 305, which counts as refused; the read-only right on 301 was
        // enough to pass.
        sys().NeedPurview(305);
        FAIL() << "refused right must raise";
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("没有操作权限"));
    }
    EXPECT_FALSE(sys().IsSystemAdmin());
    sys().User().LogOn({QStringLiteral("11"), {}, {}, {}, {}, {}});
    EXPECT_TRUE(sys().IsSystemAdmin());
}

TEST_F(RightsTest, AbsentUserIsRefusedEvenWithAnEmptyPassword)
{
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("42"), QString()));
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("42 or 1=1"), QString()));
    addUser(42, QStringLiteral("收银"), QString());
    // An empty stored password confirms nothing, not even an empty one typed.
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("42"), QString()));
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("42"), QStringLiteral("x")));
    // No password stays no password.
    EXPECT_EQ(storedPassword(42), QString());
}

TEST_F(RightsTest, UnreadableUserTableRaisesInsteadOfReadingAsAWrongPassword)
{
    addUser(42, QStringLiteral("收银"), QStringLiteral("x"));
    // Renaming the table makes the query itself fail, which must stay distinguishable from the
    // false of a wrong password.
    sys().ADOConnSQL().exec(QStringLiteral("alter table BasicData_SysUser rename to BasicData_SysUser_gone"));
    EXPECT_THROW(sys().CheckUserPassword(QStringLiteral("42"), QStringLiteral("x")), DbError);
    // The failures a caller is answered for anyway still leave their reason in the log.
    sys().User().LogOn({QStringLiteral("42"), {}, {}, {}, {}, {}});
    EXPECT_FALSE(sys().GetUserShowCost());
    EXPECT_TRUE(logText().contains(QStringLiteral("读取用户成本权限失败"))) << qPrintable(logText());
    sys().ADOConnSQL().exec(QStringLiteral("alter table BasicData_SysUser_gone rename to BasicData_SysUser"));
}

TEST_F(RightsTest, PlainPasswordIsHashedAtItsFirstGoodLogIn)
{
    addUser(5, QStringLiteral("店长"), QStringLiteral("Abc123"));
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("5"), QStringLiteral("abc123")));
    // A failed try leaves the plain text in place; the hash replaces it after the right password
    // is given.
    EXPECT_EQ(storedPassword(5), QStringLiteral("Abc123"));
    EXPECT_TRUE(sys().CheckUserPassword(QStringLiteral("5"), QStringLiteral("Abc123")));
    const QString stored = storedPassword(5);
    EXPECT_TRUE(stored.startsWith(QLatin1String("$argon2id$"))) << stored.toStdString();
    EXPECT_TRUE(sys().CheckUserPassword(QStringLiteral("5"), QStringLiteral("Abc123")));
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("5"), QStringLiteral("Abc1234")));
    // Typing the stored hash must not log anyone in, so a hashed column may not be compared as
    // plain text.
    EXPECT_FALSE(sys().CheckUserPassword(QStringLiteral("5"), stored));
    EXPECT_FALSE(logText().contains(QStringLiteral("Abc123")));
}

TEST_F(RightsTest, MakePasswordHashKeepsNoPasswordEmpty)
{
    EXPECT_EQ(TDMSys::MakePasswordHash(QString()), QString());
    const QString hash = TDMSys::MakePasswordHash(QStringLiteral("密码1"));
    EXPECT_TRUE(TDMSys::IsPasswordHash(hash));
    addUser(6, QStringLiteral("u"), hash);
    EXPECT_TRUE(sys().CheckUserPassword(QStringLiteral("6"), QStringLiteral("密码1")));
}

TEST_F(RightsTest, SingleUserWithoutPasswordMaySkipLogIn)
{
    addUser(1, QStringLiteral("只有我"), QString());
    // Stopped, so it does not count and user 1 is still the single one. The active user 3 added
    // below makes two, and the answer turns empty.
    addUser(2, QStringLiteral("停用"), QString(), 1);
    EXPECT_EQ(sys().GetSingleUserNoPassword(), QStringLiteral("只有我"));
    addUser(3, QStringLiteral("第二个"), QString());
    EXPECT_EQ(sys().GetSingleUserNoPassword(), QString());
}

TEST_F(RightsTest, SingleUserWithPasswordMustLogIn)
{
    addUser(1, QStringLiteral("只有我"), QStringLiteral("p"));
    EXPECT_EQ(sys().GetSingleUserNoPassword(), QString());
}

TEST_F(RightsTest, LogOffAndShowCostReadTheCurrentUser)
{
    addUser(5, QStringLiteral("店长"), QString());
    sys().ADOConnSQL().exec(QStringLiteral("update BasicData_SysUser set bitShowCost=1, vhrUserState='登陆' where intID=5"));
    // Nobody is logged on yet, so the answer is false although user 5 already has the right.
    EXPECT_FALSE(sys().GetUserShowCost());
    sys().User().LogOn({QStringLiteral("5"), {}, {}, {}, {}, {}});
    EXPECT_TRUE(sys().GetUserShowCost());
    // Works on the current user, so it has to come after the LogOn; the state is read back from
    // the table, not from memory.
    sys().SetUserLoggedOff();
    EXPECT_EQ(sys().ADOConnSQL().scalar(QStringLiteral("select vhrUserState from BasicData_SysUser where intID=5")).toString(),
              QStringLiteral("未登陆"));
}
