/*
 * Reads and writes the shop's single record in UseCompany. The Shop that Load returns is meant to
 * go back to Save, where its id decides between updating that row and inserting one.
 */
#include "TDM_UseCompany.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Exceptions.h"

#include <QSqlQuery>

namespace quellix {

TDM_UseCompany::Shop TDM_UseCompany::Load()
{
    Shop shop;
    QSqlQuery q = m_db.query(QStringLiteral("Select intID, vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail "
                                            "From UseCompany Order By intID Limit 1"));
    // On an empty table the Shop keeps its defaults, id 0 included, and Save then inserts.
    if (q.next()) {
        shop.id = q.value(0).toInt();
        shop.name = q.value(1).toString();
        shop.address = q.value(2).toString();
        shop.linkMan = q.value(3).toString();
        shop.linkTel = q.value(4).toString();
        shop.fax = q.value(5).toString();
        shop.email = q.value(6).toString();
    }
    return shop;
}

void TDM_UseCompany::Save(Shop &shop)
{
    if (shop.name.trimmed().isEmpty())
        throw Exception(QStringLiteral("名称不能为空！"));
    // The values bind to the ? marks by position, so this order must match both statements; the
    // update appends the id for its Where.
    const QVariantList values{shop.name, shop.address, shop.linkMan, shop.linkTel, shop.fax, shop.email};
    if (shop.id > 0) {
        m_db.exec(QStringLiteral("Update UseCompany Set vhrName=?, vhrAddress=?, vhrLinkMan=?, vhrLinkTel=?, vhrFax=?, "
                                 "vhrEMail=? Where intID=?"),
                  values + QVariantList{shop.id});
    } else {
        m_db.exec(QStringLiteral("Insert Into UseCompany (vhrName, vhrAddress, vhrLinkMan, vhrLinkTel, vhrFax, vhrEMail) "
                                 "Values (?, ?, ?, ?, ?, ?)"),
                  values);
        // The caller's Shop receives the new id, so saving the same Shop again updates that row
        // and inserts no second one.
        shop.id = int(m_db.lastInsertId());
    }
}

} // namespace quellix
