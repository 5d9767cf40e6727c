#pragma once

#include "cards/CardTypeServices.h"
#include "cards/MemberCardIssue.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "members/ui/MemberFormServices.h"

#include <QStringList>

namespace quellix {

class IShopUser;
class Tdm_DAO;

// What the card dialog reads of the shop's settings and of the card types'
// deposit modes. Start-up implements it; tests give their own.
class ICardIssueRules
{
public:
    virtual ~ICardIssueRules() = default;

    // Read at each load: the settings change while the program runs.
    virtual MemberCardIssue::Settings Settings() = 0;
    // Setting 605: points may be given with a money card's deposit.
    virtual bool CanGiveJFForSaveMoney() = 0;
    // Row 916: the commission kind a new card starts with (1 issue, 2 deposit).
    virtual int DefCardEmpGainType() = 0;
    // The deposit modes of a card type ("code:name" with their ids), and the
    // split of one (mode 0: the card type's default): fund lines, present
    // points, present money, money received and credited.
    virtual void FundModes(int cardTypeId, QStringList &names, QList<int> &ids) = 0;
    virtual void FundModeDetails(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent,
                                 double &presentMoney, double &fundTotal, double &accountTotal) = 0;
};

// What the card dialog uses: the customer frame's services, the issue's
// services and settings, the user's rights and the card type's deposit
// modes. Start-up fills it; tests give their own; every one is required, so
// a set without one does not compile.
struct CardIssueFormServices
{
    MemberFormServices customer;
    // The card types' remote calls, run parameters and item uploads.
    CardTypeServices cardTypes;
    Tdm_DAO &dao;
    MemberCardIssue::Services issue;
    // The logged-in user's rights.
    IShopUser &user;
    // The settings and deposit modes.
    ICardIssueRules &rules;
    // The money of the commission split (CardOperateGainSplit::SaleCalculator).
    const IGainMoneyCalculator &gainCalculator;
};

} // namespace quellix
