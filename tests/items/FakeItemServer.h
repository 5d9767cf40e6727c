/*
 * Puts one scriptable object behind the server-side services of the item screens. WireInto points
 * four services at the same object, and calls through them end in the function members, which a
 * test may set or replace at any time because they are looked up on each call. An unset member
 * gives a neutral result: nothing happens, an empty value comes back, or a waiting call reports 1.
 * RunWaiting differs in that it still runs the work it was given.
 */
#pragma once

#include "core/common/IBackgroundWork.h"
#include "core/common/ICommonRemoteCall.h"
#include "core/common/IWaitingCall.h"
#include "items/IItemServerLink.h"
#include "items/ui/ItemsForms.h"

#include <functional>

namespace quellix::test {

// The server side of the item screens as a test scripts it: each answer is
// the test's function when set, and nothing (or an empty reply) otherwise.
struct FakeItemServer : IItemServerLink, ICommonRemoteCall, IWaitingCall, IBackgroundWork
{
    std::function<void(int itemId)> queueItem;
    std::function<void(bool asynchronous, bool skipStopped)> uploadAllItems;
    std::function<void(int tableId, int globalKey, const QString &guid)> addGlobalKeyCorr;
    std::function<void()> rebuildKeyCorr;
    std::function<QString()> newItemGlobalCode;
    std::function<QStringList()> cardTypeList;
    std::function<QDomDocument(const QString &verb, const QString &params)> remoteCall;
    std::function<int(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                      QString &errorText)>
        remoteCallWaiting;
    // A function set here takes over completely: it has to call work itself, or the work is not
    // done.
    std::function<int(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                      QString &errorText)>
        runWaiting;
    std::function<void(int minimum, int maximum, int position)> waitProgress;

    void QueueItem(int itemId) override
    {
        if (queueItem)
            queueItem(itemId);
    }
    void UploadAllItems(bool asynchronous, bool skipStopped) override
    {
        if (uploadAllItems)
            uploadAllItems(asynchronous, skipStopped);
    }
    void AddGlobalKeyCorr(int tableId, int globalKey, const QString &guid) override
    {
        if (addGlobalKeyCorr)
            addGlobalKeyCorr(tableId, globalKey, guid);
    }
    void RebuildKeyCorr() override
    {
        if (rebuildKeyCorr)
            rebuildKeyCorr();
    }
    QString NewItemGlobalCode() override { return newItemGlobalCode ? newItemGlobalCode() : QString(); }
    QStringList CardTypeList() override { return cardTypeList ? cardTypeList() : QStringList(); }
    QDomDocument CommonRemoteCall(const QString &verb, const QString &params, const QString &) override
    {
        // The third argument is dropped, so a scripted function sees only the verb and its
        // parameters.
        return remoteCall ? remoteCall(verb, params) : QDomDocument();
    }
    int CallWaiting(const QString &verb, const QString &params, const QString &waitText, QDomDocument &reply,
                    QString &errorText) override
    {
        // Without a script the call reports 1 but leaves reply and errorText as the caller passed
        // them.
        return remoteCallWaiting ? remoteCallWaiting(verb, params, waitText, reply, errorText) : 1;
    }
    int RunWaiting(const QString &waitText, int delaySec, int minimumSec, const std::function<void()> &work,
                   QString &errorText) override
    {
        if (runWaiting)
            return runWaiting(waitText, delaySec, minimumSec, work, errorText);
        // Runs on the calling thread and ignores both times, so the work is finished on return. An
        // exception thrown by the work goes straight to the caller and is not turned into
        // errorText.
        work();
        return 1;
    }
    void WaitProgress(int minimum, int maximum, int position) override
    {
        if (waitProgress)
            waitProgress(minimum, maximum, position);
    }

    // Hands this fake to the screens as every server-side service.
    void WireInto(ItemsServices &services)
    {
        // The services keep plain pointers to this object, so it must outlive them and stay at its
        // address.
        services.server = this;
        services.remote = this;
        services.waitingCall = this;
        services.background = this;
    }
};

} // namespace quellix::test
