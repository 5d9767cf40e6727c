#pragma once

#include "data_access/ExtraAccountPayableItems.h"
#include "data_access/PickList.h"

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quellix {

// The bound card on the chain's server, as the package-card item payment
// reads it: its packages, extra accounts and time items (record sets of the
// card-account client) and the name of a package by its item.
class ICardSpecifyPayCard
{
public:
    virtual ~ICardSpecifyPayCard() = default;
    virtual QDomDocument PackageSet(int card) = 0;
    virtual QDomDocument ExtraAccounts(int card) = 0;
    // Every package's time items at once.
    virtual QDomDocument TimeItems(int card) = 0;
    // The name of a package bought on the card, by the package's item as
    // the server names it.
    virtual QString PackageName(int packageItem) = 0;
};

// The shop, as the package-card item payment reads it: the item categories,
// an item's name, kind (1 service, 2 product) and unit, what an extra
// account's category may buy and at what price, the dialog's run parameter
// and the business date.
class ICardSpecifyPayShop
{
public:
    virtual ~ICardSpecifyPayShop() = default;
    virtual void ServiceCategories(PickList &list) = 0;
    virtual void ProductCategories(PickList &list) = 0;
    // False when the shop has no such item.
    virtual bool ItemInfo(int item, QString &name, int &itemType, QString &unit) = 0;
    virtual QList<ExtraAccountPayableItem> PayableItems(int accountCate, int category) = 0;
    virtual void ExtraAccountItemPrice(int priceCate, int accountCate, int item, double &price, double &discount) = 0;
    virtual QString GetRunParam(const QString &name, const QString &defaultValue) = 0;
    virtual void SetRunParam(const QString &name, const QString &value) = 0;
    virtual QDate BusinessToday() = 0;
};

// What the package-card item payment is built over; start-up or a test
// gives it.
struct CardSpecifyPayServices
{
    ICardSpecifyPayCard &card;
    ICardSpecifyPayShop &shop;
};

class DbConnection;

// Which bill items the package card bound to the bill pays, and by what:
// counts of its time items (ordinary and per package) and money of its extra
// accounts, each limited to what its account category may buy. Holds every
// check the cashier's choices go through and builds the item-payment list.
class CardSpecifyPayModel
{
public:
    struct TimeItem
    {
        int accountID = 0, itemID = 0, itemType = 0, itemDetailID = 0, itemStatus = 0, packageID = 0;
        QString itemCateName, itemName, unit, packageName;
        double timeSurplus = 0, moneySurplus = 0, consumeTime = 0;
        bool consume = false;
        bool available() const { return itemStatus == 0 && itemID > 0; }
        QString nameShown() const;
        double timeSurplusAfter() const { return timeSurplus - consumeTime; }
    };
    struct Package
    {
        int id = 0, itemID = 0, status = 0;
        QString name;
        QDate createTime, limitDate;
    };
    struct ExtraAccount
    {
        int accountID = 0, status = 0, accountCate = 0;
        QString code, name;
        double moneySurplus = 0;
        QDate lifeLimitDate, createTime;
        bool canUse = false;
    };
    struct ConsumeLine
    {
        int accountID = 0, itemID = 0, itemDetailID = 0, itemType = 0;
        QString itemName, unit;
        double amount = 0, price = 0;
        double money() const { return amount * price; }
    };
    struct BuyableItem
    {
        int id = 0, category = 0, itemType = 0;
        QString code, name, unit;
    };
    // A node of the card's tree: 1 heading, 2 ordinary time items, 3 a
    // package, 4 an extra account; depth 0 is the card itself.
    struct Node
    {
        int kind = 1;
        int id = 0;
        int depth = 0;
        QString caption;
    };

    explicit CardSpecifyPayModel(CardSpecifyPayServices services);
    // An item's name, kind (1 service, 2 product) and unit in the shop's
    // item table; false when there is no such item.
    static bool ReadItemInfo(DbConnection &db, int item, QString &name, int &itemType, QString &unit);

    // Loads the card's accounts and the payments the bill already holds
    // (PayBandAccountID, Amount, Price, ItemDetailID, ItemID). Raises the
    // card-account client's text, e.g. for a card not bound beforehand.
    void Load(int card, bool newStyle, bool priceEdit, int priceCate, const QStringList &existing);

    bool UsePurchasePrice() const { return m_usePurchasePrice; }
    // Kept as a run parameter at once: it is a standing choice of the till.
    void SetUsePurchasePrice(bool on);

    bool NewStyle() const { return m_newStyle; }
    bool PriceEditable() const { return m_priceEdit; }
    // "全部项目" (id 0), then the service and the product categories.
    const PickList &Categories() const { return m_categories; }

    QList<Node> Tree(bool showOldPackages, bool showOldAccounts) const;

    QList<TimeItem> &timeItems() { return m_timeItems; }
    const QList<Package> &packages() const { return m_packages; }
    const QList<ExtraAccount> &accounts() const { return m_accounts; }
    const QList<ConsumeLine> &lines() const { return m_lines; }
    const Package *FindPackage(int id) const;
    const ExtraAccount *FindAccount(int accountId) const;
    // The time items of the ordinary items (0) or of one package.
    QList<int> TimeItemRows(int packageId) const;
    // A voided package's counts are not to be touched.
    bool PackageEditable(int packageId) const;

    // The cashier's edits of a time item; the refusal, empty when taken.
    void Tick(int row, bool on);
    QString SetConsumeTime(int row, double counts);

    // Extra accounts: what the account may buy (category 0: every one), its
    // lines, and what is left after them.
    QList<BuyableItem> BuyableItems(int accountId, int category) const;
    QList<int> LineRows(int accountId) const;
    double RemainingAfter(int accountId) const;
    // The refusal, empty when done; an item already on the account's lines
    // only reports its line through `lineRow`.
    QString AddItem(int accountId, const BuyableItem &item, int *lineRow = nullptr);
    QString RemoveLine(int lineRow);
    QString SetLineAmount(int lineRow, double amount);
    QString SetLinePrice(int lineRow, double price);

    // Confirmation: the package (or ordinary items, 0) shown last must hold
    // the counts asked of it; the refusal, empty when confirmed.
    QString Confirm(int lastPackageId) const;
    // Time-item entries first (every package), then the extra accounts'
    // lines, as parameter strings.
    QStringList Result() const;

private:
    void LoadPackages(int card);
    void LoadAccounts(int card);
    void LoadTimeItems(int card);
    void TakeExisting(const QStringList &existing);
    bool Expired(const QDate &limit) const;

    CardSpecifyPayServices m_s;
    bool m_newStyle = false;
    bool m_priceEdit = true;
    bool m_usePurchasePrice = false;
    int m_priceCate = 0;
    QDate m_today;
    PickList m_categories;
    QList<TimeItem> m_timeItems;
    QList<Package> m_packages;
    QList<ExtraAccount> m_accounts;
    QList<ConsumeLine> m_lines;
};

} // namespace quellix
