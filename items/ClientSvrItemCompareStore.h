#pragma once

#include "data_access/CltSvrCompareTable.h"

#include <QDomDocument>
#include <QList>
#include <QString>

namespace quellix {

class DbConnection;

// Sets the server's copy of the shop's items beside the local items in
// CltSvrCompare_Item, matched by uGUID alone, so the user sees what exists
// on one side only and where the key map disagrees with the server; the
// same rows name the server items without local counterpart to delete.
class ClientSvrItemCompareStore : public CltSvrCompareKinds
{
public:
    // The public-code filter of the radio buttons.
    enum Publicity { pubAll, pubOnly, pubNone };
    struct Filter
    {
        Publicity publicity = pubAll;
        Existence existence = exAll;
        int dataType = 0;  // 0 service items, 1 products: used while no category is chosen
        int category = 0;  // a local category, 0 for all
    };
    struct Row : CltSvrCompareRow
    {
        QString cateName;
        QString globalCode;
    };

    explicit ClientSvrItemCompareStore(DbConnection &db);
    ClientSvrItemCompareStore(const ClientSvrItemCompareStore &) = delete;
    ClientSvrItemCompareStore &operator=(const ClientSvrItemCompareStore &) = delete;

    static QString DownloadVerb() { return QStringLiteral("shop_downloadshopitemdata"); }
    static QString DeleteVerb() { return QStringLiteral("shop_deletespecifyitemset"); }
    static QString DeleteParams(const QString &itemIds);

    // Rebuilds the table from a reply of the download verb; a failed result
    // document raises its cause.
    void BuildComparison(const QDomDocument &reply);
    // The conditions of the filter joined by " and "; empty shows all rows.
    static QString FilterText(const Filter &filter);
    QList<Row> Rows(const Filter &filter) const;
    // The server ids of the rows only the server has, joined by ",".
    QString ServerOnlyIds() const;

private:
    DbConnection &m_db;
};

} // namespace quellix
