// The cashier at a shop's full history. The same operations run on a shop
// database of 10,000 sale bills and on one of 1,000,000 (3 lines, 3 line
// employees and a pay row per bill, a member and card per ten bills, 10,000
// items, a stock bill per five bills), with the same day's trade on both:
// 300 bills a day, so the large one holds nine years. The report ends with
// the ratio of each operation at 1M over the same at 10k, of the medians of
// the repetitions, in CPU and in wall time (target: 1.5x or better): the cashier's open (today's open bills and their count, the last
// bill, a new bill with its numbers), a save of a bill of three lines, a
// settlement and a void through the cashier's own path (the real stock, the
// card money booked on the stand-in server in a process of its own over
// loopback, the settlement journal), the card look-up by number and the
// member look-up by mobile phone in the mirror, the commission of a line,
// the receipt's data of a settled bill with a bill merged into it, the merge
// dialog's candidate bills, the bill list found by a bill's whole additional
// number, and the cashier bill audit of a day.
// Bills carry an additional number as the program gives them: only those
// made in the cashier window, here the first tenth of the shop's history.
// Every fiftieth bill is merged into the bill before it.
//
// The databases are made once by a generator writing straight through
// SQLite and kept under the build folder (bench-scale/, or
// $QUELLIX_BENCH_SCALE_DIR), made again when the schema changes. Every
// write of a run happens in one transaction rolled back at the end, so the
// kept files stay as generated; the commit, the same at both sizes, is left
// out at both. QUELLIX_BENCH_TINY=1 runs 100 and 1,000 bills instead.
#include "tests/testmain/FakeSaleHost.h"
#include "BenchDatabase.h"
#include "BenchRemote.h"
#include "BenchSaleStubs.h"
#include "BenchSettleBill.h"
#include "LoopbackSoap.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbLock.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "core/common/IBackCalcQueue.h"
#include "platform/SimulatedReceiptPrinterPort.h"
#include "reports/business/BillTrialSheet.h"
#include "reports/business/IBillAuditHost.h"
#include "sale/SaleUnionBills.h"
#include "sale/print/TDMBillPrint.h"
#include "sale/ISaleStock.h"
#include "sale/SaleBillList.h"
#include "sale/TDM_Sale.h"
#include "upload/UpLoadData.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace quellix;

namespace {

// The stand-in server (a process of its own, over loopback) the settlements
// book their card money on, and the card they book it to.
Tdm_RemoteSvr *g_svr = nullptr;
int g_card = 0;

constexpr int kBillsPerDay = 300;
constexpr int kOpenToday = 20;
constexpr int kItems = 10000;
constexpr int kEmployees = 60;
constexpr int kShopId = 10001;
// Bumped when the generator writes different rows.
constexpr int kGeneratorVersion = 5;
const QDate kFirstDay(2017, 1, 1);

QString dataFolder()
{
    const QString set = qEnvironmentVariable("QUELLIX_BENCH_SCALE_DIR");
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../bench-scale") : set;
}

QString scriptPath() { return QCoreApplication::applicationDirPath() + QStringLiteral("/UpgradeDataBase.bas"); }

// What a kept database was made from: the upgrade script and the generator.
QByteArray schemaStamp()
{
    QFile f(scriptPath());
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        h.addData(f.readAll());
    h.addData(QByteArray::number(kGeneratorVersion));
    return h.result().toHex();
}

QDate lastDay(int bills) { return kFirstDay.addDays((bills - 1) / kBillsPerDay); }
QString billCode(int i) { return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')); }
// The additional number the generator gives bill `b` of the day `day`.
QString addCodeOf(const QDate &day, int ofDay)
{
    return day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(ofDay + 1, 4, 10, QLatin1Char('0'));
}
// One number a cashier typed by hand (a customer's own), among the numbers
// of the first tenth of bills: none of the generated ones holds "888", so a
// search of three or four of its characters finds this one bill at any size.
const QString kHandTypedAddCode = QStringLiteral("66668888");
int handTypedBill(int bills) { return bills / 10 - 5; }
// Whether the generator voids bill `b` while it is open (one in two hundred):
// it keeps no settle time.
bool voidedOpen(int b) { return b % 200 == 1; }
// Whether the generator merges bill `b` into the bill before it.
bool mergedIntoPrevious(int b) { return b % 50 == 0; }
QString cardNo(int i) { return QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')); }
// Numbers spread as real ones are (a different number for every member),
// not a run that shares its first digits.
QString mobile(int i)
{
    return QStringLiteral("13%1").arg((qint64(i) * 387420489) % 1000000000, 9, 10, QLatin1Char('0'));
}

// Prepared inserts straight through SQLite: a few hundred thousand rows a
// second, where the program's own layers would take an hour for 1M bills.
class Writer
{
public:
    explicit Writer(sqlite3 *db) : m_db(db) {}
    ~Writer()
    {
        for (auto &[sql, stmt] : m_statements)
            sqlite3_finalize(stmt);
    }
    bool ok() const { return m_ok; }

    template <class... V>
    void insert(const char *sql, const V &...values)
    {
        sqlite3_stmt *&stmt = m_statements[sql];
        if (!stmt && sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            fail(sql);
            return;
        }
        int i = 0;
        (bind(stmt, ++i, values), ...);
        if (sqlite3_step(stmt) != SQLITE_DONE)
            fail(sql);
        sqlite3_reset(stmt);
    }

private:
    static void bind(sqlite3_stmt *s, int i, int v) { sqlite3_bind_int64(s, i, v); }
    static void bind(sqlite3_stmt *s, int i, double v) { sqlite3_bind_double(s, i, v); }
    static void bind(sqlite3_stmt *s, int i, const QString &v)
    {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(s, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    static void bind(sqlite3_stmt *s, int i, std::nullptr_t) { sqlite3_bind_null(s, i); }
    static void bind(sqlite3_stmt *s, int i, const QVariant &v)
    {
        if (v.isNull())
            sqlite3_bind_null(s, i);
        else
            bind(s, i, v.toString());
    }
    void fail(const char *sql)
    {
        if (m_ok)
            std::fprintf(stderr, "generator: %s: %s\n", sqlite3_errmsg(m_db), sql);
        m_ok = false;
    }

    sqlite3 *m_db;
    std::map<std::string, sqlite3_stmt *> m_statements;
    bool m_ok = true;
};

bool generate(const QString &file, int bills)
{
    {
        // The schema as the program's first connection makes it.
        auto db = bench::OpenBenchDatabase(QFileInfo(file).absolutePath());
        if (!db)
            return false;
        db->close();
    }
    QFile::rename(QFileInfo(file).absolutePath() + QStringLiteral("/QuellixDB.db"), file);
    sqlite3 *raw = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &raw) != SQLITE_OK)
        return false;
    sqlite3_exec(raw, "pragma synchronous=off; pragma cache_size=-262144; begin", nullptr, nullptr, nullptr);
    bool ok = true;
    {
        Writer w(raw);
        for (int i = 1; i <= kItems; ++i)
            w.insert("insert into ProductItem (intID, vhrCode, vhrName, intGainType, decGainValue) values (?,?,?,19,5)", i,
                     QStringLiteral("I%1").arg(i), QStringLiteral("项目%1").arg(i));
        for (int e = 1; e <= kEmployees; ++e)
            w.insert("insert into Employee (intID, vhrCode, vhrName) values (?,?,?)", 1000 + e,
                     QStringLiteral("E%1").arg(e), QStringLiteral("员工%1").arg(e));
        w.insert("insert into Empl_ItemGainCalcMode (intID, vhrName, intCalcGainCate, intGainFactorMode, "
                 "intGainCalcBaseMode, intCostCalcBaseMode, intTurnoverCalcBaseMode) values (1,'m',1,1,1,1,1)");
        for (int t = 1; t <= 20; ++t)
            w.insert("insert into su_member_CardType (intID, vhrCode, vhrName, intSaleType) values (?,?,?,1)", t,
                     QStringLiteral("T%1").arg(t), QStringLiteral("卡类%1").arg(t));
        const int members = std::max(10, bills / 10);
        for (int m = 1; m <= members; ++m) {
            const QString code = QStringLiteral("M%1").arg(m, 7, 10, QLatin1Char('0'));
            const QString name = QStringLiteral("会员%1").arg(m);
            w.insert("insert into Member_Info (intID, vhrCode, vhrName, vhrMobilePhone) values (?,?,?,?)", m, code, name,
                     mobile(m));
            w.insert("insert into Member_CardInfo (intID, vhrCardNO, intMemberID, intCardTypeID, intStatus) "
                     "values (?,?,?,?,0)",
                     m, cardNo(m), m, 1 + m % 20);
            w.insert("insert into su_member_Info (intID, vhrCode, vhrName, vhrMobilePhone, intIsDel) values (?,?,?,?,0)", m,
                     code, name, mobile(m));
            w.insert("insert into su_member_CardInfo (intID, vhrCardNo, intMemberID, intCardTypeID, intSaleType, "
                     "intStatus) values (?,?,?,?,1,0)",
                     m, cardNo(m), m, 1 + m % 20);
            w.insert("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, decFundSurplus, "
                     "intTimeSurplus) values (?,?,1,300,200,0)",
                     2 * m, m);
            w.insert("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus) values (?,?,3,40)",
                     2 * m + 1, m);
        }
        int line = 0;
        int pay = 0;
        int stock = 0;
        for (int b = 1; b <= bills && w.ok(); ++b) {
            const QDate day = kFirstDay.addDays((b - 1) / kBillsPerDay);
            const int ofDay = (b - 1) % kBillsPerDay;
            const QString fill = day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
            const QString created = day.toString(QStringLiteral("yyyy-MM-dd "))
                + QTime(9, 0).addSecs(ofDay * 120).toString(QStringLiteral("HH:mm:ss"));
            const bool open = b > bills - kOpenToday;
            const bool unsettled = open || voidedOpen(b);
            const bool voided = !open && (b % 97 == 0 || voidedOpen(b));
            const int card = b % 3 == 0 ? 1 + b % members : 0;
            const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
            // The cashier window numbers every bill it opens; bills made
            // elsewhere carry none. This shop used the cashier window in its
            // first tenth of history only, so the newest bill with a number
            // lies far back, as in a shop that moved to another window.
            const bool withAddCode = b <= bills / 10;
            const QVariant addCode = !withAddCode        ? QVariant()
                                     : b == handTypedBill(bills) ? QVariant(kHandTypedAddCode)
                                                                 : QVariant(addCodeOf(day, ofDay));
            const QVariant parent = !open && mergedIntoPrevious(b) ? QVariant(b - 1) : QVariant();
            w.insert("insert into Sale_Bill (intID, vhrBillCode, vhrAddCode, uGUID, intStationID, dtmFillDate, "
                     "dtmCreateTime, intFillManID, vhrFillMan, intBuyerType, intCardID, decSaleTotal, decDiscountTotal, "
                     "decAccountReceivable, decGainMoneyRote, intIsAccount, intBackOut, intInStati, vhrRotateCardsCode, "
                     "dtmAccountTime, intAccountManID, intParentBillID) "
                     "values (?,?,?,?,1,?,?,1,'管理员',?,?,264,264,264,1,?,?,1,?,?,?,?)",
                     b, billCode(b), addCode, guid, fill, created, card ? 2 : 1, card, unsettled ? 0 : 1,
                     voided ? 1 : 0, QStringLiteral("A%1").arg(ofDay % 50), unsettled ? QVariant() : QVariant(created),
                     unsettled ? QVariant() : QVariant(1), parent);
            for (int l = 0; l < 3; ++l) {
                ++line;
                const int item = 1 + (b * 7 + l * 131) % kItems;
                w.insert("insert into Sale_BillEntry (intID, intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, "
                         "decAmount, decPrice, decTotal, decDiscountTotal) values (?,?,1,?,?,?,1,88,88,88)",
                         line, b, item, QStringLiteral("I%1").arg(item), QStringLiteral("项目%1").arg(item));
                const int employee = 1001 + (b + l) % kEmployees;
                w.insert("insert into Sale_EntryEmployee (intID, intSaleBillID, intSaleEntryID, intEmployeeID, "
                         "vhrEmployeeCode, vhrEmployeeName, decRate, decGainMoney, decTurnoverMoney) "
                         "values (?,?,?,?,?,?,100,8.8,88)",
                         line, b, line, employee, QStringLiteral("E%1").arg(employee - 1000),
                         QStringLiteral("员工%1").arg(employee - 1000));
            }
            if (!unsettled) {
                ++pay;
                w.insert("insert into Sale_BillPayDetails (intID, intType, intBillID, intPayMode, decPayMoney, dtmPayTime, "
                         "intCardID, intCardDetailID) values (?,1,?,?,264,?,?,?)",
                         pay, b, card ? 4 : 1, created, card, card ? b : 0);
            }
            if (b % 5 == 0) {
                ++stock;
                w.insert("insert into Material_Bill (intID, intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, "
                         "vhrOPType, vhrOPKey, uSaleBillGUID) values (?,2,?,?,1,0,'销售',?,?)",
                         stock, billCode(stock), fill, billCode(b), guid);
                w.insert("insert into Material_BillEntry (intBillID, intMaterialID, decAmount, decStock) values (?,?,1,0)",
                         stock, 1 + b % kItems);
            }
        }
        ok = w.ok();
    }
    sqlite3_exec(raw, ok ? "commit" : "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    return ok;
}

// The kept database of `bills` sale bills, made when missing or stale.
QString fixtureFile(int bills)
{
    QDir().mkpath(dataFolder());
    const QString file = dataFolder() + QStringLiteral("/shop-%1.db").arg(bills);
    const QString stampFile = file + QStringLiteral(".stamp");
    const QByteArray stamp = schemaStamp();
    QFile s(stampFile);
    if (QFile::exists(file) && s.open(QIODevice::ReadOnly) && s.readAll() == stamp)
        return file;
    s.close();
    for (const QString &f : {file, file + QStringLiteral("-wal"), file + QStringLiteral("-shm"), stampFile})
        QFile::remove(f);
    QElapsedTimer t;
    t.start();
    std::fprintf(stderr, "making the %d-bill database under %s ...\n", bills, qPrintable(dataFolder()));
    if (!generate(file, bills))
        return QString();
    std::fprintf(stderr, "  made in %.1f s\n", t.elapsed() / 1000.0);
    if (s.open(QIODevice::WriteOnly))
        s.write(stamp);
    return file;
}

// What the receipt and the bill audit take from the rest of the program:
// no run parameters, no log, no back-calculation, no commission rules.
struct PrintHost : TDMBillPrint::Host
{
    QString GetRunParam(const QString &, const QString &defaultValue) override { return defaultValue; }
    void SetRunParam(const QString &, const QString &, const QString &) override {}
    void Log(const QString &) override {}
    QString PayModeName(int) override { return QString(); }
};
struct AuditHost : IBillAuditHost
{
    Rules ReadRules(int, int, int, int, bool, int, int) override { return {}; }
    std::vector<double> CalcLineGains(int, const LineMoney &, const std::vector<GainInput> &persons) override
    {
        return std::vector<double>(persons.size(), 0.0);
    }
    DefaultBases Defaults() override { return {}; }
    void RebuildDay(DayTable, const QDate &) override {}
};
struct NoBackCalc : IBackCalcQueue
{
    void AddQueueTask(int, int, const QDateTime &, const QDateTime &) override {}
    void QueueBillRecalc(int, int) override {}
    void RunQueueNow(int) override {}
};

// The program's modules over one kept database, every write in a
// transaction rolled back when the shop closes.
struct Shop
{
    int bills = 0;
    DbSettings settings;
    DbConnection *db = nullptr;
    bench::BenchCommon common;
    std::unique_ptr<Tdm_DAO> dao;
    std::unique_ptr<TDM_Model_BasicData_SystemProfile> profile;
    DbLock lock;
    bench::NoQueue queue;
    // The cashier's settlement path over this shop: the real stock, the
    // sale module, the payment with its card bookings on the stand-in
    // server, the settlement and its journal.
    std::unique_ptr<test::SettleGraph> graph;
    int settleBills = 0;
    std::unique_ptr<UpLoadData> upload;
    test::FakeSaleHost saleHost;
    std::unique_ptr<TDM_Sale> sale;
    // The fixture's clock, no log, no server.
    struct Host : IMirrorContext
    {
        QDateTime &now;
        explicit Host(QDateTime &at) : now(at) {}
        QDateTime Now() override { return now; }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override { return false; }
    } mirrorHost{now};
    std::unique_ptr<Tdm_SvrReduData> mirror;
    // The receipt, the merge dialog and the bill audit.
    SimulatedReceiptPrinterPort printerPort;
    PrintHost printHost;
    std::unique_ptr<TDMBillPrint> print;
    std::unique_ptr<SaleUnionBills> unionBills;
    AuditHost auditHost;
    NoBackCalc backCalc;
    std::unique_ptr<BillTrialSheet> audit;
    QDateTime now;
    bool ok = false;

    explicit Shop(int size) : bills(size), common(QDateTime(lastDay(size), QTime(18, 0))), now(lastDay(size), QTime(18, 0))
    {
        const QString file = fixtureFile(bills);
        if (file.isEmpty())
            return;
        settings = DbSettings{file};
        db = &DbConnection::forCurrentThread(settings);
        dao = std::make_unique<Tdm_DAO>(*db, common, queue);
        profile = std::make_unique<TDM_Model_BasicData_SystemProfile>(*db);
        upload = std::make_unique<UpLoadData>(settings, queue);
        saleHost.clock = [this] { return now; };
        saleHost.userName = QStringLiteral("管理员");
        saleHost.shopId = kShopId;
        DbConnection *d = db;
        saleHost.makeNewCode = [d](const QString &sql, const QString &) {
            return QStringLiteral("%1").arg(d->scalar(sql).toLongLong() + 1, 8, 10, QLatin1Char('0'));
        };
        db->begin();
        graph = std::make_unique<test::SettleGraph>(*db, *g_svr, true);
        bench::StockProductOne(*db, *graph);
        sale = std::make_unique<TDM_Sale>(*db, *profile, lock, *dao, *graph->stock, *upload, saleHost);
        sale->LoadSettings();
        Tdm_SvrReduData::Context m{.settings = settings,
                                   .dbLock = lock,
                                   .host = mirrorHost,
                                   .passwordSalt = QByteArrayLiteral("bench-salt")};
        mirror = std::make_unique<Tdm_SvrReduData>(std::move(m));
        print = std::make_unique<TDMBillPrint>(*db, *profile, printerPort, printHost);
        unionBills = sale->MakeUnionBills();
        audit = std::make_unique<BillTrialSheet>(*db, *dao, lock, backCalc, auditHost, nullptr);
        ok = true;
    }
    ~Shop()
    {
        if (db)
            db->rollback();
        audit.reset();
        unionBills.reset();
        print.reset();
        mirror.reset();
        sale.reset();
        graph.reset();
        upload.reset();
        profile.reset();
        dao.reset();
        if (db)
            DbConnection::dropForCurrentThread(settings.databaseFile);
    }

    // The newest settled bill that has a bill merged into it.
    int mergedParent() const
    {
        int b = bills - kOpenToday;
        while (b > 1 && !mergedIntoPrevious(b))
            --b;
        return b - 1;
    }
    // The whole additional number of the newest bill that has one and is
    // listed on its own.
    QString newestAddCode() const
    {
        // A bill merged into another is listed with its parent only.
        int b = bills / 10;
        if (mergedIntoPrevious(b))
            --b;
        return addCodeOf(kFirstDay.addDays((b - 1) / kBillsPerDay), (b - 1) % kBillsPerDay);
    }

    // A new bill of three lines, each with its serving employee, saved.
    int saveBill()
    {
        sale->NewBill();
        TDM_Sale::SaveInput input;
        input.saleTotal = 264;
        input.discountTotal = 264;
        input.saveEntries = [this](int billId) {
            for (int l = 0; l < 3; ++l) {
                db->exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemName, "
                                        "decAmount, decPrice, decTotal, decDiscountTotal) values (?, 1, ?, '项目', 1, 88, 88, 88)"),
                         {billId, 1 + l});
                const int lineId = int(db->lastInsertId());
                sale->InsertEntryEmployee(billId, lineId, 1001 + l, QStringLiteral("E%1").arg(l + 1),
                                          QStringLiteral("员工%1").arg(l + 1));
            }
        };
        sale->SaveBill(input);
        return sale->CurrentBillID();
    }

    // A bill of two services and a product paid 60 from the money card and
    // 40 in cash, ready to settle.
    SaleSettlement::BillRef billToSettle()
    {
        QString code;
        const int id = bench::NewSettleBill(*db, g_card, settleBills, code);
        graph->mixedPayment(g_card, 60, 40);
        return {id, code, bench::SettleBillGuid(code), test::settleNow().date(), false};
    }
};

std::map<int, std::unique_ptr<Shop>> g_shops;

Shop *shopFor(benchmark::State &state)
{
    const int bills = int(state.range(0));
    auto &shop = g_shops[bills];
    if (!shop)
        shop = std::make_unique<Shop>(bills);
    if (!shop->ok) {
        state.SkipWithError("the scale database could not be made");
        return nullptr;
    }
    return shop.get();
}

void BM_CashierOpen(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    SaleBillList list(*shop->db);
    SaleBillList::Filter today;
    today.from = today.to = shop->now.date();
    today.state = SaleBillList::Open;
    MemTable rows;
    for (auto _ : state) {
        const int count = list.Count(today);
        list.Load(today, rows);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(shop->sale->LastBill());
        shop->sale->NewBill();
        benchmark::DoNotOptimize(shop->sale->NextBillCode());
        benchmark::DoNotOptimize(shop->sale->NextAddCode(shop->now.date()));
        QString refusal;
        benchmark::DoNotOptimize(shop->sale->CheckBillDate(refusal, shop->now.date()));
    }
    if (rows.rowCount() < 1)
        state.SkipWithError("today's open bills were not listed");
}

void BM_CashierSave(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    // Each bill saved is marked settled outside the timing, so the merge
    // dialog's candidates stay the generator's open bills, not as many as
    // this bench happened to save in that home.
    for (auto _ : state) {
        const int bill = shop->saveBill();
        state.PauseTiming();
        shop->db->exec(QStringLiteral("update Sale_Bill set intIsAccount=1, dtmAccountTime=? where intID=?"),
                       {shop->now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), bill});
        state.ResumeTiming();
    }
}

// Settling as the cashier does: the stock booked, the card money booked on
// the stand-in server and journaled, the pay rows and the settled mark
// written, the upload listed.
void BM_CashierSettle(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const SaleSettlement::BillRef bill = shop->billToSettle();
        state.ResumeTiming();
        try {
            if (!shop->graph->settlement->SettleCore(bill, shop->graph->apply()))
                state.SkipWithError("not settled");
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

// Voiding a settled bill as the cashier does: the stock taken back, the
// card bookings cancelled on the server and journaled, the bill backed out
// with its pay rows removed.
void BM_CashierVoid(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        const SaleSettlement::BillRef bill = shop->billToSettle();
        try {
            shop->graph->settlement->SettleCore(bill, shop->graph->apply());
            state.ResumeTiming();
            shop->graph->settlement->VoidBill(bill, shop->graph->apply());
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

void BM_CardLookUp(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const int cards = std::max(10, shop->bills / 10);
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shop->mirror->GetMemberCardByCardNO(kShopId, cardNo(1 + (i++ * 7919) % cards)));
}

void BM_MemberLookUp(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const int members = std::max(10, shop->bills / 10);
    int i = 0;
    for (auto _ : state) {
        const QString lookUp = QStringLiteral("MobilePhone=%1;").arg(mobile(1 + (i++ * 7919) % members));
        benchmark::DoNotOptimize(shop->mirror->GetMemberByLookUp(kShopId, lookUp, 0, 20));
    }
}

void BM_LineCommission(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    SaleLineGains::Line line;
    line.total = 88;
    line.discount = 0;
    line.amount = 1;
    line.coefficient = 1;
    std::vector<SaleLineGains::Employee> employees(3);
    for (auto &e : employees) {
        e.operateRate = 100.0 / 3;
        e.gainRate = 10;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(shop->sale->CalcLineGains(1, line, employees));
}

// The receipt's data of a settled bill and the bill merged into it, as the
// cashier prints it after a settlement.
void BM_ReceiptData(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const int bill = shop->mergedParent();
    qsizetype lines = 0;
    for (auto _ : state)
        lines = shop->print->LoadSaleReceipt(bill).lines.size();
    if (lines != 6)
        state.SkipWithError("the receipt did not hold the lines of both bills");
}

// The merge dialog's candidate bills, all of them and those of the last day.
void BM_MergeCandidates(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    qsizetype found = 0;
    for (auto _ : state) {
        found = shop->unionBills->Candidates(shop->bills, false).size();
        benchmark::DoNotOptimize(shop->unionBills->Candidates(shop->bills, true));
    }
    if (found < kOpenToday - 1)
        state.SkipWithError("the open bills were not the candidates");
}

// The cashier's bill list found by `text` typed as an additional number,
// counted and listed; it finds one bill.
void searchAddCode(benchmark::State &state, Shop *shop, const QString &text)
{
    SaleBillList list(*shop->db);
    SaleBillList::Filter byCode;
    byCode.kind = SaleBillList::Filter::AddCode;
    byCode.text = text;
    MemTable rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Count(byCode));
        list.Load(byCode, rows);
    }
    if (rows.rowCount() != 1)
        state.SkipWithError("the bill was not found by its additional number");
}

// By the whole additional number a customer shows.
void BM_AddCodeSearch(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, shop->newestAddCode());
}

// By four and by three characters of a number typed by hand.
void BM_AddCodeSearch4(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, kHandTypedAddCode.right(4));
}

void BM_AddCodeSearch3(benchmark::State &state)
{
    if (Shop *shop = shopFor(state))
        searchAddCode(state, shop, kHandTypedAddCode.right(3));
}

// The cashier bill audit of the shop's last day.
void BM_BillAuditDay(benchmark::State &state)
{
    Shop *shop = shopFor(state);
    if (!shop)
        return;
    const QString day = shop->now.date().toString(QStringLiteral("yyyy-MM-dd"));
    qsizetype lines = 0;
    for (auto _ : state)
        lines = shop->audit->LoadDay(day).lines.size();
    if (lines == 0)
        state.SkipWithError("the day's lines were not read");
}

const char *const kOperations[] = {"BM_CashierOpen",  "BM_CashierSave",     "BM_CashierSettle", "BM_CashierVoid",
                                   "BM_CardLookUp",   "BM_MemberLookUp",    "BM_LineCommission", "BM_ReceiptData",
                                   "BM_MergeCandidates", "BM_AddCodeSearch", "BM_AddCodeSearch4", "BM_AddCodeSearch3",
                                   "BM_BillAuditDay"};

} // namespace

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    if (!loopback.ok())
        return 1;
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    Tdm_RemoteSvr svr;
    g_svr = &svr;
    g_card = bench::StartSettleRemote(svr, loopback.baseUrl());
    if (g_card <= 0)
        return 1;
    const int small = bench::Tiny() ? 100 : 10000;
    const int large = bench::Tiny() ? 1000 : 1000000;
    const std::vector<void (*)(benchmark::State &)> functions = {
        BM_CashierOpen,    BM_CashierSave,   BM_CashierSettle,   BM_CashierVoid, BM_CardLookUp, BM_MemberLookUp,
        BM_LineCommission, BM_ReceiptData,   BM_MergeCandidates, BM_AddCodeSearch, BM_AddCodeSearch4,
        BM_AddCodeSearch3, BM_BillAuditDay};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (size_t i = 0; i < functions.size(); ++i) {
        benchmark::RegisterBenchmark(kOperations[i], functions[i])
            ->Arg(small)
            ->Arg(large)
            ->Unit(benchmark::kMicrosecond)
            ->MeasureProcessCPUTime();
        pairs.emplace_back(std::string(kOperations[i]) + "/" + std::to_string(large) + "/process_time",
                           std::string(kOperations[i]) + "/" + std::to_string(small) + "/process_time");
    }
    bench::RatioReporter reporter(pairs, true);
    reporter.AlsoWall();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_shops.clear();
    bench::StopBenchRemote(svr);
    benchmark::Shutdown();
    return 0;
}
