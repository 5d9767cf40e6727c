#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace quellix {

class IRemoteWaitUi;
class SoapClient;

// An operation call as the engines run it: the invoker converts the
// argument list to the operation's parameters, calls it on the client it is
// given and answers the operation's return value.
using RemoteClientInvoker = std::function<QVariant(SoapClient &client, const QVariantList &args)>;
// The same for synchronous calls: it is given the server kind and takes the
// module's client of its service on that server.
using RemoteServerInvoker = std::function<QVariant(int serverKind, const QVariantList &args)>;
// The outcome of a queued call, delivered once on the GUI thread.
using RemoteResultCallback = std::function<void(bool succeeded, const QString &errorText, const QVariant &reply)>;

// One queued call, shared by exactly two parties: the caller that queued it
// and the worker that runs it. Whichever lets go last frees it (shared
// ownership), so a caller that stops waiting never leaves the worker writing
// into freed memory. The done event exists for callers that wait on it.
struct TAsynBlockCallRecord
{
    int ServerKind = 0;
    int ServiceKind = 0;
    QVariantList Args;
    int ArgCount = 0;
    RemoteClientInvoker Invoker;
    int ThreadID = 0;
    bool HasDoneEvent = false;
    RemoteResultCallback ResultCallback;
    bool CallbackOnGuiThread = true;
    // The dialog the caller waits behind (none for callback and event waits).
    std::shared_ptr<IRemoteWaitUi> WaitUi;

    // Written by the worker, read by the caller; guarded by `mutex`.
    bool Succeeded = false;
    QString ErrorText;
    QVariant Result;

    std::mutex mutex;
    std::condition_variable doneEvent;
    bool done = false;

    void finish(bool succeeded, const QString &errorText, const QVariant &result)
    {
        std::lock_guard lock(mutex);
        Succeeded = succeeded;
        ErrorText = errorText;
        Result = succeeded ? result : QVariant();
    }
    void signalDone()
    {
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        doneEvent.notify_all();
    }
    // False when the time-out passed first.
    bool waitDone(int timeoutMSec)
    {
        std::unique_lock lock(mutex);
        return doneEvent.wait_for(lock, std::chrono::milliseconds(timeoutMSec), [this] { return done; });
    }
    struct Outcome
    {
        bool succeeded;
        QString errorText;
        QVariant result;
    };
    Outcome outcome()
    {
        std::lock_guard lock(mutex);
        return {Succeeded, ErrorText, Result};
    }
};

} // namespace quellix
