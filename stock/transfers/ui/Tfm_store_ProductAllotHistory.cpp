/*
 * Lists the transfer bills of a period page by page and opens the windows that write, move or
 * answer for them. Open settles pending moves and loads page 0 together with the warehouse list;
 * after that FetchPage serves the page buttons, the fetch button and the refresh after a child
 * window. It keeps m_page and the grid in step, so a grid row number is also an index into
 * m_page.rows. A changed filter empties both and blocks paging until Fetch has run. m_print
 * travels through the child windows and back to the caller.
 */
#include "Tfm_store_ProductAllotHistory.h"

#include "Tfm_Store_AllotRequestDispose.h"
#include "Tfm_store_AllotBillDetails.h"
#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
const QString kDownloading = QStringLiteral("从服务端下载调拨历史信息");
const QString kEnded = QStringLiteral("操作已被手工终止");
} // namespace

Tfm_store_ProductAllotHistory::Tfm_store_ProductAllotHistory(TransferBills &bills, TransferRequests *requests,
                                                             IProductShortCodeFinder *finder, bool canChangePrice, bool print,
                                                             QWidget *parent)
    : QDialog(parent), m_bills(bills), m_canChangePrice(canChangePrice), m_print(print), m_requests(requests),
      m_findShortCode(finder)
{
    setWindowTitle(QStringLiteral("产品调入调出历史记录"));
    resize(1000, 660);
    auto *layout = new QVBoxLayout(this);
    auto *filter = new QHBoxLayout;
    m_direction = new QComboBox(this);
    m_direction->addItems({QStringLiteral("全部"), QStringLiteral("仅调入"), QStringLiteral("仅调出")});
    m_from = new QDateEdit(this);
    m_to = new QDateEdit(this);
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    // The business month of today, first to last day.
    const QDate today = m_bills.BusinessDate();
    // The dates are set before the signals are connected below; otherwise these lines would call
    // filterChanged, which uses the grid and buttons before they are built.
    m_from->setDate(QDate(today.year(), today.month(), 1));
    m_to->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    m_shop = new QComboBox(this);
    m_shop->addItem(QStringLiteral("所有店铺"), 0);
    m_shop->setMinimumWidth(140);
    m_fetch = new QPushButton(QStringLiteral("提取"), this);
    filter->addWidget(new QLabel(QStringLiteral("调拨方向"), this));
    filter->addWidget(m_direction);
    filter->addWidget(new QLabel(QStringLiteral("日期"), this));
    filter->addWidget(m_from);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(m_to);
    filter->addWidget(new QLabel(QStringLiteral("店铺"), this));
    filter->addWidget(m_shop);
    filter->addWidget(m_fetch);
    filter->addStretch();
    layout->addLayout(filter);

    m_grid = TransferGrid::Make(this, {QStringLiteral("操作时间"), QStringLiteral("单号"), QStringLiteral("附加单号"),
                                       QStringLiteral("单日期"), QStringLiteral("类型"), QStringLiteral("完成状态"),
                                       QStringLiteral("调出店铺"), QStringLiteral("调入店铺"), QStringLiteral("金额|收入"),
                                       QStringLiteral("金额|支出")});
    m_grid->setColumnWidth(0, 120);
    m_grid->setColumnWidth(1, 140);
    layout->addWidget(m_grid, 1);

    auto *paging = new QHBoxLayout;
    m_first = new QPushButton(QStringLiteral("首页"), this);
    m_prior = new QPushButton(QStringLiteral("上页"), this);
    m_next = new QPushButton(QStringLiteral("下页"), this);
    m_last = new QPushButton(QStringLiteral("尾页"), this);
    m_pageLabel = new QLabel(QStringLiteral("0/0"), this);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior), static_cast<QWidget *>(m_pageLabel),
                       static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        paging->addWidget(w);
    paging->addStretch();
    m_new = new QPushButton(QStringLiteral("新增产品调拨"), this);
    m_detail = new QPushButton(QStringLiteral("当前调拨明细"), this);
    paging->addWidget(m_new);
    paging->addWidget(m_detail);
    m_requestPanel = new QWidget(this);
    auto *requestLayout = new QHBoxLayout(m_requestPanel);
    requestLayout->setContentsMargins(0, 0, 0, 0);
    m_requestButton = new QPushButton(QStringLiteral("调拨请求处理"), m_requestPanel);
    requestLayout->addWidget(m_requestButton);
    // Stays hidden until a fetch that brought the warehouse list reports canRequestSource.
    m_requestPanel->setVisible(false);
    paging->addWidget(m_requestPanel);
    m_close = new QPushButton(QStringLiteral("关闭"), this);
    paging->addWidget(m_close);
    layout->addLayout(paging);

    // Returns a slot that owns a copy of body, so it still works after the constructor and this
    // local helper are gone.
    const auto guarded = [this](const std::function<void()> &body) {
        return [this, body] { HandlerGuard::Run(nullptr, body); };
    };
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this] { filterChanged(); });
    // activated fires only for a choice by the user. FetchPage refills this box, and
    // currentIndexChanged would take that refill for a filter change and leave the page buttons
    // disabled.
    connect(m_shop, &QComboBox::activated, this, [this] { filterChanged(); });
    connect(m_from, &QDateEdit::dateChanged, this, [this] { filterChanged(); });
    connect(m_to, &QDateEdit::dateChanged, this, [this] { filterChanged(); });
    connect(m_fetch, &QPushButton::clicked, this, guarded([this] { Fetch(); }));
    connect(m_first, &QPushButton::clicked, this, guarded([this] { FetchPage(0, false); }));
    connect(m_prior, &QPushButton::clicked, this, guarded([this] { FetchPage(m_pageIndex - 1, false); }));
    connect(m_next, &QPushButton::clicked, this, guarded([this] { FetchPage(m_pageIndex + 1, false); }));
    connect(m_last, &QPushButton::clicked, this, guarded([this] { FetchPage(m_page.pageCount - 1, false); }));
    connect(m_new, &QPushButton::clicked, this, guarded([this] { openNew(); }));
    connect(m_detail, &QPushButton::clicked, this, guarded([this] { openCurrent(); }));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, guarded([this] { openCurrent(); }));
    connect(m_requestButton, &QPushButton::clicked, this, guarded([this] { this->openRequests(); }));
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

bool Tfm_store_ProductAllotHistory::Open()
{
    // The next look at the server settles what a lost answer left open.
    m_bills.Reconcile();
    try {
        // The only call here that asks for the warehouse list, which fills the shop box.
        FetchPage(0, true);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    return true;
}

void Tfm_store_ProductAllotHistory::Execute(TransferBills &bills, TransferRequests *requests,
                                            IProductShortCodeFinder *finder, bool canChangePrice, bool &print,
                                            QWidget *parent)
{
    Tfm_store_ProductAllotHistory form(bills, requests, finder, canChangePrice, print, parent);
    if (form.Open())
        form.exec();
    // Runs after a failed Open too, when it hands back the value that came in.
    print = form.Print();
}

void Tfm_store_ProductAllotHistory::Fetch()
{
    if (m_from->date() > m_to->date())
        throw Exception(QStringLiteral("日期范围的结束日期不能大于起始日期"));
    // Cleared before the fetch because FetchPage ends in updateButtons, which reads the flag to
    // free the page buttons. A start after the end has already thrown and left the flag as it was;
    // equal dates pass as a one-day range.
    m_filterChanged = false;
    FetchPage(0, false);
}

void Tfm_store_ProductAllotHistory::FetchPage(int page, bool askWarehouses)
{
    const int shop = m_shop->currentIndex() >= 0 ? m_shop->currentData().toInt() : 0;
    // The direction goes out as the index in the combo box, 0 for both, 1 for in and 2 for out, so
    // the order of its entries must not change. A page below zero becomes 0.
    AllotHistoryPage fetched = m_bills.HistoryPage(std::max(0, page), m_direction->currentIndex(), askWarehouses,
                                                   m_from->date(), m_to->date(), shop,
                                                   TransferWait::behind(kDownloading, page == 0 && askWarehouses ? 2 : 3, kEnded));
    if (fetched.warehousesAsked) {
        m_shop->clear();
        m_shop->addItem(QStringLiteral("全部仓库"), 0);
        for (const AllotShop &s : std::as_const(fetched.warehouses))
            m_shop->addItem(s.name, s.id);
        m_shop->setCurrentIndex(0);
        m_requestPanel->setVisible(fetched.canRequestSource);
    }
    // Reached only when HistoryPage has returned; if it throws, the former page, its index and the
    // grid stay together.
    m_page = fetched;
    m_pageIndex = std::max(0, page);
    m_grid->setRowCount(int(m_page.rows.size()));
    for (int r = 0; r < m_page.rows.size(); ++r) {
        const AllotHistoryRow &row = m_page.rows[r];
        TransferGrid::SetRow(m_grid, r,
                             {row.createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")), row.billCode, row.annexCode,
                              row.billDate.toString(QStringLiteral("yyyy-MM-dd")), row.type, TransferBills::StatusText(row.status),
                              row.sourShopName, row.destShopName, TransferGrid::Money(row.inMoney),
                              TransferGrid::Money(row.outMoney)});
    }
    // openCurrent works on the current row, so one is chosen as soon as there are rows.
    if (!m_page.rows.isEmpty())
        m_grid->selectRow(0);
    updateButtons();
}

void Tfm_store_ProductAllotHistory::filterChanged()
{
    m_filterChanged = true;
    m_grid->setRowCount(0);
    // Clearing the rows keeps a bill found under the old filter from being opened. pageCount and
    // m_pageIndex are left as they are, so the label may still read 2/5 while the page buttons are
    // disabled.
    m_page.rows.clear();
    updateButtons();
}

void Tfm_store_ProductAllotHistory::updateButtons()
{
    const bool pages = m_page.pageCount > 0;
    const bool back = pages && m_pageIndex > 0 && !m_filterChanged;
    // m_pageIndex counts from 0: with 3 pages, index 1 allows both directions and shows 2/3, while
    // index 2 allows only back. With no pages the label is 0/0.
    const bool forward = pages && m_pageIndex < m_page.pageCount - 1 && !m_filterChanged;
    m_first->setEnabled(back);
    m_prior->setEnabled(back);
    m_next->setEnabled(forward);
    m_last->setEnabled(forward);
    m_fetch->setEnabled(m_filterChanged);
    m_detail->setEnabled(!m_page.rows.isEmpty());
    m_pageLabel->setText(QStringLiteral("%1/%2").arg(pages ? m_pageIndex + 1 : 0).arg(m_page.pageCount));
}

void Tfm_store_ProductAllotHistory::openNew()
{
    // Compared after the window closes: a higher count means a transfer written there was left
    // without an answer, as opposed to those already pending before.
    const int pendingBefore = m_bills.PendingCount();
    const int committed = Tfm_store_AllotBillDetails::Execute(m_bills, 0, m_canChangePrice, m_print, this, m_findShortCode);
    // A commit whose answer was lost is settled at this look too.
    if (m_bills.PendingCount() > pendingBefore)
        m_bills.Reconcile();
    // When the result is 0 and the pending count is unchanged, the list stays on its page.
    if (committed > 0 || m_bills.PendingCount() != pendingBefore)
        FetchPage(0, false);
}

void Tfm_store_ProductAllotHistory::openCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_page.rows.size())
        return;
    // Copied out because FetchPage replaces m_page; the bill may come back on another row and is
    // found again by this id. If it has left the page, the selection stays on row 0, set by
    // FetchPage.
    const int id = m_page.rows[row].id;
    Tfm_store_AllotBillDetails::Execute(m_bills, id, m_canChangePrice, m_print, this);
    // A move whose answer was lost settles at this look too.
    m_bills.Reconcile();
    FetchPage(m_pageIndex, false);
    for (int r = 0; r < m_page.rows.size(); ++r)
        if (m_page.rows[r].id == id)
            m_grid->selectRow(r);
}

void Tfm_store_ProductAllotHistory::openRequests()
{
    // m_requests may be null, and the test before the call keeps it from being dereferenced. The
    // list goes back to page 0 only when the window returns true.
    if (m_requests && Tfm_Store_AllotRequestDispose::Execute(*m_requests, m_print, this))
        FetchPage(0, false);
}

} // namespace quellix
