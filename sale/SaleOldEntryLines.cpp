/*
 * Keeps the service and product lines of a sale bill in two in-memory tables and carries their
 * money into the bill. An edit goes through SetItem or SetCell, which change one line inside
 * withLine and then let CalcBillTotals sum both pages. When the discounted total changes, the
 * cashier is told, so that the receivable follows, and the receive and give figures are refilled
 * from the bound card. A line has four linked money values: total is amount times price, and
 * discount total is total times discount. Validate checks the lines, and PickList supplies the
 * items to choose from.
 */
#include "SaleOldEntryLines.h"

#include "SaleCashierRules.h"
#include "TDM_Sale.h"
#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace quellix {

namespace {

const QString kOldItemID = QStringLiteral("intItemID");
const QString kOldAmount = QStringLiteral("decAmount");
const QString kOldPrice = QStringLiteral("decPrice");
const QString kOldTotal = QStringLiteral("decTotal");
const QString kOldDiscount = QStringLiteral("decDiscount");
const QString kOldDiscountTotal = QStringLiteral("decDiscountTotal");

// A field is written only when its value changes, so an unchanged line is
// not marked edited.
bool setOldEntryValue(MemTable &table, const QString &field, const QVariant &value)
{
    const QVariant old = table.value(field);
    // When just one of the two values is valid, the comparison is skipped and the field is
    // written.
    if (old.isValid() == value.isValid()) {
        if (!value.isValid())
            return false;
        // A string can also convert to double, so both types are tested; text is compared as text
        // and numbers by value.
        const bool numeric = value.canConvert<double>() && old.canConvert<double>()
            && value.typeId() != QMetaType::QString && old.typeId() != QMetaType::QString;
        if (numeric ? old.toDouble() == value.toDouble() : old == value)
            return false;
    }
    table.setValue(field, value);
    // The result tells whether something was written; CalcBillTotals uses it to decide if the rest
    // of the bill must follow.
    return true;
}

// The old listing of a kind, for a cashier that hands in none.
QString oldEntryItemSql(bool product)
{
    // Ends in an open where clause, so a caller can append further conditions or wrap the whole as
    // a subquery. The left joins keep items that have no type or unit.
    return QStringLiteral("select a.*, b.vhrName as vhrType, c.vhrName as vhrUnit from ProductItem a "
                          "left join BaseData b on a.intProItemType=b.intID left join BaseData c on a.intUnit=c.intID "
                          "where (intDataType=%1) ")
        .arg(product ? 1 : 0);
}

} // namespace

// The cashier may be null; whether the bill can be edited and its edit state are then read from
// the sale module, and nobody is told of a changed discount total.
SaleOldEntryLines::SaleOldEntryLines(TDM_Sale &sale, DbConnection &db, Card &card, Cashier *cashier)
    : m_sale(sale), m_db(db), m_card(card), m_cashier(cashier)
{
    m_services.setObjectName(QStringLiteral("ADOQ_ServiceEntry"));
    m_products.setObjectName(QStringLiteral("ADOQ_ProductEntry"));
    defineFields(m_services, false);
    defineFields(m_products, true);
}

MemTable &SaleOldEntryLines::Lines(int page)
{
    // A page other than ProductPage gives the service lines.
    return page == ProductPage ? m_products : m_services;
}

// ---- the line money rules ---------------------------------------------------------

double SaleOldEntryLines::LineTotal(double amount, double price) { return amount * price; }

// The discount is the share still paid, not the part taken off: 100 at 0.8 gives 80.
double SaleOldEntryLines::DiscountTotal(double total, double discount) { return total * discount; }

// The reverse of DiscountTotal, rounded to two decimals, so it may not lead back to the same
// money: 80 of 120 gives 0.67, while 120 at 0.67 is 80.4. A zero on either side gives 1, no
// discount, which also avoids dividing by zero.
double SaleOldEntryLines::DiscountFromTotal(double discountTotal, double total)
{
    if (discountTotal == 0 || total == 0)
        return 1;
    return Money::roundTo(discountTotal / total, 2);
}

// A member (guest kind 3) starts with account type 2, paid from the card balance; other guests
// start with type 1.
int SaleOldEntryLines::AccountTypeForGuestKind(int guestKind) { return guestKind == 3 ? 2 : 1; }

SaleOldEntryLines::ReceivePresentation SaleOldEntryLines::ReceiveFor(int accountType)
{
    // Captions by account type: 2 speaks of the card balance, 3 of points, 4 of uses, and the rest
    // of money received and change.
    ReceivePresentation p;
    switch (accountType) {
    case 2:
        p = {false, QStringLiteral("卡内余额"), QStringLiteral("最新余额"), true, false};
        break;
    case 3:
        p = {false, QStringLiteral("消费积分"), QStringLiteral("最新积分"), true, false};
        break;
    case 4:
        p = {true, QStringLiteral("消费次数"), QString(), false, true};
        break;
    default:
        p = {false, QStringLiteral("实收"), QStringLiteral("找零"), false, false};
        break;
    }
    return p;
}

// ---- edits ---------------------------------------------------------------------------

bool SaleOldEntryLines::editable() const
{
    if (m_cashier)
        return m_cashier->IsEditable();
    // Without a cashier, having no bill open counts as editable; an open one must be neither
    // settled nor backed out.
    const MemTable &bill = m_sale.ADOQ_Bill();
    return !bill.isActive() || bill.isEmpty()
        || (bill.asInteger(QStringLiteral("intIsAccount")) == 0 && bill.asInteger(QStringLiteral("intBackOut")) == 0);
}

int SaleOldEntryLines::editState() const { return m_cashier ? m_cashier->EditState() : m_sale.GetEditState(); }

// Runs a change on one line as a unit: it is posted when the change succeeds, and cancelled when
// it raises, with the error passed on. A stock refusal halfway through therefore leaves the line
// as it was. The table's cursor stays on the row.
void SaleOldEntryLines::withLine(int page, int row, const std::function<void(MemTable &)> &change)
{
    MemTable &lines = Lines(page);
    lines.moveTo(row);
    lines.edit();
    try {
        change(lines);
        lines.post();
    } catch (...) {
        lines.cancel();
        throw;
    }
}

// Raises with the item's code and name when the stock is short. The cursor must already be on the
// line, since the item is read from there.
void SaleOldEntryLines::checkStock(MemTable &lines, double amount)
{
    const int itemId = lines.asInteger(kOldItemID);
    if (!m_sale.HasEnoughStock(itemId, amount))
        throw Exception(lines.asString(QStringLiteral("vhrItemCode")) + lines.asString(QStringLiteral("vhrItemName"))
                        + QStringLiteral(" 库存量不足"));
}

void SaleOldEntryLines::calcLineTotal(MemTable &lines, bool product, double amount, double price)
{
    // Services have no stock to check. For a product the check comes before the total is written.
    if (product)
        checkStock(lines, amount);
    setOldEntryValue(lines, kOldTotal, LineTotal(amount, price));
}

// Fills the current line from the item's record; an id of 0 changes nothing. It must run inside
// withLine, which undoes the fields already written if the stock check at the end raises.
void SaleOldEntryLines::lineFromItem(MemTable &lines, bool product, int itemId)
{
    if (itemId == 0)
        return;
    const double discount = m_card.ItemDiscount(itemId);
    setOldEntryValue(lines, kOldDiscount, discount);
    const QString listing = oldEntryItemSql(product);
    QSqlQuery q = m_db.query(listing + QStringLiteral(" and a.intID=?"), {itemId});
    if (q.next()) {
        const double outPrice = q.value(QStringLiteral("decOutPrice")).toDouble();
        setOldEntryValue(lines, kOldItemID, itemId);
        setOldEntryValue(lines, QStringLiteral("vhrItemCode"), q.value(QStringLiteral("vhrCode")).toString());
        setOldEntryValue(lines, QStringLiteral("vhrItemName"), q.value(QStringLiteral("vhrName")).toString());
        setOldEntryValue(lines, QStringLiteral("vhrItemType"), q.value(QStringLiteral("vhrType")).toString());
        if (product) {
            setOldEntryValue(lines, QStringLiteral("vhrSpec"), q.value(QStringLiteral("vhrSpec")).toString());
            setOldEntryValue(lines, QStringLiteral("vhrModel"), q.value(QStringLiteral("vhrModel")).toString());
        }
        setOldEntryValue(lines, QStringLiteral("intUnit"), q.value(QStringLiteral("intUnit")).toInt());
        setOldEntryValue(lines, QStringLiteral("vhrUnitName"), q.value(QStringLiteral("vhrUnit")).toString());
        // A newly chosen item starts with one unit at its list price, replacing the amount and
        // price the line had.
        setOldEntryValue(lines, kOldAmount, 1.0);
        setOldEntryValue(lines, kOldPrice, outPrice);
        setOldEntryValue(lines, QStringLiteral("intGainType"), q.value(QStringLiteral("intGainType")).toInt());
        setOldEntryValue(lines, QStringLiteral("decGainValue"), q.value(QStringLiteral("decGainValue")).toDouble());
        if (!product) {
            setOldEntryValue(lines, kOldTotal, outPrice);
            setOldEntryValue(lines, kOldDiscountTotal, DiscountTotal(outPrice, discount));
        }
    }
    // Releases the finished query before the stock check asks the sale module.
    q = QSqlQuery();
    calcLineTotal(lines, product, lines.asFloat(kOldAmount), lines.asFloat(kOldPrice));
    // Comes last because it needs the total just worked out: a price of 50 at a discount of 0.8
    // gives a total of 50 and a discount total of 40.
    setOldEntryValue(lines, kOldDiscountTotal, DiscountTotal(lines.asFloat(kOldTotal), lines.asFloat(kOldDiscount)));
}

// Does nothing on a bill that cannot be edited. The bill is summed only after the line is posted.
void SaleOldEntryLines::SetItem(int page, int row, int itemId)
{
    if (!editable())
        return;
    withLine(page, row, [&](MemTable &lines) { lineFromItem(lines, page == ProductPage, itemId); });
    CalcBillTotals();
}

// Stores one typed cell and brings the line's other money values into step with it. An item id is
// handed to SetItem, which refills the whole line.
void SaleOldEntryLines::SetCell(int page, int row, const QString &field, const QVariant &value)
{
    const bool product = page == ProductPage;
    if (field == kOldItemID) {
        SetItem(page, row, value.toInt());
        return;
    }
    // On a bill that cannot be edited, or for a field outside the four money ones, the value is
    // stored alone with nothing recalculated.
    if (!editable() || (field != kOldAmount && field != kOldPrice && field != kOldDiscount && field != kOldDiscountTotal)) {
        withLine(page, row, [&](MemTable &lines) { setOldEntryValue(lines, field, value); });
        return;
    }
    const double number = value.toDouble();
    // Since 1 means full price, a larger discount would raise the price; it is refused before the
    // line is opened for edit.
    if (field == kOldDiscount && number > 1)
        throw Exception(QStringLiteral("折扣不能大于1！主请重新输入"));
    withLine(page, row, [&](MemTable &lines) {
        // Kept to see whether the total really moves. Entering the same amount or price again then
        // leaves a discount total typed by hand in place.
        const double before = lines.asFloat(kOldTotal);
        if (field == kOldAmount) {
            // Works from the typed number, because the line still holds the old amount. With price
            // 10 and discount 0.8, an amount changed from 2 to 3 gives a total of 30 and a
            // discount total of 24.
            calcLineTotal(lines, product, number, lines.asFloat(kOldPrice));
            lines.setValue(kOldAmount, number);
            if (lines.asFloat(kOldTotal) != before)
                setOldEntryValue(lines, kOldDiscountTotal, DiscountTotal(lines.asFloat(kOldTotal), lines.asFloat(kOldDiscount)));
            // The discount is worked back from the two totals, so an amount of 0 sets it to 1.
            setOldEntryValue(lines, kOldDiscount,
                             DiscountFromTotal(lines.asFloat(kOldDiscountTotal), lines.asFloat(kOldTotal)));
        } else if (field == kOldPrice) {
            calcLineTotal(lines, product, lines.asFloat(kOldAmount), number);
            lines.setValue(kOldPrice, number);
            if (lines.asFloat(kOldTotal) != before)
                setOldEntryValue(lines, kOldDiscountTotal, DiscountTotal(lines.asFloat(kOldTotal), lines.asFloat(kOldDiscount)));
        } else if (field == kOldDiscount) {
            lines.setValue(kOldDiscount, number);
            setOldEntryValue(lines, kOldDiscountTotal, DiscountTotal(lines.asFloat(kOldTotal), number));
        } else {
            // The typed discount total stands as entered and only the discount is derived from it;
            // multiplying back would shift the money by the rounding.
            lines.setValue(kOldDiscountTotal, number);
            setOldEntryValue(lines, kOldDiscount, DiscountFromTotal(number, lines.asFloat(kOldTotal)));
        }
    });
    // A typed discount total does not reach the bill here; it is taken up by the next
    // CalcBillTotals, such as the one in GridLeft or Validate.
    if (field != kOldDiscountTotal)
        CalcBillTotals();
}

// Opens the page's table when needed, appends a line and posts it at once, so the returned row can
// be handed straight to SetItem or SetCell.
int SaleOldEntryLines::AddLine(int page)
{
    MemTable &lines = Lines(page);
    if (!lines.isActive())
        lines.open();
    lines.checkBrowseMode();
    lines.append();
    lines.post();
    return lines.currentRow();
}

void SaleOldEntryLines::DeleteLine(int page, int row)
{
    MemTable &lines = Lines(page);
    // A row outside the table is ignored.
    if (row < 0 || row >= lines.rowCount())
        return;
    lines.moveTo(row);
    // Read before the line is removed. Only a line with an id above 0 has its employees cleared
    // through the sale module.
    const int lineId = lines.asInteger(QStringLiteral("intID"));
    if (lineId > 0)
        m_sale.ClearEntryEmployees(lineId);
    lines.remove();
    CalcBillTotals();
}

void SaleOldEntryLines::GridLeft(int page)
{
    MemTable &lines = Lines(page);
    if (!editable() || !lines.isActive())
        return;
    if (!lines.isEmpty() && !IsBlankLine(page, 0)) {
        withLine(page, 0, [&](MemTable &l) {
            calcLineTotal(l, page == ProductPage, l.asFloat(kOldAmount), l.asFloat(kOldPrice));
            // Only a missing discount total is filled in; one above 0 may have been typed and is
            // kept.
            if (l.asFloat(kOldDiscountTotal) <= 0)
                setOldEntryValue(l, kOldDiscountTotal, DiscountTotal(l.asFloat(kOldTotal), l.asFloat(kOldDiscount)));
        });
    }
    CalcBillTotals();
    // Runs after the totals because the change depends on the receivable, which may just have
    // moved. CalcBillTotals stops early when the discount total is unchanged, so it cannot be
    // relied on to refresh the change.
    CalcGiveMoney();
}

// ---- the bill -------------------------------------------------------------------------

double SaleOldEntryLines::Sum(int page, const QString &field) const
{
    // A table that is not open counts as 0. Values are read by row number, without moving the
    // cursor.
    const MemTable &lines = Lines(page);
    if (!lines.isActive())
        return 0;
    const int f = lines.fieldIndex(field);
    double sum = 0;
    for (int row = 0; row < lines.rowCount(); ++row)
        sum += lines.valueAt(row, f).toDouble();
    return sum;
}

// Blank means no item, code, name, amount, price or total. The discount is not looked at, so a
// line holding only a discount is still blank and is skipped by Validate.
bool SaleOldEntryLines::IsBlankLine(int page, int row) const
{
    const MemTable &lines = Lines(page);
    const auto at = [&](const QString &f) { return lines.valueAt(row, lines.fieldIndex(f)); };
    return at(kOldItemID).toInt() <= 0 && at(QStringLiteral("vhrItemCode")).toString().trimmed().isEmpty()
        && at(QStringLiteral("vhrItemName")).toString().trimmed().isEmpty() && at(kOldAmount).toDouble() == 0
        && at(kOldPrice).toDouble() == 0 && at(kOldTotal).toDouble() == 0;
}

void SaleOldEntryLines::fillReceiveFromCard()
{
    MemTable &bill = m_sale.ADOQ_Bill();
    const int type = bill.asInteger(QStringLiteral("intAccountType"));
    if (type == 4) {
        // A count card bound before the services were added: the uses asked
        // follow the services as they change, whatever the card holds; a
        // card short of them is refused at the settlement, never let off.
        const double uses = OfferedUses();
        bill.edit();
        setOldEntryValue(bill, QStringLiteral("decReceiveMoney"), uses);
        // May go below zero: a card with 3 uses left and services asking for 5 gives -2.
        setOldEntryValue(bill, QStringLiteral("decGiveMoney"), m_card.BoundCard().time2 - uses);
        bill.post();
        return;
    }
    // For the other account types the received money is what was entered, so it is left alone.
    if (type != 2 && type != 3)
        return;
    const CardFigures card = m_card.BoundCard();
    // Type 2 offers the balance plus the credit, type 3 the points. With a balance of 100, a
    // credit of 50 and a receivable of 120, receive becomes 150 and give 30.
    const double receive = type == 2 ? card.balance2 + card.credit : card.jf;
    bill.edit();
    setOldEntryValue(bill, QStringLiteral("decReceiveMoney"), receive);
    setOldEntryValue(bill, QStringLiteral("decGiveMoney"), receive - bill.asFloat(QStringLiteral("decAccountReceivable")));
    bill.post();
}

// Needs an editable, open bill with a record; otherwise it leaves quietly, so the edit methods can
// call it without checking first.
void SaleOldEntryLines::CalcBillTotals()
{
    MemTable &bill = m_sale.ADOQ_Bill();
    if (!editable() || !bill.isActive() || bill.isEmpty())
        return;
    // Applied to each page separately, so a negative sum on one page counts as 0 and does not
    // reduce the other.
    const auto positive = [](double sum) { return sum > 0 ? sum : 0.0; };
    const double saleTotal = positive(Sum(ServicePage, kOldTotal)) + positive(Sum(ProductPage, kOldTotal));
    const double discountTotal = positive(Sum(ServicePage, kOldDiscountTotal)) + positive(Sum(ProductPage, kOldDiscountTotal));
    bill.edit();
    setOldEntryValue(bill, QStringLiteral("decSaleTotal"), saleTotal);
    // This result decides whether the cashier and the card figures follow; a change in the sale
    // total alone stops at the return below.
    const bool changed = setOldEntryValue(bill, QStringLiteral("decDiscountTotal"), discountTotal);
    bill.post();
    if (!changed)
        return;
    // A count card's uses follow the services before the totals go to the
    // pay bar, which takes them as the uses to settle.
    const bool countCard = bill.asInteger(QStringLiteral("intAccountType")) == 4;
    if (countCard)
        fillReceiveFromCard();
    // The receivable follows the discount total; the card's figures are
    // then compared with the new receivable.
    if (m_cashier)
        m_cashier->DiscountTotalChanged();
    if (!countCard)
        fillReceiveFromCard();
}

void SaleOldEntryLines::CalcGiveMoney()
{
    MemTable &bill = m_sale.ADOQ_Bill();
    // With nothing received yet there is no change to work out, and the field stays as it is.
    if (!editable() || !bill.isActive() || bill.isEmpty() || bill.isNull(QStringLiteral("decReceiveMoney")))
        return;
    const double receive = bill.asFloat(QStringLiteral("decReceiveMoney"));
    // A count card shows the uses left: 10 held less 3 asked gives 7. Otherwise it is money: 200
    // received for 168 gives 32.
    const double give = bill.asInteger(QStringLiteral("intAccountType")) == 4
        ? m_card.BoundCard().time2 - receive
        : receive - bill.asFloat(QStringLiteral("decAccountReceivable"));
    bill.edit();
    setOldEntryValue(bill, QStringLiteral("decGiveMoney"), give);
    bill.post();
}

// Only the amounts of the service page count towards the uses; products do not.
double SaleOldEntryLines::OfferedUses()
{
    return SaleCashierRules::CountCardUsesWanted(Sum(ServicePage, kOldAmount));
}

QString SaleOldEntryLines::UsesRefusal(double uses)
{
    return SaleCashierRules::CountCardRefusal(m_card.BoundCard().time2, uses);
}

// Responds to an entry in the receive field, only while the bill is in the opened or edited state.
void SaleOldEntryLines::ReceiveEntered()
{
    const int state = editState();
    if (state != TDM_Sale::Opened && state != TDM_Sale::Edited)
        return;
    // A count card keeps the uses typed and only the remainder is refreshed. For types 2 and 3 the
    // card's own figure replaces the entry, and for the other types fillReceiveFromCard changes
    // nothing.
    if (m_sale.ADOQ_Bill().asInteger(QStringLiteral("intAccountType")) == 4)
        CalcGiveMoney();
    else
        fillReceiveFromCard();
}

// Applies the bound card's discounts to the lines that hold an item. Totals before discount stay,
// while discount totals typed by hand are replaced.
void SaleOldEntryLines::Rediscount()
{
    for (int page : {ServicePage, ProductPage}) {
        MemTable &lines = Lines(page);
        if (!lines.isActive())
            continue;
        lines.checkBrowseMode();
        for (int row = 0; row < lines.rowCount(); ++row) {
            const int itemId = lines.valueAt(row, lines.fieldIndex(kOldItemID)).toInt();
            if (itemId <= 0)
                continue;
            withLine(page, row, [&](MemTable &l) {
                const double discount = m_card.ItemDiscount(itemId);
                setOldEntryValue(l, kOldDiscount, discount);
                setOldEntryValue(l, kOldDiscountTotal, DiscountTotal(l.asFloat(kOldTotal), discount));
            });
        }
    }
    // Summed once after both pages, so the cashier is not told of totals that are only half
    // updated.
    CalcBillTotals();
}

// Stops at the first bad line and returns false, with the message and cell in failure. Short stock
// does not come back that way: checkStock raises. Pages that are closed or empty, and a product
// page that is not shown, are passed over.
bool SaleOldEntryLines::Validate(bool productPageShown, Failure &failure)
{
    struct Texts
    {
        const char *code;
        const char *name;
        const char *missing;
    };
    const Texts service{"服务项目编码不能为空，请输入！", "服务项目名称不能为空，请输入！", "没有找到服务项目，请重新输入！"};
    const Texts product{"产品编码不能为空，请输入！", "产品名称不能为空，请输入！", "没有找到产品，请重新输入！"};
    for (int page : {ServicePage, ProductPage}) {
        MemTable &lines = Lines(page);
        if (!lines.isActive() || lines.isEmpty() || (page == ProductPage && !productPageShown))
            continue;
        // Leaves any edit in progress first, so the checks and totals below work on settled lines.
        lines.checkBrowseMode();
        if (page == ProductPage && !IsBlankLine(page, 0)) {
            lines.moveTo(0);
            checkStock(lines, lines.asFloat(kOldAmount));
        }
        CalcBillTotals();
        const Texts &texts = page == ProductPage ? product : service;
        for (int row = 0; row < lines.rowCount(); ++row) {
            if (IsBlankLine(page, row))
                continue;
            const auto text = [&](const char *f) {
                return lines.valueAt(row, lines.fieldIndex(QLatin1String(f))).toString().trimmed();
            };
            QString message;
            // Names the cell to go to: 0 for the code, 1 for the name. An item not found also
            // points to the code. Only a negative id counts as not found; a line with code and
            // name and an id of 0 passes.
            int column = 0;
            if (text("vhrItemCode").isEmpty())
                message = QString::fromUtf8(texts.code);
            else if (text("vhrItemName").isEmpty()) {
                message = QString::fromUtf8(texts.name);
                column = 1;
            } else if (lines.valueAt(row, lines.fieldIndex(kOldItemID)).toInt() < 0)
                message = QString::fromUtf8(texts.missing);
            if (!message.isEmpty()) {
                failure = {message, page, row, column};
                return false;
            }
        }
    }
    return true;
}

// Fills two parallel lists: the same index gives an item's id in keys and its code_name text in
// texts. Both are emptied first, so earlier contents do not mix in.
void SaleOldEntryLines::PickList(int page, QStringList &texts, QStringList &keys)
{
    texts.clear();
    keys.clear();
    const bool product = page == ProductPage;
    const QString listing = oldEntryItemSql(product);
    // The listing becomes a subquery so that its own where clause stays closed and the new
    // conditions apply to its result. A null stop flag counts as in use.
    QString sql = QStringLiteral("select intID, vhrCode || '_' || vhrName as DisName from (") + listing
        + QStringLiteral(") a where (a.bitIsStop is null or a.bitIsStop=0)");
    // The not-for-sale flag is applied to products only.
    if (product)
        sql += QStringLiteral(" and (intNotSell is null or intNotSell = 0)");
    sql += QStringLiteral(" order by vhrCode");
    QSqlQuery q = m_db.query(sql);
    while (q.next()) {
        keys.append(q.value(0).toString());
        texts.append(q.value(1).toString());
    }
}

} // namespace quellix
