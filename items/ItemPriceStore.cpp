/*
 * Holds the prices of one price category in memory and keeps them in step with Item_PriceSet.
 * OpenCategory loads the rows into a hash keyed by item, price type and card type; Price and
 * Display answer from that hash without touching the database. StorePrice writes to the category
 * opened last, changes table and hash together, and afterwards queues the changed rows for upload
 * if that is switched on. The clearing methods delete rows directly and then reload. Category
 * names are separate from all this and go through the run parameters.
 */
#include "items/ItemPriceStore.h"

#include "core/sys/DbConnection.h"
#include "core/sys/IRunContext.h"
#include "data_access/IUploadQueue.h"

#include <QSqlQuery>

namespace quellix {

namespace {

const QString kPriceUploadTag = QStringLiteral("item_priceset");

QString paramName(int category) { return QStringLiteral("ItemPriceCateName_%1").arg(category); }

// Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 shows as 0.3, and 12.50 as
// 12.5.
QString priceText(double value) { return QString::number(value, 'g', 15); }

} // namespace

ItemPriceStore::ItemPriceStore(DbConnection &db, IUploadQueue &uploads, IRunContext *runParams)
    : m_db(db), m_uploads(uploads), m_runParams(runParams)
{
}

QString ItemPriceStore::DefaultCategoryName(int category)
{
    // The spare categories count from one again, so category 2 gets the number 1 and category 10
    // the number 9.
    return category == 1 ? QStringLiteral("常用价格") : QStringLiteral("备用价格-%1").arg(category - 1);
}

QString ItemPriceStore::StoredCategoryName(int category) const
{
    return m_runParams ? m_runParams->GetRunParam(paramName(category), QString()) : QString();
}

QString ItemPriceStore::CategoryName(int category) const
{
    const QString stored = StoredCategoryName(category);
    return stored.isEmpty() ? DefaultCategoryName(category) : stored;
}

bool ItemPriceStore::RenameCategory(int category, const QString &answer)
{
    const QString name = answer.trimmed();
    // The answer is compared with the stored name, not the shown one: typing the default text into
    // an unnamed category stores it, while an empty answer there changes nothing.
    if (name == StoredCategoryName(category) || !m_runParams)
        return false;
    m_runParams->SetRunParam(paramName(category), name);
    return true;
}

QList<ItemPriceStore::ItemRow> ItemPriceStore::Items(int dataType, int categoryId)
{
    // The left joins keep items whose category or unit has no BaseData row; those names come out
    // empty.
    QString sql = QStringLiteral("select a.intID, a.intDataType, a.intProItemType, b.vhrName, a.vhrCode, a.vhrName, "
                                 "c.vhrName, a.decOutPrice from ProductItem a left join BaseData b on a.intProItemType=b.intID "
                                 "left join BaseData c on a.intUnit=c.intID where a.bitIsStop=0 and a.intDataType=?");
    QVariantList params{dataType};
    if (categoryId != 0) {
        sql += QStringLiteral(" and a.intProItemType=?");
        params << categoryId;
    }
    sql += QStringLiteral(" order by a.vhrCode");
    QList<ItemRow> rows;
    QSqlQuery q = m_db.query(sql, params);
    while (q.next()) {
        ItemRow r;
        r.id = q.value(0).toInt();
        r.dataType = q.value(1).toInt();
        r.categoryId = q.value(2).toInt();
        r.categoryName = q.value(3).toString();
        r.codeName = q.value(4).toString() + QLatin1Char(':') + q.value(5).toString();
        r.unitName = q.value(6).toString();
        r.outPrice = q.value(7).toDouble();
        rows << r;
    }
    return rows;
}

// Packs the three parts into one number: the card type in bits 0 to 31, the type (1 to 3) in bits
// 32 and 33, the item id above them. Item 5, type 3, card type 7 gives 5*2^34 + 3*2^32 + 7 =
// 98784247815. The cast to quint32 stops a negative card type from spreading its sign bits over
// the type and the item id.
qint64 ItemPriceStore::key(int itemId, int type, int cardTypeId)
{
    // Card types of the member service and the two negative entries fit in
    // the low 32 bits; types 1 and 2 always carry card type 0.
    return (qint64(itemId) << 34) | (qint64(type) << 32) | quint32(type == iptCardTypePrice ? cardTypeId : 0);
}

void ItemPriceStore::OpenCategory(int category)
{
    // StorePrice and InitCategory act on this category, so it has to change together with the
    // loaded prices.
    m_category = category;
    m_prices.clear();
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intItemID, intPriceType, intCardTypeID, decPrice, intSGID "
                                            "from Item_PriceSet where intPriceCate=?"),
                             {category});
    while (q.next()) {
        const Stored s{q.value(0).toInt(), q.value(4).toDouble(), q.value(5).toInt()};
        m_prices.insert(key(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()), s);
    }
}

std::optional<double> ItemPriceStore::Price(int itemId, int type, int cardTypeId) const
{
    const auto it = m_prices.constFind(key(itemId, type, cardTypeId));
    // No row and a stored price of 0 are different answers: the first is unset, the second is 0.
    if (it == m_prices.constEnd())
        return std::nullopt;
    return it->price;
}

// Looks for the cell's own price first, and a stored 0 counts as one. Failing that, an ordinary
// price falls back to the item's outPrice when above 0, and a card-type price to the item's member
// price in this category. With a member price of 80 and no card price, the card cell shows 80 as
// inherited. A member price has no fallback and stays blank.
ItemPriceStore::Cell ItemPriceStore::Display(const ItemRow &item, int type, int cardTypeId) const
{
    if (const auto own = Price(item.id, type, cardTypeId))
        return {priceText(*own), false};
    if (type == iptPrice)
        return item.outPrice > 0 ? Cell{priceText(item.outPrice), true} : Cell{};
    if (type == iptCardTypePrice)
        if (const auto member = Price(item.id, iptMemberPrice))
            return {priceText(*member), true};
    return {};
}


void ItemPriceStore::StorePrice(int itemId, int type, int cardTypeId, const QVariant &value, bool memberPriceSame)
{
    // Types 1 and 2 are stored with card type 0 whatever was passed, so the row in the table
    // matches the key used in the hash.
    const int card = type == iptCardTypePrice ? cardTypeId : 0;
    const qint64 k = key(itemId, type, card);
    // A blank text counts as removal, but "0" does not: it stores a price of 0.
    const bool remove = !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
    // (key, action) of the rows to send, queued once the change is stored.
    QList<std::pair<int, int>> uploads;
    // The number queued depends on the action: a delete (2) carries the server id, because the
    // local row is gone by then, while a stored price (1) carries the local intID.
    auto removeRow = [this, &uploads](const Stored &row) {
        // The server id is read from the row itself: the queue writes it
        // back while the editor is open, after the row was loaded here.
        const int sgid = m_db.scalar(QStringLiteral("select ifnull(intSGID, 0) from Item_PriceSet where intID=?"), {row.id})
                             .toInt();
        m_db.exec(QStringLiteral("delete from Item_PriceSet where intID=?"), {row.id});
        // Without a server id the row's upload has not come back yet: a
        // pending upload finds no row and sends nothing, and one already
        // sent queues the delete when its id arrives.
        if (sgid > 0)
            uploads.append({sgid, 2});
    };
    {
        DbTransaction tx(m_db);
        if (remove) {
            const auto it = m_prices.constFind(k);
            if (it != m_prices.constEnd()) {
                // removeRow gets a reference into the hash, so the hash entry may only be dropped
                // after it returns.
                removeRow(*it);
                m_prices.remove(k);
            }
        } else {
            const double price = value.toDouble();
            auto it = m_prices.find(k);
            if (it != m_prices.end()) {
                // An existing row is updated in place, which keeps its intID and the server id
                // stored with it.
                m_db.exec(QStringLiteral("update Item_PriceSet set decPrice=? where intID=?"), {price, it->id});
                it->price = price;
                uploads.append({it->id, 1});
            } else {
                m_db.exec(QStringLiteral("insert into Item_PriceSet (intItemID, intPriceCate, intPriceType, intCardTypeID, "
                                         "decPrice) values (?, ?, ?, ?, ?)"),
                          {itemId, m_category, type, card, price});
                const int id = int(m_db.lastInsertId());
                m_prices.insert(k, Stored{id, price, 0});
                uploads.append({id, 1});
            }
        }
        // This also applies when the member price has just been removed, not only when it was
        // given a new value.
        if (type == iptMemberPrice && memberPriceSame) {
            QList<Stored> cardPrices;
            QSqlQuery q = m_db.query(QStringLiteral("select intID, decPrice, intSGID from Item_PriceSet where intItemID=? "
                                                    "and intPriceCate=? and intCardTypeID>0"),
                                     {itemId, m_category});
            // The rows are copied out first, so the deletes do not run while the query is still
            // being read.
            while (q.next())
                cardPrices << Stored{q.value(0).toInt(), q.value(1).toDouble(), q.value(2).toInt()};
            for (const Stored &s : cardPrices)
                removeRow(s);
        }
        tx.commit();
    }
    // With uploading off the collected changes are dropped here, so switching it on later does not
    // send them.
    if (m_autoUpload)
        for (const auto &[keyId, action] : uploads)
            m_uploads.Enqueue(kPriceUploadTag, QString(), keyId, action, false);
    // The loop above deleted card-type rows from the table only; without this reload Price and
    // Display would still answer with them.
    if (type == iptMemberPrice && memberPriceSame)
        OpenCategory(m_category);
}

void ItemPriceStore::InitCategory()
{
    m_db.exec(QStringLiteral("delete from Item_PriceSet where intPriceCate=?"), {m_category});
    OpenCategory(m_category);
}

void ItemPriceStore::InitAll()
{
    m_db.exec(QStringLiteral("delete from Item_PriceSet"));
    // The rows of all categories are gone, but only the open one is held in memory, so reloading
    // it is enough.
    OpenCategory(m_category);
}

} // namespace quellix
