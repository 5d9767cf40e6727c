#pragma once

#include <QString>

namespace quellix {

// Points given or taken on a card, with the operation's record. The member
// service (TMemberController) offers it; the deposits give the points a
// card type presents with money through it.
class IMemberPoints
{
public:
    virtual ~IMemberPoints() = default;

    virtual int CentOperate(int kind, int cardId, const QString &cardNo, const QString &memberName,
                            const QString &cardTypeName, double amount, double pointsAfter) = 0;
};

} // namespace quellix
