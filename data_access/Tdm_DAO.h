#pragma once

#include "DaoStatement.h"
#include "IDaoCommon.h"
#include "IUploadQueue.h"
#include "core/data/MemTable.h"
#include "PickList.h"
#include "TEnrollData.h"

#include <QDate>
#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QStringList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quellix {

class DbConnection;

// The shared data access object: the look-ups and small writes that many
// modules make on the common tables (key maps, item prices and calculation
// modes, base-data pick lists, pay-mode lists, hand tags, made cards). It keeps
// no business state; every call reads the database anew. Its statements are
// prepared once and reused, because the cashier calls the look-ups for every
// bill line. GUI thread only; workers use SetParam on statements of their own.
class Tdm_DAO
{
public:
    // `connection` is the main connection; `common` the common services
    // module; `uploads` the queue the rows written here are handed to.
    Tdm_DAO(DbConnection &connection, IDaoCommon &common, IUploadQueue &uploads);
    ~Tdm_DAO();
    Tdm_DAO(const Tdm_DAO &) = delete;
    Tdm_DAO &operator=(const Tdm_DAO &) = delete;

    // ---- frame -----------------------------------------------------------
    // Moves every statement and the own transaction to `connection`.
    void SetConnection(DbConnection &connection);
    DbConnection &Connection() const { return *m_db; }
    void SetCommon(IDaoCommon &common) { m_common = &common; }
    IDaoCommon &Common() const { return *m_common; }

    // Sets "@" + name of a fixed statement; a name the statement lacks raises.
    static void SetParam(DaoStatement &params, const QString &name, const QVariant &value);

    // The data module's transaction bracket. Inside a transaction the caller
    // already holds it is a savepoint: a failed step rolls back to it and
    // raises, and the caller may catch that and still commit the rest; the
    // data module never ends the caller's transaction. A begin or commit that
    // fails raises, after rolling back what it began.
    void BeginOwnTrans();
    void CommitOwnTrans();
    // Errors while rolling back are swallowed: the caller is already failing.
    void RollbackOwnTrans();
    bool InOwnTrans() const { return !m_ownLevels.empty(); }
    // Runs `work` inside the bracket; any failure rolls back and is raised
    // again as a plain exception with the same message.
    void RunInOwnTrans(const std::function<void()> &work);

    // Deletes one row by its key. Only the (table, key column) pairs of
    // DeletableKeys() are accepted; any other pair raises.
    void DeleteRecordByKey(const QString &table, const QString &keyColumn, int key);
    static const QList<std::pair<QString, QString>> &DeletableKeys();

    // A statement of this data module, prepared on first use and kept.
    DaoStatement &Statement(const QString &sql);

    // ---- system information and key maps ---------------------------------
    void GetSysInfo(const QString &name, QString &value);
    void SetSysInfo(const QString &name, const QString &value);
    // 0 when the map has no pair.
    int GlobalKeyOfLocal(int tableId, int localKey);
    int LocalKeyOfGlobal(int tableId, int globalKey);
    // Records the server key of the local row with that GUID (tables 46, 47,
    // 63, 64); nothing for a key of 0 or less.
    void StoreGlobalKey(int tableId, int globalKey, const QString &guid);
    void ClearGlobalKeys();

    // ---- item operation kinds, calculation modes and prices --------------
    // Next codes: the highest code + 1, zero-padded. A table without a
    // numeric code starts at 1. Raises when the next number has more digits
    // than the code may hold.
    void GetNewOperateKindCode(QString &code);
    void GetNewOperateDetailCode(int kindId, QString &code);
    void GetNewGainCalcModeCode(QString &code);
    void GetNewBaseDataCode(int parentId, int width, QString &code);

    void GetOperateKindList(PickList &list);
    void GetGainCalcModeList(PickList &list);
    void GetWorkRoleList(PickList &list);
    void GetPriceCategoryList(PickList &list);
    // Name of price category 1..10 (run parameter "ItemPriceCateName_N" or
    // the default).
    QString PriceCategoryName(int category);

    void DeleteOperateKindUse(int kindId);
    // The item's own mode, else its category's; 0 when none (or deleted).
    int GetItemGainCalcModeId(int itemId);

    struct GainCalcMode
    {
        int CalcGainCate = 0;
        int GainFactorMode = 0;
        bool BeforeCostGainInCost = false;
        bool UseItemOperateRate = false;
        bool CalcTurnoverHasItemCost = false;
        bool FixGainBeforeCost = false;
        bool FixGainNotMultiAmount = false;
        int GainCalcBaseMode = 0;
        int CostCalcBaseMode = 0;
        int TurnoverCalcBaseMode = 0;
    };
    // False, with `mode` untouched, when no mode has that id.
    bool GetGainCalcMode(int modeId, GainCalcMode &mode);

    // Prices of an item in a category: the base price (category price, else
    // the sale price), the member price and the price for the card type;
    // -1 stands for a price that is not set. `priceType` is not read.
    void GetItemPrice(int priceCate, int itemId, int priceType, int cardTypeId, double &basePrice,
                      double &memberPrice, double &cardTypePrice);
    void GetItemOutPrice(int itemId, double &price);
    // One row (none for a missing item): vhrItemName, vhrItemCateName,
    // vhrUnit, intItemType (1 service, 2 product), intItemStatus (1 stopped),
    // intHasPackageInnerItems (1 when a package). Refilled by each call.
    MemTable &GetItemProperty(int itemId);
    // Every column of the package's Item_PackageInnerItems rows; refilled.
    MemTable &OpenPackageInnerItems(int itemId);
    // The lowest intID of an item in use with that global code; 0 when none.
    int FindItemByGlobalCode(const QString &globalCode);

    // ---- pay-mode and card-kind lists ------------------------------------
    void GetSalePayModeList(PickList &list, bool withCountSettle, bool newStyle, bool alipayWhole, bool weChatWhole);
    // Purpose 1: card issue and deposits (ends with the mixed entry);
    // purpose 2: the deposit-bill dialog (no mixed entry).
    void GetFundPayModeList(int purpose, PickList &list, bool alipayWhole, bool weChatWhole);
    void GetRepayPayModeList(PickList &list, bool alipayWhole, bool weChatWhole);
    void GetCardKindList(PickList &list);

    // ---- base-data lists and wage item values ----------------------------
    void GetJobList(PickList &list);
    void GetServiceCategoryList(PickList &list);
    void GetProductCategoryList(PickList &list);
    // kind 0: service and product categories; kind > 0: the children of
    // that row.
    void GetItemCategoryList(PickList &list, int kind, bool withCode);
    // jobId 0: every employee not deleted.
    void GetEmployeeList(PickList &list, int jobId);
    // mode 1 service items, 2 products (when category is 0); saleKind 1 for
    // sale, 2 not for sale, other any.
    void GetItemList(PickList &list, int mode, int category, int saleKind, bool withStopped, bool withPackages);
    void GetActiveItemList(PickList &list, int category, bool headShopOnly);
    void GetCardTypeList(PickList &list, int saleKind);
    void GetServiceItemList(PickList &list);
    // The employee's own amount, else his job's, else the item's own; 0
    // when there is none.
    void GetEmployeeWageItemValue(int wageItemId, int employeeId, double &amount);
    void DeleteJobEmployeeWageItem(int wageItemId, int jobId);

    // ---- hand tags, made cards, notice counts, fixed lists ---------------
    // The tag holding that card: its id, and `code` set; 0 (code untouched)
    // when none.
    int FindRotateCard(const QString &cardNo, QString &code);
    // The newest bill neither voided nor settled that carries the tag.
    int FindOpenBillByRotateCard(const QString &code);
    void GetRotateCardList(PickList &list);
    bool IsCardNoMade(const QString &cardNo);
    // Raises "该卡号已被制作过了" for a number made before.
    // `again`: the shop makes numbers more than once, so a made number
    // gets one more row instead of a refusal.
    void AddMadeCard(const QString &cardNo, const QString &cardSign, bool again = false);
    void DeleteMadeCard(const QString &cardSign);
    // Never raises: a failed count must not stop the notice.
    void AddNotifySMSCount(int cardId, int amount);
    // The first charge date of a card of that type issued today; a null date
    // when the type charges none. Raises "未找到指定的卡类型".
    QDate GetNextServiceChargeDate(int cardTypeId);
    void GetGuestKindList(PickList &list);
    void GetExtraFieldTypeList(PickList &list);
    void GetActiveUserList(PickList &list);

    // ---- upload queue, member-account ledger, deposit and repayment lines,
    //      payment spreading, packages, service charges, online trades -----
    // Hands the rows written from now on to `queue` instead: a deposit
    // holds them back until its transaction has committed, then restores
    // the queue given at construction.
    void SetUploadQueue(IUploadQueue &queue) { m_uploads = &queue; }
    IUploadQueue &UploadQueue() const;

    // The member's credit account (intType 2), created when missing.
    int GetMemberCreditAccountId(int memberId);
    // A money deposit when money > 0, else a count deposit of `times`;
    // pays the shares that were waiting and stores the balances. Answers the
    // new detail's key; all or nothing.
    int AccountDeposit(int accountId, int times, double money, double fundMoney, const QString &opKey);
    // Pays the account's unpaid shares from its deposits, oldest first.
    void ReallocateAccountPayments(int accountId);
    // kind 1 money only, 2 whole counts only, other both.
    void RefreshAccountSurplus(int accountId, int kind);
    void RefreshAccountSurplusDec(int accountId);
    double GetMoneyAccountBalance(int accountId, double &fundBalance);
    int GetTimeAccountBalance(int accountId, double &fundBalance);
    void GetAccountSurplus(int accountId, double &money, double &times, double &fundBalance);
    // Removes a detail without a cancellation row (checkOnly: only the
    // checks); an outgoing detail's paid shares go back to their deposits.
    void ForceCancelAccountDetail(int detailId, bool checkOnly);
    // Cancels one outgoing detail by a cancellation row.
    void CancelTimeConsume(int detailId);
    // Cancels the DetailID of every line, each on its own; every failure is
    // reported together at the end.
    void CancelAccountDetails(const QStringList &list);

    // Pay mode of a mixed payment; its amounts come in the pay-mode text.
    static constexpr int MixedPayMode = 10000;
    // The payment lines of a deposit bill; the key of the last line, 0 none.
    int AddFundPayDetails(int billId, int payMode, double money, int extraId, int creditDetailId,
                          const QString &payModes, int posOperateId);
    void GetNewCreditRepayBillCode(QString &code);
    // A repayment bill with its payment lines (and, when the server booked
    // no detail, the deposit on the member's credit account), all or nothing.
    int AddCreditRepayBill(int memberId, const QString &billCode, const QDateTime &billDate, double money,
                           int payMode, int creditDetailId, int posOperateId, const QString &payModes);
    // Cancels the listed account details on the server; raises when it cannot.
    using CancelDetailsHandler = std::function<void(const QList<int> &details)>;
    void RevokeDepositBill(int billId, const CancelDetailsHandler &onCancelDetails);
    void AddBillRevokeRecord(int kind, int billId);

    // Spreads what is left of the sale bill's payment lines over what is left
    // of its entries.
    void RebuildItemPayDetails(int billId);
    void DeletePayItemTimeDetails(int payDetailId);
    // One "DetailID=" parameter string per counted-item row of the line.
    QStringList GetPayItemTimeDetailIds(int payDetailId);

    // Replaces `list` with the settled bill's package lines (a bill without
    // card or packages leaves it as it was).
    void GetBillPackageItems(int billId, int &cardId, QStringList &list, QString &billCode);
    void SetPackageItemAccounts(int billId, const QStringList &list);
    // The key the settling run gave the bill's packages (journalled with
    // the settlement, before they are sent); empty for a bill settled
    // without one.
    void KeyBillPackages(int billId, const QString &key);
    QString BillPackagesKey(int billId);
    void ClearBillPackagesKey(int billId);
    // Whether a line of the bill's packages holds no account detail yet.
    bool BillPackagesOpen(int billId);
    // The settled bills whose packages were sent under a key and are not
    // written back yet: their outcome is unknown.
    QList<int> BillsWithOpenPackages();
    void AddAccountOperateResult(int billId, int type, int detailId);
    void InvalidateCardPackage(int packageId);
    // Writes what the server must void for the bill's packages under `node`.
    void GetBillInvalidItems(int billId, QDomElement node);
    QDomDocument GetExtraAccountCateXml();
    // -1 for a price or discount that is not set (both for a missing or
    // stopped item).
    void GetExtraAccountItemPrice(int priceCate, int extraAccountCateId, int itemId, double &price, double &discount);

    void CountServiceChargeCards(int &dueCount, int &scheduledCount);
    // One record per server detail; a second call for it does nothing.
    void AddServiceChargeRecord(int cardId, const QString &cardNo, const QString &cardType, const QString &memberName,
                                const QDateTime &chargeDate, double money, int detailId);

    int AddTrade(const QString &tradeNo, int operatorId, double money, double receiptMoney,
                 const QString &buyerLogonId, int payKind);
    void MarkTradeRefunded(int tradeId, int operatorId);
    // Links the trade to the bill's payment line of its own pay mode.
    void BindTradeToBill(int tradeId, int billCate, int billId);
    void GetTrade(int tradeId, QString &tradeNo, double &money, QDateTime &tradeTime);
    // The newest paid trade of the bill; 0 (payKind untouched) when none.
    int GetBillPaidTrade(int billCate, int billId, int &payKind);

private:
    // Parameter names as the statement sets them ("@name" or "name").
    using Params = std::initializer_list<std::pair<QString, QVariant>>;
    DaoCursor openWith(const QString &sql, Params params);
    int execWith(const QString &sql, Params params);
    QVariant scalarWith(const QString &sql, Params params, const QVariant &whenNoRow = {});
    QString nextCode(const QString &maxSql, Params params, int width, const QString &fallback);
    void appendExtraPayModes(PickList &list, const QString &purposeField, bool alipayWhole, bool weChatWhole);
    void fillList(PickList &list, const QString &sql, Params params, const std::function<QString(DaoCursor &)> &text);

    DbConnection *m_db;
    IDaoCommon *m_common;
    IUploadQueue *m_uploads; // never null: given at construction
    // One entry per open own transaction: true for a savepoint.
    std::vector<bool> m_ownLevels;
    QHash<QString, std::shared_ptr<DaoStatement>> m_statements;
    MemTable m_itemProperty;
    MemTable m_packageInnerItems;

    // ---- commission, performance and turnover commission -----------------
    // The rule tables belong to the commission folder; these are the look-ups
    // and clean-ups the cashier, the card screens, the rule editors and the
    // wage and turnover sheets share.
public:
    // The commission of an item for an employee, each slot (walk-in,
    // designated, cost) resolved on its own along GainRulePrecedence. Of each
    // pair one holds the rule's value, the other 0; both 0 with no rule.
    void GetItemGainSettings(int employeeId, int itemId, int operateId, int operateId2, int billKind, int cardTypeId,
                             bool useItemValues, bool useDefault, bool distBillKindGain, bool distBillKindCost,
                             double &gainRate, double &gainValue, double &gainRateA, double &gainValueA,
                             double &costRate, double &costValue);
    // The performance of an item for an employee: a rate or a fixed value,
    // the other -1; both -1 with no rule.
    void GetItemTurnoverSettings(int itemId, int operateId, int operateId2, int employeeId, int billKind,
                                 int cardTypeId, bool designated, bool useOperateRate, bool useDefault,
                                 double &turnoverRate, double &turnoverValue);

    // Clean-ups that make a job's employees inherit the job's per-item rule.
    void DeleteJobEmployeeItemGains(int jobId, int itemId, int operateId, int operateId2, bool designated,
                                    int billKind, int cardTypeId, double bandBegin, double bandEnd);
    void DeleteInvalidItemGains(int jobId, int itemId, int operateId, int operateId2, int billKind, int cardTypeId);
    void DeleteJobEmployeeItemTurnover(int jobId, int itemId, int operateId, int operateId2, bool designated,
                                       int billKind, int cardTypeId);
    // Raises for the band (0, 0): that would delete every rule without a band.
    void DeleteGainBand(double bandBegin, double bandEnd);
    // Inserts "begin~end" texts not yet in the list at their sorted place.
    void GetItemGainBands(QStringList &list, int jobId);

    // Card operation records and their commission.
    int AddCardOperateRecord(int cardId, int operateType, const QString &cardNo, const QString &cardTypeName,
                             double money, int billId);
    // The item a card issue (kind 1) or deposit maps to, 0 when none; its
    // commission roles are appended to `roles` as parameter strings.
    int GetCardOptMappedItem(int cardTypeId, int accountCate, int kind, QStringList &roles);
    // Raises "卡操作提成模式出错" for a kind other than 1 or 2.
    void GetCardOperateGainParam(int cardTypeId, int employeeId, int kind, double &rate, double &value);
    struct CardOperateGain
    {
        int recordId = 0;
        int gainKind = 0; // 1 card issue, 2 deposit
        int employeeId = 0;
        int mapItemId = 0;
        int operateId = 0;
        int operateId2 = 0;
        QString roleName;
        int cardId = 0;
        QString cardNo;
        QString cardTypeName;
        double operateRate = 0;
        double gainRate = 0;
        double gainValue = 0;
        double costRate = 0;
        double costValue = 0;
        double turnoverRate = 0;
        double turnoverValue = 0;
        bool beforeCostGain = false;
        double amount = 0;
        double gainMoney = 0;
        double turnoverMoney = 0;
    };
    int AddCardOperateGain(const CardOperateGain &gain);
    void DeleteCardOperateGains(int recordId);
    void DeleteJobCardTypeGains(int jobId, int cardTypeId);
    // A card detail id of 0 or less stores null.
    void SetDepositPayMode(int billId, int payMode, int cardDetailId);

    // Turnover bands: "begin,end" texts of a job (0: the default bands).
    void GetEmployeeTurnoverBands(QStringList &list, int jobId);
    // Rebuilds the band table (job 0 first, then every job in code order)
    // and re-reads the employees' jobs.
    void LoadTurnoverGainSections();
    const MemTable &TurnoverGainSections() const { return m_turnoverGainSections; }
    // A turnover band: from `begin` up to, not including, `end`.
    struct TurnoverBand
    {
        double begin = 0;
        double end = 0;
    };
    // The bands of `jobId` in the band table (0: the default bands), in
    // order, leaving its current row alone.
    std::vector<TurnoverBand> TurnoverGainSectionsOf(int jobId) const;
    void DeleteTurnoverBand(int jobId, double bandBegin, double bandEnd);
    // Slot 1 the cost rate, 2 the walk-in gain, any other the designated one.
    void ClearEmployeeBandGains(int jobId, int itemKind, int turnoverCate, int billKind, double bandBegin,
                                double bandEnd, int slot);
    void ClearEmployeeBandGainsByMode(int jobId, int itemKind, int turnoverCate, int billKind, int turnoverMode,
                                      double bandBegin, double bandEnd, int slot);
    // One band rule row that may apply: candidate 1 the employee's category
    // rule, 2 the job's, 3 the employee's whole-turnover rule, 4 the job's.
    struct BandCandidate
    {
        int candidate = 0;
        double begin = 0;
        double end = 0;
        std::optional<std::pair<double, double>> walkIn, designated;
        std::optional<double> costRate;
    };
    // Every rule row of the four candidates, each candidate's in row order.
    std::vector<BandCandidate> GetBandCandidates(int employeeId, bool distTurnoverMode, int itemKind, int turnoverCate,
                                                 int billKind, int turnoverMode);
    bool TurnoverGainSectionsLoaded() const { return m_turnoverGainSectionsLoaded; }
    // The employee's job, from the employees read by LoadTurnoverGainSections.
    int BandJobOfEmployee(int employeeId);

    // One sale line (type 1) or card-operation commission row (type 2) of an
    // employee's period as the turnover bands price it.
    struct TurnoverGainLine
    {
        int type = 1;
        int detailId = 0;
        QVariant afterDiscountMoney;
        double turnover = 0;
        bool specify = false;
        int billKind = 1;
        QVariant dataType; // 0 service, 1 product, null without an item
        int itemCate = 0;
        std::pair<int, int> bill; // (type, bill or operation): one customer
        QVariant gainRate, gainValue, costRate, gainMoney;
        QVariant gainRate2, gainValue2, costRate2, gainMoney2;
    };
    // The employee's sale lines of settled, not voided bills in calculation
    // order, then (when asked) the valid card-operation rows; unpriced.
    std::vector<TurnoverGainLine> GetTurnoverGainLines(int employeeId, const QDateTime &start, const QDateTime &end,
                                                       bool includeCardOperates);
    // Item category -> the first statistics category naming it.
    QHash<int, int> GetStatisticsCategoryOfItemCategories();
    // Whether an active statistics category exists.
    bool HasTurnoverCategories();
    // Whether any statistics category exists, active or not.
    bool HasAnyStatisticsCategory();
    // The categories a per-category split walks: every active statistics
    // category, or the active item categories the employee sold in (or
    // booked card operations in) during the period; in code order.
    QList<int> GetEmployeeTurnoverCategories(int employeeId, const QDateTime &start, const QDateTime &end,
                                             bool byStatistics, bool includeCardTurnover);
    // Replaces this connection's calculation details with `lines`.
    void StoreTurnoverGainDetails(const std::vector<TurnoverGainLine> &lines);
    // Customers are the bills (and card operations) of the matching rows,
    // however many lines each has.
    void SumTurnoverGainDetails(int itemKind, int turnoverCate, int billKind, int specifyMode, double &turnover,
                                int &customerCount, double &gain, double &gainByCount);
    // The detail rows of the last calculation on this connection, by intID.
    static QString TurnoverGainDetailsTable();

    // Turnover statistics over [start, end) of the bill date.
    double GetEmployeeTurnover(int employeeId, int itemKind, int turnoverCate, int specifyStatus,
                               const QDateTime &start, const QDateTime &end, int billKind, int &clientCount,
                               double &turnover);
    void GetEmployeeCardTurnover(int employeeId, int itemKind, int turnoverCate, const QDateTime &start,
                                 const QDateTime &end, int &count, double &turnover);
    double GetItemKindTurnover(int itemKind, int turnoverCate, const QDateTime &start, const QDateTime &end,
                               int billKind, int &billCount);
    // A null begin sums over all time.
    double GetEmployeeCardGainTotal(int employeeId, int gainType, const QDateTime &begin, const QDateTime &end);
    void GetCardGainKindList(PickList &list);
    void GetEmployeeSaleMonthList(QStringList &list);
    void GetSaleYearList(QStringList &list);
    void GetBusinessMonthList(QStringList &list);
    void GetBusinessDayList(QStringList &list);

private:
    void ensureTurnoverGainDetailsTable();
    void appendPeriods(QStringList &list, const QString &sql, const QString &nowFormat);
    void clearEmployeeBandGains(const QString &modeCondition, int jobId, int itemKind, int turnoverCate,
                                int billKind, int turnoverMode, double bandBegin, double bandEnd, int slot);

    MemTable m_turnoverGainSections;
    bool m_turnoverGainSectionsLoaded = false;
    QHash<int, int> m_employeeJobs;

    // ---- fingerprint templates (owner kinds: 1 user, 2 employee, 3 member) -
public:
    // Stores a template and answers its enrolment id. A server id (above 0)
    // names the row of that owner kind, which is edited or added; 0 or less
    // adds a row with a local id of its own (below 0). An empty template or
    // image keeps the stored one. Raises "因为某种原因保存指纹失败，稍后再试".
    int SaveEnrollData(int type, int enrollType, int identityId, int enrollId, const QByteArray &templ,
                       const QByteArray &image, int order);
    // Appends the templates of one owner (records named by row key).
    void LoadEnrollDataList(int type, int identityId, QList<TEnrollData> &list);
    // The identification feed: type > 0 opens it over that owner kind
    // (enrollType 0 any) and answers true; type <= 0 hands out the next
    // template (named by enrolment id), false at the end. Any save, delete or
    // single load of templates ends it.
    bool LoadEnrollData(int type, int enrollType, TEnrollData &rec);
    // The template of that owner kind and enrolment id, named by row key.
    std::optional<TEnrollData> LoadSpecifyEnrollData(int type, int enrollId);
    // The owner of an enrolment id within its owner kind; 0 when none.
    int GetEnrollIdentity(int type, int enrollId);
    void DeleteEnrollData(int type, int identityId);
    void DeleteSpecifyEnrollData(int type, int enrollId);
    // Number of templates of the owner kind and the whole absolute mean of
    // their check words, as the server reports its own.
    void GetEnrollIntegrationFeature(int type, int &count, qint64 &avg);
    // The enrolment ids and check words of the owner kind; the caller deletes
    // what the server lacks with DeleteSpecifyEnrollData.
    QList<TEnrollCheckWord> OpenEnrollCheckWords(int type);
    void SetEnrollIdentity(int type, int enrollId, int identityId);
    // XOR of the template's little-endian 32-bit words (a last partial word
    // with its missing high bytes as 0), as a signed value.
    static qint32 EnrollCheckWord(const QByteArray &templ);

    // ---- attendance by shift class and roster ----------------------------
    // Where a moment falls in a class's punch window.
    enum TPunchWindowState { OutsideWindow = 0, InWorkTime = 1, InOnDutyWindow = 2, InOffDutyWindow = 3 };

    // The largest class code plus one, at least two digits ("01" first).
    void GetNewAttendanceClassCode(QString &code);
    int GetDefaultAttendanceClass();
    void GetAttendanceClassList(PickList &list);
    void GetAttendanceNatureList(PickList &list);
    // Months "yyyy-MM": from now on without gaps (work days, roster), or
    // every month with punches or reviews, newest first.
    void GetWorkDayMonthList(QStringList &list);
    void GetRosterMonthList(QStringList &list);
    void GetAttendanceMonthList(QStringList &list);
    // The classes the employee works on that date; empty when none.
    QList<int> GetEmployeeDayWorkClasses(int employeeId, const QDate &date);
    // Those classes of the moment's date whose punch window holds its time
    // of day; empty when none.
    QList<int> GetEmployeeClassesOfDay(int employeeId, int beforeMin, const QDateTime &time, int afterMin);
    // The class day a punch at `time` belongs to, and where it falls.
    QDate GetClassDayOfTime(const QString &startText, const QString &endText, const QDateTime &time, int beforeMin,
                            int afterMin, int &state);
    // Records one punch of the employee on the class. Raises
    // "未在考勤时间段内" outside the window; nothing is written then.
    void RecordAttendancePunch(int employeeId, int classId, const QDateTime &time, int beforeMin, int afterMin,
                               QDate &day, QString &msg, bool &abnormal, bool &done);
    // Deductions of class days from startDate up to, not including, endDate.
    double GetEmployeeClassDeduction(int employeeId, int classId, const QDate &startDate, const QDate &endDate);
    double GetEmployeeDeduction(int employeeId, const QDate &startDate, const QDate &endDate);

private:
    struct PunchWindow
    {
        QDate day;
        int state = OutsideWindow;
        QDateTime start, end, open, close;
    };
    static PunchWindow punchWindow(const QString &startText, const QString &endText, const QDateTime &time,
                                   int beforeMin, int afterMin);
    void monthsFromNow(QStringList &list, const QString &sql);
    // False when the class does not exist.
    bool classTimes(int classId, QString &startText, QString &endText);
    double deductionSum(int employeeId, int classId, const QDate &startDate, const QDate &endDate);

    // Row keys still to hand out by the identification feed; none when closed.
    QList<int> m_enrollFeed;
    qsizetype m_enrollFeedNext = 0;
};

} // namespace quellix
