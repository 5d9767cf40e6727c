/*
 * Prints deposit, withdrawal and stock bills to PDF and checks the text that comes back. Each test
 * first registers two callbacks with the service, one asked for values by field name and one told
 * that the document ended. They capture locals of the test by reference while the service lives on
 * until TearDown, so nothing may print through them once the test body has returned.
 */
#include "BillPrintFixture.h"

#include <QRegularExpression>

namespace quellix::test {

// The deposit bill asks its filler for each field by name and tells it
// when the document is done, also when printing fails.
TEST_F(BillPrintTest, DepositBillPrintsWhatItsFillerGives)
{
    QStringList asked;
    int ended = 0;
    m_print->SetSaveMoneyBillEvents(
        [&asked](const QString &name, QVariant &value) {
            // Every name is recorded, but a value is set for three of them only; the others keep
            // what the service passed in.
            asked << name;
            if (name == u("单据号"))
                value = u("单据号:CZ0007");
            else if (name == u("充值金额"))
                value = u("充值金额:500.00");
            else if (name == u("挂账金额"))
                value = QString();
        },
        [&ended] { ++ended; });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath(QStringLiteral("deposit")));
    m_print->PrintSaveMoneyBill(&printer);
    EXPECT_EQ(ended, 1);
    // Only presence is checked, so the order of the questions and repeated ones do not matter.
    for (const char *name : {"单位名称", "单据号", "充值时间", "会员卡号", "顾客姓名", "卡类型", "充值金额", "实收金额", "结算方式",
                             "挂账金额", "卡余额", "联系电话", "联系地址"})
        EXPECT_TRUE(asked.contains(u(name))) << name;
    // The layout mode of pdftotext pads with spaces and breaks lines, so all white space goes
    // before the search.
    const QString text = pdfText(pdfPath(QStringLiteral("deposit"))).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(u("单据号:CZ0007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("充值金额:500.00")));

    // Without a filler the bill prints its fixed texts and nothing fails.
    m_print->SetSaveMoneyBillEvents({}, {});
    // The same printer goes on to a second file, which leaves the first PDF as it was.
    printer.setOutputFileName(pdfPath(QStringLiteral("empty")));
    m_print->PrintSaveMoneyBill(&printer);
    // The count stays at 1 because the empty callbacks have replaced the one that raises it.
    EXPECT_EQ(ended, 1);
}

TEST_F(BillPrintTest, WithdrawalBillEndsItsDocument)
{
    int ended = 0;
    m_print->SetWithdrawalEvents([](const QString &name, QVariant &value) {
        if (name == u("取款金额"))
            value = u("取款金额:60.00");
    },
                                 [&ended] { ++ended; });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdfPath(QStringLiteral("withdrawal")));
    m_print->PrintWithdrawalBill(&printer);
    EXPECT_EQ(ended, 1);
    // White space is kept here, so label and amount must come out as one unbroken run.
    EXPECT_TRUE(pdfText(pdfPath(QStringLiteral("withdrawal"))).contains(u("取款金额:60.00")));
}

// A stock bill prints its row and lines on the paper its template names;
// what the data sets lack is asked of the stock module, which hears the end.
TEST_F(BillPrintTest, StockBillsPrintTheirLinesOnTheirPaper)
{
    db().exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, vhrCustomOwnerName, vhrCreateMan) "
                             "values (2, 'CK0005', '2026-01-31 00:00:00', ?, ?)"),
              {u("花园店"), u("库管员")});
    // Read before the lines below are inserted, as each of them moves the connection's last id on.
    const int bill = int(db().lastInsertId());
    for (int i = 0; i < 40; ++i)
        db().exec(QStringLiteral("insert into Material_BillEntry (intBillID, vhrMaterialName, vhrUnitName, decAmount, decPrice, decTotal) "
                                 "values (?, ?, ?, 2, 12.5, 25)"),
                  {bill, u("洗发水%1").arg(i), u("瓶")});
    QStringList asked;
    int ended = 0;
    m_print->SetStockBillEvents([&asked](const QString &name, QVariant &) { asked << name; }, [&ended] { ++ended; });
    // Each case holds a template name, the paper width expected in millimetres and whether the
    // forty lines need more than one page.
    const struct
    {
        const char *name;
        double widthMm;
        bool manyPages;
    } cases[] = {{"frxrprt_SaleOut_A4", 210, false}, {"frxrprt_UseOut_58", 58, false}, {"frxrprt_AllotIn_2214", 220, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath(QString::fromUtf8(c.name)));
        m_print->PrintStockBill(QString::fromUtf8(c.name), bill, &printer);
        // The width is read after printing because the test itself sets no paper size on the
        // printer.
        EXPECT_NEAR(printer.pageLayout().fullRect(QPageLayout::Millimeter).width(), c.widthMm, 0.5);
        const QString text = pdfText(pdfPath(QString::fromUtf8(c.name))).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(u("单号:CK0005"))) << text.toStdString();
        // Items 0 and 39 are the first and last of the forty lines, so a bill cut short at either
        // end fails.
        EXPECT_TRUE(text.contains(u("洗发水0"))) << text.toStdString();
        EXPECT_TRUE(text.contains(u("洗发水39")));
        // With white space gone the two totals run together: 40 lines of 2 make 80, and 40 of 25
        // make 1000.00.
        EXPECT_TRUE(text.contains(u("合计801000.00"))) << text.toStdString();
        // The 14 cm form takes the forty lines over several sheets.
        EXPECT_EQ(pdfPages(pdfPath(QString::fromUtf8(c.name))) > 1, c.manyPages);
    }
    // One end for each of the three cases, since the counter is shared by the whole loop.
    EXPECT_EQ(ended, 3);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
    // An unknown template name raises the message, and the end callback still runs, which takes
    // the count from 3 to 4.
    expectRaises([this, bill] { m_print->PrintStockBill(QStringLiteral("frxprt_Sale58"), bill); }, u("没有找到单据格式：frxprt_Sale58"));
    EXPECT_EQ(ended, 4);
}

} // namespace quellix::test
