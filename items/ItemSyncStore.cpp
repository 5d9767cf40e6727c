/*
 * Writes a server reply into the local BaseData, ProductItem and Item_PackageInnerItems tables and
 * reports what it stored. The reply is split into categories, items and package contents, handled
 * in that order because items need the local ids of their categories and package rows need the
 * local ids of their items. For each category or item a local row is looked up, then updated,
 * inserted or left alone, and its id is remembered under the server's id. Stored rows then go
 * either to the upload queue or, for the shop's own copy, have the server's key noted.
 */
#include "items/ItemSyncStore.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IUploadQueue.h"
#include "items/IItemServerLink.h"
#include "items/ReplySets.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The two key table numbers are passed to AddGlobalKeyCorr and used again in ClearItemKeyMaps, so
// what a download records is what a clear removes. PackageInnerItemsStore looks items up under the
// same 46, so the two must change together.
constexpr int kSyncItemKeyTable = 46;
constexpr int kSyncCategoryKeyTable = 47;
constexpr int kUnitParent = 6;

// Positions on the first row; false when a set brought none (or was absent).
bool startSyncRows(MemTable &t)
{
    // The loops test this result before eof(), so a set without rows is skipped without its cursor
    // being touched.
    if (t.rowCount() == 0)
        return false;
    t.first();
    return true;
}

// Empty text is stored as null, as the item editor does.
QVariant textOrNull(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); }

// Gives the first column of the first row, or 0 when nothing matches. Callers read 0 as "no local
// row", which relies on stored ids being above 0.
int firstId(DbConnection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db.query(sql, params);
    return q.next() ? q.value(0).toInt() : 0;
}

} // namespace

ItemSyncStore::ItemSyncStore(DbConnection &db, IUploadQueue &uploads, IItemServerLink *server)
    : m_db(db), m_uploads(uploads), m_server(server)
{
}

QString ItemSyncStore::DownloadVerb(bool headShop)
{
    return headShop ? QStringLiteral("Shop_DownloadHeadShopItems") : QStringLiteral("Shop_DownloadShopItems");
}

// Only the head shop download takes CommonOnly, as "1" or "0"; the shop's own download is sent
// with an empty parameter string.
QString ItemSyncStore::DownloadParams(bool headShop, bool commonOnly)
{
    QString params;
    if (headShop)
        Tvx_StrTools::SetParamValue(params, QStringLiteral("CommonOnly"), commonOnly ? QStringLiteral("1") : QStringLiteral("0"));
    return params;
}

void ItemSyncStore::ClearItemKeyMaps()
{
    m_db.exec(QStringLiteral("delete from Sys_GlobalKeyCorrRecords where intTableID in (?, ?)"),
              {kSyncItemKeyTable, kSyncCategoryKeyTable});
}

// Looks the name up under the unit parent and takes the lowest id when several rows share it;
// otherwise inserts the unit under the next code. The caller keeps lastCode between calls, so a
// run of new units gets consecutive codes without reading the table again.
int ItemSyncStore::FindOrAddUnit(const QString &name, QString &lastCode, Counts &counts)
{
    if (name.isEmpty())
        return 0;
    if (const int id = firstId(m_db, QStringLiteral("select intID from BaseData where intParentID=? and vhrName=? order by intID limit 1"),
                               {kUnitParent, name}))
        return id;
    // Used when there is no earlier unit code to count on from.
    QString code = QStringLiteral("00601");
    if (!lastCode.isEmpty()) {
        bool ok = false;
        const qlonglong next = lastCode.toLongLong(&ok) + 1;
        // The number is padded to the length of the previous code, so "00609" gives 610 and is
        // stored as "00610". A code that isn't a plain number can't be counted up and gets a "1"
        // appended instead: "A7" becomes "A71".
        code = ok ? QStringLiteral("%1").arg(next, int(lastCode.size()), 10, QLatin1Char('0')) : lastCode + QLatin1Char('1');
    }
    m_db.exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, bitIsStoped, intType) values (?, ?, ?, 0, 2)"),
              {kUnitParent, code, name});
    // Hands the new code back, so that the next unit added in this run continues from it and
    // doesn't repeat it.
    lastCode = code;
    ++counts.unitsAdded;
    return int(m_db.lastInsertId());
}

// Needs the final local id, so it runs after the insert or update. Rows that insertOnly leaves
// alone never get here and are neither queued nor noted.
void ItemSyncStore::shareStored(const Options &options, const QString &tag, int keyTable, int localId, int serverId,
                                const QString &guid)
{
    // A head shop's row becomes this shop's own on the server, which answers
    // its key; an own row already has the server's key, which is only noted.
    if (options.headShop)
        m_uploads.Enqueue(tag, QString(), localId, 1, true);
    else if (m_server)
        m_server->AddGlobalKeyCorr(keyTable, serverId, guid);
}

ItemSyncStore::Counts ItemSyncStore::DownloadItems(const QDomDocument &reply, const Options &options)
{
    try {
        return download(reply, options);
    } catch (const Exception &e) {
        // Only Exception is caught and given the prefix; other exception types pass through
        // unchanged.
        throw Exception(QStringLiteral("从服务端下载数据失败：") + e.message());
    }
}

ItemSyncStore::Counts ItemSyncStore::download(const QDomDocument &reply, const Options &options)
{
    Counts counts;
    MemTable categories;
    MemTable items;
    MemTable inner;
    // All three sets are read from the reply before the first row is written.
    ReplySets::Load(reply, QStringLiteral("ItemCategorySet/RecordSet"), categories);
    ReplySets::Load(reply, QStringLiteral("ItemSet/RecordSet"), items);
    ReplySets::Load(reply, QStringLiteral("PackageInnerItems/RecordSet"), inner);

    // Server id -> local id, for this download only.
    QHash<int, int> categoryOf;
    QHash<int, int> itemOf;

    for (bool rows = startSyncRows(categories); rows && !categories.eof(); categories.next()) {
        const QString guid = ReplySets::Text(categories, "uGUID").trimmed();
        const QString globalCode = ReplySets::Text(categories, "vhrGlobalCode");
        const int parent = ReplySets::Integer(categories, "intParentID");
        // Active categories come before stopped ones: the first match wins.
        const QString order = QStringLiteral(" order by (bitIsStoped<>0), intID limit 1");
        int local = 0;
        // The shop's own copy is matched by uGUID alone, and an empty one counts as no match. Head
        // shop rows go by public code when they have one. Without a code the name must match under
        // the same parent, and then only an active category will do, while the other two lookups
        // also accept stopped ones.
        if (!options.headShop)
            local = guid.isEmpty() ? 0
                                   : firstId(m_db, QStringLiteral("select intID from BaseData where intParentID in (3, 4) and uGUID=?") + order,
                                             {guid});
        else if (!globalCode.isEmpty())
            local = firstId(m_db, QStringLiteral("select intID from BaseData where intParentID in (3, 4) and vhrGlobalCode=?") + order,
                            {globalCode});
        else
            local = firstId(m_db, QStringLiteral("select intID from BaseData where intParentID in (3, 4) and vhrName=? and "
                                                 "intParentID=? and bitIsStoped=0") + order,
                            {ReplySets::Text(categories, "vhrName"), parent});
        // With insertOnly a category that was found is not touched, but control still reaches the
        // insert into categoryOf below, since its items need the local id all the same.
        if (!local || !options.insertOnly) {
            // The order here must match the placeholders of both statements below. Each appends
            // one last value of its own: the row id for the update, the uGUID for the insert. The
            // public code written is vhrGlobalCode_2, a different reply column from the
            // vhrGlobalCode used for matching.
            const QVariantList values{ReplySets::Text(categories, "vhrCode"), ReplySets::Text(categories, "vhrName"),
                                      textOrNull(ReplySets::Text(categories, "vhrShortCode")), ReplySets::Integer(categories, "intShowNo"),
                                      parent, ReplySets::Flag(categories, "bitIsStoped"),
                                      textOrNull(ReplySets::Text(categories, "vhrGlobalCode_2"))};
            QString rowGuid = guid;
            if (local) {
                m_db.exec(QStringLiteral("update BaseData set vhrCode=?, vhrName=?, vhrShortCode=?, intShowNO=?, intParentID=?, "
                                         "bitIsStoped=?, intType=2, vhrGlobalCode=? where intID=?"),
                          QVariantList(values) << local);
                // The update leaves uGUID alone, so the local row's own value is read back. After
                // a match by code or name it can differ from the one in the reply.
                rowGuid = m_db.scalar(QStringLiteral("select uGUID from BaseData where intID=?"), {local}).toString();
                ++counts.categoriesUpdated;
            } else {
                // A head shop category becomes a row of this shop and gets an identity of its own.
                // In an own download the server's uGUID is kept, which is what lets the next
                // download find the row again.
                if (options.headShop || rowGuid.isEmpty())
                    rowGuid = Tvx_StrTools::NewGuidHexStr();
                m_db.exec(QStringLiteral("insert into BaseData (vhrCode, vhrName, vhrShortCode, intShowNO, intParentID, "
                                         "bitIsStoped, intType, vhrGlobalCode, uGUID) values (?, ?, ?, ?, ?, ?, 2, ?, ?)"),
                          QVariantList(values) << rowGuid);
                local = int(m_db.lastInsertId());
                ++counts.categoriesAdded;
            }
            shareStored(options, QStringLiteral("item_category"), kSyncCategoryKeyTable, local,
                        ReplySets::Integer(categories, "intID"), rowGuid);
        }
        categoryOf.insert(ReplySets::Integer(categories, "intID"), local);
    }

    // Read once before the items. The sort is by text, which agrees with number order as long as
    // the codes have equal length. An empty result makes FindOrAddUnit start with its first code.
    QString lastUnitCode = m_db.scalar(QStringLiteral("select vhrCode from BaseData where intParentID=? order by vhrCode desc "
                                                      "limit 1"),
                                       {kUnitParent})
                               .toString();
    for (bool rows = startSyncRows(items); rows && !items.eof(); items.next()) {
        const QString guid = ReplySets::Text(items, "uGUID").trimmed();
        const QString globalCode = ReplySets::Text(items, "vhrGlobalCode");
        int local = 0;
        // As with categories, except that head shop items without a public code are matched by
        // name only if matchByName is set. If it is off, such an item counts as new and is
        // inserted.
        if (!options.headShop)
            local = guid.isEmpty() ? 0
                                   : firstId(m_db, QStringLiteral("select intID from ProductItem where uGUID=? order by intID limit 1"),
                                             {guid});
        else if (!globalCode.isEmpty())
            local = firstId(m_db, QStringLiteral("select intID from ProductItem where vhrGlobalCode=? order by intID limit 1"),
                            {globalCode});
        else if (options.matchByName)
            local = firstId(m_db, QStringLiteral("select intID from ProductItem where vhrName=? order by intID limit 1"),
                            {ReplySets::Text(items, "vhrName")});
        if (!local || !options.insertOnly) {
            // Price and bar code can be held back only for a head shop item that already exists
            // here. With overwritePrice off, a match at id 12 keeps its decOutPrice, while a new
            // item (local 0) still takes the head shop's price.
            const bool keepLocalPrice = options.headShop && local && !options.overwritePrice;
            const bool keepLocalBarCode = options.headShop && local && !options.overwriteBarCode;
            // Unlike price and bar code, cost doesn't depend on whether the item exists: without
            // overwriteCost a new head shop item is inserted with no decCost at all.
            const bool takeCost = !options.headShop || options.overwriteCost;
            const int serverCategory = ReplySets::Integer(items, "intProItemType");
            // Translates the server's category id to the local one. An id that didn't come with
            // this reply yields 0 and is stored as null further down.
            const int category = serverCategory >= 1 ? categoryOf.value(serverCategory) : 0;
            // Both calls share lastUnitCode, so an item that brings two unknown units gets two
            // different codes. An empty unit name yields 0, stored as null.
            const int unit = FindOrAddUnit(ReplySets::Text(items, "vhrUnit"), lastUnitCode, counts);
            const int unitUp = FindOrAddUnit(ReplySets::Text(items, "vhrUnitUp"), lastUnitCode, counts);

            // Columns and values are parallel lists: position n in one belongs to position n in
            // the other, here and in the optional additions below. Adding a column means adding
            // its value at the same place.
            QStringList columns{QStringLiteral("vhrCode"), QStringLiteral("vhrName"), QStringLiteral("vhrShortCode"),
                                QStringLiteral("vhrSpec"), QStringLiteral("vhrModel"), QStringLiteral("intProItemType"),
                                QStringLiteral("intUnit"), QStringLiteral("intUnitUp"), QStringLiteral("vhrRemark"),
                                QStringLiteral("intDataType"), QStringLiteral("bitIsStop"), QStringLiteral("decUnitChangeRate"),
                                QStringLiteral("vhrGlobalCode"), QStringLiteral("intPackageLifeLimitDays"),
                                QStringLiteral("dtmPackageLifeLimitDate")};
            QVariantList values{ReplySets::Text(items, "vhrCode"), ReplySets::Text(items, "vhrName"),
                                textOrNull(ReplySets::Text(items, "vhrShortCode")), textOrNull(ReplySets::Text(items, "vhrSpec")),
                                textOrNull(ReplySets::Text(items, "vhrModel")), category > 0 ? QVariant(category) : QVariant(),
                                unit > 0 ? QVariant(unit) : QVariant(), unitUp > 0 ? QVariant(unitUp) : QVariant(),
                                textOrNull(ReplySets::Text(items, "vhrRemark")), ReplySets::Integer(items, "intDataType"),
                                ReplySets::Flag(items, "bitIsStop"), ReplySets::Value(items, "decUnitChangeRate"),
                                textOrNull(ReplySets::Text(items, "vhrGlobalCode_2")), ReplySets::Value(items, "intPackageLifeLimitDays"),
                                textOrNull(ReplySets::Text(items, "dtmPackageLifeLimitDate"))};
            if (!keepLocalPrice) {
                columns << QStringLiteral("decOutPrice");
                values << ReplySets::Value(items, "decOutPrice");
            }
            if (takeCost) {
                columns << QStringLiteral("decCost");
                values << ReplySets::Value(items, "decCost");
            }
            if (!keepLocalBarCode) {
                columns << QStringLiteral("vhrBarCode");
                values << textOrNull(ReplySets::Text(items, "vhrBarCode"));
            }
            // Column names come from the list above, never from the reply.
            QString rowGuid = guid;
            if (local) {
                // Joining with "=?, " puts a placeholder after each name but the last, which the
                // closing text supplies. Two columns would give "vhrCode=?, vhrName=? where
                // intID=?", and the id is bound last.
                m_db.exec(QStringLiteral("update ProductItem set ") + columns.join(QStringLiteral("=?, "))
                              + QStringLiteral("=? where intID=?"),
                          QVariantList(values) << local);
                rowGuid = m_db.scalar(QStringLiteral("select uGUID from ProductItem where intID=?"), {local}).toString();
                ++counts.itemsUpdated;
            } else {
                if (options.headShop || rowGuid.isEmpty())
                    rowGuid = Tvx_StrTools::NewGuidHexStr();
                // Added only on the insert path, so an update never changes the identity of an
                // existing item.
                columns << QStringLiteral("uGUID");
                values << rowGuid;
                QStringList marks;
                // Runs after uGUID was appended, so that there is one placeholder for each column.
                for (int i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                m_db.exec(QStringLiteral("insert into ProductItem (") + columns.join(QStringLiteral(", "))
                              + QStringLiteral(") values (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                          values);
                local = int(m_db.lastInsertId());
                ++counts.itemsAdded;
            }
            shareStored(options, QStringLiteral("productitem"), kSyncItemKeyTable, local, ReplySets::Integer(items, "intID"), rowGuid);
        }
        // Recorded for skipped items too, so that package rows of an own download still find them.
        itemOf.insert(ReplySets::Integer(items, "intID"), local);
    }

    for (bool rows = startSyncRows(inner); rows && !inner.eof(); inner.next()) {
        const int type = ReplySets::Integer(inner, "intType");
        int package = 0;
        int innerItem = ReplySets::Integer(inner, "intItemID");
        // Head shop rows name the package and the item by public code, which is looked up in
        // ProductItem. Own rows carry server ids, which itemOf translates. Either way 0 means not
        // found.
        if (options.headShop) {
            const QString packageCode = ReplySets::Text(inner, "vhrParentItemGC");
            package = packageCode.isEmpty()
                ? 0
                : firstId(m_db, QStringLiteral("select intID from ProductItem where vhrGlobalCode=? order by intID limit 1"),
                          {packageCode});
            if (type == 1) {
                const QString itemCode = ReplySets::Text(inner, "vhrItemGC");
                innerItem = itemCode.isEmpty()
                    ? 0
                    : firstId(m_db, QStringLiteral("select intID from ProductItem where vhrGlobalCode=? order by intID limit 1"),
                              {itemCode});
            }
        } else {
            package = itemOf.value(ReplySets::Integer(inner, "intParentItemID"));
            // Only type 1 refers to an item and needs translating. Other types keep the id from
            // the reply, since there it stands for an account.
            if (type == 1)
                innerItem = itemOf.value(innerItem);
        }
        // A row whose package or item can't be found here is dropped without an error. The item id
        // is tested for type 1 only, because account rows may hold 0 or a negative number.
        if (package < 1 || (type == 1 && innerItem < 1))
            continue;
        const QVariantList values{type, ReplySets::Value(inner, "decAmount"), ReplySets::Value(inner, "decMoney"),
                                  ReplySets::Value(inner, "intLifeLimitDays"), textOrNull(ReplySets::Text(inner, "dtmLifeLimitDate")),
                                  ReplySets::Value(inner, "decFundRate")};
        // Looking for the same package and item first means that applying a reply again updates
        // the row rather than adding a second one.
        int local = firstId(m_db, QStringLiteral("select intID from Item_PackageInnerItems where intParentItemID=? and intItemID=? "
                                                 "order by intID limit 1"),
                            {package, innerItem});
        if (local) {
            m_db.exec(QStringLiteral("update Item_PackageInnerItems set intType=?, decAmount=?, decMoney=?, intLifeLimitDays=?, "
                                     "dtmLifeLimitDate=?, decFundRate=? where intID=?"),
                      QVariantList(values) << local);
        } else {
            m_db.exec(QStringLiteral("insert into Item_PackageInnerItems (intType, decAmount, decMoney, intLifeLimitDays, "
                                     "dtmLifeLimitDate, decFundRate, intParentItemID, intItemID) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList(values) << package << innerItem);
            local = int(m_db.lastInsertId());
        }
        // A head shop row is queued to be sent as this shop's. An own row keeps the server's row
        // id in intUploadID, which PackageInnerItemsStore sends back when the row is deleted.
        if (options.headShop)
            m_uploads.Enqueue(QStringLiteral("item_packageinneritems"), QString(), local, 1, false);
        else
            m_db.exec(QStringLiteral("update Item_PackageInnerItems set intUploadID=? where intID=?"), {ReplySets::Integer(inner, "intID"), local});
        // Counts updated and inserted rows alike.
        ++counts.innerItemsStored;
    }
    return counts;
}

} // namespace quellix
