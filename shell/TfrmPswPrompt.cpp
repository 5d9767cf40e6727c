/*
 * Lets a user who knows the answer to his own question set a new password. BitBtnGetPswClick first
 * turns away an empty question or answer, then a user whose wait still runs, and only then has
 * sysUser check the answer. A wrong one is reported to LoginFailureWait and counted in m_wrong; a
 * right one opens TfrmSetPassword, and only its success accepts this dialog.
 */
#include "TfrmPswPrompt.h"

#include "core/widgets/HandlerGuard.h"
#include "LoginFailureWait.h"
#include "ShellServices.h"
#include "TDM_Model_SysUser.h"
#include "TfrmSetPassword.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmPswPrompt::TfrmPswPrompt(const ShellServices &services, int userId, const QString &userName,
                             const QString &question, QWidget *parent)
    : QDialog(parent), m_services(services), m_userId(userId), m_userName(userName), m_question(question)
{
    setWindowTitle(QStringLiteral("密码提示"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    EdtQuestion = new QLineEdit(this);
    EdtQuestion->setReadOnly(true);
    EdtPswPrompt = new QLineEdit(this);
    EdtPswPrompt->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("您的密码提问："), EdtQuestion);
    form->addRow(QStringLiteral("您的回答："), EdtPswPrompt);
    BitBtnGetPsw = new QPushButton(QStringLiteral("重设密码(&G)"), this);
    BitBtnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    BitBtnGetPsw->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtnGetPsw);
    buttons->addWidget(BitBtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);
    connect(BitBtnGetPsw, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { BitBtnGetPswClick(); }); });
    connect(BitBtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Each show clears the answer and refills the question, but m_wrong goes on counting for the life
// of the dialog.
void TfrmPswPrompt::showEvent(QShowEvent *event)
{
    EdtPswPrompt->clear();
    EdtQuestion->setText(m_question);
    QDialog::showEvent(event);
    EdtPswPrompt->setFocus();
}

void TfrmPswPrompt::BitBtnGetPswClick()
{
    if (EdtQuestion->text().trimmed().isEmpty()) {
        MessageService::information(QStringLiteral("你没有设置密码提问"), QStringLiteral("提示"), this);
        EdtQuestion->setFocus();
        return;
    }
    if (EdtPswPrompt->text().trimmed().isEmpty()) {
        MessageService::information(QStringLiteral("请输入答案"), QStringLiteral("提示"), this);
        EdtPswPrompt->setFocus();
        return;
    }
    // A wait earned by wrong passwords or answers (before a reopening or a
    // restart too) refuses the answer unchecked.
    const int remaining = m_services.sysUser.Throttle().RemainingMs(m_userId, m_services.sys.GetNow());
    if (remaining > 0) {
        // Adding 999 rounds up to whole seconds: 1 ms gives 1000 / 1000 = 1 and 1500 ms gives 2499
        // / 1000 = 2, so the text never says 0 seconds.
        MessageService::information(
            QStringLiteral("密码或回答错误次数过多，请%1秒后再试！").arg((remaining + 999) / 1000),
            QStringLiteral("提示"), this);
        return;
    }
    // The question is compared first, so a field that no longer holds m_question counts as a wrong
    // answer without CheckAnswer being called.
    if (EdtQuestion->text() != m_question || !m_services.sysUser.CheckAnswer(m_userId, EdtPswPrompt->text())) {
        ++m_wrong;
        EdtPswPrompt->clear();
        LoginFailureWait::Failed(m_services, this, m_userId, m_userName, QStringLiteral("密码提示"),
                                 QStringLiteral("回答错误"));
        MessageService::information(QStringLiteral("您的回答不正确，请重新输入后再试！"), QStringLiteral("提示"), this);
        // With MaxTries at 3, the third wrong answer closes the dialog, after its message has been
        // shown.
        if (m_wrong >= MaxTries)
            reject();
        return;
    }
    // Cancelling the new password leaves this dialog open, with nothing logged here and no wrong
    // answer counted.
    if (TfrmSetPassword::Execute(this, m_services.sysUser, m_userId, m_userName, QString())) {
        m_services.sys.WriteLog(
            QStringLiteral("用户“%1”(%2)答对密码提示，重设了登录密码").arg(m_userName).arg(m_userId), 2);
        accept();
    }
}

} // namespace quellix
