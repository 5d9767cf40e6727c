#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

namespace quellix {

class MemTable;

// The statements of the four stock reports (current stock, low-stock
// alert, in/out summary per product, monthly statistics) and the texts of
// the low-stock SMS. Only audited, valid bills count; every value is bound.
class MaterialReports
{
public:
    MaterialReports() = delete;

    // Over the item module's product listing statement.
    static QString MaterialAmtSql(const QString &productItemSql);
    static QString AmtAlertSql();
    // billType 0 for every type; `typeText` is shown in 单据类型 ("所有" for all).
    static QString TotalSql(int billType, const QString &typeText, const QDate &from, const QDate &to, QVariantList &params);
    static QString AmtTotalSql(int year, int month, QVariantList &params);

    // "[name,库存量=n,下限=n]" of the current row.
    static QString AlertProductText(const QString &name, double stock, double lowerLimit);
    // One product: its text + "." + the shop's name.
    static QString AlertOneText(MemTable &rows, const QString &shopName);
    // Every listed product whatever row is current.
    static QString AlertAllText(MemTable &rows, const QString &shopName);
};

} // namespace quellix
