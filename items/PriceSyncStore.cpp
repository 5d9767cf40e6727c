/*
 * Moves prices between Item_PriceSet and the server in both directions. Going up, the table's rows
 * become entries of the upload queue under one tag. Coming down, the records of an XML reply are
 * matched to local rows by item, category, type and card type, then updated, inserted or counted
 * as unmatched. The two directions meet where head-shop prices, once stored, go back into that
 * same queue. Both rely on the key map to relate the shop's item ids to the server's.
 */
#include "items/PriceSyncStore.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IUploadQueue.h"
#include "data_access/Tdm_DAO.h"
#include "items/IItemServerLink.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace quellix {

namespace {

const QString kPriceSyncTag = QStringLiteral("item_priceset");
// The key map's table id of items.
constexpr int kItemKeyTable = 46;

} // namespace

// With 2 added, 0 updated and 1 unmatched the text has two parts joined by a full-width comma;
// with all three at zero it is empty.
QString PriceSyncStore::DownloadSummary::Text() const
{
    QStringList parts;
    if (added > 0)
        parts << QStringLiteral("增加价格设置 %1 个").arg(added);
    if (updated > 0)
        parts << QStringLiteral("更新价格设置 %1 个").arg(updated);
    if (unmatched > 0)
        parts << QStringLiteral("有 %1 个价格设置因为未找到相应项目而未处理").arg(unmatched);
    return parts.join(QStringLiteral("，"));
}

PriceSyncStore::PriceSyncStore(DbConnection &db, Tdm_DAO &dao, IUploadQueue &uploads, IItemServerLink *server)
    : m_db(db), m_dao(dao), m_uploads(uploads), m_server(server)
{
}

// The job captures the connection settings and pointers to the access object, the queue and the
// server link, but not this store. The store may therefore be gone when the job runs, while the
// objects behind those pointers must still be alive. `progress` is called on the thread that runs
// the job.
std::function<void()> PriceSyncStore::QueueAllPricesJob(const Progress &progress) const
{
    return [settings = m_db.settings(), dao = &m_dao, uploads = &m_uploads, server = m_server, progress] {
        // Queueing reads only through the store's connection; the access
        // object is not used by it.
        PriceSyncStore store(DbConnection::forCurrentThread(settings), *dao, *uploads, server);
        store.QueueAllPrices(progress);
    };
}

int PriceSyncStore::QueueAllPrices(const Progress &progress)
{
    struct Row
    {
        int id;
        int itemId;
        int globalKey;
    };
    QList<Row> rows;
    // The left join keeps prices whose item has no entry in the key map; ifnull turns the missing
    // key into 0, and a key below 1 marks the item as unknown to the server.
    QSqlQuery q = m_db.query(QStringLiteral("select a.intID, a.intItemID, ifnull(b.intGlobalKey, 0) from Item_PriceSet a "
                                            "left join Sys_GlobalKeyCorrRecords b on b.intTableID=? and "
                                            "b.intLocalKey=a.intItemID order by a.intID"),
                             {kItemKeyTable});
    while (q.next())
        rows << Row{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    // An item with several prices goes to the server once.
    QSet<int> itemsQueued;
    int done = 0;
    for (const Row &row : rows) {
        // Prices 1 and 2 of an unknown item 7 are queued as item 7, price 1, price 2.
        if (row.globalKey < 1 && !itemsQueued.contains(row.itemId)) {
            if (m_server)
                m_server->QueueItem(row.itemId);
            itemsQueued.insert(row.itemId);
        }
        m_uploads.Enqueue(kPriceSyncTag, QString(), row.id, 1, false);
        ++done;
        if (progress)
            progress(done, int(rows.size()));
    }
    return done;
}

QString PriceSyncStore::DownloadParams(bool fromHeadShop, int priceCate)
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("FromHeadShop"), fromHeadShop ? QStringLiteral("1") : QStringLiteral("0"));
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PriceCate"), QString::number(priceCate));
    return params;
}

QString PriceSyncStore::DeleteParams()
{
    QString params;
    Tvx_StrTools::SetParamValue(params, QStringLiteral("PriceCate"), QStringLiteral("0"));
    return params;
}

PriceSyncStore::DownloadSummary PriceSyncStore::ApplyDownloadedPrices(const QDomDocument &reply, bool fromHeadShop)
{
    MemTable records;
    const QDomElement set = Tvx_XMLTools::GetNodeByPath(reply.documentElement(), QStringLiteral("PriceSet/RecordSet"), false);
    // A reply without the record set leaves `records` empty, and the answer is then a summary of
    // zeros.
    if (!set.isNull()) {
        Tvx_XMLTools::DefineFieldsFromXml(set, records);
        Tvx_XMLTools::LoadDataSetFromXml(set, records);
    }

    struct Local
    {
        int id;
        double price;
    };
    // A price of item 12 in category 0, type 1 and without a card type gets the key "12/0/1/0".
    // The slashes keep neighbouring numbers from running together.
    auto key = [](int itemId, int cate, int type, int card) {
        return QStringLiteral("%1/%2/%3/%4").arg(itemId).arg(cate).arg(type).arg(card);
    };
    QHash<QString, Local> locals;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intItemID, intPriceCate, intPriceType, ifnull(intCardTypeID, 0), "
                                            "decPrice from Item_PriceSet"));
    while (q.next())
        locals.insert(key(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()),
                      Local{q.value(0).toInt(), q.value(5).toDouble()});

    DownloadSummary summary;
    if (records.rowCount() == 0)
        return summary;
    for (records.first(); !records.eof(); records.next()) {
        const int itemId = m_dao.LocalKeyOfGlobal(kItemKeyTable, records.asInteger(QStringLiteral("intItemID")));
        if (itemId < 1) {
            ++summary.unmatched;
            continue;
        }
        const int cate = records.asInteger(QStringLiteral("intPriceCate"));
        const int type = records.asInteger(QStringLiteral("intPriceType"));
        const int card = records.asInteger(QStringLiteral("intCardTypeID"));
        const double price = records.asFloat(QStringLiteral("decPrice"));
        const QString k = key(itemId, cate, type, card);
        int rowId = 0;
        auto it = locals.find(k);
        if (it != locals.end()) {
            // An unchanged price is skipped altogether: it is neither counted nor queued, even
            // when it comes from the head shop.
            if (it->price == price)
                continue;
            m_db.exec(QStringLiteral("update Item_PriceSet set decPrice=? where intID=?"), {price, it->id});
            it->price = price;
            rowId = it->id;
            ++summary.updated;
        } else {
            // The intID of a head-shop record numbers the head shop's row, not one of this shop,
            // so intSGID is stored as null for it.
            const QVariant sgid = fromHeadShop ? QVariant() : QVariant(records.asInteger(QStringLiteral("intID")));
            m_db.exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, "
                                     "decPrice, intSGID) values (?, ?, ?, ?, ?, ?)"),
                      {itemId, cate, type, card, price, sgid});
            rowId = int(m_db.lastInsertId());
            // Keeps the lookup in step with the table: a second record with the same key in one
            // reply finds this row and updates it instead of inserting another.
            locals.insert(k, Local{rowId, price});
            ++summary.added;
        }
        // The head shop's prices become this shop's own: the server keeps
        // them for this shop too, whatever the automatic upload says.
        if (fromHeadShop)
            m_uploads.Enqueue(kPriceSyncTag, QString(), rowId, 1, false);
    }
    return summary;
}

} // namespace quellix
