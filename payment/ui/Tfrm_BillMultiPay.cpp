/*
 * Shows the first pay line of a bill as a row of fields and buttons, and passes what the cashier
 * does on to the payment model. Each handler hands its input to the model, shows the text or
 * Exception it gets back, and calls RefreshLayout, which rebuilds the row from the model's lines
 * and totals. The row therefore keeps no payment figures of its own, only flags that tell typing
 * from refreshing. Dialogs are reached through hooks, which the constructor fills with the frame's
 * own and a caller may replace. Focus is moved after the refresh, because the target is judged by
 * what is then visible and enabled.
 */
#include "Tfrm_BillMultiPay.h"

#include "Tfm_BillMultiPayInput.h"
#include "Tfm_MemberCreditSelectMember.h"
#include "Tfm_RefreshCard.h"
#include "Tfm_TimeCardPayOperate.h"
#include "devices/Tdm_CardDevice.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "payment/BillMultiPay.h"
#include "payment/PayParams.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>

#include <utility>

namespace quellix {

namespace {

// One pointer shared by every frame and not owned here; it stays null until SetDefaultForms is
// called.
const PayFormServices *defaultForms = nullptr;

QString frameMoney(double value) { return QString::number(value, 'f', 2); }

void paintRed(QLabel *label, bool red) { label->setStyleSheet(red ? QStringLiteral("color: red;") : QString()); }

} // namespace

Tfrm_BillMultiPay::Tfrm_BillMultiPay(BillMultiPay &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    m_mode = new QComboBox;
    m_mode->setMinimumWidth(120);
    m_amountLabel = new QLabel(QStringLiteral("金额"));
    m_amount = new QLineEdit;
    m_amount->setMaximumWidth(100);
    m_secondLabel = new QLabel;
    m_secondValue = new QLabel;
    m_cardButton = new QPushButton(QStringLiteral("当前未绑定会员卡 现在刷卡"));
    m_memberButton = new QPushButton(QStringLiteral("选择会员"));
    m_timeCardButton = new QPushButton(QStringLiteral("计次设置"));
    m_timesLabel = new QLabel(QStringLiteral("结算次数"));
    m_times = new QSpinBox;
    // The spin box clamps to this range, so a negative count can be neither typed nor set.
    m_times->setRange(0, 100000);
    m_timesLeftLabel = new QLabel(QStringLiteral("支后剩余次数"));
    m_timesLeftValue = new QLabel;
    m_timesUnpaidLabel = new QLabel(QStringLiteral("当前未结算次数"));
    m_timesUnpaidValue = new QLabel;
    m_otherLabel = new QLabel(QStringLiteral("其他方式结算金额"));
    m_otherValue = new QLabel;
    m_unpaidLabel = new QLabel(QStringLiteral("当前未结算金额"));
    m_unpaidValue = new QLabel;
    m_otherButton = new QPushButton(QStringLiteral("其他方式"));
    m_resetButton = new QPushButton(QStringLiteral("初始结算"));
    m_rateButton = new QPushButton(QStringLiteral("计算提成系数"));
    m_storedLabel = new QLabel(QStringLiteral("结算总额"));
    m_storedValue = new QLabel;
    m_bandLabel = new QLabel(QStringLiteral("绑定卡卡金余额"));
    m_bandValue = new QLabel;
    // The order of this list is the order on screen, left to right. The widgets were created
    // without a parent; adding them to the layout installed on this frame makes the frame their
    // owner.
    for (QWidget *w : std::initializer_list<QWidget *>{
             m_mode, m_amountLabel, m_amount, m_secondLabel, m_secondValue, m_cardButton, m_memberButton,
             m_timeCardButton, m_timesLabel, m_times, m_timesLeftLabel, m_timesLeftValue, m_timesUnpaidLabel,
             m_timesUnpaidValue, m_otherLabel, m_otherValue, m_unpaidLabel, m_unpaidValue, m_storedLabel,
             m_storedValue, m_bandLabel, m_bandValue, m_otherButton, m_resetButton, m_rateButton})
        row->addWidget(w);
    row->addStretch();

    // The card for a line comes from the card dialog over the model's own
    // look-ups unless the cashier hands another.
    OnSwipeCard = [this](int cardKind) {
        return Tfm_RefreshCard::Execute(cardKind, m_model.CardLookUp(), Tdm_CardDevice::Instance(), this);
    };
    // This hook and the one for the bound member are also copied into the pay-line dialog by
    // openPayLines, so a replacement put here takes effect in both places.
    OnSelectCreditMember = [this] { return selectCreditMember(); };
    OnTakeBoundMember = [this] { return Tfm_BillMultiPayInput::AskTakeBoundMember(this); };
    // A stored bill's lines are only shown.
    OnOpenPayLines = [this](bool readOnly) { openPayLines(readOnly || m_model.IsStoredBillView()); };
    OnTimeCardPay = [this] { timeCardPay(); };
    connect(m_mode, &QComboBox::activated, this, &Tfrm_BillMultiPay::ComboChosen);
    connect(m_amount, &QLineEdit::editingFinished, this, &Tfrm_BillMultiPay::AmountTyped);
    // A change only raises the flag; the model hears of it when editing finishes and TimesTyped
    // runs. Values set by RefreshLayout must therefore be set with signals blocked, or they would
    // count as typed.
    connect(m_times, &QSpinBox::valueChanged, this, [this] { m_timesTyped = true; });
    connect(m_times, &QSpinBox::editingFinished, this, &Tfrm_BillMultiPay::TimesTyped);
    connect(m_cardButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_RefreshCardClick);
    connect(m_memberButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_SelectMemberClick);
    connect(m_timeCardButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_TimeCardPayClick);
    connect(m_otherButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_OtherPayModeClick);
    connect(m_resetButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_InitClick);
    connect(m_rateButton, &QPushButton::clicked, this, &Tfrm_BillMultiPay::Btn_CalcRealMoneyClick);
    // Gives the widgets their first visibility and fills the combo from the model as it stands
    // now.
    RefreshLayout();
}

// Keeps the pointer without copying, so the object must outlive every frame that may open the
// member choice.
void Tfrm_BillMultiPay::SetDefaultForms(const PayFormServices *forms) { defaultForms = forms; }

Tfrm_BillMultiPay::~Tfrm_BillMultiPay()
{
    // A frame going while shown is hidden here, while all of it lives: the
    // focus leaving its field runs that field's slot, which reaches the
    // members; QWidget's own hiding comes after they are gone.
    hide();
}

// An empty message means the model accepted the request, so callers can pass its answer straight
// in without testing it.
void Tfrm_BillMultiPay::showError(const QString &message)
{
    if (!message.isEmpty())
        MessageService::error(message, QString(), this);
}

// Wraps model work that may throw: an Exception becomes an error box, and the layout is refreshed
// either way, so the row shows the model's state even after work that stopped halfway.
void Tfrm_BillMultiPay::run(const std::function<void()> &work)
{
    try {
        work();
    } catch (const Exception &e) {
        showError(e.message());
    }
    RefreshLayout();
}

// Gives the mode held by the combo's current entry, or 0 when no entry is selected. RefreshLayout
// picks its branch by this value, so 0 leaves out both the amount fields and the count fields.
int Tfrm_BillMultiPay::chosenMode() const
{
    return m_mode->currentIndex() >= 0 ? m_mode->currentData().toInt() : 0;
}

void Tfrm_BillMultiPay::fillCombo()
{
    // While this is set ComboChosen does nothing, so rebuilding the list can't be taken for a
    // choice by the cashier.
    m_filling = true;
    m_mode->clear();
    for (const PickItem &item : m_model.PayModeChoices())
        m_mode->addItem(item.text, item.id);
    const int current = m_model.lines().isEmpty() ? 0 : m_model.lines().first().payMode;
    // The first line's mode is looked up again after each rebuild. If the model doesn't offer that
    // mode, findData gives -1, the combo shows no selection and chosenMode returns 0.
    m_mode->setCurrentIndex(m_mode->findData(current));
    m_filling = false;
}

void Tfrm_BillMultiPay::LoadBill(int billId)
{
    run([&] { m_model.LoadBill(billId); });
}

// A mode set from code rather than from the combo: unlike ComboChosen it leaves the focus where it
// is, and it does nothing for a stored bill.
void Tfrm_BillMultiPay::SelectPayMode(int payMode)
{
    if (m_model.IsStoredBillView())
        return;
    showError(m_model.SelectPayMode(payMode));
    RefreshLayout();
}

void Tfrm_BillMultiPay::ComboChosen(int index)
{
    if (m_filling || index < 0)
        return;
    showError(m_model.ChoosePayMode(m_mode->itemData(index).toInt()));
    RefreshLayout();
    focusLine(true);
}

void Tfrm_BillMultiPay::AmountTyped()
{
    // isModified is true only after the user has edited the text, since setText clears it. Leaving
    // the field untouched therefore posts nothing.
    if (m_model.lines().isEmpty() || m_model.IsStoredBillView() || !m_amount->isModified())
        return;
    // Cleared before the model is called: a message box opened below takes the focus from the
    // field and can end its editing a second time, which then stops at the check above.
    m_amount->setModified(false);
    // A credit amount beyond the member's limit is refused by an error: the
    // box still goes back to what the line settles.
    run([&] {
        const PayTyping typing = m_model.TypeAmount(0, m_amount->text().toDouble());
        if (!typing.message.isEmpty())
            MessageService::warning(typing.message, MessageService::hintCaption(), this);
        // Fetched after TypeAmount, so the received cash and the change reported below are those
        // of the line as posted, not as it was before.
        const PayLine &line = m_model.lines().first();
        if (typing.posted && line.payMode == pmCash && OnCashReceived)
            OnCashReceived(line.cashMoney, BillMultiPay::CashBackMoney(line));
    });
}

void Tfrm_BillMultiPay::TimesTyped()
{
    // The field left as it was shown (passed by Tab, or hidden or disabled
    // under the focus) has nothing to say.
    if (!std::exchange(m_timesTyped, false) || m_model.lines().isEmpty() || m_model.IsStoredBillView())
        return;
    const PayTyping typing = m_model.TypeTimes(0, m_times->value());
    if (!typing.message.isEmpty())
        MessageService::warning(typing.message, MessageService::hintCaption(), this);
    RefreshLayout();
}

void Tfrm_BillMultiPay::Btn_RefreshCardClick()
{
    if (!OnSwipeCard || m_model.lines().isEmpty())
        return;
    // The first line's mode decides which kind of card is asked for: money card and points ask for
    // kind 1, any other mode for kind 2. A result of 0 or less leaves the line unchanged.
    const int mode = m_model.lines().first().payMode;
    const int card = OnSwipeCard(mode == pmMoneyCard || mode == pmPoints ? 1 : 2);
    if (card > 0)
        run([&] { m_model.SetLineMoneyCard(0, card, true); });
}

void Tfrm_BillMultiPay::Btn_SelectMemberClick()
{
    int member = 0;
    run([&] {
        // With a bound card that has a member, the cashier is first asked whether to take that
        // member. A refusal falls through to the member choice, and a result of 0 from there
        // leaves the line as it was.
        if (m_model.HasBoundCard() && m_model.BoundMemberID() > 0 && OnTakeBoundMember && OnTakeBoundMember())
            member = m_model.BoundMemberID();
        else if (OnSelectCreditMember)
            member = OnSelectCreditMember();
        if (member > 0)
            m_model.SetLineCreditMember(0, member, true);
    });
}

int Tfrm_BillMultiPay::selectCreditMember()
{
    // Until SetDefaultForms has supplied the services this throws instead of opening the dialog,
    // so a caller has to be ready for an exception. Btn_SelectMemberClick calls it inside run.
    if (!defaultForms)
        throw NotYetProvided();
    return Tfm_MemberCreditSelectMember::Execute(*defaultForms, this);
}

void Tfrm_BillMultiPay::Btn_OtherPayModeClick()
{
    m_otherButton->setEnabled(false);
    // While the dialog works on the same model, RefreshLayout and focusLine return at once. The
    // flag has to be cleared before the refresh at the end, which would otherwise do nothing and
    // leave the button disabled.
    m_dialogOpen = true;
    try {
        if (OnOpenPayLines)
            OnOpenPayLines(m_model.IsFullyPaid());
    } catch (const Exception &e) {
        showError(e.message());
    }
    m_dialogOpen = false;
    RefreshLayout();
}

void Tfrm_BillMultiPay::openPayLines(bool readOnly)
{
    // The further lines take any mode but the count modes, and not the
    // first line's own cash or points again.
    const int first = m_model.lines().isEmpty() ? 0 : m_model.lines().first().payMode;
    PickList modes;
    for (const PickItem &item : m_model.PayModeList()) {
        if (item.id == pmOldCountCard || item.id == pmCountSettle || (item.id == pmCash && first == pmCash)
            || (item.id == pmPoints && first == pmPoints))
            continue;
        // The money card entry is given another caption when the model has an available card; its
        // id stays the same, so the choice means the same mode.
        modes.append(item.id == pmMoneyCard && m_model.HasAvailableCard() ? QStringLiteral("卡金账户") : item.text,
                     item.id);
    }
    Tfm_BillMultiPayInput::Hooks hooks{OnSwipeCard.function(), OnSelectCreditMember.function(),
                                      OnTakeBoundMember.function()};
    Tfm_BillMultiPayInput::Execute(m_model, readOnly, modes, m_model.settings().alipayWhole,
                                   m_model.settings().weChatWhole, hooks, this);
}

void Tfrm_BillMultiPay::Btn_InitClick()
{
    // Chooses the mode already in the combo again, passing false where ComboChosen relies on the
    // default argument. Without a selection the model is given mode 0.
    showError(m_model.ChoosePayMode(chosenMode(), false));
    RefreshLayout();
    focusLine(true);
}

void Tfrm_BillMultiPay::Btn_CalcRealMoneyClick()
{
    run([&] {
        m_model.CalcRealMoney();
    });
}

void Tfrm_BillMultiPay::Btn_TimeCardPayClick()
{
    run([&] {
        // The setting decides which hook serves the button: the new style opens the choice of card
        // items, the old style the count dialog. An unfilled hook makes the click do nothing but
        // refresh.
        if (m_model.settings().newStyle) {
            if (OnSpecifyCardItems)
                OnSpecifyCardItems();
        } else if (OnTimeCardPay) {
            OnTimeCardPay();
        }
    });
}

void Tfrm_BillMultiPay::timeCardPay()
{
    // Items are loaded only when the model holds none, so opening the dialog again works on the
    // list already there.
    if (m_model.payableItems().isEmpty())
        m_model.LoadPayableItems();
    if (Tfm_TimeCardPayOperate::Execute(m_model.totals().boundPackageCard, m_model, 0, m_model.CardLookUp(), this))
        m_model.TakePayableItems(0);
}

void Tfrm_BillMultiPay::RefreshLayout()
{
    if (m_dialogOpen)
        return;
    // Must name every widget that can be added to the shown set below, because only widgets in
    // this list have their visibility updated.
    const QList<QWidget *> all{m_mode, m_amountLabel, m_amount, m_secondLabel, m_secondValue, m_cardButton,
                               m_memberButton, m_timeCardButton, m_timesLabel, m_times, m_timesLeftLabel,
                               m_timesLeftValue, m_timesUnpaidLabel, m_timesUnpaidValue, m_otherLabel, m_otherValue,
                               m_unpaidLabel, m_unpaidValue, m_otherButton, m_resetButton, m_rateButton,
                               m_storedLabel, m_storedValue, m_bandLabel, m_bandValue};
    // Each widget takes its visibility once, at the end: hiding the field
    // that has the focus on the way would move the focus on and end its
    // editing, which would then count as typed.
    QSet<QWidget *> shown;
    // Runs at every return below, including the early ones, so a branch only has to add what it
    // wants seen. It refers to both collections and must stay declared after them, so that it runs
    // before they are destroyed. With no pay line the set is still empty and the whole row is
    // hidden.
    const auto settle = qScopeGuard([&] {
        for (QWidget *w : all)
            w->setVisible(shown.contains(w));
    });
    fillCombo();
    const BillMultiPay &pay = m_model;
    if (pay.lines().isEmpty())
        return;
    const PayLine &line = pay.lines().first();
    const PayTotals &t = pay.totals();

    // A stored bill is for viewing: the mode combo and amount field stay hidden. An old count card
    // line shows its counts only; other modes show the total paid and the button to the details,
    // plus the card balance for a money card.
    if (pay.IsStoredBillView()) {
        if (line.payMode == pmOldCountCard) {
            shown << m_timesLabel << m_times;
            // Keeps this setValue from raising m_timesTyped through valueChanged.
            const QSignalBlocker quiet(m_times);
            m_times->setValue(line.payTimeOld);
            m_times->setEnabled(false);
            m_timesLeftLabel->setText(QStringLiteral("绑定卡剩余次数"));
            shown << m_timesLeftLabel;
            m_timesLeftValue->setText(QString::number(pay.BandCardTime()));
            shown << m_timesLeftValue;
            return;
        }
        shown << m_storedLabel;
        m_storedValue->setText(frameMoney(pay.PaidMoney()));
        shown << m_storedValue;
        m_otherButton->setText(QStringLiteral("结算明细"));
        m_otherButton->setEnabled(!pay.lines().isEmpty());
        shown << m_otherButton;
        if (line.payMode == pmMoneyCard) {
            shown << m_bandLabel;
            m_bandValue->setText(frameMoney(t.bandCardMoney));
            shown << m_bandValue;
        }
        return;
    }

    // True when money, old-style counts or item counts are due, or when some items are already
    // paid. Paid items count too, so a bill with nothing left to charge for but items settled is
    // still treated as one with a payment.
    const bool somethingDue = t.shouldPayMoney > 0 || t.shouldPayTimeOld > 0 || t.shouldItemTimePayItems > 0
                              || !pay.paidItems().isEmpty();
    const bool fullyPaid = pay.IsFullyPaid();
    // A lone cash line without change stays open to correction even when the bill is fully paid.
    // For example, a fully paid bill whose cash line gives back 0.00 keeps its combo and amount
    // enabled, while one giving back 50.00 has them locked.
    const bool singleCashNoChange = pay.lines().size() == 1 && line.payMode == pmCash
                                    && BillMultiPay::CashBackMoney(line) == 0;
    const bool editable = somethingDue && !fullyPaid;
    const int mode = chosenMode();
    shown << m_mode;
    // In the new style the mode is also locked once items are paid, whatever is still open.
    m_mode->setEnabled(somethingDue && (!fullyPaid || singleCashNoChange)
                       && !(pay.settings().newStyle && !pay.paidItems().isEmpty()));

    if (mode != 0 && mode != pmOldCountCard) {
        m_amountLabel->setText(QStringLiteral("金额"));
        shown << m_amountLabel << m_amount;
        // Text is left alone while the field has the focus, so a refresh in the middle of typing
        // doesn't overwrite it.
        if (!m_amount->hasFocus())
            m_amount->setText(frameMoney(line.cashMoney));
        // Cash follows the same exception as the combo; the other modes are locked as soon as the
        // bill is fully paid, and some of the branches below narrow this further.
        m_amount->setEnabled(mode == pmCash ? somethingDue && (!fullyPaid || singleCashNoChange) : editable);
        const bool cardShown = line.moneyCardID > 0 || line.availableCardID > 0 || pay.HasBoundCard();
        const auto second = [this, &shown](const QString &label, double value, bool red) {
            m_secondLabel->setText(label);
            shown << m_secondLabel;
            m_secondValue->setText(frameMoney(value));
            paintRed(m_secondValue, red);
            shown << m_secondValue;
        };
        if (mode == pmCash) {
            const double change = BillMultiPay::CashBackMoney(line);
            second(QStringLiteral("找补金额"), change, change > 0);
        } else if (mode == pmMoneyCard || mode == pmPoints) {
            // With no card known, there is nothing to settle against yet, so the swipe button
            // takes the place of the amount field. focusLine relies on this when it picks its
            // target.
            if (!cardShown) {
                shown.remove(m_amountLabel);
                shown.remove(m_amount);
                shown << m_cardButton;
                m_cardButton->setEnabled(editable);
            } else if (mode == pmMoneyCard) {
                // The balance is worked out for display: a card with 200.00 and a line of 80.00
                // shows 120.00.
                second(QStringLiteral("结后余额"), line.cardSurplusMoney - line.payMoney, false);
            } else {
                // The rate is the money value of one point. Money is divided by it to get points,
                // and what remains is multiplied back: 100 points at 0.5 with 20.00 paid leave 100
                // - 40 = 60 points, shown as 30.00. A rate of 0 or less is taken as 1, which also
                // avoids dividing by zero.
                const double rate = t.centRate > 0 ? t.centRate : 1;
                second(QStringLiteral("支后积分折算余额"),
                       BillMultiPay::TruncMoney((line.centSurplus - line.payMoney / rate) * rate), false);
            }
        } else if (mode == pmCoupon || mode == pmPresentMoney
                   || (payparam::isExtraMode(mode) && pay.IsBeforeDiscountPayMode(mode))) {
            second(QStringLiteral("冲抵"), line.payMoney, false);
        } else if (mode == pmCountSettle) {
            m_amountLabel->setText(QStringLiteral("结算金额"));
            // Replaces the cash figure set above with the settled amount, and the field is locked,
            // because this mode is settled through the button beside it and not by typing.
            m_amount->setText(frameMoney(line.payMoney));
            m_amount->setEnabled(false);
            m_timeCardButton->setText(pay.settings().newStyle ? QStringLiteral("指定项目设定")
                                                              : QStringLiteral("计次设置"));
            shown << m_timeCardButton;
            // The old style allows the dialog only while the first line isn't complete and no
            // further line exists; the new style leaves the button enabled at all times.
            m_timeCardButton->setEnabled(pay.settings().newStyle ? true
                                                                 : !line.payComplete && pay.lines().size() <= 1);
        } else if (mode == pmMemberCredit) {
            const bool hasMember = line.creditMemberID != 0;
            m_memberButton->setText(hasMember ? QStringLiteral("重新选择会员") : QStringLiteral("选择会员"));
            m_memberButton->setStyleSheet(hasMember ? QStringLiteral("color: green;") : QStringLiteral("color: red;"));
            shown << m_memberButton;
            m_memberButton->setEnabled(editable);
            // Credit needs someone to owe it, so the amount stays locked until the line has a
            // member.
            m_amount->setEnabled(editable && hasMember);
        }
    } else if (mode == pmOldCountCard) {
        shown << m_timesLabel << m_times;
        // As with the amount, a focused field keeps what is being typed. The blocked signals keep
        // the shown value from passing as the cashier's input.
        if (!m_times->hasFocus()) {
            const QSignalBlocker quiet(m_times);
            m_times->setValue(line.payTimeOld);
        }
        m_times->setEnabled(editable);
        m_timesLeftLabel->setText(QStringLiteral("支后剩余次数"));
        shown << m_timesLeftLabel;
        // Settled counts are subtracted only once the line is complete: with 10 on the card and 3
        // on the line, 10 is shown before and 7 after.
        m_timesLeftValue->setText(QString::number(line.payComplete ? line.cardSurplusTime - line.payTimeOld
                                                                   : line.cardSurplusTime));
        shown << m_timesLeftValue << m_timesUnpaidLabel;
        m_timesUnpaidValue->setText(QString::number(pay.NonPayTimeOld()));
        paintRed(m_timesUnpaidValue, pay.NonPayTimeOld() > 0);
        shown << m_timesUnpaidValue;
    }

    if (pay.lines().size() > 1) {
        shown << m_otherLabel;
        m_otherValue->setText(frameMoney(pay.OtherPayMoney()));
        shown << m_otherValue;
    }
    // Hidden only when something was due and all of it is paid; a bill with nothing due still
    // shows the figure.
    if (!somethingDue || !fullyPaid) {
        shown << m_unpaidLabel;
        m_unpaidValue->setText(frameMoney(pay.NonPayMoney()));
        paintRed(m_unpaidValue, pay.NonPayMoney() > 0);
        shown << m_unpaidValue;
    }
    // Offers further lines once the first one is complete but doesn't cover the bill. With several
    // lines the button stays visible after full payment and is captioned as the details. It can be
    // clicked only while the first line is complete.
    if (pay.lines().size() > 1 || (!fullyPaid && line.payComplete)) {
        m_otherButton->setText(fullyPaid ? QStringLiteral("结算明细") : QStringLiteral("其他方式"));
        m_otherButton->setEnabled(line.payComplete);
        shown << m_otherButton;
    }
    if (somethingDue && fullyPaid)
        shown << m_resetButton << m_rateButton;
}

// Must follow RefreshLayout, since a target that is hidden or disabled is passed over and the
// focus then stays put. The mode comes from the model's first line, not from the combo, so a
// choice the model refused doesn't steer the focus.
void Tfrm_BillMultiPay::focusLine(bool cashierChoice)
{
    if (!cashierChoice || m_dialogOpen || m_model.lines().isEmpty())
        return;
    const PayLine &line = m_model.lines().first();
    QWidget *target = nullptr;
    switch (line.payMode) {
    case pmOldCountCard:
        target = m_times;
        break;
    case pmCountSettle:
        target = m_timeCardButton;
        break;
    case pmMemberCredit:
        target = m_memberButton;
        break;
    case pmMoneyCard:
    case pmPoints:
        // Before a card is known the swipe button is on screen and gets the focus; afterwards the
        // amount does.
        target = m_cardButton->isVisible() ? static_cast<QWidget *>(m_cardButton) : m_amount;
        break;
    default:
        target = m_amount;
    }
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus();
}

void Tfrm_BillMultiPay::RefocusPayLine() { focusLine(true); }

void Tfrm_BillMultiPay::FocusPayInput() { focusLine(true); }

// Tells whether an amount can be typed right now for cash, bank card or an extra mode. It reads
// the widgets' state, so it reflects the last RefreshLayout and is false while the frame itself
// isn't shown.
bool Tfrm_BillMultiPay::CanInputPayMoney() const
{
    if (m_model.lines().isEmpty())
        return false;
    const int mode = m_model.lines().first().payMode;
    return (mode == pmCash || mode == pmBankCard || payparam::isExtraMode(mode)) && m_amount->isVisible()
           && m_amount->isEnabled();
}

} // namespace quellix
