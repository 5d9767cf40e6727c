/*
 * Keeps the rows of Empl_ItemGainCalcMode: adds a mode by name, deletes one together with the rows
 * that point to it, and copies its settings between the table and a Params value. New codes and
 * the list of modes come from the Tdm_DAO, while the rest goes to the connection as SQL. Adding,
 * deleting and clearing take the caller's read-only flag and throw before their first statement
 * runs. The modes chosen for categories and items are reached through the ItemDefaults member.
 */
#include "items/ItemGainCalcModeStore.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

ItemGainCalcModeStore::ItemGainCalcModeStore(DbConnection &db, Tdm_DAO &dao)
    : m_db(db), m_dao(dao), m_defaults(db, ItemDefaults::GainCalcModes())
{
}

QString ItemGainCalcModeStore::NextModeCode()
{
    QString code;
    m_dao.GetNewGainCalcModeCode(code);
    return code;
}

void ItemGainCalcModeStore::Modes(PickList &list) { m_dao.GetGainCalcModeList(list); }

int ItemGainCalcModeStore::AppendMode(const QString &name, bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能新增提成计算模式，可能是没有操作权限"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw Exception(QStringLiteral("新提成计算模式名称未设置"));
    // The comparison uses the trimmed name, the same text that is inserted below, so a name typed
    // with spaces around it still collides with the stored one.
    if (m_db.scalar(QStringLiteral("select count(*) from Empl_ItemGainCalcMode where vhrName=?"), {trimmed}).toInt() > 0)
        throw Exception(QStringLiteral("新计算模式名称不能与已有的重复"));
    // A new mode computes each parameter separately and counts the
    // commission taken before cost into the cost; the rest stays empty.
    m_db.exec(QStringLiteral("insert into Empl_ItemGainCalcMode (vhrCode, vhrName, intCalcGainCate, "
                             "intBeforeCostGainInCost) values (?, ?, 1, 1)"),
              {NextModeCode(), trimmed});
    // The code is fetched while the insert's arguments are built, so the insert is the last
    // statement before this read and the id is the new mode's.
    return int(m_db.lastInsertId());
}

void ItemGainCalcModeStore::DeleteMode(int modeId, bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能删除当前计算模式，可能是没有操作权限"));
    // One transaction covers the mode and both tables of choices, so no category or item is left
    // naming a mode that is gone.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from Empl_ItemGainCalcMode where intID=?"), {modeId});
    m_db.exec(QStringLiteral("delete from ItemCate_GainCalcMode where intItemGainCalcModeID=?"), {modeId});
    m_db.exec(QStringLiteral("delete from Item_GainCalcMode where intItemGainCalcModeID=?"), {modeId});
    tx.commit();
}

bool ItemGainCalcModeStore::LoadParams(int modeId, Params &params)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intCalcGainCate, intUseItemOperateRate, intFixGainBeforeCost, "
                                            "intBeforeCostGainInCost, intCalcTurnoverHasItemCost, intGainCalcBaseMode, "
                                            "intCostCalcBaseMode, intTurnoverCalcBaseMode, intGainFactorMode, "
                                            "intFixGainNotMultiAmount from Empl_ItemGainCalcMode where intID=?"),
                             {modeId});
    // Without a row, params keeps what the caller passed in, so the result has to be tested before
    // the values are used.
    if (!q.next())
        return false;
    // Null and 0 both read as 1; other values pass unchanged, so 3 stays 3.
    const auto mode = [&q](int column) { return q.isNull(column) || q.value(column).toInt() == 0 ? 1 : q.value(column).toInt(); };
    const auto flag = [&q](int column) { return q.value(column).toInt() != 0; };
    // Only 2 is kept as 2; null, 0 or 5 becomes 1.
    params.calcGainCate = q.value(0).toInt() == 2 ? 2 : 1;
    params.useItemOperateRate = flag(1);
    params.fixGainBeforeCost = flag(2);
    params.beforeCostGainInCost = flag(3);
    params.calcTurnoverHasItemCost = flag(4);
    params.gainCalcBaseMode = mode(5);
    params.costCalcBaseMode = mode(6);
    params.turnoverCalcBaseMode = mode(7);
    params.gainFactorMode = mode(8);
    params.fixGainNotMultiAmount = flag(9);
    return true;
}

void ItemGainCalcModeStore::SaveParams(int modeId, const Params &p)
{
    // The values follow the order of the columns, with modeId last for the where clause; an id
    // without a row updates nothing.
    m_db.exec(QStringLiteral("update Empl_ItemGainCalcMode set intCalcGainCate=?, intUseItemOperateRate=?, "
                             "intFixGainBeforeCost=?, intBeforeCostGainInCost=?, intCalcTurnoverHasItemCost=?, "
                             "intGainCalcBaseMode=?, intCostCalcBaseMode=?, intTurnoverCalcBaseMode=?, intGainFactorMode=?, "
                             "intFixGainNotMultiAmount=? where intID=?"),
              {p.calcGainCate, p.useItemOperateRate ? 1 : 0, p.fixGainBeforeCost ? 1 : 0, p.beforeCostGainInCost ? 1 : 0,
               p.calcTurnoverHasItemCost ? 1 : 0, p.gainCalcBaseMode, p.costCalcBaseMode, p.turnoverCalcBaseMode,
               p.gainFactorMode, p.fixGainNotMultiAmount ? 1 : 0, modeId});
}

void ItemGainCalcModeStore::InitialiseDefaults(bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能进行该操作，可能是没有操作权限"));
    m_defaults.ClearAll();
}

} // namespace quellix
