// Settles one bill (60 from money card <card>, 40 in cash) against the
// stand-in server at <url> and kills itself (SIGKILL, nothing cleaned up) at
// the named step, as a power cut or a killed program would stop it:
//   book1  right after the first card booking came back,
//   book2  right after the second,
//   mark     while the bill is being marked settled (the transaction open),
//   listing  when the upload listing takes the database lock,
//   queued   after the upload was listed, while its recalculation is queued,
//   settled  at the settlement's last log line, after the commit,
//   inflight half a second into the first booking's call (the server is
//            told to answer it late).
// The void steps settle the bill first, then void it and die:
//   void-cancel1   right after the first cancel came back,
//   void-cancel2   right after the second,
//   void-inflight  half a second into the first cancel's call (answered late),
//   void-local     when the local back-out takes the database lock,
//   void-done      when it lets the lock go, after its commit.
// With a sixth argument "batch" the card's money goes in the batch verbs,
// and these steps stop the batch:
//   batch-unsent    after the batch was journaled, before it is sent,
//   batch-inflight  half a second into its call (the server is told to
//                   book at once and answer late),
//   batch-answered  after its answer was read, before it is journaled.
// A step "random:<ms>" dies that many milliseconds into the settlement,
// wherever it then is.
// Steps that end by themselves, as a workstation's cashier or start-up:
//   plain   settles and says "settled", or "refused: " and the text raised,
//   void    voids the bill (settled before) and says "voided", or
//           "refused: " and the text raised,
//   repair  runs the start-up repair and says "repaired: " and each text it
//           gives, then "repair done"; with "stay", each line "repair" on
//           its input runs the repair again.
// It says "ready" once it is logged in. After the step, "batch" books in
// the batch verbs, "timeout=<ms>" sets the server calls' time-out (8 s
// without it), "stay" keeps the program (and its log-in) running after
// "plain", "void" or "repair" until its input is closed, so that a request
// it gave up on can still reach the server, and "late=<s>" sets how long a
// booking request without an answer is watched. "shop=2" works as the
// chain's second shop (its own web account and shop number), "earlier" as a
// workstation of an earlier version whose runs carry no owner, and
// "unknownwait=<s>" sets how long a run without a live owner's mark is left
// alone (0: not at all, as a start with every other workstation closed).
// The step "merge" merges the bill "child=<id>" into <bill> and says
// "merged", "not merged" or "refused: " and the text raised. "prompt=<ms>"
// begins a settlement as the cashier does (its payment made for the bill's
// lines and merged bills of that moment), says "in the pay window" and stays
// that long in the pay window and its prompts before the settlement is
// sent; "promptend=<file>" stays there until the file is made. "pay=<parts>" pays
// the bill by parts joined with "+" instead of 60 from the card and 40 in
// cash: "m<card>:<money>" from a money card, "p<card>:<money>" in points of
// a card, "c:<money>" in cash, "k<member>:<money>" on a member's credit
// account, "o<card>:<uses>" uses of a count card, "s<card>/<account>:<uses>"
// uses of a card's time item (alone or in a package) by the count-settle
// pay mode (batched bills only); <card> is bound to the bill.
//   sale_settle_helper <database> <url> <card> <bill> <step> [batch] [timeout=<ms>] [stay] [late=<s>]
//                      [shop=2] [earlier] [unknownwait=<s>] [child=<id>] [prompt=<ms>] [promptend=<file>]
//                      [pay=<parts>]
#include "SettleGraph.h"

#include "sale/SaleSettleJournal.h"
#include "sale/SaleUnionBills.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <string>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>
#include <cstring>

using namespace quellix;
using namespace quellix::test;

namespace {

[[noreturn]] void die()
{
    ::kill(::getpid(), SIGKILL);
    std::abort();
}

} // namespace

int main(int argc, char **argv)
{
    const char *usage = "usage: sale_settle_helper <database> <url> <card> <bill> <step> [batch] [timeout=<ms>] [stay] [late=<s>]"
                        " [shop=2] [earlier] [unknownwait=<s>] [child=<id>] [prompt=<ms>] [promptend=<file>] [pay=<parts>]\n";
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(usage, stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    if (argc < 6 || argc > 17) {
        std::fputs(usage, stderr);
        return 2;
    }
    // Each line is read by the test as it comes.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool batched = false, stay = false;
    int callTimeout = 8000;
    int lateWindow = -1;
    bool secondShop = false, earlier = false;
    int unknownWait = -1, child = 0, promptMSec = -1;
    QString promptEnd;
    QList<SettleGraph::PayPart> payParts;
    for (int i = 6; i < argc; ++i) {
        const QByteArray option(argv[i]);
        if (option == "batch")
            batched = true;
        else if (option.startsWith("timeout="))
            callTimeout = option.mid(8).toInt();
        else if (option == "stay")
            stay = true;
        else if (option.startsWith("late="))
            lateWindow = option.mid(5).toInt();
        else if (option == "shop=2")
            secondShop = true;
        else if (option == "earlier")
            earlier = true;
        else if (option.startsWith("unknownwait="))
            unknownWait = option.mid(12).toInt();
        else if (option.startsWith("child="))
            child = option.mid(6).toInt();
        else if (option.startsWith("prompt="))
            promptMSec = option.mid(7).toInt();
        else if (option.startsWith("promptend="))
            promptEnd = QString::fromLocal8Bit(option.mid(10));
        else if (option.startsWith("pay="))
            for (const QByteArray &part : option.mid(4).split('+')) {
                // <kind><card or member>[/<account>]:<money or uses>
                const QList<QByteArray> fields = part.mid(1).split(':');
                const QList<QByteArray> owner = fields.value(0).split('/');
                SettleGraph::PayPart p;
                switch (part.isEmpty() ? 'c' : part.at(0)) {
                case 'm':
                    p.payMode = pmMoneyCard;
                    break;
                case 'p':
                    p.payMode = pmPoints;
                    break;
                case 'k':
                    p.payMode = pmMemberCredit;
                    break;
                case 'o':
                    p.payMode = pmOldCountCard;
                    break;
                case 's':
                    p.payMode = pmCountSettle;
                    break;
                default:
                    p.payMode = pmCash;
                }
                p.card = owner.value(0).toInt();
                p.account = owner.value(1).toInt();
                p.amount = fields.value(1).toDouble();
                payParts << p;
            }
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int card = QByteArray(argv[3]).toInt();
    const int billId = QByteArray(argv[4]).toInt();
    const QByteArray step(argv[5]);

    Tdm_RemoteSvr remote;
    remote.SetThreadStartPauseMSec(0);
    remote.SetConnectTimeoutMSec(3000);
    remote.SetReceiveTimeoutMSec(5000);
    remote.SetShutdownWaitMSec(300);
    remote.SetAutoUpdateSvrURL(false);
    remote.SetWebAccount(secondShop ? QStringLiteral("shop2") : QStringLiteral("shop1"), QStringLiteral("密码pw"));
    remote.SetVersionNumber(QStringLiteral("1.0.0.1234"));
    remote.SetCanSelfStopWait(false);
    remote.SetCallTimeoutMSec(callTimeout);
    if (callTimeout < 5000)
        remote.SetReceiveTimeoutMSec(callTimeout);
    remote.Start(secondShop ? QStringLiteral("13") : QStringLiteral("12"), 10, 60, QString(), QString::fromLocal8Bit(argv[2]), QString(), QString(), QString(), 1234);
    remote.SetHeartbeatIntervalMSec(20);
    if (!QTest::qWaitFor([&] { return remote.MainSvrCanAccess(); }, 30000)) {
        std::fprintf(stderr, "the stand-in server cannot be reached\n");
        return 3;
    }
    remote.SetHeartbeatIntervalMSec(60000);
    // Logged in from the start, as a workstation is: its first booking is
    // then the booking itself, not a refusal that logs in and sends again.
    try {
        remote.Login(Tdm_RemoteSvr::MainServer);
    } catch (const Exception &e) {
        std::fprintf(stderr, "cannot log in: %s\n", e.message().toUtf8().constData());
        return 3;
    }
    std::printf("ready\n");
    const auto stayUntilInputCloses = [stay] {
        char input[64];
        while (stay && ::read(0, input, sizeof input) > 0) {
        }
    };

    DbConnection &db = DbConnection::forCurrentThread(DbSettings{file, 5000});
    SettleGraph graph(db, remote, batched);
    if (secondShop)
        graph.saleHost.shopId = 13;
    if (lateWindow >= 0)
        graph.settlement->SetLateBookingWindow(lateWindow);
    if (unknownWait >= 0)
        graph.settlement->SetUnknownOwnerWait(unknownWait);
    // An earlier version wrote its runs without an owner: this program's
    // owner is taken off its runs as soon as they are written.
    std::atomic<bool> stopUnowning{false};
    std::thread unowning;
    if (earlier) {
        const QString own = SaleSettleJournal(file).ownName();
        const QString journalFile = QFileInfo(file).absoluteDir().filePath(QStringLiteral("SaleSettleJournal.db"));
        unowning = std::thread([&stopUnowning, own, journalFile] {
            std::unique_ptr<DbConnection> journal;
            while (!stopUnowning) {
                try {
                    if (!journal && QFileInfo::exists(journalFile)) {
                        journal = std::make_unique<DbConnection>(DbSettings{journalFile, 5000}, QStringLiteral("earlier-version"));
                        journal->open();
                    }
                    if (journal)
                        journal->exec(QStringLiteral("update SettleJournal set vhrOwner='' where vhrOwner=?"), {own});
                } catch (const std::exception &) {
                    // Not made yet, or busy: looked at again in a moment.
                    journal.reset();
                }
                // The earlier version's pace: the mark is blanked every few
                // milliseconds for as long as this run lasts, not awaited.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    const auto joinUnowning = qScopeGuard([&] {
        stopUnowning = true;
        if (unowning.joinable())
            unowning.join();
    });
    if (step == "merge") {
        try {
            const bool merged = graph.sale->MakeUnionBills()->SaveUnionSet(billId, {}, {child});
            std::printf(merged ? "merged\n" : "not merged\n");
        } catch (const Exception &e) {
            std::printf("refused: %s\n", e.message().toUtf8().constData());
        }
        stayUntilInputCloses();
        return 0;
    }
    if (step == "repair") {
        // A line "repair" on its input runs it again, as the program's
        // timer does every few minutes of its running.
        std::string input;
        for (;;) {
            for (const QString &text : graph.settlement->RepairInterrupted())
                std::printf("repaired: %s\n", text.toUtf8().constData());
            std::printf("repair done\n");
            if (!stay)
                return 0;
            char chunk[64];
            bool again = false;
            while (!again) {
                const ssize_t n = ::read(0, chunk, sizeof chunk);
                if (n <= 0)
                    return 0;
                input.append(chunk, size_t(n));
                for (std::size_t end; !again && (end = input.find('\n')) != std::string::npos;) {
                    again = input.compare(0, end, "repair") == 0;
                    input.erase(0, end + 1);
                }
            }
        }
    }
    try {
        if (payParts.isEmpty())
            graph.mixedPayment(card, 60, 40);
        else
            graph.plannedPayment(card, payParts, billId);
    } catch (const Exception &e) {
        std::printf("refused: %s\n", e.message().toUtf8().constData());
        stayUntilInputCloses();
        return 0;
    }
    const bool voiding = step.startsWith("void-");
    // The kill comes after the journaling hooks have seen the booking come
    // back, as the real cut would: between two statements of this process.
    int booked = 0;
    const int killAfter = step == "book1" ? 1 : step == "book2" ? 2 : 0;
    const auto counted = [&](int id) {
        if (id > 0 && ++booked == killAfter)
            die();
        return id;
    };
    const auto dieSoon = [] {
        std::thread([] {
            // The cut's moment, not a wait for a state: half a second into
            // the call, which the server is told to answer late.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            die();
        }).detach();
    };
    // Around the journaled bookings, as the cut comes between two
    // statements of the settlement.
    ICardBookings &journaled = *graph.pay->CardBookings();
    test::FakeCardBookings steps(&journaled);
    steps.payByMoneyCard = [&](bool trial, int c, double m, double &real) {
        if (!trial && step == "inflight")
            dieSoon();
        return trial ? journaled.PayByMoneyCard(trial, c, m, real) : counted(journaled.PayByMoneyCard(trial, c, m, real));
    };
    steps.addPayPoints = [&](bool trial, int mode, int c, double m, double real, double &p) {
        return trial ? journaled.AddPayPoints(trial, mode, c, m, real, p)
                     : counted(journaled.AddPayPoints(trial, mode, c, m, real, p));
    };
    graph.pay->SetCardBookings(&steps);
    if (step == "batch-unsent")
        graph.OnBatchSend = die;
    if (step == "batch-inflight")
        graph.OnBatchSend = dieSoon;
    if (step == "batch-answered")
        graph.OnBatchAnswered = die;
    if (step == "mark")
        graph.OnSaleClock = die;
    if (step == "queued")
        graph.OnRecalc = die;
    if (step == "listing")
        graph.OnLockLog = [](const QString &line) {
            if (line.contains(QStringLiteral("准备账单数据上传")))
                die();
        };
    if (step == "settled")
        graph.OnSettleLog = [](const QString &line) {
            if (line == QStringLiteral("收银结算=9B"))
                die();
        };

    QSqlQuery q = db.query(QStringLiteral("select vhrBillCode, uGUID from Sale_Bill where intID=?"), {billId});
    q.next();
    SaleSettlement::BillRef ref{billId, q.value(0).toString(), q.value(1).toString(), settleNow().date(), false};
    q = QSqlQuery();
    if (promptMSec >= 0 || !promptEnd.isEmpty()) {
        // The cashier's settlement begins: the payment is made for the lines
        // and merged bills the bill has now, and the cashier stays in the
        // pay window and its prompts for the drawn moment, or until the
        // file `promptend` is made.
        ref.content = graph.settlement->BillContent(billId);
        std::printf("in the pay window\n");
        if (promptMSec > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(promptMSec));
        if (!promptEnd.isEmpty() && !QTest::qWaitFor([&] { return QFileInfo::exists(promptEnd); }, 120000)) {
            std::fprintf(stderr, "the cashier was never let out of the pay window\n");
            return 5;
        }
    }
    if (step.startsWith("random:")) {
        const int after = step.mid(7).toInt();
        std::thread([after] {
            // The moment the parent drew for the cut, not a wait for a state.
            std::this_thread::sleep_for(std::chrono::milliseconds(after));
            die();
        }).detach();
    }
    if (step == "void") {
        try {
            graph.settlement->VoidBill(ref, graph.apply());
            std::printf("voided\n");
        } catch (const Exception &e) {
            std::printf("refused: %s\n", e.message().toUtf8().constData());
        }
        stayUntilInputCloses();
        return 0;
    }
    if (!voiding) {
        try {
            const bool settled = graph.settlement->SettleCore(ref, graph.apply());
            std::printf(settled ? "settled\n" : "not settled\n");
        } catch (const Exception &e) {
            std::printf("refused: %s\n", e.message().toUtf8().constData());
        }
        stayUntilInputCloses();
        return 0;
    }
    if (!graph.settlement->SettleCore(ref, graph.apply()))
        return 4;
    int cancels = 0;
    const int cancelKill = step == "void-cancel1" ? 1 : step == "void-cancel2" ? 2 : 0;
    const auto cancelled = [&] {
        if (++cancels == cancelKill)
            die();
    };
    steps.undoCardPay = [&](int mode, int detail, double m, int times) {
        if (step == "void-inflight")
            dieSoon();
        journaled.UndoCardPay(mode, detail, m, times, steps.undoKey);
        cancelled();
    };
    steps.undoPayPoints = [&](int detail, double p) {
        journaled.UndoPayPoints(detail, p, steps.undoKey);
        cancelled();
    };
    bool backingOut = false;
    graph.OnLockLog = [&](const QString &line) {
        if (!line.contains(QStringLiteral("前台收银 保存结算明细设置账单已结")))
            return;
        if (step == "void-local")
            die();
        if (step == "void-done" && backingOut)
            die();
        backingOut = true;
    };
    graph.settlement->VoidBill(ref, graph.apply());
    std::printf("voided\n");
    return 0;
}
