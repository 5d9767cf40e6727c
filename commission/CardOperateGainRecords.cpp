#include "CardOperateGainRecords.h"

#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"
#include "core/tools/Tvx_StrTools.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

namespace {

// The period's bounds as texts compared with the stamps as they are
// stored (DbDate::toBoundText: a bare day or a moment), so that the date
// indexes find the period's rows instead of a read of every row.
QStringList periodBounds(const CardOperateGainRecords::Filter &f)
{
    // The end day is included: up to the start of the day after.
    return {DbDate::toBoundText(f.startDate.startOfDay()), DbDate::toBoundText(f.endDate.addDays(1).startOfDay())};
}

QString numberText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 15);
}

} // namespace

CardOperateGainRecords::CardOperateGainRecords(DbConnection &db) : m_db(db) {}

SheetRows CardOperateGainRecords::FetchGains(const Filter &f)
{
    QVariantList values{f.onlyWithGain ? 1 : 0, f.gainKind, f.gainKind, f.employeeId, f.employeeId,
                        f.validity,           f.validity, f.validity};
    // A row counts on its operation's business day, else (the operation
    // without one, or gone) on its own time: the period's operations are
    // found by their day and their rows by the operation, the rows without
    // such a day by their own time.
    QString period;
    if (!f.allTime) {
        const QStringList bounds = periodBounds(f);
        period = QStringLiteral(
            " and a.intID in (select g.intID from Card_OperateRecords r cross join Member_CardOperateGainDetails g "
            "where r.dtmBillDate>=? and r.dtmBillDate<? and g.intCORID=r.intID union all select g.intID from "
            "Member_CardOperateGainDetails g where g.dtmTime>=? and g.dtmTime<? and (select r.dtmBillDate from "
            "Card_OperateRecords r where r.intID=g.intCORID) is null)");
        values << bounds[0] << bounds[1] << bounds[0] << bounds[1];
    }
    QSqlQuery q = m_db.query(
        QStringLiteral(
            "select a.*, e.vhrName as vhrEmployeeName, b.dtmBillDate from Member_CardOperateGainDetails a "
            "left join Employee e on e.intID=a.intEmployeeID left join Card_OperateRecords b on b.intID=a.intCORID "
            "where ((?=0) or (ifnull(a.decGainMoney,0)>0)) and ((?=0) or (a.intGainType=?)) and "
            "((?=0) or (a.intEmployeeID=?)) and ((?=0) or ((?=1) and (a.bitValid<>0)) or "
            "((?=2) and (a.bitValid=0)))")
            + period + QStringLiteral(" order by datetime(a.dtmTime) desc, a.intID desc"),
        values);
    return SheetRows::Read(q);
}

SheetRows CardOperateGainRecords::FetchOperations(const Filter &f)
{
    // The period's operations by their time, each one's rows by the
    // operation (never by the employee's index, which would read every row
    // the employee ever had for each operation).
    QVariantList values;
    QString period;
    if (!f.allTime) {
        const QStringList bounds = periodBounds(f);
        period = QStringLiteral("(a.dtmTime>=? and a.dtmTime<?) and ");
        values << bounds[0] << bounds[1];
    }
    values << f.gainKind << f.gainKind << f.employeeId << f.employeeId;
    QSqlQuery q = m_db.query(
        QStringLiteral("select a.* from Card_OperateRecords a where ") + period
            + QStringLiteral("((?=0) or (a.intType=?)) and ((?=0) or exists (select 1 from "
                             "Member_CardOperateGainDetails g where g.intCORID=a.intID and +g.intEmployeeID=?)) "
                             "order by datetime(a.dtmTime) desc, a.intID desc"),
        values);
    return SheetRows::Read(q);
}

std::optional<QDate> CardOperateGainRecords::SetValid(int gainId, bool valid)
{
    m_db.exec(QStringLiteral("update Member_CardOperateGainDetails set bitValid=? where intID=?"), {valid ? 1 : 0, gainId});
    return OperationDay(m_db.scalar(QStringLiteral("select intCORID from Member_CardOperateGainDetails where intID=?"),
                                    {gainId}, 0)
                            .toInt());
}

std::optional<QDate> CardOperateGainRecords::OperationDay(int operationId)
{
    if (operationId <= 0)
        return std::nullopt;
    const QVariant day = m_db.scalar(
        QStringLiteral("select ifnull(nullif(dtmBillDate,''),dtmTime) from Card_OperateRecords where intID=?"),
        {operationId});
    const QDate date = QDate::fromString(day.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QStringList CardOperateGainRecords::PersonValues(int operationId)
{
    QSqlQuery q = m_db.query(
        QStringLiteral("select intMapItemID, intRoleID, intRoleID2, intEmployeeID, decGainRate, decGainValue, "
                       "decCostRate, decCostValue, decTurnoverRate, decTurnoverValue, decRate, bitBeforeCostGain "
                       "from Member_CardOperateGainDetails where intCORID=? order by intID"),
        {operationId});
    QStringList persons;
    int position = 0;
    while (q.next()) {
        ++position;
        QString p;
        const auto set = [&p](const char *name, const QString &value) {
            Tvx_StrTools::SetParamValue(p, QString::fromLatin1(name), value);
        };
        set("ItemID", q.isNull(0) ? QString() : QString::number(q.value(0).toInt()));
        // Rows of the three plain slots keep no role: their place names it.
        const int role = q.value(1).toInt();
        set("OperateID", QString::number(role > 0 ? role : position));
        set("OperateID2", QString::number(q.value(2).toInt()));
        set("EmployeeID", QString::number(q.value(3).toInt()));
        set("GainRate", numberText(q.value(4)));
        set("GainValue", numberText(q.value(5)));
        set("CostRate", numberText(q.value(6)));
        set("CostValue", numberText(q.value(7)));
        set("TurnoverRate", numberText(q.value(8)));
        set("TurnoverValue", numberText(q.value(9)));
        set("OperateRate", numberText(q.value(10)));
        set("BeforeCostGain", q.value(11).toInt() != 0 ? QStringLiteral("True") : QStringLiteral("False"));
        persons << p;
    }
    return persons;
}

void CardOperateGainRecords::WriteGains(Tdm_DAO &dao, int recordId, bool replace, const std::function<void()> &write)
{
    DbTransaction transaction(dao.Connection());
    if (replace)
        dao.DeleteCardOperateGains(recordId);
    write();
    transaction.commit();
}

} // namespace quellix
