/*
 * Shows a member's credit account and, where repaying is allowed, takes a repayment and books it.
 * The constructor prepares the account, the pay modes and an empty record; the details follow
 * shortly after the first show. The amount has to come before the pay mode, because SetAmount
 * drops a mode already chosen. Repay then checks, asks, charges Alipay or WeChat where they
 * collect the whole sum, books the repayment, and starts the next record. m_money, m_payMode and
 * m_payModeSet together describe the repayment being entered, while m_owed comes from the last
 * details loaded.
 */
#include "Tfm_MemberCreditAccountDetails.h"

#include "Tfm_CompositePaySet.h"
#include "Tfm_MemberCreditBill_Print.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The pay mode id of a repayment split over several modes; the split itself travels beside it in
// m_payModeSet.
constexpr int kMixedPayMode = 10000;
// The bill kind passed to Link, which together with the bill id ties a trade to its repayment.
constexpr int kRepayBill = 3;

// Two fixed decimals, so 12.5 reads 12.50 in the grid and in the question; the amount field
// formats its number differently, in SetAmount.
QString creditMoneyText(double value) { return QString::number(value, 'f', 2); }

} // namespace

// The notice may be empty, as Repay tests it before calling. Without canRepay the repayment panel
// is built all the same but stays hidden, so the members that point into it are valid in both
// cases.
Tfm_MemberCreditAccountDetails::Tfm_MemberCreditAccountDetails(const PayFormServices &services, int memberId,
                                                               const QString &memberName, bool printBill,
                                                               Notice notice, bool canRepay, QWidget *parent)
    : QDialog(parent), m_s(services), m_member(memberId), m_memberName(memberName), m_notice(std::move(notice)),
      m_canRepay(canRepay)
{
    setWindowTitle(QStringLiteral("会员挂帐账户变更明细"));
    resize(760, 480);
    // The default editor does not allow a mix of a single mode and uses this dialog as its parent.
    // It has to answer false on cancel, since EditMixedPayModes takes over the set on true.
    EditPayModeSet = [this](QString &set, const QList<int> &modes, bool offer22, bool offer23,
                            const QHash<int, QString> &names) {
        return Tfm_CompositePaySet::Execute(set, modes, false, offer22, offer23, names, this);
    };
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 7);
    // A column under the band "账户变动" shows the band above its own title.
    QStringList titles{QStringLiteral("序号"),           QStringLiteral("账户变动|发生时间"), QStringLiteral("账户变动|操作"),
                       QStringLiteral("账户变动|单号"), QStringLiteral("账户变动|借款"),     QStringLiteral("账户变动|还款"),
                       QStringLiteral("账户余额")};
    for (QString &title : titles)
        title.replace(QLatin1Char('|'), QLatin1Char('\n'));
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setColumnWidth(0, 50);
    m_grid->setColumnWidth(1, 130);
    layout->addWidget(m_grid);

    m_repayPanel = new QWidget;
    auto *panel = new QGridLayout(m_repayPanel);
    m_code = new QLineEdit;
    m_code->setReadOnly(true);
    m_payModeCombo = new QComboBox;
    m_amount = new QLineEdit;
    m_date = new QDateEdit;
    m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    m_date->setCalendarPopup(true);
    m_editMixed = new QPushButton(QStringLiteral("修改"));
    m_print = new QCheckBox(QStringLiteral("是否打印还款单"));
    m_print->setChecked(printBill);
    auto *repay = new QPushButton(QStringLiteral("账户还款"));
    m_alipay = new QPushButton(QStringLiteral("使用‘支付宝-当面付’全单支付"));
    m_weChat = new QPushButton(QStringLiteral("使用‘微信支付’全单支付"));
    panel->addWidget(new QLabel(QStringLiteral("流 水 号")), 0, 0);
    panel->addWidget(m_code, 0, 1);
    panel->addWidget(new QLabel(QStringLiteral("还款金额")), 0, 2);
    panel->addWidget(m_amount, 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("结算方式")), 1, 0);
    panel->addWidget(m_payModeCombo, 1, 1);
    panel->addWidget(m_editMixed, 1, 2);
    panel->addWidget(new QLabel(QStringLiteral("单据日期")), 2, 0);
    panel->addWidget(m_date, 2, 1);
    panel->addWidget(m_print, 2, 2);
    panel->addWidget(repay, 2, 3);
    panel->addWidget(m_alipay, 3, 0, 1, 2);
    panel->addWidget(m_weChat, 3, 2, 1, 2);
    layout->addWidget(m_repayPanel);
    auto *close = new QPushButton(QStringLiteral("关闭"));
    layout->addWidget(close, 0, Qt::AlignRight);

    // editingFinished also comes when the focus merely leaves the field. The modified flag is set
    // by typing and cleared by setText, so an untouched amount does not reach SetAmount and cost
    // the user the chosen pay mode. Text that is no number converts to 0, which ChoosePayMode and
    // Repay refuse.
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        if (m_amount->isModified()) {
            m_amount->setModified(false);
            SetAmount(m_amount->text().toDouble());
        }
    });
    // activated is sent for a choice by the user and not for setCurrentIndex, so the index changes
    // made in code do not run ChoosePayMode again.
    connect(m_payModeCombo, &QComboBox::activated, this,
            [this](int index) { ChoosePayMode(m_payModeCombo->itemData(index).toInt()); });
    connect(m_editMixed, &QPushButton::clicked, this, &Tfm_MemberCreditAccountDetails::EditMixedPayModes);
    connect(repay, &QPushButton::clicked, this, &Tfm_MemberCreditAccountDetails::Repay);
    connect(m_alipay, &QPushButton::clicked, this, [this] { RepayWhole(22); });
    connect(m_weChat, &QPushButton::clicked, this, [this] { RepayWhole(23); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    m_s.credit.EnsureAccount(m_member);
    // These two switches decide whether Alipay (22) and WeChat (23) collect the whole amount at
    // once. They have to be read before RepayPayModes, which takes both.
    m_alipayWhole = m_s.system.RunParam(QStringLiteral("Alipay_CanRealPay"), QStringLiteral("0")).toDouble() > 0;
    m_weChatWhole = m_s.system.RunParam(QStringLiteral("WeiXin_CanRealPay"), QStringLiteral("0")).toDouble() > 0;
    m_repayPanel->setVisible(m_canRepay);
    // m_modes is filled for a repaying dialog alone; elsewhere it stays empty and no bill code is
    // drawn.
    if (m_canRepay) {
        m_s.credit.RepayPayModes(m_modes, m_alipayWhole, m_weChatWhole);
        for (const PickItem &item : m_modes)
            m_payModeCombo->addItem(item.text, item.id);
        startRecord();
    }
    // Both buttons sit inside the repayment panel, so a hidden panel keeps them out of sight
    // whatever the switches say.
    m_alipay->setVisible(m_alipayWhole);
    m_weChat->setVisible(m_weChatWhole);
}

Tfm_MemberCreditAccountDetails::~Tfm_MemberCreditAccountDetails()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

// A show event can come more than once in a dialog's life; m_loadedOnce keeps the later ones from
// fetching again.
void Tfm_MemberCreditAccountDetails::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    // The short delay lets the window appear before the service is asked. The timer is bound to
    // this dialog, so it is dropped if the dialog goes first, and the error is caught here because
    // an exception must not pass through Qt's event loop.
    QTimer::singleShot(10, this, [this] {
        try {
            LoadDetails();
        } catch (const Exception &e) {
            MessageService::error(e.message(), QString(), this);
        }
    });
}

bool Tfm_MemberCreditAccountDetails::PrintBill() const { return m_print->isChecked(); }

void Tfm_MemberCreditAccountDetails::SetPrintBill(bool on) { m_print->setChecked(on); }

// Empties the entry and draws a new bill code. Here 0 in m_payMode and -1 in the combo both mean
// that nothing is chosen, and the mix button stays off until a mix has been confirmed.
void Tfm_MemberCreditAccountDetails::startRecord()
{
    m_billCode = m_s.credit.NewRepayBillCode();
    m_code->setText(m_billCode);
    m_money = 0;
    m_amount->setText(QStringLiteral("0"));
    m_payMode = 0;
    m_payModeSet.clear();
    m_payModeCombo->setCurrentIndex(-1);
    m_date->setDate(m_s.system.BusinessToday());
    m_editMixed->setEnabled(false);
}

// Fetches the account lines, fills the grid and works out the debt. An empty reply or a refused
// result throws before anything is cleared, so the former lines and m_owed stay. A good reply
// without a record set means an empty grid and a debt of 0.
void Tfm_MemberCreditAccountDetails::LoadDetails()
{
    const QString xml = m_s.credit.AccountDetails(m_member);
    if (xml.isEmpty())
        throw Exception(QStringLiteral("下载明细失败"));
    const QDomDocument doc = Tvx_XMLTools::ParseXml(xml);
    QString cause;
    if (!Tvx_XMLTools::CheckResult(doc, cause))
        throw Exception(cause);
    MemTable rows;
    const QDomElement set = Tvx_XMLTools::GetNodeByPath(doc.documentElement(), QStringLiteral("Details/RecordSet"), false);
    m_grid->setRowCount(0);
    m_owed = 0;
    if (set.isNull())
        return;
    Tvx_XMLTools::DefineFieldsFromXml(set, rows);
    Tvx_XMLTools::LoadDataSetFromXml(set, rows);
    // The columns are looked up by name once, before the loop, because the reply defines which
    // fields exist and in what order.
    const auto field = [&rows](const char *name) { return rows.fieldIndex(QString::fromLatin1(name)); };
    const int fTime = field("dtmTime"), fOpt = field("vhrOptName"), fCode = field("vhrBillCode");
    const int fOut = field("decOutMoney"), fIn = field("decInMoney"), fBalance = field("decBalance");
    // A field missing from the reply yields an invalid QVariant, which reads as 0 or as empty text
    // instead of stopping the load.
    const auto at = [&rows](int row, int f) { return f >= 0 ? rows.valueAt(row, f) : QVariant(); };
    double running = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        const double out = at(row, fOut).toDouble();
        const double in = at(row, fIn).toDouble();
        // A row without its balance counts on from the last one that had one.
        const QVariant balance = at(row, fBalance);
        // Borrowing lowers the balance and repaying raises it: after -100.00, a row without a
        // balance that has 50 out and 20 in gives -100 - 50 + 20 = -130.00. Counting starts at 0
        // when the first row has no balance.
        running = balance.isNull() || balance.toString().isEmpty() ? running - out + in : balance.toDouble();
        const QStringList cells{QString::number(row + 1),
                                at(row, fTime).toDateTime().toString(QStringLiteral("yy-MM-dd HH:mm")),
                                at(row, fOpt).toString(),
                                at(row, fCode).toString(),
                                creditMoneyText(out),
                                creditMoneyText(in),
                                creditMoneyText(running)};
        m_grid->insertRow(row);
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    // A balance below zero is debt, so a final -130.00 gives 130.00 owed; zero or a balance in the
    // member's favour gives 0.
    m_owed = running < 0 ? -running : 0;
}

// The text names the repayment first and the debt second, the reverse of the parameters. For owed
// 280 and money 2800 it reads 2800.00, then 280.00.
QString Tfm_MemberCreditAccountDetails::AboveDebtQuestion(double owed, double money)
{
    return QStringLiteral("本次还款金额（%1元）大于该会员当前的挂账欠款（%2元），确定进行该次还款操作吗？")
        .arg(creditMoneyText(money), creditMoneyText(owed));
}

void Tfm_MemberCreditAccountDetails::SetAmount(double money)
{
    m_money = money;
    m_amount->setText(QString::number(money, 'g', 15));
    // A new amount needs its pay mode chosen again.
    if (m_payMode != 0) {
        m_payMode = 0;
        m_payModeSet.clear();
        m_payModeCombo->setCurrentIndex(-1);
        m_editMixed->setEnabled(false);
    }
}

void Tfm_MemberCreditAccountDetails::fail(const QString &message) { MessageService::error(message, QString(), this); }

// Takes the mode for the current amount, which has to be above 0; otherwise the mode, set and
// combo are all reset before the refusal. A plain mode carries no set, so one left from an earlier
// mix is dropped here and the mix button is turned off.
void Tfm_MemberCreditAccountDetails::ChoosePayMode(int payMode)
{
    if (m_money <= 0) {
        m_payModeSet.clear();
        m_payMode = 0;
        m_payModeCombo->setCurrentIndex(-1);
        fail(QStringLiteral("还款金额未设置或数值无效"));
        return;
    }
    m_payModeCombo->setCurrentIndex(m_payModeCombo->findData(payMode));
    // For a mix the editor decides: m_payMode becomes 10000 only once the split is confirmed
    // there.
    if (payMode == kMixedPayMode) {
        EditMixedPayModes();
        return;
    }
    m_payMode = payMode;
    m_payModeSet.clear();
    m_editMixed->setEnabled(false);
}

// The name as it should read in the mix editor and on the receipt, without the list's whole-amount
// mark: "X(全单)" becomes "X". A mode that is not in the list gives an empty name.
QString Tfm_MemberCreditAccountDetails::extraName(int payMode) const
{
    const int index = m_modes.indexOfId(payMode);
    QString name = index >= 0 ? m_modes.text(index) : QString();
    name.remove(QStringLiteral("(全单)"));
    return name;
}

// Lets the user split m_money over several modes. The same amount check as in ChoosePayMode is
// needed, since the mix button calls this method directly.
void Tfm_MemberCreditAccountDetails::EditMixedPayModes()
{
    if (m_money <= 0) {
        m_payModeSet.clear();
        m_payMode = 0;
        m_payModeCombo->setCurrentIndex(-1);
        fail(QStringLiteral("还款金额未设置或数值无效"));
        return;
    }
    // Only the modes a repayment line can be stored with: cash, bank card,
    // free of charge and the extra modes usable for repayments.
    QList<int> modes{1, 6, 8};
    QHash<int, QString> names;
    for (const PickItem &item : m_modes)
        if (item.id >= 21 && item.id <= 30) {
            modes << item.id;
            names.insert(item.id, extraName(item.id));
        }
    // The editor works on a copy, so cancelling leaves a mix confirmed earlier as it was. Without
    // one the copy starts with the amount to split, for example PayMoney=280.
    QString set = m_payModeSet;
    if (set.isEmpty())
        set = QStringLiteral("PayMoney=") + QString::number(m_money, 'g', 15);
    // Alipay or WeChat is not offered inside a mix while its switch for collecting the whole
    // amount is on, hence the negations.
    if (EditPayModeSet(set, modes, !m_alipayWhole, !m_weChatWhole, names)) {
        m_payModeSet = set;
        m_payMode = kMixedPayMode;
        m_payModeCombo->setCurrentIndex(m_payModeCombo->findData(kMixedPayMode));
        m_editMixed->setEnabled(true);
    } else if (m_payMode != kMixedPayMode) {
        m_payModeSet.clear();
        m_payModeCombo->setCurrentIndex(-1);
    }
}

// True when the mode is collected online for the whole amount. Repay uses this both to skip the
// plain question and to charge before booking; a mix is never real time here, its mode being
// 10000.
bool Tfm_MemberCreditAccountDetails::realTime(int payMode) const
{
    return (payMode == 22 && m_alipayWhole) || (payMode == 23 && m_weChatWhole);
}

// The shortcut behind the two whole-amount buttons: choose the mode, then run the normal repayment
// with its checks. A mode missing from the combo ends it before m_payMode is touched.
void Tfm_MemberCreditAccountDetails::RepayWhole(int payMode)
{
    const int index = m_payModeCombo->findData(payMode);
    m_payModeCombo->setCurrentIndex(index);
    if (index < 0)
        return;
    m_payMode = payMode;
    m_payModeSet.clear();
    Repay();
}

// Runs the repayment from checks to receipt. An Exception up to the booking is shown and ends the
// method before startRecord, so the amount, mode and bill code stay on the form.
void Tfm_MemberCreditAccountDetails::Repay()
{
    // What is missing is said before the question, so a Yes is never
    // answered by a refusal.
    if (m_payMode == 0) {
        fail(QStringLiteral("尚未设置还款的支付方式"));
        return;
    }
    if (m_money <= 0) {
        fail(QStringLiteral("还款的金额数值有误"));
        return;
    }
    // More than is owed (a slip such as 2800 for 280) is asked about by
    // name, before any money is taken, in every pay mode.
    const bool aboveDebt = m_money - m_owed > 0.005;
    // At most one question is asked. The one about the debt replaces the plain one, and an online
    // payment within the debt goes straight to the charge.
    if (aboveDebt) {
        if (MessageService::question(AboveDebtQuestion(m_owed, m_money), MessageService::hintCaption(),
                                     MessageService::Buttons::YesNo, this)
            != MessageService::Answer::Yes) {
            // After a No the amount is focused and selected, so the corrected figure overwrites
            // it.
            m_amount->setFocus();
            m_amount->selectAll();
            return;
        }
    } else if (!realTime(m_payMode)
               && MessageService::question(QStringLiteral("确定进行该次还款操作"), MessageService::hintCaption(),
                                           MessageService::Buttons::YesNo, this)
                      != MessageService::Answer::Yes)
        return;
    // Copies are needed because startRecord resets these fields, and the notice and receipt
    // further down still have to speak of the repayment just booked.
    const QString code = m_billCode;
    const double money = m_money;
    const int payMode = m_payMode;
    const QDate billDate = m_date->date();
    int tradeId = 0;
    // 1 is Alipay and 2 WeChat for the trade calls. Other modes also get 2, without effect, as
    // they make no trade and tradeId stays 0.
    const int kind = payMode == 22 ? 1 : 2;
    try {
        if (realTime(payMode)) {
            // The money is collected before the booking. An id of 0 means no payment was made;
            // that throw lies outside the inner try, so it offers no refund.
            tradeId = m_s.trades.Charge(kind, money, money, false, this);
            if (tradeId == 0)
                throw Exception(kind == 1 ? QStringLiteral("‘支付宝’未进行扣款或扣款未成功")
                                          : QStringLiteral("‘微信支付’未进行扣款或扣款未成功"));
        }
        try {
            const int billId = m_s.credit.BackMoney(m_member, code, m_payModeSet, payMode, money, billDate);
            if (billId > 0 && tradeId > 0) {
                m_s.trades.Link(tradeId, kRepayBill, billId);
                tradeId = 0;
            }
        } catch (...) {
            // The member paid through the trade, but no repayment stands for
            // it: offer the money back before the error is shown.
            if (tradeId > 0)
                m_s.trades.Refund(tradeId, kind, this);
            throw;
        }
    } catch (const Exception &e) {
        fail(e.message());
        return;
    }
    // The form is emptied as soon as the booking stands and before the reload. With the mode back
    // at 0, another press of the button is refused instead of booking the same repayment again.
    startRecord();
    try {
        LoadDetails();
    } catch (const Exception &e) {
        fail(e.message());
    }
    // The day the repayment was booked on is the one whose figures change.
    if (m_notice)
        m_notice(billDate);
    // Printing comes after the booking, so a printer error is shown but leaves the repayment in
    // place.
    if (m_print->isChecked()) {
        Tfm_MemberCreditBill_Print::Receipt receipt;
        receipt.shopName = m_s.system.SysInfo(QStringLiteral("ShopName"));
        receipt.shopPhone = m_s.system.SysInfo(QStringLiteral("ShopPhone"));
        receipt.shopAddress = m_s.system.SysInfo(QStringLiteral("ShopAddress"));
        receipt.operatorName = m_s.system.SysInfo(QStringLiteral("CurrentOperatePersionName"));
        receipt.billCode = code;
        receipt.memberName = m_memberName;
        receipt.money = money;
        receipt.payModeText = Tfm_MemberCreditBill_Print::PayModeText(payMode, extraName(payMode));
        receipt.madeAt = m_s.system.Now();
        try {
            Tfm_MemberCreditBill_Print::Print(receipt);
        } catch (const Exception &e) {
            fail(e.message());
        }
    }
    // Reached even when the reload or the printing reported an error, because the repayment itself
    // has been made.
    MessageService::information(QStringLiteral("还款操作已完成"), MessageService::hintCaption(), this);
}

// printBill goes both ways: it sets the check box at the start and takes its state back after the
// dialog closes, however it was closed, so the caller can keep the choice.
void Tfm_MemberCreditAccountDetails::Execute(const PayFormServices &services, int memberId, bool &printBill,
                                             const QString &memberName, const Notice &notice, bool canRepay,
                                             QWidget *parent)
{
    Tfm_MemberCreditAccountDetails dialog(services, memberId, memberName, printBill, notice, canRepay, parent);
    dialog.exec();
    printBill = dialog.PrintBill();
}

} // namespace quellix
