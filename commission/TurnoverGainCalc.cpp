/*
 * Works out an employee's turnover and commission for a period, one row per category, each split
 * into quadrants by designation and bill kind. Calculate first lists the categories; in modes 2 to
 * 4 it then prices the single lines and sums them into the rows, and in other modes it asks
 * TurnoverBandGains for each row and quadrant. Whether statistics categories exist decides what a
 * row's ID means, so that answer is read once and passed along. FillDetailTexts is a separate
 * later step that adds names and bill codes to priced lines.
 */
#include "TurnoverGainCalc.h"
#include "commission/TurnoverBandGains.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/TDateTime.h"
#include "data_access/Tdm_DAO.h"

#include <QHash>
#include <QMultiHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

// Adds counts made per quadrant, so with designation split a bill holding both designated and
// other lines counts once in each quadrant and twice here.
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

// Sums the second commission figure, which in the line modes comes from gainMoney2; TurnoverGain
// sums the one from gainMoney.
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

// Takes the month as "yyyy-MM". The day is held within 1 to 28 so that it exists in every month:
// "2024-02" with a first day of 31 starts on 2024-02-28.
QDateTime TurnoverGainCalc::MonthStart(const QString &month, int firstDay)
{
    const QDate first = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    const int day = qBound(1, firstDay, 28);
    return QDateTime(QDate(first.year(), first.month(), day), QTime(0, 0));
}

QString TurnoverGainCalc::PeriodText(const QString &month, int firstDay)
{
    QString text = month + QStringLiteral(" 月");
    // A first day of 1 is the plain calendar month and needs no remark.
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
    // Uses the same limits as MonthStart, so both agree on where a month begins. With a first day
    // of 5, 3 January 2024 belongs to 2023-12.
    if (day.day() < qBound(1, firstDay, 28))
        day = day.addMonths(-1);
    const QString current = day.toString(QStringLiteral("yyyy-MM"));
    // A current month missing from the list falls back to the last entry, so the result is always
    // one of the offered months.
    return months.contains(current) ? current : months.last();
}

// Stopped categories do not count: once all are stopped, the rows go back to item categories.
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
    return categories(employeeId, start, end, cardTurnover, HasStatisticsCategories());
}

// Picks the rows from one of three sources: the statistics categories, all item categories in use
// when no employee is given, or only those item categories the employee has shares in during the
// period. The last choice spares Calculate from pricing categories that would come out empty.
std::vector<TurnoverGainCalc::CategoryRow> TurnoverGainCalc::categories(int employeeId, const QDateTime &start,
                                                                        const QDateTime &end, bool cardTurnover,
                                                                        bool byStatistics)
{
    // records() keeps its statements prepared: the wage sheet lists the
    // categories of every employee in turn, and parsing this statement
    // again for each of them cost more than running it.
    DbConnection &db = m_dao.Connection();
    QList<QSqlRecord> found;
    if (byStatistics) {
        found = db.records(QStringLiteral("select intID, vhrCode, vhrName, intParentID from BaseData where "
                                          "intParentID=100 and bitIsStoped=0 order by vhrCode"));
    } else if (employeeId <= 0) {
        found = db.records(QStringLiteral("select intID, vhrCode, vhrName, intParentID from BaseData where intParentID "
                                          "in (3,4) and bitIsStoped=0 order by vhrCode"));
    } else {
        // The employee's shares within the span of bill numbers the
        // period's bills hold (read from their date index), by the
        // employee's and bill's index: a period costs the employee's part
        // of it at any length of history. Each bill's date is checked again
        // (a bill of another day may hold a number inside the span). The
        // bounds are written as text once for their places. The card rows
        // are the period's operations, found by their business day
        // (compared as a range on the stamp), and the employee's rows of
        // each, never every row the employee ever had.
        const QVariant from = DbConnection::toDbValue(start), to = DbConnection::toDbValue(end);
        // SQLite keeps the written table order for a cross join, and the plus before
        // a.intEmployeeID keeps that condition from using an index, so both halves start from the
        // period. The union removes repeated categories. The lone "?" takes the card flag: 0
        // empties the second half. Values are bound by position, so the list below must follow the
        // order of the marks, with the dates passed twice for the bills and once as text for the
        // cards.
        found = db.records(
            QStringLiteral(
                "select x.intID, x.vhrCode, x.vhrName, x.intParentID from BaseData x where x.intParentID in (3,4) and "
                "x.bitIsStoped=0 and x.intID in (select d.intProItemType from (select min(intID) as lo, max(intID) as "
                "hi from Sale_Bill where dtmFillDate>=? and dtmFillDate<?) r cross join Sale_EntryEmployee a cross "
                "join Sale_BillEntry b cross join Sale_Bill c cross join ProductItem d where a.intEmployeeID=? and "
                "a.intSaleBillID>=r.lo and a.intSaleBillID<=r.hi and b.intID=a.intSaleEntryID and c.intID=b.intBillID "
                "and c.dtmFillDate>=? and c.dtmFillDate<? and "
                "d.intID=b.intItemID and c.intBackOut=0 union select d.intProItemType from Card_OperateRecords b "
                "cross join Member_CardOperateGainDetails a cross join ProductItem d where ? and b.dtmBillDate>=? and "
                "b.dtmBillDate<? and a.intCORID=b.intID and +a.intEmployeeID=? and a.bitValid<>0 and "
                "d.intID=a.intMapItemID) order by x.vhrCode"),
            {from, to, employeeId, from, to, cardTurnover ? 1 : 0, DbDate::toBoundText(start), DbDate::toBoundText(end),
             employeeId});
    }
    std::vector<CategoryRow> rows;
    rows.reserve(std::size_t(found.size()));
    for (const QSqlRecord &r : std::as_const(found)) {
        CategoryRow row;
        row.id = r.value(0).toInt();
        row.code = r.value(1).toString();
        row.name = r.value(2).toString();
        row.parentId = r.value(3).toInt();
        rows.push_back(row);
    }
    return rows;
}

// Each entry is the quadrant's index, the designation filter and the bill kind filter, with 0 for
// no filter. Designation 1 means not designated and 2 designated. The index adds 1 for designated
// and 2 for bill kind 2, so a split by bill kind alone fills 0 and 2 and a quadrant keeps its
// place whichever splits are on. Indexes must stay below 4, the size of the arrays they address.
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
    // Read once and handed on, so the category list and the later matching of IDs cannot disagree.
    const bool byStatistics = HasStatisticsCategories();
    result.categories = categories(employeeId, start, end, o.cardTurnover, byStatistics);
    const bool details = o.calcMode >= 2 && o.calcMode <= 4;
    const std::vector<QuadrantFilter> quadrants = QuadrantsOf(o.distSpecify, o.distBillKind);
    const int total = int(result.categories.size() * quadrants.size());
    TurnoverBandGains gains(m_dao);
    if (details) {
        // The lines are priced in memory: the rows of this run are its own.
        const std::vector<Tdm_DAO::TurnoverGainLine> lines =
            gains.PriceTurnoverGainLines(o.calcMode, o.sectionMode == 1, employeeId, start, end, o.distSpecify,
                                         o.distBillKind, o.distTurnoverMode, o.cardTurnover);
        int id = 0;
        result.details.reserve(lines.size());
        for (const Tdm_DAO::TurnoverGainLine &l : lines) {
            // Counted before the skip below, so a left-out line still uses up its number: if the
            // second of three lines is skipped, the remaining IDs are 1 and 3.
            ++id;
            // A card operation not booked as an item is no line of the list.
            if (l.type == 2 && l.dataType.isNull())
                continue;
            DetailLine d;
            d.id = id;
            d.type = l.type;
            d.detailId = l.detailId;
            d.itemCate = l.itemCate;
            d.itemType = l.dataType.toInt();
            // Packs the bill's two-part key into one number, the first part above bit 40. {2, 15}
            // becomes 2199023255567, distinct from {1, 15}, so equal second parts do not merge two
            // bills. The second part must stay below 2 to the power of 40.
            d.billKey = (qint64(l.bill.first) << 40) + l.bill.second;
            d.afterDiscountMoney = l.afterDiscountMoney;
            d.turnover = l.turnover;
            d.specify = l.specify;
            d.billKind = l.billKind;
            d.gainRate = l.gainRate;
            d.gainValue = l.gainValue;
            d.costRate = l.costRate;
            d.gainMoney = l.gainMoney;
            d.gainRate2 = l.gainRate2;
            d.gainValue2 = l.gainValue2;
            d.costRate2 = l.costRate2;
            d.gainMoney2 = l.gainMoney2;
            result.details.push_back(d);
        }
        // Runs only after all lines are collected, since it reads them back from the result.
        sumDetails(result, byStatistics, quadrants);
        // Pricing reports no steps in between, so progress jumps to the end in a single call.
        if (progress)
            progress(total, total);
        return result;
    }
    int done = 0;
    for (CategoryRow &row : result.categories) {
        // Only one of the two is set: a row's ID is passed either as item kind or as statistics
        // category, and the other stays 0.
        const int itemKind = byStatistics ? 0 : row.id;
        const int cate = byStatistics ? row.id : 0;
        for (const QuadrantFilter &f : quadrants) {
            // A reference into the result, so the call below writes its four figures straight into
            // the row.
            Quadrant &q = row.quadrants[std::size_t(f.index)];
            gains.GetEmployeeTurnoverGainByBands(employeeId, o.distTurnoverMode, itemKind, cate, f.specify,
                                                 o.sectionMode == 1, o.cardTurnover, start, end, f.billKind,
                                                 q.guestCount, q.turnover, q.guestGain, q.gain);
            if (progress)
                progress(++done, total);
        }
    }
    return result;
}

// Adds each priced line to every category row it belongs to and, within the row, to each quadrant
// whose filters it passes. The category rows must be complete beforehand, because none are created
// here.
void TurnoverGainCalc::sumDetails(Result &result, bool byStatistics, const std::vector<QuadrantFilter> &quadrants)
{
    // The statistics categories an item category counts in.
    QMultiHash<int, int> statisticsOf;
    if (byStatistics) {
        QSqlQuery q = m_dao.Connection().query(
            QStringLiteral("select intKey2, intKey from sys_KeyCorrelateSet where intType=100"));
        // Keyed by item category, as that is what a line carries. A multi-hash keeps all links if
        // one item category is tied to several groups, and the line then adds to each of them.
        while (q.next())
            statisticsOf.insert(q.value(0).toInt(), q.value(1).toInt());
    }
    QHash<int, std::size_t> rowOf;
    for (std::size_t i = 0; i < result.categories.size(); ++i)
        rowOf.insert(result.categories[i].id, i);
    // Per category row and quadrant: the bills already counted.
    std::vector<std::array<QSet<qint64>, 4>> bills(result.categories.size());
    for (const DetailLine &d : result.details) {
        // Without statistics categories the line's item category is itself the row's ID. With
        // them, an ungrouped item category gives an empty list and the line adds to no row.
        const QList<int> categories = byStatistics ? statisticsOf.values(d.itemCate) : QList<int>{d.itemCate};
        for (const int category : categories) {
            // A category without a row, such as a stopped one, is passed over; the line itself
            // stays in the details.
            const auto found = rowOf.constFind(category);
            if (found == rowOf.constEnd())
                continue;
            CategoryRow &row = result.categories[*found];
            for (const QuadrantFilter &f : quadrants) {
                // Filter 1 rejects designated lines and filter 2 the others; 0 lets both through.
                if ((f.specify == 1 && d.specify) || (f.specify == 2 && !d.specify))
                    continue;
                if (f.billKind != 0 && d.billKind != f.billKind)
                    continue;
                Quadrant &q = row.quadrants[std::size_t(f.index)];
                q.turnover += d.turnover;
                // A figure left null by the pricing reads as 0 here and does not disturb the sum.
                q.gain += d.gainMoney.toDouble();
                q.guestGain += d.gainMoney2.toDouble();
                // Each bill counts once per row and quadrant: three lines of one bill add their
                // turnover three times but raise the guest count by 1.
                QSet<qint64> &counted = bills[*found][std::size_t(f.index)];
                if (!counted.contains(d.billKey)) {
                    counted.insert(d.billKey);
                    ++q.guestCount;
                }
            }
        }
    }
}

// Fills the texts in place and leaves the figures alone. A line whose record is not found keeps
// its texts as they were. An empty key list is replaced by 0, so the query stays valid when only
// sale lines or only card lines are given.
void TurnoverGainCalc::FillDetailTexts(std::vector<DetailLine> &lines)
{
    if (lines.empty())
        return;
    // The texts of the lines, read once by their keys: the priced lines
    // carry only their figures.
    QHash<qint64, std::size_t> byKey;
    QStringList saleIds, cardIds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Sale and card records are numbered separately, so the type goes above bit 40 to keep
        // equal numbers apart. The query returns 1 or 2 as its first column for the same key to be
        // built again, so sale lines must carry type 1.
        byKey.insert((qint64(lines[i].type) << 40) + lines[i].detailId, i);
        (lines[i].type == 2 ? cardIds : saleIds) << QString::number(lines[i].detailId);
    }
    // The key lists are numbers this function wrote itself.
    QSqlQuery q = m_dao.Connection().query(
        QStringLiteral(
            "select 1, a.intID, c.vhrBillCode, c.vhrAddCode, c.dtmFillDate, p.vhrName, k.vhrName, a.vhrItemOperateName "
            "from Sale_EntryEmployee a inner join Sale_BillEntry b on b.intID=a.intSaleEntryID inner join Sale_Bill c "
            "on c.intID=b.intBillID left join ProductItem p on p.intID=b.intItemID left join BaseData k on "
            "k.intID=p.intProItemType where a.intID in (%1) union all select 2, a.intID, null, null, "
            "ifnull(nullif(b.dtmBillDate,''),b.dtmTime), p.vhrName, k.vhrName, null from Member_CardOperateGainDetails "
            "a left join Card_OperateRecords b on b.intID=a.intCORID left join ProductItem p on p.intID=a.intMapItemID "
            "left join BaseData k on k.intID=p.intProItemType where a.intID in (%2)")
            .arg(saleIds.isEmpty() ? QStringLiteral("0") : saleIds.join(QLatin1Char(',')),
                 cardIds.isEmpty() ? QStringLiteral("0") : cardIds.join(QLatin1Char(','))));
    while (q.next()) {
        const auto found = byKey.constFind((q.value(0).toLongLong() << 40) + q.value(1).toLongLong());
        if (found == byKey.constEnd())
            continue;
        DetailLine &d = lines[*found];
        // Card rows select null for both codes and the operation name, which become empty strings.
        d.billCode = q.value(2).toString();
        d.addCode = q.value(3).toString();
        // Only the first ten characters are the date: "2024-05-03 14:20:00" gives 3 May 2024.
        d.billDate = QDate::fromString(q.value(4).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        d.itemName = q.value(5).toString();
        d.itemCateName = q.value(6).toString();
        d.itemOperateName = q.value(7).toString();
    }
}

// Lets a worker thread calculate without sharing a connection, as a Qt database connection may be
// used only in the thread that created it. The call blocks until the result is ready, and progress
// is called on this same thread, so a callback that touches windows has to pass its figures on to
// theirs.
TurnoverGainCalc::Result TurnoverGainCalc::CalculateOnOwnConnection(const DbSettings &settings, IDaoCommon &common,
                                                                    int employeeId, const QDateTime &start,
                                                                    const QDateTime &end, const Options &options,
                                                                    const Progress &progress)
{
    DbConnection &db = DbConnection::forCurrentThread(settings);
    // The calculation prices into rows of its own connection and writes no
    // shared row, so nothing of it is ever sent.
    class NothingToSend : public IUploadQueue
    {
    public:
        // Throws instead of ignoring the request, so a change that makes the calculation queue an
        // upload shows at once.
        void Enqueue(const QString &tag, const QString &, int, int, bool) override
        {
            throw Exception(QStringLiteral("营业额提成计算不上传数据：") + tag);
        }
    } nothingToSend;
    // Built after the queue it is given, and therefore destroyed before it.
    Tdm_DAO dao(db, common, nothingToSend);
    TurnoverGainCalc calc(dao);
    return calc.Calculate(employeeId, start, end, options, progress);
}

} // namespace quellix
