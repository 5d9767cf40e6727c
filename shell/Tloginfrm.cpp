/*
 * Lets a user log in by password or by fingerprint and makes him the current user of m_sys. The
 * first show runs FormShow, which fills the list, selects the last user and starts the finger
 * search. Both ways in end in ApplyUser and accept; the password way also passes the failure waits
 * and the server time check. Waits run nested event loops, so other handlers can run in the middle
 * of ImgOKClick; m_leaving tells it that the dialog was closed meanwhile. Leaving or failing too
 * often ends in reject and endProgram.
 */
#include "Tloginfrm.h"

#include "LoginFailureWait.h"

#include "BrandTitle.h"

#include "core/widgets/HandlerGuard.h"
#include "ShellRegistry.h"
#include "IShellSessionNeighbours.h"
#include "ShellServices.h"
#include "core/gui/IClientAccess.h"
#include "TfrmPswPrompt.h"
#include "TfrmSetPassword.h"
#include "core/gui/MessageService.h"
#include "core/gui/WindowPlacement.h"
#include "core/sys/TDMSys.h"
#include "platform/FingerprintReader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace quellix {

namespace {

// The built-in administrator (TDMSys::IsSystemAdmin).
constexpr int kAdministratorId = 11;
// Given to BeginSearch, so the owner ids that come back are used as user ids.
constexpr int kEnrollTypeSysUser = 1;
}

Tloginfrm::Tloginfrm(TDMSys &sys, const ShellServices &services, QWidget *parent)
    : QDialog(parent), m_sys(sys), m_services(services), m_users(services.sysUser)
{
    setWindowTitle(QStringLiteral("用户登录"));
    // Without a system frame the dialog has no border or title bar of its own; paintEvent draws
    // the edge and the coloured band.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(520, 330);
    WindowPlacement::CentreOnScreen(this);

    auto *title = makeBrandTitle(this);
    auto *subtitle = new QLabel(QStringLiteral("用户登录"), this);
    subtitle->setStyleSheet(QStringLiteral("color: #e8eefc;"));

    CboUser = new QComboBox(this);
    CboUser->setMinimumWidth(220);
    EdtPsw = new QLineEdit(this);
    EdtPsw->setEchoMode(QLineEdit::Password);
    auto *lblUser = new QLabel(QStringLiteral("用户名："), this);
    auto *lblPsw = new QLabel(QStringLiteral("密  码："), this);
    lblUser->setBuddy(CboUser);
    lblPsw->setBuddy(EdtPsw);

    ImgOK = new QPushButton(QStringLiteral("登录"), this);
    ImgHint = new QPushButton(QStringLiteral("提 示"), this);
    ImgClose = new QPushButton(QStringLiteral("退 出"), this);
    // As the default button it is pressed by Enter in the password field.
    ImgOK->setDefault(true);
    for (QPushButton *b : {ImgOK, ImgHint, ImgClose})
        b->setMinimumWidth(80);

    imgFingerprint = new QLabel(QStringLiteral("可按指纹登录"), this);
    imgFingerprint->setStyleSheet(QStringLiteral("color: #1b5e20; font-weight: bold;"));
    imgFingerprint->setVisible(false);
    lblWait = new QLabel(this);
    lblWait->setStyleSheet(QStringLiteral("color: #0d47a1;"));

    auto *note = new QLabel(QStringLiteral("注意：“管理员”缺省密码为空。没有密码的用户第一次登录时\n"
                                           "密码留空，系统会要求先设置新密码，设置后才能进入系统。"),
                            this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    // The note tells of the administrator's empty password: once he has one,
    // it would mislead.
    {
        // If the administrator has no active account, the optional is empty and the note stays
        // hidden as well.
        const std::optional<TDM_Model_SysUser::Account> admin = m_users.ActiveAccount(kAdministratorId);
        note->setVisible(admin && admin->password.isEmpty());
    }

    auto *grid = new QGridLayout;
    grid->addWidget(lblUser, 0, 0);
    grid->addWidget(CboUser, 0, 1);
    grid->addWidget(lblPsw, 1, 0);
    grid->addWidget(EdtPsw, 1, 1);
    grid->addWidget(imgFingerprint, 0, 2, 2, 1);
    grid->setColumnStretch(1, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ImgOK);
    buttons->addWidget(ImgHint);
    buttons->addWidget(ImgClose);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 18, 28, 16);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addSpacing(26);
    layout->addLayout(grid);
    layout->addWidget(lblWait);
    layout->addStretch();
    layout->addWidget(note);
    layout->addSpacing(6);
    layout->addLayout(buttons);

    setTabOrder(CboUser, EdtPsw);
    setTabOrder(EdtPsw, ImgOK);
    setTabOrder(ImgOK, ImgHint);
    setTabOrder(ImgHint, ImgClose);

    connect(ImgOK, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { ImgOKClick(); }); });
    connect(ImgHint, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { ImgHintClick(); }); });
    connect(ImgClose, &QPushButton::clicked, this, [this] { HandlerGuard::Run(&m_sys, [this] { ImgCloseClick(); }); });
    // Without the filter, Enter on the list would go on to the dialog and press the default button
    // before a password is typed.
    CboUser->installEventFilter(this);

    // The reader may become usable after the dialog is up, so this is asked once a second until
    // the label shows.
    Timer_ShowEnrollImg.setInterval(1000);
    connect(&Timer_ShowEnrollImg, &QTimer::timeout, this, [this] { Timer_ShowEnrollImgTimer(); });
    Timer_ShowEnrollImg.start();

    // The handler holds a pointer to this dialog inside a service that lives outside it; the
    // destructor has to take it back.
    m_services.fingerprint.OnSearchFound = [this](int ownerId) { HandlerGuard::Run(&m_sys, [this, ownerId] { OnFingerprintFound(ownerId); }); };
}

// The handler is removed before the search is cancelled, so nothing that Cancel sets off can call
// into a dialog being destroyed.
Tloginfrm::~Tloginfrm()
{
    m_services.fingerprint.OnSearchFound = nullptr;
    m_services.fingerprint.Cancel();
}

void Tloginfrm::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    QLinearGradient top(0, 0, 0, 90);
    top.setColorAt(0, QColor(0x2f, 0x5f, 0xb3));
    top.setColorAt(1, QColor(0x4a, 0x7f, 0xd0));
    p.fillRect(rect(), QColor(0xf4, 0xf7, 0xfc));
    p.fillRect(QRect(0, 0, width(), 90), top);
    p.setPen(QColor(0x9a, 0xad, 0xcc));
    // A one pixel pen draws one pixel beyond the given width and height. At 520 by 330 the
    // rectangle is 519 by 329, which puts the right and bottom lines on the last visible pixels.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    QDialog::paintEvent(event);
}

bool Tloginfrm::eventFilter(QObject *watched, QEvent *event)
{
    // Enter on the user list moves on to the password.
    if (watched == CboUser && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !CboUser->currentText().isEmpty()) {
            EdtPsw->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tloginfrm::keyPressEvent(QKeyEvent *event)
{
    // A plain dialog leaves on Esc; this one has no cancel but "退 出", and
    // leaving a re-login that way would keep the last user logged in.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tloginfrm::closeEvent(QCloseEvent *event)
{
    // The event is refused because ImgCloseClick does the closing itself, with the log-off and the
    // end of the program that a bare close would skip.
    event->ignore();
    HandlerGuard::Run(&m_sys, [this] { ImgCloseClick(); });
}

void Tloginfrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can be shown again after being hidden; the flag keeps the start-up work to the
    // first time.
    if (!m_shown) {
        m_shown = true;
        HandlerGuard::Run(&m_sys, [this] { FormShow(); });
    }
}

void Tloginfrm::fillUsers()
{
    // One pass: a set of the texts listed so far finds a repeated name, and
    // the list's model is filled before the combo sees it, so a shop with
    // many users waits in proportion to their number, not its square.
    QSet<QString> listed;
    QList<QStandardItem *> items;
    for (const TDM_Model_SysUser::UserEntry &user : m_users.LoginUsers()) {
        const QString &name = user.name;
        const int id = user.id;
        // A name listed twice is told apart by its id.
        const QString text = listed.contains(name) ? QStringLiteral("%1(%2)").arg(name).arg(id) : name;
        listed.insert(text);
        auto *item = new QStandardItem(text);
        item->setData(id, Qt::UserRole);
        items.append(item);
    }
    auto *model = new QStandardItemModel(CboUser);
    if (!items.isEmpty())
        model->appendColumn(items);
    CboUser->setModel(model);
    // An empty list gets index -1, which ImgOKClick and ImgHintClick both test for.
    CboUser->setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void Tloginfrm::FormShow()
{
    // SelectUser may have filled the list before the window was shown.
    if (CboUser->count() == 0)
        fillUsers();
    const QString last = m_sys.User().LastLoginName();
    if (!last.isEmpty()) {
        const std::optional<int> id = m_users.ActiveUserId(last);
        // The last name is turned into an id first, because the shown text may carry an id in
        // brackets. A user who is no longer active or not listed leaves the selection as it is.
        const int found = id ? CboUser->findData(*id) : -1;
        if (found >= 0)
            CboUser->setCurrentIndex(found);
    }
    m_services.fingerprint.BeginSearch(kEnrollTypeSysUser);
    imgFingerprint->setVisible(m_sys.CanUseEnroll());
    EdtPsw->setFocus();
    if (OnShownForBench)
        QTimer::singleShot(0, this, [this] { OnShownForBench(*this); });
    // The start-up benchmark stops the clock here.
    else if (qEnvironmentVariableIsSet("QUELLIX_QUIT_WHEN_SHOWN"))
        QTimer::singleShot(0, this, [this] {
            reject();
            endProgram();
        });
    // ImgOKClick makes the same call on each press, so the callback has to bear being called more
    // than once.
    if (auto &started = m_services.LoginStarted)
        started();
}

// Works before the dialog is shown by filling the list itself. An id that is not in the list
// changes nothing.
void Tloginfrm::SelectUser(int userId)
{
    if (CboUser->count() == 0)
        fillUsers();
    const int index = CboUser->findData(userId);
    if (index >= 0)
        CboUser->setCurrentIndex(index);
}

void Tloginfrm::Timer_ShowEnrollImgTimer()
{
    // FormShow may have shown the label already; then there is nothing left to wait for.
    if (imgFingerprint->isVisible()) {
        Timer_ShowEnrollImg.stop();
        return;
    }
    if (m_sys.CanUseEnroll()) {
        imgFingerprint->setVisible(true);
        Timer_ShowEnrollImg.stop();
    }
}

// Logs the user on without checking any password; the caller must have done that. The result is
// false if LogIn finds no account, and the previous user data then stays in place.
bool Tloginfrm::ApplyUser(int userId)
{
    const std::optional<TDM_Model_SysUser::Account> account = m_users.LogIn(userId);
    const bool found = account.has_value();
    if (account) {
        // Only the stored hash is kept: it tells whether the user has a
        // password; checks always go to the database.
        m_sys.User().LogOn({QString::number(account->id), account->name, account->password, account->roleId,
                            account->question, account->prompt});
        LoginFailureWait::Succeeded(m_services, userId);
        ShellRegistry::SetLastLoginUser(m_sys.User().Name());
        m_sys.User().SetLastLoginName(m_sys.User().Name());
    }
    // This is set from whoever is the current user now, so it has to follow LogOn.
    m_services.session.SetCardResultRight(m_sys.CheckPurview(QStringLiteral("328"), m_sys.User().ID()) != plRefuse);
    return found;
}

// Pauses without freezing: timers and repaints go on, while keys and mouse clicks are held back
// until the loop ends. Zero or less returns at once.
void Tloginfrm::wait(int milliseconds)
{
    if (milliseconds <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void Tloginfrm::endProgram()
{
    if (auto &terminate = m_services.Terminate)
        terminate();
}

// Returns true if the log-in may go on. On false the dialog is already rejected and the program
// told to end, so the caller just returns.
bool Tloginfrm::waitServerTime(int userId)
{
    if (!m_sys.GetUseServiceTime())
        return true;
    const ShellServices &g = m_services;
    // The state is asked anew each time, since it can change while the waits run.
    auto state = [&g] { return g.clientAccess.ClientAccessState(); };
    // State 0 is worth waiting for: first silently, then with the message, so a quick answer shows
    // no text. State 1 goes on at once, and what is still not 1 afterwards counts as failed.
    if (state() == 0) {
        wait(g.ServerTimeFirstWaitMs);
        lblWait->setText(QStringLiteral("正在读取服务器时间，请稍候"));
        wait(g.ServerTimeSecondWaitMs);
        lblWait->clear();
    }
    if (state() == 1)
        return true;
    // The right is checked for the user logging in: refused, he gets the message and the program
    // ends; otherwise he may choose this computer's time.
    if (m_sys.CheckPurview(QStringLiteral("705"), QString::number(userId)) == plRefuse) {
        MessageService::information(QStringLiteral("读取服务器时间失败"), QStringLiteral("提示"), this);
        endProgram();
        reject();
        return false;
    }
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (MessageService::question(QStringLiteral("读取服务器时间失败，是否使用本机时间【%1】运行系统？").arg(now),
                                 QStringLiteral("询问"), MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes) {
        endProgram();
        reject();
        return false;
    }
    return true;
}

void Tloginfrm::ImgOKClick()
{
    // The lone user without a password gets here without the window shown.
    if (auto &started = m_services.LoginStarted)
        started();
    // Counted before the checks; a cancelled first password gives the attempt back below.
    ++m_attempts;
    if (CboUser->currentText().isEmpty() || CboUser->currentIndex() < 0) {
        MessageService::information(QStringLiteral("请输入用户名!"), QStringLiteral("提示"), this);
        return;
    }
    const int userId = CboUser->currentData().toInt();
    // A wait earned before a restart (or cut short by one) is served first.
    LoginFailureWait::BeforeTry(m_services, this, userId);
    // The flag is set by ImgCloseClick alone, so finding it here means the dialog was closed
    // during the wait; going on would log a user in after that.
    if (m_leaving)
        return;
    const std::optional<TDM_Model_SysUser::Account> account = m_users.ActiveAccount(userId);
    bool wrongPassword = false;
    if (account) {
        const QString name = account->name;
        const QString stored = account->password;
        bool passed = false;
        // Both sides must be empty. Text typed for a user without a password goes to the other
        // branch and fails there.
        if (stored.isEmpty() && EdtPsw->text().isEmpty()) {
            // Nobody works without a password: the first log-in sets one.
            if (!TfrmSetPassword::Execute(this, m_users, userId, name,
                                          QStringLiteral("用户“%1”还没有登录密码，请先设置密码：").arg(name))) {
                // Cancelling is not a wrong password: a count of 2 goes back to 1.
                --m_attempts;
                return;
            }
            passed = true;
        } else {
            // The stored value is tested first, so a user without a password cannot pass by typing
            // something, and the check is not called for him.
            passed = !stored.isEmpty() && m_sys.CheckUserPassword(QString::number(userId), EdtPsw->text());
        }
        if (passed) {
            // LogIn reads the account again, so a password set a moment ago is already in the data
            // that ApplyUser keeps.
            ApplyUser(userId);
            if (!waitServerTime(userId))
                return;
            accept();
            return;
        }
        LoginFailureWait::Failed(m_services, this, userId, name, QStringLiteral("登录"));
        wrongPassword = true;
    }
    // Failed is given this dialog too and may take its time; if it was closed meanwhile, no more
    // messages are shown.
    if (m_leaving)
        return;
    if (wrongPassword) {
        // The field is emptied before the message opens, so the wrong password is gone when the
        // user returns to it.
        EdtPsw->clear();
        EdtPsw->setFocus();
        MessageService::information(QStringLiteral("密码错误,请重新输入..."), QStringLiteral("提示"), this);
    }
    // The third counted failure shows the wrong password message first and then this one. An
    // account that is no longer active counts as well, without the first message.
    if (m_attempts >= 3) {
        MessageService::information(QStringLiteral("您已经登陆失败三次,程序将关闭!"), QStringLiteral("提示"), this);
        reject();
        endProgram();
    }
}

void Tloginfrm::OnFingerprintFound(int ownerId)
{
    // A finger is taken only while the dialog itself is in front: one laid
    // on while a message of the dialog is open would log a user in under it.
    QWidget *front = QApplication::activeModalWidget();
    if (!isVisible() || (front && front != this))
        return;
    // An id of zero or less means that no owner was matched.
    if (ownerId <= 0) {
        MessageService::information(QStringLiteral("没有找到对应的指纹身份"), QStringLiteral("提示"), this);
        return;
    }
    // The finger may belong to a user who is not active any more, so the account is looked up
    // before anyone is logged on.
    if (!m_users.ActiveAccount(ownerId)) {
        MessageService::information(QStringLiteral("操作员不存在!"), QStringLiteral("提示"), this);
        return;
    }
    ApplyUser(ownerId);
    accept();
}

void Tloginfrm::ImgHintClick()
{
    const int userId = CboUser->currentData().toInt();
    // Without a selection the lookup is skipped, as the id read above would be a plain 0.
    const std::optional<TDM_Model_SysUser::Account> account =
        CboUser->currentIndex() < 0 ? std::nullopt : m_users.ActiveAccount(userId);
    if (!account) {
        MessageService::information(QStringLiteral("该用户不存在，请输入后再试！"), QStringLiteral("提示"), this);
        return;
    }
    const QString name = account->name;
    const QString question = account->question;
    m_sys.User().SetQuestion(question);
    // While the prompt is open it is the active modal window, so OnFingerprintFound ignores
    // fingers laid on.
    TfrmPswPrompt prompt(m_services, userId, name, question, this);
    prompt.exec();
    EdtPsw->setFocus();
}

void Tloginfrm::ImgCloseClick()
{
    // Set before anything else, so that an ImgOKClick still waiting further up the stack sees it
    // as soon as its loop returns.
    m_leaving = true;
    // At a re-login the previous user would otherwise remain the current one.
    m_sys.SetUserLoggedOff();
    reject();
    endProgram();
}

} // namespace quellix
