#pragma once

#include "DbConnection.h"
#include "DbLock.h"
#include "Tdm_UploadRecords.h"
#include "Tvx_DataBaseUpgradeTools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// A fresh database per test, made by the joined upgrade script, with a
// queue over it whose worker waits only briefly.
class UploadQueueTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_template = new QTemporaryDir;
        const QString file = s_template->path() + QStringLiteral("/template.db");
        DbConnection::createDatabaseFile(file);
        QString failure;
        {
            DbConnection db(DbSettings{file}, QString());
            db.open();
            QFile script(QStringLiteral(QUELLIX_UPGRADE_SCRIPT));
            if (!script.open(QIODevice::ReadOnly)) {
                failure = QStringLiteral("no upgrade script at ") + script.fileName();
            } else {
                Tvx_DataBaseUpgradeTools tools;
                tools.OnError = [&failure](const QString &text) { failure += text + QLatin1Char('\n'); };
                QSqlDatabase sql = db.database();
                tools.Execute(sql, script, 1);
            }
            // A daily-figure table of a folder whose schema is not written yet.
            db.exec(QStringLiteral("create table if not exists Business_Day (intID integer primary key autoincrement, "
                                   "dtmDate text, intItemID integer, decMoney real)"));
            db.close();
        }
        s_failure = new QString(failure);
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        delete s_failure;
        s_template = nullptr;
        s_failure = nullptr;
    }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_failure->isEmpty()) << s_failure->toStdString();
        ASSERT_TRUE(m_dir.isValid());
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(QFile::copy(s_template->path() + QStringLiteral("/template.db"), m_file));
        m_queue = std::make_unique<Tdm_UploadRecords>(settings(), m_lock);
        m_queue->SetWaits(0, 50);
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
        db().exec(QStringLiteral("insert into ProductItem(vhrName) values(?)"), {QStringLiteral("剪发")});
        const int item = int(db().lastInsertId());
        db().exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords(intTableID,intLocalKey,intGlobalKey) values(46,?,?)"),
                  {item, globalItem});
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

    static inline QTemporaryDir *s_template = nullptr;
    static inline QString *s_failure = nullptr;
    QTemporaryDir m_dir;
    QString m_file;
    DbLock m_lock;
    std::unique_ptr<Tdm_UploadRecords> m_queue;
};

} // namespace quellix::test
