/*
 * Issues member cards, first through MemberCardIssue itself and then through the real card dialog,
 * and checks what ends up on the server, in the shop's tables and in the messages shown.
 * IssueModule plays both the context and the wallet of the issue: a test sets its settings,
 * consent and tradeToGive, runs the issue, and reads back the recorded tasks and refunds.
 * DialogServices wires the dialog to that same module, and SemiOfflineMirror puts a local mirror
 * in front of the server. Settings are filled in before issue() is called, and the module has to
 * outlive whatever was built over it.
 */
#include "tests/members/DepositFixture.h"

#include "cards/MemberCardIssue.h"
#include "cards/ui/TFram_MemberCardInfo.h"
#include "cards/MemberCardManage.h"
#include "cards/ui/MemberCardFrameAdapter.h"
#include "members/ui/TfrmMemberCardInfo.h"
#include "members/ui/TFram_MemberInfo.h"
#include "core/gui/MessageService.h"
#include "members/TDM_MemberRecords.h"
#include "members/Tdm_ImageOperate.h"
#include "tests/members/FakeMemberHost.h"
#include "tests/mirror/MirrorDownload.h"
#include "tests/cards/FakeCardTypeNeighbours.h"
#include "cards/CardStores.h"
#include "members/MemberReminderLists.h"
#include "tests/testmain/FakeShopUser.h"
#include "tests/testmain/FormDriving.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include "cards/OpenCardFundSplit.h"
#include "server/ScriptedAnswer.h"
#include "tests/remote/RaisedText.h"
#include "cards/ICardManageContext.h"
#include "tests/testmain/TestText.h"
#include "tests/testmain/SanitizerBuild.h"
#include "core/tools/CardSecretHash.h"
#include "chain_accounts/Tdm_SvrReduData.h"
#include "core/sys/DbLock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace quellix;
using test::DepositModule;
using test::raisedText;
using test::u;

namespace {

// The issue of cards of shop 12 against the stand-in: the employee 5 earns
// every commission, the recalculations asked and trades refunded are kept.
struct IssueModule : DepositModule, ICardIssueContext, ICardFaceToFacePay
{
    // One entry for each recalculation asked, as "type/data/MM-dd" of its start, in the order of
    // the calls; the tests compare the whole list, so the order matters.
    QStringList tasks;
    QList<int> refunded;
    // The trade that Pay hands out. At 0 Pay returns an empty string, which the issue takes as a
    // payment that did not go through.
    int tradeToGive = 0;
    // The answer to each Authorise call, whatever it is asked for.
    bool consent = true;
    MemberCardIssue::Settings settings;

    // The fixture's clock and not the system's, so the dates in tasks and the validity of a card
    // can be compared with fixed values.
    QDateTime Now() override { return clock; }
    QDate BusinessDate(const QDateTime &t) override { return common.GetBusinessDate(t); }
    QString UserName() override { return QStringLiteral("店长"); }
    int ShopID() override { return 12; }
    bool Authorise(const QString &) override { return consent; }
    void AddBackCalcTask(int type, int data, const QDateTime &start, const QDateTime &) override
    {
        // The end of the period is dropped, so the tests say nothing about it.
        tasks << QStringLiteral("%1/%2/%3").arg(type).arg(data).arg(start.toString(QStringLiteral("MM-dd")));
    }
    QString SendDepositNotice(int) override { return QString(); }
    QString Pay(int, double) override { return tradeToGive > 0 ? QString::number(tradeToGive) : QString(); }
    // Keeps the trade as a number, to be compared with tradeToGive. A trade that is not a number
    // would be kept as 0.
    void Refund(const QString &trade) override { refunded << trade.toInt(); }
    void LinkTrade(const QString &, int) override {}

    // Builds a new issue over this module. The services hold references to the module and the
    // lambda holds this, so the returned object must be gone before the module is; the tests get
    // that by declaring it after the module.
    std::unique_ptr<MemberCardIssue> issue()
    {
        MemberCardIssue::Services s{.context = *this, .wallet = *this};
        // Writes a single commission row at a rate of 10 percent: a base of 100 gives 10. The base
        // is stored as the amount, which is how the tests can tell which sum the commission was
        // reckoned on.
        s.WriteGains = [this](int record, int card, double base) {
            Tdm_DAO::CardOperateGain g;
            g.recordId = record;
            g.gainKind = 1;
            g.employeeId = 5;
            g.cardId = card;
            g.amount = base;
            g.gainRate = 10;
            g.gainMoney = base / 10;
            dao->AddCardOperateGain(g);
            return 1;
        };
        return std::make_unique<MemberCardIssue>(*dm, *dao, *db, s, settings);
    }

    // Adds a card type and returns the id that InsertCardType gives it. timeMoney and timeRate
    // belong together: 30 and 10 mean ten uses for each 30 paid. With baseValue left at 0 the type
    // proposes no first deposit.
    int addCardType(int saleType, const QString &code, double timeMoney = 0, double timeRate = 0, double baseValue = 0,
                    int lifeDays = 0, int stopped = 0)
    {
        MemTable &t = dm->dxMD_MemberCardType;
        // A test may add several types, and the table is still open from the first of them.
        if (!t.isActive())
            t.open();
        t.append();
        test::setFields(t, {{"Code", code}, {"Name", u("卡") + code}, {"SaleType", saleType}, {"Discount", 0.9},
                            {"TimeMoney", timeMoney}, {"TimeRate", timeRate}, {"BaseValue", baseValue},
                            {"LifeDays", lifeDays}, {"IsStop", stopped}, {"JFRate", 1}, {"ShowNO", 1}});
        t.post();
        // Takes no arguments: it works from the row in dxMD_MemberCardType, so that row has to be
        // filled and posted first.
        return dm->InsertCardType();
    }

    // Gives a request that passes the input checks, for a test to change afterwards. It adds a new
    // member on each call, so a test that needs several variants for one customer copies the
    // result instead of calling again.
    MemberCardIssue::Request request(MemberCardIssue &is, int saleType, int cardType, const QString &cardNo)
    {
        MemberCardIssue::Request r;
        r.SaleType = saleType;
        r.MemberID = addMember(u("张三"), QStringLiteral("13800000001"));
        r.MemberName = u("张三");
        r.CardNO = cardNo;
        r.Password = r.PasswordConfirm = QStringLiteral("2468");
        // Comes last, as it fills in what the card type decides, such as discount, rates, amounts
        // and validity. It returns false for a stopped type.
        EXPECT_TRUE(is.ApplyCardType(r, cardType));
        return r;
    }

    QVariant onServer(const char *column, int card)
    {
        // The column name is put into the text because SQL cannot bind a name; the card id is
        // bound as usual.
        return server(QStringLiteral("select %1 from SvrCards where ID=?").arg(QLatin1String(column)), {card});
    }
};

// What the card dialog is opened with over an issue module.
struct DialogServices : ICardIssueRules
{
    TDM_MemberRecords records;
    Tdm_ImageOperate images;
    test::FakeShopUser user{12};
    // No money for the serving employees: the tests here hold the card.
    struct NoMoney : IGainMoneyCalculator
    {
        // One zero for each rate passed in, so the result keeps the length of the input.
        QList<double> CalcGainMoney(const MultiPersGainRoles::CalcInput &in) const override
        {
            return QList<double>(in.gainRates.size(), 0);
        }
        QList<double> CalcTurnoverMoney(const MultiPersGainRoles::CalcInput &in) const override
        {
            return QList<double>(in.gainRates.size(), 0);
        }
    } noMoney;
    test::FakeMemberHost host;
    test::RecordingEnroll enroll;
    MemberReminderLists reminderLists;
    // The card types' neighbours: nothing here reaches the server's card types.
    CardStores stores;
    test::FakeCardTypeNeighbours typeNeighbours;
    test::FakeRunContext typeContext;
    // Declared last on purpose: members are initialised in declaration order, and this one is
    // built from the records, images, host, stores and neighbours above.
    CardIssueFormServices s;

    // Points may come with a deposit; no deposit modes of their own.
    MemberCardIssue::Settings Settings() override { return {}; }
    bool CanGiveJFForSaveMoney() override { return true; }
    int DefCardEmpGainType() override { return 1; }
    void FundModes(int, QStringList &, QList<int> &) override {}
    void FundModeDetails(int, int, QStringList &, double &, double &, double &, double &) override {}

    // The module serves as context and wallet of the issue and this object as its rules, so both
    // must stay alive and in place until the dialog has closed.
    explicit DialogServices(IssueModule &m)
        : records(*m.db), images(*m.db), reminderLists(*m.db), stores(*m.db),
          s{.customer = host.Serve(*m.dm, records, images, enroll, reminderLists),
            .cardTypes = {.member = *m.dm,
                          .dao = *m.dao,
                          .stores = stores,
                          .server = typeNeighbours,
                          .shop = typeNeighbours,
                          .context = typeContext},
            .dao = *m.dao,
            .issue = {.context = m, .wallet = m},
            .user = user,
            .rules = *this,
            .gainCalculator = noMoney}
    {
        // Pictures go to the module's own directory, the same one that LocalImagePath names below.
        images.Init(m.dir.path(), QString(), 150, 200, 300, 400);
        host.shopID = [] { return 12; };
        host.shopName = [] { return QStringLiteral("丽人坊"); };
        host.userName = [] { return QStringLiteral("店长"); };
        host.now = [&m] { return m.clock; };
        // The plain calendar date of the clock, while IssueModule asks common for its business
        // date.
        host.businessDate = [&m] { return m.clock.date(); };
        host.canChangeMemberCode = [] { return true; };
        host.canUseEnroll = [] { return false; };
        host.weightLossVisible = [] { return false; };
        s.customer.LocalImagePath = m.dir.path();
        // Reads s when a frame is made and not here, so changes made to s before the dialog opens
        // still count.
        host.makeCardFrame = [this](QWidget *parent) { return MemberCardFrameAdapter::Make(s, parent); };
        host.purview = [](int) { return 1; };
    }
};

} // namespace

// One card of each kind, created empty and then filled by its first deposit;
// the operation record points at the bill and carries the commission base.
TEST(CardIssue, EachKindIsIssuedWithItsFirstDeposit)
{
    // paid is what the customer hands over and account what is credited for it. balance and times
    // are what the card shows on the server afterwards, which is less than account when part of
    // the credit goes into time items.
    struct Case
    {
        const char *name;
        int saleType;
        double paid, account;
        double balance;
        int times;
        const char *message;
    } const cases[] = {
        {"money card", 1, 100, 120, 120, 0, "办卡成功,并成功充值￥120.00元"},
        {"count card: 10 uses per 30", 2, 100, 100, 100, 33, "办卡成功,并成功充值￥100.00元"},
        // The money account gets the present and what the time item leaves.
        {"package card", 3, 1000, 1200, 600, 0, "办卡成功,并成功充值￥1,200.00元"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new module for each case, so the row counts further down start from zero and the same
        // card number can be used again.
        IssueModule m;
        auto is = m.issue();
        // All three kinds get the rate of 10 uses per 30, but it shows only on the count card: 100
        // / 30 * 10 is 33.3, and the fraction is dropped to leave 33 uses.
        const int type = m.addCardType(c.saleType, QStringLiteral("0%1").arg(c.saleType), 30, 10);
        MemberCardIssue::Request r = m.request(*is, c.saleType, type, QStringLiteral("9001"));
        r.PaidMoney = c.paid;
        r.AccountMoney = c.account;
        if (c.saleType == 3) {
            // 1000 received, 200 present, one time item worth 600.
            OpenCardFundSplit split(true);
            split.TotalFundMoney = 1000;
            split.OpenCardPresentMoney = 200;
            OpenCardFundSplit::TimeRow row;
            row.ItemID = 31;
            row.RateMoney = 100;
            row.RateTime = 1;
            split.Rows << row;
            // Six uses at 100 each take 600 of the 1200 credited, so 600 is left for the money
            // account, the balance expected in the table.
            split.SetFundTime(0, 6);
            // The split works with local item ids and the server with its own. The mapping here
            // returns the id unchanged, so the uses are found under ItemID 31 below.
            r.FundLines = split.BuildFundLines([](int local) { return local; });
            r.PresentMoney = 200;
        }
        const MemberCardIssue::Result res = is->Issue(r);
        ASSERT_TRUE(res.Deposited) << res.Message.toStdString();
        EXPECT_FALSE(res.DepositFailed);
        EXPECT_GT(res.CardID, 0);
        EXPECT_GT(res.BillID, 0);
        EXPECT_EQ(res.Message, u(c.message));
        // The card was created empty, the deposit is what filled it.
        EXPECT_EQ(m.sentArg(QStringLiteral("InsertMemberCardR"), QStringLiteral("accountmoney")), QStringLiteral("0"));
        EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", res.CardID).toDouble(), c.balance);
        // For the package card this is 0 although six uses were bought: they are kept in the
        // account of the item, which is looked up separately below.
        EXPECT_EQ(m.onServer("TimeSurplus", res.CardID).toInt(), c.times);
        // Kept hashed on the server.
        EXPECT_NE(m.onServer("Password", res.CardID).toString(), QStringLiteral("2468"));
        EXPECT_TRUE(CardSecretHash::Matches(m.onServer("Password", res.CardID).toString(), QStringLiteral("2468")));
        if (c.saleType == 3) {
            EXPECT_DOUBLE_EQ(m.server(QStringLiteral("select TimeSurplus from SvrCardAccounts where CardID=? and ItemID=31"),
                                      {res.CardID})
                                 .toDouble(),
                             6);
        }
        // The bill keeps both sums apart. For the package card these are 1200 credited and 1000
        // received.
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill"),
                          QStringLiteral("intID=%1 and intSaleType=%2 and decAccountMoney=%3 and decFUNDMoney=%4")
                              .arg(res.BillID)
                              .arg(c.saleType)
                              .arg(c.account)
                              .arg(c.paid)),
                  1);
        // The record carries the money received and not the credit, 100 and not 120 for the money
        // card, and the commission below has the same base.
        EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords"),
                          QStringLiteral("intID=%1 and intType=1 and intCardID=%2 and vhrCardNo='9001' and intBillID=%3 "
                                         "and decMoney=%4")
                              .arg(res.RecordID)
                              .arg(res.CardID)
                              .arg(res.BillID)
                              .arg(c.paid)),
                  1);
        EXPECT_EQ(m.count(QStringLiteral("Member_CardOperateGainDetails"),
                          QStringLiteral("intCORID=%1 and decAmount=%2 and bitValid=1").arg(res.RecordID).arg(c.paid)),
                  1);
        // The first two tasks come with the deposit and the last with the card: after a failed
        // deposit, in the next test, only the "10/" entry is left.
        EXPECT_EQ(m.tasks, (QStringList{QStringLiteral("1/0/12-14"), QStringLiteral("12/0/12-14"),
                                        QStringLiteral("10/%1/12-14").arg(res.CardID)}));
    }
}

// The first deposit refused (member credit without a credit account) or
// lost in transit: the card stays issued without money, no bill, no
// commission, and its operation record names neither bill nor amount.
TEST(CardIssue, AFailedFirstDepositLeavesTheCardEmptyAndNoOrphanRows)
{
    // journalRows tells the two failures apart. A refusal is a clear answer and leaves nothing
    // open, while a call lost on the way leaves one row in the settle journal, since its outcome
    // is not known.
    struct Case
    {
        const char *name;
        int payMode;
        bool fault;
        int journalRows;
    } const cases[] = {
        {"credit refused, card booking taken back", 10, false, 0},
        {"deposit lost in transit", 1, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IssueModule m;
        auto is = m.issue();
        const int type = m.addCardType(1, QStringLiteral("01"));
        MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9002"));
        r.PaidMoney = 100;
        r.AccountMoney = 100;
        r.PayMode = c.payMode;
        // The fault hits the deposit call alone, so the card before it is still created and the
        // test can see what remains.
        if (c.fault)
            m.main->script(QStringLiteral("Member_AccountSufficient"), ScriptedAnswer::fault(QStringLiteral("server down")));
        const MemberCardIssue::Result res = is->Issue(r);
        EXPECT_FALSE(res.Deposited);
        EXPECT_TRUE(res.DepositFailed);
        EXPECT_GT(res.CardID, 0);
        // The card has an id and the bill has none, so a caller must look at DepositFailed and not
        // take a valid CardID for a completed deposit.
        EXPECT_EQ(res.BillID, 0);
        EXPECT_TRUE(res.Message.contains(u("首次充值未完成"))) << res.Message.toStdString();
        EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", res.CardID).toDouble(), 0);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
        EXPECT_EQ(m.count(QStringLiteral("Sale_BillPayDetails")), 0);
        EXPECT_EQ(m.count(QStringLiteral("Member_CardOperateGainDetails")), 0);
        // Checked twice: one record for this card without bill and amount, then one record in the
        // whole table, so no second record was written for the deposit.
        EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords"),
                          QStringLiteral("intCardID=%1 and intBillID is null and decMoney=0").arg(res.CardID)),
                  1);
        EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords")), 1);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), c.journalRows);
        EXPECT_EQ(m.tasks, QStringList{QStringLiteral("10/%1/12-14").arg(res.CardID)});
    }
}

// Without a deposit the issue alone is recorded; only a card-issue
// commission is paid on it.
TEST(CardIssue, WithoutADepositOnlyTheIssueIsRecorded)
{
    // Kind 1 is the commission for issuing a card. Kind 2 goes with a deposit, and as there is
    // none here it writes no row.
    for (const int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        IssueModule m;
        auto is = m.issue();
        const int type = m.addCardType(1, QStringLiteral("01"));
        // The type has no base value and the test sets no amounts, so the request asks for no
        // deposit.
        MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9003"));
        r.GainKind = kind;
        const MemberCardIssue::Result res = is->Issue(r);
        EXPECT_FALSE(res.Deposited);
        EXPECT_FALSE(res.DepositFailed);
        EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 0);
        EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords"), QStringLiteral("intBillID is null and intType=1")), 1);
        EXPECT_EQ(m.count(QStringLiteral("Member_CardOperateGainDetails")), kind == 1 ? 1 : 0);
    }
}

TEST(CardIssue, InputChecksInTheirOrder)
{
    IssueModule m;
    auto is = m.issue();
    const int type = m.addCardType(2, QStringLiteral("02"), 30, 10);
    // Takes number 7777 for the case of a number in use. It is also the one InsertMemberCardR call
    // counted at the end, so that count of 1 means that no refused request created a card.
    m.addCard(QStringLiteral("7777"), m.addMember(u("李四"), QStringLiteral("13800000002")));
    // Made once and copied for each case, so a change made by one case does not reach the next.
    const MemberCardIssue::Request base = m.request(*is, 2, type, QStringLiteral("9004"));
    struct Case
    {
        std::function<void(MemberCardIssue::Request &)> change;
        const char *raised;
    } const cases[] = {
        {[](auto &r) { r.CardNO = QStringLiteral("  "); }, "会员卡号不能为空"},
        {[](auto &r) { r.CardTypeID = 0; }, "会员卡类型不能为空"},
        {[](auto &r) { r.SaleType = 0; }, "消费方式不能为空"},
        {[](auto &r) { r.CardNO = QStringLiteral("7777"); }, "卡号已被使用,请输入新卡号!"},
        {[](auto &r) { r.PasswordConfirm = QStringLiteral("1357"); }, "两次输入密码不一致"},
        {[](auto &r) { r.PaidMoney = 100; r.AccountMoney.reset(); }, "请输入充值金额"},
        {[](auto &r) { r.PaidMoney = 100; r.AccountMoney = 100; r.Points = 5; }, "次卡不能送积分"},
        {[](auto &r) { r.MemberID = 0; }, "顾客不能为空"},
    };
    for (const Case &c : cases) {
        MemberCardIssue::Request r = base;
        c.change(r);
        EXPECT_EQ(raisedText([&] { is->Issue(r); }), u(c.raised));
    }
    // Nothing reached the server's cards.
    EXPECT_EQ(m.receivedOf({QStringLiteral("InsertMemberCardR")}).size(), 1);
}

TEST(CardIssue, AmountChecksBeforeAnythingIsCreated)
{
    // Each case breaks one rule. In the third the credit is one cent above ten million, the
    // smallest step past the limit, and the last needs the consent that is refused.
    struct Case
    {
        double paid, account;
        bool mayDiffer;
        int payMode;
        bool consent;
        const char *raised;
    } const cases[] = {
        {0, 50, true, 1, true, "会员卡存款时实收金额不能小于、等于零"},
        {50, 0, true, 1, true, "会员卡存款时账户金额不能小于、等于零"},
        {100, 10000000.01, true, 1, true, "会员卡存款账户额已大于1000万，请检查数值的正确性"},
        {100, 120, false, 1, true, "当前的设置不允许存款的实收金额和账户金额不一样，请更改卡类型或套餐存款模式上相应设置"},
        {100, 100, true, 10, false, "验证失败"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raised);
        IssueModule m;
        m.settings.AmountsMayDiffer = c.mayDiffer;
        // On in all cases, yet only the last is stopped by it: the others fail on their amounts
        // and have consent given.
        m.settings.NeedVerifyMemberCredit = true;
        m.consent = c.consent;
        auto is = m.issue();
        const int type = m.addCardType(1, QStringLiteral("01"));
        MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9005"));
        r.PaidMoney = c.paid;
        r.AccountMoney = c.account;
        r.PayMode = c.payMode;
        EXPECT_EQ(raisedText([&] { is->Issue(r); }), u(c.raised));
        // None of these may leave a card behind, so the amounts have to be checked before the card
        // is created on the server.
        EXPECT_EQ(m.receivedOf({QStringLiteral("InsertMemberCardR")}).size(), 0);
    }
    // Ten million itself is accepted.
    IssueModule m;
    auto is = m.issue();
    MemberCardIssue::Request r = m.request(*is, 1, m.addCardType(1, QStringLiteral("01")), QStringLiteral("9006"));
    // Exactly at the limit, with both sums equal so that the rule about differing amounts does not
    // come into play.
    r.PaidMoney = 10000000;
    r.AccountMoney = 10000000;
    EXPECT_TRUE(is->Issue(r).Deposited);
    // A count card type without money side buys nothing instead of dividing by zero.
    EXPECT_EQ(raisedText([] { MemberCardIssue::CountTimes(10, 100, 0); }),
              u("该次卡的卡类型没有设置次数比,不能计算充值次数"));
    // Uses per step, money paid, money per step: 10 * 100 / 30 is 33.3, cut down to 33 and not
    // rounded up.
    EXPECT_EQ(MemberCardIssue::CountTimes(10, 100, 30), 33);
}

// No password is made up for the holder, even when the shop keeps one.
TEST(CardIssue, AnEmptyPasswordStaysEmpty)
{
    IssueModule m;
    // A shop default is set so that the test would notice if it were filled in for the missing
    // password.
    m.dm->SetDefaultCardPassword(QStringLiteral("135790"));
    auto is = m.issue();
    MemberCardIssue::Request r = m.request(*is, 1, m.addCardType(1, QStringLiteral("01")), QStringLiteral("9007"));
    // Both fields are cleared together; with one left the issue would stop because the two entries
    // differ.
    r.Password.clear();
    r.PasswordConfirm.clear();
    const MemberCardIssue::Result res = is->Issue(r);
    ASSERT_GT(res.CardID, 0);
    EXPECT_EQ(m.onServer("Password", res.CardID).toString(), QString());
}

TEST(CardIssue, TheCardTypeGivesAmountsValidityAndTheCommissionBase)
{
    IssueModule m;
    m.settings.CreateCardGainBaseOFV = true;
    auto is = m.issue();
    // A base value of 300 and a life of 365 days, which ApplyCardType turns into the proposed
    // amounts and the end date checked below.
    const int type = m.addCardType(2, QStringLiteral("02"), 30, 10, 300, 365);
    // The same kind of card type with its last argument, the stop mark, set.
    const int stopped = m.addCardType(2, QStringLiteral("03"), 30, 10, 0, 0, 1);
    MemberCardIssue::Request r = m.request(*is, 2, type, QStringLiteral("9008"));
    EXPECT_EQ(r.PaidMoney, 300.0);
    EXPECT_EQ(r.AccountMoney, 300.0);
    EXPECT_EQ(r.LiftTerminateTime, m.clock.addDays(365));
    EXPECT_DOUBLE_EQ(r.TimeMoney, 30);
    EXPECT_DOUBLE_EQ(r.TimeRate, 10);
    EXPECT_DOUBLE_EQ(r.Discount, 0.9);
    // A stopped type is refused and leaves the request on the type it had, as the next line
    // checks.
    EXPECT_FALSE(is->ApplyCardType(r, stopped));
    EXPECT_EQ(r.CardTypeID, type);
    // Fixed to the base value for a card issue, the paid amount otherwise.
    r.PaidMoney = 90;
    // With CreateCardGainBaseOFV set, the commission for issuing a card is reckoned on the type's
    // 300, even though only 90 is paid now. For kind 2 the 90 counts.
    EXPECT_DOUBLE_EQ(is->GainBaseOf(r), 300);
    r.GainKind = 2;
    EXPECT_DOUBLE_EQ(is->GainBaseOf(r), 90);
}

// A face-to-face payment that did not go through creates nothing; one made
// for a deposit that then failed is offered for refund.
TEST(CardIssue, FaceToFacePaymentsAreTakenFirstAndRefundedWhenTheDepositFails)
{
    IssueModule m;
    m.settings.AlipayUsable = true;
    auto is = m.issue();
    const int type = m.addCardType(1, QStringLiteral("01"));
    MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9009"));
    r.PaidMoney = 100;
    r.AccountMoney = 100;
    // With AlipayUsable set, this mode sends the payment through Pay before the card is created.
    r.PayMode = 22;
    // tradeToGive is still 0, so Pay returns nothing and the issue ends there with card id 0.
    MemberCardIssue::Result res = is->Issue(r);
    EXPECT_EQ(res.CardID, 0);
    EXPECT_EQ(res.Message, u("‘支付宝’未进行扣款或扣款未成功"));
    EXPECT_EQ(m.receivedOf({QStringLiteral("InsertMemberCardR")}).size(), 0);

    // The same request is used again. Its number 9009 is still free, because the first attempt
    // created no card.
    m.tradeToGive = 41;
    m.main->script(QStringLiteral("Member_AccountSufficient"), ScriptedAnswer::fault(QStringLiteral("server down")));
    res = is->Issue(r);
    EXPECT_TRUE(res.DepositFailed);
    // The list holds trade 41 once: the payment was taken, the deposit failed, and the money was
    // handed back a single time.
    EXPECT_EQ(m.refunded, QList<int>{41});
}

// The first deposit's answer is lost after the server booked it, with a
// face-to-face payment taken for it: the server is asked at once under the
// deposit's key, the bill is written for its booking, and the customer's
// payment is kept, not handed back.
TEST(CardIssue, AFirstDepositBookedWhoseAnswerWasLostKeepsThePaymentAndGetsItsBill)
{
    // Long enough for a sanitizer build, which runs slower, and short otherwise, because the test
    // really waits for this time to pass.
    constexpr int timeout = test::kSanitized ? 3000 : 1000;
    IssueModule m;
    m.settings.AlipayUsable = true;
    m.svr->SetCallTimeoutMSec(timeout);
    m.svr->SetReceiveTimeoutMSec(timeout);
    auto is = m.issue();
    const int type = m.addCardType(1, QStringLiteral("01"));
    MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9010"));
    r.PaidMoney = 100;
    r.AccountMoney = 100;
    r.PayMode = 22;
    m.tradeToGive = 42;
    // The row of trade 42 is written by hand, since Pay in this module returns a number and stores
    // nothing.
    m.db->exec(QStringLiteral("insert into Alipay_TradeDetails (intID, intPayKind, intStatus) values (42, 1, 1)"));
    // The answer comes after four times the timeout, 4000 ms against 1000. The caller has given up
    // by then, although the server has booked the deposit.
    m.main->script(QStringLiteral("Member_AccountSufficient"), ScriptedAnswer::late(timeout * 4));
    const MemberCardIssue::Result res = is->Issue(r);
    EXPECT_TRUE(res.Deposited) << res.Message.toStdString();
    EXPECT_GT(res.BillID, 0);
    EXPECT_TRUE(m.refunded.isEmpty());
    EXPECT_FALSE(res.Message.contains(u("卡上没有本次充值的金额"))) << res.Message.toStdString();
    // 100 and not 200: asking the server again after the lost answer must not book the deposit a
    // second time.
    EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", res.CardID).toDouble(), 100);
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneyBill")), 1);
    // The outcome was cleared up within the issue, so no journal row stays open, unlike the
    // deposit lost in transit above.
    EXPECT_EQ(m.count(QStringLiteral("SaveMoneySettleJournal")), 0);
}

// Through the real dialog: a customer's new money card with its first
// deposit and a master card, issued on "确定(&O)" and told as the issue answers.
TEST(CardIssueDialog, ANewMoneyCardIsIssuedWithItsDeposit)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    const int master = m.addCard(QStringLiteral("7777"), member);
    DialogServices d(m);
    CardIssueFormServices &s = d.s;

    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    QString typeShown, bindCaption;
    QSize leastSize, openedSize;
    // The lambda runs while ExecuteNew blocks on the dialog. What it reads goes to the locals
    // above, because the dialog is gone once the checks run.
    test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
        // The cast holds because DialogServices has its card frames made by
        // MemberCardFrameAdapter.
        TFram_MemberCardInfo *card = static_cast<MemberCardFrameAdapter &>(dialog->CardFrame()).Frame();
        typeShown = card->C_CardType->currentText();
        card->edtCardNO->setText(QStringLiteral("9101"));
        card->edtPassword->setText(QStringLiteral("2468"));
        card->edtPassword2->setText(QStringLiteral("2468"));
        card->cxCE_FUNDMoney->setText(QStringLiteral("100"));
        card->cxCE_AccountMoney->setText(QStringLiteral("100"));
        card->edtParentCardNo->setText(QStringLiteral("7777"));
        // Asks whether to set the master card, which the scripted Yes answers. The caption is read
        // after the click, as it changes once a master card is set.
        card->Btn_SetParentCard->click();
        bindCaption = card->Btn_SetParentCard->text();
        // The dialog fits a 1024x768 screen: its least size, and the size it
        // opens at on a screen that small (framed).
        leastSize = dialog->minimumSizeHint();
        openedSize = dialog->size();
        // The preferred size, cut to what a small screen leaves and then raised again if the
        // layout needs more, so the picture never shows a dialog smaller than its least size.
        dialog->resize(dialog->sizeHint().boundedTo(QSize(1008, 728)).expandedTo(leastSize));
        test::shot(*dialog, "card-issue");
        dialog->resize(leastSize);
        test::shot(*dialog, "card-issue-least");
        dialog->OKButton()->click();
    });
    // The 0 stands where an existing card's id would go. The call returns the id of the new card,
    // or 0 when the dialog is left without issuing one.
    const int card = TfrmMemberCardInfo::ExecuteNew(s.customer, 0, member, 1, type, false);
    ASSERT_GT(card, 0) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(typeShown, u("卡01"));
    EXPECT_LE(leastSize.width(), 1024);
    EXPECT_LE(leastSize.height(), 768);
    // The screen differs from one test machine to another, so the opening size is held against the
    // real one, or against the least size where the screen is smaller than that.
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(openedSize.width(), std::max(leastSize.width(), screen.width()));
    EXPECT_LE(openedSize.height(), std::max(leastSize.height(), screen.height()));
    EXPECT_EQ(script.texts(), (QStringList{u("确定将设置本卡的主卡吗 ?"), u("办卡成功,并成功充值￥100.00元")}));
    EXPECT_EQ(bindCaption, u("清除主卡"));
    EXPECT_EQ(m.onServer("ParentCardID", card).toInt(), master);
    EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", card).toDouble(), 100);
    EXPECT_EQ(m.onServer("MemberID", card).toInt(), member);
    EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords"), QStringLiteral("intCardID=%1 and intBillID>0").arg(card)), 1);
}

// A first deposit that credits far more than is paid asks before the card is
// issued: declined, the dialog stays open on the credited amount; mended, the
// card is issued with what was paid.
TEST(CardIssueDialog, AFirstCreditFarAbovePaidAsksBeforeTheCardIsIssued)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    DialogServices d(m);
    CardIssueFormServices &s = d.s;

    MessageService::Script script;
    // One answer is enough: the second click finds 500 paid for 500 credited and does not ask.
    script.answer(MessageService::Answer::No);
    bool stayed = false, focused = false;
    test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
        TFram_MemberCardInfo *card = static_cast<MemberCardFrameAdapter &>(dialog->CardFrame()).Frame();
        card->edtCardNO->setText(QStringLiteral("9102"));
        card->edtPassword->setText(QStringLiteral("2468"));
        card->edtPassword2->setText(QStringLiteral("2468"));
        card->cxCE_FUNDMoney->setText(QStringLiteral("500"));
        // 1001 times the amount paid, far enough apart to bring up the question.
        card->cxCE_AccountMoney->setText(QStringLiteral("500500"));
        dialog->OKButton()->click();
        // Both states are read between the two clicks, because the second one closes the dialog.
        stayed = dialog->isVisible();
        focused = QApplication::focusWidget() == card->cxCE_AccountMoney || card->cxCE_AccountMoney->hasFocus();
        card->cxCE_AccountMoney->setText(QStringLiteral("500"));
        dialog->OKButton()->click();
    });
    const int card = TfrmMemberCardInfo::ExecuteNew(s.customer, 0, member, 1, type, false);
    ASSERT_GT(card, 0) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(focused);
    // The text comes from the same function the dialog uses, so the test checks when the question
    // is asked and with which amounts, not its wording.
    EXPECT_EQ(script.texts(), (QStringList{MemberCardManage::CreditFarAbovePaidQuestion(500, 500500),
                                           u("办卡成功,并成功充值￥500.00元")}));
    EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", card).toDouble(), 500);
}

// Every widget shown inside the dialog lies within it, and a label or a
// button shows its whole text.
QStringList cutWidgets(QWidget &dialog)
{
    // One entry for each widget that is cut, with its class, object name and text, so a failure
    // says where to look. An empty list means that everything fits.
    QStringList cut;
    const QRect inside = dialog.rect();
    for (QWidget *w : dialog.findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget shows when the dialog does, so hidden rows are left
        // out. Separate windows such as popups are skipped because they do not have to lie inside
        // the dialog.
        if (!w->isVisibleTo(&dialog) || w->isWindow())
            continue;
        // Widgets are nested, and their own position is relative to their parent, so it is mapped
        // to the dialog before the comparison.
        const QRect at(w->mapTo(&dialog, QPoint(0, 0)), w->size());
        QString text;
        int needed = 0;
        // A label that wraps can be narrower than its text without losing any of it. For such a
        // label, and for other widgets, needed stays 0 and only the position is checked.
        if (auto *label = qobject_cast<QLabel *>(w); label && !label->wordWrap()) {
            text = label->text();
            needed = label->minimumSizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            text = button->text();
            needed = button->minimumSizeHint().width();
        }
        if (!inside.contains(at) || w->width() < needed)
            cut << w->metaObject()->className() + QStringLiteral(" ") + w->objectName() + QStringLiteral(" ") + text;
    }
    return cut;
}

// The card dialog of each kind fits a 1024x768 screen with nothing cut:
// the money card, the count card with its uses-per-money row, the package
// card.
TEST(CardIssueDialog, EachCardKindsDialogFitsTheSmallScreenWhole)
{
    IssueModule m;
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    DialogServices d(m);
    const struct
    {
        int saleType;
        const char *code;
        const char *shot;
    } kinds[] = {{1, "01", "card-dialog-money"}, {2, "02", "card-dialog-count"}, {3, "03", "card-dialog-package"}};
    for (const auto &k : kinds) {
        // Only the count card gets a rate, 1 use per 30, for its uses-per-money row.
        const int type = m.addCardType(k.saleType, QString::fromLatin1(k.code), k.saleType == 2 ? 30 : 0, k.saleType == 2 ? 1 : 0);
        QSize least;
        QStringList cut;
        test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
            // Lets the pending layout work finish before measuring. The same is needed after the
            // resize, or the widgets would be checked at their old places.
            QApplication::processEvents();
            least = dialog->minimumSizeHint();
            // A 1024x768 screen less the window frame and the task bar.
            dialog->resize(QSize(1008, 728).expandedTo(least));
            QApplication::processEvents();
            cut = cutWidgets(*dialog);
            test::shot(*dialog, k.shot);
            // Nothing is issued, so one module and one member serve all three kinds.
            dialog->reject();
        });
        TfrmMemberCardInfo::ExecuteNew(d.s.customer, 0, member, k.saleType, type, false);
        EXPECT_LE(least.width(), 1008) << k.shot;
        EXPECT_LE(least.height(), 728) << k.shot;
        EXPECT_TRUE(cut.isEmpty()) << k.shot << ": " << cut.join('|').toStdString();
    }
}

// A master card is found by its number; one the server does not keep, or
// the card itself, is refused with the server's cause.
TEST(CardIssue, MasterCardsAreCheckedByTheServer)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    const int member = m.addMember(u("李四"), QStringLiteral("13800000002"));
    const int master = m.addCard(QStringLiteral("7777"), member);
    const int other = m.addCard(QStringLiteral("7778"), member);
    // Goes in as 0 and comes back as the id of the card with the number passed beside it.
    int parent = 0;
    m.dm->CheckParentCard(type, parent, QStringLiteral("7777"));
    EXPECT_EQ(parent, master);
    int unknown = 0;
    EXPECT_TRUE(raisedText([&] { m.dm->CheckParentCard(type, unknown, QStringLiteral("0000")); }).contains(u("主卡不存在")));
    // Here the id is given and the number left empty, the other way to name a master card. The
    // card itself is named, so the server refuses.
    int self = master;
    EXPECT_TRUE(raisedText([&] { m.dm->SetParentCard(master, self, QString()); }).contains(u("主卡不能是本卡")));
    int bound = master;
    m.dm->SetParentCard(other, bound, QString());
    EXPECT_EQ(m.onServer("ParentCardID", other).toInt(), master);
    m.dm->ClearParentCard(other);
    // A card without a master has 0 here.
    EXPECT_EQ(m.onServer("ParentCardID", other).toInt(), 0);
}

// An existing card keeps its number and money; its type, discount, credit,
// validity, remark and options are saved, a changed type with the
// administrator's consent when the shop asks for it.
TEST(CardIssue, AnExistingCardsFieldsAreSaved)
{
    // The first two columns set the shop's rule and the administrator's answer. Only when consent
    // is asked for and refused does the card keep its old type. "<nothing raised>" is the text
    // expected from raisedText when the call goes through.
    const struct
    {
        bool ask, consent;
        const char *raised;
        bool typeChanged;
    } cases[] = {
        {false, false, "<nothing raised>", true},
        {true, true, "<nothing raised>", true},
        {true, false, "验证失败", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.raised);
        IssueModule m;
        m.settings.NeedAdminPSWForModifyCardType = c.ask;
        m.consent = c.consent;
        auto is = m.issue();
        const int gold = m.addCardType(1, QStringLiteral("01"));
        const int silver = m.addCardType(1, QStringLiteral("02"));
        MemberCardIssue::Request r = m.request(*is, 1, gold, QStringLiteral("9020"));
        const int card = is->Issue(r).CardID;
        MemTable loaded;
        // The table needs its fields before LoadCardByID can fill it with the card as the server
        // has it.
        loaded.setFields(TDM_Member::CardFields(true));
        m.dm->LoadCardByID(card, loaded);
        MemberCardIssue::Request edits = r;
        edits.CardTypeID = silver;
        edits.Remark = u("改卡类型");
        // The old type is passed along with the edits: it differs from the new one here, and that
        // difference is what calls for consent.
        EXPECT_EQ(raisedText([&] { is->SaveExisting(loaded, edits, gold); }), u(c.raised));
        EXPECT_EQ(m.onServer("CardTypeID", card).toInt(), c.typeChanged ? silver : gold);
        EXPECT_EQ(m.onServer("CardNO", card).toString(), QStringLiteral("9020"));
    }
    // Being the shop's own card or being shared is enough on its own; a card that is neither is
    // refused.
    const struct
    {
        bool own, shared;
        const char *raised;
    } shops[] = {{true, false, "<nothing raised>"}, {false, true, "<nothing raised>"},
                 {false, false, "该会员卡不是本店卡,并且没有共享"}};
    for (const auto &s : shops)
        EXPECT_EQ(raisedText([&] { MemberCardIssue::CheckCardOfShop(s.own, s.shared); }), u(s.raised));
}

// An existing card opens with its number locked and without the new card's
// password, deposit and commission; its remark is saved on "确定(&O)".
TEST(CardIssueDialog, AnExistingCardKeepsItsNumberAndSavesItsFields)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    auto is = m.issue();
    MemberCardIssue::Request r = m.request(*is, 1, type, QStringLiteral("9030"));
    // Issued without a deposit, which leaves a plain card on the server to be opened.
    const int card = is->Issue(r).CardID;
    DialogServices d(m);
    MessageService::Script script;
    bool numberLocked = false, depositHidden = false;
    // Starts with a text that cannot be right, so the check for an empty label fails if the lambda
    // never ran.
    QString shopText = QStringLiteral("x");
    test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
        TFram_MemberCardInfo *f = static_cast<MemberCardFrameAdapter &>(dialog->CardFrame()).Frame();
        // Read while the dialog is open, since isVisible is false for all widgets of a closed
        // dialog and the hidden fields would then prove nothing.
        numberLocked = f->edtCardNO->isReadOnly() && f->edtCardNO->text() == QStringLiteral("9030");
        depositHidden = !f->cxCE_FUNDMoney->isVisible() && !f->edtPassword->isVisible() && !f->grpGain->isVisible();
        shopText = dialog->OtherShopLabel()->isVisible() ? dialog->OtherShopLabel()->text() : QString();
        f->edtRemark->setText(u("老顾客"));
        dialog->resize(760, 700);
        test::shot(*dialog, "card-existing");
        dialog->OKButton()->click();
    });
    // With a card id given, the member and the type are left at 0, and the same id comes back
    // after saving.
    EXPECT_EQ(TfrmMemberCardInfo::ExecuteNew(d.s.customer, card, 0, 1, 0, false), card);
    EXPECT_TRUE(numberLocked);
    EXPECT_TRUE(depositHidden);
    EXPECT_EQ(shopText, QString());
    EXPECT_EQ(m.onServer("Remark", card).toString(), u("老顾客"));
    EXPECT_EQ(script.texts(), QStringList());
}

namespace {

// The shop's card mirror, loaded before the new card is issued, answering for the remote module in
// semi-offline work: a card it does not hold is the server's to answer.
struct SemiOfflineMirror : IMirrorContext
{
    IssueModule &m;
    // lock and uploads come before mirror because the mirror is given access to both: members are
    // destroyed in reverse order, so it goes first.
    DbLock lock;
    test::RecordingUploadQueue uploads;
    std::unique_ptr<Tdm_SvrReduData> mirror;

    explicit SemiOfflineMirror(IssueModule &module) : m(module)
    {
        // The mirror works on the same database file as the module.
        Tdm_SvrReduData::Context context{.settings = DbSettings{m.db->settings().databaseFile, 5000},
                                         .dbLock = lock,
                                         .remote = m.svr.get(),
                                         .uploads = &uploads,
                                         .host = *this,
                                         .passwordSalt = QByteArrayLiteral("test-salt")};
        mirror = std::make_unique<Tdm_SvrReduData>(std::move(context));
        // Loaded whole from the server, as before the shop goes semi-offline.
        test::loadMirror(*mirror, *m.svr);
        // The empty deleter leaves the mirror with the unique_ptr. With the usual one it would be
        // deleted twice.
        m.svr->SetLocalReduCall(std::shared_ptr<ILocalReduCall>(mirror.get(), [](ILocalReduCall *) {}));
        // Switched on last, when the mirror has been loaded and is in place to take calls.
        m.svr->SetLocalReduStatus(1);
    }
    ~SemiOfflineMirror()
    {
        // Undoes the setup before the members are destroyed, so svr stops asking the mirror and
        // does not keep a pointer to it after it is gone.
        m.svr->SetLocalReduStatus(0);
        m.svr->SetLocalReduCall(nullptr);
    }
    QDateTime Now() override { return m.clock; }
    void Log(const QString &, int) override {}
    // The server counts as reachable, so the mirror can pass on what it cannot answer.
    bool CanRemoteCall() override { return true; }
};

} // namespace

// Semi-offline work with the server in reach: a new card's first deposit is
// booked on the server, as without it; the mirror, which does not hold the
// new card yet, hands the deposit on.
TEST(CardIssueDialog, ANewCardsFirstDepositIsBookedInSemiOfflineWork)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    // Set up after the card type and the member, so the mirror knows both, and before the card,
    // which it therefore does not hold.
    SemiOfflineMirror semiOffline(m);
    DialogServices d(m);

    MessageService::Script script;
    script.answer(MessageService::Answer::Yes);
    test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
        TFram_MemberCardInfo *card = static_cast<MemberCardFrameAdapter &>(dialog->CardFrame()).Frame();
        card->edtCardNO->setText(QStringLiteral("8004"));
        card->edtPassword->setText(QStringLiteral("2468"));
        card->edtPassword2->setText(QStringLiteral("2468"));
        card->cxCE_FUNDMoney->setText(QStringLiteral("200"));
        card->cxCE_AccountMoney->setText(QStringLiteral("200"));
        dialog->OKButton()->click();
        // Refused, the dialog stays open: closed, the test tells why.
        if (dialog->isVisible())
            dialog->reject();
    });
    const int card = TfrmMemberCardInfo::ExecuteNew(d.s.customer, 0, member, 1, type, false);
    ASSERT_GT(card, 0) << script.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(script.texts(), QStringList{u("办卡成功,并成功充值￥200.00元")});
    // Read from the server's own table, so a deposit booked in the mirror alone would fail here.
    EXPECT_DOUBLE_EQ(m.onServer("AccountSurplus", card).toDouble(), 200);
    // The deposit's own booking, under its bill (the service keeps a deposit
    // as a negative consumption).
    EXPECT_EQ(m.server(QStringLiteral("select count(*) from SvrCardAccountDetails where CardID=? and Money=-200"
                                      " and ifnull(BillCode,'')<>''"),
                       {card})
                  .toInt(),
              1);
    EXPECT_EQ(m.count(QStringLiteral("Card_OperateRecords"), QStringLiteral("intCardID=%1 and intBillID>0").arg(card)), 1);
    // Nothing was answered locally: nothing waits to be replayed.
    EXPECT_EQ(m.count(QStringLiteral("su_LocalReduCallRecords")), 0);
}

// Esc in the card-issue dialog with a card number typed (for a customer
// already kept, so only the card's side changed) or with a new customer
// typed asks "确定放弃修改吗?" first: No keeps the dialog and what was typed,
// Yes closes it. Nothing typed closes at once.
TEST(CardIssueDialog, EscAsksBeforeTypedInputIsLost)
{
    IssueModule m;
    const int type = m.addCardType(1, QStringLiteral("01"));
    const int member = m.addMember(u("张三"), QStringLiteral("13800000001"));
    DialogServices d(m);
    // asked lists the questions expected: two for typed input, one for each press of Esc, and none
    // when nothing was typed.
    const struct
    {
        const char *what;
        int member;
        bool typeCard, typeCustomer;
        QStringList asked;
    } cases[] = {{"card number", member, true, false, {u("确定放弃修改吗?"), u("确定放弃修改吗?")}},
                 {"new customer", 0, false, true, {u("确定放弃修改吗?"), u("确定放弃修改吗?")}},
                 {"nothing", member, false, false, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new script for each case, so the texts of an earlier case are not counted again.
        MessageService::Script script;
        bool keptOpen = false, closed = false;
        QString keptCard;
        test::onNextModal<TfrmMemberCardInfo>([&](TfrmMemberCardInfo *dialog) {
            // The keys are sent to the focus widget of the application, and there is none until a
            // window is active.
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            TFram_MemberCardInfo *card = static_cast<MemberCardFrameAdapter &>(dialog->CardFrame()).Frame();
            if (c.typeCard) {
                card->edtCardNO->setFocus();
                QTest::keyClicks(card->edtCardNO, QStringLiteral("9201"));
            }
            if (c.typeCustomer) {
                QLineEdit *name = dialog->MemberFrame()->Edit(QStringLiteral("Name"));
                name->setFocus();
                QTest::keyClicks(name, QStringLiteral("Lisi"));
            }
            if (!c.asked.isEmpty()) {
                // The answers are given one at a time, each just before its key press: No first,
                // to look at the dialog while it stays open, then Yes to close it.
                script.answer(MessageService::Answer::No);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
                keptOpen = dialog->isVisible();
                keptCard = card->edtCardNO->text();
                script.answer(MessageService::Answer::Yes);
            }
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            closed = !dialog->isVisible();
            // Closes a dialog that Esc left open, so ExecuteNew returns and the test fails on
            // closed instead of hanging.
            if (!closed)
                dialog->reject();
        });
        // 0 means that no card was issued.
        EXPECT_EQ(TfrmMemberCardInfo::ExecuteNew(d.s.customer, 0, c.member, 1, type, false), 0);
        EXPECT_EQ(script.texts(), c.asked);
        EXPECT_TRUE(closed);
        if (!c.asked.isEmpty()) {
            EXPECT_TRUE(keptOpen);
            // Only the end is compared, so text that stood in the field before the typing does not
            // matter.
            if (c.typeCard)
                EXPECT_TRUE(keptCard.endsWith(QStringLiteral("9201"))) << keptCard.toStdString();
        }
    }
}
