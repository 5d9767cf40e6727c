#pragma once

#include "core/sys/DbConnection.h"
#include "core/sys/TDMSys.h"
#include "core/tools/Exceptions.h"
#include "core/tools/ProgramHome.h"
#include "core/tools/TLog.h"
#include "stock/TDM_Material.h"
#include "stock/TDM_Material_InOut_Category_Day.h"
#include "tests/testmain/FakeStockOperator.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/UpgradedDatabase.h"
#include "tests/remote/RaisedText.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quellix::test {

// One line of a stock bill as the bill form writes it.
struct StockBillLine
{
    int product = 0;
    double amount = 0;
    double price = 0;
    double rate = 1;
};

// One line of a cashier's bill: item type 2 is a product.
struct SaleProductLine
{
    int itemType;
    int product;
    double amount;
    double discountTotal;
};

// A fresh home per test over the database the joined upgrade script makes,
// the system module for the code rules and settings, and the stock module
// with a pinned clock and operator.
class StockTest : public TemplateDatabaseTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(openProgramHome(m_dir.path()));
        TDMSysOptions options;
        options.localNow = [this] { return m_now; };
        m_sys = std::make_unique<TDMSys>(options);
        m_material = makeMaterial();
        m_material->LoadSettings();
    }
    void TearDown() override
    {
        m_material.reset();
        m_day.reset();
        const QString file = m_sys->ADOConnSQL().settings().databaseFile;
        m_sys.reset();
        DbConnection::dropForCurrentThread(file);
        TLog::CloseAll();
        ProgramHome::setOverride(QString());
    }

    // The storekeeper of the test shop, on the test's clock.
    FakeStockOperator &stockOperator()
    {
        m_operator.clock = [this] { return m_now; };
        m_operator.userId = 2;
        m_operator.userName = u("库管");
        m_operator.shopName = u("一号店");
        TDMSys *sys = m_sys.get();
        m_operator.makeNewCode = [sys](const QString &sql, const QString &kind) { return sys->MakeNewCode(sql, kind); };
        return m_operator;
    }
    // What the bookings queued and the wait window showed, kept in the
    // fixture's lists.
    struct Recorder final : IStockFollowUps, IStockWaitScreen
    {
        explicit Recorder(StockTest &t) : t(t) {}
        void QueueProductShopStock(int id) override { t.m_uploaded.append(id); }
        void QueueBackCalc(int kind, const QDate &date) override
        {
            t.m_recalcs.append(QStringLiteral("%1/%2").arg(kind).arg(date.toString(QStringLiteral("yyyy-MM-dd"))));
        }
        void WaitShow(const QString &text) override { t.m_waits.append(text); }
        void WaitClose() override { t.m_waits.append(QStringLiteral("closed")); }
        void Progress(const QString &step, int done, int total) override
        {
            t.m_progress.append(QStringLiteral("%1 %2/%3").arg(step).arg(done).arg(total));
        }
        void ShowMessage(const QString &) override {}
        StockTest &t;
    };
    // The daily movement summary, refreshed at once after each audit and void.
    TDM_Material_InOut_Category_Day &dayMovement()
    {
        if (!m_day) {
            m_day = std::make_unique<TDM_Material_InOut_Category_Day>(db().settings(), m_sys->DBLock());
            m_material->SetDayMovement(m_day.get());
        }
        return *m_day;
    }
    std::unique_ptr<TDM_Material> makeMaterial()
    {
        return std::make_unique<TDM_Material>(db(), m_sys->SystemProfile(), stockOperator(), &m_recorder, &m_recorder);
    }

    DbConnection &db() { return m_sys->ADOConnSQL(); }
    int insert(const QString &sql, const QVariantList &values = {})
    {
        db().exec(sql, values);
        return int(db().lastInsertId());
    }
    QVariant cell(const QString &sql, const QVariantList &values = {}) { return db().scalar(sql, values); }
    int count(const QString &table, const QString &where = QString(), const QVariantList &values = {})
    {
        return cell(QStringLiteral("select count(*) from ") + table + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where),
                    values)
            .toInt();
    }
    // A product of code "P<id>" and name "产品<id>".
    int product(int id, const QVariant &lowerLimit = QVariant(), int stopped = 0)
    {
        return insert(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType, decLowerLimit, bitIsStop)"
                                     " values (?, ?, ?, 1, ?, ?)"),
                      {id, QStringLiteral("P%1").arg(id), u("产品") + QString::number(id), lowerLimit, stopped});
    }
    // A saved, unaudited bill dated now; in-lines carry their batch in base
    // units as the form writes them. Answers the bill id.
    int bill(int type, const QList<StockBillLine> &lines, const QDateTime &date = QDateTime())
    {
        const int id = insert(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit,"
                                             " intBackOut, vhrOPType) values (?, ?, ?, 0, 0, ?)"),
                              {type, m_material->GetNewBillCode(), date.isValid() ? date : m_now, u("库房管理")});
        const int sign = TDM_Material::GetBillTypeSign(type);
        for (const StockBillLine &l : lines)
            insert(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                  " decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                                  " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, l.product, QStringLiteral("P%1").arg(l.product), u("产品") + QString::number(l.product), l.amount, sign,
                    l.price, l.amount * l.price, sign > 0 ? QVariant(l.amount * l.rate) : QVariant(0), l.rate});
        return id;
    }
    int audited(int type, const QList<StockBillLine> &lines)
    {
        const int id = bill(type, lines);
        EXPECT_TRUE(m_material->AuditBill(id));
        return id;
    }
    // A cashier's bill with its lines, merged into `parent` when given.
    int saleBill(const QString &code, const QList<SaleProductLine> &lines, int parent = 0)
    {
        const int id = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, intBuyerID, vhrBuyerCode, vhrBuyerName,"
                                             " intBackOut, intParentBillID) values (?, ?, 8, 'M8', ?, 0, ?)"),
                              {code, QStringLiteral("{G-") + code + QLatin1Char('}'), u("顾客"), parent ? QVariant(parent) : QVariant()});
        for (const SaleProductLine &l : lines)
            insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                  " decDiscountTotal, intEmployeeID, vhrEmployeeCode, vhrEmployeeName) values (?, ?, ?, ?, ?, ?, ?, 4, 'E4', ?)"),
                   {id, l.itemType, l.product, QStringLiteral("P%1").arg(l.product), u("产品") + QString::number(l.product), l.amount,
                    l.discountTotal, u("美发师")});
        return id;
    }
    int firstLine(int billId) { return cell(QStringLiteral("select min(intID) from Material_BillEntry where intBillID=?"), {billId}).toInt(); }
    double lineStock(int billId) { return cell(QStringLiteral("select decStock from Material_BillEntry where intBillID=?"), {billId}).toDouble(); }
    double productAmount(int id) { return cell(QStringLiteral("select decTotalAmount from ProductItem where intID=?"), {id}).toDouble(); }
    // Every link as "out-bill>in-bill:amount" (in-bill 0 for a shortage), in
    // link order.
    QStringList links()
    {
        QStringList out;
        QSqlQuery q = db().query(QStringLiteral("select o.intBillID, ifnull(i.intBillID, 0), c.decOutAmount from Material_ProductOutEntry c"
                                                " join Material_BillEntry o on o.intID=c.intBillEntryID"
                                                " left join Material_BillEntry i on i.intID=c.intOutBillEntryID order by c.intID"));
        while (q.next())
            out << QStringLiteral("%1>%2:%3").arg(q.value(0).toInt()).arg(q.value(1).toInt()).arg(q.value(2).toDouble());
        return out;
    }
    static void expectRaises(const std::function<void()> &work, const QString &message)
    {
        EXPECT_EQ(raisedText(work), message);
    }

    QTemporaryDir m_dir;
    QDateTime m_now{QDate(2026, 1, 31), QTime(10, 0)};
    QList<int> m_uploaded;
    QStringList m_recalcs;
    QStringList m_waits;
    QStringList m_progress;
    FakeStockOperator m_operator;
    Recorder m_recorder{*this};
    std::unique_ptr<TDMSys> m_sys;
    std::unique_ptr<TDM_Material_InOut_Category_Day> m_day;
    std::unique_ptr<TDM_Material> m_material;
};

} // namespace quellix::test
