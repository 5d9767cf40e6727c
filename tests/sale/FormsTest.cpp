// The bill list frame, the go-to dialog, the merge dialog and the void
// history, driven offscreen over a temporary database.
#include "SaleFixture.h"
#include "tests/testmain/FormDriving.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "sale/BillRevokeHistory.h"
#include "sale/SaleBillList.h"
#include "sale/SaleUnionBills.h"
#include "sale/ui/TFram_SaleBillList.h"
#include "sale/ui/Tfm_BillRevokeHistory.h"
#include "sale/ui/Tfm_UnionBillOperate.h"
#include "sale/ui/TfrmSaleGoto.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace quellix;
using namespace quellix::test;

// The dialog runs modally, so all typing is done by a handler armed beforehand. Enter accepts with
// true and hands the number back through code; Escape gives false.
TEST(SaleGoto, TheOperatorTypesANumber)
{
    // Armed before Execute, because Execute does not return until the dialog is closed and the
    // test could not type into it from here.
    onNextModal<TfrmSaleGoto>([](TfrmSaleGoto *dialog) {
        shot(*dialog, "TfrmSaleGoto");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("转到"));
        // The blanks around the number are typed on purpose: " 000012 " has to come back as
        // "000012".
        QTest::keyClicks(dialog->CodeEdit(), QStringLiteral(" 000012 "));
        QTest::keyClick(dialog->CodeEdit(), Qt::Key_Return);
    });
    QString code;
    ASSERT_TRUE(TfrmSaleGoto::Execute(code));
    EXPECT_EQ(code, QStringLiteral("000012"));

    onNextModal<TfrmSaleGoto>([](TfrmSaleGoto *dialog) { QTest::keyClick(dialog->CodeEdit(), Qt::Key_Escape); });
    // Emptied first, or the "000012" of the first run would still be in it and the last check
    // could not show that Escape hands nothing back.
    code.clear();
    EXPECT_FALSE(TfrmSaleGoto::Execute(code));
    EXPECT_TRUE(code.isEmpty());
}

// One frame goes through the whole list in turn, so each step starts from the rows, ticks and
// callbacks the step before it left behind.
TEST_F(SaleTest, BillListFrameFindsAndOpens)
{
    // Only this bill can match the first search: 000002 is given state 1 and 000003 is dated
    // eleven days before the from date.
    const int open = bill(QStringLiteral("000001"), QStringLiteral("A12"), QStringLiteral("2026-01-31 09:00:00"));
    bill(QStringLiteral("000002"), QStringLiteral("B12"), QStringLiteral("2026-01-31 09:10:00"), 1);
    bill(QStringLiteral("000003"), QStringLiteral("C77"), QStringLiteral("2026-01-20 09:00:00"));
    // Written straight to the table, to give the row a buyer type that the grid must show as a
    // word.
    db().exec(QStringLiteral("update Sale_Bill set intBuyerType=3, decSaleTotal=80, decDiscountTotal=72.5 where intID=?"), {open});
    SaleBillList list(db());
    TFram_SaleBillList frame(list);
    frame.resize(900, 500);
    frame.Init(m_now, false);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    EXPECT_EQ(frame.FromDate()->date(), QDate(2026, 1, 31));
    EXPECT_EQ(frame.StateCombo()->currentText(), QStringLiteral("未结算"));
    EXPECT_FALSE(frame.HandTagEdit()->isVisibleTo(&frame));

    // The search uses what Init has set, the from date 2026-01-31 and the state "未结算", which
    // leaves one row of the three bills.
    frame.FindClick();
    ASSERT_EQ(frame.Rows().rowCount(), 1);
    auto *model = qobject_cast<MemTableModel *>(frame.Grid()->model());
    // Columns are looked up by field name, so the test does not depend on the order of the query's
    // fields.
    const int typeColumn = model->columnOfField(QStringLiteral("intBuyerType"));
    auto *typeDelegate = qobject_cast<QStyledItemDelegate *>(frame.Grid()->itemDelegateForColumn(typeColumn));
    ASSERT_NE(typeDelegate, nullptr);
    // The model keeps the raw number 3 and the column's delegate turns it into "会员", so the text
    // has to be asked of the delegate and not read from the cell.
    EXPECT_EQ(typeDelegate->displayText(model->index(0, typeColumn).data(), QLocale()), QStringLiteral("会员"));
    EXPECT_EQ(model->headerData(model->columnOfField(QStringLiteral("vhrBillCode")), Qt::Horizontal).toString(),
              QStringLiteral("单据号"));
    // The id and the hand-tag number stay in the model though their columns are hidden; the
    // hand-tag column comes into view further down.
    EXPECT_TRUE(frame.Grid()->isColumnHidden(model->columnOfField(QStringLiteral("intID"))));
    EXPECT_TRUE(frame.Grid()->isColumnHidden(model->columnOfField(QStringLiteral("vhrRotateCardsCode"))));
    shot(frame, "TFram_SaleBillList");

    // Ticking "作废" unticks "结算" and the other way round.
    frame.VoidedCheck()->setChecked(true);
    EXPECT_FALSE(frame.StateCheck()->isChecked());
    frame.StateCheck()->setChecked(true);
    EXPECT_FALSE(frame.VoidedCheck()->isChecked());

    // An empty additional number is asked for; a number finds bills of any state.
    {
        // Records the messages raised while it is in scope. The block around it ends the recording
        // before the search that follows.
        MessageService::Script script;
        frame.FindAddCodeClick();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请输入附加号")});
    }
    QTest::keyClicks(frame.AddCodeEdit(), QStringLiteral("12"));
    QTest::keyClick(frame.AddCodeEdit(), Qt::Key_Return);
    // "12" matches part of the additional number, so A12 and B12 are found and C77 is not. B12 has
    // state 1, which shows that this search passes over the state filter.
    EXPECT_EQ(frame.Rows().rowCount(), 2);
    EXPECT_FALSE(frame.HasChanges());
    // A third number with "12" in it is added behind the frame's back. HasChanges must notice it,
    // and Refind must repeat the last search by additional number, which now gives 3 rows and not
    // 2.
    bill(QStringLiteral("000004"), QStringLiteral("X12"));
    EXPECT_TRUE(frame.HasChanges());
    frame.Refind();
    EXPECT_EQ(frame.Rows().rowCount(), 3);

    // The hand-tag option shows its search and is handed to the cashier.
    bool stored = false;
    // The frame only reports the new setting through this callback; keeping it is up to whoever
    // owns the frame.
    frame.OnHandTagOptionChanged = [&](bool shown) { stored = shown; };
    frame.HandTagOption()->setChecked(true);
    EXPECT_TRUE(stored);
    EXPECT_TRUE(frame.HandTagEdit()->isVisibleTo(&frame));
    EXPECT_FALSE(frame.Grid()->isColumnHidden(model->columnOfField(QStringLiteral("vhrRotateCardsCode"))));

    int opened = 0;
    frame.OnOpenBill = [&](int id) { opened = id; };
    // The row is made current first, because the double click is emitted as a bare signal and does
    // not move the selection as a real mouse click would.
    frame.Grid()->setCurrentIndex(model->index(0, 1));
    const int expected = frame.GetSelectedBillID();
    emit frame.Grid()->doubleClicked(model->index(0, 1));
    // opened starts at 0, so without this check a frame that selected nothing and opened nothing
    // would pass the comparison below.
    EXPECT_GT(expected, 0);
    EXPECT_EQ(opened, expected);
}

TEST_F(SaleTest, VoidHistoryFormShowsBothPages)
{
    const int id = bill(QStringLiteral("000009"), QStringLiteral("5"), QStringLiteral("2026-01-31 09:00:00"), 1);
    // The bill must really be voided here, since the form reads the history that voiding leaves
    // behind.
    ASSERT_TRUE(m_sale->BackOutBill(id, 2));
    Tfm_BillRevokeHistory form(m_sale->RevokeHistory());
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    shot(form, "Tfm_BillRevokeHistory");
    EXPECT_EQ(form.windowTitle(), QStringLiteral("单据作废历史表"));
    ASSERT_EQ(form.Pages()->count(), 2);
    EXPECT_EQ(form.Pages()->tabText(0), QStringLiteral("1.已作废的[销售账单]"));
    EXPECT_EQ(form.Pages()->tabText(1), QStringLiteral("2.已作废的[会员卡存款单]"));
    EXPECT_EQ(form.SaleCount()->text(), QStringLiteral("记录数：1"));
    // No deposit was voided, so the second page stays at 0 while the sale page counts 1: the pages
    // are counted apart.
    EXPECT_EQ(form.DepositCount()->text(), QStringLiteral("记录数：0"));
}

// Adds the merge logic and a source of new numbers to the sale fixture, which is all the merge
// dialog needs to be built in a test.
class UnionFormTest : public SaleTest
{
protected:
    void SetUp() override
    {
        // Has to come first: m_bills is built on the database, the host and the rule of the base
        // fixture.
        SaleTest::SetUp();
        m_bills = std::make_unique<SaleUnionBills>(db(), m_host, m_rule);
    }
    void TearDown() override
    {
        // Released before the base fixture is taken down, in the reverse order of SetUp.
        m_bills.reset();
        SaleTest::TearDown();
    }
    std::unique_ptr<SaleUnionBills> m_bills;
    // Reads m_sale and m_now when it is called and not when the fixture is constructed, so it may
    // be initialised here although SetUp has not run yet.
    SaleUnionBills::CodeProvider codes = [this](QString &code, QString &add) {
        code = m_sale->NextBillCode();
        add = m_sale->NextAddCode(m_now.date());
    };
};

TEST_F(UnionFormTest, MovesBillsAndSavesTheSet)
{
    const int parent = bill(QStringLiteral("000001"));
    // Add codes as a day's numbering gives them.
    bill(QStringLiteral("000002"), QStringLiteral("2026013100002"), QStringLiteral("2026-01-31 09:10:00"));
    bill(QStringLiteral("000003"), QStringLiteral("2026013100003"), QStringLiteral("2026-01-31 09:20:00"));
    // The last argument is the read-only switch; it is false here, so the other two bills are
    // loaded as candidates.
    Tfm_UnionBillOperate dialog(*m_bills, parent, codes, QStringLiteral("收银员"), 2, false);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("合入本单的帐单"));
    EXPECT_EQ(dialog.CandidateCount()->text(), QStringLiteral("可加入帐单数: 2"));
    EXPECT_EQ(dialog.MergedCount()->text(), QStringLiteral("加入的帐单数: 0"));
    EXPECT_FALSE(dialog.RemoveButton()->isEnabled());
    // The number offered for a new empty bill comes from codes: three bills exist, so the next one
    // is 000004.
    EXPECT_EQ(dialog.BillCodeEdit()->text(), QStringLiteral("000004"));
    shot(dialog, "Tfm_UnionBillOperate");

    // Row 0 is bill 000003, the later of the two candidates, as the query at the end of the test
    // confirms.
    dialog.CandidateGrid()->setCurrentCell(0, 0);
    dialog.AddButton()->click();
    EXPECT_EQ(dialog.MergedCount()->text(), QStringLiteral("加入的帐单数: 1"));
    // A bill moved into a list that was empty shows its numbers whole.
    for (QTableWidget *grid : {dialog.MergedGrid(), dialog.CandidateGrid()})
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column : {0, 1}) {
                const QString text = grid->item(row, column)->text();
                // Both grids are checked, because the move changes the rows of each. A column must
                // be more than 4 pixels wider than its text, or the number could be cut off.
                EXPECT_GT(grid->columnWidth(column), grid->fontMetrics().horizontalAdvance(text) + 4) << text.toStdString();
            }
    shot(dialog, "Tfm_UnionBillOperate-moved");
    EXPECT_EQ(dialog.CandidateCount()->text(), QStringLiteral("可加入帐单数: 1"));
    EXPECT_TRUE(dialog.RemoveButton()->isEnabled());

    MessageService::Script script;
    // The answer is queued before the click, since the question is raised and answered inside
    // click().
    script.answer(MessageService::Answer::Yes);
    dialog.SaveButton()->click();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("确定保存改动后的设定吗 ?")});
    EXPECT_TRUE(dialog.Saved());
    // Saving writes the parent's id into the bill that was moved and into no other: the count is
    // 1, and the bill is 000003.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intParentBillID=?"), {parent}), 1);
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode from Sale_Bill where intParentBillID=?"), {parent}).toString(),
              QStringLiteral("000003"));
}

// Runs the same steps twice and changes only the answer to the second question, whether to delete
// the new empty bill.
TEST_F(UnionFormTest, AnEmptyBillGivenUpIsDeletedOnlyOnYes)
{
    const int parent = bill(QStringLiteral("000001"));
    // keep is the answer to the delete question, so Yes removes the bill and No leaves it in the
    // table.
    for (const MessageService::Answer keep : {MessageService::Answer::No, MessageService::Answer::Yes}) {
        // Counted anew in each pass, because the No pass leaves one more bill behind.
        const int before = count(QStringLiteral("Sale_Bill"));
        Tfm_UnionBillOperate dialog(*m_bills, parent, codes, QStringLiteral("收银员"), 2, false);
        MessageService::Script script;
        // Answers are used in the order they are queued: the first confirms the new bill, the
        // second is for the question that reject() raises.
        script.answer(MessageService::Answer::Yes).answer(keep);
        dialog.GuestKind()->setCurrentIndex(1);
        dialog.EmptyButton()->click();
        // It is 1 in the second pass as well, so the bill left over from the No pass has not
        // stayed merged into the parent.
        EXPECT_EQ(dialog.MergedCount()->text(), QStringLiteral("加入的帐单数: 1"));
        // The empty bill is in the table as soon as it is added, before anything is saved. That is
        // why giving up has to ask about it.
        EXPECT_EQ(count(QStringLiteral("Sale_Bill")), before + 1);
        dialog.reject();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定新增该空帐单并合单到当前帐单吗 ?"),
                                               QStringLiteral("是否删除本次新增的空帐单 ?")}));
        EXPECT_EQ(count(QStringLiteral("Sale_Bill")), keep == MessageService::Answer::Yes ? before : before + 1);
    }
}

TEST_F(UnionFormTest, ReadOnlyLoadsNoCandidates)
{
    const int parent = bill(QStringLiteral("000001"));
    bill(QStringLiteral("000002"));
    // The last argument ties this bill to the parent, so it counts as merged already, while 000002
    // is a free bill that an editable dialog could offer.
    bill(QStringLiteral("000003"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    Tfm_UnionBillOperate dialog(*m_bills, parent, codes, QStringLiteral("收银员"), 2, true);
    // 0 although 000002 is free: in read-only mode the candidates are not loaded, but the merged
    // bills still are.
    EXPECT_EQ(dialog.CandidateCount()->text(), QStringLiteral("可加入帐单数: 0"));
    EXPECT_EQ(dialog.MergedCount()->text(), QStringLiteral("加入的帐单数: 1"));
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    EXPECT_FALSE(dialog.EmptyButton()->isEnabled());
}
