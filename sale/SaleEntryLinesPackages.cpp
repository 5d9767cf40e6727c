// The contents of package lines and the lines paid from a package card.
#include "SaleEntryLines.h"

#include "core/data/MemTable.h"
#include "core/data/Tvx_XMLTools.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Tvx_StrTools.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Keeps what a package line contains and ties bill lines to the package account that pays for
// them. Choosing an item fills the contents from the item's definition, and the add, set and
// delete calls then edit them in m_innerItems, where each row points to its line through
// saleEntryId. The extra account categories in m_extraCates decide how a recharge row is named and
// whether it may carry an expiry date. Payment data travels as parameter strings:
// ApplySpecifiedPay turns them into lines, and GetPackagePayLines turns bound lines back into
// strings. Edits set m_modified only once m_loaded is true.
const QString kPointsAccount = QStringLiteral("[卡积分账户充值]");
const QString kPresentAccount = QStringLiteral("[卡赠送账户充值]");
// The two built-in accounts use negative ids, so they cannot be mistaken for a category, whose id
// is tested as 1 or higher throughout these methods.
constexpr int kPointsAccountId = -1;
constexpr int kPresentAccountId = -2;

// The result is text with a fixed midnight time. InnerItemDateText reads back its first ten
// characters, so the date must stay at the front in this form.
QString packageDateText(const QDate &date)
{
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString payParam(const QString &params, const char *name)
{
    return Tvx_StrTools::GetParamValue(params, QLatin1String(name));
}

} // namespace

// ---- categories of extra accounts ------------------------------------------------------

void SaleEntryLines::DefineExtraAccountCateFields(MemTable &table)
{
    // The field names must match those ParseExtraAccountCates reads, and the fields have to be
    // defined before the table is opened and loaded.
    table.addField(QStringLiteral("intID"), FieldType::Integer);
    table.addField(QStringLiteral("vhrCode"), FieldType::String, 50);
    table.addField(QStringLiteral("vhrName"), FieldType::String, 100);
    table.addField(QStringLiteral("intLifeLimitDays"), FieldType::Integer);
    table.addField(QStringLiteral("intFundOnceOnly"), FieldType::Integer);
    table.addField(QStringLiteral("intStatus"), FieldType::Integer);
    // The date is held as text, so it passes through to lifeLimitDate without being parsed.
    table.addField(QStringLiteral("dtmLifeLimitDate"), FieldType::String, 30);
}

// Accepts a document whose root is the RecordSet, or one that wraps it deeper, in which case the
// first one found is used. An empty document, or one without a RecordSet, gives an empty list
// rather than an error.
std::vector<SaleEntryLines::ExtraAccountCate> SaleEntryLines::ParseExtraAccountCates(const QDomDocument &doc)
{
    std::vector<ExtraAccountCate> out;
    QDomElement recordSet = doc.documentElement();
    if (!recordSet.isNull() && recordSet.tagName() != QLatin1String("RecordSet"))
        recordSet = doc.elementsByTagName(QStringLiteral("RecordSet")).item(0).toElement();
    if (recordSet.isNull())
        return out;
    MemTable cates;
    DefineExtraAccountCateFields(cates);
    cates.open();
    Tvx_XMLTools::LoadDataSetFromXml(recordSet, cates);
    for (cates.first(); !cates.eof(); cates.next()) {
        ExtraAccountCate c;
        c.id = cates.asInteger(QStringLiteral("intID"));
        c.code = cates.asString(QStringLiteral("vhrCode"));
        c.name = cates.asString(QStringLiteral("vhrName"));
        c.lifeLimitDays = cates.asInteger(QStringLiteral("intLifeLimitDays"));
        // Any non-zero value counts as true. This flag is what later allows a row of the category
        // to have an expiry date.
        c.fundOnceOnly = cates.asInteger(QStringLiteral("intFundOnceOnly")) != 0;
        c.status = cates.asInteger(QStringLiteral("intStatus"));
        c.lifeLimitDate = cates.asString(QStringLiteral("dtmLifeLimitDate"));
        out.push_back(c);
    }
    return out;
}

// Replaces the earlier categories as a whole. The source document is kept beside the parsed list,
// so both must be changed together.
void SaleEntryLines::SetExtraAccountCates(const QDomDocument &doc)
{
    m_extraCatesDoc = doc;
    m_extraCates = ParseExtraAccountCates(doc);
    m_catesLoaded = true;
}

void SaleEntryLines::loadExtraAccountCates()
{
    if (!m_answers.context)
        return;
    // Without the categories the frame goes on: their rows read as unknown.
    try {
        // An empty answer leaves m_catesLoaded as it was, while a thrown Exception below marks the
        // categories as loaded, so a failure is logged and counts as done.
        const std::optional<QDomDocument> cates = m_answers.context->ExtraAccountCates();
        if (!cates)
            return;
        m_catesLoaded = true;
        SetExtraAccountCates(*cates);
    } catch (const Exception &e) {
        m_catesLoaded = true;
        m_answers.context->Log(QStringLiteral("提取附加账户种类失败：") + e.message());
    }
}

// Counts from the context's business date, not the computer's clock: with a business date on the
// 1st, 30 days gives the 31st in a month that long. Without a context the text is empty.
QString SaleEntryLines::daysAfterToday(int days) const
{
    if (!m_answers.context)
        return QString();
    return packageDateText(m_answers.context->BusinessDate().addDays(days));
}

// ---- contents ---------------------------------------------------------------------------

void SaleEntryLines::fillInnerItems(Line &line, int itemId)
{
    const Item *item = FindItem(itemId);
    // Cleared before the checks, so a line switched from a package to a plain or unknown item does
    // not keep the old package's expiry.
    line.packageLifeLimitDate.clear();
    if (!item || !item->isPackage)
        return;
    // The order by intID keeps the contents in the order they were defined. Rows are appended to
    // m_innerItems, and nothing already held there for this line is removed.
    QSqlQuery q = m_db.query(QStringLiteral("select intType, intItemID, decAmount, decMoney, decFundRate, "
                                            "intLifeLimitDays, dtmLifeLimitDate from Item_PackageInnerItems "
                                            "where intParentItemID=? order by intID"),
                             {itemId});
    while (q.next()) {
        InnerItem in;
        in.saleEntryId = line.ref();
        in.type = q.value(0).toInt();
        in.itemId = q.value(1).toInt();
        in.amount = q.value(2).toDouble();
        in.money = q.value(3).toDouble();
        // The definition holds a percentage, while the bill keeps the money: a rate of 40 on 250
        // gives 100.
        in.fundMoney = q.value(4).toDouble() * in.money / 100.0;
        if (in.type == InnerOtherAccount && in.itemId > 0) {
            const int days = q.value(5).toInt();
            // A period of at least one day wins over the fixed date, which is used only when the
            // period is 0 or less. The built-in accounts, with their negative ids, get no date at
            // all.
            in.lifeLimitDate = days < 1 ? q.value(6).toString() : daysAfterToday(days);
        }
        in.dirty = true;
        m_innerItems.push_back(in);
    }
    // The package as a whole follows the same rule as its accounts: the period counts if it is 1
    // or more, otherwise the fixed date does.
    line.packageLifeLimitDate =
        item->packageLifeLimitDays < 1 ? item->packageLifeLimitDate : daysAfterToday(item->packageLifeLimitDays);
}

// Returns positions in m_innerItems, not database ids. They go stale after DeleteInnerItem:
// removing position 2 moves the row at 3 down to 2.
std::vector<int> SaleEntryLines::LineInnerItems(int lineRef) const
{
    std::vector<int> out;
    for (std::size_t i = 0; i < m_innerItems.size(); ++i)
        if (m_innerItems[i].saleEntryId == lineRef)
            out.push_back(int(i));
    return out;
}

// Gives the display text, with a bracketed message where a name cannot be found. Rows shown as
// unusable or as absent on the server are the ones SaveEntries refuses. Category names need the
// categories to be loaded, otherwise the account reads as unknown.
QString SaleEntryLines::InnerItemName(const InnerItem &inner) const
{
    switch (inner.type) {
    case InnerItemType: {
        const Item *item = FindItem(inner.itemId);
        if (!item)
            return QStringLiteral("[项目不可用]");
        if (item->globalKey == 0)
            return QStringLiteral("[服务端无此项目]");
        return item->name;
    }
    case InnerCardMoney:
        return QStringLiteral("[卡金账户充值]");
    case InnerOtherAccount:
        if (inner.itemId == kPointsAccountId)
            return kPointsAccount;
        if (inner.itemId == kPresentAccountId)
            return kPresentAccount;
        for (const ExtraAccountCate &c : m_extraCates)
            if (c.id == inner.itemId)
                return QStringLiteral("[‘%1’账户充值]").arg(c.name);
        return QStringLiteral("[未知账户种类]");
    default:
        return QString();
    }
}

// Only a category with fundOnceOnly set qualifies. The built-in accounts and ids not found in
// m_extraCates answer false, and SetInnerItem then drops the date.
bool SaleEntryLines::InnerItemCanLifeLimit(const InnerItem &inner) const
{
    if (inner.type != InnerOtherAccount || inner.itemId < 1)
        return false;
    for (const ExtraAccountCate &c : m_extraCates)
        if (c.id == inner.itemId)
            return c.fundOnceOnly;
    return false;
}

QString SaleEntryLines::InnerItemAmountText(const InnerItem &inner)
{
    return inner.type == InnerItemType ? QString::number(inner.amount) : QStringLiteral("---");
}

// Dashes mean that a date does not apply, while an empty text means that one could apply but is
// unset or unreadable. Only the date part is parsed, and the time after it is ignored.
QString SaleEntryLines::InnerItemDateText(const InnerItem &inner) const
{
    if (!InnerItemCanLifeLimit(inner))
        return QStringLiteral("---");
    const QDate date = QDate::fromString(inner.lifeLimitDate.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yy-MM-dd")) : QString();
}

// Returns the position of the new row, or -1 when the kind and id do not fit any case. Duplicates
// and nested packages throw before anything is added. Amount and money are not set here;
// SetInnerItem applies the rules for them.
int SaleEntryLines::AddInnerItem(int lineIndex, int kind, int id)
{
    const Line &l = LineAt(lineIndex);
    const int ref = l.ref();
    const std::vector<int> present = LineInnerItems(ref);
    // Card money may occur once per line whatever its id, so it is looked up with anyId. Accounts
    // and items may occur once per id.
    const auto has = [&](int type, int itemId, bool anyId) {
        for (int i : present)
            if (m_innerItems[std::size_t(i)].type == type && (anyId || m_innerItems[std::size_t(i)].itemId == itemId))
                return true;
        return false;
    };
    InnerItem in;
    in.saleEntryId = ref;
    in.dirty = true;
    if (kind == InnerCardMoney || kind == InnerOtherAccount) {
        if (kind == InnerCardMoney && has(InnerCardMoney, 0, true))
            throw Exception(QStringLiteral("卡金账户充值项目已存在不能再次加入"));
        if (kind == InnerOtherAccount && has(InnerOtherAccount, id, false))
            throw Exception(QStringLiteral("该附加金额账户已存在"));
        in.type = kind;
        in.itemId = kind == InnerCardMoney ? 0 : id;
        if (kind == InnerOtherAccount && id > 0) {
            for (const ExtraAccountCate &c : m_extraCates) {
                if (c.id != id || !c.fundOnceOnly)
                    continue;
                // Only a category that allows an expiry gives the row a starting date, taken from
                // its period or, below one day, from its fixed date.
                in.lifeLimitDate = c.lifeLimitDays < 1 ? c.lifeLimitDate : daysAfterToday(c.lifeLimitDays);
            }
        }
    } else if (kind == InnerItemType && id > 0) {
        if (id == l.itemId)
            throw Exception(QStringLiteral("套餐项目不能将自身加为套内项目"));
        // An item that is not found passes this test and is added, but SaveEntries will refuse to
        // write it.
        const Item *item = FindItem(id);
        if (item && item->isPackage)
            throw Exception(QStringLiteral("不能将其他套餐项目加为本项目的套内项目"));
        if (has(InnerItemType, id, false))
            throw Exception(QStringLiteral("被加入的项目当前已存在于套内项目之内，不能再次加入"));
        in.type = InnerItemType;
        in.itemId = id;
    } else {
        return -1;
    }
    m_innerItems.push_back(in);
    if (m_loaded)
        m_modified = true;
    return int(m_innerItems.size()) - 1;
}

void SaleEntryLines::SetInnerItem(int innerIndex, double amount, double money, const QString &lifeLimitDate)
{
    // Works on a copy that is written back after the checks, so a refused value leaves the row
    // untouched. A position out of range throws from at().
    InnerItem edited = m_innerItems.at(std::size_t(innerIndex));
    if (edited.type == InnerCardMoney || edited.type == InnerOtherAccount) {
        // Recharge rows have no quantity, so whatever the caller passed is replaced by 0 and only
        // the money is checked. For items the money may be 0, but the amount may not.
        amount = 0;
        if (money <= 0)
            throw Exception(QStringLiteral("套内充值项目金额不能小于等于0"));
    } else {
        if (amount <= 0)
            throw Exception(QStringLiteral("套内项目数量不能小于等于0"));
        if (money < 0)
            throw Exception(QStringLiteral("套内项目名义金额不能小于0"));
    }
    edited.amount = amount;
    edited.money = money;
    edited.lifeLimitDate = InnerItemCanLifeLimit(edited) ? lifeLimitDate : QString();
    edited.dirty = true;
    m_innerItems[std::size_t(innerIndex)] = edited;
    if (m_loaded)
        m_modified = true;
}

void SaleEntryLines::DeleteInnerItem(int innerIndex)
{
    const InnerItem &in = m_innerItems.at(std::size_t(innerIndex));
    // Only rows already stored need a delete at the next save. The id has to be read before the
    // erase, which invalidates the reference.
    if (in.id > 0)
        m_deletedInner.push_back(in.id);
    m_innerItems.erase(m_innerItems.begin() + innerIndex);
    if (m_loaded)
        m_modified = true;
}

void SaleEntryLines::SetLinePackageLifeLimitDate(int index, const QString &date)
{
    Line &l = m_lines.at(std::size_t(index));
    l.packageLifeLimitDate = date;
    l.dirty = true;
    if (m_loaded)
        m_modified = true;
}

// ---- paid from the package card -----------------------------------------------------------

void SaleEntryLines::ApplySpecifiedPay(QStringList &payList, bool takePrices)
{
    // Ids are collected from all entries, including those the ConsumeCate test skips later, so a
    // bound line named by a skipped entry is not deleted.
    QSet<int> listed;
    for (const QString &entry : payList)
        listed.insert(payParam(entry, "ItemDetailID").toInt());
    const bool wasRepricing = m_repricing;
    // Both flags stay set while lines are deleted, created and posted, and are put back on either
    // way out. An exception does not undo entries already applied.
    m_repricing = true;
    m_keepBinding = true;
    try {
        // Bound lines that the list no longer names are dropped. Going backwards keeps the
        // positions still to be visited valid after a deletion.
        for (std::size_t i = m_lines.size(); i-- > 0;)
            if (m_lines[i].payBandAccountId > 0 && !listed.contains(m_lines[i].ref()))
                DeleteLine(int(i));
        for (QString &entry : payList) {
            const int cate = payParam(entry, "ConsumeCate").toInt();
            if (cate != 1 && cate != 2)
                continue;
            const int detail = payParam(entry, "ItemDetailID").toInt();
            int index = -1;
            for (std::size_t i = 0; i < m_lines.size() && detail != 0; ++i) {
                const Line &l = m_lines[i];
                // Ids below 1 are compared with the temporary id, others with the stored one: -3
                // finds the line with tempId -3, and 12 the one with id 12. A detail of 0 matches
                // nothing and leads to a new line.
                if ((detail < 1 && l.tempId == detail) || (detail >= 1 && l.id == detail))
                    index = int(i);
            }
            if (index < 0) {
                const int kind = m_kind;
                // The current kind is switched to the entry's kind just for NewLine and then put
                // back, so the user's selection is not changed by a payment.
                SetItemKind(payParam(entry, "ItemType").toInt());
                index = NewLine();
                SetItemKind(kind);
                SetLineItem(index, payParam(entry, "ItemID").toInt());
            }
            Line &l = m_lines[std::size_t(index)];
            l.amount = payParam(entry, "Amount").toDouble();
            l.payBandAccountId = payParam(entry, "AccountID").toInt();
            l.packageName = payParam(entry, "PackageName");
            if (takePrices) {
                l.price = payParam(entry, "Price").toDouble();
                // The price given is taken as final, so a factor of 1 keeps any earlier discount
                // from being applied to it again.
                l.discount = 1;
            }
            computeLineMoney(l);
            l.dirty = true;
            const int ref = l.ref();
            PostLine(index);
            // The line is looked up again by its reference, because the position and the reference
            // l are not relied on after PostLine. If it is no longer there, the entry reports 0 as
            // PayMoney.
            const int stored = IndexOfLine(ref);
            Tvx_StrTools::SetParamValue(entry, QStringLiteral("BillDetailID"), QString::number(ref));
            Tvx_StrTools::SetParamValue(entry, QStringLiteral("PayMoney"),
                                        QString::number(stored >= 0 ? LineAt(stored).discountTotal : 0));
        }
    } catch (...) {
        m_repricing = wasRepricing;
        m_keepBinding = false;
        throw;
    }
    m_repricing = wasRepricing;
    m_keepBinding = false;
    // Totals are announced once, after all entries, and not at all when an entry failed.
    notifyTotals();
}

// Lists only lines bound to an account. ItemDetailID carries the line's reference, which lets
// SetLinePayBandAccounts or ApplySpecifiedPay find the same line again.
QStringList SaleEntryLines::GetPackagePayLines() const
{
    QStringList out;
    for (const Line &l : m_lines) {
        if (l.payBandAccountId <= 0)
            continue;
        QString p;
        Tvx_StrTools::SetParamValue(p, QStringLiteral("ConsumeCate"), QStringLiteral("1"));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("PayBandAccountID"), QString::number(l.payBandAccountId));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("Price"), QString::number(l.price));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("Amount"), QString::number(l.amount));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("PayMoney"), QString::number(l.discountTotal));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("ItemDetailID"), QString::number(l.ref()));
        Tvx_StrTools::SetParamValue(p, QStringLiteral("ItemID"), QString::number(l.itemId));
        out.append(p);
    }
    return out;
}

// Only rebinds existing lines; entries that match none are passed over. An entry without a usable
// PayBandAccountID sets 0, which removes the binding.
void SaleEntryLines::SetLinePayBandAccounts(const QStringList &bindings)
{
    const bool wasRepricing = m_repricing;
    m_repricing = true;
    try {
        for (const QString &entry : bindings) {
            const int detail = payParam(entry, "ItemDetailID").toInt();
            for (std::size_t i = 0; i < m_lines.size(); ++i) {
                Line &l = m_lines[i];
                if (!((detail > 0 && l.id == detail) || (detail < 1 && l.tempId == detail && detail != 0)))
                    continue;
                l.payBandAccountId = payParam(entry, "PayBandAccountID").toInt();
                l.dirty = true;
                PostLine(int(i));
                // One entry binds one line, so the search ends here, and l is not used again after
                // PostLine.
                break;
            }
        }
    } catch (...) {
        m_repricing = wasRepricing;
        throw;
    }
    m_repricing = wasRepricing;
}

} // namespace quellix
