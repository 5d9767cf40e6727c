// The stand-in server's batch cancel of a voided deposit's account details:
// money details and the member credit it was paid with go back together,
// and one detail that cannot go back refuses the lot.
#include "AccountFixture.h"

#include "core/data/Tvx_XMLTools.h"

using namespace quellix;
using namespace quellix::test;

namespace {

class BatchCancelTest : public AccountTest
{
protected:
    void SetUp() override
    {
        AccountTest::SetUp();
        m = member(text("赵六"), 0, 500);
        c = card(cardType(3), m, 100, 100, 0);
    }
    // The refusal's text, empty when it succeeded.
    QString cancel(const QString &ids)
    {
        QString params;
        Tvx_StrTools::SetParamValue(params, QStringLiteral("DetailIDSet"), ids);
        QString cause = raised([&] {
            const QDomDocument reply = m_remote->svr->CommonRemoteCall(QStringLiteral("card_accountdetailbatchcancel"), params);
            QString refused;
            if (!Tvx_XMLTools::CheckResult(reply, refused))
                throw Exception(refused);
        });
        return cause == QStringLiteral("<nothing raised>") ? QString() : cause;
    }
    qint64 m = 0, c = 0;
};

} // namespace

TEST_F(BatchCancelTest, TheDepositAndItsCreditGoBackTogetherOrNotAtAll)
{
    const int fund = mgr->MoneyAccountFund(int(c), QStringLiteral("D1"), 230, 200);
    double paid = 0;
    const int creditDetail = mgr->MemberCreditConsume(int(m), QStringLiteral("D1"), 200, false, paid);
    ASSERT_GT(fund, 0);
    ASSERT_GT(creditDetail, 0);
    EXPECT_EQ(cardMoney(c), 330);
    EXPECT_EQ(credit(m), -200);
    // An unknown detail among them: nothing moves.
    EXPECT_EQ(cancel(QStringLiteral("%1,-%2,999999").arg(fund).arg(creditDetail)), text("账户明细不存在"));
    EXPECT_EQ(cardMoney(c), 330);
    EXPECT_EQ(credit(m), -200);
    EXPECT_EQ(cancel(QStringLiteral("%1,-%2").arg(fund).arg(creditDetail)), QString());
    EXPECT_EQ(cardMoney(c), 100);
    EXPECT_EQ(credit(m), 0);
    // A second void finds them cancelled.
    EXPECT_EQ(cancel(QString::number(fund)), text("该账户明细已经撤销"));
    EXPECT_EQ(cancel(QString()), text("数据格式有误"));
}

// The shop's credit summary lists each credit and repayment of the period
// with the member, the bill and the two amounts; no bounds list them all.
TEST_F(BatchCancelTest, TheCreditSummaryListsEveryOperationOfThePeriod)
{
    double paid = 0;
    mgr->MemberCreditConsume(int(m), QStringLiteral("CZ1"), 120, false, paid);
    m_remote->svr->MemberCredit_AccountBackMoney(int(m), 50, QStringLiteral("HK1"));
    const auto rows = [&](const QString &start, const QString &end, int kind) {
        QString args;
        Tvx_StrTools::SetParamValue(args, QStringLiteral("STime"), start);
        Tvx_StrTools::SetParamValue(args, QStringLiteral("ETime"), end);
        Tvx_StrTools::SetParamValue(args, QStringLiteral("OptKind"), QString::number(kind));
        const QString reply = m_remote->svr->MemberCredit_ShopTimeRangeOptTotal(args);
        const QDomDocument doc = Tvx_XMLTools::ParseXml(reply);
        MemTable t;
        const QDomElement set = doc.documentElement().firstChildElement(QStringLiteral("Sheet")).firstChildElement(QStringLiteral("RecordSet"));
        Tvx_XMLTools::DefineFieldsFromXml(set, t);
        Tvx_XMLTools::LoadDataSetFromXml(set, t);
        QStringList out;
        for (int r = 0; r < t.rowCount(); ++r) {
            const MemRow row(t, r);
            out << row.asString(QStringLiteral("vhrBillCode")) + QLatin1Char(':') + row.asString(QStringLiteral("decOutMoney"))
                       + QLatin1Char('/') + row.asString(QStringLiteral("decInMoney"));
        }
        return out;
    };
    EXPECT_EQ(rows(QString(), QString(), 0), (QStringList{QStringLiteral("CZ1:120/0"), QStringLiteral("HK1:0/50")}));
    EXPECT_EQ(rows(QString(), QString(), 2), QStringList{QStringLiteral("HK1:0/50")});
    EXPECT_EQ(rows(QStringLiteral("2000-01-01 00:00:00"), QStringLiteral("2000-01-02 00:00:00"), 0), QStringList());
}
