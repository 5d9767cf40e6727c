/*
 * Builds the cashier's menus from one table and derives the tool bar from the finished menu
 * entries. Choosing an entry calls a command of the window, and a tool button triggers its menu
 * entry, so both take the same path. The two are tied together by the entry's caption, looked up
 * in m_actions, which is why the menus have to be built first. What the window offers is read
 * once, during construction. The member tools are a separate row of buttons connected straight to
 * the window.
 */
#include "sale/ui/SaleBillCommandBars.h"

#include "sale/ui/TFram_SaleBillHeader.h"
#include "sale/ui/TfrmSaleBill.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <functional>

namespace quellix {

namespace {

// One menu entry: its caption, what it runs and its key; an entry without a
// caption is a separator.
struct Command
{
    // The table fills these fields by position, so their order matters: caption, run, key, shown,
    // offered.
    QString caption;
    std::function<void()> run;
    QKeySequence key{};
    bool shown = true;
    // An entry not offered stays disabled: the member report and the bank
    // terminal are declared but not offered here, the item input only with
    // the new style's lines.
    bool offered = true;
};

struct Menu
{
    QString title;
    QList<Command> commands;
};

} // namespace

SaleBillCommandBars::SaleBillCommandBars(TfrmSaleBill &window, const Offers &offers) : QWidget(&window), m_window(window)
{
    auto *bars = new QVBoxLayout(this);
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    RzToolbar1 = new QToolBar(this);
    RzToolbar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bars->addWidget(MainMenu1);
    bars->addWidget(RzToolbar1);
    // The order is fixed: buildToolBar finds its entries in m_actions, which buildMenus fills. The
    // other way round, no button would be made.
    buildMenus(offers);
    buildToolBar();
}

void SaleBillCommandBars::buildMenus(const Offers &offers)
{
    TfrmSaleBill &w = m_window;
    // Turns a member function of the window into a callable for the table. The command is copied
    // and w refers to the window itself, not to a local object, so the callable stays valid after
    // this method returns.
    const auto run = [&w](void (TfrmSaleBill::*command)()) { return [&w, command] { (w.*command)(); }; };
    const auto function = [&w](int number) { return [&w, number] { w.RunFunction(number); }; };
    // An empty pair of braces makes a Command without a caption, hence a separator. The fourth
    // value hides an entry and the fifth disables it: with offers.help false the help entry is
    // hidden, while with offers.itemInput false the item input stays visible but disabled.
    const QList<Menu> menus = {
        {QStringLiteral("单据(&B)"),
         {
             {QStringLiteral("开单(&N)"), run(&TfrmSaleBill::mnuNewClick), Qt::Key_F2},
             {QStringLiteral("新增消费项目输入"), run(&TfrmSaleBill::mnuItemInputClick), Qt::Key_F11, true, offers.itemInput},
             {QStringLiteral("保存(&S)"), [&w] { w.mnuSaveClick(); }, Qt::Key_F5},
             {QStringLiteral("删除(&D)"), run(&TfrmSaleBill::mnuDelClick), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
             {},
             {QStringLiteral("插入分路"), run(&TfrmSaleBill::mnuAddLineClick)},
             {QStringLiteral("删除分路"), run(&TfrmSaleBill::mnuDeleteLineClick)},
             {QStringLiteral("输入结算金额"), run(&TfrmSaleBill::mnuInputPayMoneyClick), Qt::Key_F10},
             {QStringLiteral("结算(&A)"), run(&TfrmSaleBill::mnuAccountClick), Qt::Key_F6},
             {QStringLiteral("作废(&B)"), run(&TfrmSaleBill::mnuBackOutClick)},
             {QStringLiteral("重新生成收银单据号"), run(&TfrmSaleBill::mnuRenumberClick)},
             {},
             {QStringLiteral("钱箱"), run(&TfrmSaleBill::mnuCashDrawerClick)},
             {QStringLiteral("帮助(&H)"), run(&TfrmSaleBill::ShowHelp), {}, offers.help},
             {QStringLiteral("退出(&C)"), [&w] { w.close(); }},
         }},
        {QStringLiteral("浏览(&G)"),
         {
             {QStringLiteral("最前一条(&F)"), run(&TfrmSaleBill::mnuFirstClick)},
             {QStringLiteral("上一条(&P)"), run(&TfrmSaleBill::mnuPriorClick)},
             {QStringLiteral("下一条(&N)"), run(&TfrmSaleBill::mnuNextClick)},
             {QStringLiteral("最后一条(&L)"), run(&TfrmSaleBill::mnuLastClick)},
             {QStringLiteral("转到(&T)..."), run(&TfrmSaleBill::mnuGotoClick)},
             {QStringLiteral("查找(&F)"), run(&TfrmSaleBill::mnuFindClick), QKeySequence(Qt::CTRL | Qt::Key_F)},
         }},
        {QStringLiteral("会员(&M)"),
         {
             {QStringLiteral("选择会员(&S)"), [&w] { w.Header().SelectMember(); }, Qt::Key_F3},
             {QStringLiteral("项目信息(&P)"), run(&TfrmSaleBill::mnuItemClick), Qt::Key_F4},
             {QStringLiteral("选择服务员工(&E)"), run(&TfrmSaleBill::mnuSelectEmployeeClick), Qt::Key_F9, offers.employeeCommand},
             {QStringLiteral("会员办卡(C)"), function(302), Qt::Key_F7},
             {QStringLiteral("会员卡充值(&I)"), function(306), Qt::Key_F8},
             {QStringLiteral("重新设置会员卡密码(&R)"), function(314)},
             {QStringLiteral("前台报表(&R)"), function(507)},
             {QStringLiteral("经营状况"), function(610)},
             {QStringLiteral("管理微信"), function(719)},
             {QStringLiteral("会员报表"), function(312), {}, false, false},
             {QStringLiteral("银联POS机操作"), function(716), {}, false, false},
             {},
             {QStringLiteral("顾客消费历史记录"), run(&TfrmSaleBill::mnuSaleLogClick)},
             {QStringLiteral("会员卡信息"), run(&TfrmSaleBill::mnuCardInfoClick)},
             {QStringLiteral("会员卡账户明细"), run(&TfrmSaleBill::mnuCardAccountClick)},
             {QStringLiteral("会员附属记录表"), run(&TfrmSaleBill::mnuMemberExtraClick)},
             {QStringLiteral("卡内指定结算"), run(&TfrmSaleBill::mnuCardSpecifyPayClick)},
             {QStringLiteral("合单"), run(&TfrmSaleBill::mnuUnionBillClick)},
         }},
        {QStringLiteral("打印(&P)"),
         {
             {QStringLiteral("打印预览(&V)"), run(&TfrmSaleBill::mnuPreviewClick)},
             {QStringLiteral("打印(&P)"), run(&TfrmSaleBill::mnuPrintClick)},
             {QStringLiteral("开单打印"), run(&TfrmSaleBill::mnuPrintClick)},
             {QStringLiteral("可视卡打印"), run(&TfrmSaleBill::mnuVisualCardPrintClick), {}, offers.visualCard},
         }},
    };
    for (const Menu &m : menus) {
        QMenu *menu = MainMenu1->addMenu(m.title);
        for (const Command &c : m.commands) {
            // Separators are handled before any connection is made, because their run is empty and
            // calling it would throw. They also stay out of m_actions, so Action cannot return
            // one.
            if (c.caption.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            // The menu owns the action; m_actions only points to it.
            QAction *a = menu->addAction(c.caption);
            // An entry without a key has an empty sequence here, which means no shortcut.
            a->setShortcut(c.key);
            a->setVisible(c.shown);
            a->setEnabled(c.offered);
            // The connection keeps its own copy of run, so the table may go out of scope. With the
            // window as context, the connection ends when the window is destroyed.
            connect(a, &QAction::triggered, &w, c.run);
            m_actions.append(a);
        }
    }
}

void SaleBillCommandBars::buildToolBar()
{
    // The buttons of the most used commands; each runs its menu entry.
    const QList<QPair<QString, QString>> buttons = {
        {QStringLiteral("开单"), QStringLiteral("开单(&N)")},       {QStringLiteral("保存"), QStringLiteral("保存(&S)")},
        {QStringLiteral("删除"), QStringLiteral("删除(&D)")},       {QStringLiteral("插行"), QStringLiteral("插入分路")},
        {QStringLiteral("删行"), QStringLiteral("删除分路")},       {QStringLiteral("结算"), QStringLiteral("结算(&A)")},
        {QStringLiteral("作废"), QStringLiteral("作废(&B)")},       {QStringLiteral("选会员"), QStringLiteral("选择会员(&S)")},
        {QStringLiteral("项目"), QStringLiteral("项目信息(&P)")},   {QStringLiteral("办卡"), QStringLiteral("会员办卡(C)")},
        {QStringLiteral("充值"), QStringLiteral("会员卡充值(&I)")}, {QStringLiteral("重设密码"), QStringLiteral("重新设置会员卡密码(&R)")},
        {QStringLiteral("报表"), QStringLiteral("前台报表(&R)")},   {QStringLiteral("钱箱"), QStringLiteral("钱箱")},
        {QStringLiteral("帮助"), QStringLiteral("帮助(&H)")},       {QStringLiteral("退出"), QStringLiteral("退出(&C)")},
    };
    for (const auto &b : buttons) {
        // The second text has to equal the menu caption exactly, mnemonic included: "保存(&S)" finds
        // the save entry, "保存" finds nothing. A caption changed only in the menu table makes its
        // button disappear without an error.
        QAction *menuItem = Action(b.second);
        // isVisible gives the action's own flag, so it is true although the menu has not been
        // opened yet. With offers.help false the help button is left out. The test is made once;
        // showing the entry later adds no button.
        if (!menuItem || !menuItem->isVisible())
            continue;
        QAction *button = RzToolbar1->addAction(b.first);
        // Going through the menu entry keeps the command bound in one place.
        connect(button, &QAction::triggered, menuItem, &QAction::trigger);
    }
}

QAction *SaleBillCommandBars::Action(const QString &caption) const
{
    // The first match in table order wins. Menu titles are not in the list, so "打印(&P)" gives the
    // entry of that name and not the menu titled the same.
    for (QAction *a : m_actions)
        if (a->text() == caption)
            return a;
    return nullptr;
}

QHBoxLayout *SaleBillCommandBars::MemberTools(TfrmSaleBill &window)
{
    // The layout is returned without a parent, so the caller has to place it in a widget or
    // another layout. The buttons belong to the window from the start.
    auto *tools = new QHBoxLayout;
    const QList<QPair<QString, void (TfrmSaleBill::*)()>> memberTools = {
        {QStringLiteral("顾客消费历史"), &TfrmSaleBill::mnuSaleLogClick},
        {QStringLiteral("卡信息"), &TfrmSaleBill::mnuCardInfoClick},
        {QStringLiteral("卡账户明细"), &TfrmSaleBill::mnuCardAccountClick},
        {QStringLiteral("会员附属记录"), &TfrmSaleBill::mnuMemberExtraClick},
        {QStringLiteral("卡内指定结算"), &TfrmSaleBill::mnuCardSpecifyPayClick},
        {QStringLiteral("选择项目..."), &TfrmSaleBill::mnuItemClick},
    };
    for (const auto &t : memberTools) {
        auto *b = new QPushButton(t.first, &window);
        // A click leaves the keyboard focus where it was, so the field being edited does not lose
        // it.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &window, t.second);
        tools->addWidget(b);
    }
    // The stretch takes the spare width and keeps the buttons together at the start of the row.
    tools->addStretch();
    return tools;
}

} // namespace quellix
