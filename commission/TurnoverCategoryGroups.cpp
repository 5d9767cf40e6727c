/*
 * Lists the statistics categories and the item categories not yet grouped, and supplies the
 * callbacks through which a dialog edits both. Each callback writes or reads the database directly
 * and nothing is cached, so a list fetched earlier must be fetched again after a change.
 */
#include "TurnoverCategoryGroups.h"

#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// The two constants are equal but belong to different columns: this one is a BaseData parent, the
// next a sys_KeyCorrelateSet kind.
constexpr int kTurnoverCategoryParent = 100;
constexpr int kTurnoverGrouping = 100;

// "01:服务\烫染": the code, the kind and the name.
QString itemCategoryText(const QSqlQuery &q)
{
    // Expects the query's columns in the order ID, code, name, parent. Parent 3 is marked as
    // service, any other as product.
    return q.value(1).toString() + (q.value(3).toInt() == 3 ? QStringLiteral(":服务") : QStringLiteral(":产品"))
           + QLatin1Char('\\') + q.value(2).toString();
}

} // namespace

TurnoverCategoryGroups::TurnoverCategoryGroups(DbConnection &db, Tdm_DAO &dao) : m_db(db), m_dao(dao) {}

PickList TurnoverCategoryGroups::Groups() const
{
    PickList list;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BaseData where intParentID=? order by vhrCode"),
                             {kTurnoverCategoryParent});
    while (q.next())
        list.append(q.value(1).toString(), q.value(0).toInt());
    return list;
}

PickList TurnoverCategoryGroups::UngroupedItems() const
{
    PickList list;
    // The "not exists" test drops an item that is in any group already, which keeps it from being
    // offered to a second one.
    QSqlQuery q = m_db.query(
        QStringLiteral("select a.intID, a.vhrCode, a.vhrName, a.intParentID from BaseData a where a.intParentID in "
                       "(3,4) and a.bitIsStoped=0 and not exists (select 1 from sys_KeyCorrelateSet k where "
                       "k.intType=? and k.intKey2=a.intID) order by iif(a.intParentID=3,0,1), a.vhrCode"),
        {kTurnoverGrouping});
    while (q.next())
        list.append(itemCategoryText(q), q.value(0).toInt());
    return list;
}

// The callbacks capture this object, so it must outlive them.
KeyCorrelateCallbacks TurnoverCategoryGroups::Callbacks()
{
    KeyCorrelateCallbacks c;
    c.OnAppendCategory = [this](const QString &name) {
        QString code;
        m_dao.GetNewBaseDataCode(kTurnoverCategoryParent, 3, code);
        m_db.exec(QStringLiteral("insert into BaseData (intParentID, vhrCode, vhrName, intType, bitIsStoped) values "
                                 "(?, ?, ?, 2, 0)"),
                  {kTurnoverCategoryParent, code, name});
        // Read straight after the insert, before another insert on the connection can change it.
        return int(m_db.lastInsertId());
    };
    // The category's band rules stay: they are simply no longer used.
    c.OnDeleteCategory = [this](int groupId) {
        // The parent condition keeps an ID of some other kind of base data from being deleted.
        m_db.exec(QStringLiteral("delete from BaseData where intID=? and intParentID=?"),
                  {groupId, kTurnoverCategoryParent});
    };
    c.OnGetCategoryItems = [this](int groupId, PickList &members) {
        // Members appear in the order in which their grouping rows were numbered, not by code.
        QSqlQuery q = m_db.query(QStringLiteral("select b.intID, b.vhrCode, b.vhrName, b.intParentID from "
                                                "sys_KeyCorrelateSet a inner join BaseData b on a.intKey2=b.intID "
                                                "where a.intKey=? and a.intType=? order by a.intID"),
                                 {groupId, kTurnoverGrouping});
        while (q.next())
            members.append(itemCategoryText(q), q.value(0).toInt());
    };
    c.OnAppendCorrItem = [this](int groupId, int itemId) {
        m_db.exec(QStringLiteral("insert into sys_KeyCorrelateSet (intType, intKey, intKey2) values (?, ?, ?)"),
                  {kTurnoverGrouping, groupId, itemId});
        // Returns the item's ID, not the new row's, matching the IDs in the lists and the one
        // OnDeleteCorrItem looks for.
        return itemId;
    };
    c.OnDeleteCorrItem = [this](int groupId, int itemId) {
        // Removes one row, the lowest intID, even if the same pair is stored more than once.
        m_db.exec(QStringLiteral("delete from sys_KeyCorrelateSet where intID=(select intID from sys_KeyCorrelateSet "
                                 "where intType=? and intKey=? and intKey2=? order by intID limit 1)"),
                  {kTurnoverGrouping, groupId, itemId});
    };
    return c;
}

} // namespace quellix
