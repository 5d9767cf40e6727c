// Random schedules of the card window's doors beside the card payments of
// bills, against quellix-server in a process of its own behind a proxy that
// loses answers and requests or holds a request until the shop gave up on
// it: money-card deposits and their voids, withdrawals, package-card
// deposits and withdrawals, and a bill's card payment by the member calls.
// Each operation meets a drawn fault: none, a lost answer, a lost request, a
// late request, the shop's program killed (SIGKILL) while its deposit's
// call is on its way, a full disk once the server booked, or the shop file
// restored from a copy made just before. After each comes the retry the
// shop's message invites and, drawn, the next start's look-up; then each
// card's money on the server must be what the shop's standing deposit bills
// and withdrawal records (and the bills' card payments) say, with no
// journal row left: no booking without its bill, no bill without its
// booking, nothing twice. A deposit whose bill the full disk stopped gets
// it when tried again or at the next start; a withdrawal's record the full
// disk stopped counts by the row the shop keeps of it for the manager
// ("待处理"); bookings whose
// bills a restore took from the shop file are counted as the restore's.
//   QUELLIX_CARD_EXPLORE_SEED        replays a schedule (its seed is printed)
//   QUELLIX_CARD_EXPLORE_OPERATIONS  operations a schedule draws (30)
#include "tests/cards/CardOperationsFixture.h"
#include "tests/cards/OverServerProcess.h"

#include "RaisedText.h"
#include "tests/testmain/SanitizerBuild.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>

using namespace quellix;
using test::CardOperations;
using test::u;
using Fault = test::FaultingProxy::Fault;
using Act = test::FaultingProxy::Act;

namespace {

enum Kind { kDeposit, kDepositVoid, kWithdrawal, kPackageDeposit, kPackageWithdrawal, kBillPayment, kKinds };
const char *const kKindNames[kKinds] = {"deposit", "deposit void", "withdrawal", "package deposit", "package withdrawal",
                                        "bill card payment"};

enum Drawn { fNone, fAnswerLost, fRequestLost, fRequestLate, fShopKilled, fDiskFull, fRestored, kFaults };
const char *const kFaultNames[kFaults] = {"none", "answer lost", "request lost", "late request", "shop killed", "full disk",
                                          "restored shop file"};

// The verb each kind's booking goes in.
const char *const kVerbs[kKinds] = {"Member_AccountSufficient", "Member_AccountConsumeCancel", "Member_AccountWithdrawal",
                                    "Card_AccountsFund_2", "Card_MoneyAccountWithdrawal", "Member_AccountConsume"};

// The shop table whose write after the booking meets the full disk.
const char *const kWrittenAfter[kKinds] = {"SaveMoneyBill", "SaveMoneyBill_Backout", "Card_WithdrawalRecords", "SaveMoneyBill",
                                           "Card_WithdrawalRecords", nullptr};

// What a kind's operations came to: standing (a void: done), later voided,
// refused or dropped, and kept as a row the manager finishes ("待处理").
struct Tally
{
    int drawn = 0, booked = 0, takenBack = 0, refused = 0, pending = 0;
};

quint32 drawnSeed()
{
    return qEnvironmentVariableIsSet("QUELLIX_CARD_EXPLORE_SEED") ? quint32(qEnvironmentVariable("QUELLIX_CARD_EXPLORE_SEED").toULong())
                                                                   : QRandomGenerator::global()->generate();
}

MemberCardManage::DepositInput paid(double amount)
{
    MemberCardManage::DepositInput in;
    in.paid = amount;
    in.credited = amount;
    return in;
}

// The shop's program, killed while its deposit's call is on its way: the
// same module over the shop file against the proxy.
constexpr const char *kChildVariable = "QUELLIX_CARD_DOOR_CHILD";

class CardDoorExplorer : public ::testing::Test
{
protected:
    std::unique_ptr<test::OverServerProcess<CardOperations>> p;
    int cards[2] = {0, 0};   // the money card 8001, the package card 8003
    const QString numbers[2] = {QStringLiteral("8001"), QStringLiteral("8003")};
    double initial[2] = {500, 500};
    double billPayments[2] = {0, 0};   // what the bills' card payments took
    std::array<Tally, kKinds> tally{};
    std::array<int, kFaults> faults{};
    // Which kind each standing deposit bill was made by.
    QHash<int, Kind> depositKinds;
    // What the shop told of the schedule's last operation.
    QStringList told;
    int bills = 0;
    QString copy;
    bool lastPending = false;

    void SetUp() override
    {
        p = std::make_unique<test::OverServerProcess<CardOperations>>([&](CardOperations &o) {
            o.card(numbers[0], o.moneyType, initial[0], 200);
            o.card(numbers[1], o.packageType, initial[1], 200);
        });
        ASSERT_TRUE(p->proxy);
        for (int i : {0, 1})
            cards[i] = p->m.server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO=?"), {numbers[i]}).toInt();
        copy = p->m.dir.path() + QStringLiteral("/copy.db");
    }

    double serverMoney(int i) { return p->m.money(cards[i]); }
    // The shop's standing deposit bills and withdrawal records, each by its
    // own GUID: its card (0 or 1) and what it moved the card by.
    struct Record
    {
        int card = 0;
        double moved = 0;
    };
    QHash<QString, Record> records()
    {
        QHash<QString, Record> out;
        // A booking whose bill the full disk kept from the shop file stays
        // as the row the shop keeps for the manager to finish ("待处理").
        for (const char *sql : {"select uGUID, intMemberCardID, decAccountMoney from SaveMoneyBill",
                                "select uGUID, intCardID, -decMoney from Card_WithdrawalRecords",
                                "select 'pending '||uGUID, intCardID, -decMoney from Card_AccountRepairRecords where vhrOperation in"
                                " ('Member_AccountWithdrawal','Card_MoneyAccountWithdrawal')"}) {
            QSqlQuery q = p->m.db->query(QString::fromLatin1(sql));
            while (q.next())
                out.insert(q.value(0).toString(), {q.value(1).toInt() == cards[1] ? 1 : 0, q.value(2).toDouble()});
        }
        return out;
    }
    // Records a restore took from the shop file (their bookings stand on the
    // server) and records it brought back (theirs were taken back there).
    QHash<QString, Record> restoredAway, restoredBack;
    // What the server should hold on card `i`: what the shop's standing
    // records and the bills' card payments say, and what the restores did.
    double shopMoney(int i)
    {
        double money = initial[i] - billPayments[i];
        const QHash<QString, Record> standing = records();
        for (const Record &r : standing)
            money += r.card == i ? r.moved : 0;
        for (const Record &r : std::as_const(restoredAway))
            money += r.card == i ? r.moved : 0;
        for (auto r = restoredBack.cbegin(); r != restoredBack.cend(); ++r)
            money -= r->card == i && standing.contains(r.key()) ? r->moved : 0;
        return money;
    }
    int journalRows()
    {
        return p->m.count(QStringLiteral("SaveMoneySettleJournal"))
               + p->m.count(QStringLiteral("Card_WithdrawalJournal"));
    }
    QString serverRows(int i)
    {
        QString out;
        for (const char *table : {"SvrCardAccountDetails", "SvrAccountDetails"}) {
            const QVariant rows = p->m.server(QStringLiteral("SELECT group_concat(ID||':'||Money||':'||Cancelled||':'||ifnull(BookingKey,''),"
                                                             " ' ') FROM %1 WHERE CardID=?")
                                                  .arg(QLatin1String(table)),
                                              {cards[i]});
            out += QLatin1String(table) + QLatin1Char('=') + rows.toString() + QLatin1Char('\n');
        }
        return out;
    }
    void expectOnce(const char *after)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return p->proxy->idle(); }, 60000));
        for (int i : {0, 1})
            EXPECT_DOUBLE_EQ(serverMoney(i), shopMoney(i))
                << "card " << numbers[i].toStdString() << " after " << after << "\n" << serverRows(i).toStdString();
        EXPECT_EQ(journalRows(), 0) << after;
    }

    // The first request naming `verb` meets `fault`; `seen` is set once it
    // reached the proxy.
    void faultFirst(const char *verb, Fault fault, std::shared_ptr<std::atomic<bool>> seen = {})
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        p->proxy->setPlan([verb = QByteArray(verb), fault, done, seen](const QByteArray &request) {
            if (request.contains(verb) && !done->exchange(true)) {
                if (seen)
                    *seen = true;
                return fault;
            }
            return Fault{};
        });
    }

    // The shop file as the operator's copy left it, under the running
    // program's own connection (the program is started again on it below).
    void restoreCopy()
    {
        DbConnection &db = *p->m.db;
        ASSERT_GE(db.exec(QStringLiteral("attach database ? as copied"), {copy}), 0);
        {
            DbTransaction tx(db);
            QStringList tables;
            QSqlQuery q = db.query(QStringLiteral("select name from copied.sqlite_master where type='table'"));
            while (q.next())
                tables << q.value(0).toString();
            for (const QString &t : tables) {
                db.exec(QStringLiteral("delete from main.\"%1\"").arg(t));
                db.exec(QStringLiteral("insert into main.\"%1\" select * from copied.\"%1\"").arg(t));
            }
            tx.commit();
        }
        db.exec(QStringLiteral("detach database copied"));
    }

    // The money-card deposit of `amount` in a program of its own, killed
    // while its call is on its way (held before or after the server booked).
    // True when the call came back before the kill (this side noticed the
    // held call only after the hold ended): the program then finished the
    // deposit its own way, and the kill met nothing.
    bool depositKilled(double amount, bool bookedFirst)
    {
        auto seen = std::make_shared<std::atomic<bool>>(false);
        const double before = serverMoney(0);
        faultFirst(kVerbs[kDeposit], bookedFirst ? Fault{Act::HoldAnswer, 1500} : Fault{Act::HoldRequest, 1500}, seen);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildVariable),
                   QStringLiteral("%1|%2|%3|%4|%5").arg(p->m.file(), p->proxy->url()).arg(cards[0]).arg(p->m.member).arg(amount));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=CardDoorExploreChild.*")});
        EXPECT_TRUE(child.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen->load(); }, 60000));
        if (bookedFirst)
            EXPECT_TRUE(QTest::qWaitFor([&] { return serverMoney(0) != before || child.state() == QProcess::NotRunning; }, 30000));
        child.kill();
        EXPECT_TRUE(child.waitForFinished(30000));
        return child.exitStatus() == QProcess::NormalExit;
    }

    // What the program's next start asks after: the deposits and the
    // withdrawals a former run left open.
    QStringList nextStart()
    {
        return p->m.dm->ResolveOpenDeposits() + p->m.dm->ResolveOpenWithdrawals();
    }

    // One drawn operation of `kind` with `fault`; true once it stands.
    bool operate(Kind kind, Drawn fault, std::mt19937 &random)
    {
        const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
        const int i = kind == kPackageDeposit || kind == kPackageWithdrawal ? 1 : (kind == kBillPayment ? between(0, 1) : 0);
        const double amount = 10 * between(1, 8);
        int voided = 0;
        if (kind == kDepositVoid) {
            const QList<int> standing = [&] {
                QList<int> ids;
                QSqlQuery q = p->m.db->query(QStringLiteral("select intID from SaveMoneyBill order by intID"));
                while (q.next())
                    ids << q.value(0).toInt();
                return ids;
            }();
            if (standing.isEmpty())
                return false;
            voided = standing.at(between(0, int(standing.size()) - 1));
        }
        const QString bill = QStringLiteral("XS%1").arg(++bills, 4, 10, QLatin1Char('0'));
        const QString billKey = QStringLiteral("{BILL-%1}.%2").arg(bills).arg(cards[i]);
        const auto act = [&]() -> bool {
            switch (kind) {
            case kDeposit:
            case kPackageDeposit: {
                const MemberCardManage::Outcome o =
                    p->m.form(MemberCardManage::pgDeposit)->DepositClick(numbers[i], QStringLiteral("111"), paid(amount));
                told << o.message;
                if (o.ok)
                    depositKinds.insert(o.billId, kind);
                return o.ok;
            }
            case kWithdrawal:
            case kPackageWithdrawal: {
                const MemberCardManage::Outcome o =
                    p->m.form(MemberCardManage::pgWithdrawal)->WithdrawalClick(numbers[i], QStringLiteral("111"), amount, false);
                told << o.message;
                return o.ok;
            }
            case kDepositVoid: {
                const QString raised = test::raisedText([&] {
                    p->m.dao->RevokeDepositBill(voided, [&](const QList<int> &details) {
                        p->m.accounts->CancelDepositDetails(voided, details);
                    });
                });
                told << raised;
                return raised == QStringLiteral("<nothing raised>");
            }
            case kBillPayment: {
                double part = 0;
                QString cause;
                try {
                    if (p->m.dm->AccountConsume(cards[i], 0, amount, bill, QStringLiteral("{G%1}").arg(bills), false, part, cause,
                                                billKey)
                        > 0) {
                        billPayments[i] += amount;
                        return true;
                    }
                } catch (const std::exception &) {
                    // Its outcome unknown: the bill's repair asks again under its key.
                }
                told << cause;
                return false;
            }
            default:
                return false;
            }
        };

        if (fault == fRestored) {
            QFile::remove(copy);
            EXPECT_GE(p->m.db->exec(QStringLiteral("vacuum into ?"), {copy}), 0);
        }
        bool done = false;
        switch (fault) {
        case fAnswerLost:
            faultFirst(kVerbs[kind], {Act::DropAnswer, 0});
            break;
        case fRequestLost:
            faultFirst(kVerbs[kind], {Act::DropRequest, 0});
            break;
        case fRequestLate:
            faultFirst(kVerbs[kind], {Act::HoldRequest, test::kProcessCallMSec + 700});
            break;
        case fDiskFull:
            p->m.db->exec(QStringLiteral("create trigger full_disk before insert on %1 begin "
                                         "select raise(abort, 'database or disk is full'); end")
                              .arg(QLatin1String(kWrittenAfter[kind])));
            break;
        default:
            p->proxy->setPlan({});
        }
        bool finishedBeforeTheKill = false;
        const int billsBefore = p->m.local(QStringLiteral("select ifnull(max(intID),0) from SaveMoneyBill")).toInt();
        if (fault == fShopKilled) {
            finishedBeforeTheKill = depositKilled(amount, between(0, 1) == 1);
            p->proxy->setPlan({});
        } else {
            done = act();
        }
        if (fault == fDiskFull)
            p->m.db->exec(QStringLiteral("drop trigger full_disk"));
        p->proxy->setPlan({});
        // The retry the shop's message invites: the same operation again,
        // unless it says the booking is kept for the manager ("待处理").
        const bool pending = told.join(QString()).contains(u("待处理"));
        if (!done && fault != fShopKilled && !pending) {
            // A withdrawal whose outcome was left unknown is asked after
            // under its key by the retry, the server answering it: it stands
            // then, whatever the card was read to hold.
            const bool unknownWithdrawal = told.join(QString()).contains(u("取款结果未知"));
            done = act();
            if (unknownWithdrawal)
                EXPECT_TRUE(done) << "the retry of a withdrawal left unknown, told: "
                                  << told.join(QStringLiteral(" / ")).toStdString();
        }
        lastPending = pending;
        if (pending)
            ++tally[kind].pending;
        // The next start: drawn, and always after a killed program or a
        // deposit left for it.
        if (fault == fShopKilled || journalRows() > 0 || between(0, 3) == 0) {
            const bool left = journalRows() > 0;
            const QStringList texts = nextStart();
            told << texts;
            if (fault == fShopKilled && (finishedBeforeTheKill || (texts.isEmpty() && journalRows() == 0))) {
                // The call came back before the kill, which met the program
                // after it wrote its bill or dropped its row itself.
                EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
                done = p->m.local(QStringLiteral("select ifnull(max(intID),0) from SaveMoneyBill")).toInt() > billsBefore;
                if (done)
                    depositKinds.insert(p->m.local(QStringLiteral("select max(intID) from SaveMoneyBill")).toInt(), kind);
            } else if (fault == fShopKilled) {
                EXPECT_EQ(texts.size(), 1) << texts.join(QLatin1Char('\n')).toStdString();
                done = !texts.isEmpty() && texts.first().contains(u("已在服务器上记账"));
                if (done)
                    depositKinds.insert(p->m.local(QStringLiteral("select max(intID) from SaveMoneyBill")).toInt(), kind);
            } else if (left) {
                done = done || (!texts.isEmpty() && texts.first().contains(u("已在服务器上记账")));
            } else {
                EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
            }
        }
        if (fault == fRestored) {
            // What the shop file held of the cards before the copy came back.
            EXPECT_TRUE(QTest::qWaitFor([&] { return p->proxy->idle(); }, 60000));
            const QHash<QString, Record> before = records();
            restoreCopy();
            const QHash<QString, Record> after = records();
            for (auto r = before.cbegin(); r != before.cend(); ++r)
                if (!after.contains(r.key()))
                    restoredAway.insert(r.key(), r.value());
            for (auto r = after.cbegin(); r != after.cend(); ++r)
                if (!before.contains(r.key()))
                    restoredBack.insert(r.key(), r.value());
            // The program starts again on the restored file.
            const QStringList texts = nextStart();
            EXPECT_TRUE(texts.isEmpty()) << texts.join(QLatin1Char('\n')).toStdString();
        }
        if (done && kind == kDepositVoid) {
            const Kind of = depositKinds.value(voided, kDeposit);
            ++tally[of].takenBack;
        }
        return done;
    }

    void runSchedule(quint32 seed, int length = 0)
    {
    std::printf("card door schedule: seed %u (replay it with QUELLIX_CARD_EXPLORE_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const int operations = length > 0 ? length
                           : qEnvironmentVariableIsSet("QUELLIX_CARD_EXPLORE_OPERATIONS")
                               ? qEnvironmentVariableIntValue("QUELLIX_CARD_EXPLORE_OPERATIONS")
                               : 30;
    for (int n = 0; n < operations && !HasFatalFailure(); ++n) {
        // Each kind in turn first, so every kind is met at any size.
        const Kind kind = n < kKinds ? Kind(n) : Kind(between(0, kKinds - 1));
        // The first round meets no fault: each kind shows it books.
        Drawn fault = Drawn(between(0, kFaults - 1));
        if (n < kKinds)
            fault = fNone;
        if (fault == fShopKilled && kind != kDeposit)
            fault = fAnswerLost;
        if (fault == fDiskFull && !kWrittenAfter[kind])
            fault = fRequestLate;
        ++tally[kind].drawn;
        ++faults[fault];
        const bool stood = operate(kind, fault, random);
        if (stood)
            ++tally[kind].booked;
        else if (!lastPending)
            ++tally[kind].refused;
        const QByteArray after = QByteArray(kKindNames[kind]) + " (" + kFaultNames[fault] + ", operation " + QByteArray::number(n)
                                 + "), told: " + told.join(QStringLiteral(" / ")).toUtf8();
        told.clear();
        expectOnce(after.constData());
        if (HasFailure()) {
            std::printf("first failure at %s\n", after.constData());
            break;
        }
    }

    QByteArray line = "card doors of seed " + QByteArray::number(seed) + ":";
    for (int k = 0; k < kKinds; ++k)
        line += QByteArray(" ") + kKindNames[k] + " " + QByteArray::number(tally[k].drawn) + " drawn/" + QByteArray::number(tally[k].booked)
                + " booked/" + QByteArray::number(tally[k].takenBack) + " taken back/" + QByteArray::number(tally[k].refused)
                + " refused/" + QByteArray::number(tally[k].pending) + " left to the manager;";
    line += " faults";
    for (int f = 0; f < kFaults; ++f)
        line += QByteArray(" ") + kFaultNames[f] + " " + QByteArray::number(faults[f]);
    std::printf("%s\n", line.constData());
    std::fflush(stdout);
    for (int k = 0; k < kKinds; ++k)
        EXPECT_GT(tally[k].booked, 0) << kKindNames[k] << " never booked";
    // Every deposit is finished by the program: none is left to the manager.
    EXPECT_EQ(tally[kDeposit].pending + tally[kPackageDeposit].pending, 0);
    }
};

} // namespace

// The card doors' schedule: each card ends with its money what the shop's
// standing records say, whatever each door met.
TEST_F(CardDoorExplorer, EachCardsMoneyIsWhatTheShopsStandingRecordsSayAfterEveryFault)
{
    runSchedule(drawnSeed());
}

// A money-card withdrawal of all that can still be withdrawn once it booked
// (operation 12 of this seed): its answer lost, the same withdrawal again as
// the cashier is told is asked after under its key before the window looks
// at what the card holds now, which its own booking lowered.
TEST_F(CardDoorExplorer, AWithdrawalRetriedAfterItsAnswerWasLostIsCheckedUnderItsKeyFirst)
{
    runSchedule(602680139);
}

// A deposit whose bill the full disk stopped once the server booked: a
// package card's (operation 6 of this seed) and a money card's (operation
// 9 of the next). The same deposit tried again, or the next start, writes
// its bill under its key, the card moved once.
TEST_F(CardDoorExplorer, APackageDepositWhoseBillAFullDiskStoppedGetsItOnce)
{
    runSchedule(2, 10);
}

TEST_F(CardDoorExplorer, AMoneyDepositWhoseBillAFullDiskStoppedGetsItOnce)
{
    runSchedule(3, 10);
}

// The program killed by the schedule above: a money-card deposit whose call
// the proxy holds until the program is gone.
TEST(CardDoorExploreChild, DepositsUntilKilled)
{
    const QStringList given = qEnvironmentVariable(kChildVariable).split(QLatin1Char('|'));
    if (given.size() != 5)
        GTEST_SKIP() << "runs only as the program killed by CardDoorExplorer";
    test::DepositModule m(given.at(0), given.at(1));
    m.svr->SetCallTimeoutMSec(600000);
    m.svr->SetReceiveTimeoutMSec(600000);
    int billId = 0;
    QString message;
    const double amount = given.at(4).toDouble();
    try {
        m.dm->SaveMoneySettle(m.depositCard(given.at(2).toInt(), given.at(3).toInt()), 0, amount, amount, 1, 0, 0, nullptr, QString(),
                              billId, message);
    } catch (const Exception &) {
    }
    ADD_FAILURE() << "the deposit's call came back before the program was killed";
}
