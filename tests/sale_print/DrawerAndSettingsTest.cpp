/*
 * Drives the bill printer object m_print through its cash drawer command, receipt settings,
 * deposit bill margins and after-settlement prompts. Drawer tests set a hex text, open the drawer
 * and read what reached the port in m_port.Written. Settings tests check the defaults of a shop
 * without rows, then write through setters and read back through a second object from makePrint(),
 * on which LoadSettings() runs before its getters are asked. The deposit margins go through
 * m_runParams instead.
 */
#include "BillPrintFixture.h"

#include "sale/SaleSettings.h"

namespace quellix::test {

namespace {
namespace S = SaleSettings;
}

// An empty command falls back to 1B700041FF, and neither letter case nor blanks around the text
// matter: "  1B70013232 " goes out as the five bytes 1B 70 01 32 32.
TEST_F(BillPrintTest, CashDrawerCommandIsSentAsHexBytes)
{
    const struct
    {
        const char *command;
        QByteArray bytes;
    } cases[] = {
        {"", QByteArray::fromHex("1B700041FF")},
        {"1B700041FF", QByteArray::fromHex("1B700041FF")},
        {"1b7000fafa", QByteArray::fromHex("1B7000FAFA")},
        {"  1B70013232 ", QByteArray::fromHex("1B70013232")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        m_print->SetOpenCashdrawerCommand(u(c.command));
        m_port.Written.clear();
        m_print->OpenCashDrawer();
        // Compared as hex text so that a mismatch shows readable digits instead of control bytes.
        EXPECT_EQ(m_port.Written.toHex().toUpper(), c.bytes.toHex().toUpper());
    }
}

TEST_F(BillPrintTest, ABrokenCommandOrPrinterSendsNothingAndSaysSo)
{
    // "1B7" has an odd number of digits and "1B70ZZ41FF" holds letters that are no hex digits.
    // QByteArray::fromHex alone would not complain: it skips invalid characters and would turn the
    // second into the four bytes 1B 70 41 FF, so the command has to be checked before it is
    // decoded.
    for (const char *command : {"1B7", "1B70ZZ41FF"}) {
        SCOPED_TRACE(command);
        m_print->SetOpenCashdrawerCommand(u(command));
        m_port.Written.clear();
        expectRaises([this] { m_print->OpenCashDrawer(); }, u("打开钱箱出错!"));
        EXPECT_TRUE(m_port.Written.isEmpty());
    }
    // The empty command stands for the valid default, so the error below can only come from the
    // port.
    m_print->SetOpenCashdrawerCommand(QString());
    m_port.FailWith = u("设备未连接");
    expectRaises([this] { m_print->OpenCashDrawer(); }, u("打开钱箱出错!"));
}

TEST_F(BillPrintTest, MissingRowsReadAsTheirDefaults)
{
    EXPECT_DOUBLE_EQ(m_print->GetSaleBill_Width(), 5.6);
    for (double v : {m_print->GetSaleBill_TopMargin(), m_print->GetSaleBill_BottomMargin(), m_print->GetSaleBill_LeftMargin(),
                     m_print->GetSaleBill_RightMargin()})
        EXPECT_DOUBLE_EQ(v, 0.2);
    EXPECT_EQ(m_print->GetSaleBill_NullRow(), 0);
    EXPECT_EQ(m_print->GetSaleBill_DefaultPrintFMT(), 1);
    EXPECT_EQ(m_print->GetPrintSaleAssignerStr(), QString());
    EXPECT_EQ(m_print->GetPrintSaleFooterText(), u("多谢惠顾,欢迎再次光临!"));
    EXPECT_EQ(m_print->GetOpenCashdrawerCommand(), QStringLiteral("1B700041FF"));
    EXPECT_EQ(m_print->GetPrintSaleEmployeeTitle(), QString());
    // The fallback differs from switch to switch: two read as on and two as off without a row, so
    // GetVisible cannot use one answer for them all.
    EXPECT_TRUE(m_print->GetVisible(S::MemberSignVisible));
    EXPECT_FALSE(m_print->GetVisible(S::PrintSaleBillRemarkVisible));
    EXPECT_FALSE(m_print->GetVisible(S::PrintSaleBillUnitVisible));
    EXPECT_TRUE(m_print->GetVisible(S::PrintSaleBillWXShopQRCodeVisible));
}

// What a setter writes, the next run's LoadSettings reads back.
TEST_F(BillPrintTest, SettingsSurviveARestart)
{
    // Each value differs from the default of its setting, and the four margins differ from each
    // other, so a lost write or two swapped margins would show.
    m_print->SetSaleBill_Width(8);
    m_print->SetSaleBill_TopMargin(0.3);
    m_print->SetSaleBill_BottomMargin(0.4);
    m_print->SetSaleBill_LeftMargin(0.1);
    m_print->SetSaleBill_RightMargin(0.5);
    m_print->SetSaleBill_NullRow(3);
    m_print->SetSaleBill_DefaultPrintFMT(4);
    m_print->SetPrintSaleAssignerStr(u("-指"));
    m_print->SetPrintSaleEmployeeTitle(u("技师:"));
    m_print->SetOpenCashdrawerCommand(QStringLiteral("1B7000FAFA"));
    m_print->SetVisible(S::PrintSaleBillUnitVisible, true);
    m_print->SetVisible(S::MemberSignVisible, false);

    // A second object holds nothing the setters left in the memory of m_print, so what it answers
    // must have been stored.
    auto next = makePrint();
    next->LoadSettings();
    EXPECT_DOUBLE_EQ(next->GetSaleBill_Width(), 8);
    EXPECT_DOUBLE_EQ(next->GetSaleBill_TopMargin(), 0.3);
    EXPECT_DOUBLE_EQ(next->GetSaleBill_BottomMargin(), 0.4);
    EXPECT_DOUBLE_EQ(next->GetSaleBill_LeftMargin(), 0.1);
    EXPECT_DOUBLE_EQ(next->GetSaleBill_RightMargin(), 0.5);
    EXPECT_EQ(next->GetSaleBill_NullRow(), 3);
    EXPECT_EQ(next->GetSaleBill_DefaultPrintFMT(), 4);
    EXPECT_EQ(next->GetPrintSaleAssignerStr(), u("-指"));
    EXPECT_EQ(next->GetPrintSaleEmployeeTitle(), u("技师:"));
    EXPECT_EQ(next->GetOpenCashdrawerCommand(), QStringLiteral("1B7000FAFA"));
    EXPECT_TRUE(next->GetVisible(S::PrintSaleBillUnitVisible));
    EXPECT_FALSE(next->GetVisible(S::MemberSignVisible));
}

TEST_F(BillPrintTest, EmptyTextRowsReadAsTheirDefaults)
{
    // An empty text counts as no text: the getter answers the default at once, and again after a
    // reload.
    m_print->SetPrintSaleFooterText(QString());
    m_print->SetOpenCashdrawerCommand(QString());
    EXPECT_EQ(m_print->GetPrintSaleFooterText(), u("多谢惠顾,欢迎再次光临!"));
    auto next = makePrint();
    next->LoadSettings();
    EXPECT_EQ(next->GetPrintSaleFooterText(), u("多谢惠顾,欢迎再次光临!"));
    EXPECT_EQ(next->GetOpenCashdrawerCommand(), QStringLiteral("1B700041FF"));
    // No format chosen stores the first 58 mm one.
    m_print->SetSaleBill_DefaultPrintFMT(-1);
    EXPECT_EQ(m_print->GetSaleBill_DefaultPrintFMT(), 1);
}

TEST_F(BillPrintTest, DepositBillMarginsAreReadAndWrittenAsOneParameter)
{
    // One parameter holds the four margins, split by semicolons; SaveMoneyBillMargin(0) to (3)
    // answer them in the order written.
    m_runParams.insert(QStringLiteral("SaveMoneyBill_PageMargin"), QStringLiteral("0.5;0.3;0.2;0.1"));
    m_print->LoadSettings();
    EXPECT_DOUBLE_EQ(m_print->SaveMoneyBillMargin(0), 0.5);
    EXPECT_DOUBLE_EQ(m_print->SaveMoneyBillMargin(1), 0.3);
    EXPECT_DOUBLE_EQ(m_print->SaveMoneyBillMargin(2), 0.2);
    EXPECT_DOUBLE_EQ(m_print->SaveMoneyBillMargin(3), 0.1);
    // Emptied first, so the value found below is one that the save wrote. Numbers are written with
    // six decimals: 0.5 becomes 0.500000.
    m_runParams.clear();
    m_print->SaveSaveMoneyBillMargins();
    EXPECT_EQ(m_runParams.value(QStringLiteral("SaveMoneyBill_PageMargin")), QStringLiteral("0.500000;0.300000;0.200000;0.100000"));
    // Margin4 counts from one, so it is index 3, and only the last field changes, from 0.1 to
    // 0.25.
    m_print->SetSaveMoneyBillMargin4(0.25);
    m_print->SaveSaveMoneyBillMargins();
    EXPECT_EQ(m_runParams.value(QStringLiteral("SaveMoneyBill_PageMargin")), QStringLiteral("0.500000;0.300000;0.200000;0.250000"));
}

TEST_F(BillPrintTest, AfterSettleModeAndPromptsForTheCashier)
{
    EXPECT_EQ(m_print->AfterSettlePrintMode(), 0);
    // No LoadSettings() comes between this row and the next question, yet the mode moves from 0 to
    // 2.
    setProfile(S::AfterAccountPrint.id, QStringLiteral("Sale"), QStringLiteral("AfterAccountPrint"), QStringLiteral("2"));
    EXPECT_EQ(m_print->AfterSettlePrintMode(), 2);
    EXPECT_EQ(TDMBillPrint::AfterSettlePrompt(), u("结算成功！是否打印小票？"));
    EXPECT_EQ(TDMBillPrint::AfterSettleCaption(), u("打印小票"));
}

} // namespace quellix::test
