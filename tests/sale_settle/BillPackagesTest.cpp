// The packages a settled bill buys go to the card under a key its settling
// run wrote with the settled mark. Whatever happens to the call (its answer
// late or lost, the program gone before it wrote the answer down, the shop's
// disk full after the server booked), the next start or the bill's void ends
// with the package booked once or not at all, and a void whose own answer
// was lost is finished by doing it again.
#include "SettleFixture.h"
#include "tests/testmain/SanitizerBuild.h"

#include <string>

namespace quellix::test {
namespace {

constexpr int kPackageCallTimeoutMSec = kSanitized ? 3000 : 1000;
constexpr double kBoughtPackage = 50;

class BillPackages : public SettleTest
{
protected:
    void SetUp() override
    {
        SettleTest::SetUp();
        useTimeouts();
        // The bill also buys a package of 50 on the card's money.
        const int entry = m_db->scalar(QStringLiteral("select min(intID) from Sale_BillEntry where intBillID=?"), {billId}).toInt();
        insert(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney,"
                              " decFundMoney) values (?, 2, 0, 0, ?, ?)"),
               {entry, kBoughtPackage, kBoughtPackage});
    }
    void useTimeouts()
    {
        m_remote->svr->SetCallTimeoutMSec(kPackageCallTimeoutMSec);
        m_remote->svr->SetReceiveTimeoutMSec(kPackageCallTimeoutMSec);
    }
    static ScriptedAnswer lost(bool late)
    {
        return late ? ScriptedAnswer::late(kPackageCallTimeoutMSec * 4, 1) : ScriptedAnswer::httpError(502, 1);
    }
    SaleSettlement::Outcome settle()
    {
        graph->mixedPayment(int(card), 60, 40);
        SaleSettlement::BillRef bill = ref();
        bill.fundPackages = true;
        return graph->settlement->Settle(bill, graph->apply());
    }
    // The program started again over the same shop: its repair runs.
    QStringList nextStart()
    {
        graph.reset();
        graph = std::make_unique<SettleGraph>(*m_db, *m_remote->svr);
        useTimeouts();
        return graph->settlement->RepairInterrupted();
    }
    QString packagesKey()
    {
        return m_db->scalar(QStringLiteral("select ifnull(max(vhrBookingKey),'') from Sale_PackageInnerItems")).toString();
    }
    // The package's bookings standing on the server under the bill's key.
    int standing()
    {
        return svrScalar(QStringLiteral("SELECT count(*) FROM SvrAccountDetails WHERE BookingKey LIKE ? AND Cancelled=0"),
                         {packagesKey() + QStringLiteral(".%")})
            .toInt();
    }
    int writtenBack()
    {
        return count(QStringLiteral("Sale_PackageInnerItems"), QStringLiteral("ifnull(intAccountDetailID,0)>0"));
    }
    // Settled, the card charged 60 with its 10 points and credited the
    // package once, which the shop has written back.
    void expectPackageOnce(const QList<double> &before)
    {
        EXPECT_TRUE(settled());
        EXPECT_EQ(cardOnServer(), (QList<double>{before[0] - 60 + kBoughtPackage, before[1] + 10}));
        EXPECT_EQ(standing(), 1);
        EXPECT_EQ(writtenBack(), 1);
        EXPECT_EQ(count(QStringLiteral("Card_AccountOperateResultDetails"), QStringLiteral("intBillID=? and intType=2"), {billId}), 1);
        EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);
    }
};

struct PackageFault
{
    const char *name;
    const char *fault;   // "late", "dropped", "diskfull"
    bool voidAfter;      // the cashier voids the bill, as the window offers
};

class BillPackageFault : public BillPackages, public ::testing::WithParamInterface<PackageFault>
{
};

TEST_P(BillPackageFault, EndsWithThePackageBookedOnceOrTakenBack)
{
    const QList<double> before = cardOnServer();
    const QString fault = QString::fromLatin1(GetParam().fault);
    if (fault == QLatin1String("diskfull"))
        m_db->exec(QStringLiteral("create trigger full_disk before insert on Card_AccountOperateResultDetails"
                                  " begin select raise(abort, 'database or disk is full'); end"));
    else
        server().script(QStringLiteral("CommonRemoteCall/card_accountsfund_2"), lost(fault == QLatin1String("late")));
    const SaleSettlement::Outcome outcome = settle();
    server().clearScripts();
    m_db->exec(QStringLiteral("drop trigger if exists full_disk"));
    ASSERT_TRUE(outcome.settled);
    EXPECT_FALSE(outcome.packagesFailure.isEmpty());
    EXPECT_TRUE(outcome.packagesFailure.contains(fault == QLatin1String("diskfull") ? u("已在服务端充值") : u("结果未知")))
        << outcome.packagesFailure.toStdString();
    EXPECT_FALSE(packagesKey().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Card_AccountRepairRecords")), 0);

    if (GetParam().voidAfter) {
        // The void finds what the key holds and takes it back, naming it.
        graph->settlement->VoidBill(ref(), graph->apply());
        expectVoided(before, productAmount(1) - 0);
        EXPECT_EQ(standing(), 0);
        EXPECT_TRUE(nextStart().isEmpty());
        EXPECT_EQ(cardOnServer(), before);
        return;
    }
    // The program is gone (or simply starts again): its next start sends
    // the packages again under the key and writes back the first booking.
    const QStringList texts = nextStart();
    ASSERT_EQ(texts.size(), 1) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.first().contains(u("已在服务器上充值，本机已补记"))) << texts.first().toStdString();
    expectPackageOnce(before);
    EXPECT_TRUE(nextStart().isEmpty());
    // Sent again by hand, nothing more is booked.
    graph->accounts->FundBillPackages(billId);
    expectPackageOnce(before);
    // And the void takes it back once.
    graph->settlement->VoidBill(ref(), graph->apply());
    EXPECT_EQ(cardOnServer(), before);
    EXPECT_EQ(standing(), 0);
}

const PackageFault kPackageFaults[] = {
    {"LateAnswer", "late", false},
    {"DroppedRequest", "dropped", false},
    {"FullDiskAfterTheServerBooked", "diskfull", false},
    {"LateAnswerThenVoid", "late", true},
    {"DroppedRequestThenVoid", "dropped", true},
    {"FullDiskThenVoid", "diskfull", true},
};

INSTANTIATE_TEST_SUITE_P(Faults, BillPackageFault, ::testing::ValuesIn(kPackageFaults),
                         [](const auto &info) { return std::string(info.param.name); });

// The void's own take-back whose answer was lost: the void stays undone
// and said so; done again, the server's "cancelled already" for the key's
// booking counts as taken back, and the card is charged nothing.
TEST_F(BillPackages, AVoidWhoseTakeBackAnswerWasLostIsFinishedByDoingItAgain)
{
    const QList<double> before = cardOnServer();
    const double inStock = productAmount(1);
    ASSERT_TRUE(settle().packagesFailure.isEmpty());
    expectPackageOnce(before);
    server().script(QStringLiteral("CommonRemoteCall/card_billpackageblankout"), lost(true));
    const QString first = raisedText([&] { graph->settlement->VoidBill(ref(), graph->apply()); });
    server().clearScripts();
    EXPECT_TRUE(first.contains(u("撤销该单充的套餐时出现错误"))) << first.toStdString();
    EXPECT_TRUE(settled());
    graph->settlement->VoidBill(ref(), graph->apply());
    expectVoided(before, inStock);
    EXPECT_EQ(standing(), 0);
}

// The key is the settling run's, written with the settled mark: a bill
// settled with its packages left to the old style gets none, and the
// packages' key is no key of the bill's card payments.
TEST_F(BillPackages, TheKeyIsTheSettlingRunsAndWrittenWithTheSettledMark)
{
    graph->mixedPayment(int(card), 60, 40);
    ASSERT_TRUE(graph->settlement->Settle(ref(), graph->apply()).settled);
    EXPECT_TRUE(packagesKey().isEmpty());
    graph->settlement->VoidBill(ref(), graph->apply());

    billId = saleBill(QStringLiteral("000002"));
    const int entry = m_db->scalar(QStringLiteral("select min(intID) from Sale_BillEntry where intBillID=?"), {billId}).toInt();
    insert(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID, intType, intItemID, decAmount, decMoney,"
                          " decFundMoney) values (?, 2, 0, 0, ?, ?)"),
           {entry, kBoughtPackage, kBoughtPackage});
    ASSERT_TRUE(settle().packagesFailure.isEmpty());
    const QString key = m_db->scalar(QStringLiteral("select vhrBookingKey from Sale_PackageInnerItems where intSaleEntryID=?"),
                                     {entry})
                            .toString();
    ASSERT_TRUE(key.endsWith(QStringLiteral(".0"))) << key.toStdString();
    const QString runKey = key.chopped(2);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"),
                    QStringLiteral("intBillID=? and vhrBookingKey like ?"), {billId, runKey + QStringLiteral(".%")}),
              1);
    EXPECT_EQ(count(QStringLiteral("Sale_BillPayDetails"), QStringLiteral("intBillID=? and vhrBookingKey=?"), {billId, key}), 0);
}

} // namespace
} // namespace quellix::test
