/*
 * Shows one wallet's recent trades in a grid and lets the selected one be given back. Execute
 * builds the window, loads the list and only then runs it modally. LoadRecords keeps the fetched
 * trades in m_records and draws one grid row for each in the same order; RefundCurrent uses the
 * current row number as the index back into that list. A successful give-back loads everything
 * again, so grid and list stay in step.
 */
#include "Tfm_AlipayTradeRecords.h"

#include "Tfm_AlipayTradeRefund.h"

#include "core/gui/MessageService.h"
#include "core/tools/DelphiFormat.h"
#include "core/tools/Exceptions.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The titles, the widths and the cells built in LoadRecords follow this order. A new column needs
// an entry at the same place in each, since cells[c] is read for every c below cCount.
enum Column { cTime, cTradeNo, cBuyer, cMoney, cReceipt, cBillCate, cBillCode, cStatus, cRefundTime, cCount };

QString minutes(const QDateTime &t) { return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString(); }

} // namespace

Tfm_AlipayTradeRecords::Tfm_AlipayTradeRecords(Tdm_Alipay &alipay, int payKind, IAuthorize &authorize, QWidget *parent)
    : QDialog(parent), m_alipay(alipay), m_payKind(payKind), m_authorize(authorize)
{
    setWindowTitle(payKind == tpkWeChatPay ? QStringLiteral("微信支付交易记录（最近300笔）")
                                           : QStringLiteral("支付宝交易记录（最近300笔）"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    Btn_Refund = new QPushButton(QStringLiteral("当前交易退款"), bar);
    bar->addWidget(Btn_Refund);
    layout->addWidget(bar);
    // Exceptions are caught inside the slot, because Qt does not support throwing through its
    // signal delivery.
    connect(Btn_Refund, &QPushButton::clicked, this, [this] {
        try {
            RefundCurrent();
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), this);
        }
    });
    Grid = new QTableWidget(0, cCount, this);
    // A banded title "band|column" is shown on two lines.
    QStringList titles = {QStringLiteral("交易时间"), QStringLiteral("交易流水号"), QStringLiteral("付款账户"),
                          QStringLiteral("收款金额|请求支付"), QStringLiteral("收款金额|实际收到"),
                          QStringLiteral("账单|账单种类"), QStringLiteral("账单|单号"), QStringLiteral("交易状态"),
                          QStringLiteral("退款时间")};
    for (QString &title : titles)
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    Grid->setHorizontalHeaderLabels(titles);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->verticalHeader()->hide();
    // Together with the frame the list stays inside a 1024-wide screen.
    const int widths[cCount] = {120, 190, 140, 75, 75, 75, 130, 70, 100};
    for (int c = 0; c < cCount; ++c)
        Grid->setColumnWidth(c, widths[c]);
    layout->addWidget(Grid);
    StatusBar_Info = new QStatusBar(this);
    StatusBar_Info->setSizeGripEnabled(false);
    layout->addWidget(StatusBar_Info);
    // The nine widths add up to 975, which with the 40 makes 1015. WeChat Pay hides the 140-wide
    // buyer column and takes off 142, leaving 873.
    int width = 40;
    for (int c = 0; c < cCount; ++c)
        width += widths[c];
    if (payKind == tpkWeChatPay) {
        Grid->setColumnHidden(cBuyer, true);
        width -= widths[cBuyer] + 2;
    }
    resize(width, 480);
}

void Tfm_AlipayTradeRecords::LoadRecords()
{
    m_records = m_alipay.TradeRecords(m_payKind);
    Grid->setRowCount(0);
    Grid->setRowCount(int(m_records.size()));
    for (int r = 0; r < m_records.size(); ++r) {
        const AlipayTradeRecord &t = m_records[r];
        const QString receipt = FormatFloat(QStringLiteral("0.##"), t.receiptMoney);
        const QStringList cells = {minutes(t.tradeTime), t.tradeNo, t.buyerLogonId,
                                   FormatFloat(QStringLiteral("0.##"), t.money), receipt, t.BillCateText(), t.billCode,
                                   t.StatusText(), minutes(t.refundTime)};
        for (int c = 0; c < cCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            // Trades the shop never booked to a bill, and amounts the wallet
            // changed, stand out.
            if ((c == cBillCate && t.tradeId == 0) || (c == cBillCate && t.billCate == 0)
                || (c == cReceipt && t.ReceiptDiffers()))
                item->setForeground(Qt::red);
            Grid->setItem(r, c, item);
        }
    }
    if (!m_records.isEmpty())
        Grid->setCurrentCell(0, 0);
    StatusBar_Info->showMessage(QStringLiteral("记录数：%1").arg(m_records.size()));
    Btn_Refund->setEnabled(!m_records.isEmpty());
}

void Tfm_AlipayTradeRecords::RefundCurrent()
{
    // The current row is -1 when no cell is current, so an empty list ends here.
    const int row = Grid->currentRow();
    if (row < 0 || row >= m_records.size())
        return;
    // A copy, because the refund dialog runs its own event loop and LoadRecords replaces
    // m_records.
    const AlipayTradeRecord t = m_records[row];
    if (t.status != 1)
        throw Exception(QStringLiteral("当前交易不能退款"));
    // Asked after the status check, so no authorisation is requested for a trade that would be
    // refused anyway.
    if (!m_authorize.Authorize(this))
        return;
    // A trade without a wallet kind (0) is taken as Alipay. The `true` makes the dialog call
    // CancelPay instead of Refund.
    if (Tfm_AlipayTradeRefund::Execute(m_alipay, t.tradeId, t.tradeNo, t.payKind > 0 ? t.payKind : tpkAlipay, t.money,
                                       t.tradeTime, true, this))
        LoadRecords();
}

void Tfm_AlipayTradeRecords::Execute(Tdm_Alipay &alipay, int payKind, IAuthorize &authorize, QWidget *parent)
{
    Tfm_AlipayTradeRecords list(alipay, payKind, authorize, parent);
    list.LoadRecords();
    list.exec();
}

} // namespace quellix
