// Random schedules of cashiers' commands on two or three workstations over
// one shop file, each workstation a process of its own talking to
// quellix-server (a process too) through a proxy of its own that holds and
// drops requests and answers; workstations and the server are killed
// (SIGKILL) at random moments. A schedule has a phase of settlements and
// start-up repairs, then usually a phase that voids the bills that ended
// settled and settles the others again. After it a clean start (a repair
// with nothing in the way) runs, and the schedule's two bills are checked:
// a settled bill's bookings stand on the server exactly once, an unsettled
// or voided bill has none standing, no run is left in the settlement
// journal and no record waits for the administrator.
//
// Every schedule is drawn from a seed of its own, printed with it; the
// first failing schedule ends the run and prints how to replay it:
//   QUELLIX_EXPLORE_SEED     the first schedule's seed (else drawn at random)
//   QUELLIX_EXPLORE_SECONDS  no schedule starts after this many seconds (45)
//   QUELLIX_EXPLORE_SCHEDULES at most this many schedules
// A replay draws the same schedule; the processes' timing is the machine's.
#include "SettleFixture.h"
#include "ShopProcess.h"

#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "tests/server/ChainCaller.h"
#include "tests/testmain/FaultingProxy.h"
#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/ServerProgram.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cstdio>
#include <random>
#include <vector>

namespace quellix::test {
namespace {

// How long a workstation waits for a server call: short, so that a request
// held past it costs little. The proxy's holds are drawn against it.
constexpr int kCallMSec = kSanitized ? 6000 : 1500;
constexpr int kWorkstations = 3;
// A phase that has not ended by then hangs: that is a finding too.
constexpr int kPhaseBoundMSec = 120000 * kSanitizerSlowdown;

using Fault = FaultingProxy::Fault;
using Act = FaultingProxy::Act;

enum class Command {
    Settle,
    Repair,
    // The bill settled: void it; else settle it (again).
    Finish,
};

struct Step
{
    Command command = Command::Settle;
    int bill = 0;   // which of the schedule's two bills
    int startMSec = 0;   // after the phase began
};

struct PlannedFault
{
    int ordinal = 1;   // of the workstation's card calls in the phase, from 1
    Fault fault;
};

struct Kill
{
    int target = -1;     // a workstation, or -1: the server
    int atMSec = 0;      // after the workstation said it is ready; the server: after the phase began
    int downMSec = 0;    // the server: how long it stays down
};

struct Phase
{
    std::vector<Step> steps;   // one per workstation
    std::vector<std::vector<PlannedFault>> faults;
    std::vector<Kill> kills;
};

struct Schedule
{
    quint32 seed = 0;
    // Each bill's card money goes in one batch or line by line, on every
    // workstation alike: a shop books its bills one way.
    std::array<bool, 2> batch{};
    std::vector<Phase> phases;
};

QString actName(Act act)
{
    switch (act) {
    case Act::HoldRequest:
        return QStringLiteral("hold-request");
    case Act::DropRequest:
        return QStringLiteral("drop-request");
    case Act::HoldAnswer:
        return QStringLiteral("hold-answer");
    case Act::DropAnswer:
        return QStringLiteral("drop-answer");
    case Act::Pass:
        break;
    }
    return QStringLiteral("pass");
}

Schedule drawSchedule(quint32 seed)
{
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto chance = [&](int percent) { return between(1, 100) <= percent; };
    // Short holds end before the workstation gives up, long ones after.
    const auto drawFault = [&]() -> Fault {
        const int shortHold = between(kCallMSec / 10, kCallMSec * 6 / 10);
        const int longHold = between(kCallMSec * 13 / 10, kCallMSec * 25 / 10);
        switch (between(0, 5)) {
        case 0:
            return {Act::HoldRequest, shortHold};
        case 1:
            return {Act::HoldRequest, longHold};
        case 2:
            return {Act::DropRequest, 0};
        case 3:
            return {Act::HoldAnswer, shortHold};
        case 4:
            return {Act::HoldAnswer, longHold};
        default:
            return {Act::DropAnswer, 0};
        }
    };
    Schedule s;
    s.seed = seed;
    s.batch = {chance(50), chance(50)};
    const int phases = chance(70) ? 2 : 1;
    for (int p = 0; p < phases; ++p) {
        Phase phase;
        const int stations = between(2, kWorkstations);
        for (int ws = 0; ws < stations; ++ws) {
            Step step;
            // A workstation starting (its repair) while others are at work.
            if (chance(25)) {
                step.command = Command::Repair;
                step.startMSec = between(0, 2500);
            } else {
                step.command = p == 0 ? Command::Settle : Command::Finish;
                step.startMSec = between(0, 600);
            }
            step.bill = chance(60) ? 0 : 1;
            phase.steps.push_back(step);
            std::vector<PlannedFault> faults;
            for (int n = between(0, 2); n > 0; --n)
                faults.push_back({between(1, 4), drawFault()});
            phase.faults.push_back(faults);
            if (chance(30))
                phase.kills.push_back({ws, between(0, 2500), 0});
        }
        if (chance(25))
            phase.kills.push_back({-1, between(0, 2500), between(100, 1500)});
        s.phases.push_back(phase);
    }
    return s;
}

QString describe(const Schedule &s)
{
    QStringList phases;
    for (const Phase &phase : s.phases) {
        QStringList parts;
        for (size_t ws = 0; ws < phase.steps.size(); ++ws) {
            const Step &step = phase.steps[ws];
            QString part = QStringLiteral("ws%1 ").arg(ws + 1);
            if (step.command == Command::Repair)
                part += QStringLiteral("repair");
            else
                part += QStringLiteral("%1 %2")
                            .arg(step.command == Command::Settle ? QStringLiteral("settle") : QStringLiteral("finish"),
                                 QString(QLatin1Char(char('a' + step.bill))));
            part += QStringLiteral(" @%1ms").arg(step.startMSec);
            for (const PlannedFault &f : phase.faults[ws])
                part += QStringLiteral(" #%1:%2%3")
                            .arg(f.ordinal)
                            .arg(actName(f.fault.act),
                                 f.fault.msec > 0 ? QStringLiteral("/%1ms").arg(f.fault.msec) : QString());
            parts << part;
        }
        for (const Kill &k : phase.kills)
            parts << (k.target < 0 ? QStringLiteral("kill server @%1ms for %2ms").arg(k.atMSec).arg(k.downMSec)
                                   : QStringLiteral("kill ws%1 ready+%2ms").arg(k.target + 1).arg(k.atMSec));
        phases << QLatin1Char('[') + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
    }
    const auto mode = [&](size_t bill) { return s.batch[bill] ? QStringLiteral("batch") : QStringLiteral("line"); };
    return QStringLiteral("a %1, b %2: ").arg(mode(0), mode(1)) + phases.join(QStringLiteral(" then "));
}

// The shop's log-in and heartbeat are let through: a workstation that
// cannot log in never gets to the cashier's command. Every card call (the
// member-card services and the generic verbs) may be held or dropped.
bool isCardCall(const QByteArray &request)
{
    const QByteArray line = request.left(request.indexOf("\r\n")).toLower();
    return !line.contains("/wsbasic.asmx") || request.contains("CommonRemoteCall");
}

struct Workstation
{
    std::unique_ptr<ShopProcess> shop;
    QString command;
    qint64 readyAt = -1;
    bool killed = false;
    // Its command is over (it said how it ended, or it ended); it stays
    // logged in until the phase is over.
    bool over() const
    {
        if (!shop->running())
            return true;
        for (const QString &end : {QStringLiteral("settled"), QStringLiteral("not settled"), QStringLiteral("refused: "),
                                   QStringLiteral("voided"), QStringLiteral("repair done")})
            if (!shop->linesStarting(end).isEmpty())
                return true;
        return false;
    }
};

// The shop file, quellix-server in a process of its own holding member M's
// money card, and a proxy per workstation in front of it.
class SettlementExplorer : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        buyIn(1, 100000);
        const QString data = m_dir.path() + QStringLiteral("/server");
        {
            ServerStore accounts(data);
            ShopSession::addAccount(accounts, QStringLiteral("shop1"), QStringLiteral("密码pw"));
            // The shop number the bills and the card carry is this account's.
            ASSERT_TRUE(ChainScope::assignShop(accounts, 12, QStringLiteral("shop1")));
        }
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
        const Caller admin{m_server->baseUrl()};
        ASSERT_TRUE(admin.login(QStringLiteral("shop1"), QStringLiteral("密码pw")).contains(QStringLiteral("Succeed=\"True\"")));
        const QString m = admin.addMember({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                           {QStringLiteral("Code"), QStringLiteral("M1")},
                                           {QStringLiteral("Name"), u("赵六")}});
        const QString type = admin.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                                {QStringLiteral("Code"), QStringLiteral("T1")},
                                                {QStringLiteral("Name"), u("储值卡")},
                                                {QStringLiteral("IsGlobal"), QStringLiteral("1")}});
        const QString made = admin.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                            {QStringLiteral("CardNO"), QStringLiteral("C1")},
                                            {QStringLiteral("MemberID"), m},
                                            {QStringLiteral("CardTypeID"), type}},
                                           QStringLiteral("100000"));
        ASSERT_GT(made.toInt(), 0) << (m + QLatin1Char('|') + type + QLatin1Char('|') + made).toStdString();
        // The bills the fixture makes name this card.
        card = made.toInt();
        SoapTransport::releaseForCurrentThread();
        m_store = std::make_unique<ServerStore>(data);
        for (int ws = 0; ws < kWorkstations; ++ws)
            m_proxies.push_back(std::make_unique<FaultingProxy>(m_server->port()));
    }
    void TearDown() override
    {
        m_proxies.clear();
        if (m_server)
            m_server->stop();
        m_store.reset();
        SettleTest::TearDown();
    }

    QVariant onServer(const QString &sql, const QVariantList &values = {})
    {
        return serverScalar(*m_store, sql, values);
    }
    bool serverHas(const QString &table)
    {
        return onServer(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {table}).toInt() > 0;
    }
    // What stands on the server under the bill: the card's money it took
    // and the points it gave, in the ledger and in the single verbs' tables.
    std::pair<double, double> standing(const QString &billCode)
    {
        double money = 0, points = 0;
        if (serverHas(QStringLiteral("SvrAccountDetails"))) {
            money += onServer(QStringLiteral("SELECT ifnull(sum(-Money), 0) FROM SvrAccountDetails WHERE CardID=? AND AccountCate=1"
                                             " AND Cancelled=0 AND BillCode=?"),
                              {card, billCode})
                         .toDouble();
            points += onServer(QStringLiteral("SELECT ifnull(sum(Money), 0) FROM SvrAccountDetails WHERE CardID=? AND AccountCate=5"
                                              " AND Cancelled=0 AND BillCode=?"),
                               {card, billCode})
                          .toDouble();
        }
        if (serverHas(QStringLiteral("SvrCardAccountDetails")))
            money += onServer(QStringLiteral("SELECT ifnull(sum(Money), 0) FROM SvrCardAccountDetails WHERE CardID=? AND Cancelled=0"
                                             " AND BillCode=?"),
                              {card, billCode})
                         .toDouble();
        if (serverHas(QStringLiteral("SvrCentDetails")))
            points += onServer(QStringLiteral("SELECT ifnull(sum(Amount), 0) FROM SvrCentDetails WHERE CardID=? AND Cancelled=0"
                                              " AND BillCode=?"),
                               {card, billCode})
                          .toDouble();
        return {money, points};
    }
    // Every booking the server holds under the bill, cancelled ones marked:
    // what a failing schedule shows beside its sums.
    QString serverRows(const QString &billCode)
    {
        QStringList rows;
        const auto list = [&](const QString &table, const QString &what, const QString &amount) {
            if (!serverHas(table))
                return;
            rows << what + QStringLiteral(" ")
                        + onServer(QStringLiteral("SELECT ifnull(group_concat(ID || ':' || %1 || iif(Cancelled<>0, '(cancelled)', ''), ' '), '-')"
                                                  " FROM %2 WHERE CardID=? AND BillCode=?")
                                       .arg(amount, table),
                                   {card, billCode})
                              .toString();
        };
        list(QStringLiteral("SvrCardAccountDetails"), QStringLiteral("money"), QStringLiteral("Money"));
        list(QStringLiteral("SvrCentDetails"), QStringLiteral("points"), QStringLiteral("Amount"));
        list(QStringLiteral("SvrAccountDetails"), QStringLiteral("ledger"), QStringLiteral("AccountCate || '/' || Money"));
        return rows.join(QStringLiteral("; "));
    }
    // The card's balance and points as the server keeps them.
    std::pair<double, double> cardTotals()
    {
        return {onServer(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {card}).toDouble(),
                onServer(QStringLiteral("SELECT ifnull(Cent, 0) FROM SvrCards WHERE ID=?"), {card}).toDouble()};
    }

    // A voided bill is not settled again: its workstation starts instead.
    QString stepName(const Step &step, int billId)
    {
        if (step.command == Command::Repair || graph->sale->IsBillBackOut(billId))
            return QStringLiteral("repair");
        if (step.command == Command::Settle)
            return QStringLiteral("plain");
        return graph->sale->IsBillAccounted(billId) ? QStringLiteral("void") : QStringLiteral("plain");
    }
    void startStation(Workstation &w, int ws, const Step &step, const std::array<int, 2> &bills, const std::array<bool, 2> &batch)
    {
        const int billId = step.command == Command::Repair ? 0 : bills[size_t(step.bill)];
        w.command = stepName(step, billId);
        w.shop = std::make_unique<ShopProcess>();
        w.shop->start(m_file, m_proxies[size_t(ws)]->url(), int(card), billId, w.command,
                      {batch[size_t(step.bill)], kCallMSec, true});
    }
    bool proxiesIdle() const
    {
        return std::all_of(m_proxies.begin(), m_proxies.end(), [](const auto &p) { return p->idle(); });
    }

    // Runs the phase to its end: every workstation through its command (or
    // killed), the server up again, nothing left in the proxies' hands;
    // then the workstations are let go. What each said goes to `said`;
    // false when the phase hung.
    bool runPhase(const Phase &phase, const std::array<int, 2> &bills, const std::array<bool, 2> &batch, QStringList &said)
    {
        for (size_t ws = 0; ws < m_proxies.size(); ++ws) {
            const std::vector<PlannedFault> faults = ws < phase.faults.size() ? phase.faults[ws] : std::vector<PlannedFault>{};
            m_proxies[ws]->setPlan([faults, ordinal = 0](const QByteArray &request) mutable {
                if (!isCardCall(request))
                    return Fault{};
                ++ordinal;
                for (const PlannedFault &f : faults)
                    if (f.ordinal == ordinal)
                        return f.fault;
                return Fault{};
            });
        }
        std::vector<Workstation> stations(phase.steps.size());
        std::vector<bool> killDone(phase.kills.size(), false);
        qint64 serverBackAt = -1, idleSince = -1;
        bool hung = false;
        QElapsedTimer clock;
        clock.start();
        // One look at the schedule, the workstations, the server and the
        // proxies; the phase is over when all of them are.
        enum class Tick { Going, Over, Failed };
        const auto tick = [&]() -> Tick {
            const qint64 now = clock.elapsed();
            bool busy = false;
            for (size_t ws = 0; ws < stations.size(); ++ws) {
                Workstation &w = stations[ws];
                if (!w.shop) {
                    if (now >= phase.steps[ws].startMSec)
                        startStation(w, int(ws), phase.steps[ws], bills, batch);
                    busy = true;
                    continue;
                }
                // Asked without waiting: it reads what the workstation said.
                if (w.shop->waitToSay(QStringLiteral("ready"), 0) && w.readyAt < 0)
                    w.readyAt = now;
                busy = busy || !w.over();
            }
            for (size_t k = 0; k < phase.kills.size(); ++k) {
                if (killDone[k])
                    continue;
                const Kill &kill = phase.kills[k];
                if (kill.target < 0) {
                    if (now >= kill.atMSec) {
                        m_server->kill();
                        serverBackAt = now + kill.downMSec;
                        killDone[k] = true;
                    }
                    busy = true;
                    continue;
                }
                Workstation &w = stations[size_t(kill.target)];
                if (w.shop && w.over()) {
                    killDone[k] = true;
                } else if (w.readyAt >= 0 && now >= w.readyAt + kill.atMSec) {
                    w.shop->kill();
                    w.killed = true;
                    killDone[k] = true;
                } else {
                    busy = true;
                }
            }
            if (serverBackAt >= 0) {
                busy = true;
                if (now >= serverBackAt) {
                    if (!m_server->start()) {
                        ADD_FAILURE() << "the server did not come back: " << m_server->failure().toStdString();
                        return Tick::Failed;
                    }
                    serverBackAt = -1;
                }
            }
            // A request read a moment ago is in the proxy's hands only once
            // its plan was asked: idle twice in a row is idle.
            if (busy || !proxiesIdle())
                idleSince = -1;
            else if (idleSince < 0)
                idleSince = now;
            else if (now - idleSince >= 100)
                return Tick::Over;
            if (now > kPhaseBoundMSec) {
                hung = true;
                return Tick::Over;
            }
            return Tick::Going;
        };
        Tick state = Tick::Going;
        const bool ended = QTest::qWaitFor([&] { return (state = tick()) != Tick::Going; }, kPhaseBoundMSec + 60000);
        if (state == Tick::Failed)
            return false;
        hung = hung || !ended;
        for (Workstation &w : stations)
            if (w.shop)
                w.shop->closeInput();
        for (size_t ws = 0; ws < stations.size(); ++ws) {
            Workstation &w = stations[ws];
            if (!w.shop)
                continue;
            if (!w.shop->finish(hung ? 0 : 30000))
                w.shop->kill();
            QString out = w.shop->said().remove(QStringLiteral("ready\n")).trimmed();
            out.replace(QLatin1Char('\n'), QStringLiteral(" | "));
            if (w.killed)
                out += QStringLiteral(" (killed)");
            else if (w.shop->crashed())
                out += QStringLiteral(" (crashed)");
            said << QStringLiteral("ws%1 %2: %3").arg(ws + 1).arg(w.command, out);
        }
        if (hung)
            said << QStringLiteral("the phase did not end within %1 s").arg(kPhaseBoundMSec / 1000);
        return !hung;
    }

    // The next start with nothing in the way: no fault, the server up.
    QString cleanStart()
    {
        for (const auto &p : m_proxies)
            p->setPlan({});
        Phase phase;
        phase.steps.push_back({Command::Repair, 0, 0});
        phase.faults.emplace_back();
        QStringList said;
        runPhase(phase, {0, 0}, {false, false}, said);
        return said.join(QLatin1Char('\n'));
    }

    // The rows left in the settlement journal, as stored.
    QStringList journalLeft()
    {
        QStringList rows;
        if (!QFileInfo::exists(journalFile()))
            return rows;
        DbConnection j(DbSettings{journalFile()}, QStringLiteral("journal-left"));
        j.open();
        for (const QString table : {QStringLiteral("SettleJournal"), QStringLiteral("SettleJournalBookings")}) {
            QSqlQuery q = j.query(QStringLiteral("select * from ") + table);
            while (q.next()) {
                QStringList values;
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
                rows << table + QStringLiteral(": ") + values.join(QLatin1Char(' '));
            }
        }
        return rows;
    }

    // What the schedule's bills came to, against the rules; empty when
    // every rule holds.
    QStringList check(const std::array<int, 2> &bills, const std::pair<double, double> &cardBefore, QStringList &outcomes)
    {
        QStringList wrong;
        double money = 0, points = 0;
        QStringList codes;
        for (size_t i = 0; i < bills.size(); ++i) {
            const SaleSettlement::BillRef bill = ref(bills[i]);
            codes << bill.billCode;
            const bool voided = graph->sale->IsBillBackOut(bill.billId);
            const bool isSettled = !voided && graph->sale->IsBillAccounted(bill.billId);
            const auto [charged, earned] = standing(bill.billCode);
            money += charged;
            points += earned;
            const int rows = count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {bill.billId});
            const int stockOut = count(QStringLiteral("Material_Bill"),
                                       QStringLiteral("intBillType=2 and ifnull(intBackOut,0)=0 and uSaleBillGUID=?"), {bill.billGuid});
            const QString state = isSettled ? QStringLiteral("settled") : voided ? QStringLiteral("voided") : QStringLiteral("unsettled");
            outcomes << state;
            const QString seen = QStringLiteral("bill %1 (%2) %3: card charged %4, points %5, pay rows %6, stock bills %7")
                                     .arg(QString(QLatin1Char(char('a' + i))), bill.billCode, state)
                                     .arg(charged)
                                     .arg(earned)
                                     .arg(rows)
                                     .arg(stockOut);
            if (isSettled && (qAbs(charged - 60) > 0.005 || qAbs(earned - 10) > 0.005 || rows != 2 || stockOut != 1))
                wrong << seen + QStringLiteral(" -- a settled bill's bookings stand exactly once\n    server: ")
                             + serverRows(bill.billCode);
            if (!isSettled && (qAbs(charged) > 0.005 || qAbs(earned) > 0.005 || rows != 0 || stockOut != 0))
                wrong << seen + QStringLiteral(" -- an unsettled or voided bill has none standing\n    server: ")
                             + serverRows(bill.billCode);
        }
        const auto after = cardTotals();
        if (qAbs(cardBefore.first - after.first - money) > 0.005 || qAbs(after.second - cardBefore.second - points) > 0.005)
            wrong << QStringLiteral("the card went from %1 (points %2) to %3 (points %4), its bookings under the bills say %5 and %6")
                         .arg(cardBefore.first)
                         .arg(cardBefore.second)
                         .arg(after.first)
                         .arg(after.second)
                         .arg(-money)
                         .arg(points);
        if (const int rows = journalRows(); rows > 0)
            wrong << QStringLiteral("the settlement journal keeps %1 rows after a clean start:\n    ").arg(rows)
                         + journalLeft().join(QStringLiteral("\n    "));
        const int records = count(QStringLiteral("Card_AccountRepairRecords"), QStringLiteral("vhrBillCode in (?, ?)"),
                                  {codes[0], codes[1]});
        if (records > 0 && wrong.isEmpty())
            wrong << QStringLiteral("%1 records for the administrator although every bill is right").arg(records);
        return wrong;
    }

    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<ServerStore> m_store;
    std::vector<std::unique_ptr<FaultingProxy>> m_proxies;
};

int settingOr(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

// In the test run for a short while from a random seed; by hand for as
// long as wanted (the README says how).
TEST_F(SettlementExplorer, RandomSchedulesLeaveEveryBillsBookingsStandingExactlyOnce)
{
    const quint32 firstSeed = qEnvironmentVariableIsSet("QUELLIX_EXPLORE_SEED")
                                  ? quint32(qEnvironmentVariable("QUELLIX_EXPLORE_SEED").toULong())
                                  : QRandomGenerator::system()->generate();
    const int seconds = settingOr("QUELLIX_EXPLORE_SECONDS", 45);
    const int most = settingOr("QUELLIX_EXPLORE_SCHEDULES", 0);
    std::printf("explorer: first seed %u, %d s; replay one schedule with QUELLIX_EXPLORE_SEED=<seed>"
                " QUELLIX_EXPLORE_SCHEDULES=1\n",
                firstSeed, seconds);
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    int schedules = 0, settledBills = 0, voidedBills = 0, unsettledBills = 0;
    for (quint32 seed = firstSeed; clock.elapsed() < qint64(seconds) * 1000 && (most <= 0 || schedules < most); ++seed) {
        ++schedules;
        const Schedule schedule = drawSchedule(seed);
        const std::array<int, 2> bills{saleBill(QStringLiteral("E%1A").arg(seed)), saleBill(QStringLiteral("E%1B").arg(seed))};
        const auto cardBefore = cardTotals();
        QStringList said;
        bool ended = true;
        for (const Phase &phase : schedule.phases)
            ended = runPhase(phase, bills, schedule.batch, said) && ended;
        const QString repaired = cleanStart();
        QStringList outcomes;
        QStringList wrong = check(bills, cardBefore, outcomes);
        if (!ended)
            wrong << QStringLiteral("a phase hung");
        settledBills += int(outcomes.count(QStringLiteral("settled")));
        voidedBills += int(outcomes.count(QStringLiteral("voided")));
        unsettledBills += int(outcomes.count(QStringLiteral("unsettled")));
        std::printf("schedule seed %u: %s -> %s %s\n", seed, qPrintable(describe(schedule)), qPrintable(outcomes.join(QLatin1Char('/'))),
                    wrong.isEmpty() ? "ok" : "FAILED");
        std::fflush(stdout);
        if (!wrong.isEmpty()) {
            ADD_FAILURE() << "schedule seed " << seed << ": " << describe(schedule).toStdString() << "\n  "
                          << said.join(QStringLiteral("\n  ")).toStdString() << "\n  clean start: " << repaired.toStdString()
                          << "\n  " << wrong.join(QStringLiteral("\n  ")).toStdString()
                          << "\n  replay: QUELLIX_EXPLORE_SEED=" << seed
                          << " QUELLIX_EXPLORE_SCHEDULES=1 build/bin/test_sale_explore";
            break;
        }
    }
    std::printf("explorer: %d schedules in %lld s, bills settled %d, voided %d, unsettled %d\n", schedules,
                clock.elapsed() / 1000, settledBills, voidedBills, unsettledBills);
}

} // namespace
} // namespace quellix::test
