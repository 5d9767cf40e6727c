#pragma once

#include "cards/ui/CardIssueFormServices.h"

namespace quellix {

class ProgramModules;

// The card dialog's settings and deposit modes over the system module, the
// member and employee modules and the card-account client. The modules are
// looked up at each call: the employee module is made after the card dialog.
class CardIssueRules : public ICardIssueRules
{
public:
    explicit CardIssueRules(ProgramModules &modules) : m(modules) {}

    MemberCardIssue::Settings Settings() override;
    bool CanGiveJFForSaveMoney() override;
    int DefCardEmpGainType() override;
    void FundModes(int cardTypeId, QStringList &names, QList<int> &ids) override;
    void FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent, double &presentMoney,
                         double &fundTotal, double &accountTotal) override;

private:
    ProgramModules &m;
};

} // namespace quellix
