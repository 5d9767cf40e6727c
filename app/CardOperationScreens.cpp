/*
 * Opens the neighbouring windows a card operation needs and says whether fingerprints may be used.
 * The shell services and the enrolment pointer are kept as references and read at each call, so
 * both must outlive this object.
 */
#include "CardOperationScreens.h"

#include "cards/ui/Tfm_EnrollSearch.h"
#include "cards/ui/TfrmMemberCardList.h"
#include "core/sys/TDMSys.h"
#include "members/ui/MemberFormServices.h"
#include "shell/ShellServices.h"

namespace quellix {

CardOperationScreens::CardOperationScreens(TDMSys &sys, std::shared_ptr<MemberFormServices> memberForms,
                                           const CardListServices &list, const ShellServices &shell,
                                           const std::shared_ptr<FingerprintEnroll> &memberEnroll)
    : m_sys(sys), m_memberForms(std::move(memberForms)), m_list(list), m_shell(shell),
      m_memberEnroll(memberEnroll)
{
}

void CardOperationScreens::ShowPackageBalance(int cardId, QWidget *parent)
{
    // Only the exact text "true" selects the new style; "True" or "1" keeps the old one.
    const bool newStyle = m_sys.GetRunParameter(QStringLiteral("EnableACNewStyle"), QStringLiteral("false"))
                          == QLatin1String("true");
    // Anything less than the full level of right 327 is passed on as false.
    m_memberForms->screens.ShowAccountBalance(cardId, newStyle, m_sys.GetPurview(327) == plFull, true, parent);
}

QString CardOperationScreens::PickCard(QWidget *parent)
{
    return TfrmMemberCardList::SelectMemberCard(m_list, parent);
}

bool CardOperationScreens::EnrollEnabled()
{
    return m_sys.GetEnrollEnabled();
}

bool CardOperationScreens::CanUseEnroll()
{
    return m_sys.CanUseEnroll();
}

int CardOperationScreens::FindMemberByFingerprint(QWidget *parent)
{
    // The pointer stays empty until the enrolment is made; returning 0 here avoids dereferencing
    // it too early.
    if (!m_memberEnroll)
        return 0;
    return Tfm_EnrollSearch::SearchByFingerprint(m_shell.fingerprint, *m_memberEnroll, 3, parent);
}

} // namespace quellix
