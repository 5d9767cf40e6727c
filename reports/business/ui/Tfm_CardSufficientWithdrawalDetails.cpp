/*
 * Shows member card deposits and withdrawals for a date range and lets a permitted user change a
 * deposit's payment mode or void it. Loading fills m_rows once; the radio buttons then only choose
 * which of those rows the grid shows, without another query. A change of range drops the result,
 * so the grid never keeps rows of an earlier range. Corrections map the selected grid row back to
 * its index in m_rows, pass it to m_details and then reload. Errors thrown by a button handler end
 * up in a message box.
 */
#include "Tfm_CardSufficientWithdrawalDetails.h"

#include "ITradeRefundScreen.h"
#include "Tfm_ChangeSufficientPayMode.h"

#include "SheetQuestions.h"
#include "core/gui/MessageService.h"
#include "core/gui/Tfrm_DateRangePanel.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/SheetGrid.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

QString moneyCell(const QVariant &v) { return SheetGrid::Money(v); }
// Keeps the first 19 characters, date to seconds, and replaces the ISO separator:
// "2024-05-01T12:30:45.000" becomes "2024-05-01 12:30:45". A null value gives an empty cell.
QString timeCell(const QVariant &v) { return v.toString().left(19).replace(QLatin1Char('T'), QLatin1Char(' ')); }


} // namespace

// A replaceable static hook, set by default to the real chooser dialog. The int is both input and
// output: it carries the present mode in and the chosen one out, and a false result means nothing
// was chosen.
std::function<bool(const QList<IDepositCorrections::PayMode> &, int &, QWidget *)>
    Tfm_CardSufficientWithdrawalDetails::ChoosePayMode = Tfm_ChangeSufficientPayMode::Execute;

// Details is held by reference and must outlive the dialog; refunds may be null, in which case
// VoidClick offers no refund.
Tfm_CardSufficientWithdrawalDetails::Tfm_CardSufficientWithdrawalDetails(CardSufficientWithdrawalDetails &details,
                                                                         ITradeRefundScreen *refunds, bool correctionsAllowed,
                                                                         const QDate &businessDate, QWidget *parent)
    : QDialog(parent), m_details(details), m_refunds(refunds), m_corrections(correctionsAllowed)
{
    setObjectName(QStringLiteral("fmCardSufficientWithdrawalDetails"));
    setWindowTitle(QStringLiteral("营业日会员卡存、取款明细"));
    // The date is captured by value because the panel keeps the function after the constructor's
    // reference parameter is gone.
    Range = new Tfrm_DateRangePanel([businessDate] { return businessDate; }, this);
    auto *rangeBox = new QGroupBox(QStringLiteral(" 设置统计日期段"), this);
    (new QVBoxLayout(rangeBox))->addWidget(Range);
    auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        // Push buttons in a QDialog are auto-default, so without this the Enter key could trigger
        // one of them.
        b->setAutoDefault(false);
        return b;
    };
    btnLoad = button(QStringLiteral("提取数据"), "btnLoad");
    btnChangePayMode = button(QStringLiteral("修改存款结算方式"), "btnChangePayMode");
    btnVoid = button(QStringLiteral("作废存款单"), "btnVoid");
    btnPreview = button(QStringLiteral("打印预览"), "btnPreview");
    rbAll = new QRadioButton(QStringLiteral("全部"), this);
    rbDeposits = new QRadioButton(QStringLiteral("仅存款"), this);
    rbWithdrawals = new QRadioButton(QStringLiteral("仅取款"), this);
    // Checked before the toggled signals are connected, so applyFilter cannot run while Grid is
    // still null.
    rbAll->setChecked(true);

    // Read once and kept, because LoadClick passes the same list to Load; the columns built here
    // and the data requested later then cover the same modes.
    m_extra = m_details.ExtraFundModes();
    QList<SheetGrid::Column> columns = {
        {QStringLiteral("dtmTime"), QStringLiteral("发生时间"), timeCell, {}},
        {QStringLiteral("vhrCardType"), QStringLiteral("卡类型"), {}, {}},
        {QStringLiteral("vhrCardNo"), QStringLiteral("卡号"), {}, {}},
        {QStringLiteral("vhrMemberName"), QStringLiteral("会员姓名"), {}, {}},
        {QStringLiteral("vhrBillCode"), QStringLiteral("存款|单号"), {}, {}},
        {QStringLiteral("decInMoney"), QStringLiteral("存款|充值金额"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decInFundMoney"), QStringLiteral("存款|实收金额"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decPayMoney_1"), QStringLiteral("存款|结算方式|现金"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decPayMoney_6"), QStringLiteral("存款|结算方式|银行卡"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decPayMoney_10"), QStringLiteral("存款|结算方式|会员挂账"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decPayMoney_5"), QStringLiteral("存款|结算方式|优惠券"), moneyCell, SheetGrid::MoneySum},
        {QStringLiteral("decPayMoney_8"), QStringLiteral("存款|结算方式|免单"), moneyCell, SheetGrid::MoneySum},
    };
    // Each extra mode gets its own summed column after the fixed ones; payMode 12, for instance,
    // reads the field decPayMoney_12.
    for (const auto &m : m_extra)
        columns.append({QStringLiteral("decPayMoney_%1").arg(m.payMode), QStringLiteral("存款|结算方式|") + m.name, moneyCell,
                        SheetGrid::MoneySum});
    columns.append({QStringLiteral("decOutMoney"), QStringLiteral("取款|支出金额"), moneyCell, SheetGrid::MoneySum});
    Grid = new SheetGrid(this);
    Grid->setObjectName(QStringLiteral("DBGridEh1"));
    Grid->SetColumns(columns, QStringLiteral("合计"), 0);
    Status = new QLabel(this);
    Status->setObjectName(QStringLiteral("StatusBar"));

    auto *side = new QVBoxLayout;
    side->addWidget(btnLoad);
    side->addWidget(rbAll);
    side->addWidget(rbDeposits);
    side->addWidget(rbWithdrawals);
    side->addStretch(1);
    auto *top = new QHBoxLayout;
    top->addWidget(rangeBox, 1);
    top->addLayout(side);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnChangePayMode);
    buttons->addWidget(btnVoid);
    buttons->addWidget(btnPreview);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    layout->addWidget(Grid, 1);
    layout->addWidget(Status);
    resize(1000, 640);

    // Wraps a member function so that a std::exception becomes a message instead of escaping into
    // Qt's event loop. The handlers rely on this: a check in m_details that throws simply ends the
    // operation.
    auto guarded = [this](void (Tfm_CardSufficientWithdrawalDetails::*handler)()) {
        return [this, handler] {
            try {
                (this->*handler)();
            } catch (const std::exception &e) {
                MessageService::error(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
            }
        };
    };
    connect(btnLoad, &QPushButton::clicked, this, guarded(&Tfm_CardSufficientWithdrawalDetails::LoadClick));
    connect(btnChangePayMode, &QPushButton::clicked, this, guarded(&Tfm_CardSufficientWithdrawalDetails::ChangePayModeClick));
    connect(btnVoid, &QPushButton::clicked, this, guarded(&Tfm_CardSufficientWithdrawalDetails::VoidClick));
    connect(btnPreview, &QPushButton::clicked, this, guarded(&Tfm_CardSufficientWithdrawalDetails::PreviewClick));
    // Switching radio buttons emits toggled twice, off for the old one and on for the new one;
    // reacting only to "on" refills the grid once.
    for (QRadioButton *rb : {rbAll, rbDeposits, rbWithdrawals})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                applyFilter();
        });

    Range->InitRange();
    Range->RefDate()->setDate(businessDate);
    Range->StartDate()->setDate(businessDate);
    Range->EndDate()->setDate(businessDate);
    Range->Choose(DateRangePeriod::Day);
    // Attached after the initial dates are set, so setting them does not call it; closeResult is
    // then called directly to bring the grid and buttons into their starting state.
    Range->OnChange = [this] { closeResult(); };
    closeResult();
}

// The form lives on the stack and exec() blocks until it is closed, so the references passed in
// need to stay valid only for this call.
void Tfm_CardSufficientWithdrawalDetails::Execute(CardSufficientWithdrawalDetails &details, ITradeRefundScreen *refunds,
                                                  bool correctionsAllowed, const QDate &businessDate, QWidget *parent)
{
    Tfm_CardSufficientWithdrawalDetails form(details, refunds, correctionsAllowed, businessDate, parent);
    form.exec();
}

// Resets rows, flag and grid together before refreshing the buttons, which read both m_loaded and
// the grid's row count. This is also what enables the load button again.
void Tfm_CardSufficientWithdrawalDetails::closeResult()
{
    m_rows = SheetRows();
    m_loaded = false;
    Grid->Clear();
    refreshButtons();
}

void Tfm_CardSufficientWithdrawalDetails::LoadClick()
{
    const bool all = Range->IsAllTime();
    // If Load throws, neither m_rows nor m_loaded is touched, so the previous state stays on
    // screen.
    m_rows = m_details.Load(all, Range->GetStartDate(), Range->GetEndDate(), m_extra);
    m_loaded = true;
    applyFilter();
}

void Tfm_CardSufficientWithdrawalDetails::applyFilter()
{
    if (!m_loaded) {
        refreshButtons();
        return;
    }
    // The result is compared with intType: 1 keeps deposits, 2 keeps withdrawals and 0 keeps all
    // rows.
    const int only = rbDeposits->isChecked() ? 1 : rbWithdrawals->isChecked() ? 2 : 0;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < m_rows.rows.size(); ++i)
        if (only == 0 || m_rows.value(i, QStringLiteral("intType")).toInt() == only)
            order.push_back(i);
    // The grid receives indexes into m_rows, not copies of a filtered set. With intType values 1,
    // 2, 1 and deposits only, order is {0, 2}, so grid row 1 stands for source row 2.
    Grid->FillRows(m_rows, true, order);
    // Selects the first row so that a correction has a target straight after loading; an empty
    // result has no cell to select.
    if (!order.empty())
        Grid->setCurrentCell(0, 0);
    refreshButtons();
}

void Tfm_CardSufficientWithdrawalDetails::refreshButtons()
{
    const bool rows = m_loaded && Grid->DataRowCount() > 0;
    // Loading is offered only while there is no result; a changed range clears it and makes the
    // button available again.
    btnLoad->setEnabled(!m_loaded);
    btnPreview->setEnabled(m_loaded);
    // Depends on the permission, the presence of rows and the filter, not on the selected row.
    // With all rows shown, a withdrawal can therefore be current when a correction button is
    // clicked.
    const bool correct = m_corrections && rows && !rbWithdrawals->isChecked();
    btnChangePayMode->setEnabled(correct);
    btnVoid->setEnabled(correct);
    Status->setText(QStringLiteral("记录数: %1").arg(m_loaded ? Grid->DataRowCount() : 0));
}

// Returns an index into m_rows, not a grid row, or -1 when nothing is loaded or the selection lies
// outside the data rows. Callers must use it for anything they pass to m_details.
int Tfm_CardSufficientWithdrawalDetails::CurrentRow() const
{
    const int row = Grid->currentRow();
    if (!m_loaded || row < 0 || row >= Grid->DataRowCount())
        return -1;
    return int(Grid->SourceRow(row));
}

void Tfm_CardSufficientWithdrawalDetails::ChangePayModeClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // The result is not used, so this check can stop the change only by throwing, before the user
    // is asked anything.
    m_details.CheckPayModeChange(m_rows, std::size_t(row));
    // Starts from the row's present mode, which the chooser receives and may overwrite; cancelling
    // there or at the confirmation leaves the deposit as it was.
    int mode = m_rows.value(std::size_t(row), QStringLiteral("intPayMode")).toInt();
    if (!ChoosePayMode || !ChoosePayMode(m_details.FundPayModes(), mode, this))
        return;
    if (!AskYesNo(QStringLiteral("确定修改该次充值结算方式 ?"), this))
        return;
    m_details.ChangePayMode(m_rows, std::size_t(row), mode);
    MessageService::information(QStringLiteral("更改充值结算方式完成"), MessageService::hintCaption(), this);
    LoadClick();
}

void Tfm_CardSufficientWithdrawalDetails::VoidClick()
{
    const int row = CurrentRow();
    if (row < 0)
        return;
    // VoidTrade fills payKind by reference and returns the trade number; only a number above zero
    // leads to the refund question.
    int payKind = 0;
    const int trade = m_details.VoidTrade(m_rows, std::size_t(row), payKind);
    if (!AskYesNo(QStringLiteral("确定要作废此存款单吗?"), this))
        return;
    // None stays in place when there is no trade, no refund screen or the user declines the
    // refund. The deposit is still passed on to VoidDeposit in these cases.
    auto refund = CardSufficientWithdrawalDetails::Refund::None;
    if (trade > 0 && m_refunds) {
        // Kind 2 asks about WeChat Pay; any other kind is worded as Alipay.
        const QString question = payKind == 2 ? QStringLiteral("本单使用了微信支付进行支付，确定微信支付退款吗?")
                                              : QStringLiteral("本单使用了支付宝进行支付，确定支付宝退款吗?");
        if (AskYesNo(question, this))
            refund = m_refunds->Refund(trade, payKind, this) ? CardSufficientWithdrawalDetails::Refund::Refunded
                                                              : CardSufficientWithdrawalDetails::Refund::Failed;
    }
    // The refund is attempted first so that its outcome, Refunded or Failed, can be handed over
    // with the void. The row index is still valid because m_rows is replaced only by the reload
    // below.
    m_details.VoidDeposit(m_rows, std::size_t(row), refund, trade);
    LoadClick();
    MessageService::information(QStringLiteral("作废存款单完成"), MessageService::hintCaption(), this);
}

void Tfm_CardSufficientWithdrawalDetails::PreviewClick()
{
    // Prints from the grid rather than m_rows, so the output follows the chosen filter, with the
    // range caption as an extra line.
    Grid->PrintSheet(windowTitle(), {QStringLiteral("统计日期：") + Range->GetRangeCaption()});
}

} // namespace quellix
