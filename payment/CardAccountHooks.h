#pragma once

#include <QString>

#include <functional>

namespace quellix {

class BillMultiPay;
class Tdm_AccountMgr;

// Connects the payment's card hooks to the card-account client, which books
// on the chain's server and answers from the local mirror while the server
// cannot be reached; the payment itself never talks to an account.
class CardAccountHooks
{
public:
    struct Settings
    {
        bool addCentByRealMoney = false;
        double addCentRate = 1;
        // Points a card earns per 100 of money paid; none when unset.
        std::function<double(int card)> pointsRatio;
    };

    // Every booking hook and its undo, one call per line or one batch for
    // the whole bill; bookings carry the code of the bill being applied.
    static void Connect(BillMultiPay &pay, Tdm_AccountMgr &accounts, const Settings &settings);
};

} // namespace quellix
