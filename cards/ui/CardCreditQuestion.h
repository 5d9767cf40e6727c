#pragma once

#include <optional>

class QWidget;

namespace quellix {

// The question the card windows ask before booking a credit far above the
// money paid (MemberCardManage::CreditFarAbovePaid), in one place for the
// card dialog and the new card's first deposit.
class CardCreditQuestion
{
public:
    CardCreditQuestion() = delete;

    // True when the credit is not far above the paid amount (or either is
    // not typed), or the user confirms it.
    static bool Confirmed(const std::optional<double> &paid, const std::optional<double> &credited, QWidget *parent);
};

} // namespace quellix
