/*
 * Gives each test a running server and two shops with databases of their own, plus helpers that
 * book purchases, write and commit transfer bills and read the server's state. The template
 * database is made once per suite and copied for each shop, so tests share its structure but no
 * data. Accounts and chain settings go into the server's store before the shops are opened with
 * them, and opening stock is then booked through a real audit. Teardown runs the other way: shops,
 * this thread's transport, then the server.
 */
#pragma once

#include "TransferShop.h"

#include "remote/SoapTransport.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "server/StandInServer.h"
#include "server/StoreTransfers.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace quellix::test {

// One constant for adding the account and for opening the shop, as both must agree. It also puts
// non-ASCII text through both steps.
inline const QString kShopPassword = QStringLiteral("密码pw");

// Two shops of one chain ("shop1" the head shop and warehouse, "shop2" a
// branch) over fresh databases, logged in at one stand-in server. Both keep
// product 1 ("洗发水", global key 501) and product 2 (global key 502);
// shop1 has 10 of product 1 and 4 of product 2 in stock.
class TransferTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        s_template = new TemplateDatabase({kGlobalKeyTable});
    }
    static void TearDownTestSuite()
    {
        delete s_template;
        s_template = nullptr;
    }

protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a template that could
        // not be built is reported with its own text.
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        StandInServer::Options o;
        o.dataDir = m_serverDir.path();
        // One shop program of one chain: its shop numbers are taken as it names them.
        o.shopNumbersOnFirstUse = true;
        o.keepAliveTimeoutSec = 1;
        m_server = std::make_unique<StandInServer>(o);
        m_server->start();
        for (const char *account : {"shop1", "shop2"})
            ShopSession::addAccount(m_server->store(), QLatin1String(account), kShopPassword);
        store().setValue(QStringLiteral("Shop.shop1.Name"), QStringLiteral("总店"));
        store().setValue(QStringLiteral("Shop.shop2.Name"), QStringLiteral("二号店"));
        store().setValue(QStringLiteral("Shop.shop2.HeadShop"), QStringLiteral("shop1"));
        shop1 = openShop(QStringLiteral("shop1"));
        shop2 = openShop(QStringLiteral("shop2"));
        buyIn(*shop1, 1, 10);
        buyIn(*shop1, 2, 4);
    }
    void TearDown() override
    {
        // The shops go while the server is still running; it stops only after this thread's
        // transport is released.
        shop1.reset();
        shop2.reset();
        SoapTransport::releaseForCurrentThread();
        m_server->stop();
    }

    // Seeds the database only when its file does not exist, so a second call for the same account
    // within a test keeps the data already there.
    std::unique_ptr<TransferShop> openShop(const QString &account)
    {
        const QString file = m_dir.path() + QLatin1Char('/') + account + QStringLiteral(".db");
        if (!QFile::exists(file)) {
            EXPECT_TRUE(s_template->copyTo(file));
            DbConnection db(DbSettings{file, 2000}, account + QStringLiteral("-seed"));
            db.open();
            // Rows 90 and 91 are the category and the unit that both products below refer to.
            db.exec(QStringLiteral("insert into BaseData (intID, intParentID, vhrCode, vhrName) values (90, 4, 'C1', '洗护用品')"));
            db.exec(QStringLiteral("insert into BaseData (intID, vhrCode, vhrName) values (91, 'U1', '瓶')"));
            for (int p : {1, 2}) {
                db.exec(QStringLiteral("insert into ProductItem (intID, intDataType, vhrCode, vhrName, intProItemType, intUnit,"
                                       " decOutPrice, decCostPrice, bitIsStop, vhrGlobalCode, decTotalAmount)"
                                       " values (?, 1, ?, ?, 90, 91, 30, 12, 0, ?, 0)"),
                        {p, QStringLiteral("P%1").arg(p), p == 1 ? QStringLiteral("洗发水") : QStringLiteral("护发素"),
                         QStringLiteral("G%1").arg(500 + p)});
                // Maps local product 1 to global key 501 and product 2 to 502.
                db.exec(QStringLiteral("insert into Sys_GlobalKeyCorrRecords (intTableID, intLocalKey, intGlobalKey) values (46, ?, ?)"),
                        {p, 500 + p});
            }
            // The seeding connection is closed before TransferShop opens the same file.
            db.close();
        }
        return std::make_unique<TransferShop>(file, account, kShopPassword, m_server->baseUrl(), account);
    }

    // An audited purchase of `amount` of the product into the shop.
    static void buyIn(TransferShop &shop, int product, double amount)
    {
        // The bill goes in unaudited, and AuditBill below has to succeed for the purchase to count
        // as stock.
        shop.db.exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, vhrOPType)"
                                    " values (1, ?, ?, 0, 0, '库房管理')"),
                     {shop.material->GetNewBillCode(), shop.common.now});
        // Read before the entry is inserted, since that insert would replace the last id.
        const int bill = int(shop.db.lastInsertId());
        shop.db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                    " decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                                    " values (?, ?, ?, ?, ?, 1, 12, ?, ?, 1)"),
                     {bill, product, QStringLiteral("P%1").arg(product), QStringLiteral("产品"), amount, amount * 12, amount});
        ASSERT_TRUE(shop.material->AuditBill(bill));
    }

    // A new bill of shop1 to shop2 with `amount` of product 1 at 12 each.
    AllotBill newBill(double amount = 5)
    {
        const NewAllotBill fresh = shop1->bills->NewBill();
        AllotBill bill;
        bill.billCode = fresh.billCode;
        bill.billDate = shop1->common.now.date();
        // The id is taken from the new bill's own list by shop name, so no test depends on how
        // shops are numbered.
        for (const AllotShop &s : fresh.destShops)
            if (s.name == QStringLiteral("二号店")) {
                bill.destShopId = s.id;
                bill.destShopName = s.name;
            }
        AllotLine line;
        line.localItemId = 1;
        line.productName = QStringLiteral("洗发水");
        line.unit = QStringLiteral("瓶");
        line.amount = amount;
        line.money = amount * 12;
        bill.lines.append(line);
        // The single line's money is the bill's total: 5 pieces at 12 give 60.
        bill.totalMoney = line.money;
        return bill;
    }
    // A bill of shop1 committed and waiting for shop2.
    AllotBill committedBill(double amount = 5)
    {
        AllotBill bill = newBill(amount);
        EXPECT_EQ(shop1->bills->Commit(bill, false), TransferBills::Outcome::Done);
        return bill;
    }

    ServerStore &store() { return m_server->store(); }
    void failNext(const QString &verb, const QString &how)
    {
        // The key is built from the lower-cased verb, so callers may write it in either case.
        store().setValue(QStringLiteral("Transfers.Fail.") + verb.toLower(), how);
    }
    int serverStatus(const QString &code) { return StoreTransfers::BillStatus(store(), code); }

    static inline TemplateDatabase *s_template = nullptr;
    // Members are destroyed in reverse order, so both directories outlive the server and the shops
    // that keep files in them.
    QTemporaryDir m_dir;
    QTemporaryDir m_serverDir;
    std::unique_ptr<StandInServer> m_server;
    std::unique_ptr<TransferShop> shop1;
    std::unique_ptr<TransferShop> shop2;
};

} // namespace quellix::test
