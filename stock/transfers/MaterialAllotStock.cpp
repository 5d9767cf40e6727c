/*
 * Turns the transfers' stock requests into calls on the stock module. A booking copies its lines
 * into an in-memory product set and hands that over with the code, annex, print flag and remark,
 * while the voiding calls pass on only a code or a bill id. Refiling is plain SQL on the module's
 * own connection, so it joins a transaction the caller has open there.
 */
#include "MaterialAllotStock.h"

#include "core/data/MemTable.h"
#include "core/sys/DbConnection.h"
#include "stock/TDM_Material.h"

namespace quellix {

namespace {

// The product set the stock module books from.
void fillProductSet(MemTable &set, const QList<AllotStockLine> &lines)
{
    // The module supplies the field list, so the names set below have to be among its fields.
    set.setFields(TDM_Material::AllotProductSetFields());
    set.open();
    for (const AllotStockLine &l : lines) {
        set.append();
        set.setValue(QStringLiteral("intID"), l.lineId);
        set.setValue(QStringLiteral("intItemID"), l.productId);
        set.setValue(QStringLiteral("decAmount"), l.amount);
        set.setValue(QStringLiteral("decMoney"), l.money);
        set.setValue(QStringLiteral("decPrice"), l.price);
        set.setValue(QStringLiteral("vhrProductName"), l.productName);
        set.setValue(QStringLiteral("vhrProductCateName"), l.cateName);
        set.setValue(QStringLiteral("vhrUnit"), l.unit);
        // A rate of 0 or less is booked as 1, while a rate of 12 stays 12.
        set.setValue(QStringLiteral("decUnitChangeRate"), l.unitChangeRate > 0 ? l.unitChangeRate : 1.0);
        set.post();
    }
}

} // namespace

bool MaterialAllotStock::BookAllotIn(const QString &code, const QString &annex, bool print,
                                     const QList<AllotStockLine> &lines, const QString &remark)
{
    MemTable set;
    fillProductSet(set, lines);
    return m_material.BookAllotInEx(code, annex, print, set, remark);
}

bool MaterialAllotStock::BookAllotOut(const QString &code, const QString &annex, bool print,
                                      const QList<AllotStockLine> &lines, const QString &remark)
{
    MemTable set;
    fillProductSet(set, lines);
    return m_material.BookAllotOutEx(code, annex, print, set, remark);
}

bool MaterialAllotStock::RevokeAllotIn(const QString &code) { return m_material.RevokeAllotInEx(code, QString()); }

bool MaterialAllotStock::RevokeAllotOut(const QString &code) { return m_material.RevokeAllotOut(code, QString()); }

bool MaterialAllotStock::RevokeAllotInBill(int billId) { return m_material.RevokeAllotInBill(billId); }

void MaterialAllotStock::RekeyAllotOut(const QString &fromCode, const QString &toCode)
{
    // Bill type 9 is the allot-out bill; allot-in bills under the same code keep theirs.
    m_material.Connection().exec(QStringLiteral("update Material_Bill set vhrOPKey=? where (intBillType=9) and (vhrOPKey=?)"),
                                 {toCode, fromCode});
}

} // namespace quellix
