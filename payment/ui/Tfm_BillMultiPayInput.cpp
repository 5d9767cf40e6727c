/*
 * Lets the cashier split one bill over several payment lines in a modal dialog. The BillMultiPay
 * model owns the lines and does the sums; the dialog keeps only the index of the line being edited
 * and hands each choice, amount, card or member to the model for that line. After each such step
 * RefreshPage redraws the grid and the fields from the model, so the widgets are never the source
 * of an amount. Finishing keeps the lines, while closing any other way removes those after the
 * first.
 */
#include "Tfm_BillMultiPayInput.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/widgets/BandedHeader.h"
#include "payment/BillMultiPay.h"
#include "payment/PayParams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Fixed at two decimals, so 5 is shown as "5.00".
QString inputMoney(double value) { return QString::number(value, 'f', 2); }

} // namespace

// Builds the widgets first and fills them last through RefreshPage, which touches nearly all of
// them. The model is held by reference and must outlive the dialog.
Tfm_BillMultiPayInput::Tfm_BillMultiPayInput(BillMultiPay &pay, bool readOnly, const PickList &modes,
                                             bool alipayWhole, bool weChatWhole, Hooks hooks, QWidget *parent)
    : QDialog(parent), m_pay(pay), m_readOnly(readOnly), m_hooks(std::move(hooks))
{
    setWindowTitle(QStringLiteral("多方式结算支付明细"));
    resize(760, 460);
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(0, 8);
    // Banded captions: the band before the "|", one cell over its columns.
    m_grid->setHorizontalHeader(new BandedHeader(m_grid));
    QStringList titles;
    for (const QString &title : {QStringLiteral("No"), QStringLiteral("支付方式"), QStringLiteral("结算|金额"),
                                 QStringLiteral("结算|次数"), QStringLiteral("实际金额"), QStringLiteral("会员卡|卡号"),
                                 QStringLiteral("会员卡|持卡人"), QStringLiteral("积分")})
        titles << BandedHeader::HeaderText(title);
    m_grid->setHorizontalHeaderLabels(titles);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setFocusPolicy(Qt::NoFocus);
    m_grid->horizontalHeader()->setDefaultSectionSize(88);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_grid, 1);

    auto *sums = new QHBoxLayout;
    m_unpaid = new QLabel;
    m_unpaidBefore = new QLabel;
    sums->addWidget(new QLabel(QStringLiteral("当前未结金额")));
    sums->addWidget(m_unpaid);
    sums->addSpacing(20);
    sums->addWidget(new QLabel(QStringLiteral("未结折前金额")));
    sums->addWidget(m_unpaidBefore);
    sums->addStretch();
    layout->addLayout(sums);

    auto *page = new QGridLayout;
    m_mode = new QComboBox;
    for (const PickItem &item : modes) {
        // Drops entry 22 or 23 when its flag is set. With alipayWhole true and weChatWhole false,
        // 22 is missing from the box and 23 is still offered.
        if ((item.id == 22 && alipayWhole) || (item.id == 23 && weChatWhole))
            continue;
        m_mode->addItem(item.text, item.id);
    }
    // A combo box selects its first entry as soon as one is added; clearing that keeps a way of
    // paying from looking chosen.
    m_mode->setCurrentIndex(-1);
    page->addWidget(new QLabel(QStringLiteral("选择结算方式")), 0, 0);
    page->addWidget(m_mode, 0, 1);
    m_prompt = new QLabel(QStringLiteral("请在上方选择结算方式 ！"));
    m_prompt->setStyleSheet(QStringLiteral("color: red;"));
    page->addWidget(m_prompt, 1, 0, 1, 4);
    m_amountLabel = new QLabel;
    m_amount = new QLineEdit;
    page->addWidget(m_amountLabel, 2, 0);
    page->addWidget(m_amount, 2, 1);
    for (int i = 0; i < 3; ++i) {
        m_infoLabels << new QLabel;
        m_infoValues << new QLabel;
        page->addWidget(m_infoLabels.last(), 3 + i, 0);
        page->addWidget(m_infoValues.last(), 3 + i, 1);
    }
    m_swipe = new QPushButton(QStringLiteral("刷卡"));
    m_member = new QPushButton(QStringLiteral("选择会员"));
    page->addWidget(m_swipe, 2, 2);
    // Both buttons share one grid cell, which works because RefreshPage shows at most one of them.
    page->addWidget(m_member, 2, 2);
    layout->addLayout(page);

    auto *buttons = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("增加支付记录"));
    m_cancelLine = new QPushButton(QStringLiteral("取消当前记录"));
    m_cancel = new QPushButton(QStringLiteral("取消本次操作"));
    // Keeps Enter from pressing a button, as keyPressEvent uses that key to move the focus.
    for (QPushButton *b : {m_add, m_cancelLine, m_cancel})
        b->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_add);
    buttons->addWidget(m_cancelLine);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);

    // The activated signal comes only from the user's own choice, so setCurrentIndex in
    // RefreshPage does not lead back into ChooseMode.
    connect(m_mode, &QComboBox::activated, this, [this](int index) { ChooseMode(m_mode->itemData(index).toInt()); });
    connect(m_amount, &QLineEdit::editingFinished, this, [this] {
        if (m_amount->isModified()) {
            // Cleared before posting: a message box opened by TypeAmount takes the focus, which
            // can fire editingFinished again, and the same amount would then be posted twice.
            m_amount->setModified(false);
            TypeAmount(m_amount->text().toDouble());
        }
    });
    connect(m_swipe, &QPushButton::clicked, this, &Tfm_BillMultiPayInput::SwipeCard);
    connect(m_member, &QPushButton::clicked, this, &Tfm_BillMultiPayInput::SelectMember);
    connect(m_add, &QPushButton::clicked, this, &Tfm_BillMultiPayInput::AddOrFinish);
    connect(m_cancelLine, &QPushButton::clicked, this, &Tfm_BillMultiPayInput::CancelCurrentLine);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // When a second line already exists, editing resumes there instead of on the frame's own first
    // line.
    if (!m_readOnly && m_pay.lines().size() > 1)
        m_current = 1;
    // There is one handler slot, so this replaces whatever was set before, and the destructor
    // leaves it empty.
    m_pay.OnLinePosted = [this] { RefreshPage(); };
    RefreshPage();
}

Tfm_BillMultiPayInput::~Tfm_BillMultiPayInput()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
    // The handler captures this dialog while the model lives on; left in place, the next posted
    // line would call into a destroyed object.
    m_pay.OnLinePosted = nullptr;
}

// An empty message opens no box, so an exception without text passes silently here.
void Tfm_BillMultiPayInput::fail(const QString &message)
{
    if (!message.isEmpty())
        MessageService::error(message, QString(), this);
}

// Rewrites every row from the model. setItem takes ownership of the new cell and deletes the one
// it replaces, so repeated calls do not pile up items.
void Tfm_BillMultiPayInput::refreshGrid()
{
    const QList<PayLine> &lines = m_pay.lines();
    m_grid->setRowCount(int(lines.size()));
    for (int row = 0; row < lines.size(); ++row) {
        const PayLine &line = lines.at(row);
        // A way of paying that is not in the model's list gives a negative index and an empty
        // cell.
        const int entry = m_pay.PayModeList().indexOfId(line.payMode);
        const QStringList cells{QString::number(row + 1),
                                entry >= 0 ? m_pay.PayModeList().text(entry) : QString(),
                                inputMoney(line.payMoney),
                                line.payTime != 0 ? QString::number(line.payTime) : QString(),
                                inputMoney(line.realMoney),
                                line.cardNo,
                                line.memberName,
                                line.addCent != 0 ? QString::number(line.addCent) : QString()};
        for (int c = 0; c < cells.size(); ++c)
            m_grid->setItem(row, c, new QTableWidgetItem(cells.at(c)));
    }
    const double unpaid = m_pay.NonPayMoney();
    m_unpaid->setText(inputMoney(unpaid));
    m_unpaid->setStyleSheet(unpaid > 0 ? QStringLiteral("color: red;") : QString());
    m_unpaidBefore->setText(inputMoney(m_pay.NonPayBeforePreferentMoney()));
}

// Hides all the optional fields, then shows those the current line's way of paying needs. Except
// when read-only, the model must hold at least one line, because the current one is read without a
// further check.
void Tfm_BillMultiPayInput::RefreshPage()
{
    refreshGrid();
    const auto hideAll = [this] {
        m_amountLabel->hide();
        m_amount->hide();
        for (int i = 0; i < 3; ++i) {
            m_infoLabels[i]->hide();
            m_infoValues[i]->hide();
        }
        m_swipe->hide();
        m_member->hide();
    };
    hideAll();
    // A read-only dialog shows the grid and sums only. Even the cancel button is disabled, so it
    // is left by Esc or the window's own close button.
    if (m_readOnly) {
        m_prompt->show();
        m_prompt->setEnabled(false);
        m_mode->setEnabled(false);
        m_add->setEnabled(false);
        m_cancelLine->setEnabled(false);
        m_cancel->setEnabled(false);
        return;
    }
    // The index can point past the end after lines were removed; it then falls back to the last
    // line.
    if (m_current >= m_pay.lines().size())
        m_current = int(m_pay.lines().size()) - 1;
    const PayLine &line = m_pay.lines().at(m_current);
    const int mode = line.payMode;
    // A line may hold a way of paying that the constructor left out of the box. The box is then
    // left as it is, while mode 0, nothing chosen yet, goes through and clears it.
    if (m_mode->findData(mode) >= 0 || mode == 0)
        m_mode->setCurrentIndex(m_mode->findData(mode));
    m_mode->setEnabled(!line.payComplete);
    m_cancelLine->setEnabled(m_current != 0);
    // The caption follows the same test as AddOrFinish, so the button says what a click will do.
    m_add->setText(m_pay.NonPayMoney() > 0 ? QStringLiteral("增加支付记录") : QStringLiteral("完成支付设置"));

    const auto info = [this](int i, const QString &label, const QString &value) {
        m_infoLabels[i]->setText(label);
        m_infoValues[i]->setText(value);
        m_infoLabels[i]->show();
        m_infoValues[i]->show();
    };
    const auto amount = [this, &line](const QString &label, bool enabled) {
        m_amountLabel->setText(label);
        m_amountLabel->show();
        m_amount->show();
        // While the cashier is in the box its text is left alone, as a refresh could otherwise
        // overwrite what is being typed.
        if (!m_amount->hasFocus())
            m_amount->setText(inputMoney(line.cashMoney));
        m_amount->setEnabled(enabled);
    };
    // Modes 21 to 30 come in two sorts: those entered as an amount before the discount, which also
    // show the resulting settled amount, and those entered directly as the settled amount.
    const bool beforeDiscount = payparam::isExtraMode(mode) && m_pay.IsBeforeDiscountPayMode(mode);
    bool shown = true;
    if (mode == pmCash) {
        amount(QStringLiteral("收到现金"), true);
        const double change = BillMultiPay::CashBackMoney(line);
        info(0, QStringLiteral("找补现金"), inputMoney(change));
        m_infoValues[0]->setStyleSheet(change != 0 ? QStringLiteral("color: red;") : QString());
        info(1, QStringLiteral("结算金额"), inputMoney(line.payMoney));
    } else if (mode == pmBankCard || mode == pmFreeOfCharge || (payparam::isExtraMode(mode) && !beforeDiscount)) {
        amount(QStringLiteral("结算金额"), true);
    } else if (mode == pmMoneyCard) {
        amount(QStringLiteral("结算金额"), line.moneyCardID > 0);
        // Once the balance is used up, the rest comes off the credit. With a balance of 30, credit
        // of 100 and a payment of 50, after is -20 and the credit left shows as 80.
        const double after = line.cardSurplusMoney - line.payMoney;
        info(0, QStringLiteral("有效余额"), inputMoney(after));
        info(1, QStringLiteral("剩余信用额度"),
             inputMoney(after >= 0 ? line.moneyCardCreditMoney : line.moneyCardCreditMoney + after));
        m_swipe->show();
    } else if (mode == pmPoints) {
        amount(QStringLiteral("结算金额"), line.moneyCardID > 0);
        // A rate that is zero or negative counts as 1, which also avoids dividing by zero. With a
        // rate of 0.1, 500 points and a payment of 20, 200 points are used and the remaining 300
        // show as 30.
        const double rate = m_pay.totals().centRate > 0 ? m_pay.totals().centRate : 1;
        info(0, QStringLiteral("支后积分折算余额"),
             inputMoney(BillMultiPay::TruncMoney((line.centSurplus - line.payMoney / rate) * rate)));
        m_swipe->show();
    } else if (mode == pmCoupon || mode == pmPresentMoney || beforeDiscount) {
        amount(mode == pmCoupon ? QStringLiteral("优惠券面值")
                                : mode == pmPresentMoney ? QStringLiteral("卡赠送金额") : QStringLiteral("折前金额"),
               true);
        info(0, QStringLiteral("折合结算金额"), inputMoney(line.payMoney));
    } else if (mode == pmMemberCredit) {
        const bool hasMember = line.creditMemberID != 0;
        // The amount stays locked until a member is chosen, since balance and limit belong to that
        // member.
        amount(QStringLiteral("结算金额"), hasMember);
        info(0, QStringLiteral("账户余额"), inputMoney(line.creditSurplus - line.payMoney));
        info(1, QStringLiteral("挂帐限额"), line.creditLimit ? inputMoney(*line.creditLimit) : QString());
        m_member->setText(hasMember ? QStringLiteral("重新选择会员") : QStringLiteral("选择会员"));
        m_member->show();
    } else {
        shown = false;
    }
    // The prompt to choose a way of paying returns when no branch above matched, as on a newly
    // added line.
    m_prompt->setVisible(!shown);
}

// After a refusal the refresh still runs and sets the fields by what the line really holds. The
// focus then goes to the amount, or to the member button while the amount is locked for want of a
// member.
void Tfm_BillMultiPayInput::ChooseMode(int payMode)
{
    try {
        m_pay.SetLinePayMode(m_current, payMode, true);
    } catch (const Exception &e) {
        fail(e.message());
    }
    RefreshPage();
    if (m_amount->isVisible() && m_amount->isEnabled())
        m_amount->setFocus();
    else if (payMode == pmMemberCredit)
        m_member->setFocus();
}

void Tfm_BillMultiPayInput::TypeAmount(double amount)
{
    // A credit amount beyond the member's limit is refused by an error, said
    // as the pay bar says it; the line keeps what it settled.
    bool posted = false;
    try {
        const PayTyping typing = m_pay.TypeAmount(m_current, amount);
        posted = typing.posted;
        if (!typing.message.isEmpty())
            MessageService::warning(typing.message, MessageService::hintCaption(), this);
    } catch (const Exception &e) {
        fail(e.message());
    }
    // The box, refused while it has the focus, shows again what the line
    // settles and is selected for the next try.
    if (!posted && m_current < m_pay.lines().size()) {
        // Done here because RefreshPage leaves a focused box untouched. It must come before the
        // refresh, which does not restore the text in that case.
        m_amount->setText(inputMoney(m_pay.lines().at(m_current).cashMoney));
        m_amount->setModified(false);
        m_amount->selectAll();
    }
    RefreshPage();
}

// The current line must be complete first. While money is unpaid a new line is added and becomes
// current; at zero or below the dialog finishes.
void Tfm_BillMultiPayInput::AddOrFinish()
{
    if (!m_pay.lines().at(m_current).payComplete) {
        fail(QStringLiteral("当前结算项目尚未完成"));
        return;
    }
    if (m_pay.NonPayMoney() > 0) {
        m_current = m_pay.AddLine(0);
        m_mode->setCurrentIndex(-1);
        RefreshPage();
        m_mode->setFocus();
        return;
    }
    // Set before accept, because accept runs done, which would otherwise remove the added lines.
    m_completed = true;
    accept();
}

void Tfm_BillMultiPayInput::CancelCurrentLine()
{
    if (m_current == 0)
        return;
    m_pay.RemoveLine(m_current);
    m_current = int(m_pay.lines().size()) - 1;
    m_mode->setCurrentIndex(-1);
    RefreshPage();
}

// Does nothing without a card hook. A result of 0 or less leaves the line's card as it was, and an
// error from the model is shown before the page is redrawn.
void Tfm_BillMultiPayInput::SwipeCard()
{
    if (!m_hooks.swipeCard)
        return;
    const int card = m_hooks.swipeCard(1);
    if (card > 0) {
        try {
            m_pay.SetLineMoneyCard(m_current, card, true);
        } catch (const Exception &e) {
            fail(e.message());
        }
    }
    RefreshPage();
    m_add->setFocus();
}

bool Tfm_BillMultiPayInput::AskTakeBoundMember(QWidget *parent)
{
    return MessageService::question(QStringLiteral("直接选择帐单当前绑定卡的会员吗 ?"), MessageService::hintCaption(),
                                    MessageService::Buttons::YesNo, parent)
           == MessageService::Answer::Yes;
}

// Offers the member of the card bound to the bill first, and opens the member choice only if that
// is not taken. If neither gives a member, the line is left unchanged.
void Tfm_BillMultiPayInput::SelectMember()
{
    const PayTotals &t = m_pay.totals();
    const bool bound = t.boundMoneyCard > 0 || t.boundCountCard > 0 || t.boundPackageCard > 0;
    int member = 0;
    // Its own question when the frame hands none.
    const auto takeBound = [this] {
        return m_hooks.takeBoundMember ? m_hooks.takeBoundMember() : AskTakeBoundMember(this);
    };
    // The order matters: the question is asked only when a card is bound and its member is known.
    if (bound && m_pay.BoundMemberID() > 0 && takeBound())
        member = m_pay.BoundMemberID();
    try {
        // Inside the try so that an error raised by the member choice itself is also shown to the
        // cashier.
        if (member == 0 && m_hooks.selectCreditMember)
            member = m_hooks.selectCreditMember();
        if (member > 0)
            m_pay.SetLineCreditMember(m_current, member, true);
    } catch (const Exception &e) {
        fail(e.message());
    }
    RefreshPage();
    m_add->setFocus();
}

// Accepting, rejecting and closing the window all pass through here, which makes it the one place
// to undo the added lines.
void Tfm_BillMultiPayInput::done(int result)
{
    // Closed any way but finished: the lines added here go, the frame's
    // own first line stays.
    if (!m_readOnly && !m_completed)
        while (m_pay.lines().size() > 1)
            m_pay.RemoveLine(int(m_pay.lines().size()) - 1);
    QDialog::done(result);
}

// Enter posts an amount still marked as modified, then moves the focus back one field. The early
// return keeps QDialog from treating Enter as a press of its default button.
void Tfm_BillMultiPayInput::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *edit = qobject_cast<QLineEdit *>(focusWidget()); edit && edit->isModified())
            emit edit->editingFinished();
        focusPreviousChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Blocks until the dialog closes and returns nothing: the caller reads the outcome from the lines
// left in pay.
void Tfm_BillMultiPayInput::Execute(BillMultiPay &pay, bool readOnly, const PickList &modes, bool alipayWhole,
                                    bool weChatWhole, const Hooks &hooks, QWidget *parent)
{
    Tfm_BillMultiPayInput dialog(pay, readOnly, modes, alipayWhole, weChatWhole, hooks, parent);
    dialog.exec();
}

} // namespace quellix
