// Every column of the four day tables, rebuilt over a few days of mixed bills
// and card operations, held to the figures the rebuilds have always written:
// a faster statement must write the same rows, value for value and type for
// type (the sums are printed to the last bit, so a changed order of adding
// shows too).
#include "BackCalcFixture.h"

#include <QSqlField>
#include <QSqlRecord>

namespace quellix::test {
namespace {

// Builds three days of bills, card payments, deposits and card operations, lets Tdm_BackCalc
// derive four day tables from them, and compares those tables as text with a fixed string. SetUp
// fills the source tables through the base fixture's helpers and the small insert helpers here,
// often reusing an id from one insert in the next, so its order matters. The test then rebuilds
// the same days twice, first through the task queue and then by direct calls over the whole range.
// After each pass rows() turns the tables into text in a fixed order. The amounts in SetUp and the
// expected string belong together: changing one figure in the fixture changes sums in several
// tables.
class BackCalcFiguresTest : public BackCalcTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, since the inserts below go through db() and the base
        // class's bill helpers.
        BackCalcTest::SetUp();
        // An item that was deleted after it was sold, and an employee 3.
        db().exec(QStringLiteral("insert into Employee(intID,vhrCode,vhrName,bitIsDel,intStatus) values(3,'03','小张',0,1)"));
        // The expected text has these three days as 1, 2 and 3 March 2026, so kDay must stay 2
        // March 2026. Most of the data sits on d1; d0 and d2 show that a rebuild keeps each bill
        // on its own day.
        const QDate d0 = kDay.addDays(-1), d1 = kDay, d2 = kDay.addDays(1);

        // Walk-in woman, two lines; employee 1 twice on the first line (the
        // second row designated), employee 2 on both lines.
        const int a = bill(d1, 1, 1);
        // 1.5 is the quantity, 70.1 the money before and 66.7 the money after reduction.
        // Item_DayTurnover adds them up per item: for item 1 on d1, 70.1 + 90.3 + 15.3 = 175.7 in
        // decTotalMoney and 66.7 + 81.1 + 15.3 = 163.1 in decRealMoney.
        const int a1 = line(a, 1, 1.5, 70.1, 66.7);
        share(a, a1, 1, false, 30.1, 3.3);
        // A second row for the same employee and line must not count the line twice.
        // Empl_DayItemTurnover shows one count, quantity 1.5 and 30.1 + 10.2 = 40.3, the whole of
        // it as designated because one of the rows is. Empl_DayTurnoverTotal keeps the two apart:
        // 10.2 in decSpecifyTurnover_F and 30.1 in decNSpecifyTurnover_F.
        share(a, a1, 1, true, 10.2, 1.1);
        // Designation is judged per employee in Empl_DayItemTurnover: on this same line employee 2
        // stays undesignated, with 26.4 in decTurnover_F, while employee 1 goes to decTurnover_FS.
        // Item_DayTurnover judges the line as a whole and puts its 66.7 under decTurnover_FS.
        share(a, a1, 2, false, 26.4, 2.7);
        const int a2 = line(a, 2, 2, 40, 39.9);
        // Employee 2 now has two lines on this bill but is counted with one bill in
        // intSaleBillCount_F. Item 2 is a product, so the 39.9 goes to decPItemTurnover, beside
        // the 26.4 in decSItemTurnover for the service.
        share(a, a2, 2, true, 39.9, 4.4);
        // 66.7 + 39.9, the reduced money of both lines.
        pay(a, 1, 106.6);
        // Walk-in man with a member sex of 2 and kind 2; a deleted item 9.
        const int b = bill(d1, 2, 2);
        // Item 9 gives a row with a quantity and turnover by sex (1 and 20.3 in the _MS columns)
        // but with zero in the service and product columns, the commission of 2.1 included:
        // without a known item the rebuild can tell neither kind. Item_DayTurnover still lists it
        // with its 20.3.
        const int b1 = line(b, 9, 1, 20.3, 20.3);
        share(b, b1, 3, true, 20.3, 2.1);
        // This share gives no row in Empl_DayItemTurnover. Empl_DayTurnoverTotal does have a row
        // for employee 0 on d1, with one undesignated customer, one bill and a turnover of 5, so a
        // changed join that drops employee 0 there would show.
        share(b, b1, 0, false, 5, 0.5);   // no employee: left out
        pay(b, 1, 20.3);
        // A member card's bill: card payment, counted items, a package.
        const int c = bill(d1, 2, 3, 7);
        // Bills of kind 3 (c, d and h) feed the columns ending in _2 in Empl_DayTurnoverTotal,
        // while kinds 1, 2 and 4 feed the plain ones. So employee 1's 81.1 from this line is in
        // decSItemTurnover_2, apart from the 55.6 of bills a and e in decSItemTurnover.
        const int c1 = line(c, 1, 3, 90.3, 81.1);
        share(c, c1, 1, false, 81.1, 8.3);
        const int c2 = line(c, 2, 1, 12.7, 12.7);
        share(c, c2, 3, false, 12.7, 0.7);
        // This payment gives card 7 its decConsumeMoney of 50.5, and the last argument its
        // decConsumeAddCent of 1.5.
        pay(c, 2, 50.5, 1, 7, 0, 1.5);
        // Sets decRealMoney on every payment row the bill has so far, which is one. It must stay
        // before the next pay(), or that row would get 45.25 as well. The value differs from 50.5
        // so that decConsumeMoney_2 (45.25) can't be mistaken for decConsumeMoney.
        db().exec(QStringLiteral("update Sale_BillPayDetails set decRealMoney=45.25 where intBillID=?"), {c});
        // Together with the 50.5 this settles the bill: 93.8 = 81.1 + 12.7. The amount isn't part
        // of decConsumeMoney, which stays at 50.5; it reaches the card table through the three
        // details below, whose money adds up to it: 20.1 + 10.2 + 13 = 43.3.
        pay(c, 7, 43.3, 1, 7);
        // Must be read directly after pay(), because another insert on the connection would
        // replace the id. The details below need the id of this payment and not that of the 50.5
        // one.
        const int cp = int(db().lastInsertId());
        // The last argument picks the column of Card_DayOperateHistory: 5 gives
        // decConsumePresentMoney 20.1, 3 gives decConsumeCent 10.2 and 7 gives
        // decConsumeExtraMoney 13. Three different amounts make a swapped column visible.
        timeDetail(cp, c1, 2, 20.1, 5);
        timeDetail(cp, c1, 0, 10.2, 3);
        timeDetail(cp, c2, 0, 13, 7);
        package(c1, 2, 0, 100.1, 90.7);
        package(c1, 3, -1, 11.1, 0);
        package(c1, 3, -2, 5.5, 0);
        package(c1, 3, 4, 6.6, 0);
        // A member woman, kind 3, designated on a product only.
        const int d = bill(d1, 1, 3, 8);
        // The second designated sale of item 2 by employee 2 on d1. It joins the line of bill a in
        // one Empl_DayItemTurnover row: count 2, quantity 2 + 4 = 6, turnover 39.9 + 44.4 = 84.3
        // and commission 4.4 + 4.1 = 8.5.
        const int d1l = line(d, 2, 4, 48.4, 44.4);
        share(d, d1l, 2, true, 44.4, 4.1);
        // No decRealMoney is written for this payment here, so card 8 shows 44.4 in
        // decConsumeMoney and 0 in decConsumeMoney_2.
        pay(d, 2, 44.4, 1, 8);
        // A customer without a card (kind 4, counted with the walk-ins) and
        // without sex.
        const int e = bill(d1, 0, 4);
        // A null sex belongs to neither the _F nor the _M columns, yet the sale still counts in
        // the sums that don't split by sex. Item 1 on d1 has decAmount 5.5, but its four columns
        // by sex hold only 3 + 1.5; the missing 1 is this bill.
        db().exec(QStringLiteral("update Sale_Bill set intBuyerSex=null where intID=?"), {e});
        // The 15.3 completes the sum that shows why the last bit is compared: 30.1 + 10.2 + 15.3
        // is written as 55.599999999999994 in decServeTurnover_S and as 55.600000000000009 in
        // decSItemTurnover. The bill has no payment, and its turnover counts all the same.
        share(e, line(e, 1, 1, 15.3, 15.3), 1, true, 15.3, 1.6);
        // Voided, and not settled: neither counts.
        const int v = bill(d1, 1, 1, 0, 1);
        // 99 and, below, 77 are larger than the other shares and appear in no expected sum, so a
        // lost filter on either state shows at once in the figures of employee 1 or 2.
        share(v, line(v, 1, 1, 99, 99), 1, false, 99, 9);
        const int u = bill(d1, 1, 1);
        // The bill is otherwise like bill a, so this flag alone is what keeps it out of the
        // tables.
        db().exec(QStringLiteral("update Sale_Bill set intIsAccount=0 where intID=?"), {u});
        share(u, line(u, 1, 1, 77, 77), 2, false, 77, 7);
        // The day before and the day after, one of them merged into bill a.
        const int f = bill(d0, 2, 1);
        // The sale of d0 gives one row in each of the first three tables, and none in the card
        // table as no card is involved.
        share(f, line(f, 1, 2, 30.3, 30.3), 1, false, 30.3, 3.1);
        const int g = bill(d2, 1, 2);
        share(g, line(g, 2, 1, 25.1, 25.1), 3, true, 25.1, 2.3);
        // Having a parent on d1 doesn't move the bill: its 25.1 stays on d2 under employee 3, with
        // its own count of one bill there.
        db().exec(QStringLiteral("update Sale_Bill set intParentBillID=? where intID=?"), {a, g});
        const int h = bill(d2, 2, 3, 7);
        share(h, line(h, 1, 1, 18.8, 18.8), 2, false, 18.8, 1.9);
        // Card 7 is used on a second day, so its history must have two separate rows; this one
        // holds 18.8 and 0.4 and takes nothing over from d1.
        pay(h, 2, 18.8, 1, 7, 0, 0.4);

        // Card operations: a new card and a deposit with their commissions
        // (one invalid, one mapped to an item, one with no turnover), one
        // dated by its time only.
        const int dep = deposit(d1, 7, 200.2, 180.1, 20.3, 2.2);
        // An operation of type 1 counts in intCreateCardCount and its turnover in
        // decFundTurnover_NC: 100.1 for employee 1 and 20.2 for employee 2. Employee 1's share is
        // mapped to item 1 and so also gets a row in Empl_DayItemTurnover, separate from the row
        // of the bills for the same employee, item and day. Employee 2's share has map item 0 and
        // gets no such row.
        operation(1, 1, d1, {}, 0, {{1, 1, 5.5, 100.1, {}}, {2, 0, 1.5, 20.2, {}}});
        // Type 2 goes to decFundTurnover_OC and intSaveMoneyBillCount. Employee 1's commission
        // becomes 5.5 + 2.2 = 7.7. Employee 3 has no turnover, so the item row takes the amount
        // 3.3 instead, while the day total stays at 0. The invalid share adds no money for
        // employee 2 (the commission remains 1.5), but the operation is still counted in that
        // employee's intSaveMoneyBillCount.
        operation(2, 2, d1, {}, dep, {{1, 0, 2.2, 200.2, {}}, {3, 1, 1.1, {}, 3.3}, {2, 0, 9.9, 9.9, {}, false}});
        // With a null bill date the time decides the day: the 7.7 and its commission of 0.7 appear
        // on d1 in Empl_DayItemTurnover for employee 3 and item 2. The day total doesn't include
        // this operation, as decCardGainMoney of employee 3 is 1.1, from operation 2 alone.
        operation(3, 2, {}, d1, 0, {{3, 2, 0.7, 7.7, {}}});
        // Employee 1 has no bill on d2, so this checks that a card operation by itself is enough
        // to create the rows of that day in both employee tables.
        operation(4, 1, d2, {}, 0, {{1, 1, 1.2, 12.3, {}}});
        // No operation refers to this deposit, so it shows up in the card table alone, as 50.5 in
        // both fund columns of card 8.
        deposit(d1, 8, 50.5, 50.5, 0, 0);
        // One withdrawal for each card. Each amount is written to both decWithdrawalMoney and
        // decWithdrawalMoney_2.
        db().exec(QStringLiteral("insert into Card_WithdrawalRecords(intCardID,dtmBillDate,decMoney) values(7,?,12.3),(8,?,4.4)"),
                  {d1, d1});
    }

    // Gives a text such as "2026-03-02 11:00:00". The hour lies well inside the day, so the time
    // falls on the same date as the day passed in.
    static QString at(const QDate &day) { return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 11:00:00"); }

    // Records how a part of one payment was used for one bill line. payDetail is the id of the
    // payment row, not of the bill, and accountCate decides which consumption column of the card
    // table the money goes to.
    void timeDetail(int payDetail, int lineId, double time, double money, int accountCate)
    {
        db().exec(QStringLiteral("insert into Sale_PayItemTimeDetails(intPayDetailID,intSaleEntryID,decTime,decPayMoney,"
                                 "intAccountCate) values(?,?,?,?,?)"),
                  {payDetail, lineId, time, money, accountCate});
    }
    // Adds content to a sold package line; type and item together decide where it lands for the
    // card. Type 2 joins the deposits: 200.2 + 100.1 = 300.3 in decFundMoney and 180.1 + 90.7 =
    // 270.8 in decFundMoney_2. For type 3, item -1 adds 11.1 to decPresentMoney (31.4 with the
    // deposit's 20.3), -2 adds 5.5 to decPresentCent (7.7 with its 2.2), and item 4 gives 6.6 in
    // decFundExtraMoney.
    void package(int lineId, int type, int item, double money, double fund)
    {
        db().exec(QStringLiteral("insert into Sale_PackageInnerItems(intSaleEntryID,intType,intItemID,decMoney,decFundMoney) "
                                 "values(?,?,?,?,?)"),
                  {lineId, type, item, money, fund});
    }
    // account goes to decFundMoney and fund to decFundMoney_2, so the first deposit gives them
    // different values. The returned id lets an operation name the deposit as its bill.
    int deposit(const QDate &day, int card, double account, double fund, double present, double cent)
    {
        db().exec(QStringLiteral("insert into SaveMoneyBill(dtmBillDate,intMemberCardID,decAccountMoney,decFundMoney,decPresentMoney,"
                                 "decPresentCent) values(?,?,?,?,?,?)"),
                  {day, card, account, fund, present, cent});
        return int(db().lastInsertId());
    }
    // One employee's share in a card operation. It is filled by position in braces, so the order
    // of the fields is part of its use: reordering them would silently move figures to other
    // columns.
    struct Gain
    {
        int employee = 0, mapItem = 0;
        double gain = 0;
        // Kept as QVariant so that {} is stored as NULL, which the rebuild treats differently from
        // 0: a missing turnover is replaced by the amount in the item table.
        QVariant turnover, amount;
        // Last, so that a share can leave it out and be valid.
        bool valid = true;
    };
    // The caller chooses the id, which also links the shares to the operation, so it must differ
    // between calls. At least one of the two dates has to be valid; if billDate is, timeOnly is
    // ignored and the time is set on the same day.
    void operation(int id, int type, const QDate &billDate, const QDate &timeOnly, int billId, const QList<Gain> &gains)
    {
        // An invalid billDate becomes an empty QVariant and so NULL in dtmBillDate, while dtmTime
        // still gets a day from timeOnly.
        db().exec(QStringLiteral("insert into Card_OperateRecords(intID,intType,dtmBillDate,dtmTime,intBillID) values(?,?,?,?,?)"),
                  {id, type, billDate.isValid() ? QVariant(billDate) : QVariant(),
                   at(billDate.isValid() ? billDate : timeOnly), billId});
        for (const Gain &g : gains)
            db().exec(QStringLiteral("insert into Member_CardOperateGainDetails(intCORID,intEmployeeID,intMapItemID,bitValid,"
                                     "decGainMoney,decTurnoverMoney,decAmount) values(?,?,?,?,?,?,?)"),
                      {id, g.employee, g.mapItem, g.valid ? 1 : 0, g.gain, g.turnover, g.amount});
    }

    // Every row of a day table but its key, in the order of its natural
    // keys, each value with its type: "-" empty, "i" integer, "r" real to
    // the last bit.
    std::string rows(const QString &table, const QString &order)
    {
        std::string out;
        // With select * a new, renamed or moved column changes the text too, not just a changed
        // value. The order is given explicitly because the database promises none without it, and
        // the rebuilds may insert rows in a different sequence.
        QSqlQuery q = db().query(QStringLiteral("select * from %1 order by %2").arg(table, order));
        while (q.next()) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i) {
                // The generated key says nothing about the figures and can differ between two
                // rebuilds of the same day, so it would make equal tables look different. The name
                // is compared without regard to case.
                if (r.fieldName(i).compare(QLatin1String("intID"), Qt::CaseInsensitive) == 0)
                    continue;
                const QVariant v = r.value(i);
                out += r.fieldName(i).toStdString() + '=';
                // Null has to be tested before the type, since a null QVariant can still carry a
                // type and would then print like a zero. The difference is real here:
                // intUploadMark is "-" in the item and card tables but "i0" in the two employee
                // tables. Seventeen significant digits are enough to tell any two doubles apart,
                // which is why 0.7 reads 0.69999999999999996.
                if (v.isNull())
                    out += '-';
                else if (v.typeId() == QMetaType::Double)
                    out += 'r' + QString::number(v.toDouble(), 'g', 17).toStdString();
                else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                    out += 'i' + v.toString().toStdString();
                else
                    out += v.toString().toStdString();
                // Follows the last value as well, so each row ends in a space and a line break, as
                // the expected text does.
                out += ' ';
            }
            out += '\n';
        }
        return out;
    }
};

// The rows the rebuilds wrote for this fixture before their statements were
// made faster.
const std::string kFigures =
    "intEmployeeID=i1 intItemID=i1 dtmDate=2026-03-01 00:00:00 intGCount_M=i1 decAmount_M=r2 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r30.300000000000001 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r30.300000000000001 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r3.1000000000000001 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 "
    "intItemID_S=i0 \n"
    "intEmployeeID=i1 intItemID=i1 dtmDate=2026-03-02 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r100.09999999999999 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r100.09999999999999 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r5.5 decServeGainMoney_S=r0 decProductGainMoney=r0 "
    "decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i1 intItemID=i1 dtmDate=2026-03-02 00:00:00 intGCount_M=i1 decAmount_M=r3 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i1 decAmount_FS=r1.5 "
    "decTurnover_M=r81.099999999999994 decTurnover_MS=r0 decTurnover_F=r0 "
    "decTurnover_FS=r40.299999999999997 decServeTurnover=r81.099999999999994 "
    "decServeTurnover_S=r55.599999999999994 decProductTurnover=r0 decProductTurnover_S=r0 "
    "decServeGainMoney=r8.3000000000000007 decServeGainMoney_S=r6 decProductGainMoney=r0 "
    "decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i2 intItemID=i1 dtmDate=2026-03-02 00:00:00 intGCount_M=i0 decAmount_M=r0 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i1 decAmount_F=r1.5 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r0 decTurnover_MS=r0 decTurnover_F=r26.399999999999999 decTurnover_FS=r0 "
    "decServeTurnover=r26.399999999999999 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r2.7000000000000002 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 "
    "intItemID_S=i0 \n"
    "intEmployeeID=i2 intItemID=i2 dtmDate=2026-03-02 00:00:00 intGCount_M=i0 decAmount_M=r0 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i2 decAmount_FS=r6 "
    "decTurnover_M=r0 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r84.299999999999997 "
    "decServeTurnover=r0 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r84.299999999999997 decServeGainMoney=r0 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r8.5 intUploadMark=i0 intUploadID=i0 "
    "intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i3 intItemID=i1 dtmDate=2026-03-02 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r3.2999999999999998 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r3.2999999999999998 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r1.1000000000000001 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 "
    "intItemID_S=i0 \n"
    "intEmployeeID=i3 intItemID=i2 dtmDate=2026-03-02 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r7.7000000000000002 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r7.7000000000000002 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r0.69999999999999996 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 "
    "intItemID_S=i0 \n"
    "intEmployeeID=i3 intItemID=i2 dtmDate=2026-03-02 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r12.699999999999999 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r0 decServeTurnover_S=r0 decProductTurnover=r12.699999999999999 "
    "decProductTurnover_S=r0 decServeGainMoney=r0 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0.69999999999999996 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 "
    "intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i3 intItemID=i9 dtmDate=2026-03-02 00:00:00 intGCount_M=i0 decAmount_M=r0 "
    "intGCount_MS=i1 decAmount_MS=r1 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r0 decTurnover_MS=r20.300000000000001 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r0 decServeTurnover_S=r0 decProductTurnover=r0 decProductTurnover_S=r0 "
    "decServeGainMoney=r0 decServeGainMoney_S=r0 decProductGainMoney=r0 decProductGainMoney_S=r0 "
    "intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i1 intItemID=i1 dtmDate=2026-03-03 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r12.300000000000001 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r12.300000000000001 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r1.2 decServeGainMoney_S=r0 decProductGainMoney=r0 "
    "decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 intItemID_S=i0 \n"
    "intEmployeeID=i2 intItemID=i1 dtmDate=2026-03-03 00:00:00 intGCount_M=i1 decAmount_M=r1 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i0 decAmount_FS=r0 "
    "decTurnover_M=r18.800000000000001 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r0 "
    "decServeTurnover=r18.800000000000001 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r0 decServeGainMoney=r1.8999999999999999 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 "
    "intItemID_S=i0 \n"
    "intEmployeeID=i3 intItemID=i2 dtmDate=2026-03-03 00:00:00 intGCount_M=i0 decAmount_M=r0 "
    "intGCount_MS=i0 decAmount_MS=r0 intGCount_F=i0 decAmount_F=r0 intGCount_FS=i1 decAmount_FS=r1 "
    "decTurnover_M=r0 decTurnover_MS=r0 decTurnover_F=r0 decTurnover_FS=r25.100000000000001 "
    "decServeTurnover=r0 decServeTurnover_S=r0 decProductTurnover=r0 "
    "decProductTurnover_S=r25.100000000000001 decServeGainMoney=r0 decServeGainMoney_S=r0 "
    "decProductGainMoney=r0 decProductGainMoney_S=r2.2999999999999998 intUploadMark=i0 intUploadID=i0 "
    "intEmployeeID_S=i0 intItemID_S=i0 \n"
    "--\n"
    "intEmployeeID=i1 dtmDate=2026-03-01 00:00:00 intSpecifyCount_F=i0 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i1 intNSpecifyCount_M_2=i0 decSItemTurnover=r30.300000000000001 "
    "decSItemTurnover_2=r0 decPItemTurnover=r0 decPItemTurnover_2=r0 decCardGainMoney=r0 "
    "decFundTurnover_NC=r0 decFundTurnover_OC=r0 decSpecifyTurnover_F=r0 decSpecifyTurnover_F_2=r0 "
    "decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 decNSpecifyTurnover_F=r0 "
    "decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r30.300000000000001 decNSpecifyTurnover_M_2=r0 "
    "decItemGainMoney_SItem=r3.1000000000000001 decItemGainMoney_SItem_2=r0 decItemGainMoney_PItem=r0 "
    "decItemGainMoney_PItem_2=r0 intSaleBillCount_F=i0 intSaleBillCount_F_2=i0 intSaleBillCount_M=i1 "
    "intSaleBillCount_M_2=i0 intSaveMoneyBillCount=i0 intCreateCardCount=i0 intUploadMark=i0 "
    "intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i0 dtmDate=2026-03-02 00:00:00 intSpecifyCount_F=i0 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i1 intNSpecifyCount_M_2=i0 decSItemTurnover=r0 decSItemTurnover_2=r0 "
    "decPItemTurnover=r0 decPItemTurnover_2=r0 decCardGainMoney=r0 decFundTurnover_NC=r0 "
    "decFundTurnover_OC=r0 decSpecifyTurnover_F=r0 decSpecifyTurnover_F_2=r0 decSpecifyTurnover_M=r0 "
    "decSpecifyTurnover_M_2=r0 decNSpecifyTurnover_F=r0 decNSpecifyTurnover_F_2=r0 "
    "decNSpecifyTurnover_M=r5 decNSpecifyTurnover_M_2=r0 decItemGainMoney_SItem=r0 "
    "decItemGainMoney_SItem_2=r0 decItemGainMoney_PItem=r0 decItemGainMoney_PItem_2=r0 "
    "intSaleBillCount_F=i0 intSaleBillCount_F_2=i0 intSaleBillCount_M=i1 intSaleBillCount_M_2=i0 "
    "intSaveMoneyBillCount=i0 intCreateCardCount=i0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i1 dtmDate=2026-03-02 00:00:00 intSpecifyCount_F=i1 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i1 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i1 decSItemTurnover=r55.600000000000009 "
    "decSItemTurnover_2=r81.099999999999994 decPItemTurnover=r0 decPItemTurnover_2=r0 "
    "decCardGainMoney=r7.7000000000000002 decFundTurnover_NC=r100.09999999999999 "
    "decFundTurnover_OC=r200.19999999999999 decSpecifyTurnover_F=r10.199999999999999 "
    "decSpecifyTurnover_F_2=r0 decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 "
    "decNSpecifyTurnover_F=r30.100000000000001 decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 "
    "decNSpecifyTurnover_M_2=r81.099999999999994 decItemGainMoney_SItem=r6 "
    "decItemGainMoney_SItem_2=r8.3000000000000007 decItemGainMoney_PItem=r0 decItemGainMoney_PItem_2=r0 "
    "intSaleBillCount_F=i1 intSaleBillCount_F_2=i0 intSaleBillCount_M=i0 intSaleBillCount_M_2=i1 "
    "intSaveMoneyBillCount=i1 intCreateCardCount=i1 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i2 dtmDate=2026-03-02 00:00:00 intSpecifyCount_F=i1 intSpecifyCount_F_2=i1 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i1 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i0 decSItemTurnover=r26.399999999999999 "
    "decSItemTurnover_2=r0 decPItemTurnover=r39.899999999999999 decPItemTurnover_2=r44.399999999999999 "
    "decCardGainMoney=r1.5 decFundTurnover_NC=r20.199999999999999 decFundTurnover_OC=r0 "
    "decSpecifyTurnover_F=r39.899999999999999 decSpecifyTurnover_F_2=r44.399999999999999 "
    "decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 decNSpecifyTurnover_F=r26.399999999999999 "
    "decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 decNSpecifyTurnover_M_2=r0 "
    "decItemGainMoney_SItem=r2.7000000000000002 decItemGainMoney_SItem_2=r0 "
    "decItemGainMoney_PItem=r4.4000000000000004 decItemGainMoney_PItem_2=r4.0999999999999996 "
    "intSaleBillCount_F=i1 intSaleBillCount_F_2=i1 intSaleBillCount_M=i0 intSaleBillCount_M_2=i0 "
    "intSaveMoneyBillCount=i1 intCreateCardCount=i1 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i3 dtmDate=2026-03-02 00:00:00 intSpecifyCount_F=i0 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i1 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i1 decSItemTurnover=r0 decSItemTurnover_2=r0 "
    "decPItemTurnover=r0 decPItemTurnover_2=r12.699999999999999 decCardGainMoney=r1.1000000000000001 "
    "decFundTurnover_NC=r0 decFundTurnover_OC=r0 decSpecifyTurnover_F=r0 decSpecifyTurnover_F_2=r0 "
    "decSpecifyTurnover_M=r20.300000000000001 decSpecifyTurnover_M_2=r0 decNSpecifyTurnover_F=r0 "
    "decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 decNSpecifyTurnover_M_2=r12.699999999999999 "
    "decItemGainMoney_SItem=r0 decItemGainMoney_SItem_2=r0 decItemGainMoney_PItem=r0 "
    "decItemGainMoney_PItem_2=r0.69999999999999996 intSaleBillCount_F=i0 intSaleBillCount_F_2=i0 "
    "intSaleBillCount_M=i1 intSaleBillCount_M_2=i1 intSaveMoneyBillCount=i1 intCreateCardCount=i0 "
    "intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i1 dtmDate=2026-03-03 00:00:00 intSpecifyCount_F=i0 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i0 decSItemTurnover=r0 decSItemTurnover_2=r0 "
    "decPItemTurnover=r0 decPItemTurnover_2=r0 decCardGainMoney=r1.2 "
    "decFundTurnover_NC=r12.300000000000001 decFundTurnover_OC=r0 decSpecifyTurnover_F=r0 "
    "decSpecifyTurnover_F_2=r0 decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 "
    "decNSpecifyTurnover_F=r0 decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 "
    "decNSpecifyTurnover_M_2=r0 decItemGainMoney_SItem=r0 decItemGainMoney_SItem_2=r0 "
    "decItemGainMoney_PItem=r0 decItemGainMoney_PItem_2=r0 intSaleBillCount_F=i0 intSaleBillCount_F_2=i0 "
    "intSaleBillCount_M=i0 intSaleBillCount_M_2=i0 intSaveMoneyBillCount=i0 intCreateCardCount=i1 "
    "intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i2 dtmDate=2026-03-03 00:00:00 intSpecifyCount_F=i0 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i1 decSItemTurnover=r0 "
    "decSItemTurnover_2=r18.800000000000001 decPItemTurnover=r0 decPItemTurnover_2=r0 "
    "decCardGainMoney=r0 decFundTurnover_NC=r0 decFundTurnover_OC=r0 decSpecifyTurnover_F=r0 "
    "decSpecifyTurnover_F_2=r0 decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 "
    "decNSpecifyTurnover_F=r0 decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 "
    "decNSpecifyTurnover_M_2=r18.800000000000001 decItemGainMoney_SItem=r0 "
    "decItemGainMoney_SItem_2=r1.8999999999999999 decItemGainMoney_PItem=r0 decItemGainMoney_PItem_2=r0 "
    "intSaleBillCount_F=i0 intSaleBillCount_F_2=i0 intSaleBillCount_M=i0 intSaleBillCount_M_2=i1 "
    "intSaveMoneyBillCount=i0 intCreateCardCount=i0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "intEmployeeID=i3 dtmDate=2026-03-03 00:00:00 intSpecifyCount_F=i1 intSpecifyCount_F_2=i0 "
    "intSpecifyCount_M=i0 intSpecifyCount_M_2=i0 intNSpecifyCount_F=i0 intNSpecifyCount_F_2=i0 "
    "intNSpecifyCount_M=i0 intNSpecifyCount_M_2=i0 decSItemTurnover=r0 decSItemTurnover_2=r0 "
    "decPItemTurnover=r25.100000000000001 decPItemTurnover_2=r0 decCardGainMoney=r0 "
    "decFundTurnover_NC=r0 decFundTurnover_OC=r0 decSpecifyTurnover_F=r25.100000000000001 "
    "decSpecifyTurnover_F_2=r0 decSpecifyTurnover_M=r0 decSpecifyTurnover_M_2=r0 "
    "decNSpecifyTurnover_F=r0 decNSpecifyTurnover_F_2=r0 decNSpecifyTurnover_M=r0 "
    "decNSpecifyTurnover_M_2=r0 decItemGainMoney_SItem=r0 decItemGainMoney_SItem_2=r0 "
    "decItemGainMoney_PItem=r2.2999999999999998 decItemGainMoney_PItem_2=r0 intSaleBillCount_F=i1 "
    "intSaleBillCount_F_2=i0 intSaleBillCount_M=i0 intSaleBillCount_M_2=i0 intSaveMoneyBillCount=i0 "
    "intCreateCardCount=i0 intUploadMark=i0 intUploadID=i0 intEmployeeID_S=i0 \n"
    "--\n"
    "dtmDate=2026-03-01 00:00:00 intItemID=i1 decAmount=r2 decAmount_Time=r0 decAmount_Specify=r0 "
    "decTotalMoney=r30.300000000000001 decRealMoney=r30.300000000000001 decAmount_M=r2 decAmount_MS=r0 "
    "decAmount_F=r0 decAmount_FS=r0 decTurnover_M=r30.300000000000001 decTurnover_MS=r0 decTurnover_F=r0 "
    "decTurnover_FS=r0 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "dtmDate=2026-03-02 00:00:00 intItemID=i1 decAmount=r5.5 decAmount_Time=r3 decAmount_Specify=r3 "
    "decTotalMoney=r175.69999999999999 decRealMoney=r163.09999999999999 decAmount_M=r3 decAmount_MS=r0 "
    "decAmount_F=r0 decAmount_FS=r1.5 decTurnover_M=r81.099999999999994 decTurnover_MS=r0 "
    "decTurnover_F=r0 decTurnover_FS=r66.700000000000003 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "dtmDate=2026-03-02 00:00:00 intItemID=i2 decAmount=r7 decAmount_Time=r0 decAmount_Specify=r1 "
    "decTotalMoney=r101.10000000000001 decRealMoney=r97 decAmount_M=r1 decAmount_MS=r0 decAmount_F=r0 "
    "decAmount_FS=r6 decTurnover_M=r12.699999999999999 decTurnover_MS=r0 decTurnover_F=r0 "
    "decTurnover_FS=r84.299999999999997 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "dtmDate=2026-03-02 00:00:00 intItemID=i9 decAmount=r1 decAmount_Time=r0 decAmount_Specify=r0 "
    "decTotalMoney=r20.300000000000001 decRealMoney=r20.300000000000001 decAmount_M=r0 decAmount_MS=r1 "
    "decAmount_F=r0 decAmount_FS=r0 decTurnover_M=r0 decTurnover_MS=r20.300000000000001 decTurnover_F=r0 "
    "decTurnover_FS=r0 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "dtmDate=2026-03-03 00:00:00 intItemID=i1 decAmount=r1 decAmount_Time=r0 decAmount_Specify=r0 "
    "decTotalMoney=r18.800000000000001 decRealMoney=r18.800000000000001 decAmount_M=r1 decAmount_MS=r0 "
    "decAmount_F=r0 decAmount_FS=r0 decTurnover_M=r18.800000000000001 decTurnover_MS=r0 decTurnover_F=r0 "
    "decTurnover_FS=r0 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "dtmDate=2026-03-03 00:00:00 intItemID=i2 decAmount=r1 decAmount_Time=r0 decAmount_Specify=r0 "
    "decTotalMoney=r25.100000000000001 decRealMoney=r25.100000000000001 decAmount_M=r0 decAmount_MS=r0 "
    "decAmount_F=r0 decAmount_FS=r1 decTurnover_M=r0 decTurnover_MS=r0 decTurnover_F=r0 "
    "decTurnover_FS=r25.100000000000001 intUploadMark=- intUploadID=i0 intItemID_S=i0 \n"
    "--\n"
    "dtmDate=2026-03-02 00:00:00 intCardID=i7 decFundMoney=r300.29999999999995 "
    "decFundMoney_2=r270.80000000000001 decConsumeMoney=r50.5 decConsumeMoney_2=r45.25 "
    "decWithdrawalMoney=r12.300000000000001 decWithdrawalMoney_2=r12.300000000000001 "
    "decPresentMoney=r31.399999999999999 decPresentCent=r7.7000000000000002 "
    "decFundExtraMoney=r6.5999999999999996 decConsumeAddCent=r1.5 "
    "decConsumePresentMoney=r20.100000000000001 decConsumeCent=r10.199999999999999 "
    "decConsumeExtraMoney=r13 intUploadMark=- \n"
    "dtmDate=2026-03-02 00:00:00 intCardID=i8 decFundMoney=r50.5 decFundMoney_2=r50.5 "
    "decConsumeMoney=r44.399999999999999 decConsumeMoney_2=r0 decWithdrawalMoney=r4.4000000000000004 "
    "decWithdrawalMoney_2=r4.4000000000000004 decPresentMoney=r0 decPresentCent=r0 decFundExtraMoney=r0 "
    "decConsumeAddCent=r0 decConsumePresentMoney=r0 decConsumeCent=r0 decConsumeExtraMoney=r0 "
    "intUploadMark=- \n"
    "dtmDate=2026-03-03 00:00:00 intCardID=i7 decFundMoney=r0 decFundMoney_2=r0 "
    "decConsumeMoney=r18.800000000000001 decConsumeMoney_2=r0 decWithdrawalMoney=r0 "
    "decWithdrawalMoney_2=r0 decPresentMoney=r0 decPresentCent=r0 decFundExtraMoney=r0 "
    "decConsumeAddCent=r0.40000000000000002 decConsumePresentMoney=r0 decConsumeCent=r0 "
    "decConsumeExtraMoney=r0 intUploadMark=- \n";

// The days around kDay rebuilt one by one and as one range, through the
// queue and directly: the same rows each time, and the rows written before.
TEST_F(BackCalcFiguresTest, EveryColumnOfTheDayTablesKeepsItsFigure)
{
    // Set before backCalc() is called, so that the value is in place whenever the object reads its
    // parameters.
    m_params.insert(QStringLiteral("AutoUploadECTurnoverToSvr"), QStringLiteral("true"));
    Tdm_BackCalc &b = backCalc();
    b.SetUploadEmployeeItemTurnover(true);
    // A null QTime with a valid date means midnight, so the range runs from the start of 1 March
    // to the start of 4 March and covers the three fixture days in full.
    const QDateTime s(kDay.addDays(-1), QTime()), e(kDay.addDays(2), QTime());
    // Despite its name this rebuilds nothing; it reads the four tables as they stand, so it must
    // be called after a rebuild. The order of the tables and the "--" lines between them have to
    // match the expected text.
    const auto rebuildAll = [&] {
        return rows(QStringLiteral("Empl_DayItemTurnover"), QStringLiteral("dtmDate, intEmployeeID, intItemID, intGCount_M")) +
            "--\n" + rows(QStringLiteral("Empl_DayTurnoverTotal"), QStringLiteral("dtmDate, intEmployeeID")) + "--\n" +
            rows(QStringLiteral("Item_DayTurnover"), QStringLiteral("dtmDate, intItemID")) + "--\n" +
            rows(QStringLiteral("Card_DayOperateHistory"), QStringLiteral("dtmDate, intCardID"));
    };
    // Queues twelve tasks, four types for each of the three days, so every day is rebuilt on its
    // own.
    for (int day = -1; day <= 1; ++day)
        for (int type : {1, 11, 12, 10})
            b.AddDayTask(type, 0, kDay.addDays(day));
    // The tables are read right after this call, so the queued tasks have to be finished when it
    // returns.
    b.RunQueueNow(1);
    const std::string queued = rebuildAll();
    // The tables still hold the rows from the queue, so these calls must replace them; a rebuild
    // that merely added rows would double them and fail the next comparison. They also take the
    // three days in one statement range, where a wrong grouping could mix days that single-day
    // tasks keep apart.
    b.CalcEmployeeTurnoverTotal(nullptr, s, e);
    b.CalcEmployeeItemTurnover(nullptr, s, e);
    b.CalcItemTurnover(nullptr, s, e);
    b.CalcCardOperateHistory(0, nullptr, s, e);
    // Compares the two ways with each other before the fixed text. If this one fails, the range
    // and the single days disagree; if just the next one fails, both changed in the same way.
    // EXPECT lets the test go on, so both results are reported.
    EXPECT_EQ(rebuildAll(), queued);
    EXPECT_EQ(queued, kFigures);
}

} // namespace
} // namespace quellix::test
