#pragma once

#include <QDomDocument>
#include <QHash>
#include <QString>

#include <functional>

namespace quellix {

class DbConnection;
class IItemServerLink;
class IUploadQueue;

// Takes the item categories, items, units and package contents the server
// keeps back into the local tables: the shop's own copy (matched by uGUID,
// so a new installation gets its items back under the server's keys) or its
// head shop's (matched by public code, else by name, and sent up again as
// this shop's own).
class ItemSyncStore
{
public:
    struct Options
    {
        bool headShop = false;
        bool insertOnly = false;        // leave rows that exist as they are
        bool matchByName = true;        // head shop: items without public code by name
        bool overwritePrice = true;     // head shop: updated items take the sale price
        bool overwriteBarCode = true;   // head shop: updated items take the bar code
        bool overwriteCost = false;     // head shop: new and updated items take the cost
    };
    // What one download did.
    struct Counts
    {
        int categoriesAdded = 0;
        int categoriesUpdated = 0;
        int itemsAdded = 0;
        int itemsUpdated = 0;
        int unitsAdded = 0;
        int innerItemsStored = 0;
    };
    // `server` records the server's key of a local row found by its uGUID;
    // without it (a test's store) such keys are not kept.
    ItemSyncStore(DbConnection &db, IUploadQueue &uploads, IItemServerLink *server);
    ItemSyncStore(const ItemSyncStore &) = delete;
    ItemSyncStore &operator=(const ItemSyncStore &) = delete;

    // The verb and parameters of the download.
    static QString DownloadVerb(bool headShop);
    static QString DownloadParams(bool headShop, bool commonOnly);

    // Applies a download reply. Rows stored before a failure stay; the
    // failure is raised as "从服务端下载数据失败：" and its message.
    Counts DownloadItems(const QDomDocument &reply, const Options &options);

    // After the server dropped the shop's unreferenced items and categories,
    // only their keys are stale: the maps of items (46) and item categories
    // (47) are emptied, employees' and jobs' stay.
    void ClearItemKeyMaps();

    // The unit (code-tree parent 6, stopped ones included) of that name,
    // appended after the last unit code when missing; 0 for an empty name.
    int FindOrAddUnit(const QString &name, QString &lastCode, Counts &counts);

private:
    Counts download(const QDomDocument &reply, const Options &options);
    void shareStored(const Options &options, const QString &tag, int keyTable, int localId, int serverId,
                     const QString &guid);

    DbConnection &m_db;
    IUploadQueue &m_uploads;
    IItemServerLink *m_server;
};

} // namespace quellix
