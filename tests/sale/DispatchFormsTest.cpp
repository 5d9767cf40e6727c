// The hand-tag and work-role dialog, the dispatch dialog with the line
// frame's dispatch column, the package contents panel and the quick
// item-input dialog, driven offscreen.
#include "EntryLinesFixture.h"
#include "tests/testmain/FormDriving.h"

#include "core/gui/MessageService.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/Tdm_Arrange.h"
#include "sale/ui/ArrangeSheetPrinter.h"
#include "sale/ui/Tfm_BillItemArrangeOperate.h"
#include "sale/ui/Tfm_ConsumeItemInput.h"
#include "sale/ui/Tfm_RotateCardsSetting.h"
#include "sale/ui/Tfrm_SvrItemInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace quellix;
using namespace quellix::test;

namespace {

// Adds a dispatch module to the sale-entry fixture. The module and its host are members while the
// tests build frames as locals, so a frame is destroyed before the objects it points to. What the
// dialogs store and what a dispatch prints ends up in runParams and printed, where the tests read
// it back.
class DispatchFormsTest : public EntryLinesTest
{
protected:
    void SetUp() override
    {
        EntryLinesTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function. Without this check
        // the lines below would go on with a fixture that is only half built.
        if (HasFatalFailure())
            return;
        arrange = std::make_unique<Tdm_Arrange>(host, &host);
        arrange->SetConnection(db());
    }

    // Builds a shown frame on bill 0, which starts without lines. The answers and the dispatch
    // module are installed before LoadBill, so they are in place by the time the frame loads and
    // draws anything. The new frame points into the fixture and must not outlive it.
    std::unique_ptr<Tfrm_SvrItemInput> makeFrame(SaleEntryLines::Options options = {})
    {
        auto frame = std::make_unique<Tfrm_SvrItemInput>(*m_sale, options);
        // Reads m_now on each call, so a test that moves the clock moves the business date too.
        answers.businessDate = [this] { return m_now.date(); };
        frame->Answers().context = &answers;
        frame->resize(1100, 420);
        frame->SetItemArrange(arrange.get(), true);
        frame->LoadBill(0);
        frame->show();
        return frame;
    }

    // Declared before host, which is initialised from runParams and printed. Members are built in
    // this order and destroyed in reverse, so arrange goes first and the two containers last.
    QHash<QString, QString> runParams;
    std::vector<Tdm_Arrange::Sheet> printed;
    ArrangeHost host{m_now, runParams, printed};
    std::unique_ptr<Tdm_Arrange> arrange;
};

} // namespace

// Drives the dialog by button index: 0 starts a new entry, 1 saves it, 2 gives it up and 3
// deletes. Starting an entry disables button 0 and enables button 1, and saving turns that round
// again.
TEST_F(DispatchFormsTest, HandTagsAndRolesAreKeptInTheDialog)
{
    // With no roles left in the table the first code proposed is 01, and the role counts further
    // down are exact.
    db().exec(QStringLiteral("delete from Employee_WorkRole"));
    Tfm_RotateCardsSetting dialog(m_sale->RotateCards(), nullptr);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("手牌 & 派工角色 定制"));
    EXPECT_EQ(dialog.TagCount()->text(), QStringLiteral(" 手牌数量：0"));
    EXPECT_FALSE(dialog.TagButton(3)->isEnabled());

    dialog.TagButton(0)->click();
    EXPECT_FALSE(dialog.TagButton(0)->isEnabled());
    EXPECT_TRUE(dialog.TagButton(1)->isEnabled());
    // The blanks around 12 are typed on purpose. The grid must show the bare number, and the
    // duplicate check further down has to meet that trimmed value.
    QTest::keyClicks(dialog.TagCodeEdit(), QStringLiteral(" 12 "));
    dialog.TagButton(1)->click();
    EXPECT_EQ(dialog.TagCount()->text(), QStringLiteral(" 手牌数量：1"));
    EXPECT_EQ(dialog.TagGrid()->item(0, 1)->text(), QStringLiteral("12"));

    {
        // The script lives only in this block, so its texts hold just the refusal of the second
        // 12.
        MessageService::Script script;
        dialog.TagButton(0)->click();
        QTest::keyClicks(dialog.TagCodeEdit(), QStringLiteral("12"));
        dialog.TagButton(1)->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("手牌号码不允许重复")});
        EXPECT_TRUE(dialog.TagButton(1)->isEnabled());   // still editing
        // Gives up the refused tag, so the tag half is no longer in edit mode when the roles are
        // tried.
        dialog.TagButton(2)->click();
    }

    dialog.RoleButton(0)->click();
    EXPECT_EQ(dialog.RoleCodeEdit()->text(), QStringLiteral("01"));
    dialog.RoleNameEdit()->setText(QStringLiteral("助理"));
    dialog.RoleButton(1)->click();
    dialog.RoleButton(0)->click();
    // The proposed code follows the one just saved: 01 is taken, so 02 comes next.
    EXPECT_EQ(dialog.RoleCodeEdit()->text(), QStringLiteral("02"));
    dialog.RoleNameEdit()->setText(QStringLiteral("主理"));
    dialog.RoleButton(1)->click();
    EXPECT_EQ(dialog.RoleCount()->text(), QStringLiteral(" 角色数量：2"));
    shot(dialog, "Tfm_RotateCardsSetting");
    {
        MessageService::Script script;
        // The question is asked inside the click on the delete button, so its answer has to be
        // queued beforehand.
        script.answer(MessageService::Answer::Yes);
        dialog.RoleGrid()->setCurrentCell(1, 1);
        dialog.RoleButton(3)->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定删除当前派工角色吗 ?")});
    }
    EXPECT_EQ(dialog.RoleCount()->text(), QStringLiteral(" 角色数量：1"));
    // Deleting a role only marks it. The label falls from 2 to 1 while the row stays in the table
    // with intDel=1.
    EXPECT_EQ(count(QStringLiteral("Employee_WorkRole"), QStringLiteral("intDel=1")), 1);
}

// Follows one line through its dispatch: none, dispatched, employee changed, completed, and
// cancelled when the line is deleted. The sheet's HTML is checked at the end on a sheet built by
// hand.
TEST_F(DispatchFormsTest, TheDispatchDialogSendsItsCommandsToTheLine)
{
    auto frame = makeFrame();
    frame->AddItem(dye);
    const int line = frame->CurrentLine();
    frame->Lines().SetSlotEmployee(line, 0, zhang);
    // The employee was set on the line data directly, past the grid's model, so the frame has to
    // be told to show it.
    frame->Refresh();
    EXPECT_FALSE(frame->LineGrid()->isColumnHidden(Tfrm_SvrItemInput::ColArrange));

    // A line without dispatch: only the dispatch button and its options.
    onNextModal<Tfm_BillItemArrangeOperate>([](Tfm_BillItemArrangeOperate *dialog) {
        shot(*dialog, "Tfm_BillItemArrangeOperate");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("账单项目派工操作"));
        // State is 0 while the line has no dispatch, and 1 in the second run below, when it has
        // one.
        EXPECT_EQ(dialog->State(), 0);
        EXPECT_TRUE(dialog->Button(Tfm_BillItemArrangeOperate::Arrange)->isEnabled());
        for (int b : {Tfm_BillItemArrangeOperate::ReArrange, Tfm_BillItemArrangeOperate::Complete,
                      Tfm_BillItemArrangeOperate::Cancel, Tfm_BillItemArrangeOperate::RePrint})
            EXPECT_FALSE(dialog->Button(b)->isEnabled());
        EXPECT_FALSE(dialog->ClearDetailsBox()->isEnabled());
        // The box is ticked before the dispatch is sent, so the same run both stores the option
        // and prints the one sheet counted below.
        dialog->PrintBox()->click();   // written back at once
        dialog->Button(Tfm_BillItemArrangeOperate::Arrange)->click();
    });
    // Returns only after the dialog has closed. That is why the work for the dialog is queued
    // first and its results can be checked straight after.
    frame->OpenArrangeDialog();
    EXPECT_EQ(runParams.value(QStringLiteral("Arrange_PrintArrangeBill")), QStringLiteral("-1"));
    // Keeps the dispatch number apart from the line, because the line is deleted further down and
    // the status is still looked up by this number.
    const int id = frame->Lines().LineAt(line).arrangeId;
    ASSERT_GT(id, 0);
    EXPECT_EQ(printed.size(), 1u);
    // The column shows ◇ for an open dispatch, × once the line's employee no longer agrees with
    // it, and ◆ when it is completed.
    EXPECT_EQ(frame->LineGrid()->model()->index(0, Tfrm_SvrItemInput::ColArrange).data().toString(), QStringLiteral("◇"));

    // The employee changed: the mark says so and the dialog offers a new dispatch.
    frame->Lines().SetSlotEmployee(line, 0, li);
    frame->Refresh();
    EXPECT_EQ(frame->LineGrid()->model()->index(0, Tfrm_SvrItemInput::ColArrange).data().toString(), QStringLiteral("×"));
    onNextModal<Tfm_BillItemArrangeOperate>([](Tfm_BillItemArrangeOperate *dialog) {
        EXPECT_EQ(dialog->State(), 1);
        EXPECT_FALSE(dialog->Button(Tfm_BillItemArrangeOperate::Arrange)->isEnabled());
        EXPECT_TRUE(dialog->Button(Tfm_BillItemArrangeOperate::ReArrange)->isEnabled());
        EXPECT_TRUE(dialog->ClearDetailsBox()->isChecked());
        dialog->Button(Tfm_BillItemArrangeOperate::Complete)->click();
    });
    frame->OpenArrangeDialog();
    EXPECT_EQ(arrange->GetArrangeStatus(id), Tdm_Arrange::Completed);
    // The dispatch was completed without a new one for li, yet the mark is ◆ and no longer ×, so
    // completion outranks the changed employee.
    EXPECT_EQ(frame->LineGrid()->model()->index(0, Tfrm_SvrItemInput::ColArrange).data().toString(), QStringLiteral("◆"));

    // Deleting a dispatched line may cancel its dispatch first.
    MessageService::Script script;
    // Two answers in the order of the questions: first delete the line, then cancel its dispatch.
    script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
    frame->DeleteLine();
    EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定删除当前消费项目 ?"),
                                           QStringLiteral("该项目之前已做过派工，是否撤销之前的派工 ?")}));
    // The dispatch record outlives its line and is kept as cancelled.
    EXPECT_EQ(arrange->GetArrangeStatus(id), Tdm_Arrange::Cancelled);
    EXPECT_TRUE(frame->Lines().Lines().empty());

    // The tag holds angle brackets so that escaping shows: A<1> must come out as A&lt;1&gt;, or
    // the sheet would take it for markup.
    Tdm_Arrange::Sheet sheet{QStringLiteral("000001"), QStringLiteral("A<1>"), QStringLiteral("26-01-31 10:00"),
                             QStringLiteral("染发"), {{QStringLiteral("助理"), QStringLiteral("E01:张三")}}};
    const QString html = ArrangeSheetPrinter::Html(sheet);
    for (const char *part : {"派工单", "账单号：000001", "手牌号：A&lt;1&gt;", "派工时间：26-01-31 10:00", "派工项目：染发", "E01:张三"})
        EXPECT_TRUE(html.contains(QString::fromUtf8(part))) << part;
}

TEST_F(DispatchFormsTest, PackagePanelShowsAndEditsTheContents)
{
    SaleEntryLines::Options options;
    options.newStyle = true;
    auto frame = makeFrame(options);
    frame->AddItem(wash);
    // The second tab holds the package contents. The wash line is no package, so the label stands
    // there in place of the grid.
    frame->AreaTabs()->setCurrentIndex(1);
    EXPECT_EQ(frame->SlotPanel()->title(), QStringLiteral("当前项目所包含的套内项目"));
    EXPECT_TRUE(frame->NoInnerLabel()->isVisible());
    EXPECT_FALSE(frame->InnerGrid()->isVisible());

    frame->AddItem(package);
    EXPECT_FALSE(frame->NoInnerLabel()->isVisible());
    ASSERT_EQ(frame->InnerGrid()->rowCount(), 1);
    EXPECT_EQ(frame->InnerGrid()->item(0, 1)->text(), QStringLiteral("洗剪吹"));
    EXPECT_EQ(frame->InnerGrid()->item(0, 4)->text(), QStringLiteral("---"));
    // Takes the place of the picking dialog. Kind 2 with id 0 is the card account recharge, and
    // true means that something was chosen.
    frame->ChooseInnerItem = [](int &kind, int &id) {
        kind = 2;
        id = 0;
        return true;
    };
    frame->AddInnerLink()->click();
    ASSERT_EQ(frame->InnerGrid()->rowCount(), 2);
    EXPECT_EQ(frame->InnerGrid()->item(1, 1)->text(), QStringLiteral("[卡金账户充值]"));
    EXPECT_EQ(frame->InnerGrid()->item(1, 2)->text(), QStringLiteral("---"));
    shot(*frame, "Tfrm_SvrItemInput_inner");
    {
        // The hook still gives the same answer, so this click asks for a second recharge row. A
        // package may hold only one.
        MessageService::Script script;
        frame->AddInnerLink()->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("卡金账户充值项目已存在不能再次加入")});
    }
    // Money typed on the recharge row is stored; zero is refused.
    {
        MessageService::Script script;
        frame->InnerGrid()->item(1, 3)->setText(QStringLiteral("0"));
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("套内充值项目金额不能小于等于0")});
    }
    frame->InnerGrid()->item(1, 3)->setText(QStringLiteral("300"));
    // LineInnerItems returns positions in InnerItems(), not the items themselves, so rows[1] has
    // to be looked up there to reach the recharge row.
    const std::vector<int> rows = frame->Lines().LineInnerItems(frame->Lines().LineAt(frame->CurrentLine()).ref());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(frame->Lines().InnerItems()[std::size_t(rows[1])].money, 300);
    QApplication::processEvents();
    // The delete link works on the current row, so the recharge row is selected first and the
    // package's own item remains.
    frame->InnerGrid()->setCurrentCell(1, 1);
    frame->DeleteInnerLink()->click();
    EXPECT_EQ(frame->InnerGrid()->rowCount(), 1);
}

// Enters one line by choosing and one by bar code in a single run of the dialog, then checks what
// is left in the frame and which options were reported as changed.
TEST_F(DispatchFormsTest, QuickInputAsksOnlyTheChosenFields)
{
    auto frame = makeFrame();
    Tfm_ConsumeItemInput dialog;
    std::vector<Tfm_ConsumeItemInput::Options> saved;
    // Collects the options in the order they are reported, so front and back below are the first
    // and the last change.
    dialog.OnOptionsChanged = [&](const Tfm_ConsumeItemInput::Options &o) { saved.push_back(o); };
    Tfm_ConsumeItemInput::Options options;
    options.amountAtTimeChange = false;
    options.gainEmployeeAtTimeSet = true;
    dialog.SetOptions(options);
    dialog.Bind(frame.get());

    MessageService::Script script;
    onNextModal<Tfm_ConsumeItemInput>([&](Tfm_ConsumeItemInput *d) {
        shot(*d, "Tfm_ConsumeItemInput");
        // Whatever fails below, the dialog closes.
        struct Closer
        {
            Tfm_ConsumeItemInput *dialog;
            // A failed ASSERT returns from the lambda at once. Without this destructor the dialog
            // would stay open and Execute would never come back.
            ~Closer() { dialog->reject(); }
        } closer{d};
        EXPECT_EQ(d->windowTitle(), QStringLiteral("新增消费项目输入"));
        QComboBox *items = d->ItemBox(1);
        const int at = items->findData(perm);
        ASSERT_GE(at, 0);
        items->setCurrentIndex(at);
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user, so the signal is sent by hand.
        emit items->activated(at);
        // Only the employees are asked: the first employee row is next.
        EXPECT_TRUE(d->EmployeeBox(0)->isVisible());
        EXPECT_EQ(d->EmployeeLabel(0)->text(), QStringLiteral("洗"));
        EXPECT_TRUE(d->EmployeeBox(1)->isVisible());
        EXPECT_FALSE(d->EmployeeBox(2)->isVisible());
        // The dialog's own focus child: a window that the offscreen platform has not
        // activated yet (a loaded machine) leaves the application's focus widget empty.
        EXPECT_EQ(d->focusWidget(), d->EmployeeBox(0));
        const int zhangAt = d->EmployeeBox(0)->findData(zhang);
        d->EmployeeBox(0)->setCurrentIndex(zhangAt);
        emit d->EmployeeBox(0)->activated(zhangAt);

        // The bar-code option is saved on its own click.
        d->AskBox(QStringLiteral("扫入的条码以回车作为结尾"))->click();
        d->Button(Tfm_ConsumeItemInput::LoopAppend)->click();
        // A second line by bar code, then F3 on the empty third one takes
        // the second away and starts again.
        d->ModeButton(2)->click();
        QTest::keyClicks(d->BarCodeEdit(), QStringLiteral("690001"));
        // The Return ends the code, as the option ticked above lays down.
        QTest::keyClick(d->BarCodeEdit(), Qt::Key_Return);
        d->Button(Tfm_ConsumeItemInput::LoopAppend)->click();
        // Counts the chosen line, the bar-code line and the new empty one. F3 then takes away the
        // bar-code line and leaves the chosen line and an empty one, which makes two.
        EXPECT_EQ(frame->Lines().Lines().size(), 3u);
        QTest::keyClick(d->BarCodeEdit(), Qt::Key_F3);
        EXPECT_EQ(frame->Lines().Lines().size(), 2u);
        QTest::keyClick(d->BarCodeEdit(), Qt::Key_F2);
    });
    dialog.Execute(1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    // The empty line is dropped when the dialog closes.
    ASSERT_EQ(frame->Lines().Lines().size(), 1u);
    const SaleEntryLines::Line &l = frame->Lines().LineAt(0);
    EXPECT_EQ(l.itemId, perm);
    EXPECT_EQ(l.employeeName, QStringLiteral("张三"));
    ASSERT_FALSE(saved.empty());
    EXPECT_TRUE(saved.front().barCodeEnterTail);
    // The bar-code box was reported first, and the last report still carries the mode picked with
    // ModeButton(2).
    EXPECT_EQ(saved.back().defaultInputMode, 2);
}

// Ticks both options, enters one line and expects it to be dispatched without a further dialog.
// The two options are kept in different places, so each is checked where it is stored.
TEST_F(DispatchFormsTest, QuickInputDispatchesAutomaticallyAndKeepsItsOptions)
{
    auto frame = makeFrame();
    Tfm_ConsumeItemInput dialog;
    dialog.Configure(*m_sale);
    dialog.Bind(frame.get());
    MessageService::Script script;
    onNextModal<Tfm_ConsumeItemInput>([&](Tfm_ConsumeItemInput *d) {
        struct Closer
        {
            Tfm_ConsumeItemInput *dialog;
            ~Closer() { dialog->reject(); }
        } closer{d};
        QCheckBox *enterTail = d->AskBox(QStringLiteral("扫入的条码以回车作为结尾"));
        EXPECT_FALSE(enterTail->isChecked());
        enterTail->click();
        QCheckBox *autoArrange = d->AskBox(QStringLiteral("增加服务项目之前自动进行派工"));
        ASSERT_TRUE(autoArrange->isEnabled());
        autoArrange->click();
        QComboBox *items = d->ItemBox(1);
        const int at = items->findData(dye);
        items->setCurrentIndex(at);
        emit items->activated(at);
        const int zhangAt = d->EmployeeBox(0)->findData(zhang);
        d->EmployeeBox(0)->setCurrentIndex(zhangAt);
        emit d->EmployeeBox(0)->activated(zhangAt);
        d->Button(Tfm_ConsumeItemInput::LoopAppend)->click();
    });
    // Opens the dialog through the frame instead of calling Execute on it, so the frame's
    // dispatching takes part in the run.
    frame->OpenConsumeItemInput(dialog, 1);
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join(QLatin1Char('|')).toStdString();
    // The dispatch option goes to the run parameters, where ticked is -1, while the bar-code
    // option goes to the system profile, where it is 1.
    EXPECT_EQ(runParams.value(QStringLiteral("Arrange_BAIDoArrange")), QStringLiteral("-1"));
    ASSERT_EQ(frame->Lines().Lines().size(), 1u);
    const int id = frame->Lines().LineAt(0).arrangeId;
    ASSERT_GT(id, 0);
    EXPECT_EQ(cell(QStringLiteral("select intEmployeeID from Employee_ItemArrangeDetails where intArrangeID=?"), {id}).toInt(), zhang);
    // No hook may stay in the dialog after the run, or a later command would still call back
    // through it.
    EXPECT_FALSE(dialog.OnCommand);

    // The next run's dialog starts with the bar-code option as it was left.
    EXPECT_EQ(m_sys->SystemProfile().GetValue(255), QStringLiteral("1"));
    // A second sale object reads the settings afresh, which shows that the option was stored and
    // not just remembered by the first one.
    auto nextRun = makeSale();
    nextRun->LoadSettings();
    Tfm_ConsumeItemInput again;
    again.Configure(*nextRun);
    EXPECT_TRUE(again.GetOptions().barCodeEnterTail);
}
