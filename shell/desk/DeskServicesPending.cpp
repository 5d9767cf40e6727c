#include "DeskServices.h"

#include "core/tools/Exceptions.h"

namespace quellix {

// Each screen of a folder not built yet answers "功能尚未提供"; counts of
// modules not built yet are zero and the notice popup never shows. The
// reminder SMS slots are the messaging module's, which start-up fills.
DeskServices::DeskServices()
{
    ShowMemberRemindList = [](int, const QDateTime &, QWidget *) { throw NotYetProvided(); };
    ShowBalanceRemind = [](int, QWidget *) { throw NotYetProvided(); };
    ShowNoSaleRemind = [](QWidget *) { throw NotYetProvided(); };
    ShowMemberRankinglist = [](QWidget *) { throw NotYetProvided(); };
    ShowMemberByCredit = [](QWidget *) { throw NotYetProvided(); };
    ShowSvrAccessStatus = [](QWidget *) { throw NotYetProvided(); };
    NoticesShowing = [] { return false; };
    ShowNotices = [](int, int) { throw NotYetProvided(); };
    HideNotices = [] {};
    ClientMessageCount = [] { return 0; };
    ShowSMSDialog = [](QWidget *) { throw NotYetProvided(); };
}

} // namespace quellix
