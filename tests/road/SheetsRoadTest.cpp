// The sheets a manager reads, on the program as scripts/run ships it: the
// employees' item sheet opened from the main menu over bills the demo's
// stylists served, and a list exported to a workbook that a spreadsheet
// reader reads back with its numbers, dates and totals.
#include "tests/road/RoadProgram.h"
#include "app/ShellModules.h"

#include "app/BackCalcModules.h"
#include "commission/sheets/Tfm_EmployeeItemTurnoverTotal.h"
#include "core/commonui/TGridExportDlg.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/widgets/GridPrint.h"
#include "core/widgets/SheetGrid.h"
#include "core/widgets/TfQueryList.h"
#include "core/widgets/TfQueryListFind.h"
#include "reports/Tdm_BackCalc.h"
#include "shell/TdmSystemWin.h"
#include "staff/wages/ui/TfrmWageAccountPeriod.h"
#include "stock/TDM_Material.h"
#include "tests/testmain/XlsxSheet.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDateTimeEdit>
#include <QFile>
#include <QHeaderView>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>

#include <iostream>
#include <optional>

using namespace quellix;
using namespace quellix::test;

namespace {

class SheetsRoad : public road::RoadProgram
{
protected:
    // A settled bill of now with one line per (item, employee, money,
    // commission); answers nothing, the lines are in the shop's tables.
    struct Line
    {
        int item;
        int itemType;
        int employee;
        double amount;
        double money;
        double gain;
    };
    void settle(const QString &code, const QList<Line> &lines)
    {
        const QString now = modules.sys->GetNow().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,dtmFillDate,intBuyerSex,intBuyerType,intIsAccount,"
                                 "dtmAccountTime,intBackOut) values(?,?,1,1,1,?,0)"),
                  {code, now, now});
        const int bill = int(db().lastInsertId());
        for (const Line &l : lines) {
            db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,intItemType,intItemID,decAmount,decTotal,"
                                     "decDiscountTotal) values(?,?,?,?,?,?)"),
                      {bill, l.itemType, l.item, l.amount, l.money, l.money});
            const int entry = int(db().lastInsertId());
            db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,intEmployeeID,bitIsAssigner,"
                                     "decTurnoverMoney,decGainMoney) values(?,?,?,0,?,?)"),
                      {bill, entry, l.employee, l.money, l.gain});
        }
    }
    // The row of an item in the sheet, or -1.
    static int rowOf(SheetGrid *grid, const QString &name)
    {
        for (int r = 0; r < grid->DataRowCount(); ++r)
            if (grid->CellText(r, QStringLiteral("vhrName")) == name)
                return r;
        return -1;
    }
};

} // namespace

// 张三 served 洗剪吹 50 and 烫发 200; 王五, a stylist too, sold a conditioner
// while 张三 sold a shampoo. Every row shows its own figures under its
// employee, and the totals are the day's.
TEST_F(SheetsRoad, TheEmployeesItemSheetShowsEveryItemOfEveryEmployee)
{
    MessageService::Script script;
    const int zhang = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
    const int stylist = local(QStringLiteral("select intJobID from Employee where intID=?"), {zhang}).toInt();
    ASSERT_GT(zhang, 0);
    db().exec(QStringLiteral("insert into Employee(vhrCode,vhrName,bitIsDel,intJobID) values('E03','王五',0,?)"), {stylist});
    const int wang = int(db().lastInsertId());
    const int care = local(QStringLiteral("select intProItemType from ProductItem where vhrCode='101'")).toInt();
    db().exec(QStringLiteral("insert into ProductItem(intDataType,vhrCode,vhrName,decOutPrice,intProItemType,bitIsStop,intNotSell) "
                             "values(1,'102','护发素',65,?,0,0)"),
              {care});
    const int conditioner = int(db().lastInsertId());
    settle(QStringLiteral("RS1"), {{itemId(QStringLiteral("001")), 1, zhang, 1, 50, 5}, {itemId(QStringLiteral("002")), 1, zhang, 1, 200, 20}});
    settle(QStringLiteral("RS2"), {{itemId(QStringLiteral("101")), 2, zhang, 1, 88, 4}, {conditioner, 2, wang, 10, 650, 5}});
    // The day's item figures, by the program's back calculation as its queue
    // runs it after a bill is settled.
    const QDate today = modules.sys->GetNow().date();
    modules.backCalcModules->backCalc().CalcEmployeeItemTurnover(nullptr, today.startOfDay(), today.addDays(1).startOfDay());
    ASSERT_EQ(local(QStringLiteral("select count(*) from Empl_DayItemTurnover")).toInt(), 4);

    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 517);
    ASSERT_NE(item, nullptr);
    bool opened = false;
    onNextModal<Tfm_EmployeeItemTurnoverTotal>([&](Tfm_EmployeeItemTurnoverTotal *sheet) {
        opened = true;
        sheet->JobBox()->setCurrentIndex(sheet->JobBox()->findData(stylist));
        sheet->Build();
        SheetGrid *g = sheet->Grid();
        EXPECT_EQ(g->DataRowCount(), 2);
        const int washed = rowOf(g, QStringLiteral("洗剪吹")), permed = rowOf(g, QStringLiteral("烫发"));
        const QString t = QStringLiteral("T_%1").arg(zhang);
        EXPECT_EQ(g->CellText(washed, t), QStringLiteral("50"));
        EXPECT_EQ(g->CellText(permed, t), QStringLiteral("200"));
        EXPECT_EQ(g->FooterText(t), QStringLiteral("250"));
        EXPECT_EQ(g->FooterText(QStringLiteral("decGainMoney_%1").arg(zhang)), QStringLiteral("25"));
        shot(*sheet, "road-517");

        sheet->KindTabs()->setCurrentIndex(1);
        sheet->Build();
        EXPECT_EQ(g->DataRowCount(), 2);
        const int shampoo = rowOf(g, QStringLiteral("洗发水")), kept = rowOf(g, QStringLiteral("护发素"));
        const QString w = QStringLiteral("T_%1").arg(wang);
        EXPECT_EQ(g->CellText(shampoo, t), QStringLiteral("88"));
        EXPECT_EQ(g->CellText(shampoo, w), QString());
        EXPECT_EQ(g->CellText(kept, w), QStringLiteral("650"));
        EXPECT_EQ(g->CellText(kept, QStringLiteral("decGainMoney_%1").arg(wang)), QStringLiteral("5"));
        EXPECT_EQ(g->CellText(kept, t), QString());
        EXPECT_EQ(g->FooterText(w), QStringLiteral("650"));
        sheet->reject();
    });
    item->trigger();
    EXPECT_TRUE(opened) << script.texts().join('|').toStdString();
}

// The purchase details (the demo's stock-in of 20 bottles at 40) exported
// from the list window to a workbook: the quantities and money are numbers,
// the bill's date a date, and the totals row the window shows is its last row.
TEST_F(SheetsRoad, AnExportedListReadsBackWithItsNumbersDatesAndTotals)
{
    MessageService::Script script;
    QAction *item = road::MenuEntry(modules.shell->systemWin().MainMenu(), 411);
    ASSERT_NE(item, nullptr);
    const QString file = m_home + QStringLiteral("411.xlsx");
    const QString csvFile = m_home + QStringLiteral("411.csv");
    const auto saved = TGridExportDlg::ChooseExportFile;
    // The workbook first, then the same list as CSV.
    int exports = 0;
    TGridExportDlg::ChooseExportFile = [&](QWidget *, int &filterIndex) {
        filterIndex = exports++ == 0 ? 4 : 2;
        return filterIndex == 4 ? file : csvFile;
    };
    QStringList footer;
    bool opened = false;
    // The list opens with its search: the purchases of the shampoo, chosen
    // in the search's own grid as a user does.
    onNextModal<TfQueryListFind>([&](TfQueryListFind *find) {
        QTableView *grid = find->ConditionGrid();
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colName));
        grid->edit(grid->currentIndex());
        auto *box = grid->findChild<QComboBox *>();
        ASSERT_NE(box, nullptr);
        box->setCurrentIndex(box->findText(QStringLiteral("产品名称")));
        QTest::keyClick(box, Qt::Key_Return);
        grid->setCurrentIndex(grid->model()->index(0, TfQueryListFind::colValue));
        grid->edit(grid->currentIndex());
        auto *line = grid->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->setText(QStringLiteral("洗发水"));
        QTest::keyClick(line, Qt::Key_Return);
        find->btnOK->click();
        // The search runs beneath the turns that keep the windows painted:
        // the list is driven once its rows and their totals are in.
        QElapsedTimer searching;
        searching.start();
        onNextModalWhen<TfQueryList>(
            [&, searching](TfQueryList *list) {
                const bool in = list->Data().isActive() && list->Data().rowCount() > 0
                                && list->FooterTexts().join('|').contains(QStringLiteral("800"));
                return in || searching.elapsed() > 60000;
            },
            [&](TfQueryList *list) {
                opened = true;
                EXPECT_GT(list->Data().rowCount(), 0);
                // The totals are summed once the rows are in: export what the window shows then.
                EXPECT_TRUE(list->FooterTexts().join('|').contains(QStringLiteral("800")))
                    << list->FooterTexts().join('|').toStdString();
                footer = list->FooterTexts();
                shot(*list, "road-411");
                list->btnExport->click();
                list->btnExport->click();
                list->reject();
            });
    });
    item->trigger();
    TGridExportDlg::ChooseExportFile = saved;
    ASSERT_TRUE(opened) << script.texts().join('|').toStdString();

    const XlsxSheet sheet(file);
    ASSERT_TRUE(sheet.isValid());
    ASSERT_EQ(sheet.rowCount(), 3) << "titles, the stock-in line and the totals";
    const int amount = sheet.columnOf(QStringLiteral("数量"));
    const int total = sheet.columnOf(QStringLiteral("金额"));
    const int price = sheet.columnOf(QStringLiteral("单价"));
    const int date = sheet.columnOf(QStringLiteral("单据日期"));
    ASSERT_GE(amount, 0);
    ASSERT_GE(total, 0);
    ASSERT_GE(date, 0);
    EXPECT_EQ(sheet.cell(1, amount).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, amount).number, 20);
    EXPECT_EQ(sheet.cell(1, total).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(1, total).number, 800);
    if (price >= 0) {
        EXPECT_EQ(sheet.cell(1, price).kind, XlsxSheet::Number);
        EXPECT_DOUBLE_EQ(sheet.cell(1, price).number, 40);
    }
    EXPECT_EQ(sheet.cell(1, date).kind, XlsxSheet::Date);
    EXPECT_EQ(sheet.cell(1, date).moment().date(), modules.sys->GetNow().date());
    // The totals row as the window shows it: its caption, and the sums as numbers.
    bool captioned = false;
    for (int c = 0; c < sheet.columnCount(); ++c)
        captioned = captioned || sheet.cell(2, c).text == QStringLiteral("合计");
    EXPECT_TRUE(captioned) << footer.join('|').toStdString();
    EXPECT_EQ(sheet.cell(2, amount).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(2, amount).number, 20);
    EXPECT_EQ(sheet.cell(2, total).kind, XlsxSheet::Number);
    EXPECT_DOUBLE_EQ(sheet.cell(2, total).number, 800);

    // The CSV holds each text exactly as the workbook does: the bill's code
    // is the code, with no tab or other mark inside its value.
    QFile csv(csvFile);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString csvText = QString::fromUtf8(csv.readAll());
    EXPECT_FALSE(csvText.contains(QLatin1Char('\t'))) << csvText.toStdString();
    const int code = sheet.columnOf(QStringLiteral("单据编号"));
    if (code >= 0) {
        const QStringList csvRows = csvText.split(QStringLiteral("\r\n"));
        ASSERT_GE(csvRows.size(), 2);
        EXPECT_TRUE(csvRows.at(1).split(QLatin1Char(',')).contains(sheet.cell(1, code).text)) << csvText.toStdString();
    }
}

namespace {

// A grid's cells as the screen shows them: the text its delegate paints.
struct ShownGrid
{
    QStringList titles;
    QList<QStringList> rows;
};

ShownGrid shownGrid(QTableView *view)
{
    ShownGrid grid;
    const QAbstractItemModel *model = view->model();
    const QHeaderView *header = view->horizontalHeader();
    QList<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!view->isColumnHidden(logical)) {
            columns << logical;
            grid.titles << model->headerData(logical, Qt::Horizontal).toString();
        }
    }
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c : std::as_const(columns)) {
            const QModelIndex index = model->index(r, c);
            QStyleOptionViewItem option;
            option.initFrom(view);
            // The text the delegate paints: its own option making, reached
            // as the view reaches it.
            if (auto *styled = qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(index))) {
                struct Peek : QStyledItemDelegate
                {
                    using QStyledItemDelegate::initStyleOption;
                };
                const auto make = &Peek::initStyleOption;
                (styled->*make)(&option, index);
                row << option.text;
            } else {
                row << index.data(Qt::DisplayRole).toString();
            }
        }
        grid.rows << row;
    }
    return grid;
}

// The figure a shown text is ("1,398.00", "￥13.80"), if it is one.
std::optional<double> shownFigure(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char(','));
    text.remove(QChar(0xA5));
    text.remove(QChar(0xFFE5));
    static const QRegularExpression figure(QStringLiteral(R"(^[-+]?\d+(\.\d+)?$)"));
    if (!figure.match(text).hasMatch())
        return std::nullopt;
    return text.toDouble();
}

// A figure column by its title: money, counts, points and the like.
bool figureTitle(const QString &title)
{
    static const QRegularExpression code(QStringLiteral("编号|卡号|单号|号码|电话|手机|代码|编码|年份|月份|序号|No"));
    static const QRegularExpression figure(QStringLiteral("金额|数量|次数|余额|合计|积分|单价|价格|业绩|提成|工资|现金|总额|小计|欠款|折扣额"));
    return !code.match(title).hasMatch() && figure.match(title).hasMatch();
}

// What a workbook cell must hold for the text shown in its place: a figure
// as that number, a day as that day, a moment as that moment, a word as the
// word. Empty when it does.
QString cellDiffers(const QString &shown, const QString &title, const XlsxSheet::Cell &cell)
{
    const QString said = QStringLiteral("\"%1\" shown, ").arg(shown);
    if (shown.isEmpty())
        return cell.kind == XlsxSheet::Empty || (cell.kind == XlsxSheet::Text && cell.text.isEmpty())
                   ? QString()
                   : said + QStringLiteral("a cell written");
    static const QRegularExpression day(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    static const QRegularExpression moment(QStringLiteral(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}(:\d{2})?$)"));
    if (day.match(shown).hasMatch() || moment.match(shown).hasMatch()) {
        if (cell.kind != XlsxSheet::Date)
            return said + QStringLiteral("no date cell: ") + cell.text;
        const QString format = shown.size() == 10 ? QStringLiteral("yyyy-MM-dd")
                               : shown.size() == 16 ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss");
        // The time the screen hides is not in the cell either.
        const QDateTime at = cell.moment();
        if (at.toString(format) != shown || (shown.size() == 10 && at.time() != QTime(0, 0)))
            return said + QStringLiteral("the date ") + at.toString(Qt::ISODate);
        return QString();
    }
    // A day written out ("2026年12月17日") is that day.
    if (const QDate written = QDate::fromString(shown, QStringLiteral("yyyy年M月d日")); written.isValid()) {
        if (cell.kind != XlsxSheet::Date)
            return said + QStringLiteral("no date cell: ") + cell.text;
        return cell.moment() == written.startOfDay() ? QString() : said + QStringLiteral("the date ") + cell.moment().toString(Qt::ISODate);
    }
    const std::optional<double> figure = shownFigure(shown);
    const bool code = shown.size() > 1 && shown.startsWith(QLatin1Char('0')) && shown.at(1).isDigit();
    if (figure && !code) {
        if (cell.kind == XlsxSheet::Number)
            return qAbs(cell.number - *figure) < 0.005 ? QString() : said + QString::number(cell.number, 'f', 4) + QStringLiteral(" written");
        // A figure with its cents, or under a figure's title, is a number.
        if (shown.contains(QLatin1Char('.')) || figureTitle(title))
            return said + QStringLiteral("written as text");
        return cell.kind == XlsxSheet::Text && cell.text == shown ? QString() : said + QStringLiteral("another cell");
    }
    return cell.kind == XlsxSheet::Text && cell.text == shown ? QString() : said + QStringLiteral("written \"") + cell.text + '"';
}

QStringList exportTriggers(QWidget *w, const QString &word, QList<std::function<void()>> &triggers)
{
    QStringList names;
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->isEnabled() && b->text().contains(word)) {
            names << b->text();
            triggers << [b = QPointer<QAbstractButton>(b)] {
                if (b)
                    b->click();
            };
        }
    if (!triggers.isEmpty())
        return names;
    for (QAction *a : w->findChildren<QAction *>())
        if (a->isEnabled() && a->text().contains(word) && !a->associatedObjects().isEmpty()) {
            names << a->text();
            triggers << [a = QPointer<QAction>(a)] {
                if (a)
                    a->trigger();
            };
        }
    return names;
}

// A window's export as a user finds it: a shown button or a menu or tool
// entry that says 导出, enabled or not yet (many are enabled once the rows
// are fetched).
struct ExportTrigger
{
    QString name;
    std::function<bool()> enabled;
    std::function<void()> fire;
};

std::optional<ExportTrigger> exportTrigger(QWidget *w)
{
    const QString word = QStringLiteral("导出");
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        if (b->isVisible() && b->text().contains(word)) {
            const QPointer<QAbstractButton> p(b);
            return ExportTrigger{b->text(), [p] { return p && p->isEnabled(); }, [p] {
                                     if (p)
                                         p->click();
                                 }};
        }
    for (QAction *a : w->findChildren<QAction *>())
        if (a->text().contains(word) && !a->associatedObjects().isEmpty()) {
            const QPointer<QAction> p(a);
            return ExportTrigger{a->text(), [p] { return p && p->isEnabled(); }, [p] {
                                     if (p)
                                         p->trigger();
                                 }};
        }
    return std::nullopt;
}

// The button that fetches a window's rows for the period chosen, as the
// window names it; none where the rows come as the window opens.
QAbstractButton *queryButton(QWidget *w)
{
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>()) {
        const QString text = b->text();
        if (b->isVisible() && b->isEnabled() && (text.startsWith(QStringLiteral("提取")) || text == QStringLiteral("开始查询")))
            return b;
    }
    return nullptr;
}

// The period of a window set to cover the home's day: a period panel to the
// month, a pair of free dates from the month's first day to today, as a
// user picks them.
void coverToday(QWidget *w, const QDate &today)
{
    for (Tfrm_DateRangePanel *panel : w->findChildren<Tfrm_DateRangePanel *>())
        if (panel->isVisible())
            panel->Choose(DateRangePeriod::Month);
    QList<QDateTimeEdit *> edits;
    for (QDateTimeEdit *e : w->findChildren<QDateTimeEdit *>()) {
        bool inPanel = false;
        for (QWidget *p = e->parentWidget(); p && !inPanel; p = p->parentWidget())
            inPanel = qobject_cast<Tfrm_DateRangePanel *>(p) != nullptr;
        if (!inPanel && e->isVisible() && e->isEnabled() && !e->isReadOnly())
            edits << e;
    }
    std::sort(edits.begin(), edits.end(), [](QDateTimeEdit *a, QDateTimeEdit *b) {
        const QPoint pa = a->mapToGlobal(QPoint()), pb = b->mapToGlobal(QPoint());
        return std::pair(pa.y() / 8, pa.x()) < std::pair(pb.y() / 8, pb.x());
    });
    if (edits.size() != 2)
        return;
    edits.at(0)->setDate(QDate(today.year(), today.month(), 1));
    edits.at(1)->setDate(today);
}

bool hasRows(QWidget *w)
{
    for (QTableView *v : w->findChildren<QTableView *>())
        if (v->isVisible() && v->model() && v->model()->rowCount() > 0)
            return true;
    return false;
}

QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(text.readAllStandardOutput());
}

} // namespace

// Every window the menu opens that exports: filled from a small home (the
// demo's stock with a bill of every stock kind, a card issued with its
// deposit, bills of services and products settled today, the day's figures
// calculated), its period set to cover the day and its rows fetched as a
// user does, then exported to a workbook through its own export. Each cell
// holds what the window shows in its place: a figure as that number, a date
// as the day or moment shown. Where the window prints, its figures are in
// the print.
TEST_F(SheetsRoad, EveryWindowThatExportsWritesWhatItShows)
{
    // Each window's opening question is answered so the window opens: the
    // wage sheet's period is tried again once its start month is chosen.
    // Any other question is left.
    MessageService::Script script;
    int periodRetries = 0;
    script.answerBy([&](const MessageService::Shown &s) -> std::optional<MessageService::Answer> {
        if (s.text.startsWith(QStringLiteral("未创建会计期间")) && ++periodRetries <= 2)
            return MessageService::Answer::Ok;
        return MessageService::Answer::Cancel;
    });
    const int zhang = local(QStringLiteral("select intID from Employee where vhrName='张三'")).toInt();
    const int li = local(QStringLiteral("select intID from Employee where vhrName='李四'")).toInt();
    ASSERT_GT(zhang, 0);
    ASSERT_GT(li, 0);
    issueCard(createCardType(), QStringLiteral("8101"), 500);
    settle(QStringLiteral("RS1"), {{itemId(QStringLiteral("001")), 1, zhang, 1, 50, 5}, {itemId(QStringLiteral("002")), 1, zhang, 1, 200.5, 20.25}});
    settle(QStringLiteral("RS2"), {{itemId(QStringLiteral("101")), 2, li, 2, 176, 8.8}, {itemId(QStringLiteral("001")), 1, li, 1, 50, 5}});
    // A stock bill of every kind, audited the way the bill window audits
    // one: the shampoo the demo brought in goes out and comes back.
    {
        TDM_Material &stock = modules.stock->material();
        const int product = itemId(QStringLiteral("101"));
        const QVariantList line = [&] {
            QSqlQuery q = db().query(QStringLiteral("select vhrMaterialType,intUnit,vhrUnitName from Material_BillEntry where intMaterialID=? limit 1"),
                                     {product});
            return q.next() ? QVariantList{q.value(0), q.value(1), q.value(2)} : QVariantList{};
        }();
        ASSERT_EQ(line.size(), 3);
        using B = TDM_Material;
        for (const B::BillType kind : {B::SaleOut, B::TakeStockIn, B::TakeStockOut, B::CustomerBackIn, B::SupplierBackOut, B::UseOut}) {
            db().exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, vhrOPType) "
                                     "values (?, ?, ?, 0, 0, ?)"),
                      {int(kind), stock.GetNewBillCode(), modules.sys->GetNow(), QStringLiteral("库房管理")});
            const int bill = int(db().lastInsertId());
            db().exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                     " vhrMaterialType, intUnit, vhrUnitName, decAmount, intProperty, decPrice, decTotal, decStock,"
                                     " decUnitChangeRate) values (?, ?, '101', '洗发水', ?, ?, ?, 2, 1, 44.5, 89, 2, 1)"),
                      {bill, product, line.at(0), line.at(1), line.at(2)});
            ASSERT_TRUE(stock.AuditBill(bill)) << int(kind);
        }
    }
    // The shampoo's alarm level above what is left, as the product window
    // sets it: the stock alarm lists it.
    db().exec(QStringLiteral("update ProductItem set decLowerLimit=100 where vhrCode='101'"));
    const QDate today = modules.sys->GetNow().date();
    const QDateTime dayStart = today.startOfDay(), dayEnd = today.addDays(1).startOfDay();
    Tdm_BackCalc &calc = modules.backCalcModules->backCalc();
    calc.CalcEmployeeItemTurnover(nullptr, dayStart, dayEnd);
    calc.CalcEmployeeTurnoverTotal(nullptr, dayStart, dayEnd);
    calc.CalcItemTurnover(nullptr, dayStart, dayEnd);

    // Every window of the menu that exports, by its title.
    const QStringList exporting{
        QStringLiteral("工资管理"), QStringLiteral("员工业绩汇总表"), QStringLiteral("员工办卡、充值提成与销售项目提成明细汇总表"),
        QStringLiteral("员工综合业绩汇总表"), QStringLiteral("积分兑换礼品明细表"), QStringLiteral("积分兑换礼品汇总表"),
        QStringLiteral("库存表"), QStringLiteral("库存报警"), QStringLiteral("采购入库明细表"), QStringLiteral("采购入库统计表"),
        QStringLiteral("盘盈入库明细表"), QStringLiteral("盘盈入库统计表"), QStringLiteral("顾客退货入库明细表"),
        QStringLiteral("顾客退货入库统计表"), QStringLiteral("销售出库明细表"), QStringLiteral("销售出库统计表"),
        QStringLiteral("盘亏出库明细表"), QStringLiteral("盘亏出库统计表"), QStringLiteral("退货供应商出库明细表"),
        QStringLiteral("退货供应商出库统计表"), QStringLiteral("领用出库明细表"), QStringLiteral("领用出库统计表"),
        QStringLiteral("库存统计表"), QStringLiteral("产品汇总"), QStringLiteral("员工每月业绩对比表"),
        QStringLiteral("项目种类月营业额比较表"), QStringLiteral("员工每天业绩对比表"), QStringLiteral("每天营业对比表"),
        QStringLiteral("员工每天业绩提成汇总表"), QStringLiteral("员工每月业绩提成汇总表"), QStringLiteral("员工项目业绩汇总表"),
        QStringLiteral("经营状况")};
    // The few whose subject the home has not, and why: they are exported
    // with their titles only.
    const QMap<QString, QString> noRows{
        {QStringLiteral("积分兑换礼品明细表"), QStringLiteral("no points were exchanged for a gift")},
        {QStringLiteral("积分兑换礼品汇总表"), QStringLiteral("no points were exchanged for a gift")}};
    // Functions the demo's settings refuse with the program's own reason, so
    // none of their windows can be reached: 209 needs turnover kept per item
    // category, 604 and 606 the old attendance method, 315 and 322 a card
    // maker's device, 333 the new package card features.
    const QSet<int> refused{209, 604, 606, 315, 322, 333};
    int exported = 0, printed = 0;
    QStringList exporters, filled;
    const auto look = [&](QWidget *w) {
        const std::optional<ExportTrigger> trigger = exportTrigger(w);
        if (!trigger)
            return;
        // Its waits are bounded here: the watch for windows left waiting
        // leaves it alone.
        w->setProperty("quellixTestDriving", true);
        const QString title = w->windowTitle();
        const QString where = QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), title);
        // The day's rows, fetched as a user fetches them: the period set to
        // cover the day, the window's own query pressed.
        coverToday(w, today);
        if (QAbstractButton *query = queryButton(w)) {
            query->click();
        } else if (const QList<QTableView *> views = w->findChildren<QTableView *>();
                   std::any_of(views.cbegin(), views.cend(), [](QTableView *v) {
                       return v->isVisible() && v->model() && v->model()->columnCount() == 0;
                   })) {
            // A sheet empty until a group is chosen in its tree (the wage
            // sheet's departments): the first group clicked.
            for (QTreeWidget *tree : w->findChildren<QTreeWidget *>())
                if (tree->isVisible() && tree->topLevelItemCount() > 0) {
                    QTreeWidgetItem *first = tree->topLevelItem(0);
                    tree->scrollToItem(first);
                    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(first).center());
                    break;
                }
        }
        // A list whose search has not come up yet is searched as a user
        // does: 查询 (or 查找) pressed, the search answered with no condition.
        const auto searchAgain = [w] {
            if (auto *list = qobject_cast<TfQueryList *>(w); list && list->btnFind->isVisible() && list->btnFind->isEnabled())
                list->btnFind->click();
        };
        // Rows are waited for where the home has them; the others are
        // exported as they open.
        bool rows = hasRows(w);
        if (!rows && !noRows.contains(title)) {
            rows = QTest::qWaitFor([w] { return hasRows(w); }, 2000);
            if (!rows) {
                searchAgain();
                rows = QTest::qWaitFor([w] { return hasRows(w); }, 15000);
            }
        }
        if (!QTest::qWaitFor([&] { return trigger->enabled(); }, 8000)) {
            ADD_FAILURE() << where.toStdString() << ": " << trigger->name.toStdString() << " never enabled";
            return;
        }
        QApplication::processEvents();
        QList<QPair<QTableView *, ShownGrid>> shown;
        // Every grid, one on a page not in front too: the export takes its
        // grid whether it is in view or not.
        for (QTableView *v : w->findChildren<QTableView *>())
            if (v->model())
                shown.append({v, shownGrid(v)});
        const QString file = m_home + QStringLiteral("walk-%1.xlsx").arg(exporters.size() + 1);
        QFile::remove(file);
        const auto saved = TGridExportDlg::ChooseExportFile;
        TGridExportDlg::ChooseExportFile = [&file](QWidget *, int &filterIndex) {
            filterIndex = 4;
            return file;
        };
        trigger->fire();
        TGridExportDlg::ChooseExportFile = saved;
        exporters << title;
        if (!QFile::exists(file)) {
            ADD_FAILURE() << where.toStdString() << ": " << trigger->name.toStdString() << " wrote no file";
            return;
        }
        ++exported;
        const XlsxSheet sheet(file);
        EXPECT_TRUE(sheet.isValid()) << where.toStdString();
        // The grid exported: the one whose titles the workbook holds.
        const ShownGrid *grid = nullptr;
        for (const auto &entry : std::as_const(shown)) {
            const ShownGrid &g = entry.second;
            if (g.titles.size() != sheet.columnCount() || sheet.rowCount() < g.rows.size() + 1)
                continue;
            bool same = true;
            for (int c = 0; c < g.titles.size() && same; ++c)
                same = sheet.cell(0, c).text == g.titles.at(c);
            if (same) {
                grid = &g;
                break;
            }
        }
        if (!grid) {
            QStringList titles;
            for (int c = 0; c < sheet.columnCount(); ++c)
                titles << sheet.cell(0, c).text;
            QStringList grids;
            for (const auto &entry : std::as_const(shown))
                grids << entry.second.titles.join('|') + QStringLiteral(" (%1 rows)").arg(entry.second.rows.size());
            ADD_FAILURE() << where.toStdString() << ": no grid shows the exported titles " << titles.join('|').toStdString()
                          << " (" << sheet.rowCount() << " rows)\n" << grids.join('\n').toStdString();
            return;
        }
        if (rows && !grid->rows.isEmpty())
            filled << title;
        QStringList differs;
        for (int r = 0; r < grid->rows.size(); ++r)
            for (int c = 0; c < grid->titles.size(); ++c) {
                const QString d = cellDiffers(grid->rows.at(r).at(c), grid->titles.at(c), sheet.cell(r + 1, c));
                if (!d.isEmpty())
                    differs << QStringLiteral("row %1 %2: %3").arg(r + 1).arg(grid->titles.at(c), d);
            }
        EXPECT_TRUE(differs.isEmpty()) << where.toStdString() << "\n" << differs.join('\n').toStdString();

        // The print, where the window prints a sheet.
        QList<std::function<void()>> prints;
        exportTriggers(w, QStringLiteral("打印"), prints);
        if (prints.isEmpty() || grid->rows.isEmpty())
            return;
        const QString pdf = m_home + QStringLiteral("walk-%1.pdf").arg(exporters.size());
        const auto preview = GridPrint::ShowPreview;
        GridPrint::ShowPreview = [&pdf](QWidget *, const std::function<void(QPrinter &)> &paint) {
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            paint(printer);
        };
        // A print to a printer goes to the same file, as one chosen so.
        const auto chooser = GridPrint::ChoosePrinter;
        GridPrint::ChoosePrinter = [&pdf](QWidget *, QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        prints.first()();
        GridPrint::ShowPreview = preview;
        GridPrint::ChoosePrinter = chooser;
        if (!QFile::exists(pdf))
            return;
        ++printed;
        const QString text = pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s")));
        QStringList missing;
        for (const QStringList &row : grid->rows)
            for (const QString &cell : row)
                if (shownFigure(cell) && cell.contains(QLatin1Char('.')) && !text.contains(QString(cell).remove(QRegularExpression(QStringLiteral("\\s")))))
                    missing << cell;
        EXPECT_TRUE(missing.isEmpty()) << where.toStdString() << " prints without " << missing.join(' ').toStdString();
    };
    // The wage sheet's start month, asked before it opens: the month of
    // the business date the dialog offers.
    const auto answer = [](QWidget *w) {
        if (auto *start = qobject_cast<TfrmWageAccountPeriod *>(w)) {
            start->btnOk->click();
            return true;
        }
        return false;
    };
    QSet<int> opened;
    road::WalkMenuWindows(modules.shell->systemWin(), modules.shell->mainWindow().get(), look, true, &opened, answer);
    for (const QString &title : exporting)
        EXPECT_TRUE(exporters.contains(title)) << title.toStdString() << " was not exported";
    for (const QString &title : std::as_const(exporters))
        EXPECT_TRUE(exporting.contains(title)) << title.toStdString() << " exports and is not listed";
    for (const QString &title : exporting)
        if (!noRows.contains(title))
            EXPECT_TRUE(filled.contains(title)) << title.toStdString() << " exported without rows";
    // Every other function of the menu showed a window.
    for (const FunctionEntry &e : modules.shell->systemWin().MenuEntries())
        if (e.opener && e.kind == FunctionKind::Form && !opened.contains(e.id))
            EXPECT_TRUE(refused.contains(e.id)) << e.id << " " << e.caption.toStdString();
    std::cout << "exported " << exported << " windows, " << filled.size() << " with rows, " << printed << " printed\n";
}
