#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace quellix {

class DbConnection;

// What the printed bills read from the database: rows as name -> value,
// quantities written with only the decimals they have (1, 1.5, 0.25), and
// stored dates without a midnight time of day nobody meant to print.
class PrintRows
{
public:
    PrintRows() = delete;
    static QList<QVariantMap> Read(DbConnection &db, const QString &sql, const QVariantList &params);
    static QString Quantity(double value);
    static QString DateText(const QVariant &stored);
};

} // namespace quellix
