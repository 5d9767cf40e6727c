#include "DeskServices.h"

#include "core/tools/Exceptions.h"

namespace quellix {

// Each screen of a folder not built yet answers "功能尚未提供"; counts of
// modules not built yet are zero and the notice popup never shows. The
// reminder lists, the SMS window and the reminder SMS slots are the member
// and messaging modules', which start-up fills.
DeskServices::DeskServices()
{
    ShowMemberRemindList = [](int, const QDateTime &, QWidget *) { throw NotYetProvided(); };
    ShowMemberByCredit = [](QWidget *) { throw NotYetProvided(); };
    ShowSvrAccessStatus = [](QWidget *) { throw NotYetProvided(); };
    NoticesShowing = [] { return false; };
    ShowNotices = [](int, int) { throw NotYetProvided(); };
    HideNotices = [] {};
    ClientMessageCount = [] { return 0; };
}

} // namespace quellix
