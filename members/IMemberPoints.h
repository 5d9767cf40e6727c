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

    // `bookingKey`: the key of the run that books the points (empty: none).
    virtual int CentOperate(int kind, int cardId, const QString &cardNo, const QString &memberName,
                            const QString &cardTypeName, double amount, double pointsAfter,
                            const QString &bookingKey = QString()) = 0;
};

} // namespace quellix
