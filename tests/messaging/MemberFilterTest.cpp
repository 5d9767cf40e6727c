/*
 * Checks which members the SMS filter lists, how ticked members are kept, and the window that
 * joins the two. The suite builds one template database with a small set of members, cards,
 * accounts and bills, and each test opens its own copy. Criteria go into Run, which fills a table;
 * Confirm stores the ticks of that table, and SelectedNumbers reads the numbers back. The window
 * takes the same path through its buttons, and the last test runs the query behind a wait dialog.
 */
#include "SMSFixture.h"

#include "core/gui/MessageService.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "messaging/MemberMobileFilter.h"
#include "messaging/ui/Tfm_FilteMemberMobileCode.h"
#include "tests/testmain/FormDriving.h"
#include "tests/testmain/UpgradedDatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace quellix::test {

namespace {

// The rows below are dated around this day, so moving it changes the expected lists.
const QDate kToday(2026, 3, 14);

// Six members of the copy, worked by hand: M004 is deleted and M005 has no
// number, so no condition ever lists them.
QStringList fixtureRows()
{
    // Month and day of today in the lunar calendar. M003 and M006 both get it as birthday, but
    // M006 is marked as solar, so the birthday condition must find M003 and pass over M006.
    const QString lunar = MemberMobileFilter::BirthdayOf(kToday).lunar.toString();
    // Several rows are there to be left out. Card C13 has status 1, so M006 has no live card. Bill
    // 1003 is backed out and 1004 has no account time, so neither counts as a visit or as
    // spending. M001 owes 200 and M003 owes 50, held as negative balances on the accounts their
    // member rows name.
    return {
        QStringLiteral("insert into su_member_Info (intID, vhrCode, vhrName, vhrSex, vhrBirthDay, intIsCNBirth,"
                       " vhrMobilePhone, vhrTel, intMemberCreditAccountID, intIsDel, dtmCreateTime) values"
                       " (1, 'M001', '张丽', '女', '1990-03-14', 0, '13900000001', null, 101, 0, '2025-01-10 10:00:00'),"
                       " (2, 'M002', '王强', '男', '1985-03-15', 0, null, '021-5550002', null, 0, '2026-03-14 09:00:00'),"
                       " (3, 'M003', '李梅', '女', '1988-") + lunar + QStringLiteral("', 1, '13900000003', null, 103, 0, '2024-06-01 08:00:00'),"
                       " (4, 'M004', '赵敏', '女', '1990-03-14', 0, '13900000004', null, null, 1, '2025-01-01 08:00:00'),"
                       " (5, 'M005', '钱多', '男', '1990-03-14', 0, null, '', null, 0, '2025-01-01 08:00:00'),"
                       " (6, 'M006', '孙悦', '女', '1991-") + lunar + QStringLiteral("', 0, '13900000006', null, null, 0, '2026-01-01 12:00:00')"),
        QStringLiteral("insert into su_member_CardType (intID, vhrCode, vhrName, intSaleType) values"
                       " (1, '01', '金卡', 1), (2, '02', '次卡A', 2), (3, '03', '套餐', 3)"),
        QStringLiteral("insert into su_member_CardInfo (intID, vhrCardNo, intMemberID, intCardTypeID, intSaleType,"
                       " intStatus, dtmLiftTerminateTime) values"
                       " (11, 'C11', 1, 1, 1, 0, '2026-03-14 00:00:00'), (12, 'C12', 3, 2, 2, 0, '2026-03-20 00:00:00'),"
                       " (13, 'C13', 6, 1, 1, 1, null), (14, 'C14', 2, 3, 3, 0, null)"),
        QStringLiteral("insert into su_member_Account (intID, intCardID, intType, decMoneySurplus, intTimeSurplus) values"
                       " (201, 11, 1, 30, null), (202, 12, 1, null, 2), (203, 14, 1, 500, null),"
                       " (204, 11, 3, 120, null), (205, 12, 3, 40, null), (101, null, 5, -200, null),"
                       " (103, null, 5, -50, null)"),
        QStringLiteral("insert into Sale_Bill (intID, intBuyerType, intBuyerID, intBackOut, dtmAccountTime, dtmFillDate,"
                       " decAccountReceivable) values"
                       " (1001, 3, 1, 0, '2026-03-06 15:10:00', '2026-03-06 15:00:00', 100),"
                       " (1002, 3, 3, 0, '2026-03-10 10:10:00', '2026-03-10 10:00:00', 300),"
                       " (1003, 3, 6, 1, '2026-03-13 10:10:00', '2026-03-13 10:00:00', 999),"
                       " (1004, 3, 2, 0, null, '2026-03-13 11:00:00', 50),"
                       " (1000, 3, 1, 0, '2026-02-01 10:10:00', '2026-02-01 10:00:00', 80)"),
        QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID) values (1001, 7), (1002, 8), (1000, 7)"),
        QStringLiteral("insert into Member_CardOperateGainDetails (intGainType, intEmployeeID, intCardID) values (1, 5, 12)"),
    };
}

} // namespace

// The template pointer comes from the base class; this suite fills it with its own rows. A test
// may therefore store ticks without changing what the next one finds.
class MemberFilterTest : public TemplateDatabaseTest
{
public:
    static void SetUpTestSuite() { s_template = new TemplateDatabase(fixtureRows()); }

protected:
    void SetUp() override
    {
        const QString file = m_dir.filePath(QStringLiteral("QuellixDB.db"));
        // A fatal failure here skips the test body, so no query runs on a missing file.
        ASSERT_TRUE(copyTemplateTo(file));
        db = std::make_unique<DbConnection>(DbSettings{file}, QStringLiteral("member-filter-test"));
        db->open();
        filter = std::make_unique<MemberMobileFilter>(*db);
    }
    void TearDown() override
    {
        // The filter was built on the connection, so it goes first.
        filter.reset();
        db.reset();
    }

    // Gives the codes in the order the query returned them. Comparing with a list therefore checks
    // the order as well as the members.
    QStringList codes(const MemberMobileFilter::Criteria &k)
    {
        MemTable result;
        filter->Run(k, result);
        QStringList list;
        for (int row = 0; row < result.rowCount(); ++row)
            list << result.valueAt(row, result.fieldIndex(QStringLiteral("vhrCode"))).toString();
        return list;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DbConnection> db;
    std::unique_ptr<MemberMobileFilter> filter;
};

using Criteria = MemberMobileFilter::Criteria;

// One condition and the codes it should list. The setter works on fresh criteria, so a case names
// just what it changes; what stays unset does not filter.
struct FilterCase
{
    const char *name;
    std::function<void(Criteria &)> set;
    QStringList expected;
};

// The limits matter here. Owing above 60 up to 200 includes the 200 of M001, while spending from
// 100 to under 300 leaves out the 300 of M003. Created up to today includes M002, entered at 09:00
// today. Members without a points account, M002 and M006, appear neither above nor below the limit
// of 100 points.
TEST_F(MemberFilterTest, EachConditionListsTheMembersWorkedOutByHand)
{
    // An empty list of card types is not the same as none given: it lists nobody. For the service
    // window, 8 to 7 days before 2026-03-14 begins on 2026-03-06, the day of bill 1001 with item
    // 7; item 8 was sold on 2026-03-10, too late for it.
    const QList<FilterCase> cases{
        {"all", [](Criteria &) {}, {"M001", "M002", "M003", "M006"}},
        {"female", [](Criteria &k) { k.sexCate = 1; }, {"M001", "M003", "M006"}},
        {"male", [](Criteria &k) { k.sexCate = 2; }, {"M002"}},
        {"with a live card", [](Criteria &k) { k.hasCard = 1; }, {"M001", "M002", "M003"}},
        {"without a live card", [](Criteria &k) { k.hasCard = 0; }, {"M006"}},
        {"birthday today, solar and lunar", [](Criteria &k) { k.birthday = MemberMobileFilter::BirthdayOf(kToday); },
         {"M001", "M003"}},
        {"owing nothing", [](Criteria &k) { k.credit = Criteria::Credit{0, 0, std::nullopt}; }, {"M002", "M006"}},
        {"owing anything", [](Criteria &k) { k.credit = Criteria::Credit{1, 0, std::nullopt}; }, {"M001", "M003"}},
        {"owing above 60 up to 200", [](Criteria &k) { k.credit = Criteria::Credit{1, 60, 200.0}; }, {"M001"}},
        {"created after 2025-06-01 up to today",
         [](Criteria &k) { k.created = Criteria::Created{kToday, QDate(2025, 6, 1)}; }, {"M002", "M006"}},
        {"live money card", [](Criteria &k) { k.cardSaleType = 1; }, {"M001"}},
        {"card types 2 and 3", [](Criteria &k) { k.cardTypes = QList<int>{2, 3}; }, {"M002", "M003"}},
        {"no card type ticked", [](Criteria &k) { k.cardTypes = QList<int>{}; }, {}},
        {"card issued by employee 5", [](Criteria &k) { k.cardEmployeeId = 5; }, {"M003"}},
        {"balance under 100 or under 3 uses", [](Criteria &k) { k.lowBalance = Criteria::LowBalance{100, 3}; },
         {"M001", "M003"}},
        {"points from 100", [](Criteria &k) { k.cents = Criteria::Cents{100.0, std::nullopt}; }, {"M001"}},
        {"points under 100", [](Criteria &k) { k.cents = Criteria::Cents{std::nullopt, 100.0}; }, {"M003"}},
        {"card ending today", [](Criteria &k) { k.expiring = Criteria::Expiring{kToday, kToday.addDays(1)}; }, {"M001"}},
        {"item 7 between 8 and 7 days ago",
         [](Criteria &k) { k.service = MemberMobileFilter::ServiceWindow(7, kToday, 7, 1); }, {"M001"}},
        {"item 8 between 8 and 7 days ago",
         [](Criteria &k) { k.service = MemberMobileFilter::ServiceWindow(8, kToday, 7, 1); }, {}},
        {"no visit in 7 days", [](Criteria &k) { k.absentSince = kToday.addDays(-7); }, {"M001", "M002", "M006"}},
        {"spent 100 or more in March",
         [](Criteria &k) { k.spending = Criteria::Spending{QDate(2026, 3, 1), QDate(2026, 3, 15), 100, std::nullopt}; },
         {"M001", "M003"}},
        {"spent from 100 to under 300",
         [](Criteria &k) { k.spending = Criteria::Spending{QDate(2026, 3, 1), QDate(2026, 3, 15), 100, 300.0}; },
         {"M001"}},
        {"female and owing", [](Criteria &k) {
             // Two conditions must both hold: the women are M001, M003 and M006, those owing are
             // M001 and M003, which leaves these two.
             k.sexCate = 1;
             k.credit = Criteria::Credit{1, 0, std::nullopt};
         }, {"M001", "M003"}},
    };
    for (const FilterCase &c : cases) {
        // Made anew for each case, so no condition carries over into the next.
        Criteria k;
        c.set(k);
        EXPECT_EQ(codes(k), c.expected) << c.name;
    }
}

TEST_F(MemberFilterTest, WrongServiceDaysAndAMissingItemAreRefused)
{
    // Zero days and a negative second number are both refused by an exception before any query is
    // made.
    EXPECT_THROW(MemberMobileFilter::ServiceWindow(7, kToday, 0, 1), Exception);
    EXPECT_THROW(MemberMobileFilter::ServiceWindow(7, kToday, 7, -1), Exception);
    try {
        // Item 0 stands for no item chosen. The window shows this same message when its combo box
        // is left empty.
        MemberMobileFilter::ServiceWindow(0, kToday, 7, 1);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("尚未指定会员接受的服务项目"));
    }
}

TEST_F(MemberFilterTest, ConfirmedTicksAreKeptAndTheirNumbersRead)
{
    MemTable result;
    // Without conditions the four rows are M001, M002, M003 and M006, and they arrive ticked. That
    // is why row 2 is M003 and three numbers remain after one tick is removed.
    filter->Run({}, result);
    ASSERT_EQ(result.rowCount(), 4);
    result.moveTo(2);   // M003 unticked
    // A value is changed between edit() and post(), and Confirm comes after the post.
    result.edit();
    result.setValue(QStringLiteral("bSelected"), false);
    result.post();
    filter->Confirm(result);
    const auto numbers = filter->SelectedNumbers();
    ASSERT_EQ(numbers.size(), 3);
    // Each pair holds the mobile number first and the telephone second.
    EXPECT_EQ(numbers[0].first, QStringLiteral("13900000001"));
    EXPECT_EQ(numbers[1].second, QStringLiteral("021-5550002"));   // no mobile: the telephone
    EXPECT_EQ(numbers[2].first, QStringLiteral("13900000006"));

    // A new confirmation replaces the last; nothing ticked leaves it empty.
    for (int row = 0; row < result.rowCount(); ++row) {
        result.moveTo(row);
        result.edit();
        result.setValue(QStringLiteral("bSelected"), false);
        result.post();
    }
    filter->Confirm(result);
    EXPECT_TRUE(filter->SelectedNumbers().isEmpty());
}

// The window: a run lists the matches ticked, a changed condition drops
// them, and taking the ticked rows fills Sel_Member.
TEST_F(MemberFilterTest, TheWindowListsTicksAndTakesTheMembers)
{
    Tfm_FilteMemberMobileCode::Services s;
    s.filter = filter.get();
    // The business date and one employee and one service to pick.
    struct Sources : Tfm_FilteMemberMobileCode::ISources
    {
        QDate Today() override { return kToday; }
        Tfm_FilteMemberMobileCode::Picks Employees() override { return {{QStringLiteral("05.小美"), 5}}; }
        Tfm_FilteMemberMobileCode::Picks ServiceItems() override { return {{QStringLiteral("007:洗吹"), 7}}; }
    } sources;
    Tfm_FilteMemberMobileCode form(s, sources);
    form.resize(1010, 720);
    EXPECT_EQ(form.CardTypeList()->count(), 3);
    EXPECT_FALSE(form.TakeButton()->isEnabled());
    EXPECT_TRUE(form.CountLabel()->text().isEmpty());

    // The same choice as sexCate 1, so the three women are expected. The edits of a condition that
    // is not chosen stay disabled, as the credit one shows.
    form.Choose(Tfm_FilteMemberMobileCode::Sex, 1);
    EXPECT_FALSE(form.Value(QStringLiteral("edtCreditMin"))->isEnabled());
    form.FilterButton()->click();
    ASSERT_EQ(form.Grid()->rowCount(), 3);
    // Column 0 carries the tick and column 1 the member code; row 1 is the second match.
    EXPECT_EQ(form.Grid()->item(1, 1)->text(), QStringLiteral("M003"));
    EXPECT_EQ(form.CountLabel()->text(), QStringLiteral("会员总数3"));
    // After a run the button waits for a changed condition, since the same one would list the same
    // members.
    EXPECT_FALSE(form.FilterButton()->isEnabled());
    form.Grid()->item(1, 0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(form.SelectedLabel()->text(), QStringLiteral("选择数量2"));
    shot(form, "member-filter");

    // Another choice drops the result; the service window wants an item.
    form.Choose(Tfm_FilteMemberMobileCode::BuyerItem, 1);
    EXPECT_EQ(form.Grid()->rowCount(), 0);
    EXPECT_FALSE(form.TakeButton()->isEnabled());
    EXPECT_TRUE(form.Value(QStringLiteral("edtItemDays"))->isEnabled());
    {
        // The script lives for this one click, so its texts hold just the notice that click
        // raised.
        MessageService::Script script;
        form.FilterButton()->click();
        EXPECT_EQ(script.texts(), QStringList{QStringLiteral("尚未指定会员接受的服务项目")});
    }
    form.ItemCombo()->setCurrentIndex(0);
    // Text that is no number must end in one message, with the grid still empty.
    form.Value(QStringLiteral("edtItemDays"))->setText(QStringLiteral("x"));
    {
        MessageService::Script script;
        form.FilterButton()->click();
        ASSERT_EQ(script.texts().size(), 1);
        EXPECT_EQ(form.Grid()->rowCount(), 0);
    }
    // Corrected, the same window runs without being opened again: bill 1001 of 2026-03-06 matches.
    form.Value(QStringLiteral("edtItemDays"))->setText(QStringLiteral("7"));
    form.FilterButton()->click();
    ASSERT_EQ(form.Grid()->rowCount(), 1);   // M001, female, item 7 eight days ago
    // Taking stores the ticked rows and closes the dialog as accepted, so the number can be read
    // through the filter afterwards.
    form.TakeButton()->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    const auto numbers = filter->SelectedNumbers();
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].first, QStringLiteral("13900000001"));
}

} // namespace quellix::test

namespace quellix::test {

// Behind the wait dialog the query runs on a worker with its own
// connection; a stop drops its rows and says so.
TEST_F(MemberFilterTest, TheWaitedQueryListsTheSameAndAStopSaysSo)
{
    FakeSendWait wait;
    MemTable result;
    Criteria k;
    k.sexCate = 1;
    filter->RunWaiting(k, result, &wait);
    EXPECT_EQ(wait.shown, 1);
    EXPECT_EQ(wait.content, QStringLiteral("提取符合指定条件的会员"));
    EXPECT_EQ(wait.delaySec, 2);
    // As many rows as the direct query lists for the women.
    EXPECT_EQ(result.rowCount(), 3);

    wait.endByUser = true;
    try {
        // The stop comes out as an exception, so a caller cannot mistake it for a query that found
        // nobody.
        filter->RunWaiting(k, result, &wait);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("处理被人工终止"));
    }
}

} // namespace quellix::test
