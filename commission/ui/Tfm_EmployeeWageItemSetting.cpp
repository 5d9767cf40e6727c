/*
 * Edits wage-item amounts in a grid with jobs or employees as rows and wage items as columns.
 * LoadGrid has to run first: it fills the job filter, loads m_amounts and sets the column count,
 * after which bindMode builds headings and rows for the current tab and redraw fills in the
 * amounts. A typed amount goes from itemChanged through onAmountChanged and EnterAmount into
 * m_amounts, followed by a repaint. Rows are tied to owners by m_rowIds and columns to items by
 * the order of m_amounts.Items(), while m_loaded keeps the filter and cell handlers quiet during
 * filling.
 */
#include "Tfm_EmployeeWageItemSetting.h"

#include "EditorGridParts.h"
#include "RuleGridText.h"

#include "commission/CommissionStores.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "core/widgets/HandlerGuard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

// Creates the controls and connections only; the grid has no rows and no wage-item columns until
// LoadGrid.
Tfm_EmployeeWageItemSetting::Tfm_EmployeeWageItemSetting(CommissionStores &stores, QWidget *parent)
    : QDialog(parent), m_dao(stores.Dao()), m_amounts(stores.WageItems())
{
    setWindowTitle(QStringLiteral("工种/员工工资项目设置"));
    resize(820, 480);

    tabMode = new QTabBar(this);
    tabMode->addTab(QStringLiteral("1.工种的设置"));
    tabMode->addTab(QStringLiteral("2.员工的设置"));

    chkUnify = new QCheckBox(
        QStringLiteral("“工种”项目金额改变后“工种”所属“员工”项目金额与“工种”项目金额统一"), this);
    pnlJobFilter = new QWidget(this);
    cmbJobFilter = new QComboBox(pnlJobFilter);
    cmbJobFilter->setMinimumWidth(200);
    auto *filterLayout = new QHBoxLayout(pnlJobFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    filterLayout->addWidget(new QLabel(QStringLiteral("过滤工种"), pnlJobFilter));
    filterLayout->addWidget(cmbJobFilter);
    filterLayout->addStretch(1);

    grdAmounts = new QTableWidget(0, 2, this);
    grdAmounts->verticalHeader()->hide();
    grdAmounts->setSelectionMode(QAbstractItemView::SingleSelection);
    grdAmounts->horizontalHeader()->setMinimumSectionSize(90);

    // The sentence is cut into three labels because one word of it is coloured. Zero spacing makes
    // them read as one line.
    auto *legend = new QHBoxLayout;
    legend->addWidget(new QLabel(QStringLiteral("列表中的“"), this));
    auto *grey = new QLabel(QStringLiteral("灰色"), this);
    grey->setStyleSheet(QStringLiteral("color: rgb(170, 170, 170)"));
    legend->addWidget(grey);
    legend->addWidget(
        new QLabel(QStringLiteral("”数值表示是继承的值“工种”继承自项目或“员工”继承自工种"), this));
    legend->addStretch(1);
    legend->setSpacing(0);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabMode);
    layout->addWidget(chkUnify);
    layout->addWidget(pnlJobFilter);
    layout->addWidget(grdAmounts, 1);
    layout->addLayout(legend);

    // Tab indexes count from 0 and modes from 1, hence the added 1.
    connect(tabMode, &QTabBar::currentChanged, this,
            [this](int index) { HandlerGuard::Run(nullptr, [this, index] { SetMode(index + 1); }); });
    connect(cmbJobFilter, &QComboBox::currentIndexChanged, this, [this] {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this] { bindMode(); });
    });
    // Cells written by bindMode and redraw raise this signal too; the m_loaded test keeps them
    // from being stored as typed amounts.
    connect(grdAmounts, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loaded)
            HandlerGuard::Run(nullptr, [this, item] { onAmountChanged(item); });
    });
}

Tfm_EmployeeWageItemSetting::~Tfm_EmployeeWageItemSetting() = default;

void Tfm_EmployeeWageItemSetting::Execute(CommissionStores &stores, bool &unify, bool readOnly, QWidget *parent)
{
    Tfm_EmployeeWageItemSetting form(stores, parent);
    form.chkUnify->setChecked(unify);
    form.LoadGrid();
    form.SetReadOnly(readOnly);
    form.exec();
    unify = form.chkUnify->isChecked();
}

// Can be repeated: the filter returns to its first entry, whose id 0 asks Employees for no
// particular job, and the rows are rebuilt for whichever tab is current.
void Tfm_EmployeeWageItemSetting::LoadGrid()
{
    m_loaded = false;
    PickList jobs;
    m_dao.GetJobList(jobs);
    cmbJobFilter->blockSignals(true);
    cmbJobFilter->clear();
    cmbJobFilter->addItem(QStringLiteral("全部"), 0);
    for (int i = 0; i < jobs.count(); ++i)
        cmbJobFilter->addItem(jobs.text(i), jobs.id(i));
    cmbJobFilter->setCurrentIndex(0);
    cmbJobFilter->blockSignals(false);

    m_amounts.Load();
    // Two owner columns come before the items, so five wage items make seven columns. bindMode
    // needs the count in place, as it creates cells up to columnCount.
    grdAmounts->setColumnCount(FirstAmountColumn + int(m_amounts.Items().size()));
    // Set before bindMode, which saves the flag and restores what it found; the handlers are
    // therefore live once the rows are ready.
    m_loaded = true;
    bindMode();
    updatePanels();
}

void Tfm_EmployeeWageItemSetting::SetReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    EditorGridParts::SetValuesEditable(grdAmounts, readOnly);
}

// A call from code with another tab showing only moves the tab, and the signal brings it back here
// with a matching index. Before LoadGrid the tab still moves but nothing is bound, since LoadGrid
// reads the tab itself.
void Tfm_EmployeeWageItemSetting::SetMode(int mode)
{
    if (tabMode->currentIndex() != mode - 1) {
        tabMode->setCurrentIndex(mode - 1); // comes back here through the signal
        return;
    }
    if (!m_loaded)
        return;
    bindMode();
    updatePanels();
}

// The unify option belongs to the job tab, as storing an employee's amount does not use it; the
// job filter narrows employees only.
void Tfm_EmployeeWageItemSetting::updatePanels()
{
    const bool jobs = tabMode->currentIndex() == 0;
    chkUnify->setVisible(jobs);
    pnlJobFilter->setVisible(!jobs);
}

// Rebuilds the rows from nothing, because the two tabs list different owners under different
// headings. The amounts are left to redraw.
void Tfm_EmployeeWageItemSetting::bindMode()
{
    const bool jobs = tabMode->currentIndex() == 0;
    QStringList titles{jobs ? QStringLiteral("工种信息|编号") : QStringLiteral("员工信息|编号"),
                       jobs ? QStringLiteral("工种信息|工种名称") : QStringLiteral("员工信息|员工姓名")};
    for (const auto &item : m_amounts.Items())
        titles << QStringLiteral("工资项目|") + item.name;
    for (QString &title : titles)
        title = RuleGridText::Title(title);
    grdAmounts->setHorizontalHeaderLabels(titles);

    const QList<WageItemAmounts::Owner> owners
        = jobs ? m_amounts.Jobs() : m_amounts.Employees(cmbJobFilter->currentData().toInt());
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    grdAmounts->setRowCount(0);
    // Cleared and refilled together with the rows, so that m_rowIds[row] stays the owner of that
    // grid row.
    m_rowIds.clear();
    for (const auto &owner : owners) {
        const int row = grdAmounts->rowCount();
        grdAmounts->insertRow(row);
        m_rowIds.append(owner.id);
        const QString texts[] = {owner.code, owner.name};
        for (int c = 0; c < FirstAmountColumn; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            cell->setFlags(cell->flags() & ~Qt::ItemIsEditable);
            grdAmounts->setItem(row, c, cell);
        }
        // Each amount cell gets an item here, since redraw uses item() without a null test.
        for (int c = FirstAmountColumn; c < grdAmounts->columnCount(); ++c) {
            auto *cell = new QTableWidgetItem;
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grdAmounts->setItem(row, c, cell);
        }
    }
    m_loaded = wasLoaded;
    redraw();
}

// Repaints the amounts without touching rows or headings, which is enough after an edit. The flag
// is off meanwhile and then returns to its earlier state.
void Tfm_EmployeeWageItemSetting::redraw()
{
    const bool wasLoaded = m_loaded;
    m_loaded = false;
    const bool jobs = tabMode->currentIndex() == 0;
    const QList<WageItemAmounts::WageItem> &items = m_amounts.Items();
    for (int row = 0; row < grdAmounts->rowCount(); ++row) {
        for (int i = 0; i < items.size(); ++i) {
            const WageItemAmounts::Amount amount = jobs ? m_amounts.JobAmount(items[i].id, m_rowIds[row])
                                                        : m_amounts.EmployeeAmount(items[i].id, m_rowIds[row]);
            QTableWidgetItem *cell = grdAmounts->item(row, FirstAmountColumn + i);
            // An amount of 0 shows as "0.00" and a missing one as blank, so the two can be told
            // apart.
            cell->setText(amount.value ? QString::number(*amount.value, 'f', 2) : QString());
            cell->setData(Qt::UserRole, amount.inherited);
            cell->setForeground(amount.inherited ? QBrush(QColor(170, 170, 170)) : QBrush());
        }
    }
    m_loaded = wasLoaded;
}

void Tfm_EmployeeWageItemSetting::onAmountChanged(QTableWidgetItem *item)
{
    // The code and name columns carry no amount. Past them, grid column 4 becomes wage-item column
    // 2.
    if (item->column() < FirstAmountColumn)
        return;
    EnterAmount(item->row(), item->column() - FirstAmountColumn, item->text());
}

// Both indexes are checked against the current lists before use; read-only or out-of-range input
// is ignored without a message.
void Tfm_EmployeeWageItemSetting::EnterAmount(int row, int itemColumn, const QString &text)
{
    if (m_readOnly || row < 0 || row >= m_rowIds.size() || itemColumn < 0 || itemColumn >= m_amounts.Items().size())
        return;
    const int itemId = m_amounts.Items()[itemColumn].id;
    // The storing callable refers to locals of this method and so must run before it returns. An
    // entry is parsed first, and an empty optional is passed on as it is.
    EditorGridParts::StoreTyped(
        this,
        [&] {
            const std::optional<double> amount = EditorGridParts::TypedNumber(
                text, QStringLiteral("工资项目金额数值有误"));
            // Only the job branch takes the unify option, matching the tab on which its check box
            // is visible.
            if (tabMode->currentIndex() == 0)
                m_amounts.StoreJobAmount(itemId, m_rowIds[row], amount, chkUnify->isChecked());
            else
                m_amounts.StoreEmployeeAmount(itemId, m_rowIds[row], amount);
        },
        [this] { redraw(); });
}

} // namespace quellix
