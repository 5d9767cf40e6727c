// Commission calculation details: the rows of an employee's sale lines and card
// operations in a period, and the detail rows commission/TurnoverBandGains
// priced, kept per connection.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/TDateTime.h"

#include <QHash>

#include <vector>

namespace quellix {

namespace {

const QString kDetails = QStringLiteral("Calc_EmployeeTurnoverGainCalcDetails");

} // namespace

QString Tdm_DAO::TurnoverGainDetailsTable()
{
    return kDetails;
}

void Tdm_DAO::ensureTurnoverGainDetailsTable()
{
    // A temporary table: each connection, and so each workstation, computes
    // into its own, and the rows end with the connection.
    m_db->exec(QStringLiteral("create temp table if not exists %1 (intID integer primary key autoincrement, "
                              "intType integer, intDetailID integer, decAfterDiscountMoney real, decTurnoverMoney real, "
                              "bitSpecify integer not null default 0, intBillKind integer, decGainRate real, "
                              "decGainValue real, decCostRate real, decGainMoney real, decGainRate2 real, "
                              "decGainValue2 real, decCostRate2 real, decGainMoney2 real)")
                   .arg(kDetails));
}

bool Tdm_DAO::HasTurnoverCategories()
{
    return scalarWith(QStringLiteral("select count(*) as intCount from BaseData where (intParentID=100) and "
                                     "(bitIsStoped=0)"),
                      {}, 0)
               .toInt()
        > 0;
}

std::vector<Tdm_DAO::TurnoverGainLine> Tdm_DAO::GetTurnoverGainLines(int employeeId, const QDateTime &start,
                                                                    const QDateTime &end, bool includeCardOperates)
{
    // The employee's sale lines of settled, not voided bills in calculation
    // order, then the valid card-operation rows. The span of bill numbers
    // the period's bills hold comes from their date index; the employee's
    // shares within it are read by the employee's and bill's index, so a
    // period costs the employee's part of it at any length of history. Each
    // bill's date is checked again (a bill of another day may hold a number
    // inside the span); only the employee's own lines are sorted.
    static const QString saleLines = QStringLiteral(
        "select a.intID, b.decDiscountTotal, a.decTurnoverMoney, a.bitIsAssigner, c.intBuyerType, p.intDataType, "
        "p.intProItemType, c.intID from (select min(intID) as lo, max(intID) as hi from Sale_Bill where "
        "dtmFillDate>=:dtmStartDate and dtmFillDate<:dtmEndDate) r cross join Sale_EntryEmployee a cross join "
        "Sale_BillEntry b cross join Sale_Bill c left join ProductItem p on p.intID=b.intItemID where "
        "(a.intEmployeeID=:intEmployeeID) and (a.intSaleBillID>=r.lo) and (a.intSaleBillID<=r.hi) and "
        "(b.intID=a.intSaleEntryID) and (c.intID=b.intBillID) and (c.dtmFillDate>=:dtmStartDate) and "
        "(c.dtmFillDate<:dtmEndDate) and (c.intBackOut=0) and (c.dtmAccountTime is not null) order by a.intID");
    // The card rows: the period's operations found by their business day
    // (compared as a range on the stamp, DbDate::toBoundText), then the
    // employee's rows of each (by the operation, never the employee's
    // index), so a period costs its own operations however many the
    // employee had before.
    static const QString cardRows = QStringLiteral(
        "select a.intID, null, a.decTurnoverMoney, 0, 1, p.intDataType, p.intProItemType, b.intID from "
        "Card_OperateRecords b cross join Member_CardOperateGainDetails a left join ProductItem p on "
        "p.intID=a.intMapItemID where (b.dtmBillDate>=:dtmStartDate) and (b.dtmBillDate<:dtmEndDate) and "
        "(a.intCORID=b.intID) and (+a.intEmployeeID=:intEmployeeID) and (a.bitValid<>0) order by a.intID");
    std::vector<TurnoverGainLine> lines;
    const auto read = [&](const QString &sql, int type, const QVariant &from, const QVariant &to) {
        DaoStatement &s = Statement(sql);
        s.setParam(QStringLiteral("intEmployeeID"), employeeId);
        s.setParam(QStringLiteral("dtmStartDate"), from);
        s.setParam(QStringLiteral("dtmEndDate"), to);
        DaoCursor c = s.open();
        while (c.next()) {
            TurnoverGainLine l;
            l.type = type;
            l.detailId = c.value(0).toInt();
            l.afterDiscountMoney = c.value(1).isNull() ? QVariant() : QVariant(c.value(1).toDouble());
            l.turnover = c.value(2).toDouble();
            l.specify = c.value(3).toInt() != 0;
            l.billKind = c.value(4).toInt() == 3 ? 2 : 1;
            l.dataType = c.value(5).isNull() ? QVariant() : QVariant(c.value(5).toInt());
            l.itemCate = c.value(6).toInt();
            l.bill = {type, c.value(7).toInt()};
            lines.push_back(std::move(l));
        }
    };
    read(saleLines, 1, start, end);
    if (includeCardOperates)
        read(cardRows, 2, DbDate::toBoundText(start), DbDate::toBoundText(end));
    return lines;
}

QHash<int, int> Tdm_DAO::GetStatisticsCategoryOfItemCategories()
{
    // The statistics category of an item category: the first one naming it.
    QHash<int, int> statisticsOf;
    DaoCursor c = openWith(QStringLiteral("select intKey2, intKey from sys_KeyCorrelateSet where intType=100 "
                                          "order by intID desc"),
                           {});
    while (c.next())
        statisticsOf.insert(c.value(0).toInt(), c.value(1).toInt());
    return statisticsOf;
}

void Tdm_DAO::StoreTurnoverGainDetails(const std::vector<TurnoverGainLine> &lines)
{
    ensureTurnoverGainDetailsTable();
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from %1").arg(kDetails), {});
        // Many rows a statement: the rows keep the calculation order.
        constexpr std::size_t kBatch = 50;
        const QString row = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        for (std::size_t first = 0; first < lines.size(); first += kBatch) {
            const std::size_t last = std::min(lines.size(), first + kBatch);
            QVariantList values;
            QStringList rows;
            for (std::size_t i = first; i < last; ++i) {
                const TurnoverGainLine &l = lines[i];
                rows << row;
                values << l.type << l.detailId << l.afterDiscountMoney << l.turnover << (l.specify ? 1 : 0)
                       << l.billKind << l.gainRate << l.gainValue << l.costRate << l.gainMoney << l.gainRate2
                       << l.gainValue2 << l.costRate2 << l.gainMoney2;
            }
            m_db->exec(QStringLiteral("insert into %1 (intType, intDetailID, decAfterDiscountMoney, decTurnoverMoney, "
                                      "bitSpecify, intBillKind, decGainRate, decGainValue, decCostRate, decGainMoney, "
                                      "decGainRate2, decGainValue2, decCostRate2, decGainMoney2) values ")
                           .arg(kDetails)
                           + rows.join(QLatin1Char(',')),
                       values);
        }
    });
}

bool Tdm_DAO::HasAnyStatisticsCategory()
{
    return scalarWith(QStringLiteral("select count(*) from BaseData where intParentID=100"), {}, 0).toInt() > 0;
}

QList<int> Tdm_DAO::GetEmployeeTurnoverCategories(int employeeId, const QDateTime &start, const QDateTime &end,
                                                  bool byStatistics, bool includeCardTurnover)
{
    // Every active statistics category; or the active item categories in
    // which the employee has sales (or card operations) in the period. The
    // card operations are the period's, found by their business day (a
    // range on the stamp), and the employee's rows of each.
    static const QString sql = QStringLiteral(
        "select x.intID from BaseData x where (x.bitIsStoped=0) and (((@intMode=2) and "
        "(x.intParentID=@intTurnoverCateParentID)) or ((@intMode=1) and (x.intParentID in (3,4)) and ("
        "exists (select 1 from Sale_EntryEmployee a inner join Sale_BillEntry b on a.intSaleEntryID=b.intID "
        "inner join Sale_Bill c on b.intBillID=c.intID inner join ProductItem d on b.intItemID=d.intID where "
        "(a.intEmployeeID=@intEmployeeID) and (d.intProItemType=x.intID) and (c.dtmFillDate>=@dtmStartDate) and "
        "(c.dtmFillDate<@dtmEndDate) and (c.intBackOut=0) and (c.dtmAccountTime is not null) and "
        "((@intIgnoreNotInStatiBill<>0) or (c.intInStati<>0))) or ((@intCalcCardTurnover is not null) and "
        "exists (select 1 from Card_OperateRecords b cross join Member_CardOperateGainDetails a cross join "
        "ProductItem d where (b.dtmBillDate>=@dtmCardStart) and (b.dtmBillDate<@dtmCardEnd) and "
        "(a.intCORID=b.intID) and (+a.intEmployeeID=@intEmployeeID) and (a.bitValid<>0) and "
        "(d.intID=a.intMapItemID) and (d.intProItemType=x.intID)))))) "
        "order by x.vhrCode");
    QList<int> categories;
    {
        DaoStatement &s = Statement(sql);
        SetParam(s, QStringLiteral("intEmployeeID"), employeeId);
        SetParam(s, QStringLiteral("dtmStartDate"), start);
        SetParam(s, QStringLiteral("dtmEndDate"), end);
        SetParam(s, QStringLiteral("dtmCardStart"), DbDate::toBoundText(start));
        SetParam(s, QStringLiteral("dtmCardEnd"), DbDate::toBoundText(end));
        SetParam(s, QStringLiteral("intMode"), byStatistics ? 2 : 1);
        SetParam(s, QStringLiteral("intTurnoverCateParentID"), 100);
        SetParam(s, QStringLiteral("intIgnoreNotInStatiBill"), 0);
        SetParam(s, QStringLiteral("intCalcCardTurnover"), includeCardTurnover ? QVariant(1) : QVariant());
        DaoCursor c = s.open();
        while (c.next())
            categories << c.value(0).toInt();
    }
    return categories;
}

void Tdm_DAO::SumTurnoverGainDetails(int itemKind, int turnoverCate, int billKind, int specifyMode, double &turnover,
                                     int &customerCount, double &gain, double &gainByCount)
{
    ensureTurnoverGainDetailsTable();
    static const QString item = QStringLiteral(
        "((@intItemKind=0) or (p.intProItemType=@intItemKind)) and ((@intTurnoverCate=0) or (p.intProItemType in "
        "(select z.intKey2 from sys_KeyCorrelateSet z where z.intType=100 and z.intKey=@intTurnoverCate)))");
    const QString sql =
        QStringLiteral(
            "select sum(t), count(distinct bill), sum(g), sum(g2) from (select a.decTurnoverMoney as t, "
            "a.decGainMoney as g, a.decGainMoney2 as g2, 'B' || e.intBillID as bill from %1 a left join "
            "Sale_EntryEmployee s on s.intID=a.intDetailID left join "
            "Sale_BillEntry e on e.intID=s.intSaleEntryID left join ProductItem p on p.intID=e.intItemID where "
            "(ifnull(a.intType,1)=1) and ((@intSpecifyMode=0) or ((@intSpecifyMode=1) and (a.bitSpecify=0)) or "
            "((@intSpecifyMode=2) and (a.bitSpecify<>0))) and ((@intBillKind=0) or (a.intBillKind=@intBillKind)) "
            "and %2 "
            "union all select a.decTurnoverMoney, a.decGainMoney, a.decGainMoney2, 'C' || r.intCORID from %1 a "
            "left join "
            "Member_CardOperateGainDetails r on r.intID=a.intDetailID left join ProductItem p on "
            "p.intID=r.intMapItemID where (a.intType=2) and (p.intID is not null) and (@intSpecifyMode in (0,1)) and "
            "(@intBillKind in (0,1)) and %2)")
            .arg(kDetails, item);
    DaoStatement &s = Statement(sql);
    SetParam(s, QStringLiteral("intItemKind"), itemKind);
    SetParam(s, QStringLiteral("intTurnoverCate"), turnoverCate);
    SetParam(s, QStringLiteral("intBillKind"), billKind);
    SetParam(s, QStringLiteral("intSpecifyMode"), specifyMode);
    DaoCursor c = s.open();
    c.next();
    turnover = c.value(0).toDouble();
    customerCount = c.value(1).toInt();
    gain = c.value(2).toDouble();
    gainByCount = c.value(3).toDouble();
}

} // namespace quellix
