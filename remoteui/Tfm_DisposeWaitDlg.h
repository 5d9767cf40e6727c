#pragma once

#include "TimedWaitDialog.h"

#include <atomic>

namespace quellix {

// The dialog a user waits behind while background work runs (uploads,
// synchronisation, service charges, ...): the work reports its end and,
// when it can, its progress; the user may end the wait when the caller
// allows it. One instance, created at start-up and reused.
class Tfm_DisposeWaitDlg : public TimedWaitDialog
{
    Q_OBJECT

public:
    explicit Tfm_DisposeWaitDlg(QWidget *parent = nullptr);

    static Tfm_DisposeWaitDlg *Instance();
    static void SetInstance(Tfm_DisposeWaitDlg *dialog);

    // The outcome: 1 done, 2 failed (errorText filled), 3 ended by the user.
    int ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec, bool showEndButton);
    // Any thread.
    void SetProgress(int minimum, int maximum, int position);
    int ProgressPercent() const { return m_percent; }
    QString ProgressText() const;
    bool ProgressShown() const;

protected:
    QString TickCaptionPrefix() const override { return QStringLiteral("正在等待处理结果 "); }
    QString TerminateQuestion() const override { return QStringLiteral("确认终止本次处理吗 ?"); }
    void ResetExtra() override;

private:
    void Timer_ProgressTimer();

    QFrame *Panel_Progress;
    QLabel *Label_Progress;
    QTimer Timer_Progress;
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_progressPending{false};
};

} // namespace quellix
