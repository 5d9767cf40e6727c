#pragma once

#include "core/common/IStockClearing.h"
#include "core/sys/DbQuerySource.h"
#include "core/sys/ProfileSetting.h"
#include "items/IProductStock.h"
#include "sale/ISaleStock.h"
#include "stock/IStockFollowUps.h"
#include "stock/IStockOperator.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace quellix {

class DaoStatement;
class DbConnection;
class MemTable;
struct MemField;
class TDM_Material_InOut_Category_Day;
class TDM_Model_BasicData_SystemProfile;

// The stock data module: stock bills booked over first-in first-out
// batches, the stock settings, bill numbering and accounting months, the
// bookings made for the cashier and for stock taking, the rebuild and
// clear-down tools and the stock list queries. One instance lives for the
// whole run on the main connection; it shows nothing itself, its failures
// are exceptions the forms show.
class TDM_Material : public ISaleStock, public IProductStock, public IStockClearing
{
public:
    // Bill types (TMaterialBillType).
    enum BillType {
        BuyIn = 1, SaleOut = 2, TakeStockIn = 3, TakeStockOut = 4, CustomerBackIn = 5,
        SupplierBackOut = 6, UseOut = 7, AllotIn = 8, AllotOut = 9
    };

    // One product of a bill's stock check (TMaterialBillEntry).
    struct StockLine
    {
        int productId = 0;
        double quantity = 0;     // base units
        QString code;
        QString name;
    };

    // `followUps` and `screen` are optional: without them nothing is queued
    // and nothing shown (a test's module).
    TDM_Material(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, IStockOperator &op,
                 IStockFollowUps *followUps = nullptr, IStockWaitScreen *screen = nullptr);
    ~TDM_Material() override;
    TDM_Material(const TDM_Material &) = delete;
    TDM_Material &operator=(const TDM_Material &) = delete;

    // The connection and the settings rows the bill documents of this module
    // work on.
    DbConnection &Connection() const { return m_db; }
    TDM_Model_BasicData_SystemProfile &Profile() const { return m_profile; }

    // The business clock and the operator, as the stock forms' data sides use them.
    QDateTime BusinessNow() const { return now(); }
    int OperatorID() const { return userId(); }
    QString OperatorName() const { return userName(); }

    // ---- settings ------------------------------------------------------------
    // Reads the rows after the database is open. Getters read the row at
    // each use, since the settings form writes the rows directly.
    void LoadSettings();
    bool GetFlag(const ProfileSetting &s) const;
    int GetNumber(const ProfileSetting &s) const;
    QString GetText(const ProfileSetting &s) const;
    // Write the row (appended when missing).
    void SetFlag(const ProfileSetting &s, bool on);
    void SetNumber(const ProfileSetting &s, int value);
    void SetText(const ProfileSetting &s, const QString &text);
    bool GetIsMaterialOutOfZero() const;
    void SetIsMaterialOutOfZero(bool on);
    QString GetAmtAlertSMSTel() const;
    void SetAmtAlertSMSTel(const QString &tel);
    bool GetIsUpdateProductStock() const;
    void SetIsUpdateProductStock(bool on);
    QString GetBillDefaultRemark() const;
    void SetBillDefaultRemark(const QString &remark);
    void SetMaterialBillDateIsReadOnly(bool on);
    void SetCanAllotConfirmChangePrice(bool on);
    void SetAfterAllotCompletedPrint(bool on);
    void SetClearShopAllotPriceAfterAPC(bool on);

    // ---- numbering and accounting months ---------------------------------------
    // The statement that yields the largest code numbering goes on from.
    QString GetCodeSourceSql();
    QString GetNewBillCode();
    // False (and an invalid time, empty code) when no clearing left a start.
    bool GetBillAccountStart(QDateTime &beginTime, QString &beginCode);
    bool IsThisAccountMonthSet();
    // Creates the missing months and marks the current one; always true.
    bool EnsureAccountMonths();
    void AddAccountMonths(int year, int lastPeriod);

    // ---- bills and first-in first-out booking ------------------------------------
    // Books the bill in one transaction; raises "%0:s%1:s 库存量不足" for a
    // short product before anything is written.
    bool AuditBill(int billId);
    // Undoes the booking in one transaction; false for a missing or voided bill.
    bool RevokeBill(int billId);
    bool IsBillAudited(int billId);
    bool IsBillRevoked(int billId);
    bool HasEnoughStock(int billType, int productId, double quantity) override;
    // The bill's lines grouped by product in first-seen order; raises for the
    // first short product.
    void CheckBillStock(const QList<StockLine> &lines, int billType);
    void CheckBillStock(MemTable &lines, const QString &idField, const QString &amountField,
                        const QString &nameField, const QString &codeField, int billType);
    void BookInBill(int billId);
    void BookOutBill(int billId);
    bool ConsumeFIFO(int productId, int outLineId, double quantity);
    bool ConsumeLink(int productId, int outLineId, double newStock, double quantity, int inLineId);
    void SettleShortages(int productId, int inLineId, double available);
    void UnbookOutBill(int billId);
    void UnbookInBill(int billId);
    double CalcFIFOCost(int productId, int lastLineId, const QDateTime &end, double &stock, double &stockMoney);
    void CalcProductTotals(int productId, int costMode, const QDateTime &end, double &money, double &costPrice,
                           double &quantity);
    int UpdateProductTotals(int productId, double money, double costPrice, double quantity);
    void RecalcProducts(const QList<int> &productIds);
    static int GetBillTypeSign(int billType);
    static bool IsInType(int billType);
    static bool IsOutType(int billType);
    QString GetBillTitle(int billType);
    // The printed name of a type ("(采购入库单)"); empty outside 1-9.
    static QString BillTypeName(int billType);

    // ---- bookings for the cashier -----------------------------------------------
    // Books the product lines of a settled bill and of its merged children in
    // one transaction; raises the stock check's text or "结算失败,出库未完成!".
    bool BookSaleBill(int billId, const QString &billGuid) override;
    void RevokeSaleOutBills(const QString &saleGuid, const QString &saleCode);
    bool RevokeBillsByOPKey(const QString &billCode) override;

    // ---- bookings for transfers ---------------------------------------------------
    // The columns of the product set the transfer dialogs hand over, with
    // their captions.
    static QList<MemField> AllotProductSetFields();
    // `products` rows: intItemID, decAmount, decMoney, decPrice, vhrProductName,
    // vhrProductCateName, vhrUnit, decUnitChangeRate. The bill and its lines
    // are written together; 0 when nothing was written.
    int CreateAllotInBill(const QString &code, const QString &annex, MemTable &products, const QString &remark = QString());
    int CreateAllotOutBill(const QString &code, const QString &annex, MemTable &products, const QString &remark = QString());
    // Writes and audits the bill in one transaction; false when nothing was booked.
    bool BookAllotIn(const QString &code, const QString &annex, MemTable &products);
    bool BookAllotInEx(const QString &code, const QString &annex, bool print, MemTable &products, const QString &remark);
    bool BookAllotOutEx(const QString &code, const QString &annex, bool print, MemTable &products, const QString &remark);
    // Voids the valid bills of the type with that code, newest first, in one
    // transaction; false when there is none or one cannot be voided.
    bool RevokeAllotIn(const QString &code, const QString &message);
    bool RevokeAllotInEx(const QString &code, const QString &message);
    // One valid allot-in bill, by its id; false for any other bill.
    bool RevokeAllotInBill(int billId);
    bool RevokeAllotOut(const QString &code, const QString &message);
    void FindBillsByOPKey(int billType, const QString &code, QList<int> &bills);

    // ---- bookings for stock taking ------------------------------------------------
    void BookTakeStock(int takeStockId, bool audit);
    void AuditTakeStockBills(int takeStockId);
    void DeleteTakeStockBills(int takeStockId);

    // ---- daily movement summary ------------------------------------------------------
    // The module that keeps the rows; start-up hands it over.
    void SetDayMovement(TDM_Material_InOut_Category_Day *module) { m_dayMovement = module; }
    // The background worker of the refresh after an audit; none: at once.
    void SetDayWorker(IStockDayWorker *worker) { m_dayWorker = worker; }
    // The rows of the bill's day and products: at once on this connection,
    // else on the background worker.
    void RefreshDayMovementOfBill(int billId, bool now);
    // "decAmount=..,decTotal=..,decCost=..,decProfit=.." of the valid sale-out
    // lines of the product dated from `from` to `to`.
    QString GetMaterialDayMovement(int productId, const QDate &from, const QDate &to);
    // Product, first day, the day after the last day.
    static QString BuildDayTypeSql();
    static QString BuildSaleOutCostSql();

    // ---- prices the bill form proposes ------------------------------------------------
    // The newest valid purchase's price per base unit; 0 when none.
    double GetLastBuyInPrice(int productId);
    double GetProductCostPrice(int productId);
    // The product's cost, or its percentage of the retail price.
    double GetProductCost(int productId);

    // ---- the stock bill's print values ------------------------------------------------
    void OpenBillPrint(int billId);
    // "单位名称", "数量合计", "金额合计", "大写金额合计", "联系电话".
    void FillBillPrintField(const QString &name, QVariant &value);
    void CloseBillPrint();

    // ---- rebuild, conversion and clear-down ---------------------------------------
    // Rebuilds one product's batches and links from its bills in one
    // transaction; a failure rolls back and raises.
    void RebuildProductStock(int productId) override;
    void UpgradeStockData();
    Balance GetProductBalance(int productId, const QDateTime &cut) override;
    void SetProductOpeningBalance(DbConnection &db, int productId, const Balance &balance, const QDateTime &cut) override;
    void SetBillAccountStart(DbConnection &db, const QString &billCode, const QDateTime &cut) override;
    void ClearBillsBefore(DbConnection &db, const QDateTime &cut) override;

    // ---- list queries and counts -------------------------------------------------------
    // What the stock lists and their find dialogs run on.
    IQuerySource &QuerySource() { return m_querySource; }
    // A counter-party or employee a bill can name.
    struct CodeName
    {
        int id = 0;
        QString code, name;
    };
    // The suppliers in use, by their order and code.
    QList<CodeName> Suppliers();
    // The employees who are neither deleted nor gone, by code.
    QList<CodeName> Employees();
    // The bill types as the summaries offer them (id, caption), by code.
    QList<QPair<int, QString>> ManageTypes();
    static QString BillFindSql();
    static QString EntryFindSql();
    static QString TotalFindSql();
    static QString ProductWarningFindSql();
    // The products below their alert limit, on the caller's connection (the
    // reminder worker has its own); 0 on any error.
    static int CountBelowAlert(DbConnection &db);
    int CountBelowAlert();
    void LoadProductWarnings(MemTable &products);
    // Sets "decAmount" and "decTotal" of `params` to the sums of the valid
    // lines of that type dated from `from` to `to` (empty when none).
    void GetBillTypeTotals(int billType, QString &params, const QDate &from, const QDate &to);

private:
    QVariant cached(const ProfileSetting &s) const;
    QDateTime now() const;
    int userId() const;
    QString userName() const;
    // What the booking steps read of a bill's header row.
    struct BillHead
    {
        bool found = false;
        int type = 0;
        QDateTime date;
        bool audited = false;
        bool voided = false;
    };
    BillHead readBillHead(int billId);
    // Runs an audit or void step in one transaction, then queues the day's
    // summary and, for a customer return, the recalculation of its day.
    void bookInTransaction(int billId, void (TDM_Material::*step)(int, BillHead &, QList<int> &));
    void auditBooked(int billId, BillHead &head, QList<int> &products);
    void revokeBooked(int billId, BillHead &head, QList<int> &products);
    QList<int> billProducts(int billId);
    QList<int> billLines(int billId);
    void returnOutEntry(int outLineId);
    void reopenInEntry(int inLineId);
    void raiseOutEntryShortage(int outLineId, double amount);
    bool createSaleOutBill(const QHash<QString, QVariant> &line);
    int createAllotBill(int billType, const QString &code, const QString &annex, MemTable &products, const QString &remark);
    bool bookAllot(int billType, const QString &code, const QString &annex, MemTable &products, const QString &remark);
    bool revokeAllot(int billType, const QString &code, const QString &message);
    // Audits and voids queue their day's refresh here; it runs once the
    // outermost transaction of this connection is over.
    void queueDayRefresh(int billId);
    void flushDayRefresh();
    int buildTakeStockBill(int takeStockId, int billType, bool audit);
    void rebuildBooked(int productId);
    void convertAllStock();
    void waitShow();
    void waitClose();
    void progress(const QString &step, int done, int total);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    DbQuerySource m_querySource{m_db};
    IStockOperator &m_op;
    IStockFollowUps *m_followUps;
    IStockWaitScreen *m_screen;
    IStockDayWorker *m_dayWorker = nullptr;
    int m_costMode = 0;
    TDM_Material_InOut_Category_Day *m_dayMovement = nullptr;
    QList<int> m_pendingDayRefresh;
    int m_printBillId = 0;
    // The statements of each first-in first-out step, prepared once.
    std::unique_ptr<DaoStatement> m_openBatches;
    std::unique_ptr<DaoStatement> m_setLineStock;
    std::unique_ptr<DaoStatement> m_appendLink;
};

} // namespace quellix
