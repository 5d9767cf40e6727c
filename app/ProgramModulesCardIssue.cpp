// The card dialog's services at start-up: new cards with their first
// deposit over the member data layer, the card-account client's deposit
// modes, the recalculation queue and the administrator's consent.
#include "ProgramModules.h"

#include "CardIssueRules.h"
#include "CardOperationNeighbours.h"
#include "DaoCommonAdapter.h"
#include "cards/ui/CardIssueFormServices.h"
#include "chain_accounts/Tdm_AccountMgr.h"
#include "core/common/Tdm_Common.h"
#include "core/sys/TDMSys.h"
#include "data_access/Tdm_DAO.h"
#include "members/TDM_Member.h"
#include "members/TMemberController.h"
#include "sale/TDM_Sale.h"
#include "cards/ui/MemberCardFrameAdapter.h"
#include "shell/desk/TDM_Thread.h"
#include "staff/TDM_Employee.h"

namespace quellix {

void ProgramModules::CreateCardIssueModules(const CardTypeServices &cardTypes)
{
    if (!memberForms)
        return;
    TDMSys *s = sys.get();
    auto forms = std::make_shared<CardIssueFormServices>();
    forms->customer = *memberForms;
    forms->cardTypes = cardTypes;
    forms->dao = dao.get();
    forms->user = s;
    cardIssueRules = std::make_unique<CardIssueRules>(*this);
    forms->rules = cardIssueRules.get();
    forms->issue.context = cardIssueRules.get();
    // The wallet module is made later in the start-up: each call finds it.
    forms->issue.wallet = cardOperationNeighbours.get();
    forms->gainCalculator = &GainCalculator();
    cardIssueForms = forms;
    // The member card dialog hosts the card-issue frame.
    memberForms->MakeCardFrame = [forms](QWidget *parent) { return MemberCardFrameAdapter::Make(*forms, parent); };
}

} // namespace quellix
