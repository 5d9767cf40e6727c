#include "TXMLFormat.h"

#include "UpLoadData.h"
#include "core/sys/DbConnection.h"
#include "core/tools/DelphiFormat.h"

#include <QHash>
#include <QIODevice>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QXmlStreamWriter>

namespace quellix {
namespace {

// The columns of a listed table as the database has them, so a column list
// read back from UpLoadData can only name real columns.
QSet<QString> columnsOf(DbConnection &db, const QString &table)
{
    QSet<QString> names;
    QSqlQuery q = db.query(QStringLiteral("select name from pragma_table_info(?)"), {table});
    while (q.next())
        names.insert(q.value(0).toString().toLower());
    return names;
}

// The column list to select, or empty when it names anything but columns.
QString selectList(const QString &columns, const QSet<QString> &known)
{
    const QString trimmed = columns.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("*");
    QStringList names;
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!known.contains(name.toLower()))
            return QString();
        names << name;
    }
    return names.join(QLatin1Char(','));
}

// Which column of the row names its bill, and whether the row is a sale
// bill's at all (a payment line of a deposit bill carries no bill GUID).
QString billColumnOf(const QString &table)
{
    if (table.compare(QLatin1String("Sale_EntryEmployee"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("intSaleBillID");
    if (table.compare(QLatin1String("Sale_Bill"), Qt::CaseInsensitive) == 0)
        return QString();
    return QStringLiteral("intBillID");
}

QString canonicalTable(const QString &table)
{
    for (const QString &t : UpLoadData::ListedTables())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return t;
    return QString();
}

} // namespace

QString TXMLFormat::DisplayText(const QString &column, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    if (column.startsWith(QLatin1String("bit"), Qt::CaseInsensitive))
        return value.toLongLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    if (value.typeId() == QMetaType::Double)
        return FloatToStr(value.toDouble());
    return value.toString();
}

bool TXMLFormat::WriteUploadXml(DbConnection &db, const QList<ListedRow> &rows, int shopId, QIODevice &out)
{
    if (rows.isEmpty() || shopId == 0)
        return false;

    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.writeStartDocument(QStringLiteral("1.0"));
    xml.writeStartElement(QStringLiteral("shop"));
    xml.writeAttribute(QStringLiteral("ID"), QString::number(shopId));

    QHash<QString, QSet<QString>> known;
    QHash<int, QString> billGuids;
    int elements = 0;
    for (const ListedRow &listed : rows) {
        const QString table = canonicalTable(listed.table);
        QString select;
        if (!table.isEmpty()) {
            if (!known.contains(table))
                known.insert(table, columnsOf(db, table));
            select = selectList(listed.columns, known.value(table));
        }
        bool found = false;
        if (!select.isEmpty()) {
            // Table and columns were checked against our own list and the
            // table's real columns; the id is bound.
            QSqlQuery q = db.query(QStringLiteral("select %1 from %2 where intID=?").arg(select, table), {listed.dataId});
            if (q.next()) {
                found = true;
                const QSqlRecord record = q.record();
                xml.writeStartElement(table);
                const QString billColumn = billColumnOf(table);
                if (!billColumn.isEmpty()) {
                    QString guid;
                    const bool saleBill = table != QLatin1String("Sale_BillPayDetails")
                                          || (record.indexOf(QStringLiteral("intType")) >= 0
                                              && q.value(QStringLiteral("intType")).toInt() == 1);
                    const int bill = record.indexOf(billColumn) >= 0 ? q.value(billColumn).toInt() : 0;
                    if (saleBill && bill > 0) {
                        if (!billGuids.contains(bill))
                            billGuids.insert(bill, db.scalar(QStringLiteral("select uGUID from Sale_Bill where intID=?"), {bill})
                                                       .toString());
                        guid = billGuids.value(bill);
                    }
                    xml.writeAttribute(QStringLiteral("SaleBillGUID"), guid);
                }
                xml.writeAttribute(QStringLiteral("DataID"), QString::number(listed.dataId));
                xml.writeAttribute(QStringLiteral("DataType"), QString::number(listed.dataType));
                xml.writeAttribute(QStringLiteral("RecID"), QString::number(listed.recId));
                xml.writeStartElement(QStringLiteral("r"));
                for (int i = 0; i < record.count(); ++i)
                    xml.writeAttribute(record.fieldName(i), DisplayText(record.fieldName(i), q.value(i)));
                xml.writeEndElement();
                xml.writeEndElement();
                ++elements;
            }
        }
        if (!found) {
            // A listed row that can never be sent would be met by every pass.
            db.exec(QStringLiteral("delete from UpLoadData where intID=?"), {listed.recId});
        }
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    if (elements > 0)
        out.write(body);
    return true;
}

} // namespace quellix
