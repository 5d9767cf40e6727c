#pragma once

#include "TDM_Material.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace quellix {

class DbConnection;
class TDM_Material;
class TDM_Model_BasicData_SystemProfile;

// Stock taking: bills of counted quantities beside the book quantities, and
// their audit, which turns the differences into a stock-take loss bill and a
// stock-take gain bill booked over the first-in first-out batches, and their
// void. One instance lives for the whole run on the main connection; the
// editor calls it and shows what it raises.
class TDM_Material_TakeStock
{
public:
    // One stock-taking bill as the editor holds it.
    struct Bill
    {
        int id = 0;
        QString code;
        QDateTime date;
        int checkerId = 0;    // the employee who counted ("盘点人")
        int operatorId = 0;   // the employee in charge ("经办人")
        QString remark;
        QString createMan, editMan, auditMan, backOutMan;
        QDateTime createTime, editTime, auditTime, backOutTime;
        bool audited = false;
        bool voided = false;
    };
    struct Line
    {
        int id = 0;
        int productId = 0;
        QString code, name, type, spec, model, unitName;
        int unit = 0;
        QVariant bookAmount;   // the stock when the line was filled
        QVariant trueAmount;   // counted; empty when not counted yet
        QVariant difference;   // counted - book; empty with the counted
    };

    TDM_Material_TakeStock(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, TDM_Material &material,
                           IStockOperator &op);
    TDM_Material_TakeStock(const TDM_Material_TakeStock &) = delete;
    TDM_Material_TakeStock &operator=(const TDM_Material_TakeStock &) = delete;

    // ---- setting 413: a difference of 0 at the audit: 0 refuse, 1 delete the line, 2 ignore it
    void LoadSettings();
    int GetAmountDiffNotValueMode() const { return m_diffMode; }
    void SetAmountDiffNotValueMode(int value);

    QString GetNewBillCode();
    // Setting 416: the bill date cannot be edited.
    bool BillDateIsReadOnly() const;
    bool IsAudited(int billId);
    bool IsVoided(int billId);
    // Raises "单据已审核" or "单据已作废".
    void CheckCanEdit(int billId);
    // The audit's line check; raises its text.
    bool CheckEntries(int billId);
    // Generates and books the loss and gain bills and marks the bill audited,
    // all in one transaction.
    bool AuditBill(int billId);
    // Raises "单据未审核", "单据已经作废" or "只能作废当天的单据".
    bool CheckCanVoid(int billId);
    bool VoidBill(int billId);

    int GotoFirst();
    int GotoPrior(int billId);
    int GotoNext(int billId);
    int GotoLast();
    int GotoBillCode(const QString &code);

    // ---- the editor's bill ----------------------------------------------------
    // A new bill: the next code, the business date, the default remark.
    Bill NewBill();
    bool LoadBill(int billId, Bill &bill, QList<Line> &lines);
    // Header and lines in one transaction; answers the bill id. Raises the
    // edit check's text for an audited or voided bill.
    int SaveBill(Bill &bill, const QList<Line> &lines);
    // The generated stock bills, the lines and the bill, together.
    void DeleteBill(int billId);
    // Copies the product into the line with its stock as the book quantity;
    // false when there is no such product.
    bool FillLine(Line &line, int productId);
    static void SetTrueAmount(Line &line, const QVariant &counted);
    // The employees a bill names (code and name kept by id).
    using Employee = TDM_Material::CodeName;
    QList<Employee> Employees();
    // What the find list of the stock-taking bills runs on.
    IQuerySource &QuerySource() { return m_material.QuerySource(); }
    // The list of every stock-taking bill the find window shows.
    static QString FindSql();

private:
    QDateTime now() const;
    bool flagOf(int billId, const char *column);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    TDM_Material &m_material;
    IStockOperator &m_op;
    int m_diffMode = 0;
};

} // namespace quellix
