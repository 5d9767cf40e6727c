#include "WageItemStore.h"

#include "ListRefill.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "data_access/WageAmounts.h"

#include <QSqlQuery>

namespace quellix {

WageItemStore::WageItemStore(DbConnection &db, MakeNewCode makeNewCode)
    : m_db(db), m_makeNewCode(std::move(makeNewCode))
{
}

void WageItemStore::LoadList(MemTable &list, bool stopped)
{
    QSqlQuery q = m_db.query(QStringLiteral("select *, case intIsAdd when -1 then '惩罚' when 1 then '奖励' else '' end "
                                            "as vhrIsAdd from WageItem where ")
                             + (stopped ? QStringLiteral("bitIsStop<>0") : QStringLiteral("(bitIsStop is null or bitIsStop=0)"))
                             + QStringLiteral(" order by intShowNO, vhrCode"));
    RefillList(list, q);
}

WageItemStore::Item WageItemStore::NewItem()
{
    Item item;
    item.code = m_makeNewCode(QStringLiteral("Select Max(iif(vhrCode is null, 0, vhrCode)) as maxcode From WageItem "
                                             "Where vhrCode Between '0%' and '9%'"),
                              QStringLiteral("工资项目编码"));
    return item;
}

WageItemStore::Item WageItemStore::Load(int itemId)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName, intIsAdd, decMoney, intShowNO, vhrKey, bitIsStop "
                                            "from WageItem where intID=?"),
                             {itemId});
    if (itemId == 0 || !q.next())
        throw Exception(QStringLiteral("编辑时，未找到相应的数据对象！"));
    Item item;
    item.id = q.value(0).toInt();
    item.code = q.value(1).toString();
    item.name = q.value(2).toString();
    item.isAdd = q.value(3).toInt();
    item.money = q.value(4).toDouble();
    item.showNo = q.value(5).toInt();
    item.key = q.value(6).toString();
    item.stopped = q.value(7).toInt() != 0;
    return item;
}

namespace {

// The wage sheet's own column titles, each with its refusal.
const std::pair<const char *, const char *> kReservedNames[] = {
    {"基本工资", "用户不能定义【基本工资】，请重新输入名称！"},
    {"项目提成", "用户不能定义【项目提成】，请重新输入名称！"},
    {"营业额提成", "用户不能定义【营业额提成】，请重新输入名称！"},
    {"合计", "用户不能定义【合计】，请重新输入名称！"},
};

QString reservedRefusal(const QString &name)
{
    const QString trimmed = name.trimmed();
    for (const auto &[reserved, refusal] : kReservedNames)
        if (trimmed == QString::fromUtf8(reserved))
            return QString::fromUtf8(refusal);
    return QString();
}

} // namespace

bool WageItemStore::IsReservedName(const QString &name) { return !reservedRefusal(name).isEmpty(); }

QString WageItemStore::Check(const Item &item, QString *field)
{
    auto refuse = [field](const char *column, const QString &text) {
        if (field)
            *field = QLatin1String(column);
        return text;
    };
    if (item.code.trimmed().isEmpty())
        return refuse("vhrCode", QStringLiteral("工资项目编码不能为空！"));
    if (item.name.trimmed().isEmpty())
        return refuse("vhrName", QStringLiteral("工资项目名称不能为空！"));
    if (const QString refusal = reservedRefusal(item.name); !refusal.isEmpty())
        return refuse("vhrName", refusal);
    if (item.isAdd != 1 && item.isAdd != -1)
        return refuse("intIsAdd", QStringLiteral("性质不能为空！"));
    if (const QString refusal = WageAmounts::Refusal(QStringLiteral("金额"), item.money); !refusal.isEmpty())
        return refuse("decMoney", refusal);
    // Stopped items keep their code and name: they may come back.
    if (m_db.scalar(QStringLiteral("select count(*) from WageItem where vhrCode=? and intID<>?"), {item.code, item.id}, 0)
            .toInt()
        > 0)
        return refuse("vhrCode", QStringLiteral("编码已被使用，请重新输入未使用的编码！"));
    if (m_db.scalar(QStringLiteral("select count(*) from WageItem where vhrName=? and intID<>?"), {item.name, item.id}, 0)
            .toInt()
        > 0)
        return refuse("vhrName", QStringLiteral("名称不能重复，请重新输入名称！"));
    return QString();
}

QString WageItemStore::NextKey()
{
    int largest = 0;
    QSqlQuery q = m_db.query(QStringLiteral("select vhrKey from WageItem where vhrKey is not null and vhrKey<>''"));
    while (q.next())
        largest = std::max(largest, q.value(0).toString().mid(4).toInt());
    if (largest >= MaxItems)
        throw Exception(QStringLiteral("工资项目超过规定数量"));
    return QStringLiteral("Item") + QString::number(largest + 1);
}

void WageItemStore::Save(Item &item)
{
    const QString refusal = Check(item);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    if (item.id > 0) {
        m_db.exec(QStringLiteral("update WageItem set vhrCode=?, vhrName=?, intIsAdd=?, decMoney=?, intShowNO=?, bitIsStop=? "
                                 "where intID=?"),
                  {item.code, item.name, item.isAdd, item.money, item.showNo, item.stopped ? 1 : 0, item.id});
        return;
    }
    // The key is taken and the row written in one step, so two workstations
    // cannot both take the same column.
    DbTransaction tx(m_db);
    const QString key = NextKey();
    m_db.exec(QStringLiteral("insert into WageItem (vhrCode, vhrName, intIsAdd, decMoney, intShowNO, vhrKey, bitIsStop) "
                             "values (?, ?, ?, ?, ?, ?, ?)"),
              {item.code, item.name, item.isAdd, item.money, item.showNo, key, item.stopped ? 1 : 0});
    const int id = int(m_db.lastInsertId());
    tx.commit();
    item.id = id;
    item.key = key;
}

bool WageItemStore::IsStopped(int itemId)
{
    return m_db.scalar(QStringLiteral("select bitIsStop from WageItem where intID=?"), {itemId}, 0).toInt() != 0;
}

bool WageItemStore::ToggleStop(int itemId)
{
    const bool stopped = !IsStopped(itemId);
    m_db.exec(QStringLiteral("update WageItem set bitIsStop=? where intID=?"), {stopped ? 1 : 0, itemId});
    return stopped;
}

} // namespace quellix
