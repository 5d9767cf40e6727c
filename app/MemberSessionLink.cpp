/*
 * Answers the member data layer's session questions from the system and common modules, and shows
 * its progress on the shared wait window. A wait runs from WaitShow through WaitText updates to
 * WaitClose.
 */
#include "MemberSessionLink.h"

#include "UserRights.h"
#include "core/common/Tdm_Common.h"
#include "core/gui/MessageService.h"
#include "core/gui/TDMSysGui.h"
#include "core/gui/TfrmWaiting.h"
#include "core/sys/TDMSys.h"

#include <QCoreApplication>

namespace quellix {

int MemberSessionLink::ShopID() { return m_sys.ShopID(); }
QString MemberSessionLink::UserName() { return m_sys.User().Name(); }
QDateTime MemberSessionLink::Now() { return m_sys.GetNow(); }
int MemberSessionLink::CodeLength(const QString &kind) { return m_sys.GetCodeLength(kind); }
// A null string is the default, so callers have to cope with an empty value.
QString MemberSessionLink::RunParam(const QString &name) { return m_common.GetRunParam(name, QString()); }
void MemberSessionLink::SetRunParam(const QString &name, const QString &value) { m_common.SetRunParam(name, value); }
bool MemberSessionLink::HasRight(const QString &right) { return UserHoldsRight(m_sys, m_sysUser, right); }
// The shared card password's uses and refusals are security events.
void MemberSessionLink::Log(const QString &text) { m_sys.WriteLog(text, 2); }

void MemberSessionLink::WaitShow(const QString &text) { TDMSysGui::ShowWaitFormText(text); }
void MemberSessionLink::WaitText(const QString &text)
{
    // There may be no wait window, in which case the text is dropped. repaint draws at once,
    // without waiting for the event loop.
    if (TfrmWaiting *form = TDMSysGui::WaitForm()) {
        form->setWaitText(text);
        form->repaint();
    }
    // Pending events run here even without a window, so other slots may execute before this
    // returns.
    QCoreApplication::processEvents();
}
void MemberSessionLink::WaitClose() { TDMSysGui::CloseWaitForm(); }
void MemberSessionLink::ShowMessage(const QString &text, const QString &caption)
{
    MessageService::information(text, caption);
}

} // namespace quellix
