/*
 * Turns a credit answer into the balance to show, keeping "unknown" (nothing) apart from a real 0.
 * Read fetches the answer, OfCreditInfo takes the surplus out of it and OfSurplus rounds it.
 */
#include "MemberCreditBalance.h"

#include "core/tools/Exceptions.h"
#include "core/tools/Money.h"
#include "core/tools/Tvx_StrTools.h"
#include "remote/TRemoteSvrException.h"

namespace quellix {

double MemberCreditBalance::OfSurplus(double accountSurplus)
{
    // A surplus that is no amount says nothing owed; -0.00 shows as 0.
    if (!Money::isValidAmount(accountSurplus))
        return 0;
    const double balance = RoundMoney(accountSurplus);
    return IsZeroMoney(balance) ? 0.0 : balance;
}

std::optional<double> MemberCreditBalance::OfCreditInfo(const QString &info)
{
    if (info.isEmpty())
        return std::nullopt;
    // Text that is no number converts to 0 and so counts as no account.
    if (Tvx_StrTools::GetParamValue(info, QStringLiteral("AccountID")).toInt() <= 0)
        return 0.0;
    const std::optional<double> surplus = Money::parse(Tvx_StrTools::GetParamValue(info, QStringLiteral("AccountSurplus")));
    return OfSurplus(surplus.value_or(0));
}

std::optional<double> MemberCreditBalance::Read(const std::function<QString()> &creditInfo, QString &failure)
{
    // The remote exception is handled first, so a server failure is not reported as a balance of
    // 0.
    try {
        return OfCreditInfo(creditInfo());
    } catch (const TRemoteSvrException &e) {
        failure = e.message();
        return std::nullopt;
    } catch (const Exception &) {
        // The services refuse a member who keeps no credit account.
        return 0.0;
    }
}

} // namespace quellix
