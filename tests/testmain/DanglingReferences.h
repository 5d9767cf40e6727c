#pragma once

#include "core/sys/DbConnection.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

namespace quellix::test {

// The shop's tables name each other's rows by key columns without declared
// foreign keys. This finds, over the whole schema the database has, every
// row whose key column names a row its table does not hold: each rule says
// which column names which table, for the tables whose name matches a LIKE
// pattern and, where the column's meaning depends on the row, a condition.
// Members, cards and card types live on the chain's server (the local rows
// of them are copies), so what names them is not checked here; the mirror
// of the server's data ("su_" tables) and the pick lists ("Sel_" tables)
// are rebuilt, not kept, and are left out; 0 and null name nothing. The
// bills' add-code runs are written only by the bills' own triggers, which
// also take them away, so they are left out too.
struct KeyReference
{
    const char *column;
    const char *target;
    const char *tables = "%";
    const char *condition = nullptr;
    const char *exceptTables = nullptr;
};

inline const QList<KeyReference> &ShopKeyReferences()
{
    static const QList<KeyReference> references{
        {"intEmployeeID", "Employee"},
        {"intItemID", "ProductItem"},
        {"intMaterialID", "ProductItem"},
        {"intProductID", "ProductItem"},
        {"intParentItemID", "ProductItem"},
        {"intSaleBillID", "Sale_Bill"},
        {"intSaleEntryID", "Sale_BillEntry"},
        {"intBillID", "Sale_Bill", "Sale\\_%", nullptr, "Sale_BillPayDetails,Sale_Bill_AddCode6"},
        {"intBillID", "Sale_Bill", "Sale_BillPayDetails", "intType=1"},
        {"intBillID", "SaveMoneyBill", "Sale_BillPayDetails", "intType=2"},
        {"intBillID", "SaveMoneyBill", "Card_OperateRecords"},
        {"intBillID", "Material_Bill", "Material\\_Bill%"},
        {"intBillID", "Material_TakeStock_Bill", "Material\\_TakeStock\\_%"},
        {"intBillID", "Expense_Bill", "Expense\\_%"},
        {"intCORID", "Card_OperateRecords"},
        {"intJobID", "BaseData"},
        {"intDeptID", "BaseData"},
        {"intClassCategoryID", "Attendance_ClassCategory"},
    };
    return references;
}

struct KeyColumn
{
    QString table;
    QString column;
    QString target;
    QString condition;
};

// Every column of the schema that a rule covers.
inline QList<KeyColumn> ShopKeyColumns(DbConnection &db)
{
    QList<KeyColumn> out;
    QStringList tables;
    QSqlQuery t = db.query(QStringLiteral("select name from sqlite_master where type='table' and name not like 'sqlite%' "
                                          "and name not like 'su\\_%' escape '\\' and name not like 'Sel\\_%' escape '\\' "
                                          "order by name"));
    while (t.next())
        tables << t.value(0).toString();
    for (const QString &table : tables) {
        QStringList columns;
        QSqlQuery c = db.query(QStringLiteral("select name from pragma_table_info(?)"), {table});
        while (c.next())
            columns << c.value(0).toString();
        for (const KeyReference &r : ShopKeyReferences()) {
            const qsizetype at = columns.indexOf(QRegularExpression(
                QStringLiteral("^%1$").arg(QLatin1String(r.column)), QRegularExpression::CaseInsensitiveOption));
            if (at < 0 || table.compare(QLatin1String(r.target), Qt::CaseInsensitive) == 0)
                continue;
            const QString column = columns.at(at);
            if (r.exceptTables
                && QString::fromLatin1(r.exceptTables).split(QLatin1Char(',')).contains(table, Qt::CaseInsensitive))
                continue;
            const bool matches =
                db.scalar(QStringLiteral("select ? like ? escape '\\'"), {table, QString::fromLatin1(r.tables)}).toInt() != 0;
            if (matches)
                out << KeyColumn{table, column, QString::fromLatin1(r.target),
                                 r.condition ? QString::fromLatin1(r.condition) : QString()};
        }
    }
    return out;
}

// "table.column -> target (n rows)" for every key column naming rows that
// are not there.
inline QStringList DanglingReferences(DbConnection &db)
{
    QStringList found;
    for (const KeyColumn &k : ShopKeyColumns(db)) {
        const QString sql = QStringLiteral("select count(*) from %1 r where ifnull(r.%2, 0)<>0 %3 and not exists "
                                           "(select 1 from %4 t where t.intID=r.%2)")
                                .arg(k.table, k.column, k.condition.isEmpty() ? QString() : QStringLiteral("and ") + k.condition,
                                     k.target);
        const int n = db.scalar(sql).toInt();
        if (n > 0)
            found << QStringLiteral("%1.%2 -> %3 (%4)").arg(k.table, k.column, k.target).arg(n);
    }
    return found;
}

} // namespace quellix::test
