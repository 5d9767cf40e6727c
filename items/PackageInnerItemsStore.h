#pragma once

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

namespace quellix {

class DbConnection;
class ICommonRemoteCall;
class IItemServerLink;
class IUploadQueue;
class PickList;
class Tdm_DAO;

// The inner items of one package item (table Item_PackageInnerItems) and
// the package's own validity, kept while the package dialog is open: the
// rules of adding, editing and removing rows, and the save that writes
// every change at once and queues the changes for the server.
class PackageInnerItemsStore
{
public:
    enum TPackageInnerItemType { pitCountedItem = 1, pitCardMoney = 2, pitOtherAccount = 3 };

    struct Row
    {
        int id = 0; // 0 until stored
        int type = pitCountedItem;
        int itemId = 0;
        QVariant amount; // null for account top-ups
        double money = 0;
        double fundRate = 100;
        QVariant lifeDays;
        QDate lifeDate;
        int uploadId = 0;
        bool changed = false;
    };
    struct ExtraAccount
    {
        int id = 0;
        QString name;
        int status = 0;
        QVariant lifeDays;
        QDate lifeDate;
        bool fundOnceOnly = false;
    };
    struct ItemInfo
    {
        QString name;
        QString categoryName;
        bool stopped = false;
        bool ownsInnerItems = false;
        bool isInnerItem = false;
    };
    // `server` queues a changed item's upload (none in a test's store);
    // `remote` answers the generic remote call.
    PackageInnerItemsStore(DbConnection &db, Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server,
                           ICommonRemoteCall &remote);
    PackageInnerItemsStore(const PackageInnerItemsStore &) = delete;
    PackageInnerItemsStore &operator=(const PackageInnerItemsStore &) = delete;

    // Reads the items, the package, the extra account categories and the
    // rows; raises the server's cause or the refusal of a package that is
    // itself an inner item.
    void Load(int packageId);

    const QList<Row> &Rows() const { return m_rows; }
    const QList<ExtraAccount> &ExtraAccounts() const { return m_accounts; }
    int PackageId() const { return m_packageId; }
    bool Modified() const { return m_modified; }

    // The drop-downs: the category entries (two fixed ones, then service
    // and product categories) and the entries of one of them.
    void CategoryEntries(PickList &list);
    void ItemEntries(int categoryIndex, int categoryId, PickList &list);

    // Appends an account top-up: index 0 the card money, 1 the points, 2
    // the present account, else the extra account category `id`.
    int AddAccount(int entryIndex, int id);
    // Appends a counted item; an item the server does not know yet is
    // queued for upload.
    int AddItem(int itemId);
    void RemoveRow(int row);

    void SetAmount(int row, const QVariant &amount);
    void SetMoney(int row, double money);
    void SetFundRate(int row, double rate);
    void SetLifeDays(int row, const QVariant &days);
    void SetLifeDate(int row, const QDate &date);

    QVariant PackageLifeDays() const { return m_packageDays; }
    QDate PackageLifeDate() const { return m_packageDate; }
    void SetPackageLifeDays(const QVariant &days);
    void SetPackageLifeDate(const QDate &date);

    // What the grid shows of a row.
    QString CategoryText(const Row &row) const;
    QString NameText(const Row &row) const;
    bool MayLimit(const Row &row) const;
    static QVariant UnitPrice(const Row &row);
    static double ReceivedMoney(const Row &row);
    double TotalMoney() const;
    double TotalReceived() const;

    // The first rule a row breaks at saving, empty when none.
    QString Validate() const;
    // Validates (raising the first failure), then writes the rows and the
    // package validity in one transaction and queues the changes.
    void Save();

private:
    const ExtraAccount *account(int id) const;
    Row &rowAt(int row);
    bool hasRow(int type, int itemId) const;

    DbConnection &m_db;
    Tdm_DAO &m_dao;
    IUploadQueue &m_uploads;
    IItemServerLink *m_server;
    ICommonRemoteCall &m_remote;

    int m_packageId = 0;
    QHash<int, ItemInfo> m_items;
    QList<ExtraAccount> m_accounts;
    QList<Row> m_rows;
    QList<std::pair<int, int>> m_snapshot; // id, upload id at opening
    QVariant m_packageDays;
    QDate m_packageDate;
    bool m_packageChanged = false;
    bool m_modified = false;
};

} // namespace quellix
