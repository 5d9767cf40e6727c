/*
 * Answers the card-number boxes from the member layer, and from the system module for fingerprint
 * use, without keeping state.
 */
#include "MemberCardNOLink.h"

#include "core/sys/TDMSys.h"
#include "members/TDM_Member.h"

namespace quellix {

bool MemberCardNOLink::CardNeedsPassword(const QString &cardNo) { return m_member.CardNeedsPassword(cardNo); }

bool MemberCardNOLink::LoadCardForSaveMoney(const QString &cardNo, const QString &password, bool checkPassword,
                                            int &cardId, QString &message, const QString &where)
{
    return m_member.LoadCardForSaveMoney(cardNo, password, checkPassword, cardId, message, where);
}

bool MemberCardNOLink::CanUseEnroll() { return m_sys.CanUseEnroll(); }

bool MemberCardNOLink::CardNOFree(int cardId, const QString &cardNo)
{
    // The result is returned as it stands: the boxes read true from CheckSameCardNO as a free
    // number.
    return m_member.CheckSameCardNO(cardId, cardNo);
}

} // namespace quellix
