/*
 * Shows two tables of voided bills on two tabs, each a read-only grid with a row count. Both
 * tables are loaded into members before the pages are built, because the models are given pointers
 * to those members and the count is taken once, when its page is made.
 */
#include "sale/ui/Tfm_BillRevokeHistory.h"

#include "core/data/MemTableModel.h"
#include "sale/BillRevokeHistory.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace quellix {

Tfm_BillRevokeHistory::Tfm_BillRevokeHistory(BillRevokeHistory &history, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("单据作废历史表"));
    resize(900, 520);
    history.LoadSaleBills(m_sale);
    history.LoadDepositBills(m_deposit);
    auto *layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->addTab(page(m_sale, m_saleModel, m_saleCount), QStringLiteral("1.已作废的[销售账单]"));
    m_pages->addTab(page(m_deposit, m_depositModel, m_depositCount), QStringLiteral("2.已作废的[会员卡存款单]"));
    layout->addWidget(m_pages);
}

// model and count are references to the caller's pointers and are filled here, so one function
// serves both pages. The model belongs to the grid, while rows stays with the caller.
QWidget *Tfm_BillRevokeHistory::page(MemTable &rows, MemTableModel *&model, QLabel *&count)
{
    auto *widget = new QWidget(this);
    auto *layout = new QVBoxLayout(widget);
    auto *grid = new QTableView(widget);
    model = new MemTableModel(&rows, grid);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->resizeColumnsToContents();
    layout->addWidget(grid);
    count = new QLabel(QStringLiteral("记录数：") + QString::number(rows.rowCount()), widget);
    layout->addWidget(count);
    return widget;
}

void Tfm_BillRevokeHistory::Execute(BillRevokeHistory &history, QWidget *parent)
{
    Tfm_BillRevokeHistory form(history, parent);
    form.exec();
}

} // namespace quellix
