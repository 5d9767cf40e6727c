/*
 * Shows the detail lines of one calculation in a grid that can be narrowed by tab, category,
 * customer choice and date, and sorted by bill or additional number. The constructor takes its own
 * copy of the lines, completes their texts and turns them into grid rows once. After that, each
 * change of a control ends in ApplyFilter, which picks and orders line indexes and hands them to
 * the grid with the unchanged rows. Rows and lines therefore have to stay parallel, and a loading
 * flag holds filtering back while the controls are being filled.
 */
#include "Tfm_EmployeeTurnoverGainItemCalcDetails.h"

#include "core/widgets/SheetGrid.h"

#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace quellix {

namespace {

// False and an empty variant both give a blank cell, so only true is marked.
QString yesMark(const QVariant &v) { return v.toBool() ? QStringLiteral("√") : QString(); }

// A missing or invalid date yields an empty string, since QDate formats an invalid date as
// nothing.
QString dateText(const QVariant &v) { return v.toDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Values are matched to field names by position, so a new field has to be inserted at the same
// place in both lists. Row i is built from line i with none skipped, which lets ApplyFilter use
// one index for both.
SheetRows rowsOf(const std::vector<TurnoverGainCalc::DetailLine> &lines)
{
    SheetRows r;
    r.fields = {QStringLiteral("intID"),           QStringLiteral("vhrBillCode"),     QStringLiteral("vhrAddCode"),
                QStringLiteral("dtmBillDate"),     QStringLiteral("bitMemberBill"),   QStringLiteral("vhrItemCateName"),
                QStringLiteral("vhrItemName"),     QStringLiteral("decAfterDiscountMoney"),
                QStringLiteral("vhrItemOperateName"), QStringLiteral("decTurnoverMoney"), QStringLiteral("bitSpecify"),
                QStringLiteral("decCostRate"),     QStringLiteral("decGainRate"),     QStringLiteral("decGainValue"),
                QStringLiteral("decGainMoney"),    QStringLiteral("decCostRate2"),    QStringLiteral("decGainRate2"),
                QStringLiteral("decGainValue2"),   QStringLiteral("decGainMoney2"),   QStringLiteral("decGainTotal")};
    for (const TurnoverGainCalc::DetailLine &d : lines)
        r.rows.push_back({d.id, d.billCode, d.addCode, d.billDate, d.MemberBill(), d.itemCateName, d.itemName,
                          d.afterDiscountMoney, d.itemOperateName, d.turnover, d.specify, d.costRate, d.gainRate,
                          d.gainValue, d.gainMoney, d.costRate2, d.gainRate2, d.gainValue2, d.gainMoney2,
                          d.GainTotal()});
    return r;
}

} // namespace

Tfm_EmployeeTurnoverGainItemCalcDetails::Tfm_EmployeeTurnoverGainItemCalcDetails(
    Tdm_DAO &dao, std::vector<TurnoverGainCalc::DetailLine> lines, const QString &employeeName,
    const QString &period, QWidget *parent)
    : QDialog(parent), m_dao(dao), m_lines(std::move(lines)), m_employee(employeeName), m_period(period)
{
    setObjectName(QStringLiteral("fmEmployeeTurnoverGainItemCalcDetails"));
    setWindowTitle(QStringLiteral("员工业绩分段提成逐项目计算明细"));
    // Has to run before rowsOf, which copies the texts into the rows; texts filled in later would
    // not reach the grid. It works on this window's copy, so the caller's lines stay as they were.
    TurnoverGainCalc(m_dao).FillDetailTexts(m_lines);
    m_rows = rowsOf(m_lines);

    m_tabs = new QTabBar(this);
    m_tabs->addTab(QStringLiteral("0.全部项目"));
    m_tabs->addTab(QStringLiteral("1.服务项目"));
    m_tabs->addTab(QStringLiteral("2.产品项目"));
    m_category = new QComboBox(this);
    m_category->setMinimumWidth(140);
    m_specify = new QComboBox(this);
    m_specify->addItems({QStringLiteral("全部"), QStringLiteral("非指定"), QStringLiteral("指定客")});
    m_date = new QComboBox(this);
    m_date->addItem(QStringLiteral("全部"));
    // The set removes duplicate days and sorts them ascending; lines without a valid date offer no
    // entry.
    std::set<QDate> dates;
    for (const TurnoverGainCalc::DetailLine &d : m_lines)
        if (d.billDate.isValid())
            dates.insert(d.billDate);
    // The date itself travels as item data. The first entry has none, so reading it back gives an
    // invalid date, which ApplyFilter takes as no date filter.
    for (const QDate &d : dates)
        m_date->addItem(d.toString(QStringLiteral("yyyy-MM-dd")), d);
    m_order = new QComboBox(this);
    m_order->addItems({QStringLiteral("计算顺序"), QStringLiteral("帐单顺序"), QStringLiteral("附加号顺序")});

    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("项目分类"), this));
    filters->addWidget(m_category);
    filters->addWidget(new QLabel(QStringLiteral("顾客指定过滤"), this));
    filters->addWidget(m_specify);
    filters->addWidget(new QLabel(QStringLiteral("营业日期过滤"), this));
    filters->addWidget(m_date);
    filters->addWidget(new QLabel(QStringLiteral("排列顺序"), this));
    filters->addWidget(m_order);
    filters->addStretch();

    m_grid = new SheetGrid(this);
    m_grid->setObjectName(QStringLiteral("Grid_Details"));
    using C = SheetGrid::Column;
    // Columns find their values by field name, so their order is free of the order in rowsOf, and
    // intID can be in the rows without being shown. Money columns get a sum function, while rates
    // and fixed values get none and are left out of the totals.
    m_grid->SetColumns(
        {C{QStringLiteral("vhrBillCode"), QStringLiteral("单据|单号"), {}, {}},
         C{QStringLiteral("vhrAddCode"), QStringLiteral("单据|附加号"), {}, {}},
         C{QStringLiteral("dtmBillDate"), QStringLiteral("单据|营业日期"), dateText, {}},
         C{QStringLiteral("bitMemberBill"), QStringLiteral("单据|划卡"), yesMark, {}},
         C{QStringLiteral("vhrItemCateName"), QStringLiteral("项目|分类"), {}, {}},
         C{QStringLiteral("vhrItemName"), QStringLiteral("项目|名称"), {}, {}},
         C{QStringLiteral("decAfterDiscountMoney"), QStringLiteral("项目|折后额"), SheetGrid::Money, SheetGrid::MoneySum},
         C{QStringLiteral("vhrItemOperateName"), QStringLiteral("项目|操作"), {}, {}},
         C{QStringLiteral("decTurnoverMoney"), QStringLiteral("项目|业绩额"), SheetGrid::Money, SheetGrid::MoneySum},
         C{QStringLiteral("bitSpecify"), QStringLiteral("顾客指定"), yesMark, {}},
         C{QStringLiteral("decCostRate"), QStringLiteral("依据业绩额|扣成本率"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainRate"), QStringLiteral("依据业绩额|提成|比率"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainValue"), QStringLiteral("依据业绩额|提成|固定"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainMoney"), QStringLiteral("依据业绩额|提成额"), SheetGrid::Money, SheetGrid::MoneySum},
         C{QStringLiteral("decCostRate2"), QStringLiteral("依据客数|扣成本率"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainRate2"), QStringLiteral("依据客数|提成|比率"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainValue2"), QStringLiteral("依据客数|提成|固定"), SheetGrid::Money, {}},
         C{QStringLiteral("decGainMoney2"), QStringLiteral("依据客数|提成额"), SheetGrid::Money, SheetGrid::MoneySum},
         C{QStringLiteral("decGainTotal"), QStringLiteral("业绩提成总计"), SheetGrid::Money, SheetGrid::MoneySum}},
        QStringLiteral("汇总"));

    m_status = new QLabel(this);
    auto *print = new QPushButton(QStringLiteral("打印报表"), this);
    auto *exportButton = new QPushButton(QStringLiteral("导出报表"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    // Inside a QDialog buttons are auto-default, so Enter in a filter box could otherwise trigger
    // one of them.
    for (QPushButton *b : {print, exportButton, close})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(print);
    bottom->addWidget(exportButton);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(bottom);
    resize(1000, 600);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] { Print(); });
    connect(exportButton, &QPushButton::clicked, this, [this] { m_grid->ExportSheet(); });
    // The category list depends on the tab, so it is refilled first; that resets the category to
    // the first entry, and the filter then runs once on the settled controls.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] {
        fillCategories();
        ApplyFilter();
    });
    for (QComboBox *box : {m_category, m_specify, m_date, m_order})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { ApplyFilter(); });
    fillCategories();
    // Cleared only after the first category fill, so the explicit ApplyFilter below is the first
    // one to reach the grid.
    m_loading = false;
    ApplyFilter();
}

void Tfm_EmployeeTurnoverGainItemCalcDetails::Execute(Tdm_DAO &dao,
                                                      const std::vector<TurnoverGainCalc::DetailLine> &lines,
                                                      const QString &employeeName, const QString &period,
                                                      QWidget *parent)
{
    Tfm_EmployeeTurnoverGainItemCalcDetails dialog(dao, lines, employeeName, period, parent);
    dialog.exec();
}

void Tfm_EmployeeTurnoverGainItemCalcDetails::fillCategories()
{
    // Clearing and filling the box emits currentIndexChanged, which would filter on a half-built
    // list. The former value is restored instead of false because the constructor calls this while
    // still loading and needs the flag to stay set.
    const bool loading = m_loading;
    m_loading = true;
    m_category->clear();
    // Id 0 stands for no chosen category, which ApplyFilter tests with category > 0.
    m_category->addItem(QStringLiteral("全部项目"), 0);
    PickList list;
    const int tab = m_tabs->currentIndex();
    m_dao.GetItemCategoryList(list, tab == 1 ? 3 : tab == 2 ? 4 : 0, true);
    for (int i = 0; i < list.count(); ++i)
        m_category->addItem(list.text(i), list.id(i));
    m_loading = loading;
}

void Tfm_EmployeeTurnoverGainItemCalcDetails::ApplyFilter()
{
    if (m_loading)
        return;
    const int category = m_category->currentData().toInt();
    const int tab = m_tabs->currentIndex();
    const int specify = m_specify->currentIndex();
    const QDate date = m_date->currentData().toDate();
    std::vector<std::size_t> shown;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const TurnoverGainCalc::DetailLine &d = m_lines[i];
        // A chosen category overrides the tab's kind.
        if (category > 0 ? d.itemCate != category : (tab == 1 && d.itemType != 0) || (tab == 2 && d.itemType != 1))
            continue;
        // Index 0 lets both kinds pass, 1 drops the specified lines and 2 drops the unspecified
        // ones.
        if ((specify == 1 && d.specify) || (specify == 2 && !d.specify))
            continue;
        // Once a day is chosen, lines without a valid date drop out too, as they equal no listed
        // day.
        if (date.isValid() && d.billDate != date)
            continue;
        shown.push_back(i);
    }
    const int order = m_order->currentIndex();
    // Index 0 leaves the indexes ascending, which is the order the lines arrived in. The stable
    // sort keeps that order among equal codes: bill codes B2, A1, B2 at 0, 1, 2 come out as 1, 0,
    // 2. Codes compare as text, so "10" sorts before "9".
    if (order > 0)
        std::stable_sort(shown.begin(), shown.end(), [this, order](std::size_t a, std::size_t b) {
            const TurnoverGainCalc::DetailLine &x = m_lines[a], &y = m_lines[b];
            return order == 1 ? x.billCode < y.billCode : x.addCode < y.addCode;
        });
    m_grid->FillRows(m_rows, true, shown);
    // The count is read from the grid, so this has to follow FillRows or it would show the
    // previous number.
    m_status->setText(StatusText());
}

QString Tfm_EmployeeTurnoverGainItemCalcDetails::StatusText() const
{
    return QStringLiteral("项目数: %1").arg(m_grid->DataRowCount());
}

void Tfm_EmployeeTurnoverGainItemCalcDetails::Print()
{
    m_grid->PrintSheet(QStringLiteral("员工业绩分段提成逐项目计算明细"),
                       {QStringLiteral("统计员工：") + m_employee, QStringLiteral("统计时段：") + m_period});
}

} // namespace quellix
