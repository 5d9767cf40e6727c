#include "TurnoverGainCalc.h"

#include "core/sys/DbConnection.h"
#include "data_access/Tdm_DAO.h"

namespace quellix {

int TurnoverGainCalc::CategoryRow::GuestCount() const
{
    int n = 0;
    for (const Quadrant &q : quadrants)
        n += q.guestCount;
    return n;
}

double TurnoverGainCalc::CategoryRow::TotalMoney() const
{
    double n = 0;
    for (const Quadrant &q : quadrants)
        n += q.turnover;
    return n;
}

double TurnoverGainCalc::CategoryRow::GuestGain() const
{
    double n = 0;
    for (const Quadrant &q : quadrants)
        n += q.guestGain;
    return n;
}

double TurnoverGainCalc::CategoryRow::TurnoverGain() const
{
    double n = 0;
    for (const Quadrant &q : quadrants)
        n += q.gain;
    return n;
}

TurnoverGainCalc::TurnoverGainCalc(Tdm_DAO &dao) : m_dao(dao) {}

QDateTime TurnoverGainCalc::MonthStart(const QString &month, int firstDay)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const int day = qBound(1, firstDay, 28);
    return QDateTime(QDate(first.year(), first.month(), day), QTime(0, 0));
}

QString TurnoverGainCalc::PeriodText(const QString &month, int firstDay)
{
    QString text = month + QStringLiteral(" 月");
    if (firstDay > 1)
        text += QStringLiteral("(%1日为月首日)").arg(firstDay);
    return text;
}

QString TurnoverGainCalc::DefaultMonth(const QStringList &months, const QDateTime &now, int firstDay)
{
    if (months.isEmpty())
        return QString();
    // The business month of a day before the first day is the month before.
    QDate day = now.date();
    if (day.day() < qBound(1, firstDay, 28))
        day = day.addMonths(-1);
    const QString current = day.toString(QStringLiteral("yyyy-MM"));
    return months.contains(current) ? current : months.last();
}

bool TurnoverGainCalc::HasStatisticsCategories()
{
    return m_dao.Connection()
               .scalar(QStringLiteral("select count(*) from BaseData where intParentID=100 and bitIsStoped=0"))
               .toInt()
        > 0;
}

std::vector<TurnoverGainCalc::CategoryRow> TurnoverGainCalc::Categories(int employeeId, const QDateTime &start,
                                                                        const QDateTime &end, bool cardTurnover)
{
    DbConnection &db = m_dao.Connection();
    QSqlQuery q;
    if (HasStatisticsCategories()) {
        q = db.query(QStringLiteral("select intID, vhrCode, vhrName, intParentID from BaseData where intParentID=100 "
                                    "and bitIsStoped=0 order by vhrCode"));
    } else if (employeeId <= 0) {
        q = db.query(QStringLiteral("select intID, vhrCode, vhrName, intParentID from BaseData where intParentID in "
                                    "(3,4) and bitIsStoped=0 order by vhrCode"));
    } else {
        q = db.query(
            QStringLiteral(
                "select x.intID, x.vhrCode, x.vhrName, x.intParentID from BaseData x where x.intParentID in (3,4) and "
                "x.bitIsStoped=0 and (exists (select 1 from Sale_EntryEmployee a inner join Sale_BillEntry b on "
                "a.intSaleEntryID=b.intID inner join Sale_Bill c on b.intBillID=c.intID inner join ProductItem d on "
                "b.intItemID=d.intID where a.intEmployeeID=? and d.intProItemType=x.intID and c.intBackOut=0 and "
                "c.dtmFillDate>=? and c.dtmFillDate<?) or (? and exists (select 1 from Member_CardOperateGainDetails a "
                "inner join Card_OperateRecords b on a.intCORID=b.intID inner join ProductItem d on "
                "a.intMapItemID=d.intID where a.intEmployeeID=? and a.bitValid<>0 and d.intProItemType=x.intID and "
                "datetime(b.dtmBillDate)>=? and datetime(b.dtmBillDate)<?))) order by x.vhrCode"),
            {employeeId, start, end, cardTurnover ? 1 : 0, employeeId, start, end});
    }
    std::vector<CategoryRow> rows;
    while (q.next()) {
        CategoryRow row;
        row.id = q.value(0).toInt();
        row.code = q.value(1).toString();
        row.name = q.value(2).toString();
        row.parentId = q.value(3).toInt();
        rows.push_back(row);
    }
    return rows;
}

std::vector<TurnoverGainCalc::QuadrantFilter> TurnoverGainCalc::QuadrantsOf(bool distSpecify, bool distBillKind)
{
    if (distSpecify && distBillKind)
        return {{0, 1, 1}, {1, 2, 1}, {2, 1, 2}, {3, 2, 2}};
    if (distSpecify)
        return {{0, 1, 0}, {1, 2, 0}};
    if (distBillKind)
        return {{0, 0, 1}, {2, 0, 2}};
    return {{0, 0, 0}};
}

TurnoverGainCalc::Result TurnoverGainCalc::Calculate(int employeeId, const QDateTime &start, const QDateTime &end,
                                                     const Options &o, const Progress &progress)
{
    Result result;
    result.categories = Categories(employeeId, start, end, o.cardTurnover);
    const bool byStatistics = HasStatisticsCategories();
    const bool details = o.calcMode >= 2 && o.calcMode <= 4;
    if (details)
        m_dao.CalcTurnoverGainDetails(o.calcMode, o.sectionMode == 1, employeeId, start, end, true, o.distSpecify,
                                      o.distBillKind, o.distTurnoverMode, o.cardTurnover);
    const std::vector<QuadrantFilter> quadrants = QuadrantsOf(o.distSpecify, o.distBillKind);
    const int total = int(result.categories.size() * quadrants.size());
    int done = 0;
    for (CategoryRow &row : result.categories) {
        const int itemKind = byStatistics ? 0 : row.id;
        const int cate = byStatistics ? row.id : 0;
        for (const QuadrantFilter &f : quadrants) {
            Quadrant &q = row.quadrants[std::size_t(f.index)];
            if (details) {
                m_dao.SumTurnoverGainDetails(itemKind, cate, f.billKind, f.specify, q.turnover, q.guestCount, q.gain,
                                             q.guestGain);
            } else {
                m_dao.GetEmployeeTurnoverGainByBands(employeeId, o.distTurnoverMode, itemKind, cate, f.specify,
                                                     o.sectionMode == 1, o.cardTurnover, start, end, f.billKind,
                                                     q.guestCount, q.turnover, q.guestGain, q.gain);
            }
            if (progress)
                progress(++done, total);
        }
    }
    if (details)
        result.details = readDetails();
    return result;
}

std::vector<TurnoverGainCalc::DetailLine> TurnoverGainCalc::readDetails()
{
    const QString table = Tdm_DAO::TurnoverGainDetailsTable();
    QSqlQuery q = m_dao.Connection().query(
        QStringLiteral(
            "select a.intID, ifnull(a.intType,1), b.vhrBillCode, b.vhrAddCode, "
            "iif(ifnull(a.intType,1)=2, o.dtmBillDate, b.dtmFillDate), p.vhrName, k.vhrName, "
            "iif(ifnull(a.intType,1)=2, null, s.vhrItemOperateName), p.intProItemType, p.intDataType, "
            "a.decAfterDiscountMoney, a.decTurnoverMoney, a.bitSpecify, a.intBillKind, a.decGainRate, a.decGainValue, "
            "a.decCostRate, a.decGainMoney, a.decGainRate2, a.decGainValue2, a.decCostRate2, a.decGainMoney2 "
            "from %1 a left join Sale_EntryEmployee s on ifnull(a.intType,1)=1 and s.intID=a.intDetailID "
            "left join Sale_BillEntry e on e.intID=s.intSaleEntryID "
            "left join Sale_Bill b on ifnull(a.intType,1)=1 and b.intID=e.intBillID "
            "left join Member_CardOperateGainDetails r on a.intType=2 and r.intID=a.intDetailID "
            "left join Card_OperateRecords o on o.intID=r.intCORID "
            "left join ProductItem p on p.intID=iif(ifnull(a.intType,1)=2, r.intMapItemID, e.intItemID) "
            "left join BaseData k on k.intID=p.intProItemType "
            "where (ifnull(a.intType,1)=1) or (p.intID is not null) order by a.intID")
            .arg(table));
    std::vector<DetailLine> lines;
    auto nullable = [&q](int i) { return q.isNull(i) ? QVariant() : QVariant(q.value(i).toDouble()); };
    while (q.next()) {
        DetailLine d;
        d.id = q.value(0).toInt();
        d.type = q.value(1).toInt();
        if (d.type == 1) {
            d.billCode = q.value(2).toString();
            d.addCode = q.value(3).toString();
        }
        d.billDate = QDate::fromString(q.value(4).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        d.itemName = q.value(5).toString();
        d.itemCateName = q.value(6).toString();
        d.itemOperateName = q.value(7).toString();
        d.itemCate = q.value(8).toInt();
        d.itemType = q.value(9).toInt();
        d.afterDiscountMoney = nullable(10);
        d.turnover = q.value(11).toDouble();
        d.specify = q.value(12).toInt() != 0;
        d.billKind = q.value(13).toInt();
        d.gainRate = nullable(14);
        d.gainValue = nullable(15);
        d.costRate = nullable(16);
        d.gainMoney = nullable(17);
        d.gainRate2 = nullable(18);
        d.gainValue2 = nullable(19);
        d.costRate2 = nullable(20);
        d.gainMoney2 = nullable(21);
        lines.push_back(d);
    }
    return lines;
}

TurnoverGainCalc::Result TurnoverGainCalc::CalculateOnOwnConnection(const DbSettings &settings, IDaoCommon &common,
                                                                    int employeeId, const QDateTime &start,
                                                                    const QDateTime &end, const Options &options,
                                                                    const Progress &progress)
{
    DbConnection &db = DbConnection::forCurrentThread(settings);
    Tdm_DAO dao(db, common);
    TurnoverGainCalc calc(dao);
    return calc.Calculate(employeeId, start, end, options, progress);
}

} // namespace quellix
