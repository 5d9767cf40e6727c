/*
 * Answers the shell's questions from two places: state and message count come from the exchange
 * held by reference, the popup's visibility from TfrmClientAccess's static functions, so nothing
 * is cached here.
 */
#include "ClientAccessFace.h"

#include "TfrmClientAccess.h"
#include "remote/TDM_ClientAccess.h"

namespace quellix {

int ClientAccessFace::ClientAccessState() { return int(m_access.State()); }

int ClientAccessFace::ClientMessageCount() { return m_access.MessageCount(); }

bool ClientAccessFace::NoticesShowing() { return TfrmClientAccess::Showing() != nullptr; }

void ClientAccessFace::ShowNotices(int left, int top) { TfrmClientAccess::ShowNotices(m_access, left, top); }

void ClientAccessFace::HideNotices() { TfrmClientAccess::HideNotices(); }

} // namespace quellix
