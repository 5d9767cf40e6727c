#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace quellix {

// A member's credit balance ("挂账余额") as every window, sheet and receipt
// shows it: the credit account's surplus at the cent, below 0 by what the
// member owes, 0 for a member without a credit account. One reading, so the
// cashier, the customer lists, the deposit window and the receipt never
// show one debt with two signs or two amounts.
class MemberCreditBalance
{
public:
    // The balance of an account surplus as the member services give it.
    static double OfSurplus(double accountSurplus);
    // The balance of the member services' credit answer (the parameter
    // string of `MemberCredit_GetInfo`); nothing for an empty answer.
    static std::optional<double> OfCreditInfo(const QString &info);
    // The balance asked through `creditInfo`: a refusal (no credit account)
    // is 0; a server that cannot be reached is nothing, with why in
    // `failure`.
    static std::optional<double> Read(const std::function<QString()> &creditInfo, QString &failure);
};

} // namespace quellix
