// Random schedules of cashiers' commands on two or three workstations over
// the shop file, or over the files of two shops of one chain that number
// their bills alike and share the member's card, each workstation a process
// of its own talking to quellix-server (a process too) through a proxy of
// its own that holds and drops requests and answers; workstations and the
// server are killed (SIGKILL) at random moments. A workstation may run with
// its clock off by minutes to hours either way, as the earlier version that
// writes its runs without an owner, or on a disk that fills at a random
// write; a cashier may merge the shop's second bill into its first while
// others settle them, and the workstations' marks beside the journal may be
// removed; a cashier may stay in the pay window and its prompts while the
// merge is saved. A bill is paid from the member's money cards, in points
// and cash, and in part on a member's credit account, by uses of her count
// card or of her package card's time items (alone or in a package, by count
// settle in batched bills), now and then from a count card or time item
// short of uses, which is refused whole. A schedule has a phase of
// settlements, merges and start-up repairs, then usually a phase that voids
// the bills that ended settled and settles the others again. After it a
// clean start of each shop (a repair with nothing in the way) runs and
// stays, repairing again as its timer would once the test has moved its
// clocks on past the late watch's window and the wait for a run without a
// live owner, at their real lengths. Every bill of the schedule is then
// checked: a settled bill's bookings (money, points, credit and uses) stand
// on the server exactly once, under its own shop, an unsettled or voided
// bill has none standing, a merged bill is settled only with the bill it
// was merged into, no run, late watch or wait is left in a settlement
// journal and no record waits for the administrator. So no schedule leaves
// anything to the next but the bookings it checked, and a failing one
// replays alone.
//
// Every schedule is drawn from a seed of its own, printed with it; the
// first failing schedule ends the run, names any bill of an earlier
// schedule whose bookings moved since, keeps the server's rows of the card
// and the journals in a file (QUELLIX_EXPLORE_OUTPUT, else the test's folder
// in the build) and prints its path and how to replay it:
//   QUELLIX_EXPLORE_SEED     the first schedule's seed (else drawn at random)
//   QUELLIX_EXPLORE_SECONDS  no schedule starts after this many seconds (45)
//   QUELLIX_EXPLORE_SCHEDULES at most this many schedules (in the test run
//                            the time alone bounds it; set both to run more)
// A replay draws the same schedule; the processes' timing is the machine's.
#include "FailWrite.h"
#include "SettleFixture.h"
#include "ShopProcess.h"

#include "core/common/DatabaseBackup.h"
#include "server/ChainScope.h"
#include "server/ServerStore.h"
#include "server/ShopSession.h"
#include "tests/server/ChainCaller.h"
#include "tests/testmain/FaultingProxy.h"
#include "tests/testmain/SanitizerBuild.h"
#include "tests/testmain/ServerProgram.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QHash>
#include <QSet>
#include <QRandomGenerator>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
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
// How long the program watches a booking that may still land, and leaves
// alone a run whose owner cannot be told, each counted in its own running
// time: half an hour both.
constexpr int kRepairWaitSec = 30 * 60;

using Fault = FaultingProxy::Fault;
using Act = FaultingProxy::Act;

constexpr int kShops = 2;

enum class Command {
    Settle,
    Repair,
    // The bill settled: void it; else settle it (again).
    Finish,
    // The shop's second bill merged into its first.
    Merge,
};

struct Step
{
    Command command = Command::Settle;
    int shop = 0;   // which of the chain's shops the workstation is in
    int bill = 0;   // which of the shop's two bills
    int startMSec = 0;   // after the phase began
    // Its wall clock is off by this much.
    int clockShiftSec = 0;
    // An earlier version's workstation: its runs carry no owner.
    bool earlier = false;
    // Its disk fills this long after it said it is ready (-1: never).
    int diskFullMSec = -1;
    // A settlement the cashier begins (its payment made for the bill's
    // lines of that moment) and sends after this long in the pay window and
    // its prompts (-1: sent at once, nothing compared).
    int promptMSec = -1;
    // A workstation of the first shop's account on the copy of its file.
    bool onCopy = false;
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
    // The workstations' marks beside the journals are removed then (-1: never).
    int unmarkMSec = -1;
};

// Each shop's two bills, by the same numbers.
using Bills = std::array<std::array<int, 2>, kShops>;

// What stands under a bill, or what the member's cards and accounts hold:
// the money taken from (or held by) each money card and the points each
// gained (or holds); the member credit taken (or the credit accounts'
// balance), the uses taken from (or left on) the count card, the card's
// time item and its package item, and from the count card and time item
// short of uses (which nothing may take).
enum Slot {
    Card1Money,
    Card1Points,
    Card2Money,
    Card2Points,
    Credit,
    CountUses,
    TimeItemUses,
    PackageUses,
    ShortCountUses,
    ShortTimeItemUses,
    Slots
};
struct Figures
{
    std::array<double, Slots> v{};
    // Whether the slot grows with what a bill books (points), else shrinks
    // (money, credit and uses taken).
    static bool gains(size_t slot) { return slot == Card1Points || slot == Card2Points; }
    bool none() const
    {
        return std::all_of(v.begin(), v.end(), [](double x) { return qAbs(x) <= 0.005; });
    }
    bool operator==(const Figures &o) const
    {
        for (size_t i = 0; i < v.size(); ++i)
            if (qAbs(v[i] - o.v[i]) > 0.005)
                return false;
        return true;
    }
    Figures &operator+=(const Figures &o)
    {
        for (size_t i = 0; i < v.size(); ++i)
            v[i] += o.v[i];
        return *this;
    }
    // Each slot's figure, as the cards and accounts hold them.
    QString values() const
    {
        QStringList t;
        for (const double x : v)
            t << QString::number(x);
        return t.join(QLatin1Char('/'));
    }
    QString text() const
    {
        QString t = QStringLiteral("card charged %1, points %2").arg(v[0]).arg(v[1]);
        if (qAbs(v[2]) > 0.005 || qAbs(v[3]) > 0.005)
            t += QStringLiteral(", second card charged %1, points %2").arg(v[2]).arg(v[3]);
        static const char *const names[] = {"member credit", "count card uses", "time item uses", "package item uses",
                                            "short count card uses", "short time item uses"};
        for (size_t i = Credit; i < v.size(); ++i)
            if (qAbs(v[i]) > 0.005)
                t += QStringLiteral(", %1 %2").arg(QLatin1String(names[i - Credit])).arg(v[i]);
        return t;
    }
};

// How a bill is paid: money from the member's first or second card, points
// of the first, cash, the member's credit, uses of her count card, uses of
// a time item of her package card alone or in a package (count settle);
// each part's amount (money, or uses). The first card is bound to the bill.
// Empty: 60 from the first card and 40 in cash.
struct PayPlanPart
{
    // 'm' money card, 'p' points, 'c' cash, 'k' member credit, 'o' count
    // card uses, 't' time item uses, 'g' package item uses
    char kind = 'c';
    // 'm': which money card; 'o', 't': 1 is the card or item short of uses
    int cardIndex = 0;
    int amount = 0;
};
using PayPlan = std::vector<PayPlanPart>;

// What a settled bill books, by how it is paid; a payment from a card or
// item short of uses is refused whole (the server takes none of it).
struct Settled
{
    Figures figures;
    int payRows = 0;
    bool refused = false;
};

struct Schedule
{
    quint32 seed = 0;
    int shops = 1;
    // Each bill's card money goes in one batch or line by line, on every
    // workstation alike: a shop books its bills one way.
    std::array<bool, 2> batch{};
    std::vector<Phase> phases;
    // The chain names its shops on the server, as the demo home names its
    // shop: the server shows that name on their bookings, not the account.
    bool named = false;
    // How each bill is paid, on every workstation alike.
    std::array<PayPlan, 2> pay{};
    // The first shop's file is copied (as the program backs it up) once the
    // bills are made, and restored from that copy after the first phase; its
    // cashier then settles again each bill the server holds bookings of.
    bool restored = false;
    // The chain server's file is copied at the schedule's start, as its
    // operator backs it up, and restored from that copy after the first
    // phase: the bookings made since are gone, and their ids are handed
    // out again.
    bool serverRestored = false;
    // The first shop's file is copied to a new PC once the bills are made,
    // and the first shop's account works on both files: some of its
    // workstations run on the copy. Neither merges (two files that merged
    // apart hold two bills).
    bool copied = false;
};

// One way of paying beside money and points, settled with the answer of
// its own booking lost on the way (the server booked it; the workstation
// never heard), then the clean start: the bill ends settled with its
// bookings standing once, or unsettled with none; a payment from a card or
// item short of uses is refused whole, and nothing of it is taken.
struct PaymentKindCase
{
    const char *name;
    PayPlan plan;
    bool batch;
    // The booking request whose answer is lost (not its trial): it holds
    // the first and the second text and not the third, in any case (empty:
    // none is lost).
    const char *lost;
    const char *also;
    const char *notLost;
};

const PaymentKindCase kPaymentKindCases[] = {
    {"count card uses, line by line", {{'m', 0, 60}, {'c', 0, 40}, {'o', 0, 2}}, false, "<nTime>2</nTime>", "<bDoTest>false</bDoTest>", ""},
    {"count card uses in a batched bill", {{'m', 0, 60}, {'c', 0, 40}, {'o', 0, 2}}, true, "<nTime>2</nTime>", "<bDoTest>false</bDoTest>", ""},
    {"time item", {{'m', 0, 60}, {'c', 0, 40}, {'t', 0, 1}}, true, "Card_BatchPay", "BookingKey", "Card_BatchPayCancel"},
    {"package item", {{'m', 0, 60}, {'c', 0, 40}, {'g', 0, 2}}, true, "Card_BatchPay", "BookingKey", "Card_BatchPayCancel"},
    {"count card short of uses", {{'m', 0, 60}, {'c', 0, 40}, {'o', 1, 2}}, false, "", "", ""},
    {"time item short of uses", {{'m', 0, 60}, {'c', 0, 40}, {'t', 1, 2}}, true, "", "", ""},
};

const PaymentKindCase kCreditCases[] = {
    {"member credit, line by line", {{'m', 0, 60}, {'k', 0, 20}, {'c', 0, 20}}, false, "MemberCredit_GenerateConsumeDetail", "<bDoTest>false</bDoTest>", ""},
    {"member credit in a batch", {{'m', 0, 60}, {'k', 0, 20}, {'c', 0, 20}}, true, "Card_BatchPay", "BookingKey", "Card_BatchPayCancel"},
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

Schedule drawSchedule(quint32 seed, bool restoring = false)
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
    s.shops = chance(50) ? 2 : 1;
    const int phases = chance(70) ? 2 : 1;
    for (int p = 0; p < phases; ++p) {
        Phase phase;
        const int stations = between(2, kWorkstations);
        for (int ws = 0; ws < stations; ++ws) {
            Step step;
            // A workstation starting (its repair) while others are at work.
            if (chance(20)) {
                step.command = Command::Repair;
                step.startMSec = between(0, 2500);
            } else if (p == 0 && chance(15)) {
                step.command = Command::Merge;
                step.startMSec = between(0, 1500);
            } else {
                step.command = p == 0 ? Command::Settle : Command::Finish;
                step.startMSec = between(0, 600);
            }
            step.shop = s.shops > 1 && chance(50) ? 1 : 0;
            step.bill = chance(60) ? 0 : 1;
            // Off by two minutes to nine hours, ahead or behind.
            if (chance(30))
                step.clockShiftSec = (chance(50) ? 1 : -1) * between(120, 9 * 3600);
            step.earlier = chance(12);
            if (chance(12))
                step.diskFullMSec = between(0, 1500);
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
        if (chance(15))
            phase.unmarkMSec = between(0, 2500);
        s.phases.push_back(phase);
    }
    // Drawn last, so every earlier seed still draws its phases as before.
    s.named = chance(50);
    // Then the cashiers' prompts: a settlement of the first phase may wait
    // in the pay window while a merge of the schedule is saved.
    for (Phase &phase : s.phases)
        for (Step &step : phase.steps)
            if (step.command == Command::Settle && chance(30))
                step.promptMSec = between(0, 1500);
    // And a merge beside them on a workstation still free.
    Phase &first = s.phases.front();
    const auto prompted = std::find_if(first.steps.begin(), first.steps.end(), [](const Step &st) { return st.promptMSec >= 0; });
    if (prompted != first.steps.end() && int(first.steps.size()) < kWorkstations && chance(60)) {
        Step merge;
        merge.command = Command::Merge;
        // In the shop whose cashier is in the pay window.
        merge.shop = prompted->shop;
        merge.startMSec = between(0, 1500);
        first.steps.push_back(merge);
        first.faults.emplace_back();
    }
    // Then how the bills are paid: a bill of 100 from one or both of the
    // member's cards, in points, in cash, in amounts drawn.
    for (PayPlan &plan : s.pay) {
        if (!chance(50))
            continue;
        int left = 100;
        const auto part = [&](char kind, int cardIndex, int most) {
            const int amount = std::min(left, 10 * between(1, most / 10));
            plan.push_back({kind, cardIndex, amount});
            left -= amount;
        };
        if (chance(80))
            part('m', 0, 90);
        if (left > 0 && chance(40))
            part('m', 1, 60);
        if (left > 0 && chance(30))
            part('p', 0, 40);
        if (left > 0)
            plan.push_back({'c', 0, left});
    }
    // Drawn only where asked for, after everything else.
    if (restoring) {
        s.restored = chance(50);
        s.serverRestored = s.phases.size() > 1 && chance(50);
        s.copied = !s.restored && chance(50);
        if (s.copied)
            for (Phase &phase : s.phases)
                for (Step &step : phase.steps) {
                    if (step.command == Command::Merge)
                        step.command = Command::Settle;
                    step.onCopy = step.shop == 0 && chance(50);
                }
    }
    // Then payments beside money and points: part of the bill on the
    // member's credit, uses of her count card (always booked one at a time),
    // uses of a time item of her package card alone or in a package (count
    // settle, which the program books only in the bill's batch); now and
    // then from the count card or the time item short of uses, which the
    // server refuses whole, never taking what is left.
    for (size_t bill = 0; bill < s.pay.size(); ++bill) {
        PayPlan &plan = s.pay[bill];
        const auto begin = [&plan] {
            if (plan.empty())
                plan = {{'m', 0, 60}, {'c', 0, 40}};
        };
        if (chance(35)) {
            begin();
            // Taken out of the cash, else out of a money card's part.
            auto from = std::find_if(plan.begin(), plan.end(), [](const PayPlanPart &p) { return p.kind == 'c' && p.amount >= 10; });
            if (from == plan.end())
                from = std::find_if(plan.begin(), plan.end(), [](const PayPlanPart &p) { return p.kind == 'm' && p.amount >= 20; });
            if (from != plan.end()) {
                const int credit = 10 * between(1, from->amount / 10 - (from->kind == 'm' ? 1 : 0));
                from->amount -= credit;
                if (from->amount == 0)
                    plan.erase(from);
                plan.insert(!plan.empty() && plan.back().kind == 'c' ? plan.end() - 1 : plan.end(), PayPlanPart{'k', 0, credit});
            }
        }
        const int shortOne = chance(12) ? between(0, s.batch[bill] ? 1 : 0) : -1;
        if (shortOne == 0 || chance(30)) {
            begin();
            plan.push_back(shortOne == 0 ? PayPlanPart{'o', 1, 2} : PayPlanPart{'o', 0, between(1, 3)});
        }
        if (s.batch[bill] && (shortOne == 1 || chance(35))) {
            begin();
            plan.push_back(shortOne == 1 ? PayPlanPart{'t', 1, 2} : PayPlanPart{'t', 0, between(1, 2)});
        }
        if (s.batch[bill] && chance(35)) {
            begin();
            plan.push_back({'g', 0, between(1, 2)});
        }
    }
    return s;
}

QString partName(const PayPlanPart &p)
{
    const QString shortOf = p.cardIndex == 1 ? QStringLiteral(" (short of uses)") : QString();
    switch (p.kind) {
    case 'm':
        return QStringLiteral("card%1 %2").arg(p.cardIndex + 1).arg(p.amount);
    case 'p':
        return QStringLiteral("points %1").arg(p.amount);
    case 'k':
        return QStringLiteral("credit %1").arg(p.amount);
    case 'o':
        return QStringLiteral("count card %1 uses").arg(p.amount) + shortOf;
    case 't':
        return QStringLiteral("time item %1 uses").arg(p.amount) + shortOf;
    case 'g':
        return QStringLiteral("package item %1 uses").arg(p.amount);
    default:
        return QStringLiteral("cash %1").arg(p.amount);
    }
}

QString describePlan(const PayPlan &plan, bool batch)
{
    QString m = batch ? QStringLiteral("batch") : QStringLiteral("line");
    if (!plan.empty()) {
        QStringList parts;
        for (const PayPlanPart &p : plan)
            parts << partName(p);
        m += QStringLiteral(" (") + parts.join(QStringLiteral(" + ")) + QLatin1Char(')');
    }
    return m;
}

QString describe(const Schedule &s)
{
    QStringList phases;
    for (const Phase &phase : s.phases) {
        QStringList parts;
        for (size_t ws = 0; ws < phase.steps.size(); ++ws) {
            const Step &step = phase.steps[ws];
            QString part = QStringLiteral("ws%1 ").arg(ws + 1);
            if (s.shops > 1)
                part += QStringLiteral("shop%1 ").arg(step.shop + 1);
            if (step.onCopy)
                part += QStringLiteral("new-PC ");
            if (step.command == Command::Repair)
                part += QStringLiteral("repair");
            else if (step.command == Command::Merge)
                part += QStringLiteral("merge b into a");
            else
                part += QStringLiteral("%1 %2")
                            .arg(step.command == Command::Settle ? QStringLiteral("settle") : QStringLiteral("finish"),
                                 QString(QLatin1Char(char('a' + step.bill))));
            part += QStringLiteral(" @%1ms").arg(step.startMSec);
            if (step.clockShiftSec != 0)
                part += QStringLiteral(" clock%1%2s").arg(step.clockShiftSec > 0 ? QStringLiteral("+") : QString()).arg(step.clockShiftSec);
            if (step.earlier)
                part += QStringLiteral(" earlier-version");
            if (step.diskFullMSec >= 0)
                part += QStringLiteral(" disk-full ready+%1ms").arg(step.diskFullMSec);
            if (step.promptMSec >= 0)
                part += QStringLiteral(" prompts %1ms").arg(step.promptMSec);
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
        if (phase.unmarkMSec >= 0)
            parts << QStringLiteral("remove marks @%1ms").arg(phase.unmarkMSec);
        phases << QLatin1Char('[') + parts.join(QStringLiteral("; ")) + QLatin1Char(']');
    }
    const auto mode = [&](size_t bill) { return describePlan(s.pay[bill], s.batch[bill]); };
    return QStringLiteral("%1%2%3a %4, b %5: ")
               .arg(QString(s.restored ? QStringLiteral("shop file restored after the first phase, ") : QString())
                        + (s.copied ? QStringLiteral("shop1's file copied to a new PC, ") : QString())
                        + (s.serverRestored ? QStringLiteral("server restored after the first phase, ") : QString()),
                    s.shops > 1 ? QStringLiteral("two shops, ") : QString(),
                    s.named ? QStringLiteral("named on the server, ") : QString(), mode(0), mode(1))
        + phases.join(QStringLiteral(" then "));
}

int settingOr(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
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
    // Its disk fills once this file is made (empty: it never fills).
    QString diskArm;
    bool diskFull = false;
    // Its command is over (it said how it ended, or it ended); it stays
    // logged in until the phase is over.
    bool over() const
    {
        if (!shop->running())
            return true;
        for (const QString &end : {QStringLiteral("settled"), QStringLiteral("not settled"), QStringLiteral("refused: "),
                                   QStringLiteral("voided"), QStringLiteral("repair done"), QStringLiteral("merged"),
                                   QStringLiteral("not merged")})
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
        m_serverData = data;
        {
            ServerStore accounts(data);
            // The shop number the bills and the card carry is this account's.
            ASSERT_TRUE(addShop(accounts, QStringLiteral("shop1"), QStringLiteral("密码pw"), 12));
            // The chain's second shop, where the member's card is taken too.
            ASSERT_TRUE(addShop(accounts, QStringLiteral("shop2"), QStringLiteral("密码pw"), 13, QStringLiteral("shop1")));
        }
        m_server = std::make_unique<ServerProgram>(QStringLiteral(QUELLIX_SERVER), data);
        ASSERT_TRUE(m_server->start()) << m_server->failure().toStdString();
        const Caller admin{m_server->baseUrl()};
        ASSERT_TRUE(admin.login(QStringLiteral("shop1"), QStringLiteral("密码pw")).contains(QStringLiteral("Succeed=\"True\"")));
        const MemberMoneyCard rows(admin, QStringLiteral("100000"));
        ASSERT_TRUE(rows.made()) << rows.said();
        // The bills the fixture makes name this card.
        card = rows.card.toInt();
        // The member's second money card, of the same type; the first one
        // is given points to pay with, as the cashier's points booking
        // gives them.
        m_card2 = admin.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                 {QStringLiteral("CardNO"), QStringLiteral("C2")},
                                 {QStringLiteral("MemberID"), rows.member},
                                 {QStringLiteral("CardTypeID"), rows.type}},
                                QStringLiteral("100000"))
                       .toInt();
        ASSERT_GT(m_card2, 0);
        const QString points = admin.call(QStringLiteral("WSMemberCard"), QStringLiteral("CardCent_GenerateAddCentDetail"),
                                          {SoapArg::integer(QStringLiteral("nShopID"), 12), SoapArg::integer(QStringLiteral("nCardID"), card),
                                           SoapArg::text(QStringLiteral("fAmount"), QStringLiteral("100000")),
                                           SoapArg::text(QStringLiteral("sBillCode"), QStringLiteral("P000001"))});
        ASSERT_TRUE(points.contains(QStringLiteral("Succeed=\"True\""))) << points.toStdString();
        m_member1 = rows.member.toLongLong();
        // Her count cards, as a shop issues them: of the type T2 (100 buys
        // 10 uses), one bought with 100000 (10000 uses), one with 10 (a
        // single use, short of what a bill drawn on it takes); and her
        // package card, of the type T3, whose time items are deposited below.
        const QString countType = admin.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                                     {QStringLiteral("Code"), QStringLiteral("T2")},
                                                     {QStringLiteral("Name"), u("计次卡")},
                                                     {QStringLiteral("IsGlobal"), QStringLiteral("1")},
                                                     {QStringLiteral("SaleType"), QStringLiteral("2")},
                                                     {QStringLiteral("TimeMoney"), QStringLiteral("100")},
                                                     {QStringLiteral("TimeRate"), QStringLiteral("10")}});
        ASSERT_GT(countType.toInt(), 0) << countType.toStdString();
        const auto memberCard = [&](const QString &number, const QString &type, const QString &money) {
            return admin.addCard({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                  {QStringLiteral("CardNO"), number},
                                  {QStringLiteral("MemberID"), rows.member},
                                  {QStringLiteral("CardTypeID"), type}},
                                 money)
                .toLongLong();
        };
        m_countCard = memberCard(QStringLiteral("C3"), countType, QStringLiteral("100000"));
        m_shortCountCard = memberCard(QStringLiteral("C4"), countType, QStringLiteral("10"));
        const QString packageType = admin.addCardType({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                                       {QStringLiteral("Code"), QStringLiteral("T3")},
                                                       {QStringLiteral("Name"), u("套餐卡")},
                                                       {QStringLiteral("IsGlobal"), QStringLiteral("1")},
                                                       {QStringLiteral("SaleType"), QStringLiteral("3")}});
        ASSERT_GT(packageType.toInt(), 0) << packageType.toStdString();
        m_packageCard = memberCard(QStringLiteral("C5"), packageType, QStringLiteral("0"));
        ASSERT_GT(m_countCard, 0);
        ASSERT_GT(m_shortCountCard, 0);
        ASSERT_GT(m_packageCard, 0);
        // A second member of the chain, whose credit account pays the
        // second shop's bills: the server keeps no shop with a credit
        // booking, so each shop's credit is told apart by its member.
        m_member2 = admin.addMember({{QStringLiteral("ShopID"), QStringLiteral("12")},
                                     {QStringLiteral("Code"), QStringLiteral("M2")},
                                     {QStringLiteral("Name"), u("钱七")}})
                        .toLongLong();
        ASSERT_GT(m_member2, 0);
        SoapTransport::releaseForCurrentThread();
        // The operator opens both members' credit accounts.
        for (const QString &code : {QStringLiteral("M1"), QStringLiteral("M2")}) {
            QProcess op;
            op.setProcessChannelMode(QProcess::MergedChannels);
            op.start(QStringLiteral(QUELLIX_SERVER),
                     {QStringLiteral("--data"), data, QStringLiteral("--member-credit"), QStringLiteral("shop1:%1=1000000").arg(code)});
            ASSERT_TRUE(op.waitForFinished(60000));
            ASSERT_EQ(op.exitCode(), 0) << op.readAll().toStdString();
        }
        depositTimeItems();
        if (HasFatalFailure())
            return;
        m_store = std::make_unique<ServerStore>(data);
        for (int ws = 0; ws < kWorkstations; ++ws)
            m_proxies.push_back(std::make_unique<FaultingProxy>(m_server->port()));
        // The clean starts' clocks, moved on by the test.
        m_advanceFile = m_dir.path() + QStringLiteral("/clock-advance");
        {
            QFile advance(m_advanceFile);
            const qint64 none = 0;
            ASSERT_TRUE(advance.open(QIODevice::WriteOnly));
            ASSERT_EQ(advance.write(reinterpret_cast<const char *>(&none), sizeof none), qint64(sizeof none));
        }
        // The second shop's own file, made as the first one's, with its
        // own stock of the product.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("shop2")));
        m_file2 = m_dir.path() + QStringLiteral("/shop2/QuellixDB.db");
        ASSERT_TRUE(copyTemplateTo(m_file2));
        m_db2 = &DbConnection::forCurrentThread(DbSettings{m_file2, 5000});
        m_graph2 = std::make_unique<SettleGraph>(*m_db2, *m_remote->svr);
        m_db2->exec(QStringLiteral("insert into ProductItem (intID, vhrCode, vhrName, intDataType) values (1, 'P1', ?, 1)"), {u("洗发水")});
        m_db2->exec(QStringLiteral("insert into Material_Bill (intBillType, vhrBillCode, dtmBillDate, intIsAudit, intBackOut, vhrOPType)"
                                   " values (1, 'R0001', ?, 0, 0, ?)"),
                    {settleNow(), u("库房管理")});
        const int buy = int(m_db2->lastInsertId());
        m_db2->exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                   " decAmount, intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                                   " values (?, 1, 'P1', ?, 100000, 1, 5, 500000, 100000, 1)"),
                    {buy, u("洗发水")});
        ASSERT_TRUE(m_graph2->material->AuditBill(buy));
    }
    // The package card's time items, bought as the shop deposits them
    // through the card-account client: item 11 alone and item 12 in
    // package 600, 100000 uses each, and item 11 in package 601 with a
    // single use (short of what a bill drawn on it takes).
    void depositTimeItems()
    {
        Tdm_RemoteSvr remote;
        remote.SetThreadStartPauseMSec(0);
        remote.SetConnectTimeoutMSec(3000);
        remote.SetReceiveTimeoutMSec(5000);
        remote.SetShutdownWaitMSec(300);
        remote.SetAutoUpdateSvrURL(false);
        remote.SetWebAccount(QStringLiteral("shop1"), QStringLiteral("密码pw"));
        remote.SetVersionNumber(QStringLiteral("1.0.0.1234"));
        remote.SetCanSelfStopWait(false);
        remote.SetCallTimeoutMSec(8000);
        remote.Start(QStringLiteral("12"), 10, 60, QString(), m_server->baseUrl(), QString(), QString(), QString(), 1234);
        remote.SetHeartbeatIntervalMSec(20);
        ASSERT_TRUE(QTest::qWaitFor([&] { return remote.MainSvrCanAccess(); }, 30000));
        remote.SetHeartbeatIntervalMSec(60000);
        remote.Login(Tdm_RemoteSvr::MainServer);
        Tdm_AccountMgr accounts(remote, *graph->dao, graph->mirror);
        const auto item = [](int id, int itemId, int package, int uses) {
            QList<QPair<QString, QString>> fields{{QStringLiteral("ID"), QString::number(id)},
                                                  {QStringLiteral("AccountCate"), QStringLiteral("3")},
                                                  {QStringLiteral("ItemID"), QString::number(itemId)},
                                                  {QStringLiteral("FundTime"), QString::number(uses)},
                                                  {QStringLiteral("Money"), QStringLiteral("0")},
                                                  {QStringLiteral("FundMoney"), QStringLiteral("0")}};
            if (package > 0)
                fields.append({QStringLiteral("PackageItemID"), QString::number(package)});
            return params(fields);
        };
        QStringList lines{item(1, 11, 0, 100000), item(2, 12, 600, 100000), item(3, 11, 601, 1)};
        accounts.AccountsFund(int(m_packageCard), QStringLiteral("D000001"), lines);
        ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
        m_timeItem = Tvx_StrTools::GetParamValue(lines[0], QStringLiteral("AccountID")).toLongLong();
        m_packageItem = Tvx_StrTools::GetParamValue(lines[1], QStringLiteral("AccountID")).toLongLong();
        m_shortTimeItem = Tvx_StrTools::GetParamValue(lines[2], QStringLiteral("AccountID")).toLongLong();
        ASSERT_GT(m_timeItem, 0) << lines.join('|').toStdString();
        ASSERT_GT(m_packageItem, 0) << lines.join('|').toStdString();
        ASSERT_GT(m_shortTimeItem, 0) << lines.join('|').toStdString();
        ASSERT_EQ(QSet<qint64>({m_timeItem, m_packageItem, m_shortTimeItem}).size(), 3) << lines.join('|').toStdString();
    }

    void TearDown() override
    {
        dropNewPc();
        m_proxies.clear();
        if (m_server)
            m_server->stop();
        m_store.reset();
        m_graph2.reset();
        if (m_db2)
            DbConnection::dropForCurrentThread(m_file2);
        SettleTest::TearDown();
    }

    // The first bill's money booking lost on its way (its run taken back,
    // the booking watched), the second bill's settlement by an earlier
    // version cut short after its first booking (its run without owner).
    void leaveAWatchAndAnOwnerlessRun(const Bills &bills)
    {
        // The first bill's money booking is dropped on its way.
        m_proxies[0]->setPlan([](const QByteArray &request) {
            return request.contains("Member_AccountConsume") && !request.contains("Member_AccountConsumeCancel")
                       ? Fault{Act::DropRequest, 0}
                       : Fault{};
        });
        {
            ShopProcess cashier;
            cashier.start(m_file, m_proxies[0]->url(), int(card), bills[0][0], QStringLiteral("plain"),
                          {false, kCallMSec, false, {}, {}});
            ASSERT_TRUE(cashier.finish(kPhaseBoundMSec));
            EXPECT_TRUE(cashier.said().contains(QStringLiteral("refused: "))) << cashier.said().toStdString();
        }
        // The second bill's settlement by an earlier version, cut short after
        // its first booking: its run carries no owner.
        m_proxies[0]->setPlan({});
        {
            ShopProcess earlier;
            earlier.start(m_file, m_proxies[0]->url(), int(card), bills[0][1], QStringLiteral("book1"),
                          {false, kCallMSec, false, {QStringLiteral("earlier")}, {}});
            ASSERT_TRUE(earlier.finish(kPhaseBoundMSec));
            ASSERT_TRUE(earlier.crashed()) << earlier.said().toStdString();
        }
        const QStringList before = journalLeft(0);
        ASSERT_EQ(before.filter(QStringLiteral("SettleLateWatch: ")).size(), 1) << before.join('\n').toStdString();
        ASSERT_EQ(before.filter(QStringLiteral("SettleJournal: ")).size(), 1) << before.join('\n').toStdString();
        ASSERT_TRUE((before.filter(QStringLiteral("SettleJournal: ")).value(0) + QLatin1Char(' ')).contains(QStringLiteral(" vhrOwner= ")))
            << before.join('\n').toStdString();
    }
    // A shop program that repairs at its start and again at each line
    // "repair" it is told, its clocks moved on by advanceClocks().
    std::unique_ptr<ShopProcess> startRepairing(int shop)
    {
        ShopProcess::Options options{false, kCallMSec, true, {}, clockEnvironment(0)};
        if (shop == 1)
            options.more << QStringLiteral("shop=2");
        options.environment << QStringLiteral("QUELLIX_CLOCKSHIFT_ADVANCE_FILE=") + m_advanceFile;
        auto program = std::make_unique<ShopProcess>();
        program->start(shopFile(shop), m_proxies[size_t(shop)]->url(), int(card), 0, QStringLiteral("repair"), options);
        return program;
    }

    // The chain's names of its shops on the server, set as the demo home
    // sets its shop's (cleared: the server shows the web account).
    void nameShops(bool named)
    {
        m_store->setValue(QStringLiteral("Shop.shop1.Name"), named ? u("一号店") : QString());
        m_store->setValue(QStringLiteral("Shop.shop2.Name"), named ? u("二号店") : QString());
    }

    // Each shop's file, connection and modules.
    // Shop 2 (the third place) is the first shop's file on a new PC.
    QString shopFile(int shop) const { return shop == 0 ? m_file : shop == 1 ? m_file2 : m_copyFile; }
    DbConnection &shopDb(int shop) { return shop == 0 ? *m_db : shop == 1 ? *m_db2 : *m_copyDb; }
    SettleGraph &shopGraph(int shop) { return shop == 0 ? *graph : shop == 1 ? *m_graph2 : *m_copyGraph; }
    // The shop files of a schedule: its shops', and the new PC's copy.
    std::vector<int> places(int shops) const
    {
        std::vector<int> list;
        for (int shop = 0; shop < shops; ++shop)
            list.push_back(shop);
        if (!m_copyFile.isEmpty())
            list.push_back(2);
        return list;
    }
    static QString placeName(int place) { return place == 2 ? QStringLiteral("shop1's new PC") : shopUser(place); }
    static QString shopUser(int shop) { return QStringLiteral("shop%1").arg(shop + 1); }
    // A saved bill of member M in the shop, as the fixture's own.
    int shopBill(int shop, const QString &code)
    {
        if (shop == 0)
            return saleBill(code);
        DbConnection &db = shopDb(shop);
        db.exec(QStringLiteral("insert into Sale_Bill (vhrBillCode, uGUID, dtmCreateTime, dtmFillDate, intIsAccount, intBackOut,"
                               " intBuyerType, intCardID) values (?, ?, ?, ?, 0, 0, 3, ?)"),
                {code, QStringLiteral("{G2-") + code + QLatin1Char('}'), settleNow(), settleNow(), int(card)});
        const int id = int(db.lastInsertId());
        for (const auto &[type, item, amount, total] : {std::tuple{1, 11, 1.0, 40.0}, std::tuple{1, 12, 1.0, 30.0},
                                                        std::tuple{2, 1, 2.0, 30.0}})
            db.exec(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemType, intItemID, vhrItemCode, vhrItemName, decAmount,"
                                   " decDiscountTotal) values (?, ?, ?, ?, ?, ?, ?)"),
                    {id, type, item, QStringLiteral("I%1").arg(item), u("项目"), amount, total});
        return id;
    }
    int shopCount(int shop, const QString &table, const QString &where, const QVariantList &values)
    {
        return shopDb(shop).scalar(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where, values).toInt();
    }
    int parentOf(int shop, int billId)
    {
        return shopDb(shop).scalar(QStringLiteral("select ifnull(intParentBillID, 0) from Sale_Bill where intID=?"), {billId}).toInt();
    }

    QVariant onServer(const QString &sql, const QVariantList &values = {})
    {
        return serverScalar(*m_store, sql, values);
    }
    bool serverHas(const QString &table)
    {
        return onServer(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?"), {table}).toInt() > 0;
    }
    // What stands on the server under the bill: each card's money it took
    // and the points it gave (less those it took), in the ledger and in the
    // single verbs' tables.
    Figures standing(const QString &billCode, const QString &shop)
    {
        Figures f;
        const bool ledger = serverHas(QStringLiteral("SvrAccountDetails"));
        const bool singles = serverHas(QStringLiteral("SvrCardAccountDetails"));
        const bool cents = serverHas(QStringLiteral("SvrCentDetails"));
        const std::array<qint64, 2> cards{card, m_card2};
        for (size_t c = 0; c < cards.size(); ++c) {
            double &money = f.v[c * 2];
            double &points = f.v[c * 2 + 1];
            if (ledger) {
                money += onServer(QStringLiteral("SELECT ifnull(sum(-Money), 0) FROM SvrAccountDetails WHERE CardID=? AND AccountCate=1"
                                                 " AND Cancelled=0 AND BillCode=? AND ShopUser=?"),
                                  {cards[c], billCode, shop})
                             .toDouble();
                points += onServer(QStringLiteral("SELECT ifnull(sum(Money), 0) FROM SvrAccountDetails WHERE CardID=? AND AccountCate=5"
                                                  " AND Cancelled=0 AND BillCode=? AND ShopUser=?"),
                                   {cards[c], billCode, shop})
                              .toDouble();
            }
            if (singles)
                money += onServer(QStringLiteral("SELECT ifnull(sum(Money), 0) FROM SvrCardAccountDetails WHERE CardID=? AND Cancelled=0"
                                                 " AND BillCode=? AND ShopUser=?"),
                                  {cards[c], billCode, shop})
                             .toDouble();
            if (cents)
                points += onServer(QStringLiteral("SELECT ifnull(sum(Amount), 0) FROM SvrCentDetails WHERE CardID=? AND Cancelled=0"
                                                  " AND BillCode=? AND ShopUser=?"),
                                   {cards[c], billCode, shop})
                              .toDouble();
        }
        // The shop's member's credit taken under the bill (the server keeps
        // no shop with it: each shop's bills take their own member's).
        if (serverHas(QStringLiteral("SvrCreditDetails")))
            f.v[Credit] = onServer(QStringLiteral("SELECT ifnull(sum(-Money), 0) FROM SvrCreditDetails WHERE MemberID=? AND OptKind=1"
                                                  " AND Cancelled=0 AND BillCode=?"),
                                   {creditMember(shop), billCode})
                              .toDouble();
        // The count cards' uses, booked one at a time or in the ledger.
        for (const auto &[slot, id] : {std::pair{CountUses, m_countCard}, std::pair{ShortCountUses, m_shortCountCard}}) {
            if (singles)
                f.v[slot] += onServer(QStringLiteral("SELECT ifnull(sum(Times), 0) FROM SvrCardAccountDetails WHERE CardID=?"
                                                     " AND Cancelled=0 AND BillCode=? AND ShopUser=?"),
                                      {id, billCode, shop})
                                 .toDouble();
            if (ledger)
                f.v[slot] += onServer(QStringLiteral("SELECT ifnull(sum(-Times), 0) FROM SvrAccountDetails WHERE CardID=? AND AccountCate=1"
                                                     " AND Cancelled=0 AND BillCode=? AND ShopUser=?"),
                                      {id, billCode, shop})
                                 .toDouble();
        }
        // The package card's time items' uses.
        if (ledger)
            for (const auto &[slot, id] : {std::pair{TimeItemUses, m_timeItem}, std::pair{PackageUses, m_packageItem},
                                           std::pair{ShortTimeItemUses, m_shortTimeItem}})
                f.v[slot] = onServer(QStringLiteral("SELECT ifnull(sum(-Times), 0) FROM SvrAccountDetails WHERE AccountID=?"
                                                    " AND Cancelled=0 AND BillCode=? AND ShopUser=?"),
                                     {id, billCode, shop})
                                .toDouble();
        return f;
    }
    // The member whose credit account pays the shop's bills.
    qint64 creditMember(const QString &shop) const { return shop == shopUser(1) ? m_member2 : m_member1; }
    // The member's cards (or, for the credit details, her and the second
    // member) whose bookings a table holds: its column and their ids.
    QPair<QString, QVariantList> owners(const QString &table) const
    {
        if (table == QLatin1String("SvrCreditDetails"))
            return {QStringLiteral("MemberID"), {m_member1, m_member2}};
        return {QStringLiteral("CardID"), {card, m_card2, m_countCard, m_shortCountCard, m_packageCard}};
    }
    static QString placeholders(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); }
    // Every booking the server holds under the bill, cancelled ones marked:
    // what a failing schedule shows beside its sums.
    QString serverRows(const QString &billCode)
    {
        QStringList rows;
        const auto list = [&](const QString &table, const QString &what, const QString &amount, const QString &shop) {
            if (!serverHas(table))
                return;
            const auto [column, ids] = owners(table);
            QVariantList values = ids;
            values << billCode;
            rows << what + QStringLiteral(" ")
                        + onServer(QStringLiteral("SELECT ifnull(group_concat(%1 || ':' || %5 || '#' || ID || ':' || %2"
                                                  " || iif(Cancelled<>0, '(cancelled)', ''), ' '), '-')"
                                                  " FROM %3 WHERE %1 IN (%4) AND BillCode=?")
                                       .arg(column, amount, table, placeholders(ids.size()), shop),
                                   values)
                              .toString();
        };
        const QString shopUser = QStringLiteral("ifnull(ShopUser, '')");
        list(QStringLiteral("SvrCardAccountDetails"), QStringLiteral("money"), QStringLiteral("Money || '/' || Times || 'x'"), shopUser);
        list(QStringLiteral("SvrCentDetails"), QStringLiteral("points"), QStringLiteral("Amount"), shopUser);
        list(QStringLiteral("SvrAccountDetails"), QStringLiteral("ledger"),
             QStringLiteral("AccountCate || '/' || AccountID || '/' || Money || '/' || Times || 'x'"), shopUser);
        // The server keeps no shop with a credit booking.
        list(QStringLiteral("SvrCreditDetails"), QStringLiteral("credit"), QStringLiteral("Money"), QStringLiteral("''"));
        return rows.join(QStringLiteral("; "));
    }
    // The card's bookings as the server keeps them, one line a row with
    // every column: those of the schedule's bills, and every row that came
    // or was cancelled while the schedule ran, whatever bill it is of.
    struct ServerMarks
    {
        QHash<QString, qint64> lastId;
        QHash<QString, QSet<qint64>> cancelled;
    };
    static QStringList bookingTables()
    {
        return {QStringLiteral("SvrAccountDetails"), QStringLiteral("SvrCardAccountDetails"), QStringLiteral("SvrCentDetails"),
                QStringLiteral("SvrCreditDetails")};
    }
    ServerMarks serverMarks()
    {
        ServerMarks marks;
        for (const QString &table : bookingTables()) {
            if (!serverHas(table))
                continue;
            const auto [column, ids] = owners(table);
            marks.lastId.insert(table, onServer(QStringLiteral("SELECT ifnull(max(ID), 0) FROM ") + table).toLongLong());
            const QString cancelled =
                onServer(QStringLiteral("SELECT ifnull(group_concat(ID), '') FROM %1 WHERE %2 IN (%3) AND Cancelled<>0")
                             .arg(table, column, placeholders(ids.size())),
                         ids)
                    .toString();
            QSet<qint64> set;
            for (const QString &id : cancelled.split(QLatin1Char(','), Qt::SkipEmptyParts))
                set.insert(id.toLongLong());
            marks.cancelled.insert(table, set);
        }
        return marks;
    }
    QStringList serverRowsSince(const ServerMarks &before, const QStringList &codes)
    {
        QStringList lines;
        for (const qint64 id : {card, m_card2, m_countCard, m_shortCountCard})
            lines << QStringLiteral("card: ")
                         + onServer(QStringLiteral("SELECT 'ID=' || ID || ' AccountSurplus=' || AccountSurplus || ' Cent=' || ifnull(Cent, 0)"
                                                   " || ' TimeSurplus=' || ifnull(TimeSurplus, 0) FROM SvrCards WHERE ID=?"),
                                    {id})
                               .toString();
        for (const qint64 id : {m_timeItem, m_packageItem, m_shortTimeItem})
            lines << QStringLiteral("time item: ")
                         + onServer(QStringLiteral("SELECT 'ID=' || ID || ' CardID=' || CardID || ' ItemID=' || ItemID || ' PackageID=' || PackageID"
                                                   " || ' TimeSurplus=' || TimeSurplus FROM SvrCardAccounts WHERE ID=?"),
                                    {id})
                               .toString();
        for (const qint64 id : {m_member1, m_member2})
            lines << QStringLiteral("credit account: ")
                         + onServer(QStringLiteral("SELECT 'MemberID=' || MemberID || ' AccountSurplus=' || AccountSurplus"
                                                   " FROM SvrCreditAccounts WHERE MemberID=?"),
                                    {id})
                               .toString();
        for (const QString &table : bookingTables()) {
            if (!serverHas(table))
                continue;
            const auto [column, ids] = owners(table);
            QVariantList values = ids;
            values << before.lastId.value(table);
            for (const QString &code : codes)
                values << code;
            serverStatement(*m_store,
                            QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3) AND (ID>? OR Cancelled<>0 OR BillCode IN (%4)) ORDER BY ID")
                                .arg(table, column, placeholders(ids.size()), placeholders(codes.size())),
                            values, [&](QSqlQuery &q) {
                                while (q.next()) {
                                    const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
                                    const bool isNew = id > before.lastId.value(table);
                                    const bool nowCancelled = q.value(QStringLiteral("Cancelled")).toInt() != 0
                                                              && !before.cancelled.value(table).contains(id);
                                    const bool ofSchedule = codes.contains(q.value(QStringLiteral("BillCode")).toString());
                                    if (!isNew && !nowCancelled && !ofSchedule)
                                        continue;
                                    QStringList values;
                                    for (int i = 0; i < q.record().count(); ++i)
                                        values << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
                                    lines << table
                                                 + (isNew ? QStringLiteral(" (new)")
                                                          : nowCancelled ? QStringLiteral(" (cancelled during the schedule)") : QString())
                                                 + QStringLiteral(": ") + values.join(QLatin1Char(' '));
                                }
                                return 0;
                            });
        }
        return lines;
    }

    // The cards' balances and points as the server keeps them.
    Figures cardTotals()
    {
        Figures f;
        const std::array<qint64, 2> cards{card, m_card2};
        for (size_t c = 0; c < cards.size(); ++c) {
            f.v[c * 2] = onServer(QStringLiteral("SELECT AccountSurplus FROM SvrCards WHERE ID=?"), {cards[c]}).toDouble();
            f.v[c * 2 + 1] = onServer(QStringLiteral("SELECT ifnull(Cent, 0) FROM SvrCards WHERE ID=?"), {cards[c]}).toDouble();
        }
        f.v[Credit] = onServer(QStringLiteral("SELECT ifnull(sum(AccountSurplus), 0) FROM SvrCreditAccounts WHERE MemberID IN (?, ?)"),
                               {m_member1, m_member2})
                          .toDouble();
        f.v[CountUses] = onServer(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {m_countCard}).toDouble();
        f.v[ShortCountUses] = onServer(QStringLiteral("SELECT TimeSurplus FROM SvrCards WHERE ID=?"), {m_shortCountCard}).toDouble();
        for (const auto &[slot, id] : {std::pair{TimeItemUses, m_timeItem}, std::pair{PackageUses, m_packageItem},
                                       std::pair{ShortTimeItemUses, m_shortTimeItem}})
            f.v[slot] = onServer(QStringLiteral("SELECT TimeSurplus FROM SvrCardAccounts WHERE ID=?"), {id}).toDouble();
        return f;
    }

    // A voided bill is not settled again, nor is a bill merged into
    // another (the cashier's list shows its parent instead): its
    // workstation starts instead.
    QString stepName(const Step &step, int billId)
    {
        if (step.command == Command::Merge)
            return QStringLiteral("merge");
        SettleGraph &g = step.onCopy ? *m_copyGraph : shopGraph(step.shop);
        if (step.command == Command::Repair || g.sale->IsBillBackOut(billId) || parentOf(step.shop, billId) != 0)
            return QStringLiteral("repair");
        if (step.command == Command::Settle)
            return QStringLiteral("plain");
        return g.sale->IsBillAccounted(billId) ? QStringLiteral("void") : QStringLiteral("plain");
    }
    void startStation(Workstation &w, int ws, const Step &step, const Bills &bills, const std::array<bool, 2> &batch)
    {
        const auto &shopBills = bills[size_t(step.shop)];
        const int billId = step.command == Command::Repair ? 0
                           : step.command == Command::Merge ? shopBills[0]
                                                            : shopBills[size_t(step.bill)];
        w.command = stepName(step, billId);
        ShopProcess::Options options{batch[size_t(step.bill)], kCallMSec, true, {}, {}};
        if (step.command == Command::Merge)
            options.more << QStringLiteral("child=%1").arg(shopBills[1]);
        if (step.shop == 1)
            options.more << QStringLiteral("shop=2");
        if (step.earlier)
            options.more << QStringLiteral("earlier");
        // The last start of the day: no other workstation runs, so a run
        // whose owner cannot be told is nobody's.
        if (step.command != Command::Merge && step.command != Command::Repair && !m_pay[size_t(step.bill)].empty())
            options.more << payOption(m_pay[size_t(step.bill)], step.shop);
        if (step.promptMSec >= 0 && w.command == QLatin1String("plain"))
            options.more << QStringLiteral("prompt=%1").arg(step.promptMSec);
        QStringList preload;
        if (step.diskFullMSec >= 0) {
            w.diskArm = m_dir.path() + QStringLiteral("/disk-arm-%1-%2").arg(ws).arg(++m_arms);
            failwrite::Scope scope(QFileInfo(step.onCopy ? m_copyFile : shopFile(step.shop)).absolutePath() + QStringLiteral("/*"));
            scope.nth(1).armFile(w.diskArm);
            for (const QString &pair : failwrite::ChildEnvironment(scope)) {
                if (pair.startsWith(QLatin1String("LD_PRELOAD=")))
                    preload << pair.mid(int(qstrlen("LD_PRELOAD=")));
                else
                    options.environment << pair;
            }
        }
        if (step.clockShiftSec != 0) {
            if (preload.isEmpty() && qEnvironmentVariableIsSet("LD_PRELOAD"))
                preload << qEnvironmentVariable("LD_PRELOAD");
            preload << QStringLiteral(QUELLIX_CLOCKSHIFT_LIBRARY);
            options.environment << QStringLiteral("QUELLIX_CLOCKSHIFT_SECONDS=%1").arg(step.clockShiftSec);
            if (step.diskFullMSec < 0)
                options.environment << QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS")
                                           + (qEnvironmentVariableIsSet("ASAN_OPTIONS") ? QStringLiteral(":") : QString())
                                           + QStringLiteral("verify_asan_link_order=0");
        }
        if (!preload.isEmpty())
            options.environment << QStringLiteral("LD_PRELOAD=") + preload.join(QLatin1Char(':'));
        w.shop = std::make_unique<ShopProcess>();
        w.shop->start(step.onCopy ? m_copyFile : shopFile(step.shop), m_proxies[size_t(ws)]->url(), int(card), billId, w.command,
                      options);
    }
    // The helper's payment option of the plan, for a bill of the shop.
    QString payOption(const PayPlan &plan, int shop = 0) const
    {
        QStringList parts;
        for (const PayPlanPart &p : plan) {
            switch (p.kind) {
            case 'c':
                parts << QStringLiteral("c:%1").arg(p.amount);
                break;
            case 'k':
                parts << QStringLiteral("k%1:%2").arg(creditMember(shopUser(shop))).arg(p.amount);
                break;
            case 'o':
                parts << QStringLiteral("o%1:%2").arg(p.cardIndex == 1 ? m_shortCountCard : m_countCard).arg(p.amount);
                break;
            case 't':
            case 'g':
                parts << QStringLiteral("s%1/%2:%3")
                             .arg(m_packageCard)
                             .arg(p.kind == 'g' ? m_packageItem : p.cardIndex == 1 ? m_shortTimeItem : m_timeItem)
                             .arg(p.amount);
                break;
            default:
                parts << QStringLiteral("%1%2:%3").arg(QLatin1Char(p.kind)).arg(p.cardIndex == 0 ? card : m_card2).arg(p.amount);
            }
        }
        return QStringLiteral("pay=") + parts.join(QLatin1Char('+'));
    }
    static bool shortOfUses(const PayPlan &plan)
    {
        return std::any_of(plan.begin(), plan.end(), [](const PayPlanPart &p) { return (p.kind == 'o' || p.kind == 't') && p.cardIndex == 1; });
    }
    // What a settled bill paid so books: 60 from the card and its 10 points
    // for the cashier's usual payment, else what a settlement of a bill of
    // the first shop paid so booked with nothing in the way (voided after).
    Settled settledAs(const PayPlan &plan, bool batch)
    {
        if (plan.empty())
            return {Figures{{60, 10, 0, 0}}, 2};
        const QString key = payOption(plan) + (batch ? QStringLiteral(" batch") : QString());
        if (m_settledAs.contains(key))
            return m_settledAs.value(key);
        m_proxies[0]->setPlan({});
        const QString code = QStringLiteral("R%1").arg(++m_references, 5, 10, QLatin1Char('0'));
        const int bill = shopBill(0, code);
        const auto run = [&](const QString &step) {
            ShopProcess p;
            p.start(shopFile(0), m_proxies[0]->url(), int(card), bill, step, {batch, kCallMSec, false, {payOption(plan)}, {}});
            p.finish(kPhaseBoundMSec);
            return p.said();
        };
        Settled as;
        const QString settled = run(QStringLiteral("plain"));
        if (shortOfUses(plan)) {
            // Refused whole by the server: nothing taken, not what is left.
            as.refused = true;
            if (!settled.contains(QStringLiteral("refused: ")) || !settled.contains(u("次数不足")) || !standing(code, shopUser(0)).none()
                || graph->sale->IsBillAccounted(bill))
                ADD_FAILURE() << "a bill paid " << key.toStdString() << " from a card short of uses is not refused whole: "
                              << settled.toStdString() << "; " << standing(code, shopUser(0)).text().toStdString();
            m_settledAs.insert(key, as);
            return as;
        }
        if (!settled.contains(QStringLiteral("\nsettled"))) {
            ADD_FAILURE() << "a bill paid " << key.toStdString() << " is not settled with nothing in the way: " << settled.toStdString();
            return as;
        }
        as.figures = standing(code, shopUser(0));
        as.payRows = shopCount(0, QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {bill});
        // Each part beside money and points stands as drawn: the credit
        // taken, the uses taken of the count card, the time item and the
        // package item.
        Figures drawn;
        for (const PayPlanPart &p : plan)
            if (const int slot = p.kind == 'k' ? Credit : p.kind == 'o' ? CountUses : p.kind == 't' ? TimeItemUses : p.kind == 'g' ? PackageUses : -1;
                slot >= 0)
                drawn.v[size_t(slot)] += p.amount;
        for (const Slot slot : {Credit, CountUses, TimeItemUses, PackageUses})
            if (qAbs(as.figures.v[slot] - drawn.v[slot]) > 0.005)
                ADD_FAILURE() << "a bill paid " << key.toStdString() << " and settled with nothing in the way books "
                              << as.figures.text().toStdString() << ", not its parts: " << drawn.text().toStdString();
        const QString voided = run(QStringLiteral("void"));
        if (!voided.contains(QStringLiteral("\nvoided")) || !standing(code, shopUser(0)).none())
            ADD_FAILURE() << "a bill paid " << key.toStdString() << " is not voided with nothing in the way: " << voided.toStdString();
        m_settledAs.insert(key, as);
        return as;
    }

    // The first shop's file copied to a new PC as the program backs it up
    // (its folder, with no journal of its own yet), or that PC gone.
    void copyToNewPc(quint32 seed)
    {
        const QString folder = m_dir.path() + QStringLiteral("/newpc-%1").arg(seed);
        ASSERT_TRUE(QDir().mkpath(folder));
        m_copyFile = folder + QStringLiteral("/QuellixDB.db");
        DatabaseBackup::CopyLive(m_file, m_copyFile);
        m_copyDb = &DbConnection::forCurrentThread(DbSettings{m_copyFile, 5000});
        m_copyGraph = std::make_unique<SettleGraph>(*m_copyDb, *m_remote->svr);
    }
    void dropNewPc()
    {
        if (m_copyFile.isEmpty())
            return;
        m_copyGraph.reset();
        m_copyDb = nullptr;
        DbConnection::dropForCurrentThread(m_copyFile);
        m_copyFile.clear();
    }
    // The first shop's file replaced by its copy, as its owner restores a
    // backup with every workstation closed; the test's own connection to it
    // is closed first and opened again after.
    void restoreShopFile(const QString &copy)
    {
        graph.reset();
        m_db = nullptr;
        DbConnection::dropForCurrentThread(m_file);
        DatabaseBackup::ReplaceFile(copy, m_file);
        m_db = &DbConnection::forCurrentThread(DbSettings{m_file, 5000});
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr);
    }
    // The chain server's file replaced by its copy, as its operator
    // restores a backup: the server stopped, its file replaced, started.
    bool restoreServer(const QString &copy)
    {
        m_store.reset();
        if (!m_server->stop()) {
            ADD_FAILURE() << "the server did not stop: " << m_server->failure().toStdString();
            return false;
        }
        const QString file = m_serverData + QStringLiteral("/QuellixServer.db");
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
        DatabaseBackup::ReplaceFile(copy, file);
        if (!m_server->start()) {
            ADD_FAILURE() << "the server did not start on its restored file: " << m_server->failure().toStdString();
            return false;
        }
        m_store = std::make_unique<ServerStore>(m_serverData);
        return true;
    }
    // The restored shop's cashier settles again, with nothing in the way,
    // each bill the file shows unsettled that the server holds bookings of.
    QStringList settleAgainWhatStands(const std::array<int, 2> &shopBills, const std::array<bool, 2> &batch)
    {
        QStringList said;
        m_proxies[0]->setPlan({});
        for (size_t i = 0; i < shopBills.size(); ++i) {
            const int id = shopBills[i];
            const QString code = m_db->scalar(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {id}).toString();
            if (graph->sale->IsBillAccounted(id) || graph->sale->IsBillBackOut(id) || parentOf(0, id) != 0
                || standing(code, shopUser(0)).none())
                continue;
            ShopProcess p;
            ShopProcess::Options options{batch[i], kCallMSec, false, {}, {}};
            if (!m_pay[i].empty())
                options.more << payOption(m_pay[i]);
            p.start(m_file, m_proxies[0]->url(), int(card), id, QStringLiteral("plain"), options);
            p.finish(kPhaseBoundMSec);
            QString out = p.said().remove(QStringLiteral("ready\n")).trimmed();
            out.replace(QLatin1Char('\n'), QStringLiteral(" | "));
            said << QStringLiteral("bill %1 settled again from the restored file: %2").arg(QLatin1Char(char('a' + i))).arg(out);
        }
        return said;
    }

    // Every workstation's mark beside each shop's journal.
    void removeMarks()
    {
        for (int shop = 0; shop < kShops; ++shop) {
            const QDir folder = QFileInfo(shopFile(shop)).absoluteDir();
            for (const QString &mark : folder.entryList({QStringLiteral("SaleSettleJournal-*.owner")}, QDir::Files))
                QFile::remove(folder.filePath(mark));
        }
    }
    bool proxiesIdle() const
    {
        return std::all_of(m_proxies.begin(), m_proxies.end(), [](const auto &p) { return p->idle(); });
    }

    // Runs the phase to its end: every workstation through its command (or
    // killed), the server up again, nothing left in the proxies' hands;
    // then the workstations are let go. What each said goes to `said`;
    // false when the phase hung.
    bool runPhase(const Phase &phase, const Bills &bills, const std::array<bool, 2> &batch, QStringList &said)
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
        bool unmarked = phase.unmarkMSec < 0;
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
                if (!w.diskArm.isEmpty() && !w.diskFull && w.readyAt >= 0 && now >= w.readyAt + phase.steps[ws].diskFullMSec) {
                    QFile arm(w.diskArm);
                    w.diskFull = arm.open(QIODevice::WriteOnly);
                    if (!w.diskFull) {
                        ADD_FAILURE() << "cannot fill the disk of ws" << ws + 1;
                        return Tick::Failed;
                    }
                }
                busy = busy || !w.over();
            }
            if (!unmarked) {
                busy = true;
                if (now >= phase.unmarkMSec) {
                    removeMarks();
                    unmarked = true;
                }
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
            else if (w.diskFull)
                out += QStringLiteral(" (disk full)");
            else if (w.shop->crashed())
                out += QStringLiteral(" (crashed)");
            said << QStringLiteral("ws%1 %2: %3").arg(ws + 1).arg(w.command, out);
        }
        if (hung)
            said << QStringLiteral("the phase did not end within %1 s").arg(kPhaseBoundMSec / 1000);
        return !hung;
    }

    // The next start of each shop with nothing in the way: no fault, the
    // server up, no other workstation running. Each shop's program stays
    // and repairs again, as its timer has it, after the test moved its
    // clocks on past the late watch's window and the wait for a run whose
    // owner cannot be told (their real lengths), until its journal keeps
    // nothing: no schedule leaves a run, a watch or a wait to the next.
    QString cleanStart(int shops)
    {
        for (const auto &p : m_proxies)
            p->setPlan({});
        std::vector<std::unique_ptr<ShopProcess>> programs;
        QStringList said;
        const std::vector<int> files = places(shops);
        for (size_t at = 0; at < files.size(); ++at) {
            const int shop = files[at];
            ShopProcess::Options options{false, kCallMSec, true, {}, {}};
            if (shop == 1)
                options.more << QStringLiteral("shop=2");
            options.environment << clockEnvironment(0);
            options.environment << QStringLiteral("QUELLIX_CLOCKSHIFT_ADVANCE_FILE=") + m_advanceFile;
            programs.push_back(std::make_unique<ShopProcess>());
            programs.back()->start(shopFile(shop), m_proxies[at]->url(), int(card), 0, QStringLiteral("repair"), options);
        }
        const auto repaired = [&](int times) {
            bool all = true;
            for (const auto &p : programs)
                all = p->waitToSayTimes(QStringLiteral("repair done"), times, kPhaseBoundMSec) && all;
            return all;
        };
        bool done = repaired(1);
        for (int round = 2; done && round <= 4; ++round) {
            bool left = false;
            for (const int shop : files)
                left = left || shopJournalRows(shop) > 0;
            if (!left)
                break;
            advanceClocks(kRepairWaitSec + 60);
            for (const auto &p : programs)
                p->tell(QStringLiteral("repair"));
            done = repaired(round);
        }
        for (size_t shop = 0; shop < programs.size(); ++shop) {
            ShopProcess &p = *programs[shop];
            p.closeInput();
            if (!p.finish(done ? 30000 : 0))
                p.kill();
            QString out = p.said().remove(QStringLiteral("ready\n")).trimmed();
            out.replace(QLatin1Char('\n'), QStringLiteral(" | "));
            if (p.crashed())
                out += QStringLiteral(" (crashed)");
            said << QStringLiteral("%1 repair: %2").arg(placeName(files[shop]), out);
        }
        if (!done)
            said << QStringLiteral("the clean start did not end within %1 s").arg(kPhaseBoundMSec / 1000);
        return said.join(QLatin1Char('\n'));
    }

    // The preloaded clock layer of a workstation's process, its wall clock
    // off by `shiftSec`.
    static QStringList clockEnvironment(int shiftSec)
    {
        QStringList environment;
        QStringList preload;
        if (qEnvironmentVariableIsSet("LD_PRELOAD"))
            preload << qEnvironmentVariable("LD_PRELOAD");
        preload << QStringLiteral(QUELLIX_CLOCKSHIFT_LIBRARY);
        environment << QStringLiteral("LD_PRELOAD=") + preload.join(QLatin1Char(':'));
        if (shiftSec != 0)
            environment << QStringLiteral("QUELLIX_CLOCKSHIFT_SECONDS=%1").arg(shiftSec);
        environment << QStringLiteral("ASAN_OPTIONS=") + qEnvironmentVariable("ASAN_OPTIONS")
                           + (qEnvironmentVariableIsSet("ASAN_OPTIONS") ? QStringLiteral(":") : QString())
                           + QStringLiteral("verify_asan_link_order=0");
        return environment;
    }
    // Every clock of the processes that read the advance file moves on by
    // this much, at once.
    void advanceClocks(int seconds)
    {
        m_advanceMSec += qint64(seconds) * 1000;
        QFile file(m_advanceFile);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 value = m_advanceMSec;
        ASSERT_EQ(file.write(reinterpret_cast<const char *>(&value), sizeof value), qint64(sizeof value));
    }

    QString shopJournal(int shop) const
    {
        return QFileInfo(shopFile(shop)).absoluteDir().filePath(QStringLiteral("SaleSettleJournal.db"));
    }
    int shopJournalRows(int shop)
    {
        if (!QFileInfo::exists(shopJournal(shop)))
            return 0;
        DbConnection j(DbSettings{shopJournal(shop)}, QStringLiteral("journal-count"));
        j.open();
        return j.scalar(QStringLiteral("select (select count(*) from SettleJournal) + (select count(*) from SettleJournalBookings)"
                                       " + (select count(*) from SettleLateWatch) + (select count(*) from SettleUnknownOwnerWait)"))
            .toInt();
    }
    // The rows left in the shop's settlement journal, as stored.
    QStringList journalLeft(int shop)
    {
        QStringList rows;
        if (!QFileInfo::exists(shopJournal(shop)))
            return rows;
        DbConnection j(DbSettings{shopJournal(shop)}, QStringLiteral("journal-left"));
        j.open();
        for (const QString table : {QStringLiteral("SettleJournal"), QStringLiteral("SettleJournalBookings"),
                                    QStringLiteral("SettleLateWatch"), QStringLiteral("SettleUnknownOwnerWait")}) {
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

    static QString stateIn(SettleGraph &g, int id)
    {
        if (g.sale->IsBillBackOut(id))
            return QStringLiteral("voided");
        return g.sale->IsBillAccounted(id) ? QStringLiteral("settled") : QStringLiteral("unsettled");
    }
    // What the schedule's bills came to, against the rules; empty when
    // every rule holds. `settledAs` is what a settled bill of each of the
    // shop's two bills books, by how it is paid.
    // A bill of `lost` (shop * 1000000 + id) was settled when the server
    // was restored from a copy older than its bookings: they may be gone.
    // A bill of `restoredOver` (shop1's ids) was settled when its file was
    // restored from a copy older than that: the server refuses to settle it
    // again, and its bookings stand once although the file shows it
    // unsettled.
    QStringList check(int shops, const Bills &bills, const std::array<Settled, 2> &settledAs, const Figures &cardBefore,
                      QStringList &outcomes, const QSet<int> &lost = {}, const QSet<int> &restoredOver = {})
    {
        QStringList wrong;
        Figures sum;
        for (int shop = 0; shop < shops; ++shop) {
            SettleGraph &g = shopGraph(shop);
            const auto &shopBills = bills[size_t(shop)];
            const auto stateOf = [&](int id) { return stateIn(g, id); };
            QStringList codes;
            for (size_t i = 0; i < shopBills.size(); ++i) {
                const int id = shopBills[i];
                const QSqlRecord row = shopDb(shop).records(QStringLiteral("select vhrBillCode, uGUID from Sale_Bill where intID=?"), {id}).value(0);
                const QString code = row.value(0).toString(), guid = row.value(1).toString();
                codes << code;
                const QString state = stateOf(id);
                const bool isSettled = state == QLatin1String("settled");
                const int parent = parentOf(shop, id);
                const Figures stands = standing(code, shopUser(shop));
                sum += stands;
                const int rows = shopCount(shop, QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id});
                const int stockOut = shopCount(shop, QStringLiteral("Material_Bill"),
                                               QStringLiteral("intBillType=2 and ifnull(intBackOut,0)=0 and uSaleBillGUID=?"), {guid});
                outcomes << state + (parent ? QStringLiteral("(merged)") : QString());
                const QString seen = QStringLiteral("%1bill %2 (%3)%4 %5: %6, pay rows %7, stock bills %8")
                                         .arg(shops > 1 ? shopUser(shop) + QLatin1Char(' ') : QString(),
                                              QString(QLatin1Char(char('a' + i))), code,
                                              parent ? QStringLiteral(" merged into a") : QString(), state, stands.text())
                                         .arg(rows)
                                         .arg(stockOut);
                const QString server = QStringLiteral("\n    server: ") + serverRows(code);
                if (parent != 0) {
                    // Paid with its parent, or not at all.
                    if (state != stateOf(parent))
                        wrong << seen + QStringLiteral(" -- a merged bill is settled or voided only with the bill it was merged into (")
                                     + stateOf(parent) + QLatin1Char(')');
                    if (!stands.none() || rows != 0 || (!isSettled && stockOut != 0))
                        wrong << seen + QStringLiteral(" -- a merged bill books nothing of its own") + server;
                    continue;
                }
                const Settled &as = settledAs[i];
                if (as.refused && (isSettled || (shop == 0 && !m_copyFile.isEmpty() && stateIn(*m_copyGraph, id) == QLatin1String("settled"))))
                    wrong << seen + QStringLiteral(" -- a bill paid from a card short of uses is refused whole, never settled with what is left")
                                 + server;
                if (shop == 0 && !m_copyFile.isEmpty()) {
                    // One account on two files: the bill stands once if
                    // either file settled it and neither voided it, and not
                    // at all if neither settled it; each file's own rows go
                    // with its own state.
                    const QString copyState = stateIn(*m_copyGraph, id);
                    const int copyRows = shopCount(2, QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=?"), {id});
                    const int copyStockOut = shopCount(2, QStringLiteral("Material_Bill"),
                                                       QStringLiteral("intBillType=2 and ifnull(intBackOut,0)=0 and uSaleBillGUID=?"), {guid});
                    const int settledIn = int(isSettled) + int(copyState == QLatin1String("settled"));
                    const int voidedIn = int(state == QLatin1String("voided")) + int(copyState == QLatin1String("voided"));
                    const QString both = seen + QStringLiteral("; on the new PC %1, pay rows %2, stock bills %3").arg(copyState).arg(copyRows).arg(copyStockOut);
                    const bool mayBeGone = lost.contains(id) && stands.none();
                    if (settledIn > 0 && voidedIn == 0 && !(stands == as.figures) && !mayBeGone)
                        wrong << both + QStringLiteral(" -- a bill settled on either PC has its bookings standing exactly once") + server;
                    if (settledIn == 0 && !stands.none())
                        wrong << both + QStringLiteral(" -- a bill settled on neither PC has none standing") + server;
                    const auto ownRows = [&](bool settledHere, int payRows, int out) {
                        return settledHere ? payRows == as.payRows && out == 1 : payRows == 0 && out == 0;
                    };
                    if (!ownRows(isSettled, rows, stockOut) || !ownRows(copyState == QLatin1String("settled"), copyRows, copyStockOut))
                        wrong << both + QStringLiteral(" -- each PC's pay rows and stock go with its own state");
                    continue;
                }
                const bool mayBeGone = lost.contains(shop * 1000000 + id) && stands.none();
                if (isSettled && !mayBeGone && (!(stands == as.figures) || rows != as.payRows || stockOut != 1))
                    wrong << seen + QStringLiteral(" -- a settled bill's bookings stand exactly once (%1, pay rows %2)")
                                        .arg(as.figures.text())
                                        .arg(as.payRows)
                                 + server;
                if (shop == 0 && restoredOver.contains(id) && state == QLatin1String("unsettled")) {
                    // Unless the server's own restore lost them too.
                    const bool gone = lost.contains(id) && stands.none();
                    if ((!(stands == as.figures) && !gone) || rows != 0 || stockOut != 0)
                        wrong << seen + QStringLiteral(" -- a bill settled before its file was restored stands once on the server,"
                                                       " and the restored file books nothing of it again (%1)")
                                            .arg(as.figures.text())
                                     + server;
                    continue;
                }
                if (!isSettled && (!stands.none() || rows != 0 || stockOut != 0))
                    wrong << seen + QStringLiteral(" -- an unsettled or voided bill has none standing") + server;
            }
            for (const int place : shop == 0 && !m_copyFile.isEmpty() ? std::vector<int>{0, 2} : std::vector<int>{shop})
                if (const int rows = shopJournalRows(place); rows > 0)
                    wrong << QStringLiteral("%1's settlement journal keeps %2 rows after a clean start:\n    ").arg(placeName(place)).arg(rows)
                                 + journalLeft(place).join(QStringLiteral("\n    "));
            const int records = shopCount(shop, QStringLiteral("Card_AccountRepairRecords"), QStringLiteral("vhrBillCode in (?, ?)"),
                                          {codes[0], codes[1]});
            if (records > 0)
                m_records += records;
        }
        const Figures after = cardTotals();
        Figures moved;
        for (size_t slot = 0; slot < moved.v.size(); ++slot)
            moved.v[slot] = Figures::gains(slot) ? after.v[slot] - cardBefore.v[slot] : cardBefore.v[slot] - after.v[slot];
        if (!(moved == sum))
            wrong << QStringLiteral("the cards and accounts moved by %1 from %2, their bookings under the bills say %3")
                         .arg(moved.text(), cardBefore.values(), sum.text());
        // Bookings a restored server no longer holds are the administrator's
        // to look at.
        if (m_records > 0 && wrong.isEmpty() && lost.isEmpty())
            wrong << QStringLiteral("%1 records for the administrator although every bill is right").arg(m_records);
        m_records = 0;
        return wrong;
    }

    // Everything a failing schedule left, in a file of its own under the
    // test's output folder (QUELLIX_EXPLORE_OUTPUT, else the test's folder
    // in the build): answers its path.
    static QString replayCommand(const char *test)
    {
        return QStringLiteral("build/bin/test_sale_explore --gtest_filter=SettlementExplorer.%1%2")
            .arg(QLatin1String(test), QLatin1String(test).startsWith(QLatin1String("DISABLED_"))
                                          ? QStringLiteral(" --gtest_also_run_disabled_tests")
                                          : QString());
    }
    QString keepFailure(const char *test, quint32 seed, const QString &schedule, const QStringList &said, const QString &repaired,
                        const QStringList &wrong, const QStringList &serverRows, int shops)
    {
        const QString folder = qEnvironmentVariableIsSet("QUELLIX_EXPLORE_OUTPUT") ? qEnvironmentVariable("QUELLIX_EXPLORE_OUTPUT")
                                                                                    : QStringLiteral(QUELLIX_EXPLORE_OUTPUT_DIR);
        if (!QDir().mkpath(folder))
            return QStringLiteral("(the folder %1 cannot be made)").arg(folder);
        const QString path = QDir(folder).absoluteFilePath(QStringLiteral("schedule-%1.txt").arg(seed));
        QStringList text;
        text << QStringLiteral("schedule seed %1: %2").arg(seed).arg(schedule);
        text << QStringLiteral("replay: QUELLIX_EXPLORE_SEED=%1 QUELLIX_EXPLORE_SCHEDULES=1 ").arg(seed) + replayCommand(test);
        text << QString() << QStringLiteral("what the workstations said:") << said;
        text << QString() << QStringLiteral("clean start:") << repaired;
        text << QString() << QStringLiteral("wrong:") << wrong;
        text << QString() << QStringLiteral("the server's rows of the card:") << serverRows;
        for (const int shop : places(shops)) {
            text << QString() << placeName(shop) + QStringLiteral("'s settlement journal:") << journalLeft(shop);
            // What it keeps for the administrator of the schedule's bills.
            text << QString() << placeName(shop) + QStringLiteral("'s records for the administrator:");
            const QList<QSqlRecord> records =
                shopDb(shop).records(QStringLiteral("select * from Card_AccountRepairRecords where vhrBillCode in (?, ?)"),
                                     {QStringLiteral("E%1A").arg(seed), QStringLiteral("E%1B").arg(seed)});
            for (const QSqlRecord &row : records) {
                QStringList values;
                for (int i = 0; i < row.count(); ++i)
                    values << row.fieldName(i) + QLatin1Char('=') + row.value(i).toString();
                text << values.join(QLatin1Char(' '));
            }
        }
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.join(QLatin1Char('\n')).toUtf8() + '\n') < 0)
            return QStringLiteral("(%1 cannot be written)").arg(path);
        return path;
    }

    // Schedules from the seed QUELLIX_EXPLORE_SEED (else drawn) for
    // QUELLIX_EXPLORE_SECONDS (else `seconds`) or QUELLIX_EXPLORE_SCHEDULES.
    void explore(const char *test, int defaultSeconds, bool restoring)
    {
        const quint32 firstSeed = qEnvironmentVariableIsSet("QUELLIX_EXPLORE_SEED")
                                      ? quint32(qEnvironmentVariable("QUELLIX_EXPLORE_SEED").toULong())
                                      : QRandomGenerator::system()->generate();
        const int seconds = settingOr("QUELLIX_EXPLORE_SECONDS", defaultSeconds);
        const int most = settingOr("QUELLIX_EXPLORE_SCHEDULES", 0);
        std::printf("explorer: first seed %u, %d s; replay one schedule with QUELLIX_EXPLORE_SEED=<seed>"
                    " QUELLIX_EXPLORE_SCHEDULES=1\n",
                    firstSeed, seconds);
        std::fflush(stdout);
        QElapsedTimer clock;
        clock.start();
        int schedules = 0, settledBills = 0, voidedBills = 0, unsettledBills = 0;
        // Bills paid (in part) by each kind beside money and points.
        struct Drawn
        {
            int drawn = 0, settled = 0;
        };
        std::map<char, Drawn> kinds;
        int shortDrawn = 0, shortRefused = 0;
        // What stood under each bill of the schedules that passed: a later
        // schedule moves none of it.
        struct Passed
        {
            quint32 seed;
            QString shop, code;
            Figures standing;
        };
        std::vector<Passed> passed;
        for (quint32 seed = firstSeed; clock.elapsed() < qint64(seconds) * 1000 && (most <= 0 || schedules < most); ++seed) {
            ++schedules;
            const Schedule schedule = drawSchedule(seed, restoring);
            Bills bills{};
            QStringList codes;
            for (int shop = 0; shop < schedule.shops; ++shop) {
                bills[size_t(shop)] = {shopBill(shop, QStringLiteral("E%1A").arg(seed)), shopBill(shop, QStringLiteral("E%1B").arg(seed))};
                codes << QStringLiteral("E%1A").arg(seed) << QStringLiteral("E%1B").arg(seed);
            }
            codes.removeDuplicates();
            nameShops(schedule.named);
            m_pay = schedule.pay;
            const std::array<Settled, 2> settled{settledAs(schedule.pay[0], schedule.batch[0]), settledAs(schedule.pay[1], schedule.batch[1])};
            if (::testing::Test::HasFailure())
                break;
            Figures cardBefore = cardTotals();
            const ServerMarks marks = serverMarks();
            // The copy, as the program backs up the live shop file.
            const QString copy = m_dir.path() + QStringLiteral("/QuellixDB-%1.mdbbak").arg(seed);
            if (schedule.restored)
                DatabaseBackup::CopyLive(m_file, copy);
            const QString serverCopy = m_serverData + QStringLiteral("/QuellixServer-%1.mdbbak").arg(seed);
            if (schedule.serverRestored)
                DatabaseBackup::CopyLive(m_serverData + QStringLiteral("/QuellixServer.db"), serverCopy);
            if (schedule.copied)
                copyToNewPc(seed);
            QStringList said;
            bool ended = true;
            // The bills settled when the server lost what it booked.
            QSet<int> settledBeforeRestore, settledBeforeShopRestore;
            for (size_t p = 0; p < schedule.phases.size(); ++p) {
                ended = runPhase(schedule.phases[p], bills, schedule.batch, said) && ended;
                if (p == 0 && schedule.serverRestored) {
                    for (int shop = 0; shop < schedule.shops; ++shop)
                        for (const int id : bills[size_t(shop)])
                            if (shopGraph(shop).sale->IsBillAccounted(id)
                                || (shop == 0 && m_copyGraph && m_copyGraph->sale->IsBillAccounted(id)))
                                settledBeforeRestore << shop * 1000000 + id;
                    if (!restoreServer(serverCopy))
                        break;
                    said << QStringLiteral("the server's file restored from its copy");
                    cardBefore = cardTotals();
                }
                if (p == 0 && schedule.restored) {
                    // A bill merged into another was paid with it.
                    for (const int id : bills[0])
                        if (graph->sale->IsBillAccounted(id) && parentOf(0, id) == 0)
                            settledBeforeShopRestore << id;
                    restoreShopFile(copy);
                    said << QStringLiteral("shop1's file restored from its copy");
                }
            }
            if (::testing::Test::HasFailure())
                break;
            if (schedule.restored)
                said << settleAgainWhatStands(bills[0], schedule.batch);
            const QString repaired = cleanStart(schedule.shops);
            QStringList outcomes;
            QStringList wrong =
                check(schedule.shops, bills, settled, cardBefore, outcomes, settledBeforeRestore, settledBeforeShopRestore);
            dropNewPc();
            if (!ended)
                wrong << QStringLiteral("a phase hung");
            for (const QString &outcome : std::as_const(outcomes)) {
                settledBills += outcome.startsWith(QLatin1String("settled"));
                voidedBills += outcome.startsWith(QLatin1String("voided"));
                unsettledBills += outcome.startsWith(QLatin1String("unsettled"));
            }
            // Each bill of its own (not merged) by the kinds its payment
            // holds: drawn, and ended settled (or, short of uses, refused).
            for (qsizetype at = 0; at < outcomes.size(); ++at) {
                if (outcomes[at].contains(QLatin1String("(merged)")))
                    continue;
                const PayPlan &plan = schedule.pay[size_t(at % 2)];
                const bool settledAlone = outcomes[at] == QLatin1String("settled");
                const bool refused = shortOfUses(plan) && outcomes[at] == QLatin1String("unsettled");
                for (const char kind : {'k', 'o', 't', 'g'}) {
                    if (std::none_of(plan.begin(), plan.end(), [kind](const PayPlanPart &p) { return p.kind == kind; }))
                        continue;
                    ++kinds[kind].drawn;
                    kinds[kind].settled += settledAlone;
                }
                if (shortOfUses(plan)) {
                    ++shortDrawn;
                    shortRefused += refused;
                }
            }
            std::printf("schedule seed %u: %s -> %s %s\n", seed, qPrintable(describe(schedule)), qPrintable(outcomes.join(QLatin1Char('/'))),
                        wrong.isEmpty() ? "ok" : "FAILED");
            std::fflush(stdout);
            if (!wrong.isEmpty()) {
                for (const Passed &p : passed) {
                    const Figures now = standing(p.code, p.shop);
                    if (!(now == p.standing))
                        wrong << QStringLiteral("bill %1 of %2 (schedule seed %3), right when its schedule ended, now has %4 (was %5)")
                                     .arg(p.code, p.shop)
                                     .arg(p.seed)
                                     .arg(now.text(), p.standing.text());
                }
                const QString rowsFile = keepFailure(test, seed, describe(schedule), said, repaired, wrong, serverRowsSince(marks, codes),
                                                     schedule.shops);
                ADD_FAILURE() << "schedule seed " << seed << ": " << describe(schedule).toStdString() << "\n  "
                              << said.join(QStringLiteral("\n  ")).toStdString() << "\n  clean start: " << repaired.toStdString()
                              << "\n  " << wrong.join(QStringLiteral("\n  ")).toStdString()
                              << "\n  the server's rows and the journals: " << rowsFile.toStdString()
                              << "\n  replay (the schedule alone, from a new shop file and server): QUELLIX_EXPLORE_SEED=" << seed
                              << " QUELLIX_EXPLORE_SCHEDULES=1 " << replayCommand(test).toStdString();
                break;
            }
            for (int shop = 0; shop < schedule.shops; ++shop)
                for (const QString &code : {QStringLiteral("E%1A").arg(seed), QStringLiteral("E%1B").arg(seed)})
                    passed.push_back({seed, shopUser(shop), code, standing(code, shopUser(shop))});
        }
        std::printf("explorer: %d schedules in %lld s, bills settled %d, voided %d, unsettled %d; paid by member credit %d"
                    " (settled %d), count card uses %d (%d), time items %d (%d), package items %d (%d); short of uses %d"
                    " (refused %d)\n",
                    schedules, clock.elapsed() / 1000, settledBills, voidedBills, unsettledBills, kinds['k'].drawn, kinds['k'].settled,
                    kinds['o'].drawn, kinds['o'].settled, kinds['t'].drawn, kinds['t'].settled, kinds['g'].drawn, kinds['g'].settled,
                    shortDrawn, shortRefused);
    }

    // Each case's bill settled with its own booking's answer lost, then the
    // clean start; answers what is wrong.
    QStringList lostAnswerCases(const PaymentKindCase *cases, size_t count)
    {
        QStringList wrong;
        for (size_t c = 0; c < count; ++c) {
            const PaymentKindCase &kind = cases[c];
            const Settled as = settledAs(kind.plan, kind.batch);
            if (::testing::Test::HasFailure())
                return wrong << QStringLiteral("%1: its payment is not booked as drawn").arg(QLatin1String(kind.name));
            const Bills bills{{{shopBill(0, QStringLiteral("L%1A").arg(c)), shopBill(0, QStringLiteral("L%1B").arg(c))}, {}}};
            m_pay = {kind.plan, kind.plan};
            const Figures before = cardTotals();
            const QByteArray lost = QByteArray(kind.lost).toLower(), also = QByteArray(kind.also).toLower(),
                             notLost = QByteArray(kind.notLost).toLower();
            const auto dropped = std::make_shared<std::atomic<bool>>(false);
            m_proxies[0]->setPlan([lost, also, notLost, dropped](const QByteArray &sent) {
                const QByteArray request = sent.toLower();
                if (*dropped || lost.isEmpty() || !request.contains(lost) || !request.contains(also)
                    || (!notLost.isEmpty() && request.contains(notLost)))
                    return Fault{};
                *dropped = true;
                return Fault{Act::DropAnswer, 0};
            });
            ShopProcess cashier;
            cashier.start(m_file, m_proxies[0]->url(), int(card), bills[0][0], QStringLiteral("plain"),
                          {kind.batch, kCallMSec, false, {payOption(kind.plan)}, {}});
            cashier.finish(kPhaseBoundMSec);
            const QString repaired = cleanStart(1);
            QStringList outcomes;
            const QStringList found = check(1, bills, {as, as}, before, outcomes);
            if (as.refused && !cashier.said().contains(u("次数不足")))
                wrong << QStringLiteral("%1: not refused for its uses: %2").arg(QLatin1String(kind.name), cashier.said());
            if (!lost.isEmpty() && !*dropped)
                wrong << QStringLiteral("%1: no request of its booking was seen: %2").arg(QLatin1String(kind.name), cashier.said());
            std::printf("%s: %s -> %s\n", kind.name, qPrintable(describePlan(kind.plan, kind.batch)),
                        qPrintable(outcomes.join(QLatin1Char('/'))));
            for (const QString &line : found)
                wrong << QStringLiteral("%1 (the cashier: %2; clean start: %3): %4")
                             .arg(QLatin1String(kind.name), cashier.said().trimmed(), repaired, line);
        }
        return wrong;
    }

    QString m_file2;
    DbConnection *m_db2 = nullptr;
    std::unique_ptr<SettleGraph> m_graph2;
    int m_arms = 0;
    int m_records = 0;
    QString m_advanceFile;
    qint64 m_advanceMSec = 0;
    qint64 m_card2 = 0;
    // The member's other cards and accounts, and the second member whose
    // credit pays the second shop's bills.
    qint64 m_member1 = 0, m_member2 = 0;
    qint64 m_countCard = 0, m_shortCountCard = 0, m_packageCard = 0;
    qint64 m_timeItem = 0, m_packageItem = 0, m_shortTimeItem = 0;
    QString m_serverData;
    // The first shop's file on a new PC, while a schedule has one.
    QString m_copyFile;
    DbConnection *m_copyDb = nullptr;
    std::unique_ptr<SettleGraph> m_copyGraph;
    // How the schedule's two bills are paid, and what a settlement of each
    // way books (found once by a settlement with nothing in the way).
    std::array<PayPlan, 2> m_pay{};
    QHash<QString, Settled> m_settledAs;
    int m_references = 0;
    std::unique_ptr<ServerProgram> m_server;
    std::unique_ptr<ServerStore> m_store;
    std::vector<std::unique_ptr<FaultingProxy>> m_proxies;
};

// A merge saved while the cashier is in the pay window of its parent: the
// settlement, whose payment was made for the parent's lines alone, is
// refused before anything is booked, and neither bill is settled.
TEST_F(SettlementExplorer, AMergeSavedWhileTheCashierIsInThePayWindowLeavesBothBillsUnsettled)
{
    const Bills bills{{{shopBill(0, QStringLiteral("U000001")), shopBill(0, QStringLiteral("U000002"))}, {}}};
    const Figures cardBefore = cardTotals();
    m_proxies[0]->setPlan({});
    m_proxies[1]->setPlan({});
    const QString letOut = m_dir.path() + QStringLiteral("/let-the-cashier-out");
    ShopProcess cashier;
    cashier.start(m_file, m_proxies[0]->url(), int(card), bills[0][0], QStringLiteral("plain"),
                  {false, kCallMSec, false, {QStringLiteral("promptend=") + letOut}, {}});
    ASSERT_TRUE(cashier.waitToSay(QStringLiteral("in the pay window"), kPhaseBoundMSec)) << cashier.said().toStdString();
    {
        ShopProcess merger;
        merger.start(m_file, m_proxies[1]->url(), int(card), bills[0][0], QStringLiteral("merge"),
                     {false, kCallMSec, false, {QStringLiteral("child=%1").arg(bills[0][1])}, {}});
        ASSERT_TRUE(merger.finish(kPhaseBoundMSec));
        EXPECT_TRUE(merger.said().contains(QStringLiteral("\nmerged"))) << merger.said().toStdString();
    }
    ASSERT_TRUE(QFile(letOut).open(QIODevice::WriteOnly));
    ASSERT_TRUE(cashier.finish(kPhaseBoundMSec));
    EXPECT_TRUE(cashier.said().contains(QStringLiteral("refused: ") + u("此单据在结算过程中已被修改或合单，本次结算未执行，请重新打开单据后再结算。")))
        << cashier.said().toStdString();
    const QString repaired = cleanStart(1);
    QStringList outcomes;
    const QStringList wrong = check(1, bills, {Settled{Figures{{60, 10, 0, 0}}, 2}, Settled{Figures{{60, 10, 0, 0}}, 2}}, cardBefore,
                                    outcomes);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString() << "\n" << repaired.toStdString();
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("unsettled"), QStringLiteral("unsettled(merged)")}));
}

// A shop file restored from a copy taken before a bill was settled shows
// the bill unsettled; its cashier settles it again, by batch or line by
// line, in a shop process against the chain server's process. The server
// knows the bill by its GUID and refuses: the card is charged once, and
// the restored file books nothing of the bill.
TEST_F(SettlementExplorer, ABillSettledAgainFromARestoredShopFileIsRefusedAndChargedOnce)
{
    for (const bool batch : {true, false}) {
        SCOPED_TRACE(batch ? "batch" : "line by line");
        const QString code = batch ? QStringLiteral("R000001") : QStringLiteral("R000002");
        const Bills bills{{{shopBill(0, code), shopBill(0, code + QLatin1Char('B'))}, {}}};
        const Figures cardBefore = cardTotals();
        m_proxies[0]->setPlan({});
        const QString copy = m_dir.path() + QStringLiteral("/QuellixDB-%1.mdbbak").arg(code);
        DatabaseBackup::CopyLive(m_file, copy);
        const auto settle = [&] {
            ShopProcess cashier;
            cashier.start(m_file, m_proxies[0]->url(), int(card), bills[0][0], QStringLiteral("plain"),
                          {batch, kCallMSec, false, {}, {}});
            EXPECT_TRUE(cashier.finish(kPhaseBoundMSec));
            return cashier.said();
        };
        const QString first = settle();
        EXPECT_TRUE(first.contains(QStringLiteral("\nsettled"))) << first.toStdString();
        restoreShopFile(copy);
        ASSERT_FALSE(graph->sale->IsBillAccounted(bills[0][0]));
        const QString again = settle();
        EXPECT_TRUE(again.contains(QStringLiteral("refused: ") + u("结算失败: 该账单已经结算过，不能重复结算"))) << again.toStdString();
        const QString repaired = cleanStart(1);
        QStringList outcomes;
        const Settled once{Figures{{60, 10, 0, 0}}, 2};
        const QStringList wrong = check(1, bills, {once, once}, cardBefore, outcomes, {}, {bills[0][0]});
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString() << "\n" << repaired.toStdString();
        EXPECT_EQ(outcomes, (QStringList{QStringLiteral("unsettled"), QStringLiteral("unsettled")}));
    }
}

// A clean start leaves nothing to the next schedule: a booking whose request
// never reached the server is watched and let go once the program has run
// past the late window, and a run an earlier version left without an owner
// is left alone for the whole wait and then taken back, both at their real
// lengths by the clocks the test moves on.
TEST_F(SettlementExplorer, ACleanStartWaitsOutTheLateWatchAndAnOwnerlessRunAtTheirRealLengths)
{
    const Bills bills{{{shopBill(0, QStringLiteral("W000001")), shopBill(0, QStringLiteral("W000002"))}, {}}};
    const Figures cardBefore = cardTotals();
    leaveAWatchAndAnOwnerlessRun(bills);
    if (HasFatalFailure())
        return;

    const QString repaired = cleanStart(1);
    // Left alone at the first look, taken back after the wait.
    EXPECT_TRUE(repaired.startsWith(QStringLiteral("shop1 repair: repair done | repaired: "))) << repaired.toStdString();
    QStringList outcomes;
    const QStringList wrong = check(1, bills, {Settled{Figures{{60, 10, 0, 0}}, 2}, Settled{Figures{{60, 10, 0, 0}}, 2}}, cardBefore,
                                    outcomes);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString() << "\n" << repaired.toStdString();
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("unsettled"), QStringLiteral("unsettled")}));
}

// The half hour a workstation leaves a run without an owner alone, and the
// half hour it watches a booking that may still land, are its running time
// added up across its restarts: a program started again (a workstation
// restarted every few minutes) goes on from where the one before stopped,
// so neither is kept for ever.
TEST_F(SettlementExplorer, TheOwnerlessRunsWaitAndTheLateWatchGoOnWhereTheyStoppedWhenTheProgramStartsAgain)
{
    const Bills bills{{{shopBill(0, QStringLiteral("V000001")), shopBill(0, QStringLiteral("V000002"))}, {}}};
    const Figures cardBefore = cardTotals();
    leaveAWatchAndAnOwnerlessRun(bills);
    if (HasFatalFailure())
        return;
    const auto left = [&] { return journalLeft(0).join(QLatin1Char('\n')).toStdString(); };
    {
        // Twenty minutes of running, then closed.
        const auto first = startRepairing(0);
        ASSERT_TRUE(first->waitToSayTimes(QStringLiteral("repair done"), 1, kPhaseBoundMSec)) << first->said().toStdString();
        advanceClocks(20 * 60);
        first->tell(QStringLiteral("repair"));
        ASSERT_TRUE(first->waitToSayTimes(QStringLiteral("repair done"), 2, kPhaseBoundMSec)) << first->said().toStdString();
        EXPECT_EQ(journalLeft(0).filter(QStringLiteral("SettleLateWatch: ")).size(), 1) << left();
        EXPECT_EQ(journalLeft(0).filter(QStringLiteral("SettleJournal: ")).size(), 1) << left();
        first->closeInput();
        ASSERT_TRUE(first->finish(30000));
    }
    // Started again: eleven minutes more make the half hour.
    const auto again = startRepairing(0);
    ASSERT_TRUE(again->waitToSayTimes(QStringLiteral("repair done"), 1, kPhaseBoundMSec)) << again->said().toStdString();
    EXPECT_EQ(journalLeft(0).filter(QStringLiteral("SettleJournal: ")).size(), 1) << left();
    advanceClocks(11 * 60);
    again->tell(QStringLiteral("repair"));
    ASSERT_TRUE(again->waitToSayTimes(QStringLiteral("repair done"), 2, kPhaseBoundMSec)) << again->said().toStdString();
    again->closeInput();
    ASSERT_TRUE(again->finish(30000));
    EXPECT_EQ(shopJournalRows(0), 0) << left() << "\n" << again->said().toStdString();
    QStringList outcomes;
    const QStringList wrong = check(1, bills, {Settled{Figures{{60, 10, 0, 0}}, 2}, Settled{Figures{{60, 10, 0, 0}}, 2}}, cardBefore,
                                    outcomes);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join('\n').toStdString();
}

// In the test run for a short while from a random seed; by hand for as
// long as wanted (docs/testing.md says how).
TEST_F(SettlementExplorer, RandomSchedulesLeaveEveryBillsBookingsStandingExactlyOnce)
{
    explore("RandomSchedulesLeaveEveryBillsBookingsStandingExactlyOnce", 45, false);
}

// A bill paid (in part) by a count card's uses, by a package card's time
// item alone or in a package, or from a count card or time item short of
// uses: its own booking's answer lost, it still ends with its bookings
// standing once or none, the cards' uses moved by exactly that; the card
// short of uses is refused whole.
TEST_F(SettlementExplorer, UsesOfCountCardsTimeItemsAndPackagesStandOnceWhenTheirAnswerIsLost)
{
    const QStringList wrong = lostAnswerCases(kPaymentKindCases, std::size(kPaymentKindCases));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
}

// The same for a bill paid in part on the member's credit, line by line and
// in a batch: a credit booking whose answer was lost is found by its key
// and taken back, and nothing is left to the administrator.
TEST_F(SettlementExplorer, MemberCreditStandsOnceWhenItsAnswerIsLost)
{
    const QStringList wrong = lostAnswerCases(kCreditCases, std::size(kCreditCases));
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("\n")).toStdString();
}

// The same schedules over a shop file, or the chain server's file,
// restored from its copy after the first phase. The restored shop's cashier
// settles again each bill the server holds bookings of: the server knows
// the bill by its GUID and refuses, so it is charged once. After the
// server's restore a void or a repair takes back only its own run's
// bookings (by their keys), though their ids are handed out again, and a
// run whose bookings the restored server lost ends.
TEST_F(SettlementExplorer, RandomSchedulesOverRestoredShopAndServerFilesChargeEachBillOnce)
{
    explore("RandomSchedulesOverRestoredShopAndServerFilesChargeEachBillOnce", 45, true);
}

} // namespace
} // namespace quellix::test
