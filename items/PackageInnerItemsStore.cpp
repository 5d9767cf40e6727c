/*
 * Holds the contents of one package in memory while they are edited and writes them back in one
 * go. Load comes first: it fills the item list, the package's time limit, the server's extra
 * accounts, the rows, and a snapshot of the stored row ids. The add, remove and set methods change
 * only these members and mark what they touched. Save checks the rows, writes the marked ones and
 * deletes those missing from the snapshot within a transaction, and then queues the same changes
 * for the server.
 */
#include "items/PackageInnerItemsStore.h"

#include "core/common/ICommonRemoteCall.h"
#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/IUploadQueue.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"
#include "items/IItemServerLink.h"

#include <QSqlQuery>

namespace quellix {

namespace {

constexpr int kItemTableId = 46;
const QString kInnerItemsUploadTag = QStringLiteral("item_packageinneritems");

// Turns each null variant into an invalid one, so that isValid() is enough to tell whether a value
// is set.
QVariant nullIfEmpty(const QVariant &v) { return v.isValid() && !v.isNull() ? v : QVariant(); }

// Writes a date as midnight text, so 31 May 2024 becomes "2024-05-31 00:00:00", and an invalid
// date becomes null. dateOf goes the other way: it reads the first ten characters and ignores the
// time.
QVariant dateValue(const QDate &d)
{
    return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00")) : QVariant();
}

QDate dateOf(const QVariant &v) { return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd")); }

} // namespace

PackageInnerItemsStore::PackageInnerItemsStore(DbConnection &db, Tdm_DAO &dao, IUploadQueue &uploads,
                                               IItemServerLink *server, ICommonRemoteCall &remote)
    : m_db(db), m_dao(dao), m_uploads(uploads), m_server(server), m_remote(remote)
{
}

void PackageInnerItemsStore::Load(int packageId)
{
    m_packageId = packageId;
    m_items.clear();
    // The inner selects are distinct because an item held by three packages would otherwise come
    // back three times. The last one is limited to intType=1: in other rows intItemID is an
    // account key, and an account numbered 5 would otherwise mark item 5 as part of a package.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select a.intID, a.vhrName as vhrItemName, b.vhrName as vhrItemCateName, a.bitIsStop, c.intParentItemID, d.intItemID "
        "from ProductItem a left join BaseData b on a.intProItemType=b.intID "
        "left join (select distinct intParentItemID from Item_PackageInnerItems) c on a.intID=c.intParentItemID "
        "left join (select distinct intItemID from Item_PackageInnerItems where intType=1) d on a.intID=d.intItemID"));
    while (q.next()) {
        ItemInfo info;
        info.name = q.value(1).toString();
        info.categoryName = q.value(2).toString();
        info.stopped = q.value(3).toInt() != 0;
        info.ownsInnerItems = !q.value(4).isNull();
        info.isInnerItem = !q.value(5).isNull();
        m_items.insert(q.value(0).toInt(), info);
    }

    QSqlQuery pkg = m_db.query(QStringLiteral("select intPackageLifeLimitDays, dtmPackageLifeLimitDate from ProductItem "
                                              "where intID=?"),
                               {packageId});
    // Cleared before reading, so that nothing of a package loaded earlier remains if the query
    // finds no row.
    m_packageDays = QVariant();
    m_packageDate = QDate();
    if (pkg.next()) {
        m_packageDays = nullIfEmpty(pkg.value(0));
        m_packageDate = dateOf(pkg.value(1));
    }

    m_accounts.clear();
    // The extra accounts are not in the local tables, so each load asks the server, and a reply
    // that reports failure ends the load with the server's message.
    const QDomDocument reply = m_remote.CommonRemoteCall(QStringLiteral("shop_cardextraaccountcate_getset"), QString(), QString());
    QString cause;
    if (!Tvx_XMLTools::CheckResult(reply, cause))
        throw Exception(cause);
    const QDomElement recordSet = reply.elementsByTagName(QStringLiteral("RecordSet")).item(0).toElement();
    // A reply without a record set is accepted and leaves the shop with no extra accounts.
    if (!recordSet.isNull()) {
        MemTable table;
        Tvx_XMLTools::DefineFieldsFromXml(recordSet, table);
        Tvx_XMLTools::LoadDataSetFromXml(recordSet, table);
        for (table.first(); !table.eof(); table.next()) {
            ExtraAccount a;
            a.id = table.asInteger(QStringLiteral("intID"));
            a.name = table.asString(QStringLiteral("vhrName"));
            a.status = table.asInteger(QStringLiteral("intStatus"));
            // The table's fields are defined from the reply itself, so a column the server left
            // out doesn't exist here and has to be tested for before it is read.
            if (table.hasField(QStringLiteral("intLifeLimitDays")))
                a.lifeDays = nullIfEmpty(table.value(QStringLiteral("intLifeLimitDays")));
            if (table.hasField(QStringLiteral("dtmLifeLimitDate")) && !table.isNull(QStringLiteral("dtmLifeLimitDate")))
                a.lifeDate = table.asDateTime(QStringLiteral("dtmLifeLimitDate")).date();
            a.fundOnceOnly = table.hasField(QStringLiteral("intFundOnceOnly"))
                && table.asInteger(QStringLiteral("intFundOnceOnly")) != 0;
            m_accounts << a;
        }
    }

    // Packages don't nest: an item that is inside another package can't have contents of its own.
    // AddItem guards the other direction. The test needs m_items, filled above.
    if (m_items.value(packageId).isInnerItem)
        throw Exception(QStringLiteral("该项目当前已成为其他项目的套内项目，不能拥有自己的套内项目"));

    m_rows.clear();
    m_snapshot.clear();
    QSqlQuery rows = m_db.query(QStringLiteral("select intID, intType, intItemID, decAmount, decMoney, decFundRate, "
                                               "intLifeLimitDays, dtmLifeLimitDate, intUploadID from Item_PackageInnerItems "
                                               "where intParentItemID=? order by intID"),
                                {packageId});
    while (rows.next()) {
        Row r;
        r.id = rows.value(0).toInt();
        r.type = rows.value(1).toInt();
        r.itemId = rows.value(2).toInt();
        r.amount = nullIfEmpty(rows.value(3));
        r.money = rows.value(4).toDouble();
        r.fundRate = rows.value(5).toDouble();
        r.lifeDays = nullIfEmpty(rows.value(6));
        r.lifeDate = dateOf(rows.value(7));
        r.uploadId = rows.value(8).toInt();
        m_rows << r;
        // Keeps the upload id next to the row id, because Save still needs it for a row that has
        // been removed from m_rows by then.
        m_snapshot.append({r.id, r.uploadId});
    }
    m_modified = false;
    m_packageChanged = false;
}

// The first two entries both carry id 0 and can be told apart only by position. ItemEntries relies
// on this order: index 0 means no category filter, index 1 means account top-ups.
void PackageInnerItemsStore::CategoryEntries(PickList &list)
{
    list.append(QStringLiteral("[全部能用于计次的项目]"), 0);
    list.append(QStringLiteral("[金额账户充值项目]"), 0);
    PickList services;
    m_dao.GetServiceCategoryList(services);
    for (int i = 0; i < services.count(); ++i)
        list.append(QStringLiteral("服务) ") + services.text(i), services.id(i));
    PickList products;
    m_dao.GetProductCategoryList(products);
    for (int i = 0; i < products.count(); ++i)
        list.append(QStringLiteral("产品) ") + products.text(i), products.id(i));
}

void PackageInnerItemsStore::ItemEntries(int categoryIndex, int categoryId, PickList &list)
{
    if (categoryIndex == 1) {
        // The order matters here as well, since AddAccount reads positions 1 and 2 as points and
        // gift money. Extra accounts follow under their own ids, and those with a status other
        // than 0 are not offered.
        list.append(QStringLiteral("[卡金账户充值]"), 0);
        list.append(QStringLiteral("[卡积分账户充值]"), -1);
        list.append(QStringLiteral("[卡赠送账户充值]"), -2);
        for (const ExtraAccount &a : m_accounts)
            if (a.status == 0)
                list.append(QStringLiteral("[‘%1’账户充值]").arg(a.name), a.id);
        return;
    }
    // The first entry passes category 0 whatever id came with it.
    m_dao.GetItemList(list, 1, categoryIndex == 0 ? 0 : categoryId, 0, false, true);
}

// The pointer leads into m_accounts and holds only until the next Load refills that list. An
// unknown id gives nullptr, which callers have to check.
const PackageInnerItemsStore::ExtraAccount *PackageInnerItemsStore::account(int id) const
{
    for (const ExtraAccount &a : m_accounts)
        if (a.id == id)
            return &a;
    return nullptr;
}

// The one place where row numbers are checked. The setters go through it, so a bad index raises an
// exception before anything changes.
PackageInnerItemsStore::Row &PackageInnerItemsStore::rowAt(int row)
{
    if (row < 0 || row >= m_rows.size())
        throw Exception(QStringLiteral("未指定要加入的项目"));
    return m_rows[row];
}

bool PackageInnerItemsStore::hasRow(int type, int itemId) const
{
    for (const Row &r : m_rows)
        if (r.type == type && r.itemId == itemId)
            return true;
    return false;
}

int PackageInnerItemsStore::AddAccount(int entryIndex, int id)
{
    // Position 1 becomes key -1 and position 2 becomes -2; any other position uses the id. The
    // card money entry at position 0 has id 0 and so becomes pitCardMoney, while an extra account
    // with id 17 at position 3 becomes pitOtherAccount with key 17.
    const int key = entryIndex == 1 ? -1 : entryIndex == 2 ? -2 : id;
    const int type = key == 0 ? pitCardMoney : pitOtherAccount;
    if (hasRow(type, key))
        throw Exception(QStringLiteral("该金额充值项目已存在不能第二次加入"));
    Row r;
    r.type = type;
    r.itemId = key;
    // Card money starts as fully received. Other accounts start at 0, so they add nothing to
    // TotalReceived until a rate is set.
    r.fundRate = type == pitCardMoney ? 100 : 0;
    if (type == pitOtherAccount) {
        const ExtraAccount *a = key > 0 ? account(key) : nullptr;
        // The account's own limit is taken over only where MayLimit would also let the user edit
        // it.
        if (a && a->fundOnceOnly) {
            r.lifeDays = a->lifeDays;
            r.lifeDate = a->lifeDate;
        }
    }
    r.changed = true;
    m_rows << r;
    m_modified = true;
    return int(m_rows.size()) - 1;
}

// All checks run before the first change, so a refused item leaves the rows as they were and
// queues nothing.
int PackageInnerItemsStore::AddItem(int itemId)
{
    if (m_items.value(itemId).ownsInnerItems)
        throw Exception(QStringLiteral("被指定将加入的项目当前自身拥有套内项目不能加为其他项目的套内项目"));
    if (itemId < 1)
        throw Exception(QStringLiteral("未指定要加入的项目"));
    if (itemId == m_packageId)
        throw Exception(QStringLiteral("加入的套内项目不能为这个项目本身"));
    if (hasRow(pitCountedItem, itemId))
        throw Exception(QStringLiteral("该项目已经存在了不能再加入"));
    // The server must know the item before it can know the package holds
    // it, whichever list the item was picked from.
    if (m_dao.GlobalKeyOfLocal(kItemTableId, itemId) < 1 && m_server)
        m_server->QueueItem(itemId);
    Row r;
    r.type = pitCountedItem;
    r.itemId = itemId;
    // A new counted item starts with one use at the full rate, so its amount already passes
    // Validate.
    r.amount = 1.0;
    r.fundRate = 100;
    r.changed = true;
    m_rows << r;
    m_modified = true;
    return int(m_rows.size()) - 1;
}

void PackageInnerItemsStore::RemoveRow(int row)
{
    // Called just for its range check; the returned reference isn't used.
    rowAt(row);
    m_rows.removeAt(row);
    // No list of deletions is kept. Save notices the gap by comparing with the snapshot, so a row
    // that was added and removed between two saves leaves no trace in the database.
    m_modified = true;
}

// Zero, negative or null amounts are accepted while editing; Validate turns them down for counted
// items at Save.
void PackageInnerItemsStore::SetAmount(int row, const QVariant &amount)
{
    Row &r = rowAt(row);
    // Account top-ups count no uses.
    r.amount = r.type == pitCountedItem ? nullIfEmpty(amount) : QVariant();
    r.changed = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetMoney(int row, double money)
{
    Row &r = rowAt(row);
    r.money = money;
    r.changed = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetFundRate(int row, double rate)
{
    Row &r = rowAt(row);
    // Tested before the assignment, so a refused rate leaves the old one in place.
    if (rate < 0)
        throw Exception(QStringLiteral("实收比率不能小于0"));
    r.fundRate = rate;
    r.changed = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetLifeDays(int row, const QVariant &days)
{
    Row &r = rowAt(row);
    if (!MayLimit(r)) {
        r.lifeDays = QVariant();
        throw Exception(QStringLiteral("当前套内项目不能进行有效时限限制"));
    }
    r.lifeDays = nullIfEmpty(days);
    // A row is limited by days or by a date, not both. Setting 30 days clears the date, while 0 or
    // null days leave it alone. SetLifeDate does the reverse, and an invalid date there leaves the
    // days as they are.
    if (r.lifeDays.toInt() > 0)
        r.lifeDate = QDate();
    r.changed = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetLifeDate(int row, const QDate &date)
{
    Row &r = rowAt(row);
    if (!MayLimit(r)) {
        r.lifeDate = QDate();
        throw Exception(QStringLiteral("当前套内项目不能进行有效时限限制"));
    }
    r.lifeDate = date;
    if (date.isValid())
        r.lifeDays = QVariant();
    r.changed = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetPackageLifeDays(const QVariant &days)
{
    // Null is allowed and removes the limit in days; only a real value below 0 is refused.
    if (nullIfEmpty(days).isValid() && days.toInt() < 0)
        throw Exception(QStringLiteral("有效时限天数不能小于0"));
    m_packageDays = nullIfEmpty(days);
    if (m_packageDays.toInt() > 0)
        m_packageDate = QDate();
    // Kept apart from m_modified because this limit is stored in ProductItem, not in a content
    // row. Save uses it to decide whether to update the package item and queue it for the server.
    m_packageChanged = true;
    m_modified = true;
}

void PackageInnerItemsStore::SetPackageLifeDate(const QDate &date)
{
    m_packageDate = date;
    if (date.isValid())
        m_packageDays = QVariant();
    m_packageChanged = true;
    m_modified = true;
}

QString PackageInnerItemsStore::CategoryText(const Row &row) const
{
    return row.type == pitCountedItem ? m_items.value(row.itemId).categoryName : QStringLiteral("[账户充值]");
}

// Works out the text to show for a row from the loaded lists. A stopped item shows a placeholder
// instead of its name, and an account that can't be found shows the account text with an empty
// name.
QString PackageInnerItemsStore::NameText(const Row &row) const
{
    switch (row.type) {
    case pitCountedItem: {
        const ItemInfo info = m_items.value(row.itemId);
        return info.stopped ? QStringLiteral("[项目不可用]") : info.name;
    }
    case pitCardMoney:
        return QStringLiteral("[卡金账户充值]");
    default:
        if (row.itemId == -1)
            return QStringLiteral("[卡积分账户充值]");
        if (row.itemId == -2)
            return QStringLiteral("[卡赠送账户充值]");
        const ExtraAccount *a = account(row.itemId);
        return QStringLiteral("[‘%1’账户充值]").arg(a ? a->name : QString());
    }
}

// Only extra accounts marked fundOnceOnly by the server may have a time limit. Points (-1) and
// gift money (-2) are refused by the id test before any account is looked up.
bool PackageInnerItemsStore::MayLimit(const Row &row) const
{
    if (row.type != pitOtherAccount || row.itemId <= 0)
        return false;
    const ExtraAccount *a = account(row.itemId);
    return a && a->fundOnceOnly;
}

QVariant PackageInnerItemsStore::UnitPrice(const Row &row)
{
    // A null amount reads as 0, so this also prevents dividing by zero. A price exists for counted
    // items only: 300 for 10 uses gives 30 each.
    if (row.type != pitCountedItem || row.amount.toDouble() <= 0)
        return {};
    return row.money / row.amount.toDouble();
}

// The rate is a percentage: 300 at a rate of 80 counts as 240 received.
double PackageInnerItemsStore::ReceivedMoney(const Row &row) { return row.fundRate * row.money / 100; }

double PackageInnerItemsStore::TotalMoney() const
{
    double sum = 0;
    for (const Row &r : m_rows)
        sum += r.money;
    return sum;
}

double PackageInnerItemsStore::TotalReceived() const
{
    double sum = 0;
    for (const Row &r : m_rows)
        sum += ReceivedMoney(r);
    return sum;
}

// Returns the message for the first bad row, or an empty text if there is none. A counted item
// needs a positive amount but may have a money value of 0, while an account row needs money above
// 0.
QString PackageInnerItemsStore::Validate() const
{
    for (const Row &r : m_rows) {
        if (r.type == pitCountedItem && r.amount.toDouble() <= 0)
            return QStringLiteral("计次项目数量不能小于等于0");
        if (r.type != pitCountedItem && r.money <= 0)
            return QStringLiteral("账户充值项目金额不能小于等于0");
    }
    return {};
}

void PackageInnerItemsStore::Save()
{
    const QString failure = Validate();
    if (!failure.isEmpty())
        throw Exception(failure);
    QList<int> kept;
    QList<int> queued;
    {
        DbTransaction tx(m_db);
        for (Row &r : m_rows) {
            // Noted before the test for changes. Otherwise an unchanged row would look as if it
            // had been removed and would be deleted below.
            if (r.id > 0)
                kept << r.id;
            if (!r.changed)
                continue;
            const QVariantList values{m_packageId, r.type, r.itemId, r.amount, r.money, r.fundRate, r.lifeDays,
                                      dateValue(r.lifeDate)};
            if (r.id > 0) {
                m_db.exec(QStringLiteral("update Item_PackageInnerItems set intParentItemID=?, intType=?, intItemID=?, "
                                         "decAmount=?, decMoney=?, decFundRate=?, intLifeLimitDays=?, dtmLifeLimitDate=? "
                                         "where intID=?"),
                          values + QVariantList{r.id});
            } else {
                m_db.exec(QStringLiteral("insert into Item_PackageInnerItems (intParentItemID, intType, intItemID, decAmount, "
                                         "decMoney, decFundRate, intLifeLimitDays, dtmLifeLimitDate) values (?, ?, ?, ?, ?, "
                                         "?, ?, ?)"),
                          values);
                // The new id is needed for the upload queue and makes the next Save update this
                // row instead of inserting it again.
                r.id = int(m_db.lastInsertId());
            }
            queued << r.id;
        }
        // Whatever was stored at the last load or save and is no longer in m_rows goes. With a
        // snapshot of 4, 7 and 9 and rows 4 and 9 left, row 7 is deleted.
        for (const auto &[id, uploadId] : m_snapshot)
            if (!kept.contains(id))
                m_db.exec(QStringLiteral("delete from Item_PackageInnerItems where intID=?"), {id});
        if (m_packageChanged)
            m_db.exec(QStringLiteral("update ProductItem set intPackageLifeLimitDays=?, dtmPackageLifeLimitDate=? "
                                     "where intID=?"),
                      {m_packageDays, dateValue(m_packageDate), m_packageId});
        tx.commit();
    }
    // Queued only once stored: a failed write must not tell the server.
    if (m_packageChanged && m_server)
        m_server->QueueItem(m_packageId);
    // The local row is gone by now, so the deletion (2) is queued with the upload id from the
    // snapshot. Stored rows (1) are queued with their local id.
    for (const auto &[id, uploadId] : m_snapshot)
        if (!kept.contains(id))
            m_uploads.Enqueue(kInnerItemsUploadTag, QString(), uploadId, 2, false);
    for (int id : queued)
        m_uploads.Enqueue(kInnerItemsUploadTag, QString(), id, 1, true);
    // Rebuilt from the current rows so that newly inserted ones are covered too. Without this a
    // later Save would miss their removal and would report old deletions a second time.
    m_snapshot.clear();
    for (Row &r : m_rows) {
        r.changed = false;
        m_snapshot.append({r.id, r.uploadId});
    }
    m_packageChanged = false;
    m_modified = false;
}

} // namespace quellix
