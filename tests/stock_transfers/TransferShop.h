#pragma once

#include "tests/data_access/RecordingUploadQueue.h"
#include "core/sys/DbConnection.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"
#include "remote/Tdm_RemoteSvr.h"
#include "stock/TDM_Material.h"
#include "stock/transfers/ITransferCall.h"
#include "stock/transfers/MaterialAllotStock.h"
#include "stock/transfers/TransferBills.h"
#include "tests/testmain/FakeStockOperator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <memory>

namespace quellix::test {

// The table of global keys a transfer shop's database holds besides what the
// upgrade script makes (its folder's schema is not written yet): a suite
// with transfer shops adds it to its template database.
inline const QString kGlobalKeyTable = QStringLiteral(
    "create table if not exists Sys_GlobalKeyCorrRecords (intID integer primary key autoincrement, intTableID integer,"
    " uGUID text, intLocalKey integer, intGlobalKey integer)");

// The generic call of one shop straight through its started remote module:
// a reply document whatever it says, no reply as TransferNoAnswer.
struct RemoteTransferCall : ITransferCall
{
    explicit RemoteTransferCall(Tdm_RemoteSvr &svr) : svr(svr) {}
    QDomDocument Call(const QString &verb, const QString &params, const TransferWait &) override
    {
        verbs << verb;
        try {
            return svr.CommonRemoteCallSync(verb, params, false);
        } catch (const Exception &e) {
            throw TransferNoAnswer(e.message());
        }
    }
    Tdm_RemoteSvr &svr;
    QStringList verbs;
};

// The common services a shop's data access object needs, with a pinned clock.
struct ShopCommon : IDaoCommon
{
    QDateTime GetNow() override { return now; }
    QDate GetBusinessDate(const QDateTime &moment) override { return moment.date(); }
    int GetCurrentOptPersID() override { return 2; }
    int GetCurrentStationID() override { return 1; }
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    const MemTable &PayModeExtra() override { return payModes; }
    void LogText(const QString &) override {}
    // The stand-in dates what it makes by its own clock: the shops' day is today.
    QDateTime now{QDate::currentDate(), QTime(10, 0)};
    MemTable payModes;
};

// One shop of the chain: its own database file, stock module, remote module
// logged in at the stand-in under its web account, and transfer bills.
struct TransferShop
{
    TransferShop(const QString &file, const QString &account, const QString &password, const QString &serverUrl,
                 const QString &connectionName)
        : db(DbSettings{file, 2000}, connectionName)
    {
        db.open();
        dao = std::make_unique<Tdm_DAO>(db, common, daoUploads);
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(db);
        keeper.clock = [this] { return common.now; };
        keeper.userId = 2;
        keeper.userName = QStringLiteral("库管");
        keeper.shopName = account;
        keeper.makeNewCode = [this](const QString &, const QString &) {
            return QStringLiteral("KC%1").arg(db.scalar(QStringLiteral("select count(*) from Material_Bill")).toInt() + 1, 6, 10,
                                              QLatin1Char('0'));
        };
        material = std::make_unique<TDM_Material>(db, *profile, keeper);
        stock = std::make_unique<MaterialAllotStock>(*material);
        svr = std::make_unique<Tdm_RemoteSvr>();
        svr->SetThreadStartPauseMSec(0);
        svr->SetConnectTimeoutMSec(3000);
        svr->SetReceiveTimeoutMSec(5000);
        svr->SetShutdownWaitMSec(300);
        svr->SetAutoUpdateSvrURL(false);
        svr->SetWebAccount(account, password);
        svr->SetVersionNumber(QStringLiteral("1.0.0.1234"));
        svr->SetCanSelfStopWait(false);
        svr->SetCallTimeoutMSec(8000);
        svr->Start(QStringLiteral("12"), 10, 60, QString(), serverUrl, QString(), QString(), QString(), 1234);
        svr->SetHeartbeatIntervalMSec(20);
        QElapsedTimer waited;
        waited.start();
        while (!svr->MainSvrCanAccess() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        svr->SetHeartbeatIntervalMSec(60000);
        svr->Login(Tdm_RemoteSvr::MainServer);
        call = std::make_unique<RemoteTransferCall>(*svr);
        bills = std::make_unique<TransferBills>(db, *dao, *call, *stock, [this] { return common.now; });
    }
    ~TransferShop()
    {
        bills.reset();
        call.reset();
        svr.reset();
        stock.reset();
        material.reset();
        profile.reset();
        dao.reset();
        db.close();
    }

    double stockOf(int product)
    {
        return db.scalar(QStringLiteral("select ifnull(decTotalAmount, 0) from ProductItem where intID=?"), {product}).toDouble();
    }
    int validBills(int type, const QString &code)
    {
        return db.scalar(QStringLiteral("select count(*) from Material_Bill where intBillType=? and vhrOPKey=?"
                                        " and (intBackOut is null or intBackOut=0)"),
                         {type, code})
            .toInt();
    }

    DbConnection db;
    ShopCommon common;
    test::RecordingUploadQueue daoUploads;
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    FakeStockOperator keeper;
    std::unique_ptr<TDM_Material> material;
    std::unique_ptr<MaterialAllotStock> stock;
    std::unique_ptr<Tdm_RemoteSvr> svr;
    std::unique_ptr<RemoteTransferCall> call;
    std::unique_ptr<TransferBills> bills;
};

} // namespace quellix::test
