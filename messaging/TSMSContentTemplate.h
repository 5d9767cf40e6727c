#pragma once

#include <QString>

namespace quellix {

// The default texts of the reminder SMS, as positional formats: birthday
// wishes (shop name), the stock alarm (product, stock, lower limit, shop
// name) and the member's credit (name, amount owed, shop name).
class TSMSContentTemplate
{
public:
    QString BirthdayFormat = QStringLiteral("%s 全体员工,祝您生日快乐!");
    QString StockAlarmFormat = QStringLiteral("[%0:s,库存量=%1:n,下限=%2:n] %3:s");
    QString MemberCreditFormat = QStringLiteral("%0:s您好,您在本店累计欠款:%1:m元.%2:s");
};

} // namespace quellix
