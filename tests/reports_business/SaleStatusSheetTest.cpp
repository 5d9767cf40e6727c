// The business status of three days of bills, deposits, withdrawals,
// repayments and shop bills, worked out by hand and held against the daily
// figures of the same days; its print, print range and owner's SMS.
#include "BusinessSheetsFixture.h"

#include "core/common/ISMSClient.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/MessageService.h"
#include "core/gui/ProgramStyle.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/ZipEntry.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "reports/business/SaleStatusSheet.h"
#include "reports/business/ui/Tfm_SaleStatusPrintRangeSetting.h"
#include "reports/business/ui/TfrmSaleStatus.h"

#include <QDateEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTableWidget>
#include <QRegularExpression>
#include <QTest>
#include <QScrollBar>


using namespace quellix;
using namespace quellix::test;

namespace {

// Fixture for the sheet tests. A test fills the database with threeDays(), changes m_shop if it
// needs other shop settings, and then asks sheet() for the object under test. In that order the
// settings are in place before the sheet is built and loaded.
class SaleStatusTest : public BusinessSheetsTest
{
protected:
    SaleStatusSheet &sheet()
    {
        // Built on the first call rather than in the set-up, so a test can still change m_shop
        // before the sheet sees it. Later calls in the same test return the same object.
        if (!m_sheet)
            m_sheet = std::make_unique<SaleStatusSheet>(db(), *m_sources, m_shop);
        // Runs on each call, not just the first, so the style is read again before the sheet is
        // handed out.
        m_sheet->ReadNewAccountStyle();
        return *m_sheet;
    }
    // Looks a line up by its exact name. Leading spaces count: "支付宝" is a main line of grid 2,
    // while "    支付宝" is a sub-line of grid 1. The result points into g, so the loaded sheet must
    // outlive it.
    static const SaleStatusSheet::Line *find(const SaleStatusSheet::Grid &g, const QString &item)
    {
        for (const SaleStatusSheet::Line &l : g)
            if (l.item == item)
                return &l;
        // Null means no such line, which also lets a test assert that a line is absent.
        return nullptr;
    }
    std::unique_ptr<SaleStatusSheet> m_sheet;
};

struct Expected
{
    // Counted from 1 as in the sheet's own keys, so the tests subtract 1 to index Sheet::grids.
    int grid;
    const char *item;
    const char *value;
};

} // namespace

// Compares the displayed text, so the format is held too: money has two decimals ("465.00") and
// head counts have none ("4"). The figures also tie up between grids: the receivable 290 is 120 +
// 30 + 100 + 40, and over 4 customers it gives 72.50 each.
TEST_F(SaleStatusTest, ThreeDaysWorkedOutByHand)
{
    threeDays();
    const SaleStatusSheet::Sheet s = sheet().Load(kDay1, kDay3);
    // cash 100+20; bank 20+80; receivable 100+50+80+60; deposits 200+150
    // cash, 150 bank, 100 credit; withdrawal 50; income 30, expense 10;
    // repayment 40 cash; return 15; pay mode 22: 40.
    const Expected table[] = {
        {1, "前台收银应上交现金", "465.00"},  // 120 + 30 - 10 + 350 - 50 + 40 - 15
        {1, "    会员存款实收现金", "350.00"},
        {1, "    顾客退货现金", "-15.00"},
        {1, "前台收银银行卡小计", "250.00"},  // 100 + 150 + 0
        {1, "扩展支付方式小计", "40.00"},
        {1, "    支付宝", "40.00"},
        {2, "现金消费金额", "120.00"},
        {2, "会员卡内消费", "30.00"},
        {2, "前台银行卡消费", "100.00"},
        {2, "支付宝", "40.00"},
        {2, "前台应收小计", "290.00"},
        {2, "    服务折后小计", "240.00"},
        {2, "    优惠金额小计", "-20.00"},
        {2, "    产品折后小计", "50.00"},
        {3, "收入小计", "830.00"},  // 120 + 100 + 350 + 150 + 30 + 40 + 0, and 40 of pay mode 22
        {3, "    ◇扩展支付方式小计", "40.00"},
        {3, "        支付宝", "40.00"},
        {3, "支出小计", "-75.00"},
        {3, "总客数", "4"},
        {3, "    男客数", "2"},
        {3, "    女客数", "2"},
        {3, "会员数", "1"},
        {3, "客单价", "72.50"},
        {4, "会员存款实收", "350.00"},
        {4, "    银行卡", "150.00"},
        {4, "    会员挂账", "100.00"},
        {4, "会员现金取款", "-50.00"},
        {4, "店内开支小计", "20.00"},
        {4, "挂账还款小计", "40.00"},
        {4, "顾客退货现金：", "-15.00"},
        {4, "会员卡扣服务费：", "0.00"},
    };
    for (const Expected &e : table) {
        const SaleStatusSheet::Line *l = find(s.grids[e.grid - 1], QString::fromUtf8(e.item));
        // Stops here on a missing name, because the next line dereferences the pointer.
        ASSERT_NE(l, nullptr) << e.item;
        EXPECT_EQ(l->ValueText(), QString::fromUtf8(e.value)) << e.item;
    }
    EXPECT_EQ(s.grids[0].first().type, QStringLiteral("收银汇总"));
    EXPECT_EQ(s.grids[3].first().type, QStringLiteral("会员管理,店内开支,挂账还款,库存管理"));
    // Grid 2 numbers its main lines on: the extra mode is 9, the counted
    // settlement 10 and 11, the receivable 12.
    EXPECT_EQ(find(s.grids[1], QStringLiteral("支付宝"))->code, 9);
    EXPECT_EQ(find(s.grids[1], QStringLiteral("前台应收小计"))->code, 12);
}

// Checks the sheet against a second source, the stored daily figures, so an error in the
// hand-worked numbers and one in the sheet's sums can't hide each other.
TEST_F(SaleStatusTest, EveryFigureAgreesWithTheDailyFiguresOfTheSameDays)
{
    threeDays();
    // Each sheet line against the daily figures it must add up to (sign, figure).
    struct Row
    {
        int grid;
        const char *item;
        // The signs turn figures held as positive amounts into the sheet's signed lines. Over the
        // three days 支出小计 is -10 - 50 - 15 = -75, and 店内开支小计 is 30 - 10 = 20.
        QList<QPair<int, int>> figures;
    };
    const Row rows[] = {
        {1, "前台收银应上交现金", {{1, 33}}},
        {1, "前台收银银行卡小计", {{1, 34}}},
        {1, "扩展支付方式小计", {{1, 191}}},
        {2, "现金消费金额", {{1, 1}}},
        {2, "会员卡内消费", {{1, 2}}},
        {2, "前台银行卡消费", {{1, 6}}},
        {2, "支付宝", {{1, 101}}},
        {2, "前台应收小计", {{1, 11}}},
        {2, "    服务折后小计", {{1, 13}}},
        {2, "    优惠金额小计", {{-1, 12}}},
        {2, "    产品折后小计", {{1, 14}}},
        {3, "总客数", {{1, 15}}},
        {3, "    女客数", {{1, 16}}},
        {3, "    男客数", {{1, 17}}},
        {3, "会员数", {{1, 19}}},
        {3, "支出小计", {{-1, 27}, {-1, 26}, {-1, 32}}},
        {4, "会员存款实收", {{1, 21}}},
        {4, "    银行卡", {{1, 22}}},
        {4, "    会员挂账", {{1, 23}}},
        {4, "会员现金取款", {{-1, 26}}},
        {4, "店内开支小计", {{1, 28}, {-1, 27}}},
        {4, "挂账还款小计", {{1, 29}, {1, 30}, {1, 31}}},
        {4, "顾客退货现金：", {{-1, 32}}},
    };
    // The whole period, a single middle day and a period that stops early. The last two would show
    // a figure that leaks in from a day outside the range. The same sheet object serves the three
    // loads, so nothing may carry over from one to the next.
    for (const auto &range : {QPair<QDate, QDate>{kDay1, kDay3}, {kDay2, kDay2}, {kDay1, kDay2}}) {
        const SaleStatusSheet::Sheet s = sheet().Load(range.first, range.second);
        for (const Row &r : rows) {
            double expected = 0;
            for (const auto &f : r.figures)
                expected += f.first * figureSum(f.second, range.first, range.second);
            const SaleStatusSheet::Line *l = find(s.grids[r.grid - 1], QString::fromUtf8(r.item));
            ASSERT_NE(l, nullptr) << r.item;
            // Compares with a tolerance of a few rounding steps, since both sides are sums of
            // doubles that may have been added in a different order.
            EXPECT_DOUBLE_EQ(l->value, expected) << r.item << " " << range.first.toString().toStdString();
        }
    }
}

TEST_F(SaleStatusTest, AStartAfterTheEndGivesZerosWithoutAMessage)
{
    threeDays();
    // The dates are swapped on purpose: the bills exist, but no day lies between day 3 and day 1.
    const SaleStatusSheet::Sheet s = sheet().Load(kDay3, kDay1);
    for (const auto &g : s.grids)
        for (const SaleStatusSheet::Line &l : g)
            if (l.hasValue)
                EXPECT_EQ(l.value, 0.0) << l.item.toStdString();
}

TEST_F(SaleStatusTest, WithoutExtraPayModesTheCashierSummaryHasTwoMainLines)
{
    threeDays();
    // Must come before the first sheet() call of the test, so that the sheet is built and loaded
    // without extra modes.
    m_shop.modes.clear();
    const SaleStatusSheet::Sheet s = sheet().Load(kDay1, kDay3);
    int mains = 0;
    // A code above 0 marks a main line; sub-lines don't count here. The bool adds 1 or 0.
    for (const auto &l : s.grids[0])
        mains += l.code > 0;
    EXPECT_EQ(mains, 2);
    EXPECT_EQ(find(s.grids[2], QStringLiteral("    ◇扩展支付方式小计")), nullptr);
    // The 830.00 of the full shop less the 40 paid by mode 22, which is no longer known.
    EXPECT_EQ(find(s.grids[2], QStringLiteral("收入小计"))->ValueText(), QStringLiteral("790.00"));
}

TEST_F(SaleStatusTest, TheNewAccountStyleAddsThePresentAndPointLines)
{
    threeDays();
    // Set before sheet() is called, because that call reads the account style ahead of the load.
    m_shop.newStyle = true;
    const SaleStatusSheet::Sheet s = sheet().Load(kDay1, kDay3);
    // Gathers number and name in one string, such as "9支付宝", so that the comparison below holds
    // both the numbering and the order of the main lines.
    const QStringList mains = [&] {
        QStringList l;
        for (const auto &line : s.grids[1])
            if (line.code > 0)
                l << QString::number(line.code) + line.item;
        return l;
    }();
    // Skips the first eight main lines. The new style puts in 赠送消费 as 10 and 销售累计积分 as 13, which
    // moves the receivable from 12 to 14.
    EXPECT_EQ(mains.mid(8), (QStringList{QStringLiteral("9支付宝"), QStringLiteral("10赠送消费"), QStringLiteral("11计次指定结算汇总"),
                                         QStringLiteral("12销售套餐情况汇总"), QStringLiteral("13销售累计积分"),
                                         QStringLiteral("14前台应收小计")}));
    EXPECT_EQ(find(s.grids[1], QStringLiteral("销售累计积分"))->ValueText(), QStringLiteral("5.00"));
    // This main line carries no figure of its own, so hasValue is what tells it from a line that
    // is zero.
    EXPECT_FALSE(find(s.grids[1], QStringLiteral("计次指定结算汇总"))->hasValue);
    // Present money of the deposits (20) and points of the sales (5).
    EXPECT_EQ(find(s.grids[2], QStringLiteral("    赠送总计"))->ValueText(), QStringLiteral("20.00"));
    EXPECT_EQ(find(s.grids[2], QStringLiteral("    积分总计"))->ValueText(), QStringLiteral("5.00"));
    EXPECT_EQ(find(s.grids[3], QStringLiteral("    赠送金额"))->ValueText(), QStringLiteral("20.00"));
}

TEST_F(SaleStatusTest, AnUntickedMainLineLeavesThePrintWithItsSubLines)
{
    threeDays();
    const SaleStatusSheet::Sheet s = sheet().Load(kDay1, kDay3);
    QSet<int> unprinted{1001};
    // Unticks each main line of grid 4, so that the grid has nothing left to print and its heading
    // must go as well.
    for (const auto &l : s.grids[3])
        if (l.code > 0)
            unprinted.insert(4000 + l.code);
    sheet().SaveUnprintedKeys(unprinted);
    // The keys must come back from storage unchanged, since the print below works from the stored
    // set.
    EXPECT_EQ(sheet().UnprintedKeys(), unprinted);
    const QStringList body = SaleStatusSheet::PrintBody(s, sheet().UnprintedKeys()).split(QLatin1Char('\n'));
    EXPECT_EQ(body.first(), QStringLiteral("<收银汇总>"));
    // 18 bytes of name filled to 20, a space, "250.00" centred in 11.
    EXPECT_EQ(body.at(1), QStringLiteral("前台收银银行卡小计   ") + QStringLiteral("  250.00   "));
    // A sub-line: a space before its name, the same layout.
    EXPECT_EQ(body.at(2), QStringLiteral(" 前台银行卡消费     ") + QStringLiteral(" ") + QStringLiteral("  100.00   "));
    // Joined to one text first, so contains() searches inside the lines; on the list itself it
    // would match whole lines only.
    EXPECT_FALSE(body.join(QLatin1Char('\n')).contains(QStringLiteral("前台收银应上交现金")));
    EXPECT_FALSE(body.join(QLatin1Char('\n')).contains(QStringLiteral("会员存款实收现金")));
    // A whole-line match on the heading of grid 4, whose printed wording differs from the type
    // text shown in the grid.
    EXPECT_FALSE(body.contains(QStringLiteral("<会员管理、店内开支等>")));
    EXPECT_TRUE(body.contains(QStringLiteral("<总收支情况>")));
    EXPECT_EQ(SaleStatusSheet::RangeText(kDay1, kDay3), QStringLiteral("26-03-01~26-03-03"));
}

TEST_F(SaleStatusTest, TheOwnersTextNamesTheDayAndTheLinesThatAreNotZero)
{
    threeDays();
    // Day 2 alone, where the cash sales are zero. Its income is 80 + 150 + 150 + 30 + 40 = 450.
    const SaleStatusSheet::Sheet one = sheet().Load(kDay2, kDay2);
    // Equal start and end dates give one date, and amounts lose their ".00". The expected text is
    // written with the zero cash line and then has it removed, to show which line is dropped; the
    // count of male customers is zero too and is likewise left out.
    EXPECT_EQ(SaleStatusSheet::SmsText(QStringLiteral("美发一店"), QStringLiteral("2026-03-02"), QStringLiteral("2026-03-02"),
                                       one.grids[2]),
              QStringLiteral("美发一店,2026-03-02,收入小计450,现金消费金额0,银行卡消费80,会员存款现金150,会员存款银行卡150,"
                             "(店内开支)收入现金30,挂账还款现金40,支出小计-10,(店内开支)支出现金-10,总客数1,女客数1,客单价80")
                  .remove(QStringLiteral("现金消费金额0,")));
    // With two different dates the text opens with 从…到… instead of a single date.
    const SaleStatusSheet::Sheet all = sheet().Load(kDay1, kDay3);
    EXPECT_TRUE(SaleStatusSheet::SmsText(QStringLiteral("美发一店"), QStringLiteral("2026-03-01"), QStringLiteral("2026-03-03"),
                                         all.grids[2])
                    .startsWith(QStringLiteral("美发一店,从2026-03-01到2026-03-03,收入小计830,")));
}

namespace {

// Stands in for the SMS service: it records each text instead of sending it and lets a test choose
// the account state.
class FakeSms : public ISMSClient
{
public:
    bool LoggedIn() override { return true; }
    void RefreshAccountStatus() override {}
    int AccountStatus() override { return status; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &, int &sent, const QString &content) override
    {
        // One entry per call, as category|numbers|content, so a test can compare a whole send in
        // one string.
        sends << category + QLatin1Char('|') + mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content;
        // Reports every number as reached, so the caller sees a complete success.
        sent = int(mobiles.size());
    }
    int status = 1;
    QStringList sends;
};

} // namespace

TEST_F(SaleStatusTest, TheOwnersSMSGoesByTheAccountState)
{
    FakeSms sms;
    struct Case
    {
        int status;
        QStringList numbers;
        const char *shown;
        int sends;
    };
    // State 5 sends nothing and shows nothing. The last row has a working account but a number
    // made of blanks, which counts as no number at all.
    const Case cases[] = {
        {1, {QStringLiteral("13800000000")}, "短信发送完成!", 1},
        {0, {QStringLiteral("13800000000")}, "短信账户尚未开通 !", 0},
        {2, {QStringLiteral("13800000000")}, "短信账户不可用", 0},
        {5, {QStringLiteral("13800000000")}, "", 0},
        {1, {QStringLiteral("  ")}, "没有发现电话号码 !", 0},
    };
    for (const Case &c : cases) {
        sms.status = c.status;
        // Cleared per case, so the count below belongs to this case alone.
        sms.sends.clear();
        EXPECT_EQ(SaleStatusSheet::SendOwnerSms(sms, c.numbers, QStringLiteral("美发一店,2026-03-03")), QString::fromUtf8(c.shown));
        EXPECT_EQ(sms.sends.size(), c.sends);
    }
    sms.status = 1;
    sms.sends.clear();
    // Twice in a row sends the same text twice.
    SaleStatusSheet::SendOwnerSms(sms, {QStringLiteral("13800000000")}, QStringLiteral("x"));
    SaleStatusSheet::SendOwnerSms(sms, {QStringLiteral("13800000000")}, QStringLiteral("x"));
    EXPECT_EQ(sms.sends, (QStringList{QStringLiteral("MsgCate=2|13800000000|x"), QStringLiteral("MsgCate=2|13800000000|x")}));
}

TEST_F(SaleStatusTest, TheWindowLoadsOnShowingAndSendsThroughTheRealDialogFlow)
{
    threeDays();
    FakeSms sms;
    MessageService::Script script;
    // The form is opened for day 3; the start date is moved back before show(), so the first load
    // already covers the three days.
    TfrmSaleStatus form(sheet(), m_day.get(), &sms, kDay3);
    form.DBDTEH_Find->setDate(kDay1);
    form.show();
    // The rows aren't there as soon as show() returns, so the test runs the event loop until they
    // arrive, for up to 15 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grids[0]->DataRowCount() > 0; }, 15000));
    // Two main lines with their sub-lines and the extra pay mode's.
    EXPECT_EQ(form.Grids[0]->DataRowCount(), 14);
    EXPECT_EQ(form.Grids[0]->CellText(0, QStringLiteral("Value")), QStringLiteral("465.00"));
    // GridAll holds the rows of the four grids together, so its count must be their sum.
    EXPECT_EQ(form.GridAll->DataRowCount(),
              form.Grids[0]->DataRowCount() + form.Grids[1]->DataRowCount() + form.Grids[2]->DataRowCount()
                  + form.Grids[3]->DataRowCount());
    shot(form, "sale-status");
    // Enter in a date field loads again.
    form.DBDTEH_FindEnd->setDate(kDay1);
    QTest::keyClick(form.DBDTEH_FindEnd, Qt::Key_Return);
    // Day 1 alone: 100 of cash sales + 200 deposited - 50 withdrawn = 250. No wait is needed, as
    // the key press loads before it returns.
    EXPECT_EQ(form.Grids[0]->CellText(0, QStringLiteral("Value")), QStringLiteral("250.00"));

    QStringList sentNumbers;
    QString sentText;
    auto saved = TfrmSaleStatus::ShowSMSContent;
    TfrmSaleStatus::ShowSMSContent = [&](QStringList &numbers, QString &content, QWidget *) {
        sentNumbers = numbers;
        sentText = content;
        // 1 is taken as the user's consent, so the form goes on to send.
        return 1;
    };
    form.btnSMS->click();
    TfrmSaleStatus::ShowSMSContent = saved;
    EXPECT_EQ(sentNumbers, QStringList{QStringLiteral("13800000000")});
    EXPECT_TRUE(sentText.startsWith(QStringLiteral("美发一店,2026-03-01,收入小计")));
    ASSERT_EQ(sms.sends.size(), 1);
    ASSERT_FALSE(script.shown().isEmpty());
    EXPECT_EQ(script.shown().last().text, QStringLiteral("短信发送完成!"));

    // The receipt prints to a PDF through the shared grid printer's hooks.
    QString printed;
    auto savedPreview = GridPrint::ShowPreview;
    // Takes the preview's place: the form's own paint function draws on a PDF printer, so no
    // window or real printer is needed. The receipt text is read while the preview call is still
    // running.
    GridPrint::ShowPreview = [&](QWidget *, const std::function<void(QPrinter &)> &paint) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(m_dir.path() + QStringLiteral("/receipt.pdf"));
        paint(printer);
        printed = form.ReceiptText();
    };
    form.N3->trigger();
    GridPrint::ShowPreview = savedPreview;
    EXPECT_TRUE(printed.startsWith(QStringLiteral("<收银汇总>")));
    EXPECT_TRUE(QFileInfo(m_dir.path() + QStringLiteral("/receipt.pdf")).size() > 0);
}

TEST_F(SaleStatusTest, ThePrintRangeDialogStoresTheUntickedLinesAfterAsking)
{
    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    // Each entry is grid number, main line code and name. Two belong to grid 1 and one to grid 3,
    // so the first tab shows two rows and the third tab one.
    Tfm_SaleStatusPrintRangeSetting dialog(sheet(), {{1, 1, QStringLiteral("前台收银应上交现金")},
                                                     {1, 2, QStringLiteral("前台收银银行卡小计")},
                                                     {3, 1, QStringLiteral("收入小计")}});
    EXPECT_EQ(dialog.Grid->rowCount(), 2);
    dialog.Grid->item(1, 2)->setCheckState(Qt::Unchecked);
    dialog.Tabs->setCurrentIndex(2);
    EXPECT_EQ(dialog.Grid->rowCount(), 1);
    // Row 0 now refers to the tab just opened, grid 3, which gives key 3001. That 1002 is stored
    // as well shows that changing tabs keeps earlier ticks.
    dialog.SetPrintable(0, false);
    dialog.btnSave->click();
    EXPECT_EQ(script.shown().last().text, QStringLiteral("确定保存之前做的设置吗 ?"));
    EXPECT_EQ(sheet().UnprintedKeys(), (QSet<int>{1002, 3001}));
}

// "导出Excel" writes the sheet's figures as numbers a spreadsheet sums.
TEST_F(SaleStatusTest, TheExcelExportHoldsTheFiguresAsNumbers)
{
    threeDays();
    MessageService::Script script;
    TfrmSaleStatus form(sheet(), m_day.get(), nullptr, kDay3);
    form.DBDTEH_Find->setDate(kDay1);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grids[0]->DataRowCount() > 0; }, 15000));
    ASSERT_EQ(form.Grids[0]->CellText(0, QStringLiteral("Value")), QStringLiteral("465.00"));
    const QString file = m_dir.path() + QStringLiteral("/status.xlsx");
    const auto saved = TGridExportDlg::ChooseExportFile;
    // Answers the file dialog: the path is returned and the chosen filter goes back through the
    // reference.
    TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
        filterIndex = 4;
        return file;
    };
    form.btnExcel->click();
    TGridExportDlg::ChooseExportFile = saved;
    // An xlsx file is a zip archive. The cells are in the sheet's part, and shared texts are in a
    // part of their own, so both are read to tell a number from a text.
    const QString xml = QString::fromUtf8(test::ZipEntry(file, "xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(test::ZipEntry(file, "xl/sharedStrings.xml"));
    ASSERT_FALSE(xml.isEmpty());
    // The first line's figure is the number 465, in the value column, not the text "465.00".
    // With the format the sheet shows it in.
    EXPECT_TRUE(xml.contains(QRegularExpression(QStringLiteral("<c r=\"C2\" s=\"\\d+\"><v>465</v></c>")))) << xml.toStdString();
    EXPECT_FALSE(strings.contains(QStringLiteral(">465.00<")));
    // Every figure of the sheet is a number cell.
    const QRegularExpression valueCell(QStringLiteral("<c r=\"C(\\d+)\"([^>]*)>"));
    int figures = 0;
    for (auto it = valueCell.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        // Row 1 holds the column headings, which are text by right.
        if (m.captured(1) == QStringLiteral("1"))
            continue;
        // t="s" marks a cell that points to a shared string, that is, a figure written as text.
        EXPECT_FALSE(m.captured(2).contains(QStringLiteral("t=\"s\""))) << m.captured(0).toStdString();
        ++figures;
    }
    // Without this the loop would pass on a sheet in which no value cell was found.
    EXPECT_GT(figures, 10);
}

// At the last row of a lower grid its scroll bar stands at its end, and the
// program's style draws the thumb there, darker than the groove above it.
TEST_F(SaleStatusTest, ALowerGridsScrollBarShowsItsThumbAtTheEndAtTheLastRow)
{
    threeDays();
    MessageService::Script script;
    // Declared before the form so that it outlives it: setStyle() does not take ownership, and the
    // bars use this object.
    ProgramStyle style(QStringLiteral("Fusion"));
    TfrmSaleStatus form(sheet(), m_day.get(), nullptr, kDay3);
    form.DBDTEH_Find->setDate(kDay1);
    form.resize(1000, 700);
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Grids[2]->DataRowCount() > 0; }, 15000));
    // Indexes from 0, so these are the third and fourth grids.
    for (int i : {2, 3}) {
        SCOPED_TRACE(i);
        SheetGrid *grid = form.Grids[i];
        QScrollBar *bar = grid->verticalScrollBar();
        bar->setStyle(&style);
        grid->setFocus();
        grid->setCurrentCell(0, grid->ColumnOf(QStringLiteral("Item")));
        // More rows than the grid shows: there is something to scroll.
        ASSERT_GT(bar->maximum(), 0);
        EXPECT_EQ(bar->value(), 0);
        // One key press for each row after the first, so the cursor ends exactly on the last row.
        for (int row = 1; row < grid->rowCount(); ++row)
            QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(grid->currentRow(), grid->rowCount() - 1);
        EXPECT_EQ(bar->value(), bar->maximum());
        // The dark rows of the groove (between the arrows) are the thumb's,
        // at the bottom.
        const QImage picture = bar->grab().toImage();
        // Samples the middle column of the bar and leaves out a square at each end, as high as the
        // bar is wide, where the arrows are.
        const int x = picture.width() / 2, from = bar->width(), to = picture.height() - bar->width();
        int darkest = 255, lightest = 0;
        for (int y = from; y < to; ++y) {
            darkest = std::min(darkest, qGray(picture.pixel(x, y)));
            lightest = std::max(lightest, qGray(picture.pixel(x, y)));
        }
        int firstDark = -1, lastDark = -1;
        // Dark means below the midpoint of the darkest and lightest grey found, so the test
        // depends on contrast and not on fixed colours. With 100 and 200, rows under 150 count as
        // thumb.
        for (int y = from; y < to; ++y)
            if (qGray(picture.pixel(x, y)) < (darkest + lightest) / 2) {
                firstDark = firstDark < 0 ? y : firstDark;
                lastDark = y;
            }
        ASSERT_GE(firstDark, 0);
        // The thumb must begin more than 8 pixels below the top of the groove, or it would fill
        // the groove or stand at its start. The next check lets it end at most a few pixels short
        // of the bottom.
        EXPECT_GT(firstDark, from + 8) << firstDark << ".." << lastDark << " of " << picture.height();
        EXPECT_GE(lastDark, to - 4) << firstDark << ".." << lastDark;
        // Hands the bar back to the default style, so it no longer refers to the local one.
        bar->setStyle(nullptr);
    }
    shot(form, "sale-status-last-row");
}
