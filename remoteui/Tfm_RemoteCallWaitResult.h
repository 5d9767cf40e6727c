#pragma once

#include "remote/IRemoteWaitUi.h"
#include "WaitDialogBase.h"

#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

class QLabel;
class QPushButton;

namespace quellix {

// The dialog the GUI thread waits behind while a queued remote call runs on
// its worker. It stays invisible while the call is quick and shows itself,
// counting the seconds, once the call has taken the delay; the user may then
// stop waiting. Reports name the worker; only the awaited worker's report
// counts, and it is kept even when it comes before the dialog shows.
class Tfm_RemoteCallWaitResult : public WaitDialogBase, public IRemoteWaitUi
{
    Q_OBJECT

public:
    enum Outcome { Waiting = 0, Succeeded = 1, Failed = 2, StoppedByUser = 3 };

    explicit Tfm_RemoteCallWaitResult(QWidget *parent = nullptr);

    void BeginWait(int threadId) override;
    bool WaitForCall(int threadId, int delaySec) override;
    void CallSucceeded(int threadId) override;
    void CallFailed(int threadId, const QString &text) override;

    // Every rule counts ticks of a nominal second; tests run the clock faster.
    void SetTickMSec(int msec) { Timer_WaitSec.setInterval(msec); }
    int ElapsedSec() const { return m_elapsedSec; }
    QString SecText() const;
    void Btn_StopWaitClick();

private:
    void Timer_WaitSecTimer();
    void Report(int threadId, int outcome, const QString &text);
    void ApplyReport();

    QFrame *Panel1;
    QLabel *Label_Sec;
    QPushButton *Btn_StopWait;
    QTimer Timer_WaitSec;

    int m_delaySec = 0;
    int m_elapsedSec = 0;
    int m_outcome = Waiting;
    QString m_failText;

    // Written by workers: the awaited worker and what it reported.
    std::mutex m_reportMutex;
    int m_awaitedId = 0;
    int m_reported = Waiting;
    QString m_reportedText;
};

// The same dialog made when the first queued call waits, not at every
// start: a start that calls nothing before the log-in makes none. Reports
// that come before any wait began are dropped, as the dialog drops them.
class RemoteCallWaitOnFirstUse : public IRemoteWaitUi
{
public:
    RemoteCallWaitOnFirstUse();
    ~RemoteCallWaitOnFirstUse() override;

    // The dialog, made now when it was not (GUI thread).
    Tfm_RemoteCallWaitResult &Dialog();
    bool Made() const { return m_dialog.load() != nullptr; }

    void BeginWait(int threadId) override;
    bool WaitForCall(int threadId, int delaySec) override;
    void CallSucceeded(int threadId) override;
    void CallFailed(int threadId, const QString &text) override;

private:
    std::unique_ptr<Tfm_RemoteCallWaitResult> m_owned;
    std::atomic<Tfm_RemoteCallWaitResult *> m_dialog{nullptr};
};

} // namespace quellix
