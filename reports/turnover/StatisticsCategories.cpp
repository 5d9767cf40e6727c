/*
 * Keeps the categories by which item kinds are grouped for statistics. A category is a BaseData
 * row under kGroupParent; its members are sys_KeyCorrelateSet rows of type kLinkType, with the
 * category in intKey and the item kind in intKey2. Both tables hold other data as well, so the
 * statements here have to carry these constants. Callbacks bundles the editing methods for a
 * caller that works through functions.
 */
#include "StatisticsCategories.h"

#include "core/sys/DbConnection.h"

namespace quellix {

// The inner joins drop a link whose category or item kind is no longer in BaseData. CategoryLink
// is filled by position, so the select's columns must keep the order of its members.
std::vector<CategoryLink> StatisticsCategories::CategoryList()
{
    // Ordered by the group's id after its name, so that two groups of the
    // same name never interleave their kinds.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select k.intID, c.intID as intCategory, c.vhrName as vhrCategory, k.vhrName as vhrItemKind, k.intParentID "
        "from sys_KeyCorrelateSet s inner join BaseData c on c.intID=s.intKey inner join BaseData k on k.intID=s.intKey2 "
        "where s.intType=? and c.intParentID=? order by c.vhrName, c.intID, k.vhrCode"),
        {kLinkType, kGroupParent});
    std::vector<CategoryLink> links;
    while (q.next())
        links.push_back(CategoryLink{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                                     q.value(3).toString(), q.value(4).toInt()});
    return links;
}

void StatisticsCategories::GroupList(PickList &list)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from BaseData where intParentID=? order by intID"),
                             {kGroupParent});
    while (q.next())
        list.append(q.value(1).toString(), q.value(0).toInt());
}

// A kind linked to any category is left out, so it disappears from this list after AppendLink and
// returns after DeleteLink.
void StatisticsCategories::FreeItemKinds(PickList &list)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select intID, vhrCode, vhrName from BaseData a where ifnull(bitIsStoped,0)=0 and intParentID in (3,4) "
                       "and not exists (select 1 from sys_KeyCorrelateSet s where s.intType=? and s.intKey2=a.intID) "
                       "order by intType, vhrCode"),
        {kLinkType});
    while (q.next())
        list.append(q.value(1).toString() + QLatin1Char(':') + q.value(2).toString(), q.value(0).toInt());
}

// Unlike FreeItemKinds this doesn't filter out stopped kinds, so one stopped after it was linked
// is still listed and can be unlinked.
void StatisticsCategories::GroupItems(int category, PickList &list)
{
    QSqlQuery q = m_db.query(QStringLiteral("select k.intID, k.vhrCode, k.vhrName from sys_KeyCorrelateSet s inner join "
                                            "BaseData k on k.intID=s.intKey2 where s.intType=? and s.intKey=? "
                                            "order by k.vhrCode"),
                             {kLinkType, category});
    while (q.next())
        list.append(q.value(1).toString() + QLatin1Char(':') + q.value(2).toString(), q.value(0).toInt());
}

int StatisticsCategories::AppendCategory(const QString &name)
{
    m_db.exec(QStringLiteral("insert into BaseData(intParentID,intType,vhrCode,vhrName,bitIsStoped) values(?,2,'000',?,0)"),
              {kGroupParent, name});
    // Read straight after the insert: another insert on this connection in between would change
    // the id returned.
    return int(m_db.lastInsertId());
}

void StatisticsCategories::DeleteCategory(int category)
{
    // The parent condition keeps a wrong id from deleting another kind of BaseData row, such as an
    // item kind under parent 3 or 4.
    m_db.exec(QStringLiteral("delete from BaseData where intID=? and intParentID=?"), {category, kGroupParent});
}

int StatisticsCategories::AppendLink(int category, int itemKind)
{
    m_db.exec(QStringLiteral("insert into sys_KeyCorrelateSet(intType,intKey,intKey2) values(?,?,?)"),
              {kLinkType, category, itemKind});
    return int(m_db.lastInsertId());
}

void StatisticsCategories::DeleteLink(int category, int itemKind)
{
    m_db.exec(QStringLiteral("delete from sys_KeyCorrelateSet where intType=? and intKey=? and intKey2=?"),
              {kLinkType, category, itemKind});
}

// The lambdas capture this object, so the callbacks must not be called once it is gone.
KeyCorrelateCallbacks StatisticsCategories::Callbacks()
{
    KeyCorrelateCallbacks c;
    c.OnAppendCategory = [this](const QString &name) { return AppendCategory(name); };
    c.OnDeleteCategory = [this](int id) { DeleteCategory(id); };
    c.OnGetCategoryItems = [this](int id, PickList &members) { GroupItems(id, members); };
    c.OnAppendCorrItem = [this](int id, int item) { return AppendLink(id, item); };
    c.OnDeleteCorrItem = [this](int id, int item) { DeleteLink(id, item); };
    return c;
}

} // namespace quellix
