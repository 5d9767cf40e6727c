#pragma once

namespace quellix {

// The shop's settings the customer screens open with: what may be typed or
// shown, the reminder limits (-1 unset) and the credit repayment's rules.
// Start-up implements it over the system and member modules.
class IMemberFormSettings
{
public:
    virtual ~IMemberFormSettings() = default;

    // A customer's code may be typed by hand (setting 623).
    virtual bool CanChangeMemberCode() = 0;
    // Fingerprint enrolment is set up and usable on this workstation.
    virtual bool CanUseEnroll() = 0;
    virtual bool WeightLossVisible() = 0;
    // The commission kind a new card's employees start with (setting 916).
    virtual int DefCardEmpGainType() = 0;
    virtual double RemindMinBalance() = 0;
    virtual int RemindMinTime() = 0;
    virtual int RemindNoSaleMinDay() = 0;
    // Only the administrator repays a customer's credit (setting 606).
    virtual bool NeedVerifyMemberCredit() = 0;
    // The repayment prints its bill (setting 620), kept as the user leaves it.
    virtual bool GetRepaymentPrintBill() = 0;
    virtual void SetRepaymentPrintBill(bool value) = 0;
};

} // namespace quellix
