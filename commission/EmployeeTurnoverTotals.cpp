/*
 * Sums the stored day totals of employees into two sheets. For the combined sheet, FetchCombined
 * reads the raw sums and Fold adds a twin of each sales column and merges the twins by the
 * switches; TwinTitle and TwinShown then describe them, and need the same switches to agree with
 * the figures. For the item sheet, FetchItems returns sums keyed by employee and item along with
 * the list of items. ItemColumns and ItemValues turn these into columns and must be given the same
 * designated and sex options.
 */
#include "EmployeeTurnoverTotals.h"

#include "core/sys/DbConnection.h"

namespace quellix {

namespace {

// The sales figures that have a female and a male variant, in grid order.
const QStringList kSexed{QStringLiteral("intSaleBillCount"), QStringLiteral("intSpecifyCount"),
                         QStringLiteral("decSpecifyTurnover"), QStringLiteral("intNSpecifyCount"),
                         QStringLiteral("decNSpecifyTurnover")};
// Those that have none.
const QStringList kItemFigures{QStringLiteral("decSItemTurnover"), QStringLiteral("decPItemTurnover"),
                               QStringLiteral("decItemGainMoney_SItem"), QStringLiteral("decItemGainMoney_PItem")};

// The end is midnight after the last day and is compared with "<", so 1 to 31 May runs from 1 May
// 00:00 up to but not including 1 June 00:00, and times on the last day still count.
QVariant period(const EmployeeTurnoverTotals::Period &p, bool end)
{
    if (p.allTime)
        return QVariant();
    return QDateTime(end ? p.endDate.addDays(1) : p.startDate, QTime(0, 0));
}

// Adds `from` into `into` and blanks `from` in every row.
void foldInto(SheetRows &rows, const QString &from, const QString &into)
{
    // If either column is not in the sheet, nothing is moved and the source keeps its values.
    const int f = rows.fieldIndex(from);
    const int t = rows.fieldIndex(into);
    if (f < 0 || t < 0)
        return;
    for (std::size_t r = 0; r < rows.rows.size(); ++r) {
        // A blank source is skipped, so folding a column that an earlier fold has emptied does no
        // harm and leaves the target as it is.
        const QVariant vf = rows.rows.value(r, f), vt = rows.rows.value(r, t);
        if (vf.isNull())
            continue;
        // Counts stay whole numbers: 3 and 2 give the integer 5, and a blank target counts as 0.
        // As soon as one side is a double the sum is one too.
        const bool whole = vf.typeId() != QMetaType::Double && vt.typeId() != QMetaType::Double;
        if (whole)
            rows.rows.set(r, t, vt.toLongLong() + vf.toLongLong());
        else
            rows.rows.set(r, t, vt.toDouble() + vf.toDouble());
        // Blanking the source keeps the amount in one column, so it isn't counted twice by a later
        // fold.
        rows.rows.set(r, f, QVariant());
    }
}

} // namespace

EmployeeTurnoverTotals::EmployeeTurnoverTotals(DbConnection &db) : m_db(db) {}

// Reads the text that SwitchesParam writes, in the order card, designated, sex. A part that is
// missing or not a number is off: "1;0" gives on, off, off. The values are set by position, so the
// field order of Switches matters here.
EmployeeTurnoverTotals::Switches EmployeeTurnoverTotals::ParseSwitches(const QString &param)
{
    const QStringList parts = param.split(QLatin1Char(';'));
    const auto on = [&parts](int i) { return i < parts.size() && parts.at(i).trimmed().toInt() != 0; };
    return Switches{on(0), on(1), on(2)};
}

QString EmployeeTurnoverTotals::SwitchesParam(const Switches &s)
{
    const auto bit = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    return bit(s.card) + QLatin1Char(';') + bit(s.designated) + QLatin1Char(';') + bit(s.sex);
}

// Yields 28 names: two blocks of 14, each with five figures for female and male customers and then
// four item figures. The second block repeats the first with "_2" at the end. FetchCombined and
// Fold both take their columns from here, so a new figure reaches the query and the twins
// together.
QStringList EmployeeTurnoverTotals::SalesColumns()
{
    QStringList columns;
    for (const QString &block : {QString(), QStringLiteral("_2")}) {
        for (const QString &figure : kSexed)
            for (const QString &sex : {QStringLiteral("_F"), QStringLiteral("_M")})
                columns << figure + sex + block;
        for (const QString &figure : kItemFigures)
            columns << figure + block;
    }
    return columns;
}

// Drops the three-letter type prefix: "intSpecifyCount_F" becomes "_SpecifyCount_F". A column name
// with a prefix of another length would break the names that Fold, TwinTitle and TwinShown
// compare.
QString EmployeeTurnoverTotals::TwinOf(const QString &column) { return QLatin1Char('_') + column.mid(3); }

// These columns are summed by FetchCombined but get no twins, so the switches do not alter them.
QStringList EmployeeTurnoverTotals::CardColumns()
{
    return {QStringLiteral("intCreateCardCount"), QStringLiteral("intSaveMoneyBillCount"),
            QStringLiteral("decFundTurnover_NC"), QStringLiteral("decFundTurnover_OC"),
            QStringLiteral("decCardGainMoney")};
}

// Builds the title from parts joined by "|". With card and designated on and sex off,
// "_NSpecifyCount_F_2" becomes "前台销售业绩|划卡|生客|客数".
QString EmployeeTurnoverTotals::TwinTitle(const QString &twin, const Switches &s)
{
    // The block suffix has to come off first, because the test for male customers looks for "_M"
    // at the very end of the name.
    const bool cardBill = twin.endsWith(QStringLiteral("_2"));
    const QString base = cardBill ? twin.chopped(2) : twin;
    QStringList parts{QStringLiteral("前台销售业绩")};
    if (s.card)
        parts << (cardBill ? QStringLiteral("划卡") : QStringLiteral("散客"));
    // Adds the figure's name and, when the sexes are kept apart, the customer's sex after it. The
    // item figures below bypass this, as they have no female and male variants.
    const auto sexed = [&](const QString &figure) {
        parts << figure;
        if (s.sex)
            parts << (base.endsWith(QStringLiteral("_M")) ? QStringLiteral("男客") : QStringLiteral("女客"));
    };
    if (base.startsWith(QStringLiteral("_SaleBillCount")))
        sexed(QStringLiteral("账单数"));
    else if (base.startsWith(QStringLiteral("_SpecifyCount")))
        sexed(QStringLiteral("点客|客数"));
    else if (base.startsWith(QStringLiteral("_SpecifyTurnover")))
        sexed(QStringLiteral("点客|业绩额"));
    else if (base.startsWith(QStringLiteral("_NSpecifyCount")))
        sexed(s.designated ? QStringLiteral("生客|客数") : QStringLiteral("客数"));
    else if (base.startsWith(QStringLiteral("_NSpecifyTurnover")))
        sexed(s.designated ? QStringLiteral("生客|业绩额") : QStringLiteral("业绩额"));
    else if (base == QStringLiteral("_SItemTurnover"))
        parts << QStringLiteral("项目业绩|服务");
    else if (base == QStringLiteral("_PItemTurnover"))
        parts << QStringLiteral("项目业绩|产品");
    else if (base == QStringLiteral("_ItemGainMoney_SItem"))
        parts << QStringLiteral("项目提成金额|服务");
    else if (base == QStringLiteral("_ItemGainMoney_PItem"))
        parts << QStringLiteral("项目提成金额|产品");
    return parts.join(QLatin1Char('|'));
}

// Hides the twins that Fold has emptied under the same switches. "_Specify" at the start does not
// match "_NSpecify", so the column that received the designated figures stays visible.
bool EmployeeTurnoverTotals::TwinShown(const QString &twin, const Switches &s)
{
    if (twin.endsWith(QStringLiteral("_2")) && !s.card)
        return false;
    if (twin.contains(QStringLiteral("_M")) && !s.sex)
        return false;
    if (twin.startsWith(QStringLiteral("_Specify")) && !s.designated)
        return false;
    return true;
}

SheetRows EmployeeTurnoverTotals::FetchCombined(const Period &p, int jobId)
{
    // Blank day values count as 0 in the sums, and each sum keeps its column's name, so Fold can
    // find it again by that name.
    QStringList sums;
    for (const QString &c : SalesColumns() + CardColumns())
        sums << QStringLiteral("sum(ifnull(t.%1,0)) as %1").arg(c);
    // A period is put plainly on the day, so only its days are read
    // (through the day's index), never the whole history.
    QString where = QStringLiteral("((?=0) or (e.intJobID=?))");
    // The job is bound twice, once for the test against 0, which lets every job through, and once
    // for the comparison.
    QVariantList values{jobId, jobId};
    if (!p.allTime) {
        where += QStringLiteral(" and t.dtmDate>=? and t.dtmDate<?");
        // Must follow the two job values, since the placeholders are filled in the order they
        // stand in the text.
        values << period(p, false) << period(p, true);
    }
    // The left join keeps totals whose employee row is gone, with blank code and name, when no job
    // is chosen. Once a job is given, the condition on intJobID drops them.
    QSqlQuery q = m_db.query(
        QStringLiteral("select t.intEmployeeID as intID, e.vhrCode, e.vhrName, %1 from Empl_DayTurnoverTotal t "
                       "left join Employee e on e.intID=t.intEmployeeID where %2 group by t.intEmployeeID "
                       "order by e.vhrCode, t.intEmployeeID")
            .arg(sums.join(QStringLiteral(", ")), where),
        values);
    return SheetRows::Read(q);
}

// Appends the twins and folds them in place, leaving the fetched columns unchanged. A second call
// on the same sheet would append the twins again, so other switches need a sheet that has not been
// folded.
void EmployeeTurnoverTotals::Fold(SheetRows &rows, const Switches &s)
{
    const QStringList columns = SalesColumns();
    for (const QString &c : columns) {
        const int from = rows.fieldIndex(c);
        rows.fields << TwinOf(c);
        // The old width is the index of the new column. This holds as long as the field list and
        // the rows are widened together.
        const int twin = rows.rows.width();
        rows.rows.setWidth(twin + 1);
        // A column missing from the sheet still gets its twin, left unfilled, so the set of twins
        // is the same for any sheet.
        if (from >= 0)
            for (std::size_t r = 0; r < rows.rows.size(); ++r)
                rows.rows.set(r, twin, rows.rows.value(r, from));
    }
    const QStringList blocks{QString(), QStringLiteral("_2")};
    // Male figures go into the female column, which then stands for both. With designated counts
    // of 1 female and 2 male, "_SpecifyCount_F" becomes 3 and "_SpecifyCount_M" is blank.
    if (!s.sex)
        for (const QString &figure : kSexed)
            for (const QString &b : blocks)
                foldInto(rows, TwinOf(figure + QStringLiteral("_M") + b), TwinOf(figure + QStringLiteral("_F") + b));
    // Designated figures join the walk-in ones of the same sex and block. If the sexes were merged
    // above, the male sources are already blank and are skipped. Following the example, a merged
    // walk-in count of 7 becomes 10.
    if (!s.designated)
        for (const QString &sex : {QStringLiteral("_F"), QStringLiteral("_M")})
            for (const QString &b : blocks) {
                foldInto(rows, QStringLiteral("_SpecifyCount") + sex + b, QStringLiteral("_NSpecifyCount") + sex + b);
                foldInto(rows, QStringLiteral("_SpecifyTurnover") + sex + b,
                         QStringLiteral("_NSpecifyTurnover") + sex + b);
            }
    // Moves the "_2" block into the first, item figures included: "_SItemTurnover_2" is added to
    // "_SItemTurnover".
    if (!s.card)
        for (const QString &c : columns)
            if (c.endsWith(QStringLiteral("_2")))
                foldInto(rows, TwinOf(c), TwinOf(c.chopped(2)));
}

// Lists the employees of the job that are not marked deleted, in the order of their ids.
QList<EmployeeTurnoverTotals::Employee> EmployeeTurnoverTotals::JobEmployees(int jobId)
{
    QList<Employee> list;
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrName from Employee where bitIsDel=0 and intJobID=? "
                                            "order by intID"),
                             {jobId});
    while (q.next())
        list.append(Employee{q.value(0).toInt(), q.value(1).toString()});
    return list;
}

EmployeeTurnoverTotals::ItemSheet EmployeeTurnoverTotals::FetchItems(const ItemFilter &f)
{
    // The filter values once, as a one-row table both queries join. A
    // period is put plainly on the day, so both read only its days (through
    // the day's index), never the whole history.
    const bool inPeriod = !f.period.allTime;
    // The item kind is one higher than the stored intDataType, so kind 1 selects 0 and kind 2
    // selects 1. Category 0 selects every category. Both queries bind this same list, so their
    // placeholders must stay in the same order.
    QVariantList values{f.jobId, f.itemKind - 1, f.categoryId};
    if (inPeriod)
        values << period(f.period, false) << period(f.period, true);
    ItemSheet sheet;
    // The inner joins leave out day rows whose employee or item no longer exists. Service and
    // product turnover are added together, and the gain also adds its walk-in and designated
    // parts.
    QSqlQuery sums = m_db.query(
        QStringLiteral(
            "with p(job, kind, cate) as (select ?, ?, ?) "
            "select d.intEmployeeID, d.intItemID, sum(ifnull(d.intGCount_M,0)), sum(ifnull(d.intGCount_F,0)), "
            "sum(ifnull(d.intGCount_MS,0)), sum(ifnull(d.intGCount_FS,0)), sum(ifnull(d.decAmount_M,0)), "
            "sum(ifnull(d.decAmount_F,0)), sum(ifnull(d.decAmount_MS,0)), sum(ifnull(d.decAmount_FS,0)), "
            "sum(ifnull(d.decServeTurnover,0)+ifnull(d.decProductTurnover,0)), "
            "sum(ifnull(d.decServeTurnover_S,0)+ifnull(d.decProductTurnover_S,0)), "
            "sum(ifnull(d.decServeGainMoney,0)+ifnull(d.decServeGainMoney_S,0)+ifnull(d.decProductGainMoney,0)+"
            "ifnull(d.decProductGainMoney_S,0)) from p, Empl_DayItemTurnover d inner join Employee m on "
            "m.intID=d.intEmployeeID inner join ProductItem i on i.intID=d.intItemID "
            "where (m.intJobID=p.job) and (ifnull(i.intDataType,0)=p.kind) and ((p.cate=0) or (i.intProItemType=p.cate)) ") +
            (inPeriod ? QStringLiteral("and (d.dtmDate>=?) and (d.dtmDate<?) ") : QString()) +
            QStringLiteral("group by d.intEmployeeID, d.intItemID"),
        values);
    while (sums.next()) {
        ItemSums s;
        // Bills stand in columns 2 to 5 and amounts in 6 to 9, both in the order walk-in male,
        // walk-in female, designated male, designated female. For i = 2 this reads columns 4 and
        // 8. ItemValues relies on that order.
        for (int i = 0; i < 4; ++i) {
            s.bills[i] = sums.value(2 + i).toDouble();
            s.amounts[i] = sums.value(6 + i).toDouble();
        }
        s.turnover = sums.value(10).toDouble();
        s.turnoverS = sums.value(11).toDouble();
        s.gain = sums.value(12).toDouble();
        // Grouping by employee and item makes this pair unique, so no entry is overwritten.
        sheet.sums.insert({sums.value(0).toInt(), sums.value(1).toInt()}, s);
    }
    // The items of the period's day rows, not every item asked in turn: the
    // inner list reads its own filter row, so it is made once, and starts
    // from the day rows rather than from every day row of the job's staff.
    QSqlQuery items = m_db.query(
        QStringLiteral("with p(job, kind, cate) as (select ?, ?, ?) "
                       "select i.intID, i.vhrCode, i.vhrName, b.vhrName as vhrCateName from p, ProductItem i "
                       "left join BaseData b on b.intID=i.intProItemType where i.intID in (select d.intItemID from "
                       "p q, Empl_DayItemTurnover d cross join Employee m on m.intID=d.intEmployeeID "
                       "where (m.intJobID=q.job) ") +
            (inPeriod ? QStringLiteral("and (d.dtmDate>=?) and (d.dtmDate<?) ") : QString()) +
            QStringLiteral(") and (ifnull(i.intDataType,0)=p.kind) and ((p.cate=0) or (i.intProItemType=p.cate)) "
                           "order by i.vhrCode, i.vhrName"),
        values);
    // Both queries filter by the same job, kind, category and period, so the items listed are the
    // ones the sums are keyed by. An item without a category row is kept, with a blank category
    // name.
    sheet.items = SheetRows::Read(items);
    return sheet;
}

// Gives from three columns with both splits off to seven with both on, in the order in which
// ItemValues returns its figures. A change to one must be made in the other.
QList<EmployeeTurnoverTotals::ItemColumn> EmployeeTurnoverTotals::ItemColumns(const Employee &e, const ItemOptions &o)
{
    const QString id = QString::number(e.id);
    // The employee's id ends the field name, which keeps the columns of several employees apart:
    // "C_M_" for employee 17 becomes "C_M_17". The flag marks the customer count columns.
    const auto col = [&](const QString &field, const QString &title, bool count) {
        return ItemColumn{field + id, e.name + QLatin1Char('|') + title, count};
    };
    QList<ItemColumn> columns;
    if (o.designatedSplit) {
        if (o.sexSplit)
            columns << col(QStringLiteral("C_M_"), QStringLiteral("客数|生客|男"), true)
                    << col(QStringLiteral("C_F_"), QStringLiteral("客数|生客|女"), true)
                    << col(QStringLiteral("C_S_M_"), QStringLiteral("客数|点客|男"), true)
                    << col(QStringLiteral("C_S_F_"), QStringLiteral("客数|点客|女"), true);
        else
            columns << col(QStringLiteral("C_"), QStringLiteral("客数|生客"), true)
                    << col(QStringLiteral("C_S_"), QStringLiteral("客数|点客"), true);
        columns << col(QStringLiteral("T_"), QStringLiteral("业绩|生客"), false)
                << col(QStringLiteral("T_S_"), QStringLiteral("业绩|点客"), false);
    } else {
        if (o.sexSplit)
            columns << col(QStringLiteral("C_M_"), QStringLiteral("客数|男"), true)
                    << col(QStringLiteral("C_F_"), QStringLiteral("客数|女"), true);
        else
            columns << col(QStringLiteral("C_"), QStringLiteral("客数"), true);
        columns << col(QStringLiteral("T_"), QStringLiteral("业绩"), false);
    }
    columns << col(QStringLiteral("decGainMoney_"), QStringLiteral("项目提成额"), false);
    return columns;
}

QList<double> EmployeeTurnoverTotals::ItemValues(const ItemSums &s, const ItemOptions &o)
{
    // The option swaps bill counts for amounts in the customer columns; turnover and gain are the
    // same either way.
    const double *g = o.countBills ? s.bills : s.amounts;
    const double walkM = g[0], walkF = g[1], desM = g[2], desF = g[3];
    QList<double> values;
    // For counts of 3 and 5 walk-in and 1 and 2 designated, male first, both splits give 3, 5, 1,
    // 2. The designated split alone gives 8 and 3, the sex split alone 4 and 7, and neither gives
    // 11.
    if (o.designatedSplit) {
        if (o.sexSplit)
            values << walkM << walkF << desM << desF;
        else
            values << walkM + walkF << desM + desF;
        values << s.turnover << s.turnoverS;
    } else {
        if (o.sexSplit)
            values << walkM + desM << walkF + desF;
        else
            values << walkM + walkF + desM + desF;
        // Without the designated split there is one turnover column, so both parts are added to
        // fill it.
        values << s.turnover + s.turnoverS;
    }
    // The gain stays a single last figure under every option, matching the last column of
    // ItemColumns.
    values << s.gain;
    return values;
}

} // namespace quellix
