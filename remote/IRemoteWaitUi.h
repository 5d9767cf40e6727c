#pragma once

#include <QString>

namespace quellix {

// What the call engine needs from the dialog a caller waits behind while a
// queued call runs on its worker: the engine owns this interface, the
// start-up attaches the real dialog, and tests attach a fake or the dialog
// itself. Every report names the worker (its thread id), so a late worker of
// an earlier call can never end a later wait.
class IRemoteWaitUi
{
public:
    virtual ~IRemoteWaitUi() = default;

    // GUI thread, before the worker starts: from now on a report for this
    // worker is kept, even when it arrives before WaitForCall runs.
    virtual void BeginWait(int threadId) = 0;
    // GUI thread: waits (processing messages) for the worker's report or the
    // user's stop. True when the call succeeded; raises the failure text,
    // "因为某种原因，远程调用失败" when it is empty, or
    // "等待服务器返回请求结果已被终止，请重新进行操作 !" when the user stopped.
    virtual bool WaitForCall(int threadId, int delaySec) = 0;
    // Any thread: the worker's outcome; ignored unless it is the awaited worker.
    virtual void CallSucceeded(int threadId) = 0;
    virtual void CallFailed(int threadId, const QString &text) = 0;
};

} // namespace quellix
