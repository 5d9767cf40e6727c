// The notices after a settlement: who is told, by SMS and by WeChat, what
// the WeChat message says, and how the SMS goes by the send mode.
#include "core/common/ISMSClient.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "sale/SaleNotices.h"
#include "tests/testmain/TestText.h"

#include <gtest/gtest.h>

namespace quellix::test {
namespace {

// Keeps each accepted send as one string, category|mobiles|content, with the mobiles joined by
// commas, so a test can compare a whole send at once. The starting values describe a usable
// account: logged in, status 1, no failure.
class RecordingSMS : public ISMSClient
{
public:
    bool LoggedIn() override { return loggedIn; }
    void RefreshAccountStatus() override { ++refreshed; }
    int AccountStatus() override { return status; }
    void SendSMS(const QString &category, const QStringList &mobiles, double &charged, int &sent,
                 const QString &content) override
    {
        // Throws before anything is recorded, so a failed send adds nothing to sends and leaves
        // charged and sent as the caller had them.
        if (!failure.isEmpty())
            throw Exception(failure);
        sends << category + QLatin1Char('|') + mobiles.join(QLatin1Char(',')) + QLatin1Char('|') + content;
        // One unit is charged and one message reported for each number in the list.
        charged = mobiles.size();
        sent = int(mobiles.size());
    }
    bool loggedIn = true;
    int refreshed = 0;
    int status = 1;
    QString failure;
    QStringList sends;
};

// A test sets the fields, calls notices, then reads the lists. Each list keeps the order of the
// calls, so it also shows how often something was called.
class Notices : public ::testing::Test
{
protected:
    // The notices' sources and dialogs answer from the fixture's fields and
    // keep what they are given.
    struct Links : SaleNotices::ISources, SaleNotices::IDialogs
    {
        Notices &t;
        explicit Links(Notices &t) : t(t) {}
        void PostWeixinMessage(int kind, int id, const QString &content) override
        {
            // Kept as kind/id, so kind 1 for member 9 reads 1/9. The content is kept for the last
            // message only.
            t.posts << QStringLiteral("%1/%2").arg(kind).arg(id);
            t.weixin = content;
        }
        SaleNotices::SettleSMS BuildSettleSMS(const SaleNotices::SMSInput &input) override
        {
            // An empty telephone still adds an entry, so built is non-empty whenever the text was
            // asked for, even if no SMS can follow.
            t.built << input.telephone;
            return t.figures;
        }
        SaleNotices::PaySummary GetBillPaySummary(int) override { return t.summary; }
        QString MakeMsgCateParam(int category) override { return QStringLiteral("Cate=%1").arg(category); }
        void AddNotifySMSCount(int card, int n) override { t.counted << QStringLiteral("%1x%2").arg(card).arg(n); }
        // Fixed, so that the message's Time can be compared as text.
        QDateTime Now() override { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); }
        QString ShopName() override { return u("一号店"); }
        bool Ask(const QString &question) override
        {
            t.asked << question;
            return t.answer;
        }
        bool EditSMS(QStringList &, QString &text, const QString &hint) override
        {
            // The editor's hint goes into the same list as the questions, so asked.last() reads
            // either one. The text is replaced only on confirming.
            t.asked << hint;
            if (t.edited)
                text = u("改过的短信");
            return t.edited;
        }
        void Show(const QString &text) override { t.shown << text; }
    };

    void SetUp() override
    {
        // The one Links object serves as both the sources and the dialogs.
        notices = std::make_unique<SaleNotices>(links, links, sms);
        figures.text = u("您本次消费50元");
    }
    QString key(const char *name) const { return Tvx_StrTools::GetParamValue(weixin, QString::fromLatin1(name)); }

    RecordingSMS sms;
    // Only binds a reference to the fixture; the fields declared below it are not read until a
    // test calls notices.
    Links links{*this};
    std::unique_ptr<SaleNotices> notices;
    SaleNotices::SettleSMS figures;
    SaleNotices::PaySummary summary;
    QStringList posts, built, counted, asked, shown;
    QString weixin;
    bool answer = true;
    bool edited = true;
};

// The inputs of one settlement, then the three results expected. canSend is a QVariant because
// unset and 0 differ: an unset value lets the notices through, 0 refuses them.
struct Recipient
{
    const char *name;
    int sendMode;
    bool weixinOn;
    const char *telephone;
    int guestKind;
    int cardId;
    QVariant canSend;
    double cardPaid;
    bool built, smsSent, weixinSent;
};

class NoticeRecipients : public Notices, public ::testing::WithParamInterface<Recipient>
{
};

TEST_P(NoticeRecipients, AreToldAsTheirSettingsAndCardSay)
{
    const Recipient &r = GetParam();
    SaleNotices::Settings settings;
    settings.smsSendMode = r.sendMode;
    settings.weixinOn = r.weixinOn;
    // The WeChat limit the rows are set around: 60 paid by card passes it, 20 does not.
    settings.sendSMSLimitMinMoney = 50;
    summary.cardPaid = r.cardPaid;
    // The bill's telephone differs from the card's 13800000000, so the check on the sent text
    // shows that the SMS goes to the bill's number.
    SaleNotices::Bill bill{7, QString::fromUtf8(r.telephone), u("张三"), QStringLiteral("C1"), {}, r.guestKind};
    SaleNotices::Card card{r.cardId, r.cardId > 0 ? 9 : 0, u("张三"), QStringLiteral("13800000000"), 1, r.canSend};

    notices->AfterSettleNotify(settings, bill, card);
    // Checked apart from the sends, since a text can be built and still not go out, as for a
    // member without a telephone.
    EXPECT_EQ(!built.isEmpty(), r.built);
    EXPECT_EQ(sms.sends.size(), r.smsSent ? 1 : 0) << sms.sends.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(posts.size(), r.weixinSent ? 1 : 0);
    // The blanks around the walk-in's number must be gone from what is sent.
    if (r.smsSent)
        EXPECT_EQ(sms.sends.first(), QStringLiteral("Cate=2|") + QString::fromUtf8(r.telephone).trimmed() + u("|您本次消费50元"));
}

const Recipient kRecipients[] = {
    {"WalkInWithTelephoneGetsTheCashSMS", 1, false, " 13900000000 ", 1, 0, QVariant(), 0, true, true, false},
    {"SendModeZeroBuildsNothing", 0, false, "13900000000", 1, 0, QVariant(), 0, false, false, false},
    {"MemberRefusingNoticesGetsNeither", 1, true, "13900000000", 3, 5, QVariant(0), 60, false, false, false},
    {"MemberWithoutTelephoneGetsOnlyWeChat", 1, true, "", 3, 5, QVariant(), 60, true, false, true},
    {"CardPaymentBelowTheLimitGetsNoWeChat", 1, true, "13900000000", 3, 5, QVariant(1), 20, true, true, false},
    {"CashOnlyMemberGetsNoWeChat", 1, true, "13900000000", 3, 5, QVariant(), 0, true, true, false},
    {"MemberWithoutBoundCardGetsNoWeChat", 1, true, "", 3, 0, QVariant(), 60, true, false, false},
};

// GoogleTest takes these names as part of the test names, so they must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, NoticeRecipients, ::testing::ValuesIn(kRecipients),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Notices, CountCardWeChatMessageCarriesTheMemberAndTheTimes)
{
    SaleNotices::Settings settings;
    settings.weixinOn = true;
    settings.weixinRemark = u("欢迎再来");
    figures.timesPaid = 2;
    summary.timesPaid = 2;
    summary.timesLeft = 8;
    summary.points = 1.5;
    SaleNotices::Bill bill{7, QString(), u("张三"), QStringLiteral("C1"), {}, 3};
    SaleNotices::Card card{5, 9, u("张三"), QStringLiteral("13800000000"), 2, QVariant()};

    notices->AfterSettleNotify(settings, bill, card);
    // The message is addressed to the member, 9, not to the card, 5.
    ASSERT_EQ(posts, QStringList{QStringLiteral("1/9")});
    EXPECT_EQ(key("Time"), QStringLiteral("2026-12-14 10:00:00"));
    EXPECT_EQ(key("MemberID"), QStringLiteral("9"));
    EXPECT_EQ(key("MemberCardID"), QStringLiteral("5"));
    EXPECT_EQ(key("MemberName"), u("张三"));
    EXPECT_EQ(key("CardNo"), QStringLiteral("C1"));
    EXPECT_EQ(key("ShopName"), u("一号店"));
    EXPECT_EQ(key("SaleType"), QStringLiteral("2"));
    EXPECT_EQ(key("ShouldPayTime"), QStringLiteral("2"));
    EXPECT_EQ(key("SaleTime"), QStringLiteral("2"));
    EXPECT_EQ(key("BalanceTime"), QStringLiteral("8"));
    EXPECT_EQ(key("AddCent"), QStringLiteral("1.5"));
    EXPECT_EQ(key("Remark"), u("欢迎再来"));
    // A count card is told its times left, 8, and no money balance.
    EXPECT_TRUE(key("BalanceMoney").isEmpty());
}

TEST_F(Notices, SMSGoesByTheSendModeAndItsFailuresAreOnlyShown)
{
    const QStringList to{QStringLiteral("13900000000")};
    // The last argument is the card whose SMS count goes up: card 5 and one number give 5x1.
    notices->SendSaleSMS(1, to, u("短信"), 5);
    EXPECT_EQ(sms.sends, QStringList{u("Cate=2|13900000000|短信")});
    EXPECT_EQ(counted, QStringList{QStringLiteral("5x1")});
    EXPECT_EQ(shown, QStringList{u("短信发送完成!")});

    // Asked first, and No stops it.
    sms.sends.clear();
    // Stays false to the end, so the confirmed edit in mode 3 below goes out although a question
    // would be answered No.
    answer = false;
    notices->SendSaleSMS(2, to, u("短信"), 5);
    EXPECT_EQ(asked.last(), u("是否发送短信？"));
    EXPECT_TRUE(sms.sends.isEmpty());

    // The editor cancelled: nothing sent, nothing counted.
    edited = false;
    // Drops the 5x1 of the first send, which would otherwise fail the check that a cancelled edit
    // counts nothing.
    counted.clear();
    notices->SendSaleSMS(3, to, u("短信"), 5);
    EXPECT_EQ(asked.last(), u("在【系统运行参数】中可以设置【结算后是否发送短信】."));
    EXPECT_TRUE(sms.sends.isEmpty());
    EXPECT_TRUE(counted.isEmpty());
    // Confirmed, the edited text goes.
    edited = true;
    // With card 0 the SMS is sent but no count is raised.
    notices->SendSaleSMS(3, to, u("短信"), 0);
    EXPECT_EQ(sms.sends, QStringList{u("Cate=2|13900000000|改过的短信")});
    EXPECT_TRUE(counted.isEmpty());

    shown.clear();
    // A number made only of blanks counts as no number.
    notices->SendSaleSMS(1, {QStringLiteral("  ")}, u("短信"), 5);
    sms.loggedIn = false;
    sms.status = 0;
    notices->SendSaleSMS(1, to, u("短信"), 5);
    // The refresh leaves status at 0 here, so the account is then reported as not opened.
    EXPECT_EQ(sms.refreshed, 1);
    sms.status = 2;
    notices->SendSaleSMS(1, to, u("短信"), 5);
    // loggedIn is still false, but status 1 lets the call reach SendSMS, whose exception text is
    // shown instead of thrown.
    sms.status = 1;
    sms.failure = u("短信余额不足");
    EXPECT_NO_THROW(notices->SendSaleSMS(1, to, u("短信"), 5));
    // Four calls give four messages in call order, with no completion message among them.
    EXPECT_EQ(shown, (QStringList{u("没有发现电话号码 !"), u("短信账户尚未开通 !"), u("短信账户不可用"), u("短信余额不足")}));
}

} // namespace
} // namespace quellix::test
