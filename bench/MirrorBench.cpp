// The card data mirror: a full load of 100,000 cards from a downloaded reply
// against a bare bulk insert of the same rows (target: 2x or better), and the
// local card look-up by number (the card view as the server shapes it, as
// its XML reply) against the same statement through a bare prepared SELECT (target: 1.5x or
// better). The database is made by the upgrade script beside the program.
#include "BenchDatabase.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbLock.h"
#include "core/tools/CardSecretHash.h"

#include <QSqlRecord>
#include <QTemporaryDir>

using namespace quellix;

namespace {

const int kCards = bench::Sized(100000, 500);

const char *const kCardColumns[] = {"intID", "vhrCardNo", "intMemberID", "intCardTypeID", "intSaleType", "intStatus",
                                    "vhrStatusReason", "vhrPassword", "vhrSafeKey", "decDiscount", "decCredit",
                                    "decTimeMoney", "decTimeRate", "dtmLiftTerminateTime", "intCentAccountID",
                                    "intParentCardID", "dtmCreateTime"};
constexpr int kColumnCount = int(sizeof(kCardColumns) / sizeof(kCardColumns[0]));

// The server keeps and sends its cards' passwords in the slow hashed form,
// which the mirror keeps as it comes; one hash stands for all of them here.
const QString &serverPasswordHash()
{
    static const QString hash = CardSecretHash::Make(QStringLiteral("470351"));
    return hash;
}

QStringList cardValues(int i)
{
    return {QString::number(i),
            QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')),
            QString::number(i),
            QString::number(1 + i % 20),
            QStringLiteral("1"),
            QStringLiteral("0"),
            QString(),
            serverPasswordHash(),
            QString(),
            QStringLiteral("0.9"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("0"),
            QStringLiteral("2030-01-01 00:00:00"),
            QString::number(1200000000 + i),
            QStringLiteral("0"),
            QStringLiteral("2026-01-01 09:30:00")};
}

struct MirrorBenchData
{
    QTemporaryDir dir;
    std::unique_ptr<DbConnection> db;
    DbLock lock;
    // A fixed clock, no log, no server.
    struct FixedMirrorHost : IMirrorContext
    {
        QDateTime Now() override { return QDateTime(QDate(2026, 1, 1), QTime(10, 0)); }
        void Log(const QString &, int) override {}
        bool CanRemoteCall() override { return false; }
    } host;
    std::unique_ptr<Tdm_SvrReduData> mirror;
    QDomDocument reply;
    std::vector<QStringList> rows;
    bool ok = false;

    MirrorBenchData()
    {
        db = bench::OpenBenchDatabase(dir.path());
        if (!db)
            return;
        // The reply a full download brings: every card as one record.
        QString xml = QStringLiteral("<Result Succeed=\"True\" Cause=\"\" AllData=\"1\" IncrSyncTimeStamp=\"2026-01-01 10:00:00\">"
                                     "<SyncData><UpdateTables><Member_CardInfo><RecordSet Records=\"%1\"><Fields>")
                          .arg(kCards);
        for (int f = 0; f < kColumnCount; ++f)
            xml += QStringLiteral("<Field Index=\"%1\" Name=\"%2\"/>").arg(f).arg(QLatin1String(kCardColumns[f]));
        xml += QStringLiteral("</Fields><Records>");
        rows.reserve(kCards);
        for (int i = 1; i <= kCards; ++i) {
            rows.push_back(cardValues(i));
            xml += QStringLiteral("<Record>");
            for (int f = 0; f < kColumnCount; ++f)
                xml += QStringLiteral("%1,%2,%3;").arg(f).arg(rows.back()[f].size()).arg(rows.back()[f]);
            xml += QStringLiteral("</Record>");
        }
        xml += QStringLiteral("</Records></RecordSet></Member_CardInfo></UpdateTables></SyncData></Result>");
        reply.setContent(xml);

        Tdm_SvrReduData::Context context{.settings = db->settings(),
                                         .dbLock = lock,
                                         .host = host,
                                         .passwordSalt = QByteArrayLiteral("bench-salt")};
        mirror = std::make_unique<Tdm_SvrReduData>(std::move(context));
        // The members, card types and accounts a card view joins.
        DbTransaction tx(*db);
        for (int t = 1; t <= 20; ++t)
            db->exec(QStringLiteral("insert into su_member_CardType (intID, vhrCode, vhrName, intSaleType) values (?, ?, ?, 1)"),
                     {t, QStringLiteral("T%1").arg(t), QStringLiteral("Type %1").arg(t)});
        for (int i = 1; i <= kCards; ++i) {
            db->exec(QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, intIsDel) values (?, ?, ?, 0)"),
                     {i, QStringLiteral("M%1").arg(i), QStringLiteral("Member %1").arg(i)});
            db->exec(QStringLiteral("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, decFundSurplus,"
                                    " intTimeSurplus) values (?, ?, 1, 300, 200, 0)"),
                     {1000000000 + i, i});
            db->exec(QStringLiteral("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus) values (?, ?, 3, 40)"),
                     {1200000000 + i, i});
        }
        tx.commit();
        // The look-ups run in any order with the loads, so the cards are
        // there before the first of them.
        mirror->SetSyncDocument(reply);
        mirror->LoadSyncDataToMirror();
        ok = true;
    }
};

MirrorBenchData *g_data = nullptr;

void BM_FullLoad_Bare(benchmark::State &state)
{
    DbConnection &db = *g_data->db;
    QStringList marks;
    QStringList names;
    for (const char *c : kCardColumns) {
        marks << QStringLiteral("?");
        names << QLatin1String(c);
    }
    for (auto _ : state) {
        DbTransaction tx(db);
        db.exec(QStringLiteral("delete from su_member_CardInfo"));
        QSqlQuery q(db.database());
        q.prepare(QStringLiteral("insert into su_member_CardInfo (%1) values (%2)").arg(names.join(QLatin1Char(',')),
                                                                                      marks.join(QLatin1Char(','))));
        for (const QStringList &row : g_data->rows) {
            for (int f = 0; f < kColumnCount; ++f)
                q.bindValue(f, row[f]);
            q.exec();
        }
        tx.commit();
    }
}

void BM_FullLoad_Mirror(benchmark::State &state)
{
    for (auto _ : state) {
        g_data->mirror->SetSyncDocument(g_data->reply);
        g_data->mirror->LoadSyncDataToMirror();
    }
    if (g_data->db->scalar(QStringLiteral("select count(*) from su_member_CardInfo")).toInt() != kCards)
        state.SkipWithError("the mirror load did not load every card");
}

void BM_CardLookUp_Bare(benchmark::State &state)
{
    // The same statement the mirror runs, each value of its row read.
    QSqlQuery q = bench::PreparedQuery(*g_data->db, Tdm_SvrReduData::CardViewByNumberSql().toLatin1().constData());
    int i = 0;
    for (auto _ : state) {
        q.bindValue(0, 12);
        q.bindValue(1, QStringLiteral("C%1").arg(1 + (i++ * 7919) % kCards, 8, 10, QLatin1Char('0')));
        q.exec();
        QStringList values;
        if (q.next())
            for (int f = 0; f < q.record().count(); ++f)
                values << q.value(f).toString();
        benchmark::DoNotOptimize(values);
    }
}

void BM_CardLookUp_Mirror(benchmark::State &state)
{
    int i = 0;
    for (auto _ : state) {
        const QString reply = g_data->mirror->GetMemberCardByCardNO(
            12, QStringLiteral("C%1").arg(1 + (i++ * 7919) % kCards, 8, 10, QLatin1Char('0')));
        benchmark::DoNotOptimize(reply);
    }
}

} // namespace

BENCHMARK(BM_FullLoad_Bare)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FullLoad_Mirror)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CardLookUp_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CardLookUp_Mirror)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    quellix::bench::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        MirrorBenchData data;
        if (!data.ok)
            return 1;
        g_data = &data;
        bench::RatioReporter reporter({{"BM_FullLoad_Mirror/iterations:3", "BM_FullLoad_Bare/iterations:3"},
                                       {"BM_CardLookUp_Mirror", "BM_CardLookUp_Bare"}});
        benchmark::RunSpecifiedBenchmarks(&reporter);
        data.mirror.reset();
        g_data = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
