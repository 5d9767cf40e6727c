// The day-turnover SMS, the chart drawn to a picture and the sheets'
// windows driven offscreen over the fixture's bills. With
// QUELLIX_SCREENSHOT_DIR set, each window is also saved there as a picture.
#include "TurnoverFixture.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/FakeRunContext.h"

#include "commission/sheets/CommissionSheetServices.h"
#include "core/common/ISMSClient.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "commission/ui/Tfm_SetKeyCorrelate.h"
#include "reports/turnover/DayTurnoverSms.h"
#include "reports/turnover/EmployeeDaySheet.h"
#include "reports/turnover/EmployeeSaleSummary.h"
#include "reports/turnover/EmployeeTurnoverSheet.h"
#include "reports/turnover/StatisticsCategories.h"
#include "reports/turnover/TurnoverFigures.h"
#include "reports/turnover/chart/TFram_DrawChart.h"
#include "reports/turnover/ui/CategorySheetParts.h"
#include "reports/turnover/ui/TfrmEmpSaleTotal.h"
#include "reports/turnover/ui/Tfm_DayEmployeeTurnoverSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverMonthSheet.h"
#include "reports/turnover/ui/Tfm_EmployeeDayTurnoverSendSMS.h"

#include <QCheckBox>
#include <QChart>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QScopeGuard>
#include <QHeaderView>
#include <QTableWidgetItem>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>

using namespace quellix;
using namespace quellix::test;

namespace {

struct FakeSms : ISMSClient
{
    bool LoggedIn() override { return true; }
    void RefreshAccountStatus() override {}
    int AccountStatus() override { return 1; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &, int &sent, const QString &content) override
    {
        if (failAt >= 0 && int(texts.size()) == failAt)
            throw Exception(QStringLiteral("短信服务连接失败"));
        texts << category + QLatin1Char('|') + mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content;
        sent = 1;
    }
    QStringList texts;
    int failAt = -1;
};

void shoot(QWidget &w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    QCoreApplication::processEvents();
    w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

class TurnoverFormTest : public TurnoverTest
{
protected:
    void SetUp() override
    {
        TurnoverTest::SetUp();
        m_categories = std::make_unique<StatisticsCategories>(db());
        m_days = std::make_unique<EmployeeDaySheet>(db());
        m_summary = std::make_unique<EmployeeTurnoverSheet>(db(), *m_commission);
        m_sales = std::make_unique<EmployeeSaleSummary>(db());
        m_dms = std::make_unique<DayTurnoverSms>(m_context, m_sms);
        m_context.now = QDateTime(kDay, QTime(18, 0));
        m_common.now = m_context.now;
    }
    void TearDown() override
    {
        m_dms.reset();
        m_sales.reset();
        m_summary.reset();
        m_days.reset();
        m_categories.reset();
        TurnoverTest::TearDown();
    }
    struct Host : ITurnoverSheetHost
    {
        QString ShopName() override { return QStringLiteral("一号店"); }
    };
    TurnoverSheetServices services()
    {
        TurnoverSheetServices s;
        s.categories = m_categories.get();
        s.employeeDays = m_days.get();
        s.employeeTurnover = m_summary.get();
        s.saleSummary = m_sales.get();
        s.sms = m_dms.get();
        s.dao = m_dao.get();
        s.context = &m_context;
        s.host = &m_host;
        return s;
    }

    FakeRunContext m_context;
    FakeSms m_sms;
    Host m_host;
    std::unique_ptr<StatisticsCategories> m_categories;
    std::unique_ptr<EmployeeDaySheet> m_days;
    std::unique_ptr<EmployeeTurnoverSheet> m_summary;
    std::unique_ptr<EmployeeSaleSummary> m_sales;
    std::unique_ptr<DayTurnoverSms> m_dms;
};

} // namespace

TEST(DayTurnoverSmsCheck, TheTemplateCheckNamesTheFirstFault)
{
    struct Case
    {
        QString text;
        QString fault;
    };
    const QList<Case> cases{
        {QStringLiteral("  "), QStringLiteral("短信格式没有设置任何内容")},
        {QString(128, QChar(0x4E00)), QStringLiteral("短信格式内容长度不能大于255字节")},
        {QStringLiteral("你好【员工姓名"), QStringLiteral("【】右侧未封闭")},
        {QStringLiteral("【员工姓名】今日【提成】"), QStringLiteral("【提成】不是系统内定义的有效参数")},
        {QStringLiteral("没有参数的短信"), QString()},
        {DayTurnoverSms::DefaultTemplate(), QString()},
        {QString(127, QChar(0x4E00)) + QLatin1Char('a'), QString()}, // 255 bytes
    };
    for (const Case &c : cases) {
        QString fault;
        try {
            DayTurnoverSms::Check(c.text);
        } catch (const Exception &e) {
            fault = e.message();
        }
        EXPECT_EQ(fault, c.fault) << c.text.toStdString();
    }
}

TEST_F(TurnoverFormTest, EachEmployeeShownGetsTheDaysFiguresBySms)
{
    EmployeeTurnoverSheet sheet(db(), *m_commission);
    SheetRows rows = sheet.ListEmployees({});
    sheet.Extract(rows, {0, 1}, EmployeeTurnoverSheet::DayPeriod(kDay), AllBills, {}, {}, nullptr);
    EXPECT_EQ(DayTurnoverSms::Fill(DayTurnoverSms::DefaultTemplate(), rows, 0, kDay, QStringLiteral("一号店")),
              QStringLiteral("小王你好！Lorvant软件统计你本日业绩如下：总业绩180、总客数2、服务业绩120、外卖业绩60、"
                             "充值业绩800。天道酬勤！亲，加油哦！26-03-02 一号店"));
    // An employee without figures reads 0.
    SheetRows empty = sheet.ListEmployees({});
    EXPECT_EQ(DayTurnoverSms::Fill(QStringLiteral("【员工姓名】:【总业绩】/【总客数】"), empty, 1, kDay, QString()),
              QStringLiteral("小李:0/0"));
    // Only employee 1 has a number; employee 2 hidden or without a number gets nothing.
    m_dms->Store(QStringLiteral("【员工姓名】【总业绩】"));
    EXPECT_EQ(m_dms->Send(rows, {0, 1}, kDay, QString()), 1);
    EXPECT_EQ(m_sms.texts, QStringList{QStringLiteral("MsgCate=2|13800000001|小王180")});
    EXPECT_EQ(m_dms->Send(rows, {1}, kDay, QString()), 0);
    // A failed send raises; what went out stays sent.
    m_sms.texts.clear();
    m_sms.failAt = 1;
    db().exec(QStringLiteral("update Employee set vhrMobile='13800000002' where intID=2"));
    rows = sheet.ListEmployees({});
    EXPECT_THROW(m_dms->Send(rows, {0, 1}, kDay, QString()), Exception);
    EXPECT_EQ(m_sms.texts.size(), 1);
}

TEST_F(TurnoverFormTest, TheSmsDialogSavesOnlyACheckedTemplateAndSendsTheStoredOne)
{
    EmployeeTurnoverSheet sheet(db(), *m_commission);
    SheetRows rows = sheet.ListEmployees({});
    sheet.Extract(rows, {0, 1}, EmployeeTurnoverSheet::DayPeriod(kDay), AllBills, {}, {}, nullptr);
    Tfm_EmployeeDayTurnoverSendSMS dialog(*m_dms, rows, {0, 1}, kDay, QStringLiteral("一号店"));
    EXPECT_FALSE(dialog.SaveButton()->isEnabled());
    dialog.Editor()->setPlainText(QStringLiteral("【员工姓名】【总业绩"));
    EXPECT_TRUE(dialog.Modified());
    {
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        dialog.Save();
        EXPECT_EQ(script.texts(), (QStringList{QStringLiteral("确定保存被修改过的短信格式 ?"), QStringLiteral("【】右侧未封闭")}));
    }
    EXPECT_TRUE(m_context.params.value(DayTurnoverSms::kParam).isEmpty());
    // Declining to save before sending sends the stored (default) template.
    {
        MessageService::Script script;
        script.answer(MessageService::Answer::No).answer(MessageService::Answer::Yes);
        dialog.Send();
        EXPECT_EQ(script.texts().last(), QStringLiteral("完成业绩短信的发送, 已发送给 1 个员工"));
    }
    ASSERT_EQ(m_sms.texts.size(), 1);
    EXPECT_TRUE(m_sms.texts[0].contains(QStringLiteral("天道酬勤")));
    dialog.Editor()->setPlainText(QStringLiteral("【员工姓名】今天【总客数】位"));
    {
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes);
        dialog.Save();
    }
    EXPECT_EQ(m_context.params.value(DayTurnoverSms::kParam), QStringLiteral("【员工姓名】今天【总客数】位"));
    shoot(dialog, QStringLiteral("sms-dialog"));
}

TEST_F(TurnoverFormTest, TheChartDrawsOneSeriesPerTickedFieldAndSavesAPicture)
{
    const EmployeeSaleSummary::Result r = EmployeeSaleSummary(db()).Query(1, kDay, kDay.addDays(1), true);
    TfrmEmpSaleTotal form(services());
    form.EmployeeBox()->setCurrentIndex(0);
    const ChartSource source = [&] {
        ChartSource s;
        s.rows = r.items;
        s.fields = {{QStringLiteral("intItemID"), QStringLiteral("intItemID"), true, false},
                    {QStringLiteral("vhrItemName"), QStringLiteral("项目"), false, true},
                    {QStringLiteral("intBillCount"), QStringLiteral("单数"), true, true},
                    {QStringLiteral("decTurnoverMoney"), QStringLiteral("业绩"), true, true},
                    {QStringLiteral("decGainMoney"), QStringLiteral("提成额"), true, true}};
        return s;
    }();
    TfrmDrawChart window;
    TFram_DrawChart *f = window.Frame();
    f->SetDataSet(&source);
    // Text fields only label the axis; hidden fields are not offered.
    EXPECT_EQ(f->XLabelBox()->count(), 5);
    EXPECT_EQ(f->XValueBox()->count(), 4);
    EXPECT_EQ(f->PlottedList()->count(), 3);
    f->Draw();
    EXPECT_EQ(f->SeriesCount(), 0); // nothing before the plotted fields are set
    f->SetXLabelField(QStringLiteral("vhrItemName"));
    f->SetPlottedFields({{QStringLiteral("业绩"), QStringLiteral("decTurnoverMoney")},
                         {QStringLiteral("提成额"), QStringLiteral("decGainMoney")}});
    f->SetSeriesKind(1);
    f->SetTitle(QStringLiteral("员工业绩汇总表"));
    f->Draw();
    EXPECT_EQ(f->SeriesCount(), 1); // one bar series holding a set per field
    f->SetSeriesKind(0);
    f->Draw();
    EXPECT_EQ(f->SeriesCount(), 2);
    window.show();
    QCoreApplication::processEvents();
    if (!qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR").isEmpty())
        f->SaveAsBitmap(QDir(qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR")).filePath(QStringLiteral("chart-line.png")));
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    f->SetSeriesKind(1);
    f->Draw();
    ASSERT_TRUE(f->SaveAsBitmap(png));
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 400);
    // Not a blank page: the bars and texts leave dark pixels.
    int dark = 0;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 200);
    if (!qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR").isEmpty())
        f->SaveAsBitmap(QDir(qEnvironmentVariable("QUELLIX_SCREENSHOT_DIR")).filePath(QStringLiteral("chart-bar.png")));
    shoot(window, QStringLiteral("chart-window"));
    // Unticking every field removes every series.
    for (int i = 0; i < f->PlottedList()->count(); ++i)
        f->PlottedList()->item(i)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f->SeriesCount(), 0);
}

TEST_F(TurnoverFormTest, TheEmployeeDaysWindowExtractsTheChosenEmployeesMonth)
{
    groupCategories();
    Tfm_EmployeeDayTurnoverMonthSheet sheet(services());
    EXPECT_EQ(sheet.MonthBox()->currentText(), QStringLiteral("2026-03"));
    EXPECT_EQ(sheet.Grid()->DataRowCount(), 31);
    EXPECT_FALSE(sheet.Grid()->HasFooter());
    EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("fCategoryMoney_1001")), 0);
    EXPECT_EQ(sheet.Grid()->ColumnOf(QStringLiteral("nClientCount_401")), 2); // right after the weekday
    // The day and the weekday stay in view.
    EXPECT_EQ(sheet.Grid()->FrozenColumns(), 2);
    sheet.EmployeeBox()->setCurrentIndex(0);
    sheet.Extract();
    ASSERT_TRUE(sheet.Extracted());
    EXPECT_FALSE(sheet.ExtractButton()->isEnabled());
    EXPECT_EQ(sheet.Grid()->CellText(1, QStringLiteral("decTodayMoney")), QStringLiteral("160"));
    EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("decTodayMoney")), QStringLiteral("310"));
    EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("fCategoryMoney_1001")), QStringLiteral("270"));
    shoot(sheet, QStringLiteral("sheet-511"));
    // A new bill range lists the days again without figures.
    sheet.BillRangeBox()->setCurrentIndex(2);
    EXPECT_FALSE(sheet.Extracted());
    EXPECT_TRUE(sheet.Grid()->CellText(1, QStringLiteral("decTodayMoney")).isEmpty());
}

TEST_F(TurnoverFormTest, TheSummaryWindowKeepsItsSwitchesAndFiltersByJob)
{
    groupCategories();
    db().exec(QStringLiteral("update Employee set intJobID=9008 where intID=2"));
    {
        Tfm_DayEmployeeTurnoverSheet sheet(services(), Tfm_DayEmployeeTurnoverSheet::ByDay, 1);
        EXPECT_EQ(sheet.DayBox()->currentText(), QStringLiteral("2026-03-02"));
        // The turnover commission is a month's: no empty column by day.
        EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("decTurnoverGainMoney")), 0);
        const int money = sheet.Grid()->ColumnOf(QStringLiteral("decTodayMoney"));
        EXPECT_EQ(sheet.Grid()->ColumnTitle(money).split(QLatin1Char('\n')),
                  (QStringList{QStringLiteral("当日业绩与提成"), QStringLiteral("生点客业绩"), QStringLiteral("合计")}));
        EXPECT_FALSE(sheet.SmsButton()->isEnabled());
        sheet.Extract();
        ASSERT_TRUE(sheet.Extracted());
        EXPECT_TRUE(sheet.SmsButton()->isEnabled());
        EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("decTodayMoney")), QStringLiteral("380"));
        sheet.JobBox()->setCurrentIndex(sheet.JobBox()->findData(9008));
        EXPECT_EQ(sheet.Grid()->DataRowCount(), 1);
        EXPECT_EQ(sheet.Grid()->FooterText(QStringLiteral("decTodayMoney")), QStringLiteral("200"));
        sheet.JobBox()->setCurrentIndex(0);
        shoot(sheet, QStringLiteral("sheet-513"));
        sheet.OnlyTotalSwitch()->setChecked(true);
        EXPECT_FALSE(sheet.Extracted());
        EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("nCategoryClientCount_1001")), 0);
    }
    EXPECT_EQ(m_context.params.value(QStringLiteral("DETurnoverSheet_Status_D")), QStringLiteral("p1=1;p2=0;p3=1"));
    Tfm_DayEmployeeTurnoverSheet again(services(), Tfm_DayEmployeeTurnoverSheet::ByDay, 1);
    EXPECT_TRUE(again.OnlyTotalSwitch()->isChecked());
    Tfm_DayEmployeeTurnoverSheet month(services(), Tfm_DayEmployeeTurnoverSheet::ByMonth, 31);
    EXPECT_EQ(month.MonthFirstDay(), 31);
    EXPECT_GE(month.Grid()->ColumnOf(QStringLiteral("decTurnoverGainMoney")), 0);
    month.Extract();
    EXPECT_TRUE(month.Extracted());
    shoot(month, QStringLiteral("sheet-514"));
}

TEST_F(TurnoverFormTest, TheSalesSummaryWindowShowsTheTotalsAndTheReceipt)
{
    TfrmEmpSaleTotal form(services());
    form.FromDate()->setDate(kDay);
    form.ToDate()->setDate(kDay.addDays(1));
    form.Query();
    EXPECT_EQ(form.Grid()->DataRowCount(), 5);
    EXPECT_EQ(form.TotalText(QStringLiteral("总业绩")), QStringLiteral("￥360.00"));
    EXPECT_EQ(form.TotalText(QStringLiteral("总提成额")), QStringLiteral("￥91.00"));
    EXPECT_EQ(form.TotalText(QStringLiteral("账单总数")), QStringLiteral("4"));
    EXPECT_DOUBLE_EQ(form.ReportHeightMm(), 94 + 5 * 9);
    EXPECT_TRUE(form.ReportHtml().contains(QStringLiteral("从26-3-2到26-3-3")));
    // The total line sums the quantities and the commissions of its lines.
    double quantity = 0;
    for (int r = 0; r < form.Grid()->DataRowCount(); ++r)
        quantity += form.Grid()->CellText(r, QStringLiteral("decAmount")).toDouble();
    EXPECT_GT(quantity, 0);
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decAmount")), QString::number(quantity));
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("decGainMoney")), QStringLiteral("91.00"));
    shoot(form, QStringLiteral("sheet-210"));
    form.CardSwitch()->setChecked(false);
    form.Query();
    EXPECT_EQ(form.Grid()->FooterText(QStringLiteral("intBillCount")), form.TotalText(QStringLiteral("账单总数")));
    EXPECT_DOUBLE_EQ(form.ReportHeightMm(), 84 + 3 * 9);
}

// The card commissions read the same for every employee: an amount, ￥0.00
// for one who took part in no card operation, as for one whose commissions
// came to 0; empty only when they are not asked for.
TEST_F(TurnoverFormTest, TheCardCommissionsReadAsAmountsForEveryEmployee)
{
    TfrmEmpSaleTotal form(services());
    form.FromDate()->setDate(kDay);
    form.ToDate()->setDate(kDay.addDays(1));
    ASSERT_GE(form.EmployeeBox()->count(), 2);
    for (const bool card : {true, false}) {
        form.CardSwitch()->setChecked(card);
        for (int e = 0; e < form.EmployeeBox()->count(); ++e) {
            SCOPED_TRACE(form.EmployeeBox()->itemText(e).toStdString());
            form.EmployeeBox()->setCurrentIndex(e);
            form.Query();
            for (const char *box : {"办卡提成额", "存款提成额"}) {
                const QString shown = form.TotalText(QString::fromUtf8(box));
                if (card)
                    EXPECT_TRUE(shown.startsWith(QStringLiteral("￥"))) << box << " " << shown.toStdString();
                else
                    EXPECT_TRUE(shown.isEmpty()) << box << " " << shown.toStdString();
            }
        }
    }
}

TEST_F(TurnoverFormTest, TheChartPrintsAndTheReceiptIsANarrowPage)
{
    QTemporaryDir dir;
    const QString chartPdf = dir.filePath(QStringLiteral("chart.pdf"));
    const auto choose = GridPrint::ChoosePrinter;
    const auto preview = GridPrint::ShowPreview;
    const auto restore = qScopeGuard([&] {
        GridPrint::ChoosePrinter = choose;
        GridPrint::ShowPreview = preview;
    });
    GridPrint::ChoosePrinter = [&chartPdf](QWidget *, QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(chartPdf);
        return true;
    };
    TfrmEmpSaleTotal form(services());
    form.FromDate()->setDate(kDay);
    form.ToDate()->setDate(kDay.addDays(1));
    form.Query();
    const ChartSource source = form.ChartData();
    TfrmDrawChart window;
    window.Frame()->SetDataSet(&source);
    window.Frame()->SetXLabelField(QStringLiteral("vhrItemName"));
    window.Frame()->SetPlottedFields({{QStringLiteral("业绩"), QStringLiteral("decTurnoverMoney")}});
    window.Frame()->SetSeriesKind(1);
    window.Frame()->Draw();
    window.Frame()->Print();
    EXPECT_GT(QFileInfo(chartPdf).size(), 1000);

    QSizeF page;
    QString printed;
    GridPrint::ShowPreview = [&](QWidget *, const std::function<void(QPrinter &)> &paint) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("receipt.pdf")));
        paint(printer);
        page = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
    };
    form.Preview();
    EXPECT_NEAR(page.width(), 56, 0.5);
    EXPECT_NEAR(page.height(), 94 + 5 * 9, 0.5);
    EXPECT_TRUE(form.ReportHtml().contains(QStringLiteral("办卡提成额:")));
    form.CardSwitch()->setChecked(false);
    form.Query();
    EXPECT_FALSE(form.ReportHtml().contains(QStringLiteral("办卡提成额:")));
}

TEST_F(TurnoverFormTest, TheGroupingDialogRebuildsTheSheetsColumns)
{
    Tfm_EmployeeDayTurnoverMonthSheet sheet(services());
    // No statistics category yet: the plain item kinds.
    EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("nClientCount_301")), 0);
    EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("fCategoryMoney_1001")), 0);
    sheet.EmployeeBox()->setCurrentIndex(0);
    sheet.Extract();
    ASSERT_TRUE(sheet.Extracted());
    QString caption;
    onNextModal<Tfm_SetKeyCorrelate>([&caption](Tfm_SetKeyCorrelate *dialog) {
        caption = dialog->windowTitle();
        dialog->edtName->setText(QStringLiteral("美发"));
        dialog->btnAppendCategory->click();
        // 剪发类 and 烫染类 into the new category.
        for (int i = 0; i < 2; ++i) {
            dialog->lstUngrouped->setCurrentRow(0);
            dialog->btnAppendItem->click();
        }
        dialog->accept();
    });
    sheet.SetUpCategories();
    EXPECT_EQ(caption, QStringLiteral("设置统计项目大类"));
    EXPECT_FALSE(sheet.Extracted()); // the figures are extracted again
    const int category = cell(QStringLiteral("select intID from BaseData where intParentID=10 and vhrName='美发'")).toInt();
    ASSERT_GT(category, 0);
    EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("fCategoryMoney_%1").arg(category)), 0);
    EXPECT_GE(sheet.Grid()->ColumnOf(QStringLiteral("nClientCount_302")), 0);
    // 洗护类 is in no category and has no column of its own now.
    EXPECT_LT(sheet.Grid()->ColumnOf(QStringLiteral("nClientCount_401")), 0);
    EXPECT_EQ(cell(QStringLiteral("select count(*) from sys_KeyCorrelateSet where intType=1 and intKey=?"), {category}).toInt(), 2);
}

TEST_F(TurnoverFormTest, AFailedQueryLeavesTheSheetNotExtractedWithTheReason)
{
    Tfm_EmployeeDayTurnoverMonthSheet sheet(services());
    sheet.EmployeeBox()->setCurrentIndex(0);
    db().exec(QStringLiteral("alter table Member_CardOperateGainDetails rename to Member_CardOperateGainDetails_Away"));
    MessageService::Script script;
    sheet.Extract();
    EXPECT_FALSE(sheet.Extracted());
    EXPECT_TRUE(sheet.ExtractButton()->isEnabled());
    ASSERT_EQ(script.shown().size(), 1);
    EXPECT_EQ(script.shown()[0].kind, MessageService::Kind::Error);
    EXPECT_FALSE(sheet.Grid()->HasFooter());
    db().exec(QStringLiteral("alter table Member_CardOperateGainDetails_Away rename to Member_CardOperateGainDetails"));
}

// The category columns are built with "初始进度" stepping through the rows
// of the category list; the bar then goes back to the extraction's caption.
TEST_F(TurnoverFormTest, TheCategoryColumnsAreBuiltUnderTheStartProgress)
{
    groupCategories();
    const TurnoverSheetServices s = services();
    const int listRows = int(s.categories->CategoryList().size());
    ASSERT_GT(listRows, 1);
    QProgressBar *bar = CategorySheetParts::MakeProgress(nullptr);
    std::unique_ptr<QProgressBar> owner(bar);
    QStringList seen;
    QObject::connect(bar, &QProgressBar::valueChanged,
                     [&](int value) { seen << bar->format() + QStringLiteral("@") + QString::number(value); });
    const RunColumns columns = CategorySheetParts::Build(CategorySheet::EmployeeDays, *s.categories, *s.dao, {}, bar);
    EXPECT_FALSE(columns.columns.empty());
    ASSERT_FALSE(seen.isEmpty());
    for (const QString &step : seen)
        EXPECT_TRUE(step.startsWith(QStringLiteral("初始进度 %p%@"))) << step.toStdString();
    EXPECT_EQ(seen.last(), QStringLiteral("初始进度 %p%@%1").arg(listRows));
    EXPECT_EQ(bar->maximum(), listRows);
    EXPECT_FALSE(bar->isVisibleTo(nullptr));
    EXPECT_EQ(bar->format(), QStringLiteral("计算进度 %p%"));

    // The three sheets build theirs the same way, on their own bar.
    Tfm_EmployeeDayTurnoverMonthSheet days(s);
    Tfm_DayEmployeeTurnoverSheet summary(s, Tfm_DayEmployeeTurnoverSheet::ByDay, 1);
    for (QDialog *sheet : std::initializer_list<QDialog *>{&days, &summary}) {
        QProgressBar *own = sheet->findChild<QProgressBar *>();
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->maximum(), listRows) << sheet->windowTitle().toStdString();
        EXPECT_EQ(own->format(), QStringLiteral("计算进度 %p%"));
    }
}

namespace quellix::test {

// A sheet's extraction serves the window's events between its steps: typing
// waits until it ends, "取消" or Escape gives it up (the rows keep what was
// taken), and one left alone runs to its end.
TEST(SheetExtraction, CancelOrEscapeGivesItUpAndTypingWaits)
{
    const struct
    {
        const char *name;
        bool escape;
        bool click;
        bool ranToEnd;
    } cases[] = {{"escape", true, false, false}, {"cancel button", false, true, false}, {"left alone", false, false, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *row = new QHBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        row->addWidget(edit);
        QProgressBar *bar = CategorySheetParts::MakeProgress(&window);
        row->addWidget(bar);
        window.show();
        edit->setFocus();
        constexpr int kSteps = 400;
        int ran = 0;
        const bool done = CategorySheetParts::RunExtraction(bar, kSteps, &window, [&](const std::function<void(int)> &step) {
            for (int i = 1; i <= kSteps; ++i) {
                ran = i;
                if (i == 5) {
                    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
                    if (c.escape)
                        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
                    if (c.click) {
                        QPushButton *cancel = nullptr;
                        for (QPushButton *b : window.findChildren<QPushButton *>())
                            if (b->text() == QStringLiteral("取消"))
                                cancel = b;
                        EXPECT_NE(cancel, nullptr);
                        if (cancel)
                            QTest::mouseClick(cancel, Qt::LeftButton);
                    }
                }
                step(i);
            }
        });
        EXPECT_EQ(done, c.ranToEnd);
        EXPECT_EQ(ran == kSteps, c.ranToEnd) << ran;
        EXPECT_TRUE(edit->text().isEmpty()) << edit->text().toStdString();
        EXPECT_FALSE(bar->isVisible());
        EXPECT_TRUE(window.findChildren<QPushButton *>().isEmpty());
    }
}

} // namespace quellix::test
