/*
 * Runs a piece of work on its own thread behind a wait dialog, or directly when there is none, and
 * turns its exceptions into an error text and an outcome.
 */
#include "SheetWorker.h"

#include "core/tools/Exceptions.h"
#include "remoteui/Tfm_DisposeWaitDlg.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

namespace quellix {

namespace {

// The work's failure as the user reads it.
QString failureOf(const std::function<void()> &work)
{
    try {
        work();
        return QString();
    } catch (const Exception &e) {
        // An empty text means success to the callers, so a failure without a message needs a
        // substitute.
        return e.message().isEmpty() ? QStringLiteral("未知错误") : e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

int SheetWorker::Run(Tfm_DisposeWaitDlg *wait, const QString &text, int delaySec, const std::function<void()> &work,
                     QString &errorText)
{
    if (!wait) {
        errorText = failureOf(work);
        return errorText.isEmpty() ? TimedWaitDialog::Succeeded : TimedWaitDialog::Failed;
    }
    const int waitNo = wait->BeginWait();
    std::atomic<bool> finished{false};
    std::thread worker([&work, &finished, wait, waitNo] {
        const QString failure = failureOf(work);
        wait->Finish(failure.isEmpty(), failure, waitNo);
        finished = true;
    });
    const int outcome = wait->ShowWait(text, errorText, delaySec, 0, true);
    // The wait can end before the work does. Polling every 20 ms keeps the window's events running
    // until join can return quickly; the thread uses this call's locals, so returning earlier
    // would leave it dangling references.
    if (!finished) {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (finished)
                loop.quit();
        });
        poll.start();
        loop.exec();
    }
    worker.join();
    return outcome;
}

} // namespace quellix
