// The bill-line frame and the item pickers, driven offscreen.
#include "EntryLinesFixture.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/TestText.h"

#include "core/gui/MessageService.h"
#include "core/data/Tvx_XMLTools.h"
#include "sale/ui/Tfm_BillGainDetails.h"
#include "sale/ui/Tfm_PackageItemAppendInnerItem.h"
#include "sale/ui/TfrmSaleEntryEmployee.h"
#include "sale/ui/Tfm_SelectItemTool.h"
#include "sale/ui/Tfrm_SvrItemInput.h"
#include "sale/ui/TfrmFastSelItem.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTableWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

using namespace quellix;
using namespace quellix::test;

namespace {

// Runs `work` on the next item picker once it shows: a pop-up that waits
// for its answer without being modal.
template <typename T>
void onNextPicker(std::function<void(T *)> work)
{
    // The timer has no parent and frees itself once it has found its picker. It looks every 20 ms
    // for an active pop-up of type T and passes over pop-ups of other types. It must be started
    // before the call that opens the picker, since that call may wait for the answer.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, work] {
        if (auto *picker = qobject_cast<T *>(QApplication::activePopupWidget())) {
            // Stopped before the work runs. The work handles events of its own, and another tick
            // would start it a second time on the same picker. The timer is freed later because
            // its own slot is still running.
            timer->stop();
            timer->deleteLater();
            work(picker);
        }
    });
    timer->start();
}

// Supplies frames whose commission comes from a simple formula, together with helpers that read
// cells as shown and open a cell's editor. The frame points to frameAnswers in the fixture, so
// frames are kept as locals of a test and go first.
class EntryFrameTest : public EntryLinesTest
{
protected:
    std::unique_ptr<Tfrm_SvrItemInput> makeFrame(SaleEntryLines::Options options = {})
    {
        auto frame = std::make_unique<Tfrm_SvrItemInput>(*m_sale, options);
        // Stands in for the commission rules: the line total times the employee's share times the
        // gain rate, both in percent. A total of 200 with a share of 50 and a rate of 30 gives 200
        // x 0.5 x 0.3 = 30. It returns one gain for each employee, in the order given.
        frameAnswers.calcEntryGain = [](int, const SaleLineGains::Line &line,
                                        const std::vector<SaleLineGains::Employee> &employees) {
            std::vector<SaleLineGains::Gain> gains;
            for (const SaleLineGains::Employee &e : employees)
                gains.push_back({line.total * e.operateRate / 100.0 * e.gainRate / 100.0, line.total});
            return gains;
        };
        frame->Answers().commission = &frameAnswers;
        frame->resize(1100, 420);
        // Bill 0 starts without lines. The commission answers are installed before it, so they are
        // there for whatever the frame reckons from then on.
        frame->LoadBill(0);
        frame->show();
        return frame;
    }
    // Reads the display text, formatted as the cashier sees it, such as 50.00 and not 50.
    static QString cellText(QTableView *grid, int row, int column)
    {
        return grid->model()->index(row, column).data().toString();
    }
    // Opens the cell's editor and answers it (the editor of an earlier edit
    // may still wait for its deletion).
    static QComboBox *openItemEditor(QTableView *grid, const QModelIndex &index)
    {
        grid->setCurrentIndex(index);
        grid->edit(index);
        for (QComboBox *box : grid->findChildren<QComboBox *>())
            if (box->isVisible())
                return box;
        // Null means that the cell opened no editor. Callers have to check this before typing into
        // it.
        return nullptr;
    }
    // The frame's own answers: the commission of a saved line.
    ScriptedAnswers frameAnswers;
};

} // namespace

// Enters three lines in three ways: by short code from the grid, by item code in the cell editor,
// and by bar code on the product tab. The totals are checked along the way.
TEST_F(EntryFrameTest, LinesAreEnteredByShortCodeAndByCode)
{
    auto frame = makeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTableView *grid = frame->LineGrid();
    EXPECT_EQ(grid->model()->headerData(Tfrm_SvrItemInput::ColItem, Qt::Horizontal).toString(), QStringLiteral("服务项目名称"));
    EXPECT_EQ(grid->model()->headerData(Tfrm_SvrItemInput::ColAmount, Qt::Horizontal).toString(), QStringLiteral("次数"));

    // A letter typed in the grid opens the short-code picker with it.
    onNextPicker<Tfm_SelectItemTool>([](Tfm_SelectItemTool *picker) {
        EXPECT_EQ(picker->Key(), QStringLiteral("X"));
        // J makes the key XJ, which leaves a single row, so Return has just one item to take.
        QTest::keyClick(picker, Qt::Key_J);
        EXPECT_EQ(picker->Grid()->rowCount(), 1);
        QTest::keyClick(picker, Qt::Key_Return);
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_X);
    // The line may be added a moment after the picker has its answer, so the row is waited for and
    // not read at once.
    ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == 1; }));
    EXPECT_EQ(cellText(grid, 0, Tfrm_SvrItemInput::ColItem), QStringLiteral("001.洗剪吹"));
    EXPECT_EQ(cellText(grid, 0, Tfrm_SvrItemInput::ColTotal), QStringLiteral("50.00"));

    // A new line takes its item from a typed code.
    frame->AppendLine();
    ASSERT_EQ(grid->model()->rowCount(), 2);
    const QModelIndex item = grid->model()->index(1, Tfrm_SvrItemInput::ColItem);
    QComboBox *editor = openItemEditor(grid, item);
    ASSERT_NE(editor, nullptr);
    editor->setEditText(QStringLiteral("002"));
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return cellText(grid, 1, Tfrm_SvrItemInput::ColItem) == QStringLiteral("002.烫发"); }));
    // The wash at 50 and the perm at 200.
    EXPECT_DOUBLE_EQ(frame->GetSaleTotal(), 250.0);

    // Products come in by bar code on their own tab.
    frame->KindTabs()->setCurrentIndex(1);
    // The grid shows only lines of the chosen kind. The two service lines still exist and still
    // count, but the product tab begins empty.
    EXPECT_EQ(grid->model()->rowCount(), 0);
    EXPECT_EQ(grid->model()->headerData(Tfrm_SvrItemInput::ColAmount, Qt::Horizontal).toString(), QStringLiteral("数量"));
    frame->AppendLine();
    // Row 0 is the row within the product tab, although the product is the third line of the bill.
    const QModelIndex product = grid->model()->index(0, Tfrm_SvrItemInput::ColItem);
    editor = openItemEditor(grid, product);
    ASSERT_NE(editor, nullptr);
    editor->setEditText(QStringLiteral("690101"));
    QTest::keyClick(editor->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return cellText(grid, 0, Tfrm_SvrItemInput::ColItem) == QStringLiteral("101.洗发水"); }));
    // The totals cover both tabs: 250 for the services and 88 for the shampoo make 338, and three
    // lines of one each make an amount of 3.
    EXPECT_DOUBLE_EQ(frame->GetSaleTotal(), 338.0);
    EXPECT_DOUBLE_EQ(frame->GetAmountTotal(), 3.0);
}

// Guards a choice made in an open editor: it must reach the line even when the cashier leaves the
// tab without confirming it.
TEST_F(EntryFrameTest, AnEmployeeBeingPickedStaysWhenTheKindTabChanges)
{
    auto frame = makeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    frame->AddItem(wash);
    frame->SetCurrentLine(0);
    QApplication::processEvents();
    QTableView *slotGrid = frame->SlotGrid();
    const QModelIndex first = slotGrid->model()->index(0, Tfrm_SvrItemInput::ColSlotEmployee);
    slotGrid->setCurrentIndex(first);
    slotGrid->edit(first);
    QComboBox *box = nullptr;
    // Searches the viewport because a view's cell editors are its children, and takes only a
    // visible box.
    for (QComboBox *b : slotGrid->viewport()->findChildren<QComboBox *>())
        if (b->isVisible())
            box = b;
    ASSERT_NE(box, nullptr);
    box->setFocus();
    const int at = box->findText(QStringLiteral("张三"), Qt::MatchContains);
    ASSERT_GE(at, 0);
    // This only sets the box. Neither Return nor activated follows, so nothing has told the grid
    // about the choice yet, and the tab change below has to bring it into the line.
    box->setCurrentIndex(at);
    // The cashier looks at the products and comes back, the editor still open.
    frame->KindTabs()->setCurrentIndex(1);
    QApplication::processEvents();
    frame->KindTabs()->setCurrentIndex(0);
    QApplication::processEvents();
    EXPECT_EQ(cellText(frame->LineGrid(), 0, Tfrm_SvrItemInput::ColEmployee), QStringLiteral("张三"));
}

// Choosing an employee in the slot grid keeps the grid where it was (its
// current cell and scroll position), so the double-click meant for the
// rate column lands on it; a rate typed is kept, or refused aloud.
TEST_F(EntryFrameTest, ChoosingAnEmployeeKeepsTheSlotGridWhereItWas)
{
    auto frame = makeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    MessageService::Script script;
    frame->AddItem(wash);
    frame->SetCurrentLine(0);
    QApplication::processEvents();
    QTableView *slotGrid = frame->SlotGrid();
    QAbstractItemModel *slotModel = slotGrid->model();
    // The wash has three employee slots by default. The last is used below because it is the one
    // most likely to need scrolling.
    ASSERT_EQ(slotModel->rowCount(), 3);
    const QModelIndex rate = slotModel->index(2, Tfrm_SvrItemInput::ColGainRate);
    slotGrid->setCurrentIndex(rate);
    slotGrid->scrollTo(rate);
    // Both scroll positions are noted before the employee is set. A grid that is rebuilt and jumps
    // back to its start would differ from them.
    const int across = slotGrid->horizontalScrollBar()->value();
    const int down = slotGrid->verticalScrollBar()->value();

    // Writes the employee while the rate cell of the same row stays current, as when the cashier
    // picks a name and goes on to the rate. The model takes the employee's id as text.
    ASSERT_TRUE(slotModel->setData(slotModel->index(2, Tfrm_SvrItemInput::ColSlotEmployee), QString::number(wang)));
    QApplication::processEvents();
    EXPECT_EQ(slotGrid->currentIndex().row(), 2);
    EXPECT_EQ(slotGrid->currentIndex().column(), int(Tfrm_SvrItemInput::ColGainRate));
    EXPECT_EQ(slotGrid->horizontalScrollBar()->value(), across);
    EXPECT_EQ(slotGrid->verticalScrollBar()->value(), down);
    shot(*frame, "Tfrm_SvrItemInput-employee-chosen");

    // The accepted 25 must come first, since each later case expects it to be still there. The
    // entries nan and 1e999 are spelled like numbers but have no finite value, so they get the
    // bad-number message, while 120 is a proper number outside 0 to 100 and gets the range
    // message.
    const struct
    {
        const char *typed;
        bool kept;
        const char *told;
    } cases[] = {
        {"25", true, nullptr},
        {"abc", false, "提成率数值有误"},
        {"nan", false, "提成率数值有误"},
        {"1e999", false, "提成率数值有误"},
        {"120", false, "提成率数值应在0~100之间"},
    };
    for (const auto &c : cases) {
        // Drops the messages of the case before, so the check sees only what this entry caused.
        script.clear();
        // Uses the grid's current index, so the cases also depend on the rate cell staying current
        // after each edit.
        EXPECT_EQ(slotModel->setData(slotGrid->currentIndex(), QString::fromLatin1(c.typed)), c.kept) << c.typed;
        QApplication::processEvents();
        if (c.told)
            EXPECT_EQ(script.texts(), QStringList{QString::fromUtf8(c.told)}) << c.typed;
        else
            EXPECT_TRUE(script.texts().isEmpty()) << c.typed;
        // Whatever was refused, the rate kept is the last one taken.
        EXPECT_DOUBLE_EQ(slotModel->index(2, Tfrm_SvrItemInput::ColGainRate).data(Qt::EditRole).toDouble(), 25) << c.typed;
        EXPECT_EQ(slotGrid->currentIndex().row(), 2) << c.typed;
    }
}

// Takes two lines from entry to the database: discounts, three employees on the first line, the
// commission view, saving and deleting. The second line keeps no employees, so the employee rows
// and the commission below come from the first line alone.
TEST_F(EntryFrameTest, ThreeEmployeesDiscountsAndSave)
{
    auto frame = makeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    MessageService::Script script;
    frame->AddItem(wash);
    frame->AddItem(perm);
    QTableView *grid = frame->LineGrid();
    QAbstractItemModel *lines = grid->model();

    // Discounts and the money after discount, to the cent.
    EXPECT_TRUE(lines->setData(lines->index(0, Tfrm_SvrItemInput::ColDiscount), 0.88));
    EXPECT_TRUE(lines->setData(lines->index(1, Tfrm_SvrItemInput::ColAfterDiscount), 150.0));
    QApplication::processEvents();
    EXPECT_EQ(cellText(grid, 0, Tfrm_SvrItemInput::ColAfterDiscount), QStringLiteral("44.00"));
    EXPECT_EQ(cellText(grid, 1, Tfrm_SvrItemInput::ColDiscount), QStringLiteral("0.75"));
    EXPECT_DOUBLE_EQ(frame->GetDiscountTotal(), 194.0);
    // An amount of zero is refused with a message, and setData returns false so that the grid
    // knows the value was not taken.
    EXPECT_FALSE(lines->setData(lines->index(0, Tfrm_SvrItemInput::ColAmount), 0.0));
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("数量应该大于0")});
    QApplication::processEvents();

    // Three employees on the first line's default slots.
    frame->SetCurrentLine(0);
    QAbstractItemModel *slotModel = frame->SlotGrid()->model();
    ASSERT_EQ(slotModel->rowCount(), 3);
    EXPECT_EQ(slotModel->index(2, Tfrm_SvrItemInput::ColOperate).data().toString(), QStringLiteral("* 第③个提成"));
    const int employees[] = {zhang, li, wang};
    // Each write is followed by processEvents, so what one edit has queued is done before the next
    // cell is written.
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_TRUE(slotModel->setData(slotModel->index(slot, Tfrm_SvrItemInput::ColSlotEmployee), QString::number(employees[slot])));
        QApplication::processEvents();
        // The designated mark takes the rule values again, so it comes first.
        if (slot == 1) {
            ASSERT_TRUE(slotModel->setData(slotModel->index(1, Tfrm_SvrItemInput::ColAssigner), Qt::Checked, Qt::CheckStateRole));
            QApplication::processEvents();
        }
        ASSERT_TRUE(slotModel->setData(slotModel->index(slot, Tfrm_SvrItemInput::ColGainRate), QStringLiteral("30")));
        QApplication::processEvents();
    }
    EXPECT_EQ(cellText(grid, 0, Tfrm_SvrItemInput::ColEmployee), QStringLiteral("张三;李四;王五"));
    // The refusal must leave the 30 in place, since the commission below is reckoned with it.
    EXPECT_FALSE(slotModel->setData(slotModel->index(0, Tfrm_SvrItemInput::ColGainRate), QStringLiteral("120")));
    EXPECT_EQ(script.texts().last(), QStringLiteral("提成率数值应在0~100之间"));
    QApplication::processEvents();
    shot(*frame, "Tfrm_SvrItemInput");

    // The commission details of the bill.
    onNextModal<Tfm_BillGainDetails>([](Tfm_BillGainDetails *view) {
        shot(*view, "Tfm_BillGainDetails");
        EXPECT_EQ(view->windowTitle(), QStringLiteral("服务项目(销售产品)员工提成明细"));
        EXPECT_EQ(view->Grid()->rowCount(), 3);
        EXPECT_TRUE(view->Grid()->isColumnHidden(8));   // 总提成率 % only by item rate
        // Three employees share the work equally, so each has a third of 100, shown as 33.33.
        EXPECT_EQ(view->Grid()->item(0, 11)->text(), QStringLiteral("33.33"));
        // 50 x 1/3 x 30 % each, as the commission hook of this test reckons
        EXPECT_EQ(view->Grid()->item(2, 19)->text(), QStringLiteral("5.00"));
        view->accept();
    });
    frame->ShowBillGainDetails();

    const int billId = bill(QStringLiteral("000001"));
    {
        // SaveEntries runs inside the caller's transaction, and it is the caller who commits, so
        // the lines and their employees are stored together or not at all.
        DbTransaction t(db());
        frame->SaveEntries(billId);
        t.commit();
    }
    EXPECT_FALSE(frame->Modified());
    // The first line entered carries the temporary id -1, by which its new row is found.
    const int washLine = cell(QStringLiteral("select intID from Sale_BillEntry where intTempID=-1")).toInt();
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=?"), {washLine}), 3);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=? and bitIsAssigner=1 and intEmployeeID=?"),
                    {washLine, li}),
              1);
    // Three times 5.00. The hook reckons from the line total of 50 and not from the 44 after
    // discount. A small tolerance is allowed because thirds are not exact in binary.
    EXPECT_NEAR(cell(QStringLiteral("select sum(decGainMoney) from Sale_EntryEmployee")).toDouble(), 15.0, 1e-9);
    EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decDiscountTotal from Sale_BillEntry where intID=?"), {washLine}).toDouble(), 44.0);

    // Deleting asks first.
    script.answer(MessageService::Answer::No);
    frame->SetCurrentLine(0);
    frame->DeleteLine();
    EXPECT_EQ(script.texts().last(), QStringLiteral("确定删除当前消费项目 ?"));
    EXPECT_EQ(grid->model()->rowCount(), 2);
    script.answer(MessageService::Answer::Yes);
    frame->DeleteLine();
    EXPECT_EQ(grid->model()->rowCount(), 1);
    // Saving had cleared the mark, and the deletion sets it again.
    EXPECT_TRUE(frame->Modified());
}

// Lines and employees are locked by separate switches, and the price has a third of its own. With
// only the price locked, the amount can still be edited.
TEST_F(EntryFrameTest, ReadOnlyBillsRefuseEdits)
{
    auto frame = makeFrame();
    frame->AddItem(wash);
    frame->SetReadOnly(true);
    frame->SetEmployeesReadOnly(true);
    QAbstractItemModel *lines = frame->LineGrid()->model();
    EXPECT_FALSE(lines->flags(lines->index(0, Tfrm_SvrItemInput::ColAmount)) & Qt::ItemIsEditable);
    EXPECT_FALSE(frame->AddLink()->isEnabled());
    EXPECT_FALSE(frame->DeleteLink()->isEnabled());
    EXPECT_FALSE(frame->SlotGrid()->isEnabled());
    frame->SetReadOnly(false);
    frame->SetEmployeesReadOnly(false);
    frame->SetPriceEditable(false);
    EXPECT_TRUE(lines->flags(lines->index(0, Tfrm_SvrItemInput::ColAmount)) & Qt::ItemIsEditable);
    EXPECT_FALSE(lines->flags(lines->index(0, Tfrm_SvrItemInput::ColPrice)) & Qt::ItemIsEditable);
    EXPECT_TRUE(frame->SlotGrid()->isEnabled());
    EXPECT_EQ(frame->NoteButton()->text(), QStringLiteral("备"));
    frame->NoteButton()->click();
    // The caption names what the next click does, so it changes once the notes are shown.
    EXPECT_EQ(frame->NoteButton()->text(), QStringLiteral("隐"));
    EXPECT_EQ(frame->NoteButton()->toolTip(), QStringLiteral("隐藏项目备注"));
}

// Types three more keys at the cashier's window while the picker is already open. They have to
// reach the picker, in order and without loss, and the Return has to choose the item.
TEST_F(EntryFrameTest, KeysTypedWhileThePickerOpensReachItWhole)
{
    auto frame = makeFrame();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    QTableView *grid = frame->LineGrid();
    // The native window handle exists only once the window has been created, so it is fetched
    // after the frame is shown.
    QWindow *window = frame->windowHandle();
    ASSERT_NE(window, nullptr);
    QString keyAfterBurst;
    onNextPicker<Tfm_SelectItemTool>([window, &keyAfterBurst](Tfm_SelectItemTool *picker) {
        // A fast typist's (or a scanner's) next keys are still sent to the
        // cashier's window while the picker opens.
        const QList<QPair<Qt::Key, QString>> burst{{Qt::Key_J, QStringLiteral("j")},
                                                   {Qt::Key_C, QStringLiteral("c")},
                                                   {Qt::Key_Return, QStringLiteral("\r")}};
        for (const auto &[key, text] : burst) {
            // The key is read just before the Return is sent, because the Return closes the
            // picker.
            if (key == Qt::Key_Return)
                keyAfterBurst = picker->Key();
            // Sends the key to the window, the way the platform delivers it. Handing it to the
            // picker widget would pass by the very routing that is tried here.
            qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, text);
            qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, text);
        }
        // If the Return went astray the picker is still open. Closing it lets the test fail on its
        // checks instead of waiting for an answer.
        if (picker->isVisible())
            picker->reject();
    });
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_X);
    // The click on the grid has waited for the picker, so the key is already noted. The X that
    // opened it comes first, and the small letters j and c arrive as capitals.
    EXPECT_EQ(keyAfterBurst, QStringLiteral("XJC"));
    ASSERT_TRUE(waitFor([&] { return grid->model()->rowCount() == 1; }));
    EXPECT_EQ(cellText(grid, 0, Tfrm_SvrItemInput::ColItem), QStringLiteral("001.洗剪吹"));
}

// Tries the search on its own first, by name and by short code in small letters, and then the
// whole pop-up with the product list.
TEST_F(EntryFrameTest, QuickPickerSearchesCodesNamesAndShortCodes)
{
    // An empty key lists every sellable service.
    TfrmFastSelItem services(*m_sale, false);
    EXPECT_EQ(services.windowTitle(), QStringLiteral("项目选择"));
    EXPECT_EQ(services.Search(QString()), 5 - 1);
    EXPECT_EQ(services.Search(QStringLiteral("烫")), 1);
    EXPECT_EQ(services.Search(QStringLiteral("hl")), 1);
    // What is typed is matched, never run.
    EXPECT_EQ(services.Search(QStringLiteral("%' or 1=1 --")), 0);
    // An underscore stands for any one character in an SQL LIKE pattern. No item contains one, so
    // a match here would mean that it was taken as a pattern.
    EXPECT_EQ(services.Search(QStringLiteral("_")), 0);

    onNextPicker<TfrmFastSelItem>([](TfrmFastSelItem *picker) {
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("商品选择"));
        // No product matches Z, which gives the empty list needed for the Return below. Backspace
        // clears the key and brings the one product back.
        QTest::keyClick(picker, Qt::Key_Z);
        EXPECT_EQ(picker->Grid()->rowCount(), 0);
        // Enter with no rows leaves the picker open.
        QTest::keyClick(picker, Qt::Key_Return);
        EXPECT_TRUE(picker->isVisible());
        QTest::keyClick(picker, Qt::Key_Backspace);
        EXPECT_EQ(picker->Grid()->rowCount(), 1);
        QTest::keyClick(picker, Qt::Key_Return);
    });
    // Waits until the picker is answered and returns the id of the chosen item. The true asks for
    // products instead of services.
    EXPECT_EQ(TfrmFastSelItem::Execute(*m_sale, QString(), true), shampoo);
}

// Checks which keys change the search key and which end the picker: minus is taken, a period is
// ignored, Escape answers 0, and Space chooses the current row.
TEST_F(EntryFrameTest, ShortCodePickerKeys)
{
    // The hyphen makes it possible to show that a minus is part of the key, and B stands inside
    // the code and not at its start.
    db().exec(QStringLiteral("update ProductItem set vhrShortCode='AB-C', vhrGlobalCode='G1' where intID=?"), {wash});
    Tfm_SelectItemTool picker;
    picker.SetSource(m_sale.get());
    onNextPicker<Tfm_SelectItemTool>([](Tfm_SelectItemTool *p) {
        shot(*p, "Tfm_SelectItemTool");
        EXPECT_EQ(p->windowTitle(), QStringLiteral("选择项目"));
        EXPECT_EQ(p->Grid()->rowCount(), 1);   // "B" finds "AB-C"
        QTest::keyClick(p, Qt::Key_Minus);
        EXPECT_EQ(p->Key(), QStringLiteral("B-"));
        QTest::keyClick(p, Qt::Key_Period);
        EXPECT_EQ(p->Key(), QStringLiteral("B-"));
        QTest::keyClick(p, Qt::Key_Backspace);
        QTest::keyClick(p, Qt::Key_Backspace);
        // One Backspace more than the key has characters. On an empty key it must do nothing and
        // leave the picker open.
        QTest::keyClick(p, Qt::Key_Backspace);
        EXPECT_EQ(p->Key(), QString());
        EXPECT_EQ(p->Grid()->rowCount(), 5 - 1);
        QTest::keyClick(p, Qt::Key_Escape);
    });
    EXPECT_EQ(picker.Execute(QLatin1Char('b'), 1, false), 0);

    onNextPicker<Tfm_SelectItemTool>([](Tfm_SelectItemTool *p) {
        EXPECT_EQ(p->Grid()->rowCount(), 1);
        QTest::keyClick(p, Qt::Key_Space);
    });
    // The same picker is used again after Escape. Nothing of the first run may remain, or A would
    // not find its row.
    EXPECT_EQ(picker.Execute(QLatin1Char('a'), 1, true), wash);
}

// Checks the pair of kind and id behind each entry, first by calling Confirm directly and then
// through the running dialog. The caller sees only that pair, so a wrong mapping would put another
// item into the package.
TEST_F(EntryFrameTest, InnerItemDialogAnswersKindAndId)
{
    MemTable cates;
    cates.addField(QStringLiteral("intID"), FieldType::Integer);
    cates.addField(QStringLiteral("vhrName"), FieldType::String, 50);
    cates.addField(QStringLiteral("intStatus"), FieldType::Integer);
    cates.open();
    cates.appendRecord({7, QStringLiteral("美容金"), 0});
    // A status other than 0 takes the account off the list, so only account 7 is offered.
    cates.appendRecord({8, QStringLiteral("停用金"), 1});
    // The dialog takes its accounts as an XML document, so the table is saved to XML and parsed
    // again.
    const QDomDocument document = Tvx_XMLTools::ParseXml(Tvx_XMLTools::SaveToXmlBytes(cates));

    struct Case
    {
        int category;
        int entry;
        int kind;
        int id;
    };
    // The second category begins with three fixed entries: the recharge as kind 2 with id 0, then
    // two accounts of kind 3 with the ids -1 and -2. The accounts of the document follow under
    // their own ids, here 7.
    const Case cases[] = {{1, 0, 2, 0}, {1, 1, 3, -1}, {1, 2, 3, -2}, {1, 3, 3, 7}};
    for (const Case &c : cases) {
        // A new dialog for each case, so no earlier choice can pass for the result.
        Tfm_PackageItemAppendInnerItem dialog(*m_dao, document);
        dialog.CategoryBox()->setCurrentIndex(c.category);
        ASSERT_EQ(dialog.ItemBox()->count(), 4);   // the stopped account is not offered
        dialog.ItemBox()->setCurrentIndex(c.entry);
        dialog.Confirm();
        EXPECT_EQ(dialog.Kind(), c.kind);
        EXPECT_EQ(dialog.ChosenID(), c.id);
    }

    // Through the real dialog: a package item can be chosen (the caller
    // refuses it); nothing chosen is refused.
    onNextModal<Tfm_PackageItemAppendInnerItem>([this](Tfm_PackageItemAppendInnerItem *dialog) {
        shot(*dialog, "Tfm_PackageItemAppendInnerItem");
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("套餐项目增加套内项目"));
        const int at = dialog->ItemBox()->findData(package);
        ASSERT_GE(at, 0);
        EXPECT_EQ(dialog->ItemBox()->itemText(at), QStringLiteral("201.(套)护理套餐"));
        dialog->ItemBox()->setCurrentIndex(at);
        // Presses the real button, found by its object name, so the way from the button to the
        // result is covered too.
        dialog->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
    int kind = 0;
    int id = 0;
    ASSERT_TRUE(Tfm_PackageItemAppendInnerItem::Execute(*m_dao, QDomDocument(), kind, id));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(id, package);

    MessageService::Script script;
    Tfm_PackageItemAppendInnerItem empty(*m_dao, QDomDocument());
    empty.CategoryBox()->setCurrentIndex(1);
    // Without accounts in the document only the three fixed entries remain.
    EXPECT_EQ(empty.ItemBox()->count(), 3);
    empty.ItemBox()->setCurrentIndex(-1);
    empty.Confirm();
    EXPECT_EQ(script.texts(), QStringList{QStringLiteral("尚未选择项目")});
    // The refused confirmation must not accept the dialog, since the caller would then go on with
    // no item.
    EXPECT_EQ(empty.result(), int(QDialog::Rejected));
}

// Works on a line that is already in the database. Rows reach the table on SaveRows or on a
// deletion, and the employee names on the bill line are written anew each time.
TEST_F(EntryFrameTest, LineEmployeeDialogOfTheOldCashier)
{
    const int billId = bill(QStringLiteral("000001"));
    // The name old has no employee rows behind it, so any write by the dialog would show as a
    // changed name.
    const int line = insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, "
                                           "vhrItemName, vhrEmployeeName) values (?, 1, ?, '001', '洗剪吹', 'old')"),
                            {billId, wash});
    // Queries the database on each call, so it shows what is stored and not what the dialog holds.
    auto names = [&] { return cell(QStringLiteral("select vhrEmployeeName from Sale_BillEntry where intID=?"), {line}).toString(); };
    TfrmSaleEntryEmployee dialog(*m_sale);
    dialog.ShowLine(line, QStringLiteral("001"), QStringLiteral("洗剪吹"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("【服务项目】－服务员工"));
    EXPECT_EQ(dialog.ItemLabel()->text(), QStringLiteral("项目：001-洗剪吹"));
    // No employee is stored yet, so the one counted is the blank row offered for entry. Further
    // down, two stored rows and a blank one make three.
    EXPECT_EQ(dialog.CountLabel()->text(), QStringLiteral("共：1 人"));
    // Closing at once writes nothing.
    dialog.close();
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 0);
    EXPECT_EQ(names(), QStringLiteral("old"));

    dialog.ShowLine(line, QStringLiteral("001"), QStringLiteral("洗剪吹"));
    QAbstractItemModel *model = dialog.Grid()->model();
    const int employeeColumn = dialog.EmployeeColumn();
    EXPECT_FALSE(dialog.Grid()->isColumnHidden(employeeColumn));
    EXPECT_EQ(dialog.Grid()->model()->headerData(employeeColumn, Qt::Horizontal).toString(), QStringLiteral("员工"));
    ASSERT_TRUE(model->setData(model->index(0, employeeColumn), QString::number(zhang)));
    // The first row was the blank one, so the second employee needs a row of its own.
    dialog.AddRow();
    ASSERT_TRUE(model->setData(model->index(1, employeeColumn), QString::number(li)));
    dialog.SaveRows();
    EXPECT_EQ(dialog.State(), TfrmSaleEntryEmployee::Saved);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=? and intSaleBillID=?"), {line, billId}), 2);
    // Only the id was set in the grid. The employee's code has to be filled in by the dialog
    // before the row is stored.
    EXPECT_EQ(cell(QStringLiteral("select vhrEmployeeCode from Sale_EntryEmployee where intEmployeeID=?"), {li}).toString(),
              QStringLiteral("E02"));
    EXPECT_EQ(names(), QStringLiteral("张三;李四"));
    shot(dialog, "TfrmSaleEntryEmployee");

    // Deleting writes at once.
    dialog.ShowLine(line, QStringLiteral("001"), QStringLiteral("洗剪吹"));
    EXPECT_EQ(dialog.CountLabel()->text(), QStringLiteral("共：3 人"));
    // The deletion goes by the position of the data set behind the grid, which belongs to the sale
    // object. Its first row is 张三, so 李四 is left.
    m_sale->ADOQ_SaleEmp().moveTo(0);
    dialog.DeleteRow();
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=?"), {line}), 1);
    EXPECT_EQ(names(), QStringLiteral("李四"));
    dialog.close();
}

// Needs no database: the view is built from two details made by hand, once with the column and
// once without it.
TEST(BillGainDetails, HiddenBeforeCostColumnNarrowsTheWindow)
{
    SaleEntryLines::GainDetail first;
    first.index = first.index2 = 1;
    first.itemName = QStringLiteral("洗剪吹");
    first.gainMoney = 5.0;
    SaleEntryLines::GainDetail second = first;
    // Another line number is what makes the second row a different bill line and so gives it the
    // other colour.
    second.index = second.index2 = 2;
    const std::vector<SaleEntryLines::GainDetail> details{first, second};
    Tfm_BillGainDetails shown(details, true, false);
    Tfm_BillGainDetails hidden(details, false, false);
    constexpr int kBeforeCost = 16;
    EXPECT_TRUE(hidden.Grid()->isColumnHidden(kBeforeCost));
    // The width is taken from the view that shows the column, because a hidden column reports 0.
    EXPECT_EQ(shown.width() - hidden.width(), shown.Grid()->columnWidth(kBeforeCost) + 2);
    // Neighbouring bill lines take turns of colour.
    EXPECT_NE(shown.Grid()->item(0, 1)->background(), shown.Grid()->item(1, 1)->background());
    EXPECT_EQ(shown.Grid()->item(0, 1)->background().color(), QColor(192, 220, 192));
}

// The hook must run once for an added line, with the frame's totals already up to date.
TEST_F(EntryFrameTest, TotalsHookGetsTheFrame)
{
    auto frame = makeFrame();
    int calls = 0;
    double seen = 0;
    frame->OnTotalsChanged = [&](Tfrm_SvrItemInput &f) {
        ++calls;
        seen = f.GetSaleTotal();
        // Asked from inside the hook, the marks wait.
        f.RefreshLinePayMarks();
    };
    frame->AddItem(wash);
    // Asking for the marks inside the hook could raise the hook again. One call shows that the
    // request was put off and did not loop.
    EXPECT_EQ(calls, 1);
    EXPECT_DOUBLE_EQ(seen, 50.0);
    EXPECT_EQ(frame->LineGrid()->model()->rowCount(), 1);
}
