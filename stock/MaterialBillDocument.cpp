/*
 * Holds one bill of a fixed type in memory, as a map of head columns and a list of lines, and
 * moves it to and from Material_Bill and Material_BillEntry. NewBill or Load fills it, and the Set
 * methods keep the quantity, price and total of a line in step. ValidateBill belongs before
 * SaveBill, which checks nothing itself and takes the account period from the head. Auditing and
 * voiding are done by TDM_Material on the stored bill, after which the bill is loaded again to
 * show the new state.
 */
#include "MaterialBillDocument.h"

#include "MaterialSettings.h"
#include "TDM_Material.h"
#include "core/sys/DbConnection.h"
#include "core/sys/ProfileSetting.h"
#include "core/sys/TDM_Model_BasicData_SystemProfile.h"
#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "items/TDM_BaseData.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace quellix {

namespace M = MaterialSettings;

namespace {

constexpr int kBillFormTodayOnly = 926;
// Load parses the stored bill date with this pattern. A text that does not match gives an invalid
// QDateTime, which ValidateBill refuses.
const QString kBillFormTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// Blank means no value or only spaces. A 0 is not blank, and the Set methods rely on that
// difference.
bool billBlank(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

// The columns the form writes; the rest of a row is read only.
const char *const kHeadColumns[] = {"intBillType", "vhrBillCode", "dtmBillDate", "intAccountYear", "intAccountPeriod",
                                    "intCustomOwnerID", "vhrCustomOwnerCode", "vhrCustomOwnerName", "intCustomEmployeeID",
                                    "vhrCustomEmployeeCode", "vhrCustomEmployeeName", "intCreateManID", "vhrCreateMan",
                                    "intEditManID", "vhrEditMan", "dtmEditDT", "intIsAudit", "intBackOut", "vhrOPType",
                                    "vhrRemark"};

} // namespace

MaterialBillDocument::MaterialBillDocument(DbConnection &db, TDM_Model_BasicData_SystemProfile &profile,
                                           TDM_Material &material, TDM_BaseData &baseData, int billType)
    : m_db(db), m_profile(profile), m_material(material), m_baseData(baseData), m_type(billType)
{
}

MaterialBillDocument::MaterialBillDocument(TDM_Material &material, TDM_BaseData &baseData, int billType)
    : MaterialBillDocument(material.Connection(), material.Profile(), material, baseData, billType)
{
}

// The clock and the operator come from the material module, so the bill's stamps agree with what
// that module works with.
QDateTime MaterialBillDocument::now() const { return m_material.BusinessNow(); }
int MaterialBillDocument::userId() const { return m_material.OperatorID(); }
QString MaterialBillDocument::userName() const { return m_material.OperatorName(); }

// Without a row for the type, both texts stay as the caller passed them.
bool MaterialBillDocument::TypeTexts(QString &caption, QString &title)
{
    QSqlQuery q = m_db.query(QStringLiteral("select vhrName, vhrDisplay from Material_ManageType where intID=?"), {m_type});
    if (!q.next())
        return false;
    caption = q.value(0).toString();
    title = q.value(1).toString();
    return true;
}

// ---- the current bill ---------------------------------------------------------------

void MaterialBillDocument::Clear()
{
    head.clear();
    lines.clear();
}

void MaterialBillDocument::NewBill()
{
    Clear();
    head.insert(QStringLiteral("intBillType"), m_type);
    // This code is provisional: ValidateBill draws one again while the bill is still new.
    head.insert(QStringLiteral("vhrBillCode"), m_material.GetNewBillCode());
    head.insert(QStringLiteral("dtmBillDate"), now());
    head.insert(QStringLiteral("vhrRemark"), m_material.GetBillDefaultRemark());
    head.insert(QStringLiteral("intIsAudit"), 0);
    head.insert(QStringLiteral("intBackOut"), 0);
    // One empty line to type into. ValidateBill and SaveBill skip empty lines, so it does no harm
    // when left unused.
    lines.append(Line());
}

bool MaterialBillDocument::Load(int billId)
{
    // The type is part of the condition, so the id of another type's bill is not found. The
    // current bill is cleared only after a row was read and survives a failed load.
    QSqlQuery q = m_db.query(QStringLiteral("select * from Material_Bill where intBillType=? and intID=?"), {m_type, billId});
    if (!q.next())
        return false;
    Clear();
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        head.insert(r.fieldName(i), r.value(i));
    // Replaces the raw column value copied by the loop with a parsed QDateTime, the type NewBill
    // also stores under this key.
    head.insert(QStringLiteral("dtmBillDate"), QDateTime::fromString(r.value(QStringLiteral("dtmBillDate")).toString(), kBillFormTimeFormat));
    // Lets go of the head statement before the lines are read; the record was copied out of it.
    q = QSqlQuery();
    QSqlQuery l = m_db.query(QStringLiteral("select intMaterialID, vhrMaterialCode, vhrMaterialName, vhrMaterialType, vhrSpec, vhrModel,"
                                            " intUnit, vhrUnitName, decAccountAmt, decTrueAmt, decAmount, decPrice, decTotal,"
                                            " decUnitChangeRate from Material_BillEntry where intBillID=? order by intID"),
                             {billId});
    while (l.next()) {
        Line line;
        line.productId = l.value(0).toInt();
        line.code = l.value(1).toString();
        line.name = l.value(2).toString();
        line.type = l.value(3).toString();
        line.spec = l.value(4).toString();
        line.model = l.value(5).toString();
        line.unit = l.value(6).toInt();
        line.unitName = l.value(7).toString();
        // A null column stays an empty QVariant instead of turning into 0.0, so billBlank can
        // still tell an unfilled number from a zero.
        line.accountAmt = l.value(8).isNull() ? QVariant() : QVariant(l.value(8).toDouble());
        line.trueAmt = l.value(9).isNull() ? QVariant() : QVariant(l.value(9).toDouble());
        line.amount = l.value(10).isNull() ? QVariant() : QVariant(l.value(10).toDouble());
        line.price = l.value(11).isNull() ? QVariant() : QVariant(l.value(11).toDouble());
        line.total = l.value(12).isNull() ? QVariant() : QVariant(l.value(12).toDouble());
        // A missing, zero or negative rate becomes 1, so multiplying a quantity by it leaves the
        // quantity unchanged.
        line.rate = l.value(13).toDouble() > 0 ? l.value(13).toDouble() : 1.0;
        lines.append(line);
    }
    return true;
}

// Answers 0 when the type has no bill, because min over no rows is null and converts to 0. LastId
// does the same.
int MaterialBillDocument::FirstId()
{
    return m_db.scalar(QStringLiteral("select min(intID) from Material_Bill where intBillType=?"), {m_type}).toInt();
}

int MaterialBillDocument::LastId()
{
    return m_db.scalar(QStringLiteral("select max(intID) from Material_Bill where intBillType=?"), {m_type}).toInt();
}

// Steps back in id order and wraps around: with bills 3, 7 and 9, 7 leads to 3 and 3 leads to 9.
// An id of 0 finds nothing below it and also leads to the last bill.
int MaterialBillDocument::PriorId(int billId)
{
    const int id = m_db.scalar(QStringLiteral("select max(intID) from Material_Bill where intBillType=? and intID<?"),
                               {m_type, billId}).toInt();
    return id > 0 ? id : LastId();
}

// The mirror of PriorId: with bills 3, 7 and 9, 9 leads back to 3, and an id of 0 leads to the
// first bill.
int MaterialBillDocument::NextId(int billId)
{
    const int id = m_db.scalar(QStringLiteral("select min(intID) from Material_Bill where intBillType=? and intID>?"),
                               {m_type, billId}).toInt();
    return id > 0 ? id : FirstId();
}

int MaterialBillDocument::IdOfCode(const QString &code)
{
    // Found by the code's index: the type's index, taken for an order by
    // the key, would walk every bill of the type (all the shop's sale-outs)
    // to it. The unary plus keeps the type's index out.
    return m_db.scalar(QStringLiteral("select min(intID) from Material_Bill where vhrBillCode=? and +intBillType=?"),
                       {code, m_type}).toInt();
}

// ---- lines ----------------------------------------------------------------------------

int MaterialBillDocument::FindProduct(const QString &text) { return m_baseData.FindItemId(text); }

// Fills a line from the product's master data and gives it a starting quantity, price and total.
// An unknown product leaves the line untouched, and the refusal of a product not for sale is
// thrown before anything is changed.
void MaterialBillDocument::FillLine(Line &line, int productId)
{
    if (productId <= 0)
        return;
    if (m_type == TDM_Material::SaleOut && m_baseData.IsItemNotForSale(productId))
        throw Exception(QStringLiteral("该产品禁止外卖"));
    // The left joins keep a product whose type or unit has no BaseData row; the names are then
    // empty.
    QSqlQuery q = m_db.query(QStringLiteral("select a.vhrCode, a.vhrName, b.vhrName, a.vhrSpec, a.vhrModel, a.intUnit, c.vhrName,"
                                            " a.intUnitUp, d.vhrName, a.decUnitChangeRate, ifnull(a.decTotalAmount, 0), a.decOutPrice"
                                            " from ProductItem a left join BaseData b on a.intProItemType=b.intID"
                                            " left join BaseData c on a.intUnit=c.intID left join BaseData d on a.intUnitUp=d.intID"
                                            " where a.intDataType=1 and a.intID=?"),
                             {productId});
    if (!q.next())
        return;
    line.productId = productId;
    line.code = q.value(0).toString();
    line.name = q.value(1).toString();
    line.type = q.value(2).toString();
    line.spec = q.value(3).toString();
    line.model = q.value(4).toString();
    line.unit = q.value(5).toInt();
    line.unitName = q.value(6).toString();
    line.rate = 1;
    // Purchases and returns to the supplier are counted in the purchase unit.
    if ((m_type == TDM_Material::BuyIn || m_type == TDM_Material::SupplierBackOut) && q.value(7).toInt() > 0) {
        // The unit changes even when the product has no usable conversion rate; the rate then
        // stays 1.
        line.unit = q.value(7).toInt();
        line.unitName = q.value(8).toString();
        if (q.value(9).toDouble() > 0)
            line.rate = q.value(9).toDouble();
    }
    const double stock = q.value(10).toDouble();
    // Only a blank quantity gets the default, so one already entered survives a change of product.
    if (billBlank(line.amount))
        line.amount = 1.0;
    // The book quantity, against which SetTrueAmt later compares the counted one.
    if (m_type == TDM_Material::TakeStockIn || m_type == TDM_Material::TakeStockOut)
        line.accountAmt = stock;
    if (m_type == TDM_Material::SaleOut) {
        // With this setting on, the sale starts with the whole stock and an entered quantity is
        // overwritten.
        if (m_material.GetFlag(M::OutAmountFromStock))
            line.amount = stock;
        line.price = q.value(11).toDouble();
    } else if (m_type == TDM_Material::BuyIn && m_material.GetFlag(M::BuyInPriceFromCost)) {
        line.price = m_material.GetProductCost(productId);
    } else if (m_type == TDM_Material::UseOut) {
        // The setting picks the source of the price. A value outside 1 to 3 leaves the price as it
        // was in the line.
        switch (m_material.GetNumber(M::MaterialUsePriceCalcMode)) {
        case 1: line.price = m_material.GetLastBuyInPrice(productId); break;
        case 2: line.price = m_material.GetProductCostPrice(productId); break;
        case 3: line.price = m_material.GetProductCost(productId); break;
        default: break;
        }
    }
    // A price that is still blank counts as 0 in this product.
    line.total = RoundMoney(line.price.toDouble() * line.amount.toDouble());
}

void MaterialBillDocument::PriceFromTotal(Line &line)
{
    const double q = line.amount.toDouble();
    // A price from a total needs a quantity to divide by.
    if (q == 0)
        return;
    // Rounded to three decimals: a total of 10 over a quantity of 3 gives 3.333.
    const double c = std::round(line.total.toDouble() / q * 1000) / 1000;
    // A price that rounds to 0 is shown as blank, for example a total of 0.01 over a quantity of
    // 100.
    if (c == 0)
        line.price = QVariant();
    else if (billBlank(line.price) || c != line.price.toDouble())
        line.price = c;
}

// The counterpart of PriceFromTotal. Both write the field directly and not through SetPrice or
// SetTotal, so one change cannot set off an endless exchange. With a quantity of 0 or none the old
// total stays.
void MaterialBillDocument::TotalFromPrice(Line &line)
{
    const double q = line.amount.toDouble();
    if (q == 0)
        return;
    const double c = RoundMoney(q * line.price.toDouble());
    if (c == 0)
        line.total = QVariant();
    else if (billBlank(line.total) || c != line.total.toDouble())
        line.total = c;
}

// In a sale the price leads, and clearing the quantity clears the total. In other types the price
// leads if there is one, otherwise the total does: with no price and a total of 30, a quantity of
// 4 gives a price of 7.5. Clearing the quantity there leaves price and total as they are.
void MaterialBillDocument::SetAmount(Line &line, const QVariant &amount)
{
    line.amount = billBlank(amount) ? QVariant() : QVariant(amount.toDouble());
    if (m_type == TDM_Material::SaleOut) {
        if (billBlank(line.amount))
            line.total = QVariant();
        else
            TotalFromPrice(line);
    } else if (!billBlank(line.price)) {
        TotalFromPrice(line);
    } else if (!billBlank(line.total)) {
        PriceFromTotal(line);
    }
}

// A cleared price is stored as 0 and not as blank, so a later SetAmount still treats it as given
// and does not derive a price from the total.
void MaterialBillDocument::SetPrice(Line &line, const QVariant &price)
{
    line.price = billBlank(price) ? QVariant(0.0) : QVariant(price.toDouble());
    TotalFromPrice(line);
}

// The entered total is kept even if the rounded price does not multiply back to it: 10 over 3
// gives 3.333, and the total stays 10.
void MaterialBillDocument::SetTotal(Line &line, const QVariant &total)
{
    line.total = billBlank(total) ? QVariant(0.0) : QVariant(total.toDouble());
    PriceFromTotal(line);
}

// The line's quantity is the counted minus the book quantity: 12 counted against 10 in the book
// makes 2. When they agree the quantity becomes blank, since there is no difference to book.
void MaterialBillDocument::SetTrueAmt(Line &line, const QVariant &counted)
{
    line.trueAmt = billBlank(counted) ? QVariant() : QVariant(counted.toDouble());
    const double d = line.trueAmt.toDouble() - line.accountAmt.toDouble();
    if (d == 0)
        line.amount = QVariant();
    else if (billBlank(line.amount) || d != line.amount.toDouble())
        SetAmount(line, d);
}

// An empty string means the change is allowed. Voiding is tested first, so a bill that is both
// voided and audited is reported as voided.
QString MaterialBillDocument::LineChangeRefusal(bool deleting) const
{
    const QString verb = deleting ? QStringLiteral("不能删除 ") : QStringLiteral("不能修改 ");
    if (IsVoided())
        return verb + QStringLiteral("单据已作废");
    if (IsAudited())
        return verb + QStringLiteral("单据已审核");
    return QString();
}

// ---- commands ---------------------------------------------------------------------------

bool MaterialBillDocument::findAccountPeriod(int year, int month)
{
    QSqlQuery q = m_db.query(QStringLiteral("select ifnull(intIsPost, 0) from Material_AccountMonth where intAccountYear=?"
                                            " and intAccountPeriod=?"),
                             {year, month});
    int rows = 0;
    bool open = false;
    while (q.next()) {
        ++rows;
        open = q.value(0).toInt() == 0;
    }
    // Exactly one row that is not posted will do. A missing month, a posted one and a duplicated
    // one all answer false, so a caller that needs to know which must count the rows itself.
    return rows == 1 && open;
}

// More than a check: it may have period rows created, writes the account year and period and a new
// bill's code into the head, and clears the numbers of a line refused for lack of stock. It throws
// at the first problem found.
void MaterialBillDocument::ValidateBill()
{
    if (IsVoided())
        throw Exception(QStringLiteral("单据已作废,不能保存！"));
    if (IsAudited())
        throw Exception(QStringLiteral("单据已审核,不能保存！"));
    const QDateTime date = head.value(QStringLiteral("dtmBillDate")).toDateTime();
    if (!date.isValid())
        throw Exception(QStringLiteral("单据日期不正确，请重新输入！"));
    const int year = date.date().year();
    const int month = date.date().month();
    // The period is looked up as it stands, then after EnsureAccountMonths, and last after
    // AddAccountMonths, which is called only if the table has no row at all for the year. A month
    // whose row exists but is posted therefore never reaches that call.
    if (!findAccountPeriod(year, month)) {
        m_material.EnsureAccountMonths();
        if (!findAccountPeriod(year, month)) {
            // A month before the first period row: the months from it are made.
            if (m_db.scalar(QStringLiteral("select count(*) from Material_AccountMonth where intAccountYear=? and intAccountPeriod=?"),
                            {year, month}).toInt() == 0
                && m_db.scalar(QStringLiteral("select count(*) from Material_AccountMonth where intAccountYear=?"), {year}).toInt() == 0)
                m_material.AddAccountMonths(year, month - 1);
            if (!findAccountPeriod(year, month))
                throw Exception(QStringLiteral("单据日期所在的会计期间已经结转或不存在！"));
        }
    }
    // SaveBill stores the period from these two entries, so they have to follow the date each time
    // the bill is validated.
    head.insert(QStringLiteral("intAccountYear"), year);
    head.insert(QStringLiteral("intAccountPeriod"), month);
    for (Line &line : lines) {
        if (line.isEmpty())
            continue;
        if (line.code.trimmed().isEmpty())
            throw Exception(QStringLiteral("产品编码不能为空，请输入！"));
        if (line.name.trimmed().isEmpty())
            throw Exception(QStringLiteral("产品名称不能为空，请输入！"));
        if (line.productId < 0)
            throw Exception(QStringLiteral("没有找到产品，请重新输入！"));
        // A quantity or amount that is no number would be stored as nothing
        // and book nothing while the bill says it did.
        for (const QVariant *v : {&line.amount, &line.price, &line.total, &line.accountAmt, &line.trueAmt})
            if (!v->isNull() && !Money::isValidAmount(v->toDouble()))
                throw Exception(QStringLiteral("%1%2 ").arg(line.code, line.name) + Money::wrongAmountText());
        // Every stock bill moves a quantity the way its type says: a negative
        // one would move stock the other way under the bill's name. Only the
        // book quantity of a stock taking may be below 0.
        for (const QVariant *v : {&line.amount, &line.trueAmt})
            if (v->toDouble() < 0)
                throw Exception(QStringLiteral("%1%2 数量不能为负数！").arg(line.code, line.name));
        // Blank values pass, because an empty QVariant converts to 0.
        for (const QVariant *v : {&line.price, &line.total})
            if (v->toDouble() < 0)
                throw Exception(QStringLiteral("%1%2 金额不能为负数！").arg(line.code, line.name));
        // The quantity is compared in stock units: 3 at a rate of 12 asks for 36.
        if (!m_material.HasEnoughStock(m_type, line.productId, line.amount.toDouble() * line.rate)) {
            // The line keeps its product and loses its numbers. The message is built first and
            // thrown last, so the fields are already cleared when the caller catches it.
            const QString text = QStringLiteral("%1%2 库存量不足").arg(line.code, line.name);
            line.amount = QVariant();
            line.price = QVariant();
            line.total = QVariant();
            line.trueAmt = QVariant();
            throw Exception(text);
        }
    }
    // Drawn only after all checks have passed, because another bill may have taken the code
    // NewBill showed.
    if (IsNew())
        head.insert(QStringLiteral("vhrBillCode"), m_material.GetNewBillCode());
}

void MaterialBillDocument::SaveBill()
{
    // A creator in the head means the bill was stored before, so this save is recorded as an edit
    // and the creator is left alone.
    if (head.value(QStringLiteral("intCreateManID")).toInt() > 0) {
        head.insert(QStringLiteral("intEditManID"), userId());
        head.insert(QStringLiteral("vhrEditMan"), userName());
        head.insert(QStringLiteral("dtmEditDT"), now());
    } else {
        // At least 1, because the test above takes 0 for a bill without a creator and would stamp
        // the next save as a creation again.
        head.insert(QStringLiteral("intCreateManID"), std::max(1, userId()));
        head.insert(QStringLiteral("vhrCreateMan"), userName());
        head.insert(QStringLiteral("vhrOPType"), QStringLiteral("库房管理"));
    }
    // A flag missing from the head is stored as 0 and not as null.
    head.insert(QStringLiteral("intIsAudit"), head.value(QStringLiteral("intIsAudit")).toInt());
    head.insert(QStringLiteral("intBackOut"), head.value(QStringLiteral("intBackOut")).toInt());
    head.insert(QStringLiteral("intBillType"), m_type);
    const int sign = TDM_Material::GetBillTypeSign(m_type);
    QVariantList values;
    QStringList columns;
    for (const char *c : kHeadColumns) {
        columns << QLatin1String(c);
        values << head.value(QLatin1String(c));
    }
    // The head and its lines are written in one transaction, so a bill is not stored with only
    // part of its lines.
    DbTransaction tx(m_db);
    int billId = BillId();
    if (billId > 0) {
        QStringList sets;
        for (const QString &c : std::as_const(columns))
            sets << c + QStringLiteral("=?");
        // The id is bound last, matching its place in the where clause after all the assignments.
        values << billId;
        m_db.exec(QStringLiteral("update Material_Bill set ") + sets.join(QStringLiteral(", ")) + QStringLiteral(" where intID=?"),
                  values);
        // The lines are replaced as a whole and not matched one by one. They are inserted in list
        // order, and Load reads them back by id.
        m_db.exec(QStringLiteral("delete from Material_BillEntry where intBillID=?"), {billId});
    } else {
        m_db.exec(QStringLiteral("insert into Material_Bill (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                      QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')'),
                  values);
        // Has to be read before the lines are inserted, since each of those inserts changes the
        // connection's last id.
        billId = int(m_db.lastInsertId());
    }
    for (const Line &line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        // Purchases and supplier returns keep their purchase unit's rate.
        const double rate = (m_type == TDM_Material::BuyIn || m_type == TDM_Material::SupplierBackOut) && line.rate > 0 ? line.rate : 1.0;
        // Types with a positive sign also store the quantity in stock units in decStock: 2 at a
        // rate of 12 gives 24. For the others the column stays null.
        const QVariant batch = sign > 0 ? QVariant(line.amount.toDouble() * rate) : QVariant();
        m_db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                 " vhrMaterialType, vhrSpec, vhrModel, intUnit, vhrUnitName, decAccountAmt, decTrueAmt, decAmount,"
                                 " intProperty, decPrice, decTotal, decStock, decUnitChangeRate)"
                                 " values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {billId, line.productId, line.code, line.name, line.type, line.spec, line.model, line.unit, line.unitName,
                   line.accountAmt, line.trueAmt, line.amount, sign, line.price, line.total, batch, rate});
    }
    tx.commit();
    // Brings the id of a newly inserted bill into the head; without it a second save would insert
    // the bill once more. Lines skipped as empty disappear from the list here.
    Load(billId);
}

void MaterialBillDocument::DeleteBill()
{
    // A bill that was never stored has no rows to delete, so dropping it from memory is enough.
    if (IsNew()) {
        Clear();
        return;
    }
    // Audited and voided bills are kept; the same rule that guards their lines guards the whole
    // bill.
    const QString refusal = LineChangeRefusal(true);
    if (!refusal.isEmpty())
        throw Exception(refusal);
    const int billId = BillId();
    DbTransaction tx(m_db);
    m_db.exec(QStringLiteral("delete from Material_BillEntry where intBillID=?"), {billId});
    m_db.exec(QStringLiteral("delete from Material_Bill where intID=?"), {billId});
    tx.commit();
    Clear();
}

bool MaterialBillDocument::AuditBill()
{
    // A bill already audited is answered with false and no message, while a voided one throws.
    if (IsAudited())
        return false;
    if (IsVoided())
        throw Exception(QStringLiteral("单据已作废,不能审核！"));
    const int billId = BillId();
    // Works on the stored rows: changes not saved yet are not audited, and the reload that follows
    // drops them. The reload happens whether or not the audit succeeded.
    const bool done = m_material.AuditBill(billId);
    Load(billId);
    return done;
}

void MaterialBillDocument::CheckVoid()
{
    if (IsVoided())
        throw Exception(QStringLiteral("单据已作废！"));
    // With the setting on, calendar days are compared and not hours: a bill of 23:50 can no longer
    // be voided at 00:10. The setting counts as off when it is absent.
    if (m_profile.GetBool(kBillFormTodayOnly, false)
        && head.value(QStringLiteral("dtmBillDate")).toDateTime().date() != now().date())
        throw Exception(QStringLiteral("作废失败,只能作废当天的单据."));
}

// Throws through CheckVoid when voiding is not allowed; otherwise RevokeBill decides the result,
// and the reload shows the bill as it is stored afterwards.
bool MaterialBillDocument::VoidBill()
{
    CheckVoid();
    const int billId = BillId();
    const bool done = m_material.RevokeBill(billId);
    Load(billId);
    return done;
}

// ---- print formats ---------------------------------------------------------------------

int MaterialBillDocument::FormatSetting() const
{
    // The types listed here have a selectable format; the others answer -1. PrintFormat and
    // SetPrintFormat repeat the same cases, so a type added here has to be added there too.
    switch (m_type) {
    case 1: return M::BuyInPrintFMTN.id;
    case 2: return M::SaleOutPrintFMTNO.id;
    case 5: return M::BuyerBackPrintFMTNO.id;
    case 7: return M::UsePrintFMTNO.id;
    default: return -1;
    }
}

int MaterialBillDocument::PrintFormat() const
{
    switch (m_type) {
    case 1: return m_material.GetNumber(M::BuyInPrintFMTN);
    case 2: return m_material.GetNumber(M::SaleOutPrintFMTNO);
    case 5: return m_material.GetNumber(M::BuyerBackPrintFMTNO);
    case 7: return m_material.GetNumber(M::UsePrintFMTNO);
    // For a type without a setting TemplateNameOf receives 0, which selects its fallback name.
    default: return 0;
    }
}

void MaterialBillDocument::SetPrintFormat(int format)
{
    switch (m_type) {
    case 1: m_material.SetNumber(M::BuyInPrintFMTN, format); break;
    case 2: m_material.SetNumber(M::SaleOutPrintFMTNO, format); break;
    case 5: m_material.SetNumber(M::BuyerBackPrintFMTNO, format); break;
    case 7: m_material.SetNumber(M::UsePrintFMTNO, format); break;
    // A format for a type without a setting is dropped silently.
    default: break;
    }
}

QString MaterialBillDocument::TemplateName() const { return TemplateNameOf(m_type, PrintFormat()); }

QString MaterialBillDocument::TemplateNameOf(int type, int f)
{
    // Any format other than 1, 2 or 3 falls back to _B5, including the 0 PrintFormat gives by
    // default.
    const QString suffix = f == 1 ? QStringLiteral("_A4") : f == 2 ? QStringLiteral("_2214") : f == 3 ? QStringLiteral("_58")
                                                                                                : QStringLiteral("_B5");
    // Not every type has a template for every format: type 2 with format 3 gives
    // frxrprt_SaleOut_58, while type 1 with format 3 gives frxrprt_BuyIn_B5. Types 6, 8 and 9
    // ignore the format, and an unlisted type gets an empty name.
    switch (type) {
    case 1: return QStringLiteral("frxrprt_BuyIn") + (f == 1 ? QStringLiteral("_A4") : QStringLiteral("_B5"));
    case 2: return QStringLiteral("frxrprt_SaleOut") + suffix;
    case 5: return f == 3 ? QStringLiteral("frxrprt_BuyerIn_58") : QStringLiteral("frxrprt_BuyerIn");
    case 6: return QStringLiteral("frxrprt_CompanyOut");
    case 7: return QStringLiteral("frxrprt_UseOut") + (f == 1 ? QStringLiteral("_B5") : suffix);
    case 8: return QStringLiteral("frxrprt_AllotIn_2214");
    case 9: return QStringLiteral("frxrprt_AllotOut_2214");
    default: return QString();
    }
}

} // namespace quellix
