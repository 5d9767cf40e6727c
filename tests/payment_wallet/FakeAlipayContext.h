#pragma once

#include "payment/wallet/Tdm_Alipay.h"
#include "remote/RemoteSvrPush.h"

#include <QHash>

namespace quellix::test {

// The wallet module's context for tests: increasing handles, run
// parameters of its own, and the subscription through a push client when
// the test has one.
struct FakeAlipayContext : Tdm_Alipay::IContext
{
    int lastHandle = 0;
    QHash<QString, QString> runParams;
    RemoteSvrPush *push = nullptr;

    int NextNotifyHandle() override { return ++lastHandle; }
    QString GetRunParam(const QString &name, const QString &defaultValue) override
    {
        return runParams.value(name, defaultValue);
    }
    void SetRunParam(const QString &name, const QString &value) override { runParams[name] = value; }
    void SubscribeToShopNotify(Tdm_Alipay &alipay, bool on) override
    {
        if (!push)
            return;
        if (on)
            push->SubscribeToShopNotify(1, &alipay, &Tdm_Alipay::NotifyReceived);
        else
            push->UnsubscribeToShopNotify(&Tdm_Alipay::NotifyReceived);
    }
};

} // namespace quellix::test
