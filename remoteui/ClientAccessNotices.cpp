/*
 * Passes the desk's requests to the popup's static functions and reads the count from the
 * exchange, which must outlive this object because only a reference is held.
 */
#include "ClientAccessNotices.h"

#include "TfrmClientAccess.h"
#include "remote/TDM_ClientAccess.h"

namespace quellix {

bool ClientAccessNotices::NoticesShowing() { return TfrmClientAccess::Showing() != nullptr; }

void ClientAccessNotices::ShowNotices(int left, int top) { TfrmClientAccess::ShowNotices(m_access, left, top); }

void ClientAccessNotices::HideNotices() { TfrmClientAccess::HideNotices(); }

int ClientAccessNotices::ClientMessageCount() { return m_access.MessageCount(); }

} // namespace quellix
