/*
 * Holds the user in a modal dialog until a worker thread reports the end of one remote call, known
 * by its id. BeginWait arms an id; Report stores the first matching outcome and queues
 * ApplyReport, which ends the modal loop on the dialog's thread; WaitForCall then turns the
 * outcome into true or an exception. The awaited id and the reported outcome and text are shared
 * between threads under m_reportMutex, while m_outcome and the seconds belong to the dialog's
 * thread. RemoteCallWaitOnFirstUse creates the dialog when first needed.
 */
#include "Tfm_RemoteCallWaitResult.h"

#include "core/tools/Exceptions.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quellix {

Tfm_RemoteCallWaitResult::Tfm_RemoteCallWaitResult(QWidget *parent) : WaitDialogBase(parent)
{
    setObjectName(QStringLiteral("fm_RemoteCallWaitResult"));
    setWindowTitle(QStringLiteral("正在等待对服务器请求的返回..."));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    setPanel(Panel1);

    auto *before = new QLabel(QStringLiteral("本次对服务器的请求已过去"), Panel1);
    Label_Sec = new QLabel(QStringLiteral("000"), Panel1);
    Label_Sec->setObjectName(QStringLiteral("Label_Sec"));
    QFont big = Label_Sec->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 4);
    Label_Sec->setFont(big);
    Label_Sec->setStyleSheet(QStringLiteral("color: #c00000"));
    auto *after = new QLabel(QStringLiteral("秒"), Panel1);
    auto *secRow = new QHBoxLayout;
    secRow->addWidget(before);
    secRow->addWidget(Label_Sec);
    secRow->addWidget(after);
    secRow->addStretch();

    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    for (const QString &text : {QStringLiteral("对服务请求长时间不能返回有可能是因为网络慢、网络状"),
                                QStringLiteral("态偶然的波动、服务器忙等等多种原因。"),
                                QStringLiteral("您可以继续等待，直到请求返回。"),
                                QStringLiteral("如果等待的时间确实太长也可终止等待并再次执行操作如"),
                                QStringLiteral("再次刷卡、再次结算，对于某些操作(如帐单结算)在特定"),
                                QStringLiteral("的条件下重新执行可能会带来问题，请慎用终止等待。")})
        lines->addWidget(new QLabel(text, Panel1));

    Btn_StopWait = new QPushButton(QStringLiteral("终止对远程请求返回的等待"), Panel1);
    Btn_StopWait->setObjectName(QStringLiteral("Btn_StopWait"));
    // Enter presses an auto-default button in a QDialog; turned off, a stray Enter does not stop
    // the wait.
    Btn_StopWait->setAutoDefault(false);
    connect(Btn_StopWait, &QPushButton::clicked, this, &Tfm_RemoteCallWaitResult::Btn_StopWaitClick);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(Btn_StopWait);
    buttonRow->addStretch();

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->setContentsMargins(18, 14, 18, 12);
    panelLayout->addLayout(secRow);
    panelLayout->addSpacing(6);
    panelLayout->addLayout(lines);
    panelLayout->addSpacing(8);
    panelLayout->addLayout(buttonRow);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(Panel1);

    Timer_WaitSec.setInterval(1000);
    connect(&Timer_WaitSec, &QTimer::timeout, this, &Tfm_RemoteCallWaitResult::Timer_WaitSecTimer);
}

QString Tfm_RemoteCallWaitResult::SecText() const
{
    return Label_Sec->text();
}

// Call it before the worker starts: a report whose id is not yet armed is dropped by Report.
void Tfm_RemoteCallWaitResult::BeginWait(int threadId)
{
    std::lock_guard lock(m_reportMutex);
    m_awaitedId = threadId;
    m_reported = Waiting;
    m_reportedText.clear();
}

void Tfm_RemoteCallWaitResult::CallSucceeded(int threadId)
{
    Report(threadId, Succeeded, QString());
}

void Tfm_RemoteCallWaitResult::CallFailed(int threadId, const QString &text)
{
    Report(threadId, Failed, text);
}

void Tfm_RemoteCallWaitResult::Report(int threadId, int outcome, const QString &text)
{
    {
        std::lock_guard lock(m_reportMutex);
        // A late worker of an earlier call must not end a later wait.
        if (threadId == 0 || threadId != m_awaitedId || m_reported != Waiting)
            return;
        // The first report wins; with this set, a second one for the same id is turned away above.
        m_reported = outcome;
        m_reportedText = text;
    }
    // Queued because the caller may be a worker thread, and the modal loop must be ended on the
    // dialog's own thread.
    QMetaObject::invokeMethod(this, &Tfm_RemoteCallWaitResult::ApplyReport, Qt::QueuedConnection);
}

void Tfm_RemoteCallWaitResult::ApplyReport()
{
    // A report that comes before the dialog shows is left in m_reported, and WaitForCall queues
    // this method again to pick it up.
    if (!Showing() || m_outcome != Waiting)
        return;
    std::lock_guard lock(m_reportMutex);
    if (m_reported == Waiting)
        return;
    m_outcome = m_reported;
    m_failText = m_reportedText;
    endModal();
}

// Blocks in a modal loop, so it belongs on the dialog's thread. With BeginWait(7) done and call 7
// already reported, the id still matches, the report is kept and the wait ends at once; any other
// id is armed afresh here.
bool Tfm_RemoteCallWaitResult::WaitForCall(int threadId, int delaySec)
{
    {
        std::lock_guard lock(m_reportMutex);
        if (m_awaitedId != threadId) {
            m_awaitedId = threadId;
            m_reported = Waiting;
            m_reportedText.clear();
        }
    }
    m_outcome = Waiting;
    m_failText.clear();
    m_delaySec = delaySec;
    m_elapsedSec = 0;
    Label_Sec->setText(QStringLiteral("000"));
    // A positive delay starts the wait hidden, so a quick call ends without the dialog flashing
    // up; zero or less shows it right away.
    if (delaySec > 0)
        enterHiddenPhase();
    else
        reveal();
    Timer_WaitSec.start();
    // A report kept from before the dialog showed ends the wait at once.
    QMetaObject::invokeMethod(this, &Tfm_RemoteCallWaitResult::ApplyReport, Qt::QueuedConnection);
    runModal();
    Timer_WaitSec.stop();
    {
        std::lock_guard lock(m_reportMutex);
        // Id 0 is refused by Report, so a worker that finishes after the user stopped waiting
        // changes nothing.
        m_awaitedId = 0;
    }

    const int outcome = m_outcome;
    m_outcome = Waiting;
    switch (outcome) {
    case Failed:
        throw Exception(m_failText.isEmpty() ? QStringLiteral("因为某种原因，远程调用失败") : m_failText);
    case StoppedByUser:
        throw Exception(QStringLiteral("等待服务器返回请求结果已被终止，请重新进行操作 !"));
    case Succeeded:
        return true;
    // The loop ended with no report and no stop click, so the call's outcome is unknown.
    default:
        return false;
    }
}

void Tfm_RemoteCallWaitResult::Timer_WaitSecTimer()
{
    ++m_elapsedSec;
    Label_Sec->setText(QString::number(m_elapsedSec));
    // With a delay of 3 the ticks at 1 and 2 seconds stay hidden and the third reveals the dialog,
    // its label already at 3.
    if (!Revealed() && m_elapsedSec >= m_delaySec)
        reveal();
}

void Tfm_RemoteCallWaitResult::Btn_StopWaitClick()
{
    // Ignored once an outcome is set, so a late click cannot replace a result. The click ends the
    // wait alone; the call is not told to stop.
    if (!Showing() || m_outcome != Waiting)
        return;
    m_outcome = StoppedByUser;
    endModal();
}

RemoteCallWaitOnFirstUse::RemoteCallWaitOnFirstUse() = default;
RemoteCallWaitOnFirstUse::~RemoteCallWaitOnFirstUse() = default;

// Makes a widget, so the first BeginWait or WaitForCall must come from the GUI thread.
Tfm_RemoteCallWaitResult &RemoteCallWaitOnFirstUse::Dialog()
{
    if (!m_owned) {
        m_owned = std::make_unique<Tfm_RemoteCallWaitResult>();
        // Published after construction is complete; workers read this atomic pointer and never
        // touch m_owned.
        m_dialog = m_owned.get();
    }
    return *m_owned;
}

void RemoteCallWaitOnFirstUse::BeginWait(int threadId) { Dialog().BeginWait(threadId); }

bool RemoteCallWaitOnFirstUse::WaitForCall(int threadId, int delaySec) { return Dialog().WaitForCall(threadId, delaySec); }

// A worker reports only after its wait began, which made the dialog.
void RemoteCallWaitOnFirstUse::CallSucceeded(int threadId)
{
    // With no dialog made yet there is no wait to end, and the report is dropped.
    if (Tfm_RemoteCallWaitResult *dialog = m_dialog.load())
        dialog->CallSucceeded(threadId);
}

void RemoteCallWaitOnFirstUse::CallFailed(int threadId, const QString &text)
{
    if (Tfm_RemoteCallWaitResult *dialog = m_dialog.load())
        dialog->CallFailed(threadId, text);
}

} // namespace quellix
