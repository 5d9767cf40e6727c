/*
 * Lets a card's password be changed with the old password or with the protection code, and lets
 * that code be set. The handlers read the edits, call the CardPasswordChange object and give its
 * Outcome to showOutcome, which refreshes the state line, shows the message and moves the focus.
 * eventFilter makes the arrow keys and Enter walk through the edits, checking the card on the way.
 * The dialog works with the member module's second card table, which it empties when it opens and
 * when it closes.
 */
#include "TfrmMemberCardPSW_WS.h"

#include "cards/ICardManageContext.h"
#include "TfrmInputMemberCardSafe.h"

#include "core/gui/MessageService.h"
#include "members/TDM_Member.h"
#include "members/ui/TfrmMemberCardPSWSafe.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardPSW_WS::TfrmMemberCardPSW_WS(const CardOperationServices &services, const QString &cardNo,
                                           QWidget *parent)
    : QDialog(parent), m_s(services),
      m_rules(std::make_unique<CardPasswordChange>(services.manage.member,
                                                   services.manage.context))
{
    setWindowTitle(QStringLiteral("会员卡密码修改"));
    // The second card table belongs to whoever opened last: start and end empty.
    if (m_s.manage.member.dxMD_MemberCard2.isActive())
        m_s.manage.member.dxMD_MemberCard2.emptyTable();
    // The default opens the real input dialog. It is a replaceable function, so a caller can
    // supply another source before btnForgotClick runs. It captures this and must not be called
    // after the dialog is gone.
    AskSafeKey = [this](QString &code) { return TfrmInputMemberCardSafe::Execute(code, this); };

    // Makes a masked edit; the old password, the new one and its repetition all come from here.
    const auto secret = [this] {
        auto *e = new QLineEdit(this);
        e->setEchoMode(QLineEdit::Password);
        return e;
    };
    DBEh_OldCardNO = new QLineEdit(this);
    DBEh_OldCardNO->setObjectName(QStringLiteral("DBEh_OldCardNO"));
    DBEh_OldPsw = secret();
    DBEh_OldPsw->setObjectName(QStringLiteral("DBEh_OldPsw"));
    DBEh_NewPSW = secret();
    DBEh_NewPSW->setObjectName(QStringLiteral("DBEh_NewPSW"));
    DBEh_NewRePSW = secret();
    DBEh_NewRePSW->setObjectName(QStringLiteral("DBEh_NewRePSW"));
    m_check = new QPushButton(QStringLiteral("检查"), this);
    // Enter serves to walk through the edits, so no button in this dialog may become the automatic
    // default and be pressed by it.
    m_check->setAutoDefault(false);
    m_state = new QLabel(this);
    m_state->setMinimumWidth(160);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("会员卡号"), this), 0, 0);
    grid->addWidget(DBEh_OldCardNO, 0, 1);
    grid->addWidget(m_check, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("密　　码"), this), 1, 0);
    grid->addWidget(DBEh_OldPsw, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("新密码"), this), 2, 0);
    grid->addWidget(DBEh_NewPSW, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("确认密码"), this), 3, 0);
    grid->addWidget(DBEh_NewRePSW, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("状态："), this), 4, 0);
    grid->addWidget(m_state, 4, 1, 1, 2);
    // The settings pointer may be null, which counts as having no initial password. The hint row
    // is then left out.
    const QString initial = m_s.settings ? m_s.settings->DefaultCardPassword() : QString();
    if (!initial.isEmpty())
        grid->addWidget(new QLabel(QStringLiteral("会员卡初始密码为 ") + initial, this), 5, 0, 1, 3);

    m_forgot = new QPushButton(QStringLiteral("忘记密码"), this);
    m_safeKey = new QPushButton(QStringLiteral("设置会员卡密码保护"), this);
    m_ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    m_cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    for (QPushButton *b : {m_forgot, m_safeKey, m_ok, m_cancel})
        b->setAutoDefault(false);
    // Without settings, or with the protection switched off there, both protection-code buttons
    // stay hidden.
    const bool safe = m_s.settings && m_s.settings->NeedPSWSafe();
    m_forgot->setVisible(safe);
    m_safeKey->setVisible(safe);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_forgot);
    buttons->addWidget(m_safeKey);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // The filter is installed on the four edits only; other widgets keep their normal keys.
    for (QLineEdit *e : {DBEh_OldCardNO, DBEh_OldPsw, DBEh_NewPSW, DBEh_NewRePSW})
        e->installEventFilter(this);
    connect(m_check, &QPushButton::clicked, this, &TfrmMemberCardPSW_WS::btnCheckClick);
    connect(m_ok, &QPushButton::clicked, this, &TfrmMemberCardPSW_WS::btnOKClick);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_forgot, &QPushButton::clicked, this, &TfrmMemberCardPSW_WS::btnForgotClick);
    connect(m_safeKey, &QPushButton::clicked, this, &TfrmMemberCardPSW_WS::btnSafeKeyClick);

    // The number is filled in but not checked yet. With a number given the focus starts on the old
    // password, otherwise on the card number.
    DBEh_OldCardNO->setText(cardNo);
    showState();
    (cardNo.isEmpty() ? DBEh_OldCardNO : DBEh_OldPsw)->setFocus();
}

TfrmMemberCardPSW_WS::~TfrmMemberCardPSW_WS()
{
    // Runs through m_s, so the services object has to be alive until the dialog is destroyed.
    if (m_s.manage.member.dxMD_MemberCard2.isActive())
        m_s.manage.member.dxMD_MemberCard2.emptyTable();
}

int TfrmMemberCardPSW_WS::ShowChangePassword(const CardOperationServices &services, const QString &cardNo,
                                             QWidget *parent)
{
    TfrmMemberCardPSW_WS dialog(services, cardNo, parent);
    return dialog.exec();
}

void TfrmMemberCardPSW_WS::showState()
{
    m_state->setText(m_rules->StateText());
    const bool has = m_rules->HasSafeKey();
    // A code can be set only for a loaded card that has none. No card: button disabled with the
    // "set" caption. Card without a code: enabled. Card with a code: disabled with the "already
    // set" caption.
    m_safeKey->setEnabled(m_rules->HasCard() && !has);
    m_safeKey->setText(has ? QStringLiteral("已设置会员卡密码保护") : QStringLiteral("设置会员卡密码保护"));
}

void TfrmMemberCardPSW_WS::focusOn(CardPasswordChange::Focus focus)
{
    switch (focus) {
    case CardPasswordChange::fcCardNO: DBEh_OldCardNO->setFocus(); break;
    case CardPasswordChange::fcOldPassword: DBEh_OldPsw->setFocus(); break;
    case CardPasswordChange::fcNewPassword: DBEh_NewPSW->setFocus(); break;
    // fcNone leaves the focus where it is.
    case CardPasswordChange::fcNone: break;
    }
}

void TfrmMemberCardPSW_WS::showOutcome(const CardPasswordChange::Outcome &o)
{
    // The order matters: the state is refreshed first so that it is already right behind the
    // message box, and the focus is set last because the box takes it while open.
    showState();
    if (!o.message.isEmpty())
        MessageService::information(o.message, MessageService::hintCaption(), this);
    focusOn(o.focus);
}

void TfrmMemberCardPSW_WS::btnCheckClick()
{
    try {
        const CardPasswordChange::Outcome o = m_rules->CheckCard(DBEh_OldCardNO->text(), DBEh_OldPsw->text());
        // A success is replaced by an outcome without message or focus, so the state label alone
        // reports it. A failure is shown in full.
        showOutcome(o.ok ? CardPasswordChange::Outcome{true, QString(), CardPasswordChange::fcNone} : o);
    } catch (const std::exception &e) {
        showState();
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

// Runs the same check as btnCheckClick but returns the result, so that Enter advances only on a
// pass. After a failed outcome showOutcome has already placed the focus, and the caller must not
// move it again.
bool TfrmMemberCardPSW_WS::passwordEntered()
{
    try {
        const CardPasswordChange::Outcome o = m_rules->CheckCard(DBEh_OldCardNO->text(), DBEh_OldPsw->text());
        if (!o.ok)
            showOutcome(o);
        else
            showState();
        return o.ok;
    } catch (const std::exception &e) {
        showState();
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
        return false;
    }
}

void TfrmMemberCardPSW_WS::btnOKClick()
{
    // Blocks a second click while the change is running; the line at the end enables the button
    // again after success and failure alike.
    m_ok->setEnabled(false);
    try {
        const CardPasswordChange::Outcome o = m_rules->Confirm(DBEh_OldCardNO->text(), DBEh_OldPsw->text(),
                                                               DBEh_NewPSW->text(), DBEh_NewRePSW->text());
        if (o.ok) {
            // Success does not close the dialog. The edits are emptied, and this happens before
            // showOutcome so that no password remains behind the message box.
            for (QLineEdit *e : {DBEh_OldCardNO, DBEh_OldPsw, DBEh_NewPSW, DBEh_NewRePSW})
                e->clear();
        }
        showOutcome(o);
    } catch (const std::exception &e) {
        showState();
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
    m_ok->setEnabled(true);
}

void TfrmMemberCardPSW_WS::btnForgotClick()
{
    QString code;
    // A cancelled prompt ends here before the rules are called, so nothing has changed.
    if (!TfrmInputMemberCardSafe::ExecuteForCard(DBEh_OldCardNO->text(), code, this, AskSafeKey))
        return;
    try {
        const CardPasswordChange::Outcome o = m_rules->Forgot(DBEh_OldCardNO->text(), code);
        if (o.ok) {
            // The old password stays unknown: its edit is not needed now.
            DBEh_OldPsw->clear();
        }
        showOutcome(o);
    } catch (const std::exception &e) {
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

void TfrmMemberCardPSW_WS::btnSafeKeyClick()
{
    // Asked before the code dialog opens, so the user does not type a new code only to learn that
    // it cannot be set.
    const CardPasswordChange::Outcome check = m_rules->SetSafeKeyCheck();
    if (!check.ok) {
        MessageService::information(check.message, MessageService::hintCaption(), this);
        return;
    }
    QString code;
    if (!TfrmMemberCardPSWSafe::Execute(code, this))
        return;
    try {
        showOutcome(m_rules->SetSafeKey(code));
    } catch (const std::exception &e) {
        MessageService::information(QString::fromUtf8(e.what()), MessageService::hintCaption(), this);
    }
}

bool TfrmMemberCardPSW_WS::eventFilter(QObject *watched, QEvent *event)
{
    // The cast gives null for anything but a line edit, and such events go to the base class.
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Left at the start and Right at the end walk between the edits.
    if (key->key() == Qt::Key_Left && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
        focusPreviousChild();
        return true;
    }
    if (key->key() == Qt::Key_Right && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
        focusNextChild();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // The card number is left without a check, since the password is still to come. From the
        // other three edits Enter first runs passwordEntered, and a failure keeps the focus it
        // chose. Enter is consumed either way.
        if (edit == DBEh_OldCardNO || passwordEntered())
            focusNextChild();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quellix
