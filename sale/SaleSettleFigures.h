#pragma once

#include "SaleNotices.h"

#include <QStringList>

namespace quellix {

class DbConnection;
class TDM_Sale;

// The figures of a settled bill the notices tell: the payment summary of its
// sale pay lines, the counted items it left, and the settlement SMS text
// from the cashier's two templates. Reads only; a database error or a broken
// template raises.
class SaleSettleFigures
{
public:
    SaleSettleFigures(DbConnection &db, TDM_Sale &sale);

    SaleNotices::PaySummary GetBillPaySummary(int billId);
    // Mode 1: the counted items paid on the bill with their rest, one line
    // each ("项目 剩余次数:n"); any other mode lists nothing.
    QStringList ListTimeSurplus(int billId, int mode);
    // Empty text when the telephone is empty. `listMode` is the member
    // setting for counted items on the sale SMS.
    SaleNotices::SettleSMS BuildSettleSMS(const SaleNotices::SMSInput &input, const QString &shopName, int listMode);

private:
    DbConnection &m_db;
    TDM_Sale &m_sale;
};

} // namespace quellix
