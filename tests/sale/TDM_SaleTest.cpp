// The sale data module over a temporary database: numbering, saving, merged
// bills, settling, voiding, the card-password stamp and the settings.
#include "SaleFixture.h"

#include "core/common/TDataClearing.h"
#include "core/sys/DbError.h"
#include "core/sys/DbLock.h"
#include "core/sys/ECodeOverflow.h"
#include "sale/SaleSettings.h"

#include <QSqlQuery>

using namespace quellix;
using namespace quellix::test;

namespace {

// The full wording is compared just for the empty database, where 202601310001 is date 20260131
// followed by 0001. The other restarting cases check that some notice came back, as their numbers
// differ.
const QString kFirstOfDay = QStringLiteral("2026年01月31日的第一个附加号是：202601310001，你可根据实际情况更改此号");

} // namespace

// ---- numbering ---------------------------------------------------------------

TEST_F(SaleTest, FirstBillOfAnEmptyDatabaseIsNumberOne)
{
    // Asking for the number does not use it up: the bill saved afterwards still gets 000001, and
    // the proposal moves to 000002 once that bill is in the table.
    EXPECT_EQ(m_sale->NextBillCode(), QStringLiteral("000001"));
    ASSERT_TRUE(m_sale->NewBill());
    ASSERT_TRUE(m_sale->SaveBill({}));
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode from Sale_Bill")).toString(), QStringLiteral("000001"));
    EXPECT_EQ(m_sale->NextBillCode(), QStringLiteral("000002"));
}

TEST_F(SaleTest, NumberingGoesOnFromTheBaseOfACut)
{
    // With Sale_Bill empty there is no number to count from, so the stored base 000120 gives
    // 000121. The additional number and the time are kept beside it and must come back unchanged.
    m_sale->SetBillNumberingBase(db(), QStringLiteral("000120"), QStringLiteral("202601300007"), m_now);
    EXPECT_EQ(m_sale->NextBillCode(), QStringLiteral("000121"));
    QString code, add;
    QDateTime at;
    ASSERT_TRUE(m_sale->GetBillNumberingBase(code, add, at));
    EXPECT_EQ(add, QStringLiteral("202601300007"));
    EXPECT_EQ(at, m_now);
    // Once a bill exists the bills themselves count.
    bill(QStringLiteral("000005"));
    // The bill's 000005 gives 000006 although the base 000120 is higher: the base is a substitute
    // for missing bills, not a lower limit.
    EXPECT_EQ(m_sale->NextBillCode(), QStringLiteral("000006"));
}

TEST_F(SaleTest, ANumberTakenMeanwhileIsReplacedAtSave)
{
    // Two workstations opened a bill each with the same proposal.
    std::unique_ptr<TDM_Sale> other = makeSale();
    m_sale->NewBill();
    other->NewBill();
    // Each module writes its own proposal into its unsaved bill. Neither bill is in the table yet,
    // so both propose 000001 and the clash is there before the first save.
    for (TDM_Sale *s : {m_sale.get(), other.get()}) {
        s->ADOQ_Bill().edit();
        s->ADOQ_Bill().setValue(QStringLiteral("vhrBillCode"), s->NextBillCode());
        s->ADOQ_Bill().post();
    }
    // The order of the saves decides who keeps the number. The first finds 000001 free, the second
    // finds it taken and moves on to 000002, and its dataset must show the new number as well as
    // the table.
    ASSERT_TRUE(m_sale->SaveBill({}));
    ASSERT_TRUE(other->SaveBill({}));
    EXPECT_EQ(m_sale->ADOQ_Bill().asString(QStringLiteral("vhrBillCode")), QStringLiteral("000001"));
    EXPECT_EQ(other->ADOQ_Bill().asString(QStringLiteral("vhrBillCode")), QStringLiteral("000002"));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("vhrBillCode='000002'")), 1);
}

TEST_F(SaleTest, TheIndexRefusesASecondBillWithTheSameNumber)
{
    bill(QStringLiteral("000001"));
    // The bill helper inserts the row directly, without the renumbering done in SaveBill, so here
    // the database itself has to refuse the duplicate.
    EXPECT_THROW(bill(QStringLiteral("000001")), DbError);
}

TEST_F(SaleTest, NumbersThatRunOutOfDigitsRaiseAndNothingIsSaved)
{
    // This profile row sets how many digits a bill number has. With two digits the bill 99 uses up
    // the range, since the next number, 100, would need three.
    db().exec(QStringLiteral("update BasicData_SystemProfile set vhrExplanation='2' where vhrCategory='USERSET' "
                             "and vhrKey='前台收银单据号'"));
    bill(QStringLiteral("99"));
    m_sale->NewBill();
    EXPECT_THROW(m_sale->SaveBill({}), ECodeOverflow);
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 1);
    // A null intID shows that the bill in memory still counts as unsaved after the failure. If it
    // kept an id, a later save would take it for a row that exists.
    EXPECT_TRUE(m_sale->ADOQ_Bill().isNull(QStringLiteral("intID")));
}

TEST_F(SaleTest, ASavedBillKeepsItsNumber)
{
    m_sale->NewBill();
    m_sale->SaveBill({});
    m_sale->ADOQ_Bill().edit();
    // Both fields are edited before the second save, but only the remark may reach the table. The
    // result 000001改 shows that the typed 999999 was dropped while the rest of the same edit was
    // stored.
    m_sale->ADOQ_Bill().setValue(QStringLiteral("vhrBillCode"), QStringLiteral("999999"));
    m_sale->ADOQ_Bill().setValue(QStringLiteral("vhrRemark"), QStringLiteral("改"));
    m_sale->ADOQ_Bill().post();
    m_sale->SaveBill({});
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode || vhrRemark from Sale_Bill")).toString(), QStringLiteral("000001改"));
}

TEST_F(SaleTest, RenumberingLeavesSettledAndVoidedBills)
{
    // After the code, the additional number and the creation time, the bill helper takes the
    // settled flag, the voided flag and the parent's id. This bill is settled; the one numbered
    // 000011 is voided.
    bill(QStringLiteral("000010"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1);
    const int open1 = bill(QStringLiteral("000004"));
    bill(QStringLiteral("000011"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 1);
    const int open2 = bill(QStringLiteral("000002"));
    m_rights << QStringLiteral("重新生成收银单据号");
    m_sale->RenumberBills();
    // New numbers start above the highest in the table, 000011, which belongs to a voided bill.
    // The open bills follow in the order they were inserted, so the former 000004 becomes 000012
    // and the former 000002 becomes 000013.
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {open1}).toString(), QStringLiteral("000012"));
    EXPECT_EQ(cell(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {open2}).toString(), QStringLiteral("000013"));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("vhrBillCode in ('000010','000011')")), 2);
}

TEST_F(SaleTest, RenumberingIsAllowedByTheRightWhoeverTheUserIs)
{
    const int open = bill(QStringLiteral("000004"));
    // User 1 appears with and without the right so that an exception made for that id would show
    // up: without the right user 1 is refused just like user 2.
    const struct
    {
        int user;
        bool right;
        bool allowed;
    } cases[] = {{1, false, false}, {2, false, false}, {2, true, true}, {1, true, true}};
    for (const auto &c : cases) {
        m_userId = c.user;
        m_rights = c.right ? QStringList{QStringLiteral("重新生成收银单据号")} : QStringList{};
        // An allowed pass changes the number, so each pass puts 000004 back. Otherwise a later
        // check against 000004 would depend on the passes before it.
        db().exec(QStringLiteral("update Sale_Bill set vhrBillCode='000004' where intID=?"), {open});
        if (c.allowed) {
            m_sale->RenumberBills();
            EXPECT_NE(cell(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {open}).toString(),
                      QStringLiteral("000004"))
                << c.user;
        } else {
            expectRaises([this] { m_sale->RenumberBills(); }, QStringLiteral("没有操作权限"));
            EXPECT_EQ(cell(QStringLiteral("select vhrBillCode from Sale_Bill where intID=?"), {open}).toString(),
                      QStringLiteral("000004"))
                << c.user;
        }
    }
}

TEST_F(SaleTest, AdditionalNumbers)
{
    // Each row is one table state: the bills to insert, the number expected next, and whether a
    // notice about restarting must come with it. An empty next means that no number can be
    // proposed.
    struct Case
    {
        const char *name;
        QStringList bills;   // additional number | creation time
        QString next;
        bool firstOfDay;
    };
    // The newest bill decides first. Its 202601300037 simply goes on to 202601300038 on the
    // following day, without a notice, while A0037 cannot be counted up and gives an empty text.
    // The older bills are searched only when the newest carries no number.
    const QList<Case> cases{
        {"FreshDatabase", {}, QStringLiteral("202601310001"), true},
        {"CarriesAcrossDays", {QStringLiteral("202601300037|2026-01-30 20:00:00")}, QStringLiteral("202601300038"), false},
        {"NotAWholeNumber", {QStringLiteral("A0037|2026-01-31 08:00:00")}, QString(), false},
        // The newest bill carries an empty number: the largest of today's.
        {"LargestOfTheBusinessDate",
         {QStringLiteral("202601310007|2026-01-31 08:00:00"), QStringLiteral("202601310005|2026-01-31 08:30:00"),
          QStringLiteral("|2026-01-31 09:00:00")},
         QStringLiteral("202601310008"), false},
        // Nothing numbered today nor on the newest day: the largest of all
        // bills, and the operator is told the numbering restarts.
        {"RestartFromTheLargestOfAll",
         {QStringLiteral("202601290003|2026-01-29 08:00:00"), QStringLiteral("|2026-01-30 09:00:00")},
         QStringLiteral("202601290004"), true},
        {"RestartFromTheNewestDay",
         {QStringLiteral("202601290009|2026-01-29 08:00:00"), QStringLiteral("202601300002|2026-01-30 08:00:00"),
          QStringLiteral("|2026-01-30 09:00:00")},
         QStringLiteral("202601300003"), true},
    };
    for (const Case &c : cases) {
        // The cases share one database, so the bills of the previous case must go first. They
        // would otherwise count as the newest bill, and the codes 1, 2, 3 given below would clash
        // with the unique index.
        db().exec(QStringLiteral("delete from Sale_Bill"));
        int n = 0;
        for (const QString &row : c.bills) {
            const QStringList parts = row.split(QLatin1Char('|'));
            // Splitting "|2026-01-31 09:00:00" leaves an empty first part, which is how a case
            // describes a bill without an additional number.
            bill(QString::number(++n), parts[0], parts[1]);
        }
        QString notice;
        const QString next = m_sale->NextAddCode(QDate(2026, 1, 31), &notice);
        EXPECT_EQ(next, c.next) << c.name;
        EXPECT_EQ(!notice.isEmpty(), c.firstOfDay) << c.name;
        if (c.firstOfDay && QLatin1String(c.name) == QLatin1String("FreshDatabase"))
            EXPECT_EQ(notice, kFirstOfDay);
    }
}

TEST_F(SaleTest, DuplicateAdditionalNumbersCountOnlyValidBills)
{
    const int a = bill(QStringLiteral("1"), QStringLiteral("77"));
    bill(QStringLiteral("2"), QStringLiteral("88"), QStringLiteral("2026-01-31 09:00:00"), 0, 1);
    // A blank text counts as no number at all, so it cannot be a duplicate.
    EXPECT_TRUE(m_sale->IsAddCodeFree(0, QStringLiteral(" ")));
    EXPECT_FALSE(m_sale->IsAddCodeFree(0, QStringLiteral("77")));
    // The first argument is the bill being edited, which is left out of the search; otherwise a
    // bill could not be saved again with its own number. With 0 no bill is left out, and the same
    // 77 is found taken.
    EXPECT_TRUE(m_sale->IsAddCodeFree(a, QStringLiteral("77")));
    // 88 stands on a voided bill, and a voided bill gives its number back.
    EXPECT_TRUE(m_sale->IsAddCodeFree(0, QStringLiteral("88")));
    // Refused only with the setting on.
    m_sale->ValidateAddCode(0, QStringLiteral("77"));
    m_sale->SetFlag(SaleSettings::IsValidateAddCodeExist, true);
    expectRaises([&] { m_sale->ValidateAddCode(0, QStringLiteral("77")); }, QStringLiteral("附加号无效,附加号重复了!"));
    // The setting turns on the refusal but does not change what counts as a duplicate: bill a may
    // still keep its own 77.
    m_sale->ValidateAddCode(a, QStringLiteral("77"));
    EXPECT_EQ(TDM_Sale::BuyerTypeCaptions().first(), QStringLiteral("1-散客女"));
}

TEST_F(SaleTest, BillDateCheckOnlyWithTheSetting)
{
    bill(QStringLiteral("1"), QString(), QStringLiteral("2026-02-02 09:00:00"));
    QString message;
    // The last bill is dated two days after the day checked, yet with the setting off the check
    // passes and leaves the message empty.
    EXPECT_TRUE(m_sale->CheckBillDate(message, QDate(2026, 1, 31)));
    EXPECT_TRUE(message.isEmpty());
    m_sale->SetFlag(SaleSettings::SaleBillDateIsReadOnly, true);
    EXPECT_FALSE(m_sale->CheckBillDate(message, QDate(2026, 1, 31)));
    EXPECT_EQ(message, QStringLiteral("当前单据日期 【2026-01-31】，不能小于最后一笔单据的日期"));
    // The day of the last bill itself is accepted; only an earlier day is refused.
    EXPECT_TRUE(m_sale->CheckBillDate(message, QDate(2026, 2, 2)));
}

// ---- saving ----------------------------------------------------------------------

TEST_F(SaleTest, FillManAndCreationTimeOnlyAtTheFirstSave)
{
    // A new bill is in the Opened state and already has its station and GUID before anything is
    // written to the table.
    m_sale->NewBill();
    EXPECT_EQ(m_sale->GetEditState(), TDM_Sale::Opened);
    EXPECT_EQ(m_sale->ADOQ_Bill().value(QStringLiteral("intStationID")).toInt(), 3);
    EXPECT_TRUE(m_sale->ADOQ_Bill().asString(QStringLiteral("uGUID")).startsWith(QLatin1Char('{')));
    TDM_Sale::SaveInput input;
    input.cardId = 7;
    input.cardTypeId = 8;
    input.cardBandCate = 5;
    input.saleTotal = 120;
    input.discountTotal = 100;
    m_sale->SaveBill(input);
    EXPECT_EQ(m_sale->GetEditState(), TDM_Sale::Saved);
    // User, name and clock all change between the two saves, so a second save that stamped the
    // bill again would show in the three values checked first below.
    m_userId = 5;
    m_userName = QStringLiteral("别人");
    m_now = m_now.addSecs(3600);
    m_sale->SaveBill(input);
    QSqlQuery q = db().query(QStringLiteral("select intFillManID, vhrFillMan, dtmCreateTime, intCardID, intCardTypeID, "
                                            "intCardBandCate, decSaleTotal, decDiscountTotal, intIsAccount, intInStati "
                                            "from Sale_Bill"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("收银员"));
    EXPECT_EQ(q.value(2).toString(), QStringLiteral("2026-01-31 10:00:00"));
    EXPECT_EQ(q.value(3).toInt(), 7);
    EXPECT_EQ(q.value(4).toInt(), 8);
    EXPECT_EQ(q.value(5).toInt(), 5);
    EXPECT_EQ(q.value(6).toDouble(), 120);
    EXPECT_EQ(q.value(7).toDouble(), 100);
    // Saving does not settle the bill: intIsAccount stays 0 while intInStati is 1.
    EXPECT_EQ(q.value(8).toInt(), 0);
    EXPECT_EQ(q.value(9).toInt(), 1);
    // A second row here would mean that the repeated save inserted a new bill instead of updating
    // the first.
    EXPECT_FALSE(q.next());
}

TEST_F(SaleTest, CommissionCoefficientIsKeptInBounds)
{
    // A coefficient of zero, below zero or above one is saved as 1, so a wrong entry leaves the
    // commission unscaled. A value in between, such as 0.8, is stored as given.
    for (const auto &[given, saved] : QList<QPair<double, double>>{{0, 1}, {1.5, 1}, {0.8, 0.8}, {-2, 1}}) {
        m_sale->NewBill();
        m_sale->ADOQ_Bill().edit();
        m_sale->ADOQ_Bill().setValue(QStringLiteral("decGainMoneyRote"), given);
        m_sale->ADOQ_Bill().post();
        m_sale->SaveBill({});
        EXPECT_DOUBLE_EQ(cell(QStringLiteral("select decGainMoneyRote from Sale_Bill where intID=?"), {m_sale->CurrentBillID()})
                             .toDouble(),
                         saved)
            << given;
    }
}

TEST_F(SaleTest, ALineWriterThatFailsLeavesNothingSaved)
{
    m_sale->NewBill();
    TDM_Sale::SaveInput input;
    // The callback receives the bill's id, so the bill row must be written before the lines. By
    // throwing after its own insert it leaves both a bill and a line to be undone, which works
    // only if they share one transaction.
    input.saveEntries = [this](int billId) {
        db().exec(QStringLiteral("insert into Sale_BillEntry (intBillID, vhrItemName) values (?, 'x')"), {billId});
        throw Exception(QStringLiteral("行保存失败"));
    };
    expectRaises([&] { m_sale->SaveBill(input); }, QStringLiteral("行保存失败"));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 0);
    // Undoing the rows is not enough: the id in the dataset has to be cleared too, or the retry
    // below would update a row that is no longer there instead of inserting one.
    EXPECT_TRUE(m_sale->ADOQ_Bill().isNull(QStringLiteral("intID")));
    // The same bill saves once the lines can be written.
    input.saveEntries = nullptr;
    EXPECT_TRUE(m_sale->SaveBill(input));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 1);
}

TEST_F(SaleTest, DeletingABillTakesItsLinesAndReleasesItsChildren)
{
    m_sale->NewBill();
    m_sale->SaveBill({});
    const int id = m_sale->CurrentBillID();
    const int line = insert(QStringLiteral("insert into Sale_BillEntry (intBillID) values (?)"), {id});
    insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID) values (?, ?)"), {id, line});
    // A package row refers to the line alone and has no bill id, so it can be found only through
    // the line. The deletion has to deal with it while the lines can still be looked up.
    insert(QStringLiteral("insert into Sale_PackageInnerItems (intSaleEntryID) values (?)"), {line});
    // The child is a bill in its own right that merely points to the deleted one. It must survive
    // with an empty parent link, not be deleted along with it.
    const int child = bill(QStringLiteral("C1"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, id);
    EXPECT_TRUE(m_sale->DeleteBill());
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intID=?"), {id}), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_BillEntry")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_PackageInnerItems")), 0);
    EXPECT_TRUE(cell(QStringLiteral("select intParentBillID from Sale_Bill where intID=?"), {child}).isNull());
}

TEST_F(SaleTest, ClearingLineEmployees)
{
    const int id = bill(QStringLiteral("1"));
    const int line = insert(QStringLiteral("insert into Sale_BillEntry (intBillID, vhrEmployeeName) values (?, 'A;B')"), {id});
    insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID) values (?, ?)"), {id, line});
    // Id 0 stands for no line and is answered with false.
    EXPECT_FALSE(m_sale->ClearEntryEmployees(0));
    EXPECT_TRUE(m_sale->ClearEntryEmployees(line));
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 0);
    // The names are held twice, as rows in Sale_EntryEmployee and as the text A;B on the line.
    // Both have to be cleared, or the line would go on showing employees it no longer has.
    EXPECT_EQ(cell(QStringLiteral("select vhrEmployeeName from Sale_BillEntry")).toString(), QString());
}

// ---- settling, merging, voiding -------------------------------------------------------

TEST_F(SaleTest, SettlingMarksTheMergedChildrenWithTheParent)
{
    const int parent = bill(QStringLiteral("1"));
    // The children lie on different days so that the refresh checked at the end can be told apart
    // by date.
    const int a = bill(QStringLiteral("2"), QString(), QStringLiteral("2026-01-30 09:00:00"), 0, 0, parent);
    const int b = bill(QStringLiteral("3"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // One call on the parent settles all three bills with the same user and time, so the count of
    // 3 covers the parent and both children.
    ASSERT_TRUE(m_sale->AccountBill(parent));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intIsAccount=1 and intAccountManID=2 and "
                                                                "vhrAccountMan='收银员' and dtmAccountTime='2026-01-31 10:00:00'")),
              3);
    // This second step comes after the settling and deals with the children: each is queued for
    // upload and has its figures refreshed. The parent is not queued by either call, as the count
    // of 0 below shows.
    EXPECT_TRUE(m_sale->AccountUnionBills(parent));
    EXPECT_EQ(count(QStringLiteral("UpLoadData"), QStringLiteral("vhrDataName='Sale_Bill' and intDataID in (?, ?)"), {a, b}), 2);
    EXPECT_EQ(count(QStringLiteral("UpLoadData"), QStringLiteral("vhrDataName='Sale_Bill' and intDataID=?"), {parent}), 0);
    // Each child's business figures are refreshed for its own day.
    EXPECT_TRUE(m_recalcs.contains(QStringLiteral("2/0/2026-01-30")));
    EXPECT_TRUE(m_recalcs.contains(QStringLiteral("7/0/2026-01-31")));
}

TEST_F(SaleTest, AMergeThatFailsHalfWayChangesNothing)
{
    const int parent = bill(QStringLiteral("1"));
    bill(QStringLiteral("2"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    const int broken = bill(QStringLiteral("3"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    // The trigger rejects the update for the third bill alone, so the failure can come when other
    // bills of the group are already marked. Settling therefore has to be all or nothing.
    db().exec(QStringLiteral("create trigger t_refuse before update of intIsAccount on Sale_Bill when new.intID=%1 "
                             "begin select raise(abort, 'refused'); end")
                  .arg(broken));
    // The database error is turned into a result of false here; callers must check the result, as
    // no exception reaches them.
    EXPECT_FALSE(m_sale->AccountBill(parent));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("ifnull(intIsAccount,0)<>0")), 0);
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("dtmAccountTime is not null")), 0);
    // A depth of 0 shows that the failed call closed its transaction. One left open would take in
    // whatever the connection writes next.
    EXPECT_EQ(db().transactionDepth(), 0);
}

TEST_F(SaleTest, StateChecksAndParent)
{
    const int parent = bill(QStringLiteral("P1"));
    const int child = bill(QStringLiteral("C1"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1, 0, parent);
    db().exec(QStringLiteral("update Sale_Bill set intTrialer=1 where intID=?"), {child});
    EXPECT_TRUE(m_sale->IsBillAccounted(child));
    EXPECT_FALSE(m_sale->IsBillAccounted(parent));
    EXPECT_FALSE(m_sale->IsBillBackOut(child));
    EXPECT_TRUE(m_sale->IsBillAudited(child));
    QString code;
    EXPECT_EQ(m_sale->GetParentBill(child, code), parent);
    EXPECT_EQ(code, QStringLiteral("P1"));
    // The variable still holds P1 from the call before, so the empty text below proves that the
    // method clears its output when a bill has no parent.
    EXPECT_EQ(m_sale->GetParentBill(parent, code), 0);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(m_sale->GetBillGUID(parent), QStringLiteral("{G-P1}"));
    EXPECT_EQ(m_sale->FindBillByCode(QStringLiteral("C1")), child);
    // The quote and the condition in this text must be handled as part of a code to search for.
    // Pasted into the SQL, they would match every bill and return an id instead of 0.
    EXPECT_EQ(m_sale->FindBillByCode(QStringLiteral("' or 1=1 --")), 0);
}

TEST_F(SaleTest, VoidingABillNeverSettled)
{
    const int id = bill(QStringLiteral("000007"));
    ASSERT_TRUE(m_sale->BackOutBill(id, 2));
    // The stock side is asked by the sale bill's code, not by its id.
    EXPECT_EQ(m_stock.revoked, QStringList{QStringLiteral("000007")});
    EXPECT_EQ(cell(QStringLiteral("select intBackOut || vhrBackOutMan from Sale_Bill")).toString(), QStringLiteral("1收银员"));
    EXPECT_EQ(count(QStringLiteral("sys_BillRevokeHistory"), QStringLiteral("intCate=1 and intBillID=? and intSYSUserID=1"), {id}),
              1);
    // A bill that was never settled is voided without being queued for upload.
    EXPECT_EQ(count(QStringLiteral("UpLoadData")), 0);
    EXPECT_TRUE(m_recalcs.contains(QStringLiteral("11/0/2026-01-31")));
    // An id with no bill behind it gives false instead of an exception.
    EXPECT_FALSE(m_sale->BackOutBill(9999, 2));
}

TEST_F(SaleTest, VoidingRefusedWhenItsStockBillsStay)
{
    const int id = bill(QStringLiteral("000007"));
    m_stock.revokeAnswer = false;
    expectRaises([&] { m_sale->BackOutBill(id, 2); }, QStringLiteral("产品作废失败！"));
    EXPECT_FALSE(m_sale->IsBillBackOut(id));
    EXPECT_EQ(count(QStringLiteral("sys_BillRevokeHistory")), 0);
}

TEST_F(SaleTest, VoidingTheParentVoidsItsChildren)
{
    const int parent = bill(QStringLiteral("1"));
    bill(QStringLiteral("2"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1, 0, parent);
    bill(QStringLiteral("3"), QString(), QStringLiteral("2026-01-31 09:00:00"), 1, 0, parent);
    // Just the children are handled by this call: two bills are voided and two history rows
    // written, while the parent stays as it was and has to be voided by its own call.
    m_sale->BackOutUnionChildren(parent);
    EXPECT_EQ(count(QStringLiteral("Sale_Bill"), QStringLiteral("intBackOut=1")), 2);
    EXPECT_EQ(count(QStringLiteral("sys_BillRevokeHistory")), 2);
}

// ---- the card password stamp ---------------------------------------------------------

TEST_F(SaleTest, CardPasswordStampLastsOneDay)
{
    m_sale->NewBill();
    m_sale->StampCardPwdCheck(7);
    // Each case sets the clock from this fixed moment, so the hours do not add up from one case to
    // the next.
    const QDateTime stamped = m_now;
    struct Case
    {
        int hours;
        int card;
        bool checked;
    };
    // The first two cases put the limit between 23 and 25 hours. The third is well within the time
    // but asks for another card, because a stamp is good for the card it was made for.
    for (const Case &c : {Case{23, 7, true}, Case{25, 7, false}, Case{1, 8, false}}) {
        m_now = stamped.addSecs(c.hours * 3600);
        EXPECT_EQ(m_sale->IsCardPwdChecked(c.card), c.checked) << c.hours << "h card " << c.card;
    }
    // Going back to the moment of the stamp rules out its age as the reason, so the false below
    // can come only from the clearing.
    m_now = stamped;
    m_sale->ClearCardPwdCheck();
    EXPECT_FALSE(m_sale->IsCardPwdChecked(7));
}

// ---- settings and helpers ------------------------------------------------------------------

TEST_F(SaleTest, DiscountsOutsideTheirBoundsReadAsOne)
{
    for (const auto &[stored, read] : QList<QPair<QString, double>>{{"0", 1}, {"1.5", 1}, {"0.85", 0.85}, {"1", 1}}) {
        setProfile(204, QStringLiteral("Sale"), QStringLiteral("ManDiscount"), stored);
        // The row was changed directly in the profile table, so the module has to load its
        // settings again before the getter can show the new value.
        m_sale->LoadSettings();
        EXPECT_DOUBLE_EQ(m_sale->GetManDiscount(), read) << stored.toStdString();
    }
    // The bounds hold for writing too: 2 is stored as 1, so the wrong value does not even reach
    // the profile.
    m_sale->SetWomanDiscount(2);
    EXPECT_EQ(m_sys->SystemProfile().GetValue(203), QStringLiteral("1"));
}

TEST_F(SaleTest, PointsRateFallsBackToTheOlderRow)
{
    // With no rate stored at all the answer is 1.
    EXPECT_DOUBLE_EQ(m_sale->GetCentExchangeMoney(), 1);
    setProfile(209, QStringLiteral("Sale"), QStringLiteral("CentExchangeRate"), QStringLiteral("0.5"));
    m_sale->LoadSettings();
    EXPECT_DOUBLE_EQ(m_sale->GetCentExchangeMoney(), 0.5);
    // Zero and negative values are replaced by 1 in both setters. The getter then returns 1 and no
    // longer the 0.5 loaded above.
    m_sale->SetCentExchangeMoney(0);
    EXPECT_DOUBLE_EQ(m_sale->GetCentExchangeMoney(), 1);
    m_sale->SetCentExchangeIntegral(-3);
    EXPECT_DOUBLE_EQ(m_sale->GetCentExchangeIntegral(), 1);
}

TEST_F(SaleTest, BusinessDayRuleIsHandedOn)
{
    m_sale->SetWorkdayBeginTime(QTime(6, 0));
    m_sale->SetBillDateCalcMode(2);
    // The module passes both settings on to the shared rule object, so code that uses the rule
    // sees the change at once.
    EXPECT_EQ(m_rule.daySwitchTime, QTime(6, 0));
    EXPECT_EQ(m_rule.billDateCalcMode, 2);
    QDateTime start, end;
    m_sale->GetBusinessDayRange(start, end, QDate(2026, 1, 31));
    EXPECT_EQ(start, QDateTime(QDate(2026, 1, 31), QTime(6, 0)));
    // The end is the last second inside the day, not the start of the next one: a switch at 06:00
    // gives 06:00:00 up to 05:59:59 on the following date.
    EXPECT_EQ(end, QDateTime(QDate(2026, 2, 1), QTime(5, 59, 59)));
}

TEST_F(SaleTest, SettingsAreWrittenAndCached)
{
    m_sale->SetFlag(SaleSettings::IsPriceReadOnly, true);
    EXPECT_TRUE(m_sale->GetFlag(SaleSettings::IsPriceReadOnly));
    EXPECT_EQ(m_sys->SystemProfile().GetValue(201), QStringLiteral("1"));
    // The percent sign and what follows must come back as typed; formatting the text while saving
    // would damage it.
    m_sale->SaveSMSContent(QStringLiteral("%3:s你好"));
    EXPECT_EQ(m_sale->GetCardSMSContent(), QStringLiteral("%3:s你好"));
    TDM_Sale::ItemInputOptions options;
    options.barCodeEnterTail = true;
    options.defaultInputMode = 2;
    m_sale->SaveItemInputOptions(options);
    // The option saved through the structure is the same setting that GetFlag reads, so the two
    // ways in must agree.
    EXPECT_TRUE(m_sale->GetFlag(SaleSettings::IsBarCodeEnterTail));
    EXPECT_EQ(m_sys->SystemProfile().GetValue(234), QStringLiteral("2"));
}

TEST_F(SaleTest, ItemInputOptionsComeBackInTheNextRun)
{
    // Every option, the bar-code one included, survives a restart.
    EXPECT_FALSE(m_sale->GetItemInputOptions().barCodeEnterTail);
    // The options are a mixture of true and false, so a load that gave one fixed answer for all of
    // them would fail.
    TDM_Sale::ItemInputOptions options;
    options.autoAppendItem = true;
    options.amountAtTimeChange = false;
    options.gainEmployeeAtTimeSet = false;
    options.defaultInputMode = 2;
    options.newItemSameLastItem = true;
    options.priceAtTimeChange = true;
    options.discountAtTimeChange = true;
    options.afterDiscountMoneyAtTimeChange = true;
    options.noteAtTimeChange = true;
    options.barCodeEnterTail = true;
    m_sale->SaveItemInputOptions(options);
    // A second module on the same database has nothing cached from the first, so what it returns
    // after LoadSettings must have come from the stored rows.
    auto nextRun = makeSale();
    nextRun->LoadSettings();
    const TDM_Sale::ItemInputOptions back = nextRun->GetItemInputOptions();
    EXPECT_TRUE(back.autoAppendItem);
    EXPECT_FALSE(back.amountAtTimeChange);
    EXPECT_FALSE(back.gainEmployeeAtTimeSet);
    EXPECT_EQ(back.defaultInputMode, 2);
    EXPECT_TRUE(back.newItemSameLastItem);
    EXPECT_TRUE(back.priceAtTimeChange);
    EXPECT_TRUE(back.discountAtTimeChange);
    EXPECT_TRUE(back.afterDiscountMoneyAtTimeChange);
    EXPECT_TRUE(back.noteAtTimeChange);
    EXPECT_TRUE(back.barCodeEnterTail);
}

TEST_F(SaleTest, EntriesTotalWithOrWithoutChildren)
{
    const int parent = bill(QStringLiteral("1"));
    const int child = bill(QStringLiteral("2"), QString(), QStringLiteral("2026-01-31 09:00:00"), 0, 0, parent);
    double total = 0;
    // False means that there are no lines to add up, which differs from lines whose total is zero.
    EXPECT_FALSE(m_sale->GetEntriesDiscountTotal(false, parent, total));
    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, decDiscountTotal) values (?, 30)"), {parent});
    insert(QStringLiteral("insert into Sale_BillEntry (intBillID, decDiscountTotal) values (?, 12.5)"), {child});
    ASSERT_TRUE(m_sale->GetEntriesDiscountTotal(false, parent, total));
    EXPECT_DOUBLE_EQ(total, 30);
    // The first argument brings in the merged children: 30 from the parent plus 12.5 from the
    // child makes 42.5.
    ASSERT_TRUE(m_sale->GetEntriesDiscountTotal(true, parent, total));
    EXPECT_DOUBLE_EQ(total, 42.5);
}

TEST_F(SaleTest, NavigationInIdOrder)
{
    // 0 is the answer for no such bill, both in an empty table and beyond the last bill.
    EXPECT_EQ(m_sale->FirstBill(), 0);
    const int a = bill(QStringLiteral("1"));
    const int b = bill(QStringLiteral("2"));
    const int c = bill(QStringLiteral("3"));
    EXPECT_EQ(m_sale->FirstBill(), a);
    EXPECT_EQ(m_sale->LastBill(), c);
    EXPECT_EQ(m_sale->NextBill(a), b);
    EXPECT_EQ(m_sale->PriorBill(c), b);
    EXPECT_EQ(m_sale->NextBill(c), 0);
    ASSERT_TRUE(m_sale->LoadBill(b));
    EXPECT_EQ(m_sale->ADOQ_Bill().asString(QStringLiteral("vhrBillCode")), QStringLiteral("2"));
    EXPECT_FALSE(m_sale->LoadBill(999));
}

TEST_F(SaleTest, LineGainsFromTheItemsModeOrTheSettings)
{
    SaleLineGains::Line line;
    line.total = 100;
    line.amount = 1;
    std::vector<SaleLineGains::Employee> one(1);
    one[0].gainRate = 10;
    one[0].costRate = 20;
    // No mode: the employee settings (kind "0" is per employee).
    auto out = m_sale->CalcLineGains(0, line, one);
    // The cost of 20 % is taken off first: 100 - 20 = 80, and 10 % of that is 8.
    EXPECT_NEAR(out[0].money, 8, 1e-9);
    // An unreadable kind computes nothing.
    setProfile(104, QStringLiteral("Employee"), QStringLiteral("CalcItemGainType"), QStringLiteral("7"));
    // The changed kind takes effect without a call to LoadSettings. A kind that is not known gives
    // 0; the calculation does not fall back to another kind.
    EXPECT_EQ(m_sale->CalcLineGains(0, line, one)[0].money, 0);
    // A mode that is missing computes nothing.
    EXPECT_EQ(m_sale->CalcLineGains(4711, line, one)[0].money, 0);
    // A mode row of its own: per employee, coefficient before the cost.
    const int mode = insert(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrName, intCalcGainCate, intGainFactorMode, "
                                           "intGainCalcBaseMode, intCostCalcBaseMode, intTurnoverCalcBaseMode) "
                                           "values ('m', 1, 2, 1, 1, 2)"),
                            {});
    line.coefficient = 0.5;
    // The coefficient applies before the cost: 100 × 0.5 = 50, less a cost of 20 still taken from
    // the full 100, leaves 30, and 10 % is 3. Applied after the cost it would give 80 × 0.5 × 10 %
    // = 4.
    EXPECT_NEAR(m_sale->CalcLineGains(mode, line, one)[0].money, 3, 1e-9);
    std::vector<SaleLineGains::TurnoverEmployee> t(1);
    t[0].turnoverRate = 50;
    line.discount = 20;
    // This mode takes turnover from the full total, 50 % of 100 = 50. Without a mode the discount
    // comes off first, 50 % of 80 = 40. The coefficient of 0.5, still set on the line, has no part
    // in either.
    EXPECT_NEAR(m_sale->CalcTurnoverShares(mode, line, t)[0], 50, 1e-9);
    EXPECT_NEAR(m_sale->CalcTurnoverShares(0, line, t)[0], 40, 1e-9);
}

TEST_F(SaleTest, DataClearingKeepsTheNumbering)
{
    // The bill is settled and dated before the cut, so the clearing removes it and with it the
    // only place where its numbers were held.
    bill(QStringLiteral("000007"), QStringLiteral("202601200009"), QStringLiteral("2026-01-20 09:00:00"), 1);
    // The stock tables come with the stock module; the clearing reads them.
    db().exec(QStringLiteral("create table if not exists Material_Bill (intID integer primary key, vhrBillCode text, "
                             "dtmBillDate text)"));
    db().exec(QStringLiteral("create table if not exists Material_BillEntry (intID integer primary key, intBillID integer, "
                             "intMaterialID integer)"));
    // A stock side that does nothing satisfies the interface, so the cut can run and its effect on
    // the sale tables be checked alone.
    struct NoStock : IStockClearing
    {
        Balance GetProductBalance(int, const QDateTime &) override { return {}; }
        void SetProductOpeningBalance(DbConnection &, int, const Balance &, const QDateTime &) override {}
        void SetBillAccountStart(DbConnection &, const QString &, const QDateTime &) override {}
        void ClearBillsBefore(DbConnection &, const QDateTime &) override {}
    } stock;
    TDataClearing clearing(db(), m_sys->DBLock(), m_sale.get(), &stock);
    // The text names what the clearing still lacks; it is empty because both the sale and the
    // stock side were passed in.
    EXPECT_TRUE(clearing.MissingPartsText().isEmpty());
    clearing.CutData(QDateTime(QDate(2026, 1, 25), QTime(23, 59, 59)));
    EXPECT_EQ(count(QStringLiteral("Sale_Bill")), 0);
    QString code, add;
    QDateTime at;
    // Before its bills go, the cut stores their last numbers as the base. That is why the next
    // number is 000008 and does not start again at 000001.
    ASSERT_TRUE(m_sale->GetBillNumberingBase(code, add, at));
    EXPECT_EQ(code, QStringLiteral("000007"));
    EXPECT_EQ(add, QStringLiteral("202601200009"));
    EXPECT_EQ(m_sale->NextBillCode(), QStringLiteral("000008"));
}

// ---- the old-style cashier's line employees ---------------------------------------------------

class OldStyleTest : public SaleTest
{
protected:
    int employee(const QString &code, const QString &name, bool deleted = false)
    {
        return insert(QStringLiteral("insert into Employee (vhrCode, vhrName, bitIsDel, intJobID) values (?, ?, ?, 0)"),
                      {code, name, deleted ? 1 : 0});
    }
    // A line of 100 after discount, one time, of an item with a joint rate of 20 %.
    int line(int billId, int itemId)
    {
        // Item type, amount and discounted total are fixed at 1, 1 and 100, so a rate in percent
        // can be read directly as money in the tests below.
        return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, intItemType, decAmount, "
                                     "decDiscountTotal) values (?, ?, 1, 1, 100)"),
                      {billId, itemId});
    }
};

TEST_F(OldStyleTest, TypedCodesBecomeTheLinesEmployees)
{
    const int e1 = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    const int e2 = employee(QStringLiteral("E2"), QStringLiteral("乙"));
    employee(QStringLiteral("E3"), QStringLiteral("丙"), true);
    const int billId = bill(QStringLiteral("1"));
    const int lineId = line(billId, 0);
    // Both the dot and the semicolon separate codes. E3 is marked as deleted and NOBODY does not
    // exist, so of the four codes two become rows.
    m_sale->SyncEntryEmployees(billId, lineId, QStringLiteral("E1.E2;E3;NOBODY"));
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intSaleEntryID=?"), {lineId}), 2);
    // The id is remembered to show that the second call keeps the row of an employee who stays and
    // removes just the others. Deleting and inserting all of them would give E2 a new id and lose
    // what its row held.
    const int keptId = cell(QStringLiteral("select intID from Sale_EntryEmployee where intEmployeeID=?"), {e2}).toInt();
    m_sale->SyncEntryEmployees(billId, lineId, QStringLiteral("E2"));
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 1);
    EXPECT_EQ(cell(QStringLiteral("select intID from Sale_EntryEmployee")).toInt(), keptId);
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intEmployeeID=?"), {e1}), 0);
    // Codes of nobody change nothing; an empty text clears the line.
    m_sale->SyncEntryEmployees(billId, lineId, QStringLiteral("NOBODY"));
    // A text with no known code is taken for a typing mistake and leaves E2 in place, whereas a
    // blank text is taken as the wish to clear the line.
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 1);
    m_sale->SyncEntryEmployees(billId, lineId, QStringLiteral(" "));
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee")), 0);
}

TEST_F(OldStyleTest, CommissionByRulesOrByTheItemsRate)
{
    const int item = insert(QStringLiteral("insert into ProductItem (intDataType, vhrCode, vhrName, decGainRate, decCost, "
                                           "bitCostPercent) values (0, 'S1', '剪发', 20, 0, 0)"),
                            {});
    const int e1 = employee(QStringLiteral("E1"), QStringLiteral("甲"));
    const int e2 = employee(QStringLiteral("E2"), QStringLiteral("乙"));
    for (const auto &[id, rate] : QList<QPair<int, double>>{{e1, 10}, {e2, 30}})
        insert(QStringLiteral("insert into GainItem (intEmployeeID, intItemID, intBillKind, intGainType, decGainValue) "
                              "values (?, ?, 1, 19, ?)"),
               {id, item, rate});
    const int billId = bill(QStringLiteral("1"));
    db().exec(QStringLiteral("update Sale_Bill set intBuyerType=1, decGainMoneyRote=0.5 where intID=?"), {billId});
    const int lineId = line(billId, item);
    m_sale->SyncEntryEmployees(billId, lineId, QStringLiteral("E1;E2"));
    auto moneys = [&] {
        QList<double> list;
        // Sorting by intID gives the order in which the shares were written, so the first amount
        // belongs to E1 and the second to E2.
        QSqlQuery q = db().query(QStringLiteral("select decGainMoney from Sale_EntryEmployee order by intID"));
        while (q.next())
            list << q.value(0).toDouble();
        return list;
    };
    // Setting "0": each employee's own rate on the net, times the coefficient.
    EXPECT_EQ(m_sale->CalcEntryGainOld(lineId), QStringLiteral("甲;乙"));
    // E1 gets 100 × 10 % × 0.5 = 5 and E2 gets 100 × 30 % × 0.5 = 15. The item's own 20 % is not
    // used here.
    EXPECT_EQ(moneys(), (QList<double>{5, 15}));
    // Setting "1": the item's 20 % pool shared by the rates 10 and 30.
    setProfile(104, QStringLiteral("Employee"), QStringLiteral("CalcItemGainType"), QStringLiteral("1"));
    // With the coefficient back at 1 the pool is 100 × 20 % = 20, split 10 to 30: 20 × 10/40 = 5
    // and 20 × 30/40 = 15. The amounts equal those above although they are reached another way.
    db().exec(QStringLiteral("update Sale_Bill set decGainMoneyRote=1 where intID=?"), {billId});
    m_sale->CalcEntryGainOld(lineId);
    EXPECT_EQ(moneys(), (QList<double>{5, 15}));
    // Both shares also carry the gain type of the employees' own GainItem rows.
    EXPECT_EQ(count(QStringLiteral("Sale_EntryEmployee"), QStringLiteral("intGainType=19")), 2);
}

// A database an earlier version kept, with a line's share written without
// its bill, takes the line's bill for it on upgrade, so the commission
// sheets that read an employee's shares by the bill find it.
TEST_F(SaleTest, AnEarlierVersionsShareTakesItsLinesBillOnUpgrade)
{
    // This local variable hides the helper function of the same name, so the rows of this test are
    // inserted by hand.
    const int bill = insert(QStringLiteral("insert into Sale_Bill (vhrBillCode, dtmFillDate) values ('1', '2026-03-10 10:00:00')"), {});
    const int line = insert(QStringLiteral("insert into Sale_BillEntry (intBillID) values (?)"), {bill});
    // The share names its line but leaves intSaleBillID empty; the upgrade has to find the bill by
    // way of the line.
    const int share = insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleEntryID, intEmployeeID) values (?, 7)"), {line});
    // A share of a line no longer on file keeps no bill.
    const int orphan = insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleEntryID, intEmployeeID) values (?, 7)"),
                              {line + 1000});
    // As the earlier version left it: its index on the employee alone, and
    // its upgrade date before the step that fills the bills.
    db().exec(QStringLiteral("drop index ix_Sale_EntryEmployee_EmployeeBill"));
    db().exec(QStringLiteral("create index ix_Sale_EntryEmployee_Employee on Sale_EntryEmployee (intEmployeeID)"));
    // The script uses the stored upgrade date to decide which steps are still due. The test
    // database is already up to date, so without setting the date back the step would be skipped.
    db().exec(QStringLiteral("update SysInfo set sValue='2026-12-17 08:00:00' where sName='UpgradeDate'"));

    // An empty text means that the script ran without an error. The checks below make no sense
    // after a failed run, hence the assertion that stops the test.
    ASSERT_EQ(runUpgradeScript(db(), upgradeScriptPath()), QString());
    EXPECT_EQ(db().scalar(QStringLiteral("select intSaleBillID from Sale_EntryEmployee where intID=?"), {share}).toInt(), bill);
    // The line's id leads to no row, so the bill must stay null; a 0 or a guessed id would tie the
    // share to a bill it does not belong to.
    EXPECT_TRUE(db().scalar(QStringLiteral("select intSaleBillID from Sale_EntryEmployee where intID=?"), {orphan}).isNull());
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                         "name='ix_Sale_EntryEmployee_EmployeeBill'"))
                  .toInt(),
              1);
    // The index on the employee alone has to go once the one on employee and bill is there.
    EXPECT_EQ(db().scalar(QStringLiteral("select count(*) from sqlite_master where type='index' and "
                                         "name='ix_Sale_EntryEmployee_Employee'"))
                  .toInt(),
              0);
}
