#pragma once

#include "WaitDialogBase.h"

#include <QTimer>

#include <atomic>
#include <mutex>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quellix {

// The wait for background work that reports its own end: the caller begins
// the wait, starts the work, then shows the dialog; the work's report may
// come from any thread and at any moment after the wait began, even before
// the dialog shows, and is kept until it does. A success closes the dialog
// no sooner than the minimum seconds; a failure closes it at once; the user
// may end the wait after a confirmation. Reports when no wait runs, or for
// an earlier wait, are dropped.
class TimedWaitDialog : public WaitDialogBase
{
    Q_OBJECT

public:
    enum Outcome { Waiting = 0, Succeeded = 1, Failed = 2, EndedByUser = 3 };

    // Starts a wait and answers its number; the work's Finish may name it.
    int BeginWait();
    // Any thread. `waitNo` 0 means the wait that runs now.
    void Finish(bool success, const QString &errorText, int waitNo = 0);
    // Read by the work to stop early.
    bool EndedByUserFlag() const { return m_endedByUser; }

    // Every rule counts ticks of a nominal 500 ms; tests run the clock faster.
    void SetTickMSec(int msec) { Timer_Wait.setInterval(msec); }
    int Ticks() const { return m_ticks; }
    QString WaitSecText() const;
    QString ContentText() const;
    // What the end button does (after its question).
    void TerminateClicked();

protected:
    TimedWaitDialog(const QString &caption, const QString &contentPrompt, QWidget *parent);

    // Runs one wait: steps shared by both dialogs.
    int RunWait(const QString &content, QString &errorText, int delaySec, int minimumSec, bool showEndButton);
    virtual QString TickCaptionPrefix() const = 0;
    virtual QString TerminateQuestion() const = 0;
    virtual void ResetExtra() {}

    QVBoxLayout *panelLayout() const { return m_panelLayout; }
    QTimer Timer_Wait;

private:
    void Timer_WaitTimer();
    // GUI thread: applies a kept report to the running dialog.
    void ApplyReport();

    QFrame *Panel_Base;
    QVBoxLayout *m_panelLayout;
    QLabel *Label_Content;
    QLabel *Label_WaitSec;
    QPushButton *Btn_Terminate;

    QString m_caption;
    int m_outcome = Waiting;
    QString m_errorText;
    int m_ticks = 0;
    int m_delaySec = 0;
    int m_minimumSec = 0;
    std::atomic<bool> m_endedByUser{false};

    // The report of the work, kept under the lock until the GUI thread takes it.
    std::mutex m_reportMutex;
    int m_waitNo = 0;
    bool m_waitActive = false;
    int m_reported = Waiting;
    QString m_reportedText;
};

} // namespace quellix
