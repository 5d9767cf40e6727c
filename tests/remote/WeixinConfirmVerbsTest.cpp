// The stand-in's answers to the cashier's QR confirmations: a money ticket
// is used once only, a temporary card's replacement is recorded.
#include "CallFixture.h"
#include "tests/testmain/TestText.h"

#include "core/tools/Tvx_StrTools.h"

namespace quellix::test {

namespace {

// Reads the list as name, value, name, value; a trailing name without a value is dropped by the
// loop's bound.
QString weixinParams(const QStringList &pairs)
{
    QString params;
    for (int i = 0; i + 1 < pairs.size(); i += 2)
        Tvx_StrTools::SetParamValue(params, pairs.at(i), pairs.at(i + 1));
    return params;
}

// Folds a reply into one comparable string: "ok" when the root's Succeed is "true" in any letter
// case, otherwise the root's Cause.
QString weixinOutcome(const QDomDocument &reply)
{
    const QDomElement root = reply.documentElement();
    return root.attribute(QStringLiteral("Succeed")).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
        ? QStringLiteral("ok")
        : root.attribute(QStringLiteral("Cause"));
}

} // namespace

TEST(WeixinConfirmVerbs, TicketUsedOnceTemporaryCardRecorded)
{
    CallModule m;
    const QString ticket = weixinParams({QStringLiteral("TicketShopID"), QStringLiteral("12"), QStringLiteral("MoneyTicketID"),
                                         QStringLiteral("9")});
    struct Step
    {
        QString verb, params, outcome;
    };
    // The steps share one module, so their order matters. The second repeats shop 12, ticket 9 and
    // must be refused; the third keeps ticket 9 but names shop 13 and passes, so a ticket counts
    // as used per shop and number together. The fourth leaves the number out.
    const Step steps[] = {
        {QStringLiteral("weixin_moneyticketconfirm"), ticket, QStringLiteral("ok")},
        {QStringLiteral("weixin_moneyticketconfirm"), ticket, u("该电子优惠券已被使用")},
        {QStringLiteral("weixin_moneyticketconfirm"),
         weixinParams({QStringLiteral("TicketShopID"), QStringLiteral("13"), QStringLiteral("MoneyTicketID"), QStringLiteral("9")}),
         QStringLiteral("ok")},
        {QStringLiteral("weixin_moneyticketconfirm"), weixinParams({QStringLiteral("TicketShopID"), QStringLiteral("12")}),
         u("参数MoneyTicketID有误")},
        {QStringLiteral("weixin_tempmembercardconfirm"),
         weixinParams({QStringLiteral("TempCardID"), QStringLiteral("77"), QStringLiteral("CardID"), QStringLiteral("501")}),
         QStringLiteral("ok")},
    };
    // EXPECT rather than ASSERT lets the later steps run after a mismatch.
    for (const Step &s : steps)
        EXPECT_EQ(weixinOutcome(m.svr->CommonRemoteCallSync(s.verb, s.params, false)), s.outcome) << s.verb.toStdString();
}

} // namespace quellix::test
