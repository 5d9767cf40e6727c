#pragma once

#include "../data_access/DaoFixture.h"
#include "../members_extra/ExtraRemoteCall.h"
#include "../remote/CallFixture.h"

#include "FakeAlipayContext.h"
#include "payment/wallet/Tdm_Alipay.h"
#include "remote/RemoteSvrPush.h"
#include "server/ServerStore.h"
#include "tests/testmain/TestText.h"

#include <QHash>

#include <memory>

namespace quellix::test {

// A shop database, a remote module logged in at a stand-in server whose
// notifications reach the wallet module through the push side, and the
// wallet module with increasing handles and run parameters of its own.
class WalletFixture : public DaoTest
{
protected:
    void SetUp() override
    {
        DaoTest::SetUp();
        remote = std::make_unique<CallModule>();
        remote->svr->SetStationID(3);
        remote->svr->Login(Tdm_RemoteSvr::MainServer);
        call = std::make_unique<ExtraRemoteCall>(*remote->svr);
        push = std::make_unique<RemoteSvrPush>(*remote->svr);
        push->SetRetryPauseMSec(50);
        push->SetNoServerPauseMSec(20);
        push->SetNotifyPollMSec(50);
        context.push = push.get();
        alipay = std::make_unique<Tdm_Alipay>(*m_db, *m_dao, *call, context);
        script(QStringLiteral("Wallet.DelayMSec"), QStringLiteral("50"));
        push->Start();
    }

    void TearDown() override
    {
        push.reset();
        alipay.reset();
        call.reset();
        remote.reset();
        DaoTest::TearDown();
    }

    ServerStore &store() { return remote->main->store(); }
    void script(const QString &key, const QString &value) { store().setValue(key, value); }

    // The trade's status on the server (-1 when it has none).
    int serverStatus(const QString &tradeNo)
    {
        for (const AlipayTradeRecord &r : alipay->TradeRecords(tpkAlipay))
            if (r.tradeNo == tradeNo)
                return r.status;
        return -1;
    }

    std::unique_ptr<CallModule> remote;
    std::unique_ptr<ExtraRemoteCall> call;
    std::unique_ptr<RemoteSvrPush> push;
    std::unique_ptr<Tdm_Alipay> alipay;
    FakeAlipayContext context;
    int &lastHandle = context.lastHandle;
    QHash<QString, QString> &runParams = context.runParams;
};

} // namespace quellix::test
