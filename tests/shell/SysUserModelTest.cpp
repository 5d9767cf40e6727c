// The users' data module on its own: a user and his rights are saved
// together or not at all, and the password check never hides a database
// failure.
#include "ShellFixture.h"

#include "core/tools/Exceptions.h"

namespace quellix::test {

namespace {
// Makes every write of right 999 fail, as a full disk or a locked file would.
void failRight999(DbConnection &db)
{
    db.exec(QStringLiteral("create trigger fail999 before insert on BasicData_UserPurview when new.intPurviewID=999 "
                           "begin select raise(abort, 'disk full'); end"));
}

TDM_Model_SysUser::UserRecord record(const QString &code, const QString &name)
{
    TDM_Model_SysUser::UserRecord r;
    r.code = code;
    r.name = name;
    return r;
}
} // namespace

TEST_F(ShellHome, NewUserIsSavedWithHisRights)
{
    const int id = sysUser->AddUser(record(QStringLiteral("501"), QStringLiteral("乙")), QStringLiteral("pw"),
                                    QString(), {{102, true}, {103, false}});
    EXPECT_EQ(rightRow(102, id), (QVariantList{1, 1, 0}));
    EXPECT_EQ(rightRow(103, id), (QVariantList{0, 0, 1}));
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(id), QStringLiteral("pw")));
    EXPECT_TRUE(sysUser->CodeTaken(QStringLiteral("501"), 0));
    EXPECT_FALSE(sysUser->CodeTaken(QStringLiteral("501"), id));
}

TEST_F(ShellHome, FailedRightLeavesNoHalfSavedUser)
{
    failRight999(db());
    const int before = db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt();
    EXPECT_THROW(sysUser->AddUser(record(QStringLiteral("502"), QStringLiteral("丙")), QString(), QString(),
                                  {{102, true}, {999, true}}),
                 Exception);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_SysUser")).toInt(), before);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intPurviewID=102 "
                                         "and intUserID not in (select intID from BasicData_SysUser)")).toInt(),
              0);

    const int user = addUser(QStringLiteral("丁"), QStringLiteral("pw"));
    setRight(102, user, 1, 0, 0);
    EXPECT_THROW(sysUser->UpdateUser(user, record(QStringLiteral("503"), QStringLiteral("丁二")), QStringLiteral("new"),
                                     QString(), {{102, false}, {999, true}}),
                 Exception);
    // Name, password and the read-only right are as they were.
    EXPECT_EQ(sysUser->LoadUser(user)->name, QStringLiteral("丁"));
    EXPECT_TRUE(sys->CheckUserPassword(QString::number(user), QStringLiteral("pw")));
    EXPECT_EQ(rightRow(102, user), (QVariantList{1, 0, 0}));
}

TEST_F(ShellHome, PasswordCheckRaisesWhenTheDatabaseFails)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    db().exec(QStringLiteral("alter table BasicData_SysUser rename to BasicData_SysUser_gone"));
    EXPECT_THROW(sys->CheckUserPassword(QString::number(user), QStringLiteral("pw")), Exception);
}

} // namespace quellix::test
