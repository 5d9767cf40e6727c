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
    // What the out-line `line` (an alias of Material_BillEntry) cost: each
    // of its links' quantity at the price per base unit of the batch it was
    // taken from, first in first out; null for a line no batch supplied. Every
    // sheet that costs what went out reads it here, so two sheets of one
    // shop never disagree.
    static QString OutLineCostSql(const QString &line);

    // "[name,库存量=n,下限=n]" of the current row.
    static QString AlertProductText(const QString &name, double stock, double lowerLimit);
    // One product: its text + "." + the shop's name.
    static QString AlertOneText(MemTable &rows, const QString &shopName);
    // Every listed product whatever row is current.
    static QString AlertAllText(MemTable &rows, const QString &shopName);
};

} // namespace quellix
