#pragma once

#include "TimedWaitDialog.h"

namespace quellix {

// The dialog a user waits behind while one generic remote call runs with a
// result callback: the callback reports the call's outcome through Finish;
// the user may end the wait (the call itself goes on and its outcome is
// dropped). One instance, created at start-up and reused.
class Tfm_RemoteCallWaitDlg : public TimedWaitDialog
{
    Q_OBJECT

public:
    explicit Tfm_RemoteCallWaitDlg(QWidget *parent = nullptr);

    static Tfm_RemoteCallWaitDlg *Instance();
    static void SetInstance(Tfm_RemoteCallWaitDlg *dialog);

    // The outcome: 1 done, 2 failed (errorText filled), 3 ended by the user.
    int ShowWait(const QString &content, QString &errorText, int delaySec, int minimumSec);

protected:
    QString TickCaptionPrefix() const override { return QStringLiteral("正在等待从服务端返回请求结果 "); }
    QString TerminateQuestion() const override { return QStringLiteral("确认终止对服务端的本次调用 ?"); }
};

} // namespace quellix
