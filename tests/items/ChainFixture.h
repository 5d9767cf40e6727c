/*
 * Sets up two logged-in shops in one process, so that a test can upload rows from one and fetch
 * them into the other. SetUp registers the branch account, copies the template database, starts
 * both remotes and then both upload queues. Each queue sends through its own FakeUploadServer,
 * which is tied to that shop's remote and hands global keys back to that shop's DAO, so the two
 * key maps stay apart. Tests move queued work on with drain, and TearDown releases the queues
 * before the remotes and the DAO they reach.
 */
#pragma once

// Two shops of one chain on the stand-in server: the head shop (shop1) over
// the fixture's database and its branch (shop2) over a database of its own,
// each logged in through the real remote module and with its own upload
// queue, whose passes the tests run themselves.
#include "tests/data_access/RecordingUploadQueue.h"
#include "tests/items/ItemsFixture.h"
#include "tests/remote/CallFixture.h"
#include "tests/upload/UploadRemote.h"

#include "core/sys/DbLock.h"
#include "data_access/Tdm_UploadRecords.h"
#include "server/ShopSession.h"

#include <QSqlQuery>

namespace quellix::test {

class ChainShopsTest : public ItemsTest
{
protected:
    void SetUp() override
    {
        ItemsTest::SetUp();
        ShopSession::addAccount(m_server->store(), QStringLiteral("shop2"), QStringLiteral("密码pw"));
        // This entry makes shop1 the head of shop2. shop1 gets no such entry, so it has no head
        // shop itself.
        m_server->store().setValue(QStringLiteral("Shop.shop2.HeadShop"), QStringLiteral("shop1"));

        // The branch shop's own database, with its own key map.
        m_branchFile = m_dir.path() + QStringLiteral("/Branch.db");
        ASSERT_TRUE(s_template->copyTo(m_branchFile));
        // The DAO is built with the recording queue, not with m_branchQueue, which does not exist
        // yet at this point.
        m_branchDao = std::make_unique<Tdm_DAO>(branchDb(), m_common, m_branchUploads);

        m_headSvr = startRemote(m_server.url(), QStringLiteral("shop1"));
        // An ASSERT leaves only this function, so a derived SetUp has to test HasFatalFailure
        // before it uses the remotes.
        ASSERT_TRUE(m_headSvr) << "the head shop did not reach the stand-in server";
        m_branchSvr = startRemote(m_server.url(), QStringLiteral("shop2"));
        ASSERT_TRUE(m_branchSvr) << "the branch shop did not reach the stand-in server";

        m_queue = std::make_unique<Tdm_UploadRecords>(
            DbSettings{m_dir.path() + QStringLiteral("/Data/QuellixDB.db"), 5000}, m_lock);
        m_queue->SetWaits(0, 50);
        m_queue->SetServer(&m_headUpload);
        sendThrough(m_headUpload, *m_headSvr);
        // Keys must land in the database whose queue sent the row; the branch has its own twin of
        // this callback below.
        m_headUpload.storeGlobalKey = [this](int tableId, int globalKey, const QString &guid) {
            m_dao->StoreGlobalKey(tableId, globalKey, guid);
        };
        // Started last, once the server, its sender and the key callback are in place.
        m_queue->Start(false);
        m_branchQueue = std::make_unique<Tdm_UploadRecords>(DbSettings{m_branchFile, 5000}, m_lock);
        m_branchQueue->SetWaits(0, 50);
        m_branchQueue->SetServer(&m_branchUpload);
        sendThrough(m_branchUpload, *m_branchSvr);
        m_branchUpload.storeGlobalKey = [this](int tableId, int globalKey, const QString &guid) {
            m_branchDao->StoreGlobalKey(tableId, globalKey, guid);
        };
        m_branchQueue->Start(false);
    }
    // The chain server the given queue (head or branch) sends to.
    FakeUploadServer &uploadServerOf(const Tdm_UploadRecords &queue)
    {
        // Compares addresses, so a queue other than m_queue is taken for the branch's.
        return &queue == m_queue.get() ? m_headUpload : m_branchUpload;
    }
    // Runs a queue's passes here, so the tests need no worker thread.
    static void drain(Tdm_UploadRecords &queue)
    {
        // Ends at the first pass that returns false, or after 200 passes so that a queue that
        // keeps finding work cannot hang the test.
        for (int pass = 0; pass < 200 && queue.UploadPass(); ++pass) {
        }
    }
    void TearDown() override
    {
        // A queue is null here when SetUp stopped at a failed ASSERT, hence the check before Stop.
        for (auto *queue : {&m_queue, &m_branchQueue}) {
            if (*queue)
                (*queue)->Stop();
            queue->reset();
        }
        m_headSvr.reset();
        m_branchSvr.reset();
        // The DAO was built on the branch connection, so it goes before that connection is
        // dropped.
        m_branchDao.reset();
        DbConnection::dropForCurrentThread(m_branchFile);
        ItemsTest::TearDown();
    }
    DbConnection &branchDb() { return DbConnection::forCurrentThread(DbSettings{m_branchFile, 5000}); }
    // An item both shops know as server item 700.
    static int chainItem(DbConnection &db)
    {
        const QString guid = QStringLiteral("0000000000000700");
        db.exec(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, uGUID) values (0, '001', ?, ?)"),
                {QStringLiteral("剪发"), guid});
        const int id = int(db.lastInsertId());
        // Both shops share the guid and the global key 700 while the local key is the row's own
        // id, so the same item may be 1 here and 8 there.
        db.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, uGUID, intLocalKey, intGlobalKey) "
                               "values (46, ?, ?, 700)"),
                {guid, id});
        return id;
    }
    static QList<QVariantList> prices(DbConnection &db)
    {
        // The fixed order and the 0 in place of a null intSGID let a test compare the whole list
        // at once.
        QList<QVariantList> rows;
        QSqlQuery q = db.query(QStringLiteral("select intPriceCate, intPriceType, intCardTypeID, decPrice, ifnull(intSGID, 0) "
                                              "from Item_PriceSet order by intPriceCate, intPriceType"));
        while (q.next())
            rows << QVariantList{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toDouble(),
                                 q.value(4).toInt()};
        return rows;
    }
    QDomDocument call(Tdm_RemoteSvr &svr, const QString &verb, const QString &params)
    {
        return svr.CommonRemoteCallSync(verb, params);
    }

    CallServer m_server;
    DbLock m_lock;
    FakeUploadServer m_headUpload;
    FakeUploadServer m_branchUpload;
    QString m_branchFile;
    test::RecordingUploadQueue m_branchUploads;
    std::unique_ptr<Tdm_DAO> m_branchDao;
    std::unique_ptr<Tdm_RemoteSvr> m_headSvr;
    std::unique_ptr<Tdm_RemoteSvr> m_branchSvr;
    std::unique_ptr<Tdm_UploadRecords> m_queue;
    std::unique_ptr<Tdm_UploadRecords> m_branchQueue;
};

} // namespace quellix::test
