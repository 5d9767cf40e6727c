// The merge set, the bill list's searches and the void history over a
// temporary database.
#include "SaleFixture.h"

#include "sale/BillRevokeHistory.h"
#include "sale/SaleBillList.h"
#include "sale/SaleSettleJournal.h"
#include "sale/SaleUnionBills.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

using namespace quellix;
using namespace quellix::test;

namespace {

// Keeps the order of the bills, so comparing the result also checks how they were sorted.
QStringList codes(const QList<SaleUnionBills::Bill> &bills)
{
    QStringList list;
    for (const SaleUnionBills::Bill &b : bills)
        list << b.billCode;
    return list;
}

// Gives one field of all rows as text, in row order; a null value reads as an empty string.
QStringList column(const MemTable &rows, const QString &field)
{
    QStringList list;
    const int f = rows.fieldIndex(field);
    for (int r = 0; r < rows.rowCount(); ++r)
        list << rows.valueAt(r, f).toString();
    return list;
}

} // namespace

// Adds the merge module to the sale fixture. It shares the connection, the host and the day rule
// with the rest of the test.
class UnionTest : public SaleTest
{
protected:
    void SetUp() override
    {
        // The base has to run first, because db() needs the system module it makes. A test may
        // still change m_rule afterwards, as the one on empty bills does, and expects the new rule
        // to count.
        SaleTest::SetUp();
        m_union = std::make_unique<SaleUnionBills>(db(), m_host, m_rule);
    }
    void TearDown() override
    {
        // Released while the connection it was built over is still open.
        m_union.reset();
        SaleTest::TearDown();
    }
    std::unique_ptr<SaleUnionBills> m_union;
};

TEST_F(UnionTest, CandidatesAreOpenUnmergedBillsWithoutChildren)
{
    // The parent is itself open and unmerged, yet it must not be offered as its own child.
    const int parent = bill(QStringLiteral("P"), QString(), QStringLiteral("2026-01-31 08:00:00"));
    bill(QStringLiteral("OLD"), QString(), QStringLiteral("2026-01-30 08:59:00"));
    bill(QStringLiteral("NEW"), QString(), QStringLiteral("2026-01-31 09:30:00"));
    bill(QStringLiteral("SETTLED"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1);
    bill(QStringLiteral("VOIDED"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 1);
    bill(QStringLiteral("CHILD"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // Open and unmerged too, but it has a child of its own, which keeps it out; ITSCHILD stays out
    // because it already has a parent.
    const int other = bill(QStringLiteral("OTHERPARENT"), QString(), QStringLiteral("2026-01-31 09:00:00"));
    bill(QStringLiteral("ITSCHILD"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, other);
    // Newest first. Without the one-day limit the age of a bill does not matter, so OLD is offered
    // as well.
    EXPECT_EQ(codes(m_union->Candidates(parent, false)), (QStringList{QStringLiteral("NEW"), QStringLiteral("OLD")}));
    // Opened 25 hours ago: not within the last day.
    EXPECT_EQ(codes(m_union->Candidates(parent, true)), QStringList{QStringLiteral("NEW")});
    EXPECT_EQ(codes(m_union->Children(parent)), QStringList{QStringLiteral("CHILD")});
}

TEST_F(UnionTest, SavingTheMergeSet)
{
    // The second argument of SaveUnionSet lists the bills to release, the third those to join. The
    // test starts with C as the only child, swaps it for A, and then releases A again.
    const int parent = bill(QStringLiteral("P"));
    const int a = bill(QStringLiteral("A"));
    const int b = bill(QStringLiteral("B"));
    const int c = bill(QStringLiteral("C"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // B became a parent in another window meanwhile.
    bill(QStringLiteral("BCHILD"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, b);
    // B is passed over without an error, since a bill with children cannot become a child itself.
    // The call still succeeds for A and C, so the merge set ends as A alone.
    EXPECT_TRUE(m_union->SaveUnionSet(parent, {c}, {a, b}));
    EXPECT_EQ(codes(m_union->Children(parent)), QStringList{QStringLiteral("A")});
    // Removing every child and saving releases them; settling then settles only the parent.
    EXPECT_TRUE(m_union->SaveUnionSet(parent, {a}, {}));
    EXPECT_TRUE(m_union->Children(parent).isEmpty());
    // With nothing to release or join there is nothing to save, and the answer is false.
    EXPECT_FALSE(m_union->SaveUnionSet(parent, {}, {}));
    ASSERT_TRUE(m_sale->AccountBill(parent));
    // Had the release of A or C not been written, the settlement would have taken that bill along
    // and the count would be higher.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intIsAccount=1")), 1);
}

// A merge checks both sides where the settlement does: in the transaction
// that writes it (settled, voided) and by the claim a settle or void holds
// in the settlement journal (being settled or voided on any workstation).
struct RefusedMerge
{
    // Becomes the last part of the test's name, so it must be unique among the cases and made of
    // letters and digits only.
    const char *name;
    bool childIsTheBill; // the state below is the joining bill's, else the parent's
    int settled, voided, run; // run: 0 none, 1 a settle going on, 2 a void going on
    // A part of the expected message in UTF-8; the check asks only that the raised text contains
    // it.
    const char *said;
};

// Takes the merge module from UnionTest and one RefusedMerge for each run, so each case starts
// from a fresh database.
class UnionRefusal : public UnionTest, public ::testing::WithParamInterface<RefusedMerge>
{
};

TEST_P(UnionRefusal, LeavesTheBillsAsTheyWereAndSaysWhy)
{
    const RefusedMerge c = GetParam();
    // The settled or voided state goes to one side only and the other bill stays open, so a
    // refusal can come only from the side under test.
    const int parent = bill(QStringLiteral("P"), QString(), QStringLiteral("2026-01-31 09:00:00"), c.childIsTheBill ? 0 : c.settled,
                            c.childIsTheBill ? 0 : c.voided);
    const int child = bill(QStringLiteral("A"), QString(), QStringLiteral("2026-01-31 09:00:00"), c.childIsTheBill ? c.settled : 0,
                           c.childIsTheBill ? c.voided : 0);
    const int subject = c.childIsTheBill ? child : parent;
    // A journal object of the test's own on the same database file, which plays the other
    // workstation.
    SaleSettleJournal journal(db().settings().databaseFile);
    // The run is opened and not closed, so the claim is still held when the merge is tried.
    if (c.run != 0)
        journal.open(c.run == 2 ? SaleSettleJournal::Void : SaleSettleJournal::Settle, subject, QString(), QString(),
                     QDate(2026, 1, 31), QString(), m_now);
    // Stays in place if nothing is raised, so a merge that wrongly goes through fails the text
    // check below and shows why.
    QString said = QStringLiteral("<nothing raised>");
    try {
        m_union->SaveUnionSet(parent, {}, {child});
    } catch (const Exception &e) {
        said = e.message();
    }
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
    EXPECT_TRUE(m_union->Children(parent).isEmpty());
    // No claim of the merge is left behind.
    EXPECT_EQ(journal.openRuns().size(), c.run != 0 ? 1 : 0);
}

// The cases without a run are refused because of the bill's own columns, those with run 1 or 2
// because of the journal, where the bill's columns still say open. The lambda at the end names
// each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Bills, UnionRefusal,
    ::testing::Values(RefusedMerge{"SettledParent", false, 1, 0, 0, "此单据已经结算！"},
                      RefusedMerge{"SettledChild", true, 1, 0, 0, "此单据已经结算！"},
                      RefusedMerge{"VoidedParent", false, 0, 1, 0, "单据已作废."},
                      RefusedMerge{"VoidedChild", true, 0, 1, 0, "单据已作废."},
                      RefusedMerge{"ParentBeingSettled", false, 0, 0, 1, "此单据正在其他工作站结算，请稍后再试。"},
                      RefusedMerge{"ChildBeingSettled", true, 0, 0, 1, "此单据正在其他工作站结算，请稍后再试。"},
                      RefusedMerge{"ParentBeingVoided", false, 0, 0, 2, "此单据正在其他工作站作废，请稍后再试。"}),
    [](const auto &info) { return std::string(info.param.name); });

// A merge holds its claims only while it writes: the bills settle afterwards.
TEST_F(UnionTest, AMergeLeavesNoClaimAndTheParentSettlesWithItsChild)
{
    const int parent = bill(QStringLiteral("P"));
    const int child = bill(QStringLiteral("A"));
    EXPECT_TRUE(m_union->SaveUnionSet(parent, {}, {child}));
    // Checked before the settlement, because a claim left here would stand in its way.
    EXPECT_TRUE(SaleSettleJournal(db().settings().databaseFile).openRuns().isEmpty());
    ASSERT_TRUE(m_sale->AccountBill(parent));
    // Both rows are settled although only the parent was passed in: the child goes with it.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intIsAccount=1")), 2);
}

TEST_F(UnionTest, EmptyBillsBelongToTheBusinessDay)
{
    // At 02:00 on 1 February the rule's 06:00 has not been reached, so the business day is still
    // 31 January, which the fill date below has to show.
    m_rule = {QTime(6, 0), 1};
    m_now = QDateTime(QDate(2026, 2, 1), QTime(2, 0));
    // Takes the number proposed below, so the first attempt to save has to fail.
    bill(QStringLiteral("000001"));
    int asked = 0;
    const SaleUnionBills::Bill made = m_union->CreateEmptyBill(
        2, QStringLiteral("000001"), QStringLiteral("88"), QStringLiteral("收银员"), 2, [&](QString &code, QString &add) {
            ++asked;
            // Computed at the moment of the call, so it already counts 000001 and gives 000002.
            code = m_sale->NextBillCode();
            add = QStringLiteral("99");
        });
    // The proposed number was taken: the provider was asked again.
    EXPECT_EQ(asked, 1);
    // Only the number that was taken is replaced. The provider also offers 99 as additional
    // number, but 88 was free and is still the one expected in the last column below.
    EXPECT_EQ(made.billCode, QStringLiteral("000002"));
    QSqlQuery q = db().query(QStringLiteral("select dtmFillDate, intBuyerType, intBuyerSex, vhrBuyerName, vhrBuyerCode, "
                                            "intBuyerID, vhrFillMan, vhrAddCode from Sale_Bill where intID=?"),
                             {made.id});
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(0).toString().startsWith(QStringLiteral("2026-01-31")));
    EXPECT_EQ(q.value(1).toInt(), 2);
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("散客男"));
    EXPECT_EQ(q.value(4).toString(), QStringLiteral("2"));
    EXPECT_EQ(q.value(5).toInt(), 0);
    EXPECT_EQ(q.value(6).toString(), QStringLiteral("收银员"));
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("88"));
    m_union->DeleteBills({made.id});
    // The bill made above is gone and only the one inserted at the start is left.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 1);
}

TEST_F(SaleTest, BillListSearches)
{
    // The four bills differ in state, day and additional number: 1 is open and 2 settled, both on
    // the 31st, 3 is settled and voided on the 20th, 4 is open on the 10th. Each filter below can
    // thus be told from the others by the bills it finds.
    const int open = bill(QStringLiteral("1"), QStringLiteral("A12"), QStringLiteral("2026-01-31 09:00:00"));
    bill(QStringLiteral("2"), QStringLiteral("B12"), QStringLiteral("2026-01-31 09:00:00"), 1);
    bill(QStringLiteral("3"), QStringLiteral("C12"), QStringLiteral("2026-01-20 09:00:00"), 1, 1);
    bill(QStringLiteral("4"), QStringLiteral("D99"), QStringLiteral("2026-01-10 09:00:00"));
    // Set separately, since bill() does not fill the hand tag.
    db().exec(QStringLiteral("update Sale_Bill set vhrRotateCardsCode='T5' where intID=?"), {open});
    SaleBillList list(db());
    MemTable rows;
    using F = SaleBillList::Filter;
    // The kind is left at its default, which searches by date and state.
    auto dateState = [](QDate from, QDate to, bool byState, SaleBillList::State state, bool voided) {
        F f;
        f.from = from;
        f.to = to;
        f.byState = byState;
        f.state = state;
        f.voided = voided;
        return f;
    };
    // Sets only the kind and the text. Dates and state stay at their defaults and must not narrow
    // the search.
    auto text = [](F::Kind kind, const QString &t) {
        F f;
        f.kind = kind;
        f.text = t;
        return f;
    };
    const QDate day(2026, 1, 31);
    struct Case
    {
        const char *name;
        F filter;
        QStringList bills;
    };
    // With byState off the state given is ignored, so the month's search for voided bills finds 3,
    // a settled one, although Open is passed. An invalid first date drops the date condition as a
    // whole but keeps the state, so both open bills come up. The typed quotes would match each
    // bill if they reached the statement as SQL; as text they match none.
    const QList<Case> cases{
        {"OpenOfTheDay", dateState(day, day, true, SaleBillList::Open, false), {QStringLiteral("1")}},
        {"SettledOfTheDay", dateState(day, day, true, SaleBillList::Settled, false), {QStringLiteral("2")}},
        {"AllOfTheDay", dateState(day, day, true, SaleBillList::All, false), {QStringLiteral("1"), QStringLiteral("2")}},
        {"VoidedOfAMonth", dateState(QDate(2026, 1, 1), day, false, SaleBillList::Open, true), {QStringLiteral("3")}},
        {"InvalidDateDropsOnlyTheDate", dateState(QDate(), day, true, SaleBillList::Open, false),
         {QStringLiteral("1"), QStringLiteral("4")}},
        {"AddCodeWhateverDateAndState", text(F::AddCode, QStringLiteral("12")),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
        {"HandTag", text(F::RotateCard, QStringLiteral("T5")), {QStringLiteral("1")}},
        {"TypedQuotesAreOnlyText", text(F::AddCode, QStringLiteral("' or '1'='1")), {}},
        {"TypedQuotesInAHandTag", text(F::RotateCard, QStringLiteral("x') or (1=1")), {}},
    };
    for (const Case &c : cases) {
        list.Load(c.filter, rows);
        EXPECT_EQ(column(rows, QStringLiteral("vhrBillCode")), c.bills) << c.name;
        // The count comes from a separate call and has to agree with the rows loaded for the same
        // filter.
        EXPECT_EQ(list.Count(c.filter), c.bills.size()) << c.name;
    }
}

// A bill merged into another is paid and listed with its parent, whose
// money covers it: no search of the list shows it on its own, settled or
// not, so the list's total counts each bill's money once.
TEST_F(SaleTest, BillListLeavesOutBillsMergedIntoAnother)
{
    struct Case
    {
        const char *name;
        int settled;
        SaleBillList::Filter::Kind kind;
        SaleBillList::State state;
    };
    const Case cases[] = {
        {"OpenOfTheDay", 0, SaleBillList::Filter::DateState, SaleBillList::Open},
        {"SettledOfTheDay", 1, SaleBillList::Filter::DateState, SaleBillList::Settled},
        {"AddCode", 0, SaleBillList::Filter::AddCode, SaleBillList::Open},
        {"HandTag", 0, SaleBillList::Filter::RotateCard, SaleBillList::Open},
    };
    SaleBillList list(db());
    MemTable rows;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so each starts by clearing the bills of the one before.
        db().exec(QStringLiteral("delete from Sale_Bill"));
        const int parent = bill(QStringLiteral("P"), QStringLiteral("71"), QStringLiteral("2026-01-31 09:00:00"), c.settled);
        bill(QStringLiteral("CHILD"), QStringLiteral("72"), QStringLiteral("2026-01-31 09:10:00"), c.settled, 0, parent);
        bill(QStringLiteral("ALONE"), QStringLiteral("73"), QStringLiteral("2026-01-31 09:20:00"), c.settled);
        // The parent's lines carry its child's: 50 + 50 on the parent, 100 alone.
        db().exec(QStringLiteral("update Sale_Bill set decSaleTotal=case vhrBillCode when 'P' then 100 when 'CHILD' then 50 "
                                 "else 100 end, vhrRotateCardsCode='T7'"));
        // All conditions are filled for each case, and the kind decides which of them count. The
        // text 7 is contained in 71, 72 and 73, so CHILD would be found if being merged did not
        // keep it out.
        SaleBillList::Filter f;
        f.kind = c.kind;
        f.from = f.to = QDate(2026, 1, 31);
        f.state = c.state;
        f.text = c.kind == SaleBillList::Filter::RotateCard ? QStringLiteral("T7") : QStringLiteral("7");
        list.Load(f, rows);
        EXPECT_EQ(column(rows, QStringLiteral("vhrBillCode")), (QStringList{QStringLiteral("P"), QStringLiteral("ALONE")}));
        EXPECT_EQ(list.Count(f), 2);
        // The parent's 100 and the lone bill's 100 make 200; with the child's 50 listed as well it
        // would be 250.
        double total = 0;
        for (const QString &money : column(rows, QStringLiteral("decSaleTotal")))
            total += money.toDouble();
        EXPECT_DOUBLE_EQ(total, 200);
    }
}

// A search of six characters or more reads only the bills holding its last
// six; the runs kept of each number follow every new, changed and removed
// bill, and a search they cannot serve still finds what the number holds.
TEST_F(SaleTest, BillListFindsALongAddCodeThroughTheRunsOfEveryNumber)
{
    bill(QStringLiteral("1"), QStringLiteral("202601310001"));
    // Saved with one number and changed below, so that runs left over from the old number would
    // show up as a false hit for 310012.
    const int changed = bill(QStringLiteral("2"), QStringLiteral("202601310012"));
    bill(QStringLiteral("3"), QStringLiteral("202601300012"));
    const int removed = bill(QStringLiteral("4"), QStringLiteral("209901310012"));
    // The searched part lies behind 71 other characters, so the runs have to reach the end of a
    // long number.
    bill(QStringLiteral("5"), QString(71, QLatin1Char('7')) + QStringLiteral("202601310012"));
    bill(QStringLiteral("6"), QStringLiteral("12"));
    db().exec(QStringLiteral("update Sale_Bill set vhrAddCode='202602010099' where intID=?"), {changed});
    db().exec(QStringLiteral("delete from Sale_Bill where intID=?"), {removed});
    // Added after the change and the removal, with the number that bill 2 had at first.
    bill(QStringLiteral("7"), QStringLiteral("202601310012"));
    SaleBillList list(db());
    MemTable rows;
    struct Case
    {
        const char *text;
        QStringList bills;
    };
    // The last six characters only narrow the search, and the whole text decides: 09901310012 ends
    // in 310012 like bills 5 and 7, but only the removed bill held all of it, so nothing is found.
    // 00012 is shorter than a run, and 3100_2 has a wildcard in place of a character, so both must
    // be answered another way.
    const Case cases[] = {
        {"202601310012", {QStringLiteral("5"), QStringLiteral("7")}},
        {"310012", {QStringLiteral("5"), QStringLiteral("7")}},
        {"010099", {QStringLiteral("2")}},
        {"2601310012", {QStringLiteral("5"), QStringLiteral("7")}},
        {"00012", {QStringLiteral("3")}},
        {"3100_2", {QStringLiteral("5"), QStringLiteral("7")}},
        {"09901310012", {}},
    };
    for (const Case &c : cases) {
        SaleBillList::Filter f;
        f.kind = SaleBillList::Filter::AddCode;
        f.text = QString::fromLatin1(c.text);
        list.Load(f, rows);
        QStringList found = column(rows, QStringLiteral("vhrBillCode"));
        // Sorted because only the set of bills found matters here, not their order.
        found.sort();
        EXPECT_EQ(found, c.bills) << c.text;
        EXPECT_EQ(list.Count(f), c.bills.size()) << c.text;
    }
    // The runs of a deleted bill must go with it, or they would pile up and point to a bill that
    // no longer exists.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill_AddCode6"), QStringLiteral("intBillID=%1").arg(removed)), 0);
}

// Whatever index narrows it, a search by additional number finds exactly the
// bills the plain like of the typed text finds: every part of every number,
// in either case of ASCII and full-width letters, with like's wildcards,
// after numbers were changed and removed.
TEST_F(SaleTest, BillListFindsWhatThePlainLikeFindsForEveryPartOfEveryNumber)
{
    // Chosen to be hard to index: full-width and ASCII letters in both cases, a quote and the two
    // wildcards inside a number, a number of two characters, one of 73, and a character outside
    // the basic plane.
    const QStringList numbers = {
        QStringLiteral("ＶＩＰ８８８８"), QStringLiteral("ｖｉｐ８８８８"), QStringLiteral("VIP8888"),
        QStringLiteral("vip8888"),        QStringLiteral("Vip-8888"),      QStringLiteral("202601310012"),
        QStringLiteral("202601300012"),   QStringLiteral("12"),            QStringLiteral("A\"B%C_D"),
        QStringLiteral("会员ＡＢＣ８"),   QString(66, QLatin1Char('7')) + QStringLiteral("ABC8888"),
        QStringLiteral("VIP\U0001F48E8888"),
    };
    QList<int> ids;
    for (int i = 0; i < numbers.size(); ++i)
        ids << bill(QString::number(i + 1), numbers[i]);
    SaleBillList list(db());
    MemTable rows;
    // Runs the whole comparison over the numbers as they stand at the time of the call, so it can
    // be repeated after the rows were changed.
    auto check = [&](const char *stage) {
        QSet<QString> texts;
        QSqlQuery q = db().query(QStringLiteral("select vhrAddCode from Sale_Bill where vhrAddCode is not null"));
        while (q.next()) {
            // The last 14 characters keep the number of parts small. Only the 73-character number
            // is shortened by this; the others fit whole.
            const QString n = q.value(0).toString().right(14);
            for (int at = 0; at < n.size(); ++at)
                for (int len = 1; at + len <= n.size(); ++len) {
                    // Cut by UTF-16 units, so some parts begin or end in the middle of the emoji's
                    // surrogate pair.
                    const QString part = n.mid(at, len);
                    texts << part << part.toUpper() << part.toLower();
                    // Works on a copy, because replace changes the string it is called on and part
                    // is still needed below.
                    texts << QString(part).replace(0, 1, QLatin1Char('_'));
                    // Puts a percent sign before the last character: VIP becomes VI%P, and a
                    // single 8 becomes %8.
                    texts << part.left(len - 1) + QLatin1Char('%') + part.right(1);
                }
        }
        for (const QString &text : std::as_const(texts)) {
            QStringList expected;
            // This is the yardstick. Wildcards in the text keep their effect, and SQLite's like
            // ignores case for ASCII letters only, so VIP finds vip but the full-width capitals do
            // not find their small forms.
            QSqlQuery plain = db().query(QStringLiteral("select vhrBillCode from Sale_Bill where vhrAddCode like ?"),
                                         {QLatin1Char('%') + text + QLatin1Char('%')});
            while (plain.next())
                expected << plain.value(0).toString();
            expected.sort();
            SaleBillList::Filter f;
            f.kind = SaleBillList::Filter::AddCode;
            f.text = text;
            list.Load(f, rows);
            QStringList found = column(rows, QStringLiteral("vhrBillCode"));
            found.sort();
            // A failed assertion inside the lambda leaves only the lambda: it ends this stage at
            // the first wrong text, while the test itself goes on.
            ASSERT_EQ(found, expected) << stage << ": " << text.toStdString();
            ASSERT_EQ(list.Count(f), expected.size()) << stage << ": " << text.toStdString();
        }
    };
    check("as saved");
    // Each way a number can change is covered: replaced by another, set to null, a short one
    // turned into one that other bills also had, and a bill deleted.
    db().exec(QStringLiteral("update Sale_Bill set vhrAddCode=? where intID=?"), {QStringLiteral("ＸＹＺ１２３"), ids[0]});
    db().exec(QStringLiteral("update Sale_Bill set vhrAddCode=null where intID=?"), {ids[2]});
    db().exec(QStringLiteral("update Sale_Bill set vhrAddCode=? where intID=?"), {QStringLiteral("VIP8888"), ids[7]});
    db().exec(QStringLiteral("delete from Sale_Bill where intID=?"), {ids[3]});
    check("changed and removed");
    // The search table uses the bill's id as its rowid. A bill whose number became null and one
    // that was deleted must both have no entry left.
    EXPECT_EQ(count(QStringLiteral("Sale_Bill_AddCodeText"), QStringLiteral("rowid in (?, ?)"), {ids[2], ids[3]}), 0);
}

// The merge dialog's conditions read the bills through an index that holds
// only those a cashier can still merge: not a settled one, nor one voided
// while open (it keeps no settle time), nor one merged into another.
TEST_F(UnionTest, TheMergeCandidatesIndexHoldsOnlyBillsThatCanStillBeMerged)
{
    const int parent = bill(QStringLiteral("P"));
    bill(QStringLiteral("OPEN"));
    bill(QStringLiteral("SETTLED"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1);
    bill(QStringLiteral("SETTLEDVOIDED"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1, 1);
    bill(QStringLiteral("CHILD"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // Voided through the sale module and not by bill(), so the row has exactly the state that a
    // real void of an open bill leaves behind.
    ASSERT_TRUE(m_sale->BackOutBill(bill(QStringLiteral("VOIDEDOPEN")), 2));
    QStringList plan;
    // SQLite uses a partial index only when the query's conditions imply those of the index, so
    // these terms have to be kept in step with the index definition.
    QSqlQuery q = db().query(QStringLiteral("explain query plan select b.intID from Sale_Bill b where b.dtmAccountTime is "
                                            "null and ifnull(b.intBackOut,0)=0 and ifnull(b.intParentBillID,0)=0"));
    while (q.next())
        plan << q.value(3).toString();
    static const QRegularExpression usesIndex(QStringLiteral("USING (?:COVERING )?INDEX (\\w+)"));
    const auto m = usesIndex.match(plan.join(QLatin1Char('\n')));
    // Without a match the query would be scanning the table, and there would be no index name to
    // look up below.
    ASSERT_TRUE(m.hasMatch()) << plan.join(QLatin1Char('\n')).toStdString();
    // Counts the entries stored in the index itself, where the two expected are P and OPEN. So few
    // fit on a single leaf page, so counting leaf cells misses none.
    EXPECT_EQ(cell(QStringLiteral("select sum(ncell) from dbstat where name=? and pagetype='leaf'"), {m.captured(1)}).toInt(),
              2)
        << m.captured(1).toStdString();
    // P is in the index but is the parent being asked for, so only OPEN is offered.
    EXPECT_EQ(codes(m_union->Candidates(parent, false)), QStringList{QStringLiteral("OPEN")});
}

TEST_F(SaleTest, VoidHistoryListsSaleAndDepositBills)
{
    // Marked as voided directly in the row, so it has no void time and its voiding person is known
    // only by the name written next.
    const int early = bill(QStringLiteral("OLDVOID"), QStringLiteral("1"), QStringLiteral("2026-01-01 09:00:00"), 1, 1);
    db().exec(QStringLiteral("update Sale_Bill set vhrBackOutMan='老张' where intID=?"), {early});
    const int recent = bill(QStringLiteral("NEWVOID"), QStringLiteral("2"), QStringLiteral("2026-01-31 09:00:00"), 1);
    // The history's system user names the voiding person, not the name kept on the bill.
    m_userName = QStringLiteral("某人");
    ASSERT_TRUE(m_sale->BackOutBill(recent, 2));
    // Not voided, so it must not appear in the history.
    bill(QStringLiteral("VALID"), QStringLiteral("3"));
    db().exec(QStringLiteral("insert into SaveMoneyBill_Backout (intID, vhrCode, vhrCardNo, dtmDeposeTime, intDeposePersID) "
                             "values (5, 'D5', 'K1', '2026-01-02 10:00:00', 1)"));
    BillRevokeHistory history(db());
    MemTable sale;
    history.LoadSaleBills(sale);
    // The latest void comes first, and the bill without a void time last.
    EXPECT_EQ(column(sale, QStringLiteral("账单号")), (QStringList{QStringLiteral("NEWVOID"), QStringLiteral("OLDVOID")}));
    // The recent void carries the fixture's clock, 10:00; the missing time of the old one reads as
    // an empty string.
    EXPECT_EQ(column(sale, QStringLiteral("作废时间")), (QStringList{QStringLiteral("2026-01-31 10:00:00"), QString()}));
    // User 1 is the operator SaleCommon reports and also the one written into the deposit row
    // above, so the same name is expected in both lists.
    const QString admin = cell(QStringLiteral("select vhrName from BasicData_SysUser where intID=1")).toString();
    // An empty name would let the comparisons below pass on blank cells.
    ASSERT_FALSE(admin.isEmpty());
    EXPECT_EQ(column(sale, QStringLiteral("作废操作员")), (QStringList{admin, QStringLiteral("老张")}));
    MemTable deposits;
    history.LoadDepositBills(deposits);
    EXPECT_EQ(column(deposits, QStringLiteral("单号")), QStringList{QStringLiteral("D5")});
    EXPECT_EQ(column(deposits, QStringLiteral("作废时间")), QStringList{QStringLiteral("2026-01-02 10:00:00")});
    EXPECT_EQ(column(deposits, QStringLiteral("作废操作员")), QStringList{admin});
}
