// The wallet's trades on a server of many chains: the trade list of one
// chain's wallet and a give-back's look-up of a trade by its number read
// that chain's trades through an index, on a store made before the indexes
// too, and still answer what they answered.
#include "server/WalletTrades.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quellix;

namespace {

class WalletTradeStatements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("wallet-statements"));
        db.setDatabaseName(dir.filePath(QStringLiteral("store.db")));
        ASSERT_TRUE(db.open());
        // The table as a store made before the chains and the indexes kept it.
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE SvrWalletTrades (ID INTEGER PRIMARY KEY AUTOINCREMENT, TradeNo TEXT, "
                                          "PayKind INTEGER, Money REAL, ReceiptMoney REAL, BuyerLogonID TEXT, Status "
                                          "INTEGER, TradeTime TEXT, RefundTime TEXT)")));
    }
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("wallet-statements"));
    }

    // The steps of the statement's plan, one a line.
    QString plan(const QString &sql)
    {
        QSqlQuery q(db);
        EXPECT_TRUE(q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql)) << sql.toStdString();
        for (qsizetype i = 0; i < sql.count(QLatin1Char('?')); ++i)
            q.addBindValue(QVariant());
        EXPECT_TRUE(q.exec()) << sql.toStdString();
        QString lines;
        while (q.next())
            lines += q.value(3).toString() + QLatin1Char('\n');
        return lines;
    }

    QTemporaryDir dir;
    QSqlDatabase db;
};

TEST_F(WalletTradeStatements, TheListAndTheLookUpReadTheChainsTradesThroughAnIndex)
{
    WalletTrades::ensureTables(db);
    // A busy chain's Alipay trades, and a few WeChat Pay trades of another
    // chain among them, the oldest first.
    QSqlQuery add(db);
    ASSERT_TRUE(add.prepare(QStringLiteral("INSERT INTO SvrWalletTrades (TradeNo, PayKind, Money, ReceiptMoney, Status, "
                                           "TradeTime, Chain) VALUES (?, ?, 10, 10, ?, '2018-01-31 10:00:00', ?)")));
    for (int i = 1; i <= 400; ++i) {
        const bool other = i % 100 == 0;
        add.addBindValue(QStringLiteral("T%1").arg(i));
        add.addBindValue(other ? 2 : 1);
        add.addBindValue(i % 7 == 0 || i == 100 ? 3 : 1);
        add.addBindValue(other ? QStringLiteral("chainB") : QStringLiteral("chainA"));
        ASSERT_TRUE(add.exec());
    }
    for (const QString &sql : {WalletTrades::listStatement(), WalletTrades::byNumberStatement()}) {
        const QString steps = plan(sql);
        EXPECT_TRUE(steps.contains(QLatin1String("SEARCH SvrWalletTrades USING INDEX"))) << steps.toStdString();
        EXPECT_FALSE(steps.contains(QLatin1String("SCAN"))) << steps.toStdString();
    }
    // The other chain's WeChat Pay trades, newest first, its failed one left out.
    QSqlQuery list(db);
    ASSERT_TRUE(list.prepare(WalletTrades::listStatement()));
    for (const QVariant &v : {QVariant(2), QVariant(QStringLiteral("chainB")), QVariant(300)})
        list.addBindValue(v);
    ASSERT_TRUE(list.exec());
    QStringList numbers;
    while (list.next())
        numbers << list.value(1).toString();
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("T400"), QStringLiteral("T300"), QStringLiteral("T200")}));
    // A trade found by its number within its own chain only.
    QSqlQuery one(db);
    ASSERT_TRUE(one.prepare(WalletTrades::byNumberStatement()));
    one.addBindValue(QStringLiteral("T300"));
    one.addBindValue(QStringLiteral("chainA"));
    ASSERT_TRUE(one.exec());
    EXPECT_FALSE(one.next());
    one.addBindValue(QStringLiteral("T300"));
    one.addBindValue(QStringLiteral("chainB"));
    ASSERT_TRUE(one.exec());
    ASSERT_TRUE(one.next());
    EXPECT_EQ(one.value(0).toInt(), 300);
}

} // namespace
