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
    for (const char *name : {"单位名称", "单据号", "充值时间", "会员卡号", "顾客姓名", "卡类型", "充值金额", "实收金额", "结算方式",
                             "挂账金额", "卡余额", "联系电话", "联系地址"})
        EXPECT_TRUE(asked.contains(u(name))) << name;
    const QString text = pdfText(pdfPath(QStringLiteral("deposit"))).remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(u("单据号:CZ0007"))) << text.toStdString();
    EXPECT_TRUE(text.contains(u("充值金额:500.00")));

    // Without a filler the bill prints its fixed texts and nothing fails.
    m_print->SetSaveMoneyBillEvents({}, {});
    printer.setOutputFileName(pdfPath(QStringLiteral("empty")));
    m_print->PrintSaveMoneyBill(&printer);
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
    EXPECT_TRUE(pdfText(pdfPath(QStringLiteral("withdrawal"))).contains(u("取款金额:60.00")));
}

} // namespace quellix::test
