#include "CardsForms.h"

#include "TfrmMemberCardTypeList.h"

#include "shell/TdmSystemWin.h"

namespace quellix {

void CardsForms::Register(TdmSystemWin &systemWin, const CardTypeServices &services)
{
    systemWin.RegisterFunction(308, [services](FunctionCall &call) {
        TfrmMemberCardTypeList::ShowMemberCardTypeList(services, call.readOnly, call.parent);
        return true;
    });
}

} // namespace quellix
