/*
 * Lays out the run-time category columns of a turnover sheet, and fills them for one row of an
 * employee sheet. While columns are appended, a parallel list of groups records where each item
 * kind's or category's columns begin. The filling function later walks those groups in the same
 * order and writes by offset from each start. The column order made in the builder and the offsets
 * used when filling must therefore change together, and both need the same switches.
 */
#include "CategoryColumns.h"

namespace quellix {

namespace {

// The id is appended to the prefix: "fGainMoney_" with 12 gives "fGainMoney_12". Kinds and
// categories use different prefixes, so equal ids do not collide.
QString field(const char *prefix, int id) { return QLatin1String(prefix) + QString::number(id); }

class Builder
{
public:
    Builder(CategorySheet sheet, const CategorySwitches &s) : m_sheet(sheet), m_s(s) {}

    void add(const char *prefix, int id, const QString &title, bool count)
    {
        m_out.columns << RunColumn{field(prefix, id), title, count};
    }
    // The index counts from the first run-time column, not from the start of the row;
    // FillEmployeeCategoryCells adds the fixed fields' width.
    void group(int id, int index, bool total, bool inSum) { m_out.groups.push_back(FieldGroup{id, index, total, inSum}); }
    int next() const { return int(m_out.columns.size()); }

    // The columns of one item kind, titled under `band`.
    void kindColumns(int id, const QString &band, bool plain)
    {
        // Taken before any column is added, because the group is recorded only after them and must
        // point at the first.
        const int first = next();
        const QString gain = plain ? QStringLiteral("|提成") : QStringLiteral("|提成额");
        // The split makes five columns instead of three. Their order is the one
        // FillEmployeeCategoryCells writes at offsets 0 to 4.
        if (m_sheet == CategorySheet::EmployeeSummary && m_s.splitDesignation) {
            add("nClientCount_", id, band + QStringLiteral("|客数|生客"), true);
            add("nClientCount_S_", id, band + QStringLiteral("|客数|点客"), true);
            add("fTotalMoney_", id, band + QStringLiteral("|业绩|生客"), false);
            add("fTotalMoney_S_", id, band + QStringLiteral("|业绩|点客"), false);
            add("fGainMoney_", id, band + gain, false);
        } else {
            add("nClientCount_", id, band + QStringLiteral("|客数"), true);
            add("fTotalMoney_", id, band + QStringLiteral("|业绩"), false);
            if (m_sheet != CategorySheet::ShopDays)
                add("fGainMoney_", id, band + gain, false);
        }
        // Plain kinds have no category total after them, so their figures stay out of the running
        // subtotal.
        group(id, first, false, !plain);
    }

    // The columns of one statistics category and its kinds.
    void category(const std::vector<CategoryLink> &kinds)
    {
        // The list must hold at least one kind, all of the same category; the id and name are read
        // from the first.
        const int id = kinds.front().category;
        const QString name = kinds.front().categoryName;
        // The employee days ignore the only-total switch and show their kinds regardless.
        const bool onlyTotal = m_sheet != CategorySheet::EmployeeDays && m_s.onlyTotal;
        if (!onlyTotal)
            for (const CategoryLink &k : kinds)
                kindColumns(k.itemKind, name + QLatin1Char('|') + k.itemKindName, false);
        // No total group follows a lone kind, so nothing would reset the running subtotal. Left in
        // the sum, its turnover would be carried into the next category's subtotal.
        if (!onlyTotal && kinds.size() == 1) {
            // A lone kind is its category's total already.
            m_out.groups.back().inSum = false;
            return;
        }
        if (m_sheet == CategorySheet::ShopDays) {
            if (onlyTotal) {
                group(id, next(), true, false);
                add("fCategoryBillCount_", id, name + QStringLiteral("|客数"), false);
            }
            group(id, next(), !onlyTotal, false);
            add("fCategoryMoney_", id, name + (onlyTotal ? QStringLiteral("|业绩") : QStringLiteral("|业绩\n小计")), false);
            return;
        }
        if (onlyTotal) {
            group(id, next(), true, false);
            // Only the counts are split here; turnover stays one column, so the group has four
            // columns, and the filler writes walk-in plus designated turnover at offset 2.
            if (m_s.splitDesignation) {
                add("nCategoryClientCount_", id, name + QStringLiteral("|客数|生客"), true);
                add("nCategoryClientCount_S_", id, name + QStringLiteral("|客数|点客"), true);
            } else {
                add("nCategoryClientCount_", id, name + QStringLiteral("|客数"), true);
            }
            add("fCategoryMoney_", id, name + QStringLiteral("|业绩"), false);
            add("fCategoryGainMoney_", id, name + QStringLiteral("|提成额"), false);
            return;
        }
        // Must come after the category's kinds: the filler writes here what it has summed from the
        // groups before it.
        group(id, next(), true, false);
        add("fCategoryMoney_", id, name + QStringLiteral("|小计|业绩"), false);
        add("fCategoryGainMoney_", id, name + QStringLiteral("|小计|提成额"), false);
    }

    RunColumns m_out;

private:
    CategorySheet m_sheet;
    CategorySwitches m_s;
};

} // namespace

RunColumns BuildCategoryColumns(CategorySheet sheet, const std::vector<CategoryLink> &links,
                                const PickList &serviceKinds, const PickList &productKinds,
                                const CategorySwitches &switches, const std::function<void(int)> &step)
{
    Builder b(sheet, switches);
    const bool categories = sheet == CategorySheet::EmployeeDays || switches.categories;
    if (!categories && sheet == CategorySheet::ShopDays)
        return {};
    // With no links at all, even a sheet that asks for categories falls through to the plain kinds
    // below.
    if (categories && !links.empty()) {
        std::size_t from = 0;
        // Cuts the links into runs of equal category, going one past the end so that the last run
        // is closed too. Categories 5, 5, 7 give the runs 0-1 and 2, with steps 2 and 3. Links of
        // one category must be adjacent, or it would get its columns twice under the same field
        // names.
        for (std::size_t i = 1; i <= links.size(); ++i)
            if (i == links.size() || links[i].category != links[from].category) {
                b.category(std::vector<CategoryLink>(links.begin() + long(from), links.begin() + long(i)));
                from = i;
                if (step)
                    step(int(i));
            }
        return b.m_out;
    }
    for (const PickItem &k : serviceKinds)
        b.kindColumns(k.id, QStringLiteral("服务项目|") + k.text, true);
    for (const PickItem &k : productKinds)
        b.kindColumns(k.id, QStringLiteral("销售产品|") + k.text, true);
    return b.m_out;
}

} // namespace quellix

#include "TurnoverFigures.h"

namespace quellix {


void FillEmployeeCategoryCells(TurnoverFigures &figures, QVariantList &row, int firstField, const RunColumns &columns,
                               int employeeId, const QDateTime &start, const QDateTime &end, int billRange,
                               const CategorySwitches &s)
{
    // These sums live across groups: kinds of 100 and 50 make a subtotal of 150, which the
    // category total writes and then clears for the next category.
    double subTurnover = 0, subGain = 0;
    for (const FieldGroup &g : columns.groups) {
        const int at = firstField + g.fieldIndex;
        if (g.categoryTotal && !s.onlyTotal) {
            // The commission subtotal is written only along with a turnover subtotal above 0.
            if (subTurnover > 0) {
                PutPositive(row, at, subTurnover, false);
                PutPositive(row, at + 1, subGain, false);
            }
            subTurnover = subGain = 0;
            continue;
        }
        // The id goes in as an item kind or as a category, with 0 in the other place.
        const KindFigures k = g.categoryTotal ? figures.EmployeeKind(employeeId, 0, g.itemKind, start, end, billRange)
                                              : figures.EmployeeKind(employeeId, g.itemKind, 0, start, end, billRange);
        // This switch must match the one the columns were built with, since it decides how many
        // cells a group takes.
        if (s.splitDesignation) {
            PutPositive(row, at, k.walkInShares, true);
            PutPositive(row, at + 1, k.designatedShares, true);
            if (g.categoryTotal) {
                PutPositive(row, at + 2, k.walkInTurnover + k.designatedTurnover, false);
                PutPositive(row, at + 3, k.gain, false);
            } else {
                PutPositive(row, at + 2, k.walkInTurnover, false);
                PutPositive(row, at + 3, k.designatedTurnover, false);
                PutPositive(row, at + 4, k.gain, false);
            }
        } else {
            PutPositive(row, at, k.customers, true);
            PutPositive(row, at + 1, k.turnover, false);
            PutPositive(row, at + 2, k.gain, false);
        }
        if (g.inSum) {
            subTurnover += k.turnover;
            subGain += k.gain;
        }
        if (g.categoryTotal)
            subTurnover = subGain = 0;
    }
}

} // namespace quellix
