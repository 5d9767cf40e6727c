/*
 * Lets the user pick one product category, type a quantity for its products and merge them into a
 * transfer request owned by the caller. m_rows and m_amounts are parallel lists: the same index
 * names a product, its quantity and its grid row, so they must change together. Choosing a
 * category rebuilds both, an accepted cell edit writes m_amounts, and the grid is redrawn from
 * them. The request is only read until Add passes both lists to MergePicked, so cancelling leaves
 * it as it was.
 */
#include "Tfm_ProductAllotRequestAppendItems.h"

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

namespace {
// Must stay the position of the request quantity in the captions given to TransferGrid::Make: fill
// makes this column editable and amountEdited ignores edits elsewhere.
constexpr int kAmountColumn = 4;
}

Tfm_ProductAllotRequestAppendItems::Tfm_ProductAllotRequestAppendItems(TransferRequests &requests, const RequestReady *ready,
                                                                       AllotRequest &request, QWidget *parent)
    : QDialog(parent), m_ready(ready), m_request(request)
{
    setWindowTitle(QStringLiteral("添加产品项目到调拨请求单"));
    resize(820, 520);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_cate = new QComboBox(this);
    m_cate->addItem(QStringLiteral("请选择上帐的产品分类"), -1);
    for (const PickItem &c : requests.ProductCategories())
        m_cate->addItem(c.text, c.id);
    m_cate->setMinimumWidth(220);
    top->addWidget(new QLabel(QStringLiteral("产品分类"), this));
    top->addWidget(m_cate);
    top->addStretch();
    layout->addLayout(top);
    m_grid = TransferGrid::Make(this, {QStringLiteral("序号"), QStringLiteral("产品名称"), QStringLiteral("可用数量"),
                                       QStringLiteral("调拨|单位"), QStringLiteral("调拨|请求数量"), QStringLiteral("调拨|价格"),
                                       QStringLiteral("调拨|金额")});
    m_grid->setColumnWidth(1, 220);
    layout->addWidget(m_grid, 1);
    m_sum = new QLabel(this);
    m_sum->setAlignment(Qt::AlignRight);
    layout->addWidget(m_sum);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_add = new QPushButton(QStringLiteral("添加产品项目"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消退出"), this);
    buttons->addWidget(m_add);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_cate, &QComboBox::activated, this, [this](int i) { HandlerGuard::Run(nullptr, [this, i] { ChooseCategory(i); }); });
    connect(m_grid, &QTableWidget::cellChanged, this, &Tfm_ProductAllotRequestAppendItems::amountEdited);
    connect(m_add, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { Add(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    fill();
}

void Tfm_ProductAllotRequestAppendItems::ChooseCategory(int index)
{
    // The combo box signal used here is activated, which answers to the user and not to
    // setCurrentIndex, so this call does not start the method again.
    m_cate->setCurrentIndex(index);
    if (!m_ready)
        throw Exception(QStringLiteral("操作所需的数据还没有准备好，稍后再试"));
    const int cate = m_cate->itemData(index).toInt();
    // Quantities typed for the previous category and not yet added are dropped here.
    m_rows.clear();
    m_amounts.clear();
    for (const WarehouseProduct &p : m_ready->products) {
        // The local item id is the key that ties a product to a request line, so products without
        // a positive one are left out.
        if (p.localItemId <= 0 || p.cateId != cate)
            continue;
        m_rows << p;
        // A product already in the request opens with its requested quantity, others with 0. If
        // several lines share the id, the last one wins.
        double amount = 0;
        for (const RequestLine &l : std::as_const(m_request.lines))
            if (l.localItemId == p.localItemId)
                amount = l.amount;
        m_amounts << amount;
    }
    fill();
}

void Tfm_ProductAllotRequestAppendItems::fill()
{
    // Writing cells and flags emits cellChanged, which would lead back through amountEdited into
    // this method; the flag makes amountEdited return at once.
    m_filling = true;
    m_grid->setRowCount(int(m_rows.size()));
    double sum = 0, money = 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        const WarehouseProduct &p = m_rows[r];
        TransferGrid::SetRow(m_grid, r,
                             {QString::number(r + 1), p.name,
                              m_ready && m_ready->showHeadStock ? TransferGrid::Number(p.Available()) : QStringLiteral("*"),
                              p.unit, TransferGrid::Number(m_amounts[r]), TransferGrid::Number(p.price),
                              TransferGrid::Money(p.price * m_amounts[r])});
        QTableWidgetItem *amount = m_grid->item(r, kAmountColumn);
        amount->setFlags(amount->flags() | Qt::ItemIsEditable);
        sum += m_amounts[r];
        money += p.price * m_amounts[r];
    }
    m_sum->setText(QStringLiteral("合计: 数量 %1  金额 %2").arg(TransferGrid::Number(sum), TransferGrid::Money(money)));
    m_add->setEnabled(!m_rows.isEmpty());
    m_filling = false;
}

void Tfm_ProductAllotRequestAppendItems::amountEdited(int row, int column)
{
    if (m_filling || column != kAmountColumn || row < 0 || row >= m_rows.size())
        return;
    bool ok = false;
    const double amount = m_grid->item(row, column)->text().trimmed().toDouble(&ok);
    if (!ok && !m_grid->item(row, column)->text().trimmed().isEmpty()) {
        fill();
        return;
    }
    // The limit applies only when the stock figure is shown. With 5 available and 8 typed, the
    // cell returns to its former quantity before the warning opens, and m_amounts is untouched.
    if (m_ready && m_ready->showHeadStock && amount > m_rows[row].Available()) {
        fill();
        MessageService::warning(QStringLiteral("调拨请求数量不能大于连锁库库存可用数量"), MessageService::hintCaption(), this);
        return;
    }
    // Here ok is false only for an emptied cell, which counts as 0.
    m_amounts[row] = ok ? amount : 0;
    fill();
}

void Tfm_ProductAllotRequestAppendItems::Add()
{
    if (MessageService::question(QStringLiteral("确定添加当前产品项目内设置了调拨数量的项目到调拨请求中吗 ?"),
                                 MessageService::hintCaption()) != MessageService::Answer::Yes)
        return;
    // Rows with quantity 0 are passed along too; MergePicked decides what becomes of them.
    TransferRequests::MergePicked(m_request, m_rows, m_amounts);
    accept();
}

} // namespace quellix
