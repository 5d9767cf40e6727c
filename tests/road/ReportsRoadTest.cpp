// The front-desk reports on the program as scripts/run ships it: the report
// menu opened from the main menu on the demo, the revenue details and the
// commission details of today showing a settled bill's line, its subtotal
// with its payment, and its serving employee's commission.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "core/widgets/SheetGrid.h"
#include "reports/framework/ui/TfrmCodedReport.h"
#include "reports/framework/ui/TfrmReportListBase.h"
#include "shell/TdmSystemWin.h"

#include <QComboBox>
#include <QDateEdit>
#include <QMenu>

using namespace quellix;
using namespace quellix::test;

namespace {

class ReportsRoad : public road::RoadProgram
{
protected:
    // A settled bill of today: 洗剪吹 80 served by 张三 (commission 8), paid
    // 80 in cash out of 100.
    void sellToday()
    {
        const QString now = modules.sys->GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const int employee = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
        const int item = local(QStringLiteral("select intID from ProductItem where vhrCode='001'")).toInt();
        ASSERT_GT(employee, 0);
        ASSERT_GT(item, 0);
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intIsAccount,"
                                 "dtmAccountTime,intBackOut,decSaleTotal,decDiscountTotal) values('RR1',?,1,1,1,?,0,80,80)"),
                  {now, now});
        const int bill = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,vhrItemName,decAmount,decPrice,"
                                 "decTotal,decDiscount,decDiscountTotal) values(?,1,?,'洗剪吹',1,80,80,1,80)"),
                  {bill, item});
        const int line = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                 "decTurnoverMoney,decGainMoney) values(?,?,?,1,80,8)"),
                  {bill, line, employee});
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney,decCashMoney) "
                                 "values(1,?,1,80,100)"),
                  {bill});
    }
    // Runs one report of the menu over today, all item types, and hands the
    // window to `check` before it closes.
    void runToday(TfrmReportListBase *menu, int link, const std::function<void(TfrmCodedReport *)> &check)
    {
        bool shown = false;
        onNextModal<TfrmCodedReport>([&](TfrmCodedReport *form) {
            shown = true;
            const QDate today = modules.sys->GetNow().date();
            form->dtBegin->setDate(today);
            form->dtEnd->setDate(today);
            if (form->cbItemType)
                form->cbItemType->setCurrentIndex(form->cbItemType->findData(0));
            form->ExecuteQuery();
            check(form);
            form->reject();
        });
        menu->OpenLink(link);
        EXPECT_TRUE(shown) << link;
    }
};

} // namespace

TEST_F(ReportsRoad, TheRevenueAndCommissionDetailsOpenFromTheMenuWithTodaysBill)
{
    sellToday();
    // The demo's database has the index the revenue details walk.
    EXPECT_EQ(local(QStringLiteral("select count(*) from sqlite_master where name='ix_Sale_Bill_FillDateState'")).toInt(), 1);
    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 507);
    ASSERT_NE(item, nullptr);
    bool opened = false;
    onNextModal<TfrmReportListBase>([&](TfrmReportListBase *menu) {
        opened = true;
        runToday(menu, 2, [](TfrmCodedReport *form) {
            SheetGrid *grid = form->Grid();
            ASSERT_GE(grid->DataRowCount(), 2);
            EXPECT_EQ(grid->CellText(0, QStringLiteral("服务项目")), QStringLiteral("洗剪吹"));
            EXPECT_EQ(grid->CellText(0, QStringLiteral("金额")), QStringLiteral("80.00"));
            EXPECT_EQ(grid->CellText(1, QStringLiteral("单据号")), QStringLiteral("RR1:小计"));
            EXPECT_EQ(grid->CellText(1, QStringLiteral("现金收入")), QStringLiteral("80.00"));
            EXPECT_EQ(grid->CellText(1, QStringLiteral("卡内消费")), QStringLiteral("0.00"));
            shot(*form, "road-revenue-details");
        });
        runToday(menu, 6, [this](TfrmCodedReport *form) {
            SheetGrid *grid = form->Grid();
            ASSERT_GE(grid->DataRowCount(), 1);
            EXPECT_EQ(grid->CellText(0, QStringLiteral("单据号")), QStringLiteral("RR1"));
            EXPECT_EQ(grid->CellText(0, QStringLiteral("员工姓名")), QStringLiteral("张三"));
            EXPECT_EQ(grid->CellText(0, QStringLiteral("指定客")), QStringLiteral("是"));
            EXPECT_EQ(grid->CellText(0, QStringLiteral("提成金额")), QStringLiteral("8.00"));
            EXPECT_EQ(grid->CellText(0, QStringLiteral("制单日期")),
                      modules.sys->GetNow().date().toString(QStringLiteral("yyyy-MM-dd")));
            shot(*form, "road-commission-details");
        });
        menu->reject();
    });
    item->trigger();
    EXPECT_TRUE(opened);
}
