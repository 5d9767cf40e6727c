// The service-charge run's charge of each card, a failed charge put on the
// member's credit by hand, and the member calls' raw consumption go under
// the key their run made, against quellix-server in a process of its own
// behind a proxy that loses an answer or holds a request until the shop
// gave up on it: tried again, each ends with the money moved once and the
// shop told what stands. Under a key another booking holds, the server
// refuses.
#include "CardOperationsFixture.h"
#include "OverServerProcess.h"
#include "ServiceChargeFixture.h"

#include "cards/ui/ServiceChargeFormServices.h"
#include "cards/ui/Tfm_ServiceChargeDeductFailRecord.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/gui/MessageService.h"
#include "tests/remote/RaisedText.h"

#include <gtest/gtest.h>

using namespace quellix;
using test::u;

namespace {

// Shop 12's service-charge card S001 over quellix-server, holding `money`
// and due today, its member with a credit account.
struct ServiceChargeProcess : test::OverServerProcess<test::ServiceChargeModule>
{
    qint64 card = 0;

    ServiceChargeProcess(double money)
        : OverServerProcess([&](test::ServiceChargeModule &o) {
              o.card(QStringLiteral("S001"), money, 0);
              // The member's credit account, as the operator opens it.
              o.server(QStringLiteral("INSERT OR IGNORE INTO SvrCreditAccounts (MemberID) SELECT MemberID FROM SvrCards"
                                      " WHERE CardNO='S001'"));
          })
    {
        card = m.server(QStringLiteral("SELECT ID FROM SvrCards WHERE CardNO='S001'")).toLongLong();
    }
    int charges() { return m.server(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE CardID=? AND Kind=5"), {card}).toInt(); }
    double owed()
    {
        return m.server(QStringLiteral("SELECT AccountSurplus FROM SvrCreditAccounts WHERE MemberID=(SELECT MemberID FROM SvrCards"
                                       " WHERE ID=?)"),
                        {card})
            .toDouble();
    }
};

} // namespace

// The run's charge of a card whose answer was lost is tried again by the
// run under the same key: the card is charged once and its record written.
TEST(CardDoorKeys, AServiceChargeWhoseAnswerIsLostIsChargedOnceByTheRunsRetry)
{
    for (const test::LostAnswer &lost : test::kLostAnswers) {
        SCOPED_TRACE(lost.name);
        ServiceChargeProcess p(100);
        ASSERT_TRUE(p.proxy);
        p.faultFirst("card_servicecharge_carddeductcharge", lost.fault);
        auto run = p.m.run();
        run->FindDueCards();
        ASSERT_EQ(run->DueCount(), 1);
        run->Charge(false, QString());
        EXPECT_EQ(p.m.pauses, 1);
        p.deliverHeld();
        EXPECT_EQ(p.m.money(p.card), 70);
        EXPECT_EQ(p.charges(), 1);
        EXPECT_EQ(p.m.count(QStringLiteral("Card_ServiceChargeRecord")), 1);
        const QString key = p.m.server(QStringLiteral("SELECT BookingKey FROM SvrAccountDetails WHERE CardID=? AND Kind=5"), {p.card})
                                .toString();
        EXPECT_TRUE(key.endsWith(QStringLiteral(".%1").arg(p.card))) << key.toStdString();
    }
}

// A failed charge put on the member's credit by hand: its answer lost, the
// same action again is answered under its key with what was booked, the
// credit taken once; the old code told the cashier "失败记录不存在".
TEST(CardDoorKeys, AFailedChargePutOnTheCreditByHandIsBookedOnceWhenDoneAgain)
{
    for (const test::LostAnswer &lost : test::kLostAnswers) {
        SCOPED_TRACE(lost.name);
        ServiceChargeProcess p(10);
        ASSERT_TRUE(p.proxy);
        {
            auto run = p.m.run();
            run->FindDueCards();
            run->Charge(false, QString());
        }
        ASSERT_EQ(p.m.server(QStringLiteral("SELECT count(*) FROM SvrServiceChargeFails WHERE Status=0")).toInt(), 1);
        const double before = p.owed();
        ServiceChargeFormServices s;
        s.neighbours = &p.m.neighbours;
        p.m.neighbours.callWaiting = [&](const QString &verb, const QString &args, const QString &, QDomDocument &reply,
                                         QString &errorText) {
            reply = p.m.svr->CommonRemoteCallSync(verb, args, false);
            QString cause;
            if (!Tvx_XMLTools::CheckResult(reply, cause)) {
                errorText = cause;
                return 2;
            }
            return 1;
        };
        Tfm_ServiceChargeDeductFailRecord dlg(s);
        dlg.Load();
        ASSERT_EQ(dlg.RecordCount(), 1);
        p.faultFirst("card_servicecharge_failoperate", lost.fault);
        MessageService::Script script;
        script.answer(MessageService::Answer::Yes).answer(MessageService::Answer::Yes);
        EXPECT_NE(test::raisedText([&] { dlg.Operate(1); }), QStringLiteral("<nothing raised>"));
        EXPECT_EQ(dlg.RecordCount(), 1);
        EXPECT_EQ(test::raisedText([&] { dlg.Operate(1); }), QStringLiteral("<nothing raised>"));
        EXPECT_EQ(dlg.RecordCount(), 0);
        p.deliverHeld();
        EXPECT_DOUBLE_EQ(p.owed(), before - 30);
        EXPECT_EQ(p.m.server(QStringLiteral("SELECT count(*) FROM SvrServiceChargeFails WHERE Status=1")).toInt(), 1);
    }
}

// The member calls' consumption sent again under its key after its answer
// was lost books once; its cancel names the key, and by its id alone it is
// refused.
TEST(CardDoorKeys, ARawConsumptionSentAgainUnderItsKeyBooksOnceAndItsCancelNamesIt)
{
    for (const test::LostAnswer &lost : test::kLostAnswers) {
        SCOPED_TRACE(lost.name);
        int card = 0;
        test::OverServerProcess<test::CardOperations> p(
            [&](test::CardOperations &o) { card = o.card(QStringLiteral("8001"), o.moneyType, 300, 100); });
        ASSERT_TRUE(p.proxy);
        p.faultFirst("Member_AccountConsume", lost.fault);
        const QString key = QStringLiteral("RAW-RUN.1");
        double part = 0;
        QString cause;
        EXPECT_ANY_THROW(p.m.dm->AccountConsume(card, 0, 60, QStringLiteral("XS0001"), QStringLiteral("{G1}"), false, part, cause, key));
        const int id = p.m.dm->AccountConsume(card, 0, 60, QStringLiteral("XS0001"), QStringLiteral("{G1}"), false, part, cause, key);
        ASSERT_GT(id, 0) << cause.toStdString();
        EXPECT_EQ(p.m.money(card), 240);
        const auto cancel = [&](const QString &underKey) {
            try {
                p.m.dm->AccountConsumeCancel(card, id, QStringLiteral("XS0001"), QStringLiteral("{G1}"), underKey);
            } catch (const std::exception &) {
                // A refusal may come as a fault: the money says what stands.
            }
        };
        cancel(QString());
        EXPECT_EQ(p.m.money(card), 240);
        cancel(key);
        p.deliverHeld();
        EXPECT_EQ(p.m.money(card), 300);
        EXPECT_EQ(p.m.server(QStringLiteral("SELECT count(*) FROM SvrCardAccountDetails WHERE CardID=?"), {card}).toInt(), 1);
    }
}
