/*
 * Maintains two levels of data: operation kinds, and the operations that belong to a kind through
 * intOperateKindID. An editor reads a kind's operations into Operation values, changes one and
 * hands it back to SaveOperation, which inserts or updates depending on its id. Codes, the list of
 * kinds and the clean-up after a deleted kind are left to the Tdm_DAO. The writing methods check
 * the read-only flag first, so a refused call leaves the tables as they were.
 */
#include "items/ItemOperateKindStore.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/PickList.h"
#include "data_access/Tdm_DAO.h"

#include <QSqlQuery>

namespace quellix {

ItemOperateKindStore::ItemOperateKindStore(DbConnection &db, Tdm_DAO &dao)
    : m_db(db), m_dao(dao), m_defaults(db, ItemDefaults::OperateKinds())
{
}

QString ItemOperateKindStore::NextKindCode()
{
    QString code;
    m_dao.GetNewOperateKindCode(code);
    return code;
}

void ItemOperateKindStore::Kinds(PickList &list) { m_dao.GetOperateKindList(list); }

int ItemOperateKindStore::AppendKind(const QString &name, bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能新增操作种类，可能是没有操作权限"));
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw Exception(QStringLiteral("新操作种类名称未设置"));
    // This runs after the trim and the empty check, on the same text the insert stores, so
    // surrounding spaces cannot make a second kind of the same name.
    if (m_db.scalar(QStringLiteral("select count(*) from Item_OperateKind where vhrName=?"), {trimmed}).toInt() > 0)
        throw Exception(QStringLiteral("新操作种类名称不能与已有的重复"));
    m_db.exec(QStringLiteral("insert into Item_OperateKind (vhrCode, vhrName) values (?, ?)"), {NextKindCode(), trimmed});
    return int(m_db.lastInsertId());
}

void ItemOperateKindStore::DeleteKind(int kindId, bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能删除当前操作类别，可能是没有操作权限"));
    // The kind and the rows that use it go under one commit, which comes only after both steps
    // have returned.
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from Item_OperateKind where intID=?"), {kindId});
    m_dao.DeleteOperateKindUse(kindId);
    tx.commit();
}

QList<ItemOperateKindStore::Operation> ItemOperateKindStore::Operations(int kindId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, intOperateKindID, vhrCode, vhrName, decRate, bitBeforeCostGain, "
                                            "intWorkRole from Item_OperateDetails where intOperateKindID=? order by vhrCode"),
                             {kindId});
    QList<Operation> list;
    while (q.next()) {
        Operation op;
        op.id = q.value(0).toInt();
        op.kindId = q.value(1).toInt();
        op.code = q.value(2).toString();
        op.name = q.value(3).toString();
        // A null rate stays unset instead of turning into 0, and SaveOperation then refuses the
        // operation until a rate is given.
        if (!q.isNull(4))
            op.rate = q.value(4).toDouble();
        op.beforeCostGain = q.value(5).toInt() != 0;
        // A null role reads as 0, which SaveOperation turns back into null, so loading and saving
        // leaves it unchanged.
        op.workRole = q.value(6).toInt();
        list << op;
    }
    return list;
}

QString ItemOperateKindStore::NextOperationCode(int kindId)
{
    QString code;
    m_dao.GetNewOperateDetailCode(kindId, code);
    return code;
}

void ItemOperateKindStore::CheckMayAppendOperation(bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能新增操作，可能是没有操作权限"));
}

void ItemOperateKindStore::CheckMayModifyOperation(bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能修改操作属性，可能是没有操作权限"));
}

// Works on the caller's own object: the name is trimmed in place, even when a later check throws,
// and a new operation receives its id.
int ItemOperateKindStore::SaveOperation(Operation &op, bool readOnly)
{
    if (op.id == 0)
        CheckMayAppendOperation(readOnly);
    else
        CheckMayModifyOperation(readOnly);
    op.name = op.name.trimmed();
    if (op.name.isEmpty())
        throw Exception(QStringLiteral("操作名称尚未设置"));
    // An unset rate is refused, but a rate of 0 is a real value and passes.
    if (!op.rate)
        throw Exception(QStringLiteral("操作的比率必须设置"));
    // Both ends are allowed: 0 and 100 are stored, 100.5 is refused.
    if (*op.rate < 0 || *op.rate > 100)
        throw Exception(QStringLiteral("操作率数值必须在0~100之间"));
    // An invalid QVariant is bound as null, so "no role" is stored as null and not as 0.
    const QVariant role = op.workRole > 0 ? QVariant(op.workRole) : QVariant();
    if (op.id == 0) {
        m_db.exec(QStringLiteral("insert into Item_OperateDetails (intOperateKindID, vhrCode, vhrName, decRate, "
                                 "bitBeforeCostGain, intWorkRole) values (?, ?, ?, ?, ?, ?)"),
                  {op.kindId, op.code, op.name, *op.rate, op.beforeCostGain ? 1 : 0, role});
        // With the id written back, saving the same object again updates this row instead of
        // inserting a second one.
        op.id = int(m_db.lastInsertId());
    } else {
        // The kind is not among the updated columns, so a changed kindId does not move an existing
        // operation.
        m_db.exec(QStringLiteral("update Item_OperateDetails set vhrCode=?, vhrName=?, decRate=?, bitBeforeCostGain=?, "
                                 "intWorkRole=? where intID=?"),
                  {op.code, op.name, *op.rate, op.beforeCostGain ? 1 : 0, role, op.id});
    }
    return op.id;
}

void ItemOperateKindStore::DeleteOperation(int operationId, bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能删除当前操作，可能是没有权限"));
    m_db.exec(QStringLiteral("delete from Item_OperateDetails where intID=?"), {operationId});
}

void ItemOperateKindStore::InitialiseDefaults(bool readOnly)
{
    if (readOnly)
        throw Exception(QStringLiteral("不能进行该操作，可能是没有操作权限"));
    m_defaults.ClearAll();
}

} // namespace quellix
