/*
 * Lets the user replace a card's points with a new value and passes the old and new values on to
 * be booked. EditCardCent runs the dialog and returns the value; btnOKClick raises it to the
 * lowest allowed, asks for confirmation and books it. The dialog is accepted only after the
 * booking reports success.
 */
#include "TfrmCentEdit.h"

#include "cards/CardCentEditing.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>

#include <algorithm>

namespace quellix {

namespace {
// Confirming 0 for a card with 50 points therefore sets 0.001.
constexpr double kLowestCent = 0.001;
} // namespace

TfrmCentEdit::TfrmCentEdit(TMemberController &controller, int cardId, const QString &cardNo, double current,
                           const QString &cardTypeName, const QString &memberName, QWidget *parent)
    : QDialog(parent), m_controller(controller), m_cardId(cardId), m_cardNo(cardNo), m_cardTypeName(cardTypeName),
      m_memberName(memberName), m_current(current)
{
    setObjectName(QStringLiteral("frmCentEdit"));
    setWindowTitle(QStringLiteral("修改积分"));
    auto *form = new QFormLayout(this);
    auto *shown = new QDoubleSpinBox(this);
    shown->setObjectName(QStringLiteral("edtCurrent"));
    shown->setRange(-1e9, 1e9);
    shown->setDecimals(2);
    shown->setValue(current);
    shown->setReadOnly(true);
    shown->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_new = new QDoubleSpinBox(this);
    m_new->setObjectName(QStringLiteral("edtNewCent"));
    // The box shows the current points as they are, 0 included; the lowest
    // points a change may set (0.001) is applied when it is confirmed.
    m_new->setRange(0, 1e9);
    // Two decimals would round 0.001 to 0. The precision is set before the value because the box
    // rounds what it is given.
    m_new->setDecimals(3);
    m_new->setValue(current);
    form->addRow(QStringLiteral("当前积分："), shown);
    form->addRow(QStringLiteral("修改当前积分："), m_new);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton *cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // OK runs the handler and does not accept by itself, so the dialog stays open unless the
    // change is booked.
    connect(ok, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    form->addRow(buttons);
}

void TfrmCentEdit::btnOKClick()
{
    // An unchanged value is not booked and the dialog stays open. This comes before the raise, so
    // a card at 0 left at 0 is not turned into 0.001.
    if (m_new->value() == m_current)
        return;
    const double value = std::max(m_new->value(), kLowestCent);
    // Written back so that the user sees the raised value while confirming, and EditCardCent later
    // reads the same one from the box.
    m_new->setValue(value);
    if (MessageService::question(CardCentEditing::ConfirmEditText(), MessageService::hintCaption(),
                                 MessageService::Buttons::OkCancel, this)
        != MessageService::Answer::Ok)
        return;
    try {
        // A false result keeps the dialog open. Only Exception is caught here; other types pass
        // through.
        if (CardCentEditing::EditCent(m_controller, m_cardId, m_cardNo, m_cardTypeName, m_memberName, m_current, value))
            accept();
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
    }
}

bool TfrmCentEdit::EditCardCent(TMemberController &controller, int cardId, const QString &cardNo, double current,
                                const QString &cardTypeName, const QString &memberName, double &newValue, QWidget *parent)
{
    TfrmCentEdit dialog(controller, cardId, cardNo, current, cardTypeName, memberName, parent);
    // On cancel newValue is left as the caller had it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    newValue = dialog.NewCent()->value();
    return true;
}

} // namespace quellix
