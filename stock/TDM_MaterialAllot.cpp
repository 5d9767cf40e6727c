// The stock bills of the transfers between shops and the chain warehouse:
// an allot-in or allot-out bill per transfer document, booked at once and
// voided when the document is taken back.
#include "TDM_Material.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "core/sys/DbError.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

namespace {

// Goes into vhrOPType of each allot bill as a label. FindBillsByOPKey does not read it: a transfer
// is found again by bill type and vhrOPKey.
const QString kAllotOPType = QStringLiteral("库房管理");

// A column the table lacks gives an invalid QVariant, which reads as 0 or as an empty text. That
// lets a caller pass a table without the optional columns, and createAllotBill then applies its
// fallbacks.
QVariant allotField(MemTable &t, const char *name)
{
    const QString n = QLatin1String(name);
    return t.hasField(n) ? t.value(n) : QVariant();
}

} // namespace

// The columns are matched by name, not by position, when createAllotBill reads the table, so a
// renamed field would silently read as empty there. intID and intWHOptID are not read when the
// bill is written.
QList<MemField> TDM_Material::AllotProductSetFields()
{
    const auto field = [](const char *name, FieldType type, const char *label) {
        MemField f;
        f.name = QLatin1String(name);
        f.type = type;
        f.displayLabel = QString::fromUtf8(label);
        return f;
    };
    return {field("intID", FieldType::Integer, ""),
            field("intItemID", FieldType::Integer, ""),
            field("decAmount", FieldType::Float, "数量"),
            field("decMoney", FieldType::Float, "上帐成本|总金额"),
            field("decPrice", FieldType::Float, "上帐成本|单价"),
            field("vhrProductName", FieldType::String, ""),
            field("vhrProductCateName", FieldType::String, ""),
            field("intWHOptID", FieldType::Integer, ""),
            field("vhrUnit", FieldType::String, ""),
            field("decUnitChangeRate", FieldType::Float, "")};
}

// Writes the bill but does not audit it, so no batch is booked yet. Returns the new bill's ID, or
// 0 when the database refuses; BookAllotIn is the call that also audits.
int TDM_Material::CreateAllotInBill(const QString &code, const QString &annex, MemTable &products, const QString &remark)
{
    return createAllotBill(AllotIn, code, annex, products, remark);
}

int TDM_Material::CreateAllotOutBill(const QString &code, const QString &annex, MemTable &products, const QString &remark)
{
    return createAllotBill(AllotOut, code, annex, products, remark);
}

// Works in two steps: all lines are collected and priced in memory, then head and lines are
// written in one transaction. The price exception is thrown before that transaction opens and
// reaches the caller, while a DbError during writing comes back as 0.
int TDM_Material::createAllotBill(int billType, const QString &code, const QString &annex, MemTable &products,
                                  const QString &remark)
{
    // The annex is stored only inside the default remark; when the caller gives a remark of its
    // own, it is not written anywhere.
    const QString annexText = annex.isEmpty() ? QStringLiteral("附加号:无") : QStringLiteral("附加号:") + annex;
    const int sign = GetBillTypeSign(billType);
    QList<QVariantList> lines;
    // An inactive table is not an error: the bill is then written with a head and no lines.
    if (products.isActive()) {
        for (products.first(); !products.eof(); products.next()) {
            const QVariant product = allotField(products, "intItemID");
            // The left join keeps an item whose type has no BaseData row. An item that is not
            // found at all still gets a line, with the names from the table and null for code,
            // spec, model and unit.
            QSqlQuery item = m_db.query(QStringLiteral("select a.vhrCode, a.vhrName, a.vhrSpec, a.vhrModel, a.intUnit, b.vhrName"
                                                       " from ProductItem a left join BaseData b on a.intProItemType=b.intID"
                                                       " where a.intID=?"),
                                        {product});
            const bool found = item.next();
            const QString rowName = allotField(products, "vhrProductName").toString().trimmed();
            const QString rowCate = allotField(products, "vhrProductCateName").toString().trimmed();
            const double amount = allotField(products, "decAmount").toDouble();
            const double money = allotField(products, "decMoney").toDouble();
            double price = allotField(products, "decPrice").toDouble();
            // A given price is taken as it stands, even if it does not match the total. Only a
            // zero price is derived: a total of 150 for 12 units gives 12.5 per line unit, before
            // any unit rate.
            if (price == 0) {
                // A price from a total needs a quantity to divide by.
                if (amount == 0)
                    throw Exception(QStringLiteral("产品[%1]数量为0，无法计算单价!")
                                        .arg(rowName.isEmpty() && found ? item.value(1).toString() : rowName));
                price = money / amount;
            }
            const double givenRate = allotField(products, "decUnitChangeRate").toDouble();
            const double rate = givenRate > 0 ? givenRate : 1.0;
            // The order must follow the insert's column list after intBillID. Names in the table
            // win over those of the item. The last but one value is decStock in base units: an
            // allot-in line of 3 at rate 12 opens with 36, which BookInBill later reads as
            // available, while an allot-out line starts at 0.
            lines.append({product, found ? item.value(0) : QVariant(),
                          !rowName.isEmpty() ? QVariant(rowName) : (found ? item.value(1) : QVariant()),
                          !rowCate.isEmpty() ? QVariant(rowCate) : (found ? item.value(5) : QVariant()),
                          found ? item.value(2) : QVariant(), found ? item.value(3) : QVariant(),
                          found ? item.value(4) : QVariant(), allotField(products, "vhrUnit"), amount, sign, price, money,
                          billType == AllotIn ? QVariant(amount * rate) : QVariant(0), rate});
        }
    }
    // Read once, so that bill date, account year and period cannot fall on two sides of a month's
    // end.
    const QDateTime at = now();
    const QString text = !remark.isEmpty() ? remark
                         : billType == AllotIn ? QStringLiteral("从[%1][调进]的货品到[本仓库],[%2]").arg(QString(), annexText)
                                               : QStringLiteral("从[本仓库][调出]的货品给[%1],[%2]").arg(QString(), annexText);
    try {
        DbTransaction tx(m_db);
        // The bill starts unaudited and not voided; the audit sets its own mark. The transfer's
        // code goes into vhrOPKey, the key by which revokeAllot finds the bill.
        m_db.exec(QStringLiteral("insert into Material_Bill (intBillType, intBackOut, intIsAudit, vhrBillCode, dtmBillDate,"
                                 " intAccountYear, intAccountPeriod, vhrOPType, vhrOPKey, intCustomOwnerID, vhrCustomOwnerCode,"
                                 " vhrCustomOwnerName, intCustomEmployeeID, vhrCustomEmployeeCode, vhrCustomEmployeeName,"
                                 " intCreateManID, vhrCreateMan, vhrRemark) values (?, 0, 0, ?, ?, ?, ?, ?, ?, 0, '', '', ?, '', ?, ?, ?, ?)"),
                  {billType, GetNewBillCode(), at, at.date().year(), at.date().month(), kAllotOPType, code, userId(), userName(),
                   userId(), userName(), text});
        // Has to be read before the line inserts, which would replace it with the ID of a line.
        const int billId = int(m_db.lastInsertId());
        if (billId <= 0)
            return 0;
        for (QVariantList line : std::as_const(lines)) {
            line.prepend(billId);
            m_db.exec(QStringLiteral("insert into Material_BillEntry (intBillID, intMaterialID, vhrMaterialCode, vhrMaterialName,"
                                     " vhrMaterialType, vhrSpec, vhrModel, intUnit, vhrUnitName, decAmount, intProperty, decPrice,"
                                     " decTotal, decStock, decUnitChangeRate) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      line);
        }
        tx.commit();
        return billId;
    } catch (const DbError &) {
        return 0;
    }
}

// Returns false when the bill could not be written or audited. A stock shortage found by the audit
// is not a false but an exception, which leaves this method before the commit.
bool TDM_Material::bookAllot(int billType, const QString &code, const QString &annex, MemTable &products, const QString &remark)
{
    // The bill, its lines and its booking stand or fall together.
    bool audited = false;
    {
        // createAllotBill and AuditBill each open a DbTransaction of their own inside this one, so
        // their commits do not settle the matter: the rollback below must still take back both.
        DbTransaction tx(m_db);
        const int billId = createAllotBill(billType, code, annex, products, remark);
        audited = billId > 0 && AuditBill(billId);
        if (!audited) {
            tx.rollback();
            return false;
        }
        tx.commit();
    }
    // The audit has only queued the day's refresh; it is flushed after the transaction's block has
    // closed.
    flushDayRefresh();
    return audited;
}

// The empty remark makes createAllotBill compose the default text with the annex.
bool TDM_Material::BookAllotIn(const QString &code, const QString &annex, MemTable &products)
{
    return bookAllot(AllotIn, code, annex, products, QString());
}

bool TDM_Material::BookAllotInEx(const QString &code, const QString &annex, bool print, MemTable &products, const QString &remark)
{
    // Printing after the transfer is not offered; the flag is kept for callers.
    Q_UNUSED(print);
    return bookAllot(AllotIn, code, annex, products, remark);
}

bool TDM_Material::BookAllotOutEx(const QString &code, const QString &annex, bool print, MemTable &products, const QString &remark)
{
    Q_UNUSED(print);
    return bookAllot(AllotOut, code, annex, products, remark);
}

// Appends to the list without clearing it. The newest bill comes first, so that revokes run
// backwards through the bookings. Voided bills are left out, so a transfer already taken back
// yields nothing.
void TDM_Material::FindBillsByOPKey(int billType, const QString &code, QList<int> &bills)
{
    QSqlQuery q = m_db.query(QStringLiteral("select intID from Material_Bill where intBillType=? and vhrOPKey=?"
                                            " and (intBackOut is null or intBackOut=0) order by intID desc"),
                             {billType, code});
    while (q.next())
        bills.append(q.value(0).toInt());
}

// Starts from false, so a transfer without open bills reports failure. With bills 12 and 9, a
// refusal of 9 also undoes the void of 12.
bool TDM_Material::revokeAllot(int billType, const QString &code, const QString &message)
{
    QList<int> bills;
    FindBillsByOPKey(billType, code, bills);
    bool result = false;
    {
        DbTransaction tx(m_db);
        for (int id : std::as_const(bills)) {
            result = RevokeBill(id);
            if (!result)
                break;
        }
        // Nothing found or a bill refused: every revoke of this transfer is undone.
        if (result)
            tx.commit();
        else
            tx.rollback();
    }
    flushDayRefresh();
    // The text is shown whatever the result; a blank text or a missing screen shows nothing.
    if (!message.trimmed().isEmpty() && m_screen)
        m_screen->ShowMessage(message);
    return result;
}

bool TDM_Material::RevokeAllotIn(const QString &code, const QString &message) { return revokeAllot(AllotIn, code, message); }

bool TDM_Material::RevokeAllotInEx(const QString &code, const QString &message) { return revokeAllot(AllotIn, code, message); }

// Takes one bill by its ID instead of all bills of a transfer. The head is read first so that an
// ID of another bill type is refused before anything is voided.
bool TDM_Material::RevokeAllotInBill(int billId)
{
    const BillHead head = readBillHead(billId);
    if (!head.found || head.voided || head.type != AllotIn)
        return false;
    const bool revoked = RevokeBill(billId);
    flushDayRefresh();
    return revoked;
}

bool TDM_Material::RevokeAllotOut(const QString &code, const QString &message) { return revokeAllot(AllotOut, code, message); }

} // namespace quellix
