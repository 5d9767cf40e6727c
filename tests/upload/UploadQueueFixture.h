#pragma once

#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "data_access/Tdm_UploadRecords.h"
#include "core/data/Tvx_XMLTools.h"
#include "tests/testmain/FakeUploadServer.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

struct Sent
{
    QString tag;
    int action = 0;
    QString document;
};

// A server that takes every row and numbers them, recording what it got.
struct FakeServer
{
    QList<Sent> sent;
    int lastId = 0;
    std::function<void()> before;   // may throw or change the answer

    FakeUploadServer::UploadFn handler()
    {
        return [this](const QString &tag, int action, const QDomDocument &doc, int &id, QString &) {
            if (before)
                before();
            sent << Sent{tag, action, Tvx_XMLTools::DecodeXmlBytes(Tvx_XMLTools::XmlToBytes(doc))};
            if (id >= 0)
                id = ++lastId;
            return true;
        };
    }
};

// A fresh database per test, made by the joined upgrade script, with a
// queue over it whose worker waits only briefly.
class UploadQueueTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(m_file));
        m_queue = std::make_unique<Tdm_UploadRecords>(settings(), m_lock);
        m_queue->SetWaits(0, 50);
        m_queue->SetServer(&m_uploadServer);
        // The server's copy of the key map agrees with ours unless a test
        // says otherwise, so the worker's check at its start changes nothing.
        m_uploadServer.keyCheckData = [this](int &count, int &word) { m_queue->GetKeyCorrCheckData(count, word); };
    }
    void TearDown() override
    {
        m_queue.reset();
        DbConnection::dropForCurrentThread(m_file);
    }

    DbSettings settings() const { return DbSettings{m_file, 5000}; }
    DbConnection &db() { return DbConnection::forCurrentThread(settings()); }
    QVariant scalar(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }

    // A price row of an item the server knows as globalItem.
    int addPrice(int globalItem, double price)
    {
        // The pair names the item by its uGUID too, as the server's keys do,
        // so the worker's purge of stale pairs at its start keeps it.
        const QString guid = QStringLiteral("%1").arg(globalItem, 16, 10, QLatin1Char('0'));
        db().exec(QStringLiteral("insert into ProductItem(vhrName,uGUID) values(?,?)"), {QStringLiteral("剪发"), guid});
        const int item = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,uGUID,intLocalKey,intGlobalKey) values(46,?,?,?)"),
                  {guid, item, globalItem});
        db().exec(QStringLiteral("insert into Item_PriceSet(intItemID,intPriceCate,intPriceType,decPrice) values(?,1,1,?)"),
                  {item, price});
        return int(db().lastInsertId());
    }

    QList<int> feedBackIds()
    {
        QList<int> ids;
        QSqlQuery q = db().query(QStringLiteral("select ifnull(intSGID,0) from Item_PriceSet order by intID"));
        while (q.next())
            ids << q.value(0).toInt();
        return ids;
    }

    QTemporaryDir m_dir;
    QString m_file;
    DbLock m_lock;
    FakeUploadServer m_uploadServer;
    std::unique_ptr<Tdm_UploadRecords> m_queue;
};

} // namespace quellix::test
