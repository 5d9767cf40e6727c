// Commission calculation details: one row per sale line and card operation
// of an employee in a period, each priced by the turnover bands of its group.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Money.h"

#include <QSet>

#include <map>
#include <tuple>
#include <vector>

namespace quellix {

namespace {

const QString kDetails = QStringLiteral("Calc_EmployeeTurnoverGainCalcDetails");

// The figures of one detail row that its group and its price depend on.
struct DetailRow
{
    int id = 0;
    int type = 1;
    double turnover = 0;
    bool specify = false;
    int billKind = 1;
    QVariant dataType;  // 0 service, 1 product, null without an item
    int itemCate = 0;
    QVariant statCate;  // null outside every statistics category
    std::pair<int, int> bill; // (type, bill): a change counts one customer
};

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

bool Tdm_DAO::hasTurnoverCategories()
{
    return scalarWith(QStringLiteral("select count(*) as intCount from BaseData where (intParentID=100) and "
                                     "(bitIsStoped=0)"),
                      {}, 0)
               .toInt()
        > 0;
}

void Tdm_DAO::CalcTurnoverGainDetails(int calcMode, bool running, int employeeId, const QDateTime &start,
                                      const QDateTime &end, bool perCategory, bool distSpecify, bool distBillKind,
                                      bool distTurnoverMode, bool includeCardOperates)
{
    Q_UNUSED(perCategory); // callers pass it; the calculation mode decides
    ensureTurnoverGainDetailsTable();
    RunInOwnTrans([&] {
        execWith(QStringLiteral("delete from %1").arg(kDetails), {});
        execWith(QStringLiteral(
                     "insert into %1 (intType, intDetailID, decAfterDiscountMoney, decTurnoverMoney, bitSpecify, "
                     "intBillKind) select 1, a.intID, b.decDiscountTotal, a.decTurnoverMoney, "
                     "iif(ifnull(a.bitIsAssigner,0)<>0,1,0), iif(c.intBuyerType=3,2,1) from Sale_EntryEmployee a "
                     "inner join Sale_BillEntry b on a.intSaleEntryID=b.intID inner join Sale_Bill c on "
                     "b.intBillID=c.intID where (a.intEmployeeID=:intEmployeeID) and (c.dtmFillDate>=:dtmStartDate) "
                     "and (c.dtmFillDate<:dtmEndSate) and (c.intBackOut=0) and (c.dtmAccountTime is not null) "
                     "order by a.intID")
                     .arg(kDetails),
                 {{QStringLiteral("intEmployeeID"), employeeId},
                  {QStringLiteral("dtmStartDate"), start},
                  {QStringLiteral("dtmEndSate"), end}});
        if (includeCardOperates) {
            execWith(QStringLiteral("insert into %1 (intType, intDetailID, decTurnoverMoney, bitSpecify, intBillKind) "
                                    "select 2,a.intID,a.decTurnoverMoney,0,1 from Member_CardOperateGainDetails a "
                                    "inner join Card_OperateRecords b on a.intCORID=b.intID where "
                                    "(a.intEmployeeID=:intEmployeeID) and (a.bitValid<>0) and "
                                    "(datetime(b.dtmBillDate)>=:dtmStartDate) and (datetime(b.dtmBillDate)<:dtmEndSate) "
                                    "order by a.intID")
                         .arg(kDetails),
                     {{QStringLiteral("intEmployeeID"), employeeId},
                      {QStringLiteral("dtmStartDate"), start},
                      {QStringLiteral("dtmEndSate"), end}});
        }
        if (calcMode < 2 || calcMode > 4)
            return;

        const bool byStatistics = hasTurnoverCategories();
        std::vector<DetailRow> rows;
        {
            DaoCursor c = openWith(
                QStringLiteral(
                    "select a.intID, ifnull(a.intType,1), a.decTurnoverMoney, a.bitSpecify, a.intBillKind, "
                    "p.intDataType, p.intProItemType, (select k.intKey from sys_KeyCorrelateSet k where k.intType=100 "
                    "and k.intKey2=p.intProItemType order by k.intID limit 1), "
                    "iif(ifnull(a.intType,1)=2, r.intCORID, e.intBillID) from %1 a "
                    "left join Sale_EntryEmployee s on ifnull(a.intType,1)=1 and s.intID=a.intDetailID "
                    "left join Sale_BillEntry e on e.intID=s.intSaleEntryID "
                    "left join Member_CardOperateGainDetails r on a.intType=2 and r.intID=a.intDetailID "
                    "left join ProductItem p on p.intID=iif(ifnull(a.intType,1)=2, r.intMapItemID, e.intItemID) "
                    "order by a.intID")
                    .arg(kDetails),
                {});
            while (c.next()) {
                DetailRow row;
                row.id = c.value(0).toInt();
                row.type = c.value(1).toInt();
                row.turnover = c.value(2).toDouble();
                row.specify = c.value(3).toInt() != 0;
                row.billKind = c.value(4).toInt();
                row.dataType = c.value(5);
                row.itemCate = c.value(6).toInt();
                row.statCate = c.value(7);
                row.bill = {row.type, c.value(8).toInt()};
                rows.push_back(row);
            }
        }

        // The groups priced together, each a list of rows in intID order.
        std::vector<std::vector<const DetailRow *>> groups;
        if (calcMode == 2) {
            groups.emplace_back();
            for (const DetailRow &row : rows)
                groups.back().push_back(&row);
        } else if (calcMode == 3) {
            for (const int kind : {0, 1}) {
                groups.emplace_back();
                for (const DetailRow &row : rows)
                    if (!row.dataType.isNull() && row.dataType.toInt() == kind)
                        groups.back().push_back(&row);
            }
        } else {
            std::map<int, std::size_t> byKey;
            for (const DetailRow &row : rows) {
                if (byStatistics && row.statCate.isNull())
                    continue; // outside every statistics category: not priced
                const int key = byStatistics ? row.statCate.toInt() : row.itemCate;
                auto [it, added] = byKey.emplace(key, groups.size());
                if (added)
                    groups.emplace_back();
                groups[it->second].push_back(&row);
            }
        }

        // Rows of one group share their band terms whenever their figures do.
        using TermsKey = std::tuple<int, int, int, int, double>;
        std::map<TermsKey, BandGainParams> terms;
        auto termsFor = [&](int itemKind, int cate, int billKind, int mode, double amount) {
            const TermsKey key{itemKind, cate, billKind, mode, amount};
            auto it = terms.find(key);
            if (it == terms.end())
                it = terms.emplace(key, GetBandGainParams(employeeId, distTurnoverMode, itemKind, cate, billKind,
                                                          mode, amount))
                         .first;
            return it->second;
        };

        DaoStatement &update = Statement(
            QStringLiteral("update %1 set decGainRate=:decGainRate, decGainValue=:decGainValue, "
                           "decCostRate=:decCostRate, decGainMoney=:decGainMoney, decGainRate2=:decGainRate2, "
                           "decGainValue2=:decGainValue2, decCostRate2=:decCostRate2, decGainMoney2=:decGainMoney2 "
                           "where intID=:intID")
                .arg(kDetails));
        for (const auto &group : groups) {
            double groupTurnover = 0;
            int groupCount = 0;
            auto countIn = [](const DetailRow *row, const DetailRow *previous) {
                return previous == nullptr || previous->bill != row->bill ? 1 : 0;
            };
            if (!running) {
                const DetailRow *previous = nullptr;
                for (const DetailRow *row : group) {
                    groupTurnover += row->turnover;
                    groupCount += countIn(row, previous);
                    previous = row;
                }
            }
            const DetailRow *previous = nullptr;
            for (const DetailRow *row : group) {
                if (running) {
                    groupTurnover += row->turnover;
                    groupCount += countIn(row, previous);
                }
                previous = row;
                const int billKind = distBillKind ? row->billKind : 1;
                const bool designated = distSpecify && row->specify;
                const int itemKind = byStatistics ? 0 : row->itemCate;
                const int cate = byStatistics ? row->statCate.toInt() : 0;
                auto price = [&](int mode, double amount, const char *suffix) {
                    const BandGainParams p = termsFor(itemKind, cate, billKind, mode, amount);
                    const double rate = designated ? p.gainRateA : p.gainRate;
                    const double value = designated ? p.gainValueA : p.gainValue;
                    // To the cent before it is told apart from nothing, so a
                    // stray fraction never shows as a commission of 0.00.
                    const double money = Money::round(value > 0 ? value
                        : rate > 0 ? row->turnover * rate / 100 * (100 - p.costRate) / 100
                                   : 0.0);
                    const QString s = QString::fromLatin1(suffix);
                    update.setParam(QStringLiteral("decGainRate") + s, positiveOrNull(rate));
                    update.setParam(QStringLiteral("decGainValue") + s, positiveOrNull(value));
                    update.setParam(QStringLiteral("decCostRate") + s, positiveOrNull(p.costRate));
                    update.setParam(QStringLiteral("decGainMoney") + s, positiveOrNull(money));
                };
                // A sum of many lines drifts off the cent (999.9999... for
                // 1000): the band that holds it is chosen on the cent.
                price(1, Money::round(groupTurnover), "");
                price(2, groupCount, "2");
                update.setParam(QStringLiteral("intID"), row->id);
                update.exec();
            }
        }
    });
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

void Tdm_DAO::GetGainBaseList(PickList &list)
{
    list.append(QStringLiteral("项目(产品)折后额"), 1);
    list.append(QStringLiteral("项目(产品)折前额"), 2);
    list.append(QStringLiteral("业绩额"), 5);
}

void Tdm_DAO::GetTurnoverBaseList(PickList &list)
{
    list.append(QStringLiteral("项目(产品)折后额"), 1);
    list.append(QStringLiteral("项目(产品)折前额"), 2);
    list.append(QStringLiteral("业绩为零"), 5);
}

void Tdm_DAO::GetFixGainTimingList(PickList &list)
{
    list.append(QStringLiteral("在计算出提成后起作用"), 1);
    list.append(QStringLiteral("在计算成本前起作用"), 2);
}

} // namespace quellix
