/*
 * Adds short insert helpers to the database fixture, which build just the rows that the commission
 * rules read. The row helpers return the key of the new row, and callers pass these keys on: a
 * job's to an employee, a bill's to a line, a line's to a serving share. Band rules are filled in
 * as a plain struct and written by addBand to either the job's or the employee's table. The date
 * helpers frame January 2026, the month of the pinned clock.
 */
#pragma once

#include "DaoFixture.h"

namespace quellix::test {

// The smallest shop for commission rules: jobs, employees, items, sale
// bills with their serving employees, card operations and band rules.
class CommissionTest : public DaoTest
{
protected:
    // A job is a BaseData row under parent 2. Categories live in the same table under other
    // parents, so the parent is what tells them apart.
    int addJob(const QString &code)
    {
        return insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (2, ?, ?)"),
                      {code, code});
    }
    // Employees share the code and name 'E', so a test has to tell them apart by the returned key.
    int addEmployee(int jobId)
    {
        return insert(QStringLiteral("insert into Employee (vhrCode, vhrName, intJobID) values ('E', 'E', ?)"), {jobId});
    }
    // An item category (parent 3 services, 4 products).
    int addCategory(const QString &code, int parent = 3)
    {
        return insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (?, ?, ?)"),
                      {parent, code, code});
    }
    // A statistics category grouping the given item categories.
    int addStatCategory(const QString &code, const QList<int> &itemCategories)
    {
        const int id = insert(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName) values (100, ?, ?)"),
                              {code, code});
        // Each link row holds the statistics category in intKey and one item category in intKey2.
        // The category row is inserted first because its key is needed here.
        for (const int cate : itemCategories)
            insert(QStringLiteral("insert into sys_KeyCorrelateSet (intType, intKey, intKey2) values (100, ?, ?)"),
                   {id, cate});
        return id;
    }
    int addItem(int category = 0, int dataType = 0)
    {
        return insert(QStringLiteral("insert into ProductItem (vhrCode, vhrName, intProItemType, intDataType) values "
                                     "('I', 'I', ?, ?)"),
                      {category, dataType});
    }
    // The defaults give a settled bill that is not backed out. A settled bill uses its fill time
    // as account time as well; an unsettled one gets NULL there, not an empty date.
    int addBill(const QDateTime &fill, int buyerType = 1, bool settled = true, int backOut = 0, int inStati = 1)
    {
        return insert(QStringLiteral("insert into Sale_Bill (dtmFillDate, intBuyerType, dtmAccountTime, intBackOut, "
                                     "intInStati) values (?, ?, ?, ?, ?)"),
                      {fill, buyerType, settled ? QVariant(fill) : QVariant(), backOut, inStati});
    }
    int addLine(int billId, int itemId, double amount)
    {
        return insert(QStringLiteral("insert into Sale_BillEntry (intBillID, intItemID, decDiscountTotal) values (?, ?, ?)"),
                      {billId, itemId, amount});
    }
    // Turnover and rate are variants so that a test can store NULL, which is not the same as a
    // share of 0. The line key is bound twice, first to look up the bill and then as the entry
    // itself, so the line must already exist.
    int addServing(int lineId, int employeeId, const QVariant &turnover, bool designated = false,
                   const QVariant &turnoverRate = QVariant())
    {
        // The share keeps its line's bill, as the cashier writes it.
        return insert(QStringLiteral("insert into Sale_EntryEmployee (intSaleBillID, intSaleEntryID, intEmployeeID, "
                                     "decTurnoverMoney, bitIsAssigner, decTurnoverRate) values ((select intBillID from "
                                     "Sale_BillEntry where intID=?), ?, ?, ?, ?, ?)"),
                      {lineId, lineId, employeeId, turnover, designated ? 1 : 0, turnoverRate});
    }
    // A sale of one line served by one employee; answers the serving row.
    int addSale(const QDateTime &fill, int employeeId, int itemId, double turnover, bool designated = false,
                int buyerType = 1)
    {
        // The bill comes first, then its line, then the share, as each needs the key before it.
        // The line's amount and the employee's turnover are the same number here; a test with
        // split turnover has to call the three helpers itself.
        const int bill = addBill(fill, buyerType);
        return addServing(addLine(bill, itemId, turnover), employeeId, turnover, designated);
    }
    // A valid card-operation commission row dated `day`.
    int addCardGain(const QDate &day, int employeeId, int mapItemId, double turnover, double gainMoney = 0)
    {
        // The operation record is made first so that the commission row can carry its key in
        // intCORID. The record's time is noon, but the commission row is dated with the bare day.
        const int record = insert(QStringLiteral("insert into Card_OperateRecords (intType, dtmBillDate, dtmTime) values "
                                                 "(1, ?, ?)"),
                                  {day, QDateTime(day, QTime(12, 0))});
        return insert(QStringLiteral("insert into Member_CardOperateGainDetails (intCORID, intGainType, intEmployeeID, "
                                     "intMapItemID, decTurnoverMoney, decGainMoney, dtmTime) values (?, 1, ?, ?, ?, ?, ?)"),
                      {record, employeeId, mapItemId, turnover, gainMoney, day});
    }

public:
    // One turnover band with its gain settings. The variants without a start value are bound as
    // NULL, meaning not set, so a test fills in only what its rule needs.
    struct BandRule
    {
        double begin = 0;
        double end = 0;
        QVariant gainType{0}, gainValue, gainTypeA{0}, gainValueA, costRate;
        int itemKind = 0;
        int turnoverCate = 0;
        int billKind = 1;
        QVariant turnoverMode;
    };
    // Fills a band with only a first gain of type 19. The second gain keeps type 0 with a NULL
    // value, and the cost rate stays NULL.
    static BandRule rate(double begin, double end, double value)
    {
        BandRule r;
        r.begin = begin;
        r.end = end;
        r.gainType = 19;
        r.gainValue = value;
        return r;
    }

protected:
    // Table and owner column cannot be bound as parameters, so they are put into the text from two
    // fixed pairs: intJobID goes with GainTurnoverByAreaJob, intEmployeeID with
    // GainTurnoverByArea. The owner must be a key of the matching kind.
    int addBand(bool ofJob, int owner, const BandRule &r)
    {
        return insert(QStringLiteral("insert into %1 (%2, decBeginTurnover, decEndTurnover, intGainType, decGainValue, "
                                     "intGainType_A, decGainValue_A, decCostRate, intItemKind, intTurnoverCate, "
                                     "intBillKind, intTurnoverMode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(ofJob ? QStringLiteral("GainTurnoverByAreaJob") : QStringLiteral("GainTurnoverByArea"),
                               ofJob ? QStringLiteral("intJobID") : QStringLiteral("intEmployeeID")),
                      {owner, r.begin, r.end, r.gainType, r.gainValue, r.gainTypeA, r.gainValueA, r.costRate,
                       r.itemKind, r.turnoverCate, r.billKind, r.turnoverMode});
    }

    // A moment in January 2026: at(5) is 5 January at 10:00. The day must be 1 to 31, as QDate
    // does not roll over into February.
    static QDateTime at(int day, int hour = 10) { return QDateTime(QDate(2026, 1, day), QTime(hour, 0)); }
    static QDateTime from() { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)); }
    // This is midnight after the last day of January, so at(31, 23) still lies before it.
    static QDateTime to() { return QDateTime(QDate(2026, 2, 1), QTime(0, 0)); }
};

} // namespace quellix::test
