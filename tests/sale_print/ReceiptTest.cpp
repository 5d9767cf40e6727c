/*
 * Renders receipts of a bill kept in the test database, extracts their text and looks for the
 * expected pieces. A test inserts its bill, changes settings or files, and renders through
 * receiptText() or straight into a QPrinter; both sides are compared without whitespace. Settings
 * changed on m_print take effect at the next rendering, so one bill serves several renderings
 * within a test. The last test prints over an existing file while writes are made to fail.
 */
#include "BillPrintFixture.h"
#include "WriterWalk.h"

#include "sale/SaleSettings.h"
#include "sale/print/ReceiptTemplates.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace quellix::test {

namespace {

namespace S = SaleSettings;

// pdftotext spreads table cells with spaces; compare without them.
QString squeezed(QString text)
{
    // Line breaks go as well as spaces, so a label wrapped on narrow paper still matches. An
    // expected text that contains blanks must be squeezed too.
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

// settledBill() inserts new rows at each call and returns the id of the parent bill. The tests
// call it once and render that id; the merged bill is reached through its intParentBillID.
class ReceiptTest : public BillPrintTest
{
protected:
    // A settled member bill of two lines, one merged bill of one line, paid
    // by cash (100 given for 50) and by the stored-value card.
    int settledBill()
    {
        insert(QStringLiteral("insert into UseCompany (vhrName, vhrAddress, vhrLinkMan, vhrLinkTel) values (?, ?, ?, ?)"),
               {u("丽人美发"), u("花园路8号"), u("王经理"), QStringLiteral("0571-5550101")});
        // The head's amounts cover the merged bill too: the three lines below add up to 100 + 50 +
        // 50 = 200, and discounted to 80 + 40 + 20 = 140. Less the 10 taken off, 130 is
        // receivable. Keep these sums in step when a line changes, since the tests look for the
        // printed totals.
        const int bill = insert(
            QStringLiteral("insert into Sale_Bill (vhrBillCode, vhrAddCode, dtmFillDate, dtmCreateTime, intBuyerType, vhrBuyerName, "
                           "vhrBuyerCardCode, decSaleTotal, decDiscountTotal, decPreferentialMoney, decAccountReceivable, decJF, "
                           "decBalanceCredit, vhrFillMan, vhrRemark, intIsAccount, intBackOut) "
                           "values ('XS0001', 'A18', '2026-01-31 00:00:00', '2026-01-31 09:00:00', 3, ?, 'K8001', 200, 140, 10, 130, 0, "
                           "0, ?, ?, 1, 0)"),
            {u("李小姐"), u("收银员"), u("熟客")});
        // The merged bill has no totals of its own; it only contributes its line.
        const int child = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, intParentBillID, intIsAccount, intBackOut) "
                                                "values ('XS0002', ?, 1, 0)"),
                                 {bill});
        const auto line = [this](int billId, const QString &name, double amount, double listPrice, double price, double total,
                                 double discounted, const QString &employee) {
            return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, vhrItemCode, vhrItemName, vhrUnitName, "
                                         "decAmount, decOrgPrice, decPrice, decTotal, decDiscount, decDiscountTotal, vhrEmployeeName) "
                                         "values (?, 1, 'X', ?, ?, ?, ?, ?, ?, 0.8, ?, ?)"),
                          {billId, name, u("次"), amount, listPrice, price, total, discounted, employee});
        };
        const int cut = line(bill, u("精剪造型"), 1, 100, 100, 100, 80, u("阿峰"));
        // This line has a list price of 0 and names no employee, so the receipt has to cope with
        // both.
        line(bill, u("深层护理"), 2, 0, 25, 50, 40, QString());
        line(child, u("头皮按摩"), 1, 50, 50, 50, 20, QString());
        // The designated employee is inserted first, yet the receipt is expected to print 小美阿峰,
        // with the designated one last. 小美 stands only in this table, so the names cannot come
        // from the line's own vhrEmployeeName.
        insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, vhrEmployeeName, bitIsAssigner) "
                              "values (?, ?, ?, 1)"),
               {bill, cut, u("阿峰")});
        insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, vhrEmployeeName, bitIsAssigner) "
                              "values (?, ?, ?, 0)"),
               {bill, cut, u("小美")});
        // A null QVariant stores NULL, which leaves the cash given or the card's remaining balance
        // unset for payments that have none.
        const auto pay = [this, bill](int mode, double money, const QVariant &cash, const QVariant &surplus, double points) {
            insert(QStringLiteral("insert into Sale_BillPayDetails (intType, intBillID, intPayMode, decPayMoney, decCashMoney, "
                                  "decMoneyCardSurplus, decAddCent) values (1, ?, ?, ?, ?, ?, ?)"),
                   {bill, mode, money, cash, surplus, points});
        };
        // The receipt derives two figures from these rows: the change, 100 given less 50 paid, is
        // 50.00, and the points are 5 + 8 + 0 = 13.00. The mode 22 row also has a decCashMoney of
        // 10, but the cash received must still print as 100.00, not 110.00.
        pay(1, 50, 100.0, QVariant(), 5);
        pay(2, 80, QVariant(), 120.0, 8);
        pay(22, 10, 10.0, QVariant(), 0);
        return bill;
    }
};

// Every format prints the bill's lines (its merged bill's too) and total;
// the full formats also the payments, balance, points and footer.
TEST_F(ReceiptTest, EachFormatPrintsLinesTotalsAndPayments)
{
    const int bill = settledBill();
    struct Case
    {
        int format;
        double widthCm;
        QStringList expected;
        QStringList absent;
    };
    // Shared by the four newer formats. OldFormat has a list of its own, since it prints the
    // discounted total, 140.00, where these print 200.00.
    const QStringList full{u("丽人美发"), u("单号:XS0001"), u("附加号:A18"), u("顾客:李小姐"), u("卡号:K8001"),
                           u("卡余额:120.00"), u("精剪造型"), u("深层护理"), u("头皮按摩"), u("合计:200.00"),
                           u("优惠:10.00"), u("应收:130.00"), u("储值卡消费:80.00"), u("支付宝:10.00"),
                           u("现金实收:100.00"), u("找零:50.00"), u("本次积分:13.00"), u("顾客签字"),
                           u("多谢惠顾,欢迎再次光临!"), u("员工:小美阿峰"), u("日期:2026-01-31")};
    // Only Format58Two prints list prices and savings: 20.00 is 100 less 80 on the first line, and
    // 70.00 equals the total of 200 less the 130 receivable. The bill's date is stored at
    // midnight, so 00:00:00 on the receipt would mean that the time was printed along with the
    // date.
    const QList<Case> cases{
        {TDMBillPrint::OldFormat, 8, {u("单号:XS0001"), u("精剪造型"), u("深层护理"), u("头皮按摩"), u("合计140.00")}, {u("现金实收"), u("次卡消费")}},
        {TDMBillPrint::Format58One, 5.8, full, {u("原价:"), u("次卡消费"), u("00:00:00")}},
        {TDMBillPrint::Format60, 6, full, {u("原价:"), u("次卡消费")}},
        {TDMBillPrint::Format58Two, 5.8, full + QStringList{u("原价:100.00"), u("节省:20.00"), u("共节省:70.00")}, {}},
        {TDMBillPrint::Format80, 8, full, {u("原价:")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        m_print->SetSaleBill_DefaultPrintFMT(c.format);
        m_print->SetSaleBill_Width(c.widthCm);
        const QString text = squeezed(receiptText(bill, QStringLiteral("format%1").arg(c.format)));
        for (const QString &e : c.expected)
            EXPECT_TRUE(text.contains(squeezed(e))) << e.toStdString() << "\n" << text.toStdString();
        // These texts are not squeezed, so they must be written without blanks or they could never
        // be found.
        for (const QString &a : c.absent)
            EXPECT_FALSE(text.contains(a)) << a.toStdString();
    }
}

// Each switch takes its part off the receipt and nothing else.
TEST_F(ReceiptTest, SwitchedOffPartsAreNotPrinted)
{
    const int bill = settledBill();
    const struct
    {
        // The row is both the switch to turn and, through its key, the name of the case in a
        // failure message.
        const ProfileSetting *row;
        const char *gone;
    } cases[] = {
        {&S::PrintSaleBillAddCodeVisible, "附加号:A18"}, {&S::MemberSignVisible, "顾客签字"},
        {&S::PrintSaleBillPreferentialMoneyVisible, "优惠:10.00"}, {&S::PrintSaleBillAccountReceivableVisible, "应收:130.00"},
        {&S::PrintSaleBillEmployeeVisible, "员工:"}, {&S::PrintSaleBillLinkTelVisible, "电话:0571-5550101"},
        {&S::PrintSaleBillAddressVisible, "地址:花园路8号"}, {&S::PrintSaleBillFillDateVisible, "日期:"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row->key);
        const QString before = squeezed(receiptText(bill, QStringLiteral("on")));
        // Without this check a text that is never printed would pass as switched off.
        EXPECT_TRUE(before.contains(squeezed(u(c.gone))));
        m_print->SetVisible(*c.row, false);
        const QString after = squeezed(receiptText(bill, QStringLiteral("off")));
        EXPECT_FALSE(after.contains(squeezed(u(c.gone))));
        // An empty receipt would also lack the text, so a line of the bill must still be there.
        EXPECT_TRUE(after.contains(u("精剪造型")));
        // Switched on again, because the next case expects the full receipt with only its own part
        // missing afterwards.
        m_print->SetVisible(*c.row, true);
    }
    // The remark prints only when switched on.
    EXPECT_FALSE(squeezed(receiptText(bill)).contains(u("说明:熟客")));
    m_print->SetVisible(S::PrintSaleBillRemarkVisible, true);
    EXPECT_TRUE(squeezed(receiptText(bill)).contains(u("说明:熟客")));
}

TEST_F(ReceiptTest, FooterTitleAndDesignatedMarkComeFromTheSettings)
{
    const int bill = settledBill();
    m_print->SetPrintSaleFooterText(u("欢迎下次光临"));
    m_print->SetPrintSaleEmployeeTitle(u("技师:"));
    m_print->SetPrintSaleAssignerStr(u("-指"));
    const QString text = squeezed(receiptText(bill));
    EXPECT_TRUE(text.contains(u("欢迎下次光临"))) << text.toStdString();
    // The mark follows 阿峰 alone, whose row has bitIsAssigner 1, and the title replaces the usual
    // 员工:.
    EXPECT_TRUE(text.contains(u("技师:小美阿峰-指"))) << text.toStdString();
}

TEST_F(ReceiptTest, AnOpenBillIsRefusedUnlessAllowed)
{
    const int open = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, intIsAccount) values ('XS0009', 0)"), {});
    // The answer is the reason for refusing; an empty one means that the bill may be printed.
    EXPECT_FALSE(m_print->SaleReceiptRefusal(open).isEmpty());
    // An id that belongs to no bill is refused as well.
    EXPECT_FALSE(m_print->SaleReceiptRefusal(open + 100).isEmpty());
    setProfile(S::CanPrintSaleForNoAccount.id, QStringLiteral("Sale"), QStringLiteral("CanPrintSaleForNoAccount"), QStringLiteral("1"));
    EXPECT_TRUE(m_print->SaleReceiptRefusal(open).isEmpty());
    const int settled = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, intIsAccount) values ('XS0010', 1)"), {});
    // Back to 0, so the settled bill passes because it is settled and not because open bills are
    // allowed.
    setProfile(S::CanPrintSaleForNoAccount.id, QStringLiteral("Sale"), QStringLiteral("CanPrintSaleForNoAccount"), QStringLiteral("0"));
    EXPECT_TRUE(m_print->SaleReceiptRefusal(settled).isEmpty());
}

// A package card's bill shows the balance kind row 223 asks for.
TEST_F(ReceiptTest, PackageCardBalanceFollowsTheBalanceKind)
{
    const int bill = settledBill();
    // The card payment now holds 300 in decBandCardSurplus beside the 120 in decMoneyCardSurplus,
    // so the printed figure tells which column was used.
    db().exec(QStringLiteral("update Sale_BillPayDetails set decBandCardSurplus=300 where intPayMode=2"));
    const struct
    {
        const char *kind;
        const char *shown;
        const char *hidden;
    } cases[] = {{"0", "卡总余额:300.00", "卡金余额"}, {"1", "卡金余额:120.00", "卡总余额"}, {"2", nullptr, "余额:"}};
    // Kind 2 prints no balance at all: its hidden text 余额: is the tail of every balance label, and
    // its null shown text skips the first check.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        setProfile(S::SalePrintPCBType.id, QStringLiteral("Sale"), QStringLiteral("SalePrintPCBType"), QString::fromUtf8(c.kind));
        const QString text = squeezed(receiptText(bill));
        if (c.shown)
            EXPECT_TRUE(text.contains(u(c.shown))) << text.toStdString();
        EXPECT_FALSE(text.contains(u(c.hidden))) << text.toStdString();
    }
}

// The shop's own file of a template replaces the built-in one.
TEST_F(ReceiptTest, TheShopsOwnTemplateFileIsUsed)
{
    const int bill = settledBill();
    QDir().mkpath(ReceiptTemplates::FolderPath());
    QFile own(ReceiptTemplates::FolderPath() + QStringLiteral("/frxprt_Sale58.htm"));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // The template mixes a field of the bill with a block over its lines. 打印金额 is expected as
    // 80.00, the line's discounted total, not its full 100.
    own.write(u("<p>本店小票 {单据号}</p><!--each 收银单明细表--><p>{项目名称}={打印金额}</p><!--end-->").toUtf8());
    // Closed before rendering, so that the buffered bytes are in the file when the template is
    // read.
    own.close();
    const QString text = squeezed(receiptText(bill));
    EXPECT_TRUE(text.contains(u("本店小票XS0001"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("精剪造型=80.00")));
    // The built-in template prints this label, so its absence shows that nothing of that template
    // was mixed in.
    EXPECT_FALSE(text.contains(u("现金实收")));
}

// The copies of row 229 come out as pages of one document.
TEST_F(ReceiptTest, CopiesArePagesAndEmptyRowsLengthenThePage)
{
    const int bill = settledBill();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath(QStringLiteral("copies")));
    // One call with a count of 2 writes both copies into the same document.
    m_print->RenderSaleReceipt(bill, printer, 2);
    EXPECT_EQ(pdfPages(pdfPath(QStringLiteral("copies"))), 2);

    // Rendering sets the page size on the printer it is given, so the height is read afterwards,
    // and each measurement starts with a fresh printer. The row count is set inside, which makes
    // the two calls below independent of their order.
    const auto pageHeight = [this, bill](int emptyRows) {
        m_print->SetSaleBill_NullRow(emptyRows);
        QPrinter p(QPrinter::HighResolution);
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdfPath(QStringLiteral("rows")));
        m_print->RenderSaleReceipt(bill, p, 1);
        return p.pageLayout().fullRect(QPageLayout::Millimeter).height();
    };
    // Five empty rows must add more than 10 mm, that is over 2 mm each.
    EXPECT_GT(pageHeight(5), pageHeight(0) + 10);
}


// The receipt printed to a file over an earlier one: a full disk or a disk
// error at any write, sync, close or rename of it keeps the earlier file,
// says why in the user's words, and reports no success.
TEST_F(ReceiptTest, APrintedFileIsReplacedWholeOrKeptAtEveryWritePosition)
{
    QUELLIX_UNDER_FAILWRITE();
    const int bill = settledBill();
    // A folder of its own lets the pattern below cover any file left beside the receipt without
    // catching other files in m_dir.
    const QString folder = m_dir.filePath(QStringLiteral("printed"));
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/receipt.pdf");
    failwrite::Writer writer;
    writer.name = QStringLiteral("receipt to PDF");
    // Puts the earlier receipt in place, so there is something to keep when the printing fails; 19
    // is the length of its text in bytes.
    writer.prepare = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write("the earlier receipt"), 19);
    };
    // True is reached only when the printing returns without raising, so a failed print cannot be
    // reported as done.
    writer.run = [&] {
        m_print->PrintSaleReceiptToPdf(bill, file);
        return true;
    };
    writer.watched = folder;
    writer.pattern = folder + QStringLiteral("/*");
    failwrite::WalkEveryPosition(writer, m_dir.path());
    // With space again the receipt is the bill's.
    writer.run();
    // The bill's code does not occur in the earlier text, so finding it proves that the file was
    // replaced.
    EXPECT_TRUE(pdfText(file).contains(QStringLiteral("XS0001")));
}

} // namespace quellix::test
