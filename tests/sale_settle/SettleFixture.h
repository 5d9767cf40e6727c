#pragma once

#include "CallFixture.h"
#include "RaisedText.h"
#include "ServerRows.h"
#include "SettleGraph.h"
#include "server/OperatorCommands.h"

#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QFileInfo>
#include <algorithm>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quellix::test {

// Shop 12's database (made by the joined upgrade script) with one product in
// stock and one saved bill, the settlement graph over it, and a logged-in
// stand-in server whose card ledger holds member M's money card A.
class SettleTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        m_file = m_dir.path() + QStringLiteral("/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(m_file));
        m_db = &DbConnection::forCurrentThread(DbSettings{m_file, 5000});
        m_remote = std::make_unique<CallModule>();
        // The graph keeps references to both the connection and the server's client, so it is
        // built last of the three.
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr);
        // The ledger's tables are made by the first card-account verb.
        try {
            // Only the side effect counts: the inserts below need the tables, and card 0 may be
            // refused without failing the setup.
            graph->accounts->CanBackCard(0);
        } catch (const Exception &) {
        }
        member = svrExec(QStringLiteral("INSERT INTO SvrMembers (ShopID, Code, Name) VALUES (12, 'M1', ?)"), {u("赵六")});
        const qint64 type = svrExec(QStringLiteral("INSERT INTO SvrCardTypes (ShopID, Code, Name, SaleType) VALUES (12, 'T1', ?, 1)"),
                                    {u("储值卡")});
        // Starts at 500 money and 80 points, so a settled 60 + 40 payment leaves 440 and 90.
        card = svrExec(QStringLiteral("INSERT INTO SvrCards (ShopID, CardNO, MemberID, CardTypeID, AccountSurplus, FundSurplus, Cent)"
                                      " VALUES (12, 'C1', ?, ?, 500, 500, 80)"),
                       {member, type});
        stockIn(1, 10);
        billId = saleBill(QStringLiteral("000001"));
    }
    void TearDown() override
    {
        // Reverse of the build order: the graph refers to the other two, and the connection is
        // dropped before m_dir removes the folder. When SetUp stopped early the pointers are still
        // null and reset does nothing.
        graph.reset();
        m_remote.reset();
        DbConnection::dropForCurrentThread(m_file);
    }

    StandInServer &server() { return *m_remote->main.server; }
    // Member M's credit account with a limit of 500, as the server's
    // operator opens it (the shop's number recorded first).
    void openMemberCredit()
    {
        // The option must be in the table, because the search result is dereferenced directly.
        const auto command = [](const char *option) {
            return &*std::find_if(OperatorCommands::table().begin(), OperatorCommands::table().end(),
                                  [option](const OperatorCommands::Command &c) { return qstrcmp(c.option, option) == 0; });
        };
        QStringList said;
        // The second command names the shop as shop1, which the first ties to number 12, the
        // ShopID that member M1 was stored under.
        ASSERT_EQ(OperatorCommands::runAll(server().store(),
                                           {{command("record-shop"), QStringLiteral("shop1=12")},
                                            {command("member-credit"), QStringLiteral("shop1:M1=500")}},
                                           {}, said),
                  OperatorCommands::End::Done)
            << said.join(QLatin1Char('|')).toStdString();
    }
    double creditOnServer()
    {
        return svrScalar(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=?"), {member}).toDouble();
    }
    // Goes straight to the server's store, past the shop's card client. SetUp uses the returned
    // number as the new row's ID.
    qint64 svrExec(const QString &sql, const QVariantList &values = {}) { return serverExec(server().store(), sql, values); }
    QVariant svrScalar(const QString &sql, const QVariantList &values = {}) { return serverScalar(server().store(), sql, values); }
    // The card as the server keeps it: money and points.
    QList<double> cardOnServer()
    {
        // Index 0 is money and index 1 is points; the expect methods rely on this order.
        return {svrScalar(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {card}).toDouble(),
                svrScalar(QStringLiteral("SELECT Cent FROM SvrCards WHERE ID=?"), {card}).toDouble()};
    }

    int insert(const QString &sql, const QVariantList &values = {})
    {
        m_db->exec(sql, values);
        return int(m_db->lastInsertId());
    }
    int count(const QString &table, const QString &where = QString(), const QVariantList &values = {})
    {
        // Table and condition are joined into the SQL as text, so changing values belong in
        // `values`, bound to the question marks.
        return m_db->scalar(QStringLiteral("select count(*) from ") + table
                                + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                            values)
            .toInt();
    }
    // Product `id` with `amount` in stock from an audited buy-in bill.
    void stockIn(int id, double amount)
    {
        insert(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType) values (?, ?, ?, 1)"),
               {id, QStringLiteral("P%1").arg(id), u("洗发水")});
        buyIn(id, amount);
    }
    // `amount` more of product `id` from an audited buy-in bill.
    void buyIn(int id, double amount)
    {
        // Numbered by the buy-in bills already there: the first is R0001, the next R0002.
        const QString code = QStringLiteral("R%1").arg(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=1")) + 1, 4,
                                                        10, QLatin1Char('0'));
        // Goes in unaudited; AuditBill below does the booking, and nothing here writes the
        // product's decTotalAmount directly.
        const int bill = insert(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit,"
                                               " intBackOut, vhrOPType) values (1, ?, ?, 0, 0, ?)"),
                                {code, settleNow(), u("库房管理")});
        // At price 5, an amount of 10 gives a decTotal of 50.
        insert(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                              " decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                              " values (?, ?, ?, ?, ?, 1, 5, ?, ?, 1)"),
               {bill, id, QStringLiteral("P%1").arg(id), u("洗发水"), amount, amount * 5, amount});
        ASSERT_TRUE(graph->material->AuditBill(bill));
    }
    double productAmount(int id)
    {
        return m_db->scalar(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {id}).toDouble();
    }
    // A saved bill of member M with two services and two of product 1.
    int saleBill(const QString &code)
    {
        // intIsAccount 0 leaves the bill unsettled. The GUID is built from the code, so bills with
        // different codes get different GUIDs.
        const int id = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount,"
                                             " intBackOut, intBuyerType, intCardID) values (?, ?, ?, ?, 0, 0, 3, ?)"),
                              {code, QStringLiteral("{G-") + code + QLatin1Char('}'), settleNow(), settleNow(), int(card)});
        // 40 + 30 + 30 makes 100, the sum of the 60 and 40 payment. Type 1 rows are the services,
        // which plannedPayment picks up in intID order; the type 2 row takes two of product 1.
        for (const auto &[type, item, amount, total] : {std::tuple{1, 11, 1.0, 40.0}, std::tuple{1, 12, 1.0, 30.0},
                                                        std::tuple{2, 1, 2.0, 30.0}})
            insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                  " decDiscountTotal) values (?, ?, ?, ?, ?, ?, ?)"),
                   {id, type, item, QStringLiteral("I%1").arg(item), u("项目"), amount, total});
        return id;
    }
    SaleSettlement::BillRef ref(int id = 0)
    {
        // 0 stands for the fixture's own bill, here and in settled().
        if (id == 0)
            id = billId;
        // Code and GUID are read back from the stored row, so the reference matches the bill
        // whichever id is passed.
        QSqlQuery q = m_db->query(QStringLiteral("select vhrBillCode, uGUID from Sale_Bill where intID=?"), {id});
        q.next();
        return {id, q.value(0).toString(), q.value(1).toString(), settleNow().date(), false};
    }
    bool settled(int id = 0) { return graph->sale->IsBillAccounted(id ? id : billId); }
    int payRows() { return count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {billId}); }
    int saleOutBills()
    {
        // Backed-out bills are left out, and a null intBackOut counts as not backed out.
        return count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2 and ifnull(intBackOut,0)=0"));
    }
    // The journal rows left beside the database (none when it was never made).
    QString journalFile() const { return QFileInfo(m_file).absoluteDir().filePath(QStringLiteral("SaleSettleJournal.db")); }
    int journalRows()
    {
        const QString file = journalFile();
        // Checked before opening, so a settlement that never made a journal counts as zero and no
        // query meets missing tables.
        if (!QFileInfo::exists(file))
            return 0;
        DbConnection j(DbSettings{file}, QStringLiteral("journal-look"));
        j.open();
        // One sum over both tables: zero means that neither holds a row.
        return j.scalar(QStringLiteral("select (select count(*) from SettleJournal) + (select count(*) from SettleJournalBookings)"))
            .toInt();
    }
    // The bill voided: card, stock and journal as before the settlement.
    void expectVoided(const QList<double> &cardBefore, double stockBefore)
    {
        EXPECT_TRUE(graph->sale->IsBillBackOut(billId));
        EXPECT_EQ(payRows(), 0);
        EXPECT_EQ(cardOnServer(), cardBefore);
        // Stock-out bills that were booked and then backed out are accepted here, unlike in
        // expectUnsettledWithNone.
        EXPECT_EQ(saleOutBills(), 0);
        EXPECT_DOUBLE_EQ(productAmount(1), stockBefore);
        EXPECT_EQ(journalRows(), 0);
    }
    // The bill settled with every booking: the card charged 60 and given
    // its 10 points, the stock out, the upload listed.
    void expectSettledWithEveryBooking(const QList<double> &cardBefore, double stockBefore)
    {
        EXPECT_TRUE(settled());
        // One row for the money card and one for cash.
        EXPECT_EQ(payRows(), 2);
        // The 10 points come from the whole 100 paid at kPointsPer100 = 10, not just from the
        // card's 60.
        EXPECT_EQ(cardOnServer(), (QList<double>{cardBefore[0] - 60, cardBefore[1] + 10}));
        EXPECT_EQ(saleOutBills(), 1);
        EXPECT_DOUBLE_EQ(productAmount(1), stockBefore - 2);
        EXPECT_EQ(count(QStringLiteral("UpLoadData"), QStringLiteral("vhrDataName='Sale_Bill' and intDataID=?"), {billId}), 1);
        EXPECT_EQ(journalRows(), 0);
    }
    // The bill unsettled with none: card, stock and pay rows as before.
    void expectUnsettledWithNone(const QList<double> &cardBefore, double stockBefore)
    {
        EXPECT_FALSE(settled());
        EXPECT_EQ(payRows(), 0);
        EXPECT_EQ(cardOnServer(), cardBefore);
        // Counts type 2 bills without the back-out filter of saleOutBills, so even a booked and
        // revoked one fails: none may have been written.
        EXPECT_EQ(count(QStringLiteral("Material_Bill"), QStringLiteral("intBillType=2")), 0);
        EXPECT_DOUBLE_EQ(productAmount(1), stockBefore);
        EXPECT_EQ(journalRows(), 0);
    }
    QTemporaryDir m_dir;
    QString m_file;
    // Not owned: it points at the current thread's connection, which TearDown drops.
    DbConnection *m_db = nullptr;
    std::unique_ptr<CallModule> m_remote;
    // A test may reset and rebuild this, for instance with batched payment; the bill, stock and
    // card live in the two stores and stay.
    std::unique_ptr<SettleGraph> graph;
    // IDs in the server's ledger, whereas billId is a row of the shop's database.
    qint64 member = 0, card = 0;
    int billId = 0;
};

} // namespace quellix::test
