/*
 * Turns query results and raw values into what a bill template can print: Read gathers a whole
 * result as maps, while Quantity and DateText shape single values into text.
 */
#include "sale/print/PrintRows.h"

#include "core/sys/DbConnection.h"
#include "core/tools/Money.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace quellix {

QList<QVariantMap> PrintRows::Read(DbConnection &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = db.query(sql, params);
    QList<QVariantMap> rows;
    while (q.next()) {
        QVariantMap row;
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            row.insert(r.fieldName(i), q.value(i));
        rows << row;
    }
    return rows;
}

QString PrintRows::Quantity(double value)
{
    QString text = QString::number(IsZeroMoney(value) ? 0.0 : value, 'f', 2);
    // The point is tested first so whole tens keep their zeros: 100.00 loses "00", then the point,
    // and stops at 100.
    while (text.contains(QLatin1Char('.')) && (text.endsWith(QLatin1Char('0')) || text.endsWith(QLatin1Char('.'))))
        text.chop(1);
    return text;
}

QString PrintRows::DateText(const QVariant &stored)
{
    QString text = stored.toString();
    if (text.endsWith(QStringLiteral(" 00:00:00")))
        text.chop(9);
    return text;
}

} // namespace quellix
