#pragma once

#include "cards/CardOperationServices.h"
#include "cards/ui/CardListServices.h"

#include <memory>

namespace quellix {

class FingerprintEnroll;
class TDMSys;
struct MemberFormServices;
struct ShellServices;

// The card-operation window's neighbouring screens as the program has them:
// the member forms' package balance, the card list as a picker and the
// fingerprint search over the member enrolment. The reader and the member
// enrolment are made after the card screens, so they are looked up when a
// button is pressed.
class CardOperationScreens : public ICardOperationScreens
{
public:
    CardOperationScreens(TDMSys &sys, std::shared_ptr<MemberFormServices> memberForms, const CardListServices &list,
                         const ShellServices &shell, const std::shared_ptr<FingerprintEnroll> &memberEnroll);

    void ShowPackageBalance(int cardId, QWidget *parent) override;
    QString PickCard(QWidget *parent) override;
    bool EnrollEnabled() override;
    bool CanUseEnroll() override;
    int FindMemberByFingerprint(QWidget *parent) override;

private:
    TDMSys &m_sys;
    std::shared_ptr<MemberFormServices> m_memberForms;
    CardListServices m_list;
    const ShellServices &m_shell;
    const std::shared_ptr<FingerprintEnroll> &m_memberEnroll;
};

} // namespace quellix
