/*
 * Shows warehouse transfers waiting to be booked in an upper grid and the product lines of the
 * selected one in a lower grid, and books the selected transfer once the user agrees. m_list holds
 * the fetched transfers in the order of the upper grid, so the current row number is also the
 * index into m_list. Loading fills m_list, a change of the current cell redraws the lower grid,
 * and a confirmation that ends the entry removes it from m_list and redraws both.
 */
#include "Tfm_OmniWarehouseAllotProductOperate.h"

#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

Tfm_OmniWarehouseAllotProductOperate::Tfm_OmniWarehouseAllotProductOperate(TransferBills &bills, QWidget *parent)
    : QDialog(parent), m_bills(bills)
{
    setWindowTitle(QStringLiteral("调拨产品确认"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("尚未确认上帐的从连锁仓库调拨给本店的产品调拨记录"), this));
    m_transfers = TransferGrid::Make(this, {QStringLiteral("单号"), QStringLiteral("附加号"), QStringLiteral("单据日期"),
                                            QStringLiteral("上帐|商品数"), QStringLiteral("上帐|总金额")});
    m_transfers->setColumnWidth(0, 150);
    layout->addWidget(m_transfers, 1);
    layout->addWidget(new QLabel(QStringLiteral(" 当前调拨记录的产品明细"), this));
    m_products = TransferGrid::Make(this, {QStringLiteral("产品分类"), QStringLiteral("产品名称"), QStringLiteral("数量"),
                                           QStringLiteral("单位"), QStringLiteral("上帐成本|单价"),
                                           QStringLiteral("上帐成本|总金额")});
    m_products->setColumnWidth(1, 200);
    layout->addWidget(m_products, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_confirm = new QPushButton(QStringLiteral("调拨确认并上帐"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_confirm);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_transfers, &QTableWidget::currentCellChanged, this, [this] { showProducts(); });
    // ConfirmCurrent handles only TransferNoAnswer itself, so other exceptions leave it and go
    // through HandlerGuard::Run before they could reach Qt's event loop, which is not made to
    // carry them.
    connect(m_confirm, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { ConfirmCurrent(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_OmniWarehouseAllotProductOperate::Load()
{
    m_bills.Reconcile();
    try {
        m_list = m_bills.WarehouseTransfers();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        // After a failed fetch the list is emptied, so showTransfers below still leaves a
        // consistent dialog: two empty grids and a disabled confirm button.
        m_list.clear();
    }
    showTransfers();
    return true;
}

void Tfm_OmniWarehouseAllotProductOperate::Execute(TransferBills &bills, QWidget *parent)
{
    Tfm_OmniWarehouseAllotProductOperate form(bills, parent);
    form.Load();
    form.exec();
}

void Tfm_OmniWarehouseAllotProductOperate::showTransfers()
{
    m_transfers->setRowCount(int(m_list.size()));
    for (int r = 0; r < m_list.size(); ++r) {
        const WarehouseTransfer &t = m_list[r];
        TransferGrid::SetRow(m_transfers, r,
                             {t.billCode, t.annexCode, t.billDate.toString(QStringLiteral("yyyy-MM-dd")),
                              QString::number(t.productCount), TransferGrid::Money(t.totalMoney)});
    }
    if (!m_list.isEmpty())
        m_transfers->selectRow(0);
    m_confirm->setEnabled(!m_list.isEmpty());
    // Selecting row 0 emits no change when row 0 was already current. With three transfers and the
    // first confirmed, setRowCount(2) drops the last grid row and the current row stays 0, so
    // without this call the lower grid would keep the lines of the transfer just removed.
    showProducts();
}

void Tfm_OmniWarehouseAllotProductOperate::showProducts()
{
    const int row = m_transfers->currentRow();
    // currentRow() is -1 when no cell is current; that case gives an empty list and so clears the
    // lower grid.
    const QList<AllotLine> lines = row >= 0 && row < m_list.size() ? m_list[row].lines : QList<AllotLine>();
    m_products->setRowCount(int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const AllotLine &l = lines[r];
        TransferGrid::SetRow(m_products, r,
                             {l.cateName, l.productName, TransferGrid::Number(l.amount), l.unit, TransferGrid::Number(l.Price()),
                              TransferGrid::Money(l.money)});
    }
}

void Tfm_OmniWarehouseAllotProductOperate::ConfirmCurrent()
{
    const int row = m_transfers->currentRow();
    if (row < 0 || row >= m_list.size())
        return;
    if (MessageService::question(QStringLiteral("确认当前从连锁仓库调拨产品在本店上帐吗 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    bool done = false;
    bool pending = false;
    try {
        done = m_bills.ConfirmWarehouse(m_list[row]) == TransferBills::Outcome::Done;
    } catch (const TransferNoAnswer &e) {
        // Kept as pending: it leaves the list until the server has said.
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        pending = true;
    }
    // An outcome other than Done, with no lost answer, keeps the transfer in the list so it can be
    // tried again.
    if (!done && !pending)
        return;
    if (done)
        MessageService::information(QStringLiteral("当前连锁仓库调拨确认操作完成"), MessageService::hintCaption(), this);
    m_list.removeAt(row);
    showTransfers();
}

} // namespace quellix
