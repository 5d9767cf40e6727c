// The old-style entry frame driven offscreen: its pages and columns, an item
// picked, a refused discount, the quick picker and the receive field.
#include "OldEntryFixture.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include "core/data/MemTableModel.h"
#include "core/gui/MessageService.h"
#include "core/gui/PickListDelegate.h"
#include "sale/ui/TFram_SaleOldEntry.h"
#include "sale/ui/TfrmSaleEntryEmployee.h"

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QStyledItemDelegate>
#include <QTest>

#include <functional>

using namespace quellix;
using namespace quellix::test;

namespace {

// Puts the real frame and the real lines over the temporary database; only the cashier around them
// is played by Host. Tests steer it through m_settled and count the reported edits in
// m_lineChanges.
class OldEntryFrameTest : public OldEntryTest
{
protected:
    void SetUp() override
    {
        OldEntryTest::SetUp();
        // The lines come before the frame, which is built on them, and New() gives the bill its
        // empty first line before anything is shown.
        m_lines = std::make_unique<SaleOldEntryLines>(*m_sale, db(), m_host, &m_host);
        m_lines->New();
        m_frame = std::make_unique<TFram_SaleOldEntry>(*m_sale, *m_lines, m_host);
        m_frame->resize(900, 420);
        m_frame->FormShow();
        m_frame->BillShown();
        m_frame->show();
    }
    void TearDown() override
    {
        // Taken down in reverse: the frame uses the lines, and the lines use the sale module of
        // the base fixture.
        m_frame.reset();
        m_lines.reset();
        OldEntryTest::TearDown();
    }
    // The cashier as the test sets it: a 0.8 card with 10 uses left, the
    // settled mark of the test, the sale module's save and state.
    struct Host final : TFram_SaleOldEntry::Host, SaleOldEntryLines::Card
    {
        // Keeps only a reference to the fixture and reads its members on each call, so a test can
        // change m_settled long after the frame was built.
        explicit Host(OldEntryFrameTest &t) : t(t) {}
        double ItemDiscount(int) override { return 0.8; }
        SaleOldEntryLines::CardFigures BoundCard() override { return SaleOldEntryLines::CardFigures{0, 0, 0, 10}; }
        void DiscountTotalChanged() override {}
        bool IsEditable() override { return true; }
        int EditState() override { return t.m_sale->GetEditState(); }
        bool IsBackOut() override { return false; }
        bool IsAccounted() override { return t.m_settled; }
        void LineChanged() override { ++t.m_lineChanges; }
        // The lines are saved from inside SaveBill through a callback, because they need the id of
        // the bill they belong to.
        bool SaveBill() override
        {
            TDM_Sale::SaveInput input;
            input.saveEntries = [this](int billId) { t.m_lines->Save(billId); };
            return t.m_sale->SaveBill(input);
        }
        void PushTotalsToPay() override {}
        // Inside this class m_host means the object declared here and not the one inherited from
        // SaleTest.
        OldEntryFrameTest &t;
    } m_host{*this};
    QString header(QTableView *grid, int column) { return grid->model()->headerData(column, Qt::Horizontal).toString(); }
    QString shown(QTableView *grid, int row, int column) { return grid->model()->index(row, column).data().toString(); }

    bool m_settled = false;
    int m_lineChanges = 0;
    std::unique_ptr<SaleOldEntryLines> m_lines;
    std::unique_ptr<TFram_SaleOldEntry> m_frame;
};

TEST_F(OldEntryFrameTest, PagesColumnsAndPickLists)
{
    ASSERT_EQ(m_frame->PageC_Entry->count(), 2);
    EXPECT_EQ(m_frame->PageC_Entry->tabText(0), u("〖服务项目〗"));
    EXPECT_EQ(m_frame->PageC_Entry->tabText(1), u("【产品销售】"));
    QTableView *services = m_frame->DBGE_ServiceEntry;
    QStringList visible;
    // Collects the headers in the order of the model and leaves out hidden columns, so both a
    // missing column and one shown by mistake fail the comparison.
    for (int c = 0; c < services->model()->columnCount(); ++c)
        if (!services->isColumnHidden(c))
            visible << header(services, c);
    EXPECT_EQ(visible, (QStringList{u("服务项目"), u("单位"), u("次数"), u("单价"), u("金额"), u("折扣"), u("折扣金额"), u("员工姓名")}));
    QStringList products;
    for (int c = 0; c < m_frame->DBGE_ProductEntry->model()->columnCount(); ++c)
        if (!m_frame->DBGE_ProductEntry->isColumnHidden(c))
            products << header(m_frame->DBGE_ProductEntry, c);
    EXPECT_EQ(products.mid(0, 3), (QStringList{u("产品项目"), u("规格"), u("单位")}));

    // A stopped item is not offered.
    m_frame->SetActivePage(0);
    // The caption follows the active page, and so does ItemPicked: the same call fills the service
    // grid here and the product grid after the page is changed.
    EXPECT_EQ(m_frame->PickerCaption(), u("选择服务项目..."));
    m_frame->ItemPicked(m_cut);
    auto *styled = qobject_cast<PickListDelegate *>(services->itemDelegateForColumn(0));
    ASSERT_NE(styled, nullptr);
    // S009 is stopped and must not be in the list, although it lies in the same table as the other
    // two.
    EXPECT_EQ(styled->pickList(), (QStringList{u("S001_剪发"), u("S002_染发")}));
    // The cell holds the item's id; the delegate turns it into code and name.
    EXPECT_EQ(styled->displayText(services->model()->index(0, 0).data(), QLocale()), u("S001_剪发"));
    EXPECT_EQ(m_frame->Lines().Lines(0).rowCount(), 1);   // the empty first line took it
    EXPECT_EQ(m_lineChanges, 1);
    EXPECT_EQ(m_frame->FooterTexts(0).value(7), u("￥80.00"));
    // The discount of 0.8 comes from the Host: 80 x 0.8 = 64.
    EXPECT_EQ(m_frame->FooterTexts(0).value(9), u("￥64.00"));
    m_frame->SetActivePage(1);
    EXPECT_EQ(m_frame->PickerCaption(), u("选择产品项目..."));
    m_frame->ItemPicked(m_shampoo);
    EXPECT_EQ(shown(m_frame->DBGE_ProductEntry, 0, 4), QStringLiteral("500ml"));
    shot(*m_frame, "old-entry-products");
    m_frame->SetActivePage(0);
    shot(*m_frame, "old-entry-services");
}

// A discount is a factor, so 1 is full price and 1.5 must be turned down with a message.
TEST_F(OldEntryFrameTest, DiscountAboveOneIsShownAndRefused)
{
    m_frame->ItemPicked(m_cut);
    // Has to exist before the edit, since the message is raised inside setData.
    MessageService::Script script;
    QTableView *grid = m_frame->DBGE_ServiceEntry;
    const int discount = m_lines->Lines(SaleOldEntryLines::ServicePage).fieldIndex(QStringLiteral("decDiscount"));
    EXPECT_FALSE(grid->model()->setData(grid->model()->index(0, discount), 1.5));
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown().first().text, u("折扣不能大于1！主请重新输入"));
    EXPECT_EQ(script.shown().first().caption, u("提示"));
    // Still the 0.8 that came with the item: the refused value is not left in the cell.
    EXPECT_EQ(shown(grid, 0, discount), QStringLiteral("0.8"));
    EXPECT_EQ(m_lineChanges, 1);   // the refused edit changed nothing
}

TEST_F(OldEntryFrameTest, EmployeesOfALineAfterTheBillIsSaved)
{
    m_frame->ItemPicked(m_cut);
    // Reaches the frame through the Host's IsAccounted, so no real settlement is needed.
    m_settled = true;
    {
        MessageService::Script script;
        m_frame->SelectEmployees();
        EXPECT_EQ(script.texts(), QStringList{u("单据已结算！")});
        // Without this the list would still hold the first message. The two entry points word it
        // differently, one with an exclamation mark and one without.
        script.clear();
        m_frame->EmployeeButton();
        EXPECT_EQ(script.texts(), QStringList{u("单据已结算")});
    }
    m_settled = false;
    // The bill is still unsaved here, so this call has to save it through the Host before it opens
    // the dialog.
    m_frame->SelectEmployees();
    ASSERT_GT(m_sale->CurrentBillID(), 0);   // saved first: the dialog writes the line's rows at once
    ASSERT_NE(m_frame->EmployeeDialog(), nullptr);
    // SelectEmployees has returned with the dialog still open, so it is not modal and needs no
    // handler armed in advance.
    EXPECT_TRUE(m_frame->EmployeeDialog()->isVisible());
    EXPECT_TRUE(m_frame->EmployeeDialog()->ItemLabel()->text().contains(u("S001-剪发")));
    m_frame->EmployeeDialog()->hide();
}

TEST_F(OldEntryFrameTest, LowerCaseLetterOpensTheQuickPicker)
{
    QString askedKey;
    // Stands in for the picker window: it notes the key and the page, then returns an item id as
    // if that item had been chosen.
    m_frame->QuickPick = [&](const QString &key, bool product, const QPoint &) {
        askedKey = key + (product ? QStringLiteral("/P") : QStringLiteral("/S"));
        return m_cut;
    };
    QTableView *grid = m_frame->DBGE_ServiceEntry;
    grid->setFocus();
    // The key goes to the current cell, and the picked item lands in its row, which is row 0 here.
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_J, Qt::NoModifier);
    EXPECT_EQ(askedKey, QStringLiteral("j/S"));
    // Column 0 of the line stores the item's id, so it must equal what QuickPick returned.
    EXPECT_EQ(m_lines->Lines(SaleOldEntryLines::ServicePage).valueAt(0, 0).toInt(), m_cut);
    // Upper case is typed into the cell as usual.
    askedKey.clear();
    // With Shift the same key gives "J", and askedKey stays empty because the picker is not
    // called.
    QTest::keyClick(grid, Qt::Key_J, Qt::ShiftModifier);
    EXPECT_TRUE(askedKey.isEmpty());
}

TEST_F(OldEntryFrameTest, CountCardShowsTheUsesField)
{
    EXPECT_FALSE(m_frame->Edit_ReceiveMoney->isVisible());
    MemTable &bill = m_sale->ADOQ_Bill();
    bill.edit();
    // Account type 4 is the count card: the field then takes a number of uses in place of money.
    bill.setValue(QStringLiteral("intAccountType"), 4);
    bill.post();
    // The bill was changed directly in its table, so the frame is told to look at the account type
    // again.
    m_frame->RefreshReceiveField();
    EXPECT_TRUE(m_frame->Edit_ReceiveMoney->isVisible());
    EXPECT_EQ(m_frame->lb_Receive->text(), u("消费次数"));
    // Uses are whole and at least one, hence no decimals and a minimum of 1.
    EXPECT_EQ(m_frame->Edit_ReceiveMoney->decimals(), 0);
    EXPECT_EQ(m_frame->Edit_ReceiveMoney->minimum(), 1);
    m_frame->Edit_ReceiveMoney->setValue(3);
    // Emitted by hand, because setValue does not raise editingFinished; only leaving the field or
    // pressing Enter does.
    emit m_frame->Edit_ReceiveMoney->editingFinished();
    EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decGiveMoney")), 7);   // ten uses left before, three now
    shot(*m_frame, "old-entry-count-card");
}

// The uses typed in "消费次数" are worked out however the field is left:
// Enter, Tab or a click elsewhere.
TEST_F(OldEntryFrameTest, CountCardUsesAreWorkedOutWhenTheFieldIsLeftAnyWay)
{
    MemTable &bill = m_sale->ADOQ_Bill();
    bill.edit();
    bill.setValue(QStringLiteral("intAccountType"), 4);
    bill.post();
    m_frame->RefreshReceiveField();
    // Only an active window gives its widgets the keyboard focus, and the cases below are about
    // losing it.
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    QDoubleSpinBox *uses = m_frame->Edit_ReceiveMoney;
    QTableView *grid = m_frame->DBGE_ServiceEntry;
    // left is what remains of the ten uses: typing 3, 4 and 2 must leave 7, 6 and 8. Each leave
    // ends the input in its own way.
    const struct
    {
        const char *how;
        const char *typed;
        double left;
        std::function<void()> leave;
    } cases[] = {
        {"Enter", "3", 7, [&] { QTest::keyClick(uses, Qt::Key_Return); }},
        {"Tab", "4", 6, [&] { QTest::keyClick(uses, Qt::Key_Tab); }},
        {"click", "2", 8,
         [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(0, 0)).center()); }},
    };
    for (const auto &c : cases) {
        uses->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return uses->hasFocus(); })) << c.how;
        // Selects the old number so that typing replaces it; otherwise the digit would be added to
        // the one from the previous case.
        uses->selectAll();
        QTest::keyClicks(uses, QString::fromLatin1(c.typed));
        c.leave();
        // Enter has to move the focus away too, which a spin box does not do by itself.
        EXPECT_FALSE(uses->hasFocus()) << c.how;
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decReceiveMoney")), QString::fromLatin1(c.typed).toDouble()) << c.how;
        // The card reports ten uses in every pass, so 4 typed after 3 leaves 6 and not 3: the rest
        // is worked out from the card and not from the last result.
        EXPECT_DOUBLE_EQ(bill.asFloat(QStringLiteral("decGiveMoney")), c.left) << c.how;   // ten uses left before
    }
}

} // namespace
