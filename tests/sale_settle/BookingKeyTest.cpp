// A card booking of a settlement is known by the key its run made, never by
// its bill code, amount, shop or detail id: one account on two shop files
// numbers its bills alike, and a chain server restored from an older copy
// hands its detail ids out again. The server keeps each booking's key,
// answers a batch sent again under its key with what it booked, and refuses
// a cancel whose key is not the booking's. An older data file of the
// server keeps its bookings without a key.
#include "SettleFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "server/CardLedger.h"
#include "server/MemberServiceData.h"
#include "server/ServerStore.h"

#include <QScopeGuard>
#include <functional>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

namespace quellix::test {
namespace {

class BookingKeys : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, true);
    }
    // The card's money bookings on the server, by id: the key and whether
    // it was cancelled.
    QString keyOf(qint64 detail)
    {
        return svrScalar(QStringLiteral("SELECT ifnull(BookingKey, '') FROM SvrAccountDetails WHERE ID=?"), {detail}).toString();
    }
    bool cancelledOnServer(qint64 detail)
    {
        return svrScalar(QStringLiteral("SELECT Cancelled FROM SvrAccountDetails WHERE ID=?"), {detail}).toInt() != 0;
    }
    int storedDetail(int bill)
    {
        return m_db->scalar(QStringLiteral("select ifnull(intCardDetailID,0) from Sale_BillPayDetails where intBillID=? and intPayMode=?"),
                            {bill, int(pmMoneyCard)})
            .toInt();
    }
    // The cancel the void sends for a money-card booking.
    static QString cancelLine(qint64 detail, const QString &key)
    {
        QString line;
        Tvx_StrTools::SetParamValue(line, QStringLiteral("Mode"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("PayMode"), QString::number(pmMoneyCard));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("CardDetailID"), QString::number(detail));
        if (!key.isEmpty())
            Tvx_StrTools::SetParamValue(line, QStringLiteral("BookingKey"), key);
        return line;
    }
    // One money-card payment of 60 as the pay frame lists it for the batch.
    QStringList moneyItems(const QString &key = QString())
    {
        QString line;
        Tvx_StrTools::SetParamValue(line, QStringLiteral("ID"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("Mode"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("PayMode"), QString::number(pmMoneyCard));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("CardID"), QString::number(card));
        Tvx_StrTools::SetParamValue(line, QStringLiteral("PayMoney"), QStringLiteral("60"));
        if (!key.isEmpty())
            Tvx_StrTools::SetParamValue(line, QStringLiteral("BookingKey"), key);
        return {line};
    }
    // The server's data file copied whole, as its operator backs it up,
    // and put back later in place of what the server holds then.
    void backUpServer(const QString &to)
    {
        serverExec(server().store(), QStringLiteral("VACUUM INTO ?"), {to});
    }
    // Bookings line by line, bill 000002 saved beside 000001, and the
    // server's file backed up before either is settled: answers bill 000002.
    int secondBillOverABackedUpServer(const QString &backup)
    {
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr);
        const int second = saleBill(QStringLiteral("000002"));
        backUpServer(backup);
        return second;
    }
    void restoreServer(const QString &from)
    {
        server().store().withDatabase([&](const QSqlDatabase &db) {
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QStringLiteral("ATTACH DATABASE '%1' AS backup").arg(from)));
            QStringList tables;
            QSqlQuery list(db);
            EXPECT_TRUE(list.exec(QStringLiteral("SELECT name FROM backup.sqlite_master WHERE type='table'")));
            while (list.next())
                tables << list.value(0).toString();
            EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            for (const QString &t : tables) {
                EXPECT_TRUE(q.exec(QStringLiteral("DELETE FROM main.\"%1\"").arg(t))) << t.toStdString();
                EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM backup.\"%1\"").arg(t)))
                    << t.toStdString();
            }
            EXPECT_TRUE(q.exec(QStringLiteral("COMMIT")));
            EXPECT_TRUE(q.exec(QStringLiteral("DETACH DATABASE backup")));
            return 0;
        });
    }
};

// A shop file copied to a new PC while the old one still runs: both settle
// bill 000001 of the same card. The new PC's batch is lost before the
// server sees it; taking its settlement back must leave the old PC's
// booking, which has the same bill code, amount and shop, standing.
TEST_F(BookingKeys, OneShopFilesLostBatchNeverCancelsTheOtherFilesBooking)
{
    QTemporaryDir copyDir;
    const QString copy = copyDir.path() + QStringLiteral("/QuellixDB.db");
    m_db->exec(QStringLiteral("vacuum into ?"), {copy});
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);

    // The old PC, on the copy, settles its bill 000001.
    DbConnection &oldPc = DbConnection::forCurrentThread(DbSettings{copy, 5000});
    const auto dropOldPc = qScopeGuard([&] { DbConnection::dropForCurrentThread(copy); });
    auto other = std::make_unique<SettleGraph>(oldPc, *m_remote->svr, true);
    const auto dropGraph = qScopeGuard([&] { other.reset(); });
    other->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(other->settlement->SettleCore(ref(), other->apply()));
    const int oldPcDetail =
        oldPc.scalar(QStringLiteral("select intCardDetailID from Sale_BillPayDetails where intBillID=? and intPayMode=?"),
                     {billId, int(pmMoneyCard)})
            .toInt();
    ASSERT_GT(oldPcDetail, 0);
    EXPECT_FALSE(keyOf(oldPcDetail).isEmpty());

    // The new PC's batch is lost on the way; its settlement is taken back
    // at once and again at the next start.
    server().script(QStringLiteral("CommonRemoteCall/card_batchpay"), ScriptedAnswer::httpError(502, 1));
    graph->mixedPayment(int(card), 60, 40);
    const QString message = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(message.startsWith(u("结算失败"))) << message.toStdString();
    server().clearScripts();
    graph->settlement->RepairInterrupted();

    EXPECT_FALSE(cancelledOnServer(oldPcDetail));
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    EXPECT_TRUE(other->sale->IsBillAccounted(billId));
    EXPECT_FALSE(settled());
    EXPECT_DOUBLE_EQ(productAmount(1), inStock);
}

// The chain's server restored from a copy taken before bill 000001 was
// settled gives bill 000002's booking the id bill 000001's had. Voiding
// bill 000001 then must not give bill 000002's money back. The card earns
// no points here: points are booked by a verb of their own.
TEST_F(BookingKeys, AVoidOnAServerRestoredFromAnOlderCopyLeavesAnotherBillsBooking)
{
    const int second = saleBill(QStringLiteral("000002"));
    QTemporaryDir backupDir;
    const QString backup = backupDir.path() + QStringLiteral("/server-backup.db");
    backUpServer(backup);
    const QList<double> before = cardOnServer();

    graph->mixedPayment(int(card), 60, 40);
    graph->boundCard = 0;
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const int first = storedDetail(billId);
    ASSERT_GT(first, 0);

    restoreServer(backup);
    EXPECT_EQ(cardOnServer(), before);
    graph->mixedPayment(int(card), 60, 40);
    graph->boundCard = 0;
    ASSERT_TRUE(graph->settlement->SettleCore(ref(second), graph->apply()));
    ASSERT_EQ(storedDetail(second), first) << "the restored server hands the detail id out again";

    // The void finds nothing of its own on the server: the bill is voided
    // here, and the administrator is told to check the lost booking.
    graph->settlement->VoidBill(ref(), graph->apply());
    EXPECT_TRUE(graph->sale->IsBillBackOut(billId));
    EXPECT_FALSE(cancelledOnServer(first));
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1]}));
    EXPECT_TRUE(settled(second));
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 1);
}

// A batch sent again under the key it was sent with (its answer was lost on
// the way) books nothing more: it is answered with the first booking.
TEST_F(BookingKeys, ABatchSentAgainUnderItsKeyBooksOnce)
{
    const QList<double> before = cardOnServer();
    QStringList first = moneyItems(QStringLiteral("RUNKEY-A.1.0"));
    QStringList again = first;
    {
        Tdm_AccountMgr::BatchKey key(*graph->accounts, QStringLiteral("RUNKEY-A.1"));
        graph->accounts->BatchPay(false, ref().billCode, QString(), false, 0, first);
        graph->accounts->BatchPay(false, ref().billCode, QString(), false, 0, again);
    }
    const QString detail = Tvx_StrTools::GetParamValue(first.first(), QStringLiteral("DetailID"));
    EXPECT_EQ(Tvx_StrTools::GetParamValue(again.first(), QStringLiteral("DetailID")), detail);
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1]}));
    EXPECT_EQ(keyOf(detail.toLongLong()), QStringLiteral("RUNKEY-A.1.0"));
    // The account history lists the booking with its key.
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Data/>"));
    graph->accounts->GetAccountDetails(-int(card) * 10 - Tdm_AccountMgr::Money, doc);
    EXPECT_TRUE(doc.toString().contains(QStringLiteral("RUNKEY-A.1.0"))) << doc.toString().toStdString();

    // Another batch under a key the server holds for a booking is refused
    // and books nothing.
    QStringList clash = moneyItems(QStringLiteral("RUNKEY-A.1.0"));
    {
        Tdm_AccountMgr::BatchKey key(*graph->accounts, QStringLiteral("RUNKEY-B.1"));
        const QString refused = raisedText([&] { graph->accounts->BatchPay(false, ref().billCode, QString(), false, 0, clash); });
        EXPECT_TRUE(refused.contains(u("记账标识已被其他记账使用"))) << refused.toStdString();
    }
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1]}));
}

// A cancel naming another key than the booking's, or none for a keyed one,
// is refused in the server's words and takes nothing back; the booking's
// own key cancels it.
TEST_F(BookingKeys, ACancelWhoseKeyIsNotTheBookingsIsRefused)
{
    const QList<double> before = cardOnServer();
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const int detail = storedDetail(billId);
    const QString key =
        m_db->scalar(QStringLiteral("select vhrBookingKey from Sale_BillPayDetails where intCardDetailID=?"), {detail}).toString();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(keyOf(detail), key);
    for (const QString &wrong : {QString(), key + QStringLiteral("x"), QStringLiteral("0123456789abcdef.1.0")}) {
        const QString refused = raisedText([&] { graph->accounts->BatchPayCancel({cancelLine(detail, wrong)}); });
        EXPECT_TRUE(refused.contains(u("账户明细不是本单的记账，不能撤销"))) << refused.toStdString();
        EXPECT_FALSE(cancelledOnServer(detail)) << wrong.toStdString();
    }
    EXPECT_EQ(cardOnServer()[0], before[0] - 60);
    graph->accounts->BatchPayCancel({cancelLine(detail, key)});
    EXPECT_TRUE(cancelledOnServer(detail));
    EXPECT_EQ(cardOnServer()[0], before[0]);
    // Cancelled now: under its key that is said, under another the key is
    // refused (a booking of another bill that went back is no sign this
    // cancel was done).
    EXPECT_TRUE(raisedText([&] { graph->accounts->BatchPayCancel({cancelLine(detail, key)}); }).contains(u("已经撤销")));
    EXPECT_TRUE(raisedText([&] { graph->accounts->BatchPayCancel({cancelLine(detail, key + QStringLiteral("x"))}); })
                    .contains(u("账户明细不是本单的记账，不能撤销")));
}

// A settlement of an earlier version, cut short after its batch landed
// without a key (an older workstation sends none), is still taken back by
// the next start: the shop's own booking of the bill's code and amount.
// A keyed booking of another run beside it is left alone.
TEST_F(BookingKeys, AKeylessBookingOfAnEarlierVersionIsStillTakenBack)
{
    const QList<double> before = cardOnServer();
    // Another run's keyed booking of the same code and amount.
    QStringList keyed = moneyItems(QStringLiteral("OTHERRUN.1.0"));
    {
        Tdm_AccountMgr::BatchKey key(*graph->accounts, QStringLiteral("OTHERRUN.1"));
        graph->accounts->BatchPay(false, ref().billCode, QString(), false, 0, keyed);
    }
    const qint64 keyedDetail = Tvx_StrTools::GetParamValue(keyed.first(), QStringLiteral("DetailID")).toLongLong();
    QStringList items = moneyItems();
    {
        SaleSettleJournal journal(m_file);
        const qint64 run = journal.open(SaleSettleJournal::Settle, billId, ref().billCode, ref().billGuid,
                                        settleNow().date(), QString(), settleNow());
        SaleSettleJournal::Booking b;
        b.kind = 5; // an item of a batch
        b.payMode = pmMoneyCard;
        b.card = int(card);
        b.accountCate = Tdm_AccountMgr::Money;
        b.money = 60;
        b.items = items.first();
        // As an earlier version journals it: the item carries no key.
        journal.intent(run, b);
    }
    graph->accounts->BatchPay(false, ref().billCode, QString(), false, 0, items);
    const qint64 keyless = Tvx_StrTools::GetParamValue(items.first(), QStringLiteral("DetailID")).toLongLong();
    EXPECT_TRUE(keyOf(keyless).isEmpty());
    EXPECT_EQ(cardOnServer()[0], before[0] - 120);

    graph->settlement->RepairInterrupted();
    EXPECT_TRUE(cancelledOnServer(keyless));
    EXPECT_FALSE(cancelledOnServer(keyedDetail));
    EXPECT_EQ(cardOnServer()[0], before[0] - 60);
    EXPECT_EQ(journalRows(), 0);
}

// A bill this version settled under its keys, voided by an earlier version:
// that version plans and sends its cancels without a key, the server
// refuses each, and its run is left in the journal. The next start takes
// each booking back under the key the bill's stored rows keep, and voids
// the bill only then; while the server cannot be asked the bill stays
// settled and its money charged.
TEST_F(BookingKeys, AnEarlierVersionsRefusedVoidIsFinishedOnlyOnceItsKeyedBookingsGoBack)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    ASSERT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    {
        SaleSettleJournal journal(m_file);
        const qint64 run =
            journal.open(SaleSettleJournal::Void, billId, ref().billCode, ref().billGuid, settleNow().date(), QString(), settleNow());
        QList<SaleSettleJournal::Booking> plan;
        for (const BillMultiPay::StoredCancel &c : graph->pay->StoredCancels(billId)) {
            SaleSettleJournal::Booking b;
            b.action = SaleSettleJournal::Cancel;
            b.kind = c.earned ? 4 : c.payMode == pmPoints ? 2 : 1;
            b.payMode = c.payMode;
            b.card = c.card;
            b.accountCate = c.earned || c.payMode == pmPoints ? Tdm_AccountMgr::Points : Tdm_AccountMgr::Money;
            b.money = c.amount;
            b.detailId = c.detailId;
            // As the earlier version plans it: no key.
            b.items = c.batchItem;
            Tvx_StrTools::SetParamValue(b.items, QStringLiteral("BookingKey"), QString());
            if (!c.batchItem.isEmpty()) {
                const QString refused = raisedText([&] { graph->accounts->BatchPayCancel({b.items}); });
                EXPECT_TRUE(refused.contains(u("账户明细不是本单的记账，不能撤销"))) << refused.toStdString();
            } else {
                ASSERT_TRUE(c.earned);
                EXPECT_FALSE(raisedText([&] { graph->accounts->AddCentCancel(c.detailId, ref().billCode); }).isEmpty());
            }
            plan << b;
        }
        ASSERT_GE(plan.size(), 2);
        journal.plan(run, plan);
    }
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));

    // The server answers no cancel: the bill stays settled, nothing is
    // handed to the administrator, the run stays.
    server().script(QStringLiteral("CommonRemoteCall/card_batchpaycancel"), ScriptedAnswer::fault(u("服务器忙"), 0));
    server().script(QStringLiteral("CardCent_AddCentCancel"), ScriptedAnswer::fault(u("服务器忙"), 0));
    const QStringList first = graph->settlement->RepairInterrupted();
    server().clearScripts();
    EXPECT_TRUE(settled()) << first.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(graph->sale->IsBillBackOut(billId));
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);

    // Answered: both go back under their keys, and the bill is voided.
    const QStringList second = graph->settlement->RepairInterrupted();
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0) << second.join(QLatin1Char('|')).toStdString();
    expectVoided(before, inStock);
}

// A money-card payment and points booked one at a time carry the key as a
// batch's bookings do: sent again under it (the answer was lost on the
// way) they book nothing more and are answered with the first booking;
// the account history lists them with it; a request of points under a
// key held by points taken the other way books nothing.
TEST_F(BookingKeys, ASingleBookingSentAgainUnderItsKeyBooksOnce)
{
    Tdm_RemoteSvr &svr = *m_remote->svr;
    const QList<double> before = cardOnServer();
    double subFund = 0, again = 0;
    const int paid = svr.Member_AccountConsume(int(card), 60, 0, ref().billCode, false, subFund, QStringLiteral("RUNKEY-S.1"));
    EXPECT_EQ(svr.Member_AccountConsume(int(card), 60, 0, ref().billCode, false, again, QStringLiteral("RUNKEY-S.1")), paid);
    EXPECT_DOUBLE_EQ(again, subFund);
    const int earned = svr.CardCent_GenerateAddCentDetail(int(card), 10, ref().billCode, QStringLiteral("RUNKEY-S.2"));
    EXPECT_EQ(svr.CardCent_GenerateAddCentDetail(int(card), 10, ref().billCode, QStringLiteral("RUNKEY-S.2")), earned);
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrCardAccountDetails WHERE ID=?"), {paid}).toString(),
              QStringLiteral("RUNKEY-S.1"));
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrCentDetails WHERE ID=?"), {earned}).toString(),
              QStringLiteral("RUNKEY-S.2"));
    for (const int cate : {int(Tdm_AccountMgr::Money), int(Tdm_AccountMgr::Points)}) {
        QDomDocument doc;
        doc.setContent(QStringLiteral("<Data/>"));
        graph->accounts->GetAccountDetails(-int(card) * 10 - cate, doc);
        EXPECT_TRUE(doc.toString().contains(cate == Tdm_AccountMgr::Money ? QStringLiteral("RUNKEY-S.1") : QStringLiteral("RUNKEY-S.2")))
            << doc.toString().toStdString();
    }
    EXPECT_TRUE(raisedText([&] { svr.CardCent_GenerateDescCentDetail(int(card), 10, ref().billCode, QStringLiteral("RUNKEY-S.2")); })
                    .contains(u("记账标识已被其他记账使用")));
    // Without a key every request books, as an older workstation's did.
    svr.Member_AccountConsume(int(card), 5, 0, ref().billCode, false, subFund);
    svr.Member_AccountConsume(int(card), 5, 0, ref().billCode, false, subFund);
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 70, before[1] + 10}));
}

// A cancel of a payment or of points booked one at a time names the
// booking's key: on a chain server restored from an older copy the detail
// id of one bill's booking is handed out again to another's, and the first
// bill's void must leave the second's booking standing. Its own key
// cancels it; a booking made without a key is cancelled without one.
TEST_F(BookingKeys, ASingleCancelWhoseKeyIsNotTheBookingsIsRefused)
{
    Tdm_RemoteSvr &svr = *m_remote->svr;
    QTemporaryDir backupDir;
    const QString backup = backupDir.path() + QStringLiteral("/server-backup.db");
    backUpServer(backup);
    const QList<double> before = cardOnServer();
    double subFund = 0;
    const int firstPaid = svr.Member_AccountConsume(int(card), 60, 0, QStringLiteral("000001"), false, subFund,
                                                    QStringLiteral("FIRST.1"));
    const int firstEarned = svr.CardCent_GenerateAddCentDetail(int(card), 10, QStringLiteral("000001"), QStringLiteral("FIRST.2"));
    restoreServer(backup);
    const int paid = svr.Member_AccountConsume(int(card), 60, 0, QStringLiteral("000002"), false, subFund,
                                               QStringLiteral("SECOND.1"));
    const int earned = svr.CardCent_GenerateAddCentDetail(int(card), 10, QStringLiteral("000002"), QStringLiteral("SECOND.2"));
    ASSERT_EQ(paid, firstPaid) << "the restored server hands the detail id out again";
    ASSERT_EQ(earned, firstEarned);

    struct Case
    {
        const char *what;
        std::function<void(const QString &)> cancel;
        const char *key;
    };
    const Case cases[] = {
        {"payment", [&](const QString &k) { svr.Member_AccountConsumeCancel(paid, k); }, "SECOND.1"},
        {"points", [&](const QString &k) { svr.CardCent_AddCentCancel(earned, k); }, "SECOND.2"},
    };
    for (const Case &c : cases) {
        for (const QString &wrong : {QString(), QStringLiteral("FIRST.1"), QStringLiteral("FIRST.2")}) {
            const QString refused = raisedText([&] { c.cancel(wrong); });
            EXPECT_TRUE(refused.contains(u("账户明细不是本单的记账，不能撤销"))) << c.what << " " << refused.toStdString();
        }
    }
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    for (const Case &c : cases)
        c.cancel(QString::fromLatin1(c.key));
    EXPECT_EQ(cardOnServer(), before);
    for (const Case &c : cases)
        EXPECT_TRUE(raisedText([&] { c.cancel(QString::fromLatin1(c.key)); }).contains(u("已经撤销"))) << c.what;

    const int keyless = svr.Member_AccountConsume(int(card), 5, 0, QStringLiteral("000003"), false, subFund);
    svr.Member_AccountConsumeCancel(keyless);
    EXPECT_EQ(cardOnServer(), before);
}

// The shop's card accounts send a single booking under the key set for it
// and name that key in its cancel; a booking sent again under it books
// nothing more, and a cancel without it is refused.
TEST_F(BookingKeys, TheAccountsSendASingleBookingsKeyAndNameItInItsCancel)
{
    Tdm_AccountMgr &accounts = *graph->accounts;
    const QList<double> before = cardOnServer();
    double fund = 0;
    int paid = 0, again = 0, earned = 0;
    {
        Tdm_AccountMgr::BookingKey key(accounts, QStringLiteral("RUNKEY-M.1"));
        paid = accounts.CardAccountConsume(int(card), 0, 60, ref().billCode, false, fund);
        again = accounts.CardAccountConsume(int(card), 0, 60, ref().billCode, false, fund);
    }
    {
        Tdm_AccountMgr::BookingKey key(accounts, QStringLiteral("RUNKEY-M.2"));
        earned = accounts.AddCentDetail(int(card), 10, ref().billCode, false);
    }
    EXPECT_EQ(again, paid);
    EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60, before[1] + 10}));
    EXPECT_TRUE(raisedText([&] { accounts.CardAccountConsumeCancel(paid, ref().billCode); })
                    .contains(u("账户明细不是本单的记账，不能撤销")));
    EXPECT_TRUE(raisedText([&] { accounts.AddCentCancel(earned, ref().billCode); })
                    .contains(u("账户明细不是本单的记账，不能撤销")));
    accounts.CardAccountConsumeCancel(paid, ref().billCode, QStringLiteral("RUNKEY-M.1"));
    accounts.AddCentCancel(earned, ref().billCode, QStringLiteral("RUNKEY-M.2"));
    EXPECT_EQ(cardOnServer(), before);
    // Outside the guard nothing carries the key.
    const int keyless = accounts.CardAccountConsume(int(card), 0, 5, ref().billCode, false, fund);
    EXPECT_TRUE(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrCardAccountDetails WHERE ID=?"), {keyless}).isNull());
    accounts.CardAccountConsumeCancel(keyless, ref().billCode);
    EXPECT_EQ(cardOnServer(), before);
}

// A settlement booking line by line (a money-card payment, and the points
// the bill earns, each by its own verb) sends each under its run's key and
// keeps the keys on the bill's pay rows. On a chain server restored from a
// copy taken before bill 000001 was settled, bill 000002's payment and
// points get the detail ids bill 000001's had: voiding bill 000001 must
// leave bill 000002's money and points standing.
TEST_F(BookingKeys, AVoidOfLineBookingsOnARestoredServerLeavesAnotherBillsPaymentAndPoints)
{
    QTemporaryDir backupDir;
    const QString backup = backupDir.path() + QStringLiteral("/server-backup.db");
    const int second = secondBillOverABackedUpServer(backup);
    const QList<double> before = cardOnServer();

    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const auto row = [&](int bill, const char *column) {
        return m_db->scalar(QStringLiteral("select %1 from Sale_BillPayDetails where intBillID=? and intPayMode=?")
                                .arg(QLatin1String(column)),
                            {bill, int(pmMoneyCard)});
    };
    const int paid = row(billId, "intCardDetailID").toInt();
    const int earned = row(billId, "intAddCentDetailID").toInt();
    ASSERT_GT(paid, 0);
    ASSERT_GT(earned, 0);
    const QString key = row(billId, "vhrBookingKey").toString();
    ASSERT_FALSE(key.isEmpty());
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrCardAccountDetails WHERE ID=?"), {paid}).toString(), key);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT BookingKey FROM SvrCentDetails WHERE ID=?"), {earned}).toString(),
              row(billId, "vhrAddCentBookingKey").toString());

    restoreServer(backup);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(second), graph->apply()));
    ASSERT_EQ(row(second, "intCardDetailID").toInt(), paid) << "the restored server hands the detail id out again";
    ASSERT_EQ(row(second, "intAddCentDetailID").toInt(), earned);
    const QList<double> secondBooked = cardOnServer();
    EXPECT_EQ(secondBooked[0], before[0] - 60);

    const QString voided = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    EXPECT_EQ(cardOnServer(), secondBooked) << voided.toStdString();
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT Cancelled FROM SvrCardAccountDetails WHERE ID=?"), {paid}).toInt(), 0);
    EXPECT_EQ(svrScalar(QStringLiteral("SELECT Cancelled FROM SvrCentDetails WHERE ID=?"), {earned}).toInt(), 0);
    EXPECT_TRUE(settled(second));
}

// A settlement whose bookings could not be taken back (the stock failed,
// the cancels were lost) is left for the repair. The chain server is then
// restored from a copy taken before it, and hands the same detail ids to
// bill 000002's payment and points. The repair finds the run's keyed
// bookings nowhere on the server: nothing of them stands, the run ends, and
// bill 000002's bookings stand untouched.
TEST_F(BookingKeys, ARunWhoseBookingsARestoredServerNoLongerHoldsEndsAndTakesNoOtherBillsBooking)
{
    QTemporaryDir backupDir;
    const QString backup = backupDir.path() + QStringLiteral("/server-backup.db");
    const int second = secondBillOverABackedUpServer(backup);
    const QList<double> before = cardOnServer();

    graph->stock->failBooking = true;
    server().script(QStringLiteral("Member_AccountConsumeCancel"), ScriptedAnswer::fault(QStringLiteral("服务器忙"), 0));
    server().script(QStringLiteral("CardCent_AddCentCancel"), ScriptedAnswer::fault(QStringLiteral("服务器忙"), 0));
    graph->mixedPayment(int(card), 60, 40);
    const QString failed = raisedText([&] { graph->settlement->SettleCore(ref(), graph->apply()); });
    EXPECT_TRUE(failed.contains(u("稍后将再次撤销"))) << failed.toStdString();
    ASSERT_GT(journalRows(), 0);
    server().clearScripts();
    graph->stock->failBooking = false;

    restoreServer(backup);
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(second), graph->apply()));
    const QList<double> secondBooked = cardOnServer();
    EXPECT_EQ(secondBooked, (QList<double>{before[0] - 60, before[1] + 10}));

    const QStringList repaired = graph->settlement->RepairInterrupted();
    EXPECT_EQ(journalRows(), 0) << repaired.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cardOnServer(), secondBooked);
    EXPECT_TRUE(settled(second));
    EXPECT_FALSE(settled());
}

// A bill is known to the server by its GUID: each booking a settlement
// run makes carries it with the run's key. Another run's booking of a bill
// whose bookings stand (a shop file restored from a backup settles the bill
// again) is refused by every verb that books, whatever way the GUID is
// spelled; the run's own further bookings are not; once the first run's
// bookings are taken back the bill may be settled again.
TEST_F(BookingKeys, EveryVerbRefusesAnotherRunsBookingOfABillWhoseBookingsStand)
{
    Tdm_RemoteSvr &svr = *m_remote->svr;
    openMemberCredit();
    if (HasFatalFailure())
        return;
    const QString guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    // The same GUID as another copy of the program may spell it.
    const QString spelled = QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    struct Verb
    {
        const char *name;
        // Books 10 under the key and bill; the booking's id, or raises.
        std::function<int(const QString &key, const QString &bill)> book;
        std::function<void(int id, const QString &key)> cancel;
    };
    double out = 0;
    const std::vector<Verb> verbs{
        {"card money",
         [&](const QString &key, const QString &bill) {
             return svr.Member_AccountConsume(int(card), 10, 0, ref().billCode, false, out, key, bill);
         },
         [&](int id, const QString &key) { svr.Member_AccountConsumeCancel(id, key); }},
        {"points earned",
         [&](const QString &key, const QString &bill) {
             return svr.CardCent_GenerateAddCentDetail(int(card), 10, ref().billCode, key, bill);
         },
         [&](int id, const QString &key) { svr.CardCent_AddCentCancel(id, key); }},
        {"points paid",
         [&](const QString &key, const QString &bill) {
             return svr.CardCent_GenerateDescCentDetail(int(card), 10, ref().billCode, key, bill);
         },
         [&](int id, const QString &key) { svr.CardCent_DescCentCancel(id, key); }},
        {"member credit",
         [&](const QString &key, const QString &bill) {
             return svr.MemberCredit_GenerateConsumeDetail(int(member), 10, ref().billCode, false, out, key, bill);
         },
         [&](int id, const QString &key) { svr.MemberCredit_ConsumeCancel(id, key); }},
        {"batch",
         [&](const QString &key, const QString &bill) {
             QStringList items = moneyItems(key + QStringLiteral(".0"));
             Tdm_AccountMgr::BatchKey keyed(*graph->accounts, key, bill);
             graph->accounts->BatchPay(false, ref().billCode, QStringLiteral("ignored"), false, 0, items);
             return Tvx_StrTools::GetParamValue(items[0], QStringLiteral("DetailID")).toInt();
         },
         [&](int id, const QString &key) { graph->accounts->BatchPayCancel({cancelLine(id, key + QStringLiteral(".0"))}); }},
    };
    const QString settledBefore = u("该账单已经结算过，不能重复结算");
    for (const Verb &first : verbs) {
        for (const Verb &second : verbs) {
            SCOPED_TRACE(std::string(first.name) + " then " + second.name);
            const QList<double> before = cardOnServer();
            const QString runA = QUuid::createUuid().toString(QUuid::Id128), runB = QUuid::createUuid().toString(QUuid::Id128);
            const int a1 = first.book(runA + QStringLiteral(".1"), guid);
            ASSERT_GT(a1, 0);
            // The run's own next booking of the bill.
            const int a2 = second.book(runA + QStringLiteral(".2"), spelled);
            ASSERT_GT(a2, 0);
            // Another run of the same bill, under either spelling.
            for (const QString &bill : {guid, spelled})
                EXPECT_EQ(raisedText([&] { second.book(runB + QStringLiteral(".1"), bill); }).contains(settledBefore), true);
            // Another bill is booked as ever.
            const int other = second.book(runB + QStringLiteral(".3"), QStringLiteral("{another-bill}"));
            EXPECT_GT(other, 0);
            second.cancel(other, runB + QStringLiteral(".3"));
            first.cancel(a1, runA + QStringLiteral(".1"));
            second.cancel(a2, runA + QStringLiteral(".2"));
            EXPECT_EQ(cardOnServer(), before);
            // Taken back: the bill is settled again by a new run.
            const int b1 = second.book(runB + QStringLiteral(".4"), guid);
            EXPECT_GT(b1, 0);
            second.cancel(b1, runB + QStringLiteral(".4"));
            EXPECT_EQ(cardOnServer(), before);
        }
    }
}

// A data file of the server from before bookings carried keys: its
// bookings get none (never one made up), stay apart from any key, and the
// keys' uniqueness holds for the bookings made from now on.
TEST(BookingKeysOfAnOlderServerFile, KeepTheirBookingsWithoutAKey)
{
    QTemporaryDir dir;
    ServerStore store(dir.path());
    store.withDatabase([](const QSqlDatabase &db) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE SvrAccountDetails (ID INTEGER PRIMARY KEY AUTOINCREMENT, CardID INTEGER,"
                                          " AccountID INTEGER DEFAULT 0, AccountCate INTEGER, Kind INTEGER, Money REAL DEFAULT 0,"
                                          " Fund REAL DEFAULT 0, Times REAL DEFAULT 0, BillCode TEXT, GUID TEXT DEFAULT '',"
                                          " Cancelled INTEGER DEFAULT 0, CreateTime TEXT, ShopUser TEXT DEFAULT '')")));
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(q.exec(QStringLiteral("INSERT INTO SvrAccountDetails (CardID, AccountCate, Kind, Money, BillCode)"
                                              " VALUES (1, 1, 2, -60, '000001')")));
        MemberServiceData::ensureTables(db);
        CardLedger::ensureTables(db);
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE BookingKey IS NULL")));
        EXPECT_TRUE(q.next() && q.value(0).toInt() == 2);
        EXPECT_TRUE(q.exec(QStringLiteral("UPDATE SvrAccountDetails SET BookingKey='K.1.0' WHERE ID=1")));
        EXPECT_FALSE(q.exec(QStringLiteral("UPDATE SvrAccountDetails SET BookingKey='K.1.0' WHERE ID=2")));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT count(*) FROM pragma_table_info('SvrCreditDetails') WHERE name='BookingKey'")));
        EXPECT_TRUE(q.next() && q.value(0).toInt() == 1);
        return 0;
    });
}

} // namespace
} // namespace quellix::test
