// A bill's batch card pay of ten pay items (stored value, points, time items,
// present money, earned points, the points balance) over loopback against the
// stand-in server's card ledger (in a process of its own), beside a bare HTTP
// POST of the very same envelope through the same client stack. Both book the
// same payments on the ledger, so the server's work is the same; the ratio
// shows what building the request and reading the answers back costs.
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
#include "remote/Tdm_RemoteSvr.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quellix;

namespace {

class NoMirror : public IMirrorTableDownload
{
public:
    void DownloadTableSet(int) override {}
};

bench::ForkedLoopbackServer *g_loopback = nullptr;
Tdm_RemoteSvr *g_svr = nullptr;
Tdm_AccountMgr *g_mgr = nullptr;
QStringList g_payItems;

QString line(std::initializer_list<std::pair<const char *, QString>> values)
{
    QString s;
    for (const auto &[k, v] : values)
        Tvx_StrTools::SetParamValue(s, QString::fromLatin1(k), v);
    return s;
}

QString timeItems(const QStringList &accounts)
{
    QString text;
    for (int i = 0; i < accounts.size(); ++i)
        text += line({{"ID", QString::number(i + 1)}, {"AccountID", accounts[i]}, {"Time", QStringLiteral("1")},
                      {"Money", QStringLiteral("2")}})
            + QStringLiteral("\r\n");
    return text;
}

// A card with money, points, present money and four time items, made through
// the services, and the ten pay items of a bill paid from it.
bool prepareCard()
{
    const QString cardId = g_svr->InsertMemberCardR(
        QStringLiteral("<Data><Rows><Row><ShopID Value=\"12\"/><CardNO Value=\"B0001\"/><MemberID Value=\"0\"/>"
                       "<CardTypeID Value=\"0\"/></Row></Rows></Data>"),
        1e9, 1e9);
    if (cardId.toInt() <= 0)
        return false;
    QStringList fund{line({{"ID", QStringLiteral("1")}, {"AccountCate", QStringLiteral("4")}, {"ItemID", QStringLiteral("0")},
                           {"ACateID", QStringLiteral("-1")}, {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("1e8")},
                           {"FundMoney", QStringLiteral("0")}}),
                     line({{"ID", QStringLiteral("2")}, {"AccountCate", QStringLiteral("4")}, {"ItemID", QStringLiteral("0")},
                           {"ACateID", QStringLiteral("-2")}, {"FundTime", QStringLiteral("0")}, {"Money", QStringLiteral("1e8")},
                           {"FundMoney", QStringLiteral("0")}})};
    for (int item = 501; item <= 504; ++item)
        fund << line({{"ID", QString::number(item)}, {"AccountCate", QStringLiteral("3")}, {"ItemID", QString::number(item)},
                      {"FundTime", QStringLiteral("1e8")}, {"Money", QStringLiteral("2e8")}, {"FundMoney", QStringLiteral("2e8")}});
    g_mgr->AccountsFund(cardId.toInt(), QStringLiteral("F1"), fund);
    QStringList accounts;
    for (int i = 2; i < fund.size(); ++i)
        accounts << Tvx_StrTools::GetParamValue(fund[i], QStringLiteral("AccountID"));
    auto pay = [&](const char *id, const char *mode, const char *money) {
        return line({{"Mode", QStringLiteral("1")}, {"ID", QString::fromLatin1(id)}, {"PayMode", QString::fromLatin1(mode)},
                     {"CardID", cardId}, {"PayMoney", QString::fromLatin1(money)}});
    };
    g_payItems = {pay("1", "2", "100"),
                  line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("2")}, {"PayMode", QStringLiteral("3")},
                        {"CardID", cardId}, {"PayMoney", QStringLiteral("1")}, {"CentDesc", QStringLiteral("10")}}),
                  line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("3")}, {"PayMode", QStringLiteral("7")},
                        {"CardID", cardId}, {"PayTimeSet", timeItems(accounts.mid(0, 3))}}),
                  pay("4", "11", "5"),
                  line({{"Mode", QStringLiteral("1")}, {"ID", QStringLiteral("5")}, {"PayMode", QStringLiteral("7")},
                        {"CardID", cardId}, {"PayTimeSet", timeItems(accounts.mid(3, 1))}}),
                  line({{"Mode", QStringLiteral("2")}, {"ID", QStringLiteral("1")}, {"PayMode", QStringLiteral("2")},
                        {"CardID", cardId}, {"PayMoney", QStringLiteral("100")}}),
                  pay("6", "2", "12.5"),
                  pay("7", "2", "7.25"),
                  pay("8", "2", "3"),
                  line({{"Mode", QStringLiteral("3")}, {"ID", QStringLiteral("0")}, {"InfoCate", QStringLiteral("centbalance")},
                        {"CardID", cardId}})};
    return true;
}

void BM_BarePostSameBytes(benchmark::State &state)
{
    const auto cookies = g_svr->CookieStore(Tdm_RemoteSvr::MainServer);
    const QString args = Tdm_AccountMgr::BatchPayRequest(false, QStringLiteral("S0001"), QString(), false, 0.5, true, g_payItems);
    const bench::BarePost post(g_loopback->basicUrl(), QStringLiteral("CommonRemoteCall"),
                               {SoapArg::integer(QStringLiteral("nShopID"), 0),
                                SoapArg::text(QStringLiteral("sCallName"), QStringLiteral("Card_BatchPay")),
                                SoapArg::text(QStringLiteral("sArgs"), args)},
                               cookies.get());
    for (auto _ : state) {
        const auto response = post.send();
        if (response.status != 200 || !response.body.contains("DetailID"))
            state.SkipWithError("the bare post was refused");
        benchmark::DoNotOptimize(response.body);
    }
}

void BM_BatchPayTenItems(benchmark::State &state)
{
    for (auto _ : state) {
        QStringList items = g_payItems;
        try {
            g_mgr->BatchPay(false, QStringLiteral("S0001"), QString(), false, 0.5, items);
        } catch (const std::exception &e) {
            state.SkipWithError(e.what());
            break;
        }
        benchmark::DoNotOptimize(items);
    }
}

} // namespace

BENCHMARK(BM_BarePostSameBytes)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();
BENCHMARK(BM_BatchPayTenItems)->Unit(benchmark::kMicrosecond)->MinTime(quellix::bench::MinTime(2.0))->MeasureProcessCPUTime();

int main(int argc, char **argv)
{
    // Forked before any thread of this process exists.
    bench::ForkedLoopbackServer loopback(bench::AddBenchShop);
    if (!loopback.ok())
        return 1;
    g_loopback = &loopback;
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    DbConnection db(DbSettings{dir.path() + QStringLiteral("/QuellixDB.db"), 200}, QString());
    DbConnection::createDatabaseFile(dir.path() + QStringLiteral("/QuellixDB.db"));
    db.open();
    bench::BenchCommon common(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    bench::NoQueue uploads;
    Tdm_DAO dao(db, common, uploads);
    NoMirror mirror;
    {
        Tdm_RemoteSvr svr;
        g_svr = &svr;
        bench::StartBenchRemote(svr, loopback.baseUrl());
        svr.SetCanSelfStopWait(false);
        Tdm_AccountMgr mgr(svr, dao, mirror);
        // The shop confirms card operations itself, and the batch names no
        // bill GUID: the server books the same request again and again (a
        // bill named by its GUID is booked once while its batch stands).
        mgr.SetClientAffirm(true);
        g_mgr = &mgr;
        if (!prepareCard())
            return 1;
        bench::LoopbackRatioReporter reporter(
            std::vector<std::pair<std::string, std::string>>{{"BM_BatchPayTenItems", "BM_BarePostSameBytes"}});
        if (!bench::RunBenchmarks(argc, argv, &reporter))
            return 1;
        bench::StopBenchRemote(svr);
    }
    return 0;
}
