#pragma once

#include "cards/CardTypeServices.h"
#include "cards/MemberCardIssue.h"
#include "commission/ui/CardOperateGainSplit.h"
#include "members/ui/MemberFormServices.h"

#include <QStringList>

#include <functional>

namespace quellix {

class Tdm_DAO;

// What the card dialog uses: the customer frame's services, the issue's
// services and settings, the user's rights and the card type's deposit
// modes. Start-up fills it; tests give their own.
struct CardIssueFormServices
{
    MemberFormServices customer;
    // The card types' remote calls, run parameters and item uploads.
    CardTypeServices cardTypes;
    Tdm_DAO *dao = nullptr;
    MemberCardIssue::Services issue;
    // Read at each load: the settings change while the program runs.
    std::function<MemberCardIssue::Settings()> Settings;
    // The logged-in user's right on a function (0 none).
    std::function<int(int functionId)> Purview;
    // Setting 605: points may be given with a money card's deposit.
    std::function<bool()> CanGiveJFForSaveMoney;
    // Row 916: the commission kind a new card starts with (1 issue, 2 deposit).
    std::function<int()> DefCardEmpGainType;
    // The deposit modes of a card type ("code:name" with their ids), and the
    // split of one (mode 0: the card type's default): fund lines, present
    // points, present money, money received and credited.
    std::function<void(int cardTypeId, QStringList &names, QList<int> &ids)> FundModes;
    std::function<void(int fundModeId, int cardTypeId, QStringList &lines, double &presentCent,
                       double &presentMoney, double &fundTotal, double &accountTotal)>
        FundModeDetails;
    // The money of the commission split (CardOperateGainSplit::SaleCalculators).
    CardOperateGainSplit::Calculators gainCalculators;
};

} // namespace quellix
