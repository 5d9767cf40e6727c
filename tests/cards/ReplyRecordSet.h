#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace quellix::test {

// A record set as the server writes it: every field a text unless its name
// begins with int or dec; cells as "index,length,value;". A set may carry
// its format's version.
inline QString ReplyRecordSet(const QStringList &fields, const QList<QStringList> &rows, const QString &version = {})
{
    QString xml = QStringLiteral("<RecordSet");
    if (!version.isEmpty())
        xml += QStringLiteral(" version=\"%1\"").arg(version);
    xml += QStringLiteral(" Records=\"%1\" Fields=\"%2\"><Fields>").arg(rows.size()).arg(fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        const QString type = fields[i].startsWith(QLatin1String("int")) ? QStringLiteral("TIntegerField")
                             : fields[i].startsWith(QLatin1String("dec")) ? QStringLiteral("TFloatField")
                                                                         : QStringLiteral("TWideStringField");
        xml += QStringLiteral("<Field Index=\"%1\" Name=\"%2\" Type=\"%3\"/>").arg(i).arg(fields[i], type);
    }
    xml += QStringLiteral("</Fields><Records>");
    for (const QStringList &row : rows) {
        xml += QStringLiteral("<Record>");
        for (int i = 0; i < row.size(); ++i)
            xml += QStringLiteral("%1,%2,%3;").arg(i).arg(row[i].size()).arg(row[i]);
        xml += QStringLiteral("</Record>");
    }
    return xml + QStringLiteral("</Records></RecordSet>");
}

} // namespace quellix::test
