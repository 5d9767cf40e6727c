// A shop file restored from its backup (or copied to another PC) numbers
// and names its bills as the file it was copied from: a bill the server
// already booked is settled again from it under the same GUID. The card is
// charged once, whatever the shop's double-pay setting.
#include "SettleFixture.h"

#include <QScopeGuard>
#include <QTemporaryDir>

namespace quellix::test {
namespace {

// How the shop books a bill's card side: in one batch, as the cashier
// sends it, or line by line; and whether the shop checks double payments
// itself (the server checks a batch whatever it says).
struct RestoredCase
{
    bool batched;
    bool clientAffirms;
};

class RestoredShopFile : public SettleTest, public ::testing::WithParamInterface<RestoredCase>
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr, GetParam().batched);
        graph->accounts->SetClientAffirm(GetParam().clientAffirms);
        asTheCashier(*graph);
    }
    // The cashier's batch names the bill by its GUID (the graph's own
    // hooks give each batch a GUID of its own).
    void asTheCashier(SettleGraph &g)
    {
        if (!GetParam().batched)
            return;
        const QString guid = ref().billGuid;
        g.lineByLine->batchCardPay = [&g, guid](bool trial, QStringList &items) {
            g.accounts->BatchPay(trial, g.pay->CurrentBillCode(), guid, false, 0, items);
        };
    }
};

TEST_P(RestoredShopFile, SettlesABillTheServerBookedOnce)
{
    // The backup, taken as the program copies a live shop file, before the
    // bill was settled.
    QTemporaryDir backupDir;
    const QString backup = backupDir.path() + QStringLiteral("/QuellixDB.db");
    m_db->exec(QStringLiteral("vacuum into ?"), {backup});
    const QList<double> before = cardOnServer();
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->SettleCore(ref(), graph->apply()));
    const QList<double> settledCard = cardOnServer();
    EXPECT_EQ(settledCard, (QList<double>{before[0] - 60, before[1] + 10}));

    // The restored file on its workstation settles the same bill again.
    // Its modules reach the file through the thread's own connection to it.
    DbConnection &restored = DbConnection::forCurrentThread(DbSettings{backup, 5000});
    const auto dropRestored = qScopeGuard([&] { DbConnection::dropForCurrentThread(backup); });
    auto other = std::make_unique<SettleGraph>(restored, *m_remote->svr, GetParam().batched);
    const auto dropGraph = qScopeGuard([&] { other.reset(); });
    other->accounts->SetClientAffirm(GetParam().clientAffirms);
    asTheCashier(*other);
    other->mixedPayment(int(card), 60, 40);
    const QString refused = raisedText([&] { other->settlement->SettleCore(ref(), other->apply()); });
    EXPECT_TRUE(refused.contains(u("该账单已经结算过，不能重复结算"))) << refused.toStdString();
    EXPECT_EQ(cardOnServer(), settledCard);
    EXPECT_FALSE(other->sale->IsBillAccounted(billId));
    EXPECT_TRUE(settled());
}

INSTANTIATE_TEST_SUITE_P(Bookings, RestoredShopFile,
                         ::testing::Values(RestoredCase{true, true}, RestoredCase{true, false}, RestoredCase{false, true},
                                           RestoredCase{false, false}),
                         [](const auto &info) {
                             return std::string(info.param.batched ? "Batch" : "LineByLine")
                                    + (info.param.clientAffirms ? "ClientAffirms" : "ServerChecks");
                         });

} // namespace
} // namespace quellix::test
