#pragma once

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class Tdm_DAO;

// What is left on a package card (money account, time items, points and,
// in the new style, packages and extra accounts) and the moves an
// authorised user makes between the money account and the time items. The
// server keeps every figure; this module only reads the local items for
// their codes and names, and reloads from the server after each move.
class AvailableCardAccountBalance
{
public:
    // What the balance reaches outside its folder; start-up implements it,
    // tests give their own.
    class INeighbours
    {
    public:
        virtual ~INeighbours() = default;

        // The generic remote call; the reply whatever it says.
        virtual QDomDocument RemoteCall(const QString &verb, const QString &params) = 0;
        // Card_TimeItemsTimeChange_2 through the card-account client, under
        // the key of the move's run, journalled in the shop's database
        // before it is sent (Tdm_AccountMgr::MoveTimeItems).
        virtual void MoveTimeItems(int cardId, const QStringList &lines) = 0;
        // Uploads an item the server does not know; its server id.
        virtual int UploadItem(int itemId) = 0;
        virtual QDate BusinessDate() = 0; // of the business clock's now
        virtual QDate Today() = 0;        // the calendar date
    };

    // Every module is required: a set without one does not compile.
    struct Services
    {
        DbConnection &db;
        Tdm_DAO &dao;
        INeighbours &neighbours;
    };

    // One time-item account on the grid.
    struct Row
    {
        int no = 0;
        QString itemCode, itemName;
        double time = 0, money = 0;          // rate: uses for money
        double ownTime = 0, ownMoney = 0;    // the row's own rate when added here
        double timeSurplus = 0, timeSurplus2 = 0;
        double accountSurplus = 0, accountSurplus2 = 0;
        double fundSurplus = 0, fundSurplus2 = 0;
        double changeTime = 0, changeMoney = 0;
        int accountId = 0, itemId = 0;
        QString itemGuid;
        bool dirty = false;
        bool hasTimeRate = false;
    };

    struct Totals
    {
        double moneySurplus = 0, moneySurplus2 = 0;
        double moneyFundSurplus = 0, moneyFundSurplus2 = 0;
        double centSurplus = 0;
        double totalAccountMoney = 0, totalAccountMoney2 = 0;
        double totalFundSurplus = 0, totalFundSurplus2 = 0;
        double fundMoneyFromMoney = 0;
        double moneyAfterChanged = 0, moneyAfterChanged2 = 0;
        bool shouldChange = false;
    };

    struct Package
    {
        int id = 0;
        int status = 0;
        QDate limitDate;
        QString name;
        QString createTime;
    };

    struct ExtraAccount
    {
        QString code, name, createTime, lifeLimitDate;
        int status = 0;
        double moneySurplus = 0, moneySurplus2 = 0;
        bool hasAccount = false;
    };

    struct Entry
    {
        QString text;
        int value = 0;
    };

    AvailableCardAccountBalance(Services services, bool newStyle);

    bool NewStyle() const { return m_newStyle; }
    // Opens the dialog's data for a card; raises "从服务端取得数据失败: " or
    // "从服务端取得卡账户信息失败: " with the server's text.
    void Load(int cardId);
    // Fetches the accounts again (after a move) and shows the selected package.
    void Reload();

    // New style: the package choice ("[普通单独计次项目]" is package 0).
    QList<Entry> PackageEntries(bool showAll) const;
    void SelectPackage(int packageId);
    int SelectedPackage() const { return m_package; }
    bool PackageCanModify(int packageId) const;
    const QList<Package> &Packages() const { return m_packages; }
    QList<ExtraAccount> ExtraAccounts(bool showDisabled, bool showExpired) const;

    QList<Row> &Rows() { return m_rows; }
    const Totals &GetTotals() const { return m_totals; }
    void RecalcTotals();

    // Grid edits: the uses to move (moves the value with them) and the value.
    void SetChangeTime(int row, double time);
    void SetChangeMoney(int row, double money);
    // Checks an edited row and marks it; raises the refusal.
    void PostRow(int row);
    // "加入新计次项目"; raises the refusal.
    void AddItem(int itemId);

    // The question asked before the move, and the move itself; raise the
    // refusal. `operationsAllowed` false refuses.
    QString ApplyQuestion(bool operationsAllowed) const;
    void ApplyTimeChange(bool operationsAllowed);
    void ChangeTimeItem(int row, int newItemId, bool operationsAllowed);
    static QString ClearQuestion() { return QStringLiteral("确定清除本卡全部无余额的计次项目 ?"); }
    void ClearEmptyTimeItems(bool operationsAllowed);

private:
    QDomDocument Call(const QString &verb, const QString &params, const QString &failurePrefix) const;
    void FetchSynthesis(bool first);
    void FetchOld();
    void ReadAccounts(const QDomElement &root, bool newStyle);
    void ReadRates(const QDomElement &root, const QString &name);
    void ShowAccounts();
    void FillItemNames(Row &r) const;
    int LocalItem(int serverItemId) const;
    int ServerItem(int localItemId) const;
    void CheckPackageModifiable() const;

    Services m_s;
    bool m_newStyle;
    int m_cardId = 0;
    int m_package = 0;
    QDate m_today;
    struct Account
    {
        int itemId = 0; // local
        int cate = 0;
        int accountId = 0;
        int packageId = 0;
        int status = 0;
        QString guid, code, name, createTime, lifeLimitDate;
        double money = 0, money2 = 0, time = 0, time2 = 0, fund = 0, fund2 = 0;
    };
    QList<Account> m_accounts;
    QList<Package> m_packages;
    QList<QPair<int, QPair<double, double>>> m_rates; // local item, (time, money)
    double m_centFromReply = 0;
    QList<Row> m_rows;
    Totals m_totals;
};

} // namespace quellix
