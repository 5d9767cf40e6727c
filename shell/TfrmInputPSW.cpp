/*
 * Asks for a password or a fingerprint in a modal prompt and reports whether the operation was
 * confirmed. Execute builds the prompt, runs it and returns the outcome. A typed password goes
 * through btnOKClick to the caller's check, while a fingerprint result reaches OnVerifyResult
 * through a callback set on the reader. Mode 1 lists users and keeps the log-in failure counts;
 * mode 3 offers the card's password change. What the check raises is carried in m_raised past the
 * dialog's event loop.
 */
#include "TfrmInputPSW.h"

#include "core/widgets/HandlerGuard.h"
#include "IShellSessionNeighbours.h"
#include "LoginFailureWait.h"
#include "ShellServices.h"
#include "TDM_Model_SysUser.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "platform/FingerprintReader.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

TfrmInputPSW::TfrmInputPSW(int mode, int fingerprintOwnerId, TCheckPasswordEvent check, int defaultId,
                           const QString &captionSuffix, const QString &rightName, const ShellServices &services,
                           QWidget *parent)
    : QDialog(parent), m_services(services), m_mode(mode), m_fingerprintOwnerId(fingerprintOwnerId), m_check(std::move(check)),
      m_defaultId(defaultId)
{
    setWindowTitle(QStringLiteral("请输入"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    lblUser = new QLabel(QStringLiteral("用户："), this);
    cboUser = new QComboBox(this);
    auto *lblPassword = new QLabel(QStringLiteral("密码："), this);
    edtPassword = new QLineEdit(this);
    edtPassword->setEchoMode(QLineEdit::Password);
    QFont bold = edtPassword->font();
    bold.setBold(true);
    edtPassword->setFont(bold);
    lblMessage = new QLabel(this);
    lblMessage->setStyleSheet(QStringLiteral("color: magenta;"));
    imgFingerprint = new QLabel(QStringLiteral("可按指纹确认"), this);
    imgFingerprint->setVisible(false);
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnChangePsw = new QPushButton(QStringLiteral("改密码"), this);
    btnOK->setDefault(true);
    lblStatus = new QLabel(this);
    lblStatus->setFrameShape(QFrame::StyledPanel);

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(cboUser, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    grid->addWidget(imgFingerprint, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnChangePsw);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(lblMessage);
    layout->addLayout(buttons);
    layout->addWidget(lblStatus);
    setMinimumWidth(360);

    const ShellServices &g = m_services;
    // The reader comes from the services and has one such callback, so this prompt takes it over
    // until its destructor clears it.
    g.fingerprint.OnVerifyResult = [this](bool matched) { HandlerGuard::Run(&m_services.sys, [this, matched] { OnVerifyResult(matched); }); };

    if (m_mode == 3) {
        btnChangePsw->setVisible(true);
        lblStatus->setText(QStringLiteral("验证会员卡密码"));
    } else {
        btnChangePsw->setVisible(false);
        lblStatus->setText(rightName);
    }
    if (m_mode == 1) {
        QList<TDM_Model_SysUser::UserEntry> list;
        m_services.sysUser.GetUsersWithPurview(list, rightName);
        for (const auto &e : list)
            cboUser->addItem(e.name, e.id);
        // Without a positive default the first user is selected. A default that is not in the list
        // makes findData return -1, which leaves the box with no selection.
        if (!list.isEmpty())
            cboUser->setCurrentIndex(m_defaultId > 0 ? cboUser->findData(m_defaultId) : 0);
    } else {
        lblUser->setVisible(false);
        cboUser->setVisible(false);
    }
    if (!captionSuffix.isEmpty())
        setWindowTitle(QStringLiteral("请输入 ") + captionSuffix);
    // Started after the callback is set, so that a result has somewhere to go. An owner id of 0
    // leaves the reader unstarted.
    if (m_fingerprintOwnerId > 0)
        g.fingerprint.BeginVerify(m_mode, m_fingerprintOwnerId);

    cboUser->installEventFilter(this);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        try {
            btnOKClick();
        } catch (...) {
            // A check that raised closed the prompt: why goes to the caller,
            // who tells it in its own way, not to the handler of the unexpected.
            if (!isVisible()) {
                // Kept instead of thrown on, because an exception must not travel through Qt's
                // signal delivery. Execute raises it again after exec has returned.
                m_raised = std::current_exception();
                return;
            }
            // The prompt is still open here, so the error came from a step other than the check,
            // such as the account lookup, and the user can try again.
            HandlerGuard::Run(&m_services.sys, [raised = std::current_exception()] { std::rethrow_exception(raised); });
        }
    });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The card password dialog belongs to the member cards, which the
    // session neighbours reach.
    connect(btnChangePsw, &QPushButton::clicked, this, [this] {
        HandlerGuard::Run(&m_services.sys, [this] { m_services.session.ChangeCardPassword(m_defaultId, this); });
    });
}

TfrmInputPSW::~TfrmInputPSW()
{
    // The callback captures this prompt and must not outlive it. It is cleared before Cancel, so a
    // result delivered during the cancelling finds no target.
    m_services.fingerprint.OnVerifyResult = nullptr;
    m_services.fingerprint.Cancel();
}

bool TfrmInputPSW::Execute(const ShellServices &services, int mode, int fingerprintOwnerId, TCheckPasswordEvent check, int defaultId,
                           const QString &captionSuffix, const QString &rightName, QWidget *parent)
{
    // A local object, so its destructor releases the reader on a normal return and on the rethrow
    // below alike.
    TfrmInputPSW prompt(mode, fingerprintOwnerId, std::move(check), defaultId, captionSuffix, rightName, services,
                        parent);
    const bool confirmed = prompt.exec() == QDialog::Accepted;
    if (prompt.m_raised)
        std::rethrow_exception(prompt.m_raised);
    return confirmed;
}

void TfrmInputPSW::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    imgFingerprint->setVisible(m_services.sys.CanUseEnroll());
    edtPassword->setFocus();
}

bool TfrmInputPSW::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cboUser && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter in the user list moves on to the password. Left to the dialog, the key would press
        // the default OK button before a password was typed.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            edtPassword->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInputPSW::btnOKClick()
{
    if (!m_check)
        return;
    // User mode takes the id of the selected entry and falls back to the default when nothing is
    // selected, as with an empty list. Card mode uses the default id, here the card's.
    const int id = cboUser->isVisible() || m_mode == 1 ? (cboUser->currentIndex() >= 0 ? cboUser->currentData().toInt() : m_defaultId)
                                                       : m_defaultId;
    // A user's password here is a log-in's: the same counts and waits.
    const bool userMode = m_mode == 1;
    QString userName;
    if (userMode) {
        const std::optional<TDM_Model_SysUser::Account> account = m_services.sysUser.ActiveAccount(id);
        userName = account ? account->name : QString();
        // An empty password proves nothing: nobody confirms a right before
        // he has set one.
        if (account && account->password.isEmpty()) {
            lblMessage->setText(QStringLiteral("用户“%1”还没有登录密码，请先登录并设置密码").arg(userName));
            edtPassword->clear();
            edtPassword->setFocus();
            return;
        }
        // Each user-mode try runs in this order: BeforeTry, the check, then Succeeded or Failed
        // with the same id. A check that raises reports neither outcome.
        LoginFailureWait::BeforeTry(m_services, this, id);
    }
    bool matched = false;
    try {
        matched = m_check(id, edtPassword->text());
    } catch (...) {
        // A check that raises (a card locked after too many wrong passwords)
        // ends the prompt unconfirmed; the handler shows why.
        edtPassword->clear();
        // Must come before the throw: reject hides the prompt, and the OK button's handler tells a
        // raised check from other errors by that.
        reject();
        throw;
    }
    if (matched) {
        if (userMode)
            LoginFailureWait::Succeeded(m_services, id);
        accept();
        return;
    }
    lblMessage->setText(QStringLiteral("密码错误!"));
    // The prompt stays open for another try. Card mode keeps no count here, so a limit on wrong
    // cards' passwords has to come from the check, by raising.
    edtPassword->clear();
    if (userMode)
        LoginFailureWait::Failed(m_services, this, id, userName, QStringLiteral("授权确认"));
    edtPassword->setFocus();
}

// A match accepts the prompt without calling m_check, so a caller must not rely on its check
// having run when Execute returns true.
void TfrmInputPSW::OnVerifyResult(bool matched)
{
    if (matched) {
        lblMessage->setText(QStringLiteral("指纹验证成功!"));
        accept();
    } else {
        lblMessage->setText(QStringLiteral("指纹验证失败,请重试..."));
    }
}

} // namespace quellix
