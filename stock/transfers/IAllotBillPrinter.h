#pragma once

#include <QString>

namespace quellix {

// Prints the stock bill a transfer booked in this shop on the printer, as a
// stock bill's own print command does ("提交后打印单据"). Start-up implements
// it over the bill printing; without one nothing is printed.
class IAllotBillPrinter
{
public:
    virtual ~IAllotBillPrinter() = default;

    // The allot-in (else the allot-out) bill filed under the transfer's
    // code; raises with the text to show when it cannot be printed.
    virtual void PrintAllotBill(bool allotIn, const QString &code) = 0;
};

} // namespace quellix
