// The cashier's prints on their own: after a settlement the shop's modes
// print at once, ask or print nothing, for the receipt and the visual card;
// a receipt the printer refuses is told and not printed.
#include "CashierWindowFixture.h"

#include "sale/print/TDMBillPrint.h"
#include "sale/ui/SaleBillReceipts.h"

#include <QWidget>

using namespace quellix;
using namespace quellix::test;

namespace {

using Answer = MessageService::Answer;

// A receipt printer and a visual-card printer that note what they printed.
struct Printers final : ICashierReceipts, ICashierVisualCard
{
    int mode = 2;
    QString refusal;
    QList<int> receipts;
    QList<int> cards;
    int drawers = 0;

    int AfterSettlePrintMode() override { return mode; }
    void OpenCashDrawer() override { ++drawers; }
    QString SaleReceiptRefusal(int) override { return refusal; }
    void PrintSaleReceipt(int billId) override { receipts << billId; }
    void RenderSaleReceipt(int, QPagedPaintDevice &) override {}

    bool Enabled() override { return true; }
    QString ReadCardNO() override { return QString(); }
    bool CardIn() override { return true; }
    bool CardOut() override { return true; }
    bool Erase() override { return true; }
    bool CleanHead() override { return true; }
    void PrintBill(int billId, QWidget *) override { cards << billId; }
};

class SaleBillReceiptsTest : public CashierWindowTest
{
protected:
    Printers printers;
    QWidget parent;
};

} // namespace

TEST_F(SaleBillReceiptsTest, AfterASettlementTheModesPrintAskOrPrintNothing)
{
    const struct
    {
        const char *name;
        int receiptMode;
        int cardMode;
        bool visualCard;
        QList<Answer> answers;
        bool receipt;
        bool card;
        int questions;
    } cases[] = {
        {"both at once", 1, 1, true, {}, true, true, 0},
        {"asked, yes to both", 0, 0, true, {Answer::Yes, Answer::Yes}, true, true, 2},
        {"asked, no to both", 0, 0, true, {Answer::No, Answer::No}, false, false, 2},
        {"neither", 2, 2, true, {}, false, false, 0},
        {"no visual-card printer", 1, 1, false, {}, true, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh lists, not cleared ones: Qt 6.4 compares an empty list that
        // kept its buffer with one that has none by memcmp from a null pointer.
        printers.receipts = {};
        printers.cards = {};
        printers.mode = c.receiptMode;
        m_sale->SetNumber(SaleSettings::AfterAccount_VisualCardPrintMode, c.cardMode);
        MessageService::Script script;
        for (const Answer a : c.answers)
            script.answer(a);
        SaleBillReceipts(printers, printers, *m_sale, parent).AfterSettle(7, c.visualCard);
        EXPECT_EQ(printers.receipts, c.receipt ? QList<int>{7} : QList<int>{});
        EXPECT_EQ(printers.cards, c.card ? QList<int>{7} : QList<int>{});
        EXPECT_EQ(script.texts().size(), c.questions) << script.texts().join('|').toStdString();
        if (c.questions > 0)
            EXPECT_EQ(script.texts().first(), TDMBillPrint::AfterSettlePrompt());
    }
}

TEST_F(SaleBillReceiptsTest, ARefusedReceiptIsToldAndNotPrinted)
{
    SaleBillReceipts prints(printers, printers, *m_sale, parent);
    printers.refusal = QStringLiteral("单据尚未结算，不能打印");
    MessageService::Script script;
    prints.Print(7);
    EXPECT_TRUE(printers.receipts.isEmpty());
    EXPECT_EQ(script.texts(), QStringList{printers.refusal});
    // Without a saved bill nothing is asked or printed.
    printers.refusal.clear();
    script.clear();
    prints.Print(0);
    prints.PrintVisualCard(0);
    EXPECT_TRUE(printers.receipts.isEmpty());
    EXPECT_TRUE(printers.cards.isEmpty());
    EXPECT_TRUE(script.texts().isEmpty());
    prints.Print(7);
    prints.PrintVisualCard(7);
    prints.OpenCashDrawer();
    EXPECT_EQ(printers.receipts, QList<int>{7});
    EXPECT_EQ(printers.cards, QList<int>{7});
    EXPECT_EQ(printers.drawers, 1);
}
