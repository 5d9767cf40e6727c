/*
 * Runs functions by number through systemWin and checks whether they run, what they return and
 * which message they leave. A test logs a user in, writes right rows for that user, registers an
 * opener and calls RunFunction; the opener sees the outcome of the right check in its
 * FunctionCall. Other tests bind buttons to the same numbers or read the menu built from the
 * declared entries. The fixture's objects are shared: sys holds the logged-in user, systemWin the
 * openers and hooks, and queueRuns the recalculations asked for.
 */
#include "ShellFixture.h"

#include "shell/TfrmSysUser.h"

#include <QMenu>
#include <QPushButton>

namespace quellix::test {

namespace {
// One right row and what RunFunction must make of it. The row goes to setRight, runs and readOnly
// are the expected outcome.
struct RightCase
{
    const char *name;
    // Only read is tested for -1; write and refuse then go unused.
    int read, write, refuse;   // -1: no row
    bool runs;
    // For a case that does not run this must be false, because the test's own flag starts false
    // and no opener changes it.
    bool readOnly;
};
} // namespace

class DispatcherRights : public ShellHome, public ::testing::WithParamInterface<RightCase>
{
};

// The opener counts its calls and copies the read-only flag, so the test tells a refused call from
// one that ran with the wrong flag.
TEST_P(DispatcherRights, LevelDecidesWhetherAndHowTheFormOpens)
{
    const RightCase c = GetParam();
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    // The row is written after the log-in, so the running cases pass only if the right is seen as
    // it stands at the call.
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
    // The opener leaves call.message alone, so a run that succeeds must end with an empty message.
    EXPECT_EQ(message, c.runs ? QString() : QStringLiteral("没有操作权限"));
}

// Refusal outweighs the other marks: {1, 1, 1} does not run although read and write are set. Read
// without write, {1, 0, 0}, runs read-only. A row with nothing set, {0, 0, 0}, is not the same as
// no row: the first runs read-only, the second is refused. The last argument puts each case's name
// into its test name, so the names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Matrix, DispatcherRights,
                         ::testing::Values(RightCase{"NoRow", -1, 0, 0, false, false},
                                           RightCase{"Refused", 1, 1, 1, false, false},
                                           RightCase{"Full", 1, 1, 0, true, false},
                                           RightCase{"ReadOnly", 1, 0, 0, true, true},
                                           RightCase{"NothingSet", 0, 0, 0, true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The user is as new as the one in the NoRow case, who is refused 102; 901 needs no row at all.
TEST_F(ShellHome, FreeFunctionRunsWithoutRightRow)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    bool ran = false;
    // The assignment is also the return value, so one expression marks the call and reports
    // success.
    systemWin->RegisterFunction(901, [&](FunctionCall &) { return ran = true; });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(901, message));
    EXPECT_TRUE(ran);
}

// User 11 holds every seeded right, so the check passes and what stops the call is that 102 has no
// opener. The message differs from a refusal, and a caller can tell the two apart.
TEST_F(ShellHome, MenuFunctionWithoutFormSaysNotYetProvided)
{
    logInAs(11);
    QString message;
    EXPECT_FALSE(systemWin->RunFunction(102, message));
    EXPECT_EQ(message, QStringLiteral("功能尚未提供"));
}

// A number that is neither in the menu nor registered counts as done: true and no message. Compare
// 102 above, which the menu declares and which returns false while it has no opener.
TEST_F(ShellHome, NumberWithoutCaseRunsNothing)
{
    logInAs(11);
    // With this row in place a refusal cannot be what decides the result.
    setRight(999, 11, 1, 1, 0);
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(999, message));
    EXPECT_TRUE(message.isEmpty());
}

// Which right guards 508 depends on a setting. While it is off the row for 501 is enough; once it
// is on 508 needs a row of its own, which this user lacks, so the same call turns from true to
// false.
TEST_F(ShellHome, NewCashierUsesRight501UnlessItsOwnRightIsOn)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    setRight(501, user, 1, 1, 0);
    systemWin->RegisterFunction(508, [](FunctionCall &) { return true; });
    QString message;
    EXPECT_TRUE(systemWin->RunFunction(508, message));
    // The setting is read at the call: neither a new log-in nor a new registration comes between
    // the two runs.
    sys->SystemProfile().SetBool(211, QStringLiteral("Sale"), QStringLiteral("NewSalePurviewEnabled"), true);
    EXPECT_FALSE(systemWin->RunFunction(508, message));
    EXPECT_EQ(message, QStringLiteral("没有操作权限"));
}

TEST_F(ShellHome, RecalculationFollowsTheFunctionAndTheCashier)
{
    logInAs(11);
    // Each number gets an opener that succeeds, so the calls below are not cut short for want of
    // one.
    for (int id : {301, 302, 208, 102})
        systemWin->RegisterFunction(id, [](FunctionCall &) { return true; });
    QString message;
    systemWin->RunFunction(301, message);
    systemWin->RunFunction(102, message);
    // Two calls leave a single entry: a function's number decides whether its run recalculates.
    EXPECT_EQ(queueRuns, QList<int>{1});
    // Started from inside the new-style cashier, 302 does not recalculate.
    systemWin->RegisterFunction(508, [&](FunctionCall &) {
        // This call is nested: 508 is still running while 302 is dispatched. Had 302 recalculated
        // too, the list would read 1, 1.
        systemWin->RunFunction(302, message);
        return true;
    });
    queueRuns.clear();
    systemWin->RunFunction(508, message);
    EXPECT_EQ(queueRuns, QList<int>{1});   // only 508 itself
    // The running mark must be gone once the opener has returned, or later calls would still count
    // as made from inside the cashier.
    EXPECT_FALSE(systemWin->IsRunning(508));
    // 208 recalculates only for a holder of right 207.
    queueRuns.clear();
    // Overrides the administrator's seeded right 207 with a refusal; the right to 208 itself is
    // untouched.
    setRight(207, 11, 0, 0, 1);
    systemWin->RunFunction(208, message);
    EXPECT_TRUE(queueRuns.isEmpty());
}

// OnDeactivate is called before the right is checked and OnActivate only past it. A refused call
// therefore gives one without the other, and code hung on these hooks must not count on them
// coming in pairs.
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
    // A std::function, because the lambda calls itself by name for submenus of any depth.
    std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            // An action that opens a submenu is followed, not listed. Of the rest, those without a
            // positive number, such as separators, are passed over.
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

// A control is tied to a function by its functionId property. Binding reads it, so it has to be
// set before BindFunctionControls is called.
TEST_F(ShellHome, BoundControlRunsItsFunctionAndShowsTheMessage)
{
    logInAs(addUser(QStringLiteral("甲"), QStringLiteral("pw")));
    QWidget form;
    auto *button = new QPushButton(&form);
    button->setProperty("functionId", 102);
    auto *never = new QPushButton(&form);
    // 716 is one of the functions the menu hides, and a control bound to it is hidden likewise.
    never->setProperty("functionId", 716);
    systemWin->BindFunctionControls(&form);
    // The form itself is not shown, so isVisible would be false for both buttons; isVisibleTo asks
    // about the button's own state.
    EXPECT_FALSE(never->isVisibleTo(&form));
    button->click();
    EXPECT_EQ(shown(), QStringList{QStringLiteral("没有操作权限")});
}

// The rights reach past the dispatcher into the window it opens: a row of read without write must
// leave the list's add and stop buttons disabled.
TEST_F(ShellHome, UserListOpensReadOnlyOnRightTwo)
{
    const int user = addUser(QStringLiteral("甲"), QStringLiteral("pw"));
    logInAs(user);
    setRight(701, user, 1, 0, 0);
    // Both flags start true, so a false at the end can only have been read from the list.
    bool addEnabled = true, stopEnabled = true, seen = false;
    // Set before RunFunction, which does not return until the modal window has closed.
    onNextModal([&](QWidget *w) {
        auto *list = qobject_cast<TfrmSysUser *>(w);
        seen = list != nullptr;
        if (list) {
            addEnabled = list->btnAdd->isEnabled();
            stopEnabled = list->btnStop->isEnabled();
        }
        // Outside the condition, so that a window of another type is closed too and the test fails
        // instead of hanging.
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
    // Equal counts mean no leaf of the rights tree is left without a writing row for user 11.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_UserPurview where intUserID=11 and bitWrite=1")).toInt(), leaves);
    // User 1 is seeded with less: 409 read-only and 701 refused.
    EXPECT_EQ(sys->CheckPurview(QStringLiteral("409"), QStringLiteral("1")), plReadOnly);
    EXPECT_EQ(sys->CheckPurview(QStringLiteral("701"), QStringLiteral("1")), plRefuse);
    // Every function of the menu has its right.
    for (const FunctionEntry &e : systemWin->MenuEntries())
        EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from BasicData_Purview where intID=?"), {e.id}).toInt(), 1)
            << e.id;
}

// The folders declare their numbers each on its own; the menu they make
// together keeps its order, groups and separators.
TEST_F(ShellHome, MenuKeepsItsOrderWhateverFolderDeclaredAnEntry)
{
    // One line for each entry, such as "基础数据/101 单位信息"; a separator becomes "基础数据/-", and a top
    // entry without a submenu has no group in front, as in "901 关于".
    QStringList made;
    QMenu *menu = systemWin->MainMenu();
    for (QAction *top : menu->actions()) {
        if (QMenu *sub = top->menu()) {
            for (QAction *a : sub->actions())
                made << top->text() + QLatin1Char('/')
                            + (a->isSeparator() ? QStringLiteral("-") : QString::number(a->data().toInt()) + QLatin1Char(' ') + a->text());
        } else {
            made << QString::number(top->data().toInt()) + QLatin1Char(' ') + top->text();
        }
    }
    // Hidden entries are listed too, 337 and 716 among them. A new, moved or renamed entry has to
    // be entered here at its exact place.
    const QStringList expected = {
        "基础数据/101 单位信息", "基础数据/102 部门信息", "基础数据/103 职务信息", "基础数据/-", "基础数据/105 服务项目分类", "基础数据/104 服务项目信息",
        "基础数据/106 项目操作(角色)种类设置...", "基础数据/108 项目提成(或业绩)计算模式设置...", "基础数据/-", "基础数据/107 项目价格设置...", "员工管理/201 员工基本信息",
        "员工管理/203 员工提成设置", "员工管理/214 手牌 ＆ 派工角色 设置...", "员工管理/-", "员工管理/206 业绩提成设置", "员工管理/207 会员卡提成设置",
        "员工管理/213 会员卡办卡充值提成映射为服务项目...", "员工管理/204 工资项目设置", "员工管理/205 工资管理", "员工管理/208 会员卡提成明细",
        "员工管理/209 员工业绩(区分项目类别)提成计算明细", "员工管理/211 员工工资项目设置", "员工管理/210 员工服务销售汇总", "员工管理/212 员工销售与卡提成明细表",
        "员工管理/215 员工综合业绩汇总表...", "会员管理/308 会员卡类型设置", "会员管理/301 顾客信息管理", "会员管理/302 会员办卡", "会员管理/309 会员卡密码修改",
        "会员管理/303 会员换卡", "会员管理/304 会员卡挂失", "会员管理/311 会员卡激活", "会员管理/305 会员退卡", "会员管理/306 会员存款", "会员管理/307 会员取款",
        "会员管理/313 会员卡类型折扣设置", "会员管理/314 重新设置会员卡密码", "会员管理/315 IC制卡", "会员管理/322 可视卡制卡", "会员管理/334 会员卡收服务费",
        "会员管理/333 套餐卡附加卡金账户种类定制...", "会员管理/337 重新生成全部会员编号", "会员管理/-", "会员管理/310 会员生日提醒", "会员管理/312 会员综合报表",
        "会员管理/316 会员挂帐操作汇总", "会员管理/317 会员卡操作记录", "会员管理/318 营业日会员卡存、取款明细", "会员管理/319 卡类型统计表",
        "会员管理/331 会员卡类型办卡汇总表...", "会员管理/332 套餐卡计次剩余汇总表...", "会员管理/335 会员卡特殊操作历史记录...", "积分管理/801 礼品管理",
        "积分管理/802 积分兑换", "积分管理/803 积分修改", "积分管理/804 积分兑换礼品明细表", "积分管理/805 积分兑换礼品统计表", "进销存管理/401 供货商管理",
        "进销存管理/423 产品项目分类", "进销存管理/402 产品项目信息", "进销存管理/403 采购入库", "进销存管理/405 顾客退货入库", "进销存管理/406 销售出库",
        "进销存管理/425 领用出库", "进销存管理/408 退货供应商出库", "进销存管理/433 库存盘点", "进销存管理/431 库存调拨(调进)", "进销存管理/434 库存调拨(调出)",
        "进销存管理/432 产品调拨申请", "进销存管理/435 店铺调拨历史", "进销存管理/436 连锁店调拨单价设置", "进销存管理/-", "进销存管理/429 上传本地所有库存",
        "进销存管理/430 确认库存调拨到本店", "进销存管理/-", "进销存管理/409 库存查询", "进销存管理/410 库存报警", "进销存管理/411 采购入库明细表",
        "进销存管理/412 采购入库统计表", "进销存管理/413 盘盈入库明细表", "进销存管理/414 盘盈入库统计表", "进销存管理/415 顾客退货入库明细表", "进销存管理/416 顾客退货入库统计表",
        "进销存管理/417 销售出库明细表", "进销存管理/418 销售出库统计表", "进销存管理/419 盘亏出库明细表", "进销存管理/420 盘亏出库统计表", "进销存管理/421 退货供应商出库明细表",
        "进销存管理/422 退货供应商出库统计表", "进销存管理/426 领用出库明细表", "进销存管理/427 领用出库统计表", "进销存管理/424 库存统计表", "进销存管理/428 产品汇总",
        "前台管理/501 前台收银", "前台管理/508 前台收银(新方式)", "前台管理/-", "前台管理/507 前台报表", "前台管理/509 员工月营业额对比表",
        "前台管理/510 项目种类月营业额比较表", "前台管理/511 员工日业绩月度比较表", "前台管理/512 日营业月度比较表", "前台管理/513 营业日员工业绩总表",
        "前台管理/514 营业月份员工业绩总表", "前台管理/517 员工项目业绩汇总表", "财务管理/601 店内收支", "财务管理/607 店内收支报表", "财务管理/-", "财务管理/602 班次设置",
        "财务管理/606 考勤评定设置", "财务管理/608 排班", "财务管理/603 考勤登记", "财务管理/604 考勤复核", "财务管理/605 考勤报表", "财务管理/609 收银账单审核表",
        "财务管理/-", "财务管理/610 经营状况", "财务管理/612 经营状况加入到上传队列", "财务管理/613 店铺附属记录", "财务管理/616 单据作废历史表...",
        "财务管理/617 支付宝交易记录...", "财务管理/618 微信支付交易记录...", "系统管理/701 用户管理", "系统管理/705 系统运行参数", "系统管理/725 自助升级软件...",
        "系统管理/-", "系统管理/706 数据备份", "系统管理/724 从‘云端’下载备份数据...", "系统管理/-", "系统管理/709 管理在线", "系统管理/719 微信在线",
        "系统管理/721 Zelvane商城", "系统管理/722 Lorvant商城", "系统管理/723 在线管理平台", "系统管理/-", "系统管理/708 数据初始化", "系统管理/712 数据压缩",
        "系统管理/713 数据截断", "系统管理/714 客户端与服务端项目同步...", "系统管理/715 客户端服务端员工数据同步...", "系统管理/717 客户端与服务端价格体系同步...",
        "系统管理/718 客户端从服务端完整同步重要数据...", "系统管理/-", "系统管理/902 服务器状态", "系统管理/-", "系统管理/716 银联POS机操作", "901 关于"
    };
    EXPECT_EQ(made, expected);
}

// RegisterFunction on a declared number adds only the opener; caption and group stay as declared.
TEST_F(ShellHome, AnOpenerKeepsWhatItsFolderDeclared)
{
    systemWin->RegisterFunction(102, [](FunctionCall &) { return true; });
    // Kept in a local, since both iterators must come from the same list.
    const QList<FunctionEntry> entries = systemWin->MenuEntries();
    const auto found = std::find_if(entries.begin(), entries.end(), [](const FunctionEntry &e) { return e.id == 102; });
    // Ends the test here if 102 is absent, because the lines below dereference the iterator.
    ASSERT_NE(found, entries.end());
    EXPECT_EQ(found->caption, QStringLiteral("部门信息"));
    EXPECT_EQ(found->group, 100);
    EXPECT_TRUE(systemWin->IsRegistered(102));
    // An opener for a number nobody declared runs, but stays out of the menu.
    systemWin->RegisterFunction(4242, [](FunctionCall &) { return true; });
    for (const FunctionEntry &e : systemWin->MenuEntries())
        EXPECT_NE(e.id, 4242);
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
        // Starts as the opposite of what is expected, so an opener that never ran cannot pass.
        bool readOnly = !c.readOnly;
        // The second pass registers 102 again, and the new opener and kind take the place of the
        // first.
        systemWin->RegisterFunction(102, [&](FunctionCall &call) {
            readOnly = call.readOnly;
            call.message = QStringLiteral("完成");
            return true;
        }, c.kind);
        QString message;
        EXPECT_TRUE(systemWin->RunFunction(102, message)) << c.name;
        EXPECT_EQ(readOnly, c.readOnly) << c.name;
        // The text the opener puts into its call comes out through RunFunction's message, also
        // when the run succeeds.
        EXPECT_EQ(message, QStringLiteral("完成")) << c.name;
    }
}

} // namespace quellix::test
