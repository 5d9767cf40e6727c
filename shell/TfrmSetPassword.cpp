/*
 * Asks for a new password twice and stores it for one user through TDM_Model_SysUser. Execute
 * shows the dialog modally and turns its result into a bool. btnOKClick accepts only after
 * SetPassword has returned, so cancelling, closing the window or an exception from the model does
 * not yield true.
 */
#include "TfrmSetPassword.h"

#include "core/widgets/HandlerGuard.h"
#include "TDM_Model_SysUser.h"
#include "core/gui/MessageService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmSetPassword::TfrmSetPassword(TDM_Model_SysUser &users, int userId, const QString &userName, const QString &reason,
                                 QWidget *parent)
    : QDialog(parent), m_users(users), m_userId(userId)
{
    setWindowTitle(QStringLiteral("设置登录密码"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // An empty reason selects the standard text with the user's name; otherwise the caller's
    // reason replaces it whole, and the name appears only if the reason contains it.
    auto *note = new QLabel(reason.isEmpty() ? QStringLiteral("请为用户“%1”设置新的登录密码：").arg(userName) : reason, this);
    note->setWordWrap(true);
    EdtNewPsw = new QLineEdit(this);
    EdtConfirmPsw = new QLineEdit(this);
    for (QLineEdit *e : {EdtNewPsw, EdtConfirmPsw}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(200);
    }
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("新 密 码："), EdtNewPsw);
    form->addRow(QStringLiteral("确认密码："), EdtConfirmPsw);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnOK->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    connect(btnOK, &QPushButton::clicked, this, [this] { HandlerGuard::Run(nullptr, [this] { btnOKClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSetPassword::btnOKClick()
{
    // Both entries are compared and passed on untrimmed, so a blank at the end of just one makes
    // them differ.
    if (EdtNewPsw->text().isEmpty()) {
        MessageService::information(QStringLiteral("密码不能为空！"), QStringLiteral("提示"), this);
        EdtNewPsw->setFocus();
        return;
    }
    if (EdtNewPsw->text() != EdtConfirmPsw->text()) {
        MessageService::information(QStringLiteral("密码未被确认，请确保密码和确认密码完全相符！"), QStringLiteral("提示"), this);
        // Only the confirmation is cleared; the first entry stands and just the second has to be
        // typed again.
        EdtConfirmPsw->clear();
        EdtConfirmPsw->setFocus();
        return;
    }
    m_users.SetPassword(m_userId, EdtNewPsw->text());
    accept();
}

bool TfrmSetPassword::Execute(QWidget *parent, TDM_Model_SysUser &users, int userId, const QString &userName,
                              const QString &reason)
{
    TfrmSetPassword dialog(users, userId, userName, reason, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace quellix
