/*
 * Checks the low-balance, absence and ranking lists, first straight from their loaders and then
 * through the windows that show them. The fixture rows are built into one template database per
 * suite, and a test works on its own copy of that file, so changes do not carry over. The SMS
 * callback of the fake host records numbers and text in a list that the window tests read back.
 * The business date is fixed, which keeps day counts independent of the clock.
 */
#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "members/MemberReminderLists.h"
#include "members/TDM_MemberRecords.h"
#include "members/Tdm_ImageOperate.h"
#include "tests/members/MemberFixture.h"
#include "tests/members/FakeMemberHost.h"
#include "members/ui/TfrmMemberCardBalanceRemind.h"
#include "members/ui/TfrmMemberNoSaleRemind.h"
#include "members/ui/TfrmMemberRankinglist.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace quellix::test {

namespace {

// The fixture's dates are counted back from this day: M2's record of 2026-02-02 lies 26 days of
// February plus 14 of March away, which makes 40.
const QDate kToday(2026, 3, 14);

// Cards: money cards C1 (balance 30), C2 (100), C3 (none), C4 (80, state 1);
// count cards T1 (2 uses), T2 (5). Members: M1 last settled visit 20 days
// ago, M2 only a voided bill (recorded 40 days ago), M3 a settled visit
// yesterday, M4 recorded 10 days ago without bills.
QStringList fixtureRows()
{
    // Several rows are there to be left out. M5 is deleted, walk-in bill 5 would top the ranking
    // with 5000, and unsettled bill 6 would lift M1 to 1000 and cut the absence to 0 days. Bill 3
    // has no buyer code, so the ranking has to find it in bill 4. M3's mobile number is a single
    // space.
    return {
        QStringLiteral("insert into su_member_CardType (intID, vhrCode, vhrName, intSaleType) values"
                       " (1, '01', '金卡', 1), (2, '02', '次卡', 2)"),
        QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, vhrSex, vhrMobilePhone, vhrTel, intIsDel,"
                       " dtmCreateTime) values"
                       " (1, 'M1', '张丽', '女', '13900000001', null, 0, '2025-01-01 10:00:00'),"
                       " (2, 'M2', '王强', '男', '13900000002', null, 0, '2026-02-02 10:00:00'),"
                       " (3, 'M3', '李梅', '女', ' ', '021-3', 0, '2025-01-01 10:00:00'),"
                       " (4, 'M4', '赵敏', '女', '13900000004', null, 0, '2026-03-04 18:00:00'),"
                       " (5, 'M5', '删除', '女', '13900000005', null, 1, '2020-01-01 10:00:00')"),
        QStringLiteral("insert into su_member_CardInfo (intID, vhrCardNo, intMemberID, intCardTypeID, intSaleType, intStatus)"
                       " values (11, 'C1', 1, 1, 1, 0), (12, 'C2', 2, 1, 1, 0), (13, 'C3', 3, 1, 1, 0),"
                       " (14, 'C4', 4, 1, 1, 1), (15, 'T1', 1, 2, 2, 0), (16, 'T2', 3, 2, 2, 0)"),
        QStringLiteral("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, intTimeSurplus) values"
                       " (1, 11, 1, 30, null), (2, 12, 1, 100, null), (3, 14, 1, 80, null), (4, 15, 1, null, 2),"
                       " (5, 16, 1, null, 5), (6, 11, 3, 12, null)"),
        QStringLiteral("insert into Sale_Bill (intID, intBuyerType, intBuyerID, vhrBuyerCode, vhrBuyerName, intBuyerSex,"
                       " intBackOut, intIsAccount, dtmAccountTime, dtmFillDate, decAccountReceivable) values"
                       " (1, 3, 1, 'M1', '张丽', 1, 0, 1, '2026-02-22 10:00:00', '2026-02-22 09:00:00', 300),"
                       " (2, 3, 2, 'M2', '王强', 2, 1, 1, '2026-03-10 10:00:00', '2026-03-10 09:00:00', 900),"
                       " (3, 3, 3, null, '李梅', null, 0, 1, '2026-03-13 10:00:00', '2026-03-13 09:00:00', 200),"
                       " (4, 3, 3, 'M3', '李梅', 1, 0, 1, '2026-03-13 12:00:00', '2026-03-13 11:00:00', 150),"
                       " (5, 1, 9, 'S9', '散客9', 2, 0, 1, '2026-03-13 12:00:00', '2026-03-13 11:00:00', 5000),"
                       " (6, 3, 1, 'M1', '张丽', 1, 0, 0, null, '2026-03-14 09:00:00', 700)"),
    };
}

} // namespace

class ReminderListsTest : public TemplateDatabaseTest
{
public:
    // Runs before the first fixture object is constructed, which the m_copied initialiser depends
    // on. The rows are thus loaded once and then copied as a file.
    static void SetUpTestSuite() { s_template = new TemplateDatabase(fixtureRows()); }

protected:
    void SetUp() override
    {
        ASSERT_TRUE(s_template->failure().isEmpty()) << s_template->failure().toStdString();
        ASSERT_TRUE(m_copied);
        host.shopName = [] { return QStringLiteral("丽人坊"); };
        host.businessDate = [] { return kToday; };
        host.sendReminderSMS = [this](const QStringList &mobiles, const QString &content, bool interactive) {
            sent.append({mobiles, content});
            EXPECT_TRUE(interactive);
            return true;
        };
    }
    void TearDown() override
    {
        // lists was built on *db, so it goes before the connection it uses.
        lists.reset();
        db.reset();
    }

    static std::unique_ptr<DbConnection> openDatabase(const QString &file)
    {
        auto db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("reminder-lists-test"));
        db->open();
        return db;
    }

    // Values come back as text in row order, so a list's order is part of the check unless the
    // caller sorts the result.
    static QStringList column(MemTable &t, const QString &field)
    {
        QStringList list;
        for (int row = 0; row < t.rowCount(); ++row)
            list << t.valueAt(row, t.fieldIndex(field)).toString();
        return list;
    }

    // Initialisers run in declaration order, and these four lines build on one another: directory,
    // copied file, open connection, lists. Moving one up would use something not yet built.
    QTemporaryDir m_dir;
    const bool m_copied = s_template->copyTo(m_dir.filePath(QStringLiteral("QuellixDB.db")));
    std::unique_ptr<DbConnection> db = openDatabase(m_dir.filePath(QStringLiteral("QuellixDB.db")));
    std::unique_ptr<MemberReminderLists> lists = std::make_unique<MemberReminderLists>(*db);
    test::FakeMemberHost host;
    // The lists read neither the member service nor pictures: an unstarted
    // member layer and the shop's own stores stand by.
    test::MemberModule members{false};
    TDM_MemberRecords records{*db};
    Tdm_ImageOperate images{*db, &host.run};
    test::RecordingEnroll enroll;
    MemberFormServices forms = host.Serve(*members.dm, records, images, enroll, *lists);
    QList<std::pair<QStringList, QString>> sent;
};

// Mode 1 asks for money cards, 2 for count cards. The limits are text as typed in the window, with
// an empty begin meaning no lower limit; cards holds the expected numbers in sorted order.
struct BalanceCase
{
    int mode;
    QString begin;
    QString end;
    QStringList cards;
    QString status;
};

TEST_F(ReminderListsTest, BalanceAndTimesListsTakeTheirRange)
{
    // Both limits are inclusive: 50 to 100 takes C2 at exactly 100, and 3 to 5 takes T2 at 5. C3
    // has no account row and counts as 0, so it fits a limit of 0. C4 holds 80 but is in state 1
    // and shows up in none of the cases.
    const QList<BalanceCase> cases{
        {1, QString(), QStringLiteral("100"), {"C1", "C2", "C3"}, QStringLiteral("余额小于等于【100元】的会员卡")},
        {1, QStringLiteral("50"), QStringLiteral("100"), {"C2"}, QStringLiteral("余额在【50元 到 100元】的会员卡")},
        {1, QString(), QStringLiteral("0"), {"C3"}, QStringLiteral("余额小于等于【0元】的会员卡")},
        {2, QString(), QStringLiteral("3"), {"T1"}, QStringLiteral("剩余次数小于等于【3次】的会员卡")},
        {2, QStringLiteral("3"), QStringLiteral("5"), {"T2"}, QStringLiteral("剩余次数在【3次 到 5次】的会员卡")},
    };
    for (const BalanceCase &c : cases) {
        MemTable cards;
        QString status;
        ASSERT_TRUE(lists->LoadBalanceCards(c.mode, c.begin, c.end, cards, status));
        QStringList numbers = column(cards, QStringLiteral("vhrCardNO"));
        numbers.sort();
        EXPECT_EQ(numbers, c.cards) << c.mode << " " << c.end.toStdString();
        EXPECT_EQ(status, c.status);
    }
    MemTable cards;
    QString status;
    // A lower limit alone is not enough: without an upper one the call returns false and the
    // status says that no reminder is set. Text that is not a number throws instead of passing for
    // an unset limit.
    EXPECT_FALSE(lists->LoadBalanceCards(1, QStringLiteral("5"), QString(), cards, status));
    EXPECT_EQ(status, QStringLiteral("没有设置提醒"));
    EXPECT_THROW(lists->LoadBalanceCards(2, QString(), QStringLiteral("x"), cards, status), Exception);

    // The desk counts what the list shows; an unset limit counts none.
    EXPECT_EQ(MemberReminderLists::LowBalanceCardCount(*db, 1, 100), 3);
    EXPECT_EQ(MemberReminderLists::LowBalanceCardCount(*db, 2, 3), 1);
    EXPECT_EQ(MemberReminderLists::LowBalanceCardCount(*db, 1, -1), 0);
}

TEST_F(ReminderListsTest, TheBalanceWindowSendsToOneCardOrToAll)
{
    host.remindMinBalance = [] { return 100.0; };
    TfrmMemberCardBalanceRemind window(forms, 1);
    window.EndEdit()->setText(QStringLiteral("100"));
    window.Load();
    EXPECT_EQ(window.Grid()->rowCount(), 3);
    EXPECT_EQ(window.StatusLabel()->text(), QStringLiteral("余额小于等于【100元】的会员卡"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("会员卡余额提醒"));
    shot(window, "balance-remind");
    // The single send works on the current row. The expected text takes its card number from that
    // row, so the test does not depend on the list's order.
    window.Cards().moveTo(window.Cards().rowCount() - 1);
    const QString card = window.Cards().asString(QStringLiteral("vhrCardNO"));
    window.Button(QStringLiteral("发余额短信"))->click();
    window.Button(QStringLiteral("群发余额短信"))->click();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].second, QStringLiteral("你的会员卡%1余额不足,请充值.丽人坊").arg(card));
    EXPECT_EQ(sent[1].second, QStringLiteral("你的会员卡余额不足,请充值.丽人坊"));
    QStringList all = sent[1].first;
    all.sort();
    // Three cards but two numbers: M3's blank mobile is dropped, and the landline 021-3 does not
    // take its place.
    EXPECT_EQ(all, (QStringList{QStringLiteral("13900000001"), QStringLiteral("13900000002")}));   // M3 has none

    TfrmMemberCardBalanceRemind times(forms, 2);
    EXPECT_EQ(times.windowTitle(), QStringLiteral("会员卡剩余次数提醒"));
    EXPECT_NE(times.Button(QStringLiteral("群发次数短信")), nullptr);
    times.Load();
    EXPECT_EQ(times.StatusLabel()->text(), QStringLiteral("没有设置提醒"));
    EXPECT_EQ(times.Grid()->rowCount(), 0);
}

TEST_F(ReminderListsTest, AbsenceCountsDaysSinceTheLastSettledVisitOrTheRecord)
{
    MemTable members;
    // -1 leaves a limit open. M2's bill of 2026-03-10 would give 4 days, but it is voided, so the
    // count starts from the record date. M4 was recorded at 18:00 and still counts 10, since whole
    // dates are compared and not hours. The longest absence comes first.
    lists->LoadNoSaleMembers(kToday, -1, -1, members);
    EXPECT_EQ(column(members, QStringLiteral("vhrCode")), (QStringList{"M2", "M1", "M4", "M3"}));
    EXPECT_EQ(column(members, QStringLiteral("intDays")), (QStringList{"40", "20", "10", "1"}));
    // Both ends are inclusive: M1 has exactly 20 days and M4 exactly 10.
    lists->LoadNoSaleMembers(kToday, 10, 20, members);
    EXPECT_EQ(column(members, QStringLiteral("vhrCode")), (QStringList{"M1", "M4"}));
    lists->LoadNoSaleMembers(kToday, -1, 9, members);
    EXPECT_EQ(column(members, QStringLiteral("vhrCode")), QStringList{"M3"});
    EXPECT_EQ(MemberReminderLists::NoSaleMemberCount(*db, kToday, 15), 2);
    // An unset limit counts nobody here, whereas the list takes -1 as no limit and shows all four
    // members.
    EXPECT_EQ(MemberReminderLists::NoSaleMemberCount(*db, kToday, -1), 0);
}

TEST_F(ReminderListsTest, TheAbsenceWindowFiltersByCardAndInvitesBack)
{
    TfrmMemberNoSaleRemind window(forms);
    {
        MessageService::Script script;
        window.Button(QStringLiteral("查找"))->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("请输入未来店天数的有效范围.")});
    }
    window.BeginEdit()->setText(QStringLiteral("5"));
    window.Load();
    EXPECT_EQ(window.Grid()->rowCount(), 3);   // M2, M1, M4
    window.ShowKind(2);                        // without a card: M4's is in state 1
    EXPECT_EQ(window.Grid()->rowCount(), 1);
    // Kind 1 keeps those with a card in state 0, M2 and M1, without another Load.
    window.ShowKind(1);
    EXPECT_EQ(window.Grid()->rowCount(), 2);
    shot(window, "no-sale-remind");
    window.Members().moveTo(0);
    window.Button(QStringLiteral("发未来店短信"))->click();
    window.Button(QStringLiteral("群发未来店短信"))->click();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].second, QStringLiteral("你好，你有40天未到我店消费，我们恭候你的光临.丽人坊"));
    EXPECT_EQ(sent[1].second, QStringLiteral("你好，你有很长时间未到我店消费，我们恭候你的光临.丽人坊"));
    // Two recipients, not three: the group send goes to the filtered rows, so M4 stays out.
    EXPECT_EQ(sent[1].first.size(), 2);
}

TEST_F(ReminderListsTest, TheRankingSumsSettledBillsOfKnownBuyersHighestFirst)
{
    MemTable rows;
    QStringList trace;
    lists->LoadRanking(true, {}, {}, rows, [&trace](const QString &s) { trace << s; });
    EXPECT_EQ(column(rows, QStringLiteral("intBuyerID")), (QStringList{"3", "1"}));   // walk-in 9 and the voided bill left out
    // M3's two bills add up to 200 + 150 = 350, ahead of M1's 300. M1's further 700 is not
    // settled, and counting it would put M1 first with 1000.
    EXPECT_EQ(column(rows, QStringLiteral("TotalMoney")), (QStringList{"350", "300"}));
    EXPECT_EQ(column(rows, QStringLiteral("SaleCount")), (QStringList{"2", "1"}));
    EXPECT_EQ(column(rows, QStringLiteral("vhrBuyerCode")), (QStringList{"M3", "M1"}));   // the oldest bill that has one
    // The callback gets a line per loading step, in this order. The later calls leave it out, so
    // it is optional.
    EXPECT_EQ(trace, (QStringList{"LoadData=1", "LoadData=2", "LoadData=3", "LoadData=4", "LoadFooter=1"}));
    lists->LoadRanking(false, QDate(2026, 2, 1), QDate(2026, 2, 28), rows);
    EXPECT_EQ(column(rows, QStringLiteral("intBuyerID")), QStringList{"1"});
    lists->LoadRanking(false, QDate(), QDate(2026, 2, 28), rows);   // no valid begin: every date
    EXPECT_EQ(rows.rowCount(), 2);

    TfrmMemberRankinglist window(forms);
    EXPECT_TRUE(window.AllDates()->isChecked());
    window.Load();
    ASSERT_EQ(window.Grid()->rowCount(), 2);
    EXPECT_EQ(window.Grid()->item(0, 2)->text(), QStringLiteral("女"));
    EXPECT_EQ(window.Grid()->item(0, 3)->text(), QStringLiteral("350.00"));
    window.BeginEdit()->setText(QStringLiteral("2026-02-01"));
    window.EndEdit()->setText(QStringLiteral("2026-02-28"));
    // Qt does not emit textEdited for setText, so the signal is sent by hand to stand for typing.
    // After such an edit the all-dates box has to be unticked, and the next Load then finds M1's
    // February bill alone.
    emit window.EndEdit()->textEdited(window.EndEdit()->text());
    EXPECT_FALSE(window.AllDates()->isChecked());
    window.Load();
    EXPECT_EQ(window.Grid()->rowCount(), 1);
    shot(window, "ranking");
}

} // namespace quellix::test
