/*
 * Holds a bill's lines in memory while they are edited, together with their employee rows, package
 * contents and running totals. LoadBill fills the item catalogue, operations, employees and rows;
 * until it ends m_loaded is false, which keeps edits from marking the bill modified or notifying
 * the window. The setters for amount, price and discount change the line alone, and PostLine then
 * brings the totals and the employees' turnover up to date. Prices and discounts are asked through
 * m_answers, with fallbacks when nobody answers. Ids of deleted stored lines and package contents
 * are collected in lists of their own.
 */
#include "SaleEntryLines.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSet>
#include <QSqlQuery>

#include <cmath>

namespace quellix {

namespace {

// The key of the item table in the map of local to server keys.
constexpr int kItemKeyTable = 46;
// Running totals are kept in ten-thousandths so that adding and taking away
// the same line always returns to the same sum.
constexpr double kFixedScale = 10000.0;
constexpr double kDiscountTolerance = 0.0001;

// 12.34 becomes 123400. Rounding happens here once per value, and the sums are then whole-number
// arithmetic.
qint64 toFixed(double v)
{
    return std::llround(v * kFixedScale);
}

double fromFixed(qint64 v)
{
    return double(v) / kFixedScale;
}

// Keeps "not set" apart from 0, because the callers fall back to another value only when nothing
// is set: an unset turnover rate means 100, while a stored 0 stays 0.
SaleEntryLines::Money moneyOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toDouble();
}

// rebuildSlots reads three of these when it is given no slot names, so the array must hold at
// least as many names as that default count.
const QString kDefaultSlotNames[] = {QStringLiteral("* 第①个提成"), QStringLiteral("* 第②个提成"),
                                     QStringLiteral("* 第③个提成")};

} // namespace

SaleEntryLines::SaleEntryLines(DbConnection &db, Options options) : m_db(db), m_options(std::move(options)) {}

// ---- lists ------------------------------------------------------------------------------

void SaleEntryLines::loadItems()
{
    // Pointers handed out by FindItem and SaleItems point into m_items and end here; none may be
    // kept across a reload.
    m_items.clear();
    m_itemIndex.clear();
    // Stopped items are left out, so FindItem gives null for a stored line whose item was stopped
    // later. An item's own calculation mode row beats its category's, even when the mode in it is
    // empty. The columns are read by position below, so both lists must change together.
    QSqlQuery q = m_db.query(QStringLiteral(
        "select a.intID, a.intDataType, a.vhrCode, a.vhrName, a.vhrShortCode, a.vhrBarCode, a.intProItemType, "
        "c.vhrName as vhrCateName, a.vhrSpec, a.vhrModel, a.intUnit, u.vhrName as vhrUnitName, a.decOutPrice, "
        "a.decGainRate, a.intNotSell, a.vhrGlobalCode, "
        "(select count(*) from SvrItemOperate o where o.intItemID=a.intID) as intOperateCount, "
        "(select count(*) from Item_PackageInnerItems k where k.intParentItemID=a.intID) as intInnerCount, "
        "(select g.intGlobalKey from Sys_GlobalKeyCorrRecords g where g.intTableID=? and g.intLocalKey=a.intID "
        "limit 1) as intGlobalKey, "
        "iif(m.intItemID is not null, m.intItemGainCalcModeID, cm.intItemGainCalcModeID) as intModeID, "
        "a.intPackageLifeLimitDays, a.dtmPackageLifeLimitDate "
        "from ProductItem a left join BaseData c on c.intID=a.intProItemType "
        "left join BaseData u on u.intID=a.intUnit left join Item_GainCalcMode m on m.intItemID=a.intID "
        "left join ItemCate_GainCalcMode cm on cm.intItemCateID=a.intProItemType "
        "where a.bitIsStop=0 order by a.intID"),
        {kItemKeyTable});
    while (q.next()) {
        Item it;
        it.id = q.value(0).toInt();
        // The left joins can return an item more than once; the first row wins, so the index and
        // the list keep one entry per id.
        if (m_itemIndex.contains(it.id))
            continue;
        it.dataType = q.value(1).toInt();
        it.code = q.value(2).toString();
        it.name = q.value(3).toString();
        it.shortCode = q.value(4).toString().toUpper();
        it.barCode = q.value(5).toString();
        it.cateId = q.value(6).toInt();
        it.cateName = q.value(7).toString();
        it.spec = q.value(8).toString();
        it.model = q.value(9).toString();
        it.unit = q.value(10).toInt();
        it.unitName = q.value(11).toString();
        it.outPrice = q.value(12).toDouble();
        it.gainRate = moneyOf(q.value(13));
        it.notSell = q.value(14).toInt() != 0;
        it.globalCode = q.value(15).toString();
        it.operateCount = q.value(16).toInt();
        it.isPackage = q.value(17).toInt() > 0;
        it.globalKey = q.value(18).toInt();
        it.gainCalcModeId = q.value(19).toInt();
        it.packageLifeLimitDays = q.value(20).toInt();
        it.packageLifeLimitDate = q.value(21).toString();
        // Taken before the push, so the size is the position the item is about to get.
        m_itemIndex.insert(it.id, int(m_items.size()));
        m_items.push_back(it);
    }
    m_modes.clear();
    QSqlQuery modes = m_db.query(QStringLiteral(
        "select intID, intTurnoverCalcBaseMode, intCostCalcBaseMode, intGainCalcBaseMode, intCalcTurnoverHasItemCost "
        "from Empl_ItemGainCalcMode"));
    while (modes.next())
        m_modes.insert(modes.value(0).toInt(), CalcMode{modes.value(1).toInt(), modes.value(2).toInt(),
                                                        modes.value(3).toInt(), modes.value(4).toInt() != 0});
    // A mode deleted after it was chosen counts as none.
    for (Item &it : m_items)
        if (!m_modes.contains(it.gainCalcModeId))
            it.gainCalcModeId = 0;
}

void SaleEntryLines::loadOperations()
{
    // Each item takes its operations from the first source that has any: its
    // own steps, its operation kind, its category's operation kind.
    std::map<int, std::vector<Operation>> own, byItemKind, byCateKind;
    QSqlQuery q = m_db.query(QStringLiteral(
        "select o.intID, o.intItemID, o.vhrCode, o.vhrName, o.decRate, o.bitBeforeCostGain from SvrItemOperate o "
        "join ProductItem p on p.intID=o.intItemID where p.bitIsStop=0 order by o.intItemID, o.intID"));
    while (q.next()) {
        Operation op;
        // Own steps carry their id in operateId, those of an operation kind in operateId2. The ids
        // come from two tables and may be equal, so the field tells which one is meant.
        op.id = op.operateId = q.value(0).toInt();
        op.itemId = q.value(1).toInt();
        op.code = q.value(2).toString();
        op.name = q.value(3).toString();
        op.rate = moneyOf(q.value(4));
        op.beforeCost = q.value(5).toInt() != 0;
        own[op.itemId].push_back(op);
    }
    // A work role that is missing or marked deleted is read as 0, so the operation stays but is
    // tied to no role.
    const QString details = QStringLiteral(
        "o.intID, o.vhrCode, o.vhrName, o.decRate, o.bitBeforeCostGain, "
        "iif(r.intID is not null and ifnull(r.intDel,0)=0, o.intWorkRole, 0) "
        "from %1 join Item_OperateDetails o on o.intOperateKindID=d.intOperateKindID "
        "left join Employee_WorkRole r on r.intID=o.intWorkRole "
        "where p.bitIsStop=0 and d.intOperateKindID>0 order by p.intID, o.intID");
    // Both kinds of default operations are read by the same code; the two calls differ in how an
    // item finds its kind, by its own id or by its category. Items without any operations in the
    // kind get no entry.
    auto readKind = [&](const QString &from, std::map<int, std::vector<Operation>> &into) {
        QSqlQuery k = m_db.query(QStringLiteral("select p.intID, ") + details.arg(from));
        while (k.next()) {
            Operation op;
            op.itemId = k.value(0).toInt();
            op.id = op.operateId2 = k.value(1).toInt();
            op.code = k.value(2).toString();
            op.name = k.value(3).toString();
            op.rate = moneyOf(k.value(4));
            op.beforeCost = k.value(5).toInt() != 0;
            op.roleId = k.value(6).toInt();
            into[op.itemId].push_back(op);
        }
    };
    readKind(QStringLiteral("ProductItem p join Item_DefaultOperate d on d.intItemID=p.intID"), byItemKind);
    readKind(QStringLiteral("ProductItem p join ItemCate_DefaultOperate d on d.intCateID=p.intProItemType"), byCateKind);

    m_operations.clear();
    for (const Item &it : m_items) {
        // The sources are not mixed: an item with one step of its own and three from its category
        // gets just the one. Walking m_items also keeps the operations of an item together.
        for (auto *source : {&own, &byItemKind, &byCateKind}) {
            auto found = source->find(it.id);
            if (found != source->end() && !found->second.empty()) {
                m_operations.insert(m_operations.end(), found->second.begin(), found->second.end());
                break;
            }
        }
    }
}

// Reloads the operations and adds the default slots behind them. The slots get the ids -1, -2 and
// so on, which cannot meet a stored operation's positive id. numberDefaultRows hands out the same
// numbers, so both must keep counting alike.
void SaleEntryLines::rebuildSlots(const QStringList &slotNames)
{
    loadOperations();
    const int n = slotNames.isEmpty() ? 3 : int(slotNames.size());
    for (int i = 0; i < n; ++i) {
        Operation op;
        op.id = op.operateId = -(i + 1);
        op.name = slotNames.isEmpty() ? kDefaultSlotNames[i] : slotNames.at(i);
        op.rate = 100.0;
        m_operations.push_back(op);
    }
}

void SaleEntryLines::loadEmployees()
{
    // Employees marked deleted are not listed; EmployeeName answers empty for them, while rows
    // already stored show the name saved in the row.
    m_employees.clear();
    QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrCode, vhrName from Employee where bitIsDel=0 order by vhrCode"));
    while (q.next())
        m_employees.push_back(Employee{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
}

const SaleEntryLines::Item *SaleEntryLines::FindItem(int itemId) const
{
    // The index holds positions in m_items, so the look-up needs no search. The result is null for
    // an item that is unknown or stopped, and callers must check it.
    auto it = m_itemIndex.constFind(itemId);
    return it == m_itemIndex.constEnd() ? nullptr : &m_items[std::size_t(*it)];
}

std::vector<const SaleEntryLines::Item *> SaleEntryLines::SaleItems(int kind) const
{
    std::vector<const Item *> out;
    // Kinds count from 1 and stored data types from 0: kind 1 lists data type 0, kind 2 data type
    // 1.
    for (const Item &it : m_items)
        if (it.dataType == kind - 1 && !it.notSell)
            out.push_back(&it);
    std::sort(out.begin(), out.end(), [](const Item *a, const Item *b) { return a->code < b->code; });
    return out;
}

int SaleEntryLines::FindItemByCode(const QString &text) const
{
    const QString key = text.trimmed();
    if (key.isEmpty())
        return 0;
    // All codes are tried before any bar code, so a text that is one item's code and another's bar
    // code finds the first. Codes ignore case, bar codes must match exactly, and 0 means nothing
    // was found.
    for (const Item &it : m_items)
        if (!it.notSell && it.code.compare(key, Qt::CaseInsensitive) == 0)
            return it.id;
    for (const Item &it : m_items)
        if (!it.notSell && !it.barCode.isEmpty() && it.barCode == key)
            return it.id;
    return 0;
}

QString SaleEntryLines::EmployeeName(int employeeId) const
{
    for (const Employee &e : m_employees)
        if (e.id == employeeId)
            return e.name;
    return QString();
}

// ---- loading --------------------------------------------------------------------------------

void SaleEntryLines::LoadBill(int billId, const QStringList &slotNames, bool keepItemData)
{
    // Stays false until everything is read, so nothing on the way counts as an edit of the
    // cashier.
    m_loaded = false;
    loadEmployees();
    // Keeping the catalogue saves the queries when another bill is opened, but an empty one is
    // read regardless.
    if (!keepItemData || m_items.empty())
        loadItems();

    m_billId = billId;
    m_billEntries.clear();
    // Entry 0 carries bill id 0, which VisibleLines takes as no bill filter. It is present on
    // every bill, so index 0 is a valid fallback.
    m_billEntries.append(BillEntry{QStringLiteral("<全部项目>"), 0});
    if (billId >= 1) {
        QSqlQuery q = m_db.query(QStringLiteral("select intID, vhrBillCode, vhrAddCode from Sale_Bill "
                                                "where intParentBillID=? and intID>0 order by intID"),
                                 {billId});
        QList<BillEntry> merged;
        while (q.next()) {
            // A merged bill with number A12 and additional number 88 is shown as A12\88; without
            // an additional number it is shown as A12.
            const QString add = q.value(2).toString().trimmed();
            merged.append(BillEntry{add.isEmpty() ? q.value(1).toString()
                                                  : q.value(1).toString() + QLatin1Char('\\') + q.value(2).toString(),
                                    q.value(0).toInt()});
        }
        // The entry for the bill's own lines appears only beside merged bills; on a single bill it
        // would show the same as entry 0.
        if (!merged.isEmpty()) {
            m_billEntries.append(BillEntry{QStringLiteral("<本单项目>"), billId});
            m_billEntries.append(merged);
        }
    }
    m_chosenEntry = 0;

    m_lines.clear();
    m_deletedLines.clear();
    m_empRows.clear();
    m_deletedEmpRows.clear();
    m_innerItems.clear();
    m_deletedInner.clear();
    m_totals.clear();
    m_rules.clear();
    m_sums = Sums();
    m_roleMemory.clear();

    // The second value looks for merged bills. Bills not merged carry parent 0, so an unsaved bill
    // asking with 0 would pull in the lines of unrelated bills; -1 stands in for it.
    const QVariantList billParams{billId, billId < 1 ? -1 : billId};
    const QString ofBill = QStringLiteral("(l.intBillID=? or l.intBillID in (select intID from Sale_Bill where "
                                          "intParentBillID=?)) and l.intBillID>0");
    QSqlQuery lines = m_db.query(
        QStringLiteral("select l.intID, l.intTempID, l.intBillID, l.intItemType, l.intItemID, l.vhrItemCode, "
                       "l.vhrItemName, l.vhrItemType, l.vhrSpec, l.vhrModel, l.intUnit, l.vhrUnitName, l.decAmount, "
                       "l.decOrgPrice, l.decPrice, l.decTotal, l.decDiscount, l.decDiscountTotal, l.vhrEmployeeName, "
                       "l.decPayMoney, l.decPayFundMoney, l.vhrNote, l.intArrangeID, l.intPayBandAccountID, "
                       "l.dtmPackageLifeLimitDate, l.vhrPackageName from Sale_BillEntry l where ")
            + ofBill + QStringLiteral(" order by l.intID"),
        billParams);
    while (lines.next()) {
        Line l;
        l.id = lines.value(0).toInt();
        l.tempId = lines.value(1).toInt();
        l.billId = lines.value(2).toInt();
        l.itemType = lines.value(3).toInt();
        l.itemId = lines.value(4).toInt();
        l.itemCode = lines.value(5).toString();
        l.itemName = lines.value(6).toString();
        l.itemCate = lines.value(7).toString();
        l.spec = lines.value(8).toString();
        l.model = lines.value(9).toString();
        l.unit = lines.value(10).toInt();
        l.unitName = lines.value(11).toString();
        l.amount = lines.value(12).toDouble();
        l.orgPrice = lines.value(13).toDouble();
        l.price = lines.value(14).toDouble();
        l.total = lines.value(15).toDouble();
        // An empty stored discount means full price. Read as 0 it would make the next
        // recalculation of the line free of charge.
        l.discount = lines.value(16).isNull() ? 1.0 : lines.value(16).toDouble();
        l.discountTotal = lines.value(17).toDouble();
        l.employeeName = lines.value(18).toString();
        l.payMoney = moneyOf(lines.value(19));
        l.payFundMoney = moneyOf(lines.value(20));
        l.note = lines.value(21).toString();
        l.arrangeId = lines.value(22).toInt();
        l.payBandAccountId = lines.value(23).toInt();
        l.packageLifeLimitDate = lines.value(24).toString();
        l.packageName = lines.value(25).toString();
        // Temporary ids run downwards and must not meet one still stored: with -5 read from the
        // table the next new line gets -6.
        if (l.tempId < 0 && l.tempId <= m_nextTempLine)
            m_nextTempLine = l.tempId - 1;
        m_lines.push_back(l);
        updateTotals(l);
        // The default discount becomes the one valid now, so a stored discount that differs from
        // it shows as changed. An item that takes no discount keeps the default updateTotals has
        // just set, the line's own discount, and so does not show as changed.
        if (m_answers.prices) {
            bool canDiscount = true;
            const double d = askDiscount(l.itemId, canDiscount);
            if (canDiscount)
                setDefaultDiscount(l.ref(), d);
        }
    }

    // Kept operations also keep the default slots they were built with; slotNames is used only
    // when they are built again.
    if (!keepItemData || m_operations.empty())
        rebuildSlots(slotNames);

    // Joined to the lines, so a row whose line no longer exists is not read. The bill condition is
    // the same as for the lines, merged bills included.
    QSqlQuery rows = m_db.query(
        QStringLiteral("select e.intID, e.intTempID, e.intSaleEntryID, e.intSaleBillID, e.intEmployeeID, "
                       "e.vhrEmployeeCode, e.vhrEmployeeName, e.intRoleID, e.bitIsAssigner, e.intItemOperate, "
                       "e.intItemOperate2, e.vhrItemOperateName, e.decRate, e.bitBeforeCostGain, e.intGainType, "
                       "e.decGainValue, e.decCostRate, e.decCostValue, e.decTurnoverRate, e.decTurnoverValue, "
                       "e.decTurnoverMoney, e.decItemGainRate, e.decGainMoney from Sale_EntryEmployee e "
                       "join Sale_BillEntry l on l.intID=e.intSaleEntryID where ")
            + ofBill + QStringLiteral(" order by e.intSaleEntryID, e.intID"),
        billParams);
    while (rows.next()) {
        EmployeeRow r;
        r.id = rows.value(0).toInt();
        r.tempId = rows.value(1).toInt();
        r.saleEntryId = rows.value(2).toInt();
        r.saleBillId = rows.value(3).toInt();
        r.employeeId = rows.value(4).toInt();
        r.employeeCode = rows.value(5).toString();
        r.employeeName = rows.value(6).toString();
        r.roleId = rows.value(7).toInt();
        r.assigner = rows.value(8).toInt() != 0;
        r.itemOperate = rows.value(9).toInt();
        r.itemOperate2 = rows.value(10).toInt();
        r.operateName = rows.value(11).toString();
        r.rate = moneyOf(rows.value(12));
        r.beforeCost = rows.value(13).toInt() != 0;
        r.gainType = rows.value(14).toInt();
        r.gainValue = moneyOf(rows.value(15));
        r.costRate = moneyOf(rows.value(16));
        r.costValue = moneyOf(rows.value(17));
        r.turnoverRate = moneyOf(rows.value(18));
        r.turnoverValue = moneyOf(rows.value(19));
        r.turnoverMoney = moneyOf(rows.value(20));
        r.itemGainRate = moneyOf(rows.value(21));
        r.gainMoney = moneyOf(rows.value(22));
        if (r.tempId < 0 && r.tempId <= m_nextTempRow)
            m_nextTempRow = r.tempId - 1;
        // The rules behind each row are taken from its stored values, so a loaded row starts with
        // the figures it was saved with. A missing turnover rate is taken as the full 100.
        RuleValues rv;
        rv.gainRate = r.gainRate();
        rv.gainValue = r.gainFixed();
        rv.costRate = r.costRate;
        rv.costValue = r.costValue;
        rv.turnoverRate = r.turnoverRate ? r.turnoverRate : Money(100.0);
        rv.turnoverValue = r.turnoverValue;
        m_rules[r.ref()] = rv;
        m_empRows.push_back(r);
        // The first employee met for an operation name is the one remembered, and SetLineItem
        // later offers him for items added to the bill. Default slots are left out, as neither of
        // their ids reaches 1.
        if (m_options.roleMemory && r.employeeId > 0 && (r.itemOperate >= 1 || r.itemOperate2 >= 1)
            && !m_roleMemory.contains(r.operateName))
            m_roleMemory.insert(r.operateName, RoleMemory{r.employeeId, r.assigner});
    }
    // Needs all rows read, because the numbers follow their order within a line.
    numberDefaultRows();

    // Package contents belong to the bill's own lines; merged bills keep theirs.
    QSqlQuery inner = m_db.query(
        QStringLiteral("select i.intID, i.intSaleEntryID, i.intType, i.intItemID, i.decAmount, i.decMoney, "
                       "i.decFundMoney, i.dtmLifeLimitDate from Sale_PackageInnerItems i "
                       "join Sale_BillEntry l on l.intID=i.intSaleEntryID where l.intBillID=? and l.intBillID>0 "
                       "order by i.intID"),
        {billId});
    while (inner.next())
        m_innerItems.push_back(InnerItem{inner.value(0).toInt(), inner.value(1).toInt(), inner.value(2).toInt(),
                                         inner.value(3).toInt(), inner.value(4).toDouble(), inner.value(5).toDouble(),
                                         inner.value(6).toDouble(), inner.value(7).toString(), false});

    // These categories are read once per object and then kept for the bills loaded later.
    if (m_options.newStyle && !m_catesLoaded)
        loadExtraAccountCates();
    readArrangeTexts(billId);

    m_loaded = true;
    m_modified = false;
}

void SaleEntryLines::numberDefaultRows()
{
    // Rows saved on default slots come back with no operation; number them
    // per line so they land on the default slots in order.
    QHash<int, int> next;
    for (EmployeeRow &r : m_empRows) {
        // Rows that name an operation keep it and use up no slot number.
        if (r.itemOperate != 0 || r.itemOperate2 != 0)
            continue;
        // The count starts at 0 for every line: two such rows of one line become -1 and -2, and
        // the next line starts again at -1.
        int &n = next[r.saleEntryId];
        r.itemOperate = -(++n);
    }
}

// ---- kind and filter -------------------------------------------------------------------------

void SaleEntryLines::SetItemKind(int kind)
{
    // Any value but 2 is taken as kind 1.
    m_kind = kind == 2 ? 2 : 1;
}

void SaleEntryLines::ChooseBillEntry(int index)
{
    // An index outside the list falls back to entry 0, all items, so m_chosenEntry can be used
    // later without another range check.
    m_chosenEntry = index >= 0 && index < m_billEntries.size() ? index : 0;
}

std::vector<int> SaleEntryLines::VisibleLines() const
{
    // Returns positions in m_lines, not ids. Adding at the end keeps them valid; deleting a line
    // shifts those behind it, so the list must then be asked for again.
    std::vector<int> out;
    const int bill = m_chosenEntry > 0 ? m_billEntries.at(m_chosenEntry).billId : 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        if (l.itemType != m_kind)
            continue;
        if (bill > 0 && l.billId != bill)
            continue;
        out.push_back(int(i));
    }
    return out;
}

int SaleEntryLines::IndexOfLine(int ref) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].ref() == ref)
            return int(i);
    return -1;
}

bool SaleEntryLines::IsUnionLine(int index) const
{
    // True for a line that came in with a bill merged into this one.
    return LineAt(index).billId != m_billId;
}

bool SaleEntryLines::IsLinePaid(int index) const
{
    const Line &l = LineAt(index);
    // The new style reads the payment from the line's own binding; the old style has to ask, and
    // without anyone to ask the line counts as unpaid.
    if (m_options.newStyle)
        return l.payBandAccountId > 0;
    return m_answers.checks && m_answers.checks->IsLinePaid(l.ref());
}

// ---- line editing ----------------------------------------------------------------------------

int SaleEntryLines::NewLine()
{
    Line l;
    // The negative temporary id identifies the line until it is stored.
    l.tempId = m_nextTempLine--;
    // With one bill chosen in the filter the new line goes to that bill, merged or not; under all
    // items it goes to the bill shown.
    l.billId = m_chosenEntry > 0 ? m_billEntries.at(m_chosenEntry).billId : m_billId;
    l.itemType = m_kind;
    l.amount = 1;
    l.discount = m_billDiscount;
    l.dirty = true;
    m_lines.push_back(l);
    return int(m_lines.size()) - 1;
}

int SaleEntryLines::AddItem(int itemId, int editing)
{
    int index = editing;
    // The edited line is reused only while it has no item yet; a line that already has one is left
    // alone and a new line is added.
    if (index < 0 || index >= int(m_lines.size()) || m_lines[std::size_t(index)].itemId != 0)
        index = NewLine();
    SetLineItem(index, itemId);
    PostLine(index);
    return index;
}

double SaleEntryLines::askDiscount(int itemId, bool &canDiscount)
{
    double orgPrice = -1;
    canDiscount = true;
    if (m_answers.prices) {
        try {
            m_answers.prices->ItemPrice(itemId, canDiscount, orgPrice);
        } catch (const Exception &) {
            // When the price look-up fails the item is treated as open to discount, so
            // ItemDiscount still gets to answer.
            canDiscount = true;
        }
    }
    if (!canDiscount)
        return 1.0;
    return m_answers.prices ? m_answers.prices->ItemDiscount(itemId) : m_billDiscount;
}

void SaleEntryLines::computeLineMoney(Line &line)
{
    // Neither amount is rounded here: 3 at 33.50 with discount 0.9 gives a total of 100.50 and
    // 90.45 after discount.
    line.total = line.price * line.amount;
    line.discountTotal = line.price * line.amount * line.discount;
}

void SaleEntryLines::SetLineItem(int index, int itemId)
{
    Line &l = m_lines.at(std::size_t(index));
    // The reference is taken once, as employee rows, package contents and totals are all found by
    // it.
    const int ref = l.ref();
    // Rows of the old item's operations go, default slots included: the new
    // item brings its own slots.
    for (std::size_t i = m_empRows.size(); i-- > 0;) {
        if (m_empRows[i].saleEntryId != ref)
            continue;
        if (!itemHasOperations(itemId) || !matchOperation(itemId, m_empRows[i]))
            deleteEmployeeRow(i);
    }
    l.employeeName.clear();
    // Walked backwards, so erasing an entry does not move those still to be checked. Contents that
    // are already stored leave their id behind for deletion; new ones simply vanish.
    for (std::size_t i = m_innerItems.size(); i-- > 0;) {
        if (m_innerItems[i].saleEntryId == ref) {
            if (m_innerItems[i].id > 0)
                m_deletedInner.push_back(m_innerItems[i].id);
            m_innerItems.erase(m_innerItems.begin() + std::ptrdiff_t(i));
        }
    }
    // A stored line bound to a package account was bound for its old item, so the binding goes
    // with it unless m_keepBinding holds it.
    if (l.id != 0 && l.payBandAccountId > 0 && !m_keepBinding)
        l.payBandAccountId = 0;

    const Item *item = FindItem(itemId);
    fillInnerItems(l, itemId);

    bool canDiscount = true;
    double orgPrice = -1;
    double price = -1;
    if (m_answers.prices) {
        try {
            price = m_answers.prices->ItemPrice(itemId, canDiscount, orgPrice);
        } catch (const Exception &) {
            // The call may have set some of its results before it failed, so all three go back to
            // "no answer" and the catalogue price is used further down.
            price = -1;
            orgPrice = -1;
            canDiscount = true;
        }
    }
    // Without an answer on the discount the line keeps the one it has, which on a new line is the
    // bill's. An item closed to discounts goes to 1.
    if (canDiscount && m_answers.prices) {
        try {
            l.discount = m_answers.prices->ItemDiscount(itemId);
        } catch (const Exception &) {
        }
    } else if (!canDiscount) {
        l.discount = 1;
    }
    l.itemId = itemId;
    // This creates the line's totals entry before it is posted. updateTotals then no longer sees
    // the line as new and keeps this default, so a discount typed before the first post is still
    // recognised as changed.
    setDefaultDiscount(ref, l.discount);

    // An item that is not in the catalogue changes only the id and discount; the line's texts,
    // price and money stay.
    if (item) {
        l.itemCode = item->code;
        l.itemName = item->name;
        l.itemCate = item->cateName;
        l.spec = item->spec;
        l.model = item->model;
        l.unit = item->unit;
        l.unitName = item->unitName;
        // A price of 0 is taken as it is; a negative one means no answer and gives way to the
        // catalogue's selling price.
        l.price = price >= 0 ? price : item->outPrice;
        l.orgPrice = orgPrice >= 0 ? orgPrice : item->outPrice;
        // The kind follows the item, not the tab being shown, so the line may belong to the other
        // kind's list.
        l.itemType = item->dataType + 1;
        computeLineMoney(l);
    }
    l.dirty = true;

    // Fill the real operations the bill already remembers an employee for.
    if (m_options.roleMemory && item) {
        bool filled = false;
        for (const Operation *op : slotOperations(itemId)) {
            // Default slots are skipped: their names do not stand for a particular operation.
            if (op->operateId < 1 && op->operateId2 < 1)
                continue;
            auto mem = m_roleMemory.constFind(op->name);
            // A row already on the operation is kept; memory only fills gaps.
            if (mem == m_roleMemory.constEnd() || findRow(ref, *op))
                continue;
            applySlot(index, *op, mem->employeeId, mem->designated, true, nullptr);
            filled = true;
        }
        if (filled)
            rebuildEmployeeText(index);
    }
}

void SaleEntryLines::SetLineAmount(int index, double amount)
{
    // Refused before anything changes, so the line keeps its old amount and money.
    if (amount <= 0)
        throw Exception(QStringLiteral("数量应该大于0"));
    Line &l = m_lines.at(std::size_t(index));
    l.amount = amount;
    computeLineMoney(l);
    l.dirty = true;
}

void SaleEntryLines::SetLinePrice(int index, double price)
{
    Line &l = m_lines.at(std::size_t(index));
    // Changes only the selling price; orgPrice keeps the original for comparison. The bill's
    // totals follow with PostLine.
    l.price = price;
    computeLineMoney(l);
    l.dirty = true;
}

void SaleEntryLines::SetLineDiscount(int index, double discount)
{
    Line &l = m_lines.at(std::size_t(index));
    l.discount = discount;
    if (m_loaded)
        computeLineMoney(l);
    l.dirty = true;
}

void SaleEntryLines::SetLineAfterDiscountMoney(int index, double money)
{
    Line &l = m_lines.at(std::size_t(index));
    // The typed money is kept exactly and the discount is derived from it: 150 on a total of 200
    // gives 0.75. Multiplying back could miss the typed amount by a fraction, so computeLineMoney
    // is not called.
    l.discountTotal = money;
    // A line without money keeps its discount: there is nothing to divide by.
    if (l.amount * l.total != 0 && l.total != 0)
        l.discount = l.discountTotal / l.total;
    l.dirty = true;
}

void SaleEntryLines::SetLineNote(int index, const QString &note)
{
    Line &l = m_lines.at(std::size_t(index));
    l.note = note;
    l.dirty = true;
    // A note changes no money, so the bill is marked here and the line needs no post.
    if (m_loaded)
        m_modified = true;
}

void SaleEntryLines::SetLineEmployeeText(int index, const QString &text)
{
    Line &l = m_lines.at(std::size_t(index));
    const QString old = l.employeeName;
    l.employeeName = text;
    l.dirty = true;
    // Copied before the post, which may remove a line without an item and with it the text that l
    // refers to.
    const QString typed = text.trimmed();
    PostLine(index);
    // Codes are resolved only when the text really changed, so leaving the field untouched does
    // not rework the employee rows. While saving, the text is stored as it stands.
    if (!typed.isEmpty() && typed != old.trimmed() && !m_saving && m_options.canDirectInputGainEmployee)
        applyTypedCodes(index);
    if (index < int(m_lines.size()) && m_lines[std::size_t(index)].employeeName != old)
        checkArrangeChanged(index);
}

// Completes an edit: checks the line, then carries it into the totals. Callers holding an index
// must expect a new line without an item to be erased, which moves the lines behind it forward.
void SaleEntryLines::PostLine(int index)
{
    Line &l = m_lines.at(std::size_t(index));
    if (m_loaded && l.discount < 0)
        throw Exception(QStringLiteral("折扣率数值有误"));
    if (l.itemId == 0) {
        // A line without item is not kept.
        if (l.id == 0) {
            removeTotals(l.ref());
            m_lines.erase(m_lines.begin() + index);
        }
        return;
    }
    // Asked before the totals are touched, so an exception from it leaves the sums as they were.
    if (m_answers.checks)
        m_answers.checks->CheckStock(l.itemId, l.amount);
    afterLinePost(index);
}

void SaleEntryLines::RestoreLine(int index, const Line &saved)
{
    // Cancels an edit. A line that had an item and was counted is counted again with its old
    // figures. For a line that was empty before, the totals entry SetLineItem made is taken out,
    // so the cancelled item leaves nothing in the sums.
    m_lines.at(std::size_t(index)) = saved;
    if (saved.itemId != 0 && m_totals.find(saved.ref()) != m_totals.end())
        updateTotals(saved);
    else
        removeTotals(saved.ref());
}

void SaleEntryLines::afterLinePost(int index)
{
    Line &l = m_lines.at(std::size_t(index));
    if (m_loaded)
        m_modified = true;
    // Must come before the turnover: it stores the item's calculation mode in the totals entry,
    // where lineModeId looks first. The window is told last, when both are done.
    updateTotals(l);
    recomputeTurnover(l);
    notifyTotals();
}

void SaleEntryLines::updateTotals(const Line &line)
{
    // Checked first, because the next line creates the entry and the question could no longer be
    // answered.
    const bool isNew = m_totals.find(line.ref()) == m_totals.end();
    Totals &t = m_totals[line.ref()];
    t.itemId = line.itemId;
    t.discountRate = line.discount;
    t.amount = line.amount;
    t.money = line.total;
    t.discountMoney = line.total - line.discountTotal;
    t.arrangeId = line.arrangeId;
    t.payBandAccountId = line.payBandAccountId;
    // Set on the first count only. Later posts keep it, or a discount typed by the cashier would
    // become its own default.
    if (isNew)
        t.defaultDiscountRate = line.discount;
    // Only a line that costs no money can be settled by card uses alone. The new style takes the
    // account binding as proof, the old style asks whether the item can be paid that way in this
    // amount.
    if (line.discountTotal == 0) {
        if (m_options.newStyle)
            t.timePayOnly = line.payBandAccountId > 0;
        else if (m_answers.checks)
            t.timePayOnly = m_answers.checks->CanItemTimePay(line.itemId, t.amount);
        else
            t.timePayOnly = false;
    } else {
        // Money to pay: the line is no longer one a count card alone settles.
        t.timePayOnly = false;
    }
    if (line.itemId > 0) {
        const Item *item = FindItem(line.itemId);
        t.gainCalcModeId = item ? item->gainCalcModeId : 0;
    }
    resum(t);
}

void SaleEntryLines::removeTotals(int ref)
{
    auto found = m_totals.find(ref);
    if (found == m_totals.end())
        return;
    // Must run before the erase, since the entry holds what the line had added to the sums.
    unsum(found->second);
    m_totals.erase(found);
}

bool SaleEntryLines::discountChanged(const Totals &t) const
{
    // In the new style a line bound to a package account is not counted as changed, whatever its
    // discount.
    if (m_options.newStyle && t.payBandAccountId > 0)
        return false;
    return std::fabs(t.discountRate - t.defaultDiscountRate) > kDiscountTolerance;
}

void SaleEntryLines::unsum(const Totals &t)
{
    // Takes away what was recorded as added, not the entry's current figures, which the caller may
    // already have overwritten.
    m_sums.money -= t.added.money;
    m_sums.discountMoney -= t.added.discountMoney;
    m_sums.discountChanged -= t.added.discountChanged;
    m_sums.amount -= t.added.amount;
    m_sums.timePay -= t.added.timePay;
}

void SaleEntryLines::resum(Totals &t)
{
    // Takes out the old share before adding the new one, so counting the same line repeatedly does
    // not add up. The two flags are summed as numbers: two lines with changed discounts make 20000
    // in fixed form, which reads back as 2.
    unsum(t);
    t.added.money = toFixed(t.money);
    t.added.discountMoney = toFixed(t.discountMoney);
    t.added.discountChanged = toFixed(discountChanged(t) ? 1 : 0);
    t.added.amount = toFixed(t.amount);
    t.added.timePay = toFixed(t.timePayOnly ? 1 : 0);
    m_sums.money += t.added.money;
    m_sums.discountMoney += t.added.discountMoney;
    m_sums.discountChanged += t.added.discountChanged;
    m_sums.amount += t.added.amount;
    m_sums.timePay += t.added.timePay;
}

void SaleEntryLines::setDefaultDiscount(int lineRef, double rate)
{
    // Creates the entry when the line has none yet, as happens for a new line. The sum of changed
    // discounts depends on the default, so the entry is counted again.
    Totals &t = m_totals[lineRef];
    t.defaultDiscountRate = rate;
    resum(t);
}

void SaleEntryLines::notifyTotals()
{
    // Loading, saving and re-pricing pass through half-finished figures, so the window is not told
    // until they are over.
    if (m_loaded && !m_saving && !m_repricing && OnTotalsChanged)
        OnTotalsChanged();
}

void SaleEntryLines::DeleteLine(int index)
{
    // A copy, because erasing the line below would leave a reference pointing at another line or
    // past the end.
    const Line l = m_lines.at(std::size_t(index));
    const int ref = l.ref();
    for (std::size_t i = m_empRows.size(); i-- > 0;)
        if (m_empRows[i].saleEntryId == ref)
            deleteEmployeeRow(i);
    for (std::size_t i = m_innerItems.size(); i-- > 0;) {
        if (m_innerItems[i].saleEntryId == ref) {
            if (m_innerItems[i].id > 0)
                m_deletedInner.push_back(m_innerItems[i].id);
            m_innerItems.erase(m_innerItems.begin() + std::ptrdiff_t(i));
        }
    }
    // Only stored lines have a record to delete later; a new one disappears without trace.
    if (l.id > 0)
        m_deletedLines.push_back(l.id);
    m_lines.erase(m_lines.begin() + index);
    if (m_loaded)
        m_modified = true;
    removeTotals(ref);
    notifyTotals();
}

// ---- money bases ------------------------------------------------------------------------------

int SaleEntryLines::lineModeId(const Line &line) const
{
    // The entry holds the mode as of the last count; the catalogue is asked for a line not yet in
    // the totals.
    auto t = m_totals.find(line.ref());
    if (t != m_totals.end())
        return t->second.gainCalcModeId;
    const Item *item = FindItem(line.itemId);
    return item ? item->gainCalcModeId : 0;
}

double SaleEntryLines::LineBase(int index, int which) const
{
    // `which` picks the purpose: 0 turnover, 1 cost, anything else gain. Without a mode on the
    // item the shop's options choose the base.
    const Line &l = LineAt(index);
    const int modeId = lineModeId(l);
    int mode = 1;
    if (modeId < 1) {
        mode = which == 0 ? m_options.turnoverBaseMoneyMode
                          : which == 1 ? m_options.costBaseMoneyMode : m_options.gainBaseMoneyMode;
    } else {
        const CalcMode m = m_modes.value(modeId);
        mode = which == 0 ? m.turnoverBase : which == 1 ? m.costBase : m.gainBase;
    }
    const double after = l.discountTotal;
    switch (mode) {
    case 2:
        return l.total;
    case 3:
        // Until a payment has been recorded on the line the amount after discount stands in; a
        // recorded 0 is used as 0. The fund money below works the same way.
        return l.payMoney.value_or(after);
    case 4:
        return l.payFundMoney.value_or(after);
    case 5:
        if (which == 0)
            return 0;
        if (which == 1)
            return 0;
        // Gain follows the turnover base here. The nested call asks for purpose 0, which returns 0
        // under this same mode, so it cannot go round in circles.
        return LineBase(index, 0);
    default:
        return after;
    }
}

bool SaleEntryLines::costCounts(const Line &line) const
{
    const int modeId = lineModeId(line);
    // The mode's own setting decides when the item has one; otherwise the shop's option does.
    if (modeId < 1)
        return m_options.itemCostCalcTurnover;
    return m_modes.value(modeId).turnoverHasItemCost;
}

double SaleEntryLines::turnoverMoney(const Line &line, const EmployeeRow &row) const
{
    const int index = IndexOfLine(line.ref());
    // A fixed amount beats any rate, and 0 is a valid one. A negative value counts as not set.
    if (row.turnoverValue && *row.turnoverValue >= 0)
        return *row.turnoverValue;
    const double r = row.turnoverRate.value_or(100.0);
    const double b = index >= 0 ? LineBase(index, 0) : 0;
    if (costCounts(line)) {
        const double k = row.costValue.value_or(0);
        const double kr = row.costRate.value_or(0);
        if (k > 0 || kr > 0) {
            // A fixed cost per unit goes before a cost rate. Base 200 at rate 50 with a cost of 5
            // on 2 units gives (200 - 10) * 50 / 100 = 95; a cost rate of 10 on a cost base of 200
            // gives (200 - 20) * 50 / 100 = 90. Cost that reaches the base leaves 0.
            const double d = k > 0 ? line.amount * k : kr * (index >= 0 ? LineBase(index, 1) : 0) / 100.0;
            return b > d ? r * (b - d) / 100.0 : 0;
        }
    }
    return b * r / 100.0;
}

void SaleEntryLines::recomputeTurnover(const Line &line)
{
    for (EmployeeRow &r : m_empRows) {
        if (r.saleEntryId != line.ref())
            continue;
        // The rows are marked for saving even if the amount comes out the same.
        r.turnoverMoney = turnoverMoney(line, r);
        r.dirty = true;
    }
}

// ---- re-pricing -------------------------------------------------------------------------------

void SaleEntryLines::SetBillDiscount(double factor)
{
    // Kept for lines added later; before a bill is loaded there is nothing to re-price.
    m_billDiscount = factor;
    if (!m_loaded)
        return;
    m_repricing = true;
    bool changed = false;
    try {
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            Line &l = m_lines[i];
            if (l.itemId == 0)
                continue;
            bool canDiscount = true;
            double orgPrice = -1;
            double price = -1;
            if (m_answers.prices)
                price = m_answers.prices->ItemPrice(l.itemId, canDiscount, orgPrice);
            const double discount = !m_answers.prices ? factor
                                    : canDiscount     ? m_answers.prices->ItemDiscount(l.itemId)
                                                              : 1.0;
            // Unlike SetLineItem, a price of 0 or below keeps the line's current price here.
            if (l.discount != discount || (price > 0 && price != l.price)) {
                if (price > 0)
                    l.price = price;
                if (orgPrice > 0)
                    l.orgPrice = orgPrice;
                l.discount = discount;
                computeLineMoney(l);
                l.dirty = true;
                changed = true;
            }
            // Done for unchanged lines too. Afterwards each line with an item carries the discount
            // just asked as both value and default, so one typed by the cashier is replaced and no
            // longer shows as changed.
            setDefaultDiscount(l.ref(), discount);
            updateTotals(l);
            recomputeTurnover(l);
        }
    } catch (...) {
        // The flag must be cleared, or later totals would not be reported. Lines before the
        // failing one keep their new prices.
        m_repricing = false;
        throw;
    }
    m_repricing = false;
    if (changed) {
        m_modified = true;
        notifyTotals();
    }
}

// ---- totals -------------------------------------------------------------------------------------

double SaleEntryLines::GetSaleTotal() const
{
    return fromFixed(m_sums.money);
}

double SaleEntryLines::GetDiscountTotal() const
{
    // The sums hold the discount as money given away: 300 less 45 gives 255. The subtraction is
    // done on whole numbers and converted once.
    return fromFixed(m_sums.money - m_sums.discountMoney);
}

double SaleEntryLines::GetAmountTotal() const
{
    return fromFixed(m_sums.amount);
}

double SaleEntryLines::GetServiceAmountTotal() const
{
    // Counted from the lines themselves, so an amount typed but not yet posted is included, as are
    // lines of merged bills.
    double amount = 0;
    for (const Line &l : m_lines)
        if (l.itemType == 1 && l.itemId != 0)
            amount += l.amount;
    return amount;
}

int SaleEntryLines::GetTimePayLineCount() const
{
    return int(std::floor(fromFixed(m_sums.timePay)));
}

bool SaleEntryLines::IsDiscountChanged() const
{
    // Counts the lines that differ from their default, so it falls back to false once the last one
    // is put right.
    return m_sums.discountChanged > 0;
}

bool SaleEntryLines::HasPackageInnerItems() const
{
    // Only the bill's own contents are loaded, so packages stored on merged bills do not show
    // here.
    return !m_innerItems.empty();
}

double SaleEntryLines::DefaultDiscountRate(int lineRef) const
{
    auto t = m_totals.find(lineRef);
    // 1.0, full price, for a line that has not been counted.
    return t == m_totals.end() ? 1.0 : t->second.defaultDiscountRate;
}

bool SaleEntryLines::IsLineDiscountChanged(int index) const
{
    auto t = m_totals.find(LineAt(index).ref());
    return t != m_totals.end() && discountChanged(t->second);
}

QStringList SaleEntryLines::GetLinePayItems() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        if (l.itemId == 0)
            continue;
        QString p;
        // The detail id is the line's reference, negative while the line is unsaved; MapLineId
        // turns it into the stored id after the save.
        Tvx_StrTools::SetParamValue(p, QStringLiteral("intItemDetailID"), QString::number(l.ref()));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("intItemID"), QString::number(l.itemId));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("vhrItemName"), l.itemName);
        Tvx_StrTools::SetParamValue(p, QStringLiteral("intPayItemID"), QString::number(l.itemId));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("vhrPayItemName"), QStringLiteral("全项目"));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("decShouldPayTime"), QString::number(l.amount));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("decPayMoney"), QString::number(l.discountTotal));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("decRate"), QStringLiteral("100"));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("decAmount"), QString::number(l.amount));
        out.append(p);
    }
    return out;
}

int SaleEntryLines::MapLineId(int ref) const
{
    // Stored ids pass straight through. After a save a line holds both numbers, so -3 may become
    // 1207; while it is unsaved, or if no line matches, the reference comes back unchanged.
    if (ref >= 0)
        return ref;
    for (const Line &l : m_lines)
        if (l.tempId == ref && l.id != 0)
            return l.id;
    return ref;
}

} // namespace quellix
