/*
 * Lists the transfer requests waiting at this shop and passes the selected one to the bill dialog.
 * Load fetches them into m_list, applyFilter copies those of the chosen shop to m_shown and
 * redraws the grid, and openCurrent uses the grid row as an index into m_shown. After a request
 * has been dealt with the list is fetched again. Execute wraps the run and gives the caller the
 * print flag and whether work was done.
 */
#include "Tfm_Store_AllotRequestDispose.h"

#include "Tfm_store_AllotRequestBillOperate.h"
#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

Tfm_Store_AllotRequestDispose::Tfm_Store_AllotRequestDispose(TransferRequests &requests, bool print, QWidget *parent)
    : QDialog(parent), m_requests(requests), m_print(print)
{
    setWindowTitle(QStringLiteral("请求本店调拨处理"));
    resize(860, 560);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_shop = new QComboBox(this);
    m_shop->setMinimumWidth(180);
    top->addWidget(new QLabel(QStringLiteral("请求调拨店铺过滤"), this));
    top->addWidget(m_shop);
    top->addStretch();
    layout->addLayout(top);
    m_grid = TransferGrid::Make(this, {QStringLiteral("序号"), QStringLiteral("请求时间"), QStringLiteral("单号"),
                                       QStringLiteral("请求调拨店铺"), QStringLiteral("请求调拨|项目数"),
                                       QStringLiteral("请求调拨|总金额")});
    m_grid->setColumnWidth(1, 130);
    m_grid->setColumnWidth(2, 150);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_open = new QPushButton(QStringLiteral("处理当前请求调拨单"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_open);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // activated comes from the user's choice alone, so refilling the box in Load does not filter
    // half-way; Load calls applyFilter itself.
    connect(m_shop, &QComboBox::activated, this, [this] { applyFilter(); });
    connect(m_open, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { openCurrent(); }); });
    // Going through the button's click means a double click does nothing while the button is
    // disabled.
    connect(m_grid, &QTableWidget::cellDoubleClicked, m_open, &QPushButton::click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_Store_AllotRequestDispose::Load(bool askShops)
{
    try {
        DisposeList list = m_requests.ToDispose(askShops);
        // Without a shop list in the reply the box stays as it is, and with it the user's filter.
        if (list.shopsAsked) {
            m_shop->clear();
            m_shop->addItem(QStringLiteral("全部店铺"), 0);
            for (const AllotShop &s : std::as_const(list.shops))
                m_shop->addItem(s.name, s.id);
            m_shop->setCurrentIndex(0);
        }
        m_list = list;
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    applyFilter();
    return true;
}

bool Tfm_Store_AllotRequestDispose::Execute(TransferRequests &requests, bool &print, QWidget *parent)
{
    Tfm_Store_AllotRequestDispose form(requests, print, parent);
    if (form.Load(true))
        form.exec();
    print = form.Print();
    return form.WorkDone();
}

void Tfm_Store_AllotRequestDispose::applyFilter()
{
    // Id 0 is the entry for all shops, and an empty box counts as the same.
    const int shop = m_shop->currentIndex() >= 0 ? m_shop->currentData().toInt() : 0;
    m_shown.clear();
    for (const SourceRequest &s : std::as_const(m_list.requests))
        if (shop == 0 || s.shopId == shop)
            m_shown << s;
    m_grid->setRowCount(int(m_shown.size()));
    for (int r = 0; r < m_shown.size(); ++r) {
        const SourceRequest &s = m_shown[r];
        TransferGrid::SetRow(m_grid, r,
                             {QString::number(r + 1), s.createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")), s.billCode,
                              s.shopName, QString::number(s.itemCount), TransferGrid::Money(s.money)});
    }
    if (!m_shown.isEmpty())
        m_grid->selectRow(0);
    m_open->setEnabled(!m_shown.isEmpty());
}

void Tfm_Store_AllotRequestDispose::openCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_shown.size())
        return;
    // The flag is set before the reload, so the work is still reported if fetching the list then
    // fails. Load(false) does not ask for the shops again.
    if (Tfm_store_AllotRequestBillOperate::Execute(m_requests, m_shown[row].id, m_print, this)) {
        m_workDone = true;
        Load(false);
    }
}

} // namespace quellix
