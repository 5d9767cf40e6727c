/*
 * Lets the user tick which main lines of the business status are printed, one tab per grid. The
 * dialog works on its own copy of the sheet's set of unprinted keys: ShowGrid draws the ticks from
 * it, SetPrintable changes it, and only SaveClick hands it back to the sheet. The set holds the
 * lines left out, so a line without a key in it counts as printable.
 */
#include "Tfm_SaleStatusPrintRangeSetting.h"

#include "core/gui/MessageService.h"
#include "reports/business/SaleStatusSheet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Joins grid and code into one number: grid 3, code 12 gives 3012. Codes must stay below 1000, or
// grid 1 with code 1005 would share key 2005 with grid 2, code 5. Saved keys have this form, so a
// change here would no longer match them.
int keyOf(const Tfm_SaleStatusPrintRangeSetting::MainLine &l) { return l.grid * 1000 + l.code; }

} // namespace

Tfm_SaleStatusPrintRangeSetting::Tfm_SaleStatusPrintRangeSetting(SaleStatusSheet &sheet, const QList<MainLine> &lines,
                                                                 QWidget *parent)
    : QDialog(parent), m_sheet(sheet), m_lines(lines), m_unprinted(sheet.UnprintedKeys())
{
    setObjectName(QStringLiteral("fmSaleStatusPrintRangeSetting"));
    setWindowTitle(QStringLiteral("经营状况的打印范围设定"));
    Tabs = new QTabBar(this);
    for (const char *t : {"1.收银汇总", "2.前台收银汇总", "3.总收支情况", "4.会员管理等其他"})
        Tabs->addTab(QString::fromUtf8(t));
    Grid = new QTableWidget(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->setColumnCount(3);
    Grid->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("项目"), QStringLiteral("可否打印")});
    Grid->verticalHeader()->setVisible(false);
    Grid->setColumnWidth(0, 50);
    Grid->setColumnWidth(1, 200);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    btnSave = new QPushButton(QStringLiteral("确定保存"), this);
    btnCancel = new QPushButton(QStringLiteral("取消退出"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Tabs);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(420, 460);

    // Tabs count from 0, MainLine::grid from 1. The first tab became current before this
    // connection was made, hence the explicit ShowGrid(1) below.
    connect(Tabs, &QTabBar::currentChanged, this, [this](int i) { ShowGrid(i + 1); });
    connect(Grid, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (!m_filling && item->column() == 2)
            SetPrintable(item->row(), item->checkState() == Qt::Checked);
    });
    connect(btnSave, &QPushButton::clicked, this, [this] { SaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowGrid(1);
}

void Tfm_SaleStatusPrintRangeSetting::Execute(SaleStatusSheet &sheet, const QList<MainLine> &lines, QWidget *parent)
{
    Tfm_SaleStatusPrintRangeSetting dialog(sheet, lines, parent);
    dialog.exec();
}

void Tfm_SaleStatusPrintRangeSetting::ShowGrid(int grid)
{
    // While set, itemChanged signals raised by the filling are not taken for ticks of the user.
    // m_shown is rebuilt along with the rows, because SetPrintable finds a row's line through it.
    m_filling = true;
    m_shown.clear();
    for (int i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].grid == grid)
            m_shown << i;
    Grid->setRowCount(int(m_shown.size()));
    for (int row = 0; row < m_shown.size(); ++row) {
        const MainLine &l = m_lines[m_shown[row]];
        auto *code = new QTableWidgetItem(QString::number(l.code));
        code->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *name = new QTableWidgetItem(l.name);
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        auto *printable = new QTableWidgetItem;
        printable->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        printable->setCheckState(m_unprinted.contains(keyOf(l)) ? Qt::Unchecked : Qt::Checked);
        Grid->setItem(row, 0, code);
        Grid->setItem(row, 1, name);
        Grid->setItem(row, 2, printable);
    }
    m_filling = false;
}

void Tfm_SaleStatusPrintRangeSetting::SetPrintable(int row, bool printable)
{
    if (row < 0 || row >= m_shown.size())
        return;
    const int key = keyOf(m_lines[m_shown[row]]);
    // A call that changes nothing ends here, so m_changed is set by real changes only. Once set it
    // stays set, even if the line is ticked back.
    if (printable == !m_unprinted.contains(key))
        return;
    if (printable)
        m_unprinted.remove(key);
    else
        m_unprinted.insert(key);
    m_changed = true;
    // After a click the box already shows this state; a call from code needs it brought along,
    // with m_filling keeping the signal from coming back here.
    if (QTableWidgetItem *item = Grid->item(row, 2)) {
        m_filling = true;
        item->setCheckState(printable ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
    }
}

void Tfm_SaleStatusPrintRangeSetting::SaveClick()
{
    // Without a change there is no question. "No" drops the changes but closes the dialog as well.
    // Keys of lines that are not listed here are still in the set and are saved with it.
    if (m_changed && MessageService::question(QStringLiteral("确定保存之前做的设置吗 ?"), MessageService::hintCaption(),
                                              MessageService::Buttons::YesNo, this) == MessageService::Answer::Yes)
        m_sheet.SaveUnprintedKeys(m_unprinted);
    accept();
}

} // namespace quellix
