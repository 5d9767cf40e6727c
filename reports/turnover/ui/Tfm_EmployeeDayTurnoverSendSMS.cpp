/*
 * Edits the template of the daily turnover message and sends messages for the rows shown on a
 * summary. m_modified links the parts: typing sets it, while loading a text or storing it
 * successfully clears it. Sending and closing both offer to store pending edits first, and stop if
 * storing fails. The texts themselves are kept and sent by the DayTurnoverSms object, so the
 * editor holds only a working copy.
 */
#include "Tfm_EmployeeDayTurnoverSendSMS.h"

#include "core/gui/MessageService.h"
#include "core/tools/Exceptions.h"
#include "reports/turnover/DayTurnoverSms.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

namespace {

// Only an explicit Yes counts; a different answer is taken as no.
bool yes(const QString &question, QWidget *parent)
{
    return MessageService::question(question, MessageService::hintCaption(), MessageService::Buttons::YesNo, parent) ==
        MessageService::Answer::Yes;
}

} // namespace

// The message object and the rows are held by reference and must outlive the dialog. The list of
// shown rows is the dialog's own copy.
Tfm_EmployeeDayTurnoverSendSMS::Tfm_EmployeeDayTurnoverSendSMS(DayTurnoverSms &sms, const SheetRows &rows,
                                                               std::vector<std::size_t> shown, const QDate &day,
                                                               const QString &shopName, QWidget *parent)
    : QDialog(parent), m_sms(sms), m_rows(rows), m_shown(std::move(shown)), m_day(day), m_shopName(shopName)
{
    setObjectName(QStringLiteral("fmEmployeeDayTurnoverSendSMS"));
    setWindowTitle(QStringLiteral("发送员工每日业绩短信"));
    auto *formatBox = new QGroupBox(QStringLiteral("设置短信内容的格式"), this);
    m_editor = new QPlainTextEdit(formatBox);
    m_editor->setObjectName(QStringLiteral("Memo_Format"));
    auto *explain = new QLabel(QStringLiteral("说明：【】中的内容在发送时由系统替换为员工的实际数据，请不要修改【】中的文字；"
                                              "短信格式的长度不能超过255个字节。"),
                               formatBox);
    explain->setWordWrap(true);
    m_save = new QPushButton(QStringLiteral("保存修改"), formatBox);
    m_cancel = new QPushButton(QStringLiteral("取消修改"), formatBox);
    m_default = new QPushButton(QStringLiteral("恢复初始"), formatBox);
    auto *formatButtons = new QHBoxLayout;
    formatButtons->addStretch(1);
    formatButtons->addWidget(m_save);
    formatButtons->addWidget(m_cancel);
    formatButtons->addWidget(m_default);
    auto *formatLayout = new QVBoxLayout(formatBox);
    formatLayout->addWidget(m_editor, 1);
    formatLayout->addWidget(explain);
    formatLayout->addLayout(formatButtons);

    auto *sendBox = new QGroupBox(QStringLiteral("发送操作"), this);
    m_send = new QPushButton(QStringLiteral("发送业绩短信给统计列表中的员工"), sendBox);
    m_progress = new QProgressBar(sendBox);
    m_progress->setFormat(QStringLiteral("发送进度 %p%"));
    m_progress->setValue(0);
    auto *sendLayout = new QHBoxLayout(sendBox);
    sendLayout->addWidget(m_send);
    sendLayout->addWidget(m_progress, 1);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(formatBox, 1);
    layout->addWidget(sendBox);
    layout->addLayout(bottom);
    for (QPushButton *b : {m_save, m_cancel, m_default, m_send, close})
        b->setAutoDefault(false);
    resize(620, 420);

    // Also disables the save and cancel buttons, which are enabled when created.
    load(m_sms.Template());
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { setModified(true); });
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(m_default, &QPushButton::clicked, this, [this] { RestoreDefault(); });
    connect(m_send, &QPushButton::clicked, this, [this] { Send(); });
    // Closing ends in done(), where pending edits are offered for saving.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfm_EmployeeDayTurnoverSendSMS::Execute(DayTurnoverSms &sms, const SheetRows &rows,
                                             const std::vector<std::size_t> &shown, const QDate &day,
                                             const QString &shopName, QWidget *parent)
{
    // The dialog lives on the stack and exec returns only after it closes, so the caller's
    // references need to hold just for this call.
    Tfm_EmployeeDayTurnoverSendSMS dialog(sms, rows, shown, day, shopName, parent);
    dialog.exec();
}

// Shows a text as the unmodified state. Signals are blocked because replacing the text is not an
// edit by the user.
void Tfm_EmployeeDayTurnoverSendSMS::load(const QString &text)
{
    const QSignalBlocker block(m_editor);
    m_editor->setPlainText(text);
    setModified(false);
}

void Tfm_EmployeeDayTurnoverSendSMS::setModified(bool on)
{
    m_modified = on;
    m_save->setEnabled(on);
    m_cancel->setEnabled(on);
}

bool Tfm_EmployeeDayTurnoverSendSMS::store()
{
    try {
        m_sms.Store(m_editor->toPlainText());
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return false;
    }
    // Reached only when Store did not throw. After a failure the text stays in the editor, still
    // marked as modified, so the user can correct it.
    setModified(false);
    return true;
}

void Tfm_EmployeeDayTurnoverSendSMS::Save()
{
    if (!yes(QStringLiteral("确定保存被修改过的短信格式 ?"), this))
        return;
    // A failure has already been reported by store(), so there is no further message for it here.
    if (store())
        MessageService::information(QStringLiteral("短信格式已保存"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeDayTurnoverSendSMS::Cancel()
{
    if (!yes(QStringLiteral("确定恢复到上次保存之前的状态吗 ?"), this))
        return;
    // Takes the template from the message object again, which drops the edits made since the last
    // save.
    load(m_sms.Template());
    MessageService::information(QStringLiteral("短信格式已恢复到上次保存之前的状态"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeDayTurnoverSendSMS::RestoreDefault()
{
    if (!yes(QStringLiteral("确定恢复为软件的缺省格式吗 ?"), this))
        return;
    // Must come before load, which would otherwise show the template in force until now. Unsaved
    // edits are lost as well.
    m_sms.RestoreDefault();
    load(m_sms.Template());
    MessageService::information(QStringLiteral("短信格式已恢复至软件自带的缺省格式"), MessageService::hintCaption(), this);
}

void Tfm_EmployeeDayTurnoverSendSMS::Send()
{
    // Stops only when the user wants to save and saving fails. After a No the sending goes on, but
    // the edited text is not passed to it.
    if (m_modified && yes(QStringLiteral("短信格式之前被修改过，是否先保存修改之后的格式 ?"), this) && !store())
        return;
    if (!yes(QStringLiteral("确定发送业绩短信给员工 ?"), this))
        return;
    // A range of 0 to 0 would turn the bar into a busy indicator. Twelve shown rows give 0 to 12,
    // and none give 0 to 1.
    m_progress->setRange(0, std::max<int>(1, int(m_shown.size())));
    int sent = 0;
    try {
        // The callback moves the bar as the work advances; the returned count is what the closing
        // message reports.
        sent = m_sms.Send(m_rows, m_shown, m_day, m_shopName, [this](int done) { m_progress->setValue(done); });
    } catch (const Exception &e) {
        // Clears the bar so that an aborted run does not look half finished.
        m_progress->setValue(0);
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    m_progress->setValue(0);
    MessageService::information(QStringLiteral("完成业绩短信的发送, 已发送给 %1 个员工").arg(sent),
                                MessageService::hintCaption(), this);
}

// QDialog sends accept, reject and Escape through here, so one check covers these ways out.
void Tfm_EmployeeDayTurnoverSendSMS::done(int result)
{
    // Returning without the base call keeps the dialog open, so text that could not be stored is
    // not lost. After a No the edits are dropped and the dialog closes.
    if (m_modified && yes(QStringLiteral("短信格式之前被修改过，是否先保存修改之后的格式 ?"), this) && !store())
        return;
    QDialog::done(result);
}

} // namespace quellix
