#pragma once

#include "core/common/IStockClearing.h"
#include "core/sys/ProfileSetting.h"
#include "items/IProductStock.h"
#include "sale/ISaleStock.h"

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
    // What the module takes from the rest of the program.
    struct Context
    {
        std::function<QDateTime()> Now;          // the business clock
        std::function<int()> UserID;
        std::function<QString()> UserName;
        std::function<QString()> ShopName;
        // The code rule: the next code of `kind` after what `maxCodeSql` answers.
        std::function<QString(const QString &maxCodeSql, const QString &kind)> MakeNewCode;
        // The product's new stock goes to the server (setting 408).
        std::function<void(int productId)> QueueProductShopStock;
        // The background recalculation of one day's figures (kind, date).
        std::function<void(int kind, const QDate &date)> QueueBackCalc;
        // The day's stock movement rows of an audited bill (a worker of the
        // daily movement summary); nothing while none is given.
        std::function<void(int billId)> RefreshDayMovementOfBill;
        // The wait window around the rebuild and the one-time conversion.
        std::function<void(const QString &text)> WaitShow;
        std::function<void()> WaitClose;
        // What the one-time conversion is doing while the wait window is up:
        // the step, and how far it is (done of total; a total of 0 is a step
        // that cannot count its work).
        std::function<void(const QString &step, int done, int total)> Progress;
    };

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

    TDM_Material(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, Context context);
    ~TDM_Material() override;
    TDM_Material(const TDM_Material &) = delete;
    TDM_Material &operator=(const TDM_Material &) = delete;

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

    // ---- bookings for stock taking ------------------------------------------------
    void BookTakeStock(int takeStockId, bool audit);
    void AuditTakeStockBills(int takeStockId);
    void DeleteTakeStockBills(int takeStockId);

    // ---- rebuild, conversion and clear-down ---------------------------------------
    // Rebuilds one product's batches and links from its bills in one
    // transaction; a failure rolls back and raises.
    void RebuildProductStock(int productId) override;
    void UpgradeStockData();
    Balance GetProductBalance(int productId, const QDateTime &cut) override;
    void SetProductOpeningBalance(int productId, const Balance &balance, const QDateTime &cut) override;
    void SetBillAccountStart(const QString &billCode, const QDateTime &cut) override;
    void ClearBillsBefore(const QDateTime &cut) override;

    // ---- list queries and counts -------------------------------------------------------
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
    void auditBooked(int billId, int &billType, QDateTime &billDate, QList<int> &products);
    void revokeBooked(int billId, int &billType, QDateTime &billDate, QList<int> &products);
    QList<int> billProducts(int billId);
    QList<int> billLines(int billId);
    void returnOutEntry(int outLineId);
    void reopenInEntry(int inLineId);
    void raiseOutEntryShortage(int outLineId, double amount);
    bool createSaleOutBill(const QHash<QString, QVariant> &line);
    int buildTakeStockBill(int takeStockId, int billType, bool audit);
    void rebuildBooked(int productId);
    void convertAllStock();
    void waitShow();
    void waitClose();
    void progress(const QString &step, int done, int total);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    Context m_ctx;
    int m_costMode = 0;
    // The statements of each first-in first-out step, prepared once.
    std::unique_ptr<DaoStatement> m_openBatches;
    std::unique_ptr<DaoStatement> m_setLineStock;
    std::unique_ptr<DaoStatement> m_appendLink;
};

} // namespace quellix
