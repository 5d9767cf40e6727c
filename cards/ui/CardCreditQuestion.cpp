/*
 * Lets a booking go ahead unless its credit is far above the payment and the user does not answer
 * yes.
 */
#include "CardCreditQuestion.h"

#include "cards/MemberCardManage.h"
#include "core/gui/MessageService.h"

namespace quellix {

bool CardCreditQuestion::Confirmed(const std::optional<double> &paid, const std::optional<double> &credited,
                                   QWidget *parent)
{
    // Both amounts are tested for presence first, as the comparison dereferences them.
    if (!paid || !credited || !MemberCardManage::CreditFarAbovePaid(*paid, *credited))
        return true;
    return MessageService::question(MemberCardManage::CreditFarAbovePaidQuestion(*paid, *credited),
                                    MessageService::hintCaption(), MessageService::Buttons::YesNo, parent)
        == MessageService::Answer::Yes;
}

} // namespace quellix
