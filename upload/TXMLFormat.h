#pragma once

#include <QList>
#include <QString>

class QIODevice;

namespace quellix {

class DbConnection;

// Writes the document of one sale-data upload: <shop ID="n"> with one
// element per listed row whose source row still exists, named after its
// table, carrying SaleBillGUID (bill lines, payment lines and serving
// employees), DataID, DataType and RecID in that order, and inside it one
// <r> whose attributes are the source row's columns as display text.
class TXMLFormat
{
public:
    // One row of UpLoadData as the pass read it.
    struct ListedRow
    {
        int recId = 0;
        int dataType = 0;
        QString table;
        int dataId = 0;
        QString columns;
    };

    TXMLFormat() = delete;

    // False for no rows or shop 0 (nothing written). Otherwise true, with the
    // document written to `out` when at least one element was made. A listed
    // row whose source row is gone, or that names a table or column outside
    // the source table, is deleted from UpLoadData.
    static bool WriteUploadXml(DbConnection &db, const QList<ListedRow> &rows, int shopId, QIODevice &out);
    // The display text of one column's value.
    static QString DisplayText(const QString &column, const QVariant &value);
};

} // namespace quellix
