/*
 * Checks, changes or has sent the online protection password through the service object, on one
 * modal form. Opening it prefills the current password from the store and asks the service for the
 * bound phone and mailbox, which the OnProtectInfo callback writes into the edits. Each button
 * handler makes its service call inside showing, where a failure arrives as an exception: the
 * lines after the call, such as saving the password to the store, are reached only when it
 * returned normally.
 */
#include "Tfm_OnlineProtectPwdCheckChange.h"

#include "core/common/IProtectPasswordStore.h"

#include "core/gui/MaxLengthNotice.h"
#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "remote/Tdm_OnlineBuy.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace quellix {
namespace {


QLineEdit *passwordEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    edit->setMaxLength(30);
    MaxLengthNotice::Attach(edit);
    // Printable ASCII only, as the service stores it.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7f]*")), edit));
    return edit;
}

// Runs a service step; its failure is shown with its own text.
template <class F>
void showing(QWidget *parent, F &&step)
{
    // A throw leaves the step at once, and after the message the caller goes on normally. Types
    // other than Exception pass through.
    try {
        step();
    } catch (const Exception &e) {
        MessageService::information(e.message(), MessageService::hintCaption(), parent);
    }
}

} // namespace

Tfm_OnlineProtectPwdCheckChange::Tfm_OnlineProtectPwdCheckChange(Tdm_OnlineBuy &onlineBuy, IProtectPasswordStore &stored,
                                                                 QWidget *parent)
    : QDialog(parent), m_onlineBuy(onlineBuy), m_stored(stored)
{
    setWindowTitle(QStringLiteral("在线保护密码的验证和修改"));
    Edit_OldPassword = passwordEdit(this);
    Edit_NewPassword = passwordEdit(this);
    Edit_NewPassword2 = passwordEdit(this);
    Edit_BindMobilePhone = new QLineEdit(this);
    Edit_BindMobilePhone->setMaxLength(30);
    Edit_BindMobilePhone->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    Edit_BindEmail = new QLineEdit(this);
    Edit_BindEmail->setMaxLength(30);

    auto *BitBtn1 = new QPushButton(QStringLiteral("验证密码"), this);
    auto *BitBtn2 = new QPushButton(QStringLiteral("更新密码"), this);
    auto *BitBtn3 = new QPushButton(QStringLiteral("发送密码到绑定手机"), this);
    auto *Btn_SendProtectPwdToEmail = new QPushButton(QStringLiteral("发送密码到绑定邮箱"), this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("当前密码"), Edit_OldPassword);
    form->addRow(QStringLiteral("新设密码"), Edit_NewPassword);
    form->addRow(QStringLiteral("再次输入"), Edit_NewPassword2);
    form->addRow(QStringLiteral("绑定手机"), Edit_BindMobilePhone);
    form->addRow(QStringLiteral("绑定邮箱"), Edit_BindEmail);
    auto *buttons = new QGridLayout;
    buttons->addWidget(BitBtn1, 0, 0);
    buttons->addWidget(BitBtn2, 0, 1);
    buttons->addWidget(BitBtn3, 1, 0);
    buttons->addWidget(Btn_SendProtectPwdToEmail, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(380);

    connect(BitBtn1, &QPushButton::clicked, this, [this] { CheckClicked(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { UpdateClicked(); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] { SendToPhoneClicked(); });
    connect(Btn_SendProtectPwdToEmail, &QPushButton::clicked, this, [this] { SendToEmailClicked(); });

    // Set before the request below can run. It captures this, so the destructor has to clear it.
    m_onlineBuy.OnProtectInfo = [this] {
        Edit_BindMobilePhone->setText(m_onlineBuy.BindMobilePhone());
        Edit_BindEmail->setText(m_onlineBuy.BindEmail());
    };
    Edit_OldPassword->setText(m_stored.GetOnlineProtectPwd());
    // The request waits for the event loop, so it runs after the constructor has ended.
    // Single-shot, since a repeat could overwrite what the user typed into the phone and mailbox
    // fields.
    Timer_RefreshProtectInfo.setInterval(100);
    Timer_RefreshProtectInfo.setSingleShot(true);
    connect(&Timer_RefreshProtectInfo, &QTimer::timeout, this, [this] { m_onlineBuy.GetOnlineProtectInfo(); });
    Timer_RefreshProtectInfo.start();
}

Tfm_OnlineProtectPwdCheckChange::~Tfm_OnlineProtectPwdCheckChange()
{
    // The service object is held by reference and outlives this form; without the reset a later
    // notice would write into destroyed edits.
    m_onlineBuy.OnProtectInfo = nullptr;
}

void Tfm_OnlineProtectPwdCheckChange::ShowOnlineProtectPwd(Tdm_OnlineBuy &onlineBuy, IProtectPasswordStore &stored, QWidget *parent)
{
    Tfm_OnlineProtectPwdCheckChange form(onlineBuy, stored, parent);
    form.exec();
}

void Tfm_OnlineProtectPwdCheckChange::CheckClicked()
{
    showing(this, [this] {
        // Read once, so the password saved is the very one that was checked. A throw from the
        // check keeps the stored one.
        const QString password = Edit_OldPassword->text();
        m_onlineBuy.CheckOnlineProtectPassword(password);
        m_stored.SetOnlineProtectPwd(password);
        MessageService::information(QStringLiteral("在线保护密码正确"), MessageService::hintCaption(), this);
    });
}

void Tfm_OnlineProtectPwdCheckChange::UpdateClicked()
{
    // A mismatch ends here, before the question and the service call.
    if (Edit_NewPassword->text() != Edit_NewPassword2->text()) {
        MessageService::information(QStringLiteral("两次输入的密码不一样"), MessageService::hintCaption(), this);
        return;
    }
    if (MessageService::question(QStringLiteral("确定更新在线保护信息 ?"), MessageService::hintCaption(), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    showing(this, [this] {
        // The old password goes out with the new one, the phone and the mailbox in one call, so a
        // changed phone number is submitted by this same button. On a throw the store and the
        // typed fields stay as they were.
        m_onlineBuy.UpdateOnlineProtectPassword(Edit_OldPassword->text(), Edit_NewPassword->text(),
                                                Edit_BindMobilePhone->text(), Edit_BindEmail->text());
        m_stored.SetOnlineProtectPwd(Edit_NewPassword->text());
        Edit_OldPassword->clear();
        MessageService::information(QStringLiteral("更改在线保护信息成功"), MessageService::hintCaption(), this);
    });
}

void Tfm_OnlineProtectPwdCheckChange::SendToPhoneClicked()
{
    showing(this, [this] {
        // Nothing from the form is passed: a phone number edited but not yet updated is not handed
        // over.
        m_onlineBuy.SendProtectPwdToMobilePhone();
        MessageService::information(QStringLiteral("发送在线保护密码到绑定手机完成"), MessageService::hintCaption(), this);
    });
}

void Tfm_OnlineProtectPwdCheckChange::SendToEmailClicked()
{
    showing(this, [this] {
        // As with the phone, the mailbox typed on the form is not passed along.
        m_onlineBuy.SendProtectPwdToEmail();
        MessageService::information(QStringLiteral("发送在线保护密码到绑定邮箱完成"), MessageService::hintCaption(), this);
    });
}

} // namespace quellix
