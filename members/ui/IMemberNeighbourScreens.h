#pragma once

#include <QString>

#include <memory>

class QWidget;

namespace quellix {

class IMemberCardFrame;

// The windows of other areas a customer screen opens: the credit account,
// the extra records, the card-issue frame of the card dialog and the card
// account's balance. Start-up implements it over the payment, card and
// card-account modules.
class IMemberNeighbourScreens
{
public:
    virtual ~IMemberNeighbourScreens() = default;

    // The customer's credit account; `printBill` goes in as the print box's
    // state and comes back as the user left it.
    virtual void ShowCreditAccount(int memberId, const QString &memberName, bool &printBill, bool canRepay,
                                   QWidget *parent) = 0;
    virtual void ShowExtraRecords(int memberId, QWidget *parent) = 0;
    // The card-issue frame the member card dialog hosts.
    virtual std::unique_ptr<IMemberCardFrame> MakeCardFrame(QWidget *parent) = 0;
    // The card account's balance (right 327 lets money be edited).
    virtual void ShowAccountBalance(int cardId, bool newStyle, bool purview327, bool canChange, QWidget *parent) = 0;
};

} // namespace quellix
