/*
 * Keeps the BaseData table, a tree held together by intParentID, where each list is a top row with
 * its entries below it. Queries that return whole entries share one column list and one decoder,
 * so an Entry is filled the same way wherever it comes from. SaveRow checks an entry, using
 * CodeUsed for duplicates, then writes it and queues its upload before committing. Nothing is
 * cached between calls, and the database and queue are held by reference, so both must outlive the
 * store.
 */
#include "items/BaseDataStore.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/IUploadQueue.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The order is a contract with readEntry, which reads by position: a column added or moved here
// has to be added or moved there too.
const char *const kEntryColumns =
    "intID, intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, bitIsStoped, intType, uGUID";

// The query must already stand on a row. A null column reads as 0 or an empty text, and any
// non-zero flag counts as stopped, so both 1 and the -1 written by this class come back as true.
BaseDataStore::Entry readEntry(const QSqlQuery &q)
{
    BaseDataStore::Entry e;
    e.id = q.value(0).toInt();
    e.parentId = q.value(1).toInt();
    e.code = q.value(2).toString();
    e.name = q.value(3).toString();
    e.shortCode = q.value(4).toString();
    e.showNo = q.value(5).toInt();
    e.stopped = q.value(6).toInt() != 0;
    e.type = q.value(7).toInt();
    e.guid = q.value(8).toString();
    return e;
}

// Starts with next(), so it needs a query that has not been advanced yet; a row already fetched
// would be lost.
QList<BaseDataStore::Entry> readNamed(QSqlQuery &q)
{
    QList<BaseDataStore::Entry> list;
    while (q.next()) {
        BaseDataStore::Entry e = readEntry(q);
        // An entry without a name is kept in the table but never shown.
        if (!e.name.isEmpty())
            list << e;
    }
    return list;
}

} // namespace

BaseDataStore::BaseDataStore(DbConnection &db, IUploadQueue &uploads) : m_db(db), m_uploads(uploads) {}

// With several rows of that name the lowest intID wins, which keeps the answer stable. On false,
// `top` is left as the caller passed it.
bool BaseDataStore::FindTopRow(const QString &kind, Entry &top)
{
    QSqlQuery q = m_db.query(QStringLiteral("select %1 from BaseData where bitIsStoped=0 and intType=1 and vhrName=? "
                                            "order by intID limit 1")
                                 .arg(QLatin1String(kEntryColumns)),
                             {kind});
    if (!q.next())
        return false;
    top = readEntry(q);
    return true;
}

QList<BaseDataStore::Entry> BaseDataStore::Entries(int parentId, bool stopped)
{
    QSqlQuery q = m_db.query(QStringLiteral("select %1 from BaseData where %2 and intParentID=? "
                                            "order by intShowNO, vhrCode")
                                 .arg(QLatin1String(kEntryColumns),
                                      stopped ? QStringLiteral("bitIsStoped<>0") : QStringLiteral("bitIsStoped=0")),
                             {parentId});
    return readNamed(q);
}

// Unlike FindTopRow, this takes the top row whether or not it is stopped and whatever its type.
// When no top row has the name, the subquery gives null, which equals no parent, so the list is
// empty.
QList<BaseDataStore::Entry> BaseDataStore::EntriesOfTopName(const QString &topName)
{
    QSqlQuery q = m_db.query(QStringLiteral("select %1 from BaseData where (bitIsStoped is null or bitIsStoped=0) "
                                            "and intParentID=(select intID from BaseData where intParentID=0 "
                                            "and vhrName=? order by intID limit 1) order by intShowNO, vhrCode")
                                 .arg(QLatin1String(kEntryColumns)),
                             {topName});
    return readNamed(q);
}

// Nameless rows are counted here although the lists skip them, so a count can exceed the length of
// its list. Without any rows the sums are null and read as 0.
BaseDataStore::Counts BaseDataStore::CountEntries(int parentId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select count(*), sum(iif(bitIsStoped=0,1,0)), sum(iif(bitIsStoped<>0,1,0)) "
                                            "from BaseData where intParentID=?"),
                             {parentId});
    Counts c;
    if (q.next()) {
        c.all = q.value(0).toInt();
        c.active = q.value(1).toInt();
        c.stopped = q.value(2).toInt();
    }
    return c;
}

QString BaseDataStore::RowName(int id)
{
    return m_db.scalar(QStringLiteral("select vhrName from BaseData where intID=?"), {id}).toString();
}

QString BaseDataStore::RowValue(int id)
{
    return m_db.scalar(QStringLiteral("Select vhrValue From BaseData Where intID = ?"), {id}).toString();
}

bool BaseDataStore::LoadRow(int id, Entry &row)
{
    QSqlQuery q = m_db.query(QStringLiteral("select %1 from BaseData where intID=?").arg(QLatin1String(kEntryColumns)),
                             {id});
    if (!q.next())
        return false;
    row = readEntry(q);
    return true;
}

// True is stored as -1, so conditions on the flag should test for <>0 and not for 1. Nothing is
// queued for upload here.
void BaseDataStore::SetStopped(int id, bool stopped)
{
    m_db.exec(QStringLiteral("update BaseData set bitIsStoped=? where intID=?"), {stopped ? -1 : 0, id});
}

// For parent code "101" with entries "10101" and "10199", the parts from the fourth character on
// are 01 and 99, so the proposal is "101100". The limit of 18 digits keeps the cast within a
// 64-bit integer. The code is only proposed, not reserved; SaveRow still checks it.
QString BaseDataStore::ProposeCode(int parentId, const QString &parentCode)
{
    // An entry's number is its code less the three characters of its top
    // row's code. The numbers are compared as numbers, so 100 follows 99;
    // codes holding anything but digits take no part.
    const QVariant max = m_db.scalar(
        QStringLiteral("select max(cast(iif(length(vhrCode)>3, substr(vhrCode,4), vhrCode) as integer)) from BaseData "
                       "where intParentID=? and length(vhrCode) between 1 and 18 and vhrCode not glob '*[^0-9]*'"),
        {parentId});
    // The maximum is null when no entry has a usable code, and numbering then starts at 1, giving
    // the suffix "01".
    const qlonglong next = max.isNull() ? 1 : max.toLongLong() + 1;
    return parentCode + QString::number(next).rightJustified(2, QLatin1Char('0'));
}

// The search covers the whole table, under any parent and including stopped rows.
bool BaseDataStore::CodeUsed(const QString &code, int exceptId)
{
    return m_db.scalar(QStringLiteral("select count(*) from BaseData where vhrCode=? and intID<>?"),
                       {code.trimmed(), exceptId})
               .toInt()
        > 0;
}

// Changes the caller's entry as well: the code is trimmed, a missing guid is filled in and a new
// row receives its id. The checks throw before the transaction starts, so a refused entry writes
// nothing.
int BaseDataStore::SaveRow(Entry &row, const QString &kindCaption)
{
    row.code = row.code.trimmed();
    if (row.code.isEmpty())
        throw Exception(QStringLiteral("编码不能为空！"));
    if (row.name.isEmpty())
        throw Exception(QStringLiteral("名称不能为空！"));
    // Leaving out the row's own id lets an existing entry be saved again with its code unchanged.
    if (CodeUsed(row.code, row.id))
        throw Exception(QStringLiteral("编码已被使用，请重新输入未使用的编码！"));
    if (row.type == 1)
        throw Exception(QStringLiteral("系统数据，不能修改！"));
    if (row.guid.isEmpty())
        row.guid = Tvx_StrTools::NewGuidHexStr();
    DbTransaction tx(m_db);
    if (row.id == 0) {
        m_db.exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, vhrShortCode, intShowNO, "
                                 "bitIsStoped, intType, uGUID) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {row.parentId, row.code, row.name, row.shortCode, row.showNo, row.stopped ? -1 : 0, row.type,
                   row.guid});
        // Read straight after the insert, before another insert can replace the value; the upload
        // below needs this id.
        row.id = int(m_db.lastInsertId());
    } else {
        // The parent and the type are not updated, so saving neither moves an entry in the tree
        // nor changes its type.
        m_db.exec(QStringLiteral("update BaseData set vhrCode=?, vhrName=?, vhrShortCode=?, intShowNO=?, bitIsStoped=?, "
                                 "uGUID=? where intID=?"),
                  {row.code, row.name, row.shortCode, row.showNo, row.stopped ? -1 : 0, row.guid, row.id});
    }
    // The caption of the list decides whether an upload is queued; entries of other lists are
    // saved without one. Renaming one of these captions at the caller would silently stop its
    // uploads.
    if (kindCaption == QStringLiteral("产品项目分类") || kindCaption == QStringLiteral("服务项目分类"))
        m_uploads.Enqueue(QStringLiteral("item_category"), row.guid, row.id, 1, true);
    else if (kindCaption == QStringLiteral("职务信息"))
        m_uploads.Enqueue(QStringLiteral("empl_category"), row.guid, row.id, 1, true);
    tx.commit();
    return row.id;
}

} // namespace quellix
