/*
 * Edits one transfer request, new or existing, and sends or voids it. Load has to run before the
 * dialog is shown: it fetches the request and, when it may be edited, the warehouse data the
 * product picker needs. Additions and removals change only m_request and redraw the grid from it;
 * nothing goes to the server until Commit or VoidRequest. Both close the dialog as accepted, which
 * Execute reports as true so that the caller can refresh its list.
 */
#include "Tfm_ProductAllotRequestBillInput.h"

#include "Tfm_ProductAllotRequestAppendItems.h"
#include "TransferGrid.h"

#include "core/gui/MessageService.h"
#include "core/widgets/HandlerGuard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {
// The default branch covers status 0, a request not yet sent, and also gives that text to a code
// it does not know.
QString stateLabel(int status)
{
    switch (status) {
    case 1:
        return QStringLiteral("状态: 未处理");
    case 2:
        return QStringLiteral("状态: 已作废");
    case 3:
        return QStringLiteral("状态: 已处理");
    case 4:
        return QStringLiteral("状态: 已退回");
    default:
        return QStringLiteral("状态: 单创建");
    }
}
QString timeText(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }
} // namespace

Tfm_ProductAllotRequestBillInput::Tfm_ProductAllotRequestBillInput(TransferRequests &requests, int requestId, QWidget *parent)
    : QDialog(parent), m_requests(requests)
{
    // Only the id is stored here; Load replaces the whole of m_request when it is above 0. An id
    // of 0 keeps the empty request and so starts a new one.
    m_request.id = requestId;
    setWindowTitle(QStringLiteral("创建或修改调拨申请"));
    resize(1000, 620);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QGridLayout;
    m_code = new QLabel(this);
    m_created = new QLabel(this);
    m_completed = new QLabel(this);
    m_state = new QLabel(this);
    head->addWidget(new QLabel(QStringLiteral("单号"), this), 0, 0);
    head->addWidget(m_code, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("开单时间"), this), 0, 2);
    head->addWidget(m_created, 0, 3);
    head->addWidget(new QLabel(QStringLiteral("处理时间"), this), 0, 4);
    head->addWidget(m_completed, 0, 5);
    head->addWidget(m_state, 0, 6);
    layout->addLayout(head);
    m_grid = TransferGrid::Make(this, {QStringLiteral("产品分类"), QStringLiteral("产品编号"), QStringLiteral("产品名称"),
                                       QStringLiteral("单位"), QStringLiteral("可调拨数量"), QStringLiteral("请求调拨|数量"),
                                       QStringLiteral("请求调拨|价格"), QStringLiteral("请求调拨|金额"),
                                       QStringLiteral("请求核准|数量"), QStringLiteral("请求核准|金额")});
    m_grid->setColumnWidth(2, 160);
    layout->addWidget(m_grid, 1);
    m_causeLabel = new QLabel(QStringLiteral("退回理由"), this);
    m_cause = new QPlainTextEdit(this);
    m_cause->setReadOnly(true);
    m_cause->setMaximumHeight(60);
    layout->addWidget(m_causeLabel);
    layout->addWidget(m_cause);
    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("添加产品项目"), this);
    m_removeOne = new QPushButton(QStringLiteral("清除当前项目"), this);
    m_removeAll = new QPushButton(QStringLiteral("清除全部项目"), this);
    m_commit = new QPushButton(QStringLiteral("提交调拨申请"), this);
    m_cancel = new QPushButton(QStringLiteral("作废调拨申请"), this);
    auto *close = new QPushButton(QStringLiteral("取消退出"), this);
    for (QPushButton *b : {m_add, m_removeOne, m_removeAll})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {m_commit, m_cancel, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Turns a member function into a click handler run inside HandlerGuard::Run, since Commit
    // throws on an empty request and the other handlers may pass on exceptions. The inner lambda
    // copies the member pointer, so it stays valid after the constructor and this local helper are
    // gone.
    const auto guarded = [this](void (Tfm_ProductAllotRequestBillInput::*handler)()) {
        return [this, handler] { HandlerGuard::Run(nullptr, [this, handler] { (this->*handler)(); }); };
    };
    connect(m_add, &QPushButton::clicked, this, guarded(&Tfm_ProductAllotRequestBillInput::pick));
    connect(m_removeOne, &QPushButton::clicked, this, guarded(&Tfm_ProductAllotRequestBillInput::removeCurrent));
    connect(m_removeAll, &QPushButton::clicked, this, guarded(&Tfm_ProductAllotRequestBillInput::removeAll));
    connect(m_commit, &QPushButton::clicked, this, guarded(&Tfm_ProductAllotRequestBillInput::Commit));
    connect(m_cancel, &QPushButton::clicked, this, guarded(&Tfm_ProductAllotRequestBillInput::VoidRequest));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

bool Tfm_ProductAllotRequestBillInput::Load()
{
    try {
        if (m_request.id > 0)
            m_request = m_requests.Load(m_request.id);
        // Status 0 is new and 4 is returned, the two that may be edited. For others m_ready stays
        // empty and the stored code is kept: a request with status 1 shows its own code, one with
        // status 4 gets the new code at once.
        if (m_request.status == 0 || m_request.status == 4) {
            m_ready = m_requests.Ready();
            // A request sent again goes under a fresh code.
            m_request.billCode = m_ready->billCode;
        }
    } catch (const Exception &e) {
        // If Ready() throws, m_request may already hold the loaded request while the labels and
        // grid are still blank, so the dialog must not be shown after false.
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    m_code->setText(m_request.billCode);
    m_created->setText(timeText(m_request.createTime));
    m_completed->setText(timeText(m_request.completeTime));
    m_state->setText(stateLabel(m_request.status));
    m_causeLabel->setVisible(m_request.status == 4);
    m_cause->setVisible(m_request.status == 4);
    m_cause->setPlainText(m_request.backCause);
    ShowLines();
    return true;
}

bool Tfm_ProductAllotRequestBillInput::Execute(TransferRequests &requests, int requestId, QWidget *parent)
{
    Tfm_ProductAllotRequestBillInput form(requests, requestId, parent);
    // A failed Load short-circuits, so the window does not open and the caller sees the same false
    // as after a cancel.
    return form.Load() && form.exec() == QDialog::Accepted;
}

void Tfm_ProductAllotRequestBillInput::ShowLines()
{
    m_grid->setRowCount(int(m_request.lines.size()));
    for (int r = 0; r < m_request.lines.size(); ++r) {
        // Taken by non-const reference because FillLocal writes the missing local details into the
        // stored line. An empty code marks a line that still needs them, so a line that has
        // received its code is not looked up again on later redraws.
        RequestLine &l = m_request.lines[r];
        if (l.code.isEmpty())
            m_requests.FillLocal(l);
        // The available quantity is shown for status 0 only; other requests, returned ones
        // included, show "-" there.
        TransferGrid::SetRow(m_grid, r,
                             {l.cateName, l.code, l.name, l.unit,
                              m_request.status != 0 ? QStringLiteral("-") : TransferGrid::Number(l.canAllotAmount),
                              TransferGrid::Number(l.amount), TransferGrid::Number(l.price), TransferGrid::Money(l.Money()),
                              TransferGrid::Number(l.approveAmount), TransferGrid::Money(l.ApproveMoney())});
    }
    updateButtons();
}

// Status 0 can be edited but not voided, 1 can be voided but not edited, 4 allows both, and 2 and
// 3 allow neither. ShowLines calls this after the lines change, because the two remove buttons
// also depend on there being a line.
void Tfm_ProductAllotRequestBillInput::updateButtons()
{
    const bool editable = m_request.status == 0 || m_request.status == 4;
    for (QPushButton *b : {m_add, m_commit})
        b->setEnabled(editable);
    m_removeOne->setEnabled(editable && !m_request.lines.isEmpty());
    m_removeAll->setEnabled(editable && !m_request.lines.isEmpty());
    m_cancel->setEnabled(m_request.status == 1 || m_request.status == 4);
}

void Tfm_ProductAllotRequestBillInput::pick()
{
    // The picker gets a pointer into m_ready, or null if nothing was loaded, in which case
    // choosing a category there throws. It also edits m_request by reference, so m_ready and
    // m_request must stay in place while it is open.
    Tfm_ProductAllotRequestAppendItems picker(m_requests, m_ready ? &*m_ready : nullptr, m_request, this);
    if (picker.exec() == QDialog::Accepted)
        ShowLines();
}

void Tfm_ProductAllotRequestBillInput::removeCurrent()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_request.lines.size())
        return;
    if (MessageService::question(QStringLiteral("确定清除当前产品 ?"), MessageService::hintCaption()) != MessageService::Answer::Yes)
        return;
    // Grid rows and request lines share one order, so the row number can be used directly.
    // ShowLines must follow, or the next removal would hit the wrong line.
    m_request.lines.removeAt(row);
    ShowLines();
}

void Tfm_ProductAllotRequestBillInput::removeAll()
{
    if (MessageService::question(QStringLiteral("确定清除当前设置的全部调拨产品 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    // The commit button stays enabled for an emptied request; the check at the start of Commit
    // stops it from being sent.
    m_request.lines.clear();
    ShowLines();
}

void Tfm_ProductAllotRequestBillInput::Commit()
{
    if (m_request.lines.isEmpty())
        throw Exception(QStringLiteral("未设置申请调拨的产品项目"));
    if (MessageService::question(QStringLiteral("确定提交当前调拨申请吗 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    // If this throws, the success message and accept() are skipped and the dialog stays open with
    // the lines as edited.
    m_requests.Commit(m_request);
    MessageService::information(QStringLiteral("调拨申请单提交成功"), MessageService::hintCaption(), this);
    accept();
}

void Tfm_ProductAllotRequestBillInput::VoidRequest()
{
    if (MessageService::question(QStringLiteral("确定将当前调拨申请单作废 ?"), MessageService::hintCaption()) !=
        MessageService::Answer::Yes)
        return;
    // Only the id is sent, so line changes made in this dialog are not part of voiding.
    m_requests.Cancel(m_request.id);
    MessageService::information(QStringLiteral("调拨申请单作废成功"), MessageService::hintCaption(), this);
    accept();
}

} // namespace quellix
