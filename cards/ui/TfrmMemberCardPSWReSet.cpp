/*
 * Resets a card password in two steps inside one dialog. btnVerifyClick passes the card number,
 * mobile number and identity-card number to the rules object and reveals the hidden password group
 * when they are accepted. btnSetClick then passes the two typed passwords to the same object and
 * closes the dialog on success. Both handlers turn exceptions into a message, so a failure leaves
 * the dialog open for another try.
 */
#include "TfrmMemberCardPSWReSet.h"

#include "cards/ICardManageContext.h"
#include "core/gui/MaxLengthNotice.h"
#include "core/gui/MessageService.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmMemberCardPSWReSet::TfrmMemberCardPSWReSet(const CardOperationServices &services, const QString &cardNo,
                                               QWidget *parent)
    : QDialog(parent)
{
    m_rules = std::make_unique<MemberCardPSWReSet>(services.manage.member,
                                                   services.manage.context);
    setWindowTitle(QStringLiteral("重新设置会员卡密码"));
    auto *root = new QVBoxLayout(this);
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("会员卡号："), this), 0, 0);
    m_cardNo = new QLineEdit(this);
    top->addWidget(m_cardNo, 0, 1);
    root->addLayout(top);

    auto *check = new QGroupBox(QStringLiteral("验证信息"), this);
    auto *checkGrid = new QGridLayout(check);
    checkGrid->addWidget(new QLabel(QStringLiteral("移动电话："), this), 0, 0);
    m_mobile = new QLineEdit(this);
    checkGrid->addWidget(m_mobile, 0, 1);
    checkGrid->addWidget(new QLabel(QStringLiteral("或者"), this), 1, 1);
    checkGrid->addWidget(new QLabel(QStringLiteral("身份证号："), this), 2, 0);
    m_idCard = new QLineEdit(this);
    checkGrid->addWidget(m_idCard, 2, 1);
    m_verify = new QPushButton(QStringLiteral("验  证"), this);
    checkGrid->addWidget(m_verify, 3, 1, Qt::AlignRight);
    root->addWidget(check);

    m_newGroup = new QGroupBox(QStringLiteral("设置新密码"), this);
    auto *newGrid = new QGridLayout(m_newGroup);
    newGrid->addWidget(new QLabel(QStringLiteral("输入新密码："), this), 0, 0);
    m_psw = new QLineEdit(this);
    newGrid->addWidget(m_psw, 0, 1);
    newGrid->addWidget(new QLabel(QStringLiteral("再次输入新密码："), this), 1, 0);
    m_pswRe = new QLineEdit(this);
    newGrid->addWidget(m_pswRe, 1, 1);
    m_set = new QPushButton(QStringLiteral("设置新密码"), this);
    newGrid->addWidget(m_set, 2, 1, Qt::AlignRight);
    root->addWidget(m_newGroup);
    // Stays hidden until btnVerifyClick succeeds, so the password cannot be typed before the
    // check.
    m_newGroup->hide();
    // Both password edits get the same mask, length limit and key filter, since the two texts have
    // to be equal in the end.
    for (QLineEdit *e : {m_psw, m_pswRe}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(MemberCardPSWReSet::PasswordMaxLength);
        MaxLengthNotice::Attach(e);
        e->installEventFilter(this);
    }
    // In these three edits Enter moves on to the next field; the password edits get the same
    // behaviour from eventFilter.
    for (QLineEdit *e : {m_cardNo, m_mobile, m_idCard})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(m_verify, &QPushButton::clicked, this, &TfrmMemberCardPSWReSet::btnVerifyClick);
    connect(m_set, &QPushButton::clicked, this, &TfrmMemberCardPSWReSet::btnSetClick);
    // A number given by the caller is fixed, so the reset applies to that card. With an empty one
    // the user types the number.
    if (!cardNo.isEmpty()) {
        m_cardNo->setText(cardNo);
        m_cardNo->setEnabled(false);
    }
    // The height is worked out while the password group is hidden; btnVerifyClick resizes again
    // once it shows.
    resize(380, sizeHint().height());
}

TfrmMemberCardPSWReSet::~TfrmMemberCardPSWReSet() = default;

// Returns the result of exec: 1 (Accepted) after a successful change, 0 (Rejected) when the dialog
// is closed without one.
int TfrmMemberCardPSWReSet::ShowPasswordReset(const CardOperationServices &services, const QString &cardNo,
                                              QWidget *parent)
{
    TfrmMemberCardPSWReSet dialog(services, cardNo, parent);
    return dialog.exec();
}

bool TfrmMemberCardPSWReSet::eventFilter(QObject *watched, QEvent *event)
{
    // Only digits and Backspace go into the password edits.
    if ((watched == m_psw || watched == m_pswRe) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString text = key->text();
        // Keys that edit or move must get past the character test below. Enter is listed so that
        // it reaches the focus step, and the empty text lets through keys that produce no
        // character, such as Shift alone.
        const bool control = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
            || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Left
            || key->key() == Qt::Key_Right || key->key() == Qt::Key_Escape || text.isEmpty();
        if (!control && !(text.size() == 1 && MemberCardPSWReSet::AcceptsPasswordChar(text.at(0))))
            return true;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            focusNextChild();
            // Reporting the key as handled keeps Enter from travelling on to the dialog, where it
            // could press the default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmMemberCardPSWReSet::btnVerifyClick()
{
    // Hidden again before each check, so that a failed second attempt does not leave the group
    // open from an earlier success.
    m_newGroup->hide();
    // Disabled for the duration of the call and enabled again before the message box. The catch
    // below makes sure this also happens after a std::exception.
    m_verify->setEnabled(false);
    QString message;
    bool ok = false;
    try {
        ok = m_rules->Verify(m_cardNo->text(), m_mobile->text(), m_idCard->text(), message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    m_verify->setEnabled(true);
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
    if (ok) {
        m_newGroup->show();
        adjustSize();
        m_psw->setFocus();
    } else if (m_mobile->text().isEmpty() && m_idCard->text().isEmpty()) {
        m_mobile->setFocus();
    }
}

void TfrmMemberCardPSWReSet::btnSetClick()
{
    m_set->setEnabled(false);
    QString message;
    int result = 0;
    try {
        result = m_rules->SetNewPassword(m_psw->text(), m_pswRe->text(), message);
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
        // Any value but 1 keeps the dialog open; -1 merely keeps an exception apart from the
        // initial 0.
        result = -1;
    }
    m_set->setEnabled(true);
    if (!message.isEmpty())
        MessageService::information(message, MessageService::hintCaption(), this);
    // The mismatch is recognised by its message text, so this literal has to stay identical to the
    // one SetNewPassword returns. If they differ, the edits are no longer cleared.
    if (message == QStringLiteral("两次输入的密码不一致，请重新输入!")) {
        m_psw->clear();
        m_pswRe->clear();
        m_psw->setFocus();
    }
    if (result == 1)
        accept();
}

} // namespace quellix
