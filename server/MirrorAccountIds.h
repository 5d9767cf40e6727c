#pragma once

#include <QtGlobal>

namespace quellix {

// The ids the shop's mirror knows the ledger's accounts by. Time-item, extra
// and present accounts keep their own row ids (the shop's time-item payments
// name them); a card's money and points accounts and a member's credit
// account live on the card and member rows, so they get ids of their own in
// ranges the account rows never reach.
struct MirrorAccountIds
{
    static constexpr qint64 MoneyBase = 1000000000;
    static constexpr qint64 PointsBase = 1200000000;
    static constexpr qint64 CreditBase = 1400000000;
    static constexpr qint64 RangeSize = 200000000;

    enum Kind { AccountRow, CardMoney, CardPoints, MemberCredit };

    static Kind kindOf(qint64 id)
    {
        if (id >= CreditBase)
            return MemberCredit;
        if (id >= PointsBase)
            return CardPoints;
        if (id >= MoneyBase)
            return CardMoney;
        return AccountRow;
    }
    // The card, member or account row behind an id.
    static qint64 ownerOf(qint64 id)
    {
        switch (kindOf(id)) {
        case MemberCredit: return id - CreditBase;
        case CardPoints: return id - PointsBase;
        case CardMoney: return id - MoneyBase;
        default: return id;
        }
    }
};

} // namespace quellix
