/*
 * Asks the logged-in user for his password again, to confirm who he is or to unlock the station.
 * The flag m_mayClose decides whether a locked dialog may go away: showEvent clears it, the button
 * handlers set it before closing, and reject and closeEvent refuse while it is unset. Each try
 * passes through LoginFailureWait before the check and again with its outcome.
 */
#include "TPasswordDlg.h"

#include "core/widgets/HandlerGuard.h"
#include "LoginFailureWait.h"
#include "ShellServices.h"
#include "core/gui/MessageService.h"
#include "core/sys/TDMSys.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TPasswordDlg::TPasswordDlg(TDMSys &sys, const ShellServices &services, Use use, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_services(services), m_use(use)
{
    setWindowTitle(QStringLiteral("密码对话框"));
    Label = new QLabel(QStringLiteral("修改前，请输入登陆密码以确认身份："), this);
    Label->setWordWrap(true);
    Password = new QLineEdit(this);
    Password->setEchoMode(QLineEdit::Password);
    OKBtn = new QPushButton(QStringLiteral("确定"), this);
    CancelBtn = new QPushButton(QStringLiteral("取消"), this);
    ExitBtn = new QPushButton(QStringLiteral("退出系统"), this);
    OKBtn->setDefault(true);
    ExitBtn->setVisible(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(ExitBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label);
    layout->addWidget(Password);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    if (m_use == LockUse) {
        Label->setText(QStringLiteral("用户“%1”已将本机锁定，请输入密码后解锁！").arg(m_sys.User().Name()));
        // Customized hints with the title alone leave the window without a close box.
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        CancelBtn->setVisible(false);
        ExitBtn->setVisible(true);
    } else {
        setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    }
    connect(OKBtn, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        m_mayClose = true;
        // The base version is called directly, past the override below.
        QDialog::reject();
    });
    connect(ExitBtn, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { ExitBtnClick(); }); });
}

void TPasswordDlg::showEvent(QShowEvent *event)
{
    // A dialog shown again would otherwise keep the flag from its last closing, and Esc would then
    // lift the lock.
    m_mayClose = false;
    QDialog::showEvent(event);
    Password->setFocus();
}

void TPasswordDlg::OKBtnClick()
{
    // The station's lock and the confirmation take the log-in's counts and
    // waits: guessing here is no cheaper than at the log-in.
    const QString userId = m_sys.User().ID();
    const int id = userId.trimmed().toInt();
    // Has to precede the check, so that a wait still due holds for a right password too.
    LoginFailureWait::BeforeTry(m_services, this, id);
    if (m_sys.CheckUserPassword(userId, Password->text())) {
        LoginFailureWait::Succeeded(m_services, id);
        m_mayClose = true;
        accept();
        return;
    }
    // Emptied before the failure is handled, so the rejected text is not left standing during a
    // wait.
    Password->clear();
    LoginFailureWait::Failed(m_services, this, id, m_sys.User().Name(),
                             m_use == LockUse ? QStringLiteral("解锁") : QStringLiteral("身份确认"));
    MessageService::information(QStringLiteral("密码不正确，请检查Caps Lock是否被按下，再重新输入！"), QStringLiteral("提示"), this);
    Password->setFocus();
}

void TPasswordDlg::ExitBtnClick()
{
    m_mayClose = true;
    // The log-off is recorded before Terminate makes the event loop return.
    m_sys.SetUserLoggedOff();
    QDialog::reject();
    if (auto &terminate = m_services.Terminate)
        terminate();
}

void TPasswordDlg::reject()
{
    // Esc and the close box: the confirmation is cancelled, the lock stays.
    if (m_use == LockUse && !m_mayClose)
        return;
    m_mayClose = true;
    QDialog::reject();
}

// Closing by the window system, such as Alt+F4, arrives here; ignoring the event keeps the locked
// window open.
void TPasswordDlg::closeEvent(QCloseEvent *event)
{
    if (m_use == LockUse && !m_mayClose) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace quellix
