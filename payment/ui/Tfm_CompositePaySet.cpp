/*
 * Splits one amount due over several pay modes, reading and writing the split as a parameter
 * string with a PayMoney entry and one PayMode_ entry for each mode used. m_amounts holds the
 * split and the fields only display it: a finished edit goes through amountEdited to SetAmount,
 * which stores the amount or puts the old one back. Confirm closes the dialog only when nothing is
 * left unpaid, and Execute then replaces the caller's string with Result.
 */
#include "Tfm_CompositePaySet.h"

#include "core/gui/MessageService.h"
#include "core/tools/Tvx_StrTools.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The fixed order of the entries in the pay-mode set.
const QList<int> &compositeOrder()
{
    // The constructor reads and Result writes only the modes listed here, so an entry for another
    // mode is lost when the string is written again.
    static const QList<int> order{1, 5, 6, 8, 10, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30};
    return order;
}

// The two fixed decimals ensure that only zeros after the point are cut: 12.50 gives "12.5",
// 100.00 gives "100" and 0.00 gives "0".
QString compositeAmountText(double value) { return QString::number(value, 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$"))); }

} // namespace

Tfm_CompositePaySet::Tfm_CompositePaySet(const QString &payModeSet, const QList<int> &modes, bool singleModeAllowed,
                                         bool offer22, bool offer23, const QHash<int, QString> &extraNames,
                                         QWidget *parent)
    : QDialog(parent), m_singleAllowed(singleModeAllowed)
{
    setWindowTitle(QStringLiteral("混合结算设置"));
    m_payMoney = Tvx_StrTools::GetParamValue(payModeSet, QStringLiteral("PayMoney")).toDouble();
    for (int mode : compositeOrder()) {
        const double amount = Tvx_StrTools::GetParamValue(payModeSet, QStringLiteral("PayMode_%1").arg(mode)).toDouble();
        // An amount is kept even if its mode gets no row below; it still counts as paid and is
        // written back.
        if (amount != 0)
            m_amounts[mode] = amount;
    }

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_due = new QLabel;
    m_unpaid = new QLabel;
    form->addRow(QStringLiteral("应付金额"), m_due);
    form->addRow(QStringLiteral("未付金额"), m_unpaid);
    const auto addRow = [&](int mode, const QString &caption) {
        auto *edit = new QLineEdit(compositeAmountText(m_amounts.value(mode)));
        m_rows.insert(mode, edit);
        form->addRow(caption, edit);
        // The mode is captured by value because the slot outlives this helper and its argument.
        connect(edit, &QLineEdit::editingFinished, this, [this, mode] { amountEdited(mode); });
    };
    const QList<QPair<int, QString>> fixedRows{{1, QStringLiteral("现  金")}, {6, QStringLiteral("银行卡")},
                                               {10, QStringLiteral("挂  账")}, {5, QStringLiteral("优惠券")},
                                               {8, QStringLiteral("免  单")}};
    for (const auto &[mode, caption] : fixedRows)
        if (modes.contains(mode))
            addRow(mode, caption);
    // Every offered extra mode gets its row, whatever its slot: the writers
    // read all of 21 to 30.
    for (int mode : modes) {
        // Modes 22 and 23 need their own permission besides being in the list. A mode without an
        // entry in extraNames gets an empty caption.
        if (mode < 21 || mode > 30 || (mode == 22 && !offer22) || (mode == 23 && !offer23))
            continue;
        addRow(mode, extraNames.value(mode));
    }
    layout->addLayout(form);
    auto *buttons = new QDialogButtonBox;
    QPushButton *ok = buttons->addButton(QStringLiteral("确定 F2"), QDialogButtonBox::AcceptRole);
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消 Esc"), QDialogButtonBox::RejectRole);
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    refresh();
    adjustSize();
}

Tfm_CompositePaySet::~Tfm_CompositePaySet()
{
    // Closed while shown, the window is hidden here, while all of it lives:
    // the focus leaving a field runs that field's slot, which reaches the
    // members; QDialog's and QWidget's own hiding comes after they are gone.
    hide();
}

// Anything below half a cent counts as zero. With 0.3 due and 0.1 and 0.2 paid, the sum in doubles
// is slightly above 0.3; without the tolerance SetAmount would refuse the second amount as too
// much.
double Tfm_CompositePaySet::NonPayMoney() const
{
    double paid = 0;
    for (double amount : m_amounts)
        paid += amount;
    const double rest = m_payMoney - paid;
    return qAbs(rest) < 0.005 ? 0 : rest;
}

void Tfm_CompositePaySet::refresh()
{
    m_due->setText(compositeAmountText(m_payMoney));
    m_unpaid->setText(compositeAmountText(NonPayMoney()));
}

// The amount is stored first, so that NonPayMoney can judge the whole split, and taken back if it
// goes too far. With 100 due and 60 in cash, entering 50 for the card leaves -10, so the card
// returns to its old amount.
QString Tfm_CompositePaySet::SetAmount(int mode, double amount)
{
    QString refused;
    const double old = m_amounts.value(mode);
    if (amount < 0) {
        refused = QStringLiteral("支付金额不得小于0");
    } else {
        m_amounts[mode] = amount;
        if (NonPayMoney() < 0) {
            m_amounts[mode] = old;
            refused = QStringLiteral("当前设置的结算金额已经大于应付金额");
        }
    }
    // The field is rewritten before the warning appears. setText also clears the modified flag, so
    // the focus moving to the message does not submit the refused text again.
    if (QLineEdit *edit = m_rows.value(mode))
        edit->setText(compositeAmountText(m_amounts.value(mode)));
    refresh();
    if (!refused.isEmpty())
        MessageService::warning(refused, MessageService::hintCaption(), this);
    return refused;
}

void Tfm_CompositePaySet::amountEdited(int mode)
{
    QLineEdit *edit = m_rows.value(mode);
    // editingFinished comes on Enter and again when the focus leaves, and keyPressEvent calls this
    // too. The modified flag lets each typed text through once.
    if (edit && edit->isModified()) {
        edit->setModified(false);
        SetAmount(mode, edit->text().toDouble());
    }
}

QString Tfm_CompositePaySet::Confirm()
{
    QString refused;
    const double rest = NonPayMoney();
    const auto used = std::count_if(m_amounts.begin(), m_amounts.end(), [](double a) { return a > 0; });
    // The rest can be negative although SetAmount prevents it, because the amounts loaded from the
    // string are not checked on opening.
    if (rest > 0)
        refused = QStringLiteral("尚有未指定结算方式的未结算金额");
    else if (rest < 0)
        refused = QStringLiteral("指定结算的金额不得大于应结算金额");
    else if (!m_singleAllowed && used == 1)
        refused = QStringLiteral("如果仅使用一种结算方式，请不要使用混合方式结算");
    if (!refused.isEmpty()) {
        MessageService::warning(refused, MessageService::hintCaption(), this);
        return refused;
    }
    accept();
    return QString();
}

// Fifteen significant digits keep more than the two decimals on display, yet drop the noise of
// binary fractions. Modes at zero are left out.
QString Tfm_CompositePaySet::Result() const
{
    QString result;
    Tvx_StrTools::SetParamValue(result, QStringLiteral("PayMoney"), QString::number(m_payMoney, 'g', 15));
    for (int mode : compositeOrder())
        if (m_amounts.value(mode) > 0)
            Tvx_StrTools::SetParamValue(result, QStringLiteral("PayMode_%1").arg(mode),
                                        QString::number(m_amounts.value(mode), 'g', 15));
    return result;
}

void Tfm_CompositePaySet::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        Confirm();
        return;
    case Qt::Key_Up:
        focusPreviousChild();
        return;
    case Qt::Key_Down:
        focusNextChild();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field being typed in must be taken before the rest is tested. A focused field that
        // is not in m_rows gives mode 0, for which amountEdited finds no field and does nothing.
        if (auto *edit = qobject_cast<QLineEdit *>(focusWidget()))
            amountEdited(m_rows.key(edit, 0));
        // With 100 due, Enter after 60 moves on to the next field, and Enter after a further 40
        // confirms.
        if (NonPayMoney() == 0)
            Confirm();
        else
            focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

bool Tfm_CompositePaySet::Execute(QString &payModeSet, const QList<int> &modes, bool singleModeAllowed, bool offer22,
                                  bool offer23, const QHash<int, QString> &extraNames, QWidget *parent)
{
    Tfm_CompositePaySet dialog(payModeSet, modes, singleModeAllowed, offer22, offer23, extraNames, parent);
    // On cancel the caller's string is left untouched.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    payModeSet = dialog.Result();
    return true;
}

} // namespace quellix
