// Commission calculation details: one row per sale line and card operation
// of an employee in a period, each priced by the turnover bands of its group.
#include "Tdm_DAO.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Money.h"

#include <QHash>
#include <QSet>

#include <map>
#include <tuple>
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

bool Tdm_DAO::hasTurnoverCategories()
{
    return scalarWith(QStringLiteral("select count(*) as intCount from BaseData where (intParentID=100) and "
                                     "(bitIsStoped=0)"),
                      {}, 0)
               .toInt()
        > 0;
}

std::vector<Tdm_DAO::TurnoverGainLine> Tdm_DAO::PriceTurnoverGainLines(int calcMode, bool running, int employeeId,
                                                                      const QDateTime &start, const QDateTime &end,
                                                                      bool distSpecify, bool distBillKind,
                                                                      bool distTurnoverMode, bool includeCardOperates)
{
    // The employee's sale lines of settled, not voided bills in calculation
    // order, then the valid card-operation rows. Cross joins start from the
    // employee's own lines (in key order through the employee's index), so
    // the month of the whole shop is never scanned.
    static const QString saleLines = QStringLiteral(
        "select a.intID, b.decDiscountTotal, a.decTurnoverMoney, a.bitIsAssigner, c.intBuyerType, p.intDataType, "
        "p.intProItemType, c.intID from Sale_EntryEmployee a cross join Sale_BillEntry b cross join Sale_Bill c "
        "left join ProductItem p on p.intID=b.intItemID where "
        "(a.intEmployeeID=:intEmployeeID) and (b.intID=a.intSaleEntryID) and (c.intID=b.intBillID) and "
        "(c.dtmFillDate>=:dtmStartDate) and (c.dtmFillDate<:dtmEndDate) and (c.intBackOut=0) and "
        "(c.dtmAccountTime is not null) order by a.intID");
    static const QString cardRows = QStringLiteral(
        "select a.intID, null, a.decTurnoverMoney, 0, 1, p.intDataType, p.intProItemType, b.intID from "
        "Member_CardOperateGainDetails a cross join Card_OperateRecords b left join ProductItem p on "
        "p.intID=a.intMapItemID where (a.intEmployeeID=:intEmployeeID) and (b.intID=a.intCORID) and "
        "(a.bitValid<>0) and (datetime(b.dtmBillDate)>=:dtmStartDate) and (datetime(b.dtmBillDate)<:dtmEndDate) "
        "order by a.intID");
    std::vector<TurnoverGainLine> lines;
    const auto read = [&](const QString &sql, int type) {
        DaoStatement &s = Statement(sql);
        s.setParam(QStringLiteral("intEmployeeID"), employeeId);
        s.setParam(QStringLiteral("dtmStartDate"), start);
        s.setParam(QStringLiteral("dtmEndDate"), end);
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
    read(saleLines, 1);
    if (includeCardOperates)
        read(cardRows, 2);
    if (calcMode < 2 || calcMode > 4)
        return lines;

    // The statistics category of an item category: the first one naming it.
    const bool byStatistics = hasTurnoverCategories();
    QHash<int, int> statisticsOf;
    if (byStatistics) {
        DaoCursor c = openWith(QStringLiteral("select intKey2, intKey from sys_KeyCorrelateSet where intType=100 "
                                              "order by intID desc"),
                               {});
        while (c.next())
            statisticsOf.insert(c.value(0).toInt(), c.value(1).toInt());
    }

    // The groups priced together, each a list of rows in calculation order.
    // A card operation not booked as an item takes part in no group.
    const auto priced = [](const TurnoverGainLine &l) { return l.type != 2 || !l.dataType.isNull(); };
    std::vector<std::vector<TurnoverGainLine *>> groups;
    if (calcMode == 2) {
        groups.emplace_back();
        for (TurnoverGainLine &l : lines)
            if (priced(l))
                groups.back().push_back(&l);
    } else if (calcMode == 3) {
        for (const int kind : {0, 1}) {
            groups.emplace_back();
            for (TurnoverGainLine &l : lines)
                if (!l.dataType.isNull() && l.dataType.toInt() == kind)
                    groups.back().push_back(&l);
        }
    } else {
        std::map<int, std::size_t> byKey;
        for (TurnoverGainLine &l : lines) {
            if (!priced(l))
                continue;
            if (byStatistics && !statisticsOf.contains(l.itemCate))
                continue; // outside every statistics category: not priced
            const int key = byStatistics ? statisticsOf.value(l.itemCate) : l.itemCate;
            auto [it, added] = byKey.emplace(key, groups.size());
            if (added)
                groups.emplace_back();
            groups[it->second].push_back(&l);
        }
    }

    // The band rules of one look-up key are read once; each row then finds
    // its band among them in memory.
    using CandidatesKey = std::tuple<int, int, int, int>;
    std::map<CandidatesKey, std::vector<BandCandidate>> candidates;
    auto termsFor = [&](int itemKind, int cate, int billKind, int mode, double amount) {
        const CandidatesKey key{itemKind, cate, billKind, mode};
        auto it = candidates.find(key);
        if (it == candidates.end())
            it = candidates.emplace(key, bandCandidates(employeeId, distTurnoverMode, itemKind, cate, billKind, mode))
                     .first;
        return bandParamsAt(it->second, amount);
    };

    for (const auto &group : groups) {
        double groupTurnover = 0;
        int groupCount = 0;
        auto countIn = [](const TurnoverGainLine *line, const TurnoverGainLine *previous) {
            return previous == nullptr || previous->bill != line->bill ? 1 : 0;
        };
        if (!running) {
            const TurnoverGainLine *previous = nullptr;
            for (const TurnoverGainLine *line : group) {
                groupTurnover += line->turnover;
                groupCount += countIn(line, previous);
                previous = line;
            }
        }
        const TurnoverGainLine *previous = nullptr;
        for (TurnoverGainLine *line : group) {
            if (running) {
                groupTurnover += line->turnover;
                groupCount += countIn(line, previous);
            }
            previous = line;
            const int billKind = distBillKind ? line->billKind : 1;
            const bool designated = distSpecify && line->specify;
            const int itemKind = byStatistics ? 0 : line->itemCate;
            const int cate = byStatistics ? statisticsOf.value(line->itemCate) : 0;
            auto price = [&](int mode, double amount, QVariant &rateOut, QVariant &valueOut, QVariant &costOut,
                             QVariant &moneyOut) {
                const BandGainParams p = termsFor(itemKind, cate, billKind, mode, amount);
                const double rate = designated ? p.gainRateA : p.gainRate;
                const double value = designated ? p.gainValueA : p.gainValue;
                // To the cent before it is told apart from nothing, so a
                // stray fraction never shows as a commission of 0.00.
                const double money = Money::round(value > 0 ? value
                    : rate > 0 ? line->turnover * rate / 100 * (100 - p.costRate) / 100
                               : 0.0);
                rateOut = positiveOrNull(rate);
                valueOut = positiveOrNull(value);
                costOut = positiveOrNull(p.costRate);
                moneyOut = positiveOrNull(money);
            };
            // A sum of many lines drifts off the cent (999.9999... for 1000):
            // the band that holds it is chosen on the cent.
            price(1, Money::round(groupTurnover), line->gainRate, line->gainValue, line->costRate, line->gainMoney);
            price(2, groupCount, line->gainRate2, line->gainValue2, line->costRate2, line->gainMoney2);
        }
    }
    return lines;
}

void Tdm_DAO::CalcTurnoverGainDetails(int calcMode, bool running, int employeeId, const QDateTime &start,
                                      const QDateTime &end, bool perCategory, bool distSpecify, bool distBillKind,
                                      bool distTurnoverMode, bool includeCardOperates)
{
    Q_UNUSED(perCategory); // callers pass it; the calculation mode decides
    ensureTurnoverGainDetailsTable();
    const std::vector<TurnoverGainLine> lines = PriceTurnoverGainLines(
        calcMode, running, employeeId, start, end, distSpecify, distBillKind, distTurnoverMode, includeCardOperates);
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
