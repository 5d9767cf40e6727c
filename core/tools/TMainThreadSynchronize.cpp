#include "TMainThreadSynchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>

namespace quellix {

TMainThreadSynchronize::TMainThreadSynchronize(Callback callback, QString text)
    : m_callback(std::move(callback)), m_text(std::move(text))
{
}

std::unique_ptr<TMainThreadSynchronize> TMainThreadSynchronize::CreateWithText(Callback callback, QString text)
{
    return std::unique_ptr<TMainThreadSynchronize>(new TMainThreadSynchronize(std::move(callback), std::move(text)));
}

void TMainThreadSynchronize::DoCall()
{
    if (m_callback)
        m_callback(m_text);
}

void TMainThreadSynchronize::SynchronizeAndFree(std::unique_ptr<TMainThreadSynchronize> sync)
{
    if (!sync)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    // Without an application there is no main loop to hand over to, and on
    // the main thread a blocking hand-over would wait for itself.
    if (!app || QThread::currentThread() == app->thread()) {
        sync->DoCall();
        return;
    }
    std::exception_ptr failure;
    TMainThreadSynchronize *raw = sync.get();
    QMetaObject::invokeMethod(
        app,
        [raw, &failure]() {
            try {
                raw->DoCall();
            } catch (...) {
                // Rethrown on the worker below; an exception must not unwind
                // through the main thread's event loop.
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    sync.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace quellix
