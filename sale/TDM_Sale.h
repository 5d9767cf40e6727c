#pragma once

#include "core/common/ISaleClearing.h"
#include "core/data/MemTable.h"
#include "core/data/TDBTableEx.h"
#include "core/sys/BusinessDayRule.h"
#include "core/sys/DbQuerySource.h"
#include "sale/ISaleHost.h"
#include "core/sys/ProfileSetting.h"
#include "sale/SaleEntryLines.h"
#include "sale/SaleItemPickList.h"
#include "commission/CommissionCalc.h"
#include "commission/ILineGainSettings.h"
#include "commission/SaleLineGains.h"
#include "sale/SaleOldEntryLines.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace quellix {

class BillMultiPay;
class BillRevokeHistory;
class DbConnection;
class DbLock;
class PickList;
class RotateCardsStore;
class SaleBillList;
class SaleUnionBills;
class ISaleStock;
class TDM_Model_BasicData_SystemProfile;
class Tdm_DAO;
class ISaleUploadQueue;

// The cashier's data layer: the bill on screen, the cashier's cached
// settings, the bill operations (new, save, delete, settle, void, merge,
// upload queueing), bill and additional numbering, navigation and the line
// commission arithmetic. One instance lives for the whole run; it shows
// nothing itself, its failures are exceptions the cashier's forms show.
class IBackCalcQueue;

class TDM_Sale : public ISaleClearing, private ILineGainSettings
{
public:
    // The cashier's edit state of the bill on screen.
    enum EditState { Idle = 0, Opened = 1, Edited = 2, Saved = 3 };

    TDM_Sale(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile, DbLock &lock, Tdm_DAO &dao,
             ISaleStock &stock, ISaleUploadQueue &upload, ISaleHost &host);
    ~TDM_Sale() override;
    TDM_Sale(const TDM_Sale &) = delete;
    TDM_Sale &operator=(const TDM_Sale &) = delete;

    // ---- settings ---------------------------------------------------------
    // Loads every cached row, hands the business-day rule on and purges old
    // uploaded rows.
    void LoadSettings();
    bool GetFlag(const ProfileSetting &s) const;
    int GetNumber(const ProfileSetting &s) const;
    double GetReal(const ProfileSetting &s) const;
    QString GetText(const ProfileSetting &s) const;
    void SetFlag(const ProfileSetting &s, bool on);
    void SetNumber(const ProfileSetting &s, int value);
    void SetReal(const ProfileSetting &s, double value);
    void SetText(const ProfileSetting &s, const QString &text);
    // Discounts outside (0, 1] read and store as 1.
    double GetWomanDiscount() const;
    double GetManDiscount() const;
    void SetWomanDiscount(double value);
    void SetManDiscount(double value);
    // The points rate: N points are M yuan; a side not above 0 stores as 1.
    double GetCentExchangeIntegral() const;
    double GetCentExchangeMoney() const;
    void SetCentExchangeIntegral(double value);
    void SetCentExchangeMoney(double value);
    QTime GetWorkdayBeginTime() const;
    void SetWorkdayBeginTime(const QTime &time);
    int GetBillDateCalcMode() const;
    void SetBillDateCalcMode(int mode);
    BusinessDayRule GetBusinessDayRule() const;
    // Rows read at each use.
    bool GetIsAutoCalcAddCode() const;
    int GetSaleBillFirstFocus() const;
    QString GetCashSMSContent() const;
    QString GetCardSMSContent() const;
    // The card template lives in the second value of row 207.
    void SaveSMSContent(const QString &text);
    struct ItemInputOptions
    {
        bool autoAppendItem = false;
        bool amountAtTimeChange = true;
        bool gainEmployeeAtTimeSet = true;
        int defaultInputMode = 1;
        bool newItemSameLastItem = false;
        bool priceAtTimeChange = false;
        bool discountAtTimeChange = false;
        bool afterDiscountMoneyAtTimeChange = false;
        bool noteAtTimeChange = false;
        bool barCodeEnterTail = false;
    };
    void SaveItemInputOptions(const ItemInputOptions &options);
    // The options as loaded at start-up and kept by the saver.
    ItemInputOptions GetItemInputOptions() const;

    // The new style's header totals are the lines' (handed in with a save);
    // the old style's lines keep the header's totals themselves.
    bool NewStyle = true;
    // The guest kinds as the bill's pick list shows them, kind 1 first.
    static QStringList BuyerTypeCaptions();

    // The bill list's switch to show and search hand tags, one for the
    // whole system.
    bool GetFindBillByRotateCards() const;
    void SetFindBillByRotateCards(bool on);

    // ---- the bill on screen -------------------------------------------------
    MemTable &ADOQ_Bill() { return m_bill; }
    // The bill on screen takes the settled mark, time and cashier stored
    // for it; nothing when another bill is shown.
    void ShowBillSettled(int billId);
    int GetEditState() const { return m_editState; }
    void SetEditState(int state) { m_editState = state; }
    // Reopens the bill empty with one new row (a new GUID, this station).
    bool NewBill();
    // Loads a saved bill; false when there is none with that id.
    bool LoadBill(int billId);
    int CurrentBillID() const;
    // The bill row as it was last loaded, saved or shown is kept; whatever
    // changed in it since (a remark typed, a customer chosen) is a change the
    // cashier keeps or drops, whichever field it was.
    void KeepBillRowAsStored();
    bool BillRowChanged() const;

    // What the cashier hands in when it saves: the bound card and, in the
    // new style, the lines' totals; lines written with the header (the old
    // style's) are written through `saveEntries` inside the same transaction.
    struct SaveInput
    {
        int cardId = 0;
        int cardTypeId = 0;
        int cardBandCate = 0;
        double saleTotal = 0;
        double discountTotal = 0;
        std::function<void(int billId)> saveEntries;
    };
    // Writes the header (and the lines through the input's writer) in one
    // transaction; a new bill takes its number there. Raises on failure.
    bool SaveBill(const SaveInput &input);
    // Deletes the open bill on screen with its lines, their employees and
    // package contents, and releases its merged children.
    bool DeleteBill();
    void ReleaseUnionChildren(int billId);
    bool ClearEntryEmployees(int lineId);

    // ---- state checks --------------------------------------------------------
    bool IsBillAccounted(int billId);
    bool IsBillBackOut(int billId);
    bool IsBillAudited(int billId);
    int GetParentBill(int billId, QString &parentCode);
    QString GetBillGUID(int billId);
    int FindBillByCode(const QString &billCode);

    // ---- settle, upload, void -------------------------------------------------
    // Marks the bill and its merged children settled in one transaction;
    // false, with nothing marked, when any of them cannot be or the bill was
    // settled already (by another workstation among them).
    bool AccountBill(int billId);
    void QueueBillUpload(int billId, int uploadMode, const QDate &fillDate);
    bool AccountUnionBills(int billId);
    // Raises "产品作废失败！" when its stock bills cannot be voided.
    bool BackOutBill(int billId, int uploadMode);
    void BackOutUnionChildren(int billId);
    // The bill's recalculations: item turnover always, employee turnover with
    // serving employees (or mode 3), card history when paid by card.
    void QueueBillRecalc(int billId, int mode);
    // The recalculation queue that decides a bill's recalculations itself;
    // set by start-up.
    void SetBackCalc(IBackCalcQueue *queue) { m_backCalc = queue; }

    // ---- card password stamp ----------------------------------------------------
    bool IsCardPwdChecked(int cardId);
    void StampCardPwdCheck(int cardId);
    void ClearCardPwdCheck();

    // ---- numbering -----------------------------------------------------------------
    QString GetMaxBillCodeSQL();
    // The next bill number (raises when the rule's digits run out).
    QString NextBillCode();
    // The next additional number for a bill of `billDate`; `firstOfDay`
    // receives the operator's notice when the numbering restarts.
    QString NextAddCode(const QDate &billDate, QString *firstOfDay = nullptr);
    bool IsAddCodeFree(int billId, const QString &code);
    // With duplicate numbers refused (row 221), raises "附加号无效,附加号重复了!"
    // for a number another valid bill carries.
    void ValidateAddCode(int billId, const QString &code);
    bool CheckBillDate(QString &message, const QDate &date);
    // Gives the open bills new numbers after the highest kept one; settled,
    // voided and uploaded bills keep theirs. Only the built-in user 1.
    void RenumberBills();
    void SetBillNumberingBase(DbConnection &db, const QString &billCode, const QString &addCode,
                              const QDateTime &time) override;
    bool GetBillNumberingBase(QString &billCode, QString &addCode, QDateTime &time);
    QString GetLastAddCode() override;

    // ---- helpers ---------------------------------------------------------------------
    void GetBusinessDayRange(QDateTime &start, QDateTime &end, const QDate &date) const;
    bool GetEntriesDiscountTotal(bool withChildren, int billId, double &total);
    int GetBillCardID(int billId);
    int FirstBill();
    int PriorBill(int billId);
    int NextBill(int billId);
    int LastBill();

    // ---- line commission -------------------------------------------------------------
    // The program's commission calculator: it prices a line by the item's
    // mode or by this module's settings. Start-up hands it to every other
    // user of commission.
    ICommissionCalc &Commission() { return m_commission; }
    // Commission and base of every employee of one line; all 0 when nothing
    // is to be computed (the calculator's answer).
    std::vector<SaleLineGains::Gain> CalcLineGains(int modeId, const SaleLineGains::Line &line,
                                                   const std::vector<SaleLineGains::Employee> &employees);
    std::vector<double> CalcTurnoverShares(int modeId, const SaleLineGains::Line &line,
                                           const std::vector<SaleLineGains::TurnoverEmployee> &employees);

    // ---- the money of a commission split (the card screens' split frame) -------------
    // One split: its calculation mode (0 or less: the settings), money before
    // discount, discount, the two further amounts of bases 3 and 4, quantity,
    // the share of the pool (1: all of it) and the commission coefficient.
    struct GainSplit
    {
        int modeId = 0;
        double beforeDiscount = 0;
        double discount = 0;
        double amount = 0;
        double amount2 = 0;
        double quantity = 1;
        double factor = 1;
        double coefficient = 1;
    };
    // One commission per row, in row order (a missing entry counts as 0);
    // `bases` receives the base each was computed on.
    QList<double> CalcGainMoney(const GainSplit &split, const QList<double> &operateRates, const QList<double> &gainRates,
                                const QList<double> &gainValues, const QList<double> &costRates,
                                const QList<double> &costValues, const QList<double> &turnoverMoney,
                                const QList<bool> &beforeCostGain, QList<double> *bases = nullptr);
    // One performance amount per row, in row order.
    QList<double> CalcTurnoverMoney(const GainSplit &split, const QList<double> &costRates,
                                    const QList<double> &costValues, const QList<double> &turnoverRates,
                                    const QList<double> &turnoverValues);

    // ---- the old-style cashier's line employees --------------------------------------
    // Makes the line's employee rows match the codes typed in its employee
    // text ("." or ";" between codes); codes of no employee change nothing.
    void SyncEntryEmployees(int billId, int lineId, const QString &codes);
    int InsertEntryEmployee(int billId, int lineId, int employeeId, const QString &code, const QString &name);
    // Computes and stores the commission of every employee row of the line
    // by the employee rules and answers their names joined with ";".
    QString CalcEntryGainOld(int lineId);
    // The serving employees of one line, edited in memory by the line
    // employee dialog: choosing an employee fills the row's bill, line, code
    // and name when it is posted.
    MemTable &ADOQ_SaleEmp() { return m_saleEmp; }
    void OpenEntryEmployees(int lineId);
    // Writes the pending rows (rows without employee are dropped) and puts
    // the employees' names, joined with ";", into the line. Raises on a
    // database error, with nothing written.
    void PostEntryEmployees(int kind);

    // True unless the stock check refuses the quantity of the product.
    bool HasEnoughStock(int productId, double quantity);

    // ---- what the cashier's windows read and keep -----------------------------
    // The lines of the bill in the new style, and in the old style's two grids.
    std::unique_ptr<SaleEntryLines> MakeEntryLines(const SaleEntryLines::Options &options);
    std::unique_ptr<SaleOldEntryLines> MakeOldEntryLines(SaleOldEntryLines::Card &card);
    // The short-code list of the typing picker and the item search.
    void LoadItemPickList(SaleItemPickList &list);
    std::vector<SaleItemPickList::Row> SearchItems(const QString &key, bool product);
    // Employees who may serve a line: id and "code-name", by code.
    void GetServingEmployees(PickList &list);
    // The employee names stored with a bill line.
    QString GetLineEmployeeNames(int lineId);
    // The payment, bill list and merged bills of the cashier window.
    std::unique_ptr<BillMultiPay> MakeBillPayment();
    std::unique_ptr<SaleBillList> MakeBillList();
    // The cashier's bill finder: its rows come from this module's connection;
    // its statement reads the named columns of every bill.
    IQuerySource &QuerySource() { return m_querySource; }
    static QString BillFinderSql(const QStringList &columns);
    // The empty bills the merge makes take the calendar day of now.
    std::unique_ptr<SaleUnionBills> MakeUnionBills();
    bool BillCodeExists(const QString &code);
    // Runs the work in one transaction: all of it is kept, or none.
    void RunInTransaction(const std::function<void()> &work);
    // An item's code and name, as a refusal names it.
    QString GetItemCodeName(int itemId);
    // Hand tags and work roles; the voided bills.
    RotateCardsStore &RotateCards();
    BillRevokeHistory &RevokeHistory();

private:
    // The settings a line of an item without a calculation mode is priced by.
    SaleLineGains::Params ShopGainParams() override;
    SaleLineGains::TurnoverParams ShopTurnoverParams() override;

    QVariant cached(const ProfileSetting &s) const;
    void queueDayRecalc(const QDate &date);
    void defineBillFields();
    void writeBill(bool isNew);
    bool markSettled(int billId);

    DbConnection &m_db;
    TDM_Model_BasicData_SystemProfile &m_profile;
    DbLock &m_lock;
    Tdm_DAO &m_dao;
    ISaleStock &m_stock;
    ISaleUploadQueue &m_upload;
    ISaleHost &m_ctx;
    CommissionCalc m_commission;
    DbQuerySource m_querySource{m_db};
    const BusinessDayRule m_calendarDay;
    MemTable m_bill;
    // The bill row's values when it was last kept (empty: nothing kept).
    QVariantList m_storedBill;
    MemTable m_saleEmp;
    QList<int> m_saleEmpDeleted;
    int m_saleEmpLine = 0;
    TDBTableEx m_navigator;
    QHash<int, QVariant> m_settings;
    int m_editState = Idle;
    std::unique_ptr<RotateCardsStore> m_rotateCards;
    std::unique_ptr<BillRevokeHistory> m_revokeHistory;
    IBackCalcQueue *m_backCalc = nullptr;
};

} // namespace quellix
