#pragma once

#include <QString>

namespace quellix {

// The member web service's credit query of the shop: the credit taken and
// repaid in a period, as a result document. Start-up implements it over
// the remote module; raises the remote module's text when the server
// cannot be reached.
class IMemberCreditQuery
{
public:
    virtual ~IMemberCreditQuery() = default;
    virtual QString ShopTimeRangeOptTotal(const QString &args) = 0;
};

} // namespace quellix
