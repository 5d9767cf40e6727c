#include "ShellFixture.h"

#include "FunctionCatalog.h"
#include "ShellFunctions.h"
#include "TfrmSysUser.h"

#include <QMenu>
#include <QPushButton>

namespace quellix::test {

namespace {
struct RightCase
{
    const char *name;
    int read, write, refuse;   // -1: no row
    bool runs;
    bool readOnly;
};
} // namespace

class DispatcherRights : public ShellHome, public ::testing::WithParamInterface<RightCase>
{
};

TEST_P(DispatcherRights, LevelDecidesWhetherAndHowTheFormOpens)
{
    const RightCase c = GetParam();
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    if (c.read >= 0)
        setRight(102, user, c.read, c.write, c.refuse);
    int calls = 0;
    bool readOnly = false;
    systemWin->RegisterFunction(102, [&](FunctionCall &call) {
        ++calls;
        readOnly = call.readOnly;
        return true;
    });
    QString message;
    EXPECT_EQ(systemWin->RunFunction(102, message), c.runs);
    EXPECT_EQ(calls, c.runs ? 1 : 0);
    EXPECT_EQ(readOnly, c.readOnly);
    EXPECT_EQ(message, c.runs ? QString() : QStringLiteral("没有操作权限"));
}

INSTANTIATE_TEST_SUITE_P(Matrix, DispatcherRights,
                         ::testing::Values(RightCase{"NoRow", -1, 0, 0, false, false},
                                           RightCase{"Refused", 1, 1, 1, false, false},
                                           RightCase{"Full", 1, 1, 0, true, false},
                                           RightCase{"ReadOnly", 1, 0, 0, true, true},
                                           RightCase{"NothingSet", 0, 0, 0, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ShellHome, FreeFunctionRunsWithoutRightRow)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    bool ran = false;
    systemWin->RegisterFunction(901, [&](FunctionCall &) { return ran = true; });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(901, message));
    EXPECT_TRUE(ran);
}

TEST_F(ShellHome, MenuFunctionWithoutFormSaysNotYetProvided)
{
    logInAs(11);
    QString message;
    EXPECT_FALSE(systemWin->RunFunction(102, message));
    EXPECT_EQ(message, QStringLiteral("功能尚未提供"));
}

TEST_F(ShellHome, NumberWithoutCaseRunsNothing)
{
    logInAs(11);
    setRight(999, 11, 1, 1, 0);
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(999, message));
    EXPECT_TRUE(message.isEmpty());
}

TEST_F(ShellHome, NewCashierUsesRight501UnlessItsOwnRightIsOn)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    setRight(501, user, 1, 1, 0);
    systemWin->RegisterFunction(508, [](FunctionCall &) { return true; });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(508, message));
    sys->SystemProfile().SetBool(211, QStringLiteral("Sale"), QStringLiteral("NewSalePurviewEnabled"), true);
    EXPECT_FALSE(systemWin->RunFunction(508, message));
    EXPECT_EQ(message, QStringLiteral("没有操作权限"));
}

TEST_F(ShellHome, RecalculationFollowsTheFunctionAndTheCashier)
{
    logInAs(11);
    for (int id : {301, 302, 208, 102})
        systemWin->RegisterFunction(id, [](FunctionCall &) { return true; });
    QString message;
    systemWin->RunFunction(301, message);
    systemWin->RunFunction(102, message);
    EXPECT_EQ(queueRuns, QList<int>{1});
    // Started from inside the new-style cashier, 302 does not recalculate.
    systemWin->RegisterFunction(508, [&](FunctionCall &) {
        systemWin->RunFunction(302, message);
        return true;
    });
    queueRuns.clear();
    systemWin->RunFunction(508, message);
    EXPECT_EQ(queueRuns, QList<int>{1});   // only 508 itself
    EXPECT_FALSE(systemWin->NewCashierOpen);
    // 208 recalculates only for a holder of right 207.
    queueRuns.clear();
    setRight(207, 11, 0, 0, 1);
    systemWin->RunFunction(208, message);
    EXPECT_TRUE(queueRuns.isEmpty());
}

TEST_F(ShellHome, RefusedFunctionSkipsTheActivationHook)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    int activated = 0, deactivated = 0;
    systemWin->OnActivate = [&] { ++activated; };
    systemWin->OnDeactivate = [&] { ++deactivated; };
    QString message;
    systemWin->RunFunction(102, message);
    EXPECT_EQ(deactivated, 1);
    EXPECT_EQ(activated, 0);
}

TEST_F(ShellHome, MenuHidesFunctionsNeverOffered)
{
    QStringList hidden, shownTexts;
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            if (a->menu())
                walk(a->menu());
            else if (a->data().toInt() > 0)
                (a->isVisible() ? shownTexts : hidden) << a->text();
        }
    };
    walk(systemWin->MainMenu());
    EXPECT_TRUE(hidden.contains(QStringLiteral("银联POS机操作")));
    EXPECT_TRUE(hidden.contains(QStringLiteral("重新生成全部会员编号")));
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("用户管理")));
    // New attendance method is on by default: 608 offered, 604 not.
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("排班")));
    EXPECT_TRUE(hidden.contains(QStringLiteral("考勤复核")));
}

TEST_F(ShellHome, BoundControlRunsItsFunctionAndShowsTheMessage)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    QWidget form;
    auto *button = new QPushButton(&form);
    button->setProperty("functionId", 102);
    auto *never = new QPushButton(&form);
    never->setProperty("functionId", 716);
    systemWin->BindFunctionControls(&form);
    EXPECT_FALSE(never->isVisibleTo(&form));
    button->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("没有操作权限")});
}

TEST_F(ShellHome, UserListOpensReadOnlyOnRightTwo)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    setRight(701, user, 1, 0, 0);
    ShellFunctions::Register(*systemWin);
    bool addEnabled = true, stopEnabled = true, seen = false;
    onNextModal([&](QWidget *w) {
        auto *list = qobject_cast<TfrmSysUser *>(w);
        seen = list != nullptr;
        if (list) {
            addEnabled = list->btnAdd->isEnabled();
            stopEnabled = list->btnStop->isEnabled();
        }
        w->close();
    });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(701, message));
    EXPECT_TRUE(seen);
    EXPECT_FALSE(addEnabled);
    EXPECT_FALSE(stopEnabled);
}

TEST_F(ShellHome, SeedGivesTheAdministratorEveryRightAndNoPasswords)
{
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_SysUser where vhrPassword<>''")).toInt(), 0);
    const int leaves = db().scalar(QStringLiteral("select count(*) from BasicData_Purview where bitIsEndLv<>0")).toInt();
    EXPECT_GT(leaves, 140);
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intUserID=11 and bitWrite=1")).toInt(), leaves);
    EXPECT_EQ(sys->CheckPurview(QStringLiteral("409"), QStringLiteral("1")), plReadOnly);
    EXPECT_EQ(sys->CheckPurview(QStringLiteral("701"), QStringLiteral("1")), plRefuse);
    // Every function of the menu has its right.
    for (const FunctionCatalog::Entry &e : FunctionCatalog::Entries())
        if (e.id > 0)
            EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_Purview where intID=?"), {e.id}).toInt(), 1)
                << e.id;
}

} // namespace quellix::test

namespace quellix::test {

// Right 2 opens a form read-only; a command has no form to hold the flag and
// runs as with right 1, its messages included.
TEST_F(ShellHome, ReadOnlyRightFlagsFormsAndRunsCommandsWithTheirMessages)
{
    struct Case
    {
        const char *name;
        TdmSystemWin::Kind kind;
        bool readOnly;
    };
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    for (const Case c : {Case{"Form", TdmSystemWin::Kind::Form, true}, Case{"Command", TdmSystemWin::Kind::Command, false}}) {
        setRight(102, user, 1, 0, 0);
        bool readOnly = !c.readOnly;
        systemWin->RegisterFunction(102, [&](FunctionCall &call) {
            readOnly = call.readOnly;
            call.message = QStringLiteral("完成");
            return true;
        }, c.kind);
        QString message;
        EXPECT_TRUE(systemWin->RunFunction(102, message)) << c.name;
        EXPECT_EQ(readOnly, c.readOnly) << c.name;
        EXPECT_EQ(message, QStringLiteral("完成")) << c.name;
    }
}

} // namespace quellix::test
