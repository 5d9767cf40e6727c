#pragma once

#include "devices/ui/Tfram_MemberCardNO.h"

namespace quellix {

class TDMSys;
class TDM_Member;

// What the card-number boxes of the card screens ask the member layer about
// an inserted card.
class MemberCardNOLink : public IMemberCardNOServices
{
public:
    MemberCardNOLink(TDM_Member &member, TDMSys &sys) : m_member(member), m_sys(sys) {}

    bool CardNeedsPassword(const QString &cardNo) override;
    bool LoadCardForSaveMoney(const QString &cardNo, const QString &password, bool checkPassword, int &cardId,
                              QString &message, const QString &where) override;
    bool CanUseEnroll() override;
    bool CardNOFree(int cardId, const QString &cardNo) override;

private:
    TDM_Member &m_member;
    TDMSys &m_sys;
};

} // namespace quellix
