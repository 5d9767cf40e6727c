// Pictures of the dialogs as a cashier sees them, written when
// QUELLIX_SHOT_DIR names a folder (run under Xvfb to look at them).
#include "remoteui/Tfm_DisposeWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitDlg.h"
#include "remoteui/Tfm_RemoteCallWaitResult.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("QUELLIX_SHOT_DIR");
    QScreen *screen = QGuiApplication::primaryScreen();
    // Grabs the screen and not the widget, so the window frame is in the picture, with 20 pixels
    // around it; the size therefore grows by 40.
    QPixmap shot = screen ? screen->grabWindow(0, w->frameGeometry().x() - 20, w->frameGeometry().y() - 20,
                                               w->frameGeometry().width() + 40, w->frameGeometry().height() + 40)
                          : QPixmap();
    // Without a screen, or with a grab under 10 pixels wide, the widget draws itself into the
    // picture instead.
    if (shot.isNull() || shot.width() < 10)
        shot = w->grab();
    shot.save(QDir(dir).filePath(name));
}

// Runs `act` on the dialog's own loop once `ready` holds.
void once(QObject *owner, std::function<bool()> ready, std::function<void()> act)
{
    // The dialog owns the timer, so a poll that never became ready ends with it.
    auto *poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, ready = std::move(ready), act = std::move(act)] {
        if (!ready())
            return;
        // Stopped before `act` runs, because `act` may spin the event loop and a further tick
        // would run it a second time.
        poll->stop();
        poll->deleteLater();
        act();
    });
    poll->start();
}

} // namespace

TEST(DialogLook, Pictures)
{
    if (qEnvironmentVariableIsEmpty("QUELLIX_SHOT_DIR"))
        GTEST_SKIP() << "QUELLIX_SHOT_DIR not set";
    QString error;
    {
        Tfm_DisposeWaitDlg dlg;
        dlg.SetTickMSec(100);
        bool progressSet = false;
        // Both polls are set up before ShowWait(), since they do their work while it waits. The
        // second needs `progressSet`, so the picture shows 3 of 8 and not an empty bar.
        once(&dlg, [&] { return dlg.isVisible(); }, [&] {
            dlg.SetProgress(0, 8, 3);
            progressSet = true;
        });
        once(&dlg, [&] { return progressSet && QTest::qWaitForWindowExposed(&dlg, 0); }, [&] {
            shoot(&dlg, QStringLiteral("DisposeWaitDlg.png"));
            dlg.Finish(true, QString());
        });
        dlg.ShowWait(QStringLiteral("正在上传本店今日的销售单据、会员卡消费记录及员工业绩，请稍候"), error, 0, 0, true);
    }
    {
        Tfm_RemoteCallWaitDlg dlg;
        dlg.SetTickMSec(100);
        once(&dlg, [&] { return dlg.isVisible() && QTest::qWaitForWindowExposed(&dlg, 0); }, [&] {
            shoot(&dlg, QStringLiteral("RemoteCallWaitDlg.png"));
            // Ends the wait once the picture is taken; otherwise ShowWait() would go on waiting.
            dlg.Finish(true, QString());
        });
        dlg.ShowWait(QStringLiteral("下载总部服务项目资料"), error, 0, 0);
    }
    {
        Tfm_RemoteCallWaitResult dlg;
        dlg.SetTickMSec(100);
        // The number 1 names this call; CallSucceeded() and WaitForCall() below must use the same
        // one to belong together.
        dlg.BeginWait(1);
        // Hidden at first; shown once its second has passed.
        once(&dlg, [] { return true; }, [&] { shoot(&dlg, QStringLiteral("RemoteCallWaitResult-hidden.png")); });
        once(&dlg, [&] { return dlg.Revealed() && dlg.isVisible(); }, [&] {
            shoot(&dlg, QStringLiteral("RemoteCallWaitResult.png"));
            dlg.CallSucceeded(1);
        });
        dlg.WaitForCall(1, 3);
    }
}
