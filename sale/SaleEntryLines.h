#pragma once

#include "sale/SaleLineAnswers.h"
#include "commission/SaleLineGains.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <QDate>
#include <QDomDocument>

#include <functional>
#include <map>
#include <optional>
#include <vector>
#include "core/tools/Hook.h"

namespace quellix {

class DbConnection;
class IItemArrange;
class MemTable;

// The lines of the bill on the cashier's screen with their serving employees,
// commission parameters and package contents, edited in memory and written
// in one go when the bill is saved. Lines not saved yet carry a negative
// temporary id that everything linked to them uses until the save gives them
// their real one. Totals are kept as running fixed-point sums so reading them
// never walks the lines. It shows nothing: the entry frame draws it.
class SaleEntryLines
{
public:
    using Money = std::optional<double>;

    // The settings the cashier reads for the frame, with their defaults.
    struct Options
    {
        bool newStyle = false;                       // EnableACNewStyle
        bool canDirectInputGainEmployee = false;
        bool autoFormEmployeeGainParam = true;
        bool emplOnlyOnceInText = true;              // IsEmplOnlyInItemGainEmplSet
        bool roleMemory = false;                     // SaleBill_CanSelectEmplRoleMem
        bool canShowGainParam = true;
        bool showOrgPrice = false;                   // SaleEntryShowOrgPrice
        bool itemCostCalcTurnover = false;           // IsItemCostCalcTurnover
        int turnoverBaseMoneyMode = 1;
        int costBaseMoneyMode = 1;
        int gainBaseMoneyMode = 1;
        QString calcItemGainType = QStringLiteral("0");
        bool showItemNote = false;
    };

    // What the cashier answers; a kind left out (none given) is skipped.
    struct Answers
    {
        ISaleLinePrices *prices = nullptr;
        ISaleLineChecks *checks = nullptr;
        ISaleLineCommission *commission = nullptr;
        ISaleLineContext *context = nullptr;
    };

    struct Item
    {
        int id = 0;
        int dataType = 0;           // 0 service, 1 product
        QString code, name, shortCode, barCode, cateName, spec, model, unitName, globalCode;
        int cateId = 0;
        int unit = 0;
        double outPrice = 0;
        Money gainRate;
        bool notSell = false;
        int operateCount = 0;
        bool isPackage = false;
        int globalKey = 0;
        int gainCalcModeId = 0;
        int packageLifeLimitDays = 0;
        QString packageLifeLimitDate;
    };

    // One operation of an item, or a default slot (item 0, negative id).
    struct Operation
    {
        int id = 0;
        int itemId = 0;
        int operateId = 0;
        int operateId2 = 0;
        int roleId = 0;
        QString code, name;
        Money rate;
        bool beforeCost = false;
    };

    struct Line
    {
        int id = 0;
        int tempId = 0;
        int billId = 0;
        int itemType = 1;
        int itemId = 0;
        QString itemCode, itemName, itemCate, spec, model, unitName, employeeName, note, packageName;
        int unit = 0;
        double amount = 1;
        double orgPrice = 0;
        double price = 0;
        double total = 0;
        double discount = 1;
        double discountTotal = 0;
        Money payMoney, payFundMoney;
        int arrangeId = 0;
        int payBandAccountId = 0;
        QString packageLifeLimitDate;
        bool dirty = false;
        // The serving employees differ from those of the line's open dispatch.
        bool arrangeDirty = false;
        int ref() const { return id != 0 ? id : tempId; }
    };

    // intGainType of an employee row: decGainValue is a percent / a fixed amount.
    static constexpr int GainPercent = 19;
    static constexpr int GainFixed = 20;

    struct EmployeeRow
    {
        int id = 0;
        int tempId = 0;
        int saleEntryId = 0;
        int saleBillId = 0;
        int employeeId = 0;
        QString employeeCode, employeeName, operateName;
        int roleId = 0;
        bool assigner = false;
        int itemOperate = 0;
        int itemOperate2 = 0;
        Money rate;
        bool beforeCost = false;
        int gainType = 0;   // 19 percent, 20 fixed, 0 none
        Money gainValue, costRate, costValue, turnoverRate, turnoverValue, turnoverMoney, itemGainRate, gainMoney;
        bool dirty = false;
        int ref() const { return id != 0 ? id : tempId; }
        // The commission as a percent or as a fixed amount; the other empty.
        Money gainRate() const { return gainType == GainPercent ? gainValue : std::nullopt; }
        Money gainFixed() const { return gainType == GainFixed ? gainValue : std::nullopt; }
    };

    // Kinds of package contents: an item, the card-money account, another account.
    static constexpr int InnerItemType = 1;
    static constexpr int InnerCardMoney = 2;
    static constexpr int InnerOtherAccount = 3;
    struct InnerItem
    {
        int id = 0;
        int saleEntryId = 0;
        int type = 1;
        int itemId = 0;
        double amount = 0;
        double money = 0;
        double fundMoney = 0;
        QString lifeLimitDate;
        bool dirty = false;
    };

    // The values the rules gave an employee row (red marks compare with them).
    struct RuleValues
    {
        Money gainRate, gainValue, costRate, costValue, turnoverRate, turnoverValue;
    };

    // One row of the slot grid of the current line.
    struct Slot
    {
        Operation operation;
        int employeeId = 0;
        bool assigner = false;
        Money gainRate, gainValue, costRate, costValue, turnoverRate, turnoverValue, turnoverMoney;
        int persRef = 0;
        RuleValues rule;
        bool hasRule = false;
    };

    // The value columns of a slot, in the grid's order.
    enum class SlotValue { GainRate, GainValue, CostRate, CostValue, TurnoverRate, TurnoverValue };

    struct BillEntry
    {
        QString text;
        int billId = 0;
    };

    SaleEntryLines(DbConnection &db, Options options);
    SaleEntryLines(const SaleEntryLines &) = delete;
    SaleEntryLines &operator=(const SaleEntryLines &) = delete;

    Answers &answers() { return m_answers; }
    // The owner's event when the totals changed (not while loading, saving
    // or repricing).
    Hook<void()> OnTotalsChanged{"SaleEntryLines::OnTotalsChanged"};
    const Options &options() const { return m_options; }
    void SetOptions(const Options &options) { m_options = options; }

    // ---- loading and saving ------------------------------------------------
    // Empties and reloads everything for a bill; 0 is a new bill without
    // lines. Slot names replace the three default slots when given.
    void LoadBill(int billId, const QStringList &slotNames = {}, bool keepItemData = false);
    // Writes lines, employee rows and package contents of the bill; the
    // caller holds the transaction and rolls back when this raises.
    void SaveEntries(int billId);
    bool IsLoaded() const { return m_loaded; }
    bool Modified() const { return m_modified; }
    int CurrentBillID() const { return m_billId; }

    // ---- kind and bill filter ----------------------------------------------------
    int ItemKind() const { return m_kind; }
    void SetItemKind(int kind);
    const QList<BillEntry> &BillEntries() const { return m_billEntries; }
    int ChosenBillEntry() const { return m_chosenEntry; }
    void ChooseBillEntry(int index);
    // Indexes into Lines() of the lines the grid shows, in order.
    std::vector<int> VisibleLines() const;
    const std::vector<Line> &Lines() const { return m_lines; }
    const Line &LineAt(int index) const { return m_lines.at(std::size_t(index)); }
    int IndexOfLine(int ref) const;

    // ---- editing lines ---------------------------------------------------------------
    // A new line of the chosen bill, posted empty; its index.
    int NewLine();
    void SetLineItem(int index, int itemId);
    void SetLineAmount(int index, double amount);
    void SetLinePrice(int index, double price);
    void SetLineDiscount(int index, double discount);
    void SetLineAfterDiscountMoney(int index, double money);
    void SetLineNote(int index, const QString &note);
    // With direct input on: the codes of the serving employees ("." between,
    // "+" after a designated one).
    void SetLineEmployeeText(int index, const QString &text);
    // Removes the line with its employees and package contents.
    void DeleteLine(int index);
    // A line without item is dropped here; the post checks run.
    void PostLine(int index);
    // Puts a line back as it was before an edit its post refused.
    void RestoreLine(int index, const Line &saved);
    // Appends a line with that item unless `editing` names a line still
    // without item, which then takes it; the index of the line.
    int AddItem(int itemId, int editing = -1);
    double LineBase(int index, int which) const;  // 0 turnover, 1 cost, 2 commission
    bool IsLineDiscountChanged(int index) const;
    bool IsLinePaid(int index) const;
    bool IsUnionLine(int index) const;

    // ---- bill-wide ------------------------------------------------------------------
    void SetBillDiscount(double factor);
    double BillDiscount() const { return m_billDiscount; }
    double GainMoneyRote = 1.0;

    // ---- totals ------------------------------------------------------------------
    double GetSaleTotal() const;
    double GetDiscountTotal() const;
    double GetAmountTotal() const;
    // The amount of the service lines alone (the uses a count card pays).
    double GetServiceAmountTotal() const;
    int GetTimePayLineCount() const;
    bool IsDiscountChanged() const;
    bool HasEntries() const { return !m_totals.empty(); }
    bool HasPackageInnerItems() const;
    double DefaultDiscountRate(int lineRef) const;

    // ---- hooks of the payment side -------------------------------------------------
    QStringList GetLinePayItems() const;
    int MapLineId(int ref) const;

    // ---- serving employees ------------------------------------------------------------
    std::vector<Slot> LineSlots(int index) const;
    void SetSlotEmployee(int index, int slot, int employeeId);
    void SetSlotAssigner(int index, int slot, bool designated);
    // Refuses a value out of range with the grid's message; an empty value
    // clears it.
    void SetSlotValue(int index, int slot, SlotValue column, const Money &value);
    // The same from the text typed in the cell (blank clears it); a text
    // that is no number is refused with the column's "...数值有误".
    void SetSlotValueText(int index, int slot, SlotValue column, const QString &text);
    void RefreshItemOperates();
    const std::vector<EmployeeRow> &EmployeeRows() const { return m_empRows; }
    std::vector<const EmployeeRow *> LineEmployees(int lineRef) const;
    const std::vector<InnerItem> &InnerItems() const { return m_innerItems; }
    // "n;base1;base2..." after computing the line's commission.
    QString CalcLineGain(int index);

    // ---- package contents --------------------------------------------------------------
    // A category of the chain's extra card accounts.
    struct ExtraAccountCate
    {
        int id = 0;
        QString code, name;
        int lifeLimitDays = 0;
        bool fundOnceOnly = false;
        int status = 0;
        QString lifeLimitDate;
    };
    // Reads the categories from the record-set XML the chain's server answers.
    static std::vector<ExtraAccountCate> ParseExtraAccountCates(const QDomDocument &doc);
    // The fields of the categories' record set.
    static void DefineExtraAccountCateFields(MemTable &table);
    void SetExtraAccountCates(const QDomDocument &doc);
    const QDomDocument &ExtraAccountCatesDocument() const { return m_extraCatesDoc; }
    const std::vector<ExtraAccountCate> &ExtraAccountCates() const { return m_extraCates; }
    // Indexes into InnerItems() of the contents of one line, in order.
    std::vector<int> LineInnerItems(int lineRef) const;
    QString InnerItemName(const InnerItem &inner) const;
    // Only a recharge of an extra account that is funded once carries a date.
    bool InnerItemCanLifeLimit(const InnerItem &inner) const;
    // The grid's texts: recharges have no amount, and only a row that may
    // carry a date shows one ("yy-MM-dd"); "---" otherwise.
    static QString InnerItemAmountText(const InnerItem &inner);
    QString InnerItemDateText(const InnerItem &inner) const;
    // Adds contents by hand (kind 1 item, 2 card money, 3 another account);
    // the index of the new row. Raises when the line cannot take it.
    int AddInnerItem(int lineIndex, int kind, int id);
    // Stores an edit of one row's amount, money and date; a refusal leaves
    // the row as it was.
    void SetInnerItem(int innerIndex, double amount, double money, const QString &lifeLimitDate);
    void DeleteInnerItem(int innerIndex);
    void SetLinePackageLifeLimitDate(int index, const QString &date);
    // The lines paid from the package card: applying the chosen items, the
    // payment side's list and its binding of lines to accounts.
    void ApplySpecifiedPay(QStringList &payList, bool takePrices);
    QStringList GetPackagePayLines() const;
    void SetLinePayBandAccounts(const QStringList &bindings);

    // ---- dispatch ------------------------------------------------------------------------
    void SetItemArrange(IItemArrange *arrange) { m_arrange = arrange; }
    IItemArrange *ItemArrange() const { return m_arrange; }
    // The bill number and hand tag a dispatch records; loading and saving a
    // bill take them from the bill.
    void SetArrangeTexts(const QString &billCode, const QString &handTag);
    const QString &ArrangeBillCode() const { return m_arrangeBillCode; }
    const QString &ArrangeHandTag() const { return m_arrangeHandTag; }
    // The line's work roles with their employees, one parameter string each.
    QStringList LineRoleList(int index) const;
    // Runs a command of the dispatch dialogs on a line: a parameter string
    // with Command "ItemArrange", "ArrangeComplete", "ArrangeCancel" or
    // "RePrintArrangeBill" and the flags of a dispatch.
    void HandleItemCommand(int index, const QString &command);
    // "×", "◇", "◆" or nothing for the line's dispatch column.
    QString ArrangeMark(int index) const;
    // What the dispatch dialog of a line opens with; raises for a line
    // without item.
    struct ArrangeState
    {
        int arrangeId = 0;
        int status = 0;
        bool changed = false;
        int dialogState() const { return arrangeId < 1 ? 0 : status + 1; }
    };
    ArrangeState LineArrangeState(int index);
    // Cancels the dispatch of a line about to be deleted.
    void CancelLineArrange(int index);

    // ---- lists ------------------------------------------------------------------------
    const std::vector<Item> &Items() const { return m_items; }
    const Item *FindItem(int itemId) const;
    // The sellable, not stopped items of a kind, packages included.
    std::vector<const Item *> SaleItems(int kind) const;
    // The item in use with that code, else that bar code; 0 when none.
    int FindItemByCode(const QString &text) const;
    struct Employee
    {
        int id = 0;
        QString code, name;
    };
    const std::vector<Employee> &Employees() const { return m_employees; }
    QString EmployeeName(int employeeId) const;

    // One detail row per employee row of every line with an item, for the
    // commission detail view; empty when the bill has no employee row.
    struct GainDetail
    {
        int index = 0;
        int index2 = 0;   // the line number on the line's first row, else 0
        QString itemName, unit, operateName, employeeName;
        Money price, orgPrice, money, amount, afterDiscountMoney, togeterGainRate, togeterGainFactor;
        Money rate, turnoverRate, turnoverMoney, gainBaseMoney, gainRate, gainValue, gainMoney, costRate, costValue;
        bool assigner = false;
        bool beforeCost = false;
    };
    std::vector<GainDetail> BillGainDetails(bool employeesEditable);

private:
    struct Sums
    {
        qint64 money = 0, discountMoney = 0, discountChanged = 0, amount = 0, timePay = 0;
    };
    struct Totals
    {
        int itemId = 0;
        double amount = 0;
        double money = 0;
        double discountMoney = 0;
        double discountRate = 1;
        double defaultDiscountRate = 1;
        bool timePayOnly = false;
        int arrangeId = 0;
        int payBandAccountId = 0;
        int gainCalcModeId = 0;
        Sums added;   // what this row put into the running sums
    };

    void loadItems();
    void loadOperations();
    void loadEmployees();
    void rebuildSlots(const QStringList &slotNames);
    void computeLineMoney(Line &line);
    void afterLinePost(int index);
    void updateTotals(const Line &line);
    void removeTotals(int ref);
    // Takes the row's old part out of the running sums and puts its new one in.
    void resum(Totals &t);
    void unsum(const Totals &t);
    void setDefaultDiscount(int lineRef, double rate);
    bool discountChanged(const Totals &t) const;
    void notifyTotals();
    double askDiscount(int itemId, bool &canDiscount);
    std::vector<const Operation *> slotOperations(int itemId) const;
    EmployeeRow *findRow(int lineRef, const Operation &op);
    const EmployeeRow *findRow(int lineRef, const Operation &op) const;
    void applySlot(int index, const Operation &op, int employeeId, bool designated, bool ruleValues,
                   const Slot *gridValues);
    double turnoverMoney(const Line &line, const EmployeeRow &row) const;
    bool costCounts(const Line &line) const;
    void recomputeTurnover(const Line &line);
    void deleteEmployeeRow(std::size_t i);
    void rebuildEmployeeText(int index);
    void applyTypedCodes(int index);
    void numberDefaultRows();
    void rememberRole(const QString &name, int employeeId, bool designated);
    int lineModeId(const Line &line) const;
    bool itemHasOperations(int itemId) const;
    void fillInnerItems(Line &line, int itemId);
    void loadExtraAccountCates();
    QString daysAfterToday(int days) const;
    void checkArrangeChanged(int index);
    void readArrangeTexts(int billId);
    const Operation *matchOperation(int itemId, const EmployeeRow &row) const;

    DbConnection &m_db;
    Options m_options;
    Answers m_answers;
    std::vector<Item> m_items;
    QHash<int, int> m_itemIndex;
    std::vector<Operation> m_operations;   // the item operations and the default slots
    std::vector<Employee> m_employees;
    struct CalcMode
    {
        int turnoverBase = 1, costBase = 1, gainBase = 1;
        bool turnoverHasItemCost = false;
    };
    QHash<int, CalcMode> m_modes;

    std::vector<Line> m_lines;
    std::vector<int> m_deletedLines;
    std::vector<EmployeeRow> m_empRows;
    std::vector<int> m_deletedEmpRows;
    std::vector<InnerItem> m_innerItems;
    std::vector<int> m_deletedInner;
    std::map<int, Totals> m_totals;
    std::map<int, RuleValues> m_rules;
    Sums m_sums;
    struct RoleMemory
    {
        int employeeId = 0;
        bool designated = false;
    };
    QHash<QString, RoleMemory> m_roleMemory;

    QList<BillEntry> m_billEntries;
    int m_chosenEntry = 0;
    int m_billId = 0;
    int m_kind = 1;
    double m_billDiscount = 1.0;
    int m_nextTempLine = -1;
    int m_nextTempRow = -1;
    bool m_loaded = false;
    bool m_modified = false;
    bool m_saving = false;
    bool m_repricing = false;
    bool m_keepBinding = false;
    std::vector<ExtraAccountCate> m_extraCates;
    QDomDocument m_extraCatesDoc;
    bool m_catesLoaded = false;
    IItemArrange *m_arrange = nullptr;
    QString m_arrangeBillCode, m_arrangeHandTag;
};

} // namespace quellix
