#pragma once

#include "BenchDatabase.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "stock/TDM_Material.h"

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quellix::bench {

// The stock module over a new bench database, as the stock benchmarks start
// it: the business clock on 2026-01-01 10:00, user 1 "管理员", and stock
// never booked below zero. What each benchmark adds to the database is its
// own.
struct StockBenchModules
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    // The administrator at a fixed time, numbering bills by the given rule.
    struct Keeper final : IStockOperator
    {
        QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(10, 0)); }
        int UserID() override { return 1; }
        QString UserName() override { return QStringLiteral("管理员"); }
        QString ShopName() override { return QString(); }
        int StationID() override { return 0; }
        QString MakeNewCode(const QString &maxCodeSql, const QString &kind) override
        {
            return makeNewCode ? makeNewCode(maxCodeSql, kind) : QString();
        }
        std::function<QString(const QString &maxCodeSql, const QString &kind)> makeNewCode;
    } keeper;
    std::unique_ptr<TDM_Material> material;

    // False when the database could not be made.
    bool Open(std::function<QString(const QString &maxCodeSql, const QString &kind)> makeNewCode = {})
    {
        db = OpenBenchDatabase(dir.path());
        if (!db)
            return false;
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        keeper.makeNewCode = std::move(makeNewCode);
        material = std::make_unique<TDM_Material>(*db, *profile, keeper);
        material->LoadSettings();
        material->SetIsMaterialOutOfZero(false);
        return true;
    }
};

// What the bare side of a booking ends with for each product, as the stock
// module does: the product's totals from its open batches.
struct ProductTotals
{
    QSqlQuery sums, account, product;
    explicit ProductTotals(DbConnection &db)
        : sums(PreparedQuery(db, "select sum(b.decStock), sum(b.decStock*b.decPrice/iif(b.decUnitChangeRate is null or"
                                 " b.decUnitChangeRate=0, 1, b.decUnitChangeRate)) from Material_BillEntry b join Material_Bill a"
                                 " on a.intID=b.intBillID where b.intMaterialID=? and b.decStock<>0 and"
                                 " (a.intBackOut is null or a.intBackOut<>1) and a.intIsAudit=1 and a.dtmBillDate<=?")),
          account(PreparedQuery(db, "update ProductAccount set decAmount=?, decMoney=?, decCostPrice=? where intProductID=?")),
          product(PreparedQuery(db, "update ProductItem set decCostPrice=?, decTotalAmount=?, decTotalMoney=? where intID=?"))
    {
    }
    void recalc(int p)
    {
        sums.bindValue(0, p);
        sums.bindValue(1, QStringLiteral("9999-12-31 23:59:59"));
        sums.exec();
        sums.next();
        const double quantity = sums.value(0).toDouble();
        const double money = sums.value(1).toDouble();
        const double cost = quantity != 0 ? money / quantity : 0;
        account.bindValue(0, quantity);
        account.bindValue(1, money);
        account.bindValue(2, cost);
        account.bindValue(3, p);
        account.exec();
        product.bindValue(0, cost);
        product.bindValue(1, quantity);
        product.bindValue(2, money);
        product.bindValue(3, p);
        product.exec();
    }
};

// The module side of a booking benchmark: each run writes the bill with the
// bare statements, lets the stock module book it, and rolls back, so every
// run meets the same tables.
template <class Write, class Book>
void RunRolledBack(benchmark::State &state, DbConnection &db, Write write, Book book)
{
    for (auto _ : state) {
        db.begin();
        book(write());
        db.rollback();
    }
}

// The main of a stock benchmark: makes its database, points `current` at it
// while the benchmarks run, and reports each module run against its bare
// counterpart (pairs of module, bare).
template <class Database>
int RunStockBenchmarks(int argc, char **argv, Database *&current,
                       std::vector<std::pair<std::string, std::string>> ratios)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Database database;
        if (!database.ok)
            return 1;
        current = &database;
        RatioReporter reporter(std::move(ratios));
        benchmark::RunSpecifiedBenchmarks(&reporter);
        current = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace quellix::bench
