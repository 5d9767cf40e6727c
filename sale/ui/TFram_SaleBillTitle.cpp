/*
 * Shows the cashier's title line and copies the bill's values into its labels. The constructor
 * lays the labels out empty; ShowBill then fills them all, beginning with ShowCode, which can also
 * be called alone. The labels do not follow the bill by themselves, so ShowBill has to run after
 * each change that should be seen.
 */
#include "sale/ui/TFram_SaleBillTitle.h"

#include "sale/SaleBill.h"

#include <QHBoxLayout>
#include <QLabel>

namespace quellix {

TFram_SaleBillTitle::TFram_SaleBillTitle(const SaleBill &bill, QWidget *parent) : QWidget(parent), m_bill(bill)
{
    auto *title = new QHBoxLayout(this);
    title->setContentsMargins(0, 0, 0, 0);
    auto *caption = new QLabel(QStringLiteral("前 台 收 银"), this);
    QFont big = caption->font();
    // Relative to the window's font, so the caption grows with it: 9 points become 15.
    big.setPointSize(big.pointSize() + 6);
    big.setBold(true);
    caption->setFont(big);
    title->addWidget(caption);
    title->addStretch();
    title->addWidget(new QLabel(QStringLiteral("单据号"), this));
    DBEh_BillCode = new QLabel(this);
    DBEh_BillCode->setObjectName(QStringLiteral("DBEh_BillCode"));
    DBEh_BillCode->setMinimumWidth(120);
    DBEh_BillCode->setFrameShape(QFrame::StyledPanel);
    title->addWidget(DBEh_BillCode);
    pnl_IsAccount = new QLabel(this);
    Pnl_BackOut = new QLabel(this);
    // Hidden until ShowBill decides, so no mark is seen before a bill is.
    for (QLabel *mark : {pnl_IsAccount, Pnl_BackOut}) {
        mark->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
        mark->hide();
        title->addWidget(mark);
    }
    // Adds a caption and an empty label after it, and returns that label for ShowBill to fill.
    auto addInfo = [this, title](const QString &text) {
        title->addSpacing(12);
        title->addWidget(new QLabel(text, this));
        auto *value = new QLabel(this);
        title->addWidget(value);
        return value;
    };
    lblFillMan = addInfo(QStringLiteral("制单人"));
    lblAccountMan = addInfo(QStringLiteral("结算人"));
    lblAccountTime = addInfo(QStringLiteral("结算时间"));
    lblCreateTime = addInfo(QStringLiteral("开单时间"));
}

void TFram_SaleBillTitle::ShowCode()
{
    DBEh_BillCode->setText(m_bill.Code());
}

void TFram_SaleBillTitle::ShowBill()
{
    ShowCode();
    lblFillMan->setText(m_bill.Value(QStringLiteral("vhrFillMan")).toString());
    lblAccountMan->setText(m_bill.Value(QStringLiteral("vhrAccountMan")).toString());
    const QString timeFormat = QStringLiteral("yyyy年MM月dd日 hh:mm:ss");
    // A bill without the time gives an invalid date, whose text is empty, so the label stays
    // blank.
    lblAccountTime->setText(m_bill.Value(QStringLiteral("dtmAccountTime")).toDateTime().toString(timeFormat));
    lblCreateTime->setText(m_bill.Value(QStringLiteral("dtmCreateTime")).toDateTime().toString(timeFormat));
    const bool settled = m_bill.IsSettled();
    const bool voided = m_bill.IsVoided();
    pnl_IsAccount->setText(settled ? QStringLiteral("已结") : QStringLiteral("未结"));
    Pnl_BackOut->setText(voided ? QStringLiteral("作废") : QStringLiteral("有效"));
    // The marks appear as a pair once either state holds: a settled bill reads 已结 and 有效, one
    // voided before settlement 未结 and 作废. A bill that is neither shows no mark.
    pnl_IsAccount->setVisible(settled || voided);
    Pnl_BackOut->setVisible(settled || voided);
}

} // namespace quellix
