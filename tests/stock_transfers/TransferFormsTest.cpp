// The transfer windows driven offscreen against the stand-in with two shops:
// a bill written and committed on the bill screen, confirmed through the
// real confirmation dialog, the history's filter, the requests' windows and
// the transfer prices with a refusal shown. With QUELLIX_TRANSFER_SHOTS set
// each window is also saved as a picture of the screen's size.
#include "TransferFixture.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "stock/transfers/IAllotBillPrinter.h"
#include "stock/transfers/TransferPrices.h"
#include "stock/transfers/TransferRequests.h"
#include "stock/transfers/ui/Tfm_OmniWarehouseAllotProductOperate.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestAppendItems.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestBillInput.h"
#include "stock/transfers/ui/Tfm_ProductAllotRequestSheet.h"
#include "stock/transfers/ui/Tfm_Store_AllotPriceSetting.h"
#include "stock/transfers/ui/Tfm_Store_AllotRequestDispose.h"
#include "stock/transfers/ui/Tfm_store_AllotBillDetails.h"
#include "stock/transfers/ui/Tfm_store_AllotRequestBillOperate.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotConfirm.h"
#include "stock/transfers/ui/Tfm_store_ProductAllotHistory.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

using namespace quellix;
using namespace quellix::test;

namespace {

// Saves the window as the cashier would see it when shots are asked for.
void shoot(QWidget &w, const char *name)
{
    const QString dir = qEnvironmentVariable("QUELLIX_TRANSFER_SHOTS");
    if (dir.isEmpty())
        return;
    w.show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

} // namespace

// Adds to the two-shop fixture the one input sequence that several tests repeat on the bill
// screen.
class TransferFormsTest : public TransferTest
{
protected:
    // Picks product 1 on a new bill's screen, `amount` of it.
    static void addProduct(Tfm_store_AllotBillDetails &form, double amount)
    {
        form.DestShops()->setCurrentIndex(form.DestShops()->findText(QStringLiteral("二号店")));
        form.Categories()->setCurrentIndex(0);
        form.Products()->setCurrentIndex(form.Products()->findText(QStringLiteral("P1:洗发水")));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to make the form react as to a click.
        emit form.Products()->activated(form.Products()->currentIndex());
        form.AmountEdit()->setValue(amount);
        form.AddButton()->click();
    }
};

// Follows one bill through both shops: 4 pieces leave shop1 at 30 and enter shop2 at a lowered 25,
// with the server's status checked after each side has acted.
TEST_F(TransferFormsTest, ABillWrittenOnTheScreenReachesTheReceivingShop)
{
    // Set before the form loads; with this mode the line below shows 30, the decOutPrice seeded
    // for the product.
    store().setValue(QStringLiteral("Transfers.shop1.PriceMode"), QStringLiteral("1"));
    Tfm_store_AllotBillDetails form(*shop1->bills, 0, false, false);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.ActionButton()->text(), QStringLiteral("提交调拨单"));
    // Stands before the first message can appear, so that the refusal of the second add is caught
    // in texts().
    MessageService::Script script;
    addProduct(form, 4);
    // No transfer price: the product's sale price by the chain's mode.
    ASSERT_EQ(form.Lines()->rowCount(), 1);
    EXPECT_EQ(form.Lines()->item(0, 5)->text(), QStringLiteral("30"));
    // The same product twice is refused with the screen's text.
    addProduct(form, 1);
    EXPECT_EQ(script.texts().value(0), QStringLiteral("一个产品项目在一个调拨单里只能出现一次"));
    shoot(form, "bill-new");
    // The answer is laid ready before the click, because the question comes up while click() is
    // still running.
    script.answer(MessageService::Answer::Yes);
    form.ActionButton()->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("本次调拨操作完成"));
    EXPECT_GT(form.Result(), 0);
    // Stock leaves the sender at commit, not at confirmation: 10 - 4 = 6.
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 6);
    // Status 3 is what the server holds between commit and receipt; it becomes 1 once shop2 has
    // confirmed at the end of the test.
    EXPECT_EQ(serverStatus(form.Bill().billCode), 3);

    // The receiving shop confirms through the real confirmation dialog,
    // lowering the price it takes the goods in at.
    Tfm_store_AllotBillDetails incoming(*shop2->bills, form.Result(), true, false);
    // The same screen class serves the receiving side: given the committed bill's id and true for
    // incoming, it offers confirmation in place of commit.
    ASSERT_TRUE(incoming.Load());
    EXPECT_EQ(incoming.ActionButton()->text(), QStringLiteral("确认调拨到本店"));
    shoot(incoming, "bill-incoming");
    MessageService::Script confirmScript;
    confirmScript.answer(MessageService::Answer::Yes);
    bool seen = false;
    // Must be queued before the click below. That click stays inside the modal dialog until it
    // closes, and the timer fires from the dialog's own event loop to fill it in and press its
    // button.
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<Tfm_store_ProductAllotConfirm *>(QApplication::activeModalWidget());
        // When the active modal widget is not the confirmation dialog, the visible top-level
        // windows are searched for it.
        if (!dialog) {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = dynamic_cast<Tfm_store_ProductAllotConfirm *>(w); d && d->isVisible())
                    dialog = d;
        }
        // A failed ASSERT here leaves only the lambda, not the test, so `seen` is set after it and
        // checked outside.
        ASSERT_NE(dialog, nullptr);
        seen = true;
        shoot(*dialog, "confirm");
        // Lowers the price in column 5 from 30 to 25; the stock bill read below must carry the new
        // value.
        dialog->Grid()->item(0, 5)->setText(QStringLiteral("25"));
        dialog->ConfirmButton()->click();
    });
    incoming.ActionButton()->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(incoming.Result(), form.Result());
    // shop2 began with none of product 1, so its stock is exactly the 4 pieces sent.
    EXPECT_DOUBLE_EQ(shop2->stockOf(1), 4);
    // Type 8 is the bill booked on the receiving side; the sending side's bill, checked in the
    // printing test, has type 9.
    EXPECT_DOUBLE_EQ(shop2->db.scalar(QStringLiteral("select e.decPrice from Material_BillEntry e join Material_Bill b"
                                                     " on b.intID=e.intBillID where b.intBillType=8"))
                         .toDouble(),
                     25);
    EXPECT_EQ(serverStatus(form.Bill().billCode), 1);
}

namespace {

// Records what "提交后打印单据" prints; a fault makes the printer fail.
struct RecordingPrinter final : IAllotBillPrinter
{
    void PrintAllotBill(bool allotIn, const QString &code) override
    {
        // Noted before the fault is thrown, so a print that fails still shows up in `printed`.
        printed << QStringLiteral("%1:%2").arg(allotIn ? QStringLiteral("in") : QStringLiteral("out"), code);
        if (!fault.isEmpty())
            throw Exception(fault);
    }
    QStringList printed;
    QString fault;
};

} // namespace

// "提交后打印单据" prints the committed bill's stock bill; unticked nothing
// is printed, and a printer that fails leaves the transfer done with its text shown.
TEST_F(TransferFormsTest, TheCommittedBillPrintsWhenAsked)
{
    RecordingPrinter printer;
    // The bills object keeps working with this local printer across all cases, so it is detached
    // again at the end, before the printer goes out of scope.
    shop1->bills->SetPrinter(&printer);
    const struct
    {
        bool print;
        const char *fault;
    } cases[] = {{true, ""}, {false, ""}, {true, "未设置默认打印机"}};
    // Each round uses a new form and sends one piece of product 1, so the three commits take 3 of
    // the 10 in stock.
    for (const auto &c : cases) {
        printer.printed.clear();
        // The case table holds plain char literals, and the Chinese text needs decoding as UTF-8.
        // An empty text means the printer succeeds.
        printer.fault = QString::fromUtf8(c.fault);
        Tfm_store_AllotBillDetails form(*shop1->bills, 0, false, c.print);
        ASSERT_TRUE(form.Load());
        MessageService::Script script;
        addProduct(form, 1);
        script.answer(MessageService::Answer::Yes);
        form.ActionButton()->click();
        ASSERT_GT(form.Result(), 0) << c.print << c.fault;
        // Holds for the failing printer too: its text comes before the closing message, and the
        // bill still counts as done.
        EXPECT_EQ(script.texts().last(), QStringLiteral("本次调拨操作完成"));
        if (!c.print) {
            EXPECT_TRUE(printer.printed.isEmpty());
            continue;
        }
        // The prefix is "out" because the bill is printed from the sending shop, with allotIn
        // false.
        EXPECT_EQ(printer.printed, QStringList{QStringLiteral("out:") + form.Bill().billCode});
        // The stock bill it names is the one the commit booked.
        EXPECT_GT(shop1->db.scalar(QStringLiteral("select count(*) from Material_Bill where intBillType=9 and vhrOPKey=?"),
                                   {form.Bill().billCode})
                      .toInt(),
                  0);
        if (!printer.fault.isEmpty())
            EXPECT_TRUE(script.texts().contains(printer.fault)) << script.texts().join(QLatin1Char('|')).toStdString();
    }
    shop1->bills->SetPrinter(nullptr);
}

// Checks that rows never stay on view under a filter they were not fetched with: a change empties
// the grid, and only then can the fetch button be pressed.
TEST_F(TransferFormsTest, TheHistoryListsThePageAndEmptiesOnAChangedFilter)
{
    committedBill(5);
    Tfm_store_ProductAllotHistory history(*shop1->bills, nullptr, nullptr, false, false);
    ASSERT_TRUE(history.Open());
    ASSERT_EQ(history.Grid()->rowCount(), 1);
    EXPECT_EQ(history.Grid()->item(0, 5)->text(), QStringLiteral("待确认"));
    // The committed bill's money: 5 pieces at 12.
    EXPECT_EQ(history.Grid()->item(0, 9)->text(), QStringLiteral("60"));
    EXPECT_EQ(history.PageLabel()->text(), QStringLiteral("1/1"));
    // isHidden() is asked, not isVisible(), because the window itself may never be shown, and
    // isVisible() would then be false for its children.
    EXPECT_FALSE(history.RequestPanel()->isHidden());
    EXPECT_FALSE(history.FetchButton()->isEnabled());
    shoot(history, "history");
    // Changing the direction alone clears the page and turns the fetch button on; nothing is
    // fetched until it is clicked.
    history.Direction()->setCurrentIndex(1);
    EXPECT_EQ(history.Grid()->rowCount(), 0);
    EXPECT_TRUE(history.FetchButton()->isEnabled());
    EXPECT_FALSE(history.DetailButton()->isEnabled());
    MessageService::Script script;
    // Puts the start one day after the end, which the fetch must refuse with a message.
    history.FromEdit()->setDate(history.ToEdit()->date().addDays(1));
    history.FetchButton()->click();
    EXPECT_EQ(script.texts().value(0), QStringLiteral("日期范围的结束日期不能大于起始日期"));
    // Goes back to the first of the end date's month: on the 15th it adds 1 - 15 = -14 days, on
    // the 1st it adds 0.
    history.FromEdit()->setDate(history.ToEdit()->date().addDays(1 - history.ToEdit()->date().day()));
    history.Direction()->setCurrentIndex(2);
    history.FetchButton()->click();
    EXPECT_EQ(history.Grid()->rowCount(), 1);
}

TEST_F(TransferFormsTest, TheWarehouseTransfersAreConfirmedFromTheirScreen)
{
    shop2->bills->NewBill();
    // Two pieces of global key 502 for 30 in all. The screen must map the key to local product 2
    // and show 30 / 2 = 15 as the price.
    StoreTransfers::AddWarehouseTransfer(store(), QStringLiteral("shop2"), QStringLiteral("CK0007"), 502, 2, 30);
    Tfm_OmniWarehouseAllotProductOperate form(*shop2->bills);
    form.Load();
    ASSERT_EQ(form.Transfers()->rowCount(), 1);
    ASSERT_EQ(form.Products()->rowCount(), 1);
    EXPECT_EQ(form.Products()->item(0, 1)->text(), QStringLiteral("护发素"));
    EXPECT_EQ(form.Products()->item(0, 4)->text(), QStringLiteral("15"));
    shoot(form, "warehouse");
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    form.ConfirmButton()->click();
    EXPECT_EQ(script.texts().last(), QStringLiteral("当前连锁仓库调拨确认操作完成"));
    // A confirmed transfer leaves the list, and with none left there is nothing for the button to
    // confirm.
    EXPECT_EQ(form.Transfers()->rowCount(), 0);
    EXPECT_FALSE(form.ConfirmButton()->isEnabled());
    EXPECT_DOUBLE_EQ(shop2->stockOf(2), 2);
}

// Takes one request through five windows: shop2 asks for 5 pieces, shop1 approves 3 and turns them
// into a bill. Both sides meet only at the server, as each TransferRequests works on its own
// shop's database.
TEST_F(TransferFormsTest, ARequestIsWrittenPickedAndTurnedIntoABillOnTheScreens)
{
    // Makes 6 pieces of product 1 available, the limit the picker tests below.
    StoreTransfers::SetWarehouseStock(store(), QStringLiteral("shop1"), 501, 6, 11);
    TransferRequests branch(shop2->db, *shop2->dao, *shop2->call, *shop2->stock, [this] { return shop2->common.now; });
    Tfm_ProductAllotRequestBillInput editor(branch, 0);
    ASSERT_TRUE(editor.Load());
    EXPECT_EQ(editor.StateLabel()->text(), QStringLiteral("状态: 单创建"));
    {
        // The picker is handed the editor's own request, so what it adds is in the editor once the
        // picker closes.
        Tfm_ProductAllotRequestAppendItems picker(branch, &*editor.Ready(), editor.Request());
        picker.ChooseCategory(1);
        ASSERT_EQ(picker.Grid()->rowCount(), 1);
        EXPECT_EQ(picker.Grid()->item(0, 2)->text(), QStringLiteral("6"));
        MessageService::Script script;
        // 7 is more than the 6 available and is refused when the cell changes; 5 is then accepted.
        picker.Grid()->item(0, 4)->setText(QStringLiteral("7"));
        EXPECT_EQ(script.texts().value(0), QStringLiteral("调拨请求数量不能大于连锁库库存可用数量"));
        picker.Grid()->item(0, 4)->setText(QStringLiteral("5"));
        shoot(picker, "request-pick");
        script.answer(MessageService::Answer::Yes);
        picker.Add();
    }
    // The lines were added behind the editor's grid, so it has to be redrawn before its rows are
    // read.
    editor.ShowLines();
    ASSERT_EQ(editor.Grid()->rowCount(), 1);
    EXPECT_EQ(editor.Grid()->item(0, 1)->text(), QStringLiteral("P1"));
    shoot(editor, "request-edit");
    {
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        editor.Commit();
        EXPECT_EQ(script.texts().last(), QStringLiteral("调拨申请单提交成功"));
    }
    Tfm_ProductAllotRequestSheet sheet(branch);
    sheet.LoadPage(0);
    ASSERT_EQ(sheet.Grid()->rowCount(), 1);
    EXPECT_EQ(sheet.Grid()->item(0, 6)->text(), QStringLiteral("未处理"));
    shoot(sheet, "request-sheet");

    TransferRequests head(shop1->db, *shop1->dao, *shop1->call, *shop1->stock, [this] { return shop1->common.now; });
    Tfm_Store_AllotRequestDispose list(head, false);
    ASSERT_TRUE(list.Load(true));
    ASSERT_EQ(list.Grid()->rowCount(), 1);
    EXPECT_EQ(list.Grid()->item(0, 3)->text(), QStringLiteral("二号店"));
    shoot(list, "request-dispose");
    list.ShopFilter()->setCurrentIndex(list.ShopFilter()->count() - 1);
    // Sent by hand, as setCurrentIndex does not emit activated; without it the filter would not be
    // applied as by a user.
    emit list.ShopFilter()->activated(list.ShopFilter()->currentIndex());
    EXPECT_EQ(list.Grid()->rowCount(), 1);

    Tfm_store_AllotRequestBillOperate operate(head, head.ToDispose(false).requests[0].id, false);
    ASSERT_TRUE(operate.Load());
    // Approves 3 of the 5 requested. The edit has to reach the request itself, since the bill is
    // made from it.
    operate.Grid()->item(0, 7)->setText(QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(operate.Request().lines[0].approveAmount, 3);
    shoot(operate, "request-operate");
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    operate.TurnIntoBill();
    EXPECT_EQ(script.texts().last(), QStringLiteral("调拨请求转为调拨已完成"));
    // Turning the request into a bill books the stock out at once, by the approved amount: 10 - 3
    // = 7.
    EXPECT_DOUBLE_EQ(shop1->stockOf(1), 7);
}

TEST_F(TransferFormsTest, PricesAreSetOnTheServerAndARefusalIsShown)
{
    store().setValue(QStringLiteral("Transfers.shop1.PriceMode"), QStringLiteral("2"));
    TransferPrices prices(shop1->db, *shop1->dao, *shop1->call);
    Tfm_Store_AllotPriceSetting form(prices, true);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.ModeLabel()->text(), QStringLiteral("调拨单价继承自: 成本单价"));
    EXPECT_EQ(form.GroupLabel()->text(), QStringLiteral("1 / 1"));
    ASSERT_EQ(form.Grid()->rowCount(), 2);
    const int common = Tfm_Store_AllotPriceSetting::kFirstPriceColumn;
    // Column order is the common price, shop 1, shop 2, so shop 2 lies two to the right of the
    // common one.
    const int shop2Column = common + 2;
    // Inherited from the cost (decCost is empty: 0), drawn grey.
    EXPECT_EQ(form.Grid()->item(0, common)->foreground().color(), QColor(170, 170, 170));
    form.Grid()->item(0, shop2Column)->setText(QStringLiteral("9"));
    // PriceOf takes the shop first, with 0 for the common price, then the product. The -1 makes a
    // missing price fail the check instead of passing for a real one.
    EXPECT_DOUBLE_EQ(prices.PriceOf(2, 1).value_or(-1), 9);
    // The common price changes with the box on: the shop's own price goes.
    form.Grid()->item(0, common)->setText(QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(prices.PriceOf(0, 1).value_or(-1), 8);
    EXPECT_FALSE(prices.PriceOf(2, 1).has_value());
    // With its own price gone the shop falls back to the common 8, drawn grey again as an
    // inherited value.
    EXPECT_EQ(form.Grid()->item(0, shop2Column)->text(), QStringLiteral("8"));
    EXPECT_EQ(form.Grid()->item(0, shop2Column)->foreground().color(), QColor(170, 170, 170));
    // AllotPrice takes the product first and the shop second, the reverse of PriceOf. A new bill
    // would see the changed price already.
    EXPECT_DOUBLE_EQ(shop1->bills->AllotPrice(1, 2).value_or(-1), 8);
    shoot(form, "prices");
    // A refused change is shown and the price stays as the server keeps it.
    MessageService::Script script;
    // Makes the server refuse the price call, so the 7 typed next must give way to the 8 it still
    // holds.
    failNext(QStringLiteral("store_setproductallotprice"), QStringLiteral("refuse"));
    form.Grid()->item(0, common)->setText(QStringLiteral("7"));
    EXPECT_EQ(script.texts().value(0), QStringLiteral("调拨单价设置失败：服务端拒绝了请求"));
    EXPECT_EQ(form.Grid()->item(0, common)->text(), QStringLiteral("8"));
    // A negative price never leaves the shop.
    form.Grid()->item(0, common)->setText(QStringLiteral("-2"));
    // The second text in the script; the first was the server's refusal.
    EXPECT_EQ(script.texts().value(1), QStringLiteral("调拨单价数值有误"));
    EXPECT_DOUBLE_EQ(shop1->bills->AllotPrice(1, 2).value_or(-1), 8);
}

TEST_F(TransferFormsTest, AChainOfSevenShopsShowsTwoGroups)
{
    // Added before the form loads. With shop1 and shop2 the chain then has seven shops.
    for (int i = 3; i <= 7; ++i) {
        const QString user = QStringLiteral("shop%1").arg(i);
        ShopSession::addAccount(store(), user, kShopPassword);
        store().setValue(QStringLiteral("Shop.") + user + QStringLiteral(".HeadShop"), QStringLiteral("shop1"));
    }
    TransferPrices prices(shop1->db, *shop1->dao, *shop1->call);
    Tfm_Store_AllotPriceSetting form(prices, false);
    ASSERT_TRUE(form.Load());
    EXPECT_EQ(form.GroupLabel()->text(), QStringLiteral("1 / 2"));
    // Shown first, since the scroll bar gets its real range only when the window is laid out.
    form.show();
    form.Grid()->horizontalScrollBar()->setValue(form.Grid()->horizontalScrollBar()->maximum());
    shoot(form, "prices-scrolled");
    form.NextGroup()->click();
    EXPECT_EQ(form.GroupLabel()->text(), QStringLiteral("2 / 2"));
    int shown = 0;
    // Starts one past the common price, which belongs to no shop. Seven shops in two groups leave
    // 2 for the second, after 5 in the first.
    for (int c = Tfm_Store_AllotPriceSetting::kFirstPriceColumn + 1; c < form.Grid()->columnCount(); ++c)
        shown += form.Grid()->isColumnHidden(c) ? 0 : 1;
    EXPECT_EQ(shown, 2);
}

TEST_F(TransferFormsTest, AShortCodeLetterOpensTheFinderAndTakesItsChoice)
{
    Tfm_store_AllotBillDetails form(*shop1->bills, 0, false, false);
    ASSERT_TRUE(form.Load());
    struct Finder : IProductShortCodeFinder
    {
        int FindProduct(QWidget *, QChar letter) override
        {
            asked << letter;
            // Stands for the user picking product 2, whatever letter was typed.
            return 2;
        }
        QList<QChar> asked;
    } finder;
    QList<QChar> &asked = finder.asked;
    form.SetShortCodeFinder(&finder);
    form.SetEntryMode(1);
    // A capital is typed and the finder must get it in lower case. The letter goes to the finder
    // and does not stay in the field.
    QTest::keyClicks(form.ShortCode(), QStringLiteral("X"));
    EXPECT_EQ(asked, QList<QChar>{QLatin1Char('x')});
    EXPECT_TRUE(form.ShortCode()->text().isEmpty());
    form.AmountEdit()->setValue(2);
    // The product combo box was never touched, so the added line can only come from the finder's
    // choice.
    form.AddButton()->click();
    ASSERT_EQ(form.Lines()->rowCount(), 1);
    EXPECT_EQ(form.Lines()->item(0, 2)->text(), QStringLiteral("护发素"));
    // A key that is no letter opens nothing.
    QTest::keyClicks(form.ShortCode(), QStringLiteral("5"));
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(TransferFormsTest, EnterMovesToTheNextFieldAndPressesNothing)
{
    Tfm_store_AllotBillDetails form(*shop1->bills, 0, false, false);
    ASSERT_TRUE(form.Load());
    form.show();
    // focusWidget() is null while no window of the application is active, and the check below
    // would then pass without focus having moved.
    QApplication::setActiveWindow(&form);
    form.AnnexCode()->setFocus();
    MessageService::Script script;
    QTest::keyClick(form.AnnexCode(), Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), form.AnnexCode());
    // No button was pressed: nothing was asked or refused.
    EXPECT_TRUE(script.texts().isEmpty()) << script.texts().join('|').toStdString();
    // Still 0, so no bill was committed by the key.
    EXPECT_EQ(form.Result(), 0);
}
