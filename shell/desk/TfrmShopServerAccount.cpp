/*
 * Takes the shop's server account, has it checked on a worker thread and stores it only when the
 * check reports no fault. CheckAndKeep copies the fields, locks them and starts the thread; the
 * thread touches no widget and reports through the signal checked. That arrives in checkDone on
 * the window's thread, which disposes of the worker and then either shows the fault or keeps the
 * entry and closes. A non-null m_worker means a check is in flight, and it holds back both a
 * second check and closing.
 */
#include "TfrmShopServerAccount.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ShopNumberText.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QValidator>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Shown as a placeholder where a secret is already held. The secret itself is not put into the
// field, so an empty field can mean "unchanged".
const QString kHeld = QStringLiteral("已保存，不改请留空");

QString plainUrl(QString url)
{
    url = url.trimmed();
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    if (!url.contains(QLatin1String("://")))
        url.prepend(QStringLiteral("http://"));
    return url.toLower();
}

// The shop number as the operator's commands read it: full-width digits
// typed become their digits, anything else is not taken.
class ShopNumberValidator : public QValidator
{
public:
    using QValidator::QValidator;
    // Changes input in place, so the field itself shows the converted digits. Invalid refuses the
    // keystroke, while Intermediate lets it stand as unfinished; an empty field is Intermediate so
    // that the number can be deleted.
    State validate(QString &input, int &) const override
    {
        input = ShopNumberText::PlainDigits(input);
        const QString typed = input.trimmed();
        if (typed.isEmpty())
            return Intermediate;
        for (const QChar c : typed)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return Invalid;
        // Digits that give no number above 0 are tolerated up to ten characters: "0" stays
        // Intermediate, so "05" can still be typed, but eleven zeros are refused.
        return ShopNumberText::Parse(typed) > 0 ? Acceptable : (typed.size() > 10 ? Invalid : Intermediate);
    }
};

} // namespace

TfrmShopServerAccount::TfrmShopServerAccount(IShopServerAccount &account, QWidget *parent)
    : QDialog(parent), m_account(account)
{
    setWindowTitle(QStringLiteral("服务端账户"));
    auto *heading = new QLabel(QStringLiteral("本店在连锁服务端的账户"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);
    edtServerUrl = new QLineEdit(this);
    edtServerUrl->setPlaceholderText(QStringLiteral("例如 http://192.168.1.10:8731"));
    edtWebUserName = new QLineEdit(this);
    edtWebUserName->setMaxLength(50);
    edtWebPassword = new QLineEdit(this);
    edtWebPassword->setMaxLength(50);
    edtShopId = new QLineEdit(this);
    edtShopId->setValidator(new ShopNumberValidator(edtShopId));
    edtShopKey = new QLineEdit(this);
    edtSmsKey = new QLineEdit(this);
    for (QLineEdit *secret : {edtWebPassword, edtShopKey, edtSmsKey})
        secret->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("服务端地址"), edtServerUrl);
    form->addRow(QStringLiteral("网络账户"), edtWebUserName);
    form->addRow(QStringLiteral("密    码"), edtWebPassword);
    form->addRow(QStringLiteral("店铺编号"), edtShopId);
    form->addRow(QStringLiteral("店铺密钥"), edtShopKey);
    form->addRow(QStringLiteral("短信登录密钥"), edtSmsKey);
    auto *note = new QLabel(QStringLiteral("账户、店铺编号和密钥由连锁服务端的管理员给出。保存前先向服务端核对，核对不通过的不保存；"
                                           "保存后从下一次连接服务端起使用，密码和密钥不再显示。"),
                            this);
    note->setWordWrap(true);
    lblStatus = new QLabel(this);
    lblStatus->setWordWrap(true);
    lblStatus->setStyleSheet(QStringLiteral("color: #b00000;"));
    btnOK = new QPushButton(QStringLiteral("核对并保存(&O)"), this);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text field
    // would then press one of them and could start the check.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    setMinimumWidth(480);

    const ShopServerEntry held = m_account.Held();
    edtServerUrl->setText(held.serverUrl);
    m_heldUrl = held.serverUrl;
    edtWebUserName->setText(held.webUserName);
    // A shop number of 0 counts as none and leaves the field empty instead of showing "0".
    if (held.shopId > 0)
        edtShopId->setText(QString::number(held.shopId));
    if (m_account.HoldsPassword() && !held.webUserName.isEmpty())
        edtWebPassword->setPlaceholderText(kHeld);
    if (m_account.HoldsShopKey())
        edtShopKey->setPlaceholderText(kHeld);
    if (m_account.HoldsSmsKey())
        edtSmsKey->setPlaceholderText(kHeld);
    // The held password goes with its account only.
    connect(edtWebUserName, &QLineEdit::textEdited, this, [this, held] {
        // textEdited reports typing only, not setText, so filling the form above does not come
        // through here. Typing the held name again brings the hint back. held is captured by value
        // because the constructor's local is gone by then.
        edtWebPassword->setPlaceholderText(m_account.HoldsPassword() && edtWebUserName->text().trimmed() == held.webUserName
                                               ? kHeld
                                               : QString());
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmShopServerAccount::CheckAndKeep);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The signal is emitted on the worker thread. Queuing it makes checkDone run from the window's
    // event loop, where widgets may be touched and where waiting for the worker cannot be the
    // worker waiting for itself.
    connect(this, &TfrmShopServerAccount::checked, this, &TfrmShopServerAccount::checkDone, Qt::QueuedConnection);
}

// The worker uses this dialog and the account, so destruction blocks until the check has returned.
// A QThread must not be deleted while it still runs.
TfrmShopServerAccount::~TfrmShopServerAccount()
{
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
    }
}

ShopServerEntry TfrmShopServerAccount::Entry() const
{
    ShopServerEntry entry;
    entry.serverUrl = edtServerUrl->text();
    entry.webUserName = edtWebUserName->text();
    entry.webPassword = edtWebPassword->text();
    entry.shopId = int(ShopNumberText::Parse(edtShopId->text()));
    entry.shopKey = edtShopKey->text();
    entry.smsKey = edtSmsKey->text();
    return entry;
}

// Locking the fields also guards the entry: checkDone reads them again when it keeps the account,
// and they must still hold what was checked.
void TfrmShopServerAccount::setBusy(bool busy)
{
    for (QWidget *w : std::initializer_list<QWidget *>{edtServerUrl, edtWebUserName, edtWebPassword, edtShopId, edtShopKey,
                                                       edtSmsKey, btnOK, btnCancel})
        w->setEnabled(!busy);
}

void TfrmShopServerAccount::CheckAndKeep()
{
    if (m_worker)
        return;
    // Copied here on the window's thread, so that the worker reads the copy and not the widgets.
    const ShopServerEntry entry = Entry();
    setBusy(true);
    lblStatus->setStyleSheet(QStringLiteral("color: #000000;"));
    lblStatus->setText(QStringLiteral("正在向服务端核对，请稍候..."));
    IShopServerAccount *account = &m_account;
    // An exception must not escape the thread's function, so a failure is turned into a fault text
    // and takes the same way back as a refusal. An empty text means the server took the entry.
    m_worker = QThread::create([this, account, entry] {
        QString fault;
        try {
            fault = account->Check(entry);
        } catch (const Exception &e) {
            fault = e.message();
        } catch (const std::exception &) {
            fault = QStringLiteral("向服务端核对失败，请稍后再试。");
        }
        emit checked(fault);
    });
    m_worker->start();
}

void TfrmShopServerAccount::checkDone(const QString &fault)
{
    // The emit is the worker's last step, so this wait is short. Clearing the pointer ends the
    // in-flight state; without it no further check could start and reject would go on refusing.
    if (m_worker) {
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
    setBusy(false);
    lblStatus->setStyleSheet(QStringLiteral("color: #b00000;"));
    if (!fault.isEmpty()) {
        lblStatus->setText(fault);
        MessageService::information(fault, QStringLiteral("提示"), this);
        return;
    }
    // No input event has run since the fields were unlocked, so Entry still gives the checked
    // values. If keeping fails, the dialog stays open with the reason and the typed text.
    try {
        m_account.Keep(Entry());
    } catch (const Exception &e) {
        lblStatus->setText(e.message());
        MessageService::information(e.message(), QStringLiteral("提示"), this);
        return;
    }
    lblStatus->clear();
    // The account and keys serve the next log-in; the modules took the
    // address when the program started.
    if (!m_firstStart && plainUrl(edtServerUrl->text()) != plainUrl(m_heldUrl))
        MessageService::information(QStringLiteral("服务端地址已保存，重新启动程序后使用新的地址。"), QStringLiteral("提示"), this);
    accept();
}

// Sets the flag that silences the restart notice in checkDone, and puts the instructions in black
// where faults appear in red. The text lasts until the next check replaces it.
void TfrmShopServerAccount::SetFirstStart()
{
    m_firstStart = true;
    lblStatus->setStyleSheet(QStringLiteral("color: #000000;"));
    lblStatus->setText(QStringLiteral("本店第一次启动：请输入连锁服务端管理员给出的服务端地址、网络账户、密码、店铺编号和密钥。"));
}

// Qt sends the title bar's close through reject as well, so this one test covers it together with
// Esc.
void TfrmShopServerAccount::reject()
{
    // The check in flight finishes first; Esc does not leave it behind.
    if (m_worker)
        return;
    QDialog::reject();
}

} // namespace quellix
