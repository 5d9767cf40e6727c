/*
 * Charges due member cards from a modal dialog: FindDueCards counts them through ServiceChargeRun,
 * StartDeduct has them charged, and the other buttons open dialogs about base dates, failures and
 * history. Both steps go through RunBehindWait, which puts the work on a thread while the GUI
 * thread sits in the wait dialog and serves the calls the worker hands back. m_prepared,
 * m_deducted and m_dueCount decide through SetButtons what can be pressed. A count must have
 * succeeded before charging can start, and a changed base date calls for a new count.
 */
#include "Tfm_MemberServiceChargeDeductDlg.h"

#include "Tfm_MemberCardServiceChargeBaseDate.h"
#include "Tfm_ServiceChargeDeductFailRecord.h"
#include "Tfm_ServiceChargeDeductHistory.h"

#include "core/gui/MessageService.h"
#include "core/sys/IRunContext.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TMainThreadSynchronize.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <thread>

namespace quellix {

namespace {

// Holds "1" or "0" and is read back as a number, so a value above zero ticks the box.
const QString kSendSMSParam = QStringLiteral("AfterDeductChargeSendSMS");
const QString kSMSTemplateParam = QStringLiteral("SendDeductChargeSMSBase");

// Runs `work` on the GUI thread and waits for it; its failure is raised on
// the calling thread.
void serviceChargeOnGuiThread(const std::function<void()> &work)
{
    // The closure captures work by reference, which holds because this call does not return before
    // the GUI thread has run it.
    TMainThreadSynchronize::SynchronizeAndFree(
        TMainThreadSynchronize::CreateWithText([&work](const QString &) { work(); }, QString()));
}

} // namespace

// The run's neighbours as the charge worker reaches them: what touches the
// data access object and the SMS client is carried over to the GUI thread,
// and the database lock is taken there too, around the record: a worker
// holding it while it waits for the GUI thread could meet a GUI thread
// waiting for the lock.
class Tfm_MemberServiceChargeDeductDlg::GuiThreadNeighbours final : public IServiceChargeNeighbours
{
public:
    // Keeps a reference, so the neighbours behind it must outlive this object.
    explicit GuiThreadNeighbours(IServiceChargeNeighbours &gui) : m_gui(gui) {}

    // Runs on the calling thread, like CallWaiting and BusinessDate, so a long server call does
    // not block the GUI thread.
    QDomDocument RemoteCall(const QString &verb, const QString &params) override { return m_gui.RemoteCall(verb, params); }
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override
    {
        return m_gui.CallWaiting(verb, params, waitText, reply, errorText);
    }
    void AddRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                   const QDate &chargeDate, double money, int detailId) override
    {
        // The references captured here stay valid while the worker is blocked. AddRecordLocked
        // gets m_gui rather than this object, since the lock calls below do nothing.
        serviceChargeOnGuiThread([&] {
            ServiceChargeRun::AddRecordLocked(m_gui, cardId, cardNo, cardType, memberName, chargeDate, money, detailId);
        });
    }
    // Left empty on purpose, together with ReleaseLock: a lock taken here would belong to the
    // worker's side.
    void AcquireLock(const QString &) override {}
    void ReleaseLock(const QString &) override {}
    void SendSMS(const QString &mobile, const QString &text) override
    {
        serviceChargeOnGuiThread([&] { m_gui.SendSMS(mobile, text); });
    }
    QString ShopName() override
    {
        // The GUI thread writes into this local while the worker waits, so the value is complete
        // when it is returned.
        QString name;
        serviceChargeOnGuiThread([&] { name = m_gui.ShopName(); });
        return name;
    }
    QDate BusinessDate() override { return m_gui.BusinessDate(); }

private:
    IServiceChargeNeighbours &m_gui;
};

Tfm_MemberServiceChargeDeductDlg::Tfm_MemberServiceChargeDeductDlg(const ServiceChargeFormServices &services, QWidget *parent)
    : QDialog(parent), m_s(services)
{
    setObjectName(QStringLiteral("fmMemberServiceChargeDeductDlg"));
    setWindowTitle(QStringLiteral("会员卡扣服务费"));

    // The run's slots that reach the data access object and the SMS client
    // are carried over to the GUI thread; log lines are queued to it. The
    // database lock is taken there too, around the record: a worker holding
    // it while it waits for the GUI thread could meet a GUI thread waiting
    // for the lock.
    m_onGui = std::make_unique<GuiThreadNeighbours>(*m_s.neighbours);
    // The run keeps working with *m_onGui. The header declares m_onGui before m_run, so the run is
    // destroyed first; keep that order.
    ServiceChargeRun::Services run{.neighbours = *m_onGui};
    run.log = [this](const QString &line) {
        // The line is copied because the worker moves on before the GUI thread appends it. With
        // this dialog as context, a line still queued when the dialog is destroyed is dropped.
        QMetaObject::invokeMethod(this, [this, line] { Log(line); }, Qt::QueuedConnection);
    };
    run.pauseAfterFailure = m_s.pauseAfterFailure ? m_s.pauseAfterFailure : [this] { PauseAfterFailure(); };
    m_run = std::make_unique<ServiceChargeRun>(std::move(run));

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("memoLog"));
    m_memo->setReadOnly(true);
    auto *logBox = new QGroupBox(QStringLiteral("操作信息"), this);
    (new QVBoxLayout(logBox))->addWidget(m_memo);

    const auto button = [this](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        return b;
    };
    m_baseDate = button(QStringLiteral("收费基准日期"), "btnBaseDate");
    m_start = button(QStringLiteral("开始扣服务费"), "btnStart");
    m_history = button(QStringLiteral("成功扣费查询"), "btnHistory");
    m_fail = button(QStringLiteral("扣费失败处理"), "btnFailRecords");
    m_cancel = button(QStringLiteral("取消退出"), "btnCancel");
    m_sendSMS = new QCheckBox(QStringLiteral("扣服务费成功后给会员发送通知短信"), this);
    m_sendSMS->setObjectName(QStringLiteral("chkSendSMS"));
    auto *note = new QLabel(QStringLiteral("说明：“收费基准日期”查看和更改各会员卡下次收取服务费的日期；“开始扣服务费”逐张会员卡扣除到期的服务费；"
                                           "“成功扣费查询”查看本店已扣除的服务费；“扣费失败处理”处理余额不足等原因未能扣除的服务费。"),
                            this);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: red;"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {m_baseDate, m_start, m_history, m_fail})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto *top = new QHBoxLayout;
    top->addWidget(logBox, 1);
    top->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(note);
    layout->addWidget(m_sendSMS);
    setFixedSize(620, 420);

    connect(m_baseDate, &QPushButton::clicked, this, [this] { ShowBaseDates(); });
    connect(m_start, &QPushButton::clicked, this, [this] { StartDeduct(); });
    connect(m_history, &QPushButton::clicked, this, [this] { ShowHistory(); });
    connect(m_fail, &QPushButton::clicked, this, [this] { ShowFailRecords(); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Preparation: the SMS choice and text, then the look for due cards
    // once the dialog shows.
    m_sendSMS->setChecked(m_s.context->GetRunParam(kSendSMSParam, QStringLiteral("0")).toInt() > 0);
    // The template is read once here, on the GUI thread, and handed to each charge as it is.
    m_smsTemplate = m_s.context->GetRunParam(kSMSTemplateParam, ServiceChargeRun::DefaultSMSTemplate());
    // clicked rather than toggled: the setChecked above must not write the parameter back, just a
    // user's click does.
    connect(m_sendSMS, &QCheckBox::clicked, this, [this](bool on) {
        m_s.context->SetRunParam(kSendSMSParam, on ? QStringLiteral("1") : QStringLiteral("0"));
    });
    // Single shot, so one start gives one count; ShowBaseDates starts it again after a change.
    m_prepareTimer.setSingleShot(true);
    m_prepareTimer.setInterval(m_s.prepareDelayMs);
    connect(&m_prepareTimer, &QTimer::timeout, this, [this] { FindDueCards(); });
    m_prepareTimer.start();
    // m_prepared is still false, so everything but the history stays disabled until the first
    // count succeeds.
    SetButtons();
}

// Defined here because GuiThreadNeighbours is incomplete in the header, and unique_ptr needs the
// full type to delete it.
Tfm_MemberServiceChargeDeductDlg::~Tfm_MemberServiceChargeDeductDlg() = default;

void Tfm_MemberServiceChargeDeductDlg::ShowServiceChargeDeduct(const ServiceChargeFormServices &services, QWidget *parent)
{
    Tfm_MemberServiceChargeDeductDlg dialog(services, parent);
    dialog.exec();
}

// A wait dialog given in the services goes before the shared instance. The answer can be null, and
// RunBehindWait then works without a thread.
Tfm_DisposeWaitDlg *Tfm_MemberServiceChargeDeductDlg::WaitDialog() const
{
    return m_s.wait ? m_s.wait : Tfm_DisposeWaitDlg::Instance();
}

QStringList Tfm_MemberServiceChargeDeductDlg::LogLines() const
{
    return m_memo->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void Tfm_MemberServiceChargeDeductDlg::Log(const QString &text)
{
    const QDateTime now = m_s.context->GetNow();
    m_memo->appendPlainText(now.toString(QStringLiteral("MM-dd HH:mm:ss")) + QLatin1Char(' ') + text);
}

// To be called after each change of m_prepared, m_dueCount or m_deducted, as nothing else updates
// the buttons. Starting needs all three: counted, at least one card due, and no charge run yet in
// this dialog.
void Tfm_MemberServiceChargeDeductDlg::SetButtons()
{
    m_baseDate->setEnabled(m_prepared);
    m_cancel->setEnabled(m_prepared);
    m_fail->setEnabled(m_prepared);
    m_start->setEnabled(m_prepared && m_dueCount > 0 && !m_deducted);
    m_history->setEnabled(true);
}

// Compares with the count taken before the step: 5 before and 3 now logs 3, 5 and 5 logs nothing.
void Tfm_MemberServiceChargeDeductDlg::LogDueChange(int before)
{
    if (m_dueCount == before)
        return;
    Log(m_dueCount > 0 ? QStringLiteral("当前有[%1]个需要扣服务费的会员卡.").arg(m_dueCount)
                       : QStringLiteral("当前没有需要扣服务费的会员卡."));
}

// Sleeps the thread it is called on in 30 slices of 100 ms. m_running is atomic because the GUI
// thread clears it meanwhile, so a stop is noticed within about one slice.
void Tfm_MemberServiceChargeDeductDlg::PauseAfterFailure()
{
    // Three seconds before the next card, cut short when the user ends the wait.
    for (int i = 0; i < 30 && m_running; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

int Tfm_MemberServiceChargeDeductDlg::RunBehindWait(const QString &text, bool progress, const std::function<void()> &work,
                                                    QString &errorText)
{
    Tfm_DisposeWaitDlg *wait = WaitDialog();
    // Without a wait dialog the work runs right here on the calling thread, and a failure is
    // answered in the same form as a failed wait.
    if (!wait) {
        try {
            work();
            return TimedWaitDialog::Succeeded;
        } catch (const Exception &e) {
            errorText = e.message();
            return TimedWaitDialog::Failed;
        }
    }
    // Must come before the thread starts: the worker hands this number back with Finish, which
    // ties its result to this wait.
    const int waitNo = wait->BeginWait();
    if (progress)
        wait->SetProgress(0, 100, 0);
    // Shared by reference with the worker, as work is; the join below keeps both alive long
    // enough.
    std::atomic<bool> finished{false};
    std::thread worker([&work, &finished, wait, waitNo] {
        try {
            work();
            wait->Finish(true, QString(), waitNo);
        } catch (const Exception &e) {
            wait->Finish(false, e.message(), waitNo);
        } catch (const std::exception &e) {
            wait->Finish(false, QString::fromUtf8(e.what()), waitNo);
        }
        // Set after Finish, as the worker's last step, so ShowWait may return while this is still
        // false.
        finished = true;
    });
    // Holds the GUI thread until the worker reports or the user ends the wait; errorText receives
    // the failure's message.
    const int outcome = wait->ShowWait(text, errorText, 2, 0, true);
    if (outcome != TimedWaitDialog::Succeeded) {
        // Clearing the flag ends a pause between cards, and Stop tells the run itself.
        m_running = false;
        m_run->Stop();
    }
    // The worker may still be writing a record it needs this thread for:
    // keep serving it until it is over.
    if (!finished) {
        // A bare join could hang for good: the worker may be blocked until this thread runs its
        // AddRecord or SendSMS, and that needs an event loop.
        QEventLoop loop;
        QTimer poll;
        // Polling cannot miss the end: if the worker finishes just before exec, the next tick 20
        // ms later sees the flag.
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished)
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    worker.join();
    return outcome;
}

void Tfm_MemberServiceChargeDeductDlg::FindDueCards()
{
    // A direct call can come before the timer fires; stopping it avoids a second count.
    m_prepareTimer.stop();
    m_prepared = false;
    SetButtons();
    Log(QStringLiteral("开始确定会员卡最近一次收取服务费的日期..."));
    QString errorText;
    const int outcome = RunBehindWait(QStringLiteral("正在确定会员卡最近一次收取服务费用的日期"), false,
                                      [this] { m_run->FindDueCards(); }, errorText);
    // Without a count the dialog has nothing to work on, so both a failure and a stop by the user
    // close it.
    if (outcome == TimedWaitDialog::Failed) {
        MessageService::error(QStringLiteral("操作中出现错误: %1").arg(errorText), MessageService::hintCaption(), this);
        reject();
        return;
    }
    if (outcome != TimedWaitDialog::Succeeded) {
        MessageService::information(QStringLiteral("操作已被人为终止"), MessageService::hintCaption(), this);
        reject();
        return;
    }
    m_dueCount = m_run->DueCount();
    m_datedCount = m_run->DatedCount();
    Log(m_dueCount > 0 ? QStringLiteral("操作完成，当前有[%1]个会员卡可以扣服务费.").arg(m_dueCount)
                       : QStringLiteral("操作完成，当前没有需要扣服务费的会员卡."));
    // With 12 dated cards and 5 due, the line reports 7 whose date lies after today.
    if (m_datedCount > m_dueCount)
        Log(QStringLiteral("当前有[%1]个会员卡收服务费基准日期在今日之后.").arg(m_datedCount - m_dueCount));
    m_prepared = true;
    SetButtons();
}

void Tfm_MemberServiceChargeDeductDlg::StartDeduct()
{
    // Repeats the conditions of SetButtons, because this method is public and can be called
    // without the button.
    if (!m_prepared || m_deducted || m_dueCount <= 0)
        return;
    if (MessageService::question(QStringLiteral("确定开始逐会员卡扣除服务费 ?"), MessageService::hintCaption(),
                                 MessageService::Buttons::YesNo, this)
        != MessageService::Answer::Yes)
        return;
    Log(QStringLiteral("逐会员卡扣服务费开始..."));
    const int before = m_dueCount;
    // Read on the GUI thread before the worker starts, which must not touch widgets.
    const bool sendSMS = m_sendSMS->isChecked();
    // Set before the worker exists, otherwise PauseAfterFailure would return at once.
    m_running = true;
    Tfm_DisposeWaitDlg *wait = WaitDialog();
    QString errorText;
    const int outcome = RunBehindWait(QStringLiteral("逐会员卡扣服务费"), true,
                                      [this, sendSMS, wait] {
                                          m_run->Charge(sendSMS, m_smsTemplate, [wait](int done, int total) {
                                              // No progress is shown for a total of zero, which
                                              // would give an empty range.
                                              if (wait && total > 0)
                                                  wait->SetProgress(0, total, done);
                                          });
                                      },
                                      errorText);
    m_running = false;
    // Set whatever the outcome and not reset, so one dialog starts one charge run; another needs
    // the dialog opened anew.
    m_deducted = true;
    if (outcome == TimedWaitDialog::Failed) {
        Log(QStringLiteral("逐会员卡扣服务费过程出错：") + errorText);
    } else if (outcome != TimedWaitDialog::Succeeded) {
        Log(QStringLiteral("逐会员卡扣服务费过程被人工终止."));
    } else {
        Log(QStringLiteral("逐会员卡扣服务费完成."));
        m_dueCount = m_run->DueCount();
    }
    LogDueChange(before);
    SetButtons();
}

void Tfm_MemberServiceChargeDeductDlg::ShowBaseDates()
{
    bool changed = false;
    try {
        changed = Tfm_MemberCardServiceChargeBaseDate::ShowBaseDates(m_s, this);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    if (changed) {
        // The old count no longer holds. The buttons are locked at once and the timer runs
        // FindDueCards after the usual delay.
        m_prepared = false;
        SetButtons();
        m_prepareTimer.start();
    }
}

void Tfm_MemberServiceChargeDeductDlg::ShowFailRecords()
{
    try {
        Tfm_ServiceChargeDeductFailRecord::ShowFailRecords(m_s, this);
    } catch (const Exception &e) {
        MessageService::error(e.message(), MessageService::hintCaption(), this);
        return;
    }
    // Recount from the server: the local card table is not what it charges.
    const int before = m_dueCount;
    QString errorText;
    // Unlike the first count, a failure or a stop here leaves the dialog open with the former
    // counts, and m_prepared is untouched.
    const int outcome = RunBehindWait(QStringLiteral("正在确定会员卡最近一次收取服务费用的日期"), false,
                                      [this] { m_run->FindDueCards(); }, errorText);
    if (outcome == TimedWaitDialog::Failed) {
        Log(QStringLiteral("操作中出现错误: %1").arg(errorText));
        return;
    }
    if (outcome != TimedWaitDialog::Succeeded)
        return;
    m_dueCount = m_run->DueCount();
    m_datedCount = m_run->DatedCount();
    LogDueChange(before);
    SetButtons();
}

void Tfm_MemberServiceChargeDeductDlg::ShowHistory()
{
    Tfm_ServiceChargeDeductHistory::ShowDeductHistory(m_s, this);
}

} // namespace quellix
