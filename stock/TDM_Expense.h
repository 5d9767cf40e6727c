#pragma once

#include "core/sys/DbQuerySource.h"
#include "stock/IStockOperator.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace quellix {

class DbConnection;
class IBackCalcQueue;
class IUploadQueue;

// The shop's income and expense bills outside the cashier: saving a bill with
// its lines, auditing (which sends it to the server and refreshes the day's
// income and expense figures), voiding, deleting, looking bills up and the
// day's totals. The bill windows call it and hold no SQL.
class TDM_Expense
{
public:
    // One bill as the window edits it; intID 0 until saved.
    struct Bill
    {
        int intID = 0;
        QString vhrBillCode;
        QDate dtmBillDate;
        int intBillType = 1;
        int intDoManID = 0;
        QString vhrDoMan, vhrRemark;
        int intFillManID = 0;
        QString vhrFillMan, vhrEditMan;
        QDateTime dtmEditDT, dtmAuditTime, dtmBackOutTime;
        QString uGUID;
        struct Line
        {
            QString vhrItemName;
            double decPayMoney = 0;
        };
        QList<Line> lines;
        bool audited() const { return dtmAuditTime.isValid(); }
        bool voided() const { return dtmBackOutTime.isValid(); }
        bool locked() const { return audited() || voided(); }
        double total() const;
    };
    enum Selector { First, Last, Previous, Next, Exact };

    TDM_Expense(DbConnection &db, IStockOperator &op);

    void SetBackCalc(IBackCalcQueue *queue) { m_backCalc = queue; }
    void SetUploadQueue(IUploadQueue *queue) { m_upload = queue; }

    static void GetBillTypeNames(QStringList &list);
    static void GetBillTypeCodes(QStringList &list);
    static QString BillTypeName(int type);
    QString GetNewBillCode();

    bool AuditBill(int billId, const QString &auditor, const QDateTime &time);
    bool VoidBill(int billId, const QString &voider, const QDateTime &time);
    bool DeleteBill(int billId);
    bool GetAuditTime(int billId);
    bool GetBackOutTime(int billId);
    QString GetBillGUID(int billId);
    void SetBillGUID(int billId, const QString &guid);
    QDate GetBillDate(int billId);
    static QString GetBillSql();
    static QString GetBillEntrySql();
    // Sums of the lines of audited, valid bills dated in [begin, end] (both
    // ends included): expense (type 1 or empty) and income (type 2).
    void GetIncomeExpenseTotals(const QDate &begin, const QDate &end, double &expense, double &income);

    // ---- for the bill windows ----------------------------------------------
    // Writes the header and every line in one transaction and answers the
    // bill id; raises "保存失败：" with the cause when the database refuses,
    // and nothing is written then.
    int SaveBill(Bill &bill);
    // The bill the selector names from `currentId`; false when there is none.
    bool LoadBill(Selector selector, int currentId, Bill &bill);
    int FindBillByCode(const QString &code);
    // Employees in service (id, code, name).
    QList<QVariantList> ResponsibleEmployees();
    QStringList ItemNames();
    // Bills neither deleted, audited nor voided (id, code, type, date, remark,
    // responsible, maker, last editor).
    QList<QVariantMap> UnauditedBills();
    // The list the find window shows.
    static QString FindSql();

    // The bill finder's rows come from this module's connection.
    IQuerySource &QuerySource() { return m_querySource; }

private:
    void queueFigures(const QDate &day);

    DbConnection &m_db;
    DbQuerySource m_querySource{m_db};
    IStockOperator &m_op;
    IBackCalcQueue *m_backCalc = nullptr;
    IUploadQueue *m_upload = nullptr;
};

} // namespace quellix
