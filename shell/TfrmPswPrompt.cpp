#include "TfrmPswPrompt.h"

#include "core/widgets/HandlerGuard.h"
#include "TDM_Model_SysUser.h"
#include "TfrmSetPassword.h"
#include "core/gui/MessageService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmPswPrompt::TfrmPswPrompt(TDM_Model_SysUser &users, int userId, const QString &userName, const QString &question,
                             QWidget *parent)
    : QDialog(parent), m_users(users), m_userId(userId), m_userName(userName), m_question(question)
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
    if (EdtQuestion->text() != m_question || !m_users.CheckAnswer(m_userId, EdtPswPrompt->text())) {
        ++m_wrong;
        MessageService::information(QStringLiteral("您的回答不正确，请重新输入后再试！"), QStringLiteral("提示"), this);
        EdtPswPrompt->clear();
        if (m_wrong >= MaxTries)
            reject();
        return;
    }
    if (TfrmSetPassword::Execute(this, m_users, m_userId, m_userName, QString()))
        accept();
}

} // namespace quellix
