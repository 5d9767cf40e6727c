/*
 * Decides whether a shop may change a card's points and books an edit as a difference; it keeps no
 * state, and EditCent leaves the shop check to its caller.
 */
#include "CardCentEditing.h"

#include "members/TMemberController.h"

namespace quellix {

namespace {
constexpr int kCentEdit = 3; // points change kind "修改积分"
}

QString CardCentEditing::ForeignCardRefusal(int shopId, int cardShopId, const QString &cardProperty)
{
    if (cardShopId != shopId && !TMemberController::IsCardShared(cardProperty))
        return QStringLiteral("该会员卡不是本店卡,并且没有共享");
    return QString();
}

bool CardCentEditing::EditCent(TMemberController &controller, int cardId, const QString &cardNo,
                               const QString &cardTypeName, const QString &memberName, double current, double newValue)
{
    if (newValue == current)
        return false;
    // Going from 120 to 100 books -20 with 100 as the new value; only a result above 0 counts as
    // booked.
    return controller.CentOperate(kCentEdit, cardId, cardNo, memberName, cardTypeName, newValue - current, newValue) > 0;
}

QString CardCentEditing::ConfirmClearText(const QString &cardNo)
{
    return QStringLiteral("确定清除当前会员卡的积分吗?(卡号：%1)").arg(cardNo);
}

} // namespace quellix
