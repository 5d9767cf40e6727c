#pragma once

#include "UploadQueueFixture.h"

#include "server/ChainScope.h"
#include "server/StandInServer.h"
#include "upload/SaleDataUploader.h"
#include "upload/TXMLFormat.h"
#include "upload/UpLoadData.h"
#include "tests/testmain/LoopbackHttp.h"

#include <QSqlQuery>

#include <httplib.h>

namespace quellix::test {

// A database with sale bills, the listing over it and a pass that posts to
// the given address as user 收银员 at a pinned time.
class SaleUpload : public UploadQueueTest
{
protected:
    void SetUp() override
    {
        UploadQueueTest::SetUp();
        m_queue->Start(false);
        listing = std::make_unique<UpLoadData>(settings(), *m_queue);
        listing->SetStartBackgroundUpload([this] { ++backgroundStarts; });
    }
    void TearDown() override
    {
        uploader.reset();
        listing.reset();
        UploadQueueTest::TearDown();
    }

    void makeUploader(const QString &url, int shopId = 12, const QString &key = QStringLiteral("k"))
    {
        session.shopId = shopId;
        session.url = url;
        session.key = key;
        SaleDataUploader::Context c;
        c.settings = settings();
        c.session = &session;
        uploader = std::make_unique<SaleDataUploader>(c);
        uploader->SetPostTimeoutMSec(20000);
    }

    // A settled bill with one line, one serving employee and two payment
    // lines: one of the bill (intType given) and one of a deposit bill.
    // Bill numbers are unique: the first bill is B1, the next B2...
    int addBill(const QVariant &payType = 1)
    {
        db().exec(QStringLiteral("insert into Sale_Bill(vhrBillCode,uGUID,dtmFillDate,dtmAccountTime,intIsAccount,intBackOut,"
                                 "bitIsAssigner,decSaleTotal) values('B' || (select count(*)+1 from Sale_Bill),'GUIDBILL00000001','2026-12-14 09:00:00',"
                                 "'2026-12-14 09:10:00',1,0,1,30.0)"));
        const int bill = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sale_BillEntry(intBillID,vhrItemName,decPrice,decAmount,vhrNote) values(?,'剪发',12.5,1,'x')"),
                  {bill});
        const int entry = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sale_EntryEmployee(intSaleBillID,intSaleEntryID,vhrEmployeeName) values(?,?,'甲')"),
                  {bill, entry});
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(?,?,1,30)"),
                  {payType, bill});
        db().exec(QStringLiteral("insert into Sale_BillPayDetails(intType,intBillID,intPayMode,decPayMoney) values(2,?,1,5)"),
                  {bill});
        return bill;
    }

    QStringList listed()
    {
        QStringList rows;
        QSqlQuery q = db().query(QStringLiteral("select vhrDataName||':'||intDataType||':'||ifnull(vhrDataCol,'') from UpLoadData order by intID"));
        while (q.next())
            rows << q.value(0).toString();
        return rows;
    }

    QList<TXMLFormat::ListedRow> waiting()
    {
        QList<TXMLFormat::ListedRow> rows;
        QSqlQuery q = db().query(QStringLiteral("select intID,intDataType,vhrDataName,intDataID,vhrDataCol from UpLoadData "
                                                "where bitIsUpLoad=0 order by intID"));
        while (q.next())
            rows.append({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toInt(), q.value(4).toString()});
        return rows;
    }

    // The running program as a pass reads it: shop, address, key, the
    // cashier "收银员" at a pinned time, the log kept.
    struct Session : ISaleUploadSession
    {
        int shopId = 12;
        QString url;
        QString key;
        QStringList logged;
        int ShopId() override { return shopId; }
        QString UploadUrl() override { return url; }
        QString UploadKey() override { return key; }
        QString UserName() override { return QStringLiteral("收银员"); }
        QDateTime Now() override { return QDateTime(QDate(2026, 12, 14), QTime(9, 30)); }
        void Log(const QString &text) override { logged << text; }
        QStringList told;
        void TellShop(const QString &text) override { told << text; }
        bool mayRelist = false;
        bool MayRelist() override { return mayRelist; }
    };

    Session session;
    std::unique_ptr<UpLoadData> listing;
    std::unique_ptr<SaleDataUploader> uploader;
    int backgroundStarts = 0;
    QStringList &logged = session.logged;
};

// A stand-in server that made shop 12's upload key (`key`).
struct UpLoadServer
{
    QTemporaryDir dir;
    std::unique_ptr<StandInServer> server;
    QString key;
    UpLoadServer()
    {
        StandInServer::Options o;
        o.dataDir = dir.path();
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        server = std::make_unique<StandInServer>(o);
        server->start();
        key = ChainScope::makeShopKey(server->store(), 12);
    }
    QString url() const { return server->baseUrl() + QStringLiteral("/UpLoad.ashx"); }
};

// An upload handler that answers every post with a fixed text.
struct FixedReply
{
    LoopbackHttp served;
    explicit FixedReply(std::string reply)
        : served([reply](httplib::Server &http) {
              http.Post("/UpLoad.ashx", [reply](const httplib::Request &, httplib::Response &res) {
                  res.set_content(reply, "text/plain");
              });
          })
    {
    }
    QString url() const { return served.base() + QStringLiteral("/UpLoad.ashx"); }
};

} // namespace quellix::test
