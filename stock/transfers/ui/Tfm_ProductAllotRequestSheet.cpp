/*
 * Lists this shop's transfer requests page by page, filtered by a state tab, and opens the editor
 * for a new or selected one. Tab changes and page buttons go through LoadPage, which asks for the
 * page, stores it in m_page with its index, redraws the grid and then sets the buttons. Grid rows
 * follow the order of m_page.rows, which is how the open button finds the request id. When the
 * editor reports that a request was sent or voided, the current page is loaded again.
 */
#include "Tfm_ProductAllotRequestSheet.h"

#include "Tfm_ProductAllotRequestBillInput.h"
#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

Tfm_ProductAllotRequestSheet::Tfm_ProductAllotRequestSheet(TransferRequests &requests, QWidget *parent)
    : QDialog(parent), m_requests(requests)
{
    setWindowTitle(QStringLiteral("调拨产品申请"));
    resize(900, 600);
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    for (const char *tab : {"1.全部", "2.未处理", "3.已处理", "4.已作废", "5.已退回"})
        m_tabs->addTab(QString::fromUtf8(tab));
    layout->addWidget(m_tabs);
    m_grid = TransferGrid::Make(this, {QStringLiteral("序号"), QStringLiteral("调拨申请单号"), QStringLiteral("开单时间"),
                                       QStringLiteral("处理时间"), QStringLiteral("调拨申请|项目数"),
                                       QStringLiteral("调拨申请|金额"), QStringLiteral("状态")});
    m_grid->setColumnWidth(1, 150);
    m_grid->setColumnWidth(2, 130);
    m_grid->setColumnWidth(3, 130);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    m_first = new QPushButton(QStringLiteral("首 页"), this);
    m_prior = new QPushButton(QStringLiteral("上 页"), this);
    m_pageLabel = new QLabel(this);
    m_next = new QPushButton(QStringLiteral("下 页"), this);
    m_last = new QPushButton(QStringLiteral("尾 页"), this);
    for (QWidget *w : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_prior), static_cast<QWidget *>(m_pageLabel),
                       static_cast<QWidget *>(m_next), static_cast<QWidget *>(m_last)})
        buttons->addWidget(w);
    buttons->addStretch();
    m_new = new QPushButton(QStringLiteral("新增调拨申请单"), this);
    m_open = new QPushButton(QStringLiteral("查看调拨申请单"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_new);
    buttons->addWidget(m_open);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // Connected after the tabs are added, because adding the first tab already emits
    // currentChanged and would ask the server from inside the constructor.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { LoadPage(m_pageIndex); });
    connect(m_first, &QPushButton::clicked, this, [this] { LoadPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { LoadPage(m_pageIndex - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { LoadPage(m_pageIndex + 1); });
    // With no pages this passes -1, which LoadPage raises to 0.
    connect(m_last, &QPushButton::clicked, this, [this] { LoadPage(m_page.pageCount - 1); });
    connect(m_new, &QPushButton::clicked, this, [this] { open(0); });
    connect(m_open, &QPushButton::clicked, this, [this] {
        const int row = m_grid->currentRow();
        if (row >= 0 && row < m_page.rows.size())
            open(m_page.rows[row].detailId);
    });
    // Goes through click(), which does nothing while the button is disabled, so a double click
    // obeys the same conditions as the button.
    connect(m_grid, &QTableWidget::cellDoubleClicked, m_open, &QPushButton::click);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    updateButtons();
}

void Tfm_ProductAllotRequestSheet::Execute(TransferRequests &requests, QWidget *parent)
{
    Tfm_ProductAllotRequestSheet form(requests, parent);
    // Fills the list before the window appears; if that fails, the window still opens after the
    // message, with an empty list.
    form.LoadPage(0);
    form.exec();
}

int Tfm_ProductAllotRequestSheet::status() const
{
    // Tabs and status codes run in different orders: the third tab, handled requests, maps to 3
    // and the fourth, voided ones, to 2. Index 0 asks for every state. Reordering the tabs means
    // reordering this table.
    static const int states[] = {0, 1, 3, 2, 4};
    const int tab = m_tabs->currentIndex();
    return tab >= 0 && tab < 5 ? states[tab] : 0;
}

void Tfm_ProductAllotRequestSheet::LoadPage(int page)
{
    try {
        // The index is stored only after Page has returned, so when it throws, m_page, m_pageIndex
        // and the grid still belong together.
        m_page = m_requests.Page(status(), std::max(0, page));
        m_pageIndex = std::max(0, page);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    m_grid->setRowCount(int(m_page.rows.size()));
    for (int r = 0; r < m_page.rows.size(); ++r) {
        const RequestRow &row = m_page.rows[r];
        // Numbers run on across pages: the first row of page index 1 is 1 * 20 + 0 + 1 = 21. The
        // 20 has to match the page size used by Page.
        TransferGrid::SetRow(m_grid, r,
                             {QString::number(m_pageIndex * 20 + r + 1), row.billCode,
                              row.createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                              row.completeTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")), QString::number(row.itemCount),
                              TransferGrid::Money(row.money), TransferRequests::StatusText(row.status)});
    }
    if (!m_page.rows.isEmpty())
        m_grid->selectRow(0);
    updateButtons();
}

// Indexes count from 0 and the label from 1: index 2 of 3 pages shows "3/3" with next and last
// disabled. With no pages the label is "0/0" and the four page buttons are off.
void Tfm_ProductAllotRequestSheet::updateButtons()
{
    m_first->setEnabled(m_pageIndex > 0);
    m_prior->setEnabled(m_pageIndex > 0);
    m_next->setEnabled(m_pageIndex < m_page.pageCount - 1);
    m_last->setEnabled(m_pageIndex < m_page.pageCount - 1);
    m_open->setEnabled(!m_page.rows.isEmpty());
    m_pageLabel->setText(QStringLiteral("%1/%2").arg(m_page.pageCount ? m_pageIndex + 1 : 0).arg(m_page.pageCount));
}

void Tfm_ProductAllotRequestSheet::open(int requestId)
{
    if (Tfm_ProductAllotRequestBillInput::Execute(m_requests, requestId, this))
        LoadPage(m_pageIndex);
}

} // namespace quellix
