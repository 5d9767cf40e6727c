// Applying a bill's payment of four lines (cash, stored value, points, bank
// card) through the payment model, its card hooks and the card-account
// client against the stand-in server's card ledger (in a process of its own),
// beside the same bookings as one bare HTTP POST of the same batch envelope
// plus four bare inserts of the pay rows. The ratio shows what the model's
// rules, its undo log and the row writing cost over the bare work.
#include "BenchDatabase.h"
#include "BenchSaleStubs.h"
#include "BenchRemote.h"
#include "LoopbackSoap.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IDaoCommon.h"
#include "data_access/Tdm_DAO.h"
#include "payment/BillMultiPay.h"
#include "payment/CardAccountHooks.h"
#include "remote/Tdm_RemoteSvr.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

// Takes the mirror's place where the account manager asks for one: a wanted table set is dropped,
// so no download runs inside the measured calls.
class PayBenchNoMirror : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

// Benchmark functions receive only their State, so main hands them the rest through these
// pointers. They point at locals of main and hold only while its inner block runs.
bench::ForkedLoopbackServer *g_loopback = nullptr;
Tdm_RemoteSvr *g_svr = nullptr;
Tdm_AccountMgr *g_mgr = nullptr;
DbConnection *g_db = nullptr;
int g_cardId = 0;
// Both benchmarks raise this before each use and neither resets it. The library may call a
// benchmark function several times to settle its iteration count, so a reset would put new pay
// rows under bill numbers already used: after n bare bookings the next payment gets n + 1.
int g_billId = 0;

// Builds one request item as a parameter string, setting the pairs in the order given. Names must
// be Latin-1; values may be any text.
QString payItem(std::initializer_list<std::pair<const char *, QString>> values)
{
    QString s;
    for (const auto &[k, v] : values)
        Tvx_StrTools::SetParamValue(s, QString::fromLatin1(k), v);
    return s;
}

// A card with money and points, made through the services.
bool prepareCard()
{
    const QString cardId = g_svr->InsertMemberCardR(
        QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><CardNO Value=\"P0001\"/><MemberID Value=\"0\"/>"
                       "<CardTypeID Value=\"0\"/></Row></Rows></Data>"),
        1e9, 1e9);
    // toInt gives 0 for a reply that is not a number, so an error text is caught by the same test
    // as a refused card.
    g_cardId = cardId.toInt();
    if (g_cardId <= 0)
        return false;
    // The extra accounts that carry the points and the present money.
    QStringList fund;
    // Each pass makes one item whose ID and ACateID are both the loop's value; the two items are
    // then booked on the card in a single call.
    for (const char *cate : {"-1", "-2"})
        fund << payItem({{"ID", QString::fromLatin1(cate)}, {"AccountCate", QStringLiteral("4")},
                         {"ItemID", QStringLiteral("0")}, {"ACateID", QString::fromLatin1(cate)},
                         {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("1e8")},
                         {"FundMoney", QStringLiteral("0")}});
    g_mgr->AccountsFund(g_cardId, QStringLiteral("F1"), fund);
    return true;
}

// Sets up a bill of 100 and four lines that cover it exactly: 50 + 30 + 10 + 10. The card must
// exist already, since g_cardId goes into the totals and into both card lines.
void fillPayment(BillMultiPay &pay)
{
    pay.ResetLines();
    pay.totals().shouldPayMoney = 100;
    pay.totals().shouldPayQuantity = 1;
    pay.totals().boundMoneyCard = g_cardId;
    pay.totals().centRate = 1;
    const auto add = [&pay](int mode, double money) {
        const int index = pay.AddLine(mode);
        PayLine &line = pay.lines()[index];
        // Only these two modes draw on the card. Their balances are set by hand, far above the 30
        // and 10 taken, instead of being asked from the server.
        if (mode == pmMoneyCard || mode == pmPoints) {
            line.moneyCardID = g_cardId;
            line.cardSurplusMoney = 1e9;
            line.centSurplus = 1e9;
        }
        pay.TypeAmount(index, money);
    };
    add(pmCash, 50);
    add(pmMoneyCard, 30);
    add(pmPoints, 10);
    add(pmBankCard, 10);
}

void BM_BarePostsAndInserts(benchmark::State &state)
{
    // Lends the bare post the session cookies of the logged-in client. BarePost keeps only a raw
    // pointer to the store, so this variable has to outlive it.
    const auto cookies = g_svr->CookieStore(Tdm_RemoteSvr::MainServer);
    const QString card = QString::number(g_cardId);
    // Just the stored-value and points lines are booked on the server, with a third item asking
    // for the points balance. Cash and bank card appear only among the inserted rows.
    const QStringList items{
        payItem({{"ID", QStringLiteral("2")}, {"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                 {"CardID", card}, {"PayMoney", QStringLiteral("30")}}),
        payItem({{"ID", QStringLiteral("3")}, {"Mode", QStringLiteral("1")}, {"PayMode", QStringLiteral("3")},
                 {"CardID", card}, {"CentDesc", QStringLiteral("10")}, {"PayMoney", QStringLiteral("10")}}),
        payItem({{"ID", QStringLiteral("0")}, {"Mode", QStringLiteral("3")}, {"CardID", card},
                 {"InfoCate", QStringLiteral("centbalance")}})};
    // No bill GUID: the server books the same request again and again.
    const QString args = Tdm_AccountMgr::BatchPayRequest(false, QStringLiteral("S0001"), QString(), false, 1, true, items);
    const bench::BarePost post(g_loopback->basicUrl(), QStringLiteral("CommonRemoteCall"),
                               {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                SoapArg::text(QStringLiteral("sCallName"), QStringLiteral("Card_BatchPay")),
                                SoapArg::text(QStringLiteral("sArgs"), args)},
                               cookies.get());
    for (auto _ : state) {
        const auto response = post.send();
        // Status 200 alone does not prove a booking, so the body must also name a DetailID.
        if (response.status != 200 || !response.body.contains("DetailID"))
            state.SkipWithError("the bare post was refused");
        const int billId = ++g_billId;
        // One transaction spans the four inserts, so they cost one commit and not four. Each row
        // holds 25, which gives the same total of 100 as the measured payment, though split
        // evenly.
        DbTransaction tx(*g_db);
        for (int mode : {1, 2, 3, 6})
            g_db->exec(QStringLiteral("insert into Sale_BillPayDetails (intBillID, intType, intPayMode, decPayMoney) "
                                      "values (?,1,?,?)"),
                       {billId, mode, 25.0});
        tx.commit();
        benchmark::DoNotOptimize(response.body);
    }
}

void BM_ApplyFourLinePayment(benchmark::State &state)
{
    // The model, its hooks and the lines are made once, outside the timed loop, so ApplyPayments
    // alone is measured. The hooks refer to the model and are declared after it, so they are
    // destroyed first.
    BillMultiPay pay(*g_db, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    CardAccountHooks bookings(pay, *g_mgr, CardAccountHooks::Settings{});
    bookings.Connect();
    fillPayment(pay);
    for (auto _ : state) {
        // An exception leaving the benchmark function would end the whole program; caught here, it
        // marks this benchmark as failed with its text, and the break leaves the loop.
        try {
            pay.ApplyPayments(++g_billId, QStringLiteral("S0001"), false);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
    }
}

} // namespace

// The baseline is registered first and so runs first. Both cases use the same unit, minimum time
// and process-wide CPU clock, which keeps their ratio meaningful.
BENCHMARK(BM_BarePostsAndInserts)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_ApplyFourLinePayment)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    // A child whose server did not start reports port 0, which makes ok() false.
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    // Declared before the database, so the connection is destroyed before the directory and its
    // file are removed.
    QTemporaryDir dir;
    DbConnection::createDatabaseFile(dir.path() + QStringLiteral("/QuellixDB.db"));
    DbConnection db(DbSettings{dir.path() + QStringLiteral("/QuellixDB.db"), 200}, QString());
    db.open();
    // The pay rows as the upgrade script leaves them.
    db.exec(QStringLiteral(
        "create table Sale_BillPayDetails (intID integer primary key autoincrement, intType integer, intBillID "
        "integer, intPayMode integer, decPayMoney real, dtmPayTime text, intCardID integer, intExtraID integer, "
        "intCardDetailID integer, intPosOperateID integer, vhrGUID text, intPayTime integer, intAddCentDetailID "
        "integer, decRealMoney real, decCashMoney real, decPayTime real, intCorrItemID integer, vhrCardNo text, "
        "vhrMemberName text, decMoneyCardSurplus real, intTimeCardSurplus integer, vhrTimeCardPayItemName text, "
        "decCardCentSurplus real, decAddCent real, decCentExchangeRate real, decCentDesc real, intTempID integer, "
        "decAccountMoney real, decBandCardSurplus real, decExchangeRate real, vhrBookingKey text, "
        "vhrAddCentBookingKey text)"));
    // Every iteration of either benchmark adds pay rows and none are cleared between them; the
    // index keeps a look-up by bill from scanning the growing table.
    db.exec(QStringLiteral("create index ix_PayBench_Bill on Sale_BillPayDetails (intBillID, intType)"));
    db.exec(QStringLiteral("create table Sale_PayItemTimeDetails (intID integer primary key autoincrement, "
                           "intPayDetailID integer, intSaleEntryID integer, intAccountDetailID integer, vhrBookingKey text)"));
    g_db = &db;
    // The same fixed moment as the clock given to the payment model.
    bench::BenchCommon common(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    bench::NoQueue uploads;
    Tdm_DAO dao(db, common, uploads);
    PayBenchNoMirror mirror;
    {
        // The inner block ends the client and the account manager while the DAO, the database and
        // the application they work with still exist.
        Tdm_RemoteSvr svr;
        g_svr = &svr;
        bench::StartBenchRemote(svr, loopback.baseUrl());
        svr.SetCanSelfStopWait(false);
        Tdm_AccountMgr mgr(svr, dao, mirror);
        // The shop confirms card operations itself; each payment's batch
        // names a GUID of its own, so every one is booked.
        mgr.SetClientAffirm(true);
        g_mgr = &mgr;
        // Needs g_svr and g_mgr set and the remote started. It runs before the benchmarks, so
        // making the card is not timed.
        if (!prepareCard())
            return 1;
        // The reporter files runs under the bare function name, so the pair is written without the
        // suffixes for minimum time and process time.
        bench::LoopbackRatioReporter reporter(std::vector<std::pair<std::string, std::string>>{
            {"BM_ApplyFourLinePayment", "BM_BarePostsAndInserts"}});
        if (!bench::RunBenchmarks(argc, argv, &reporter))
            return 1;
        bench::StopBenchRemote(svr);
    }
    return 0;
}
