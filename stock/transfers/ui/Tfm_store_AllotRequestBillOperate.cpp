/*
 * Lets the shop that received a transfer request set an approved quantity per line, then turn the
 * request into a transfer bill or send it back. Load must succeed before the dialog is shown,
 * which Execute takes care of. The grid is only a view of m_request: fill draws it from there, and
 * approveEdited writes an accepted edit back and redraws. TurnIntoBill and ReturnRequest hand that
 * same request to m_requests.
 */
#include "Tfm_store_AllotRequestBillOperate.h"

#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// Zero-based place of the approved quantity among the headings given to TransferGrid::Make; it
// must move along when a column is added before it, as must the value order in fill.
constexpr int kApproveColumn = 7;
}

Tfm_store_AllotRequestBillOperate::Tfm_store_AllotRequestBillOperate(TransferRequests &requests, int requestId, bool print,
                                                                     QWidget *parent)
    : QDialog(parent), m_requests(requests), m_requestId(requestId)
{
    setWindowTitle(QStringLiteral("调拨单处理"));
    resize(1000, 600);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    m_code = new QLabel(this);
    m_shop = new QLabel(this);
    m_time = new QLabel(this);
    m_annex = new QLineEdit(this);
    m_annex->setMaxLength(50);
    m_cause = new QLineEdit(this);
    m_cause->setMaxLength(255);
    head->addWidget(new QLabel(QStringLiteral("请求单号"), this), 0, 0);
    head->addWidget(m_code, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("申请店铺"), this), 0, 2);
    head->addWidget(m_shop, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("申请时间"), this), 0, 4);
    head->addWidget(m_time, 0, 5);
    head->addWidget(new QLabel(QStringLiteral("调拨单附加号"), this), 1, 0);
    head->addWidget(m_annex, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("退回请求的理由"), this), 1, 2);
    head->addWidget(m_cause, 1, 3, 1, 3);
    layout->addLayout(head);
    m_grid = TransferGrid::Make(this, {QStringLiteral("项目分类"), QStringLiteral("项目名称"), QStringLiteral("调拨产品|单位"),
                                       QStringLiteral("本地当前库存"), QStringLiteral("调拨产品|数量"),
                                       QStringLiteral("调拨产品|单价"), QStringLiteral("调拨产品|金额"),
                                       QStringLiteral("调拨核准|数量"), QStringLiteral("调拨核准|金额")});
    m_grid->setColumnWidth(1, 180);
    layout->addWidget(m_grid, 1);
    auto *buttons = new QHBoxLayout;
    m_print = new QCheckBox(QStringLiteral("打印调出单据"), this);
    m_print->setChecked(print);
    auto *turn = new QPushButton(QStringLiteral("将请求转为调拨单"), this);
    auto *back = new QPushButton(QStringLiteral("退回调拨请求"), this);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    buttons->addWidget(m_print);
    buttons->addStretch();
    buttons->addWidget(turn);
    buttons->addWidget(back);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_grid, &QTableWidget::cellChanged, this, &Tfm_store_AllotRequestBillOperate::approveEdited);
    // TurnIntoBill throws when nothing is approved, and an exception must not travel out of a slot
    // into Qt's event loop, so both actions run inside HandlerGuard.
    connect(turn, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { TurnIntoBill(); }); });
    connect(back, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { ReturnRequest(); }); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_store_AllotRequestBillOperate::Load()
{
    try {
        m_request = m_requests.LoadAtSource(m_requestId);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    m_code->setText(m_request.billCode);
    m_shop->setText(m_request.shopName);
    m_time->setText(m_request.createTime.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    m_annex->setText(m_request.annexCode);
    m_cause->setText(m_request.backCause);
    fill();
    return true;
}

bool Tfm_store_AllotRequestBillOperate::Execute(TransferRequests &requests, int requestId, bool &print, QWidget *parent)
{
    Tfm_store_AllotRequestBillOperate form(requests, requestId, print, parent);
    // A failed load skips exec, so the result is false without the window being run. Accepted also
    // covers a turn into a bill whose answer was lost.
    const bool done = form.Load() && form.exec() == QDialog::Accepted;
    print = form.Print();
    return done;
}

bool Tfm_store_AllotRequestBillOperate::Print() const { return m_print->isChecked(); }

void Tfm_store_AllotRequestBillOperate::fill()
{
    // SetRow changes cells and so raises cellChanged; without the flag a write to the approved
    // column would call approveEdited, which calls fill again without end.
    m_filling = true;
    m_grid->setRowCount(int(m_request.lines.size()));
    for (int r = 0; r < m_request.lines.size(); ++r) {
        const RequestLine &l = m_request.lines[r];
        TransferGrid::SetRow(m_grid, r,
                             {l.cateName, l.name, l.unit, TransferGrid::Number(l.localStock), TransferGrid::Number(l.amount),
                              TransferGrid::Number(l.price), TransferGrid::Money(l.Money()), TransferGrid::Number(l.approveAmount),
                              TransferGrid::Money(l.ApproveMoney())});
        // The approved quantity is the only value changed here.
        QTableWidgetItem *approve = m_grid->item(r, kApproveColumn);
        approve->setFlags(approve->flags() | Qt::ItemIsEditable);
    }
    m_filling = false;
}

void Tfm_store_AllotRequestBillOperate::approveEdited(int row, int column)
{
    if (m_filling || column != kApproveColumn || row < 0 || row >= m_request.lines.size())
        return;
    bool ok = false;
    const QString text = m_grid->item(row, column)->text().trimmed();
    const double amount = text.toDouble(&ok);
    if (text.isEmpty())
        m_request.lines[row].approveAmount = 0;
    else if (ok && amount >= 0)
        m_request.lines[row].approveAmount = amount;
    fill();
}

void Tfm_store_AllotRequestBillOperate::TurnIntoBill()
{
    double approved = 0;
    for (const RequestLine &l : std::as_const(m_request.lines))
        approved += l.approveAmount;
    // One positive line is enough: quantities 0, 3 and 0 add up to 3 and pass, while all zeros
    // stop here before the user is asked.
    if (!(approved > 0))
        throw Exception(QStringLiteral("本单当前没有被核准调拨的产品"));
    if (MessageService::question(QStringLiteral("确定将当前调拨请求转为调拨单 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    m_request.annexCode = m_annex->text();
    try {
        // An empty result leaves the dialog open with the entries kept.
        if (m_requests.TurnIntoBill(m_request, Print()).isEmpty())
            return;
    } catch (const TransferNoAnswer &e) {
        // The outcome is unknown here, so the dialog closes as accepted: the button cannot be
        // pressed again on the same request, and the caller gets true as after a success. Other
        // exceptions pass through and leave the dialog open.
        MessageService::warning(e.message(), MessageService::hintCaption(), this);
        accept();
        return;
    }
    MessageService::information(QStringLiteral("调拨请求转为调拨已完成"), MessageService::hintCaption(), this);
    accept();
}

void Tfm_store_AllotRequestBillOperate::ReturnRequest()
{
    if (MessageService::question(QStringLiteral("确定将当前调拨请求退回吗 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    // The reason goes along as typed, even when blank. If Return throws, the steps below are
    // skipped and the dialog stays open.
    m_requests.Return(m_request, m_cause->text());
    MessageService::information(QStringLiteral("调拨请求撤销已完成"), MessageService::hintCaption(), this);
    accept();
}

} // namespace quellix
