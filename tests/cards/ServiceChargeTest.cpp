#include "ServiceChargeFixture.h"

#include "core/tools/Tvx_StrTools.h"
#include "tests/testmain/TestText.h"

namespace quellix::test {

TEST(ServiceCharges, AMonthsChargesForASetOfCards)
{
    ServiceChargeModule m;
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10, QStringLiteral("13800000001"));
    const qint64 b = m.card(QStringLiteral("S002"), 100, -3);
    const qint64 poor = m.card(QStringLiteral("S003"), 10, -1);
    const qint64 later = m.card(QStringLiteral("S004"), 100, 5);
    m.card(QStringLiteral("S005"), 100, std::nullopt);
    auto run = m.run();
    run->FindDueCards();
    EXPECT_EQ(run->DatedCount(), 4);
    ASSERT_EQ(run->DueCount(), 3);
    QList<int> progress;
    run->Charge(true, ServiceChargeRun::DefaultSMSTemplate(), [&progress](int done, int) { progress << done; });
    EXPECT_EQ(progress, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(run->DueCount(), 0);
    EXPECT_DOUBLE_EQ(m.money(a), 70);
    EXPECT_DOUBLE_EQ(m.money(b), 70);
    EXPECT_DOUBLE_EQ(m.money(poor), 10);
    EXPECT_DOUBLE_EQ(m.money(later), 100);
    // Two charges kept here, with the whole member name; the poor card is a
    // failure on the server and nothing here.
    EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 2);
    EXPECT_EQ(m.local(QStringLiteral("select vhrMemberName || '|' || decMoney || '|' || substr(dtmChargeDate, 1, 10) from"
                                     " Card_ServiceChargeRecord where vhrCardNo='S001'"))
                  .toString(),
              u("张三丰|30.0|") + ServiceChargeModule::baseDate(-10));
    EXPECT_EQ(m.server(QStringLiteral("SELECT count(*) FROM SvrServiceChargeFails WHERE CardID=? AND Status=0"), {poor}).toInt(), 1);
    // The base date moves on by the cycle.
    EXPECT_EQ(m.server(QStringLiteral("SELECT NextDate FROM SvrCardServiceDates WHERE CardID=?"), {a}).toString(),
              QDate::currentDate().addDays(-10).addMonths(1).toString(QStringLiteral("yyyy-MM-dd")));
    // Only the card with a mobile number gets the notice.
    EXPECT_EQ(m.sms, QStringList{u("13800000001|尊敬的 张三丰 您好，您在本店的会员卡 S001 本次从卡金里扣除服务费 30.00 元，欢迎您的再次光临，丽人坊")});
}

TEST(ServiceCharges, ARepeatedRunChargesNothingTwice)
{
    ServiceChargeModule m;
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10);
    auto run = m.run();
    run->FindDueCards();
    const ServiceChargeRun::DueCard first = run->Due().value(0);
    run->Charge(false, QString());
    run->FindDueCards();
    EXPECT_EQ(run->DueCount(), 0);
    // The same card and base date asked again: the same detail, no booking.
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("CardID"), QString::number(a));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("DeductDate"), first.deductDate.toString(QStringLiteral("yyyy-MM-dd")));
    const QDomDocument again = m.svr->CommonRemoteCallSync(QStringLiteral("card_servicecharge_carddeductcharge"), params, false);
    EXPECT_EQ(again.documentElement().attribute(QStringLiteral("DetailID")).toInt(),
              m.local(QStringLiteral("select intDetailID from Card_ServiceChargeRecord")).toInt());
    EXPECT_DOUBLE_EQ(m.money(a), 70);
    EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 1);
}

// The card's account history names a charge in the system's words, under a
// bill that says what it was and when it was due.
TEST(ServiceCharges, TheHistoryNamesTheChargeInTheSystemsWords)
{
    ServiceChargeModule m;
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10);
    auto run = m.run();
    run->FindDueCards();
    run->Charge(false, QString());
    ASSERT_DOUBLE_EQ(m.money(a), 70);
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("AccountID"), QString::number(-(a * 10 + 1)));
    const QDomDocument reply = m.svr->CommonRemoteCallSync(QStringLiteral("card_getaccountdetails"), params, false);
    const QString shown = reply.toString();
    EXPECT_TRUE(shown.contains(u("扣服务费"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u("服务费") + ServiceChargeModule::baseDate(-10).remove(QLatin1Char('-'))))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("ServiceCharge"))) << shown.toStdString();
}

TEST(ServiceCharges, ALocalRecordThatFailedIsCompletedByTheNextRun)
{
    ServiceChargeModule m;
    const qint64 a = m.card(QStringLiteral("S001"), 100, -10);
    auto run = m.run();
    run->FindDueCards();
    m.failLocal = true;
    run->Charge(false, QString());
    // Booked on the server, not kept here, and not tried again in this run.
    EXPECT_EQ(run->DueCount(), 0);
    EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 0);
    EXPECT_EQ(m.logged, QStringList{u("S001 磁盘已满")});
    m.failLocal = false;
    for (int pass = 0; pass < 2; ++pass) {
        run->FindDueCards();
        EXPECT_EQ(run->DueCount(), 0);
        EXPECT_EQ(m.count(QStringLiteral("Card_ServiceChargeRecord")), 1) << pass;
    }
    EXPECT_DOUBLE_EQ(m.money(a), 70);
}

TEST(ServiceCharges, TheSMSTemplateKeepsUnknownNames)
{
    ServiceChargeModule m;
    auto run = m.run();
    ServiceChargeRun::DueCard c;
    c.cardNo = QStringLiteral("S001");
    c.memberName = u("李四");
    c.money = 30;
    struct Case
    {
        const char *in, *out;
    };
    for (const Case &k : {Case{"{Money}元", "30.00元"}, Case{"{moneY}{CardNo}", "{moneY}S001"},
                          Case{"{MemberName},{ShopName}", "李四,丽人坊"}, Case{"{无}x{", "{无}x{"}})
        EXPECT_EQ(run->SMSText(u(k.in), c), u(k.out)) << k.in;
}

// The charge history's days: a charge kept as its day's midnight (as the
// writer keeps it) or as the bare day falls within a range of that day, and
// on no other.
TEST(ServiceCharges, TheHistoryReadsAChargeOfEitherDateFormOnItsDay)
{
    ServiceChargeModule m;
    const QDate day(2026, 12, 16);
    const struct
    {
        QString billDate;
        const char *card;
    } rows[] = {{QStringLiteral("2026-12-15 00:00:00"), "before"}, {QStringLiteral("2026-12-15"), "before"},
                {QStringLiteral("2026-12-16 00:00:00"), "day"},     {QStringLiteral("2026-12-16"), "day"},
                {QStringLiteral("2026-12-17 00:00:00"), "after"},   {QStringLiteral("2026-12-17"), "after"}};
    for (const auto &r : rows)
        m.db->exec(QStringLiteral("insert into Card_ServiceChargeRecord (vhrCardNo, decMoney, dtmBillDate, dtmTime) "
                                  "values (?, 10, ?, ?)"),
                   {QString::fromLatin1(r.card), r.billDate, r.billDate});
    MemTable read;
    ServiceChargeRun::ReadRecords(*m.db, day, day, read);
    QStringList cards;
    for (read.first(); !read.eof(); read.next())
        cards << read.asString(QStringLiteral("vhrCardNo"));
    EXPECT_EQ(cards, (QStringList{QStringLiteral("day"), QStringLiteral("day")}));
}

} // namespace quellix::test
